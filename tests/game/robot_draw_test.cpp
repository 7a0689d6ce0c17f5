// The robot's drawing through a recording graphics core: which pose sprites are drawn, in which
// order, where, mirrored how and in which colour; drawing leaves the simulation alone.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/robot/lazor.h"
#include "graphics/zarn_bundle_visit.h"
#include "graphics/zarn_graphics.h"
#include "graphics/graphics_recorder.h"
#include "graphics/zarn_sprite.h"
#include "robot_test_support.h"
#include "stand_in_sprites.h"

namespace
{

using gametest::TextWorld;
using robottest::PlaceRobot;

using Quad = RecordedQuad;

// A text world with a play sheet whose every sprite is a 10 x 10 quad on a texture of its own,
// drawn through a recording core.
class RobotDrawTest : public ::testing::Test
{
protected:
    RobotDrawTest() : t({"..........", "..........", "##########"})
    {
        gMath.Go();
        graphics = std::make_unique<Graphics>(&core, &settings);
        // The global graphics pointer is shared by the whole test program, so the old value is
        // kept for the destructor to put back.
        previous = gGraphicsPtr;
        gGraphicsPtr = graphics.get();
        bundle.mRobotPushFrames.GuaranteeSize(3, false);
        int texture = 100;
        gametest::StandInSprites(bundle, texture, names);
        // The two barrel points are given for the picture as drawn, facing left, hence the
        // negative x. For a robot facing right they are mirrored to +28.7 and +9.8.
        bundle.mRobotShoot.mPoints[0] = ZarnPoint(-28.7f, -6.8f);
        bundle.mRobotShoot.mPoints[1] = ZarnPoint(-9.8f, -6.8f);
        robot = PlaceRobot(t, 3, 1);
        // Lets the robot settle on the floor, so that the standing pose is the starting point of
        // each test.
        t.Run(2);
    }
    // The body runs before the members are destroyed, so the global pointer stops referring to
    // this Graphics before it goes away.
    ~RobotDrawTest() override { gGraphicsPtr = previous; }

    // The sprites of one drawing of the robot, by name, in order.
    std::vector<std::string> Drawn(bool body = true)
    {
        // Clearing first keeps the quads of an earlier drawing out of the result, and the flush
        // below is needed because drawing is buffered: without it the core would not have received
        // everything. A texture missing from the map comes out as an empty name and fails the
        // comparison.
        core.Clear();
        if (body)
            robot->DrawBot();
        else
            robot->Draw();
        graphics->FlushDrawBuffer();
        std::vector<std::string> out;
        for (Quad const& q : core.Quads()) out.push_back(names[q.texture]);
        return out;
    }
    using Names = std::vector<std::string>;

