// Reading a world message into a world, and setting up the loaded grid (see world_reading.h).
//
// The read works in stages: scanning the top-level fields, the header checks, the grid, the
// robot and goal item, the objects with their checks, and building the world. Nothing is
// allocated from a size or count before it has been checked: the grid's sizes against their
// limits (the cell count in 64 bits), every layer against the cell count, and every list grows
// one entry per field actually present in the message.
#include "levels/world_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"
#include "engine/zarn_string_std.h"
#include "game/devices/crate.h"
#include "game/effects/bubbler.h"
#include "game/game_links.h"
#include "game/items/pickup.h"
#include "game/items/wumble.h"
#include "game/monsters/drip.h"
#include "game/monsters/monster_state.h"
#include "game/monsters/phage.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "levels/internal/entity_message.h"
#include "levels/internal/message_fields.h"
#include "levels/level_file.h"
#include "levels/object_messages.h"
#include "levels/proto_wire.h"
#include "levels/robot_message.h"

using namespace msg;

namespace
{

// A refusal that ends the read, with its text.
struct Refusal
{
    // Null when the text stands in ReadWorld's objectRefusal instead. Only the pointer is kept, so
    // a text given here must outlive the throw, as a string literal does.
    char const* text;
};

// Leaves whichever stage is running and goes straight to the catch in ReadWorld. The stages
// therefore return no result, and code after a check can rely on the value having passed it.
[[noreturn]] void Refuse(char const* text)
{
    throw Refusal{text};
}

// A key field of a keyed cell, keyed belt or key due: 1-255.
uint8_t ReadKey(ProtoReader& r)
{
    uint32_t v = r.UInt32();
    // The unsigned subtraction folds both limits into one test: 0 wraps to 4294967295 and is
    // refused, 1 to 255 become 0 to 254 and pass, 256 becomes 255 and is refused. Key 0 has to
    // stay out because it means "no key" in the cells' key layer.
    if (v - 1u >= 255u) Refuse("a key outside 1-255");
    return static_cast<uint8_t>(v);
}

// A packed run of varints located, not yet decoded: validated and counted while scanning, so
// that its values are decoded only once their count matches the grid.
struct PackedRun
{
    bool present = false;
    bool single = false;  // one varint not length-delimited
    // The count is 1 in this form, so BuildGrid accepts it for a grid of one cell only and can use
    // the value without decoding a run.
    uint32_t singleValue = 0;
    std::string_view bytes;  // the run
    size_t count = 0;
};

// Counts the varints of a packed run; a truncated or over-long varint is damaged data.
size_t CountVarints(std::string_view run)
{
    // The bytes 0x05 0x80 0x01 count as 2: 0x05 ends a varint by itself, while 0x80 has its top
    // bit set and goes on into 0x01.
    size_t count = 0;
    int length = 0;
    for (unsigned char c : run)
    {
        length++;
        if (length > 10) throw ProtoError();
        if ((c & 0x80) == 0)
        {
            count++;
            length = 0;
        }
    }
    // A length left over means that the last byte still announced another one. Refusing that here
    // is what lets NextVarint walk a run without knowing its end.
    if (length != 0) throw ProtoError();
    return count;
}

// Decodes the next varint of a validated run, keeping its low 32 bits.
uint32_t NextVarint(char const*& p)
{
    // One byte (every value below 128, as most of a grid's paint is) needs no loop.
    auto const first = static_cast<unsigned char>(*p);
    if (first < 0x80)
    {
        ++p;
        return first;
    }
    // Each byte adds seven bits, the lowest first: 0x80 0x04 gives 0 + (4 << 7) = 512, the highest
    // paint value. There is no end check, so a caller may ask for at most as many values as
    // CountVarints found.
    uint64_t v = 0;
    int shift = 0;
    while (true)
    {
        auto c = static_cast<unsigned char>(*p++);
        if (shift < 64) v |= static_cast<uint64_t>(c & 0x7f) << shift;
        if ((c & 0x80) == 0) break;
        shift += 7;
    }
    return static_cast<uint32_t>(v);
}

// Cracks wait as plain values until the grid has passed its size checks; BuildGrid then makes the
// heap records that the world's list points to.
struct CrackRecord
{
    IPoint cell;
    int hits = 0;
};

struct KeyedCell
{
    // A message that names no cell keeps (-1, -1), which BuildGrid refuses as outside the grid.
    // With (0, 0) as the default, the key would silently land on the first cell.
    IPoint cell = IPoint(-1, -1);
    uint8_t key = 0;
};

struct ExplosionRecord
{
    IPoint cell;
    int countdown = 0;
};

// Everything the stages read, with the read defaults.
struct Scan
{
    uint32_t format = 0;
    uint32_t physics = 0;
    uint32_t seed = 0;
    bool hasGrid = false;
    bool hasRobot = false;
    bool hasGoal = false;
    // This view and the others in the struct point into the message given to ReadWorld, and
    // nothing is copied. That string has to stay alive and unchanged until BuildWorld has
    // finished.
    std::string_view grid;
    std::string_view robot;
    std::string_view goal;
    std::vector<std::string_view> objects;
    std::vector<uint32_t> phageOrder;
    std::vector<World::Entity> entities;
    std::vector<std::string_view> songs;
    uint32_t song = 0;
    uint32_t checkpointSong = 0;
    uint32_t pendingSong = 0;
    int32_t songCooldown = 0;
    // Without a restart point in the message, BuildWorld uses the position the robot was read
    // with.
    bool restartGiven = false;
    ZarnPoint restart;
    float beltSpeed = 0.5f;
    // -999 marks a target that was not in the message. BuildWorld then takes the speed as the
    // target, and can do so only after the scan, since the two fields may come in either order.
    float beltTarget = -999.0f;
    float beltPhase = 0.0f;
    std::vector<World::KeyedBelts> keyedBelts;
    std::vector<ExplosionRecord> explosions;
    std::vector<IPoint> bossKills;
    int32_t bossBlockCountdown = 0;
    int32_t coinCountdown = 0;
    int32_t redBossSerial = 0;
    int32_t redChildren = 0;
    // One door rectangle of either kind sets this. SetUpLoadedGrid then makes no region pieces
    // from the door cells, and BuildWorld adds the stored rectangles of both kinds instead.
    bool regionsGiven = false;
    std::vector<ZarnRect> computerRects;
    std::vector<ZarnRect> virusRects;
    bool goalLost = false;
    // The number of objects of the main list that come before the robot. goalPlace counts the same
    // way, but in the paused list when the goal item is paused.
    uint32_t robotPlace = 0;
    uint32_t goalPlace = 0;
    IPoint lastTouched;
    std::vector<World::KeyDue> keysDue;
};

// Serves the world belts and the keyed belts; for the world belts a key field is passed over. Only
// fields present are set, so the caller has to fill in the defaults first.
void ReadBelts(ProtoReader b, World::KeyedBelts& belts, bool keyed)
{
    while (b.Next())
    {
        switch (b.Field())
        {
        case 1:
            if (keyed) belts.key = ReadKey(b);
            break;
        case 2: belts.speed = b.Float(); break;
        case 3: belts.targetSpeed = b.Float(); break;
        case 4: belts.phase = b.Float(); break;
        default: break;
        }
    }
}

// Stage 1: the top-level fields in message order.
void ScanTopLevel(std::string_view message, Scan& s)
{
    // Entities, keyed belts and keys due are checked during this scan, while ReadWorld looks at
    // the format and physics version after it. A message wrong in both ways is therefore refused
    // for its entity, belt or key.
    ProtoReader r(message);
    while (r.Next())
    {
        switch (r.Field())
        {
        case 1: s.format = r.UInt32(); break;
        case 2: s.physics = r.UInt32(); break;
        case 3: s.seed = r.Fixed32(); break;
        case 6:
            s.grid = r.Bytes();
            s.hasGrid = true;
            break;
        case 7:
            s.robot = r.Bytes();
            s.hasRobot = true;
            break;
        case 8:
            s.goal = r.Bytes();
            s.hasGoal = true;
            break;
        case 9: s.objects.push_back(r.Bytes()); break;
        case 10: GetUInts(r, s.phageOrder); break;
        case 11:
        {
            World::Entity entity;
            if (char const* refusal = ReadEntity(r.Bytes(), entity)) Refuse(refusal);
            s.entities.push_back(std::move(entity));
            break;
        }
        case 12: s.songs.push_back(r.Bytes()); break;
        case 13: s.song = r.UInt32(); break;
        case 14: s.checkpointSong = r.UInt32(); break;
        case 15: s.pendingSong = r.UInt32(); break;
        case 16: s.songCooldown = r.Int32(); break;
        case 17:
            s.restart = GetPoint(r);
            s.restartGiven = true;
            break;
        case 18:
        {
            // Starts from the defaults at each field 18, so a second one replaces the first as a
            // whole and no value of the earlier one is mixed in.
            World::KeyedBelts belts;
            belts.speed = 0.5f;
            belts.targetSpeed = -999.0f;
            belts.phase = 0.0f;
            ReadBelts(r.Message(), belts, false);
            s.beltSpeed = belts.speed;
            s.beltTarget = belts.targetSpeed;
            s.beltPhase = belts.phase;
            break;
        }
        case 19:
        {
            World::KeyedBelts belts;
            belts.key = 0;
            belts.speed = 0.5f;
            belts.targetSpeed = -999.0f;
            belts.phase = 0.0f;
            ReadBelts(r.Message(), belts, true);
            if (belts.key == 0) Refuse("keyed belts without a key");
            // Has to come before the speed check, which would refuse the -999 of a missing target.
            // The exact comparison works because the marker is assigned and not computed.
            if (belts.targetSpeed == -999.0f) belts.targetSpeed = belts.speed;
            // NaN speeds are refused too: they would pass no comparison.
            if (!(std::abs(belts.speed) <= 1.1f) || !(std::abs(belts.targetSpeed) <= 1.1f))
                Refuse("belts faster than 1.1");
            s.keyedBelts.push_back(belts);
            break;
        }
        case 20:
        {
            ExplosionRecord e;
            ProtoReader sub = r.Message();
            while (sub.Next())
            {
                if (sub.Field() == 1)
                    e.cell = GetGridPoint(sub);
                else if (sub.Field() == 2)
                    e.countdown = sub.Int32();
            }
            s.explosions.push_back(e);
            break;
        }
        case 21: s.bossKills.push_back(GetGridPoint(r)); break;
        case 22: s.bossBlockCountdown = r.Int32(); break;
        case 23: s.coinCountdown = r.Int32(); break;
        case 24: s.redBossSerial = r.Int32(); break;
        case 25: s.redChildren = r.Int32(); break;
        case 26:
            s.computerRects.push_back(GetRect(r, true));
            s.regionsGiven = true;
            break;
        case 27:
            s.virusRects.push_back(GetRect(r, true));
            s.regionsGiven = true;
            break;
        case 28: s.goalLost = r.Bool(); break;
        case 29: s.robotPlace = r.UInt32(); break;
        case 30: s.goalPlace = r.UInt32(); break;
        case 31: s.lastTouched = GetGridPoint(r); break;
        case 32:
        {
            World::KeyDue due;
            due.key = 0;
            due.countdown = 0;
            due.cell = IPoint(0, 0);
            ProtoReader sub = r.Message();
            while (sub.Next())
            {
                if (sub.Field() == 1)
                    due.key = ReadKey(sub);
                else if (sub.Field() == 2)
                    due.countdown = sub.Int32();
                else if (sub.Field() == 3)
                    due.cell = GetGridPoint(sub);
            }
            // ReadKey refuses a 0 in the message, so a key still 0 here was not given at all.
            if (due.key == 0) Refuse("a key due without a key");
            s.keysDue.push_back(due);
            break;
        }
        default: break;
        }
    }
}

// The grid message's fields.
struct GridScan
{
    uint32_t width = 0;
    uint32_t height = 0;
    // The flags tell a layer left out from one that is present but empty. A layer left out is
    // passed over, except for the blocks; one that is present must have exactly one entry per
    // cell, so an empty one is refused.
    bool hasBlocks = false, hasMap = false, hasTubes = false, hasMarkers = false, hasCrates = false;
    std::string_view blocks, map, tubes, markers, crates;
    PackedRun paint;
    std::vector<CrackRecord> cracks;
    std::vector<KeyedCell> keyed;
};

void ScanGrid(std::string_view grid, GridScan& g)
{
    ProtoReader r(grid);
    while (r.Next())
    {
        switch (r.Field())
        {
        case 1: g.width = r.UInt32(); break;
        case 2: g.height = r.UInt32(); break;
        case 3:
            g.blocks = r.Bytes();
            g.hasBlocks = true;
            break;
        case 4:
            // Cleared first, so that a second paint field replaces the first completely, also when
            // one is a packed run and the other a single varint.
            g.paint = PackedRun();
            g.paint.present = true;
            if (r.WireType() == 2)
            {
                g.paint.bytes = r.Bytes();
                g.paint.count = CountVarints(g.paint.bytes);
            }
            else
            {
                g.paint.single = true;
                g.paint.singleValue = r.UInt32();
                g.paint.count = 1;
            }
            break;
        case 5:
            g.map = r.Bytes();
            g.hasMap = true;
            break;
        case 6:
            g.tubes = r.Bytes();
            g.hasTubes = true;
            break;
        case 7:
        {
            CrackRecord c;
            ProtoReader sub = r.Message();
            while (sub.Next())
            {
                if (sub.Field() == 1)
                    c.cell = GetGridPoint(sub);
                else if (sub.Field() == 2)
                    c.hits = sub.Int32();
            }
            g.cracks.push_back(c);
            break;
        }
        case 8:
        {
            KeyedCell k;
            ProtoReader sub = r.Message();
            while (sub.Next())
            {
                if (sub.Field() == 1)
                    k.cell = GetGridPoint(sub);
                else if (sub.Field() == 2)
                    k.key = ReadKey(sub);
            }
            if (k.key == 0) Refuse("a keyed cell without a key");
            g.keyed.push_back(k);
            break;
        }
        case 9:
            g.markers = r.Bytes();
            g.hasMarkers = true;
            break;
        case 10:
            g.crates = r.Bytes();
            g.hasCrates = true;
            break;
        default: break;
        }
    }
}

// Stage 3: checks the grid's sizes and layers, then fills the world's grid.
void BuildGrid(World& world, Scan const& s, GridScan const& g, std::string const& message)
{
    // The sizes are widened before they are multiplied: in 32 bits, 65536 by 65536 would wrap to 0
    // cells and pass the limit.
    int64_t const width = g.width;
    int64_t const height = g.height;
    if (width < 1 || height < 1) Refuse("the grid's size is wrong");
    // Each side is tested before the product. Two sides near 4294967295 would overflow even the
    // 64-bit multiplication, which the earlier tests keep from being reached.
    if (width > kLevelMaxGridCells || height > kLevelMaxGridCells ||
        width * height > kLevelMaxGridCells)
        Refuse("the grid is too large");
    size_t const n = static_cast<size_t>(width * height);
    if (g.hasBlocks && g.blocks.size() != n) Refuse("the grid's blocks don't fit its size");
    if (g.paint.present && g.paint.count != n) Refuse("the grid's paint doesn't fit its size");
    if (g.hasMap && g.map.size() != n) Refuse("the grid's map doesn't fit its size");
    if (g.hasMarkers && g.markers.size() != n)
        Refuse("the grid's map of objects doesn't fit its size");
    if (g.hasTubes && g.tubes.size() != n) Refuse("the grid's tubes don't fit its size");
    if (g.hasCrates && g.crates.size() != n) Refuse("the grid's crates don't fit its size");
    // Looks at the world's physics version and not at the one in the scan, so ReadWorld must have
    // set it, with any override, before this call.
    if (g.hasCrates && world.physicsVersion <= 1)
        Refuse("crates in a level of the original physics");
    // Every grid stores its blocks, so a few bytes can never declare a large grid of nothing.
    if (!g.hasBlocks) Refuse("the grid's blocks are missing");

    // The size checks stand above this line because it makes the grid. The refusals further down,
    // for a paint tile or a keyed cell, can still leave the grid partly filled.
    world.InitializeGrid(static_cast<int>(width), static_cast<int>(height));
    // Layer by layer, each a plain pass over the cells.
    uint32_t* const cells = world.cells.data();
    auto const* blocks = reinterpret_cast<unsigned char const*>(g.blocks.data());
    // Writes the whole word of each cell, so this pass has to come before the paint, which adds
    // its bits to the word.
    for (size_t i = 0; i < n; i++) cells[i] = static_cast<uint32_t>(blocks[i]) & Cell::kBlockCode;
    if (g.paint.present)
    {
        char const* paint = g.paint.single ? nullptr : g.paint.bytes.data();
        for (size_t i = 0; i < n; i++)
        {
            uint32_t& word = cells[i];
            uint32_t p = paint ? NextVarint(paint) : g.paint.singleValue;
            // Undoes the writer's index + 1: paint 189 stores tile index 188 and sets the painted
            // bit, and 512 stores 511. A 0 leaves the cell unpainted, with no tile index and no
            // painted bit.
            if (p >= 1 && p <= 512)
                word = (word & 0x7fffu & ~Cell::kTileIndex) | ((p - 1) << Cell::kTileIndexShift) |
                       (word & 0x7f0000u) | Cell::kPaintedBit;
            else if (p != 0)
                Refuse("a paint tile this game doesn't have");
        }
    }
    if (g.hasMap) std::memcpy(world.mapBytes.data(), g.map.data(), n);
    if (g.hasMarkers)
    {
        auto const* markers = reinterpret_cast<unsigned char const*>(g.markers.data());
        for (size_t i = 0; i < n; i++)
        {
            uint8_t const m = markers[i];
            uint8_t const low = m & 0x7f;
            // The top bit is kept apart from the low seven, of which only the values 0 to 13 are
            // taken. 0x8d stays as it is, while 0x8e becomes 0x80.
            world.markers[i] = static_cast<uint8_t>((m & 0x80) | (low < 14 ? low : 0));
        }
    }
    if (!g.keyed.empty())
    {
        // The key layer is filled only when there is at least one keyed cell; SetUpLoadedGrid
        // takes an empty layer to mean key 0 everywhere. If a cell is named twice, its last key
        // stays.
        world.switchIds.assign(n, 0);
        for (KeyedCell const& k : g.keyed)
        {
            if (!world.IsInsideGrid(k.cell.x, k.cell.y)) Refuse("a keyed cell outside the grid");
            world.switchIds[world.CellIndex(k.cell.x, k.cell.y)] = k.key;
        }
    }
    world.tubes.clear();
    if (g.hasTubes)
        world.tubes.assign(reinterpret_cast<int8_t const*>(g.tubes.data()),
                           reinterpret_cast<int8_t const*>(g.tubes.data()) + n);
    for (CrackRecord const& c : g.cracks)
    {
        auto* record = new struct World::Crack;
        record->cell = c.cell;
        record->hits = c.hits;
        world.crackedBricks.Add(record);
    }
    // A message without a seed gets one from its own content, so the same bytes start with the
    // same physics numbers. The mask keeps 30 bits, which makes the seed non-negative as an int.
    // Seeding here replaces the generator's state, so the saved state of a session message can
    // only be restored after this.
    uint32_t seed = s.seed != 0 ? s.seed : LevelContentHash(message);
    seed &= 0x3fffffffu;
    gPhysicsRand.Seed(static_cast<int>(seed));
    world.levelSeed = static_cast<int>(seed);
}

// Stage 4: the robot and the goal item.
void BuildRobotAndGoal(World& world, Scan const& s, unsigned int& pushedCrate, bool& goalPaused)
{
    // The robot is put into the world before its fields are read, so that if the reading throws,
    // the clean-up in ReadWorld finds it there and deletes it.
    auto* robot = new Robot();
    world.robot = robot;
    ClearRobot(robot);
    int coins = 0;
    pushedCrate = 0;
    ReadRobot(ProtoReader(s.robot), robot, &coins, &pushedCrate);
    // A count of 0 or less is raised to 1, and on the next line a gravity factor of 0 becomes 1.
    if (robot->maxHearts <= 0) robot->maxHearts = 1;
    if (robot->gravityFactor == 0.0f) robot->gravityFactor = 1.0f;
    RebuildPowerupOrder(robot);
    // Has to be set before BuildWorld, which adds the coins still lying in the level to it for the
    // total.
    world.coinsTaken = coins;

    auto* goal = new Wumble();
    world.goal = goal;
    goalPaused = false;
    if (s.hasGoal)
    {
        // Cleared before the fields are read, so a goal message that leaves out field 4 means
        // false, whatever a new Wumble starts with.
        goal->needsPlacing = false;
        ProtoReader r(s.goal);
        while (r.Next())
        {
            switch (r.Field())
            {
            case 1: goal->position = GetPoint(r); break;
            case 2: goal->falling = r.Bool(); break;
            case 3: goal->fallSpeed = r.Float(); break;
            case 4: goal->needsPlacing = r.Bool(); break;
            case 5: goalPaused = r.Bool(); break;
            default: break;
            }
        }
    }
    else
    {
        // WriteWorld leaves out a goal marked as a placeholder, so a level without a goal item is
        // written and read back as one without.
        goal->placeholder = true;
        goal->position = ZarnPoint(-9999.0f, -9999.0f);
    }
}

// The objects a refused read has created.
void DeleteObjects(std::vector<ReadObject>& records)
{
    // Runs only for a refused read, before PlaceObjects has put the objects into a list of the
    // world, so these records hold the pointers to free. If an object failed to read, the records
    // after it must hold null, which delete ignores.
    for (ReadObject& record : records)
    {
        delete record.object;
        record.object = nullptr;
    }
}

// Stage 5, step 2 onwards: the checks of the objects read. The message of the last failing
// check counts; "" when all pass.
std::string CheckObjects(World& world, Scan const& s, std::vector<ReadObject> const& records,
                         unsigned int pushedCrate)
{
    std::string pending;
    // Also the limit for the references between objects, which are places in the records list.
    // Main and paused objects are counted together there, in message order.
    size_t const count = records.size();
    for (ReadObject const& record : records)
    {
        Player* o = record.object;
        int t = o->typeId;
        if (t == kTypeTelematic || t == kTypeTelematicSlot || t == kTypeGunTarget ||
            t == kTypeMonsterEnergy)
        {
            // The cell must stand in the record itself; the position is no substitute here, as it
            // is in CheckTeleporterCells. The block under the object is looked at only when the
            // cell and the position agree.
            if (!record.cellGiven || !(record.cell == World::WorldToGrid(o->position)))
                pending = "an object that owns a block isn't in its cell";
            else if (!IsItsBlock(t, world.GetGrid(record.cell.x, record.cell.y)))
                pending = "an object that owns a block isn't on it";
        }
        // The direction is derived from the block under the machine, and is true for block code 43
        // alone. It needs the grid already filled by BuildGrid.
        if (t == kTypeTelematic)
            static_cast<Telematic*>(o)->clockwise =
                world.GetGrid(record.cell.x, record.cell.y) == 43;
        // The drip must be there and be a Drip: the drop's owner is used as one.
        if (record.dripIndex > count ||
            (record.dripIndex > 0 && !dynamic_cast<Drip*>(records[record.dripIndex - 1].object)))
            pending = "an acid drop's drip isn't there";
        if (world.physicsVersion <= 1)
        {
            if (t == kTypeCrate) pending = "crates in a level of the original physics";
            if (t == kTypeCrateButton)
                pending = "a crate button in a level of the original physics";
            if (t == kTypePickup && static_cast<Pickup*>(o)->kind >= 21)
                pending = "a Physics 2 app (tracks, a cancel) in a level of the original physics";
        }
    }
    // The number is the crate's index + 1, as dripIndex is for a drip: 0 means none, and with 5
    // objects 1 to 5 name records 0 to 4. The limit is tested first, so the list isn't read past
    // its end.
    if (pushedCrate != 0 &&
        (pushedCrate > count || !dynamic_cast<Crate*>(records[pushedCrate - 1].object)))
        pending = "the robot pushes something that isn't a crate";
    // These are plain indices starting at 0, unlike the crate's number above, so an index equal to
    // count is already too high.
    for (uint32_t index : s.phageOrder)
        if (index >= count || !dynamic_cast<Phage*>(records[index].object))
            pending = "the phages' order is wrong";
    // Under physics version 1, teleporters sharing a cell are not refused, which is why
    // JoinTelepads allows for several machines in one cell.
    if (pending.empty() && world.physicsVersion >= 2)
        pending = CheckTeleporterCells(world, records.data(), records.data() + count,
                                       world.gridWidth, world.gridHeight);
    return pending;
}

// Stage 6, step 2: the main and paused lists.
void PlaceObjects(World& world, Scan const& s, std::vector<ReadObject> const& records,
                  bool goalPaused)
{
    std::vector<Player*> main;
    std::vector<Player*> paused;
    for (ReadObject const& record : records)
        (record.paused ? paused : main).push_back(record.object);
    // With the main objects A, B, C, robot place 1 and goal place 2, the list becomes A, robot, B,
    // goal, C. At equal places the robot goes before the goal item. A place past the end is
    // lowered to the list's length, so that neither can be left out.
    size_t const robotAt = std::min<size_t>(s.robotPlace, main.size());
    size_t const goalAt = std::min<size_t>(s.goalPlace, goalPaused ? paused.size() : main.size());
    // Runs one step past the last object, because the robot or the goal item may stand behind all
    // of them. The loop over the paused list does the same for the goal item.
    for (size_t i = 0; i <= main.size(); i++)
    {
        if (i == robotAt) world.objects.Add(world.robot);
        if (!goalPaused && i == goalAt) world.objects.Add(world.goal);
        if (i < main.size()) world.objects.AddNew(main[i]);  // each made by the read
    }
    for (size_t i = 0; i <= paused.size(); i++)
    {
        if (goalPaused && i == goalAt) world.pausedObjects.Add(world.goal);
        if (i < paused.size()) world.pausedObjects.Add(paused[i]);
    }
}

// Stage 6, step 14: joins the pads to the machines in the cells their records name.
void JoinTelepads(World& world, std::vector<ReadObject> const& records)
{
    std::unordered_map<uint64_t, std::vector<Telematic*>> machines;
    std::vector<Telematic*> order;
    // Packs a cell into one number, x in the high half and y in the low. The casts to 32 bits
    // first keep the sign bits of a negative y from spilling over x.
    auto key = [](IPoint c) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(c.x)) << 32) |
               static_cast<uint32_t>(c.y);
    };
    for (ReadObject const& record : records)
        if (record.object->typeId == kTypeTelematic)
        {
            auto* machine = static_cast<Telematic*>(record.object);
            machine->telepads = PointerList<Telepad*>();
            machines[key(World::WorldToGrid(machine->position))].push_back(machine);
            // The map has no dependable order, so the machines are also kept in message order for
            // the sorting at the end.
            order.push_back(machine);
        }
    for (ReadObject const& record : records)
    {
        if (record.object->typeId != kTypeTelepad || !record.machineCellGiven) continue;
        auto* pad = static_cast<Telepad*>(record.object);
        // Unless the record says that the two cells differ, the machine's cell is also the pad's
        // hub cell.
        if (!record.machineCellDiffers) pad->hubCell = record.machineCell;
        auto found = machines.find(key(record.machineCell));
        // A pad naming a cell without a machine is no reason for a refusal; it is just added to no
        // machine's list.
        if (found == machines.end()) continue;
        for (Telematic* machine : found->second) machine->telepads.Add(pad);
    }
    for (Telematic* machine : order) machine->SortTelepads();
    world.SwitchOffBrokenTeleporters();
}

