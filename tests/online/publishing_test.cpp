// Publishing records (file form, answers of the service, states), level fingerprints and the
// publishing bookkeeping of test-play wins, new names, deletion and copies from the service.
#include "online/publishing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "game/world/world.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "online/my_levels.h"
#include "online/plazzo.h"
#include "online/online_test_support.h"
#include "levels/level_world_support.h"

using namespace onlinetest;

namespace
{

// Member home is constructed before SetUp runs, so both folders are created inside the private
// home. Tests can then write level and publishing files straight away.
class PublishingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeDirectory(String(kMyLevelsFolder));
        MakeDirectory(String(kPublishingFolder));
    }
    // Environment variables belong to the whole process, so one test's recordings folder would
    // otherwise carry over into the next.
    void TearDown() override { unsetenv("VZD_RECORDINGS"); }
    LibraryHome home;
};

// Builds a fingerprint by hand, so that records and states can be tested with chosen hashes and
// without level files.
LevelFingerprint Print(int hash, char const* name, long long tags)
{
    LevelFingerprint fp;
    fp.hash = hash;
    fp.name = String(name);
    fp.tags = tags;
    return fp;
}

TEST_F(PublishingTest, TheRecordFileHoldsItsBlocksInOrder)
{
    LevelPublishing tested(String("T"));
    tested.testedworld = 77;
    tested.testedwin = 1234;
    tested.testeddied = true;
    tested.Save();
    // The live and upload blocks are left out because both IDs are still -1; only the tested block
    // has something to say.
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\T.txt"),
              "testedworld=77\ntestedwin=1234\ntesteddied=1\n");

    LevelPublishing all(String("All"));
    all.live = 12;
    all.livestatus = String("live");
    // One above the smallest 64-bit value, to show that tags keep their full range when written
    // and read back.
    all.liveFingerprint = Print(5, "All", -9223372036854775807ll);
    all.upload = 13;
    all.uploadstatus = String("rejected");
    all.uploadFingerprint = Print(6, "All", 3);
    // Each line break, whether it is one character or two, becomes a single space in the file.
    // Otherwise the rest of the reason would be read as separate lines of the record.
    all.reason = String("too\r\nhard\nreally");
    all.testedworld = 6;
    all.Save();
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\All.txt"),
              "live=12\nlivestatus=live\nliveworld=5\nlivename=All\nlivetags=-9223372036854775807\n"
              "upload=13\nuploadstatus=rejected\nuploadworld=6\nuploadname=All\nuploadtags=3\n"
              "reason=too hard really\nreasonshown=0\n"
              "testedworld=6\ntestedwin=0\ntesteddied=0\n");

    LevelPublishing back(String("All"));
    EXPECT_EQ(back.live, 12);
    EXPECT_EQ(back.liveFingerprint.tags, -9223372036854775807ll);
    EXPECT_STREQ(back.reason.c(), "too hard really");
    EXPECT_EQ(back.upload, 13);

    // Nothing left: the file goes, and reading gives the initial record.
    back.live = -1;
    // Each block depends on its own main value: -1 for the two IDs and 0 for testedworld. With all
    // three cleared, Save removes the file instead of writing an empty one.
    back.upload = -1;
    back.testedworld = 0;
    back.Save();
    EXPECT_FALSE(Exists("sandbox://PUBLISHING64\\All.txt"));
    LevelPublishing empty(String("All"));
    EXPECT_EQ(empty.live, -1);
    EXPECT_EQ(empty.upload, -1);
    EXPECT_STREQ(empty.livestatus.c(), "");

    // Carriage returns stay in texts; numbers still read; unknown keys and lines without '='
    // are skipped; the last of a repeated key wins.
    WriteFile("sandbox://PUBLISHING64\\Crlf.txt",
              "live=4\r\nlivestatus=live\r\nnonsense\r\nfuture=1\nlive=9\r\nreasonshown=yes\n");
    LevelPublishing crlf(String("Crlf"));
    // The key live occurs twice, as 4 and as 9, and the later line counts.
    EXPECT_EQ(crlf.live, 9);
    EXPECT_STREQ(crlf.livestatus.c(), "live\r");
    // With the status read as "live" plus a carriage return, the record reports no published ID
    // although live is 9.
    EXPECT_EQ(crlf.PublishedID(), -1);
}

