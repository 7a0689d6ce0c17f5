// The level layer's links, both ways.
//
// Upward: what the level layer asks of the subsystems above it, the application shell (the
// game type, the play mode) and the recorder (the identity of a save within its recording).
// Each of these links' base class is the null link ("that subsystem is not there"); the
// higher subsystem installs its own once at start-up with the matching Install...Link call (a
// test installs a fake the same way and puts the null link back with nullptr when done).
//
// Downward: the level layer's answers to the game's questions (GameLevelsLink,
// game/game_links.h): loading a level file into a world, and the operations that the level
// scripts and the game session add. The program installs it once at start-up with
// InstallLevelsLinks; tests that load levels through World::LoadLevel install it the same way.
//
// Main thread only.
#pragma once

#include "engine/zarn_string.h"
#include "game/game_links.h"

class World;

// The application shell.
class LevelsShellLink
{
public:
    virtual ~LevelsShellLink() = default;
    // The application's game type: the built-in level being played (0-10). Without a shell 0.
    virtual int GameType() { return 0; }
    // Sets the game type; the session never passes a negative value.
    virtual void SetGameType(int gameType) {}
    // The web menu is in use (it is off only in the hidden mode). Without a shell false.
    virtual bool WebMenuOn() { return false; }
    // A community level is being played. Without a shell false.
    virtual bool CommunityPlay() { return false; }
};

// The recorder hub.
class LevelsReplayLink
{
public:
    virtual ~LevelsReplayLink() = default;
    // The name of the recording of the current world and, in saveNumber, the number of this
    // save within it (1, 2, ...); an empty name and 0 when no recording of this world is open.
    virtual String SaveIdentity(int& saveNumber)
    {
        saveNumber = 0;
        return String();
    }
    // A save was written to the path.
    virtual void Saved(String const& path) {}
    // The identity read from a save, for the next LevelResumed.
    virtual void LoadedIdentity(String const& recordingName, int saveNumber) {}
    // The saved world has been loaded: a new recording segment continues the remembered one.
    virtual void LevelResumed(World& world) {}
};

// The installed upward links, or the null ones.
LevelsShellLink& LevelsShell();
LevelsReplayLink& LevelsReplay();

// Installs an upward link (nullptr puts the null link back); the caller keeps ownership.
void InstallLevelsShellLink(LevelsShellLink* link);
void InstallLevelsReplayLink(LevelsReplayLink* link);

class LevelsGameLink : public GameLevelsLink
{
public:
    // World::LoadZibbleLevel: the current form of a level file (world_reading.h).
    bool LoadZibbleLevel(World& world, String const& path) override;
    // The robot's respawn and a won level save the running game (game_session.h).
    void SaveRunningGame(World& world) override;
};

// The one link object of the level layer.
LevelsGameLink& LevelsLink();
// Installs LevelsLink() as the game's levels link.
void InstallLevelsLinks();
