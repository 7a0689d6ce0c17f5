// The cell rules that objects move against, and the rectangle queries that test an object's box
// against the nine cells around its centre and against the live crates. A query whose blocking
// cell is goo raises the world's touchedGoo flag, which is how objects learn that they touched
// goo. The crate lookups and the breaking of crates live here too.
#include <array>
#include <climits>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/devices/crate.h"
#include "game/effects/anim_effect.h"
#include "game/effects/terrain_effects.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"

namespace
{

// Codes open to every query but the crates' (the goo flag aside).
constexpr bool OpenToAll(int code)
{
    switch (code)
    {
    case kBlockEmpty:
    case kBlockMusic1:
    case kBlockMusic2:
    case kBlockMusic3:
    case kBlockWater:
    case kBlockOpenToAllButCrates:
    case kBlockEnergy: return true;
    default: return false;
    }
}

// The cell rules: kAny (IsBlocked) for a move without a direction, kDir (IsBlockedDir) across,
// where one-way walls let one direction through, kY (IsBlockedY) up or down.
enum class Rule
{
    kAny,
    kDir,
    kY
};

// Whether a cell inside the grid with this block code blocks under the rule (d: the move's
// direction along x for kDir, along y for kY; goo blocks when gooSolid).
constexpr bool Blocks(Rule rule, int code, float d, bool gooSolid)
{
    if (code == kBlockGoo) return gooSolid;
    if (OpenToAll(code)) return false;
    switch (rule)
    {
    case Rule::kAny:
        return code != kBlockOneWayLeft && code != kBlockOneWayRight && code != kBlockSlow;
    case Rule::kDir:
        if (code == kBlockSlow) return false;
        if (code == kBlockOneWayLeft) return !(d < 0.0f);
        if (code == kBlockOneWayRight) return !(d > 0.0f);
        return true;
    case Rule::kY:
        switch (code)
        {
        case kBlockOneWayLeft:
        case kBlockOneWayRight:
        case kBlockSlow:
        case kBlockFloorSpikes:
        case kBlockCeilingSpikes: return false;
        default: return true;
        }
    }
    return false;
}

// The block codes that block under one rule, direction and goo setting, one bit per code.
struct BlockingCodes
{
    uint64_t bits[2] = {};

    constexpr bool Has(int code) const { return ((bits[code >> 6] >> (code & 63)) & 1u) != 0; }
};

// Blocks as a table for the rectangle queries, which test up to nine cells under one rule:
// [rule][direction class (DirectionClass)][gooSolid]. Blocks reads the direction only by its
// sign, so one direction of each class stands for all of it.
constexpr auto kBlocking = [] {
    std::array<std::array<std::array<BlockingCodes, 2>, 3>, 3> table{};
    constexpr float kDirections[3] = {-1.0f, 0.0f, 1.0f};
    for (int rule = 0; rule < 3; rule++)
        for (int direction = 0; direction < 3; direction++)
            for (int goo = 0; goo < 2; goo++)
                for (int code = 0; code <= static_cast<int>(Cell::kBlockCode); code++)
                    if (Blocks(static_cast<Rule>(rule), code, kDirections[direction], goo == 1))
                        table[rule][direction][goo].bits[code >> 6] |= uint64_t{1} << (code & 63);
    return table;
}();

// 0 for a direction below zero, 2 above zero, 1 for zero and NaN.
constexpr int DirectionClass(float d)
{
    return 1 + (d > 0.0f ? 1 : 0) - (d < 0.0f ? 1 : 0);
}

}  // namespace

bool World::IsBlocked(int col, int row, bool gooSolid) const
{
    return IsInsideGrid(col, row) && Blocks(Rule::kAny, GetGrid(col, row), 0.0f, gooSolid);
}

bool World::IsBlockedDir(int col, int row, float dx, bool gooSolid) const
{
    return IsInsideGrid(col, row) && Blocks(Rule::kDir, GetGrid(col, row), dx, gooSolid);
}

bool World::IsBlockedGround(int col, int row, bool gooSolid) const
{
    if (!IsInsideGrid(col, row)) return false;
    int code = GetGrid(col, row);
    if (code == kBlockGoo) return gooSolid;
    return !OpenToAll(code);
}

