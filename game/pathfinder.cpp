#include "game/pathfinder.h"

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

int Pathfinder::LeastCostToGo(int x, int y, int tx, int ty)
{
    int dx = tx > x ? tx - x : x - tx;
    int dy = ty > y ? ty - y : y - ty;
    if (dx == 0 && dy == 0) return 0;
    return dx + dy + (dx != 0 && dy != 0 ? 2 : 1);
}

bool Pathfinder::Reachable(int x1, int y1, int x2, int y2) const
{
    if (!Inside(x2, y2)) return false;
    // Runs start at the start cell whatever its byte, pass through open cells and end on the
    // target whatever its byte.
    std::vector<uint8_t> seen(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    std::vector<int> stack;
    auto visit = [&](int x, int y) {
        if (!Inside(x, y)) return false;
        if (x == x2 && y == y2) return true;
        size_t i = static_cast<size_t>(y) * width + x;
        if (seen[i] || Blocked(x, y)) return false;
        seen[i] = 1;
        stack.push_back(static_cast<int>(i));
        return false;
    };
    for (Direction const& d : kDirections)
        if (visit(x1 + d.dx, y1 + d.dy)) return true;
    while (!stack.empty())
    {
        int i = stack.back();
        stack.pop_back();
        int x = i % width;
        int y = i / width;
        for (Direction const& d : kDirections)
            if (visit(x + d.dx, y + d.dy)) return true;
    }
    return false;
}

int Pathfinder::LeastCost(int x1, int y1, int x2, int y2) const
{
    // Cheapest route over (cell, heading) states: a cell further along a run costs 1, the
    // first cell of a new run 2. Costs are small integers, so a bucket queue orders them.
    size_t const cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<int> best(cells * 4, kNoCost);
    std::vector<std::vector<int>> buckets(4);
    int answer = kNoCost;
    auto reach = [&](int x, int y, int d, int c) {
        if (!Inside(x, y)) return;
        if (x == x2 && y == y2)
        {
            answer = std::min(answer, c);
            return;
        }
        if (Blocked(x, y)) return;
        size_t state = (static_cast<size_t>(y) * width + x) * 4 + d;
        if (best[state] <= c) return;
        best[state] = c;
        if (static_cast<size_t>(c) >= buckets.size()) buckets.resize(static_cast<size_t>(c) + 1);
        buckets[static_cast<size_t>(c)].push_back(static_cast<int>(state));
    };
    for (int d = 0; d < 4; d++) reach(x1 + kDirections[d].dx, y1 + kDirections[d].dy, d, 2);
    for (size_t c = 0; c < buckets.size() && static_cast<int>(c) < answer; c++)
    {
        for (size_t k = 0; k < buckets[c].size(); k++)
        {
            int state = buckets[c][k];
            if (best[static_cast<size_t>(state)] != static_cast<int>(c)) continue;
            int cell = state / 4;
            int d = state % 4;
            int x = cell % width;
            int y = cell / width;
            int cost = static_cast<int>(c);
            reach(x + kDirections[d].dx, y + kDirections[d].dy, d, cost + 1);
            for (int t = 0; t < 4; t++)
                if (t != d) reach(x + kDirections[t].dx, y + kDirections[t].dy, t, cost + 2);
        }
    }
    return answer;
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
                (!shortcuts || c + LeastCostToGo(cx, cy, tx, ty) < std::min(bestCost, costLimit)))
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
    if (shortcuts)
    {
        if (!Reachable(x1, y1, x2, y2)) return false;
        // First only the turns that can still lead to a cheapest route. The search finds the
        // same route as a full one whenever that route is a cheapest one; when the turn limit
        // kept every cheapest route out of reach, search again without the limit.
        int least = LeastCost(x1, y1, x2, y2);
        costLimit = least + 1;
        bool found = DoTraceHelper(x1, y1, x2, y2, 0, kMaxTurns, 0, local);
        costLimit = kNoCost;
        searched = found && turnCount != -1 && bestCost == least;
        if (!searched) PrepareCost();
    }
    if (!searched &&
        (!DoTraceHelper(x1, y1, x2, y2, 0, kMaxTurns, 0, local) || turnCount == -1))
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