// Stage 6: building the world (nothing is refused from here on).
void BuildWorld(World& world, Scan const& s, GridScan const& g, std::vector<ReadObject>& records,
                unsigned int pushedCrate, bool goalPaused)
{
    // The record numbers can be turned into pointers without further tests here, since
    // CheckObjects has refused any that is out of range or names something that isn't a Drip.
    for (ReadObject const& record : records)
        if (record.object->typeId == kTypeAcid)
            static_cast<Acid*>(record.object)->owner =
                record.dripIndex > 0 ? static_cast<Drip*>(records[record.dripIndex - 1].object)
                                     : nullptr;

    PlaceObjects(world, s, records, goalPaused);

    // The phages read are all taken off the list first and then listed again one by one, so the
    // list ends up in the order of the message. A phage that the order doesn't name stays
    // unlisted.
    for (ReadObject const& record : records)
        if (auto* phage = dynamic_cast<Phage*>(record.object)) phage->Unlist();
    for (uint32_t index : s.phageOrder) static_cast<Phage*>(records[index].object)->List();

    for (int i = 0; i < 3; i++)
    {
        // Songs missing from the message stay empty texts, and a fourth or later one is ignored.
        // The length is passed along because a view into the message has no closing zero.
        world.songs[i] = String("");
        if (static_cast<size_t>(i) < s.songs.size() && !s.songs[i].empty())
            world.songs[i].Concatenate(s.songs[i].data(), static_cast<int>(s.songs[i].size()));
    }

    // Song 0 counts as not given and becomes 1. This has to come first, since the checkpoint song
    // and the pending song fall back on it.
    world.musicTrack = s.song != 0 ? static_cast<int>(s.song) : 1;
    world.respawnTrack =
        s.checkpointSong != 0 ? static_cast<int>(s.checkpointSong) : world.musicTrack;
    world.musicChangePending = s.pendingSong != 0;
    world.pendingTrack = s.pendingSong != 0 ? static_cast<int>(s.pendingSong) : world.musicTrack;
    world.musicHold = s.songCooldown;
    world.resumed = true;

    world.respawnPoint = s.restartGiven ? s.restart : world.robot->position;

    world.beltSpeed = s.beltSpeed;
    // Without a target the belts aim at the speed they already have: a message giving only speed
    // 0.8 yields target 0.8.
    world.beltTargetSpeed = s.beltTarget == -999.0f ? s.beltSpeed : s.beltTarget;
    world.beltPhase = s.beltPhase;

    // Filled before SetUpLoadedGrid, which asks for belts for each keyed belt cell; the speeds and
    // phases from the message have to be there by then.
    world.keyedBelts = s.keyedBelts;
    world.entities = s.entities;
    world.keysDue = s.keysDue;
    for (ExplosionRecord const& e : s.explosions)
        world.exploders.Add(new World::Exploder{e.cell, e.countdown});
    world.bossBlockQueue.Reset();
    for (IPoint const& cell : s.bossKills) world.bossBlockQueue.Add(cell);
    world.bossBlockCountdown = s.bossBlockCountdown;
    world.coinCheckCountdown = s.coinCountdown;
    world.redBossSerial = s.redBossSerial;
    // The count of hatched RedGuys alive never goes below 0.
    world.monsters.redChildren = std::max(0, s.redChildren);
    world.goalLost = s.goalLost;
    world.lastTouchedCell = s.lastTouched;

    int coins = 0;
    for (ReadObject const& record : records)
        if (record.object->typeId == kTypeCoin) coins++;
    // Counts coins in the main and the paused list alike. With 3 coins taken and 7 still lying in
    // the level, the total is 10.
    world.coinsTotal = world.coinsTaken + coins;

    // Comes before the stored door rectangles are added below, because it empties both region
    // sets.
    SetUpLoadedGrid(world, s.regionsGiven);

    world.robot->pushedCrate =
        pushedCrate > 0 ? static_cast<Crate*>(records[pushedCrate - 1].object) : nullptr;

    // WriteGrid doesn't write this layer; crates of a running world are found among its objects.
    // The crates made here are in no record, so the robot's crate number can't refer to one of
    // them.
    if (g.hasCrates)
        for (int row = 0; row < world.gridHeight; row++)
            for (int col = 0; col < world.gridWidth; col++)
                if (g.crates[world.CellIndex(col, row)] != 0)
                    world.AddCrate(world.GridToWorld(col, row));

    if (s.regionsGiven)
    {
        for (ZarnRect const& r : s.computerRects)
            world.computerDoorRegions.AppendRect(r.x, r.y, r.w, r.h);
        for (ZarnRect const& r : s.virusRects)
            world.virusDoorRegions.AppendRect(r.x, r.y, r.w, r.h);
    }

    JoinTelepads(world, records);
}

}  // namespace

