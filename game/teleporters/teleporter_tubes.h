// Teleporter tubes: the tube bytes of a level and their reading back into hub systems.
//
// The world's tube layer holds one signed byte per cell (row-major, gridWidth x gridHeight):
//
//   0 no tube        1 cross (left, right, up, down)      2 left-right     3 up-down
//   4 right-down     5 left-down    6 left-up    7 right-up
//   8 T left-right-down   9 T left-right-up   10 T left-up-down   11 T right-up-down
//   64 marks a route end while a network builder runs (cleared before it returns)
//
// Any other value opens nowhere: a byte read from a level is range-checked before it is used as
// an index. FollowTubes floods from every hub along connected pieces and touching teleporter
// objects and tells, for each hub, slot and pad, which hub's system it belongs to and for each
// pad the side where its connection leaves it. The network builders (world_teleport_networks.cpp)
// and World::SwitchOffBrokenTeleporters (world_tubes.cpp) use it.
#pragma once

#include <cstdint>
#include <vector>

// Tube bytes with a meaning of their own.
namespace Tube
{
constexpr int kNone = 0;
constexpr int kCross = 1;
constexpr int kLastPiece = 11;
constexpr int kRouteEnd = 64;

// Opening bits.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kUp = 4;
constexpr int kDown = 8;

// The sides a tube byte opens to (bits above); 0 for a byte that is no piece.
int Openings(int byte);
// The tube byte a route cell's piece code becomes: 1-6 become 2, 3, 5, 4, 6, 7; any other 1.
int8_t ByteOfPiece(int piece);
}  // namespace Tube

// One teleporter object as the flood sees it.
struct TubeNode
{
    int x = 0;
    int y = 0;
    uint8_t kind = 0;  // 0 hub (Telematic), 1 slot (Telematic_Slot), 2 pad (Telepad)

    static constexpr uint8_t kHub = 0;
    static constexpr uint8_t kSlot = 1;
    static constexpr uint8_t kPad = 2;
};

// What FollowTubes found.
struct TubeJoins
{
    // Per node: the node index of the hub whose system it belongs to (a hub names itself);
    // -1 none; -2 clash.
    std::vector<int> hubOf;
    // Per node: for a pad with a hub the side its connection leaves it (0 down, 1 up, 2 right,
    // 3 left); otherwise -1.
    std::vector<int> padSide;
    // Some hub's flood reached another hub.
    bool clash = false;
};

// Floods the tubes of a width x height grid from every hub node. tubes is null (only touching
// nodes join) or points at width x height bytes. Nodes outside the grid are ignored. Overwrites
// both vectors of joins and its clash flag.
void FollowTubes(int width, int height, const char* tubes, const std::vector<TubeNode>& nodes,
                 TubeJoins& joins);
