// The Player base class: moving against the grid, unsticking, riding belts, eating energy, and
// the object list's walk the objects live in.
#include <gtest/gtest.h>

#include <string>

#include "game/world/block_codes.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

Player* AddBox(World& world, ZarnPoint at, float half = 10.0f)
{
    Player* p = new Player;
    p->position = at;
    p->collisionRect = ZarnRect(-half, -half, 2 * half, 2 * half);
    p->cell = World::WorldToGrid(at);
    world.objects.Add(p);
    return p;
}

TEST(PlayerMove, ALongMoveGoesInTwentyUnitStepsAndABlockedRestReturnsToTheStartAndCreeps)
{
    TextWorld t({
        "....",
        "...#",
        "....",
    });
    // The box's right edge is at 78; after 40 units 118, the last 5 would reach 123 > 120.
    Player* p = AddBox(*t.world, ZarnPoint(68, 60));
    ZarnPoint made = p->Move(ZarnPoint(1, 0), 45.0f, true);
    EXPECT_EQ(p->position.x, 69.0f);  // back to the value at entry, then one unit of creep
    EXPECT_EQ(made, ZarnPoint(1, 0));
    // Unblocked, the whole move is made.
    p->position = ZarnPoint(20, 20);
    EXPECT_EQ(p->Move(ZarnPoint(1, 0), 45.0f, true), ZarnPoint(45, 0));
    // No direction: nothing moves.
    EXPECT_EQ(p->Move(ZarnPoint(0, 0), 30.0f, true), ZarnPoint(0, 0));
    EXPECT_EQ(p->position, ZarnPoint(65, 20));
}

TEST(PlayerMove, ACreepIntoTheWallIsTakenBack)
{
    TextWorld t({
        "...",
        "..#",
    });
    // Touching the wall already: the move and the creep both hit, so the object stays.
    Player* p = AddBox(*t.world, ZarnPoint(70, 60));
    EXPECT_EQ(p->Move(ZarnPoint(1, 0), 3.0f, true), ZarnPoint(0, 0));
    EXPECT_EQ(p->position.x, 70.0f);
}

TEST(PlayerMove, VerticalMovesStopAtFloorsAndPassPlatformsAndGooOnlyWhenAsked)
{
    TextWorld t({
        "...",
        "...",
        "#-~",
    });
    Player* onWall = AddBox(*t.world, ZarnPoint(20, 60));
    EXPECT_EQ(onWall->Move(ZarnPoint(0, 1), 15.0f, true).y, 1.0f);  // stops, creeps 1 unit
    Player* onPlatform = AddBox(*t.world, ZarnPoint(60, 60));
    EXPECT_EQ(onPlatform->Move(ZarnPoint(0, 1), 15.0f, true).y, 15.0f);
    Player* onGoo = AddBox(*t.world, ZarnPoint(100, 60));
    EXPECT_EQ(onGoo->Move(ZarnPoint(0, 1), 15.0f, false).y, 15.0f);
    onGoo->position.y = 60;
    EXPECT_EQ(onGoo->Move(ZarnPoint(0, 1), 15.0f, true).y, 1.0f);
    // A downward move that hits goo raises the world's flag, not the object's.
    EXPECT_TRUE(t.world->touchedGoo);
    EXPECT_FALSE(onGoo->touchedGoo);
}

TEST(PlayerMove, ASidewaysMoveIntoGooMarksTheObject)
{
    TextWorld t({"..~"});
    Player* p = AddBox(*t.world, ZarnPoint(60, 20));
    p->Move(ZarnPoint(1, 0), 15.0f, true);
    EXPECT_TRUE(p->touchedGoo);
    EXPECT_EQ(p->position.x, 61.0f);  // back to the start, then one unit of creep
}

TEST(PlayerFixPosition, LiftsOutOfTheFloorAndSettlesOntoIt)
{
    TextWorld t({
        ".",
        ".",
        "#",
    });
    Player* p = AddBox(*t.world, ZarnPoint(20, 75));
    p->FixPosition(false);
    EXPECT_EQ(p->position.y, 69.0f);  // the box one unit taller just clears the floor at 80
    p->position.y = 30.0f;
    p->FixPosition(false);
    EXPECT_EQ(p->position.y, 30.0f);
    p->FixPosition(true);
    EXPECT_EQ(p->position.y, 70.0f);  // rests on the floor: the taller box touches it
}

