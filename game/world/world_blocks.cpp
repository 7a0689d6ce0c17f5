// The objects that block codes and type ids stand for. CreatePlayerByID makes an empty object of
// a type id (levels and saves are read through it) from its row of the object kinds
// (game/world/object_kinds.h); ObjectOfBlock turns a start cell of a level
// into its object and tells the caller whether the block stays and where the object goes in the
// main list.
#include "game/items/pickup.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/block_codes.h"
#include "game/world/object_kinds.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

// How the list flags of ObjectOfBlock change for a code.
enum class Front
{
    kKeep,  // as the caller set it
    kYes,
    kNo
};

// One row of the block table: codes first..last stand for an object of a type id.
struct BlockObject
{
    int first;
    int last;
    int typeId;
    int kindBase;  // a pickup's kind is code - kindBase
    bool keepBlock;
    Front addFirst;
    bool addLast;
    bool takesCell;     // the object's cell is the block's cell
    bool physics2Only;  // physics version 2 or more only
    bool clockwise;     // a Telematic's pad order
};

constexpr BlockObject kBlockObjects[] = {
    {4, 13, kTypePickup, 4, false, Front::kKeep, false, false, false, false},
    {20, 20, kTypeComputron, 0, false, Front::kYes, false, false, false, false},
    {21, 21, kTypeRedGuy, 0, false, Front::kNo, false, false, false, false},
    {22, 22, kTypeBlueGuy, 0, false, Front::kNo, false, false, false, false},
    {23, 23, kTypeDrip, 0, false, Front::kNo, false, false, false, false},
    {24, 24, kTypeBoss, 0, false, Front::kNo, false, false, false, false},
    {25, 28, kTypePickup, 15, false, Front::kKeep, false, false, false, false},
    {31, 31, kTypeComputer, 0, false, Front::kYes, false, false, false, false},
    {36, 36, kTypeRedBoss, 0, false, Front::kNo, false, false, false, false},
    {38, 38, kTypeTelematic, 0, true, Front::kNo, false, false, false, false},
    {39, 39, kTypeTelematicSlot, 0, true, Front::kNo, false, false, false, false},
    {40, 40, kTypeTelepad, 0, false, Front::kYes, true, false, false, false},
    {41, 41, kTypeDripBoss, 0, false, Front::kNo, false, false, false, false},
    {42, 42, kTypePickup, 28, false, Front::kKeep, false, false, false, false},
    {43, 43, kTypeTelematic, 0, true, Front::kNo, false, false, false, true},
    {44, 46, kTypePickup, 29, false, Front::kKeep, false, false, false, false},
    {48, 48, kTypeGunTarget, 0, true, Front::kKeep, false, false, false, false},
    {50, 50, kTypePickup, 32, false, Front::kKeep, false, false, false, false},
    {53, 53, kTypeGreenguy, 0, false, Front::kYes, false, false, false, false},
    {56, 56, kTypeBuzzoid, 0, false, Front::kNo, false, false, false, false},
    {57, 57, kTypeCoin, 0, false, Front::kNo, false, false, false, false},
    {62, 62, kTypeLever, 0, false, Front::kNo, false, false, false, false},
    {65, 65, kTypePickup, 46, false, Front::kKeep, false, false, false, false},
    {70, 70, kTypeRadio, 0, false, Front::kNo, false, true, false, false},
    {71, 71, kTypePhage, 0, false, Front::kNo, false, false, false, false},
    {72, 72, kTypePickup, 52, false, Front::kKeep, false, false, false, false},
    {73, 73, kTypeMonsterEnergy, 0, true, Front::kKeep, false, false, false, false},
    {100, 100, kTypeCrate, 0, false, Front::kNo, false, true, true, false},
    {101, 101, kTypeCrateButton, 0, false, Front::kNo, false, false, true, false},
    {102, 116, kTypePickup, 81, false, Front::kKeep, false, false, true, false},
};

BlockObject const* FindBlockObject(int code)
{
    for (BlockObject const& row : kBlockObjects)
        if (code >= row.first && code <= row.last) return &row;
    return nullptr;
}

}  // namespace

Player* World::CreatePlayerByID(int id)
{
    ObjectKind const* kind = KindOfTypeId(id);
    return kind ? kind->make() : nullptr;
}

Player* World::ObjectOfBlock(int code, int column, int row, bool& keepBlock, bool& addFirst,
                             bool& addLast)
{
    BlockObject const* entry = FindBlockObject(code);
    if (!entry) return nullptr;
    if (entry->physics2Only && physicsVersion < 2) return nullptr;
    if (entry->keepBlock) keepBlock = true;
    if (entry->addFirst == Front::kYes) addFirst = true;
    if (entry->addFirst == Front::kNo) addFirst = false;
    if (entry->addLast) addLast = true;
    if (entry->typeId == kTypeCoin) coinsTotal += 1;
    Player* object = CreatePlayerByID(entry->typeId);
    if (object && entry->takesCell) object->cell = IPoint(column, row);
    if (object && entry->typeId == kTypePickup)
        static_cast<Pickup*>(object)->SetKind(code - entry->kindBase);
    if (object && entry->clockwise) static_cast<Telematic*>(object)->clockwise = true;
    return object;
}
