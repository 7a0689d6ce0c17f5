// Phage tick by tick: its first-update values from the position hash, creeping while the robot
// looks away and drifting while it looks, pushing other Phages apart in list order, sleeping out
// of view, the knock-back, the bite, and the list that never holds a Phage twice.
#include <gtest/gtest.h>

#include <bit>

#include "game/robot/lazor.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "monster_test_support.h"

namespace
{

using gametest::MonsterWorld;

// The robot left of two columns of open space; Phages in view.
std::vector<std::string> PhageRoom()
{
    return {
        "##########",
        "#........#",
        "#R.......#",
        "##########",
    };
}

Phage* AddPhage(World& world, ZarnPoint at)
{
    Phage* p = new Phage;
    p->position = at;
    world.objects.Add(p);
    return p;
}

TEST(Phage, TheFirstUpdateFixesItsValuesFromThePositionHash)
{
    MonsterWorld t({
        "##########",
        "#........#",
        "#.R......#",
        "##########",
    });
    Phage* p = AddPhage(*t.world, ZarnPoint(60, 60));
    t.robot->moveDirection = -1.0f;  // looking at it: no chase, no turn
    t.Run(1);
    EXPECT_EQ(std::bit_cast<uint32_t>(p->topSpeed), 0x406fca21u);  // 3.7467120
    EXPECT_EQ(std::bit_cast<uint32_t>(p->heading), 0x4329bf78u);   // 169.74792
    EXPECT_EQ(std::bit_cast<uint32_t>(p->size), 0x3f675b2bu);      // 0.90373486
    EXPECT_EQ(std::bit_cast<uint32_t>(p->turnRate), 0x3f9dd9dau);  // 1.2332108
    float s = p->size;
    EXPECT_EQ(p->collisionRect, ZarnRect(-25.0f * s, -25.0f * s, 50.0f * s, 50.0f * s));
    for (float v : {0.0f, 1.0f, -7.5f, 1.0e12f, 123456.0f})
    {
        float f = PhageFraction(v);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 0.999999f);
    }
}

TEST(Phage, ItsTypeIdFollowsThePhysicsVersionOfTheWorldItIsBuiltIn)
{
    {
        Phage loose;  // no world
        EXPECT_EQ(loose.typeId, kTypeRadio);
        EXPECT_FALSE(loose.listed);
    }
    for (int version : {1, 2})
    {
        MonsterWorld t({"..."}, version);
        Phage p;
        EXPECT_EQ(p.typeId, version == 2 ? kTypePhage : kTypeRadio);
        EXPECT_TRUE(p.listed);
        EXPECT_TRUE(p.monster);
        EXPECT_EQ(t.world->monsters.phageList.GetCount(), 1);
    }
}

TEST(Phage, CreepsWhileTheRobotLooksAwayAndDriftsToAStopWhileItLooks)
{
    MonsterWorld t(PhageRoom());
    Phage* p = AddPhage(*t.world, ZarnPoint(300, 60));
    t.robot->moveDirection = -1.0f;  // away from the Phage on its right
    t.Run(1);
    EXPECT_EQ(p->chasing, 1);
    EXPECT_FLOAT_EQ(p->speed, 0.0135f);
    t.Run(1);
    EXPECT_FLOAT_EQ(p->speed, 0.027f);
    t.Run(20);
    float speed = p->speed;
    t.robot->moveDirection = 1.0f;
    t.Run(1);
    EXPECT_EQ(p->chasing, 0);
    EXPECT_EQ(p->mouth, 0);
    EXPECT_EQ(p->speed, speed * 0.95f * 0.95f);
}

TEST(Phage, APhageLevelWithTheRobotAlwaysChases)
{
    for (float direction : {-1.0f, 1.0f})
    {
        MonsterWorld t(PhageRoom());
        Phage* p = AddPhage(*t.world, ZarnPoint(t.robot->position.x, 60));
        t.robot->moveDirection = direction;
        t.Run(1);
        EXPECT_EQ(p->chasing, 1);
    }
}

