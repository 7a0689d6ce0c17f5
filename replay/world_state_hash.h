// WorldStateHash: the part of a world's state that both kinds of recording check.
//
// A binary recording's keyframes hold Rec3StateHash and a text recording's lines hold
// RecorderStateString; both take from here the hash of the physics generator's state and the
// sum of the objects' hashes, so the two checks cannot drift apart. The values are stored in
// recordings: nothing here may change what it computes.
#pragma once

#include <cstdint>

class World;

// How a float's bits enter the hash: as they are, or with every NaN as the one NaN 0x7fc00000
// (binary recordings, so that NaNs that differ only in sign or payload hash alike).
enum class StateFloatBits
{
    Raw,
    OneNaN
};

uint32_t StateBits(float f, StateFloatBits bits);

struct WorldStateHashes
{
    // FNV-1a words of the physics generator's j, k and 55 table words, continued from the hash
    // the caller gave.
    uint32_t random = 0;
    // The sum (wrapping) of each active and paused object's own FNV-1a of its type id and x and y.
    uint32_t objects = 0;
};

// The generator's hash continued from randomFrom, and the sum of world's objects.
WorldStateHashes WorldStateHash(World* world, uint32_t randomFrom, StateFloatBits bits);