// Runs the stages in order and turns whatever refusal they throw into one text and a false result.
// After a refusal the world's physics version, its grid and the physics generator may already have
// changed, so the world is not what it was before the call. LoadZibbleLevel follows with
// RefuseLevel for that reason.
bool ReadWorld(World& world, std::string const& message, std::string* error)
{
    // Objects made while reading are built for this world (they remember gWorld).
    World* previous = gWorld;
    gWorld = &world;
    std::vector<ReadObject> records;
    bool robotMade = false;
    char const* refusal = nullptr;  // the refusal text, null while all is well
    // Declared outside the try block because refusal may point into it until the text has been
    // copied to error.
    std::string objectRefusal;
    try
    {
        Scan s;
        ScanTopLevel(message, s);

        if (s.format != 1) Refuse("a level format this game doesn't know");
        if (s.physics == 0) Refuse("a level without a physics version");
        if (s.physics >= 3) Refuse("a newer physics version than this game knows: update the game");
        if (!s.hasGrid) Refuse("the level has no grid");
        if (!s.hasRobot) Refuse("the level has no robot");
        // The message's own version has to pass the checks first, even when an override replaces
        // it. It is set before the grid is built, since the later checks on crates, apps and
        // teleporters go by the world's version.
        world.physicsVersion =
            gPhysicsVersionOverride != 0 ? gPhysicsVersionOverride : static_cast<int>(s.physics);

        GridScan g;
        ScanGrid(s.grid, g);
        BuildGrid(world, s, g, message);

        unsigned int pushedCrate = 0;
        bool goalPaused = false;
        // Set before the call and not after it, so that a robot made before a throw inside is
        // still deleted below.
        robotMade = true;
        BuildRobotAndGoal(world, s, pushedCrate, goalPaused);

        // One record per object message, at the same index. Drips, the pushed crate and the phage
        // order refer to objects by this position, so no record may be dropped or moved.
        records.resize(s.objects.size());
        for (size_t i = 0; i < s.objects.size(); i++)
            if (!ReadObjectMessage(s.objects[i], records[i], &world, &objectRefusal))
                throw Refusal{nullptr};
        std::string pending = CheckObjects(world, s, records, pushedCrate);
        if (!pending.empty())
        {
            objectRefusal = pending;
            throw Refusal{nullptr};
        }
        BuildWorld(world, s, g, records, pushedCrate, goalPaused);
    }
    catch (Refusal const& r)
    {
        refusal = r.text ? r.text : objectRefusal.c_str();
    }
    catch (ProtoError const&)
    {
        refusal = "the level is damaged";
    }
    if (refusal)
    {
        if (error) *error = refusal;
        // Nothing of a refused read is played: its objects go, and so do the robot and goal
        // item, which are in no list yet.
        DeleteObjects(records);
        if (robotMade)
        {
            delete world.robot;
            delete world.goal;
            world.robot = nullptr;
            world.goal = nullptr;
        }
    }
    // Reached after success and after a refusal alike, so the caller gets back the world that was
    // current before.
    gWorld = previous;
    return refusal == nullptr;
}

