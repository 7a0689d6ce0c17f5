// Bricks cracked and smashed, gates pushed with their keycards, explosions queued and acid
// burners started.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/acid_burner.h"
#include "game/world/block_codes.h"
#include "kept_effects.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

// Each letter stands for a bare block code, with nullptr where an object maker would go, so
// placing it adds no object. The gate halves come in neighbouring letters: r over s, g over h, b
// over c, o over p.
gametest::Legend GateLegend()
{
    return {{'r', {kBlockRedGateTop, nullptr}},   {'s', {kBlockRedGateBottom, nullptr}},
            {'g', {kBlockGreenGateTop, nullptr}}, {'h', {kBlockGreenGateBottom, nullptr}},
            {'b', {kBlockBlueGateTop, nullptr}},  {'c', {kBlockBlueGateBottom, nullptr}},
            {'o', {kBlockGoldGateTop, nullptr}},  {'p', {kBlockGoldGateBottom, nullptr}},
            {'C', {kBlockComputerDoor, nullptr}}, {'X', {kBlockMeltable, nullptr}}};
}

// Compares both indices and the whole table, so two equal generators will give the same draws from
// here on. The tests use it to show that a call drew nothing, or drew exactly as much as a copy
// did.
bool SameGenerator(ZarnRandom const& a, ZarnRandom const& b)
{
    return a.j == b.j && a.k == b.k && std::memcmp(a.table, b.table, sizeof a.table) == 0;
}

// Answers -1 when the cell has no mark, because 0 is a real count: it is what a brick carries
// after its first crack.
int HitsOf(World& w, IPoint cell)
{
    for (int i = 0; i < w.crackedBricks.GetCount(); i++)
        if (w.crackedBricks[i]->cell == cell) return w.crackedBricks[i]->hits;
    return -1;
}

TEST(WorldTerrain, ABrickSmashesOnTheThirdCrack)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t({"R.B#", "...."});
    World& w = *t.world;
    gPhysicsRand.Seed(5);
    // This copy is compared after the smash: the smoke, puff and debris must not take any draws
    // from the physics generator.
    ZarnRandom before = gPhysicsRand;
    ZarnPoint brick(95, 30);  // inside cell (2, 0)
    w.Crack(brick);
    EXPECT_EQ(HitsOf(w, IPoint(2, 0)), 0);
    w.Crack(brick);
    EXPECT_EQ(HitsOf(w, IPoint(2, 0)), 1);
    EXPECT_EQ(w.GetGrid(2, 0), kBlockBrick);
    // Counted after two cracks, so that the 2 + 18 below belong to the third crack alone.
    int effects = w.frontEffects.GetCount();
    w.Crack(brick);
    EXPECT_EQ(w.GetGrid(2, 0), 0);
    EXPECT_EQ(HitsOf(w, IPoint(2, 0)), -1);
    EXPECT_EQ(w.crackedBricks.GetCount(), 0);
    EXPECT_EQ(w.frontEffects.GetCount(), effects + 2 + 18);  // smoke, puff, debris
    EXPECT_TRUE(SameGenerator(gPhysicsRand, before));

    // A new brick painted there starts unmarked.
    w.SetGrid(2, 0, kBlockBrick);
    // If the smash had left the old mark behind, this first crack would carry on from the old
    // count and not start at 0.
    w.Crack(brick);
    EXPECT_EQ(HitsOf(w, IPoint(2, 0)), 0);
    // Smashing a marked brick removes its mark too.
    w.Smash(brick);
    EXPECT_EQ(w.crackedBricks.GetCount(), 0);
}

TEST(WorldTerrain, CrackAndSmashLeaveEverythingButBricksAlone)
{
    TextWorld t({"R.B#", "...."});
    World& w = *t.world;
    int effects = w.frontEffects.GetCount();
    // In order: the solid block, an empty cell, a point left of the grid, one right of it and one
    // below the brick. Neither call may change a block, leave a mark or add an effect for any of
    // them.
    for (ZarnPoint p : {ZarnPoint(130, 20), ZarnPoint(60, 20), ZarnPoint(-10, 20),
                        ZarnPoint(500, 20), ZarnPoint(90, 90)})
    {
        w.Crack(p);
        w.Smash(p);
    }
    EXPECT_EQ(w.GetGrid(3, 0), kBlockSolid);
    EXPECT_EQ(w.GetGrid(2, 0), kBlockBrick);
    EXPECT_EQ(w.crackedBricks.GetCount(), 0);
    EXPECT_EQ(w.frontEffects.GetCount(), effects);
}

