// The settings store: the file format, merging, typed values and their texts, read-only stores,
// line breaks in values and atomic saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/settings_test_support.h"
#include "app/zarn_app.h"
#include "app/zarn_settings.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"
#include "platform/os_core.h"
#include "app/zarn_services.h"
#include "platform/os_paths.h"
#include "platform/platform_test_home.h"

namespace
{

using settingstest::ConsoleLines;
using settingstest::FileText;
using settingstest::LoadText;
using settingstest::SaveText;

// Checks a settings store from loading through typed access to saving. Most tests pass text in
// with LoadText, use getters or setters, and compare the exact text from SaveText, so entry order
// and line ends are part of what is checked. Others go through real files in the test home to
// cover the remembered file name, the save in the destructor and a failing save. The fixture
// supplies the application object that saving depends on, and collects console output so that
// refusals can be observed.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        settingstest::CaptureConsole();
    }
    void TearDown() override { settingstest::ReleaseConsole(); }
    // Built with the fixture, so before SetUp, and destroyed after TearDown: console output from
    // its constructor and destructor is not collected.
    App app;
};

TEST_F(SettingsTest, ConstructorPlacesTheStoreOffThePage)
{
    Settings store;
    EXPECT_EQ(store.x, -1000.0f);
    EXPECT_EQ(store.y, -1000.0f);
    EXPECT_EQ(store.w, -1.0f);
    EXPECT_EQ(store.h, -1.0f);
    EXPECT_TRUE(store.mAutoSave);
    EXPECT_FALSE(store.mDirty);
    EXPECT_EQ(store.mLock, -1);
}

TEST_F(SettingsTest, LinesComeBackWithLFTheProgramsKeysFirst)
{
    Settings store;
    LoadText(store, "b=2\r\n// about A\r\nA=1\r\nz=0\r\n");
    // The new key comes after z in the store, yet it is the only one the program has used so far,
    // so it is written first.
    store.SetInt("c", 3);
    // The lines the program never asked for keep their order, after the program's.
    EXPECT_EQ(SaveText(store), "c=3\nb=2\n// about A\nA=1\nz=0\n");
    // A key the program reads is its own: it moves up with the comment above it.
    store.GetInt("a", 0);
    // Among the program's own keys the place in the store decides, not the order of use: A was
    // loaded before c was added, so it precedes c although c was used first.
    EXPECT_EQ(SaveText(store), "// about A\nA=1\nc=3\nb=2\nz=0\n");
}

TEST_F(SettingsTest, FormatTable)
{
    struct Case
    {
        char const* in;
        char const* out;
    };
    Case const cases[] = {
        // A later line of the same key (any case of A-Z) wins at the earlier place.
        {"A=1\r\na=2\r\n", "a=2\n"},
        {"key=a=b\r\n", "key=a=b\n"},
        {"key = 5\r\n", "key = 5\n"},
        // Comments stay, with or without "=", and never merge.
        {"// a comment\r\n", "// a comment\n"},
        {"//x=1\r\n", "//x=1\n"},
        {"//x=\r\n", "//x\n"},
        {"//same\r\n//same\r\n", "//same\n//same\n"},
        // Lines without "=" and blank lines disappear.
        {"plain words\r\nk=v\r\n", "k=v\n"},
        {"\r\n   \r\n\t\r\nk=v\r\n", "k=v\n"},
        // LF line ends read like CR LF and are written back with CR LF.
        {"a=1\nb=2\n", "a=1\nb=2\n"},
        // A byte-order mark at the start is dropped.
        {"\xEF\xBB\xBFk=v\r\n", "k=v\n"},
        // An empty value keeps its "=".
        {"k=\r\n", "k=\n"},
        // A last line without a break still counts.
        {"k=v", "k=v\n"},
    };
    for (Case const& c : cases)
    {
        // No getter or setter runs here, so no line counts as the program's and the output keeps
        // the input order.
        Settings store;
        LoadText(store, c.in);
        EXPECT_EQ(SaveText(store), c.out) << "input: " << c.in;
    }
}

TEST_F(SettingsTest, KeyBeginningWithASpaceKeepsIt)
{
    Settings store;
    LoadText(store, "key = 5\r\n");
    // The split at the equals sign trims neither side: the key is "key " with its trailing space
    // and the value is " 5" with its leading one. Asking for "key" therefore misses and returns
    // the default 7, while the number parser skips the leading space and returns 5.
    EXPECT_EQ(store.GetInt("key", 7), 7);
    EXPECT_EQ(store.GetString("key ", "x"), String(" 5"));
    EXPECT_EQ(store.GetInt("key ", 7), 5);
}

