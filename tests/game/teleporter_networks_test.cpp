// Teleporter networks built from fixture worlds under both physics versions: which slots and
// pads join which hub, the tubes laid, the pads' exit sides, the hubs that power up, and the
// check that switches off broken systems.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "game/teleporters/teleporter_tubes.h"
#include "teleporter_support.h"

namespace
{

using gametest::ConnectAsLoaded;
using gametest::TeleporterLegend;
using gametest::TextWorld;
using gametest::TubeRows;

IPoint CellOf(Player* p)
{
    return World::WorldToGrid(p->position);
}

void ExpectCell(IPoint got, int x, int y, char const* what)
{
    EXPECT_EQ(got.x, x) << what;
    EXPECT_EQ(got.y, y) << what;
}

class TeleporterNetworks : public testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(BothPhysics, TeleporterNetworks, testing::Values(1, 2),
                         [](testing::TestParamInfo<int> const& info) {
                             return "Physics" + std::to_string(info.param);
                         });

TEST_P(TeleporterNetworks, APadJoinsItsHubThroughTheWalls)
{
    TextWorld t(
        {
            "############",
            "#.S........#",
            "#.#........#",
            "#.H.....D..#",
            "############",
        },
        GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* hub = t.Placed<Telematic>('H');
    auto* slot = t.Placed<Telematic_Slot>('S');
    auto* pad = t.Placed<Telepad>('D');

    // The slot's tube runs down into the hub; the pad's leaves it downward and runs along the
    // bottom wall and up into the hub. Route ends carry no tube.
    // clang-format off
    std::vector<std::string> expected = {
        "............",
        "............",
        "..3.........",
        "............",
        "..7222226...",
    };
    // clang-format on
    EXPECT_EQ(TubeRows(*t.world), expected);
    ExpectCell(slot->hubCell, 2, 3, "slot");
    ExpectCell(pad->hubCell, 2, 3, "pad");
    EXPECT_EQ(pad->exitSide, 0);
    EXPECT_EQ(hub->slotsNeeded, 1);
    ASSERT_EQ(hub->telepads.GetCount(), 2);
    EXPECT_EQ(hub->telepads[0], pad);
    EXPECT_EQ(hub->telepads[1], pad);
    // One crystal is needed: nothing is on yet.
    EXPECT_FALSE(hub->on);
    EXPECT_FALSE(pad->powered);
    EXPECT_EQ(t.world->brokenTeleporters, 0);
}

TEST_P(TeleporterNetworks, EquallyNearHubsGoToTheFirstInTheList)
{
    TextWorld t(
        {
            "###########",
            "#H...D...H#",
            "###########",
        },
        GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* left = t.Placed<Telematic>('H', 0);
    auto* right = t.Placed<Telematic>('H', 1);
    auto* pad = t.Placed<Telepad>('D');
    ExpectCell(pad->hubCell, 1, 1, "pad");
    // Up and down cost the same; up is searched first.
    EXPECT_EQ(pad->exitSide, 1);
    EXPECT_EQ(TubeRows(*t.world)[0], ".42225.....");
    EXPECT_EQ(left->telepads.GetCount(), 2);
    EXPECT_EQ(right->telepads.GetCount(), 0);
    // No slots: both hubs switch on as the level loads; only the linked pad glows.
    EXPECT_TRUE(left->on);
    EXPECT_TRUE(right->on);
    EXPECT_TRUE(pad->powered);
    EXPECT_EQ(left->whiteFlash, 0.0f);
}

TEST_P(TeleporterNetworks, APadWithoutAWayIsListedButNeverPowered)
{
    TextWorld t(
        {
            "#####....",
            "#H#......",
            "###...D..",
            "#####....",
        },
        GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* hub = t.Placed<Telematic>('H');
    auto* pad = t.Placed<Telepad>('D');
    ASSERT_EQ(hub->telepads.GetCount(), 2);
    EXPECT_EQ(hub->telepads[0], pad);
    ExpectCell(pad->hubCell, 0, 0, "pad");
    EXPECT_EQ(pad->exitSide, 0);
    EXPECT_TRUE(hub->on);
    EXPECT_FALSE(pad->powered);
}

TEST_P(TeleporterNetworks, RoutesMeetingInACellMakeAT)
{
    TextWorld t(
        {
            "#########",
            "#.......#",
            "#.H.D.D.#",
            "#########",
        },
        GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    // The second pad's straight piece meets the first pad's corner under the first pad: with
    // tubes left, right and above (the pad's end), it becomes a T open left, right and up.
    EXPECT_EQ(TubeRows(*t.world)[3], "..72926..");
    auto* hub = t.Placed<Telematic>('H');
    EXPECT_EQ(hub->telepads.GetCount(), 3);
    for (int i = 0; i < 2; i++)
    {
        auto* pad = t.Placed<Telepad>('D', i);
        ExpectCell(pad->hubCell, 2, 2, "pad");
        EXPECT_EQ(pad->exitSide, 0);
        EXPECT_TRUE(pad->powered);
    }
}

TEST_P(TeleporterNetworks, ASlotNextToItsHubLeavesNoTube)
{
    TextWorld t(
        {
            "######",
            "#.HS.#",
            "######",
        },
        GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* hub = t.Placed<Telematic>('H');
    auto* slot = t.Placed<Telematic_Slot>('S');
    std::vector<std::string> none = {"......", "......", "......"};
    EXPECT_EQ(TubeRows(*t.world), none);
    ExpectCell(slot->hubCell, 2, 1, "slot");
    EXPECT_EQ(hub->slotsNeeded, 1);
    EXPECT_FALSE(hub->on);
}

TEST_P(TeleporterNetworks, APadTouchingTwoHubsTakesTheFirstAndItsSide)
{
    TextWorld t(
        {
            "#######",
            "#.HDH.#",
            "#######",
        },
        GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* pad = t.Placed<Telepad>('D');
    ExpectCell(pad->hubCell, 2, 1, "pad");
    EXPECT_EQ(pad->exitSide, 3);
    EXPECT_EQ(t.Placed<Telematic>('H', 0)->telepads.GetCount(), 2);
    EXPECT_EQ(t.Placed<Telematic>('H', 1)->telepads.GetCount(), 0);
    EXPECT_EQ(t.world->brokenTeleporters, 0);
}

TEST_P(TeleporterNetworks, ALevelWithoutHubsGetsNoTubeLayer)
{
    TextWorld t({"####", "#DS#", "####"}, GetParam(), TeleporterLegend());
    ConnectAsLoaded(*t.world);
    EXPECT_TRUE(t.world->tubes.empty());
    ExpectCell(t.Placed<Telepad>('D')->hubCell, 0, 0, "pad");
}

TEST(TeleporterNetworksByPhysics, SlotsTouchingAnotherHubGoToItUnderPhysics2)
{
    std::vector<std::string> const rows = {
        "##########",
        "#H.SSSSSH#",
        "##########",
    };
    // Physics 1: every slot is routed to its nearest hub.
    {
        TextWorld t(rows, 1, TeleporterLegend());
        ConnectAsLoaded(*t.world);
        EXPECT_EQ(t.Placed<Telematic>('H', 0)->slotsNeeded, 2);
        EXPECT_EQ(t.Placed<Telematic>('H', 1)->slotsNeeded, 3);
    }
    // Physics 2: the chain of touching slots belongs to the hub it touches.
    {
        TextWorld t(rows, 2, TeleporterLegend());
        ConnectAsLoaded(*t.world);
        auto* left = t.Placed<Telematic>('H', 0);
        auto* right = t.Placed<Telematic>('H', 1);
        EXPECT_EQ(left->slotsNeeded, 0);
        EXPECT_EQ(right->slotsNeeded, 5);
        for (int i = 0; i < 5; i++)
            ExpectCell(t.Placed<Telematic_Slot>('S', i)->hubCell, 8, 1, "slot");
        EXPECT_TRUE(left->on);
        EXPECT_FALSE(right->on);
        EXPECT_EQ(t.world->brokenTeleporters, 0);
    }
}

// Two systems side by side and a third below: A with pad a, B with pad b, C with pad c.
// clang-format off
std::vector<std::string> const kThreeSystems = {
    "###########",
    "#H.D...D.H#",
    "###########",
    "#H.D......#",
    "###########",
};
// clang-format on

// Moves the first pad from the first hub's list to the second hub's list, its hub cell too.
void MovePad(TextWorld& t)
{
    auto* a = t.Placed<Telematic>('H', 0);
    auto* b = t.Placed<Telematic>('H', 1);
    auto* pad = t.Placed<Telepad>('D', 0);
    pad->hubCell = CellOf(b);
    a->telepads.Remove(pad);
    b->telepads.Add(pad);
}

TEST(TeleporterNetworksByPhysics, MovingAPadSwitchesOffBothHubsUnderPhysics2)
{
    TextWorld t(kThreeSystems, 2, TeleporterLegend());
    ConnectAsLoaded(*t.world);
    auto* a = t.Placed<Telematic>('H', 0);
    auto* b = t.Placed<Telematic>('H', 1);
    auto* c = t.Placed<Telematic>('H', 2);
    ASSERT_EQ(t.world->brokenTeleporters, 0);
    ASSERT_TRUE(a->on && b->on && c->on);

    MovePad(t);
    EXPECT_EQ(t.world->SwitchOffBrokenTeleporters(), 2);
    EXPECT_EQ(t.world->brokenTeleporters, 2);
    EXPECT_TRUE(a->broken && !a->on);
    EXPECT_TRUE(b->broken && !b->on);
    EXPECT_FALSE(c->broken);
    EXPECT_TRUE(c->on);
    // Every pad naming a broken hub goes dark: the moved pad and the second hub's own pad.
    EXPECT_FALSE(t.Placed<Telepad>('D', 0)->powered);
    EXPECT_FALSE(t.Placed<Telepad>('D', 1)->powered);
    EXPECT_TRUE(t.Placed<Telepad>('D', 2)->powered);

    a->AddCrystal(100);
    b->AddCrystal(100);
    EXPECT_FALSE(a->on);
    EXPECT_FALSE(b->on);
    EXPECT_EQ(a->crystals, 100);
    EXPECT_FALSE(t.Placed<Telepad>('D', 0)->powered);
    c->AddCrystal(100);
    EXPECT_TRUE(c->on);
}

TEST(TeleporterNetworksByPhysics, Physics1SwitchesNothingOff)
{
    TextWorld t(kThreeSystems, 1, TeleporterLegend());
    ConnectAsLoaded(*t.world);
    MovePad(t);
    EXPECT_EQ(t.world->SwitchOffBrokenTeleporters(), 0);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_FALSE(t.Placed<Telematic>('H', i)->broken);
        EXPECT_TRUE(t.Placed<Telematic>('H', i)->on);
        EXPECT_TRUE(t.Placed<Telepad>('D', i)->powered);
    }
}

TEST(TeleporterNetworksByPhysics, AWrongSlotCountSwitchesTheHubOff)
{
    for (int delta : {-1, 1})
    {
        TextWorld t({"######", "#.HS.#", "######"}, 2, TeleporterLegend());
        ConnectAsLoaded(*t.world);
        auto* hub = t.Placed<Telematic>('H');
        hub->slotsNeeded += delta;
        EXPECT_EQ(t.world->SwitchOffBrokenTeleporters(), 1) << delta;
        EXPECT_TRUE(hub->broken);
    }
}

TEST(TeleporterNetworksByPhysics, HubsJoinedThroughASlotAreBothOff)
{
    TextWorld t({"########", "#.HSH.D#", "########"}, 2, TeleporterLegend());
    // Built links as a level file would carry them: the pad names the second hub.
    auto* first = t.Placed<Telematic>('H', 0);
    auto* second = t.Placed<Telematic>('H', 1);
    auto* pad = t.Placed<Telepad>('D');
    pad->hubCell = CellOf(second);
    pad->powered = true;
    second->telepads.Add(pad);
    first->slotsNeeded = 1;
    EXPECT_EQ(t.world->SwitchOffBrokenTeleporters(), 2);
    EXPECT_TRUE(first->broken);
    EXPECT_TRUE(second->broken);
    EXPECT_FALSE(pad->powered);
}

// Tube and hub cells read from a level are range-checked: hub cells outside the grid name no
// hub, tube bytes outside the piece range open nowhere, a layer of the wrong size is no layer.
TEST(TeleporterNetworksByPhysics, StoredLinksOutsideTheGridAndStrayBytesAreHarmless)
{
    TextWorld t({"######", "#H..D#", "######"}, 2, TeleporterLegend());
    auto* pad = t.Placed<Telepad>('D');
    for (IPoint cell : {IPoint(-1, 1), IPoint(6, 1), IPoint(2, 1000000), IPoint(INT32_MIN, 0)})
    {
        pad->hubCell = cell;
        EXPECT_EQ(t.world->SwitchOffBrokenTeleporters(), 0);
        EXPECT_EQ(t.world->GetTelematic(cell), nullptr);
    }
    t.world->tubes.assign(7, 2);  // one byte short
    EXPECT_EQ(t.world->TubeLayer(), nullptr);
    EXPECT_EQ(t.world->SwitchOffBrokenTeleporters(), 0);
    t.world->tubes.assign(18, 0);
    for (int8_t stray : {int8_t(12), int8_t(64), int8_t(-1), int8_t(-128)})
    {
        t.world->tubes[t.world->CellIndex(2, 1)] = stray;
        t.world->tubes[t.world->CellIndex(3, 1)] = stray;
        pad->hubCell = IPoint(1, 1);
        t.Placed<Telematic>('H')->telepads = PointerList<Telepad*>();
        t.Placed<Telematic>('H')->telepads.Add(pad);
        // The pad is not reached: its stored hub and the listing hub are marked.
        EXPECT_EQ(t.world->SwitchOffBrokenTeleporters(), 1) << int(stray);
    }
}

// Worlds of scattered solid cells with hubs and pads apart from each other, from a fixed seed:
// under physics 2 no cell ever carries tubes of two systems, so the check right after the
// builder passes every hub; physics 1 lets systems share cells.
std::vector<std::string> ScatteredWorld(int seed, int hubs, int pads)
{
    ZarnRandom random;
    random.Seed(seed);
    int const w = 40;
    int const h = 30;
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (auto& row : rows)
        for (char& c : row)
            if (random.Get(100) < 70) c = '#';
    auto place = [&](char what) {
        for (;;)
        {
            int x = 1 + random.Get(w - 2);
            int y = 1 + random.Get(h - 2);
            bool clear = true;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                {
                    char c = rows[static_cast<size_t>(y + dy)][static_cast<size_t>(x + dx)];
                    if (c == 'H' || c == 'D' || c == 'S') clear = false;
                }
            if (!clear) continue;
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = what;
            return;
        }
    };
    for (int i = 0; i < hubs; i++) place('H');
    for (int i = 0; i < pads; i++) place(i % 3 == 2 ? 'S' : 'D');
    return rows;
}

TEST(TeleporterNetworksByPhysics, Physics2KeepsSystemsApart)
{
    int mixed = 0;
    for (int seed = 1; seed <= 12; seed++)
    {
        std::vector<std::string> rows = ScatteredWorld(seed, 10, 40);
        {
            TextWorld t(rows, 2, TeleporterLegend());
            t.world->ConnectTeleporters();
            EXPECT_EQ(t.world->brokenTeleporters, 0) << seed;
            std::vector<TubeNode> nodes;
            for (int i = 0; i < t.world->objects.GetCount(); i++)
            {
                auto* p = static_cast<Player*>(t.world->objects[i]);
                if (p->typeId < kTypeTelematic || p->typeId > kTypeTelepad) continue;
                IPoint c = CellOf(p);
                nodes.push_back(
                    TubeNode{c.x, c.y, static_cast<uint8_t>(p->typeId - kTypeTelematic)});
            }
            TubeJoins joins;
            FollowTubes(t.world->gridWidth, t.world->gridHeight,
                        reinterpret_cast<const char*>(t.world->TubeLayer()), nodes, joins);
            EXPECT_FALSE(joins.clash) << seed;
        }
        {
            // The same world built by physics 1 and then checked by the physics-2 rules.
            TextWorld t(rows, 1, TeleporterLegend());
            t.world->ConnectTeleporters();
            t.world->physicsVersion = 2;
            if (t.world->SwitchOffBrokenTeleporters() > 0) mixed += 1;
        }
    }
    // The fixtures are meant to make physics 1 mix systems at least once.
    EXPECT_GT(mixed, 0);
}

// --- The tube flood on its own ---

struct Flood
{
    explicit Flood(std::vector<std::string> const& rows)
    {
        height = static_cast<int>(rows.size());
        width = static_cast<int>(rows[0].size());
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
            {
                char c = rows[y][x];
                int8_t b = 0;
                if (c >= '1' && c <= '9') b = static_cast<int8_t>(c - '0');
                if (c == 'a') b = 10;
                if (c == 'b') b = 11;
                if (c == 'c') b = 12;
                if (c == 'x') b = -1;
                if (c == 'H') nodes.push_back(TubeNode{x, y, TubeNode::kHub});
                if (c == 'S') nodes.push_back(TubeNode{x, y, TubeNode::kSlot});
                if (c == 'D') nodes.push_back(TubeNode{x, y, TubeNode::kPad});
                tubes.push_back(static_cast<char>(b));
            }
        FollowTubes(width, height, tubes.data(), nodes, joins);
    }
    int width;
    int height;
    std::vector<char> tubes;
    std::vector<TubeNode> nodes;
    TubeJoins joins;
};

TEST(FollowTubes, JoinsSidesAndClashes)
{
    // Nodes are numbered in scan order.
    struct Case
    {
        char const* name;
        std::vector<std::string> rows;
        std::vector<int> hubOf;
        std::vector<int> padSide;
        bool clash;
    };
    std::vector<Case> const cases = {
        {"pad at the end of a tube", {"H22D"}, {0, 0}, {-1, 3}, false},
        {"tube ends open toward the wrong side", {"H33D"}, {0, -1}, {-1, -1}, false},
        {"hubs joined by a tube", {"H22H"}, {-2, -2}, {-1, -1}, true},
        {"a pad passes the flood only into tubes", {"HDD"}, {0, 0, -1}, {-1, 3, -1}, false},
        {"slots pass it to every touching node", {"HSSD"}, {0, 0, 0, 0}, {-1, -1, -1, 3}, false},
        {"a slot touching two hubs clashes",
         {"HSH", "D.."},
         {-2, -2, -2, -2},
         {-1, -1, -1, -1},
         true},
        {"a pad touching two hubs: the lower column", {"HDH"}, {0, 0, 2}, {-1, 3, -1}, false},
        {"a pad touching two hubs: the lower row", {"H", "D", "H"}, {0, 0, 2}, {-1, 1, -1}, false},
        {"a pad joined to two hubs passes the flood on",
         {"H2DH"},
         {-2, -2, -2},
         {-1, -1, -1},
         true},
        {"a pad touching its hub takes the hub's side over its tube",
         {".H.", "2D2"},
         {0, 0},
         {-1, 1},
         false},
        {"a tube below the pad", {"H5", ".D"}, {0, 0}, {-1, 1}, false},
        {"bytes outside the pieces open nowhere",
         {"HcD", "HxD"},
         {0, -1, 2, -1},
         {-1, -1, -1, -1},
         false},
    };
    for (Case const& c : cases)
    {
        Flood f(c.rows);
        EXPECT_EQ(f.joins.hubOf, c.hubOf) << c.name;
        EXPECT_EQ(f.joins.padSide, c.padSide) << c.name;
        EXPECT_EQ(f.joins.clash, c.clash) << c.name;
    }
}

TEST(FollowTubes, WithoutTubesOnlyTouchingNodesJoin)
{
    std::vector<TubeNode> nodes = {{0, 0, TubeNode::kHub},
                                   {1, 0, TubeNode::kSlot},
                                   {2, 0, TubeNode::kPad},
                                   {4, 0, TubeNode::kPad},
                                   {9, 9, TubeNode::kPad}};
    TubeJoins joins;
    FollowTubes(5, 1, nullptr, nodes, joins);
    EXPECT_EQ(joins.hubOf, (std::vector<int>{0, 0, 0, -1, -1}));
    // The pad touches the slot, which its hub's flood reached.
    EXPECT_EQ(joins.padSide, (std::vector<int>{-1, -1, 3, -1, -1}));
}

}  // namespace
