// Importing an opened level file: the check codes, the structural test of older-form files,
// the stored name, namesakes in another letter case, and a full disk losing nothing.
#include "online/level_import.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/zarn_settings.h"
#include "engine/zarn_files.h"
#include "engine/zarn_links.h"
#include "levels/level_file.h"
#include "online/my_levels.h"
#include "online/plazzo.h"
#include "online/publishing.h"
#include "online/online_test_support.h"

using namespace onlinetest;

namespace
{

// An older-form file: version, a root chunk with one header child (header value, the name
// with its length field as given), and nested chunks depth deep below the header.
std::string Handmade(std::string const& name, int32_t nameField, int depth = 0, bool zero = true,
                     int rootChildren = 1)
{
    // The header holds the value -1, the name's length field exactly as given, the name, an
    // optional zero byte and the word tail. The field is not worked out from the name, so a case
    // can make it lie: for "x" the true field is 2, one letter plus its zero.
    std::string header =
        Int(-1) + Int(nameField) + name + (zero ? std::string(1, '\0') : "") + "tail";
    std::string nested;
    // Built from the inside out: the first chunk made is the innermost and has no child, and each
    // later one goes in front of it with a child count of 1. Depth 2 gives (0, 1) followed by (0,
    // 0).
    for (int i = 0; i < depth; ++i) nested = Int(0) + Int(i == 0 ? 0 : 1) + nested;
    // The header chunk is its length, its bytes, its child count and then the children, so the
    // count must be 1 as soon as anything is nested below it.
    std::string chunk =
        Int(static_cast<int32_t>(header.size())) + header + Int(depth > 0 ? 1 : 0) + nested;
    // The root chunk has no bytes of its own. With rootChildren at 0 the header chunk is left out
    // too, so the count and the data still agree and only the header is lacking.
    std::string body = Int(0) + Int(rootChildren) + (rootChildren > 0 ? chunk : "");
    return Int(16) + body;
}

class LevelImportTest : public ::testing::Test
{
protected:
    // The home is a member and so already exists when SetUp runs; the level folder is then made
    // inside it.
    void SetUp() override { MakeDirectory(String(kMyLevelsFolder)); }
    // The recently used levels as one comma-separated text, the newest first.
    std::string Order() { return AppSettings()->GetString(String("LEVELORDER"), String("")).c(); }
    LibraryHome home;
};

TEST_F(LevelImportTest, CheckCodes)
{
    std::string const good = WumbleLevel("Stored", 0);
    struct Case
    {
        std::string bytes;
        char const* name;
        int code;
    };
    // Code 1 is for the name, 2 for damaged data and 3 for a file that is no level of a known
    // version. Three bytes are too few for a version and give 2, while the four bytes "VZDL" read
    // as a wrong version and give 3. The name field must count the closing zero: 2 passes for "x",
    // but 0, -5, 2000 or a missing zero do not.
    Case const cases[] = {
        {good, "Fine name 1", 0},
        {ZibbleLevel("x", {}), "Fine", 0},
        {ZibbleLevel("x", {}, 3, true), "Fine", 2},
        {"VZDL\x01zz", "Fine", 2},
        {"abc", "Fine", 2},
        {"VZDL", "Fine", 3},
        {WumbleLevel("x", 0, -1, 3, 1), "Fine", 3},
        {WumbleLevel("x", 0, -1, 3, 5), "Fine", 3},
        {good, "caf\xc3\xa9", 1},
        {good, "at@home", 1},
        {good, "[x]", 1},
        {good, ".dot", 1},
        {good, "a:b", 1},
        {good, "a*b", 1},
        {good, "a?b", 1},
        {good, "a\"b", 1},
        {good, "", 1},
        {good, "`~!#$%&()-_=+;',.", 0},
        {Handmade("x", 2, 0, true, 0), "Fine", 2},
        {Handmade("x", 2, 0, false), "Fine", 2},
        {Handmade("x", 2), "Fine", 0},
        {Handmade("x", 0), "Fine", 2},
        {Handmade("x", 2000), "Fine", 2},
        {Handmade("x", -5), "Fine", 2},
        {good.substr(0, good.size() / 2), "Fine", 2},
        // Bytes after the level's data: the game would refuse the file.
        {good + "garbage", "Fine", 2},
        {good + std::string(4, '\0'), "Fine", 2},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LevelImportCheck(c.bytes, c.name), c.code) << c.bytes.size() << " bytes";
    }
}

TEST_F(LevelImportTest, NestingDepthAndPositions)
{
    // 65 chunks one inside the other (root, header and 63 below it) pass; 66 fail.
    EXPECT_EQ(LevelImportCheck(Handmade("x", 2, 63), "n"), 0);
    EXPECT_EQ(LevelImportCheck(Handmade("x", 2, 64), "n"), 2);

    LevelMetadata at;
    ASSERT_EQ(ParseLevel(Handmade("abc", 4), at), 0);
    // The version, the root's length and the root's child count take four bytes each, so the
    // header chunk starts at 12. Its length is at 12 and its value at 16, which puts the name's
    // length field at 20.
    EXPECT_EQ(at.headerChunk, 12);
    EXPECT_EQ(at.nameField, 20);
    EXPECT_EQ(at.headerEnd, 16 + 4 + 4 + 4 + 4);  // value, length, "abc\0", "tail"
}

