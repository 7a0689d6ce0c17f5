// The robot's shot: its flight, wall hits, the monster test every second tick, dying monsters,
// the explozor's blast and its blocks.
#include <gtest/gtest.h>

#include <vector>

#include "game/effects/anim_effect.h"
#include "game/robot/lazor.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "kept_effects.h"
#include "robot_test_support.h"

namespace
{

using gametest::TextWorld;

// A monster that notes the hits it takes.
class Target : public Player
{
public:
    // The box is relative to the position: the default half of 10 gives a box 20 wide and 20 high,
    // centred on the target.
    explicit Target(float half = 10.0f)
    {
        monster = true;
        collisionRect = ZarnRect(-half, -half, 2 * half, 2 * half);
    }
    // Without this the base class's step would run; a target that stays put keeps the distances
    // worked out in the tests true.
    void Update() override {}
    void Ouch(int power) override
    {
        // A hit is only noted and the target lives on, so one shot that strikes twice leaves two
        // entries, as in the explozor test. The direction travels in the global gOuchDir, not as
        // an argument, so it has to be copied here, during the call.
        powers.push_back(power);
        directions.push_back(gOuchDir);
    }
    std::vector<int> powers;
    std::vector<ZarnPoint> directions;
};

// The fields are set before the shot joins the list, so its first tick already moves with this
// direction and power. The tests keep the pointer to read the shot after the tick that kills it.
Lazor* Fire(World& world, ZarnPoint at, float direction, int power = 0, bool explozor = false)
{
    auto* shot = new Lazor;
    shot->position = at;
    shot->direction = direction;
    shot->lazorPower = power;
    shot->explozor = explozor;
    world.objects.Add(shot);
    return shot;
}

Target* AddTarget(World& world, ZarnPoint at, float half = 10.0f)
{
    auto* target = new Target(half);
    target->position = at;
    world.objects.Add(target);
    return target;
}

TEST(Lazor, FliesSevenATickAndStopsAtTheFirstBlockingCellWithAPop)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t({"........#."});
    Lazor* shot = Fire(*t.world, ZarnPoint(20, 20), 1.0f);
    float spin = shot->spinAngle;
    t.Tick();
    EXPECT_EQ(shot->position.x, 27.0f);
    EXPECT_EQ(shot->spinAngle, spin + 4.0f);
    int ticks = 1;
    // One tick has already run, so the count starts at 1. The bound of 100 makes a shot that never
    // stops fail the checks below instead of hanging the test.
    while (!shot->IsKilled() && ticks < 100)
    {
        t.Tick();
        ticks++;
    }
    EXPECT_EQ(shot->position.x, 321.0f);  // the first x inside the wall cell at 320
    // 20 + 43 x 7 = 321, while tick 42 ends at 314, still in the open cell before the wall.
    EXPECT_EQ(ticks, 43);
    EXPECT_EQ(t.world->frontEffects.GetCount(), 1);
}

TEST(Lazor, APlatformAndAOneWayWallInItsDirectionLetItPass)
{
    TextWorld t({"..-.[..#"});
    Lazor* shot = Fire(*t.world, ZarnPoint(250, 20), -1.0f);  // leftward through 54 and 64
    // Cells are 40 wide, so the shot meets column 4 (160 to 200) and then column 2 (80 to 120).
    // Thirty ticks end at 250 - 210 = 40, still inside the grid.
    for (int i = 0; i < 30; i++) t.Tick();
    EXPECT_FALSE(shot->IsKilled());
    Lazor* right = Fire(*t.world, ZarnPoint(150, 20), 1.0f);  // rightward into 54
    for (int i = 0; i < 30 && !right->IsKilled(); i++) t.Tick();
    // The shot enters column 4 at 164 on its second tick. Had it passed, it would have flown on to
    // the wall at 280, so an x below 200 shows that this cell stopped it.
    EXPECT_LT(right->position.x, 200.0f);
}

