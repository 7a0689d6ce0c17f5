// The game's links to the subsystems above it: everything the world and its objects may ask of
// the replay tools, the level layer, the application shell (one link per concern), the web menu
// and the physics test harness, and the effects link through which the sounds of the
// simulation leave it. Each link's base class is the null link ("that subsystem is not there");
// the higher subsystem installs its own once at start-up with the matching Install...Link call
// (a test installs a fake the same way and puts the null link back with nullptr when done).
//
// Main thread only, like the world itself.
#pragma once

#include <cstdint>

#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"
#include "game/world/tick_input.h"

class Bundle_Sounds;
class CPU;
class Object;
class ObjectManager;
class Sound;
class World;

// Recording and replay: the recorder's hooks in the tick, the replay being played or viewed and
// the camera width the replay tools impose on physics-1 worlds.
class GameReplayLink
{
public:
    virtual ~GameReplayLink() = default;
    // The recorder's tick hooks, in the order the tick calls them.
    virtual void WorldUpdateStart(World& world) {}
    virtual void BeginTick(World& world) {}
    // Fills the tick's action bits from a bot or from the recording being replayed; false when
    // it did not (the bits then come from the keys).
    virtual bool ReplayActions(World& world, uint32_t& mask) { return false; }
    virtual void Actions(World& world, uint32_t mask) {}
    virtual void EndTick(World& world) {}
    // The world is being destroyed.
    virtual void LevelEnded(World& world) {}
    // A recording is being replayed.
    virtual bool ReplayActive() { return false; }
    // The replay viewer shows a recorded run, and whether it holds the world still.
    virtual bool ReplayViewing() { return false; }
    virtual bool ReplayViewerHeld() { return false; }
    // A camera width imposed on physics-1 worlds; 0 for none.
    virtual float ReplayCameraWidth() { return 0.0f; }
    // A world event for the current recording and the bot ("hurt", "die", "win").
    virtual void RecorderEvent(World& world, char const* name) {}

    // The play screen's drawing and touches while the viewer shows a run.
    // The name of the player whose run the viewer shows.
    virtual String ReplayViewerPlayer() { return String(); }
    // Draws the viewer's play bar when a viewer exists.
    virtual void ReplayBarDraw() {}
    // The play bar takes a touch (true) or leaves it to the world.
    virtual bool ReplayBarTouchStart(int x, int y) { return false; }
    virtual bool ReplayBarTouchMove(int x, int y) { return false; }
    virtual bool ReplayBarTouchEnd(int x, int y) { return false; }
    // After save number save was restored: true when the replay verifier wants the restore
    // line, with the drip-boss direction letters it holds for that save in letters (empty for
    // none). The game then prints the line and applies the letters (DripBossesRestored).
    virtual bool RestoredDripBossDirections(World& world, int save, String& letters)
    {
        return false;
    }

    // The recorder's seams of level loading and of the running game's saves and resumes.
    // A save being read carries this recording identity (recording file name, save number).
    virtual void LoadedIdentity(String const& recording, int save) {}
    // The saved world has been loaded and play resumes in it.
    virtual void LevelResumed(World& world) {}
    // A save is about to be written: the recording name to store in it, with its save number
    // in number (empty and 0 when nothing is recorded).
    virtual String SaveIdentity(int& number)
    {
        number = 0;
        return String();
    }
    // The save file at path has been written.
    virtual void Saved(String const& path) {}
    // A level was loaded into the world and starts (World::StartLoadedLevel, unless a scratch
    // world); builtIn as the loader was given it.
    virtual void RecorderLevelStarted(World& world, String const& path, bool builtIn) {}
};

// Levels, saves and scripts.
class GameLevelsLink
{
public:
    virtual ~GameLevelsLink() = default;
    // Runs the level scripts queued during this tick (physics 2, after the main list).
    virtual void RunScriptsDue(World& world) {}
    // Saves the running game, when there is one (the robot's respawn at its checkpoint; a won
    // level, whose resume save goes).
    virtual void SaveRunningGame(World& world) {}
    // Queues the level scripts bound to a switch id, to run at the end of this update.
    virtual void ScriptsFor(World& world, int id) {}
};

// The application shell, one link per concern: input and keys, music, menus and the play
// screen, scores and achievements.

// Input and keys: the sampled input of a tick, the key and pad bindings, the touch controls and
// the pad log.
class GameShellInputLink
{
public:
    enum Control
    {
        kZoomIn,
        kZoomOut,
        kLeft,
        kRight,
        kJump,
        kShoot,
        kRocket,
        kRocketUp,
        kMenu,
        kMap
    };

