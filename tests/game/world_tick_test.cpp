// The world's tick: its fixed order, its constants and the physics generator's mix, tick by tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "game/world/game_state.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

// An object that notes its updates in the replay link's log.
class NotingObject : public Player
{
public:
    // Keeps a reference to the log, so the log has to outlive every update of this object.
    NotingObject(gametest::ScriptedReplay& log, std::string name) : log(log), name(std::move(name))
    {
    }
    // Does nothing but write the name, so the order of the notes is the order in which the world
    // updates its lists.
    void Update() override { log.Note(name); }
    gametest::ScriptedReplay& log;
    std::string name;
};

class NotingLevels : public GameLevelsLink
{
public:
    explicit NotingLevels(gametest::ScriptedReplay& log) : log(log) {}
    void RunScriptsDue(World&) override { log.Note("scripts"); }
    gametest::ScriptedReplay& log;
};

// A robot that notes its commands.
class NotingRobot : public gametest::TestRobot
{
public:
    explicit NotingRobot(gametest::ScriptedReplay& log) : log(log) {}
    void Update() override { log.Note("robot"); }
    gametest::ScriptedReplay& log;
};

TEST(WorldTick, StepsRunInTheirFixedOrder)
{
    for (int physics : {1, 2})
    {
        gametest::ScriptedReplay* log = nullptr;
        gametest::Legend legend;
        TextWorld t({"...."}, physics);
        log = &t.replay;
        NotingLevels levels(*log);
        // The link is global while levels is local to this pass, so it is taken out again right
        // after the tick, before levels goes away.
        InstallGameLevelsLink(&levels);
        t.world->objects.Add(new NotingObject(*log, "objects"));
        t.world->frontEffects.Add(new NotingObject(*log, "front"));
        t.world->midEffects.Add(new NotingObject(*log, "mid"));
        t.world->backEffects.Add(new NotingObject(*log, "back"));
        // Switched on only now, so that the notes begin with the tick and hold nothing from the
        // setup.
        log->log = true;
        t.Tick(World::kActionLeft);
        InstallGameLevelsLink(nullptr);
        std::vector<std::string> expected = {"replay:start", "replay:begin", "replay:replay",
                                             "replay:actions 1", "objects"};
        // Physics 2 alone runs the scripts, after the objects and before any effects; the other
        // steps are the same for both versions.
        if (physics == 2) expected.push_back("scripts");
        for (char const* step : {"front", "mid", "back", "replay:end"}) expected.push_back(step);
        EXPECT_EQ(log->notes, expected) << physics;
        EXPECT_EQ(t.world->updateCount, 1);
        EXPECT_EQ(t.world->tick, 1);
        EXPECT_EQ(t.world->lastMainTick, 1);
    }
}

TEST(WorldTick, TheMixAtTickZeroXorsTheScrambledWordIntoTableWordJ)
{
    // The literal pins the function itself; the table check further down would otherwise only
    // compare one use of it with another. The next line is the same value in decimal.
    EXPECT_EQ(ScrambleInt(2), 0x37EF917Eu);
    EXPECT_EQ(ScrambleInt(2), 938447230u);
    TextWorld t({"."});
    gPhysicsRand.Seed(1234);
    gPhysicsRand.Get(10);
    // The index is read once and used for both ticks, so both mixes have to land in the same table
    // word.
    int j = gPhysicsRand.j;
    uint32_t before = gPhysicsRand.table[j];
    t.Tick();
    EXPECT_EQ(t.world->tick, 1);
    EXPECT_EQ(gPhysicsRand.table[j], before ^ 0x37EF917Eu);
    // Each tick mixes tick + 2: the next one scrambles 3.
    before = gPhysicsRand.table[j];
    t.Tick();
    EXPECT_EQ(gPhysicsRand.table[j], before ^ ScrambleInt(3));
}

TEST(WorldTick, ScrambleNegatesTheProductOfNegativeWords)
{
    // k = 0x400 shifts into the sign bit after k ^= k << 21.
    uint32_t k = 0x400u;
    // 0x400 << 21 is 0x80000000, so k becomes 0x80000400.
    k ^= k << 21;
    // The signed cast makes the shift copy the sign bit down: 0x80000400 >> 11 gives 0xFFF00000,
    // and k becomes 0x7FF00400, positive again.
    k ^= static_cast<uint32_t>(static_cast<int32_t>(k) >> 11);
    // 0x7FF00400 << 4 is 0xFF004000, which turns k into 0x80F04400. The sign bit is set once more,
    // and the ASSERT makes sure that this input really reaches the negative case.
    k ^= k << 4;
    ASSERT_LT(static_cast<int32_t>(k), 0);
    // The arithmetic stays unsigned so that the product and its negation wrap around; the mask
    // then keeps the low 30 bits.
    EXPECT_EQ(ScrambleInt(0x400), (0u - k * 174575567u) & 0x3fffffffu);
}