TEST_F(SettingsTest, NonAsciiByteBeforeABareLFKeepsTheLFInTheValue)
{
    Settings store;
    LoadText(store, "k=caf\xE9\nnext=1\r\n");
    // After a byte above 0x7F the bare LF does two things: it stays as the last byte of the value,
    // and it still ends the line, so next is a key of its own.
    EXPECT_EQ(store.GetString("k", ""), String("caf\xE9\n"));
    EXPECT_EQ(store.GetInt("next", 0), 1);
    // Written back, it reads back the same: one value, the next key separate.
    std::string saved = SaveText(store);
    Settings again;
    LoadText(again, saved);
    EXPECT_EQ(again.GetString("k", ""), String("caf\xE9\n"));
    EXPECT_EQ(again.GetInt("next", 0), 1);
    // Two entries show that the LF inside the value did not produce an extra one on the way
    // through the file.
    EXPECT_EQ(again.mEntries.GetCount(), 2);
}

TEST_F(SettingsTest, IntDefaultsAndEmptyValues)
{
    Settings store;
    LoadText(store, "empty=\r\nnum=42\r\nbad=x12\r\nlead=  -8z\r\n");
    EXPECT_EQ(store.GetInt("absent", 7), 7);
    // A key that is present but empty is not treated as absent: each typed getter returns its zero
    // value (0, 0.0, false or an empty string) and ignores the default.
    EXPECT_EQ(store.GetInt("empty", 7), 0);
    EXPECT_EQ(store.GetInt("NUM", 7), 42);
    // A value that does not parse keeps the default.
    EXPECT_EQ(store.GetInt("bad", 7), 7);
    // Leading blanks and a minus sign are accepted, but the trailing z rejects the whole text, so
    // the result is the default 7 and not -8.
    EXPECT_EQ(store.GetInt("lead", 7), 7);
    EXPECT_EQ(store.GetFloat("empty", 2.5f), 0.0f);
    EXPECT_EQ(store.GetChar("empty", 'x'), 0);
    EXPECT_FALSE(store.GetBool("empty", true));
    EXPECT_EQ(store.GetString("empty", "d"), String(""));
    EXPECT_EQ(store.GetString("absent", "d"), String("d"));
}

TEST_F(SettingsTest, TypedValuesAndTheirTexts)
{
    Settings store;
    store.SetInt("i", -12);
    store.SetFloat("f", 1.5f);
    store.SetChar("c", static_cast<char>(-3));
    store.SetBool("t", true);
    store.SetBool("n", false);
    store.SetString("s", "hello, world");
    store.SetPoint("p", ZarnPoint(1.25f, -2.0f));
    store.SetIPoint("ip", IPoint(-3, 4));
    store.SetRect("r", ZarnRect(1, 2, 3, 4));
    Array<int> ints;
    ints.Add(3);
    ints.Add(-4);
    store.SetIntArray("ia", ints);
    Array<bool> bools;
    bools.Add(true);
    bools.Add(false);
    store.SetBoolArray("ba", bools);
    Array<char> chars;
    chars.Add(static_cast<char>(-1));
    chars.Add(65);
    store.SetCharArray("ca", chars);
    Array<String> texts;
    texts.Add("a");
    texts.Add("b c");
    store.SetStringArray("sa", texts);
    // All keys were set by the program, so they come out in the order of the calls. Floats have
    // six decimals, a rectangle puts a colon between position and size, and chars are written as
    // signed numbers. A single bool is written as true or false, but bools in an array as 1 or 0.
    EXPECT_EQ(SaveText(store),
              "i=-12\nf=1.500000\nc=-3\nt=true\nn=false\ns=hello, world\n"
              "p=1.250000,-2.000000\nip=-3,4\nr=1.000000,2.000000:3.000000,4.000000\n"
              "ia=3,-4\nba=1,0\nca=-1,65\nsa=a,b c\n");
    EXPECT_EQ(store.GetChar("c", 0), static_cast<char>(-3));
    EXPECT_EQ(store.GetFloat("f", 0), 1.5f);
    ZarnPoint p = store.GetPoint("p", ZarnPoint());
    EXPECT_EQ(p.x, 1.25f);
    EXPECT_EQ(p.y, -2.0f);
}

