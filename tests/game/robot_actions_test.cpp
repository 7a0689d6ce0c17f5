// The robot's hurt, death and respawn, its shots' muzzle, and a scripted run of action bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/effects/anim_effect.h"
#include "game/robot/lazor.h"
#include "kept_effects.h"
#include "robot_test_support.h"

namespace
{

using gametest::TextWorld;
using robottest::PlaceRobot;

// Notes the world events and the saves the robot asks for.
class Events : public gametest::ScriptedReplay
{
public:
    // The names are kept in call order, so a test can compare the whole sequence at once and also
    // catch an event that was reported when it should not have been.
    void RecorderEvent(World&, char const* name) override { events.push_back(name); }
    std::vector<std::string> events;
};

// Counts the save requests and writes nothing. A test installs it as the global levels link and
// must take it out again before the object goes out of scope.
class Saves : public GameLevelsLink
{
public:
    void SaveRunningGame(World&) override { saves++; }
    int saves = 0;
};

std::vector<std::string> const kRoom = {
    "..........",
    "..........",
    "##########",
};

TEST(RobotHurt, ThreeHeartsTakeATouchAndHoldSafetyForAHundredTicks)
{
    TextWorld t(kRoom);
    Events events;
    // This replaces the link to the world's own replay. Events is a local that is destroyed before
    // the world, so the last line of the test points the link back to t.replay.
    InstallGameReplayLink(&events);
    Robot* robot = PlaceRobot(t, 2, 1);
    // Both fields are set because a death refills hitPoints from maxHearts. The hearts go 3, 2,
    // then 2 again for the touch during the safety, 1, and back to 3 at the death.
    robot->hitPoints = robot->maxHearts = 3;
    robot->Die(false, false);
    EXPECT_EQ(robot->hitPoints, 2);
    EXPECT_EQ(robot->safetyTicks, 100);
    EXPECT_EQ(t.world->flash, 1.0f);
    robot->Die(false, false);  // during the safety: nothing
    EXPECT_EQ(robot->hitPoints, 2);
    t.Run(100);
    EXPECT_EQ(robot->safetyTicks, 0);
    robot->Die(false, false);
    // Ends the second safety by hand instead of running another 100 ticks, so that the next touch
    // counts.
    robot->safetyTicks = 0;
    robot->Die(false, false);  // the last heart: death, hearts back to the maximum
    EXPECT_EQ(robot->hitPoints, 3);
    EXPECT_EQ(robot->respawnTicks, 30);
    // Four touches give three events: the one during the safety reports nothing.
    EXPECT_EQ(events.events, (std::vector<std::string>{"hurt", "hurt", "die"}));
    InstallGameReplayLink(&t.replay);
}

TEST(RobotHurt, WithOneHeartATouchKillsAndTheDeathIsSetUp)
{
    gametest::KeepEffects keep;  // the test looks at the effects
    TextWorld t(kRoom);
    Robot* robot = PlaceRobot(t, 2, 1);
    // A speed and a latch that are not at rest, so that the checks below show the death clearing
    // them.
    robot->walkSpeed = 3.0f;
    robot->rocketLatch = true;
    robot->Die(false, false);
    // The death has already refilled the single heart, so a value of 1 does not mean the touch was
    // ignored; hasDied and respawnTicks tell the two apart.
    EXPECT_EQ(robot->hitPoints, 1);
    EXPECT_TRUE(t.world->hasDied);
    EXPECT_EQ(robot->respawnTicks, 30);
    EXPECT_EQ(robot->lockTicks, 25);
    EXPECT_EQ(robot->walkSpeed, 0.0f);
    EXPECT_FALSE(robot->rocketLatch);
    EXPECT_EQ(t.world->cameraRate, 0.0f);
    EXPECT_EQ(t.world->timePenalty, 1000);
    EXPECT_EQ(t.world->penaltyShowTicks, 125);
    EXPECT_EQ(t.world->shake, 30.0f);
    // 28 shards and 9 robot bits burst out.
    EXPECT_EQ(t.world->frontEffects.GetCount(), 28 + 9);
    // A monster touching the dead robot does nothing more.
    robot->Die(false, false);
    // A second death would have raised the penalty above 1000.
    EXPECT_EQ(t.world->timePenalty, 1000);
}

TEST(RobotRespawn, OnThe29thUpdateAfterTheDeathAtTheCheckpointWithASave)
{
    TextWorld t(kRoom);
    Saves saves;
    InstallGameLevelsLink(&saves);
    Robot* robot = PlaceRobot(t, 6, 1);
    t.world->respawnPoint = t.world->GridToWorld(2, 1);
    robot->Die(false, true);
    ZarnPoint where = robot->position;
    // The wait starts at 30 but is over on update 29, so 28 updates are checked here and the last
    // one on its own. Right is held throughout to show that a dead robot does not move on
    // commands.
    for (int update = 1; update <= 28; update++)
    {
        t.Tick(World::kActionRight);
        ASSERT_GT(robot->respawnTicks, 0) << update;
        EXPECT_EQ(robot->position, where);
    }
    // No action is held in this tick, so x must be exactly the middle of column 2: 2 * 40 + 20 =
    // 100.
    t.Tick();
    EXPECT_EQ(robot->respawnTicks, 0);
    EXPECT_EQ(saves.saves, 1);
    EXPECT_EQ(robot->position.x, 100.0f);
    EXPECT_EQ(robot->position.y, 59.0f);  // settled on the floor
    EXPECT_EQ(robot->safetyTicks, 100);
    EXPECT_EQ(robot->lockTicks, 25);
    // The link must not keep pointing at the local saves object after the test.
    InstallGameLevelsLink(nullptr);
}

TEST(RobotRespawn, TheCheckpointSongIsRequestedWhenItDiffers)
{
    TextWorld t(kRoom);
    Robot* robot = PlaceRobot(t, 2, 1);
    t.world->respawnTrack = 2;
    t.world->musicTrack = 1;
    // Calling Respawn directly skips the death and its wait. The song is just requested here: the
    // test looks at the pending track, not at musicTrack.
    robot->Respawn();
    EXPECT_TRUE(t.world->musicChangePending);
    EXPECT_EQ(t.world->pendingTrack, 2);
}

TEST(RobotShoot, AShotNeedsTheGunAndItsCooldownAndStartsAtTheMuzzle)
{
    TextWorld t({
        "............",
        "............",
        "############",
    });
    Robot* robot = PlaceRobot(t, 2, 1);
    t.Run(2);
    t.Tick(World::kActionShoot);
    EXPECT_EQ(t.world->objects.GetCount(), 1);  // no gun app
    robot->apps[Robot::kAppGun] = true;
    // Called directly rather than through a tick, so the shot has not flown yet and neither timer
    // has counted down when they are checked.
    robot->Shoot();
    ASSERT_EQ(t.world->objects.GetCount(), 2);
    auto* shot = dynamic_cast<Lazor*>(t.world->objects[1]);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->position, robot->position + ZarnPoint(20, -13));
    EXPECT_EQ(shot->direction, 1.0f);
    EXPECT_EQ(robot->shotCooldown, 20);
    EXPECT_EQ(robot->gunTimer, 180);
    robot->Shoot();  // cooling down
    EXPECT_EQ(t.world->objects.GetCount(), 2);
    robot->apps[Robot::kAppFastFire] = true;
    // Cleared by hand so that the next shot is not refused; the fast fire app then sets a cooldown
    // of 6 in place of 20.
    robot->shotCooldown = 0;
    robot->Shoot();
    EXPECT_EQ(robot->shotCooldown, 6);
}