TEST(WorldTick, BeltSpeedReversesToMinusHalfOnTheEightyFirstTick)
{
    TextWorld t({"."});
    t.world->beltTargetSpeed = -0.5f;
    for (int tick = 1; tick <= 80; tick++)
    {
        t.Tick();
        // Tick 80 must still fall short of the target; tick 81 then lands on it exactly, without
        // passing it.
        ASSERT_GT(t.world->beltSpeed, -0.5f) << tick;
    }
    t.Tick();
    EXPECT_EQ(t.world->beltSpeed, -0.5f);
    // The phase advanced by the speed before each tick's easing, times 5.
    EXPECT_NE(t.world->beltPhase, 0.0f);
}

TEST(WorldTick, KeyedBeltsEaseOnlyUnderPhysicsTwo)
{
    for (int physics : {1, 2})
    {
        TextWorld t({"."}, physics);
        World::KeyedBelts* belt = t.world->BeltsFor(9, true);
        belt->targetSpeed = -0.5f;
        t.Tick();
        // One step under physics 2 takes 0.0125 off 0.5. The phase moves by the speed before that
        // step, 0.5 * 5 = 2.5, and not by 0.4875 * 5. Under physics 1 the entry exists but stays
        // as it was.
        EXPECT_EQ(t.world->keyedBelts[0].speed, physics == 2 ? 0.4875f : 0.5f);
        EXPECT_EQ(t.world->keyedBelts[0].phase, physics == 2 ? 2.5f : 0.0f);
    }
}

TEST(WorldTick, ShownTimeCatchesUpOverFiveTicks)
{
    TextWorld t({"."});
    t.world->rawTime = 100;
    t.world->shownTime = 0;
    t.world->timeCatchUp = 10;
    // real = 101, 102, ...; the steps divide by (c + 1) / 2 = 5, 4, 3, 2, then jump.
    int shown = 0;
    int const divisors[] = {5, 4, 3, 2};
    for (int i = 0; i < 4; i++)
    {
        t.Tick();
        int real = 101 + i;
        // Integer division, so the trace is 101/5 = 20, then 20 + 82/4 = 40, 40 + 63/3 = 61 and 61
        // + 43/2 = 82. The fifth tick sets the shown time to the real 105.
        shown += (real - shown) / divisors[i];
        EXPECT_EQ(t.world->shownTime, shown) << i;
    }
    t.Tick();
    EXPECT_EQ(t.world->timeCatchUp, 0);
    EXPECT_EQ(t.world->shownTime, 105);
}

TEST(WorldTick, ABonusHoldsTheShownTimeUntilRealTimeCatchesUp)
{
    TextWorld t({"."});
    t.Run(10);
    EXPECT_EQ(t.world->shownTime, 10);
    t.world->timeBonus = 500;
    // Real time reaches 510 here, and 510 - 500 is the 10 already shown. Until then the difference
    // is smaller than the shown time, which holds and does not run backwards. The next tick gives
    // 511 - 500 = 11.
    t.Run(500);
    EXPECT_EQ(t.world->shownTime, 10);
    t.Run(1);
    EXPECT_EQ(t.world->shownTime, 11);
}

TEST(WorldTick, FadeFlashShakeAndMessageTimeDecay)
{
    TextWorld t({"."});
    EXPECT_EQ(t.world->fade, 1.0f);
    t.world->flash = 0.25f;
    t.world->shake = 1.5f;
    t.world->messageTime = 0.3f;
    t.Tick();
    // One tick takes 0.1 off the fade and the flash, 1 off the shake and 0.25 off the message
    // time. The longer run below checks that each stops at 0 and does not go negative.
    EXPECT_EQ(t.world->fade, 0.9f);
    EXPECT_EQ(t.world->flash, 0.15f);
    EXPECT_EQ(t.world->shake, 0.5f);
    EXPECT_FLOAT_EQ(t.world->messageTime, 0.05f);
    t.Run(12);
    EXPECT_EQ(t.world->fade, 0.0f);
    EXPECT_EQ(t.world->fadeRate, 0.0f);
    EXPECT_EQ(t.world->flash, 0.0f);
    EXPECT_EQ(t.world->shake, 0.0f);
    EXPECT_EQ(t.world->messageTime, 0.0f);
    // A positive rate raises the fade: 0.3, 0.6, 0.9, then 1.2 cut to 1. At either end the rate
    // takes the value of that end, 0 or 1.
    t.world->fadeRate = 0.3f;
    t.Run(4);
    EXPECT_EQ(t.world->fade, 1.0f);
    EXPECT_EQ(t.world->fadeRate, 1.0f);
}

