// The player's own levels on real files in a private home: names and paths, the older-form
// header rewrite, the upgrade to the current form, new names with everything that belongs to a
// level, and a full disk losing nothing.
#include "online/my_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zarn_settings.h"
#include "engine/zarn_files.h"
#include "engine/zarn_links.h"
#include "engine/zarn_savegame.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "online/plazzo.h"
#include "online/publishing.h"
#include "online/online_test_support.h"

using namespace onlinetest;

namespace
{

class MyLevelsTest : public ::testing::Test
{
protected:
    // The folder goes into the private home, which as a member is built before SetUp runs.
    void SetUp() override { MakeDirectory(String(kMyLevelsFolder)); }
    std::string Order() { return AppSettings()->GetString(String("LEVELORDER"), String("")).c(); }
    LibraryHome home;
};

// The seven header values of an older-form file.
struct Header
{
    // The test levels store true for the fifth value and false for the sixth, the opposite of the
    // defaults here, so a value that was never read shows up.
    int value = 0;
    std::string name;
    long long tags = 0;
    int fourth = 0;
    bool fifth = false;
    bool sixth = true;
    int seventh = 0;
    std::string rest;  // every byte after the header chunk
};

// Reads the header twice over: the values through SaveGame, and the bytes after it by their
// position. It expects a complete older-form file.
Header ReadHeader(char const* path)
{
    Header h;
    SaveGame game;
    // The version is set before loading, as it is what the file's own version has to match.
    game.SetVersion(16);
    EXPECT_TRUE(game.Loading(String(path))) << path;
    game.StartChunk();
    // The values carry no names in the file, so they must be read in exactly the order they were
    // written.
    game.Sync(&h.value);
    String name;
    game.Sync(&name);
    // An unset string is turned into an empty one, so the tests can compare plain text.
    h.name = name.IsUnset() ? "" : name.c();
    game.Sync(&h.tags);
    game.Sync(&h.fourth);
    game.Sync(&h.fifth);
    game.Sync(&h.sixth);
    game.Sync(&h.seventh);
    game.EndChunk();
    std::string bytes = ReadFile(path);
    // The root's length is at 4, after the version. Past the root's bytes and its child count
    // comes the header's length, at 12 plus the root's length.
    int rootLength = *reinterpret_cast<int const*>(bytes.data() + 4);
    int headerLength = *reinterpret_cast<int const*>(bytes.data() + 12 + rootLength);
    // With a root length of 0 and a header of 16 bytes, the rest starts at 32, which is the
    // header's child count. Comparing from there shows that the world itself was not touched.
    h.rest = bytes.substr(static_cast<size_t>(16 + rootLength + headerLength));
    return h;
}

TEST_F(MyLevelsTest, NamesPathsAndNewNameChecks)
{
    // The ending is matched in any letter case, and only the last one is cut off; any other ending
    // gives an empty name.
    EXPECT_STREQ(MyLevelName(String("Tower.ZIBBLE")).c(), "Tower");
    EXPECT_STREQ(MyLevelName(String("a.b.wumble")).c(), "a.b");
    EXPECT_STREQ(MyLevelName(String("Tower.txt")).c(), "");
    // A level that does not exist still gets a path, in the older form.
    EXPECT_STREQ(MyLevelFile(String("none")).c(), "sandbox://EXTRALEVELS64\\none.wumble");

    WriteFile("sandbox://EXTRALEVELS64\\both.zibble", ZibbleLevel("both", {}));
    WriteFile("sandbox://EXTRALEVELS64\\both.wumble", WumbleLevel("both", 0));
    WriteFile("sandbox://EXTRALEVELS64\\old.wumble", WumbleLevel("old", 0));
    // When both forms exist the current one wins, which is also why the upgrade below finds
    // nothing to do for this level.
    EXPECT_STREQ(MyLevelFile(String("both")).c(), "sandbox://EXTRALEVELS64\\both.zibble");
    EXPECT_STREQ(UpgradeMyLevel(String("both")).c(), "THIS LEVEL HAS THE NEW PHYSICS ALREADY.");
    EXPECT_STREQ(UpgradeMyLevel(String("none")).c(), "NO SUCH LEVEL.");

    std::string const badCharacters =
        "A LEVEL'S NAME CAN'T HAVE ANY OF THESE IN IT: / \\ ? % * : | \" < > . [ ]";
    struct Case
    {
        char const* newName;
        char const* oldName;
        std::string message;
    };
    // The second name is the level being renamed. It does not stand in its own way, so "OLD" is
    // fine for "old", while "Old" with no old name is taken. The name in the message is in
    // capitals however it was typed.
    Case const cases[] = {
        {"", "", "PLEASE ENTER A NAME FOR YOUR LEVEL!"},
        {".hidden", "", badCharacters},
        {"a/b", "", badCharacters},
        {"a:b", "", badCharacters},
        {"what?", "", badCharacters},
        {"OLD", "old", ""},
        {"Old", "", "MY LEVELS ALREADY HAS A LEVEL NAMED OLD."},
        {"BOTH", "x", "MY LEVELS ALREADY HAS A LEVEL NAMED BOTH."},
        {"fresh", "", ""},
        {"it's, fine", "", ""},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.newName);
        EXPECT_EQ(std::string(CheckNewLevelName(String(c.newName), String(c.oldName)).c()),
                  c.message);
    }
    // The file test alone knows nothing of levels that exist; it only judges whether the text can
    // be a file name.
    EXPECT_FALSE(LevelNameCanBeFile(String("")));
    EXPECT_TRUE(LevelNameCanBeFile(String("a.b")));
    EXPECT_FALSE(LevelNameCanBeFile(String("pipe|d")));
}