TEST_F(PublishingTest, AnswersOfTheServiceChangeOnlyWhatTheyName)
{
    // Formats a reply in the service's bracketed markup. The buffer holds 255 characters and a
    // terminator, and snprintf would cut a longer text.
    auto answer = [](int id, char const* status, char const* reason = "") {
        char text[256];
        std::snprintf(text, sizeof text,
                      "[ID]%d[/ID][STATUS]%s[/STATUS][STATUSREASON]%s[/STATUSREASON]", id, status,
                      reason);
        return String(text);
    };
    LevelPublishing record(String("H"));
    record.upload = 20;
    record.uploadstatus = String("pending");
    record.uploadFingerprint = Print(3, "H", 1);
    record.live = 10;
    record.livestatus = String("live");

    // Heard returns whether the record changed. ID 0, a reply without a status, an ID the record
    // does not hold and a status it already has each leave it alone.
    EXPECT_FALSE(record.Heard(answer(0, "live")));
    EXPECT_FALSE(record.Heard(String("[ID]20[/ID]")));
    EXPECT_FALSE(record.Heard(answer(99, "live")));
    EXPECT_FALSE(record.Heard(answer(20, "pending")));
    // ID 20 is the upload, so the status and the reason go to the upload block and the live
    // version keeps its own.
    EXPECT_TRUE(record.Heard(answer(20, "rejected", "boring")));
    EXPECT_STREQ(record.uploadstatus.c(), "rejected");
    EXPECT_STREQ(record.reason.c(), "boring");
    // Statuses compare without regard to letter case, so REJECTED is no news, and the new reason
    // sent with it does not make it a change.
    EXPECT_FALSE(record.Heard(answer(20, "REJECTED", "again")));
    EXPECT_FALSE(record.Heard(answer(10, "LIVE")));
    // A changed status is stored in the spelling the service used.
    EXPECT_TRUE(record.Heard(answer(10, "Withdrawn")));
    EXPECT_STREQ(record.livestatus.c(), "Withdrawn");
    // When the upload goes live it takes the place of the live version: ID 20 moves over with its
    // fingerprint (hash 3), the upload returns to -1 and the reason is emptied. The status stands
    // before the ID here, so the order of the fields does not matter.
    EXPECT_TRUE(record.Heard(String("[STATUS]live[/STATUS][ID]20[/ID]")));
    EXPECT_EQ(record.live, 20);
    EXPECT_EQ(record.upload, -1);
    EXPECT_STREQ(record.reason.c(), "");
    EXPECT_EQ(record.liveFingerprint.hash, 3);
    record.Save();
    std::string file = ReadFile("sandbox://PUBLISHING64\\H.txt");
    // With no upload left, the saved file has no reason lines at all.
    EXPECT_EQ(file.find("reason"), std::string::npos) << file;
}

TEST_F(PublishingTest, StatesOfAVersion)
{
    // The recording exists throughout this test, so the states below differ only through the
    // record's fields and the fingerprint passed in.
    WriteFile("sandbox://PUBLISHING64\\S.vzdrec", "rec");
    LevelPublishing record(String("S"));
    LevelFingerprint current = Print(8, "S", 2);
    record.upload = 5;
    record.uploadstatus = String("PENDING");
    // The lower-case name and the upper-case status still have to match the current version.
    record.uploadFingerprint = Print(8, "s", 2);
    record.live = 4;
    record.livestatus = String("live");
    record.liveFingerprint = current;
    // The pending upload and the live version both fit the current fingerprint, and the upload
    // decides the state.
    EXPECT_EQ(record.State(current), 2);
    record.upload = -1;
    // Once the upload is gone, the same fingerprint matches the live version and gives 3.
    EXPECT_EQ(record.State(current), 3);
    EXPECT_EQ(record.State(Print(8, "Other", 2)), 1);  // same content as the live version
    record.livestatus = String("replaced");
    // A version that is no longer live vouches for nothing, so the other name falls back to 0.
    EXPECT_EQ(record.State(Print(8, "Other", 2)), 0);
    record.testedworld = 8;
    // A test win on the same content is enough for state 1: testedworld equals the hash 8,
    // whatever the name.
    EXPECT_EQ(record.State(Print(8, "Other", 2)), 1);
    // Hash 0 is what a missing or unreadable level gives, and it gets no state above 0.
    EXPECT_EQ(record.State(Print(0, "Other", 2)), 0);
}

TEST_F(PublishingTest, FingerprintsOfBothForms)
{
    WriteFile("sandbox://EXTRALEVELS64\\New.zibble",
              ZibbleLevel("Inside", {"KIDS", "easy", "nonsense"}));
    LevelFingerprint fp = MyLevelFingerprint(String("New"));
    // The tag at position n of the tag list has the value 1 << n, and case does not matter: easy
    // is at position 1 and gives 2. KIDS and the unknown word add nothing to the value expected
    // here.
    EXPECT_EQ(fp.tags, 2);
    // The name comes from inside the file, not from the file name.
    EXPECT_STREQ(fp.name.c(), "Inside");
    EXPECT_EQ(fp.hash, HashLevelContent(String("sandbox://EXTRALEVELS64\\New.zibble")));
    EXPECT_NE(fp.hash, 0);

    WriteFile("sandbox://EXTRALEVELS64\\Old.wumble", WumbleLevel("Stored", (1ll << 63) | 5));
    fp = MyLevelFingerprint(String("Old"));
    // The older form stores the tags as a number. Bit 63 is dropped on reading and the lower bits,
    // 5, remain.
    EXPECT_EQ(fp.tags, 5);
    EXPECT_STREQ(fp.name.c(), "Stored");
    EXPECT_NE(fp.hash, 0);

    WriteFile("sandbox://EXTRALEVELS64\\Bad.zibble", "VZDL\x07junk");
    // Content that does not load and a file that does not exist give the same hash 0, so 0 can
    // serve as the mark for no level.
    EXPECT_EQ(MyLevelFingerprint(String("Bad")).hash, 0);
    EXPECT_EQ(MyLevelFingerprint(String("Missing")).hash, 0);
}

