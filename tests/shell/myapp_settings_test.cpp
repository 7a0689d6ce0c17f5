// The end of start-up: the settings variables (order, defaults, stored values), the key-code
// correction, the pad defaults, the login token's place, the page fit and the music streams.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/zarn_audio.h"
#include "platform/os_core.h"
#include "platform/os_credentials.h"
#include "shell/zarn_pagefit.h"
#include "shell_fixture.h"
#include "shell/internal/zarn_keybindings.h"

namespace
{

using MyAppSettings = ShellAppTest;

// Writes the settings file the store loads, lines ended by CR LF.
void WriteSettingsFile(Settings& store, std::vector<std::string> const& lines)
{
    std::string text;
    // Each line gets its own ending, the last one included, so the store never meets an unfinished
    // line. An empty list writes a file of no bytes.
    for (std::string const& line : lines) text += line + "\r\n";
    // The assertion returns only from this helper. If the write fails the store is not loaded, but
    // the calling test is marked as failed and still runs on.
    ASSERT_TRUE(
        OS_Core::WriteFile("sandbox://settings.txt", text.data(), static_cast<int>(text.size())));
    store.Load(String("sandbox://settings.txt"));
}

std::string ReadSettingsFile()
{
    int size = 0;
    // The buffer belongs to the caller and goes back with delete[]. A null result becomes an empty
    // string, so a caller that looks for a missing line must also look for one that should be
    // there, or an absent file would pass.
    char* bytes = OS_Core::ReadFile("sandbox://settings.txt", &size);
    std::string text = bytes ? std::string(bytes, size_t(size)) : std::string();
    delete[] bytes;
    return text;
}

// Walks the registration list by index and copies the names in the order they were registered, so
// that comparing the result with a list checks order, number and duplicates at once.
std::vector<std::string> RegisteredKeys(Settings& store)
{
    std::vector<std::string> keys;
    for (int i = 0; i < store.mRegistered.GetCount(); i++)
        keys.push_back(store.mRegistered[i]->mName.c());
    return keys;
}

TEST_F(MyAppSettings, VariablesAreRegisteredInTableOrder)
{
    // The three calls run in the order in which the tests below repeat them. Together they give 29
    // names: 6 general ones, 12 keys, 2 switches and 9 pad entries. A variable added to a table
    // has to be added here at the same place, and to the count in the LoadComplete test.
    app->RegisterSettingsVariables();
    app->FixKeyBindings();
    app->RegisterPadVariables();
    std::vector<std::string> expected = {
        "AvatarVersion",       "RestartWindow",
        "TagFilter2",          "NoFlashes",
        "VZDSession",          "TouchControls",
        "Controls.ZoomIn",     "Controls.ZoomOut",
        "Controls.Left",       "Controls.Right",
        "Controls.Up",         "Controls.Down",
        "Controls.Jump",       "Controls.Shoot",
        "Controls.Rocket",     "Controls.RocketUp",
        "Controls.Menu",       "Controls.Map",
        "Controls.Pick",       "Controls.UseController",
        "Controls.Pad.Jump",   "Controls.Pad.Shoot",
        "Controls.Pad.Rocket", "Controls.Pad.RocketUp",
        "Controls.Pad.ZoomIn", "Controls.Pad.ZoomOut",
        "Controls.Pad.Map2",   "Controls.Pad.Look",
        "Controls.Pad.Menu",
    };
    EXPECT_EQ(RegisteredKeys(Store()), expected);
}

TEST_F(MyAppSettings, AFirstStartTakesTheDefaults)
{
    // Nothing is loaded into the store first, so each variable has to fall back to its default.
    app->RegisterSettingsVariables();
    app->FixKeyBindings();
    app->RegisterPadVariables();
    EXPECT_STREQ(app->mAvatarVersion.c(), "0");
    EXPECT_TRUE(app->mRestartWindow);
    EXPECT_EQ(app->mTagFilter2.Len(), 0);
    EXPECT_FALSE(app->mNoFlashes);
    EXPECT_EQ(app->mVZDSession.Len(), 0);
    EXPECT_FALSE(app->mTouchControls);
    // The values follow the order of kKeyBindings, which is also the order of registration: index
    // 2 is Controls.Left with 80, index 6 Controls.Jump with 44. The members are reached through
    // pointers to members, which need the raw pointer from app.get().
    int const keys[12] = {75, 78, 80, 79, 82, 81, 44, 27, 6, 25, 41, 43};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(app.get()->*kKeyBindings[i].member, keys[i]) << kKeyBindings[i].key;
    EXPECT_TRUE(app->mPickControls);
    EXPECT_TRUE(app->mUseController);
    int const pads[9] = {0, 2, 1, 3, 10, 9, 4, 21, 6};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(app.get()->*kPadBindings[i].member, pads[i]) << kPadBindings[i].key;
}

TEST_F(MyAppSettings, StoredValuesAreTaken)
{
    // The file has to be loaded before the variables are registered, because registration is the
    // step that takes over the stored values.
    WriteSettingsFile(
        Store(), {"AvatarVersion=3", "RestartWindow=false", "TagFilter2=boss", "NoFlashes=true",
                  "TouchControls=true", "Controls.Left=4", "Controls.Pick=false",
                  "Controls.UseController=false", "Controls.Pad.Jump=7", "Controls.Pad.Look=22"});
    app->RegisterSettingsVariables();
    app->FixKeyBindings();
    app->RegisterPadVariables();
    EXPECT_STREQ(app->mAvatarVersion.c(), "3");
    EXPECT_FALSE(app->mRestartWindow);
    EXPECT_STREQ(app->mTagFilter2.c(), "boss");
    EXPECT_TRUE(app->mNoFlashes);
    EXPECT_TRUE(app->mTouchControls);
    EXPECT_EQ(app->mKeyLeft, 4);
    EXPECT_FALSE(app->mPickControls);
    EXPECT_FALSE(app->mUseController);
    // Pad indices are taken as stored.
    EXPECT_EQ(app->mPadJump, 7);
    EXPECT_EQ(app->mPadLook, 22);
    // Controls.Pad.Shoot is not in the file, so it keeps its default of 2 although its neighbours
    // were stored.
    EXPECT_EQ(app->mPadShoot, 2);
}

TEST_F(MyAppSettings, KeyCodesOutsideTheKeyboardGoBackToTheirDefaults)
{
    // The accepted codes run from 0 to 511. Both ends are kept as stored, while 512 and -1, the
    // first values beyond them, fall back to 44, the default of the jump key.
    struct Case
    {
        char const* stored;
        int expected;
    } const cases[] = {
        {"600", 44}, {"-1", 44}, {"300", 300}, {"512", 44}, {"514", 44}, {"511", 511}, {"0", 0},
    };
    for (Case const& c : cases)
    {
        // Each case starts from a new application, so no key carries over from the case before.
        // The new object is built before the assignment destroys the old one, so for a moment both
        // exist.
        app = std::make_unique<MyApp>();
        WriteSettingsFile(Store(), {std::string("Controls.Jump=") + c.stored, "Controls.Map=-1"});
        app->RegisterSettingsVariables();
        app->FixKeyBindings();
        EXPECT_EQ(app->mKeyJump, c.expected) << c.stored;
        // The map key is wrong in each case and is put right separately from the jump key. The
        // left key below is not in the file and keeps its default.
        EXPECT_EQ(app->mKeyMap, 43);
        EXPECT_EQ(app->mKeyLeft, 80);
    }
}

TEST_F(MyAppSettings, FixKeyBindingsResetsEveryKeyCodeOutOfRange)
{
    // 999 lies above the last accepted code, 511, so each member must change. The shoot key is
    // then set to 100, which is in range and has to survive.
    for (KeyBinding const& binding : kKeyBindings) app.get()->*binding.member = 999;
    app->mKeyShoot = 100;
    app->FixKeyBindings();
    for (KeyBinding const& binding : kKeyBindings)
        EXPECT_EQ(app.get()->*binding.member,
                  binding.key == std::string("Controls.Shoot") ? 100 : binding.def)
            << binding.key;
}

TEST_F(MyAppSettings, ResetPadControlsSetsThePadDefaults)
{
    // -5 is none of the pad defaults, so a member that the reset left out would show up in the
    // comparison.
    for (KeyBinding const& binding : kPadBindings) app.get()->*binding.member = -5;
    app->ResetPadControls();
    int const pads[9] = {0, 2, 1, 3, 10, 9, 4, 21, 6};
    for (int i = 0; i < 9; i++) EXPECT_EQ(app.get()->*kPadBindings[i].member, pads[i]);
}

TEST_F(MyAppSettings, TheLoginTokenNeverReachesTheSettingsFile)
{
    // A token that an older file still holds moves into the credential store.
    WriteSettingsFile(Store(), {"VZDSession=old-token", "NoFlashes=true"});
    // Registration takes the old token into the member. The save that follows must then write the
    // other variables and leave this one out.
    app->RegisterSettingsVariables();
    EXPECT_STREQ(app->mVZDSession.c(), "old-token");
    ASSERT_TRUE(Store().Save(String("")));
    std::string text = ReadSettingsFile();
    EXPECT_EQ(text.find("VZDSession"), std::string::npos) << text;
    // This line shows that the save did write a file. Without it the missing token could simply
    // mean that there was no text to search.
    EXPECT_NE(text.find("NoFlashes=true"), std::string::npos) << text;

    // A login changes the token: the store keeps it, the file still has no line for it.
    app->mVZDSession = String("new-token");
    // The store gets 41 updates and then a save before the result is read. The checks below hold
    // after both, so they do not tell which of the two moved the token.
    Store().Update();
    for (int i = 0; i < 40; i++) Store().Update();
    Store().Save(String(""));
    text = ReadSettingsFile();
    EXPECT_EQ(text.find("VZDSession"), std::string::npos) << text;
    String stored;
    ASSERT_TRUE(OS_Credentials::Get("VZDSession", stored));
    EXPECT_STREQ(stored.c(), "new-token");

    // The next start reads it back from the credential store.
    app = std::make_unique<MyApp>();
    // The file was just seen to hold no token line, so loading it cannot supply the value. It can
    // only come from the credential store during registration.
    Store().Load(String("sandbox://settings.txt"));
    app->RegisterSettingsVariables();
    EXPECT_STREQ(app->mVZDSession.c(), "new-token");
}

TEST_F(MyAppSettings, TheApplicationSavesTheSettingsAsItGoes)
{
    Store().Load(String("sandbox://settings.txt"));  // a first start: no file yet
    app->RegisterSettingsVariables();
    app->mNoFlashes = true;
    app->mKeyJump = 22;
    // The final save is the application's stop; the object's destruction saves nothing.
    app->SaveSettings();
    // Changed after the final save on purpose: the file must still say 22, which shows that
    // destroying the application does not write 23.
    app->mKeyJump = 23;
    app.reset();
    std::string text = ReadSettingsFile();
    // The search text includes the line end, so a longer value such as 220 would not match. It
    // also shows that saved lines end in a bare line feed, unlike the CR LF lines that
    // WriteSettingsFile writes.
    EXPECT_NE(text.find("NoFlashes=true\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Controls.Jump=22\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("VZDSession"), std::string::npos) << text;
    // The reset left the pointer null, so a new application is put in its place before the test
    // ends.
    app = std::make_unique<MyApp>();
}

TEST_F(MyAppSettings, LoadCompleteBindsTheAmbiencesFitsThePageAndHandsOverTheMusic)
{
    // The window size has to be set before LoadComplete, which fits the page to it. The page is
    // 320 high, and 320 x 2560 / 1080 = 758.5 is cut to 758.
    recorded->g.SetResolution(2560, 1080, false);
    app->LoadComplete();
    EXPECT_EQ(app->mHissAmbience.mLoop, &app->mBundleSounds.mLoopHiss);
    EXPECT_EQ(app->mThrobAmbience.mLoop, &app->mBundleSounds.mLoopThrob);
    EXPECT_EQ(recorded->g.GetPageWidth(), 758);
    EXPECT_EQ(recorded->g.GetPageHeight(), 320);
    EXPECT_EQ(Store().mRegistered.GetCount(), 29);

    Bundle_Sounds& s = app->mBundleSounds;
    EXPECT_EQ(app->mTitleMusic, &s.mMusicTitle);
    EXPECT_EQ(app->mLevelMusic[0], &s.mMusicGameplay1);
    EXPECT_EQ(app->mLevelMusic[1], &s.mMusicGameplay1);
    EXPECT_EQ(app->mLevelMusic[2], &s.mMusicGameplay2);
    EXPECT_EQ(app->mLevelMusic[3], &s.mMusicGameplay3);
    EXPECT_EQ(app->mEraserMusic, &s.mMusicEraser);
    // Handed over in the order title, slots 0 to 3, the three songs, eraser; the registry keeps
    // the stream that slots 0 and 1 share once.
    std::vector<void*> expected = {&s.mMusicTitle,     &s.mMusicGameplay1, &s.mMusicGameplay2,
                                   &s.mMusicGameplay3, &app->mSong1,       &app->mSong2,
                                   &app->mSong3,       &s.mMusicEraser};
    PointerList<void*>& streams = app->mAudioService.mMusicStreams;
    // An assertion that stops the test, because the loop below uses the list's count to index the
    // expected vector. Nine streams are handed over and one is a repeat, which leaves eight.
    ASSERT_EQ(streams.GetCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < streams.GetCount(); i++) EXPECT_EQ(streams[i], expected[size_t(i)]) << i;
    for (void* stream : expected)
    {
        EXPECT_TRUE(static_cast<SoundStream*>(stream)->mMusic);
        EXPECT_TRUE(static_cast<SoundStream*>(stream)->mLooping);
    }
}

TEST_F(MyAppSettings, LoadCompleteWidensAndNarrowsTheFullStops)
{
    // The play sheet as the asset loader would have loaded it.
    app->mBundlePlay.Load();
    // 46 is the character code of the full stop. The test must stop here if the sheet is absent,
    // since the lines below dereference the character.
    ASSERT_FALSE(app->mBundlePlay.mFontBig.GetCharacter(46).IsNull()) << "no play sheet";
    app->LoadComplete();
    Bundle_Play& play = app->mBundlePlay;
    // Each font and its Back partner are expected to share one advance, 12 for the big pair and 4
    // for the score pair. Both numbers are exact as floats, so plain equality works.
    EXPECT_EQ(play.mFontBig.GetCharacter(46)->mAdvance, 12.0f);
    EXPECT_EQ(play.mFontBigBack.GetCharacter(46)->mAdvance, 12.0f);
    EXPECT_EQ(play.mFontScore.GetCharacter(46)->mAdvance, 4.0f);
    EXPECT_EQ(play.mFontScoreBack.GetCharacter(46)->mAdvance, 4.0f);
    play.Unload(true);
}

}  // namespace