TEST(Lazor, TestsMonstersOnItsFirstTickThenEverySecondAndHitsTheFirstOnly)
{
    TextWorld t({"............"});
    // Both targets stand where the first step ends (20 + 7 = 27), so only their order in the list
    // decides which is hit.
    Target* first = AddTarget(*t.world, ZarnPoint(27, 20));
    Target* second = AddTarget(*t.world, ZarnPoint(27, 20));
    Lazor* shot = Fire(*t.world, ZarnPoint(20, 20), 1.0f, 3);
    t.Tick();
    EXPECT_TRUE(shot->IsKilled());
    EXPECT_EQ(first->powers, std::vector<int>{3});
    EXPECT_EQ(first->directions, std::vector<ZarnPoint>{ZarnPoint(1, 0)});
    EXPECT_TRUE(second->powers.empty());
    // A monster narrower than 14 units between two tests is passed.
    TextWorld u({"............"});
    Target* thin = AddTarget(*u.world, ZarnPoint(34, 20), 3.0f);  // x 31..37: tick 2 only
    Lazor* passing = Fire(*u.world, ZarnPoint(20, 20), 1.0f);
    // The three ticks put the shot at 27, 34 and 41, and the monster test runs at 27 and 41 only.
    // The thin target ends at 37, so neither test finds it.
    u.Run(3);
    EXPECT_TRUE(thin->powers.empty());
    EXPECT_FALSE(passing->IsKilled());
}

TEST(Lazor, ADyingMonsterIsPassed)
{
    TextWorld t({"............"});
    Target* dying = AddTarget(*t.world, ZarnPoint(27, 20));
    // The place and the tick are those of a sure hit in the test above; this flag is the only
    // difference.
    dying->dying = true;
    Lazor* shot = Fire(*t.world, ZarnPoint(20, 20), 1.0f);
    t.Tick();
    EXPECT_FALSE(shot->IsKilled());
    EXPECT_TRUE(dying->powers.empty());
}

TEST(Lazor, TheExplozorBlastStrikesEveryMonsterWithin45WithZero)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t({"..........................."});
    Target* hit = AddTarget(*t.world, ZarnPoint(27, 20));
    Target* near = AddTarget(*t.world, ZarnPoint(60, 20));   // 33 away
    Target* dying = AddTarget(*t.world, ZarnPoint(27, 50));  // 30 away, dying: still struck
    dying->dying = true;
    Target* far = AddTarget(*t.world, ZarnPoint(80, 20));  // 53 away
    // The blast is measured from 27, where the first step ends, not from the starting point 20.
    Fire(*t.world, ZarnPoint(20, 20), 1.0f, 2, true);
    t.Tick();
    // The monster that was hit is also within the blast: the shot's own power comes first, then
    // the blast's zero.
    EXPECT_EQ(hit->powers, (std::vector<int>{2, 0}));
    EXPECT_EQ(near->powers, std::vector<int>{0});
    EXPECT_EQ(dying->powers, std::vector<int>{0});
    EXPECT_TRUE(far->powers.empty());
    // The pop (doubled) and the explosion strip.
    ASSERT_EQ(t.world->frontEffects.GetCount(), 2);
    auto* pop = dynamic_cast<Anim_ExplodePop*>(t.world->frontEffects[0]);
    ASSERT_NE(pop, nullptr);
    EXPECT_GE(pop->size, 2.0f);
    EXPECT_NE(dynamic_cast<Anim_SpriteStrip*>(t.world->frontEffects[1]), nullptr);
}

TEST(Lazor, LeavingTheViewGrownByFourHundredEndsIt)
{
    TextWorld t({".."});
    t.Tick();
    ZarnRect view = t.world->viewRect;
    // The first step of 7 takes the shot from 396 to 403 beyond the right edge, just over the
    // limit.
    Lazor* shot = Fire(*t.world, ZarnPoint(view.x + view.w + 396.0f, 20), 1.0f);
    t.Tick();
    EXPECT_TRUE(shot->IsKilled());
    EXPECT_TRUE(t.world->frontEffects.GetCount() == 0);
}

}  // namespace
