// Game: the running game session. A CPU in the application's tree that owns the World of the
// level being played as its child, remembers which level file it plays and under which file
// name its progress is saved, starts and restarts the level, saves the running level and
// resumes a level from a save. One Game exists at a time, reached through gGame.
//
// Two save forms, chosen by the world's physics version: physics 2 and higher is saved as a
// level file ("VZDL", levels/level_file.h) whose parts are the world message and the session
// message (levels/session_message.h); physics 1 as a SaveGame container of version 5
// (engine/zarn_savegame.h) whose contents Game::Sync defines.
//
// Saves live under "sandbox://" with the names the callers choose (levels/save_names.h); every
// name goes through SafeSaveName, so no level name can move a save out of the sandbox folder.
// A save is written through a temporary file renamed into place; a write that fails is said on
// the console and not reported to the recorder as a save. A resume save that is refused (the
// readers refuse it, or the level path in it does not name a level of the game) is set aside
// under RefusedSaveName, never deleted, and the level starts afresh.
//
// Main thread only.
#pragma once

#include <string>

#include "app/zarn_cpuplus.h"
#include "engine/zarn_string.h"

struct LevelSession;
class SaveGame;
class World;

class Game : public CPUPlus
{
public:
    // Sized to the application's page; becomes gGame.
    Game();
    // Kills the current world (gWorld) when there is one; clears gGame when it is this Game.
    ~Game() override;

    void Initialize() override {}
    void Update() override {}
    // CPU::Kill, then Save when a world exists.
    void Kill() override;
    void DrawOverlay() override {}

    // Starts a new play of the level file at path: counts "Game.PlayCount" (saving the
    // settings), makes a World as this Game's child and loads the level into it.
    void StartLevel(String path);
    // Kills the current world and starts the level path again.
    void RestartLevel();
    // Writes the running level to "sandbox://" + save name, or removes that file once the
    // level is won. Nothing for an empty save name. True when the file was written or removed
    // as asked (also when nothing was asked); false when the write failed.
    bool Save();
    // Resumes from "sandbox://" + gTempSaveName into a new world. A refused save is set aside
    // and the level it belongs to (this Game's level path when set, else the one the save
    // names) starts afresh. True when the save was resumed.
    bool Load();
    // Writes or reads the version-5 game save contents (physics-1 saves).
    void Sync(SaveGame& save);

    // The level file being played ("data://%s.wumble" for a built-in level).
    String levelPath;
    // This session's save, relative to "sandbox://"; empty: never saved.
    String saveName;

private:
    // A world made for this Game: a new World added as its child.
    World* NewWorld();
    // The two save forms; false with the refusal message (and the level path the save names,
    // when it could be read) when the save is refused.
    bool LoadLevelFileSave(String const& path, LevelSession& session, std::string& message);
    bool LoadSaveGameSave(String const& path, LevelSession& session, std::string& message);
    // "Save refused: %s", the save set aside, the level started afresh when one is known.
    void RefuseSave(String const& name, std::string const& message, String const& savedLevel);
};

// The current Game, or null.
extern Game* gGame;
// The save name, relative to "sandbox://", that the next Game::Load resumes; set by the
// shell, the web menu, the replay tools and the physics harness.
extern String gTempSaveName;

// True when the file at path is a save of the level it names and that level file still has
// the same content. A save that does not match is deleted; a save whose level path does not
// name a level of the game (IsGameLevelPath) is set aside. Both answer false.
bool ResumeSaveExists(String path);

// The level layer's side of GameLevelsLink::SaveRunningGame: the robot's respawn at its
// checkpoint and a won level save the running game (gGame) through it.
void SaveRunningGame(World& world);
