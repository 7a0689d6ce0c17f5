// The overview pictures of the levels, for review: every source of assets/levels (the built-in
// levels, the template and the examples) drawn small into build/assets/levels/overview/NAME.png.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "assets/level_sources_support.h"
#include "assets/levels/level_overview.h"
#include "assets/levels/level_source.h"

// Collects the level sources of three folders and takes each through reading, drawing, encoding
// and writing. The picture has eight pixels to a cell, so a first row of 40 cells must give a
// width of 320. Drawing and encoding a second time must give the same bytes, which keeps the
// written pictures stable between runs.
TEST(LevelOverview, EveryLevelIsDrawnSmall)
{
    std::string root = std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/";
    std::vector<std::string> paths;
    for (char const* folder : {"src", "template", "examples"})
    {
        std::vector<std::string> more = LevelSourcePaths(root + folder);
        paths.insert(paths.end(), more.begin(), more.end());
    }
    ASSERT_FALSE(paths.empty());
    // The result is ignored because the folder may be there from an earlier run; a folder that
    // can't be written shows up at out.good().
    mkdir(LEVEL_OVERVIEW_DIR, 0755);
    for (std::string const& path : paths)
    {
        SCOPED_TRACE(path);
        LevelSource source = ReadLevelSourceFile(path);
        LevelPicture picture = DrawLevelOverview(source);
        EXPECT_EQ(picture.width, 8 * static_cast<int>(source.rows[0].size()));
        EXPECT_EQ(picture.height, 8 * static_cast<int>(source.rows.size()));
        std::string png = EncodePng(picture);
        EXPECT_EQ(png, EncodePng(DrawLevelOverview(source))) << "the same picture every time";
        // ASSERT, so that substr(1, 3) below never starts past the end.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        std::ofstream out(std::string(LEVEL_OVERVIEW_DIR) + "/" + source.name + ".png",
                          std::ios::binary);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        EXPECT_TRUE(out.good());
    }
}
