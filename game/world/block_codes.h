// Block codes of the cell words and the type ids of the game objects.
//
// A cell word keeps a 7-bit block code (bits 0-6): terrain, devices of the terrain and the start
// cells of objects. Every game object carries a type id 0-29 that names its class; the saves
// write it before the object's state, so the numbering never changes.
#pragma once

#include <cstdint>

// The cell word's fields.
namespace Cell
{
constexpr uint32_t kBlockCode = 0x7f;    // bits 0-6
constexpr uint32_t kTileIndex = 0xff80;  // bits 7-15
constexpr int kTileIndexShift = 7;
constexpr uint32_t kSurfaceBit = 0x10000;    // bit 16
constexpr uint32_t kColumnField = 0x7e0000;  // bits 17-22
// The column field of the top cell of a zoing column: bit 17 alone.
constexpr uint32_t kColumnTop = 0x20000;
constexpr uint32_t kPaintedBit = 0x800000;  // bit 23
}  // namespace Cell

// The block codes the world acts on by name.
enum BlockCode : int
{
    kBlockEmpty = 0,
    kBlockSolid = 1,
    kBlockGoo = 2,
    kBlockBrick = 3,
    kBlockRedGateTop = 14,
    kBlockRedGateBottom = 15,
    kBlockGreenGateTop = 16,
    kBlockGreenGateBottom = 17,
    kBlockBlueGateTop = 18,
    kBlockBlueGateBottom = 19,
    kBlockExplosive = 29,   // an explosion next to it sets it off
    kBlockExplosive2 = 30,  // likewise
    kBlockComputerDoor = 32,
    kBlockMusic1 = 33,
    kBlockMusic2 = 34,
    kBlockMusic3 = 35,
    kBlockBoss = 37,
    kBlockMeltable = 47,  // acid melts it; an explosion next to it starts a burner
    kBlockGunTarget = 48,
    kBlockVirusDoor = 49,
    kBlockGoldGateTop = 51,
    kBlockGoldGateBottom = 52,
    kBlockOneWayLeft = 54,   // passable while moving left
    kBlockOneWayRight = 55,  // passable while moving right
    kBlockCoinGate = 58,
    kBlockBeltRight = 59,
    kBlockBeltLeft = 60,
    kBlockZoing = 61,  // a zoing column (its top cell carries Cell::kColumnTop)
    kBlockWater = 63,  // open to every blocking query; things sink slowly through it
    kBlockSlow = 64,   // a slow cell: open sideways and from below, solid to stand on
    kBlockVelcro = 66,
    kBlockOpenToAllButCrates = 67,
    kBlockFloorSpikes = 68,    // solid except to vertical movement
    kBlockCeilingSpikes = 69,  // likewise
    kBlockEnergy = 73,
};

// The object type ids.
enum PlayerType : int
{
    kTypePlayer = 0,
    kTypeRobot = 1,
    kTypeLazor = 2,
    kTypeWumble = 3,
    kTypePickup = 4,
    kTypeComputron = 5,
    kTypeRedGuy = 6,
    kTypeBlueGuy = 7,
    kTypeDrip = 8,
    kTypeAcid = 9,
    kTypeBoss = 10,
    kTypeComputer = 11,
    kTypeRedBoss = 12,
    kTypeRedBaby = 13,
    kTypeTelematic = 14,
    kTypeTelematicSlot = 15,
    kTypeTelepad = 16,
    kTypeDripBoss = 17,
    kTypeAcidBurner = 18,
    kTypeGunTarget = 19,
    kTypeGreenguy = 20,
    kTypeBuzzoid = 21,
    kTypeCoin = 22,
    kTypeLever = 23,
    kTypeRadio = 24,
    kTypePhage = 25,
    kTypeMonsterEnergy = 26,
    kTypeEnergyBolt = 27,
    kTypeCrate = 28,
    kTypeCrateButton = 29,
    kTypeCount = 30
};

// Codes 54, 55, 59, 60, 61, 63 and 64 get the cell's surface bit when a level is set up.
bool HasSurfaceBit(int code);
