// Level files written by the game's own code, for the menu page's round-trip test: with
// BRINDLEMARK_LEVEL_FIXTURES_OUT set, this writes ".zibble" files into that folder (a world with
// every object kind and every grid layer, compressed; a minimal world, stored raw; a world with a
// level script and songs), and the page's node test then opens and saves each one unchanged.
// Without the variable there is nothing to write and the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "levels/level_file.h"
#include "levels/level_world_support.h"
#include "levels/world_message.h"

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
    if (!folder || !*folder)
        GTEST_SKIP() << "BRINDLEMARK_LEVEL_FIXTURES_OUT is not set";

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
}
