// Parking objects far from the camera and waking them every 10 ticks.
#include <gtest/gtest.h>

#include <string>

#include "game/world/block_codes.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

// A monster that changes its cell on every tick: it steps 40 units right, then back left, ...
class Pacer : public Player
{
public:
    explicit Pacer(int type = kTypePlayer)
    {
        monster = true;
        typeId = type;
    }
    void Update() override
    {
        position.x += step;
        step = -step;
        updates++;
        Player::Update();
    }
    float step = 40.0f;
    int updates = 0;
};

// Counts its updates.
class WorldPausingCounter : public Player
{
public:
    void Update() override { updates++; }
    int updates = 0;
};

bool Holds(ObjectManager& list, Player* p)
{
    for (int i = 0; i < list.GetCount(); i++)
        if (list[i] == p) return true;
    return false;
}

bool Holds(PointerList<Player*>& list, Player* p)
{
    return list.Find(p) >= 0;
}

// A row of 100 cells with the robot near the left end: x = 3000 lies outside every rectangle.
std::string const kRow = "#R" + std::string(98, '.');

Pacer* AddPacer(World& world, float x, int type = kTypePlayer)
{
    Pacer* pacer = new Pacer(type);
    pacer->position = ZarnPoint(x, 20);
    pacer->cell = World::WorldToGrid(pacer->position);
    world.objects.Add(pacer);
    return pacer;
}

TEST(WorldPausing, AFarMonsterParksOnItsTenthOffWindowCellChange)
{
    for (int physics : {1, 2})
    {
        TextWorld t({kRow}, physics);
        t.Tick();  // the rectangles exist from the first tick on
        Pacer* pacer = AddPacer(*t.world, 3000);
        WorldPausingCounter* after = new WorldPausingCounter;
        t.world->objects.Add(after);
        t.Run(9);
        EXPECT_EQ(pacer->offWindowCount, 9);
        EXPECT_TRUE(Holds(t.world->objects, pacer));
        t.Tick();
        EXPECT_FALSE(Holds(t.world->objects, pacer)) << physics;
        EXPECT_TRUE(Holds(t.world->pausedObjects, pacer)) << physics;
        EXPECT_EQ(t.world->pendingPauses.GetCount(), 0);
        // Physics 1 parks inside the main list's walk, so the next object misses that tick.
        EXPECT_EQ(after->updates, physics == 1 ? 9 : 10) << physics;
        t.Run(30);
        EXPECT_EQ(pacer->updates, 10);  // parked objects are not updated
    }
}

TEST(WorldPausing, EnteringTheActiveRectangleResetsTheCount)
{
    TextWorld t({kRow});
    t.Tick();
    Pacer* pacer = AddPacer(*t.world, 3000);
    t.Run(7);
    pacer->position.x = 100;
    t.Tick();
    EXPECT_EQ(pacer->offWindowCount, 0);
}

TEST(WorldPausing, MoversFarOutKeepEachOtherRunningUntilTheyPart)
{
    TextWorld t({kRow});
    t.Tick();
    Pacer* a = AddPacer(*t.world, 3000);
    Pacer* b = AddPacer(*t.world, 3060);  // 60 or 100 units apart while they pace
    t.Run(40);
    EXPECT_TRUE(Holds(t.world->objects, a));
    EXPECT_TRUE(Holds(t.world->objects, b));
    b->position.x = 3800;
    t.Run(10);
    EXPECT_TRUE(Holds(t.world->pausedObjects, a));
    EXPECT_TRUE(Holds(t.world->pausedObjects, b));
}

TEST(WorldPausing, RedGuysBlueGuysAndBuzzoidsNeverParkUnderPhysicsTwo)
{
    for (int type : {kTypeRedGuy, kTypeBlueGuy, kTypeBuzzoid})
        for (int physics : {1, 2})
        {
            TextWorld t({kRow}, physics);
            t.Tick();
            Pacer* pacer = AddPacer(*t.world, 3000, type);
            t.Run(10);
            EXPECT_EQ(Holds(t.world->pausedObjects, pacer), physics == 1) << type;
        }
}

TEST(WorldPausing, OnlyMonstersPark)
{
    TextWorld t({kRow});
    t.Tick();
    Pacer* pacer = AddPacer(*t.world, 3000);
    pacer->monster = false;
    t.Run(20);
    EXPECT_TRUE(Holds(t.world->objects, pacer));
    EXPECT_EQ(pacer->offWindowCount, 0);
}

