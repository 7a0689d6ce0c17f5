#include "game/world/door_slides.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "game/world/world.h"

namespace
{

using CellKey = std::pair<int, int>;

int64_t SquaredDistance(IPoint a, IPoint b)
{
    int64_t dx = static_cast<int64_t>(a.x) - b.x;
    int64_t dy = static_cast<int64_t>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The run's cell nearest to from; the first in run order among equals.
IPoint Nearest(std::vector<IPoint> const& run, IPoint from)
{
    IPoint nearest = run[0];
    int64_t best = SquaredDistance(run[0], from);
    for (IPoint const& q : run)
    {
        int64_t d = SquaredDistance(q, from);
        if (d < best)
        {
            best = d;
            nearest = q;
        }
    }
    return nearest;
}

// Horizontal runs slide toward the side from lies on, vertical runs away from it.
IPoint SlideDirection(bool horizontal, IPoint from, IPoint nearest)
{
    if (horizontal) return from.x > nearest.x ? IPoint(1, 0) : IPoint(-1, 0);
    return from.y < nearest.y ? IPoint(0, 1) : IPoint(0, -1);
}

// 1 + the run cells that follow q in the direction, at most gridWidth (1 below 2).
template <class InRun>
int Cells(IPoint q, IPoint direction, int gridWidth, InRun inRun)
{
    int f = 1;
    for (; f < gridWidth; f++)
        if (!inRun(IPoint(q.x + f * direction.x, q.y + f * direction.y))) break;
    return f;
}

// A cell number of a float in cell units, truncated; values outside the int range saturate.
int64_t Truncate(float v)
{
    if (v >= 2147483648.0f) return INT64_C(1) << 40;
    if (!(v > -2147483648.0f)) return -(INT64_C(1) << 40);
    return static_cast<int64_t>(v);
}

}  // namespace

std::vector<DoorSlide> PlanKeyedDoor(std::vector<IPoint> const& cells, IPoint from, int gridWidth)
{
    std::vector<DoorSlide> slides;
    std::set<CellKey> left;
    for (IPoint const& cell : cells) left.insert({cell.x, cell.y});
    while (!left.empty())
    {
        CellKey first = *left.begin();
        left.erase(left.begin());
        std::vector<CellKey> stack{first};
        std::vector<IPoint> group;
        std::set<CellKey> members;
        while (!stack.empty())
        {
            CellKey cell = stack.back();
            stack.pop_back();
            group.push_back(IPoint(cell.first, cell.second));
            members.insert(cell);
            CellKey const next[4] = {{cell.first + 1, cell.second},
                                     {cell.first - 1, cell.second},
                                     {cell.first, cell.second + 1},
                                     {cell.first, cell.second - 1}};
            for (CellKey const& n : next)
                if (left.erase(n)) stack.push_back(n);
        }
        bool horizontal = false;
        for (IPoint const& q : group)
            if (members.count({q.x - 1, q.y}) || members.count({q.x + 1, q.y})) horizontal = true;
        IPoint direction = SlideDirection(horizontal, from, Nearest(group, from));
        // The run cells from each cell on along the direction, each chain walked once, so that
        // a patch of any size is counted in one pass: the count capped at gridWidth is the
        // cell's share of the slide.
        std::map<CellKey, int> ahead;
        std::vector<CellKey> chain;
        for (IPoint const& q : group)
        {
            CellKey key{q.x, q.y};
            chain.clear();
            int after = 0;
            while (members.count(key))
            {
                auto known = ahead.find(key);
                if (known != ahead.end())
                {
                    after = known->second;
                    break;
                }
                chain.push_back(key);
                key = {key.first + direction.x, key.second + direction.y};
            }
            for (auto k = chain.rbegin(); k != chain.rend(); ++k) ahead[*k] = ++after;
        }
        int cap = std::max(gridWidth, 1);
        for (IPoint const& q : group)
            slides.push_back({q, direction, 2 * std::min(ahead[{q.x, q.y}], cap)});
    }
    return slides;
}

std::vector<DoorSlide> PlanNearestDoor(World const& world, IPoint target, DoorSearch const& search)
{
    auto isFree = [&](IPoint q) {
        return world.IsInsideGrid(q.x, q.y) && world.GetGrid(q.x, q.y) == search.code &&
               world.SwitchIdAt(q.x, q.y) == 0;
    };
    bool found = false;
    IPoint nearest;
    int64_t best = 0;
    // Columns outer, rows inner; a candidate wins only when strictly nearer. The ranges are cut
    // to the grid, whose outside is skipped anyway.
    auto scan = [&](int64_t col0, int64_t col1, int64_t row0, int64_t row1) {
        col0 = std::max<int64_t>(col0, 0);
        row0 = std::max<int64_t>(row0, 0);
        col1 = std::min<int64_t>(col1, world.gridWidth - 1);
        row1 = std::min<int64_t>(row1, world.gridHeight - 1);
        for (int64_t col = col0; col <= col1; col++)
            for (int64_t row = row0; row <= row1; row++)
            {
                IPoint cell(static_cast<int>(col), static_cast<int>(row));
                if (!isFree(cell)) continue;
                int64_t d = SquaredDistance(cell, target);
                if (found && d >= best) continue;
                found = true;
                best = d;
                nearest = cell;
            }
    };
    if (search.regions && search.regions->GetCount() > 0)
    {
        for (int i = 0; i < search.regions->GetCount(); i++)
        {
            ZarnRect const& piece = *search.regions->GetPiece(i);
            scan(Truncate(piece.x), Truncate(piece.x + piece.w), Truncate(piece.y),
                 Truncate(piece.y + piece.h));
        }
    }
    else
    {
        int col0 = World::GridAxis(search.centre.x - search.halfWidth);
        int col1 = World::GridAxis(search.centre.x + search.halfWidth);
        int row0 = World::GridAxis(search.centre.y - search.halfHeight);
        int row1 = World::GridAxis(search.centre.y + search.halfHeight);
        // A coordinate outside the int range of cells gives INT_MIN, a range outside the grid.
        if (col1 != INT_MIN && row1 != INT_MIN)
            scan(col0 == INT_MIN ? 0 : col0, int64_t(col1) + 1, row0 == INT_MIN ? 0 : row0,
                 int64_t(row1) + 1);
    }
    if (!found) return {};

    bool horizontal =
        isFree(IPoint(nearest.x - 1, nearest.y)) || isFree(IPoint(nearest.x + 1, nearest.y));
    IPoint axis = horizontal ? IPoint(1, 0) : IPoint(0, 1);
    std::vector<IPoint> run{nearest};
    bool before = true;
    bool after = true;
    for (int k = 1; before || after; k++)
    {
        if (before)
        {
            IPoint q(nearest.x - k * axis.x, nearest.y - k * axis.y);
            if (isFree(q))
                run.push_back(q);
            else
                before = false;
        }
        if (after)
        {
            IPoint q(nearest.x + k * axis.x, nearest.y + k * axis.y);
            if (isFree(q))
                run.push_back(q);
            else
                after = false;
        }
    }
    IPoint direction = SlideDirection(horizontal, target, nearest);
    // Beyond a run cell the count follows the door code alone, switch ids not looked at.
    auto isDoor = [&](IPoint q) { return world.GetGrid(q.x, q.y) == search.code; };
    std::vector<DoorSlide> slides;
    for (IPoint const& q : run)
        slides.push_back({q, direction, 2 * Cells(q, direction, world.gridWidth, isDoor)});
    return slides;
}
