// The cell rules that objects move against, and the rectangle queries that test an object's box
// against the nine cells around its centre and against the live crates. A query whose blocking
// cell is goo raises the world's touchedGoo flag, which is how objects learn that they touched
// goo. The crate lookups and the breaking of crates live here too.
#include <climits>
#include <cstring>

#include "game/anim_effect.h"
#include "game/block_codes.h"
#include "game/crate.h"
#include "game/robot.h"
#include "game/terrain_effects.h"
#include "game/world.h"

namespace
{

// The neighbour order of the rectangle queries: row by row, the centre left out.
constexpr IPoint kNeighbors[8] = {IPoint(-1, -1), IPoint(0, -1), IPoint(1, -1), IPoint(-1, 0),
                                  IPoint(1, 0),   IPoint(-1, 1), IPoint(0, 1),  IPoint(1, 1)};

// Codes open to every query but the crates' (the goo flag aside).
bool OpenToAll(int code)
{
    switch (code)
    {
    case kBlockEmpty:
    case kBlockMusic1:
    case kBlockMusic2:
    case kBlockMusic3:
    case kBlockOpen:
    case kBlockOpenToAllButCrates:
    case kBlockEnergy:
        return true;
    default:
        return false;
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
bool Blocks(Rule rule, int code, float d, bool gooSolid)
{
    if (code == kBlockGoo) return gooSolid;
    if (OpenToAll(code)) return false;
    switch (rule)
    {
    case Rule::kAny:
        return code != kBlockOneWayLeft && code != kBlockOneWayRight && code != kBlockPlatform;
    case Rule::kDir:
        if (code == kBlockPlatform) return false;
        if (code == kBlockOneWayLeft) return !(d < 0.0f);
        if (code == kBlockOneWayRight) return !(d > 0.0f);
        return true;
    case Rule::kY:
        switch (code)
        {
        case kBlockOneWayLeft:
        case kBlockOneWayRight:
        case kBlockPlatform:
        case kBlockVerticalOpen1:
        case kBlockVerticalOpen2:
            return false;
        default:
            return true;
        }
    }
    return false;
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
    case kBlockOpen:
    case kBlockPlatform:
        return false;
    case kBlockOneWayLeft:
        return dx > 0.0f;
    case kBlockOneWayRight:
        return dx < 0.0f;
    default:
        return true;
    }
}

bool World::CrateCanEnter(int col, int row, float dx) const
{
    if (!IsInsideGrid(col, row)) return true;
    int code = GetGrid(col, row);
    switch (code)
    {
    case kBlockEmpty:
    case kBlockOpen:
    case kBlockPlatform:
        return true;
    case kBlockOneWayLeft:
        return dx <= 0.0f;
    case kBlockOneWayRight:
        return dx >= 0.0f;
    default:
        return false;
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
    PlayGameSound(&Bundle_Sounds::mSndCrumble, 1.0f, 1.0f);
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

// Which of the three columns (or rows) around the centre's lie inside the grid and overlap the
// rect: the per-axis halves of ZarnRect::Intersects against GridToWorldRect, so that a cell
// meets the rect exactly when its column and its row do.
// (The x test ends with !(cell >= end) and the y test with cell < end, as Intersects does; they
// differ only for NaN.)
inline void AxisMeets(int centre, int cells, float start, float size, bool isY, bool meets[3])
{
    float end = start + size;
    for (int k = 0; k < 3; k++)
    {
        // centre - 1 .. centre + 1 without overflow: a far-away centre is INT_MIN.
        int index = centre == INT_MIN ? -1 : centre + k - 1;
        bool inside = index >= 0 && index < cells;
        float cell = static_cast<float>((inside ? index : 0) * World::kCellSize);
        meets[k] = inside && !(start >= cell + static_cast<float>(World::kCellSize)) &&
                   (isY ? cell < end : !(cell >= end));
    }
}

// The cells a rect overlaps among the nine around its centre, in the order the queries test
// them: the centre, then the neighbours row by row (kNeighbors). A function of the rect's bits
// and the grid's size only; a moving object asks about the same rect under two rules in a row
// (across, then up or down), so the last answer is kept.
struct CellSpan
{
    struct Cell
    {
        size_t index;  // into World::cells
        bool centre;
        bool above;  // the row above the centre's
    };
    float box[4] = {};
    int width = -1;
    int height = -1;
    int count = 0;
    Cell cells[9];
};

CellSpan const& SpanOf(World const& world, ZarnRect const& rect)
{
    static thread_local CellSpan last;
    float box[4] = {rect.x, rect.y, rect.w, rect.h};
    if (last.width == world.gridWidth && last.height == world.gridHeight &&
        std::memcmp(last.box, box, sizeof box) == 0)
        return last;
    std::memcpy(last.box, box, sizeof box);
    last.width = world.gridWidth;
    last.height = world.gridHeight;
    IPoint centre = World::WorldToGrid(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
    bool colMeets[3], rowMeets[3];
    AxisMeets(centre.x, world.gridWidth, rect.x, rect.w, false, colMeets);
    AxisMeets(centre.y, world.gridHeight, rect.y, rect.h, true, rowMeets);
    last.count = 0;
    // A meeting column or row lies inside the grid, so its index neither overflows nor wraps.
    if (colMeets[1] && rowMeets[1])
        last.cells[last.count++] = {world.CellIndex(centre.x, centre.y), true, false};
    for (IPoint const& offset : kNeighbors)
        if (colMeets[offset.x + 1] && rowMeets[offset.y + 1])
        {
            size_t index = world.CellIndex(centre.x + offset.x, centre.y + offset.y);
            last.cells[last.count++] = {index, false, offset.y == -1};
        }
    return last;
}

// The rectangle query under one cell rule: the centre cell, then the eight neighbours, then the
// live crates. A cell counts when the rect overlaps its square and its rule blocks; goo that
// blocks marks the world's touchedGoo, except goo above the centre's row while the robot wears
// its helmet (the centre's own cell always marks it).
bool CollideCells(World& world, ZarnRect const& rect, Rule rule, float d, bool gooSolid)
{
    CellSpan const& span = SpanOf(world, rect);
    uint32_t const* cells = world.cells.data();
    for (int i = 0; i < span.count; i++)
    {
        CellSpan::Cell const& cell = span.cells[i];
        int code = static_cast<int>(cells[cell.index] & 0x7fu);
        if (!Blocks(rule, code, d, gooSolid)) continue;
        if (code == kBlockGoo &&
            (cell.centre || !(cell.above && world.robot && world.robot->HasApp(Robot::kAppHelmet))))
            world.touchedGoo = true;
        return true;
    }
    for (Crate* crate : world.crates)
        if (IsLive(crate) && CrateSquare(*crate).Intersects(rect)) return true;
    return false;
}

}  // namespace

bool World::Collide(ZarnRect rect)
{
    return CollideCells(*this, rect, Rule::kAny, 0.0f, true);
}

bool World::CollideDir(ZarnRect rect, float dx)
{
    return CollideCells(*this, rect, Rule::kDir, dx, true);
}

bool World::CollideY(ZarnRect rect, float dy, bool gooSolid)
{
    return CollideCells(*this, rect, Rule::kY, dy, gooSolid);
}
