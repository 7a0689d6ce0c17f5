// Pickups: the powerup ids, what the robot keeps, every kind's effect, message and list change,
// the taking distance, the fade, and pictures that never index past the sheet's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/screen/touch_buttons.h"
#include "goal_test_support.h"
#include "graphics/zarn_bundle_tiles.h"
#include "shell_fake.h"

namespace
{

using gametest::TextWorld;
using goaltest::GoalLegend;

// The player is on a gamepad: jump on L2, shoot on R2, rocket on L1, rocket up on R1.
class PadShell : public gametest::ShellFake
{
public:
    // Reports the pad as in use on every tick, because the action messages checked below name pad
    // buttons such as L2 rather than another input device.
    TickInput SampleTickInput() override
    {
        TickInput input;
        input.padInUse = true;
        return input;
    }
    // The four codes pair with the button names in the expected messages: 21 shows as L2, 22 as
    // R2, 9 as L1 and 10 as R1. Any other control gets -1, so a new action message that names a
    // button needs its own case here.
    int ControlPadButton(Control control) override
    {
        switch (control)
        {
        case kJump: return 21;
        case kShoot: return 22;
        case kRocket: return 9;
        case kRocketUp: return 10;
        default: return -1;
        }
    }
};

// Scans the touch buttons and answers from the first one with the id. A missing id also gives
// false, so a false result does not tell a disabled button from an absent one.
bool ButtonEnabled(World& world, int id)
{
    for (int i = 0; i < world.touchButtons.buttons.GetCount(); i++)
        if (world.touchButtons.buttons[i]->id == id)
            return !world.touchButtons.buttons[i]->disabled;
    return false;
}

// A world with the robot standing on a pickup of the kind, before the pickup's first update.
struct PickupWorld
{
    // Builds a closed room, takes the pickup standing at K and puts the robot exactly on it, so
    // the distance is zero and the first Tick() takes it. Anything a test wants to hold
    // beforehand, such as apps or hearts, must be set between construction and that tick.
    explicit PickupWorld(int kind)
        : t(
              {
                  "#r...#",
                  "#..K.#",
                  "######",
              },
              2, GoalLegend())
    {
        pickup = t.Placed<Pickup>('K');
        // Replaces whatever kind the legend placed, which lets tests use kinds outside the table,
        // such as 36 or -1.
        pickup->SetKind(kind);
        robot = t.robot;
        robot->position = pickup->position;
    }