TEST_F(SettingsTest, BoolTexts)
{
    Settings store;
    LoadText(store, "a=Yes\r\nb=ON\r\nc=1\r\nd=2\r\ne=TRUE\r\nf=no\r\n");
    EXPECT_TRUE(store.GetBool("a", false));
    EXPECT_TRUE(store.GetBool("b", false));
    EXPECT_TRUE(store.GetBool("c", false));
    // A value that is present but not an accepted word reads as false, even with a default of
    // true; unlike the number getters, GetBool does not fall back here.
    EXPECT_FALSE(store.GetBool("d", true));
    EXPECT_TRUE(store.GetBool("e", false));
    EXPECT_FALSE(store.GetBool("f", true));
    EXPECT_TRUE(store.GetBool("absent", true));
}

TEST_F(SettingsTest, PointsRectsAndCharsFromText)
{
    Settings store;
    LoadText(store, "r=5,6\r\nip=1.9,-1.9\r\none=7\r\nc=300\r\nr2=1,2:3,4\r\n");
    ZarnRect r = store.GetRect("r", ZarnRect(9, 9, 9, 9));
    EXPECT_EQ(r.x, 5.0f);
    EXPECT_EQ(r.y, 6.0f);
    // The text gives only the position, so the size becomes 0; the 9s of the default do not fill
    // the gap.
    EXPECT_EQ(r.w, 0.0f);
    EXPECT_EQ(r.h, 0.0f);
    ZarnRect r2 = store.GetRect("r2", ZarnRect());
    EXPECT_EQ(r2.w, 3.0f);
    EXPECT_EQ(r2.h, 4.0f);
    IPoint ip = store.GetIPoint("ip", IPoint(9, 9));
    // Fractions are cut toward zero: 1.9 gives 1 and -1.9 gives -1, where rounding down would give
    // -2.
    EXPECT_EQ(ip.x, 1);
    EXPECT_EQ(ip.y, -1);
    IPoint single = store.GetIPoint("one", IPoint(9, 9));
    // Without a comma the text is no pair, and the result is 0,0: neither the default 9,9 nor 7,0.
    EXPECT_EQ(single.x, 0);
    EXPECT_EQ(single.y, 0);
    ZarnPoint absent = store.GetPoint("absent", ZarnPoint(2, 3));
    EXPECT_EQ(absent.x, 2.0f);
    EXPECT_EQ(store.GetChar("c", 0), static_cast<char>(44));  // 300 & 0xFF
}

TEST_F(SettingsTest, ArrayGettersAppend)
{
    Settings store;
    LoadText(store, "a=3,4\r\ns=x,'y,z'\r\nempty=\r\n");
    Array<int> a;
    a.Add(1);
    a.Add(2);
    // The getter does not clear the array: 3 and 4 land behind the 1 and 2 already there. A caller
    // that wants only the stored values must pass an empty array.
    store.GetIntArray("a", a, "");
    ASSERT_EQ(a.Size(), 4);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[3], 4);
    Array<int> d;
    // For a missing key the default text is parsed by the same list rules, giving 7 and 8.
    store.GetIntArray("absent", d, "7,8");
    ASSERT_EQ(d.Size(), 2);
    EXPECT_EQ(d[1], 8);
    Array<int> none;
    // The key exists with an empty value, so nothing is added and the default list is not used.
    store.GetIntArray("empty", none, "7,8");
    EXPECT_EQ(none.Size(), 0);
    Array<String> s;
    store.GetStringArray("s", s, "");
    // The comma inside the quotes does not split, so there are two elements and not three.
    ASSERT_EQ(s.Size(), 2);
    EXPECT_EQ(s[0], String("x"));
}

TEST_F(SettingsTest, NewKeysFollowTheFileAndExistingKeysStayInPlace)
{
    Settings store;
    LoadText(store, "a=1\r\nb=2\r\n");
    store.SetInt("new", 9);
    // The lookup ignores case, and the setter changes only the value: the file's spelling "a"
    // stays. Loading differs, since a later line also replaces the spelling.
    store.SetInt("A", 5);
    store.GetInt("b", 0);
    EXPECT_EQ(SaveText(store), "a=5\nb=2\nnew=9\n");
}

TEST_F(SettingsTest, LoadingASecondFileMerges)
{
    Settings store;
    LoadText(store, "a=1\r\nb=2\r\n");
    LoadText(store, "B=3\r\nc=4\r\n");
    // The second load adds to the first instead of replacing it: B overwrites b in its place, with
    // the new spelling, and c is appended.
    EXPECT_EQ(SaveText(store), "a=1\nB=3\nc=4\n");
}