TEST(RobotShoot, AMuzzleInsideAWallStepsBackTowardTheRobotInSevens)
{
    TextWorld t({
        "......",
        "...#..",
        "######",
    });
    auto* robot = new Robot;
    robot->lockTicks = 0;
    robot->apps[Robot::kAppGun] = true;
    // The muzzle's y is 79 - 13 = 66, which lies in row 1, the row with the wall block.
    robot->position = ZarnPoint(95.0f, 79.0f);  // muzzle at 115 + 7 = 122: inside the wall at 120
    t.world->objects.Add(robot);
    t.world->robot = robot;
    robot->Shoot();
    auto* shot = static_cast<Lazor*>(t.world->objects[1]);
    EXPECT_EQ(shot->position.x, 115.0f);  // 122 - 7: the first free place
    EXPECT_EQ(shot->position.y, 66.0f);
}

TEST(RobotRun, AScriptedRunOfActionBitsMovesTheRealRobot)
{
    for (int version : {1, 2})
    {
        // clang-format off
        TextWorld t({
            "........................................",
            "........................................",
            "....................#...................",
            "..........>>>>>.....#...................",
            "########################################",
        }, version);
        // clang-format on
        Robot* robot = PlaceRobot(t, 2, 3, true);
        // Without these two apps the jump and shoot bits of the script would have no effect.
        robot->apps[Robot::kAppJump] = true;
        robot->apps[Robot::kAppGun] = true;
        std::vector<uint32_t> script;
        for (int i = 0; i < 240; i++)
        {
            // Right is held for ticks 0 to 149 and left after that. Jumps come at 20, 70, 120, 170
            // and 220, shots at every multiple of 30.
            uint32_t bits = i < 150 ? World::kActionRight : World::kActionLeft;
            if (i % 50 == 20) bits |= World::kActionJump;
            if (i % 30 == 0) bits |= World::kActionShoot;
            script.push_back(bits);
        }
        std::vector<ZarnPoint> track = robottest::Track(t, robot, script);
        // Locked for its first ten ticks; then it walks, rides the belts, stops at the wall and
        // comes back.
        EXPECT_EQ(track[9], track[0]);
        // Tick 149 is the last one with right held. By then the robot must be past the belts,
        // which end at x 600, and short of the wall, whose left side is at 20 * 40 = 800.
        EXPECT_GT(track[149].x, 600.0f);
        EXPECT_LT(track[149].x, 800.0f - 7.0f);
        EXPECT_LT(track.back().x, track[149].x);
        EXPECT_EQ(robot->respawnTicks, 0);
        // The same run twice gives the same states.
        // clang-format off
        TextWorld again({
            "........................................",
            "........................................",
            "....................#...................",
            "..........>>>>>.....#...................",
            "########################################",
        }, version);
        // clang-format on
        Robot* twin = PlaceRobot(again, 2, 3, true);
        twin->apps[Robot::kAppJump] = twin->apps[Robot::kAppGun] = true;
        // The positions are compared exactly, without a tolerance. The second world is built after
        // the first has run, so state leaking from one run into the next could show up here.
        EXPECT_EQ(robottest::Track(again, twin, script), track);
    }
}

}  // namespace