TEST(Phage, OverlappingPhagesPushEachOtherApartInListOrder)
{
    {
        MonsterWorld t(PhageRoom());
        t.robot->moveDirection = 1.0f;  // both seen and at rest: only the push moves them
        Phage* a = AddPhage(*t.world, ZarnPoint(200, 60));
        Phage* b = AddPhage(*t.world, ZarnPoint(210, 64));
        t.Run(1);
        EXPECT_NEAR((a->position - ZarnPoint(200, 60)).Length(), 0.75f, 1e-4f);
        EXPECT_NEAR((b->position - ZarnPoint(210, 64)).Length(), 0.75f, 1e-4f);
        EXPECT_LT(a->position.x, 200.0f);
        EXPECT_GT(b->position.x, 210.0f);
    }
    // A Phage between two others is pushed by each in list order, the second push aimed from
    // the place the first left it at.
    auto middle = [](bool reorder) {
        MonsterWorld t(PhageRoom());
        t.robot->moveDirection = 1.0f;
        Phage* a = AddPhage(*t.world, ZarnPoint(200, 60));
        AddPhage(*t.world, ZarnPoint(216, 60));
        Phage* c = AddPhage(*t.world, ZarnPoint(208, 70));
        if (reorder)
        {
            a->Unlist();
            a->List();  // the list is now b, c, a
        }
        t.Run(1);
        return c->position;
    };
    EXPECT_NE(middle(false), middle(true));
}

TEST(Phage, FallsAsleepFourHundredTicksOutOfViewAndRejoinsAtTheEnd)
{
    std::vector<std::string> rows(3, std::string(60, '.'));
    rows[2] = std::string(60, '#');
    rows[1][1] = 'R';
    MonsterWorld t(rows);
    PointerList<Phage*>& list = t.world->monsters.phageList;
    Phage* far = AddPhage(*t.world, ZarnPoint(2300, 60));
    Phage* near = AddPhage(*t.world, ZarnPoint(200, 60));
    t.robot->moveDirection = -1.0f;
    t.Run(1);
    // Out of view on its first update: asleep at once, with its values fixed.
    EXPECT_FALSE(far->listed);
    EXPECT_NE(far->topSpeed, 0.0f);
    EXPECT_EQ(list.GetCount(), 1);
    // Taken out of view, the near one stays awake 400 ticks.
    near->position = ZarnPoint(2000, 60);
    near->speed = 0.0f;
    t.robot->moveDirection = 1.0f;
    t.Run(399);
    EXPECT_TRUE(near->listed);
    t.Run(1);
    EXPECT_FALSE(near->listed);
    EXPECT_EQ(list.GetCount(), 0);
    // Back in view: the far one first, then the near one, each at the end.
    far->position = ZarnPoint(150, 60);
    t.Run(1);
    near->position = ZarnPoint(250, 60);
    t.Run(1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], far);
    EXPECT_EQ(list[1], near);
}

TEST(Phage, AShotKnocksItEightUnitsAlongTheShotAndAHelmetAlongTheLastShot)
{
    MonsterWorld t(PhageRoom());
    Phage* p = AddPhage(*t.world, ZarnPoint(200, 60));
    p->Ouch(3);  // no shot yet: nothing
    EXPECT_EQ(p->position, ZarnPoint(200, 60));
    gOuchDir = ZarnPoint(1, 0);
    p->Ouch(1);
    EXPECT_EQ(p->position, ZarnPoint(208, 60));
    gOuchDir = ZarnPoint(-1, 0);
    p->Ouch(0);
    p->Ouch(0);
    EXPECT_EQ(p->position, ZarnPoint(192, 60));
    EXPECT_EQ(p->hitPoints, 1);
}

TEST(Phage, ABiteHurtsTheRobotAndTheChewingStopsItForSeventeenTicks)
{
    MonsterWorld t(PhageRoom());
    Phage* p = AddPhage(*t.world, t.robot->position + ZarnPoint(20, 0));
    int hp = t.robot->hitPoints;
    t.robot->moveDirection = 1.0f;
    t.Run(1);
    EXPECT_EQ(t.robot->hitPoints, hp - 1);
    EXPECT_EQ(p->bloat, 1.25f);
    ZarnPoint at = p->position;
    t.Run(16);
    EXPECT_GT(p->bloat, 1.001f);
    EXPECT_EQ(p->position, at);
    EXPECT_EQ(t.robot->hitPoints, hp - 1);
    t.Run(1);
    EXPECT_LE(p->bloat, 1.001f);
}

TEST(Phage, TheListHoldsAPhageOnceSoSleepAndDestructionLeaveNothingBehind)
{
    MonsterWorld t(PhageRoom());
    PointerList<Phage*>& list = t.world->monsters.phageList;
    Phage* p = AddPhage(*t.world, ZarnPoint(200, 60));
    // A level's phage order naming the Phage twice lists it once.
    p->Unlist();
    p->List();
    p->List();
    EXPECT_EQ(list.GetCount(), 1);
    p->Unlist();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Find(p), -1);
    p->List();
    p->List();
    p->Kill();
    t.Run(3);  // taken out of the main list, then deleted
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
