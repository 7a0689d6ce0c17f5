// The default WebMenuGame: the real layers below the web menu where they offer the operation.
#include "webmenu/webmenu_game.h"
#include "webmenu/webmenu_program.h"

#include "engine/zarn_string_std.h"
#include "replay/recording_writer.h"
#include "replay/replay_viewer.h"

#include <cfloat>
#include <cstring>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"
#include "levels/game_session.h"
#include "platform/os_core.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_padnav.h"
#include "shell/zarn_pausemenu.h"
#include "shell/zarn_settingsdialog.h"
#include "shell/zarn_shell_links.h"
#include "shell/zarn_wipe.h"

namespace
{
// Passes the web menu's calls on to the application object, the running session and world, the
// sounds and the replay tools. Callers get their object from WebMenuGameInstalled, which prefers
// an installed one over the default here. The methods keep next to no state of their own: they
// look up the global pointers afresh on each call, so they can be called before a session exists
// or in a program without the full application, and then do nothing or give a neutral answer such
// as false, 0 or an empty string.
WebMenuGame gDefaultGame;
WebMenuGame* gInstalledGame = nullptr;

// The program's application object; null in programs without one (tests).
MyApp* ProgramApp()
{
    // The cast gives null for an application of another class too, so one null check covers both
    // cases.
    return dynamic_cast<MyApp*>(gAppPtr);
}

void Missing(char const* what)
{
    gConsole.Out("Web menu: no application: %s", what);
}
}  // namespace

WebMenuGame& WebMenuGameInstalled()
{
    // The pointer is read on each call, so an installed game takes effect from the next call on; a
    // reference fetched earlier still names the previous object.
    return gInstalledGame ? *gInstalledGame : gDefaultGame;
}

void InstallWebMenuGame(WebMenuGame* game)
{
    // Only the pointer is kept, so the object must stay alive until another one, or null, is
    // installed.
    gInstalledGame = game;
}

bool WebMenuGame::SessionExists()
{
    return gGame != nullptr;
}

bool WebMenuGame::StartSession(String const& level, String const& saveName)
{
    // Set before GoNewGame, so the name is in place while the session is made. It stays set when
    // the start fails, until Cleanup empties it or the next start replaces it.
    gTempSaveName = saveName;
    MyApp* app = ProgramApp();
    if (!app)
    {
        Missing("the level is not started");
        return false;
    }
    Game* game = app->GoNewGame(level);
    if (!game) return false;
    app->AddCPU(game);
    return true;
}

void WebMenuGame::Cleanup()
{
    gTempSaveName = String("");
    if (MyApp* app = ProgramApp()) app->Cleanup();
}

void WebMenuGame::RestartLevel()
{
    if (gGame) gGame->RestartLevel();
}

void WebMenuGame::ClearSessionSaveName()
{
    // Empties the name held by the session itself; gTempSaveName is left as it is.
    if (gGame) gGame->saveName = String("");
}

bool WebMenuGame::ResumeSaveExists(String const& path)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::ResumeSaveExists(path);
}

World* WebMenuGame::CurrentWorld()
{
    return gWorld;
}

void WebMenuGame::OpenMapMenu(World& world)
{
    world.menuHook = GameShellMenus().OpenInGameMenu(world, true);
}

std::vector<WebMenuGame::PowerupIcon> WebMenuGame::FillPowerups()
{
    std::vector<PowerupIcon> icons;
    // With no world the list stays empty and the pause menu's code is not asked at all.
    if (!gWorld) return icons;
    PointerList<void*> list;
    InGameMenu::FillPowerups(list);
    for (int i = 0; i < list.GetCount(); ++i)
    {
        // The list holds untyped pointers to entries that this loop owns: each is cast back to its
        // real type, which delete needs, copied by value and then freed.
        auto* entry = static_cast<PowerupEntry*>(list[i]);
        icons.push_back({entry->id, entry->count, entry->step});
        delete entry;
    }
    return icons;
}

bool WebMenuGame::BuiltinWon(int slot)
{
    MyApp* app = ProgramApp();
    // The range check comes before the array access, so slot -1 or 11 answers false without
    // reading mWon.
    return app && slot >= 0 && slot < 11 && app->mWon[slot];
}

int WebMenuGame::BuiltinScore(int slot, int place)
{
    MyApp* app = ProgramApp();
    // Only the slot is checked here; place goes to GetScore as given.
    return app && slot >= 0 && slot < kBuiltInLevels ? app->mBestLists[slot].GetScore(place) : 0;
}