TEST(WorldPausing, AKilledObjectIsNotParked)
{
    class Killer : public Player
    {
    public:
        void Update() override
        {
            if (victim && victim->offWindowCount == 10) victim->Kill();
        }
        Player* victim = nullptr;
    };
    TextWorld t({kRow});
    t.Tick();
    Pacer* pacer = AddPacer(*t.world, 3000);
    Killer* killer = new Killer;
    killer->victim = pacer;
    t.world->objects.Add(killer);
    t.Run(10);
    EXPECT_EQ(t.world->pausedObjects.GetCount(), 0);
    EXPECT_TRUE(pacer->IsKilled());
    t.Tick();
    EXPECT_FALSE(Holds(t.world->objects, pacer));
}

TEST(WorldPausing, TheFirstTickWakesThenEveryTenth)
{
    TextWorld t({kRow});
    WorldPausingCounter* parked = new WorldPausingCounter;
    parked->position = t.robot->position;
    t.world->pausedObjects.Add(parked);
    t.Tick();  // wakes, but the wake rectangle is still empty
    EXPECT_EQ(t.world->wakeCountdown, 10);
    t.Run(9);
    EXPECT_TRUE(Holds(t.world->pausedObjects, parked));
    t.Tick();  // the eleventh tick
    EXPECT_TRUE(Holds(t.world->objects, parked));
    EXPECT_EQ(parked->updates, 1);  // woken at the end of the list, updated in the same tick
}

TEST(WorldPausing, TheWakeRectangleIsHalfOpen)
{
    TextWorld t({kRow});
    t.world->wakeRect = ZarnRect(100, 200, 1000, 500);
    struct Case
    {
        float x, y;
        bool wakes;
    };
    Case const cases[] = {{100, 200, true},
                          {1099.9f, 699.9f, true},
                          {1100, 300, false},
                          {500, 700, false},
                          {99.9f, 300, false}};
    for (Case const& c : cases)
    {
        Player* p = new Player;
        p->position = ZarnPoint(c.x, c.y);
        t.world->pausedObjects.Add(p);
        t.world->CheckPausedPlayers();
        EXPECT_EQ(Holds(t.world->objects, p), c.wakes) << c.x << "," << c.y;
    }
}

TEST(WorldPausing, WakingOneObjectWakesAChainOfNeighboursInOrder)
{
    TextWorld t({kRow});
    t.world->wakeRect = ZarnRect(0, 0, 100, 100);
    // Parked: c (300), a (50, inside), far (700), b (150), d (400): spaced so that a wakes b,
    // b wakes ... 100 units apart; far stays.
    float const xs[] = {300, 50, 700, 150, 230, 400};
    Player* p[6];
    for (int i = 0; i < 6; i++)
    {
        p[i] = new Player;
        p[i]->position = ZarnPoint(xs[i], 50);
        t.world->pausedObjects.Add(p[i]);
    }
    int before = t.world->objects.GetCount();
    t.world->CheckPausedPlayers();
    // a first (inside), then what a wakes (b at 150), then what b wakes (230), then 300, 400.
    Player* const order[] = {p[1], p[3], p[4], p[0], p[5]};
    ASSERT_EQ(t.world->objects.GetCount(), before + 5);
    for (int i = 0; i < 5; i++) EXPECT_EQ(t.world->objects[before + i], order[i]) << i;
    ASSERT_EQ(t.world->pausedObjects.GetCount(), 1);
    EXPECT_EQ(t.world->pausedObjects[0], p[2]);
}

TEST(WorldPausing, ActiveWindowTouchesTheGrownViewOrTheSquareAroundTheRobot)
{
    TextWorld t({kRow});
    t.world->viewRect = ZarnRect(0, 0, 100, 100);
    t.robot->position = ZarnPoint(0, 0);  // its square is -400..400 on both axes
    struct Case
    {
        ZarnRect r;
        bool touches;
    };
    Case const cases[] = {
        {ZarnRect(450, 450, 10, 10), true},  // inside the view grown by 400
        {ZarnRect(500, 0, 10, 10), false},   // touches the grown view's edge only
        {ZarnRect(-410, 0, 10, 10), false},  // touches the robot square's edge only
        {ZarnRect(-405, 0, 10, 10), true},   // overlaps the robot square
    };
    for (Case const& c : cases)
        EXPECT_EQ(t.world->ActiveWindowTouches(c.r), c.touches) << c.r.x << "," << c.r.y;
    t.robot->position = ZarnPoint(-1000, 0);
    EXPECT_TRUE(t.world->ActiveWindowTouches(ZarnRect(-1300, 0, 10, 10)));
}

}  // namespace
