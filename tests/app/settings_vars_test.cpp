// Registered settings variables: registration, polling in turn, automatic saves, re-reading on
// load, and secrets that stay out of the file.
#include <gtest/gtest.h>

#include <string>

#include "app/settings_test_support.h"
#include "app/zarn_app.h"
#include "app/zarn_settings.h"
#include "engine/zarn_iobuffer.h"
#include "platform/os_core.h"
#include "platform/os_credentials.h"
#include "platform/platform_test_home.h"

namespace
{

using settingstest::FileText;
using settingstest::LoadText;
using settingstest::SaveText;

// Each test makes its stores as locals, so they die before app, whose background list drives them.
// app is a member, so it is already built when SetUp enters the test home.
class SettingsVarsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        settingstest::CaptureConsole();
    }
    void TearDown() override { settingstest::ReleaseConsole(); }

    // A store over sandbox://s.txt holding the text.
    void StoreOver(Settings& store, char const* text)
    {
        OS_Core::WriteFile("sandbox://s.txt", text, static_cast<int>(std::string(text).size()));
        // Loading also ties the store to this path: automatic saves, and Save with an empty name,
        // write back to the same file.
        store.Load(String("sandbox://s.txt"));
    }
    void Updates(int n)
    {
        // One pass gives a listed store one Update, which examines a single record, so n counts
        // records looked at and not full rounds.
        for (int i = 0; i < n; i++) app.mBackgroundObjects.Update();
    }

    App app;
};

TEST_F(SettingsVarsTest, DefaultWhenAbsentThenSavedAfterAChange)
{
    Settings store;
    StoreOver(store, "a=1\r\nb=2\r\n");
    int v = 0;
    store.RegisterVariable("count", v, 5);
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(store.mDirty);
    Updates(3);
    EXPECT_EQ(FileText("sandbox://s.txt"), "a=1\r\nb=2\r\n");  // nothing written
    // 6 differs from the 5 seen at registration, so one update writes the whole store. The file is
    // written anew with plain \n line ends, which is why the expected text has lost its \r.
    v = 6;
    Updates(1);  // one variable: noticed on the next update
    // The program's key first, then the lines only the file holds.
    EXPECT_EQ(FileText("sandbox://s.txt"), "count=6\na=1\nb=2\n");
    EXPECT_FALSE(store.mDirty);
}

TEST_F(SettingsVarsTest, EmptyValueGivesZeroNotTheDefault)
{
    Settings store;
    LoadText(store, "n=\r\n");
    int v = 99;
    // Three different numbers tell the outcomes apart: 99 would mean the variable was left alone,
    // 5 that the default was used, 0 that the empty text was read as a number.
    store.RegisterVariable("n", v, 5);
    EXPECT_EQ(v, 0);
}

TEST_F(SettingsVarsTest, BoolKeepsItsTextUntilItChanges)
{
    Settings store;
    StoreOver(store, "flag=yes\r\n");
    bool flag = false;
    store.RegisterVariable("flag", flag, false);
    EXPECT_TRUE(flag);
    EXPECT_EQ(SaveText(store), "flag=yes\n");
    flag = false;
    EXPECT_EQ(SaveText(store), "flag=false\n");
}

TEST_F(SettingsVarsTest, RecordsAreExaminedInTurnStartingWithTheSecond)
{
    Settings store;
    int a = 0, b = 0, c = 0;
    store.RegisterVariable("a", a, 0);
    store.RegisterVariable("b", b, 0);
    store.RegisterVariable("c", c, 0);
    // The cursor moves on before a record is examined. With three records it goes from 0 to 1, 2
    // and back to 0, so record 0 waits for the third update.
    int expected[] = {1, 2, 0, 1, 2};
    for (int e : expected)
    {
        store.Update();
        EXPECT_EQ(store.mCursor, e);
    }
}

TEST_F(SettingsVarsTest, AChangeIsNoticedWithinNUpdates)
{
    Settings store;
    StoreOver(store, "");
    int a = 0, b = 0, c = 0;
    store.RegisterVariable("a", a, 0);
    store.RegisterVariable("b", b, 0);
    store.RegisterVariable("c", c, 0);
    a = 4;  // record 0 is examined third
    Updates(2);
    EXPECT_EQ(FileText("sandbox://s.txt"), "");
    Updates(1);
    EXPECT_EQ(FileText("sandbox://s.txt"), "a=4\n");
}

TEST_F(SettingsVarsTest, StringAssignmentIsSavedArrayElementInPlaceIsNot)
{
    Settings store;
    StoreOver(store, "name=Ann\r\nlist=1,2\r\n");
    String name;
    Array<int> list;
    store.RegisterVariable("name", name, String(""));
    store.RegisterVariable("list", list, String(""));
    EXPECT_EQ(name, String("Ann"));
    ASSERT_EQ(list.Size(), 2);
    name = "Bob";
    list[0] = 9;  // in place: same storage
    EXPECT_EQ(SaveText(store), "name=Bob\nlist=1,2\n");
    // Marking the key stores it.
    store.MarkRegisteredVariableChanged("LIST");
    EXPECT_EQ(SaveText(store), "name=Bob\nlist=9,2\n");
    // Growing into new storage is noticed.
    for (int i = 0; i < 40; i++) list.Add(0);
    EXPECT_TRUE(SaveText(store).find("list=9,2,0,0") != std::string::npos);
}

