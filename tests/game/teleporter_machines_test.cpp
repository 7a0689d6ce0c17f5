// The teleporter machines in a running world: hubs switching on, pads charging and sending the
// robot on, slots taking crystals and telling the robot when it has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "teleporter_support.h"

namespace
{

using gametest::ConnectAsLoaded;
using gametest::TeleporterLegend;
using gametest::TextWorld;

// A hub set in the floor and two pads on it; the robot starts left of the first pad.
std::vector<std::string> const kTwoPads = {
    "##############",
    "#............#",
    "#R..D....D...#",
    "#######H######",
};

class TeleporterMachines : public testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(BothPhysics, TeleporterMachines, testing::Values(1, 2),
                         [](testing::TestParamInfo<int> const& info) {
                             return "Physics" + std::to_string(info.param);
                         });

TEST_P(TeleporterMachines, AScriptedRunTeleportsTheRobotAcrossTheLevel)
{
    TextWorld t(kTwoPads, GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* first = t.Placed<Telepad>('D', 0);
    auto* second = t.Placed<Telepad>('D', 1);
    ASSERT_TRUE(first->powered);
    ASSERT_TRUE(second->powered);

    // Stand on the floor rather than in it, as a loaded level places the robot.
    t.robot->FixPosition(false);
    std::vector<uint32_t> script(30, World::kActionRight);
    script.resize(30 + 40, 0);
    bool teleported = false;
    for (uint32_t bits : script)
    {
        t.Tick(bits);
        if (t.robot->position.x == second->position.x && !teleported)
        {
            teleported = true;
            EXPECT_EQ(t.world->shake, 20.0f);
            EXPECT_EQ(t.world->flash, 1.5f);
            EXPECT_EQ(second->cooldown, 10);
            IPoint from = t.Placed<Telematic>('H')->lastPadCell;
            EXPECT_EQ(from.x, 4);
            EXPECT_EQ(from.y, 2);
        }
    }
    EXPECT_TRUE(teleported);
    EXPECT_EQ(t.robot->position.x, second->position.x);
    // Standing on the arrival pad charges nothing: the robot has not left it yet.
    EXPECT_EQ(second->charge, 0.0f);
    EXPECT_EQ(second->cooldown, 10);
}

TEST_P(TeleporterMachines, A003ChargeSendsTheRobotOnTheThirtyFourthTick)
{
    TextWorld t(kTwoPads, GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* first = t.Placed<Telepad>('D', 0);
    auto* second = t.Placed<Telepad>('D', 1);
    t.robot->position = first->position;
    t.Run(33);
    EXPECT_EQ(t.robot->position.x, first->position.x);
    float expected = 0.0f;
    for (int i = 0; i < 33; i++) expected += 0.03f;
    EXPECT_EQ(first->charge, expected);
    EXPECT_LT(first->charge, 1.0f);
    t.Run(1);
    EXPECT_EQ(t.robot->position.x, second->position.x);
    EXPECT_EQ(first->charge, 0.0f);
    // Lifted out of the floor: the taller box no longer meets it.
    EXPECT_EQ(t.robot->position.y, second->position.y - 2.0f);
}

TEST_P(TeleporterMachines, ACooldownRunsOnlyWhileTheRobotIsOff)
{
    TextWorld t(kTwoPads, GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* pad = t.Placed<Telepad>('D', 0);
    pad->cooldown = 10;
    t.robot->position = pad->position;
    t.Run(20);
    EXPECT_EQ(pad->cooldown, 10);
    EXPECT_EQ(pad->charge, 0.0f);

    t.robot->position.x = pad->position.x - 40.0f;
    t.Run(9);
    EXPECT_EQ(pad->cooldown, 1);
    t.robot->position.x = pad->position.x;
    t.Run(5);
    EXPECT_EQ(pad->charge, 0.0f);
    t.robot->position.x = pad->position.x - 40.0f;
    t.Run(1);
    EXPECT_EQ(pad->cooldown, 0);
    t.robot->position.x = pad->position.x;
    t.Run(3);
    EXPECT_GT(pad->charge, 0.0f);

    // Leaving while charging loses the charge.
    t.robot->position.x = pad->position.x + 10.0f;
    t.Run(1);
    EXPECT_EQ(pad->charge, 0.0f);
}

TEST_P(TeleporterMachines, AnUnpoweredPadDoesNothing)
{
    TextWorld t(kTwoPads, GetParam(), TeleporterLegend());
    auto* pad = t.Placed<Telepad>('D', 0);
    pad->cooldown = 5;
    t.robot->position = pad->position;
    t.Run(60);
    EXPECT_EQ(pad->charge, 0.0f);
    EXPECT_EQ(pad->cooldown, 5);
    EXPECT_EQ(pad->fade, 0.0f);
}

TEST(TeleporterPad, TheRobotIsOnThePadByItsExitSide)
{
    TextWorld t({"#####", "#R.D#", "#####"}, 2, TeleporterLegend());
    t.Run(1);
    auto* pad = t.Placed<Telepad>('D');
    struct Case
    {
        int side;
        float dx;
        float dy;
        bool on;
    };
    std::vector<Case> const cases = {
        {0, 9.5f, 9.5f, true},   {0, 10.0f, 0.0f, false}, {1, 0.0f, -10.0f, false},
        {2, 19.5f, 9.5f, true},  {3, -19.5f, 0.0f, true}, {3, 20.0f, 0.0f, false},
        {2, 0.0f, 10.0f, false},
    };
    for (Case const& c : cases)
    {
        pad->exitSide = c.side;
        t.robot->position = pad->position + ZarnPoint(c.dx, c.dy);
        EXPECT_EQ(pad->RobotOnPad(), c.on) << c.side << " " << c.dx << " " << c.dy;
    }
    // Outside the view nothing stands on it.
    t.world->viewRect = ZarnRect(-1000, -1000, 10, 10);
    t.robot->position = pad->position;
    EXPECT_FALSE(pad->RobotOnPad());
}

TEST(TeleporterHub, CrystalsSwitchItOnUnlessBroken)
{
    TextWorld t({"#####", "#H.D#", "#####"}, 2, TeleporterLegend());
    auto* hub = t.Placed<Telematic>('H');
    auto* pad = t.Placed<Telepad>('D');
    pad->hubCell = IPoint(1, 1);
    hub->slotsNeeded = 2;
    hub->AddCrystal(1);
    EXPECT_FALSE(hub->on);
    EXPECT_FALSE(pad->powered);
    hub->AddCrystal(1);
    EXPECT_TRUE(hub->on);
    EXPECT_TRUE(pad->powered);
    EXPECT_EQ(hub->whiteFlash, 1.0f);
    for (float target : hub->lightTargets) EXPECT_TRUE(target == 2.0f || target == 3.0f);

    auto* other = new Telematic;
    other->position = t.world->GridToWorld(2, 1);
    t.world->objects.Add(other);
    other->broken = true;
    other->AddCrystal(5);
    EXPECT_EQ(other->crystals, 5);
    EXPECT_FALSE(other->on);
}

TEST(TeleporterHub, PadsAreOrderedByTheirAngleAroundTheHub)
{
    TextWorld t(
        {
            ".....",
            "..D..",
            ".DHD.",
            "..DD.",
            ".....",
        },
        2, TeleporterLegend());
    gMath.Go();
    auto* hub = t.Placed<Telematic>('H');
    // Scan order: up (0 degrees), left (270), right (90), down (180), down-right (135).
    std::vector<Telepad*> pads;
    for (int i = 0; i < 5; i++) pads.push_back(t.Placed<Telepad>('D', i));
    auto order = [&](bool clockwise) {
        hub->clockwise = clockwise;
        hub->telepads = PointerList<Telepad*>();
        for (Telepad* pad : pads) hub->telepads.Add(pad);
        hub->SortTelepads();
        std::vector<int> got;
        for (Telepad* pad : hub->telepads)
            got.push_back(
                static_cast<int>(std::find(pads.begin(), pads.end(), pad) - pads.begin()));
        return got;
    };
    EXPECT_EQ(order(true), (std::vector<int>{0, 2, 4, 3, 1, 0}));
    EXPECT_EQ(order(false), (std::vector<int>{1, 3, 4, 2, 0, 1}));

    // Pads on one ray keep their order; the angle is the correctly rounded one, so a pad a hair
    // off the ray sorts by it.
    pads[3]->position = hub->position + ZarnPoint(0, -80);
    pads[4]->position = hub->position + ZarnPoint(0.001f, -120);
    EXPECT_EQ(order(true), (std::vector<int>{0, 3, 4, 2, 1, 0}));
    float angle = cr_atan2f(0.001f, 120.0f) * 180.0f / gMath.mPI;
    EXPECT_GT(angle, 0.0f);

    hub->telepads = PointerList<Telepad*>();
    hub->SortTelepads();
    EXPECT_EQ(hub->telepads.GetCount(), 0);
}

TEST(TeleporterHub, TeleportSendsTheRobotToTheNextPad)
{
    TextWorld t({"#######", "#R.D.D#", "#######"}, 2, TeleporterLegend());
    t.Run(1);
    auto* hub = new Telematic;
    hub->position = t.world->GridToWorld(3, 0);
    t.world->objects.Add(hub);
    auto* a = t.Placed<Telepad>('D', 0);
    auto* b = t.Placed<Telepad>('D', 1);
    hub->telepads.Add(a);
    hub->telepads.Add(b);
    hub->telepads.Add(a);
    hub->Teleport(b);
    EXPECT_EQ(t.robot->position.x, a->position.x);
    EXPECT_EQ(a->cooldown, 10);
    hub->Teleport(a);
    EXPECT_EQ(t.robot->position.x, b->position.x);

    // A pad that is not listed sends nobody, but the flash still comes.
    auto* stranger = new Telepad;
    stranger->position = t.world->GridToWorld(2, 1);
    t.world->objects.Add(stranger);
    t.world->flash = 0.0f;
    hub->Teleport(stranger);
    EXPECT_EQ(t.robot->position.x, b->position.x);
    EXPECT_EQ(t.world->flash, 1.5f);

    // With one pad the robot is sent onto the same pad.
    hub->telepads = PointerList<Telepad*>();
    hub->telepads.Add(a);
    hub->SortTelepads();
    hub->Teleport(a);
    EXPECT_EQ(t.robot->position.x, a->position.x);
}

TEST(TeleporterHub, ARobotInAWallIsLiftedAtMost299Units)
{
    gametest::Legend legend = TeleporterLegend();
    legend['W'] = {1, [] { return new Telepad; }};
    std::vector<std::string> rows(14, "###");
    rows[12] = "#W#";
    rows[13] = "#R#";
    TextWorld t(rows, 2, legend);
    auto* pad = t.Placed<Telepad>('W');
    auto* hub = new Telematic;
    t.world->objects.Add(hub);
    hub->telepads.Add(pad);
    hub->telepads.Add(pad);
    hub->Teleport(pad);
    EXPECT_EQ(t.robot->position.y, pad->position.y - 299.0f);
}

TEST(TeleporterSlot, ASlotTakesACrystalAndTellsWhenThereIsNone)
{
    TextWorld t(
        {
            "##########",
            "#R..S.H..#",
            "##########",
        },
        2, TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* slot = t.Placed<Telematic_Slot>('S');
    auto* hub = t.Placed<Telematic>('H');
    ASSERT_EQ(hub->slotsNeeded, 1);
    ASSERT_FALSE(hub->on);
    World& world = *t.world;

    // Approaching without a crystal: the message comes on the first tick near the slot only.
    t.robot->position = slot->position + ZarnPoint(-49, 0);
    t.Run(1);
    EXPECT_TRUE(slot->robotNear);
    EXPECT_STREQ(world.messageText.c(), "NEEDS A CRYSTAL TO TELEPORT!");
    EXPECT_STREQ(world.messageSubtext.c(), "DISABLED TELEMATIC");
    EXPECT_EQ(world.messageTime, 27.0f);
    world.messageText = String("");
    t.Run(5);
    EXPECT_STREQ(world.messageText.c(), "");

    // Going away and coming back shows it again.
    t.robot->position = slot->position + ZarnPoint(-50, 0);
    t.Run(1);
    EXPECT_FALSE(slot->robotNear);
    t.robot->position = slot->position + ZarnPoint(-20, 0);
    t.Run(1);
    EXPECT_STREQ(world.messageText.c(), "NEEDS A CRYSTAL TO TELEPORT!");

    // With a crystal the slot fills and its hub switches on.
    world.messageText = String("");
    t.robot->crystals = 2;
    t.Run(1);
    EXPECT_TRUE(slot->filled);
    EXPECT_EQ(t.robot->crystals, 1);
    EXPECT_TRUE(hub->on);
    EXPECT_EQ(hub->crystals, 1);
    EXPECT_STREQ(world.messageText.c(), "");
    // A filled slot takes no more.
    t.Run(5);
    EXPECT_EQ(t.robot->crystals, 1);
}

TEST(TeleporterMachinesLooks, MachinesNeverDrawFromThePhysicsGenerator)
{
    TextWorld t(kTwoPads, 2, TeleporterLegend());
    ConnectAsLoaded(*t.world);
    t.Placed<Telepad>('D', 0)->cooldown = 0;
    t.robot->position = t.Placed<Telepad>('D', 0)->position;
    int j = gPhysicsRand.j;
    int k = gPhysicsRand.k;
    t.Run(200);
    EXPECT_EQ(gPhysicsRand.j, j);
    EXPECT_EQ(gPhysicsRand.k, k);
}

}  // namespace
