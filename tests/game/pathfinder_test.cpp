// The tube router on small mazes: routes, pieces, costs, tie order and the turn limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "game/teleporters/pathfinder.h"

namespace
{

// A maze: '#' blocked, anything else open; 'S' the start, 'T' the target.
struct Maze
{
    explicit Maze(std::vector<std::string> const& rows)
    {
        height = static_cast<int>(rows.size());
        width = static_cast<int>(rows[0].size());
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
            {
                char c = rows[y][x];
                cells.push_back(c == '#' ? 1 : 0);
                if (c == 'S') start = {x, y};
                if (c == 'T') target = {x, y};
            }
    }
    bool Route(Pathfinder& finder)
    {
        finder.Reset();
        finder.width = width;
        finder.height = height;
        finder.blocked = cells.data();
        finder.cost.assign(cells.size(), 0xffffffffu);
        return finder.Go(start.x, start.y, target.x, target.y);
    }
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells;
    Pathfinder::Turn start;
    Pathfinder::Turn target;
};

// "x,y:piece" per cell, the last cell "x,y:0>arrival".
std::string Text(std::vector<RouteCell> const& route)
{
    std::string s;
    for (RouteCell const& c : route)
    {
        if (!s.empty()) s += ' ';
        s += std::to_string(c.x) + "," + std::to_string(c.y) + ":" + std::to_string(c.piece);
        if (c.arrival) s += ">" + std::to_string(c.arrival);
    }
    return s;
}

struct MazeCase
{
    char const* name;
    std::vector<std::string> rows;
    char const* route;
    int cost;
};

TEST(Pathfinder, RoutesOfFixtureMazes)
{
    std::vector<MazeCase> const cases = {
        {"winding corridor",
         {"#######", "#S....#", "####.##", "#T....#", "#######"},
         "2,1:1 3,1:1 4,1:3 4,2:2 4,3:5 3,3:1 2,3:1 1,3:0>3",
         11},
        {"target next to the start", {"ST"}, "1,0:0>4", 2},
        {"target above", {"T", "S"}, "0,0:0>1", 2},
        {"straight down, vertical pieces", {"S", ".", ".", "T"}, "0,1:2 0,2:2 0,3:0>2", 4},
        {"corner right then up", {"#..T", "S...", "####"}, "1,1:1 2,1:1 3,1:5 3,0:0>1", 6},
        // The way up is searched first but the straight way is cheaper.
        {"a cheaper route replaces the first one found", {"...", "S.T"}, "1,1:1 2,1:0>4", 3},
        {"up beats left", {"T.", ".S"}, "1,0:3 0,0:0>3", 4},
        {"left beats right", {".....", "..S..", "..#..", "..T.."}, "1,1:4 1,2:2 1,3:6 2,3:0>4", 7},
        {"right beats down", {"S.", ".T"}, "1,0:3 1,1:0>2", 4},
        {"the start may stand on a blocked cell", {"#S#", "#.#", "#T#"}, "1,1:2 1,2:0>2", 3},
    };
    for (MazeCase const& c : cases)
    {
        Maze maze(c.rows);
        if (std::string(c.name) == "the start may stand on a blocked cell")
            maze.cells[static_cast<size_t>(maze.start.y * maze.width + maze.start.x)] = 1;
        Pathfinder finder;
        ASSERT_TRUE(maze.Route(finder)) << c.name;
        EXPECT_EQ(Text(finder.route), c.route) << c.name;
        EXPECT_EQ(finder.bestCost, c.cost) << c.name;
    }
}

TEST(Pathfinder, AStraightRouteOfNCellsCostsNPlusOne)
{
    for (int n : {1, 2, 5, 17})
    {
        for (bool across : {true, false})
        {
            std::vector<std::string> rows;
            std::string line = "S" + std::string(static_cast<size_t>(n - 1), '.') + "T";
            if (across)
                rows.push_back(line);
            else
                for (char ch : line) rows.push_back(std::string(1, ch));
            Maze maze(rows);
            Pathfinder finder;
            ASSERT_TRUE(maze.Route(finder)) << n;
            EXPECT_EQ(finder.bestCost, n + 1) << n;
            ASSERT_EQ(finder.route.size(), static_cast<size_t>(n));
            for (int i = 0; i + 1 < n; i++) EXPECT_EQ(finder.route[i].piece, across ? 1 : 2);
            EXPECT_EQ(finder.route.back().piece, 0);
            EXPECT_EQ(finder.route.back().arrival, across ? 4 : 2);
            EXPECT_EQ(finder.turnCount, 0);
        }
    }
}

TEST(Pathfinder, NoRouteWhenWalledOffOrTheTargetIsBlocked)
{
    Pathfinder finder;
    Maze walled({"S#T"});
    EXPECT_FALSE(walled.Route(finder));
    EXPECT_TRUE(finder.route.empty());

    // The search may reach a blocked target, but the route is refused.
    Maze blockedTarget({"S.T"});
    blockedTarget.cells[2] = 1;
    EXPECT_FALSE(blockedTarget.Route(finder));
    EXPECT_TRUE(finder.route.empty());
}

// A staircase corridor from the top-left corner: right, down, right, down, ... with one cell per
// run, so a route of r runs has r - 1 turns.
Maze Staircase(int runs)
{
    int steps = runs / 2 + 1;
    std::vector<std::string> rows(static_cast<size_t>(steps + 1),
                                  std::string(static_cast<size_t>(steps + 2), '#'));
    int x = 0;
    int y = 0;
    rows[0][0] = 'S';
    for (int r = 0; r < runs; r++)
    {
        if (r % 2 == 0)
            x += 1;
        else
            y += 1;
        rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = r + 1 == runs ? 'T' : '.';
    }
    return Maze(rows);
}

TEST(Pathfinder, AtMostFiftyTurns)
{
    Pathfinder finder;
    Maze fifty = Staircase(51);
    ASSERT_TRUE(fifty.Route(finder));
    EXPECT_EQ(finder.turnCount, 50);
    EXPECT_EQ(finder.route.size(), 51u);
    EXPECT_EQ(finder.bestCost, 51 + 51);
    EXPECT_EQ(finder.turns[50].x, fifty.target.x);
    EXPECT_EQ(finder.turns[50].y, fifty.target.y);

    Maze fiftyOne = Staircase(52);
    EXPECT_FALSE(fiftyOne.Route(finder));
    EXPECT_TRUE(finder.route.empty());
}

TEST(Pathfinder, SearchWithTheCallersTurnsBuildsNoRoute)
{
    Maze maze({"S.", ".T"});
    Pathfinder finder;
    finder.width = maze.width;
    finder.height = maze.height;
    finder.blocked = maze.cells.data();
    finder.cost.assign(maze.cells.size(), 0u);
    Pathfinder::Turn turns[4];
    EXPECT_TRUE(finder.Go(0, 0, 1, 1, turns, 4));
    EXPECT_TRUE(finder.route.empty());
    EXPECT_EQ(finder.turnCount, 1);
    EXPECT_EQ(finder.turns[0].x, 1);
    EXPECT_EQ(finder.turns[0].y, 0);
    // Without a turn array the search only tells whether a route exists.
    EXPECT_TRUE(finder.Go(0, 0, 1, 1, nullptr, 4));
    EXPECT_EQ(finder.turnCount, -1);
    // A single straight run is all a depth of 0 allows.
    EXPECT_FALSE(finder.Go(0, 0, 1, 1, turns, 0));
}

TEST(Pathfinder, IsBlockedAndPixelPositions)
{
    Maze maze({".#"});
    Pathfinder finder;
    finder.width = maze.width;
    finder.height = maze.height;
    finder.blocked = maze.cells.data();
    EXPECT_FALSE(finder.IsBlocked(0, 0));
    EXPECT_TRUE(finder.IsBlocked(1, 0));
    EXPECT_TRUE(finder.IsBlocked(2, 0));
    EXPECT_TRUE(finder.IsBlocked(-1, 0));
    EXPECT_EQ(Pathfinder::GetColX(2), 73);
    EXPECT_EQ(Pathfinder::GetRowY(2), 89);
}

}  // namespace

