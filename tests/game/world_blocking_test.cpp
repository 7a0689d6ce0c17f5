// The cell rules and rectangle queries objects move against, the crate lookups and the breaking
// of crates.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "game/devices/crate.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

// The answers of the cell rules for one code, written out from the rule table.
struct Expected
{
    bool any, anyGoo;    // IsBlocked with gooSolid true, false
    bool dir[3];         // IsBlockedDir, dx = -1, 0, 1 (gooSolid true)
    bool ground, y;      // IsBlockedGround, IsBlockedY (gooSolid true)
    bool wall[3];        // IsBlockedOneWayWall, dx = -1, 0, 1
    bool crateSolid[3];  // CrateSolid, dx = -1, 0, 1
    bool crateEnter[3];  // CrateCanEnter, dx = -1, 0, 1
};

Expected ExpectedFor(int code)
{
    std::set<int> const openToAll = {0, 33, 34, 35, 63, 67, 73};
    Expected e{};
    bool blocks = !openToAll.count(code);
    e.any = e.anyGoo = blocks;
    e.dir[0] = e.dir[1] = e.dir[2] = blocks;
    e.ground = blocks;
    e.y = blocks;
    bool crateStops = !(code == 0 || code == 2 || code == 63 || code == 64);
    bool crateEnters = code == 0 || code == 63 || code == 64;
    for (int k = 0; k < 3; k++)
    {
        e.crateSolid[k] = crateStops;
        e.crateEnter[k] = crateEnters;
    }
    switch (code)
    {
    case 2:
        e.anyGoo = false;  // goo answers the caller's flag
        break;
    case 54:
        e.any = e.anyGoo = e.y = false;
        e.dir[0] = false;
        e.wall[1] = e.wall[2] = true;
        e.crateSolid[0] = e.crateSolid[1] = false;
        e.crateEnter[0] = e.crateEnter[1] = true;
        break;
    case 55:
        e.any = e.anyGoo = e.y = false;
        e.dir[2] = false;
        e.wall[0] = e.wall[1] = true;
        e.crateSolid[1] = e.crateSolid[2] = false;
        e.crateEnter[1] = e.crateEnter[2] = true;
        break;
    case 64:
        e.any = e.anyGoo = e.y = false;
        e.dir[0] = e.dir[1] = e.dir[2] = false;
        break;
    case 68:
    case 69: e.y = false; break;
    default: break;
    }
    return e;
}

TEST(WorldBlocking, EveryBlockCodeAnswersEveryCellRule)
{
    World world;
    world.InitializeGrid(128, 1);
    for (int code = 0; code < 128; code++) world.SetGrid(code, 0, code);
    float const dxs[3] = {-1.0f, 0.0f, 1.0f};
    for (int code = 0; code < 128; code++)
    {
        Expected e = ExpectedFor(code);
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_EQ(world.IsBlocked(code, 0, true), e.any);
        EXPECT_EQ(world.IsBlocked(code, 0, false), e.anyGoo);
        EXPECT_EQ(world.IsBlockedGround(code, 0, true), e.ground);
        EXPECT_EQ(world.IsBlockedGround(code, 0, false), code == 2 ? false : e.ground);
        for (float dy : {-5.0f, 0.0f, 5.0f})
        {
            EXPECT_EQ(world.IsBlockedY(code, 0, dy, true), e.y);
            EXPECT_EQ(world.IsBlockedY(code, 0, dy, false), code == 2 ? false : e.y);
        }
        for (int k = 0; k < 3; k++)
        {
            EXPECT_EQ(world.IsBlockedDir(code, 0, dxs[k], true), e.dir[k]) << dxs[k];
            EXPECT_EQ(world.IsBlockedDir(code, 0, dxs[k], false), code == 2 ? false : e.dir[k]);
            EXPECT_EQ(world.IsBlockedOneWayWall(code, 0, dxs[k]), e.wall[k]) << dxs[k];
            EXPECT_EQ(world.CrateSolid(code, 0, dxs[k]), e.crateSolid[k]) << dxs[k];
            EXPECT_EQ(world.CrateCanEnter(code, 0, dxs[k]), e.crateEnter[k]) << dxs[k];
        }
    }
    // Outside the grid nothing blocks and a crate may enter.
    for (IPoint cell : {IPoint(-1, 0), IPoint(128, 0), IPoint(0, -1), IPoint(0, 1)})
    {
        EXPECT_FALSE(world.IsBlocked(cell.x, cell.y, true));
        EXPECT_FALSE(world.IsBlockedDir(cell.x, cell.y, 0.0f, true));
        EXPECT_FALSE(world.IsBlockedGround(cell.x, cell.y, true));
        EXPECT_FALSE(world.IsBlockedY(cell.x, cell.y, 1.0f, true));
        EXPECT_FALSE(world.CrateSolid(cell.x, cell.y, 1.0f));
        EXPECT_TRUE(world.CrateCanEnter(cell.x, cell.y, 1.0f));
    }
}

