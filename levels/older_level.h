// The older level form (".wumble"): a SaveGame container of version 1 for a built-in level, 16
// for any other, whose first child is the level's header and whose second is the world in the
// older save form (World::Sync, with each object's own Sync; physics-1 game saves use the same
// form). Read here into a new world; the content hash seeds the physics generator, so that
// recorded runs replay identically.
#pragma once

#include "engine/zarn_string.h"

class IOBuffer;
class World;

// Reads the older level held whole in data into the world just constructed: checks the version
// (1 when builtIn, else 16) and the container, seeds the physics generator with the content
// hash, reads the world (World::Sync) and makes its objects. Answers the refusal text, empty
// when the level was read; a refused world is left as the read left it (World::RefuseLevel
// tidies it).
String ReadOlderLevel(World& world, IOBuffer& data, bool builtIn);

// The content hash of an older file held in data (read from its start): the FNV-1a hash, masked
// to 30 bits, of the bytes after the version, the root chunk's own values, the root's child count
// and its first child; 0x011c9dc5 for data shorter than 13 bytes or with nothing after them.
// (level_loading.h's HashLevelContent answers for both forms.)
int HashOlderLevelContent(IOBuffer& data);
