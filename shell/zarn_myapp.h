// MyApp: Brindlemark's application object.
//
// It derives from the framework's App and fills its start-up hooks: Initialize starts the
// game's own services, Load queues the sprite sheets and the sound list with the asset loader,
// LoadComplete (zarn_myapp_settings.cpp) registers the settings variables, fits the page and
// hands the music streams to the audio service. It owns the sheets, the sound list, the three
// synthesiser streams of a level's songs, the pointers to the music streams, the two ambient
// sound controllers and the settings-bound variables (controls and options), and it draws the
// loading screen and the bars over reserved screen edges.
//
// The program has exactly one MyApp, gApp, defined beside main (program/), so that test
// programs may build application objects of their own. main builds it before anything else.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"
#include "graphics/zarn_bundle_fundialog.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_bundle_tiles.h"
#include "music/synth.h"
#include "shell/zarn_gamedata.h"

class CPU;
class Game;
class ShellGameLink;
class LevelsShellLink;
// The shell's menus (zarn_settingsdialog.h, zarn_textfit.h).
class Font;
class GameSettingsDialog;
class GraphicsCoreLink;
class HeadlessLinks;

class MyApp : public App
{
public:
    // Builds the members with their defaults and sets the application's identity, default
    // window, update rate and background behaviour.
    MyApp();
    // Saves nothing: the final save happens once, in Stop.
    ~MyApp() override;

    // --- Framework hooks ---
    void Initialize() override;
    // Every update, before the children: the ambient sounds.
    void Update() override;
    // Black bars over the reserved screen edges, after the children.
    void DrawOverlay() override;
    // Refits the page when the window's size changed (zarn_pagefit.cpp).
    void SystemNotify(String notice) override;
    void ResetGlobals() override {}
    void Load() override;
    void LoadBackground() override {}
    void LoadComplete() override;
    void LoadBackgroundComplete() override {}
    void Render() override;
    // While loading, fits the loading page to the window before the frame is drawn.
    void ThrottleDraw() override;
    void DrawLoadingScreen(int stage) override;
    // The final save (the running game, the game data and the settings), once, then the
    // framework's stop (zarn_lifecycle.cpp).
    void Stop() override;
    // Going to the background saves the running game and the settings (zarn_lifecycle.cpp).
    void Multitasking(bool foreground) override;
    // A file dropped on the window becomes one of the player's levels (zarn_lifecycle.cpp).
    void DroppedFile(String path) override;

    // --- Runs without a display (zarn_myapp_headless.cpp) ---
    // Whether the tool mode the environment asks for runs without a display: the replay
    // verifier, the solution player and the physics scenarios (their links answer).
    static bool WantsHeadless();
    // Makes the application headless before it goes (the platform started with
    // OS_Core::StartupHeadless): the shared headless links (app/zarn_headless.h) with the
    // application's loop headless, a Graphics on a core without a window (core: a
    // HeadlessWindowCore of the application's own, or a test's recorder), no audio device, the
    // null game-effects link (the simulation's sounds go nowhere) and no platform input. It then
    // loads no picture, sound or song, writes no game log, draws no loading screen and opens no
    // first screen: the tool mode opens what it plays.
    void MakeHeadless(GraphicsCoreLink* core = nullptr);
    bool IsHeadless() const { return mHeadless; }

    // --- Level lifecycle (zarn_lifecycle.cpp) ---
    // Ends the running level and returns a new Game for the level file; the caller adds it to
    // the application. Resumes gTempSaveName instead when that save belongs to its level.
    Game* GoNewGame(String level);
    // End the running level: gGame, gWorld, gControlGadget, gInGameMenu and gWin are killed
    // in that order and cleared.
    void Cleanup();
    void GoIdle();
    // Opens the web menu when it is in use, else the replay viewer; when neither can show
    // anything, the shell's own first screen.
    void StartRunning();
    // The first screen after loading: the control picker on a first start, then (or at once)
    // StartRunning (zarn_myapp_settings.cpp).
    void OpenFirstScreen();
    // Leaves the running level for a screen the player can go on from: the replay viewer or
    // the web menu when they are there, else the level is ended and the first screen opens.
    void LeaveLevel();

    // --- Game data, wins and achievements (zarn_gamedata.cpp) ---
    void LoadGameData();
    void SaveGameData();
    // n is a built-in level slot, 0 to 10; any other slot is ignored.
    void WinLevel(int n);
    void WinLevelNoDying(int n);
    void WinLevelGotEverything(int n);
    void WinLevelKillEverything(int n);
    // Enters the remembered name with the time into slot n's best list (when it qualifies).
    void AddBestTime(int n, int time);
    // Looks the achievement up in the social layer; always true.
    bool GetAchievement(String id);
    void SubmitHighScore(String board, String player, int score);

    // --- Start-up completion and settings (zarn_myapp_settings.cpp) ---
    // A key code outside 0 to 511 goes back to its default.
    void FixKeyBindings();
    // The nine pad buttons take their defaults.
    void ResetPadControls();
    // Registers the settings variables from "AvatarVersion" to "Controls.Pick", in order.
    void RegisterSettingsVariables();
    // Resets the pad buttons and registers "Controls.UseController" and the pad variables.
    void RegisterPadVariables();
    // Points the music pointers at the sound list's streams and hands every music stream to
    // the audio service.
    void SetupMusic();

