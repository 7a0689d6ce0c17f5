// Writing the world message of a running world (see world_message.h).
#include "levels/world_message.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/devices/crate.h"
#include "game/items/wumble.h"
#include "game/monsters/phage.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/block_codes.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "levels/internal/entity_message.h"
#include "levels/internal/message_fields.h"
#include "levels/object_messages.h"
#include "levels/proto_wire.h"
#include "levels/robot_message.h"

using namespace msg;

namespace
{

std::string_view View(String const& s)
{
    return std::string_view(s.c(), static_cast<size_t>(s.Len()));
}

// A painted cell's paint value: its tile index + 1 (1 to 512).
uint32_t PaintValue(uint32_t word)
{
    return ((word >> Cell::kTileIndexShift) & 0x1ffu) + 1u;
}

void WriteGrid(ProtoWriter& parent, World& world)
{
    ProtoWriter g(parent, 6, true);
    int const width = world.gridWidth;
    int const height = world.gridHeight;
    g.UInt32(1, static_cast<uint32_t>(width));
    g.UInt32(2, static_cast<uint32_t>(height));
    size_t const n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (world.cells.size() != n) return;

    // The block codes and the paint are made straight into the message: a large level's grid
    // is millions of values, and buffers of their own would double what a save writes to
    // memory. The paint is a packed field of varints, one per cell: 0 for none, else the tile
    // index + 1 (at most 512, so one or two bytes each), counted first for the field's length.
    // The blocks are always written, also a grid of nothing but air: a reader refuses a grid
    // without them.
    char* blocks = g.BytesInPlace(3, n);
    size_t paintBytes = 0;
    bool anyPaint = false;
    for (size_t i = 0; i < n; i++)
    {
        uint32_t word = world.cells[i];
        blocks[i] = static_cast<char>(word & Cell::kBlockCode);
        uint32_t paint = word >= Cell::kPaintedBit ? PaintValue(word) : 0u;
        anyPaint = anyPaint || word >= Cell::kPaintedBit;
        paintBytes += paint < 0x80u ? 1 : 2;
    }
    if (anyPaint)
    {
        char* out = g.BytesInPlace(4, paintBytes);
        for (size_t i = 0; i < n; i++)
        {
            uint32_t word = world.cells[i];
            uint32_t paint = word >= Cell::kPaintedBit ? PaintValue(word) : 0u;
            if (paint >= 0x80u)
            {
                *out++ = static_cast<char>((paint & 0x7fu) | 0x80u);
                paint >>= 7;
            }
            *out++ = static_cast<char>(paint);
        }
    }
    bool anyMap = false;
    if (world.mapBytes.size() == n)
        for (uint8_t b : world.mapBytes)
            if (b != 0)
            {
                anyMap = true;
                break;
            }
    if (anyMap)
        g.Bytes(5, std::string_view(reinterpret_cast<char const*>(world.mapBytes.data()), n));

    bool anyMarker = false;
    if (world.markers.size() == n)
        for (uint8_t b : world.markers)
            if (b != 0)
            {
                anyMarker = true;
                break;
            }
    if (anyMarker)
        g.Bytes(9, std::string_view(reinterpret_cast<char const*>(world.markers.data()), n));

    if (int8_t const* tubes = world.TubeLayer())
    {
        bool anyTube = false;
        for (size_t i = 0; i < n && !anyTube; i++) anyTube = tubes[i] != 0;
        if (anyTube) g.Bytes(6, std::string_view(reinterpret_cast<char const*>(tubes), n));
    }

    // One crack per entry, also a crack at (0, 0) not yet hit again (written empty).
    for (int i = 0; i < world.crackedBricks.GetCount(); i++)
    {
        struct World::Crack const* crack = world.crackedBricks[i];
        ProtoWriter c(g, 7, true);
        PutGridPoint(c, 1, crack->cell);
        PutInt(c, 2, crack->hits);
    }

    if (world.switchIds.size() == n)
        for (size_t i = 0; i < n; i++)
        {
            uint8_t key = world.switchIds[i];
            if (key == 0) continue;
            ProtoWriter k(g, 8);
            PutGridPointAlways(k, 1,
                               IPoint(static_cast<int>(i % static_cast<size_t>(width)),
                                      static_cast<int>(i / static_cast<size_t>(width))));
            PutUInt(k, 2, key);
        }
}

void WriteGoal(ProtoWriter& parent, World& world, bool paused)
{
    auto* goal = static_cast<Wumble*>(world.goal);
    // Written even when every value is left out, so the goal never reads back as a placeholder.
    ProtoWriter w(parent, 8, true);
    PutPoint(w, 1, goal->position);
    PutBool(w, 2, goal->falling);
    PutFloat(w, 3, goal->fallSpeed);
    PutBool(w, 4, goal->needsPlacing);
    PutBool(w, 5, paused);
}

void WriteBelts(ProtoWriter& parent, int field, int key, float speed, float target, float phase)
{
    ProtoWriter b(parent, field);
    PutUInt(b, 1, static_cast<uint32_t>(key));
    b.Float(2, speed);
    b.Float(3, target);
    PutFloat(b, 4, phase);
}

}  // namespace