TEST(WorldTerrain, GatesOpenWithTheirKeycards)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    struct Case
    {
        char top, bottom;
        int keycard;  // the app that opens it
        bool pushTop;
    };
    Case const cases[] = {
        {'r', 's', Robot::kAppRedKeycard, false},
        {'r', 's', Robot::kAppRedKeycard, true},
        {'g', 'h', Robot::kAppGreenKeycard, true},
        {'b', 'c', Robot::kAppBlueKeycard, false},
    };
    // Each case builds its own world, since an opened gate is gone and the keycard stays with the
    // robot.
    for (Case const& c : cases)
    {
        TextWorld t({std::string("R.") + c.top + ".", std::string("..") + c.bottom + "."}, 2,
                    GateLegend());
        World& w = *t.world;
        // Pushing either half has to open both, so the cases vary which half is touched.
        ZarnPoint pushed = w.GridToWorld(2, c.pushTop ? 0 : 1);
        EXPECT_FALSE(w.PushWall(pushed)) << c.top;  // no keycard
        EXPECT_NE(w.GetGrid(2, 0), 0);
        t.robot->apps[c.keycard] = true;
        // Taken after the refused push, so the two gate pieces are found at this index and the
        // next one.
        int pieces = w.backEffects.GetCount();
        EXPECT_TRUE(w.PushWall(pushed)) << c.top;
        EXPECT_EQ(w.GetGrid(2, 0), 0);
        EXPECT_EQ(w.GetGrid(2, 1), 0);
        EXPECT_TRUE(t.robot->HasApp(c.keycard));  // not used up
        // An ASSERT, because the lines below index these two entries and cast them without a
        // check.
        ASSERT_EQ(w.backEffects.GetCount(), pieces + 2);
        auto* up = static_cast<Anim_Sprite*>(w.backEffects[pieces]);
        auto* down = static_cast<Anim_Sprite*>(w.backEffects[pieces + 1]);
        // The top half comes first whichever half was pushed. The halves slide apart: row 0 is the
        // upper row, so a negative y moves up.
        EXPECT_EQ(up->velocity, ZarnPoint(0, -2));
        EXPECT_EQ(up->position, w.GridToWorld(2, 0));
        EXPECT_EQ(up->life, 20);
        EXPECT_EQ(down->velocity, ZarnPoint(0, 2));
        EXPECT_EQ(down->position, w.GridToWorld(2, 1));
    }
    // A wrong keycard, a cell that is no gate and a point outside the grid do nothing.
    TextWorld t({"R.r.", "..s."}, 2, GateLegend());
    // A blue keycard against a red gate: holding some keycard is not enough.
    t.robot->apps[Robot::kAppBlueKeycard] = true;
    EXPECT_FALSE(t.world->PushWall(t.world->GridToWorld(2, 1)));
    EXPECT_FALSE(t.world->PushWall(t.world->GridToWorld(1, 0)));  // not a gate
    EXPECT_FALSE(t.world->PushWall(ZarnPoint(-20, 20)));          // outside the grid
}

TEST(WorldTerrain, GoldGatesUseUpOneGoldKeycardEach)
{
    TextWorld t({"R.o.o.o", "..p.p.p"}, 2, GateLegend());
    World& w = *t.world;
    EXPECT_FALSE(w.PushWall(w.GridToWorld(2, 0)));
    // Two keys for three gates. A whole gate costs one key, whether its top or bottom is pushed,
    // so the count goes 2, 1, 0 and the third gate stays shut.
    t.robot->goldKeys = 2;
    EXPECT_TRUE(w.PushWall(w.GridToWorld(2, 0)));  // the top
    EXPECT_TRUE(w.PushWall(w.GridToWorld(4, 1)));  // the bottom
    EXPECT_EQ(t.robot->goldKeys, 0);
    EXPECT_FALSE(w.PushWall(w.GridToWorld(6, 0)));
    EXPECT_EQ(w.GetGrid(2, 1), 0);
    EXPECT_EQ(w.GetGrid(4, 0), 0);
    EXPECT_EQ(w.GetGrid(6, 0), kBlockGoldGateTop);
}