bool World::IsBlockedY(int col, int row, float dy, bool gooSolid) const
{
    return IsInsideGrid(col, row) && Blocks(Rule::kY, GetGrid(col, row), dy, gooSolid);
}

bool World::IsBlockedOneWayWall(int col, int row, float dx) const
{
    int code = GetGrid(col, row);
    if (code == kBlockOneWayLeft) return !(dx < 0.0f);
    if (code == kBlockOneWayRight) return !(dx > 0.0f);
    return false;
}

bool World::CrateSolid(int col, int row, float dx) const
{
    if (!IsInsideGrid(col, row)) return false;
    int code = GetGrid(col, row);
    switch (code)
    {
    case kBlockEmpty:
    case kBlockGoo:
    case kBlockWater:
    case kBlockSlow: return false;
    case kBlockOneWayLeft: return dx > 0.0f;
    case kBlockOneWayRight: return dx < 0.0f;
    default: return true;
    }
}

bool World::CrateCanEnter(int col, int row, float dx) const
{
    if (!IsInsideGrid(col, row)) return true;
    int code = GetGrid(col, row);
    switch (code)
    {
    case kBlockEmpty:
    case kBlockWater:
    case kBlockSlow: return true;
    case kBlockOneWayLeft: return dx <= 0.0f;
    case kBlockOneWayRight: return dx >= 0.0f;
    default: return false;
    }
}

World::KeyedBelts* World::BeltTickAt(int col, int row, float& phase)
{
    phase = beltPhase;
    int id = SwitchIdAt(col, row);
    if (id == 0) return nullptr;
    for (KeyedBelts& belts : keyedBelts)
    {
        if (belts.key != static_cast<uint8_t>(id)) continue;
        phase = belts.phase;
        return &belts;
    }
    return nullptr;
}

namespace
{

// A crate occupies the 40 x 40 square centred on its position.
ZarnRect CrateSquare(Crate const& crate)
{
    return ZarnRect(crate.position.x - 20.0f, crate.position.y - 20.0f, 40.0f, 40.0f);
}

bool IsLive(Crate const* crate)
{
    return crate && !crate->IsKilled();
}

}  // namespace

Crate* World::CrateIn(ZarnRect rect, Crate* except)
{
    for (Crate* crate : crates)
        if (crate != except && IsLive(crate) && CrateSquare(*crate).Intersects(rect)) return crate;
    return nullptr;
}

bool World::CrateAt(ZarnPoint p)
{
    for (Crate* crate : crates)
        if (IsLive(crate) && CrateSquare(*crate).ContainsPoint(p)) return true;
    return false;
}

void World::BreakCrate(Crate* crate)
{
    ZarnPoint p = crate->position;
    crate->Kill();
    GameEffects().PlaySound(&Bundle_Sounds::mSndCrumble, 1.0f, 1.0f);
    TerrainEffects::CratePuff(*this, p);
    TerrainEffects::Debris(*this, p, true, 0.8f, 0.55f, 0.3f);
}

void World::BreakCrateIn(ZarnRect rect)
{
    for (size_t i = 0; i < crates.size(); i++)
    {
        Crate* crate = crates[i];
        if (IsLive(crate) && CrateSquare(*crate).Intersects(rect)) BreakCrate(crate);
    }
}

