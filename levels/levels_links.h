// The level layer's links to the subsystems above it: what the game session asks of the
// application shell (the game type, the play mode) and of the recorder (the identity of a save
// within its recording). Each link's base class is the null link ("that subsystem is not
// there"); the higher subsystem installs its own once at start-up with the matching
// Install...Link call (a test installs a fake the same way and puts the null link back with
// nullptr when done).
//
// Main thread only, like the game session.
#pragma once

#include "engine/zarn_string.h"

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

// The installed links, or the null ones.
LevelsShellLink& LevelsShell();
LevelsReplayLink& LevelsReplay();

// Installs a link (nullptr puts the null link back); the caller keeps ownership.
void InstallLevelsShellLink(LevelsShellLink* link);
void InstallLevelsReplayLink(LevelsReplayLink* link);
