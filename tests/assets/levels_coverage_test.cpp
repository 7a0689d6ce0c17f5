// What the built-in levels use, together: every block code of the physics-1 rule set (terrain,
// hazards, doors, gates, keys, monsters, bosses, pickups, belts, teleporter machines, radios and
// the other devices), every terrain set, and all eleven levels of the page's list, each with a
// solution (solutions/NAME.solution beside the sources' folder). The failure names what no level
// uses yet and which levels are not made or not solved yet. BRINDLEMARK_LEVEL_SOURCES, when
// set, names another folder of sources to check (a merge in progress, say).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "assets/levels/level_source.h"
#include "game/world/block_codes.h"

namespace
{

// The built-in levels in page order.
std::vector<std::string> const kBuiltIn = {
    "NOVICELEVEL", "EXPERTLEVEL", "SHORTBOSSY",   "ELECTRICMAYHEM", "MASTERLEVEL", "FLASHLEVEL",
    "DISARMED",    "GIRDERLAND",  "LOVENROCKETS", "TELEFORT",       "SOCLOSE"};

}  // namespace

TEST(LevelCoverage, TheBuiltInLevelsUseEverythingOfPhysicsOne)
{
    std::set<int> codes;
    std::set<int> terrainSets;
    std::vector<std::string> missingLevels;
    std::vector<std::string> unsolved;
    char const* other = std::getenv("BRINDLEMARK_LEVEL_SOURCES");
    std::string folder =
        other && *other ? other : std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/src";
    for (std::string const& name : kBuiltIn)
    {
        std::string path = folder + "/" + name + ".level";
        if (!std::ifstream(path))
        {
            missingLevels.push_back(name);
            continue;
        }
        if (!std::ifstream(folder + "/../solutions/" + name + ".solution"))
            unsolved.push_back(name);
        LevelSource source = ReadLevelSourceFile(path);
        std::vector<uint32_t> words = LevelCellWords(source);
        for (uint32_t word : words)
        {
            codes.insert(static_cast<int>(word & Cell::kBlockCode));
            if (word & Cell::kPaintedBit)
                terrainSets.insert(
                    static_cast<int>((word & Cell::kTileIndex) >> Cell::kTileIndexShift) / 47);
        }
    }

    std::string missing;
    for (auto const& [code, name] : LevelBlockNames())
        if (code != kBlockEmpty && !codes.count(code))
            missing += " " + std::to_string(code) + ":" + name;
    std::string missingSets;
    for (int set = 0; set <= 9; set++)
        if (!terrainSets.count(set)) missingSets += " " + std::to_string(set);
    std::string levels;
    for (std::string const& name : missingLevels) levels += " " + name;
    std::string unsolvedLevels;
    for (std::string const& name : unsolved) unsolvedLevels += " " + name;

    EXPECT_TRUE(missing.empty()) << "block codes no built-in level uses yet:" << missing;
    EXPECT_TRUE(missingSets.empty()) << "terrain sets no built-in level uses yet:" << missingSets;
    EXPECT_TRUE(levels.empty()) << "built-in levels not made yet:" << levels;
    EXPECT_TRUE(unsolvedLevels.empty())
        << "built-in levels without a solution yet:" << unsolvedLevels;
}