    virtual ~GameShellInputLink() = default;
    // The keys, pads and settings of this update as one value, sampled before the tick (see
    // game/world/tick_input.h); without a shell nothing is pressed, and the update count is still
    // the application's.
    virtual TickInput SampleTickInput();
    // Writes a line to the pad log (the gamepad diagnostics), when it is on.
    virtual void PadLogLine(String const& line) {}
    // The key code bound to a control; -1 for none.
    virtual int ControlKey(Control control) { return -1; }
    // The gamepad button bound to a control; -1 for none.
    virtual int ControlPadButton(Control control) { return -1; }
    // The short name of a key code as the messages show it; empty without a shell.
    virtual String ShortKeyName(int key) { return String(); }
    // The on-screen touch controls replace the keys.
    virtual bool TouchControls() { return false; }
    // The game-data flag "Usejoypad": the touch direction pad is shown; set when the buttons
    // are placed.
    virtual bool UseJoypad() { return true; }
    virtual void SetUseJoypad(bool on) {}
    // The player is using a gamepad (not the keyboard) at the moment.
    virtual bool PadInUse() { return false; }
    // The saved centre of touch button 0-4 (pad, JUMP, SHOOT, ROCKET, ROCKETUP); without a
    // shell, the centres of their first rectangles.
    virtual ZarnPoint TouchButtonCentre(int button);
    // What the recorder and the replay read of the application shell.
    // The setting "Controls.UseController".
    virtual bool UseController() { return false; }
    // The key code bound to the Up and Down controls (the settings "Controls.Up" and
    // "Controls.Down", which the play controls do not use); -1 for none.
    virtual int UpDownKey(bool down) { return -1; }
};

// Music: the level's songs and the fades between the music slots.
class GameShellMusicLink
{
public:
    virtual ~GameShellMusicLink() = default;
    // Points the music slots at the shell's in-game streams and loads the level's non-empty
    // songs (three texts) into the song players.
    virtual void LoadLevelSongs(String const* songs) {}
    // Unloads the application's three level-song players, so that a level's own songs can be
    // loaded (a level being loaded calls it before it reads its songs).
    virtual void UnloadLevelSongs() {}
    // Fades music slot 0-3 in over the time, every other music out.
    virtual void FadeInMusicSlot(int slot, float seconds) {}
    virtual void FadeOutAllMusic(float seconds) {}
};

// Menus over the world and the play screen they share: the in-game menu, the won overlay, the
// usable screen area, the flash setting and the level texts made ready for display.
class GameShellMenusLink
{
public:
    virtual ~GameShellMenusLink() = default;
    // Opens the in-game menu (in map mode when asked) over the world; the menu, or null.
    virtual CPU* OpenInGameMenu(World& world, bool mapMode) { return nullptr; }
    // Asks the open in-game menu to close with its resume choice; it resumes the world
    // (World::Pause(false)) once it has closed.
    virtual void CloseInGameMenu(CPU* menu) {}
    // Opens the level-won overlay over the world.
    virtual void OpenWonOverlay(World& world) {}
    // The usable screen rectangle; empty without a shell.
    virtual ZarnRect SafeArea() { return ZarnRect(); }
    virtual void KeepInSafeArea(CPU* cpu) {}
    // The setting "NoFlashes": flashes become a soft edge glow and the screen does not shake.
    virtual bool NoFlashes() { return false; }
    // A level's text made ready for display (the goal item's words swapped); without a shell
    // the text as it is.
    virtual String FilterText(String const& text) { return text; }
};

// Scores and achievements: a won level's records, the best lists, the leaderboard and the
// online services' notes.
class GameShellScoresLink
{
public:
    virtual ~GameShellScoresLink() = default;
    // Grants an achievement by name (a boss's death grants "DavidBotVsGoliathoid").
    virtual void GetAchievement(char const* name) {}
    // Winning, for the online services the shell runs: a test play of the player's own level
    // notes the winning run; a community level's run may be queued for the best times.
    virtual void PublishingTestWon(World& world) {}
    virtual void HighscoreWon(World& world) {}
    // A community level is played (its current level id, below 0 for none, in id); false for a
    // built-in level.
    virtual bool CommunityPlay(int& id) { return false; }
    // The built-in level being played (0-10).
    virtual int BuiltInLevel() { return 0; }
    // Enters the remembered player name with the time in the level's best list (a time that
    // does not qualify is not entered).
    virtual void AddBestTime(int level, int time) {}
    // Forwards a score to the leaderboard service.
    virtual void SubmitHighScore(String const& board, String const& text, int score) {}
    // Records a won built-in level and grants its achievements.
    virtual void WinLevel(int level) {}
    virtual void WinLevelNoDying(int level) {}
    virtual void WinLevelGotEverything(int level) {}
    virtual void WinLevelKillEverything(int level) {}
    // Writes the game data and the best lists.
    virtual void SaveGameData() {}
};