// A crate for the queries: a plain Crate placed at a point.
Crate* AddCrate(World& world, ZarnPoint at)
{
    Crate* crate = new Crate;
    crate->position = at;
    world.objects.Add(crate);
    return crate;
}

TEST(WorldBlocking, RectangleQueriesMeetTheCellsAroundTheCentreAndTheCrates)
{
    TextWorld t({
        "......",
        "..#...",
        "......",
        "[....]",
    });
    World& w = *t.world;
    struct Case
    {
        ZarnRect rect;
        float d;
        bool collide, dir, y;
    };
    Case const cases[] = {
        {ZarnRect(2, 2, 30, 30), 1.0f, false, false, false},     // clear of the wall
        {ZarnRect(85, 45, 20, 20), 1.0f, true, true, true},      // inside the wall cell
        {ZarnRect(85, 80, 20, 20), 1.0f, false, false, false},   // touches the wall's bottom edge
        {ZarnRect(110, 50, 20, 20), 1.0f, true, true, true},     // overlaps the wall from the right
        {ZarnRect(120, 80, 20, 20), 1.0f, false, false, false},  // meets its corner only
        {ZarnRect(10, 130, 20, 20), -1.0f, false, false, false},  // wall 54 moving left
        {ZarnRect(10, 130, 20, 20), 1.0f, false, true, false},    // wall 54 moving right
        {ZarnRect(210, 130, 20, 20), 1.0f, false, false, false},  // wall 55 moving right
        {ZarnRect(210, 130, 20, 20), 0.0f, false, true, false},   // wall 55 standing
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rect.x) + "," + std::to_string(c.rect.y));
        EXPECT_EQ(w.Collide(c.rect), c.collide);
        EXPECT_EQ(w.CollideDir(c.rect, c.d), c.dir);
        EXPECT_EQ(w.CollideY(c.rect, c.d, true), c.y);
    }

    // A crate makes all three true where no cell blocks; a killed one is ignored.
    ZarnRect clear(2, 2, 30, 30);
    Crate* crate = AddCrate(w, ZarnPoint(45, 20));  // square 25..65 x 0..40
    EXPECT_TRUE(w.Collide(clear));
    EXPECT_TRUE(w.CollideDir(clear, -1.0f));
    EXPECT_TRUE(w.CollideY(clear, 1.0f, false));
    crate->position = ZarnPoint(52, 20);  // square 32..72: only touches the rect's right edge
    EXPECT_FALSE(w.Collide(clear));
    crate->position = ZarnPoint(45, 20);
    crate->Kill();
    EXPECT_FALSE(w.Collide(clear));
    EXPECT_FALSE(w.CollideY(clear, 1.0f, true));
}