// Checks the records from first up to, but not including, end, and stops at the first failure; an
// empty text means that all passed. Machines, slots and pads count together, so a pad in a
// machine's cell is refused as well.
std::string CheckTeleporterCells(World& world, ReadObject const* first, ReadObject const* end,
                                 int width, int height)
{
    (void)world;
    // The cells taken so far: the few that teleporters stand on, not a table of every cell.
    std::unordered_set<size_t> taken;
    for (ReadObject const* record = first; record != end; ++record)
    {
        int t = record->object->typeId;
        if (t != kTypeTelematic && t != kTypeTelematicSlot && t != kTypeTelepad) continue;
        IPoint cell =
            record->cellGiven ? record->cell : World::WorldToGrid(record->object->position);
        // As unsigned numbers, negative coordinates become huge, -1 for instance 4294967295, so
        // one comparison per axis covers both edges. It also keeps the index below within the
        // grid.
        if (static_cast<unsigned>(cell.x) >= static_cast<unsigned>(width) ||
            static_cast<unsigned>(cell.y) >= static_cast<unsigned>(height))
            return "a teleporter outside the grid";
        // Cells are numbered row by row: (3, 2) in a grid 10 wide is 23.
        size_t index =
            static_cast<size_t>(cell.x) + static_cast<size_t>(cell.y) * static_cast<size_t>(width);
        if (!taken.insert(index).second) return "two teleporters in one cell";
    }
    return "";
}