    // --- Page (zarn_pagefit.cpp) ---
    // Fits the page to the window's resolution: 320 units high and at least 569 wide.
    void FitPage();
    // The loading page: 414 units high, as wide as the visible page's aspect makes it.
    void SetLoadingPageSize();
    // Refits the loading page (and the application's rectangle) when the window's resolution
    // is no longer the one the loading page was made for: the window system's answer to the
    // new window may come after the page was set, and a frame drawn on the stale page shows
    // the loading screen out of place. Nothing while the window has no size yet.
    void FitLoadingPageToWindow();
    // Whether a loading frame may be drawn now: the window system holds the window at the size
    // the frame is drawn for. The window is made at one size and given the game's at once, and
    // a window manager applies that a moment later: a frame drawn before would stay in the
    // window cut off at the bottom. Waits at most kMostLoadingFramesWaited chances to draw.
    bool LoadingFrameFitsWindow();
    static constexpr int kMostLoadingFramesWaited = 16;

    // --- Music ---
    void FadeAllMusicExcept(SoundStream* keep, float seconds);
    void FadeInMusic(SoundStream* stream, float seconds);

    // --- The shell's menus: text fitting (zarn_textfit.cpp) and the settings dialog
    // (zarn_settingsdialog.cpp) ---
    // The text shortened with a trailing "..." until it fits the width in the font.
    String StringDisplayFit(String text, Font* font, int maxWidth);
    // Builds the settings dialog (not yet added to the application); when one is open already,
    // kills it and returns null.
    GameSettingsDialog* GoSettings();
    // --- end of the shell's menus ---

    // The application's audio service (gAudioPtr). Built before the sounds that it outlives.
    ::Audio mAudioService;

    // --- Members, in order ---
    CPU* mSettingsDialog = nullptr;
    // The level-sharing login token ("VZDSession"), kept in the credential store.
    String mVZDSession;
    // The synthesiser streams of songs 1, 2 and 3 of the level in play.
    BeepBox mSong1;
    BeepBox mSong2;
    BeepBox mSong3;
    Bundle_Play mBundlePlay;
    Bundle_Tiles mBundleTiles;
    Bundle_Sounds mBundleSounds;
    Bundle_FunDialog mBundleFunDialog;
    String mAvatarVersion;
    SoundStream* mTitleMusic = nullptr;
    SoundStream* mLevelMusic[4] = {nullptr, nullptr, nullptr, nullptr};
    SoundStream* mEraserMusic = nullptr;
    bool mAutofix = false;
    bool mUseJoypad = false;
    ZarnPoint mJoypadPosition;
    ZarnPoint mJumpPosition;
    ZarnPoint mShootPosition;
    ZarnPoint mRocketPosition;
    ZarnPoint mRocketUpPosition;
    String mRememberName;
    AmbientSound mHissAmbience;
    AmbientSound mThrobAmbience;
    int mCurrentLevelSlot = 0;
    bool mNoFlashes = false;
    bool mNoDying[11] = {};
    bool mKillEverything[11] = {};
    bool mGotEverything[11] = {};
    bool mWon[11] = {};
    int mHiliteLevel = 0;
    String mTagFilter2;
    bool mRestartWindow = true;
    bool mTouchControls = false;
    HighScoreList mBestLists[kBuiltInLevels];
    // How often each achievement was requested in this run (the social layer stores none).
    std::map<std::string, int> mAchievementRequests;
    // The shell's side of the game's and the level layer's links, installed by the constructor
    // and put back to the null links by the destructor.
    ShellGameLink* mGameShellLink = nullptr;
    LevelsShellLink* mLevelsShellLink = nullptr;
    // Stop has made the final save.
    bool mFinalSaveDone = false;
    // The menu page's engine was started while the assets load (PrepareWebMenu).
    bool mWebMenuPrepared = false;
    // The window resolution the loading page was last made for (0 x 0: not yet).
    IPoint mLoadingPageResolution;
    // Chances to draw a loading frame passed up while the window was not at its size.
    int mLoadingFramesWaited = 0;
    // The links of a headless run (MakeHeadless), and the core without a window it draws on.
    std::unique_ptr<HeadlessLinks> mHeadlessLinks;
    std::unique_ptr<GraphicsCoreLink> mHeadlessCore;

    // Key codes (SDL scancodes; 512 to 514 are mouse buttons, -1 no key).
    int mKeyZoomIn = 75;   // Page Up
    int mKeyZoomOut = 78;  // Page Down
    int mKeyLeft = 80;
    int mKeyRight = 79;
    int mKeyUp = 82;
    int mKeyDown = 81;
    int mKeyJump = 44;      // Space
    int mKeyShoot = 27;     // X
    int mKeyRocket = 6;     // C
    int mKeyRocketUp = 25;  // V
    int mKeyMenu = 41;      // Escape
    int mKeyMap = 43;       // Tab

    bool mPickControls = true;
    bool mUseController = true;
    bool mPadInUse = false;

    // Pad button indices (SDL gamepad buttons 0 to 20, 21 and 22 the triggers); set by
    // ResetPadControls when the settings are registered.
    int mPadJump = 0;
    int mPadShoot = 0;
    int mPadRocket = 0;
    int mPadRocketUp = 0;
    int mPadZoomIn = 0;
    int mPadZoomOut = 0;
    int mPadMap2 = 0;
    int mPadLook = 0;
    int mPadMenu = 0;
};

// The program's application object (valid from the start of main to the exit handlers) and a
// thread entry that runs App::Go(true) on it (nothing starts that thread); both beside main.
extern MyApp& gApp;
// The application object as a MyApp, or null when there is none (or it is another App).
MyApp* TheApp();
void AppThread(void*);
