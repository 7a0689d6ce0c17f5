// level_maker: turns level sources into the level files the game reads.
//
//   level_maker OUTDIR SOURCE...
//
// Writes OUTDIR/NAME.wumble for each source (NAME from its name line), through a temporary file
// renamed into place, so a failed run never leaves half a level. Each of the level's songs is
// composed from its settings and stored in the level as a song text. Exit code 0 when every
// level was written, 1 (with the file and line of the fault) otherwise.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "level_build.h"
#include "level_songs.h"
#include "level_source.h"

namespace
{

bool WriteAtomically(std::string const& path, std::string const& bytes)
{
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: level_maker OUTDIR SOURCE...\n";
        return 1;
    }
    std::string outDir = argv[1];
    int failures = 0;
    for (int i = 2; i < argc; i++)
    {
        try
        {
            LevelSource source = ReadLevelSourceFile(argv[i]);
            std::string base = argv[i];
            base = base.substr(base.find_last_of('/') + 1);
            base = base.substr(0, base.find('.'));
            if (base != source.name)
                throw LevelSourceError(std::string(argv[i]) +
                                       ": the file is named after its level: " + source.name +
                                       ".level");
            std::vector<std::string> songs = ComposeLevelSongs(source);
            std::string bytes = BuildLevelFile(source, songs);
            std::string path = outDir + "/" + source.name + ".wumble";
            if (!WriteAtomically(path, bytes))
            {
                std::cerr << path << ": can't be written\n";
                failures++;
            }
        }
        catch (std::exception const& e)
        {
            std::cerr << e.what() << "\n";
            failures++;
        }
    }
    return failures == 0 ? 0 : 1;
}
