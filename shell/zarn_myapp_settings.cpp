// MyApp: the end of start-up, the settings variables and their corrections.
#include "app/zarn_audio.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_font.h"
#include "platform/os_heap.h"
#include "shell/zarn_myapp.h"
#include "shell/internal/zarn_keybindings.h"
#include "shell/internal/zarn_menu_services.h"

#include <cstdlib>
#include "shell/zarn_padinject.h"  // the shell's menus: the controller-key hook

KeyBinding const kKeyBindings[12] = {
    {"Controls.ZoomIn", &MyApp::mKeyZoomIn, 75}, {"Controls.ZoomOut", &MyApp::mKeyZoomOut, 78},
    {"Controls.Left", &MyApp::mKeyLeft, 80},     {"Controls.Right", &MyApp::mKeyRight, 79},
    {"Controls.Up", &MyApp::mKeyUp, 82},         {"Controls.Down", &MyApp::mKeyDown, 81},
    {"Controls.Jump", &MyApp::mKeyJump, 44},     {"Controls.Shoot", &MyApp::mKeyShoot, 27},
    {"Controls.Rocket", &MyApp::mKeyRocket, 6},  {"Controls.RocketUp", &MyApp::mKeyRocketUp, 25},
    {"Controls.Menu", &MyApp::mKeyMenu, 41},     {"Controls.Map", &MyApp::mKeyMap, 43},
};

KeyBinding const kPadBindings[9] = {
    {"Controls.Pad.Jump", &MyApp::mPadJump, 0},
    {"Controls.Pad.Shoot", &MyApp::mPadShoot, 2},
    {"Controls.Pad.Rocket", &MyApp::mPadRocket, 1},
    {"Controls.Pad.RocketUp", &MyApp::mPadRocketUp, 3},
    {"Controls.Pad.ZoomIn", &MyApp::mPadZoomIn, 10},
    {"Controls.Pad.ZoomOut", &MyApp::mPadZoomOut, 9},
    {"Controls.Pad.Map2", &MyApp::mPadMap2, 4},
    {"Controls.Pad.Look", &MyApp::mPadLook, 21},
    {"Controls.Pad.Menu", &MyApp::mPadMenu, 6},
};

namespace
{

void SetFullStopAdvance(Font& font, float advance)
{
    SmartPointer<Font::Character> stop = font.GetCharacter(46);
    if (!stop.IsNull()) stop->mAdvance = advance;
}

}  // namespace

void MyApp::LoadComplete()
{
    // The full stop of the title fonts is wide, that of the score fonts narrow.
    SetFullStopAdvance(mBundlePlay.mFontBig, 12.0f);
    SetFullStopAdvance(mBundlePlay.mFontBigBack, 12.0f);
    SetFullStopAdvance(mBundlePlay.mFontScore, 4.0f);
    SetFullStopAdvance(mBundlePlay.mFontScoreBack, 4.0f);

    mHissAmbience.mLoop = &mBundleSounds.mLoopHiss;
    mThrobAmbience.mLoop = &mBundleSounds.mLoopThrob;

    RegisterSettingsVariables();
    FixKeyBindings();
    RegisterPadVariables();
    // --- The shell's menus: gamepads reach the game as keys from now on (zarn_padinject.h) ---
    ResetControllerInjection();
    mInputService.SetKeyInjectLink(&ControllerKeyHook());
    // --- end of the shell's menus ---
    FitPage();
    ResetGlobals();
    LoadGameData();
    SetupMusic();
    OpenFirstScreen();
    // The loaders' working memory (files read whole, decoded pages, parse trees) is free now.
    OS_Heap::ReleaseFree();
}

void MyApp::OpenFirstScreen()
{
    // Without a display nobody sees a screen: the tool mode opens what it plays.
    if (mHeadless) return;
    if (mPickControls && !std::getenv("VZD_WEBMENU_TOUR"))
        MenuPickControls([this]() { StartRunning(); });
    else
        StartRunning();
}

void MyApp::RegisterSettingsVariables()
{
    AppSettingsLink& settings = Settings();
    settings.RegisterString(String("AvatarVersion"), &mAvatarVersion, String("0"), false);
    settings.RegisterBool(String("RestartWindow"), &mRestartWindow, true);
    settings.RegisterString(String("TagFilter2"), &mTagFilter2, String(""), false);
    settings.RegisterBool(String("NoFlashes"), &mNoFlashes, false);
    // The login token lives in the platform's credential store, never in the settings file.
    settings.RegisterString(String("VZDSession"), &mVZDSession, String(""), true);
    settings.RegisterBool(String("TouchControls"), &mTouchControls, mTouchControls);
    for (KeyBinding const& binding : kKeyBindings)
        settings.RegisterInt(String(binding.key), &(this->*binding.member), this->*binding.member);
    settings.RegisterBool(String("Controls.Pick"), &mPickControls, true);
}

void MyApp::FixKeyBindings()
{
    for (KeyBinding const& binding : kKeyBindings)
    {
        int& code = this->*binding.member;
        if (code < 0 || code > 511) code = binding.def;
    }
}

void MyApp::ResetPadControls()
{
    for (KeyBinding const& binding : kPadBindings) this->*binding.member = binding.def;
}

void MyApp::RegisterPadVariables()
{
    ResetPadControls();
    AppSettingsLink& settings = Settings();
    settings.RegisterBool(String("Controls.UseController"), &mUseController, mUseController);
    for (KeyBinding const& binding : kPadBindings)
        settings.RegisterInt(String(binding.key), &(this->*binding.member), this->*binding.member);
}

void MyApp::SetupMusic()
{
    mTitleMusic = &mBundleSounds.mMusicTitle;
    mLevelMusic[0] = &mBundleSounds.mMusicGameplay1;
    mLevelMusic[1] = &mBundleSounds.mMusicGameplay1;
    mLevelMusic[2] = &mBundleSounds.mMusicGameplay2;
    mLevelMusic[3] = &mBundleSounds.mMusicGameplay3;
    mEraserMusic = &mBundleSounds.mMusicEraser;

    mAudioService.SetMusicStream(mTitleMusic);
    for (SoundStream* slot : mLevelMusic) mAudioService.SetMusicStream(slot);
    mAudioService.SetMusicStream(&mSong1);
    mAudioService.SetMusicStream(&mSong2);
    mAudioService.SetMusicStream(&mSong3);
    mAudioService.SetMusicStream(mEraserMusic);
}
