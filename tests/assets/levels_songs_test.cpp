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
#include "assets/levels/level_songs.h"
#include "assets/levels/level_source.h"
#include "assets/music/music_render.h"

TEST(LevelSongs, EveryLevelsSongsAreHeardAndDiffer)
{
    std::string folder = std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/src";
    std::vector<std::string> paths = LevelSourcePaths(folder);
    ASSERT_FALSE(paths.empty());
    // Beside the overview pictures' folder, which may not exist yet.
    std::string out = (std::filesystem::path(LEVEL_OVERVIEW_DIR).parent_path() / "songs").string();
    std::filesystem::create_directories(out);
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
            WriteOggStereo(out + "/" + source.name + "_" + std::to_string(i + 1) + ".ogg", samples,
                           0.4);
        }
    }
}
