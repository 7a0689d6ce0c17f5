#include "game/teleporters/pathfinder.h"

#include <algorithm>

namespace
{

// The search directions in their order: up, left, right, down (rows grow downward).
struct Direction
{
    int dx;
    int dy;
};
constexpr Direction kDirections[4] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

int Sign(int v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// The tube piece of a cell entered with heading p and left with heading h; 0 when none.
int PieceOf(int hx, int hy, int px, int py)
{
    if (hx != 0 && px != 0) return 1;
    if (hy != 0 && py != 0) return 2;
    if ((hx > 0 && py < 0) || (px < 0 && hy > 0)) return 4;
    if ((hx > 0 && py > 0) || (px < 0 && hy < 0)) return 6;
    if ((hx < 0 && py < 0) || (px > 0 && hy > 0)) return 3;
    if ((hy < 0 && px > 0) || (py > 0 && hx < 0)) return 5;
    return 0;
}

}  // namespace

void Pathfinder::Reset()
{
    route.clear();
    cost.clear();
    cost.shrink_to_fit();
}

bool Pathfinder::IsBlocked(int x, int y) const
{
    if (!blocked || !Inside(x, y)) return true;
    return Blocked(x, y);
}

int Pathfinder::CostsToGo(int x1, int y1, int tx, int ty)
{
    // Backward over (cell, heading) states: a state is a cell entered while running in a
    // heading; going on in the same heading costs 1 more, turning (the first cell of a new run)
    // costs 2. States are taken in the order of their cost plus the least cost of reaching
    // their cell from the start (its distance in cells plus one run), which never falls.
    framedWidth = width + 2;
    size_t const framed = static_cast<size_t>(framedWidth) * static_cast<size_t>(height + 2);
    framedOpen.assign(framed, 0);
    fromStart.assign(framed, 0);
    for (int y = 0; y < height; y++)
    {
        size_t row = static_cast<size_t>(y + 1) * framedWidth + 1;
        int dy = y > y1 ? y - y1 : y1 - y;
        for (int x = 0; x < width; x++)
        {
            framedOpen[row + x] = Blocked(x, y) ? 0 : 1;
            fromStart[row + x] = (x > x1 ? x - x1 : x1 - x) + dy + 1;
        }
    }
    framedTarget = (ty + 1) * framedWidth + tx + 1;
    framedOpen[static_cast<size_t>(framedTarget)] = 0;
    int const step[4] = {-framedWidth, -1, 1, framedWidth};  // up, left, right, down
    int const start = (y1 + 1) * framedWidth + x1 + 1;

    stateCost.assign(framed * 4, kNoCost);
    for (std::vector<int>& bucket : buckets) bucket.clear();
    int f = kNoCost;  // the least sum waiting
    auto push = [&](int cell, int d, int c) __attribute__((always_inline))
    {
        if (!framedOpen[static_cast<size_t>(cell)]) return;
        int state = cell * 4 + d;
        if (stateCost[static_cast<size_t>(state)] <= c) return;
        stateCost[static_cast<size_t>(state)] = c;
        int sum = c + fromStart[static_cast<size_t>(cell)];
        f = std::min(f, sum);
        buckets[sum & 3].push_back(state);
    };
    // Entering the target ends the route.
    for (int t = 0; t < 4; t++)
        for (int d = 0; d < 4; d++) push(framedTarget - step[t], d, d == t ? 1 : 2);
    int best = kNoCost;
    for (int t = 0; t < 4; t++)
        if (start + step[t] == framedTarget) best = 2;
    // A state entered from the start has a sum equal to the start's cost through it, so the
    // start's cost is final once the sums reach it.
    for (; f < best; f++)
    {
        std::vector<int>& bucket = buckets[f & 3];
        if (bucket.empty() && buckets[(f + 1) & 3].empty() && buckets[(f + 2) & 3].empty() &&
            buckets[(f + 3) & 3].empty())
            break;
        for (size_t k = 0; k < bucket.size(); k++)
        {
            int state = bucket[k];
            int cell = state >> 2;
            int c = stateCost[static_cast<size_t>(state)];
            if (c + fromStart[static_cast<size_t>(cell)] != f) continue;
            int t = state & 3;
            int from = cell - step[t];
            if (from == start) best = std::min(best, c + 2);
            for (int d = 0; d < 4; d++) push(from, d, c + (d == t ? 1 : 2));
        }
        bucket.clear();
    }
    settledBelow = f;
    return best;
}

int Pathfinder::TurnCostToGo(int x, int y) const
{
    int const cell = (y + 1) * framedWidth + x + 1;
    int const step[4] = {-framedWidth, -1, 1, framedWidth};
    int best = kNoCost;
    for (int t = 0; t < 4; t++)
    {
        int n = cell + step[t];
        if (n == framedTarget) return 2;
        if (!framedOpen[static_cast<size_t>(n)]) continue;
        // Unsettled states cost at least what the settled sums leave for them.
        int bound = std::max(0, settledBelow - fromStart[static_cast<size_t>(n)]);
        best = std::min(best, std::min(stateCost[static_cast<size_t>(n) * 4 + t], bound) + 2);
    }
    return best;
}

bool Pathfinder::PrepareCost()
{
    if (width <= 0 || height <= 0 || !blocked) return false;
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (cost.size() < n) cost.resize(n);
    std::fill(cost.begin(), cost.end(), 0xffffffffu);
    turnCount = -1;
    bestCost = kNoCost;
    return true;
}

bool Pathfinder::Found(int depth, int maxDepth, int t, Turn const* turnsSoFar)
{
    if (!turnsSoFar) return true;
    if (t < bestCost)
    {
        turnCount = depth;
        int n = std::min(maxDepth, kMaxTurns + 1);
        for (int i = 0; i < n; i++) turns[i] = turnsSoFar[i];
        bestCost = t;
    }
    return true;
}

bool Pathfinder::DoTraceHelper(int x, int y, int tx, int ty, int depth, int maxDepth, int cost0,
                               Turn* turnsSoFar)
{
    if (depth >= maxDepth)
    {
        // The last run: straight on, no further turn and no cost bookkeeping.
        for (Direction const& d : kDirections)
        {
            int cx = x + d.dx;
            int cy = y + d.dy;
            int step = 2;
            while (Inside(cx, cy))
            {
                if (cx == tx && cy == ty) return Found(depth, maxDepth, cost0 + step, turnsSoFar);
                if (Blocked(cx, cy)) break;
                cx += d.dx;
                cy += d.dy;
                step += 1;
            }
        }
        return false;
    }

    bool found = false;
    for (Direction const& d : kDirections)
    {
        int cx = x + d.dx;
        int cy = y + d.dy;
        int step = 2;
        while (Inside(cx, cy))
        {
            if (cx == tx && cy == ty) return Found(depth, maxDepth, cost0 + step, turnsSoFar);
            if (Blocked(cx, cy)) break;
            if (turnsSoFar) turnsSoFar[depth] = Turn{cx, cy};
            int c = cost0 + step;
            uint32_t& best = cost[static_cast<size_t>(cy) * width + cx];
            if (best > static_cast<uint32_t>(c) &&
                (!pruning || c + TurnCostToGo(cx, cy) < std::min(bestCost, costLimit)))
            {
                best = static_cast<uint32_t>(c);
                if (DoTraceHelper(cx, cy, tx, ty, depth + 1, maxDepth, c, turnsSoFar))
                {
                    if (!turnsSoFar) return true;
                    found = true;
                }
            }
            cx += d.dx;
            cy += d.dy;
            step += 1;
        }
    }
    return found;
}

bool Pathfinder::Go(int x1, int y1, int x2, int y2, Turn* turnsSoFar, int maxTurns)
{
    if (!PrepareCost()) return false;
    if (!DoTraceHelper(x1, y1, x2, y2, 0, maxTurns, 0, turnsSoFar)) return false;
    if (turnsSoFar && turnCount == -1) return false;
    return true;
}

bool Pathfinder::Go(int x1, int y1, int x2, int y2)
{
    route.clear();
    if (!PrepareCost()) return false;
    Turn local[kMaxTurns];
    bool searched = false;
    if (shortcuts && Inside(x1, y1))
    {
        if (!Inside(x2, y2)) return false;
        int least = CostsToGo(x1, y1, x2, y2);
        if (least >= kNoCost) return false;
        // First only the turns that can still lead to a cheapest route. The search finds the
        // same route as a full one whenever that route is a cheapest one; when the turn limit
        // kept every cheapest route out of reach, search again, still skipping the turns that
        // cannot beat the best route found so far.
        pruning = true;
        costLimit = least + 1;
        bool found = DoTraceHelper(x1, y1, x2, y2, 0, kMaxTurns, 0, local);
        costLimit = kNoCost;
        searched = found && turnCount != -1 && bestCost == least;
        if (!searched)
        {
            PrepareCost();
            found = DoTraceHelper(x1, y1, x2, y2, 0, kMaxTurns, 0, local);
            searched = true;
            if (!found || turnCount == -1)
            {
                pruning = false;
                return false;
            }
        }
        pruning = false;
    }
    if (!searched && (!DoTraceHelper(x1, y1, x2, y2, 0, kMaxTurns, 0, local) || turnCount == -1))
        return false;
    turns[turnCount] = Turn{x2, y2};
    if (!Inside(x2, y2) || Blocked(x2, y2)) return false;
    return WalkRoute(x1, y1, x2, y2);
}

bool Pathfinder::WalkRoute(int x1, int y1, int x2, int y2)
{
    int cx = x1;
    int cy = y1;
    Turn w{x1, y1};
    int k = 0;
    int px = 0;
    int py = 0;
    // Every run moves at least one cell inside the grid, so a consistent route ends within
    // this many steps; the bound only guards against a corrupted turn list.
    long limit = static_cast<long>(width + height) * (kMaxTurns + 2);
    for (long steps = 0; steps <= limit; steps++)
    {
        bool atTarget = cx == x2 && cy == y2;
        int hx = px;
        int hy = py;
        if (!atTarget)
        {
            if (cx == w.x && cy == w.y)
            {
                if (k > turnCount) break;
                w = turns[k];
                k += 1;
            }
            hx = Sign(w.x - cx);
            hy = Sign(w.y - cy);
            if (hx == 0 && hy == 0) break;
        }
        int piece = PieceOf(hx, hy, px, py);
        if (piece != 0)
        {
            RouteCell cell;
            cell.x = cx;
            cell.y = cy;
            if (atTarget)
                cell.arrival = hx < 0 ? 3 : hx > 0 ? 4 : hy < 0 ? 1 : 2;
            else
                cell.piece = piece;
            route.push_back(cell);
        }
        if (atTarget) return true;
        cx += hx;
        cy += hy;
        px = hx;
        py = hy;
    }
    route.clear();
    return false;
}