void WebMenuGame::SetBuiltinSlot(int slot, int pageIndex)
{
    if (MyApp* app = ProgramApp())
    {
        app->mCurrentLevelSlot = slot;
        app->mHiliteLevel = pageIndex;
    }
}

int WebMenuGame::CurrentBuiltinSlot()
{
    MyApp* app = ProgramApp();
    // 0 is also a valid slot, so this answer alone does not tell that there is no application.
    return app ? app->mCurrentLevelSlot : 0;
}

void WebMenuGame::WinLevel(int slot)
{
    if (MyApp* app = ProgramApp()) app->WinLevel(slot);
}

void WebMenuGame::AddBestTime(int slot, int time)
{
    if (MyApp* app = ProgramApp()) app->AddBestTime(slot, time);
}

void WebMenuGame::SaveGameData()
{
    if (MyApp* app = ProgramApp()) app->SaveGameData();
}

void WebMenuGame::PlaySound(char const* name, float pitch, float volume)
{
    if (!gSounds) return;
    Sound* sound = nullptr;
    if (strcmp(name, "click") == 0)
        sound = &gSounds->mSndClick;
    else if (strcmp(name, "select") == 0)
        sound = &gSounds->mSndSelect;
    else if (strcmp(name, "win") == 0)
        sound = &gSounds->mSndWin;
    // An unknown name plays nothing.
    if (!sound) return;
    // A pitch of exactly 1 takes the plain Play; 1.5, for example, goes through PlayPitched.
    if (pitch == 1.0f)
        sound->Play(volume);
    else
        sound->PlayPitched(pitch, volume);
}

void WebMenuGame::FadeInMusic(char const* which, float seconds)
{
    MyApp* app = ProgramApp();
    if (!app) return;
    if (strcmp(which, "title") == 0)
        app->FadeInMusic(app->mTitleMusic, seconds);
    else if (strcmp(which, "erase") == 0)
        app->FadeInMusic(app->mEraserMusic, seconds);
    else
        app->FadeInMusic(nullptr, seconds);
}

void WebMenuGame::FadeAllMusicOut(float seconds)
{
    // Null as the track to spare means that none is spared.
    if (MyApp* app = ProgramApp()) app->FadeAllMusicExcept(nullptr, seconds);
}

float WebMenuGame::SoundVolume()
{
    MyApp* app = ProgramApp();
    return app ? app->mAudioService.GetSoundVolume() : 0.0f;
}

float WebMenuGame::MusicVolume()
{
    MyApp* app = ProgramApp();
    return app ? app->mAudioService.GetMusicVolume() : 0.0f;
}

void WebMenuGame::SetSoundVolume(float volume)
{
    if (MyApp* app = ProgramApp()) app->mAudioService.SetSoundVolume(volume);
}

void WebMenuGame::SetMusicVolume(float volume)
{
    if (MyApp* app = ProgramApp()) app->mAudioService.SetMusicVolume(volume);
}

String WebMenuGame::TagFilter()
{
    MyApp* app = ProgramApp();
    return app ? app->mTagFilter2 : String("");
}

void WebMenuGame::SetTagFilter(String const& text)
{
    if (MyApp* app = ProgramApp())
    {
        // The member is what TagFilter reads back, and the settings entry is written with it so
        // that the two agree.
        app->mTagFilter2 = text;
        app->Settings().SetString(String("TagFilter2"), text);
    }
}

bool WebMenuGame::Flag(char const* name)
{
    MyApp* app = ProgramApp();
    if (!app) return false;
    if (strcmp(name, "NoFlashes") == 0) return app->mNoFlashes;
    if (strcmp(name, "RestartWindow") == 0) return app->mRestartWindow;
    if (strcmp(name, "TouchControls") == 0) return app->mTouchControls;
    return false;
}

void WebMenuGame::SetFlag(char const* name, bool on)
{
    MyApp* app = ProgramApp();
    if (!app) return;
    if (strcmp(name, "NoFlashes") == 0)
        app->mNoFlashes = on;
    else if (strcmp(name, "RestartWindow") == 0)
        app->mRestartWindow = on;
    else
        return;
    // Reached only after one of the two flags was assigned; another name, "TouchControls"
    // included, has returned above with nothing changed.
    app->Settings().Changed();
}

bool WebMenuGame::Fullscreen()
{
    return gGraphicsPtr && gGraphicsPtr->IsFullscreen();
}

void WebMenuGame::SetFullscreen(bool on)
{
    // The switch is requested from the platform layer by a command string, while Fullscreen reads
    // the state from the graphics object.
    OS_Core::Query(on ? "fullscreen:on" : "fullscreen:off", nullptr);
}

