// Crates at the edges of what a level can hold: far outside the grid, with a position that is
// not a number, moved by any distance, killed while pushed, fallen out of the level, and left
// in a world that is destroyed. Nothing crashes, hangs or keeps a pointer to a freed crate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "crate_test_support.h"

namespace
{

using cratetest::CentreX;
using cratetest::CentreY;
using cratetest::CrateWorld;

TEST(CrateRobust, FarOutsideTheGridOrNotANumberItTicksAndAnswersAtOnce)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    ZarnPoint const places[] = {ZarnPoint(1e9f, 100.0f),  ZarnPoint(-1e9f, 100.0f),
                                ZarnPoint(100.0f, 1e30f), ZarnPoint(-1e30f, -1e30f),
                                ZarnPoint(nan, 100.0f),   ZarnPoint(100.0f, nan)};
    for (ZarnPoint at : places)
    {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        CrateWorld t({"#####", "#...#", "#####"});
        Crate* crate = t.world->AddCrate(at);
        for (float dx : {1.0f, -1.0f, 1e30f, -1e30f, nan})
        {
            float room = crate->Room(dx);
            EXPECT_FALSE(room > std::fabs(dx));
            std::vector<std::pair<float, float>> footing;
            crate->Footing(crate->Left(), crate->Left() + dx, footing);
            crate->FreeX(dx, nullptr);
            crate->Slide(dx);
        }
        t.Run(30);
    }
}

TEST(CrateRobust, AnyMoveInsideTheGridEndsAtTheWallAndAMoveThatIsNotANumberDoesNothing)
{
    CrateWorld t({"##########", "#.C......#", "##########"});
    Crate* crate = t.crate();
    EXPECT_EQ(crate->Slide(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(crate->position.x, CentreX(2));
    EXPECT_FLOAT_EQ(crate->Slide(1e30f), 240.0f);
    EXPECT_EQ(crate->Right(), 360.0f);
    EXPECT_FLOAT_EQ(crate->Slide(-1e30f), -280.0f);
    EXPECT_EQ(crate->Left(), 40.0f);
}

TEST(CrateRobust, APushedCrateBrokenOrFallenOutLeavesNoPointerBehind)
{
    {
        SCOPED_TRACE("broken while pushed");
        CrateWorld t({"##########", "#........#", "#.RC.....#", "##########"});
        t.Hold(World::kActionRight, 12);
        ASSERT_EQ(t.bot()->pushedCrate, t.crate());
        t.world->BreakCrate(t.crate());
        t.Hold(World::kActionRight, 3);  // killed, then deleted a tick later
        EXPECT_EQ(t.bot()->pushedCrate, nullptr);
        EXPECT_TRUE(t.world->crates.empty());
        t.Hold(World::kActionRight, 20);
    }
    {
        SCOPED_TRACE("fallen out of the level");
        CrateWorld t({"#.C.#", "#...#", "#...#"});
        t.Run(200);
        EXPECT_TRUE(t.world->crates.empty());
        EXPECT_EQ(t.LiveCrates(), 0);
    }
}

TEST(CrateRobust, AWorldDestroyedWithCratesPushedFallingAndSinking)
{
    CrateWorld t({"##########", "#...C....#", "#.RC..C..#", "####.##~##", "##########"});
    t.Hold(World::kActionRight, 15);
    t.Run(3);
    // The fixture destroys the world with its crates still in the lists.
}

}  // namespace
