// The level layer's links, both ways.
//
// Upward: what the level layer asks of the application shell (the game type, the play mode).
// The recorder's part in saves and resumes goes through the game's replay link
// (GameReplayLink in game/game_links.h), which the recorder installs anyway. The link's base
// class is the null link ("that subsystem is not there"); the
// higher subsystem installs its own once at start-up with the matching Install...Link call (a
// test installs a fake the same way and puts the null link back with nullptr when done).
//
// Downward: the level layer's answers to the game's questions (GameLevelsLink,
// game/game_links.h): the operations that the level scripts and the game session add. (Levels
// are loaded into a world by this layer, level_loading.h, not asked for by the game.) The
// program installs it once at start-up with InstallLevelsLinks; tests whose worlds run scripts
// or save install it the same way.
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

// The installed shell link, or the null one.
LevelsShellLink& LevelsShell();

// Installs the shell link (nullptr puts the null link back); the caller keeps ownership.
void InstallLevelsShellLink(LevelsShellLink* link);

class LevelsGameLink : public GameLevelsLink
{
public:
    // Level scripts (bodies in script_link.cpp): the tick's two script calls, forwarded to the
    // world's script operations (script_world.h).
    void RunScriptsDue(World& world) override;
    void ScriptsFor(World& world, int id) override;
    // The robot's respawn and a won level save the running game (game_session.h).
    void SaveRunningGame(World& world) override;
};

// The one link object of the level layer.
LevelsGameLink& LevelsLink();
// Installs LevelsLink() as the game's levels link.
void InstallLevelsLinks();