TEST(WorldBlocking, GooRaisesTheFlagOnlyWhereItBlocks)
{
    TextWorld t({
        "R....",
        "..~..",
        ".....",
        "..~..",
        ".....",
    });
    World& w = *t.world;
    ZarnRect belowGoo(82, 75, 16, 20);  // centre in (2, 2), overlapping the goo above it
    ZarnRect onGoo(82, 122, 16, 16);    // centre in the goo at (2, 3)
    struct Case
    {
        bool helmet;
        int query;  // 0 Collide, 1 CollideDir, 2 CollideY solid, 3 CollideY not solid
        ZarnRect rect;
        bool hit, flag;
    };
    Case const cases[] = {
        {false, 0, belowGoo, true, true},   {true, 0, belowGoo, true, false},
        {false, 1, belowGoo, true, true},   {true, 1, belowGoo, true, false},
        {false, 2, belowGoo, true, true},   {true, 2, belowGoo, true, false},
        {false, 3, belowGoo, false, false}, {true, 0, onGoo, true, true},
        {false, 3, onGoo, false, false},
    };
    for (Case const& c : cases)
    {
        t.robot->apps[Robot::kAppHelmet] = c.helmet;
        w.touchedGoo = false;
        bool hit = c.query == 0   ? w.Collide(c.rect)
                   : c.query == 1 ? w.CollideDir(c.rect, 1.0f)
                                  : w.CollideY(c.rect, 1.0f, c.query == 2);
        EXPECT_EQ(hit, c.hit) << c.query << " helmet " << c.helmet;
        EXPECT_EQ(w.touchedGoo, c.flag) << c.query << " helmet " << c.helmet;
    }
}

// What a rectangle query answers, from its description: among the nine cells around the rect's
// centre, taken centre first and then row by row, the first cell inside the grid that the rect
// overlaps and whose rule blocks decides; blocking goo raises the flag, except above the
// centre's row under the helmet.
struct Answer
{
    bool hit = false;
    bool flag = false;
};