TEST_F(MyLevelsTest, RewriteWumbleKeepsOrReplacesTheNameAndTheHeaderValue)
{
    // The top tag bit and the value 42 are there to show that all 64 bits and a value other than
    // the usual -1 survive the rewrite.
    WriteFile("sandbox://source.wumble", WumbleLevel("Stored", (1ll << 63) | 5, 42));
    Header source = ReadHeader("sandbox://source.wumble");

    // An empty name keeps the stored one and -2 keeps the header value, so the result must equal
    // the source byte for byte.
    ASSERT_TRUE(RewriteWumble(String("sandbox://source.wumble"), String("sandbox://keep.wumble"),
                              String(""), -2));
    Header keep = ReadHeader("sandbox://keep.wumble");
    EXPECT_EQ(keep.name, "Stored");
    EXPECT_EQ(keep.value, 42);
    EXPECT_EQ(keep.tags, source.tags);
    EXPECT_EQ(keep.fourth, 4);
    EXPECT_TRUE(keep.fifth);
    EXPECT_FALSE(keep.sixth);
    EXPECT_EQ(keep.seventh, 7);
    EXPECT_EQ(keep.rest, source.rest);
    EXPECT_EQ(ReadFile("sandbox://keep.wumble"), ReadFile("sandbox://source.wumble"));

    // Here -1 is an ordinary value that gets written, which is why keeping the old one needs the
    // separate -2.
    ASSERT_TRUE(RewriteWumble(String("sandbox://source.wumble"), String("sandbox://new.wumble"),
                              String("Fresh"), -1));
    Header renamed = ReadHeader("sandbox://new.wumble");
    EXPECT_EQ(renamed.name, "Fresh");
    EXPECT_EQ(renamed.value, -1);
    EXPECT_EQ(renamed.rest, source.rest);
    // The content hash leaves out the name and the header value, so a renamed level still counts
    // as the same one.
    EXPECT_EQ(HashLevelContent(String("sandbox://new.wumble")),
              HashLevelContent(String("sandbox://source.wumble")));

    // A missing, wrong-version or damaged source writes nothing.
    WriteFile("sandbox://v5.wumble", WumbleLevel("x", 0, -1, 3, 5));
    WriteFile("sandbox://cut.wumble", ReadFile("sandbox://source.wumble").substr(0, 30));
    // The target already has contents, so a rewrite that opened it before checking the source
    // would be noticed.
    WriteFile("sandbox://target.wumble", "untouched");
    for (char const* bad :
         {"sandbox://missing.wumble", "sandbox://v5.wumble", "sandbox://cut.wumble"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(
            RewriteWumble(String(bad), String("sandbox://target.wumble"), String("y"), -1));
        EXPECT_EQ(ReadFile("sandbox://target.wumble"), "untouched");
    }
}

TEST_F(MyLevelsTest, UpgradeWritesTheCurrentFormWithTagNamesAndClearsTheOldFiles)
{
    // Bits 0 and 13 are kids and glitchy. Bit 20 lies beyond the 14 known names, so the upgrade
    // drops it.
    WriteFile("sandbox://EXTRALEVELS64\\Up.wumble",
              WumbleLevel("Up", (1ll << 0) | (1ll << 13) | (1ll << 20)));
    MakeDirectory(String(kPublishingFolder));
    // The history and the saved game belong to the older file and must go with it; the publishing
    // record must stay, as the level is still the same live one.
    WriteFile("sandbox://PUBLISHING64\\Up.undo", "history");
    WriteFile("sandbox://PUBLISHING64\\Up.txt", "live=3\nlivestatus=live\n");
    WriteFile("sandbox://MLTEST-Up.sav", "save");

    ASSERT_STREQ(UpgradeMyLevel(String("Up")).c(), "");
    LevelFileParts parts;
    ASSERT_TRUE(LoadLevelFile("sandbox://EXTRALEVELS64\\Up.zibble", parts, nullptr));
    EXPECT_EQ(parts.name, "Up");
    EXPECT_EQ(parts.tags, (std::vector<std::string>{"kids", "glitchy"}));
    // An upgraded level is a plain level with no session in it, so it does not open in the middle
    // of play.
    EXPECT_FALSE(parts.hasSession);
    EXPECT_TRUE(parts.hasMarker);
    EXPECT_FALSE(Exists("sandbox://EXTRALEVELS64\\Up.wumble"));
    EXPECT_FALSE(Exists("sandbox://PUBLISHING64\\Up.undo"));
    EXPECT_FALSE(Exists("sandbox://MLTEST-Up.sav"));
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\Up.txt"), "live=3\nlivestatus=live\n");

    // A level that does not convert gets the converter's reason in capitals.
    WriteFile("sandbox://EXTRALEVELS64\\Bad.wumble", "VZDL");
    EXPECT_STREQ(UpgradeMyLevel(String("Bad")).c(),
                 "THE LEVEL CAN'T USE THE NEW PHYSICS: NOT A .WUMBLE LEVEL.");
    // The file that could not be converted stays where it is, unchanged.
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Bad.wumble"), "VZDL");
}

TEST_F(MyLevelsTest, PageBytesChooseTheFormAndCreateUsesTheTemplate)
{
    WriteFile("sandbox://EXTRALEVELS64\\Page.zibble", ZibbleLevel("Page", {}));
    // The bytes decide the form, not the file already there: these go to .wumble, and the .zibble
    // file of that name is removed so that only one remains.
    WriteMyLevelFile(String("Page"), "VZDL");
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Page.wumble"), "VZDL");
    EXPECT_FALSE(Exists("sandbox://EXTRALEVELS64\\Page.zibble"));
    std::string current = ZibbleLevel("Page", {"easy"});
    // The same the other way round, from the older form to the current one.
    WriteMyLevelFile(String("Page"), current);
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Page.zibble"), current);
    EXPECT_FALSE(Exists("sandbox://EXTRALEVELS64\\Page.wumble"));

    // There is no template yet, so creation fails and must leave no file behind.
    EXPECT_FALSE(CreateMyLevel(String("NoTemplate")));
    EXPECT_TRUE(MyLevelFiles() == std::vector<std::string>{"Page.zibble"});
    MakeDirectory(String("data://"));
    WriteFile("data://new_level.wumble", WumbleLevel("template", 0, 9));
    ASSERT_TRUE(CreateMyLevel(String("Brand New")));
    LevelFileParts parts;
    ASSERT_TRUE(LoadLevelFile("sandbox://EXTRALEVELS64\\Brand New.zibble", parts, nullptr));
    // The new level carries its own name, not the one stored in the template, and is in the
    // current form although the template is not.
    EXPECT_EQ(parts.name, "Brand New");
    EXPECT_FALSE(Exists("sandbox://EXTRALEVELS64\\Brand New.wumble"));
    // A level of that name in the current form is never overwritten.
    EXPECT_FALSE(CreateMyLevel(String("Page")));
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Page.zibble"), current);
}

TEST_F(MyLevelsTest, ANewNameTakesTheLevelItsPublishingFilesAndItsRecentPlace)
{
    WriteFile("sandbox://EXTRALEVELS64\\First.zibble", ZibbleLevel("First", {"hard"}));
    WriteFile("sandbox://EXTRALEVELS64\\Older.wumble", WumbleLevel("Older", 2, 11));
    MakeDirectory(String(kPublishingFolder));
    // The record has a carriage return and an unknown line, extra. The rename writes it anew from
    // the fields it knows, so both are gone from Second.txt.
    WriteFile("sandbox://PUBLISHING64\\First.txt",
              "testedworld=5\r\ntestedwin=100\ntesteddied=1\nextra=1\n");
    WriteFile("sandbox://PUBLISHING64\\First.vzdrec", "recording");
    WriteFile("sandbox://PUBLISHING64\\First.undo", "undo");
    WriteFile("sandbox://MLTEST-First.sav", "save");
    // The level set last stands first, so the order before the rename is First, Older.
    Plazzo::SetMostRecentLevel(String("Older"));
    Plazzo::SetMostRecentLevel(String("First"));

    ASSERT_STREQ(RenameMyLevelFile(String("First"), String("Second")).c(), "");
    EXPECT_TRUE(MyLevelFiles() == (std::vector<std::string>{"Older.wumble", "Second.zibble"}));
    LevelFileParts parts;
    ASSERT_TRUE(LoadLevelFile("sandbox://EXTRALEVELS64\\Second.zibble", parts, nullptr));
    // The name inside the file has to change too, not only the file's name; the tags stay.
    EXPECT_EQ(parts.name, "Second");
    EXPECT_EQ(parts.tags, std::vector<std::string>{"hard"});
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\Second.txt"),
              "testedworld=5\ntestedwin=100\ntesteddied=1\n");
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\Second.vzdrec"), "recording");
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\Second.undo"), "undo");
    // The saved game is deleted and not carried over, so it must be missing under the new name as
    // well.
    for (char const* gone :
         {"sandbox://PUBLISHING64\\First.txt", "sandbox://PUBLISHING64\\First.vzdrec",
          "sandbox://PUBLISHING64\\First.undo", "sandbox://MLTEST-First.sav",
          "sandbox://MLTEST-Second.sav"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_EQ(Order(), "Second.wumble,Older.wumble");

    // An older-form level; a change of letter case only.
    ASSERT_STREQ(RenameMyLevelFile(String("Older"), String("OLDER")).c(), "");
    EXPECT_TRUE(MyLevelFiles() == (std::vector<std::string>{"OLDER.wumble", "Second.zibble"}));
    Header h = ReadHeader("sandbox://EXTRALEVELS64\\OLDER.wumble");
    EXPECT_EQ(h.name, "OLDER");
    EXPECT_EQ(h.value, 11);
    // The renamed level moves to the front: the order was Second, Older before.
    EXPECT_EQ(Order(), "OLDER.wumble,Second.wumble");

    // A new name that moved nothing says so, and nothing else moves either.
    WriteFile("sandbox://PUBLISHING64\\Ghost.txt", "live=4\n");
    // There is a publishing record for Ghost but no level, so the rename stops before it touches
    // the record or the order.
    EXPECT_STREQ(RenameMyLevelFile(String("Ghost"), String("Spirit")).c(),
                 "THE LEVEL COULDN'T BE GIVEN ITS NEW NAME.");
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\Ghost.txt"), "live=4\n");
    EXPECT_FALSE(Exists("sandbox://PUBLISHING64\\Spirit.txt"));
    EXPECT_EQ(Order(), "OLDER.wumble,Second.wumble");
}

TEST_F(MyLevelsTest, AFullDiskLosesNothing)
{
    std::string const zibble = ZibbleLevel("Kept", {"tiny"});
    std::string const wumble = WumbleLevel("Old", 1);
    WriteFile("sandbox://EXTRALEVELS64\\Kept.zibble", zibble);
    WriteFile("sandbox://EXTRALEVELS64\\Old.wumble", wumble);
    MakeDirectory(String(kPublishingFolder));
    WriteFile("sandbox://PUBLISHING64\\Kept.txt", "live=2\n");
    WriteFile("sandbox://PUBLISHING64\\Kept.undo", "undo");

    FullDiskLink disk;
    // From here the engine's file writes go through the link that can refuse them; the files above
    // were written before it was installed.
    InstallEnginePlatformLink(&disk);
    disk.full = true;
    // Each call here would normally write a new file and then remove an old one. With the write
    // refused, the removal must not happen either.
    EXPECT_STRNE(RenameMyLevelFile(String("Kept"), String("Moved")).c(), "");
    EXPECT_STRNE(RenameMyLevelFile(String("Old"), String("Older")).c(), "");
    EXPECT_STREQ(UpgradeMyLevel(String("Old")).c(), "THE LEVEL COULDN'T BE SAVED.");
    // Both calls would change the level's form, where removing the other form first would lose the
    // level.
    WriteMyLevelFile(String("Kept"), "VZDL");
    WriteMyLevelFile(String("Old"), ZibbleLevel("Old", {}));
    PublishingRenamed(String("Kept"), String("Moved"));
    disk.full = false;
    // The normal link comes back before the checks, and before the local disk object goes out of
    // scope.
    OS_Core::InstallEngineLink();

    // Shows that writes really were refused; without it the test would also pass if nothing had
    // tried to write.
    EXPECT_GT(disk.refused, 0);
    EXPECT_TRUE(MyLevelFiles() == (std::vector<std::string>{"Kept.zibble", "Old.wumble"}));
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Kept.zibble"), zibble);
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Old.wumble"), wumble);
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\Kept.txt"), "live=2\n");
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\Kept.undo"), "undo");
}

TEST_F(MyLevelsTest, TagNamesInBitOrder)
{
    // The place in the list is the bit number in an older file's tags: kids is bit 0, tiny bit 11
    // and glitchy bit 13. A name added or moved in the middle would change the tags of existing
    // levels.
    std::vector<std::string> const expected = {"kids",  "easy",   "hard",  "insane", "tricky",
                                               "silly", "arcade", "prank", "unfair", "evil",
                                               "rpg",   "tiny",   "huge",  "glitchy"};
    EXPECT_EQ(TagListNames(), expected);
}

}  // namespace
