// sound_maker MANIFEST OUTDIR STAMP
//
// Synthesises every effect and loop of the sound manifest into OUTDIR/<file>.wav (16-bit mono,
// 44,100 Hz), then touches STAMP. Members without a recipe (the music streams) are left to
// their own maker. Exits 1 with a message naming the manifest line on any fault.
#include <cstdio>
#include <string>
#include <vector>

#include "sfx_synth.h"
#include "sound_manifest.h"

using namespace soundmaker;

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: sound_maker MANIFEST OUTDIR STAMP\n");
        return 1;
    }
    std::string const manifestPath = argv[1];
    std::string const outDir = argv[2];
    std::string text, error;
    if (!ReadWholeFile(manifestPath, text))
    {
        std::fprintf(stderr, "sound_maker: cannot read %s\n", manifestPath.c_str());
        return 1;
    }
    std::vector<ManifestEntry> entries;
    if (!ParseManifest(text, entries, error))
    {
        std::fprintf(stderr, "%s: %s\n", manifestPath.c_str(), error.c_str());
        return 1;
    }
    for (ManifestEntry const& entry : entries)
    {
        auto fail = [&](std::string const& what) {
            std::fprintf(stderr, "%s:%d: %s: %s\n", manifestPath.c_str(), entry.line,
                         entry.member.c_str(), what.c_str());
            return 1;
        };
        if (entry.kind == SoundKind::SoundStream)
        {
            if (!entry.recipe.empty()) return fail("streams are made by the music maker: use -");
            continue;
        }
        if (entry.recipe.empty()) return fail("no recipe");
        Recipe recipe;
        if (!ParseRecipe(entry.recipe, recipe, error)) return fail(error);
        if ((entry.kind == SoundKind::SoundLoop) != (recipe.loop > 0.0))
            return fail("a loop, and only a loop, needs loop=<seconds>");
        std::vector<int16_t> pcm = ToPcm16(RenderRecipe(recipe));
        std::string const path = outDir + "/" + entry.file + ".wav";
        if (!WriteFileIfChanged(path, MakeWavFile(pcm), error)) return fail(error);
    }
    // The stamp is always rewritten: its time tells the build that the sounds are up to date.
    std::FILE* stamp = std::fopen(argv[3], "wb");
    if (!stamp || std::fputs("made\n", stamp) < 0 || std::fclose(stamp) != 0)
    {
        std::fprintf(stderr, "sound_maker: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
