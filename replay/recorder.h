// The recorder hub: the one set of entry points through which the play field reports to the
// recording subsystem. Each forwards to the recording writer (recording_writer.h) and, while a
// replay runs, to the replay verifier (replay.h). The hub also writes the game log's "Level: "
// lines, remembers the recording identity of a save being loaded, holds an optional bot that
// plays levels by program, builds the readable state line and names the key bound to each input.
//
// The game reaches the hub through GameReplayLink (game/game_links.h); ReplayGameLink below is
// that link, installed with InstallRecorder(). Calling order within one world update, which the
// replay relies on: WorldUpdateStart; the world advances its timer and mixes the physics
// generator; BeginTick; ReplayActions; Actions with the final mask; the tick (events); the tick
// counter + 1; EndTick.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/zarn_string.h"
#include "game/game_links.h"

class World;

// A program that plays levels: every tick's mask comes from it, and while it is installed with
// an on-win duty the writer records nothing unless VZD_RECORDINGS names a folder.
class RecorderBot
{
public:
    virtual ~RecorderBot() = default;
    virtual uint32_t Actions(World* world) = 0;
    // The bot's level was won.
    virtual void OnWin(World* world) {}
    // A bot that takes wins counts as active (recording off).
    virtual bool TakesWins() { return true; }
};

void RecorderLevelStarted(World* world, String path, bool oldVersion);
void RecorderLoadedIdentity(String recording, int save);
void RecorderLevelResumed(World* world);
void RecorderWorldUpdateStart(World* world);
void RecorderBeginTick(World* world);
bool RecorderReplayActions(World* world, uint32_t* mask);
void RecorderActions(World* world, uint32_t mask);
void RecorderEvent(World* world, char const* name);
void RecorderEndTick(World* world);
String RecorderSaveIdentity(int* number);
void RecorderSaved(String path);
void RecorderLevelEnded(World* world);

// Installs a bot (null removes it); the caller keeps ownership.
void RecorderSetBot(RecorderBot* bot);
bool RecorderBotActive();
// The state line "%.9g %.9g %.9g %08x %08x %d %d": zoom, robot x and y, the physics generator's
// hash, the sum of the objects' hashes, the counts of active and paused objects.
String RecorderStateString(World* world);
// The key code bound to input 0-11 (Left, Right, Up, Down, Jump, Shoot, Rocket, RocketUp,
// ZoomIn, ZoomOut, Map, Menu); -1 for any other number.
int RecorderInputKey(int input);
// Formats a line (printf rules, at most 1023 characters) into the game log.
void Log(char const* format, ...);

// The game's replay link: the world's, the robot's and the running game's reports go to the hub;
// replay state, replayed actions and the imposed camera width come from the replay.
class ReplayGameLink : public GameReplayLink
{
public:
    void WorldUpdateStart(World& world) override;
    void BeginTick(World& world) override;
    bool ReplayActions(World& world, uint32_t& mask) override;
    void Actions(World& world, uint32_t mask) override;
    void EndTick(World& world) override;
    void LevelEnded(World& world) override;
    bool ReplayActive() override;
    bool ReplayViewing() override;
    bool ReplayViewerHeld() override;
    String ReplayViewerPlayer() override;
    void ReplayBarDraw() override;
    bool ReplayBarTouchStart(int x, int y) override;
    bool ReplayBarTouchMove(int x, int y) override;
    bool ReplayBarTouchEnd(int x, int y) override;
    float ReplayCameraWidth() override;
    void RecorderEvent(World& world, char const* name) override;
    bool RestoredDripBossDirections(World& world, int save, String& letters) override;
    void RecorderLevelStarted(World& world, String const& path, bool builtIn) override;
    void LoadedIdentity(String const& recording, int save) override;
    void LevelResumed(World& world) override;
    String SaveIdentity(int& number) override;
    void Saved(String const& path) override;
};

// Installs the game's replay link (once, at start-up).
void InstallRecorder();
// Installs every link of the replay layer: the recorder and the shell's replay link.
void InstallReplayLinks();
