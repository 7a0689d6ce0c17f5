// Loading a level file of either form into a world, the content hash that identifies a level
// file of either form, the upgrade of an older level (".wumble", a SaveGame container, see
// older_level.h) into the world message of the current form, and the check of a level's bytes.
#pragma once

#include <string>

#include "engine/zarn_string.h"

class World;

// Loads the level file at path into the world just constructed, and starts it: the current
// form (LoadZibbleLevel, world_reading.h), else the older form (ReadOlderLevel, older_level.h; a
// SaveGame of version 1 when builtIn, else 16). A file that neither form can read leaves the
// one-cell placeholder that shows why ("THIS LEVEL CAN'T BE PLAYED"). Then
// World::StartLoadedLevel: the robot settles, the view starts afresh, the music plays and the
// recorder hears of it (neither for a scratch world).
void LoadLevelInto(World& world, String path, bool builtIn);

// The 30-bit content hash of the level file at path (0 to 0x3fffffff). A level file of the
// current form hashes its world part (LevelContentHash, masked), 0 when it does not read; an
// older file hashes the bytes after its header chunk (HashOlderLevelContent, older_level.h),
// 0x011c9dc5 when it is shorter than 13 bytes or has nothing after it, or when the file is larger
// than any level (kLevelFileMaxBytes; it is then not read).
int HashLevelContent(String path);

// Loads the older level at path into a scratch world and writes that world's message into
// world. False with a message otherwise: "not a .wumble level" for a file under 5 bytes or a
// level file, "the level can't be read" when the level gives no playable world. The running
// game is left exactly as it was: gWorld, both random generators and the song players.
bool UpgradeWumbleWorld(String path, std::string& world, std::string* message);

// Whether bytes are a level of either form that the game can load and play: at most
// kLevelFileMaxBytes, and read into a scratch world without a refusal (an older-form file of
// version 1 is read as a built-in level, any other as version 16). False with the refusal text
// in reason otherwise. The running game is left as it was, as by UpgradeWumbleWorld.
bool CheckLevelBytes(std::string const& bytes, std::string* reason);
