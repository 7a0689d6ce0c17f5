// The per-kind steps shared by the object message reader and writer (object_messages.cpp,
// object_kinds.cpp). The kinds and their numbers are the rows of game/object_kinds.h.
#pragma once

#include "levels/object_messages.h"

class Player;
class ProtoWriter;
class World;

// Sets every field the kind message of this kind carries to its empty value.
void ClearKind(int kind, Player* object);
// Writes the body of the object's kind message.
void WriteKindBody(ProtoWriter& w, int kind, World& world, Player* object,
                   ObjectIndices const& indices);
// The kind number an object is written with; 0 when it has none.
int KindOfObject(Player const* object);
