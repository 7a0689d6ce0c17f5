// The level layer's answers to the game's questions (GameLevelsLink, game/game_links.h):
// loading a level file into a world, and the operations that the level scripts and the game
// session add. The program installs it once at start-up with InstallLevelsLinks; tests that
// load levels through World::LoadLevel install it the same way.
#pragma once

#include "game/game_links.h"

class LevelsGameLink : public GameLevelsLink
{
public:
    // World::LoadZibbleLevel: the current form of a level file (world_reading.h).
    bool LoadZibbleLevel(World& world, String const& path) override;

    // Level scripts (bodies in script_link.cpp): the tick's two script calls, forwarded to the
    // world's script operations (script_world.h).
    void RunScriptsDue(World& world) override;
    void ScriptsFor(World& world, int id) override;
};

// The one link object of the level layer.
LevelsGameLink& LevelsLink();
// Installs LevelsLink() as the game's levels link.
void InstallLevelsLinks();
