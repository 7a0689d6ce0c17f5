// The built-in levels' songs as the game's synthesiser plays them: every song of every level's
// source renders to sound that is heard and not clipped, and the three songs of a level differ.
// The loops are also written as build/assets/levels/songs/NAME_N.ogg, for listening.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "assets/level_sources_support.h"
#include "assets/levels/level_play.h"
#include "assets/levels/level_songs.h"
#include "assets/levels/level_source.h"
#include "assets/music/music_render.h"

TEST(LevelSongs, EveryLevelsSongsAreHeardAndDiffer)
{
    std::string folder = std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/src";
    std::vector<std::string> paths = LevelSourcePaths(folder);
    ASSERT_FALSE(paths.empty());
    // To listen to them: BRINDLEMARK_WRITE_SONGS=1 writes each as Ogg beside the overview
    // pictures' folder (encoding takes three quarters of the test's time, so only on request).
    bool const write = std::getenv("BRINDLEMARK_WRITE_SONGS") != nullptr;
    std::string out = (std::filesystem::path(LEVEL_OVERVIEW_DIR).parent_path() / "songs").string();
    if (write) std::filesystem::create_directories(out);
    for (std::string const& path : paths)
    {
        LevelSource source = ReadLevelSourceFile(path);
        SCOPED_TRACE(source.name);
        std::vector<std::string> texts = ComposeLevelSongs(source);
        ASSERT_EQ(texts.size(), 3u) << "a level has three songs";
        EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 3u);
        for (size_t i = 0; i < texts.size(); i++)
        {
            std::vector<short> samples = RenderSongPasses(texts[i], 1);
            ASSERT_FALSE(samples.empty());
            int peak = 0;
            size_t full = 0;
            for (short s : samples)
            {
                peak = std::max(peak, std::abs(static_cast<int>(s)));
                full += std::abs(static_cast<int>(s)) >= 32767;
            }
            EXPECT_GT(peak, 3000) << "song " << i + 1 << " is heard";
            EXPECT_LT(full, samples.size() / 1000) << "song " << i + 1 << " is not clipped";
            if (write)
                WriteOggStereo(out + "/" + source.name + "_" + std::to_string(i + 1) + ".ogg",
                               samples, 0.4);
        }
    }
}

// Every winning run hears all three songs: the music markers change the song only when the robot
// passes through their cell, so a marker a run jumps over plays nothing.
TEST(LevelSongs, EveryWinningRunPlaysAllThreeSongs)
{
    std::string folder = std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/solutions";
    int runs = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".solution") continue;
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        runs++;
        PlayOptions options;
        options.every = 0;
        PlayOutcome o =
            PlayLevel(std::string(BRINDLEMARK_PACKAGE_DIR) + "/data/" + name + ".wumble", "",
                      ReadSolutionFile(entry.path().string()), options);
        EXPECT_TRUE(o.won) << o.summary;
        for (int song = 1; song <= 3; song++)
            EXPECT_TRUE(o.tracksPlayed & (1u << song)) << "song " << song << " never played";
    }
    EXPECT_GT(runs, 0);
}

// A song is long enough that a level of two minutes does not hear one phrase loop over and
// over: 48 to 64 bars in every channel, the lead made of several different four-bar phrases, the
// rhythm section changing between sections (the hats rest somewhere and play somewhere).
TEST(LevelSongs, SongsHaveSectionsRatherThanOneLoopedPhrase)
{
    for (std::string const& path :
         LevelSourcePaths(std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/src"))
    {
        LevelSource source = ReadLevelSourceFile(path);
        for (LevelSongSettings const& settings : source.songs)
        {
            SCOPED_TRACE(source.name + " song " + std::to_string(settings.number));
            SongSketch sketch = ComposeLevelSketch(settings, source.name);
            ASSERT_FALSE(sketch.channels.empty());
            for (SketchChannel const& channel : sketch.channels)
            {
                EXPECT_GE(channel.arrangement.size(), 48u);
                EXPECT_LE(channel.arrangement.size(), 64u);
            }
            std::vector<std::string> const& lead = sketch.channels.front().arrangement;
            std::set<std::string> phrases;
            for (size_t bar = 0; bar + 4 <= lead.size(); bar += 4)
                phrases.insert(lead[bar] + lead[bar + 1] + lead[bar + 2] + lead[bar + 3]);
            EXPECT_GE(phrases.size(), 7u) << "different four-bar phrases of the lead";
            std::vector<std::string> const& hats = sketch.channels.back().arrangement;
            EXPECT_NE(std::count(hats.begin(), hats.end(), "."), 0);
            EXPECT_NE(std::count(hats.begin(), hats.end(), "."), static_cast<long>(hats.size()));
        }
    }
}
