// Crates tick by tick on fixture worlds: pushing from each side, ledges and holes, landings,
// goo, crushing, belts and stacks with riders.
#include <gtest/gtest.h>

#include <cmath>

#include "crate_test_support.h"

namespace
{

using cratetest::CentreX;
using cratetest::CentreY;
using cratetest::CrateWorld;
using cratetest::GuyStandIn;

// --- Pushing ---

struct PushCase
{
    char const* name;
    std::vector<std::string> rows;
    uint32_t action;
    // 1 for right and -1 for left: the sign of each expected step and of the push speed, and the
    // side on which the gap is measured.
    float dir;
};

// Holds the key for 40 ticks in an open row, checking each tick on which the crate moves, then
// lets go and checks that it stays put. The crate has 160 units of room on the pushed side, 80
// ticks' worth, so it cannot reach the wall.
TEST(CratePush, FromEachSideTheCrateMovesTwoUnitsATickAndStopsWhereItIsLetGo)
{
    PushCase const cases[] = {
        {"from the left",
         {"##########", "#........#", "#..RC....#", "##########"},
         World::kActionRight,
         1.0f},
        {"from the right",
         {"##########", "#........#", "#....CR..#", "##########"},
         World::kActionLeft,
         -1.0f},
        {"the game's robot from the left",
         {"##########", "#........#", "#..rC....#", "##########"},
         World::kActionRight,
         1.0f},
        {"the game's robot from the right",
         {"##########", "#........#", "#....Cr..#", "##########"},
         World::kActionLeft,
         -1.0f},
    };
    for (PushCase const& c : cases)
    {
        SCOPED_TRACE(c.name);
        CrateWorld t(c.rows);
        Crate* crate = t.crate();
        float start = crate->position.x;
        int pushTicks = 0;
        for (int i = 0; i < 40; i++)  // the game's robot takes no commands for its first 10
        {
            float before = crate->position.x;
            t.Tick(c.action);
            float step = crate->position.x - before;
            // Ticks before the robot reaches the crate do not count as pushing.
            if (step == 0.0f) continue;
            pushTicks += 1;
            EXPECT_FLOAT_EQ(step, 2.0f * c.dir);
            EXPECT_EQ(t.bot()->pushedCrate, crate);
            EXPECT_EQ(crate->pushSpeed, c.dir);
            // The robot stays against the crate it pushes.
            ZarnRect box = t.bot()->CollisionBox();
            // The distance between the two facing edges: the crate's left edge and the robot's
            // right when pushing right, the other way round when pushing left.
            float gap = c.dir > 0.0f ? crate->Left() - (box.x + box.w) : box.x - crate->Right();
            EXPECT_NEAR(gap, 0.0f, 0.5f);
        }
        EXPECT_GE(pushTicks, 20);
        // The push ends when the robot's update sees the key released; a crate updated
        // before the robot in the list still moves on that tick.
        t.Tick();
        // Accepts both update orders. After 30 counted ticks to the right the crate should be 60
        // units on; if it is at 62 it moved once more on the release tick, and the count becomes
        // 31.
        if (crate->position.x != start + 2.0f * c.dir * static_cast<float>(pushTicks))
            pushTicks += 1;
        float stopped = crate->position.x;
        // Twenty more ticks without a key show that the crate does not glide on.
        t.Run(20);
        EXPECT_EQ(crate->position.x, stopped);
        EXPECT_EQ(crate->pushSpeed, 0.0f);
        EXPECT_EQ(t.bot()->pushedCrate, nullptr);
        EXPECT_FLOAT_EQ(stopped - start, 2.0f * c.dir * static_cast<float>(pushTicks));
    }
}

// In each case the key is held for 30 ticks, and no crate in the world may move or take a push
// speed, nor may the robot hold one as pushed. In the case with two crates this covers the second
// one too.
TEST(CratePush, RefusedWithoutTracksAgainstAWallAgainstACrateAndInTheAir)
{
    struct Case
    {
        char const* name;
        std::vector<std::string> rows;
        bool tracks;
    };
    Case const cases[] = {
        {"no tracks app", {"#######", "#RC...#", "#######"}, false},
        {"against a wall", {"#######", "#RC#..#", "#######"}, true},
        {"against a second crate", {"#######", "#RCC..#", "#######"}, true},
        {"the robot in the air", {"#######", "#R....#", "#.C...#", "#.#...#", "#######"}, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        CrateWorld t(c.rows);
        t.bot()->apps[Robot::kAppTracks] = c.tracks;
        std::vector<ZarnPoint> start;
        for (Crate* crate : t.world->crates) start.push_back(crate->position);
        for (int i = 0; i < 30; i++)
        {
            // The robot in the air is lifted back up each tick, so it never stands.
            if (c.rows.size() == 5) t.bot()->position.y = CentreY(1) - 1.0f - 20.0f;
            t.Tick(World::kActionRight);
            EXPECT_EQ(t.bot()->pushedCrate, nullptr);
        }
        for (size_t i = 0; i < start.size(); i++)
        {
            EXPECT_EQ(t.world->crates[i]->position.x, start[i].x);
            EXPECT_EQ(t.world->crates[i]->position.y, start[i].y);
            EXPECT_EQ(t.world->crates[i]->pushSpeed, 0.0f);
        }
    }
}

// The belt's movement and the push are added up within a tick, so the same push gives 3 units
// along the belt and 1 against it.
TEST(CratePush, OnABeltThePushAddsToTheBeltSpeed)
{
    struct Case
    {
        char const* name;
        char belt;
        float expected;  // units per pushed tick: 2 + 1 with the belt, 2 - 1 against it
    };
    for (Case const& c : {Case{"with the belt", '>', 3.0f}, Case{"against the belt", '<', 1.0f}})
    {
        SCOPED_TRACE(c.name);
        std::string beltRow = "####" + std::string(12, c.belt) + "##";
        CrateWorld t({"##################", "#..RC............#", beltRow, "##################"});
        // Current and target speed are set together, so the belt runs at its full rate from the
        // first tick and does not have to build up to it.
        t.world->beltSpeed = t.world->beltTargetSpeed = 0.2f;  // 1 unit a tick
        // The crate rides the belt from the start, so it is pushed from a standing start by a
        // robot placed against it.
        Crate* crate = t.crate();
        // The robot's box reaches 7 units to each side, so its right edge touches the crate's left
        // edge exactly.
        t.bot()->position.x = crate->Left() - 7.0f;
        // PushCrate is called here outside a tick, before any key press has given the robot a
        // direction, so the test supplies it.
        t.bot()->moveDirection = 1.0f;
        ASSERT_TRUE(t.bot()->PushCrate());
        // One tick with the key held before measuring, so that the steps below are taken with push
        // and belt both in force.
        t.Tick(World::kActionRight);
        for (int i = 0; i < 5; i++)
        {
            float before = crate->position.x;
            t.Tick(World::kActionRight);
            EXPECT_FLOAT_EQ(crate->position.x - before, c.expected);
        }
        EXPECT_NE(crate->beltCode, 0);
    }
}

TEST(CratePush, OneWayWallsLetACrateThroughOnlyTheirWay)
{
    {
        SCOPED_TRACE("passable moving right");
        CrateWorld t({"##########", "#........#", "#.RC]....#", "##########"});
        t.Hold(World::kActionRight, 50);
        t.Run(10);
        // Being more than 10 units past the centre of the wall's cell means the crate went into
        // the block and was not stopped at its edge. The block itself must still be there
        // afterwards.
        EXPECT_GT(t.crate()->position.x - CentreX(4), 10.0f);
        EXPECT_EQ(t.world->GetGrid(4, 2), kBlockOneWayRight);
    }
    {
        SCOPED_TRACE("passable moving left");
        CrateWorld t({"##########", "#........#", "#.RC[....#", "##########"});
        t.Hold(World::kActionRight, 40);
        // The crate starts flush against the block, so a refused push leaves it exactly where it
        // was.
        EXPECT_EQ(t.crate()->position.x, CentreX(3));
        EXPECT_EQ(t.crate()->pushSpeed, 0.0f);
    }
}

// Room takes a signed distance and returns how much of it is free, as a positive number in both
// directions. The requested distance caps the answer: with 2 units to the wall, asking for 5 to
// the right gives 2, and asking for 5 to the left gives the whole 5.
TEST(CrateRoom, TheFreeDistanceToAWallOrACrate)
{
    CrateWorld t({"##########", "#.C......#", "##########"});
    Crate* crate = t.crate();
    float wallLeft = 40.0f * 9.0f;
    // The crate's edges lie 20 units from its position, so its right edge ends up 2 units short of
    // the wall.
    crate->position.x = wallLeft - 2.0f - 20.0f;
    EXPECT_FLOAT_EQ(crate->Room(5.0f), 2.0f);
    EXPECT_FLOAT_EQ(crate->Room(-5.0f), 5.0f);
    EXPECT_EQ(crate->Room(0.0f), 0.0f);
    crate->position.x = wallLeft - 20.0f;
    EXPECT_EQ(crate->Room(5.0f), 0.0f);

    Crate* other = t.world->AddCrate(ZarnPoint(CentreX(5), CentreY(1)));
    crate->position.x = other->Left() - 1.0f - 20.0f;
    EXPECT_FLOAT_EQ(crate->Room(5.0f), 1.0f);
    // Touching crates have no room towards each other, whichever of the two is asked.
    crate->position.x = other->Left() - 20.0f;
    EXPECT_EQ(crate->Room(5.0f), 0.0f);
    EXPECT_FLOAT_EQ(other->Room(-5.0f), 0.0f);
}

// --- Ledges and holes ---

TEST(CrateLedge, OneUnitOnTheLedgeStaysLessSlidesToTheNextColumnAndFalls)
{
    // The ledge ends at x = 120. The crate starts with its left edge at 80, so an offset of 39
    // leaves 1 unit on the ledge and 39.5 leaves half a unit.
    std::vector<std::string> rows = {"#.......#", "#.C.....#", "###.....#", "#########"};
    {
        SCOPED_TRACE("one unit");
        CrateWorld t(rows);
        Crate* crate = t.crate();
        crate->position.x += 39.0f;
        for (int i = 0; i < 30; i++)
        {
            t.Tick();
            EXPECT_FALSE(crate->falling);
            EXPECT_NEAR(crate->position.x, CentreX(2) + 39.0f, 0.001f);
        }
    }
    {
        SCOPED_TRACE("half a unit");
        CrateWorld t(rows);
        Crate* crate = t.crate();
        crate->position.x += 39.5f;
        // It slides exactly into the next column, where nothing holds it, and falls from there.
        t.Tick();
        // Compared exactly: the slide must end with the left edge at 120. Any overlap left with
        // the ledge would still be footing, and the crate would not drop straight down the column.
        EXPECT_EQ(crate->position.x, CentreX(3));
        EXPECT_TRUE(crate->falling);
        // The slide and the first half unit of the fall happen on the same tick.
        EXPECT_EQ(crate->position.y, CentreY(1) + 0.5f);
        t.Run(40);
        EXPECT_FALSE(crate->falling);
        EXPECT_EQ(crate->position.x, CentreX(3));
        EXPECT_EQ(crate->position.y, CentreY(2));
    }
}

// Footing lists the stretches of floor under a sweep of the crate's left edge; FreeX uses such
// gaps to find how far the crate can go before nothing holds it.
TEST(CrateLedge, FootingAndFreeX)
{
    CrateWorld t({"#.......#", "#.C.....#", "###..####", "#########"});
    Crate* crate = t.crate();
    std::vector<std::pair<float, float>> footing;
    // A short sweep sees the floor on the left only, merged into one interval.
    crate->Footing(crate->Left(), crate->Left() + 1.0f, footing);
    ASSERT_EQ(footing.size(), 1u);
    // Columns 1 and 2, 40 to 80 and 80 to 120, come out as one stretch. Without the merge a seam
    // between two floor cells would look like an edge.
    EXPECT_EQ(footing[0], std::make_pair(40.0f, 120.0f));
    // The sweep covers x from 80 to 220, the crate's width included, so it now meets the floor
    // beyond the hole. The vector is reused without clearing, and must hold the new result alone.
    crate->Footing(crate->Left(), crate->Left() + 100.0f, footing);
    ASSERT_EQ(footing.size(), 2u);
    EXPECT_EQ(footing[1], std::make_pair(200.0f, 280.0f));
    // The hole is 80 wide: every left edge from 120 to 160 lies free; the nearest is 120.
    float edge = 0.0f;
    // The left edge goes from 80 to 120, a distance of 40, and the edge found is written to the
    // second argument.
    EXPECT_FLOAT_EQ(crate->FreeX(100.0f, &edge), 40.0f);
    EXPECT_EQ(edge, 120.0f);
    // No free place lies within 10 units, so the whole requested distance comes back. The edge
    // pointer may be null.
    EXPECT_FLOAT_EQ(crate->FreeX(10.0f, nullptr), 10.0f);
    // In the air there is no footing at all.
    crate->position.y -= 10.0f;
    EXPECT_EQ(crate->FreeX(1.0f, nullptr), 0.0f);
    EXPECT_EQ(crate->FreeX(-1.0f, nullptr), 0.0f);
}

// The hole is exactly as wide as the crate, so it fits at one position alone, with its left edge
// at 160. Pushed 2 units a tick from 120 it gets there by itself, but from 125 or 127 it goes from
// 159 to 161 and would step over the hole unless the move is cut short at 160.
TEST(CrateHole, PushedFromBetweenCellsItDropsIntoAHoleOfItsSize)
{
    struct Case
    {
        char const* name;
        float offset;
    };
    for (Case const& c : {Case{"from a cell", 0.0f}, Case{"from between cells", 5.0f},
                          Case{"from further between cells", 7.0f}})
    {
        SCOPED_TRACE(c.name);
        CrateWorld t({"###########", "#.........#", "#.RC......#", "####.######", "###########"});
        Crate* crate = t.crate();
        crate->position.x += c.offset;
        t.Hold(World::kActionRight, 40);
        t.Run(40);
        // An exact match shows that the crate went down the hole's column and not past it.
        EXPECT_EQ(crate->position.x, CentreX(4));
        EXPECT_EQ(crate->position.y, CentreY(3));
        EXPECT_FALSE(crate->falling);
        EXPECT_EQ(t.LiveCrates(), 1);
    }
}

// --- Landings ---

TEST(CrateLanding, FallsOntoAColumnOfCratesAndRestsOnItsTop)
{
    // Crates are numbered in map order, top row first: 0 is the one that falls, 1 and 2 are the
    // column it lands on.
    CrateWorld t({"#...#", "#.C.#", "#...#", "#...#", "#.C.#", "#.C.#", "#####"});
    Crate* top = t.crate(0);
    t.Tick();
    EXPECT_TRUE(top->falling);
    float fell = 0.0f;
    for (int i = 0; i < 40 && top->falling; i++)
    {
        // Read before each tick, because landing resets it to 0. The last value kept is the full
        // 80 units: the crate has covered the distance before the tick that ends its fall.
        fell = top->fallDistance;
        t.Tick();
    }
    EXPECT_FALSE(top->falling);
    EXPECT_EQ(top->fallSpeed, 0.0f);
    EXPECT_EQ(top->fallDistance, 0.0f);
    EXPECT_FLOAT_EQ(fell, 80.0f);  // two rows
    EXPECT_EQ(top->position.y, CentreY(3));
    EXPECT_EQ(top->Bottom(), t.crate(1)->Top());
}

TEST(CrateLanding, AColumnThatLosesItsFloorFallsOneByOne)
{
    CrateWorld t({"#...#", "#.C.#", "#.C.#", "#.C.#", "#.#.#", "#...#", "#####"});
    // The column first rests on its floor for a tick, so the fall below comes from removing the
    // block.
    t.Tick();
    t.world->SetGrid(2, 4, kBlockEmpty);
    float stretch = 0.0f;
    for (int i = 0; i < 80; i++)
    {
        t.Tick();
        float lo = t.crate(0)->position.y;
        float hi = t.crate(2)->position.y;
        // Three crates at rest have centres 80 units apart from first to last. Anything beyond
        // that means a gap opened between them, so they started falling one after another and not
        // as one block.
        stretch = std::max(stretch, hi - lo - 80.0f);
    }
    EXPECT_GT(stretch, 0.0f);
    for (int n = 0; n < 3; n++)
    {
        // Crate n started in row n + 1 and must end two rows lower, with the column closed up
        // again.
        EXPECT_EQ(t.crate(n)->position.y, CentreY(n + 3));
        EXPECT_FALSE(t.crate(n)->falling);
    }
}

TEST(CrateLanding, ACrateOnAOneWayWallFallsThroughIt)
{
    // A one-way wall does not count as floor for a crate, whichever way it lets things pass
    // sideways.
    CrateWorld t({"#...#", "#.C.#", "#.[.#", "#...#", "#####"});
    t.Run(30);
    EXPECT_EQ(t.crate()->position.y, CentreY(3));
}

TEST(CrateLanding, InSlowFallBlocksACrateFallsAtMostOneAndAHalfATick)
{
    CrateWorld t({"#...#", "#.C.#", "#.o.#", "#.o.#", "#...#", "#####"});
    Crate* crate = t.crate();
    // It comes in fast; inside the blocks each tick's speed is cut to 1.5 at most.
    t.Run(10);
    // At 1.5 a tick these 30 ticks cover at most 45 units of the 80 that the two blocks span,
    // which is why the crate is still expected to be falling throughout.
    for (int i = 0; i < 30; i++)
    {
        t.Tick();
        EXPECT_TRUE(crate->falling);
        EXPECT_LE(crate->fallSpeed, 1.5f);
    }
    t.Run(100);
    EXPECT_FALSE(crate->falling);
    EXPECT_EQ(crate->position.y, CentreY(4));
}

// --- Goo ---

TEST(CrateGoo, OnGooAloneItSinksFortyTicksAndIsGoneTheGooStays)
{
    // The bottom crate stands on goo alone and sinks 1 unit a tick; with a depth of 39 it is still
    // live, and on the fortieth tick, one crate height, it is gone. The two above then come down
    // and go the same way.
    CrateWorld t({"#...#", "#.C.#", "#.C.#", "#.C.#", "##~##", "#####"});
    Crate* bottom = t.crate(2);
    t.Tick();
    EXPECT_EQ(bottom->sinkDepth, 1.0f);
    t.Run(38);
    EXPECT_EQ(bottom->sinkDepth, 39.0f);
    EXPECT_TRUE(bottom->Live());
    t.Tick();
    // The last look at this pointer: a killed crate is deleted soon after, so the checks that
    // follow count live crates instead.
    EXPECT_FALSE(bottom->Live());
    t.Run(300);
    EXPECT_EQ(t.LiveCrates(), 0);
    EXPECT_EQ(t.world->GetGrid(2, 4), kBlockGoo);
}

TEST(CrateGoo, HalfOnGooHalfOnSolidGroundItDoesNotSink)
{
    CrateWorld t({"#....#", "#.C..#", "##~###", "######"});
    Crate* crate = t.crate();
    // Half a cell to the right puts 20 units of the crate over goo and 20 over solid floor.
    crate->position.x += 20.0f;
    // Starts as true so that the check proves the call wrote false.
    bool gooOnly = true;
    EXPECT_TRUE(crate->Supported(&gooOnly));
    EXPECT_FALSE(gooOnly);
    t.Run(50);
    EXPECT_EQ(crate->sinkDepth, 0.0f);
    EXPECT_EQ(crate->position.y, CentreY(1));
}

TEST(CrateGoo, TheRobotRidingASinkingCrateGoesDownWithIt)
{
    CrateWorld t({"#...#", "#.R.#", "#.C.#", "##~##", "#####"});
    // The robot's feet are 21 units below its position, so this stands it exactly on the crate.
    t.bot()->position.y = t.crate()->Top() - 21.0f;
    t.Tick();
    t.Tick();
    // Measured after two ticks, once robot and crate are moving together; from then on both go
    // down 1 unit a tick.
    float y = t.bot()->position.y;
    for (int i = 0; i < 10; i++)
    {
        t.Tick();
        EXPECT_FLOAT_EQ(t.bot()->position.y, y + static_cast<float>(i + 1));
    }
}

// --- Crushing ---

TEST(CrateCrush, AFallingCrateKillsTheRobotAndARedGuyBelowIt)
{
    CrateWorld t({"#.....#", "#.C.C.#", "#.....#", "#.....#", "#.R.G.#", "#######"});
    // Gives the robot plenty of safety time, to show that it does not protect against being
    // crushed.
    t.bot()->safetyTicks = 1000;
    GuyStandIn* guy = t.Placed<GuyStandIn>('G');
    t.Run(40);
    EXPECT_GT(t.bot()->respawnTicks, 0);
    EXPECT_TRUE(guy->dying);
    // The crate comes to rest on the floor in the guy's row: what it crushes does not hold it up.
    EXPECT_EQ(t.crate(1)->position.y, CentreY(4));
}

TEST(CrateCrush, APushedCrateShovesARedGuyInTheOpenAndCrushesOneAgainstAWall)
{
    {
        SCOPED_TRACE("in the open");
        CrateWorld t({"#########", "#.......#", "#.RCG...#", "#########"});
        GuyStandIn* guy = t.Placed<GuyStandIn>('G');
        float x = guy->position.x;
        t.Hold(World::kActionRight, 22);
        EXPECT_FALSE(guy->dying);
        EXPECT_GT(guy->position.x, x + 10.0f);
        // The guy is moved just far enough to touch the crate's right edge, with neither gap nor
        // overlap.
        EXPECT_EQ(guy->CollisionBox().x, t.crate()->Right());
    }
    {
        SCOPED_TRACE("against a wall");
        CrateWorld t({"#########", "#.......#", "#.RCG#..#", "#########"});
        GuyStandIn* guy = t.Placed<GuyStandIn>('G');
        t.Hold(World::kActionRight, 30);
        EXPECT_TRUE(guy->dying);
    }
    {
        SCOPED_TRACE("a worm in its cell");
        CrateWorld t({"#########", "#.......#", "#.RCW...#", "#########"});
        Player* worm = t.Placed('W');
        t.Hold(World::kActionRight, 22);
        // A worm is not shoved like a red guy: it is crushed although the cells behind it are
        // open.
        EXPECT_TRUE(worm->dying);
        EXPECT_EQ(worm->hitPoints, -1);
    }
}

// --- Belts ---

TEST(CrateBelt, ABeltCarriesACrateToAWallAndKeepsRunningUnderIt)
{
    CrateWorld t({"#########", "#C....#.#", "#>>>>>>>#", "#########"});
    Crate* crate = t.crate();
    t.Tick();
    EXPECT_EQ(crate->beltCode, kBlockBeltRight);
    t.Run(150);
    // The wall in column 6 stops the crate in column 5, after 160 units. Its belt code must stay
    // set, because the crate is still standing on a running belt.
    EXPECT_NEAR(crate->position.x, CentreX(5), 0.01f);
    EXPECT_EQ(crate->beltCode, kBlockBeltRight);
}

TEST(CrateBelt, ItStopsWhereAnOpposingBeltStarts)
{
    CrateWorld t({"##########", "#C.......#", "#>>><<<<.#", "##########"});
    t.Run(150);
    // Centred in column 3, the crate's right edge is at 160, exactly where the belt running the
    // other way begins.
    EXPECT_NEAR(t.crate()->position.x, CentreX(3), 0.01f);
}

TEST(CrateBelt, ABeltCarriesACrateOffItsEndIntoAPit)
{
    // The belt ends at 200 and the pit in column 5 is one cell wide, so the crate has to drop with
    // its left edge exactly at 200 to reach the bottom.
    CrateWorld t({"#########", "#C......#", "#>>>>.###", "###.#.###", "#########"});
    t.Run(150);
    EXPECT_EQ(t.crate()->position.x, CentreX(5));
    EXPECT_EQ(t.crate()->position.y, CentreY(3));
    EXPECT_EQ(t.LiveCrates(), 1);
}

// The belt ends at 200 and the crate stops once its left edge is there, with its right edge at
// 240. A wall at 240 leaves the robot no space, while a wall at 280 leaves 40 units for its
// 14-unit box.
TEST(CrateBelt, ABeltDrivenCrateCrushesTheRobotOneCellBeforeAWallAndShovesItWithRoom)
{
    {
        SCOPED_TRACE("one cell of room");
        CrateWorld t({"##########", "#C...R#..#", "#>>>>#####", "##########"});
        int deaths = 0;
        for (int i = 0; i < 150; i++)
        {
            bool alive = t.bot()->respawnTicks == 0;
            t.Tick();
            // Counts the change from alive to dead, so one death is not counted again on each tick
            // of the respawn wait, and a second death after it would show.
            if (alive && t.bot()->respawnTicks > 0) deaths += 1;
        }
        EXPECT_EQ(deaths, 1);
    }
    {
        SCOPED_TRACE("two cells of room");
        CrateWorld t({"##########", "#C...R.#.#", "#>>>>#####", "##########"});
        t.bot()->safetyTicks = 1000;
        float x = t.bot()->position.x;
        t.Run(150);
        // Safety time does not prevent crushing, so a zero here means the robot was pushed along
        // and not crushed.
        EXPECT_EQ(t.bot()->respawnTicks, 0);
        EXPECT_GT(t.bot()->position.x, x + 10.0f);
    }
}

TEST(CrateBelt, ACrateOnABeltCarriesTheRobotOnTop)
{
    CrateWorld t({"############", "#R.........#", "#C.........#", "#>>>>>>>>>>#", "############"});
    t.bot()->position.y = t.crate()->Top() - 21.0f;
    float x = t.bot()->position.x;
    t.Run(40);
    EXPECT_GT(t.bot()->position.x - x, 40.0f);
    // The rider must cover the same distance as the crate: neither slipping back nor being carried
    // twice.
    EXPECT_FLOAT_EQ(t.bot()->position.x - x, t.crate()->position.x - CentreX(1));
}

TEST(CrateBelt, CarriedOffABeltItStopsAsSoonAsNoneOfItIsOnTheBelt)
{
    CrateWorld t({"##########", "#..C.....#", "#>>>>#####", "##########"});
    t.world->beltSpeed = t.world->beltTargetSpeed = 0.2f;
    t.Run(120);
    // Column 5 is the first place where no part of the crate is over the belt. It is 80 units from
    // the start, and at 1 unit a tick the 120 ticks leave time to show that it goes no further.
    EXPECT_EQ(t.crate()->position.x, CentreX(5));
    EXPECT_EQ(t.crate()->beltCode, 0);
}

// A crate resting on two moving crates must take over their movement once. If each carrier passed
// its own step on, the top crate would move 2 units a tick where the lower ones move 1.
TEST(CrateBelt, ACrateAcrossTwoCratesOnABeltMovesAsTheyDoNotTwice)
{
    CrateWorld t({"##############", "#............#", "#..C.........#", "#..CC........#",
                  "#>>>>>>>>>>>>#", "##############"});
    t.world->beltSpeed = t.world->beltTargetSpeed = 0.2f;
    Crate* top = t.crate(0);
    Crate* left = t.crate(1);
    top->position.x += 20.0f;  // across both lower crates
    for (int i = 0; i < 40; i++)
    {
        float topX = top->position.x;
        float leftX = left->position.x;
        t.Tick();
        EXPECT_FLOAT_EQ(top->position.x - topX, left->position.x - leftX) << i;
    }
    // Guards against the comparison above passing with nothing moving: in 40 ticks at 1 unit each
    // the top crate must have gone more than 30.
    EXPECT_GT(top->position.x - CentreX(3) - 20.0f, 30.0f);
}

// --- Stacks and riders ---

TEST(CrateStack, AStackOfThreeWithARiderMovesTogetherWhenPushedAtTheBottom)
{
    CrateWorld t({"##########", "#........#", "#...G....#", "#...C....#", "#...C....#",
                  "#..RC....#", "##########"});
    GuyStandIn* guy = t.Placed<GuyStandIn>('G');
    // Puts the guy on top of the upper crate, so that he counts as its rider.
    guy->position.y = t.crate(0)->Top() - 20.0f;
    float guyStart = guy->position.x;
    // The robot touches the bottom crate alone; the two above it and the guy move because each is
    // carried by what it stands on.
    t.Hold(World::kActionRight, 30);
    t.Run(20);
    float x = t.crate(2)->position.x;
    EXPECT_GT(x, CentreX(4) + 10.0f);
    for (int n = 0; n < 3; n++)
    {
        // Compared exactly: a difference of even a fraction would add up over a longer push and
        // shear the stack.
        EXPECT_EQ(t.crate(n)->position.x, x);
        EXPECT_FALSE(t.crate(n)->falling);
    }
    EXPECT_FLOAT_EQ(guy->position.x - guyStart, x - CentreX(4));
}

TEST(CrateStack, ATopCrateAgainstALowWallStaysAndFallsInPlace)
{
    // The wall in column 4 reaches down to the top crate's row but leaves the bottom row open, so
    // the bottom crate passes under it while the top one is held back.
    CrateWorld t({"#########", "#...#...#", "#..C#...#", "#.RC....#", "#########"});
    t.Hold(World::kActionRight, 30);
    t.Run(60);
    Crate* top = t.crate(0);
    Crate* bottom = t.crate(1);
    EXPECT_EQ(top->position.x, CentreX(3));
    // The top crate can settle in the bottom row once the lower one has cleared column 3, and it
    // must come straight down, without having been dragged along.
    EXPECT_EQ(top->position.y, CentreY(3));
    EXPECT_GT(bottom->position.x, CentreX(3) + 20.0f);
    EXPECT_FALSE(top->falling);
    EXPECT_FALSE(bottom->falling);
}

// RidersOf is called without a tick, so the result depends on the positions set here and not on
// any movement.
TEST(CrateRiders, TheRobotRidesTheCrateOnlyWhenMoreOfItsFeetAreOnIt)
{
    CrateWorld t({"######", "#R...#", "#.C..#", "#.#..#", "######"});
    Crate* crate = t.crate();
    Robot* bot = t.bot();
    // The crate stands on a one-cell pillar so its top is a floor line; the ground there is
    // open, so put the robot's feet level with the crate's top on the left.
    bot->position.y = crate->Top() - 21.0f;
    std::vector<Player*> riders;
    // The robot's box runs from 79 to 93 and the crate starts at 80.
    bot->position.x = crate->Left() + 6.0f;  // 13 of 14 units on the crate
    crate->RidersOf(riders);
    ASSERT_EQ(riders.size(), 1u);
    EXPECT_EQ(riders[0], bot);
    // Emptied so that a rider found by the first call cannot be mistaken for one found by the
    // second.
    riders.clear();
    // Now the box runs from 65 to 79, ending 1 unit before the crate.
    bot->position.x = crate->Left() - 8.0f;  // no overlap at all
    crate->RidersOf(riders);
    EXPECT_TRUE(riders.empty());
}

}  // namespace
