// Pathfinder: finds the route of a teleporter tube between two cells of a byte grid.
//
// A route is a path of straight horizontal and vertical runs. The search is depth first over
// runs: from a cell it runs up, left, right and down (in that order), every cell of a run is a
// place where the next run may start, and a per-cell best cost prunes it. The cost of a route is
// its number of cells moved plus its number of runs; of equally cheap routes the first one
// found stays, so ties go up, then left, then right, then down. At most 50 turns are searched.
//
// The network builders hand it a grid cut around a slot or pad and its hub (the bounding box of
// the two cells plus one cell of margin) and turn its route into tube pieces.
//
// Typical use: Reset(), set width, height and blocked, hand over a cost array of width x height
// entries (cost.assign), Go, read route.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One cell of a route.
struct RouteCell
{
    int x = 0;
    int y = 0;
    // The tube piece the cell needs: 1 horizontal, 2 vertical, 3 corner joining left and down,
    // 4 right and down, 5 left and up, 6 right and up; 0 on the last cell.
    int piece = 0;
    // On the last cell the heading with which it is reached: 1 up, 2 down, 3 left, 4 right;
    // 0 elsewhere.
    int arrival = 0;
};

class Pathfinder
{
public:
    // A turn point of a route.
    struct Turn
    {
        int x = 0;
        int y = 0;
    };

    // The deepest search: routes of at most this many turns are found.
    static constexpr int kMaxTurns = 50;
    // Cost of the best route before any is found.
    static constexpr int kNoCost = 100000;

    Pathfinder() = default;
    virtual ~Pathfinder() = default;

    // Forgets the route and releases the cost array.
    void Reset();

    // Finds a route from (x1, y1) to (x2, y2) and builds route. The grid (width, height,
    // blocked) and a cost array must be set first; a cost array that is too small is grown.
    // False when no route of at most 50 turns exists, or the target is outside the grid or
    // blocked.
    bool Go(int x1, int y1, int x2, int y2);
    // Searches with the caller's turn array (maxTurns entries, or null) and turn limit; builds
    // no route. With turns given, true only when a best route was recorded.
    bool Go(int x1, int y1, int x2, int y2, Turn* turns, int maxTurns);

    // One search step from (x, y) at the given depth and cost (see the header comment).
    bool DoTraceHelper(int x, int y, int tx, int ty, int depth, int maxDepth, int cost,
                       Turn* turns);

    // The grid byte of (x, y) is 1; a cell outside the grid counts as blocked.
    bool IsBlocked(int x, int y) const;
    // Pixel positions for 32-pixel cells.
    static int GetColX(int c) { return c * 32 + 9; }
    static int GetRowY(int r) { return r * 32 + 25; }

    // --- State ---
    int width = 0;
    int height = 0;
    // width x height bytes, row-major, owned by the caller; 1 is blocked, anything else open.
    uint8_t const* blocked = nullptr;
    // The last route found.
    std::vector<RouteCell> route;
    // Turn points of the best route found; the entry after the last turn holds the target, so
    // a route of the full 50 turns needs one entry more.
    Turn turns[kMaxTurns + 1] = {};
    // Lowest search cost seen per cell (all ones: never reached); width x height entries.
    std::vector<uint32_t> cost;
    // Number of turns of the best route; -1 none.
    int turnCount = -1;
    int bestCost = kNoCost;
    // Skip the work that cannot change the result: before searching, the least cost from every
    // cell to the target is worked out (a target no run can reach is refused at once), and a
    // turn is followed only while it can still lead to a cheapest route. The routes found are
    // the same as the full search's; tests switch this off to compare.
    bool shortcuts = true;

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool Blocked(int x, int y) const { return blocked[static_cast<size_t>(y) * width + x] == 1; }
    // Works out, backward from the target, the least cost a route adds from each cell it
    // enters, toward the start first (A*), as far as needed to know the least cost from a turn
    // at (x1, y1); returns that cost (kNoCost when no route leads there). Elsewhere only a
    // lower bound is known.
    int CostsToGo(int x1, int y1, int tx, int ty);
    // The least cost a route adds from a turn at (x, y), or a lower bound of it, from the costs
    // CostsToGo left.
    int TurnCostToGo(int x, int y) const;
    // While searching with shortcuts: toGo holds the costs to the target, and turns are
    // followed only below this cost.
    bool pruning = false;
    int costLimit = kNoCost;
    // The backward costs work on the grid framed by one blocked cell on every side, so that
    // a neighbour index never leaves it: cell (x, y) is (y + 1) x (width + 2) + x + 1.
    int framedWidth = 0;
    int framedTarget = 0;
    std::vector<uint8_t> framedOpen;  // an open cell that is not the target
    std::vector<int> fromStart;       // per framed cell, the least cost from the start to it
    std::vector<int> stateCost;       // per framed cell and heading
    // Every state whose cost plus its least cost from the start lies below this is settled.
    int settledBelow = 0;
    std::vector<int> buckets[4];  // states by that sum modulo 4 (it grows by 0 to 3)

    // Makes the cost array fit the grid and fills it with all ones.
    bool PrepareCost();
    // The target was reached at this depth with total cost t.
    bool Found(int depth, int maxDepth, int t, Turn const* turnsSoFar);
    // Builds route from the recorded turn points.
    bool WalkRoute(int x1, int y1, int x2, int y2);
};