TEST_F(SettingsTest, SettersMarkDirtyAndJoinTheBackgroundList)
{
    Settings store;
    EXPECT_EQ(app.mBackgroundObjects.Find(&store), -1);
    store.SetInt("a", 1);
    EXPECT_TRUE(store.mDirty);
    EXPECT_GE(app.mBackgroundObjects.Find(&store), 0);
    IOBuffer out;
    EXPECT_TRUE(store.Save(out));
    EXPECT_FALSE(store.mDirty);
    // Clean and with no variables registered, it leaves the list.
    EXPECT_EQ(app.mBackgroundObjects.Find(&store), -1);
}

TEST_F(SettingsTest, ReadOnlyStoreNeverWrites)
{
    OS_Core::WriteFile("sandbox://ro.txt", "k=1\r\n", 5);
    {
        Settings store;
        // Set before the load: a read-only store can still be filled from a file, but later
        // setters neither change an entry nor add one.
        store.mReadOnly = true;
        store.Load(String("sandbox://ro.txt"));
        store.SetInt("k", 2);
        store.SetInt("other", 3);
        EXPECT_EQ(store.GetInt("k", 0), 1);
        EXPECT_FALSE(store.Exists("other"));
        EXPECT_FALSE(store.Save(String("")));
        IOBuffer out;
        EXPECT_FALSE(store.Save(out));
        store.mDirty = true;  // the destructor must not write either
    }
    // Read after the inner scope has closed, so the destructor is covered as well. The CR LF is
    // telling, since a save would have written a plain LF.
    EXPECT_EQ(FileText("sandbox://ro.txt"), "k=1\r\n");
}

TEST_F(SettingsTest, SaveWritesTheRememberedFileAndAMissingFileIsCreated)
{
    Settings store;
    store.Load(String("sandbox://fresh/settings.txt"));
    // The file does not exist, so nothing is loaded, but its name is remembered and the empty name
    // passed to Save below refers to it.
    EXPECT_EQ(store.mEntries.GetCount(), 0);
    store.SetString("name", "Ann");
    EXPECT_TRUE(store.Save(String("")));
    EXPECT_EQ(FileText("sandbox://fresh/settings.txt"), "name=Ann\n");
    EXPECT_TRUE(store.Save(String("sandbox://other.txt")));
    // Saving under another name also makes that name the remembered one for later saves.
    EXPECT_EQ(store.mFileName, String("sandbox://other.txt"));
    EXPECT_EQ(FileText("sandbox://other.txt"), "name=Ann\n");
}

TEST_F(SettingsTest, SaveWithoutAFileNameWritesNothing)
{
    Settings store;
    store.SetInt("a", 1);
    EXPECT_FALSE(store.Save(String("")));
    // The dirty flag is cleared although nothing was written, so a false result does not mean that
    // the change is still pending.
    EXPECT_FALSE(store.mDirty);
}

TEST_F(SettingsTest, DestructorSavesADirtyStore)
{
    {
        Settings store;
        // Loading supplies the file name; without it the destructor would have nowhere to write.
        store.Load(String("sandbox://d.txt"));
        store.SetInt("a", 4);
    }
    EXPECT_EQ(FileText("sandbox://d.txt"), "a=4\n");
}

TEST_F(SettingsTest, FailedSaveLeavesTheOldFile)
{
    // A name so long that no temporary file can be made beside it: the save fails before
    // anything touches the old file.
    std::string name = "sandbox://" + std::string(250, 'k');
    std::string real = ResolvePath(FromStdString(name)).c();
    OS_Core::WriteFile("sandbox://seed.txt", "a=1\r\n", 5);
    std::string seed = ResolvePath(String("sandbox://seed.txt")).c();
    // The old file is written under a short name and then renamed, because a rename needs no
    // temporary name beside the long one.
    ASSERT_EQ(std::rename(seed.c_str(), real.c_str()), 0);
    Settings store;
    store.Load(FromStdString(name));
    EXPECT_EQ(store.GetInt("a", 0), 1);
    store.SetInt("a", 2);
    store.Save(String(""));
    EXPECT_EQ(FileText(name.c_str()), "a=1\r\n");
}