TEST_F(SettingsVarsTest, AStringCopySharingTheBufferIsNotAChange)
{
    Settings store;
    LoadText(store, "name=Ann\r\n");
    String name;
    store.RegisterVariable("name", name, String(""));
    String same = name;
    name = same;
    EXPECT_FALSE(store.mRegistered[0]->WatchedBytesChanged());
}

TEST_F(SettingsVarsTest, TwoRecordsOnOneKeyTheLaterWins)
{
    Settings store;
    int a = 0, b = 0;
    store.RegisterVariable("k", a, 1);
    // b gets 2 and not 1, so registering a did not leave its default under the key for the second
    // record to read.
    store.RegisterVariable("k", b, 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    a = 10;
    b = 20;
    // Both variables changed but share one line; the later registration is stored last, so 20
    // replaces 10.
    EXPECT_EQ(SaveText(store), "k=20\n");
}

TEST_F(SettingsVarsTest, LoadReReadsEveryVariable)
{
    Settings store;
    LoadText(store, "i=3\r\nlist=1\r\n");
    int i = 0, missing = 0;
    Array<int> list;
    store.RegisterVariable("i", i, 0);
    store.RegisterVariable("missing", missing, 7);
    store.RegisterVariable("list", list, String(""));
    EXPECT_EQ(missing, 7);
    LoadText(store, "i=4\r\nlist=2\r\n");
    EXPECT_EQ(i, 4);
    EXPECT_EQ(missing, 0);  // the registration default is not kept
    // Loading again adds to an array instead of replacing it: the 1 from the first text stays and
    // the 2 from the second goes behind it.
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list[1], 2);
}

TEST_F(SettingsVarsTest, EveryTypeRoundTrips)
{
    Settings store;
    LoadText(store, "f=0.5\r\nc=-2\r\np=1,2\r\nip=3,4\r\nba=1,0\r\nsa=x,y\r\nca=5\r\n");
    float f = 0;
    char c = 0;
    ZarnPoint p;
    IPoint ip;
    Array<bool> ba;
    Array<String> sa;
    Array<char> ca;
    store.RegisterVariable("f", f, 0.0f);
    store.RegisterVariable("c", c, static_cast<char>(0));
    store.RegisterVariable("p", p, ZarnPoint());
    store.RegisterVariable("ip", ip, IPoint());
    store.RegisterVariable("ba", ba, String(""));
    store.RegisterVariable("sa", sa, String(""));
    store.RegisterVariable("ca", ca, String(""));
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(ip.x, 3);
    ASSERT_EQ(ba.Size(), 2);
    EXPECT_TRUE(ba[0]);
    EXPECT_EQ(sa[1], String("y"));
    EXPECT_EQ(ca[0], 5);
    f = 2.0f;
    c = 7;
    p = ZarnPoint(0.25f, 1);
    ip = IPoint(-1, -2);
    ba = Array<bool>();
    ba.Add(false);
    // New storage may come back at the old address; the mark makes the test independent of it.
    store.MarkRegisteredVariableChanged("ba");
    // Floats are written with six decimals and array bools as 0 or 1. sa and ca did not change, so
    // their lines keep the loaded text.
    EXPECT_EQ(SaveText(store),
              "f=2.000000\nc=7\np=0.250000,1.000000\nip=-1,-2\nba=0\nsa=x,y\nca=5\n");
}

TEST_F(SettingsVarsTest, UnregisteredStoreLeavesTheBackgroundList)
{
    Settings store;
    int v = 0;
    store.RegisterVariable("v", v, 0);
    EXPECT_GE(app.mBackgroundObjects.Find(&store), 0);
    Updates(2);
    EXPECT_GE(app.mBackgroundObjects.Find(&store), 0);
    store.UnregisterVariable(&v);
    EXPECT_TRUE(store.mRegistered.IsEmpty());
    // The records are gone at once, but the list is checked after one more update, by which time
    // the store has left it.
    Updates(1);
    EXPECT_EQ(app.mBackgroundObjects.Find(&store), -1);
    int w = 0;
    store.RegisterVariable("w", w, 0);
    store.UnregisterVariable(String("W"));
    EXPECT_TRUE(store.mRegistered.IsEmpty());
}