TEST(PlayerFixPosition, GivesUpAfter299UnitsEachWay)
{
    std::vector<std::string> rows(20, std::string(1, '#'));
    TextWorld solid(rows);
    Player* p = AddBox(*solid.world, ZarnPoint(20, 700));
    p->FixPosition(false);
    EXPECT_EQ(p->position.y, 700.0f - 299.0f);

    TextWorld empty({".", ".", "."});
    Player* q = AddBox(*empty.world, ZarnPoint(20, -2000));
    q->FixPosition(true);
    EXPECT_EQ(q->position.y, -2000.0f + 299.0f);
}

TEST(PlayerFeet, BeltsCarryWhatStandsOnThemByTheirSurfaceBitAndSpeed)
{
    struct Case
    {
        char belt;
        bool clearSurfaceBit;
        int switchId;
        float keyedSpeed;
        float dx;
    };
    Case const cases[] = {
        {'>', false, 0, 0, 2.5f},    {'<', false, 0, 0, -2.5f}, {'>', true, 0, 0, 0.0f},
        {'>', false, 7, 0.2f, 1.0f}, {'>', false, 9, -1, 2.5f},  // an id without entry: 2.5
    };
    for (Case const& c : cases)
    {
        TextWorld t({
            "....",
            "....",
            std::string(4, c.belt),
        });
        if (c.clearSurfaceBit) *t.world->GetGridPtr(1, 2) &= ~Cell::kSurfaceBit;
        if (c.switchId)
        {
            t.world->switchIds.assign(12, 0);
            t.world->switchIds[1 + 2 * 4] = static_cast<uint8_t>(c.switchId);
            if (c.keyedSpeed >= 0)
            {
                World::KeyedBelts* belt = t.world->BeltsFor(7, true);
                belt->speed = belt->targetSpeed = c.keyedSpeed;
            }
        }
        Player* p = AddBox(*t.world, ZarnPoint(60, 60));
        t.Tick();
        EXPECT_FLOAT_EQ(p->position.x, 60.0f + c.dx) << c.belt << c.switchId;
    }
}

class Eater : public Player
{
public:
    Eater() { monster = true; }
    void Energize() override { energized++; }
    int energized = 0;
};

TEST(PlayerEnergy, EnteringAnEnergyCellEatsItAndItsPellets)
{
    for (int level : {0, 3})
    {
        TextWorld t({"..E."});
        Eater* eater = new Eater;
        eater->energyLevel = static_cast<int8_t>(level);
        eater->position = ZarnPoint(60, 20);
        eater->cell = IPoint(1, 0);
        t.world->objects.Add(eater);
        Player* pellets[3];
        for (int i = 0; i < 3; i++)
        {
            pellets[i] = new Player;
            pellets[i]->typeId = kTypeMonsterEnergy;
            pellets[i]->position = ZarnPoint(i == 2 ? 140.0f : 100.0f, 20);  // two on the cell
            t.world->objects.Add(pellets[i]);
        }
        eater->position.x = 100;  // the next base step sees the new cell
        t.Tick();
        bool eats = level < 3;
        EXPECT_EQ(t.world->GetGrid(2, 0), eats ? 0 : kBlockEnergy) << level;
        EXPECT_EQ(eater->energized, eats ? 2 : 0);
        EXPECT_EQ(pellets[0]->IsKilled(), eats);
        EXPECT_EQ(pellets[1]->IsKilled(), eats);
        EXPECT_FALSE(pellets[2]->IsKilled());
        if (eats) EXPECT_EQ(pellets[0]->cell, IPoint(2, 0));  // a pellet in row 0 took its cell
    }
}

// --- The object list's walk, as the world's lists give it ---

class Spawner : public Player
{
public:
    Spawner(std::vector<std::string>& log, std::string name, bool front)
        : log(log), name(std::move(name)), front(front)
    {
    }
    void Update() override
    {
        log.push_back(name);
        if (spawned) return;
        spawned = true;
        Player* child = new Spawner(log, name + ".child", front);
        static_cast<Spawner*>(child)->spawned = true;
        if (front)
            gWorld->objects.Insert(child, 0);
        else
            gWorld->objects.Add(child);
    }
    std::vector<std::string>& log;
    std::string name;
    bool front;
    bool spawned = false;
};

TEST(WorldObjectList, AnAppendedObjectIsUpdatedInTheSameWalk)
{
    TextWorld t({"."});
    std::vector<std::string> log;
    t.world->objects.Add(new Spawner(log, "a", false));
    t.world->objects.Add(new Spawner(log, "b", true));
    log.clear();
    t.Tick();
    // a appends a.child (updated at the end); b inserts b.child at the front, which shifts b
    // one place up, so the walk reaches b again at once.
    std::vector<std::string> expected = {"a", "b", "b", "a.child"};
    EXPECT_EQ(log, expected);
}