namespace
{

// A goo bubbler at the bottom cell of a run of painted goo, when its paint is a bubbling one.
void AddBubbler(World& world, int col, int row, uint32_t word)
{
    int tile = static_cast<int>((word & Cell::kTileIndex) >> Cell::kTileIndexShift);
    // Tiles 188 to 234 give kind 0 and 235 to 281 kind 1. With another tile the goo gets no
    // bubbler.
    int kind = tile >= 188 && tile <= 234 ? 0 : (tile >= 235 && tile <= 281 ? 1 : -1);
    if (kind < 0) return;
    ZarnPoint p = world.GridToWorld(col, row);
    int top = row;
    // Looks down the column from row 1 and stops at the first goo cell. For goo in rows 3 to 6,
    // called with row 6, top becomes 3. If none is found, top stays at the bubbler's own row.
    for (int t = 1; t <= row; t++)
        if (world.GetGrid(col, t) == kBlockGoo)
        {
            top = t;
            break;
        }
    ZarnPoint t = world.GridToWorld(col, top);
    auto* bubbler = new Bubbler();
    bubbler->position = p;
    // Drawn from gRandom, so the sequence of the physics generator, seeded in BuildGrid, is not
    // moved on by the number of bubblers.
    bubbler->countdown = gRandom.Get(100);
    bubbler->gooKind = kind;
    // The corner is measured from the grid's origin, while position above is left in world
    // coordinates. The height grows with the distance from the top goo cell down to this one.
    bubbler->area = ZarnRect(t.x - world.gridOrigin.x, t.y - world.gridOrigin.y, 40.0f,
                             world.gridOrigin.y + p.y - t.y);
    PointerList<Object*>* bucket =
        world.GetSuperGrid(col / World::kSuperColumns, row / World::kSuperRows);
    // Without a bucket nothing would hold the new bubbler, so it is deleted at once.
    if (bucket)
        bucket->Add(bubbler);
    else
        delete bubbler;
}

}  // namespace

