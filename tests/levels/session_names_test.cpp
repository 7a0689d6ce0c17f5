// Save names and the level paths a save may name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "levels/save_names.h"

namespace
{

// Cleaning replaces characters one for one: slashes, backslashes, colons and control characters
// become _, and so does a dot that is followed by another dot. Thus "..." turns into "__." and no
// ".." is left to climb out of the folder.
TEST(SessionNamesTest, EveryNameStaysOneFileInTheSandboxFolder)
{
    struct Case
    {
        char const* name;
        char const* safe;
    };
    for (Case const& c : std::vector<Case>{
             {"RESUME_TELEFORT.sav", "RESUME_TELEFORT.sav"},
             {"MLTEST-My Level!.sav", "MLTEST-My Level!.sav"},
             {"MLTEST-../../.bashrc.sav", "MLTEST-_.__._.bashrc.sav"},
             {"MLTEST-a\\..\\b.sav", "MLTEST-a__._b.sav"},
             {"RESUME_data://x.sav", "RESUME_data___x.sav"},
             {"..", "_."},
             {"...", "__."},
             {"a\nb\x7f\x01.sav", "a_b__.sav"},
             {"/etc/passwd", "_etc_passwd"},
             {"", ""},
         })
    {
        EXPECT_STREQ(SafeSaveName(String(c.name)).c(), c.safe) << c.name;
    }
    EXPECT_EQ(SafeSaveName(String()).Len(), 0);
    EXPECT_EQ(SaveNamePath(String("")).Len(), 0);
    EXPECT_STREQ(SaveNamePath(String("x/y.sav")).c(), "sandbox://x_y.sav");
}

TEST(SessionNamesTest, LongNamesKeepTheirExtension)
{
    // 7 + 400 + 4 = 411 characters, well over the limit of 200.
    std::string name = "MLTEST-" + std::string(400, 'x') + ".sav";
    String safe = SafeSaveName(String(name.c_str()));
    EXPECT_EQ(safe.Len(), 200);
    // The cut is made before the extension: the last 4 of the 200 characters, from index 196, are
    // still ".sav".
    EXPECT_EQ(std::string(safe.c()).substr(196), ".sav");
}

TEST(SessionNamesTest, TheGameNamesItsSaves)
{
    EXPECT_STREQ(ResumeSaveName(String("TELEFORT")).c(), "RESUME_TELEFORT.sav");
    // The first dash belongs to the prefix, the second is the minus sign of -3.
    EXPECT_STREQ(CommunityResumeSaveName(-3).c(), "PZRESUME--3.sav");
    // The level name goes through the same cleaning: in "../x" the first dot and the slash become
    // _, which gives "_._x".
    EXPECT_STREQ(TestPlaySaveName(String("../x")).c(), "MLTEST-_._x.sav");
    EXPECT_STREQ(ReplaySaveName(2).c(), "replay_2.sav");
    EXPECT_STREQ(ReplayViewSaveName(12).c(), "replayview_12.sav");
    EXPECT_STREQ(GlitchTestSaveName().c(), "glitchtest.sav");
}

TEST(SessionNamesTest, OnlyTheGamesLevelFoldersAreLevelPaths)
{
    struct Case
    {
        char const* path;
        bool ok;
    };
    for (Case const& c : std::vector<Case>{
             {"data://SHORTBOSSY.wumble", true},
             {"DATA://new_level.ZIBBLE", true},
             {"sandbox://EXTRALEVELS64\\My level.zibble", true},
             {"sandbox://EXTRALEVELS64/My level.wumble", true},
             {"sandbox://downloaded.zibble", true},
             {"sandbox://replayview.wumble", true},
             {"sandbox://replay_level.wumble", true},
             {"sandbox://preview_level.wumble", true},
             {"data://../secret.zibble", false},
             {"data://levels/x.zibble", false},
             {"data://x.sav", false},
             {"data://", false},
             {"sandbox://EXTRALEVELS64\\..\\settings.txt", false},
             {"sandbox://EXTRALEVELS64\\a\\b.zibble", false},
             {"sandbox://EXTRALEVELS64\\x\n.zibble", false},
             {"sandbox://other.zibble", false},
             {"/etc/passwd", false},
             {"cache://downloaded.zibble", false},
             {"", false},
         })
    {
        EXPECT_EQ(IsGameLevelPath(String(c.path)), c.ok) << c.path;
    }
    // An unset String is refused just like the empty one in the table.
    EXPECT_FALSE(IsGameLevelPath(String()));
}

}  // namespace