TEST_F(LevelImportTest, TheImportedLevelCarriesTheImportName)
{
    // The field 6 is five letters and the zero. The name already matches, so the file must be
    // stored byte for byte as it came.
    std::string const same = Handmade("Tower", 6);
    ASSERT_EQ(LevelImport(same, "Tower"), 0);
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Tower.wumble"), same);

    std::string const other = Handmade("Tower", 6);
    ASSERT_EQ(LevelImport(other, "Castle of Doom"), 0);
    std::string stored = ReadFile("sandbox://EXTRALEVELS64\\Castle of Doom.wumble");
    // "Castle of Doom" needs 15 bytes with its zero where "Tower" needed 6, so the file grows by
    // 9. The comparison below also proves that the header chunk's own length was raised.
    EXPECT_EQ(stored.size(), other.size() + 9);
    EXPECT_EQ(stored, Handmade("Castle of Doom", 15));
    // A shorter name must shrink the header in the same way.
    ASSERT_EQ(LevelImport(other, "Tw"), 0);
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Tw.wumble"), Handmade("Tw", 3));

    // A real older level keeps its world; the current form is written anew with the name.
    std::string const real = WumbleLevel("Stored", 3);
    ASSERT_EQ(LevelImport(real, "Real"), 0);
    EXPECT_STREQ(MyLevelFingerprint(String("Real")).name.c(), "Real");
    EXPECT_EQ(MyLevelFingerprint(String("Real")).tags, 3);
    // The same name in the other form replaces the level, so the older file has to go once the new
    // one is there.
    ASSERT_EQ(LevelImport(ZibbleLevel("Theirs", {"huge"}), "Real"), 0);
    EXPECT_FALSE(Exists("sandbox://EXTRALEVELS64\\Real.wumble"));
    LevelFileParts parts;
    ASSERT_TRUE(LoadLevelFile("sandbox://EXTRALEVELS64\\Real.zibble", parts, nullptr));
    EXPECT_EQ(parts.name, "Real");
    // The list keeps the .wumble ending even for Real, which is now a .zibble file, and a level
    // imported twice stands in it once.
    EXPECT_EQ(Order(), "Real.wumble,Tw.wumble,Castle of Doom.wumble,Tower.wumble");
}

TEST_F(LevelImportTest, ANamesakeInAnotherLetterCaseIsReplaced)
{
    // Both forms exist under the lower-case name, so the import has two files to clear away.
    WriteFile("sandbox://EXTRALEVELS64\\tower.zibble", ZibbleLevel("tower", {}));
    WriteFile("sandbox://EXTRALEVELS64\\tower.wumble", WumbleLevel("tower", 0));
    MakeDirectory(String(kPublishingFolder));
    WriteFile("sandbox://PUBLISHING64\\tower.txt", "live=5\nlivestatus=live\n");
    Plazzo::SetMostRecentLevel(String("tower"));
    Plazzo::SetMostRecentLevel(String("other"));
    // The answer is the name as it is spelled on disk, not as it was asked for.
    EXPECT_STREQ(LevelImportExisting("TOWER").c(), "tower");
    EXPECT_STREQ(LevelImportExisting("nope").c(), "");

    ASSERT_EQ(LevelImport(WumbleLevel("Tower", 0), "Tower"), 0);
    EXPECT_TRUE(MyLevelFiles() == std::vector<std::string>{"Tower.wumble"});
    EXPECT_FALSE(Exists("sandbox://PUBLISHING64\\tower.txt"));
    // The publishing record moves to the new spelling with its contents, so the level stays tied
    // to its live number 5.
    EXPECT_EQ(LevelPublishing(String("Tower")).live, 5);
    EXPECT_EQ(Order(), "Tower.wumble,other.wumble");
}

TEST_F(LevelImportTest, NothingIsWrittenBeforeTheCheckAndAFullDiskLosesNothing)
{
    std::string const kept = WumbleLevel("Kept", 0);
    WriteFile("sandbox://EXTRALEVELS64\\Kept.wumble", kept);
    // Refused bytes must leave the level of that name alone, whether the version is wrong (3) or
    // the name field is (2).
    EXPECT_EQ(LevelImport("junk", "Kept"), 3);
    EXPECT_EQ(LevelImport(Handmade("x", 0), "Kept"), 2);
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Kept.wumble"), kept);

    FullDiskLink disk;
    // The link is given the address of a local object, so the normal link must be back in place
    // before this test ends.
    InstallEnginePlatformLink(&disk);
    disk.full = true;
    // These bytes pass the check, so 5 comes from the write that failed. One import would change
    // the level's form and the other would replace the same file.
    EXPECT_EQ(LevelImport(ZibbleLevel("New", {}), "Kept"), 5);
    EXPECT_EQ(LevelImport(Handmade("Other", 6), "Kept"), 5);
    disk.full = false;
    OS_Core::InstallEngineLink();
    EXPECT_TRUE(MyLevelFiles() == std::vector<std::string>{"Kept.wumble"});
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\Kept.wumble"), kept);
}

}  // namespace
