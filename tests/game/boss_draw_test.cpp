// The bosses' drawing through a recording graphics core: which parts are drawn in which order,
// where the eyes sit, the white pass of a flash or the dying fade; drawing leaves the
// simulation alone.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boss_test_support.h"
#include "stand_in_sprites.h"
#include "graphics/zarn_bundle_visit.h"
#include "graphics/zarn_graphics.h"
#include "graphics/graphics_recorder.h"
#include "graphics/zarn_sprite.h"

namespace
{

using gametest::BossWorld;

using Quad = RecordedQuad;

// A boss arena with a play sheet whose every sprite is a 10 x 10 quad on a texture of its own.
class BossDrawTest : public ::testing::Test
{
protected:
    BossDrawTest()
        : t({
              "####################",
              "#R#................#",
              "###................#",
              "#..................#",
              "#....X....Y....Z...#",
              "#..................#",
              "####################",
          })
    {
        graphics = std::make_unique<Graphics>(&core, &settings);
        previous = gGraphicsPtr;
        gGraphicsPtr = graphics.get();
        for (Array<Sprite>* set :
             {&bundle.mBoss, &bundle.mBoss1, &bundle.mBoss2, &bundle.mBoss3, &bundle.mRedBoss,
              &bundle.mRedBoss1, &bundle.mRedBoss2, &bundle.mRedBoss3})
            set->GuaranteeSize(8, false);
        for (Array<Sprite>* set :
             {&bundle.mDripBoss, &bundle.mDripBoss1, &bundle.mDripBoss2, &bundle.mDripBoss3})
            set->GuaranteeSize(10, false);
        int texture = 100;
        gametest::StandInSprites(bundle, texture, names);
    }
    ~BossDrawTest() override { gGraphicsPtr = previous; }

    std::vector<Quad> Drawn(Player* p)
    {
        core.Clear();
        p->Draw();
        graphics->FlushDrawBuffer();
        return core.Quads();
    }
    std::vector<std::string> Names(std::vector<Quad> const& quads, bool white = false)
    {
        std::vector<std::string> out;
        for (Quad const& q : quads)
            if (q.white == white) out.push_back(names[q.texture]);
        return out;
    }

    BossWorld t;
    RecordingCore core;
    GraphicsSettingsLink settings;
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
    Bundle_Play bundle;
    std::map<int, std::string> names;
};

TEST_F(BossDrawTest, TheBlueBossDrawsBodyWalkFrameAndElevenEyes)
{
    Boss* boss = t.Placed<Boss>('X');
    t.Tick();
    boss->flash = 0.0f;
    for (int& timer : boss->blinkTimers) timer = 0;
    std::vector<Quad> quads = Drawn(boss);
    std::vector<std::string> expected = {"mBoss[0]", "mBoss[5]"};
    for (int i = 0; i < 11; i++) expected.push_back("mEye");
    EXPECT_EQ(Names(quads), expected);
    EXPECT_TRUE(Names(quads, true).empty());
    // A closed large eye and a closed little eye draw their entries at their anchors.
    boss->blinkTimers[0] = 5;
    boss->blinkTimers[4] = 5;
    boss->breathAngle = 0.0f;
    quads = Drawn(boss);
    std::vector<std::string> n = Names(quads);
    ASSERT_EQ(n.size(), 13u);
    EXPECT_EQ(n[2], "mBoss[2]");
    EXPECT_EQ(n[6], "mBoss[1]");
    ZarnPoint a = Boss::EyeAnchor(4);
    EXPECT_NEAR(quads[6].centre.x, boss->position.x + a.x, 0.01f);
    EXPECT_NEAR(quads[6].centre.y, boss->position.y + a.y + 0.5f - 17.0f, 0.01f);
    // A flash draws it a second time in white.
    boss->flash = 0.5f;
    EXPECT_EQ(Names(Drawn(boss), true).size(), 13u);
}

TEST_F(BossDrawTest, TheRedBossDrawsItsPartsAndTheEggPartWhileLaying)
{
    RedBoss* boss = t.Placed<RedBoss>('Y');
    t.Tick();
    boss->flash = 0.0f;
    std::vector<std::string> n = Names(Drawn(boss));
    ASSERT_EQ(n.size(), 7u);
    EXPECT_EQ((std::vector<std::string>(n.begin(), n.begin() + 5)),
              (std::vector<std::string>{"mRedBoss[4]", "mRedBoss[3]", "mRedBoss[4]", "mRedBoss[4]",
                                        "mRedBoss[5]"}));
    boss->eggTimer = 5;
    n = Names(Drawn(boss));
    ASSERT_EQ(n.size(), 8u);
    EXPECT_EQ(n[5], "mRedBoss[2]");
}

TEST_F(BossDrawTest, TheDripBossEyesLookAtTheRobotAndCloseWhileItBlinks)
{
    DripBoss* boss = t.Placed<DripBoss>('Z');
    t.Tick();
    boss->flash = 0.0f;
    boss->blinkTimer = 0;
    for (float& angle : boss->wobbleAngles) angle = 0.0f;  // each eye shifted the same way
    ZarnPoint wobble = gMath.AngleToVector(0.0f) * 2.0f;
    std::vector<Quad> quads = Drawn(boss);
    std::vector<std::string> n = Names(quads);
    ASSERT_EQ(n.size(), 15u);
    EXPECT_EQ(n[0], "mDripBoss[0]");
    for (int i = 0; i < 7; i++)
    {
        EXPECT_EQ(n[1 + 2 * i], "mDripBoss[" + std::to_string(i + 3) + "]");
        EXPECT_EQ(n[2 + 2 * i], "mDripBossEye");
        // The pupil: the anchor, 2 units towards the robot, the wobble's 2 units and the
        // drawing's 5 down.
        ZarnPoint at = boss->position + DripBoss::EyeAnchor(i);
        ZarnPoint to = t.robot->position - at;
        ZarnPoint look = to * (2.0f / to.Length());
        EXPECT_NEAR(quads[2 + 2 * i].centre.x, at.x + look.x + wobble.x, 0.01f) << i;
        EXPECT_NEAR(quads[2 + 2 * i].centre.y, at.y + look.y + wobble.y + 5.0f, 0.01f) << i;
    }
    boss->blinkTimer = 3;
    n = Names(Drawn(boss));
    for (int i = 0; i < 7; i++) EXPECT_EQ(n[2 + 2 * i], "mDripBoss[1]");
}

TEST_F(BossDrawTest, DrawingLeavesTheSimulationAlone)
{
    t.Run(30);
    uint64_t before = gametest::StateHash(*t.world);
    ZarnRandom physics = gPhysicsRand;
    for (char c : {'X', 'Y', 'Z'}) Drawn(t.Placed(c));
    EXPECT_EQ(gametest::StateHash(*t.world), before);
    EXPECT_TRUE(gametest::SameState(physics, gPhysicsRand));
}

}  // namespace
