// The entity submessage of the world message (field 11): a keyed music or script entity, or the
// raw bytes of an entity of a kind this program does not know.
//   1 key (uint32)   2 music: {1 song number}   3 script: {1 source text}
#pragma once

#include <string>
#include <string_view>

#include "game/world/world.h"

class ProtoWriter;

// Writes the entity as field `field`: its raw bytes unchanged when it has them, otherwise the
// message above (not at all when it would be empty).
void WriteEntity(ProtoWriter& w, int field, World::Entity const& entity);

// Reads one entity message; a script entity's source is compiled. Null on success, else the
// refusal text ("a key outside 1-255", "a song that isn't 1, 2 or 3"). Malformed wire data
// throws ProtoError.
char const* ReadEntity(std::string_view bytes, World::Entity& entity);