// Derives from block codes, keys and paint what is not stored as such: surface and column bits,
// door regions, boss and coin gate lists, keyed belts and bubblers. The cells and the key layer
// must be filled before. With regionsGiven both region sets are left empty for the caller to fill.
void SetUpLoadedGrid(World& world, bool regionsGiven)
{
    world.computerDoorRegions = RectComplex();
    world.virusDoorRegions = RectComplex();
    // The lists hold plain pointers, so the points are deleted before the list is replaced;
    // otherwise a second set-up of the same world would leak them.
    for (int i = 0; i < world.bossBlocks.GetCount(); i++) delete world.bossBlocks[i];
    world.bossBlocks = PointerList<IPoint*>();
    for (int i = 0; i < world.coinGates.GetCount(); i++) delete world.coinGates[i];
    world.coinGates = PointerList<IPoint*>();

    int const width = world.gridWidth;
    int const height = world.gridHeight;
    bool const keyedLayer = !world.switchIds.empty();
    auto keyOf = [&](size_t index) {
        return keyedLayer && index < world.switchIds.size() ? world.switchIds[index] : 0;
    };
    // The cells are visited column by column. What a cell does to its own word depends on no
    // other cell's work, so that is done in one pass in memory order; the cells whose work
    // depends on the order (region pieces, list entries, keyed belts made, bubblers drawing from
    // gRandom) are noted and then worked through column by column.
    // What each block code asks of the set-up; most cells hold none of these blocks and are
    // passed over by their code alone.
    enum : uint8_t
    {
        // The roles are single bits because a block can have several: a belt has surface and belt,
        // a zoing block surface and column.
        kRoleSurface = 1,
        kRoleColumn = 2,
        kRoleDoor = 4,
        kRoleBoss = 8,
        kRoleBelt = 16,
        kRoleGoo = 32,
        kRoleGate = 64
    };
    // Indexed by the block code, so the table has to cover every value the kBlockCode mask lets
    // through.
    static constexpr std::array<uint8_t, 128> kRoles = [] {
        std::array<uint8_t, 128> roles{};
        for (int c : {kBlockOneWayLeft, kBlockOneWayRight, kBlockBeltRight, kBlockBeltLeft,
                      kBlockZoing, kBlockWater, kBlockSlow})
            roles[static_cast<size_t>(c)] |= kRoleSurface;
        roles[kBlockZoing] |= kRoleColumn;
        roles[kBlockVirusDoor] |= kRoleDoor;
        roles[kBlockComputerDoor] |= kRoleDoor;
        roles[kBlockBoss] |= kRoleBoss;
        roles[kBlockBeltRight] |= kRoleBelt;
        roles[kBlockBeltLeft] |= kRoleBelt;
        roles[kBlockGoo] |= kRoleGoo;
        roles[kBlockCoinGate] |= kRoleGate;
        return roles;
    }();
    // With the column in the high half, a plain sort of the numbers gives column order and then
    // row order: column 2, row 5 comes before column 3, row 0.
    std::vector<uint64_t> ordered;  // column << 32 | row
    uint32_t* const cells = world.cells.data();
    for (int row = 0; row < height; row++)
    {
        uint32_t* const rowCells = cells + world.CellIndex(0, row);
        for (int col = 0; col < width; col++)
        {
            uint8_t const role = kRoles[rowCells[col] & Cell::kBlockCode];
            if (role == 0) continue;
            size_t const index = world.CellIndex(col, row);
            uint32_t& word = rowCells[col];
            // The key matters only to doors, boss blocks and belts, so the lookup is skipped for
            // the other roles.
            int const k = (role & (kRoleDoor | kRoleBoss | kRoleBelt)) ? keyOf(index) : 0;
            // A door without a key becomes a region piece and a boss block without one a list
            // entry; nothing else happens to their words.
            bool const held =
                ((role & kRoleDoor) && !regionsGiven && k == 0) || ((role & kRoleBoss) && k == 0);
            bool const note = held || ((role & kRoleBelt) && k != 0) ||
                              ((role & kRoleGoo) && word >= Cell::kPaintedBit) ||
                              (role & kRoleGate);
            if (note)
                ordered.push_back((static_cast<uint64_t>(col) << 32) | static_cast<uint32_t>(row));
            if (held) continue;
            if (role & kRoleSurface) word |= Cell::kSurfaceBit;
            if (role & kRoleColumn)
            {
                // A zoing block is the top of its column when the cell above is no zoing block. In
                // row 0 there is no cell above, and it counts as the top only from physics version
                // 2 on. Just the neighbour's block code is read, which this pass leaves unchanged.
                bool top = row > 0 ? world.GetGrid(col, row - 1) != kBlockZoing
                                   : world.physicsVersion >= 2;
                if (top) word = (word & ~Cell::kColumnField) | Cell::kColumnTop;
            }
        }
    }
    std::sort(ordered.begin(), ordered.end());
    for (uint64_t at : ordered)
    {
        int const col = static_cast<int>(at >> 32);
        int const row = static_cast<int>(at & 0xffffffffu);
        size_t const index = world.CellIndex(col, row);
        uint32_t const word = world.cells[index];
        int const c = static_cast<int>(word & Cell::kBlockCode);
        int const k = keyOf(index);
        // The list holds only the cell and not why it was noted, so the tests of the first pass
        // are made again here.
        if (!regionsGiven && k == 0 && (c == kBlockVirusDoor || c == kBlockComputerDoor))
        {
            (c == kBlockVirusDoor ? world.virusDoorRegions : world.computerDoorRegions)
                .Add(static_cast<float>(col), static_cast<float>(row), 1.0f, 1.0f);
            continue;
        }
        if (c == kBlockBoss && k == 0)
        {
            world.bossBlocks.Add(new IPoint(col, row));
            continue;
        }
        if ((c == kBlockBeltRight || c == kBlockBeltLeft) && k != 0) world.BeltsFor(k, true);
        // One bubbler per run of goo, at its lowest cell: goo in rows 3 to 6 gets one at row 6, if
        // that cell is painted.
        if (c == kBlockGoo && world.GetGrid(col, row + 1) != kBlockGoo && word >= Cell::kPaintedBit)
            AddBubbler(world, col, row, word);
        if (c == kBlockCoinGate) world.coinGates.Add(new IPoint(col, row));
    }
    if (!regionsGiven)
    {
        // The pieces added above are one cell each. Stored rectangles don't pass through here;
        // BuildWorld appends them as they were read.
        world.computerDoorRegions.Consolidate();
        world.virusDoorRegions.Consolidate();
    }
}