std::string WriteWorld(World& world, uint32_t seed, std::vector<std::string>* objectMessages)
{
    std::string out;
    // Room for the grid's layers and the objects, so that the message is not copied as it grows
    // (room that is never written costs no memory).
    size_t const cellCount = world.cells.size();
    out.reserve(5 * cellCount +
                256 *
                    static_cast<size_t>(world.objects.GetCount() + world.pausedObjects.GetCount()) +
                4096);
    ProtoWriter w(out);
    w.UInt32(1, 1);
    w.UInt32(2, static_cast<uint32_t>(world.physicsVersion));
    if (seed != 0) w.Fixed32(3, seed);
    WriteGrid(w, world);

    // The objects to write: the main list in order, then the paused list in order.
    std::vector<Player*> written;
    unsigned int mainWritten = 0;
    bool robotFound = false;
    unsigned int robotPlace = 0;
    bool goalFound = false;
    bool goalPaused = false;
    unsigned int goalPlace = 0;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        auto* p = static_cast<Player*>(world.objects[i]);
        if (!p) continue;
        if (p == world.robot && !robotFound)
        {
            robotFound = true;
            robotPlace = static_cast<unsigned int>(written.size());
        }
        if (p == world.goal && !goalFound)
        {
            goalFound = true;
            goalPlace = static_cast<unsigned int>(written.size());
        }
        if (Writes(&world, p)) written.push_back(p);
    }
    mainWritten = static_cast<unsigned int>(written.size());
    for (int i = 0; i < world.pausedObjects.GetCount(); i++)
    {
        Player* p = world.pausedObjects[i];
        if (!p) continue;
        if (p == world.goal && !goalFound)
        {
            goalFound = true;
            goalPaused = true;
            goalPlace = static_cast<unsigned int>(written.size()) - mainWritten;
        }
        if (Writes(&world, p)) written.push_back(p);
    }

    ObjectIndices indices;
    for (size_t i = 0; i < written.size(); i++)
        indices.index[written[i]] = static_cast<unsigned int>(i);
    for (Player* p : written)
    {
        if (p->typeId != kTypeTelematic) continue;
        auto* machine = static_cast<Telematic*>(p);
        IPoint cell = World::WorldToGrid(machine->position);
        for (int k = 0; k < machine->telepads.GetCount(); k++)
            if (machine->telepads[k]) indices.padMachineCell[machine->telepads[k]] = cell;
    }

    if (world.robot)
    {
        unsigned int pushed = 0;
        if (world.robot->pushedCrate)
        {
            auto found = indices.index.find(static_cast<Player const*>(world.robot->pushedCrate));
            if (found != indices.index.end()) pushed = found->second + 1;
        }
        WriteRobot(w, 7, world, world.robot, pushed);
    }
    if (world.goal && !static_cast<Wumble*>(world.goal)->placeholder)
        WriteGoal(w, world, goalPaused);

    std::string object;
    for (size_t i = 0; i < written.size(); i++)
    {
        object.clear();
        WriteObjectMessage(object, world, written[i], i >= mainWritten, indices);
        w.Bytes(9, object);
        if (objectMessages) objectMessages->push_back(object);
    }

    std::vector<uint32_t> phageOrder;
    for (int i = 0; i < world.monsters.phageList.GetCount(); i++)
    {
        auto found = indices.index.find(world.monsters.phageList[i]);
        if (found != indices.index.end()) phageOrder.push_back(found->second);
    }
    w.PackedUInt32(10, phageOrder);

    if (world.songs[0].Len() > 0 || world.songs[1].Len() > 0 || world.songs[2].Len() > 0)
        for (String const& song : world.songs) w.Bytes(12, View(song));
    PutUInt(w, 13, static_cast<uint32_t>(world.musicTrack));
    PutUInt(w, 14, static_cast<uint32_t>(world.respawnTrack));
    if (world.musicChangePending) PutUInt(w, 15, static_cast<uint32_t>(world.pendingTrack));
    PutInt(w, 16, world.musicHold);
    PutPoint(w, 17, world.respawnPoint);
    {
        // The world belts: always written (speed and target even when 0).
        ProtoWriter b(w, 18, true);
        b.Float(2, world.beltSpeed);
        b.Float(3, world.beltTargetSpeed);
        PutFloat(b, 4, world.beltPhase);
    }
    // One entry per queued explosion, also one at (0, 0) due now (written empty).
    for (int i = 0; i < world.exploders.GetCount(); i++)
    {
        ProtoWriter e(w, 20, true);
        PutGridPoint(e, 1, world.exploders[i]->cell);
        PutInt(e, 2, world.exploders[i]->countdown);
    }
    for (int i = 0; i < world.bossBlockQueue.Size(); i++)
        PutGridPointAlways(w, 21, world.bossBlockQueue[i]);
    PutInt(w, 22, world.bossBlockCountdown);
    PutInt(w, 23, world.coinCheckCountdown);
    PutInt(w, 24, world.redBossSerial);
    PutInt(w, 25, world.monsters.redChildren);
    for (int i = 0; i < world.computerDoorRegions.GetCount(); i++)
        PutGridRect(w, 26, *world.computerDoorRegions.GetPiece(i));
    for (int i = 0; i < world.virusDoorRegions.GetCount(); i++)
        PutGridRect(w, 27, *world.virusDoorRegions.GetPiece(i));
    PutBool(w, 28, world.goalLost);
    if (world.robot && (!robotFound || robotPlace > 0))
        PutUInt(w, 29, robotFound ? robotPlace : mainWritten);
    PutUInt(w, 30, goalPlace);
    PutGridPoint(w, 31, world.lastTouchedCell);

    for (World::Entity const& entity : world.entities) WriteEntity(w, 11, entity);
    for (World::KeyedBelts const& belts : world.keyedBelts)
        WriteBelts(w, 19, belts.key, belts.speed, belts.targetSpeed, belts.phase);
    for (World::KeyDue const& due : world.keysDue)
    {
        ProtoWriter k(w, 32);
        PutUInt(k, 1, due.key);
        PutInt(k, 2, due.countdown);
        PutGridPoint(k, 3, due.cell);
    }
    w.Close();
    return out;
}