TEST(WorldTick, ZoomBitsClampBetweenHalfAndOnePointThree)
{
    TextWorld t({"."});
    t.world->zoomAnimating = true;
    // A single zoom-in tick takes 1.0 to 1.1, so ten of them run well into the upper limit.
    // Zooming by hand also ends the start animation.
    for (int i = 0; i < 10; i++) t.Tick(World::kActionZoomIn);
    EXPECT_FLOAT_EQ(t.world->zoom, 1.3f);
    EXPECT_FALSE(t.world->zoomAnimating);
    for (int i = 0; i < 20; i++) t.Tick(World::kActionZoomOut);
    EXPECT_FLOAT_EQ(t.world->zoom, 0.5f);
}

TEST(WorldTick, TheStartZoomEasesOutToPointNine)
{
    TextWorld t({"."});
    t.world->zoomAnimating = true;
    t.Tick();
    EXPECT_EQ(t.world->zoom, 1.0f - 0.005f);
    EXPECT_EQ(t.world->zoomStep, 0.005f * 0.99f);
    int ticks = 1;
    // With the step shrinking by a hundredth each tick, the zoom could travel 0.005 / 0.01 = 0.5
    // in all, so the 0.1 down to 0.9 is within reach, after about 23 ticks. The cap keeps a zoom
    // that never arrives from hanging the test.
    while (t.world->zoomAnimating && ticks < 1000)
    {
        t.Tick();
        ticks++;
    }
    EXPECT_EQ(t.world->zoom, 0.9f);
    EXPECT_LT(ticks, 1000);
}

TEST(WorldTick, TheCameraEasesTowardTheRobotAndSettlesOnlyWhenItIsInViewAndNotFalling)
{
    TextWorld t({"#R"});
    t.world->camera = ZarnPoint(0, 0);
    ZarnPoint robot = t.robot->position;
    t.Tick();
    // The camera starts at the origin, so a rate of 0.25 covers a quarter of the robot's position
    // in this tick; the rate is lowered to 0.18 only for the ticks after it.
    EXPECT_EQ(t.world->camera, ZarnPoint(0.25f * robot.x, 0.25f * robot.y));
    EXPECT_EQ(t.world->cameraRate, 0.18f);  // settled: min(rate + 0.003, 0.18)
    EXPECT_TRUE(t.world->cameraSettled);

    // Out of view: unsettled, and the rate grows by 0.0075 a tick up to 2.
    t.robot->position = ZarnPoint(100000, 20);
    t.Tick();
    EXPECT_FALSE(t.world->cameraSettled);
    t.Tick();
    // Two ticks but a single 0.0075 step: the tick that loses sight of the robot still ends at
    // 0.18, and the growth starts with the next one.
    EXPECT_EQ(t.world->cameraRate, 0.18f + 0.0075f);

    // Back in view but falling at 10: still unsettled; slower than 10 settles.
    t.robot->position = t.world->camera;
    t.robot->verticalSpeed = 10.0f;
    t.world->cameraRate = 0.0f;
    t.Tick();
    EXPECT_FALSE(t.world->cameraSettled);
    t.robot->position = t.world->camera;
    t.robot->verticalSpeed = 9.5f;
    t.Tick();
    EXPECT_TRUE(t.world->cameraSettled);
}

TEST(WorldTick, TheViewIsFixedUnderPhysicsTwoAndFollowsThePageAndZoomUnderPhysicsOne)
{
    for (int physics : {1, 2})
    {
        TextWorld t({"."}, physics);
        t.world->camera = ZarnPoint(1000, 500);
        t.world->cameraRate = 0.0f;  // keep the camera where it is
        t.world->zoom = 0.8f;
        t.world->cameraSettled = false;
        ZarnRect view = t.world->SimulationView();
        // Physics 2 centres a fixed 711.25 x 400 on the camera and ignores the zoom. Physics 1
        // divides an 800 x 320 page by 0.8, which gives 1000 x 400 with its corner at (500, 300).
        ZarnRect expected = physics == 2 ? ZarnRect(1000 - 355.625f, 300, 711.25f, 400)
                                         : ZarnRect(1000 - 800 * 0.5f / 0.8f, 500 - 160 / 0.8f,
                                                    800 / 0.8f, 320 / 0.8f);
        EXPECT_EQ(view, expected) << physics;
        t.Tick();
        // The margin is 40 on each side, so the sizes grow by 80. The two rectangles below grow
        // from this widened one, not from the bare view; the wake area reaches further sideways
        // than the active one but far less up and down.
        EXPECT_EQ(t.world->viewRect, ZarnRect(view.x - 40, view.y - 40, view.w + 80, view.h + 80));
        ZarnRect v = t.world->viewRect;
        EXPECT_EQ(t.world->activeRect, ZarnRect(v.x - 1600, v.y - 3200, v.w + 3200, v.h + 6400));
        EXPECT_EQ(t.world->wakeRect, ZarnRect(v.x - 2000, v.y - 400, v.w + 4000, v.h + 800));
    }
}