class Mortal : public Player
{
public:
    explicit Mortal(bool* gone) : gone(gone) {}
    ~Mortal() override { *gone = true; }
    void Update() override { updates++; }
    bool* gone;
    int updates = 0;
};

TEST(WorldObjectList, AKilledObjectLeavesAtTheNextUpdateAndIsDeletedOneUpdateLater)
{
    TextWorld t({"."});
    bool gone = false;
    Mortal* m = new Mortal(&gone);
    t.world->objects.Add(m);
    t.Tick();
    m->Kill();
    EXPECT_FALSE(gone);
    t.Tick();  // taken out of the list, not updated
    EXPECT_FALSE(gone);
    EXPECT_EQ(m->updates, 1);
    EXPECT_EQ(t.world->objects.Find(m), -1);
    t.Tick();
    EXPECT_FALSE(gone);  // its kill list waits for the same update parity
    t.Tick();
    EXPECT_TRUE(gone);
}

// --- The cell rules and rectangle queries objects move against ---

TEST(WorldBlocking, CellRulesByCodeAndDirection)
{
    struct Case
    {
        int code;
        char const* any;     // IsBlocked with goo solid / not
        char const* dir;     // IsBlockedDir at dx -1, 0, 1
        bool ground;         // IsBlockedGround with goo solid
        bool y;              // IsBlockedY with goo solid
        char const* oneWay;  // IsBlockedOneWayWall at dx -1, 0, 1
    };
    Case const cases[] = {
        {0, "..", "...", false, false, "..."},  {1, "##", "###", true, true, "..."},
        {2, "#.", "###", true, true, "..."},    {33, "..", "...", false, false, "..."},
        {54, "..", ".##", true, false, ".##"},  {55, "..", "##.", true, false, "##."},
        {63, "..", "...", false, false, "..."}, {64, "..", "...", true, false, "..."},
        {67, "..", "...", false, false, "..."}, {68, "##", "###", true, false, "..."},
        {73, "..", "...", false, false, "..."}, {100, "##", "###", true, true, "..."},
    };
    TextWorld t({"."});
    for (Case const& c : cases)
    {
        t.world->SetGrid(0, 0, c.code);
        EXPECT_EQ(t.world->IsBlocked(0, 0, true), c.any[0] == '#') << c.code;
        EXPECT_EQ(t.world->IsBlocked(0, 0, false), c.any[1] == '#') << c.code;
        for (int i = 0; i < 3; i++)
        {
            float dx = static_cast<float>(i - 1);
            EXPECT_EQ(t.world->IsBlockedDir(0, 0, dx, true), c.dir[i] == '#') << c.code << dx;
            EXPECT_EQ(t.world->IsBlockedOneWayWall(0, 0, dx), c.oneWay[i] == '#') << c.code;
        }
        EXPECT_EQ(t.world->IsBlockedGround(0, 0, true), c.ground) << c.code;
        EXPECT_EQ(t.world->IsBlockedY(0, 0, 1, true), c.y) << c.code;
    }
    EXPECT_FALSE(t.world->IsBlocked(1, 0, true));  // outside the grid nothing blocks
}

TEST(WorldBlocking, GooAboveTheCentreRaisesTheFlagUnlessTheRobotHasTheHelmet)
{
    for (bool helmet : {false, true})
    {
        TextWorld t({
            ".~.",
            ".R.",
            "...",
        });
        t.robot->apps[Robot::kAppHelmet] = helmet;
        t.world->touchedGoo = false;
        EXPECT_TRUE(t.world->Collide(ZarnRect(50, 35, 20, 20)));
        EXPECT_EQ(t.world->touchedGoo, !helmet);
        // Goo in the centre cell always raises it.
        t.world->touchedGoo = false;
        EXPECT_TRUE(t.world->Collide(ZarnRect(50, 10, 20, 20)));
        EXPECT_TRUE(t.world->touchedGoo);
        // A vertical query that passes goo leaves the flag alone.
        t.world->touchedGoo = false;
        EXPECT_FALSE(t.world->CollideY(ZarnRect(50, 35, 20, 20), -1, false));
        EXPECT_FALSE(t.world->touchedGoo);
    }
}

TEST(WorldBlocking, ARectCentredOutsideTheGridMeetsTheCellsAtItsEdge)
{
    TextWorld t({"#."});
    EXPECT_TRUE(t.world->Collide(ZarnRect(-30, 5, 40, 20)));   // centre at x -10, cell -1
    EXPECT_FALSE(t.world->Collide(ZarnRect(-60, 5, 40, 20)));  // ends 20 units left of the grid
    EXPECT_FALSE(t.world->Collide(ZarnRect(1e12f, 1e12f, 10, 10)));
}

}  // namespace