TEST_F(SettingsTest, LineBreaksInValuesCannotAddLines)
{
    Settings store;
    store.SetString("name", "Ann");
    store.SetString("name", "Bob\r\nAdmin=1");
    store.SetString("x\ny", "1");
    // The value with the line break is refused as a whole and not cut at the break, so the earlier
    // "Ann" survives. A key with a break is refused in the same way.
    EXPECT_EQ(store.GetString("name", ""), String("Ann"));
    EXPECT_FALSE(store.Exists("x\ny"));
    EXPECT_EQ(SaveText(store), "name=Ann\n");
    EXPECT_FALSE(ConsoleLines().empty());
    // An entry changed directly still cannot break the file's lines.
    store.GetEntry("name")->mValue = "Eve\nAdmin=1";
    std::string saved = SaveText(store);
    Settings again;
    LoadText(again, saved);
    EXPECT_FALSE(again.Exists("Admin"));
    EXPECT_EQ(again.mEntries.GetCount(), 1);
}

// A setter never stores a line that the reader would drop: every value written reads back.
TEST_F(SettingsTest, ValuesTheReaderWouldDropAreRefused)
{
    // With the key "k" a line is two bytes longer than its value: kMaxLineBytes - 2 makes exactly
    // kMaxLineBytes and is kept, while one more byte is refused. Control bytes and 0x7F are
    // refused too, but a tab is allowed.
    struct
    {
        std::string value;
        bool kept;
    } const cases[] = {
        {std::string(Settings::kMaxLineBytes - 2, 'a'),
         true},  // "k=" and the value: the longest line
        {std::string(Settings::kMaxLineBytes - 1, 'a'), false},
        {std::string(100000, 'a'), false},
        {std::string("a\x01b"), false},
        {std::string("a\x7f"), false},
        {std::string("a\tb"), true},
    };
    for (auto const& c : cases)
    {
        Settings store;
        // Stored first so that a refusal shows up as the old value, not as a missing key.
        store.SetString("k", "old");
        // Cleared here so that only the second SetString can account for console lines: a refusal
        // must print something, an accepted value nothing.
        ConsoleLines().clear();
        store.SetString("k", FromStdString(c.value));
        EXPECT_EQ(std::string(store.GetString("k", "").c()), c.kept ? c.value : "old")
            << c.value.size();
        EXPECT_EQ(ConsoleLines().empty(), c.kept) << c.value.size();
        Settings again;
        LoadText(again, SaveText(store));
        EXPECT_EQ(std::string(again.GetString("k", "").c()), c.kept ? c.value : "old")
            << c.value.size();
    }
}

TEST_F(SettingsTest, DumpListsTheEntries)
{
    Settings store;
    LoadText(store, "a=1\r\n//c\r\n");
    ConsoleLines().clear();
    store.Dump("> ");
    std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "> Settings------------------------------");
    EXPECT_EQ(lines[1], "> Enter #0  -->  [a]=[1]");
    // A comment line is an entry like the others, with the whole line as its key and an empty
    // value.
    EXPECT_EQ(lines[2], "> Enter #1  -->  [//c]=[]");
    EXPECT_EQ(lines[3], "> End Settings--------------------------");
}

TEST_F(SettingsTest, ThreadLockIsCreatedOnlyOnRequest)
{
    Settings store;
    store.ThreadLock(false);
    EXPECT_EQ(store.mLock, -1);
    // Pairs with ThreadLock(false), so it has to cope with mLock still being -1.
    store.ThreadUnlock();
    store.ThreadLock(true);
    EXPECT_NE(store.mLock, -1);
    // Recursive: a save under the held lock works.
    store.SetInt("a", 1);
    IOBuffer out;
    EXPECT_TRUE(store.Save(out));
    store.ThreadUnlock();
}

TEST_F(SettingsTest, NoApplicationObjectMeansNoSave)
{
    Settings store;
    App* saved = gAppPtr;
    gAppPtr = nullptr;
    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a", 0), 1);
    IOBuffer out;
    EXPECT_FALSE(store.Save(out));
    EXPECT_FALSE(store.Save(String("sandbox://none.txt")));
    // Put back before the store and the fixture's App are destroyed. The checks above use EXPECT,
    // which carries on after a failure; an early return would leave the pointer null.
    gAppPtr = saved;
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://none.txt"));
}

TEST_F(SettingsTest, TheApplicationOwnsAStoreBehindItsLink)
{
    EXPECT_EQ(AppSettings(), &app.mSettingsStore);
    app.LoadSettings();
    EXPECT_EQ(app.mSettingsStore.GetString("Game.OS", ""), String("linux"));
    // Whatever LoadSettings puts into the store itself, such as Game.OS, must not leave it waiting
    // for a save.
    EXPECT_FALSE(app.mSettingsStore.mDirty);
    EXPECT_EQ(app.mSettingsStore.mFileName, String("sandbox://settings.txt"));
}

}  // namespace