namespace
{

// The search's shortcuts (refusing unreachable targets, following only turns that can still
// beat the best route) must find exactly the routes of the full search.
TEST(Pathfinder, ShortcutsFindTheSameRoutesAsTheFullSearch)
{
    ZarnRandom random;
    random.Seed(7);
    int routes = 0;
    for (int trial = 0; trial < 400; trial++)
    {
        int w = 2 + random.Get(13);
        int h = 1 + random.Get(13);
        int density = random.Get(60);
        std::vector<uint8_t> cells(static_cast<size_t>(w * h));
        for (uint8_t& c : cells) c = random.Get(100) < density ? 1 : 0;
        int x1 = random.Get(w);
        int y1 = random.Get(h);
        int x2 = random.Get(w);
        int y2 = random.Get(h);
        if (random.Get(4) != 0) cells[static_cast<size_t>(y2 * w + x2)] = 0;

        Pathfinder results[2];
        bool found[2];
        for (int k = 0; k < 2; k++)
        {
            Pathfinder& f = results[k];
            f.shortcuts = k == 0;
            f.width = w;
            f.height = h;
            f.blocked = cells.data();
            f.cost.assign(cells.size(), 0xffffffffu);
            found[k] = f.Go(x1, y1, x2, y2);
        }
        ASSERT_EQ(found[0], found[1]) << trial;
        EXPECT_EQ(Text(results[0].route), Text(results[1].route)) << trial;
        EXPECT_EQ(results[0].bestCost, results[1].bestCost) << trial;
        EXPECT_EQ(results[0].turnCount, results[1].turnCount) << trial;
        if (found[0]) routes++;
    }
    // Enough of the trials have a route for the comparison to mean something.
    EXPECT_GT(routes, 100);

    // A winding route at the turn limit, and one past it.
    for (int runs : {50, 51, 52})
    {
        Maze maze = Staircase(runs);
        Pathfinder fast;
        Pathfinder full;
        full.shortcuts = false;
        EXPECT_EQ(maze.Route(fast), maze.Route(full)) << runs;
        EXPECT_EQ(Text(fast.route), Text(full.route)) << runs;
    }
}

}  // namespace
