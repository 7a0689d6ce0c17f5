// music_maker: renders the game's songs into the music streams of the sound list.
//
//   music_maker <sound manifest> <output folder> <stamp file>
//
// Every music stream of the manifest whose recipe is "-" is made here, from the song of
// GameSongs() with the stream's file name: the song is written as a song text, rendered by the
// game's synthesiser for exactly one pass of its loop at 44,100 Hz and saved as
// "<output folder>/<file>.ogg" (stereo Ogg Vorbis). A stream without a song, or a song without
// a stream, is an error. The stamp is written last, after every stream was saved.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "game_songs.h"
#include "music_render.h"
#include "sound_manifest.h"

namespace
{

// The files of the manifest's streams that the music maker makes.
std::set<std::string> MusicStreams(const std::string& manifestPath)
{
    std::string text;
    std::string error;
    std::vector<soundmaker::ManifestEntry> entries;
    if (!soundmaker::ReadWholeFile(manifestPath, text))
        throw std::runtime_error("cannot read " + manifestPath);
    if (!soundmaker::ParseManifest(text, entries, error))
        throw std::runtime_error(manifestPath + ": " + error);
    std::set<std::string> files;
    for (const soundmaker::ManifestEntry& entry : entries)
        if (entry.kind == soundmaker::SoundKind::SoundStream && entry.recipe.empty())
            files.insert(entry.file);
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: music_maker <sound manifest> <output folder> <stamp file>\n");
        return 2;
    }
    const std::string folder = argv[2];
    try
    {
        std::set<std::string> wanted = MusicStreams(argv[1]);
        for (const GameSong& song : GameSongs())
            if (!wanted.count(song.name))
                throw std::runtime_error("the sound list has no music stream \"" + song.name +
                                         "\"");
        for (const std::string& file : wanted)
        {
            bool found = false;
            for (const GameSong& song : GameSongs()) found = found || song.name == file;
            if (!found) throw std::runtime_error("no song for the music stream \"" + file + "\"");
        }

        std::filesystem::create_directories(folder);
        for (const GameSong& song : GameSongs())
        {
            const std::string text = WriteSongText(song.sketch);
            const std::vector<short> samples = RenderSongLoop(text);
            WriteOggStereo(folder + "/" + song.name + ".ogg", samples, 0.4);
        }
        std::ofstream stamp(argv[3], std::ios::trunc);
        stamp << "music\n";
        stamp.close();
        if (!stamp) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "music_maker: %s\n", e.what());
        return 1;
    }
    return 0;
}
