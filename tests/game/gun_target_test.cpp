// The gun target: one hit, its flash and countdown, what it opens or fires, and its flicker.
#include <gtest/gtest.h>

#include "game/effects/anim_effect.h"
#include "goal_test_support.h"
#include "graphics/zarn_bundle_play.h"
#include "kept_effects.h"

namespace
{

using gametest::TextWorld;
using goaltest::GoalLegend;

gametest::Legend TargetLegend()
{
    gametest::Legend legend = GoalLegend();
    legend['V'] = {kBlockVirusDoor, nullptr};
    return legend;
}

// The target is at column 2, row 1. The virus door fills column 8 in rows 1 and 2, so a test can
// tell whether both of its cells open together.
std::vector<std::string> const kGunTargetRows = {
    "#r...........#",
    "#.G.....V....#",
    "#.......V....#",
    "##############",
};

// One tick has already run when a test gets this world, so hits land on a target that has been
// updated once.
struct TargetWorld
{
    TargetWorld() : t(kGunTargetRows, 2, TargetLegend())
    {
        target = t.Placed<GunTarget>('G');
        t.Tick();
    }
    // True only while both cells stand; a half-opened door does not count as shut.
    bool DoorShut() const
    {
        return t.world->GetGrid(8, 1) == kBlockVirusDoor &&
               t.world->GetGrid(8, 2) == kBlockVirusDoor;
    }

    TextWorld t;
    GunTarget* target = nullptr;
};

TEST(GunTargetTest, StartsArmedOnItsBlock)
{
    GunTarget target;
    EXPECT_EQ(target.typeId, kTypeGunTarget);
    EXPECT_EQ(target.hitPoints, 3000);
    EXPECT_TRUE(target.armed);
    EXPECT_EQ(target.collisionRect, ZarnRect(-20, -20, 40, 40));
    TargetWorld w;
    EXPECT_EQ(w.t.world->GetGrid(2, 1), kBlockGunTarget);
}

// The hit disarms the target and starts the countdown at once, but the door waits for its end:
// after 49 ticks one is left, and the fiftieth clears both door cells.
TEST(GunTargetTest, AHitWithoutASwitchIdOpensTheNearestVirusDoorFiftyTicksLater)
{
    TargetWorld w;
    w.target->Hit();
    EXPECT_FALSE(w.target->armed);
    EXPECT_EQ(w.t.world->flash, 1.0f);
    EXPECT_EQ(w.target->hitCountdown, 50);
    w.t.Run(49);
    EXPECT_TRUE(w.DoorShut());
    w.t.Tick();
    EXPECT_EQ(w.t.world->GetGrid(8, 1), 0);
    EXPECT_EQ(w.t.world->GetGrid(8, 2), 0);
    // It stays in the world, unarmed.
    EXPECT_FALSE(w.target->IsKilled());
    EXPECT_FALSE(w.target->armed);
}

TEST(GunTargetTest, AHitBurstsGreenOverTheTarget)
{
    // The effects link and the bundle are declared before the world and so outlive it; the burst
    // keeps a pointer to the bundle's strip.
    gametest::KeepEffects keep;  // the test looks at the effects
    Bundle_Play play;            // the burst strip, one sprite long while the sheet is not loaded
    play.mExplosionStrip.GuaranteeSize(8, true);
    TargetWorld w;
    w.target->Hit();
    ASSERT_EQ(w.t.world->frontEffects.GetCount(), 1);
    auto* burst = dynamic_cast<Anim_SpriteStrip*>(w.t.world->frontEffects[0]);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->strip, &play.mExplosionStrip);
    // No tick has run since the hit, so the burst's upward velocity has not moved it yet.
    EXPECT_EQ(burst->position, w.target->position);
    EXPECT_EQ(burst->frameSpeed, 0.75f);
    EXPECT_EQ(burst->velocity, ZarnPoint(0, -1));
    EXPECT_EQ(burst->color.r, 0.2f);
    EXPECT_EQ(burst->color.g, 1.0f);
    EXPECT_EQ(burst->color.b, 0.2f);
    EXPECT_EQ(burst->scale, 1.5f);
    EXPECT_TRUE(burst->additive);
    // Eight frames at 0.75 a tick: killed by its eleventh update, removed at the next.
    w.t.Run(10);
    // Ten updates reach frame 7.5, still below 8; the eleventh reaches 8.25.
    EXPECT_EQ(w.t.world->frontEffects.GetCount(), 1);
    w.t.Run(2);
    EXPECT_EQ(w.t.world->frontEffects.GetCount(), 0);
}

// The flash is set to zero by hand so that a second one would show. The countdown reads 50 - 10 =
// 40, so the second hit did not restart it.
TEST(GunTargetTest, ASecondHitDoesNothing)
{
    TargetWorld w;
    w.target->Hit();
    w.t.Run(10);
    w.t.world->flash = 0.0f;
    w.target->Hit();
    EXPECT_EQ(w.t.world->flash, 0.0f);
    EXPECT_EQ(w.target->hitCountdown, 40);
}

// A refused hit leaves the target armed, so the same target still takes a hit once the count is
// back at 0.
TEST(GunTargetTest, AnOffWindowTargetIgnoresHits)
{
    TargetWorld w;
    w.target->offWindowCount = 1;
    w.target->Hit();
    EXPECT_TRUE(w.target->armed);
    EXPECT_EQ(w.target->hitCountdown, 0);
    w.target->offWindowCount = 0;
    w.target->Hit();
    EXPECT_FALSE(w.target->armed);
}

TEST(GunTargetTest, WithASwitchIdItFiresTheIdInsteadOfOpeningADoor)
{
    TargetWorld w;
    w.target->switchId = 200;
    // The rows hold no belt, so the entry for id 200 is made here. Its target speed shows the
    // firing by changing sign, from 0.5 to -0.5.
    w.t.world->BeltsFor(200, true);
    w.target->Hit();
    w.t.Run(49);
    EXPECT_EQ(w.t.world->BeltsFor(200, false)->targetSpeed, 0.5f);
    w.t.Tick();
    EXPECT_EQ(w.t.world->firedThisTick.count(200), 1u);
    EXPECT_EQ(w.t.world->BeltsFor(200, false)->targetSpeed, -0.5f);
    EXPECT_TRUE(w.DoorShut());
}

TEST(GunTargetTest, TheOverlayChangesEveryFifteenTicks)
{
    TargetWorld w;
    std::vector<int> changes;
    for (int tick = 0; tick < 100; tick++)
    {
        w.t.Tick();
        // The timer reads 15 only on the tick that restarts it. The first restart depends on where
        // the timer began, so only the gaps between restarts are compared.
        if (w.target->flickerTimer == 15) changes.push_back(tick);
        ASSERT_GE(w.target->flickerScale, 0.8f);
        ASSERT_LE(w.target->flickerScale, 1.0f);
        ASSERT_TRUE(w.target->flickerMirror == 1.0f || w.target->flickerMirror == -1.0f);
    }
    ASSERT_GE(changes.size(), 2u);
    for (size_t i = 1; i < changes.size(); i++) EXPECT_EQ(changes[i] - changes[i - 1], 15);
}

}  // namespace
