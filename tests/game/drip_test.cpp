// Drip and Acid tick by tick in both physics versions, and the physics-2 virtual drops: kept
// while the column matters to nobody, materialized at the heights real drops would have reached.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/world/game_state.h"
#include "game/robot/lazor.h"
#include "game/robot/robot.h"
#include "game/monsters/monster_common.h"
#include "monster_test_support.h"

namespace
{

using gametest::LiveOfType;
using gametest::MonsterWorld;

// The first wait of a Drip at a position.
int FirstWait(ZarnPoint p)
{
    // The remainder runs from 0 to 69, so a wait of zero can occur; a test that counts ticks from
    // it has to treat 0 like 1.
    return static_cast<int>(PositionHash(PositionKey(p.x, p.y)) % 70u);
}

// Sorted by height, so that two worlds can be compared whatever order their object lists hold the
// drops in.
std::vector<ZarnPoint> AcidPositions(World& world)
{
    std::vector<ZarnPoint> out;
    for (Player* p : LiveOfType(world, kTypeAcid)) out.push_back(p->position);
    std::sort(out.begin(), out.end(), [](ZarnPoint a, ZarnPoint b) { return a.y < b.y; });
    return out;
}

// A wait of 20 releases on tick 35. Waits of 0 and 1 both release on tick 16, because the update
// that finds the wait used up also starts the cycle. The robot stands in the next cell, so under
// physics 2 too the drop is a real object.
TEST(Drip, ReleasesItsFirstDropOnTheFifteenthDrippingTickAfterItsHashedWait)
{
    for (int version : {1, 2})
    {
        MonsterWorld t(
            {
                "#####",
                "#Rd.#",
                "##..#",
                "#...#",
                "#####",
            },
            version);
        Drip* d = t.Placed<Drip>('d');
        EXPECT_EQ(d->hitPoints, 4);
        int wait = FirstWait(d->position);
        int release = std::max(1, wait) + 15;
        t.Run(release - 1);
        EXPECT_TRUE(LiveOfType(*t.world, kTypeAcid).empty()) << version;
        // Zero for a positive wait. A wait of 0 is still counted down once and ends at -1.
        EXPECT_EQ(d->waitTimer, wait - std::max(1, wait));
        t.Run(1);
        std::vector<Player*> drops = LiveOfType(*t.world, kTypeAcid);
        ASSERT_EQ(drops.size(), 1u) << version;
        Acid* acid = static_cast<Acid*>(drops[0]);
        EXPECT_EQ(acid->owner, d);
        EXPECT_EQ(d->flash, 0.5f);
        // Made 20 below the Drip and updated once in the same walk.
        EXPECT_EQ(acid->position, d->position + ZarnPoint(0, 25));
        // The next one follows a whole cycle later.
        t.Run(99);
        EXPECT_EQ(LiveOfType(*t.world, kTypeAcid).size(), 0u);  // the first has splashed
        // The drop leaves on the update that brings the timer to 15, so at 16 the second one is a
        // tick away: 100 ticks from release to release.
        EXPECT_EQ(d->dripTimer, 16);
        t.Run(1);
        EXPECT_EQ(LiveOfType(*t.world, kTypeAcid).size(), 1u);
    }
}

// The timer reads 30 after update 1 and 29 after update 2, hence 15 after update 16. That is why
// other tests set the wait to 0 and run 16 ticks to get a drop.
TEST(Drip, AWaitOfZeroStartsTheCycleOnTheFirstUpdate)
{
    MonsterWorld t({
        "###",
        "#d#",
        "#.#",
    });
    Drip* d = t.Placed<Drip>('d');
    d->waitTimer = 0;
    t.Run(1);
    EXPECT_EQ(d->dripTimer, 30);
    t.Run(1);
    EXPECT_EQ(d->dripTimer, 29);
    EXPECT_EQ(d->dripFrame, 4.0f);
}

// The ceiling is looked at only on some updates, so a Drip hangs on for a while after its cell has
// gone. Here five updates pass unnoticed, the sixth marks it dying and the seventh kills it.
TEST(Drip, DiesTheUpdateAfterItsCeilingCheckFindsTheCellAboveEmpty)
{
    MonsterWorld t({
        "#####",
        "#.d.#",
        "#...#",
    });
    Drip* d = t.Placed<Drip>('d');
    t.world->SetGrid(2, 0, kBlockEmpty);
    t.Run(5);
    EXPECT_FALSE(d->dying);
    t.Run(1);  // the ceiling phase comes round to 0 on the sixth update
    EXPECT_TRUE(d->dying);
    EXPECT_EQ(d->hitPoints, -1);
    EXPECT_FALSE(d->IsKilled());
    t.Run(1);
    EXPECT_TRUE(d->IsKilled());
    EXPECT_EQ(t.world->timeBonus, 50);
}

// A hit takes its strength plus one: Ouch(2) brings 4 hit points down to 1 and Ouch(0) takes the
// last, so a single hit of strength 3 would do the same. With the helmet flag set even strength 0
// kills, on the next tick and without the twenty ticks of dying.
TEST(Drip, AShotOfStrengthThreeKillsItAfterTwentyTicksAndAHelmetAtOnce)
{
    MonsterWorld t({
        "#####",
        "#d.d#",
        "#...#",
    });
    Drip* shot = t.Placed<Drip>('d', 0);
    Drip* helmet = t.Placed<Drip>('d', 1);
    shot->Ouch(2);
    EXPECT_FALSE(shot->dying);
    EXPECT_EQ(shot->hitPoints, 1);
    shot->Ouch(0);
    EXPECT_TRUE(shot->dying);
    gHelmetOuch = true;
    helmet->Ouch(0);
    // The flag is global, so it is cleared right after the hit; left set, it would turn later hits
    // into helmet hits.
    gHelmetOuch = false;
    t.Run(1);
    EXPECT_TRUE(helmet->IsKilled());
    t.Run(18);
    EXPECT_FALSE(shot->IsKilled());
    t.Run(1);
    EXPECT_TRUE(shot->IsKilled());
}

TEST(Acid, UnderPhysicsTwoADropHurtsTheRobotOnceAndFallsOnUnderPhysicsOneItSplashes)
{
    for (int version : {1, 2})
    {
        MonsterWorld t(
            {
                "#####",
                "#.d.#",
                "#...#",
                "#...#",
                "#.R.#",
                "#####",
            },
            version);
        Drip* d = t.Placed<Drip>('d');
        d->waitTimer = 0;
        int hp = t.robot->hitPoints;
        t.Run(16);  // released on the 16th update
        std::vector<Player*> drops = LiveOfType(*t.world, kTypeAcid);
        ASSERT_EQ(drops.size(), 1u);
        Acid* acid = static_cast<Acid*>(drops[0]);
        int ticks = 0;
        // The limit ends the loop if the drop misses: 40 ticks at 5 units are 200 units, more than
        // the four open rows of 40.
        while (t.robot->hitPoints == hp && ticks < 40)
        {
            t.Run(1);
            ticks++;
        }
        EXPECT_EQ(t.robot->hitPoints, hp - 1) << version;
        if (version == 2)
        {
            EXPECT_TRUE(acid->hitRobot);
            EXPECT_FALSE(acid->IsKilled());
            float y = acid->position.y;
            t.Run(1);
            EXPECT_EQ(acid->position.y, y + 5.0f);
            t.Run(3);
            EXPECT_EQ(t.robot->hitPoints, hp - 1);  // once only
        }
        else
        {
            // Read straight after the tick of the hit, while the killed drop has not yet been
            // deleted.
            EXPECT_TRUE(acid->IsKilled());
        }
    }
}

// The cell a drop is in before its step sets the speed. From y 45 in the slow cell, 35 steps of 1
// lead to 80, which belongs to the next row, so the following step is 5. From 90 the floor's edge
// at 120 is six steps away, within the last eight ticks.
TEST(Acid, FallsOneUnitATickInSlowCellsAndSplashesOnTheFloor)
{
    MonsterWorld t({
        "#.#",
        "#O#",
        "#.#",
        "###",
    });
    Acid* acid = new Acid;
    acid->position = ZarnPoint(60, 45);
    t.world->objects.Add(acid);
    t.Run(1);
    EXPECT_EQ(acid->position.y, 46.0f);
    t.Run(34);
    EXPECT_EQ(acid->position.y, 80.0f);
    t.Run(1);  // y 80 lies in the open cell below
    EXPECT_EQ(acid->position.y, 85.0f);
    t.Run(1);
    EXPECT_EQ(acid->position.y, 90.0f);
    t.Run(8);
    EXPECT_TRUE(acid->IsKilled());
}

// A drop points back at its Drip, so that pointer has to be cleared before the Drip is deleted.
// The three ticks move the drop only 15 units, which leaves it in the air above the floor of this
// shaft.
TEST(Acid, ADestroyedDripLeavesItsDropsAliveWithoutOwner)
{
    MonsterWorld t({
        "#####",
        "#.d.#",
        "#...#",
        "#...#",
        "#...#",
        "#####",
    });
    Drip* d = t.Placed<Drip>('d');
    d->waitTimer = 0;
    t.Run(16);
    std::vector<Player*> drops = LiveOfType(*t.world, kTypeAcid);
    ASSERT_EQ(drops.size(), 1u);
    Acid* acid = static_cast<Acid*>(drops[0]);
    d->Kill();
    t.Run(3);  // taken out, then deleted
    EXPECT_FALSE(acid->IsKilled());
    EXPECT_EQ(acid->owner, nullptr);
}

// --- Virtual drops (physics 2) ---

// A Drip 960 units right of the robot over a 14-cell shaft: its column meets neither the view
// grown by 400 nor the square around the robot.
std::vector<std::string> FarShaft()
{
    std::vector<std::string> rows;
    rows.push_back(std::string(30, '#'));
    std::string row1(30, '.');
    row1[0] = '#';
    row1[1] = 'R';
    row1[25] = 'd';
    rows.push_back(row1);
    // A ledge for the robot to stand on, so that it stays far from the column instead of falling.
    std::string row2(30, '.');
    row2[0] = row2[1] = row2[2] = '#';
    rows.push_back(row2);
    // Rows 3 to 14 are open and row 15 is the floor. The fall takes roughly a hundred ticks, about
    // as long as a cycle, so after the first release a drop is in the air nearly all the time.
    for (int i = 0; i < 12; i++) rows.push_back(std::string(30, '.'));
    rows.push_back(std::string(30, '#'));
    return rows;
}

class VirtualDrops : public ::testing::Test
{
protected:
    // The live drops of a world where every drop is a real object, after n ticks.
    std::vector<ZarnPoint> EagerDrops(int n)
    {
        // The switch is global and is turned off after the world is built but before its first
        // tick. The tests call this before making their own world, which needs the switch on
        // again.
        MonsterWorld t(FarShaft());
        gPhysicsLazyAcid = false;
        t.Run(n);
        return AcidPositions(*t.world);
    }
};

TEST_F(VirtualDrops, AFarDripKeepsItsDropsAsRecordsAndMaterializesThemWhereRealOnesWouldBe)
{
    // The first release comes between tick 16 and tick 84, so at 50 both lists may be empty and
    // must still agree.
    for (int n : {50, 300, 517})
    {
        std::vector<ZarnPoint> eager = EagerDrops(n);
        MonsterWorld t(FarShaft());
        Drip* d = t.Placed<Drip>('d');
        t.Run(n);
        EXPECT_TRUE(LiveOfType(*t.world, kTypeAcid).empty()) << n;
        EXPECT_TRUE(d->columnComputed);
        EXPECT_FALSE(d->ColumnTouchesWindow());
        // By tick 517 at least five drops have been released and most have landed, so equal counts
        // also show that the record of a landed drop is removed.
        EXPECT_EQ(d->virtualDrops.size(), eager.size()) << n;
        d->MaterializeDrops();  // after the tick: the ages count this tick's step
        EXPECT_TRUE(d->virtualDrops.empty());
        EXPECT_EQ(AcidPositions(*t.world), eager) << n;
    }
}

TEST_F(VirtualDrops, TheViewComingNearMaterializesThemAtTheirHeights)
{
    int const n = 260;
    // One tick more than the lazy world runs before the robot is moved: the drops become real
    // during the next tick and must have made that tick's step as well.
    std::vector<ZarnPoint> eager = EagerDrops(n + 1);
    ASSERT_FALSE(eager.empty());
    MonsterWorld t(FarShaft());
    Drip* d = t.Placed<Drip>('d');
    t.Run(n);
    ASSERT_FALSE(d->virtualDrops.empty());
    // The robot 300 left of the column: the square around it now meets the column.
    t.robot->position = ZarnPoint(d->position.x - 300.0f, t.robot->position.y);
    t.Run(1);
    EXPECT_TRUE(d->virtualDrops.empty());
    EXPECT_EQ(AcidPositions(*t.world), eager);
    // Drops released from now on are real.
    t.Run(100);
    // A hundred ticks hold a whole cycle, so at least one drop was released in them.
    EXPECT_TRUE(d->virtualDrops.empty());
}

TEST_F(VirtualDrops, ACellChangeInsideTheSpanMaterializesAndRecomputesOneOutsideIsIgnored)
{
    MonsterWorld t(FarShaft());
    Drip* d = t.Placed<Drip>('d');
    t.Run(300);
    ASSERT_FALSE(d->virtualDrops.empty());
    ASSERT_TRUE(d->columnComputed);
    size_t kept = d->virtualDrops.size();
    // Another column, or a row below the landing row + 1, changes nothing.
    t.world->SetGrid(24, 8, kBlockSolid);
    t.world->SetGrid(25, 16, kBlockSolid);
    EXPECT_EQ(d->virtualDrops.size(), kept);
    EXPECT_TRUE(d->columnComputed);
    // A wall built halfway down the column.
    t.world->SetGrid(25, 8, kBlockSolid);
    // There is no tick between the change and this check: SetGrid itself turns the records into
    // objects and marks the column for a new computation at the next update.
    EXPECT_TRUE(d->virtualDrops.empty());
    EXPECT_FALSE(d->columnComputed);
    float before = d->landingHeight;
    t.Run(1);
    EXPECT_TRUE(d->columnComputed);
    EXPECT_LT(d->landingHeight, before);
    // The new cell's upper edge is at 320. A drop moves 5 units a step, so it may come to rest up
    // to 5 below that edge.
    EXPECT_LE(d->landingHeight, 8 * 40.0f + 5.0f);
}

TEST_F(VirtualDrops, AChangeMoreThanOneRowAboveTheDripLeavesAComputedColumnAlone)
{
    std::vector<std::string> rows = FarShaft();
    for (int r = 1; r <= 4; r++) rows[r][25] = '.';
    rows[4][25] = '#';
    rows[5][25] = 'd';
    MonsterWorld t(rows);
    Drip* d = t.Placed<Drip>('d');
    t.Run(200);
    // From row 5 the fall lasts at most 80 of every 100 ticks, so at tick 200 there may be no drop
    // in the air; one more cycle is enough to meet one.
    for (int i = 0; i < 100 && d->virtualDrops.empty(); i++) t.Run(1);
    ASSERT_FALSE(d->virtualDrops.empty());
    t.world->SetGrid(25, 2, kBlockSolid);  // row 5 - 3
    EXPECT_FALSE(d->virtualDrops.empty());
    t.world->SetGrid(25, 3, kBlockSolid);  // row 5 - 2
    EXPECT_FALSE(d->virtualDrops.empty());
    EXPECT_TRUE(d->columnComputed);
    // The ceiling is still there afterwards, but the write alone counts as a change to the column.
    t.world->SetGrid(25, 4, kBlockSolid);  // the ceiling row itself, row 5 - 1
    EXPECT_TRUE(d->virtualDrops.empty());
    EXPECT_FALSE(d->columnComputed);
}

// Up to level 2 the energy block counts as crossed and each drop is a real object; at level 3 it
// no longer counts and the drops stay records.
TEST_F(VirtualDrops, AColumnOverAnEnergyBlockKeepsNoneUntilTheDripReachesLevelThree)
{
    for (int level : {0, 2, 3})
    {
        std::vector<std::string> rows = FarShaft();
        rows[10][25] = 'E';
        MonsterWorld t(rows);
        Drip* d = t.Placed<Drip>('d');
        d->energyLevel = static_cast<int8_t>(level);
        int acids = 0;
        for (int i = 0; i < 250; i++)
        {
            t.Run(1);
            EXPECT_TRUE(level == 3 || d->virtualDrops.empty());
            // The highest count over the run, since the last tick may fall between two drops.
            acids = std::max(acids, static_cast<int>(LiveOfType(*t.world, kTypeAcid).size()));
        }
        EXPECT_EQ(d->columnCrossesEnergy, level <= 2) << level;
        EXPECT_EQ(acids > 0, level <= 2) << level;
    }
}

// A dying Drip is soon deleted and its records with it, so by its next update the drops have
// become objects that can outlive it.
TEST_F(VirtualDrops, ADyingDripMaterializesItsDrops)
{
    MonsterWorld t(FarShaft());
    Drip* d = t.Placed<Drip>('d');
    t.Run(300);
    ASSERT_FALSE(d->virtualDrops.empty());
    d->Ouch(10);
    t.Run(1);
    EXPECT_TRUE(d->virtualDrops.empty());
    EXPECT_FALSE(LiveOfType(*t.world, kTypeAcid).empty());
}

TEST_F(VirtualDrops, VirtualDropStateReplaysTheFall)
{
    MonsterWorld t(FarShaft());
    Drip* d = t.Placed<Drip>('d');
    t.Run(300);
    ASSERT_FALSE(d->virtualDrops.empty());
    Drip::VirtualDrop drop = d->virtualDrops.back();
    DropState s;
    int age = -1;
    bool falling = d->VirtualDropState(drop, s, &age);
    EXPECT_EQ(age, t.world->tick - drop.birthTick + 1);  // asked after the tick
    EXPECT_TRUE(falling);
    // The height follows from the age alone. Age 1 gives 25 below the Drip, just where a real drop
    // is after its release tick.
    EXPECT_EQ(s.position, d->position + ZarnPoint(0, 20.0f + 5.0f * static_cast<float>(age)));
    Drip::VirtualDrop fresh{t.world->tick + 1, 0};
    EXPECT_TRUE(d->VirtualDropState(fresh, s, nullptr));  // age 0: not stepped
    EXPECT_EQ(s.position, d->position + ZarnPoint(0, 20));
}

// Cells can change before any Drip has registered, and in columns no list covers, negative ones
// included. Passing means that each call returned.
TEST(DripColumnChanged, NoListsOrAColumnBeyondThemDoNothing)
{
    MonsterWorld t({"...", "..."});
    EXPECT_TRUE(t.world->monsters.dripColumns.empty());
    DripColumnChanged(0, 0);
    DripColumnChanged(-1, 0);
    DripColumnChanged(5, 0);
    // Columns 0 and 1 now exist, so 2 is the first index past the end.
    t.world->monsters.dripColumns.resize(2);
    DripColumnChanged(2, 1);
    DripColumnChanged(INT32_MIN, INT32_MAX);
    SUCCEED();
}

TEST(DripColumnChanged, ADripRegistersUnderItsColumnOnItsFirstPhysicsTwoUpdateOnly)
{
    for (int version : {1, 2})
    {
        MonsterWorld t(
            {
                "######",
                "#..d.#",
                "#....#",
            },
            version);
        Drip* d = t.Placed<Drip>('d');
        t.Run(1);
        std::vector<std::vector<Drip*>>& columns = t.world->monsters.dripColumns;
        if (version == 1)
        {
            EXPECT_TRUE(columns.empty());
            EXPECT_EQ(d->columnIndex, -1);
            continue;
        }
        ASSERT_EQ(columns.size(), 6u);  // grown to the grid's width
        EXPECT_EQ(columns[3], std::vector<Drip*>{d});
        d->Kill();
        t.Run(3);
        // The lists hold plain pointers, so a Drip has to leave its list when it goes, or a later
        // cell change would reach a deleted object.
        EXPECT_TRUE(columns[3].empty());
    }
}

}  // namespace