Answer ExpectedQuery(World& w, ZarnRect const& r, int query, float d)
{
    static constexpr IPoint kOrder[9] = {IPoint(0, 0),  IPoint(-1, -1), IPoint(0, -1),
                                         IPoint(1, -1), IPoint(-1, 0),  IPoint(1, 0),
                                         IPoint(-1, 1), IPoint(0, 1),   IPoint(1, 1)};
    IPoint centre = World::WorldToGrid(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    if (centre.x == INT_MIN || centre.y == INT_MIN) return {};
    for (IPoint o : kOrder)
    {
        int col = centre.x + o.x, row = centre.y + o.y;
        if (!w.IsInsideGrid(col, row) || !r.Intersects(World::GridToWorldRect(col, row))) continue;
        bool blocks = query == 0   ? w.IsBlocked(col, row, true)
                      : query == 1 ? w.IsBlockedDir(col, row, d, true)
                                   : w.IsBlockedY(col, row, d, query == 2);
        if (!blocks) continue;
        bool helmet = w.robot && w.robot->HasApp(Robot::kAppHelmet);
        return {true, w.GetGrid(col, row) == kBlockGoo && !(o.y == -1 && helmet)};
    }
    return {};
}

// Every kind of cell next to every other, goo beside and above solid cells, the robot's cell
// (0, 0) open; OpenVertically adds the two codes open only up and down.
// clang-format off
std::vector<std::string> const kMixedCells = {
    "R.~#[]-",
    "#~.]-.[",
    "~#.[~#.",
    ".-]~.#~",
    "[.#.~]#",
};
// clang-format on

void OpenVertically(World& w)
{
    w.SetGrid(6, 0, kBlockFloorSpikes);
    w.SetGrid(2, 2, kBlockCeilingSpikes);
}

// Boxes of several sizes over the grid of kMixedCells and beyond its edges in steps of 7.5 (so
// that many touch cell edges exactly), and boxes with NaN, infinite, far and negative-zero fields.
std::vector<ZarnRect> SweptRects()
{
    std::vector<ZarnPoint> const sizes = {ZarnPoint(30, 30), ZarnPoint(16, 20), ZarnPoint(40, 40),
                                          ZarnPoint(0, 0), ZarnPoint(130, 90)};
    std::vector<ZarnRect> rects;
    for (ZarnPoint size : sizes)
        for (float y = -70.0f; y <= 230.0f; y += 7.5f)
            for (float x = -70.0f; x <= 310.0f; x += 7.5f) rects.emplace_back(x, y, size.x, size.y);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    for (float odd : {nan, inf, -inf, 3e9f, -3e9f, -0.0f})
    {
        rects.emplace_back(odd, 50.0f, 30.0f, 30.0f);
        rects.emplace_back(50.0f, odd, 30.0f, 30.0f);
        rects.emplace_back(50.0f, 50.0f, odd, 30.0f);
        rects.emplace_back(50.0f, 50.0f, 30.0f, odd);
    }
    return rects;
}

TEST(WorldBlocking, RectangleQueriesAnswerAsTheirDescriptionAcrossTheGridAndItsEdges)
{
    TextWorld t(kMixedCells);
    World& w = *t.world;
    OpenVertically(w);
    std::vector<ZarnRect> const rects = SweptRects();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    int hits = 0, flags = 0;
    for (bool helmet : {false, true})
    {
        t.robot->apps[Robot::kAppHelmet] = helmet;
        for (ZarnRect const& r : rects)
            for (int query = 0; query < 4; query++)
                for (float d : {-1.0f, 0.0f, 1.0f, nan})
                {
                    Answer want = ExpectedQuery(w, r, query, d);
                    w.touchedGoo = false;
                    bool hit = query == 0   ? w.Collide(r)
                               : query == 1 ? w.CollideDir(r, d)
                                            : w.CollideY(r, d, query == 2);
                    ASSERT_EQ(hit, want.hit) << r.x << "," << r.y << " " << r.w << "x" << r.h
                                             << " query " << query << " d " << d;
                    ASSERT_EQ(w.touchedGoo, want.flag) << r.x << "," << r.y << " " << r.w << "x"
                                                       << r.h << " query " << query << " d " << d;
                    hits += hit;
                    flags += w.touchedGoo;
                    if (query != 1) continue;
                    // The same across with the rect's fields passed one by one.
                    w.touchedGoo = false;
                    ASSERT_EQ(w.CollideDir(r.x, r.y, r.w, r.h, d), want.hit);
                    ASSERT_EQ(w.touchedGoo, want.flag);
                }
    }
    // The sweep met both answers and both flags.
    EXPECT_GT(hits, 0);
    EXPECT_GT(flags, 0);
}

// A move asks up or down only after a blocked move across, which holds because a rect clear
// across is always clear up and down.
TEST(WorldBlocking, WhateverBlocksUpOrDownBlocksAcrossToo)
{
    TextWorld t(kMixedCells);
    World& w = *t.world;
    OpenVertically(w);
    std::vector<ZarnRect> const rects = SweptRects();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    int blockedY = 0, onlyAcross = 0;
    // Without a crate, then with one.
    for (bool withCrate : {false, true})
    {
        if (withCrate) AddCrate(w, ZarnPoint(150, 110));
        for (ZarnRect const& r : rects)
            for (float dx : {-1.0f, 0.0f, 1.0f, nan})
                for (float dy : {-1.0f, 0.0f, 1.0f})
                    for (bool gooSolid : {false, true})
                    {
                        bool across = w.CollideDir(r, dx);
                        bool upDown = w.CollideY(r, dy, gooSolid);
                        ASSERT_TRUE(across || !upDown) << r.x << "," << r.y << " " << r.w << "x"
                                                       << r.h << " dx " << dx << " dy " << dy;
                        blockedY += upDown;
                        onlyAcross += across && !upDown;
                    }
    }
    EXPECT_GT(blockedY, 0);
    EXPECT_GT(onlyAcross, 0);
}

// Near the far end of a grid 2^21 cells long, where floats are 8 apart, a box meets its cells
// as described on either side of that length.
TEST(WorldBlocking, RectangleQueriesOnTheLongestGrids)
{
    for (int width : {(1 << 21), (1 << 21) + 8})
    {
        World w;
        w.InitializeGrid(width, 2);
        for (int col = width - 6; col < width; col += 2) w.SetGrid(col, 0, kBlockSolid);
        float const last = static_cast<float>(width - 1) * 40.0f;
        for (float x = last - 200.0f; x <= last + 120.0f; x += 8.0f)
            for (float size : {0.0f, 16.0f, 40.0f, 48.0f})
            {
                ZarnRect const r(x, 8.0f, size, size);
                for (int query = 0; query < 3; query++)
                {
                    Answer want = ExpectedQuery(w, r, query, 1.0f);
                    bool hit = query == 0   ? w.Collide(r)
                               : query == 1 ? w.CollideDir(r, 1.0f)
                                            : w.CollideY(r, 1.0f, true);
                    ASSERT_EQ(hit, want.hit) << width << ": " << x << " size " << size;
                }
            }
    }
}

TEST(WorldBlocking, AQueryOnAGridOfAnotherSizeFindsItsCellsAgain)
{
    // The same box asked about in two worlds in a row: it meets the last cell of the wider grid
    // and lies just beyond the narrower one.
    ZarnRect const box(205, 10, 20, 20);
    {
        TextWorld wide({"R.####"});
        EXPECT_TRUE(wide.world->Collide(box));
    }
    {
        TextWorld narrow({"R.###"});
        EXPECT_FALSE(narrow.world->Collide(box));
        EXPECT_TRUE(narrow.world->Collide(ZarnRect(165, 10, 20, 20)));
    }
}

TEST(WorldBlocking, CrateLookupsSkipKilledCratesAndTheExceptedOne)
{
    TextWorld t({"........"});
    World& w = *t.world;
    Crate* a = AddCrate(w, ZarnPoint(60, 20));   // 40..80
    Crate* b = AddCrate(w, ZarnPoint(100, 20));  // 80..120
    ASSERT_EQ(w.crates.size(), 2u);
    EXPECT_EQ(w.CrateIn(ZarnRect(70, 0, 20, 40), nullptr), a);
    EXPECT_EQ(w.CrateIn(ZarnRect(70, 0, 20, 40), a), b);
    EXPECT_EQ(w.CrateIn(ZarnRect(50, 0, 10, 40), a), nullptr);
    EXPECT_EQ(w.CrateIn(ZarnRect(0, 0, 40, 40), nullptr), nullptr);  // touches a's edge only
    EXPECT_TRUE(w.CrateAt(ZarnPoint(40, 0)));                        // a's corner is inside
    EXPECT_FALSE(w.CrateAt(ZarnPoint(120, 20)));                     // b's right edge is not
    a->Kill();
    EXPECT_EQ(w.CrateIn(ZarnRect(70, 0, 20, 40), nullptr), b);
    EXPECT_FALSE(w.CrateAt(ZarnPoint(50, 20)));
}

TEST(WorldBlocking, BreakingCratesKillsThemWithoutTouchingThePhysicsGenerator)
{
    TextWorld t({"........"});
    World& w = *t.world;
    gPhysicsRand.Seed(77);
    ZarnRandom before = gPhysicsRand;
    Crate* a = AddCrate(w, ZarnPoint(60, 20));
    Crate* b = AddCrate(w, ZarnPoint(100, 20));
    Crate* c = AddCrate(w, ZarnPoint(220, 20));
    w.BreakCrateIn(ZarnRect(70, 0, 20, 40));
    EXPECT_TRUE(a->IsKilled());
    EXPECT_TRUE(b->IsKilled());
    EXPECT_FALSE(c->IsKilled());
    w.BreakCrate(c);
    EXPECT_TRUE(c->IsKilled());
    EXPECT_EQ(gPhysicsRand.j, before.j);
    EXPECT_EQ(0, memcmp(gPhysicsRand.table, before.table, sizeof before.table));
    // The killed crates leave the list when their objects are freed.
    t.Run(3);
    EXPECT_TRUE(w.crates.empty());
}

TEST(WorldBlocking, BeltTickAtGivesTheKeyedEntryOfTheCellsSwitchId)
{
    TextWorld t({">>>"});
    World& w = *t.world;
    w.beltPhase = 3.0f;
    w.switchIds.assign(3, 0);
    w.switchIds[1] = 7;
    w.switchIds[2] = 8;
    w.keyedBelts.push_back({7, 0.5f, 0.5f, 11.0f});
    float phase = 0.0f;
    EXPECT_EQ(w.BeltTickAt(0, 0, phase), nullptr);
    EXPECT_EQ(phase, 3.0f);
    EXPECT_EQ(w.BeltTickAt(1, 0, phase), &w.keyedBelts[0]);
    EXPECT_EQ(phase, 11.0f);
    EXPECT_EQ(w.BeltTickAt(2, 0, phase), nullptr);  // an id without an entry
    EXPECT_EQ(phase, 3.0f);
    EXPECT_EQ(w.BeltTickAt(5, 0, phase), nullptr);
    EXPECT_EQ(phase, 3.0f);
}

}  // namespace