// The sounds and sprite effects the simulation makes, for the audio and drawing side. The tick
// and the objects only say which sound of the game's sound list (a member of Bundle_Sounds) to
// play, at which pitch and volume; their looks generator draws (a random pitch) happen before
// the call, so they are the same whether anything plays or not.
//
// Sprite effects (game/effects/anim_effect.h) are made only where the link makes them: code that
// makes one first asks MakesEffects and, when the answer is no, makes none and draws nothing from
// the looks generator for it; otherwise it makes the effect, draws its looks exactly as before and
// hands it over with AddEffect. The drawing side keeps each effect in the list it names, which
// updates and draws it. The null link is silent and makes no effects: a headless run installs
// nothing. Its looks generator then runs a shorter sequence, which changes nothing but looks:
// no simulation state, state hash or recording reads an effect or a value drawn from gRandom
// (the looks generator is seeded from the clock at start-up in any case).
class GameEffectsLink
{
public:
    virtual ~GameEffectsLink() = default;
    // Sprite effects are made (true) or not made at all (the null link).
    virtual bool MakesEffects() { return false; }
    // Takes a new effect for its list: the world's front, middle or back effects or the robot's
    // own. Only asked when MakesEffects holds; the null link deletes the effect.
    virtual void AddEffect(ObjectManager& list, Object* effect);
    // Plays a sound at a pitch (1 normal) and a volume 0..1.
    virtual void PlaySound(Sound Bundle_Sounds::*sound, float pitch, float volume) {}
    // Stops every voice of a sound.
    virtual void StopSound(Sound Bundle_Sounds::*sound) {}

    // The application's two ambient loops.
    enum AmbientSound
    {
        kHiss,  // falling in water
        kThrob  // standing on a slow cell
    };
    // Raises an ambient loop's wanted volume to at least the volume for this update.
    virtual void WantAmbientVolume(AmbientSound sound, float volume) {}
};

// The web menu host and bridge.
class GameWebMenuLink
{
public:
    virtual ~GameWebMenuLink() = default;
    // A level started from the web menu is starting or running.
    virtual bool Playing() { return false; }
    // Pauses the world and shows the web menu's pause screen.
    virtual void Pause() {}
    // Shows the web menu's won screen.
    virtual void LevelWon(World& world) {}
    // The replay viewer reports a run it could not show (the page comes back with the text);
    // the settings dialog opened from the web menu was closed.
    virtual void WatchFailed(String const& text) {}
    virtual void ControlsDone() {}
};

// The physics test harness.
class GamePhysicsCheckLink
{
public:
    virtual ~GamePhysicsCheckLink() = default;
    // Action bits forced into every tick; 0 when no check runs.
    virtual uint32_t GlitchActions() { return 0; }
};

// The installed links, or the null ones.
GameReplayLink& GameReplay();
GameLevelsLink& GameLevels();
GameShellInputLink& GameShellInput();
GameShellMusicLink& GameShellMusic();
GameShellMenusLink& GameShellMenus();
GameShellScoresLink& GameShellScores();
GameEffectsLink& GameEffects();
GameWebMenuLink& GameWebMenu();
GamePhysicsCheckLink& GamePhysicsCheck();

// Installs a link (nullptr puts the null link back); the caller keeps ownership.
void InstallGameReplayLink(GameReplayLink* link);
void InstallGameLevelsLink(GameLevelsLink* link);
void InstallGameShellInputLink(GameShellInputLink* link);
void InstallGameShellMusicLink(GameShellMusicLink* link);
void InstallGameShellMenusLink(GameShellMenusLink* link);
void InstallGameShellScoresLink(GameShellScoresLink* link);
void InstallGameEffectsLink(GameEffectsLink* link);
void InstallGameWebMenuLink(GameWebMenuLink* link);
void InstallGamePhysicsCheckLink(GamePhysicsCheckLink* link);
