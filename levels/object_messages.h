// Object messages: every game object of a saved world other than the robot and the goal item,
// one entry of the world message's repeated field 9.
//
// Outer fields (the Player state): 1 position (point), 2 hit points (always), 3 energy level
// (int8, sign-extended), 4 switch id 1-255, 5 paused (the object lives in the paused list),
// 6 off-window count, 7 cell (grid point), 8 collision rectangle (rect). Then exactly one kind
// field 20-47 whose number names the class and whose body holds that class's own fields (the
// kind message): 20 + (type id - 4) for type ids 4-27, and 44 Lazor, 45 a finished acid burner
// (empty body), 46 Crate, 47 CrateButton (the rows of game/world/object_kinds.h).
//
// Reading refuses with "an object of a kind this game doesn't know" (no kind field), "a key
// outside 1-255" (field 4) or "an object's fields are wrong" (a kind message's value out of
// range); malformed wire data throws ProtoError.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/zarn_point.h"

class Player;
class ProtoReader;
class ProtoWriter;
class Telepad;
class World;

// What reading one object message found out that needs the other objects; the world reader
// keeps one per object message.
struct ReadObject
{
    Player* object = nullptr;  // the new object, owned by the world reader
    bool paused = false;
    unsigned int dripIndex = 0;  // 1-based object index of an acid drop's Drip, 0 for none
    bool cellGiven = false;
    IPoint cell;
    bool machineCellGiven = false;  // a pad: the cell of the machine whose pad list holds it
    IPoint machineCell;
    bool machineCellDiffers = false;
};

// The object indices of the written objects, and for every pad in the pad list of a written
// teleporter machine the cell of that machine's position.
struct ObjectIndices
{
    std::unordered_map<Player const*, unsigned int> index;
    std::unordered_map<Player const*, IPoint> padMachineCell;
};

// True when the object gets an object message.
bool Writes(World* world, Player* object);

// Appends one object message (the bytes of a field-9 entry, without its key) to out; paused
// says the object came from the paused list.
void WriteObjectMessage(std::string& out, World& world, Player* object, bool paused,
                        ObjectIndices const& indices);

// Appends the kind field of the object to the object message being written.
void WriteKind(ProtoWriter& writer, World& world, Player* object, ObjectIndices const& indices);

// Reads one object message, creates the object (its kind's factory, game/world/object_kinds.h) and
// fills the record.
// On false the reason is stored in *error when error is not null; an object already created
// stays in the record. Malformed wire data throws ProtoError.
bool ReadObjectMessage(std::string_view message, ReadObject& record, World* world,
                       std::string* error);

// Reads one kind message into the object (kinds 25 and 32 also into the record); false only
// when a pickup kind or a crate belt code is out of range.
bool ReadKind(ProtoReader reader, int kind, Player* object, ReadObject& record);

// Whether a block-owning object (types 14, 15, 19, 26) stands on a block of its own; true for
// every type that owns no block.
bool IsItsBlock(int typeId, int blockCode);

// The kind number of a type id (0 for none) and the type id of a kind number (-1 for none).
int KindOfType(int typeId);
int TypeOfKind(int kind);
// The name of the class a kind number stands for ("AcidBurner (done)" for a finished burner);
// null for none.
char const* KindName(int kind);