namespace
{

// The longest grid side (in cells) for which every cell edge inside the grid, a multiple of 40
// below 2^27, is an exact float, and so is the product of the centre's float by 40.
constexpr int kExactSide = 1 << 21;
constexpr float kEdge = static_cast<float>(World::kCellSize);

// Which of the three columns (or rows) around the centre's lie inside the grid and overlap the
// rect, as bits 0-2 (bit k for centre - 1 + k): the per-axis halves of ZarnRect::Intersects
// against GridToWorldRect, so that a cell meets the rect exactly when its column and its row do.
// (The x test ends with !(cell >= end) and the y test with cell < end, as Intersects does; they
// differ only for NaN.) The tests are combined without branches: where a box lies against the
// cells changes from object to object, so branches on it would be mispredicted often.
template <bool isY>
inline unsigned AxisMeets(int centre, int cells, float start, float size)
{
    // A far-away centre is INT_MIN, outside every grid.
    if (centre == INT_MIN) return 0;
    float end = start + size;
#if defined(__SSE2__)
    // The three tests side by side. A centre other than INT_MIN comes from a finite start and
    // size, so end is finite too and each !(a >= b) above is a < b. On a grid no longer than
    // kExactSide the edges of the columns inside it come out exact, and those of the columns
    // outside it still lie below 0 or at or past the grid's end (rounding keeps the order), so
    // the float tests tell inside from outside as well: a column is inside and before the end
    // when its edge is at least 0 and below both the end and the grid's end.
    if (static_cast<unsigned>(cells) <= static_cast<unsigned>(kExactSide))
    {
        __m128 const cell = _mm_add_ps(_mm_set1_ps(static_cast<float>(centre) * kEdge),
                                       _mm_setr_ps(-kEdge, 0.0f, kEdge, 0.0f));
        float const gridEnd = static_cast<float>(cells) * kEdge;
        __m128 const inside = _mm_cmple_ps(_mm_setzero_ps(), cell);
        __m128 const before =
            _mm_cmplt_ps(_mm_set1_ps(start), _mm_add_ps(cell, _mm_set1_ps(kEdge)));
        __m128 const after = _mm_cmplt_ps(cell, _mm_set1_ps(gridEnd < end ? gridEnd : end));
        __m128 const meets = _mm_and_ps(_mm_and_ps(before, after), inside);
        return static_cast<unsigned>(_mm_movemask_ps(meets)) & 7u;
    }
#endif
    auto meets = [&](int k) {
        int64_t index = static_cast<int64_t>(centre) + k - 1;
        bool inside = static_cast<uint64_t>(index) < static_cast<uint64_t>(cells);
        float cell = static_cast<float>(index * World::kCellSize);
        bool before = !(start >= cell + static_cast<float>(World::kCellSize));
        bool after = isY ? cell < end : !(cell >= end);
        return static_cast<unsigned>(inside & before & after) << k;
    };
    return meets(0) | meets(1) | meets(2);
}

// The order the queries test the nine cells around a box's centre in: the centre, then the
// neighbours row by row. Bit i of a query's cell set is the i-th cell of this order.
constexpr IPoint kQueryOrder[9] = {IPoint(0, 0),  IPoint(-1, -1), IPoint(0, -1),
                                   IPoint(1, -1), IPoint(-1, 0),  IPoint(1, 0),
                                   IPoint(-1, 1), IPoint(0, 1),   IPoint(1, 1)};

// The cells a rect meets, as a set of bits in query order, from the meeting columns and rows.
constexpr unsigned QueryCellsOf(unsigned cols, unsigned rows)
{
    // Row-major first (bit 3 x row + col): the column bits copied to each meeting row.
    unsigned spread = (rows & 1u) | ((rows & 2u) << 2) | ((rows & 4u) << 4);
    unsigned grid = cols * spread;
    // Then the centre (bit 4) to the front, the cells before it one place up.
    return ((grid >> 4) & 1u) | ((grid & 0xfu) << 1) | (grid & 0x1e0u);
}

// QueryCellsOf for every pair of three-bit column and row sets, looked up by cols + 8 x rows.
constexpr auto kQueryCells = [] {
    std::array<uint16_t, 64> table{};
    for (unsigned rows = 0; rows < 8; rows++)
        for (unsigned cols = 0; cols < 8; cols++)
            table[cols + 8 * rows] = static_cast<uint16_t>(QueryCellsOf(cols, rows));
    return table;
}();
static_assert(kQueryCells[7 + 8 * 7] == 0x1ff && kQueryCells[2 + 8 * 2] == 1);

inline unsigned QueryCells(unsigned cols, unsigned rows)
{
    return kQueryCells[cols + 8 * rows];
}

// The cells a box meets among the nine around its centre (QueryCells), with the index its centre
// cell has or would have (unsigned arithmetic: a centre just outside the grid wraps, and each
// meeting cell's index, which lies inside the grid, comes out exact). Found afresh for every
// query: moving objects ask about a new box each time, so keeping the last answer cost more in
// its checks than it saved.
struct BoxCells
{
    size_t base;
    unsigned set;
};

inline BoxCells FindCells(World const& world, float x, float y, float w, float h)
{
    IPoint const centre = World::WorldToGrid(x + w * 0.5f, y + h * 0.5f);
    unsigned const set = QueryCells(AxisMeets<false>(centre.x, world.gridWidth, x, w),
                                    AxisMeets<true>(centre.y, world.gridHeight, y, h));
    size_t const base = static_cast<size_t>(centre.x) +
                        static_cast<size_t>(centre.y) * static_cast<size_t>(world.gridWidth);
    return {base, set};
}

// The rectangle query under one cell rule: the cells the rect overlaps among the nine around its
// centre, in query order (kQueryOrder), then the live crates. A cell counts when its rule blocks;
// goo that blocks marks the world's touchedGoo, except goo above the centre's row while the robot
// wears its helmet (the centre's own cell always marks it). Only the first blocking cell in that
// order counts, so the order decides the goo flag.
// The rect comes as four floats: an object's box is built field by field just before the query,
// and reading it back as one wide value would stall on those stores.
// Whether a live crate overlaps the rect. Kept out of line: most levels have few crates or none,
// and the queries' common path is lighter without the loop. (The rect comes as four floats here
// too: a rect built in memory for it would be read back as one wide value on every query.)
[[gnu::noinline]] bool CrateMeets(World const& world, float x, float y, float w, float h)
{
    ZarnRect const rect(x, y, w, h);
    for (Crate* crate : world.crates)
        if (IsLive(crate) && CrateSquare(*crate).Intersects(rect)) return true;
    return false;
}

template <Rule rule>
[[gnu::always_inline]] inline bool CollideCells(World& world, float x, float y, float w, float h,
                                                float d, bool gooSolid)
{
    BoxCells const meets = FindCells(world, x, y, w, h);
    unsigned set = meets.set;
    if (set != 0)
    {
        uint32_t const* cells = world.cells.data();
        BlockingCodes const& blocking =
            kBlocking[static_cast<int>(rule)][rule == Rule::kDir ? DirectionClass(d) : 1][gooSolid];
        size_t const width = static_cast<size_t>(world.gridWidth);
        do
        {
            int i = __builtin_ctz(set);
            set &= set - 1;
            IPoint const offset = kQueryOrder[i];
            size_t index =
                meets.base + static_cast<size_t>(offset.x) + static_cast<size_t>(offset.y) * width;
            int code = static_cast<int>(cells[index] & Cell::kBlockCode);
            if (!blocking.Has(code)) continue;
            if (code == kBlockGoo &&
                !(offset.y == -1 && world.robot && world.robot->HasApp(Robot::kAppHelmet)))
                world.touchedGoo = true;
            return true;
        } while (set != 0);
    }
    return !world.crates.empty() && CrateMeets(world, x, y, w, h);
}

// Every code that blocks up or down (goo solid or not) blocks across in every direction, goo
// included, and the crates are the same for both: so a rect clear across is clear up and down.
constexpr bool AcrossCoversUpDown()
{
    for (int direction = 0; direction < 3; direction++)
        for (int goo = 0; goo < 2; goo++)
            for (int code = 0; code <= static_cast<int>(Cell::kBlockCode); code++)
                if (kBlocking[static_cast<int>(Rule::kY)][1][goo].Has(code) &&
                    !kBlocking[static_cast<int>(Rule::kDir)][direction][1].Has(code))
                    return false;
    return true;
}
static_assert(AcrossCoversUpDown());

}  // namespace

bool World::Collide(ZarnRect rect)
{
    return CollideCells<Rule::kAny>(*this, rect.x, rect.y, rect.w, rect.h, 0.0f, true);
}

bool World::CollideDir(ZarnRect rect, float dx)
{
    return CollideCells<Rule::kDir>(*this, rect.x, rect.y, rect.w, rect.h, dx, true);
}

bool World::CollideDir(float x, float y, float w, float h, float dx)
{
    return CollideCells<Rule::kDir>(*this, x, y, w, h, dx, true);
}

bool World::CollideY(ZarnRect rect, float dy, bool gooSolid)
{
    return CollideCells<Rule::kY>(*this, rect.x, rect.y, rect.w, rect.h, dy, gooSolid);
}
