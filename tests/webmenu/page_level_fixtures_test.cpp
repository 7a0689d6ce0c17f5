// Level files written by the game's own code, for the menu page's round-trip test: with
// BRINDLEMARK_LEVEL_FIXTURES_OUT set, this writes ".zibble" files into that folder (a world with
// every object kind and every grid layer, compressed; a minimal world, stored raw; the same world
// with a marker part; and, with BRINDLEMARK_LEVEL_FIXTURES_PACKAGE naming the game's package
// folder, every older-form level of its data folder upgraded as the game upgrades an own
// level), and the page's node test then opens and saves each one unchanged.
// Without the variable there is nothing to write and the test is skipped.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/zarn_string_std.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "levels/level_world_support.h"
#include "levels/world_message.h"
#include "platform/os_core.h"
#include "platform/platform_test_home.h"

namespace
{
void WriteFixture(std::string const& folder, char const* name, LevelFileParts const& parts)
{
    std::string bytes = WriteLevelFile(parts);
    LevelFileParts back;
    std::string message;
    ASSERT_TRUE(ReadLevelFile(bytes, back, &message)) << name << ": " << message;
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    ASSERT_TRUE(out.good()) << name;
}
}  // namespace

TEST(PageLevelFixtures, WritesLevelFilesOfTheGame)
{
    char const* folder = getenv("BRINDLEMARK_LEVEL_FIXTURES_OUT");
    if (!folder || !*folder) GTEST_SKIP() << "BRINDLEMARK_LEVEL_FIXTURES_OUT is not set";

    {
        levelstest::FreshWorld world;
        levelstest::FillEveryKind(*world);
        LevelFileParts parts;
        parts.world = WriteWorld(*world, 0x1234567u);
        parts.name = "Every kind";
        parts.tags = {"puzzle", "", "long"};
        WriteFixture(folder, "every_kind.zibble", parts);
    }
    {
        LevelFileParts parts;
        parts.world = levelstest::MinimalWorld(3, 2);
        WriteFixture(folder, "minimal.zibble", parts);
    }
    {
        levelstest::FreshWorld world;
        levelstest::FillEveryKind(*world);
        LevelFileParts parts;
        parts.world = WriteWorld(*world, 0u);
        parts.hasMarker = true;
        parts.name = "Marked, seed 0";
        WriteFixture(folder, "marked.zibble", parts);
    }

    // The older-form levels in the data folder of a package (the new-level template, the
    // built-in levels), upgraded as the game upgrades an own level.
    if (char const* package = getenv("BRINDLEMARK_LEVEL_FIXTURES_PACKAGE"); package && *package)
    {
        testhome::Enter();
        OS_Core::InstallEngineLink();
        OS_Core::SetPackageFolder(package);
        DIR* dir = opendir((std::string(package) + "/data").c_str());
        ASSERT_NE(dir, nullptr) << package;
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir))
        {
            std::string name = entry->d_name;
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".wumble") == 0)
                names.push_back(name.substr(0, name.size() - 7));
        }
        closedir(dir);
        EXPECT_FALSE(names.empty()) << "no older-form levels in " << package << "/data";
        for (std::string const& name : names)
        {
            SCOPED_TRACE(name);
            LevelFileParts parts;
            std::string message;
            ASSERT_TRUE(UpgradeWumbleWorld(FromStdString("data://" + name + ".wumble"), parts.world,
                                           &message))
                << message;
            parts.name = name;
            parts.hasMarker = true;
            WriteFixture(folder, (name + "_upgraded.zibble").c_str(), parts);
        }
    }
}