    TextWorld t;
    RecordingCore core;
    GraphicsSettingsLink settings;
    // Built from the addresses of core and settings, so it is declared after them and therefore
    // destroyed before them.
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
    Bundle_Play bundle;
    std::map<int, std::string> names;
    Robot* robot = nullptr;
};

TEST_F(RobotDrawTest, StandingFacingRightIsTheMirroredStandingBodySixUnitsUp)
{
    EXPECT_EQ(Drawn(), Names{"mRobotStand"});
    Quad q = core.Quads()[0];
    EXPECT_EQ(q.centre, ZarnPoint(robot->position.x, robot->position.y - 6.0f));
    EXPECT_GT(q.firstX, q.centre.x);  // mirrored: the pictures face left
    EXPECT_EQ(q.color, 0xffffffffu);
    robot->facing = -1.0f;
    Drawn();
    EXPECT_LT(core.Quads()[0].firstX, core.Quads()[0].centre.x);
    robot->apps[Robot::kAppHelmet] = true;
    // The helmet is a second sprite drawn after the body, so it lies on top.
    EXPECT_EQ(Drawn(), (Names{"mRobotStand", "mRobotStandHelmet"}));
}

TEST_F(RobotDrawTest, EachStateDrawsItsPose)
{
    struct Case
    {
        char const* what;
        void (*set)(Robot&);
        Names expected;
    };
    // Sprites are listed back to front, so a flame comes before the body it sits behind. A dead
    // robot draws nothing at all.
    Case const cases[] = {
        {"shot requested", [](Robot& r) { r.shootRequest = true; }, {"mRobotShoot"}},
        {"jumped", [](Robot& r) { r.jumped = true; }, {"mRobotJump"}},
        {"jumped, helmet",
         [](Robot& r) {
             r.jumped = true;
             r.apps[Robot::kAppHelmet] = true;
         },
         {"mRobotJump", "mRobotJumpHelmet"}},
        {"jumped, shooting",
         [](Robot& r) {
             r.jumped = true;
             r.shootRequest = true;
         },
         {"mRobotJumpShoot"}},
        {"walking with the gun",
         [](Robot& r) {
             r.walking = true;
             r.apps[Robot::kAppGun] = true;
         },
         {"mRobotRunBase", "mRobotRun"}},
        // The running body holds the gun: without it the robot rolls empty-handed.
        {"walking without the gun",
         [](Robot& r) { r.walking = true; },
         {"mRobotRunBase", "mRobotStand"}},
        {"gliding", [](Robot& r) { r.walkSpeed = 6.0f; }, {"mRobotDash"}},
        {"rocketing",
         [](Robot& r) {
             r.walkSpeed = 15.0f;
             r.rocketTicks = 50;
         },
         {"mRobotDashFlame", "mRobotDash"}},
        {"rocketing up",
         [](Robot& r) { r.rocketUpTicks = 50; },
         {"mRobotRocketUpFlame", "mRobotRocketUp"}},
        {"rocketing up, helmet",
         [](Robot& r) {
             // Here the helmet picture replaces the bare one, unlike standing and jumping, where
             // it is added over the body.
             r.rocketUpTicks = 50;
             r.apps[Robot::kAppHelmet] = true;
         },
         {"mRobotRocketUpFlame", "mRobotRocketUpHelmet"}},
        {"dead", [](Robot& r) { r.respawnTicks = 10; }, {}},
    };
    for (Case const& c : cases)
    {
        // One robot serves all the cases and no tick runs between them, so each field that a case
        // may set is put back first. A new case that sets another field needs it added here.
        robot->jumped = robot->walking = robot->shootRequest = false;
        robot->walkSpeed = 0.0f;
        robot->rocketTicks = robot->rocketUpTicks = robot->respawnTicks = 0;
        robot->apps[Robot::kAppHelmet] = robot->apps[Robot::kAppGun] = false;
        c.set(*robot);
        EXPECT_EQ(Drawn(), c.expected) << c.what;
    }
}

TEST_F(RobotDrawTest, AfterAShotTheGunPoseShowsTwoBarrelGlowsAndSparks)
{
    robot->gunTimer = 180;
    // Fixes the angles of both glows, so that the drawing starts from known values.
    robot->glowAngles[0] = robot->glowAngles[1] = 0.0f;
    Names drawn = Drawn();
    // Body, then per barrel: the glow dot, the white dot (timer >= 91), the spark.
    EXPECT_EQ(drawn, (Names{"mRobotShoot", "mGlow", "mGlow", "mBolt", "mGlow", "mGlow", "mBolt"}));
    // The first barrel at (x + 28.7, y - 6.8) facing right, drawn 6 units up.
    EXPECT_NEAR(core.Quads()[1].centre.x, robot->position.x + 28.7f, 1e-3f);
    EXPECT_NEAR(core.Quads()[1].centre.y, robot->position.y - 6.8f - 6.0f, 1e-3f);
    // The lowest byte is red and the highest alpha. Green is 0.45 * 255 = 114.75, cut to 114,
    // which is 0x72.
    EXPECT_EQ(core.Quads()[1].color, 0xffff72ffu);  // (1, 0.45, 1, 1)
    EXPECT_FALSE(core.Quads()[1].white);
    EXPECT_TRUE(core.Quads()[2].white);
    robot->gunTimer = 60;  // below 91: no white dot
    EXPECT_EQ(Drawn(), (Names{"mRobotShoot", "mGlow", "mBolt", "mGlow", "mBolt"}));
}

TEST_F(RobotDrawTest, PushingDrawsTheTreadFrameOfTheXAndNoWheel)
{
    Crate* crate = reinterpret_cast<Crate*>(robot);  // only tested for null by the drawing
    robot->pushedCrate = crate;
    robot->walking = true;
    robot->apps[Robot::kAppGun] = true;
    struct Case
    {
        float x;
        float facing;
        char const* frame;
    };
    // Facing right, x 90, 93 and 96.5 give frames 0, 1 and 2. At 93 facing left the frame is 2
    // instead of 1, so the facing matters as well as x.
    for (Case c :
         {Case{90.0f, 1.0f, "mRobotPushFrames[0]"}, Case{93.0f, 1.0f, "mRobotPushFrames[1]"},
          Case{96.5f, 1.0f, "mRobotPushFrames[2]"}, Case{93.0f, -1.0f, "mRobotPushFrames[2]"}})
    {
        robot->position.x = c.x;
        robot->facing = c.facing;
        EXPECT_EQ(Drawn(), (Names{c.frame, "mRobotRun"})) << c.x << " " << c.facing;
    }
    robot->apps[Robot::kAppGun] = false;
    // The robot is still at 93 facing left from the last case, hence frame 2; without the gun the
    // upper body is the standing one.
    EXPECT_EQ(Drawn(), (Names{"mRobotPushFrames[2]", "mRobotStand"}));
    robot->pushedCrate = nullptr;
}

TEST_F(RobotDrawTest, TheSafetyTimeBlinksRedThreeUpdatesOnThreeOff)
{
    robot->safetyTicks = 50;
    std::vector<bool> red;
    for (int i = 0; i < 6; i++)
    {
        int count = t.app.mUpdateCount;
        Drawn(false);
        red.push_back(core.Quads().back().color == 0xff0000ffu);
        // Whole threes of the update count decide the colour: counts 6 to 8 give 2, which is even
        // and red, while 9 to 11 give 3 and the normal colour.
        EXPECT_EQ(red.back(), (count / 3) % 2 == 0) << count;
        // Advanced by hand instead of ticking, so safetyTicks stays at 50 during the six drawings.
        t.app.mUpdateCount += 1;
    }
    robot->safetyTicks = 0;
    robot->burn = 0.5f;
    Names drawn = Drawn(false);
    ASSERT_EQ(drawn.size(), 2u);  // the body, then its red burn silhouette
    EXPECT_TRUE(core.Quads()[1].white);
    // Alpha follows the burn: 0.5 * 255 = 127.5, cut to 127, which is 0x7f.
    EXPECT_EQ(core.Quads()[1].color, 0x7f0000ffu);
}

TEST_F(RobotDrawTest, DrawingChangesNeitherTheSimulationNorThePhysicsGenerator)
{
    robot->apps[Robot::kAppGun] = true;
    robot->apps[Robot::kAppRocketUp] = true;
    // Puts a shot and an upward rocket into the world, so that the drawing and the hash meet more
    // than a robot at rest.
    t.Tick(World::kActionShoot | World::kActionRight);
    t.Tick(World::kActionRocketUp);
    gPhysicsRand.Seed(99);
    uint64_t before = gametest::StateHash(*t.world);
    for (int i = 0; i < 5; i++)
    {
        t.app.Render();
        robot->Draw();
        t.world->Draw();
    }
    graphics->FlushDrawBuffer();
    EXPECT_EQ(gametest::StateHash(*t.world), before);
    // Guards against an empty success: had nothing been drawn, the equal hashes would prove
    // nothing.
    EXPECT_FALSE(core.Quads().empty());
}

}  // namespace