void WebMenuGame::SaveSettings()
{
    if (gAppPtr) gAppPtr->SaveSettings();
}

String WebMenuGame::Token()
{
    MyApp* app = ProgramApp();
    return app ? app->mVZDSession : String("");
}

void WebMenuGame::SetToken(String const& token)
{
    if (MyApp* app = ProgramApp())
    {
        app->mVZDSession = token;
        // The token goes through StoreSecret, unlike the tag filter and the user name, which are
        // plain settings strings.
        app->Settings().StoreSecret(String("VZDSession"), token);
    }
}

String WebMenuGame::UserName()
{
    // Needs only the base application object, so it also answers in a program whose application is
    // not a MyApp.
    return gAppPtr ? gAppPtr->mUserName : String("");
}

void WebMenuGame::SetUserName(String const& name)
{
    if (gAppPtr)
    {
        gAppPtr->mUserName = name;
        gAppPtr->Settings().SetString(String("Game.Username"), name);
    }
}

bool WebMenuGame::ToggleSettingsDialog()
{
    // The engine's settings dialog through a wipe, as the pause menu opens it; its DONE comes
    // back through the shell's web menu link (WebMenuControlsDone). An open one is closed.
    MyApp* app = ProgramApp();
    if (!app) return false;
    GameSettingsDialog* dialog = app->GoSettings();
    // Null means that no dialog was opened, so there is nothing to wipe to.
    if (!dialog) return false;
    new Transition(nullptr, dialog);
    return true;
}

void WebMenuGame::CloseSettingsDialog()
{
    MyApp* app = ProgramApp();
    if (app && app->mSettingsDialog)
    {
        app->mSettingsDialog->Kill();
        // Cleared after Kill so that a second call finds no dialog and does nothing.
        app->mSettingsDialog = nullptr;
    }
}

bool WebMenuGame::ReplayViewing()
{
    return GameReplay().ReplayViewing();
}

bool WebMenuGame::ReplayViewerBusy()
{
    return ::ReplayViewerBusy();
}

void WebMenuGame::ReplayViewerLeave()
{
    ShellReplay().ReplayViewerLeave();
}

bool WebMenuGame::StartReplayViewer()
{
    return ShellReplay().StartReplayViewer();
}

bool WebMenuGame::RecordingWriteFailed()
{
    return ShellReplay().RecordingWriteFailed();
}

bool WebMenuGame::WatchRun(std::string const& run)
{
    ::WatchRun(FromStdString(run));
    // Success is read from the viewer's state, so this must come after the call that starts the
    // run.
    return ::ReplayViewerBusy();
}

std::vector<RecordingSummary> WebMenuGame::Recordings()
{
    return ListRecordings(Rec3ListFolder());
}

LocalRunFound WebMenuGame::FindRecording(std::string const& file, LocalRun& run)
{
    // Searches the same folder that Recordings lists, so a file name taken from that list can be
    // looked up here.
    return FindLocalRun(Rec3ListFolder(), file, run);
}

bool WebMenuGame::WatchRecording(LocalRun const& run)
{
    return WatchLocalRun(run);
}

char const* WebMenuGame::DeviceInUse()
{
    MyApp* app = ProgramApp();
    // The pad is tested first and wins: with both mPadInUse and mMouseUsedLast set, the answer is
    // "pad". "keys" is what remains when neither is set.
    if (app && app->mPadInUse) return "pad";
    if (gAppPtr && gAppPtr->mMouseUsedLast) return "mouse";
    return "keys";
}

// The gamepad reaches the page through the shell's pad navigation, as it reaches the
// engine-drawn menus: a press the page takes is swallowed there.
bool WebMenuGame::PadUIActive()
{
    return ::PadUIActive();
}

bool WebMenuGame::PadUIPressed(int button)
{
    return ::PadUIPressed(button);
}

int WebMenuGame::PadUIDirectionRepeating()
{
    return ::PadUIDirectionRepeating();
}

bool WebMenuGame::TouchDown()
{
    // mTouchesDown is a count, so this stays true until the last touch is lifted.
    return gAppPtr && gAppPtr->mTouchesDown > 0;
}

bool WebMenuGame::TouchOnPage()
{
    return PageViewHoldsTouch();
}

void WebMenuGame::ForceTouchEnd()
{
    // The touch is ended at a point far outside any screen, not at its last position.
    if (gAppPtr) gAppPtr->ForceTouchEnd(false, ZarnPoint(FLT_MAX, FLT_MAX));
}

void WebMenuGame::RefreshTouches()
{
    if (gAppPtr) gAppPtr->RefreshTouches();
}
