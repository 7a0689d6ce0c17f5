// The effects: the sprite effect's steps and life, the particle pool, sprite strips, bouncy
// bits, wakes, bubbles and the goo sink's limits.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/game_state.h"
#include "kept_effects.h"
#include "robot_test_support.h"

namespace
{

using gametest::TextWorld;

// Runs an effect's updates until it kills itself; the number of updates (at most limit).
int UpdatesToDie(Object& effect, int limit = 1000)
{
    int n = 0;
    while (!effect.IsKilled() && n < limit)
    {
        effect.Update();
        n++;
    }
    return n;
}

TEST(AnimSprite, StepsApplyInOrderAndLifeOrAlphaEndsIt)
{
    Anim_Sprite a(nullptr);
    a.velocity = ZarnPoint(2, 0);
    a.damping = ZarnPoint(0.5f, 1);
    a.gravity = ZarnPoint(0, 1);
    a.Update();
    EXPECT_EQ(a.position, ZarnPoint(2, 0));  // the previous tick's velocity
    EXPECT_EQ(a.velocity, ZarnPoint(1, 1));  // damped, then gravity added
    a.Update();
    EXPECT_EQ(a.position, ZarnPoint(3, 1));

    Anim_Sprite once(nullptr);
    once.life = 1;
    EXPECT_EQ(UpdatesToDie(once), 1);
    Anim_Sprite endless(nullptr);
    EXPECT_EQ(UpdatesToDie(endless, 500), 500);
    EXPECT_FALSE(endless.IsKilled());
    Anim_Sprite fading(nullptr);
    fading.alphaStep = -0.1f;
    EXPECT_EQ(UpdatesToDie(fading), 10);
    Anim_Sprite tinted(nullptr);
    tinted.colorAnimates = true;
    tinted.color = Color(1.0f, 0.2f, 0.0f, 1.0f);
    tinted.colorStep = Color(-0.1f, -0.3f, 0.0f, 1.0f);
    tinted.Update();
    EXPECT_NEAR(tinted.color.r, 0.9f, 1e-6f);
    EXPECT_EQ(tinted.color.g, 0.0f);  // clamped
    EXPECT_EQ(tinted.color.a, 1.0f);
}

TEST(AnimParticle, ThePoolKeepsAThousandAndItsSlotsDense)
{
    ResetGameGlobals();
    ASSERT_EQ(Anim_Particle::Count(), 0);
    ObjectManager list;
    for (int i = 0; i < 1000; i++) list.Add(new Anim_Particle(nullptr));
    EXPECT_EQ(Anim_Particle::Count(), 1000);
    auto* extra = new Anim_Particle(nullptr);
    list.Add(extra);
    EXPECT_EQ(Anim_Particle::Count(), 1000);
    // Exactly one pooled particle was recycled: killed and out of the pool.
    int killed = 0;
    Anim_Particle* recycled = nullptr;
    for (int i = 0; i < list.GetCount(); i++)
    {
        auto* p = static_cast<Anim_Particle*>(list[i]);
        if (!p->IsKilled()) continue;
        killed++;
        recycled = p;
    }
    ASSERT_EQ(killed, 1);
    EXPECT_EQ(recycled->poolIndex, -1);
    EXPECT_EQ(Anim_Particle::InSlot(extra->poolIndex), extra);
    // Deleting the recycled one leaves the count; deleting any other lowers it by one and keeps
    // every index equal to its slot.
    list.Remove(recycled);
    delete recycled;
    EXPECT_EQ(Anim_Particle::Count(), 1000);
    auto* some = static_cast<Anim_Particle*>(list[10]);
    list.Remove(some);
    delete some;
    EXPECT_EQ(Anim_Particle::Count(), 999);
    for (int slot = 0; slot < Anim_Particle::Count(); slot++)
        ASSERT_EQ(Anim_Particle::InSlot(slot)->poolIndex, slot);
    list.Free();
    EXPECT_EQ(Anim_Particle::Count(), 0);
}

TEST(AnimSpriteStrip, AStripOfFourAtHalfSpeedEndsOnItsEighthUpdateOrWraps)
{
    Array<Sprite> strip;
    strip.GuaranteeSize(4, true);
    Anim_SpriteStrip once(&strip);
    EXPECT_EQ(once.frameCount, 4.0f);
    EXPECT_EQ(UpdatesToDie(once), 8);
    Anim_SpriteStrip loop(&strip);
    loop.looping = true;
    for (int i = 0; i < 9; i++) loop.Update();
    EXPECT_FALSE(loop.IsKilled());
    EXPECT_EQ(loop.frame, 0.5f);
}

TEST(AnimBouncyBit, TwoBitsInARowStartInOppositeDirections)
{
    TextWorld t({"..."});
    Anim_BouncyBit a(nullptr, ZarnPoint(60, 20));
    Anim_BouncyBit b(nullptr, ZarnPoint(60, 20));
    EXPECT_GT(a.velocity.x * b.velocity.x, -1e9f);
    EXPECT_LT(a.velocity.x * b.velocity.x, 0.0f);
    EXPECT_EQ(a.velocity.y, a.bounceSpeed);
    EXPECT_GE(a.life, 12.0f);
    EXPECT_LE(a.life, 16.0f);
}

TEST(AnimWake, ThePhaseRunsToNinetyInTwentiesThenInTensAndTheSoundIsSpaced)
{
    TextWorld t({"..."});
    Anim_Wake wake(0, ZarnPoint(0, 0));
    std::vector<float> phases;
    while (!wake.IsKilled())
    {
        wake.Update();
        phases.push_back(wake.phase);
    }
    EXPECT_EQ(phases, (std::vector<float>{20, 40, 60, 80, 90, 100, 110, 120, 130, 140, 150, 160,
                                          170, 180}));
    // The sound: a wake on the next update stays silent, one made 6 updates later sounds.
    t.Run(10);
    Anim_Wake sounding(0, ZarnPoint(0, 0));
    EXPECT_EQ(gWakeSound, 10);
    t.Tick();
    Anim_Wake next(0, ZarnPoint(0, 0));
    EXPECT_EQ(gWakeSound, 10);
    t.Run(5);
    Anim_Wake later(0, ZarnPoint(0, 0));
    EXPECT_EQ(gWakeSound, 16);
}

TEST(AnimGooSink, SolidSidesClampTheFigureAndItsBubbles)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t({
        "...",
        "#~#",
        "~~~",
    });
    Anim_GooSink walled(ZarnPoint(50, 50), IPoint(1, 1));
    EXPECT_EQ(walled.position.x, 60.0f);  // the cell's centre
    EXPECT_EQ(walled.leftLimit, 50.0f);   // 40 x column + 10
    EXPECT_EQ(walled.rightLimit, 70.0f);  // the cell's right edge - 10
    EXPECT_EQ(walled.bottomLine, 80.0f);
    Anim_GooSink open(ZarnPoint(53, 90), IPoint(1, 2));
    EXPECT_EQ(open.position.x, 53.0f);
    for (int i = 0; i < 5; i++) walled.Update();
    for (int i = 0; i < t.world->frontEffects.GetCount(); i++)
    {
        auto* bubble = static_cast<Anim_Bubble*>(t.world->frontEffects[i]);
        EXPECT_GE(bubble->position.x, 50.0f);
        EXPECT_LE(bubble->position.x, 70.0f);
    }
    EXPECT_EQ(t.world->frontEffects.GetCount(), 20);
    // It sinks ever faster and ends below the cell's bottom.
    EXPECT_LT(UpdatesToDie(walled), 20);
    // The goal item sinks the same way.
    Anim_GooSinkWumble goal(ZarnPoint(50, 50), IPoint(1, 1));
    EXPECT_EQ(goal.position.x, 60.0f);
    EXPECT_EQ(goal.rightLimit, 70.0f);
    Anim_GooSink robotSink(ZarnPoint(50, 50), IPoint(1, 1));
    EXPECT_EQ(UpdatesToDie(goal), UpdatesToDie(robotSink));
}

TEST(AnimBubble, ABubblePopsWhenItLeavesTheGoo)
{
    TextWorld t({
        "...",
        "~~~",
    });
    Anim_Bubble bubble(ZarnPoint(60, 45));
    int n = UpdatesToDie(bubble);
    EXPECT_LT(bubble.position.y, 43.0f);  // its probe left the goo's top at 40
    EXPECT_GT(n, 1);
}

}  // namespace