TEST(WorldTick, AWonWorldStandsStillWhileAFlashRunsThenZoomsInAndFades)
{
    TextWorld t({"."});
    t.Run(3);
    t.world->won = true;
    t.world->flash = 0.2f;
    t.world->fade = 0.5f;
    t.world->fadeRate = 0.0f;
    float zoom = t.world->zoom;
    int raw = t.world->rawTime;
    int tick = t.world->tick;
    t.Tick();  // the flash falls to 0.1 and holds everything
    EXPECT_EQ(t.world->zoom, zoom);
    EXPECT_EQ(t.world->fade, 0.5f);
    t.Tick();  // the flash reaches 0 before the won step looks at it
    EXPECT_EQ(t.world->zoom, zoom * 1.1f);
    EXPECT_EQ(t.world->fade, 0.55f);
    EXPECT_EQ(t.world->rawTime, raw);
    EXPECT_EQ(t.world->tick, tick);
    // The two won ticks do not count as updates: 3 ran before the win, and the tick number and raw
    // time stand still as well.
    EXPECT_EQ(t.world->updateCount, 3);
    EXPECT_EQ(t.world->wakeCountdown, 6);  // the steps before the won step go on
}

TEST(WorldTick, TheActionBitsDriveTheRobotsCommands)
{
    struct Case
    {
        uint32_t bits;
        bool left, right, jump, shoot, rocket, rocketUp;
    };
    Case const cases[] = {
        {0, false, false, false, false, false, false},
        {World::kActionLeft | World::kActionShoot, true, false, false, true, false, false},
        {World::kActionRight | World::kActionJump, false, true, true, false, false, false},
        {World::kActionRocket | World::kActionRocketUp, false, false, false, false, true, true},
    };
    for (Case const& c : cases)
    {
        TextWorld t({"#R"});
        class Keep : public gametest::TestRobot
        {
        public:
            // Empty so that the requests the tick sets are still there to read afterwards.
            void Update() override {}
        };
        // The robot's own update would act on the requests; read them before it runs.
        Keep* keep = new Keep;
        keep->position = t.robot->position;
        // The old robot leaves the object list before it is deleted, and the world's own pointer
        // is moved to the new one before the tick, so that neither is left pointing at freed
        // memory.
        t.world->objects.Remove(t.robot);
        delete t.robot;
        t.world->robot = keep;
        t.world->objects.Add(keep);
        t.Tick(c.bits);
        EXPECT_EQ(keep->leftRequest, c.left) << c.bits;
        EXPECT_EQ(keep->rightRequest, c.right) << c.bits;
        EXPECT_EQ(keep->jumpRequest, c.jump) << c.bits;
        EXPECT_EQ(keep->shootRequest, c.shoot) << c.bits;
        EXPECT_EQ(keep->rocketHeld, c.rocket) << c.bits;
        EXPECT_EQ(keep->rocketUpHeld, c.rocketUp) << c.bits;
        // The robot it pointed to was deleted above.
        t.robot = nullptr;
    }
}

TEST(WorldTick, TheHarnessBitsJoinTheSuppliedOnes)
{
    class Glitch : public GamePhysicsCheckLink
    {
    public:
        uint32_t GlitchActions() override { return World::kActionZoomIn; }
    } glitch;
    TextWorld t({"."});
    t.replay.log = true;
    InstallGamePhysicsCheckLink(&glitch);
    t.Tick(World::kActionLeft);
    InstallGamePhysicsCheckLink(nullptr);
    // 65 is 1 for left plus 64 for zoom in, so the replay link receives the joined bits. It is the
    // fourth note, after start, begin and replay. The zoom below shows that the added bit also
    // takes effect.
    EXPECT_EQ(t.replay.notes[3], "replay:actions 65");
    EXPECT_FLOAT_EQ(t.world->zoom, 1.1f);
}

TEST(WorldTick, TheReplayViewersHoldStopsTheTick)
{
    class Held : public gametest::ScriptedReplay
    {
    public:
        bool ReplayViewing() override { return true; }
        bool ReplayViewerHeld() override { return held; }
        bool held = true;
    } held;
    TextWorld t({"."});
    // Takes the place of the link to the text world's own replay, which is put back at the end.
    InstallGameReplayLink(&held);
    t.Run(3);
    EXPECT_EQ(t.world->updateCount, 0);
    EXPECT_EQ(t.world->beltPhase, 0.0f);
    // The hold is asked about on every tick, so clearing the flag is enough to let the next one
    // run; the three held ticks are not made up for.
    held.held = false;
    t.Run(1);
    EXPECT_EQ(t.world->updateCount, 1);
    InstallGameReplayLink(&t.replay);
}

}  // namespace