TEST_F(PublishingTest, ATestWinIsTheVersionThatWasWon)
{
    std::string const folder = home.home + "/recordings";
    MakeDirectory(FromStdString(folder));
    // The harvest looks for the recording in the folder this variable names.
    setenv("VZD_RECORDINGS", folder.c_str(), 1);
    WriteFile("sandbox://EXTRALEVELS64\\Mine.zibble", ZibbleLevel("Mine", {}, 3));
    // Taken now, because the level file is overwritten before the win is harvested.
    int const wonHash = MyLevelFingerprint(String("Mine")).hash;

    // PublishingTestWon notes the win in the one live Plazzo object, so the context has to exist
    // before the call.
    Plazzo context;
    levelstest::FreshWorld world;
    world->updateCount = 321;
    world->hasDied = true;
    // Member testPlayLevel is still empty at this point, which is how a normal game is told from a
    // test play.
    PublishingTestWon(world.world);
    EXPECT_STREQ(context.testWinRecording.c(), "");  // normal play: nothing noted
    context.testPlayLevel = String("Mine");
    PublishingTestWon(world.world);
    EXPECT_STREQ(context.testWinLevel.c(), "Mine");
    EXPECT_EQ(context.testWinUpdates, 321);
    EXPECT_TRUE(context.testWinDied);
    // The hash is fixed at the moment of the win, so later edits of the file cannot change which
    // version counts as won.
    EXPECT_EQ(context.testWinHash, wonHash);

    // The editor saves another version before the recording is harvested.
    WriteFile("sandbox://EXTRALEVELS64\\Mine.zibble", ZibbleLevel("Mine", {}, 9));
    // Guards the premise: if widths 3 and 9 hashed alike, the checks below would prove nothing.
    ASSERT_NE(MyLevelFingerprint(String("Mine")).hash, wonHash);
    // The length 9 is given because the bytes contain a zero, at which a plain C string would end.
    WriteFile((folder + "/run.vzdrec").c_str(), std::string("REC\0bytes", 9));
    context.testWinRecording = String("run.vzdrec");
    HarvestTestWin();
    // Harvesting clears the name, so the same win is not taken up twice.
    EXPECT_STREQ(context.testWinRecording.c(), "");
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\Mine.vzdrec"), std::string("REC\0bytes", 9));
    LevelPublishing record(String("Mine"));
    // The record holds the hash noted at the win, not that of the file now on disk.
    EXPECT_EQ(record.testedworld, wonHash);
    EXPECT_EQ(record.testedwin, 321);
    EXPECT_TRUE(record.testeddied);
    EXPECT_EQ(record.State(), 0);  // the saved version was never won

    // A recording name that leaves the recordings folder is not followed.
    WriteFile("sandbox://PUBLISHING64\\secret.vzdrec", "secret");
    context.testWinRecording = String("../secret.vzdrec");
    context.testWinLevel = String("Other");
    HarvestTestWin();
    // The name is cleared although nothing was copied.
    EXPECT_STREQ(context.testWinRecording.c(), "");
    EXPECT_FALSE(Exists("sandbox://PUBLISHING64\\Other.vzdrec"));
}