TEST_F(SettingsVarsTest, IsChangedEXAnswersOnlyWithoutAutoSave)
{
    Settings store;
    int v = 0;
    store.RegisterVariable("v", v, 0);
    v = 1;
    EXPECT_FALSE(store.IsChangedEX());
    store.mAutoSave = false;
    EXPECT_TRUE(store.IsChangedEX());
    // The answer comes from comparing values, so putting 0 back withdraws it. A mark counts as a
    // change even though the value is the same.
    v = 0;
    EXPECT_FALSE(store.IsChangedEX());
    store.MarkRegisteredVariableChanged("v");
    EXPECT_TRUE(store.IsChangedEX());
}

TEST_F(SettingsVarsTest, WithoutAutoSaveUpdateSavesOnlyADirtyStore)
{
    Settings store;
    StoreOver(store, "");
    store.mAutoSave = false;
    int v = 0;
    store.RegisterVariable("v", v, 0);
    v = 3;
    // Without automatic saving a changed variable does not make the store dirty, so this update
    // writes nothing and the store drops out of the list.
    Updates(1);
    EXPECT_EQ(FileText("sandbox://s.txt"), "");
    EXPECT_EQ(app.mBackgroundObjects.Find(&store), -1);
    // SetInt makes the store dirty and brings it back into the list. The save then takes v along,
    // after x, which was stored first.
    store.SetInt("x", 1);
    Updates(1);
    EXPECT_EQ(FileText("sandbox://s.txt"), "x=1\nv=3\n");
}

TEST_F(SettingsVarsTest, SecretsStayOutOfTheFile)
{
    Settings store;
    StoreOver(store, "Game.Username=ann\r\n");
    String user, password, token;
    store.RegisterVariable("Game.Username", user, String(""));
    store.RegisterSecret("Game.Userpassword", password, String(""));
    store.RegisterSecret("Game.Token", token, String(""));
    password = "hunter2";
    token = "tok-123";
    Updates(4);
    std::string file = FileText("sandbox://s.txt");
    // The lost \r shows that the file really was rewritten, so the secrets were held back from an
    // actual save.
    EXPECT_EQ(file, "Game.Username=ann\n");
    String back;
    ASSERT_TRUE(OS_Credentials::Get("Game.Userpassword", back));
    EXPECT_EQ(back, String("hunter2"));
    ASSERT_TRUE(OS_Credentials::Get("Game.Token", back));
    EXPECT_EQ(back, String("tok-123"));
    // Set directly under a secret key: still never written.
    store.SetString("game.token", "leak");
    EXPECT_EQ(SaveText(store), "Game.Username=ann\n");
}

TEST_F(SettingsVarsTest, ASecretInAnOldFileMovesToTheCredentialStore)
{
    Settings store;
    StoreOver(store, "Game.Token=old-token\r\nGame.Startups=3\r\n");
    String token;
    // Registering does the whole move: it reads the old value, puts it in the credential store and
    // drops the key, with no update in between.
    store.RegisterSecret("Game.Token", token, String(""));
    EXPECT_EQ(token, String("old-token"));
    String back;
    ASSERT_TRUE(OS_Credentials::Get("Game.Token", back));
    EXPECT_EQ(back, String("old-token"));
    EXPECT_FALSE(store.Exists("Game.Token"));
    store.Save(String(""));
    EXPECT_EQ(FileText("sandbox://s.txt"), "Game.Startups=3\n");
}

TEST_F(SettingsVarsTest, SecretsAreReadFromTheCredentialStore)
{
    OS_Credentials::Set("Game.Token", "kept");
    Settings store;
    String token;
    store.RegisterSecret("Game.Token", token, String("def"));
    EXPECT_EQ(token, String("kept"));
    // An emptied secret is removed from the credential store.
    token = "";
    IOBuffer out;
    // Saving to a buffer handles secrets too, so no settings file is needed for the emptied token
    // to take effect.
    store.Save(out);
    String back("none");
    EXPECT_FALSE(OS_Credentials::Get("Game.Token", back));
}

TEST_F(SettingsVarsTest, TheApplicationsSecretsNeverReachSettingsTxt)
{
    app.LoadSettings();
    app.mUserName = "ann";
    app.mUserPassword = "pw";
    app.mSessionToken = "tok";
    app.mStartups = 2;
    for (int i = 0; i < 10; i++) app.mBackgroundObjects.Update();
    app.SaveSettings();
    std::string file = FileText("sandbox://settings.txt");
    EXPECT_NE(file.find("Game.Username=ann\n"), std::string::npos);
    EXPECT_NE(file.find("Game.Startups=2\n"), std::string::npos);
    // Values are searched for as well as keys. The search is case-sensitive, so no other line may
    // contain pw or tok in small letters.
    EXPECT_EQ(file.find("pw"), std::string::npos);
    EXPECT_EQ(file.find("tok"), std::string::npos);
    EXPECT_EQ(file.find("Game.Userpassword"), std::string::npos);
    EXPECT_EQ(file.find("Game.Token"), std::string::npos);
    String back;
    ASSERT_TRUE(OS_Credentials::Get("Game.Token", back));
    EXPECT_EQ(back, String("tok"));
}

}  // namespace
