// WebMenuGame: every call the web menu bridge makes into the layers below it (the application
// shell, the game session, the replay tools, settings, sound and music).
//
// The bridge makes these calls only through this class, so that its protocol and menu states
// can be tested headless with a fake game: the default object (WebMenuGameInstalled() when
// nothing is installed) calls the real layers: the game session (levels/game_session.h), the
// application object and its lifecycle, game data and pause menu (shell/), the shell's replay
// link. Where a layer does not offer an operation it gives the "not there" answer: nothing
// opens, no viewer, no pad. It never makes up data.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/zarn_string.h"
#include "replay/recording_list.h"

class World;

class WebMenuGame
{
public:
    virtual ~WebMenuGame() = default;

    // --- Game session and level lifecycle ---
    // A game session exists.
    virtual bool SessionExists();
    // Creates the game session for the level (resuming "sandbox://" + saveName when that save
    // exists and belongs to the level) and adds it to the application; false when no session
    // could be made.
    virtual bool StartSession(String const& level, String const& saveName);
    // Kills the running session, world and their screens.
    virtual void Cleanup();
    // The running session starts its level again.
    virtual void RestartLevel();
    // The running session writes no resume save (a won built-in level).
    virtual void ClearSessionSaveName();
    // The resume save at the path exists and belongs to its level (one that does not is
    // deleted).
    virtual bool ResumeSaveExists(String const& path);

    // --- The world (the game layer's gWorld) ---
    virtual World* CurrentWorld();
    // Opens the engine's pause menu on its map view over the world.
    virtual void OpenMapMenu(World& world);
    // The pause menu's icons for the running level: {id, count, width} in display order.
    struct PowerupIcon
    {
        int id = 0;
        int count = 0;
        float width = 0;
    };
    virtual std::vector<PowerupIcon> FillPowerups();

    // --- Built-in levels (slots 0-10 of the game data) ---
    virtual bool BuiltinWon(int slot);
    // Place 0-2 of the slot's best list in updates; 0 when the place is empty.
    virtual int BuiltinScore(int slot, int place);
    virtual void SetBuiltinSlot(int slot, int pageIndex);
    virtual int CurrentBuiltinSlot();
    virtual void WinLevel(int slot);
    // Enters a won run's time (in updates) into the slot's best list.
    virtual void AddBestTime(int slot, int time);
    virtual void SaveGameData();

    // --- Sound and music ---
    virtual void PlaySound(char const* name, float pitch, float volume);
    // "title", "erase" (the eraser music) or anything else (every music fades out).
    virtual void FadeInMusic(char const* which, float seconds);
    virtual void FadeAllMusicOut(float seconds);

    // --- Settings ---
    virtual float SoundVolume();
    virtual float MusicVolume();
    virtual void SetSoundVolume(float volume);
    virtual void SetMusicVolume(float volume);
    // "TagFilter2" (text), "NoFlashes", "RestartWindow", "TouchControls" (flags).
    virtual String TagFilter();
    virtual void SetTagFilter(String const& text);
    virtual bool Flag(char const* name);
    virtual void SetFlag(char const* name, bool on);
    virtual bool Fullscreen();
    virtual void SetFullscreen(bool on);
    virtual void SaveSettings();
    // The login token (credential store) and the player's name ("Game.Username").
    virtual String Token();
    virtual void SetToken(String const& token);
    virtual String UserName();
    virtual void SetUserName(String const& name);

    // --- Screens ---
    // Toggles the engine's settings dialog; true when that opened one (then shown with a wipe).
    // Its DONE closes it and shows the page again (WebMenuControlsDone).
    virtual bool ToggleSettingsDialog();
    // Closes the open settings dialog, when there is one.
    virtual void CloseSettingsDialog();

    // --- Replays ---
    virtual bool ReplayViewing();
    virtual bool ReplayViewerBusy();
    virtual void ReplayViewerLeave();
    // Starts the viewer for a run given at start-up; true when one was given.
    virtual bool StartReplayViewer();
    // True when the run's recording could not be written (a read-only or full home).
    virtual bool RecordingWriteFailed();
    // Opens a viewer for the run; false when no viewer could be made.
    virtual bool WatchRun(std::string const& run);
    // The player's own recordings (Rec3ListFolder()), newest first, at most 100; empty while
    // recording is off.
    virtual std::vector<RecordingSummary> Recordings();
    // Finds a recording of that folder by its file name, with its level.
    virtual LocalRunFound FindRecording(std::string const& file, LocalRun& run);
    // Opens a viewer for a recording from files; false when no viewer could be made.
    virtual bool WatchRecording(LocalRun const& run);

    // --- Gamepad in menus ---
    // The device the player used last, as the page's hints name it: "pad" while a pad plays,
    // else "mouse" after a click or a touch, else "keys" (the rule of the game's own map).
    virtual char const* DeviceInUse();
    virtual bool PadUIActive();
    virtual bool PadUIPressed(int button);
    virtual int PadUIDirectionRepeating();

    // --- Touches ---
    virtual bool TouchDown();
    // Whether the touch or mouse press that is down is on the page's own view (a drag on the
    // page: painting the editor's grid, a scroll bar), which the page keeps.
    virtual bool TouchOnPage();
    virtual void ForceTouchEnd();
    virtual void RefreshTouches();
};

// The installed game calls, or the default ones.
WebMenuGame& WebMenuGameInstalled();
// Installs a game (nullptr puts the default back); the caller keeps ownership.
void InstallWebMenuGame(WebMenuGame* game);