TEST_F(PublishingTest, BookkeepingOfNewNamesDeletionAndCopies)
{
    WriteFile("sandbox://PUBLISHING64\\A.txt", "upload=3\nuploadstatus=pending\n");
    WriteFile("sandbox://PUBLISHING64\\A.vzdrec", "rec");
    WriteFile("sandbox://PUBLISHING64\\A.undo", "undo");
    WriteFile("sandbox://MLTEST-A.sav", "save");
    // The record, recording and undo file move to the new name. The MLTEST save is deleted
    // instead, so it exists under neither name afterwards.
    PublishingRenamed(String("A"), String("B"));
    for (char const* gone :
         {"sandbox://PUBLISHING64\\A.txt", "sandbox://PUBLISHING64\\A.vzdrec",
          "sandbox://PUBLISHING64\\A.undo", "sandbox://MLTEST-A.sav", "sandbox://MLTEST-B.sav"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\B.vzdrec"), "rec");
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\B.undo"), "undo");
    EXPECT_EQ(LevelPublishing(String("B")).upload, 3);

    WriteFile("sandbox://MLTEST-B.sav", "save");
    // Deletion takes all four files, including the undo file.
    PublishingTrashed(String("B"));
    for (char const* gone : {"sandbox://PUBLISHING64\\B.txt", "sandbox://PUBLISHING64\\B.vzdrec",
                             "sandbox://PUBLISHING64\\B.undo", "sandbox://MLTEST-B.sav"})
        EXPECT_FALSE(Exists(gone)) << gone;

    WriteFile("sandbox://EXTRALEVELS64\\C.zibble", ZibbleLevel("C", {}));
    // An ID of 0 means there is no service level to refer to, so no record is written.
    PublishingCopiedToEdit(String("C"), 0);
    EXPECT_FALSE(Exists("sandbox://PUBLISHING64\\C.txt"));
    PublishingCopiedToEdit(String("C"), 7);
    LevelFingerprint fp = MyLevelFingerprint(String("C"));
    // Only a live block is written, with the fingerprint of the file as it is now; that is why the
    // state below is 3, the same as for a level published from here.
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\C.txt"),
              "live=7\nlivestatus=live\nliveworld=" + std::to_string(fp.hash) +
                  "\nlivename=C\nlivetags=0\n");
    EXPECT_EQ(LevelPublishing(String("C")).State(), 3);
}

TEST_F(PublishingTest, ADownloadedLevelBecomesAnOwnLevel)
{
    WriteFile("sandbox://EXTRALEVELS64\\D.wumble", WumbleLevel("D", 0));
    WriteFile(
        "sandbox://PUBLISHING64\\D.txt",
        "live=12\nlivestatus=live\nliveworld=1\nlivename=D\nlivetags=0\nupload=14\nuploadstatus=pending\n"
        "testedworld=3\n");
    WriteFile("sandbox://PUBLISHING64\\D.vzdrec", "rec");
    WriteFile("sandbox://PUBLISHING64\\D.undo", "undo");
    // Another name, a tag and a session, so the checks can tell what the import replaces, keeps
    // and strips.
    std::string downloaded = ZibbleLevel("Theirs", {"evil"}, 5, true);
    PublishingImport(String("D"), downloaded, 99, true);
    LevelFileParts parts;
    ASSERT_TRUE(LoadLevelFile("sandbox://EXTRALEVELS64\\D.zibble", parts, nullptr));
    // The imported level takes the name it is stored under. Its tags stay, and the session is
    // removed.
    EXPECT_EQ(parts.name, "D");
    EXPECT_FALSE(parts.hasSession);
    EXPECT_EQ(parts.tags, std::vector<std::string>{"evil"});
    // The older-form file of the same name has to go, or the name would stand for two different
    // levels.
    EXPECT_FALSE(Exists("sandbox://EXTRALEVELS64\\D.wumble"));
    LevelFingerprint fp = MyLevelFingerprint(String("D"));
    // The record keeps live ID 12 but takes the new content's fingerprint, and its upload and
    // tested blocks are gone. The tag evil is at position 9 of the list, so its value is 1 << 9 =
    // 512.
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\D.txt"),
              "live=12\nlivestatus=live\nliveworld=" + std::to_string(fp.hash) +
                  "\nlivename=D\nlivetags=512\n");
    EXPECT_EQ(LevelPublishing(String("D")).State(), 3);
    // The recording showed a win on the replaced content, so it is removed, while the undo file
    // stays.
    EXPECT_FALSE(Exists("sandbox://PUBLISHING64\\D.vzdrec"));
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\D.undo"), "undo");

    // Bytes that are no level change nothing at all.
    std::string before = ReadFile("sandbox://EXTRALEVELS64\\D.zibble");
    // Both texts are kept for comparison, because a refused import must leave the level and its
    // record byte for byte the same.
    std::string record = ReadFile("sandbox://PUBLISHING64\\D.txt");
    PublishingImport(String("D"), "VZDL\x01garbage", 5, false);
    PublishingImport(String("D"), "not a level at all", 5, false);
    EXPECT_EQ(ReadFile("sandbox://EXTRALEVELS64\\D.zibble"), before);
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\D.txt"), record);

    // An older-form download is stored under the name with the header value -1.
    PublishingImport(String("E"), WumbleLevel("Theirs", 4, 8), 0, false);
    EXPECT_TRUE(Exists("sandbox://EXTRALEVELS64\\E.wumble"));
    // The temporary copy used during the import must not be left behind.
    EXPECT_FALSE(Exists("sandbox://editcopy.wumble"));
    EXPECT_STREQ(MyLevelFingerprint(String("E")).name.c(), "E");
}

}  // namespace