    // Holds the world that the two pointers below point into, so they are good only as long as
    // this struct lives, and the pickup only until the world deletes it after its fade.
    TextWorld t;
    Pickup* pickup = nullptr;
    Robot* robot = nullptr;
};

TEST(PickupTest, PowerupIdsOfEveryKind)
{
    struct Case
    {
        int kind;
        int id;
    };
    // The ids follow two offsets: kind + 4 below 10 (9 gives 13) and kind + 15 from 10 on (20
    // gives 35). Kind 14 is the exception with 42, which it shares with kind 27 (27 + 15). The two
    // rows just outside 0-35 show that the offsets go on there: -1 gives 3 and 36 gives 51.
    Case const cases[] = {{0, 4},   {5, 9},   {9, 13},  {10, 25}, {13, 28}, {14, 42}, {15, 30},
                          {20, 35}, {26, 41}, {27, 42}, {35, 50}, {-1, 3},  {36, 51}};
    for (Case const& c : cases) EXPECT_EQ(Pickup::PowerupID(c.kind), c.id) << c.kind;
    // For kinds 0-14 the id is the block code that places the kind.
    for (int kind = 0; kind <= 14; kind++)
        EXPECT_EQ(Pickup::PowerupID(kind), Pickup::BlockCodeOfKind(kind)) << kind;
}

TEST(PickupTest, WhatTheRobotKeepsByPowerupId)
{
    struct Case
    {
        int id;
        int app;  // -1: none
    };
    // Each of these ids depends on one app flag: not kept while the flag is off, kept once it is
    // on.
    Case const apps[] = {
        {4, Robot::kAppJump},    {5, Robot::kAppDoubleJump}, {6, Robot::kAppGun},
        {7, Robot::kAppRocket},  {8, Robot::kAppRocketUp},   {9, Robot::kAppFastFire},
        {10, Robot::kAppHelmet}, {25, Robot::kAppExplozor},  {26, Robot::kAppHaxxor},
        {34, Robot::kAppVelcro}, {36, Robot::kAppTracks}};
    for (Case const& c : apps)
    {
        // A fresh robot for each row, so that an app switched on for an earlier id cannot make a
        // later one pass.
        Robot robot;
        EXPECT_FALSE(robot.KeepsPowerup(c.id)) << c.id;
        robot.apps[c.app] = true;
        EXPECT_TRUE(robot.KeepsPowerup(c.id)) << c.id;
    }
    Robot robot;
    // The gun control app needs the gun and some lazor power.
    robot.apps[Robot::kAppGun] = true;
    // The three checks on id 35 go through gun without power, gun with power, and power without
    // gun; only the middle one keeps it.
    EXPECT_FALSE(robot.KeepsPowerup(35));
    robot.lazorPower = 1;
    EXPECT_TRUE(robot.KeepsPowerup(35));
    robot.apps[Robot::kAppGun] = false;
    EXPECT_FALSE(robot.KeepsPowerup(35));
    // Every other id is kept, whatever the robot holds: 11 is the red keycard's id.
    for (int id : {11, 12, 13, 27, 28, 42, 30, 45, 50, 0, -1, 99})
        EXPECT_TRUE(robot.KeepsPowerup(id)) << id;
}

// Runs one table row per kind, each in its own world: the row's preparation, a single tick that
// takes the pickup, then the message, the list and the row's own check. Kinds that delete
// something start with the robot holding it, since otherwise the check for its absence would pass
// without any work done.
TEST(PickupTest, EveryKindGivesItsEffectMessageAndListChange)
{
    using Check = std::function<bool(Robot&, World&)>;
    using Prepare = std::function<void(Robot&)>;
    struct Case
    {
        int kind;
        char const* first;  // null: an action message, checked through the pad line
        char const* second;
        // The whole list expected after the tick. It is empty both for kinds that never touch the
        // list, such as the keycards, and for losses that remove the only id in it.
        std::vector<int32_t> list;
        Prepare before;
        Check after;
    };
    auto none = [](Robot&) {};
    // Builds the preparation for a loss: the app is on and its id is listed. The inner lambda
    // captures by value because it runs long after these parameters are gone.
    auto holds = [](int app, std::vector<int32_t> list) {
        return [app, list](Robot& r) {
            r.apps[app] = true;
            r.collectedPowerups = list;
        };
    };
    // Builds the check for kinds whose whole effect is one app flag, on after a gain and off after
    // a loss. Kinds that also switch a touch button spell out their own check.
    auto app = [](int a, bool on) { return [a, on](Robot& r, World&) { return r.apps[a] == on; }; };
    Case const cases[] = {
        {0,
         "PRESS L2 TO JUMP!",
         "JUMP APP",
         {4},
         none,
         [](Robot& r, World& w) { return r.apps[Robot::kAppJump] && ButtonEnabled(w, 1); }},
        {1, "YOU CAN DOUBLE JUMP!", "JUMP ADDON", {5}, none, app(Robot::kAppDoubleJump, true)},
        {2,
         "PRESS R2 TO FIRE DEADLY LAZORS!",
         "DEFENSE APP",
         {6},
         none,
         [](Robot& r, World& w) { return r.apps[Robot::kAppGun] && ButtonEnabled(w, 2); }},
        {3,
         "PRESS L1 TO ROCKET AT LUDICROUS SPEED!",
         "ZOOM APP",
         {7},
         none,
         [](Robot& r, World& w) { return r.apps[Robot::kAppRocket] && ButtonEnabled(w, 3); }},
        {4,
         "PRESS R1 TO ROCKET SKYWARD!",
         "LAUNCH APP",
         {8},
         none,
         [](Robot& r, World& w) { return r.apps[Robot::kAppRocketUp] && ButtonEnabled(w, 4); }},
        {5, "YOU CAN ANNIHILIATE!", "DEFENSE ADDON", {9}, none, app(Robot::kAppFastFire, true)},
        {6,
         "YOU CAN SMASH BRICKS ABOVE YOU!",
         "HELMET APP",
         {10},
         none,
         app(Robot::kAppHelmet, true)},
        {7,
         "YOU CAN OPEN RED GATES NOW!",
         "RED KEYCARD",
         {},
         none,
         app(Robot::kAppRedKeycard, true)},
        {8,
         "YOU CAN OPEN GREEN GATES!",
         "GREEN KEYCARD",
         {},
         none,
         app(Robot::kAppGreenKeycard, true)},
        {9,
         "BLUE GATES CAN'T STOP YOU!",
         "BLUE KEYCARD",
         {},
         none,
         app(Robot::kAppBlueKeycard, true)},
        {10,
         "YOUR LAZORZ ARE EXPLOZORS!",
         "DEFENSE ADDON",
         {25},
         none,
         app(Robot::kAppExplozor, true)},
        {11, "MAKES SAD COMPUTERS HAPPY!", "HAXXOR APP", {26}, none, app(Robot::kAppHaxxor, true)},
        {12,
         "SAVES TEN SECONDS!",
         "TIMESAVER APP",
         {},
         none,
         [](Robot&, World& w) { return w.timeBonus == 500; }},
        {13,
         "POWERS A TELEMATIC",
         "QUANTUM CRYSTAL",
         {},
         none,
         [](Robot& r, World&) { return r.crystals == 1; }},
        {14,
         "ADDS A ROBOHEART",
         "HEART APP",
         {},
         none,
         [](Robot& r, World&) { return r.maxHearts == 2 && r.hitPoints == 2; }},
        {15,
         "DELETED",
         "DEFENSE APP",
         {},
         holds(Robot::kAppGun, {6}),
         [](Robot& r, World& w) { return !r.apps[Robot::kAppGun] && !ButtonEnabled(w, 2); }},
        {16,
         "DELETED",
         "LAUNCH APP",
         {},
         holds(Robot::kAppRocketUp, {8}),
         [](Robot& r, World& w) { return !r.apps[Robot::kAppRocketUp] && !ButtonEnabled(w, 4); }},
        {17,
         "DELETED",
         "HELMET APP",
         {},
         holds(Robot::kAppHelmet, {10}),
         app(Robot::kAppHelmet, false)},
        {18,
         "OPENS ONE GOLDEN GATE!",
         "GOLD KEYCARD",
         {},
         none,
         [](Robot& r, World&) { return r.goldKeys == 1; }},
        {19,
         "STICK TO SOME WALLS!",
         "ELECTRIC VELCRO",
         {34},
         none,
         [](Robot& r, World& w) { return r.apps[Robot::kAppVelcro] && ButtonEnabled(w, 1); }},
        {20,
         "LAZOR POWER UPGRADED!",
         "GUN CONTROL APP",
         {35},
         none,
         [](Robot& r, World&) { return r.lazorPower == 1; }},
        {21,
         "YOU CAN NOW PUSH HEAVY THINGS!",
         "TRACKS APP",
         {36},
         none,
         app(Robot::kAppTracks, true)},
        {22,
         "DELETED",
         "TRACKS APP",
         {},
         holds(Robot::kAppTracks, {36}),
         app(Robot::kAppTracks, false)},
        {23,
         "DELETED",
         "JUMP APP",
         {},
         holds(Robot::kAppJump, {4}),
         [](Robot& r, World& w) { return !r.apps[Robot::kAppJump] && !ButtonEnabled(w, 1); }},
        {24,
         "DELETED",
         "JUMP ADDON",
         {},
         holds(Robot::kAppDoubleJump, {5}),
         app(Robot::kAppDoubleJump, false)},
        {25,
         "DELETED",
         "ZOOM APP",
         {},
         holds(Robot::kAppRocket, {7}),
         [](Robot& r, World& w) { return !r.apps[Robot::kAppRocket] && !ButtonEnabled(w, 3); }},
        {26,
         "DELETED",
         "DEFENSE ADDON",
         {},
         holds(Robot::kAppFastFire, {9}),
         app(Robot::kAppFastFire, false)},
        {27,
         "DELETED",
         "DEFENSE ADDON",
         {},
         holds(Robot::kAppExplozor, {25}),
         app(Robot::kAppExplozor, false)},
        {28,
         "DELETED",
         "HAXXOR APP",
         {},
         holds(Robot::kAppHaxxor, {26}),
         app(Robot::kAppHaxxor, false)},
        {29,
         "DELETED",
         "ELECTRIC VELCRO",
         {},
         holds(Robot::kAppVelcro, {34}),
         [](Robot& r, World& w) { return !r.apps[Robot::kAppVelcro] && !ButtonEnabled(w, 1); }},
        {30,
         "TAKES A ROBOHEART",
         "HEART APP",
         {},
         [](Robot& r) {
             // Starts from three hearts because the loss does nothing at a maximum of one. Both
             // values must drop from 3 to 2.
             r.maxHearts = 3;
             r.hitPoints = 3;
         },
         [](Robot& r, World&) { return r.maxHearts == 2 && r.hitPoints == 2; }},
        {31,
         "DELETED",
         "RED KEYCARD",
         {},
         [](Robot& r) { r.apps[Robot::kAppRedKeycard] = true; },
         app(Robot::kAppRedKeycard, false)},
        {32,
         "DELETED",
         "GREEN KEYCARD",
         {},
         [](Robot& r) { r.apps[Robot::kAppGreenKeycard] = true; },
         app(Robot::kAppGreenKeycard, false)},
        {33,
         "DELETED",
         "BLUE KEYCARD",
         {},
         [](Robot& r) { r.apps[Robot::kAppBlueKeycard] = true; },
         app(Robot::kAppBlueKeycard, false)},
        {34,
         "DELETED",
         "GOLD KEYCARD",
         {},
         [](Robot& r) { r.goldKeys = 1; },
         [](Robot& r, World&) { return r.goldKeys == 0; }},
        {35,
         "LAZOR POWER DOWNGRADED!",
         "GUN CONTROL APP",
         {},
         [](Robot& r) {
             // One step of power together with its listed id: the downgrade takes the power from 1
             // to 0, and reaching 0 is what removes 35 from the list.
             r.lazorPower = 1;
             r.collectedPowerups = {35};
         },
         [](Robot& r, World&) { return r.lazorPower == 0; }},
    };
    PadShell shell;
    // The shell is installed before any world ticks, as the message texts depend on its pad
    // buttons. The pointer refers to a local object, so it has to be cleared before this test
    // returns.
    gametest::InstallShellFake(&shell);
    for (Case const& c : cases)
    {
        PickupWorld w(c.kind);
        w.t.world->messageTime = 0.0f;
        // Must run before the tick, which both takes the pickup and applies its effect.
        c.before(*w.robot);
        w.t.Tick();
        // Adds the kind to each failure below, since the checks themselves do not print it.
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        EXPECT_TRUE(w.pickup->collected);
        EXPECT_STREQ(w.t.world->messageText.c(), c.first);
        EXPECT_STREQ(w.t.world->messageSubtext.c(), c.second);
        EXPECT_EQ(w.robot->collectedPowerups, c.list);
        // The shown count is compared only where the list is known to have changed. Kinds 15 and
        // 22 are named because their losses leave an empty list, which would otherwise look like a
        // kind that never touches it. Kind 15, for example, goes from {6} to {} and the count must
        // be 0.
        if (!c.list.empty() || c.kind == 15 || c.kind == 22)
        {
            EXPECT_EQ(w.robot->powerupsShown, static_cast<int>(c.list.size()));
        }
        EXPECT_TRUE(c.after(*w.robot, *w.t.world));
    }
    // Reached even when a row fails, because the loop uses EXPECT checks; an ASSERT there would
    // return early and leave the shell pointer dangling.
    gametest::InstallShellFake(nullptr);
}

TEST(PickupTest, KindsWithoutAListChangeLeaveTheShownCountAlone)
{
    PickupWorld w(7);
    w.robot->collectedPowerups = {4, 5};
    // Set to differ from the list's length of 2 on purpose: if the red keycard refreshed the
    // count, it would turn into 2.
    w.robot->powerupsShown = 1;
    w.t.Tick();
    EXPECT_EQ(w.robot->collectedPowerups, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(w.robot->powerupsShown, 1);
}

// Takes pickups of the kinds one after another with the robot of one world.
void TakeKinds(TextWorld& t, Robot& robot, std::vector<int> const& kinds)
{
    // The middle of an open cell, column 2 and row 1 with cells 40 units wide, in the rooms used
    // below.
    ZarnPoint const spot(100.0f, 60.0f);
    for (int kind : kinds)
    {
        auto* next = new Pickup;
        next->SetKind(kind);
        next->position = spot;
        // The world takes over the pickup, so nothing here deletes it. Earlier pickups may still
        // be fading on the same spot, but they are not taken again.
        t.world->objects.Add(next);
        // Put back before every tick, as the previous one may have moved the robot away from the
        // spot.
        robot.position = spot;
        t.Tick();
        // A failure returns from this helper only; the calling test goes on with the kinds taken
        // so far.
        ASSERT_TRUE(next->collected) << kind;
    }
}

TEST(PickupTest, ListsFollowRepeatedGainsAndLosses)
{
    std::vector<std::string> const rows = {"#r...#", "#....#", "######"};
    {
        TextWorld t(rows, 2, GoalLegend());
        // The jump app twice appends 4 twice; one loss removes both.
        TakeKinds(t, *t.robot, {0, 0});
        EXPECT_EQ(t.robot->collectedPowerups, (std::vector<int32_t>{4, 4}));
        // The double jump makes the list {4, 4, 5}, then kind 23 removes every 4 and leaves {5},
        // so a loss deletes by value and not just the first match.
        TakeKinds(t, *t.robot, {1, 23});
        EXPECT_EQ(t.robot->collectedPowerups, (std::vector<int32_t>{5}));
        EXPECT_EQ(t.robot->powerupsShown, 1);
    }
    {
        TextWorld t(rows, 2, GoalLegend());
        // Two upgrades append 35 once; two downgrades from power 2 remove it on the second.
        TakeKinds(t, *t.robot, {20, 20});
        EXPECT_EQ(t.robot->lazorPower, 2);
        EXPECT_EQ(t.robot->collectedPowerups, (std::vector<int32_t>{35}));
        // Power goes from 2 to 1. The id stays, because some power is left.
        TakeKinds(t, *t.robot, {35});
        EXPECT_EQ(t.robot->collectedPowerups, (std::vector<int32_t>{35}));
        TakeKinds(t, *t.robot, {35});
        EXPECT_EQ(t.robot->lazorPower, 0);
        EXPECT_TRUE(t.robot->collectedPowerups.empty());
        EXPECT_EQ(t.robot->powerupsShown, 0);
        // A downgrade at power 0 stays at 0.
        TakeKinds(t, *t.robot, {35});
        EXPECT_EQ(t.robot->lazorPower, 0);
    }
}

TEST(PickupTest, HeartAndGoldKeyLossesAtTheirLimits)
{
    struct Case
    {
        int kind;
        int maxBefore, heartsBefore, goldBefore;
        int maxAfter, heartsAfter, goldAfter;
    };
    // Kind 30 lowers the maximum by one but not below 1, then cuts the hearts to the new maximum:
    // 3 of 3 becomes 2 of 2, 1 of 3 stays at 1, and 5 with a maximum of 3 ends at 2. Kind 34 takes
    // one gold key, 2 to 1, and stops at 0.
    Case const cases[] = {
        {30, 1, 1, 0, 1, 1, 0},  // at one max heart nothing changes
        {30, 3, 3, 0, 2, 2, 0}, {30, 3, 1, 0, 2, 1, 0},
        {30, 3, 5, 0, 2, 2, 0}, {34, 1, 1, 0, 1, 1, 0},  // no gold key to lose
        {34, 1, 1, 2, 1, 1, 1},
    };
    for (Case const& c : cases)
    {
        PickupWorld w(c.kind);
        w.robot->maxHearts = c.maxBefore;
        w.robot->hitPoints = c.heartsBefore;
        w.robot->goldKeys = c.goldBefore;
        w.t.Tick();
        EXPECT_EQ(w.robot->maxHearts, c.maxAfter) << c.kind << " " << c.maxBefore;
        EXPECT_EQ(w.robot->hitPoints, c.heartsAfter) << c.kind << " " << c.heartsBefore;
        EXPECT_EQ(w.robot->goldKeys, c.goldAfter) << c.kind << " " << c.goldBefore;
        // The message shows whether or not anything was taken.
        EXPECT_STREQ(w.t.world->messageText.c(), c.kind == 30 ? "TAKES A ROBOHEART" : "DELETED");
    }
}

// Such a pickup is still taken and its id still enters the list, as 51 for kind 36 and 3 for kind
// -1, but no message is started.
TEST(PickupTest, AKindOutsideTheTableOnlyAddsItsId)
{
    for (int kind : {36, 100, -1})
    {
        PickupWorld w(kind);
        w.t.Tick();
        EXPECT_TRUE(w.pickup->collected);
        EXPECT_EQ(w.t.world->messageTime, 0.0f) << kind;
        EXPECT_EQ(w.robot->collectedPowerups, (std::vector<int32_t>{Pickup::PowerupID(kind)}));
        EXPECT_EQ(w.robot->powerupsShown, 1);
    }
}

TEST(PickupTest, TakenCloserThanTwentySixAndTwoThirdsUnits)
{
    struct Case
    {
        ZarnPoint offset;
        bool taken;
    };
    // The limit is 80/3 and the comparison is strict: 26.666666f rounds to the same float as 80/3
    // and is not taken, while 26.66666f lies just under it and is. The distance is measured along
    // the straight line, not per axis: (16, 21) is about 26.40 away and taken, (16, 21.4) about
    // 26.72 and not.
    Case const cases[] = {
        {ZarnPoint(26.666666f, 0.0f), false}, {ZarnPoint(0.0f, -26.666666f), false},
        {ZarnPoint(26.66666f, 0.0f), true},   {ZarnPoint(16.0f, 21.0f), true},
        {ZarnPoint(16.0f, 21.4f), false},     {ZarnPoint(0.0f, 0.0f), true},
    };
    for (Case const& c : cases)
    {
        TextWorld t({"#r...#", "######"}, 2, GoalLegend());
        auto* pickup = new Pickup;
        // Kind 1 has a single flag as its effect, so the test can see that the effect comes
        // exactly when the pickup is taken.
        pickup->SetKind(1);
        t.world->objects.Add(pickup);
        // At the origin the offsets are exact.
        t.robot->position = c.offset;
        t.Tick();
        EXPECT_EQ(pickup->collected, c.taken) << c.offset.x << ", " << c.offset.y;
        EXPECT_EQ(t.robot->apps[Robot::kAppDoubleJump], c.taken);
    }
}

TEST(PickupTest, FadesForTenTicksAndIsTakenOnce)
{
    // The crystal kind adds one to a counter at each taking, so a second taking during the fade
    // would show up as 2. A kind that sets a flag could not reveal that.
    PickupWorld w(13);
    w.t.Tick();
    ASSERT_TRUE(w.pickup->collected);
    EXPECT_EQ(w.robot->crystals, 1);
    // The taking tick does not count towards the fade: nine further ticks leave the pickup alive
    // and the tenth kills it, eleven ticks in all.
    for (int i = 1; i < 10; i++)
    {
        w.t.Tick();
        EXPECT_FALSE(w.pickup->IsKilled()) << i;
        EXPECT_EQ(w.robot->crystals, 1);
    }
    // The tenth decrement ends just below zero.
    w.t.Tick();
    // Reading the pickup here is still valid, because a killed object leaves the list at a later
    // update and is deleted only after that. Further ticks before these checks could leave the
    // pointer dangling.
    EXPECT_TRUE(w.pickup->IsKilled());
    EXPECT_LE(w.pickup->fade, 0.0f);
    EXPECT_EQ(w.robot->crystals, 1);
}

TEST(PickupTest, PicturesStayInsideTheSheetTables)
{
    // The pickups below are never handed this object, yet Picture() returns entries of it, so it
    // must exist before the first call and outlive the last one.
    Bundle_Tiles tiles;
    // An unloaded sheet has no entries: no kind picks one, and nothing grows.
    for (int kind = -2; kind < 40; kind++)
    {
        Pickup p;
        p.SetKind(kind);
        EXPECT_EQ(p.Picture(), nullptr) << kind;
    }
    EXPECT_EQ(tiles.mBlocks.Size(), 0);
    EXPECT_EQ(tiles.mPickups.Size(), 0);

    // The tables are sized before the cases take addresses of their entries, since growth that
    // moved the entries would make those pointers stale. The highest entries used are 72 and 10,
    // so both sizes cover them.
    tiles.mBlocks.GuaranteeSize(74, true);
    tiles.mPickups.GuaranteeSize(11, true);
    struct Case
    {
        int kind;
        Sprite* sprite;
    };
    // Kinds 21 to 30 use the pickup sheet at kind - 21, and kind 35 takes its entry 10. The
    // keycard losses 31 to 34 go back to block pictures, so 33 shows the same entry as kind 9, and
    // 34 the same as kind 18. Kinds outside the table get no picture.
    Case const cases[] = {
        {0, &tiles.mBlocks[4]},    {9, &tiles.mBlocks[13]},
        {10, &tiles.mBlocks[25]},  {13, &tiles.mBlocks[28]},
        {14, &tiles.mBlocks[42]},  {15, &tiles.mBlocks[44]},
        {17, &tiles.mBlocks[46]},  {18, &tiles.mBlocks[50]},
        {19, &tiles.mBlocks[65]},  {20, &tiles.mBlocks[72]},
        {21, &tiles.mPickups[0]},  {30, &tiles.mPickups[9]},
        {31, &tiles.mBlocks[11]},  {32, &tiles.mBlocks[12]},
        {33, &tiles.mBlocks[13]},  {34, &tiles.mBlocks[50]},
        {35, &tiles.mPickups[10]}, {36, nullptr},
        {1000, nullptr},           {-1, nullptr},
    };
    for (Case const& c : cases)
    {
        Pickup p;
        p.SetKind(c.kind);
        EXPECT_EQ(p.Picture(), c.sprite) << c.kind;
    }
    // Unchanged sizes show that no lookup, not even kind 1000, made a table grow.
    EXPECT_EQ(tiles.mBlocks.Size(), 74);
    EXPECT_EQ(tiles.mPickups.Size(), 11);
}

TEST(PickupTest, LevelBlocksPlaceTheirKinds)
{
    struct Case
    {
        int code;
        int kind;
    };
    // Block codes are separate from powerup ids past kind 14: kind 15 is placed by code 44 but has
    // id 30. The last two rows, 102 and 116, both lie 81 above their kind.
    Case const cases[] = {{4, 0},   {13, 9},  {25, 10}, {28, 13}, {42, 14},  {44, 15},
                          {46, 17}, {50, 18}, {65, 19}, {72, 20}, {102, 21}, {116, 35}};
    TextWorld t({"#r#"}, 2, GoalLegend());
    for (Case const& c : cases)
    {
        // The call needs these three flags, but this test does not look at what becomes of them.
        bool keep = false, first = false, last = false;
        Player* object = t.world->ObjectOfBlock(c.code, 0, 0, keep, first, last);
        ASSERT_NE(object, nullptr) << c.code;
        // Has to hold before the cast below, which does not check the type itself.
        ASSERT_EQ(object->typeId, kTypePickup);
        EXPECT_EQ(static_cast<Pickup*>(object)->kind, c.kind) << c.code;
        // The object was never added to the world's list, so the test deletes it itself.
        delete object;
    }
}

}  // namespace