bool LoadZibbleLevel(World& world, String const& path)
{
    // A file larger than any level of either form is refused by its size, unread.
    if (GetFileSize(path) > static_cast<long long>(kLevelFileMaxBytes))
    {
        GameShellMusic().UnloadLevelSongs();
        world.RefuseLevel(String("the file is too large"));
        // True means that the file has been dealt with, not that the level can be played: the
        // world now shows the refusal.
        return true;
    }
    IOBuffer data;
    data.SetFileSource(path.c());
    return LoadZibbleLevel(world, data);
}

bool LoadZibbleLevel(World& world, IOBuffer const& data)
{
    // False means that the data isn't a level file of this form. The songs and the world are
    // untouched at this point, so the caller is free to try something else with them.
    if (!IsLevelFile(data.GetData(), data.GetLength())) return false;

    GameShellMusic().UnloadLevelSongs();
    LevelFileParts parts;
    std::string message;
    // The world is read only when the file was split into its parts without an error. Both steps
    // put their refusal into the same message, which is shown below.
    bool ok = ReadLevelFile(std::string_view(data.GetData(), static_cast<size_t>(data.GetLength())),
                            parts, &message) &&
              ReadWorld(world, parts.world, &message);
    if (ok)
    {
        // Starts the camera on the robot. A camera saved in a session message has to be restored
        // after this, or it would be overwritten.
        world.camera = world.robot->position;
        return true;
    }

    // The playable placeholder: one cell, a robot and a goal item that can never be reached,
    // showing why the level can't be played (the same as for an older level).
    world.RefuseLevel(FromStdString(message));
    return true;
}