TEST(WorldTerrain, APushedGateWithAnIdFiresIt)
{
    TextWorld t({"R.r.CC", "..s..."}, 2, GateLegend());
    World& w = *t.world;
    // The ids need one entry per cell before CellIndex can be used to write into them.
    w.switchIds.assign(w.cells.size(), 0);
    // Only the bottom half carries the id; the two door cells share it. Pushing the gate clears
    // both doors within the call, with no tick run in between.
    w.switchIds[w.CellIndex(2, 1)] = 4;
    w.switchIds[w.CellIndex(4, 0)] = 4;
    w.switchIds[w.CellIndex(5, 0)] = 4;
    t.robot->apps[Robot::kAppRedKeycard] = true;
    EXPECT_TRUE(w.PushWall(w.GridToWorld(2, 1)));
    EXPECT_EQ(w.GetGrid(4, 0), 0);
    EXPECT_EQ(w.GetGrid(5, 0), 0);
    EXPECT_TRUE(w.firedThisTick.count(4));
    // A top half with no bottom below still opens (and answers true).
    w.SetGrid(2, 0, kBlockRedGateTop);
    // The first push emptied row 1, so this top half has no partner. The red keycard is still
    // held, as a push does not use it up.
    EXPECT_TRUE(w.PushWall(w.GridToWorld(2, 0)));
    EXPECT_EQ(w.GetGrid(2, 0), 0);
}

TEST(WorldTerrain, ExplodeQueuesACellOnceAndDrawsItsDelayOnlyWhenAsked)
{
    TextWorld t({"R..."});
    World& w = *t.world;
    gPhysicsRand.Seed(1234);
    ZarnRandom expected = gPhysicsRand;
    // The copy makes the one draw that Explode should make, which gives both the delay to expect
    // and the generator state to expect afterwards.
    int delay = 10 + expected.Get(5);
    w.Explode(2, 0, -1);
    w.Explode(2, 0, -1);
    // The cell is already queued, so the first countdown stands and is not replaced by 3. The
    // repeated -1 above must not draw again either.
    w.Explode(2, 0, 3);
    ASSERT_EQ(w.exploders.GetCount(), 1);
    EXPECT_EQ(w.exploders[0]->countdown, delay);
    EXPECT_TRUE(SameGenerator(gPhysicsRand, expected));
    w.Explode(3, 0, 7);  // a given delay draws nothing
    EXPECT_EQ(w.exploders[1]->countdown, 7);
    EXPECT_TRUE(SameGenerator(gPhysicsRand, expected));
    w.Explode(-5, 99, 2);  // any cell may be queued
    EXPECT_EQ(w.exploders.GetCount(), 3);
}

TEST(WorldTerrain, MeltStartsOneBurnerPerCell)
{
    TextWorld t({"R.X.", "...."}, 2, GateLegend());
    World& w = *t.world;
    int count = w.objects.GetCount();
    w.Melt(2, 0);
    w.Melt(2, 0);
    // The second call on the same cell adds nothing, and the new burner is the last object, at
    // index count.
    ASSERT_EQ(w.objects.GetCount(), count + 1);
    auto* burner = static_cast<AcidBurner*>(w.objects[count]);
    EXPECT_EQ(burner->typeId, kTypeAcidBurner);
    EXPECT_EQ(burner->originCell, IPoint(2, 0));
    EXPECT_EQ(burner->position, w.GridToWorld(2, 0));
    // This cell is empty in the drawing, yet it gets a burner: Melt does not ask for a meltable
    // block.
    w.Melt(3, 0);
    EXPECT_EQ(w.objects.GetCount(), count + 2);
}

}  // namespace
