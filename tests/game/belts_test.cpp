// Belt speeds: the shared belt speed, keyed belts and what an object over several belt cells
// feels.
#include <gtest/gtest.h>

#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

TEST(WorldBelts, BeltsForFindsOrMakesTheEntryOfAValidId)
{
    TextWorld t({"."});
    EXPECT_EQ(t.world->BeltsFor(5, false), nullptr);
    World::KeyedBelts* made = t.world->BeltsFor(5, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->key, 5);
    EXPECT_EQ(made->speed, 0.5f);
    EXPECT_EQ(made->targetSpeed, 0.5f);
    EXPECT_EQ(made->phase, 0.0f);
    EXPECT_EQ(t.world->BeltsFor(5, true), made);
    EXPECT_EQ(t.world->BeltsFor(5, false), made);
    EXPECT_EQ(t.world->BeltsFor(0, true), nullptr);
    EXPECT_EQ(t.world->BeltsFor(256, true), nullptr);
    EXPECT_EQ(t.world->BeltsFor(261, false), nullptr);  // the stored byte is 5, 261 is not
    EXPECT_EQ(t.world->keyedBelts.size(), 1u);
}

class BeltFeelTest : public ::testing::Test
{
protected:
    // Columns 0, 1: unkeyed belts; 2: keyed (id 3, speed 0.3); 3: keyed id 4 without entry.
    void SetUp() override
    {
        t.world->switchIds.assign(4, 0);
        t.world->switchIds[2] = 3;
        t.world->switchIds[3] = 4;
        t.world->BeltsFor(3, true)->speed = 0.3f;
        t.world->beltSpeed = 0.2f;
    }
    TextWorld t{{"><><"}};
};

TEST_F(BeltFeelTest, CellSpeeds)
{
    bool keyed = true;
    EXPECT_FLOAT_EQ(t.world->BeltSpeedAt(0, 0, &keyed), 1.0f);
    EXPECT_FALSE(keyed);
    EXPECT_FLOAT_EQ(t.world->BeltSpeedAt(2, 0, &keyed), 1.5f);
    EXPECT_TRUE(keyed);
    EXPECT_FLOAT_EQ(t.world->BeltSpeedAt(3, 0, nullptr), 2.5f);
    EXPECT_FLOAT_EQ(t.world->BeltSpeedAt(9, 0, &keyed), 1.0f);  // outside: unkeyed
    EXPECT_FALSE(keyed);
}

TEST_F(BeltFeelTest, WhatAnObjectFeels)
{
    struct Case
    {
        IPoint cells[2];
        int directions[2];
        int n;
        float v;
        float felt;
    };
    Case const cases[] = {
        // Unkeyed only: the shared speed x 5, whatever the directions.
        {{IPoint(0, 0), IPoint(1, 0)}, {1, -1}, 2, 0.0f, 1.0f},
        // One keyed and one unkeyed running the same way: the mean, signed by v.
        {{IPoint(0, 0), IPoint(2, 0)}, {1, 1}, 2, 2.0f, (1.0f + 1.5f) / 2},
        {{IPoint(0, 0), IPoint(2, 0)}, {-1, -1}, 2, -2.0f, (1.0f + 1.5f) / 2},
        // Keyed cells of opposite directions that cancel: v = 0.
        {{IPoint(2, 0), IPoint(3, 0)}, {1, -1}, 2, 0.0f, 0.0f},
        // A keyed cell outside the grid? Outside counts as unkeyed.
        {{IPoint(-5, 0), IPoint(0, 0)}, {1, 1}, 2, 2.0f, 1.0f},
    };
    for (Case const& c : cases)
    {
        World::BeltFeel feel;
        for (int i = 0; i < c.n; i++) feel.Add(c.cells[i], c.directions[i]);
        EXPECT_FLOAT_EQ(feel.Speed(c.v), c.felt) << c.cells[1].x << " " << c.v;
    }
    World::BeltFeel none;
    none.keyed = true;
    EXPECT_EQ(none.Speed(1.0f), 0.0f);
}

}  // namespace
