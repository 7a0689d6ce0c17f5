// The boss scenarios: which boss door opens around the drip boss's final hit ("bossdoor"), and
// a blue boss in goo, a boxed-in drip boss and the red bosses' families ("bosses2").
#include <cmath>

#include "engine/zarn_math.h"
#include "game/bosses/red_baby.h"
#include "game/bosses/red_boss.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "physicscheck/glitch_tests.h"

namespace
{

struct BossDoorCase
{
    char const* text;
    int delay;    // updates from the final hit to the robot's death
    bool normal;  // the right door opens even under physics 1
};

// The final hit falls on phase 20, the robot's death on phase delay + 20, and Judge runs at delay
// + 219. For the second row that is a hit at 20, a death at 60 and the judging at 259.
BossDoorCase const gBossDoorCases[3] = {
    {"robot dies on the final hit (respawns before the boss is gone)", 0, true},
    {"robot dies 40 updates after the final hit (respawns while the door is pending)", 40, false},
    {"robot dies 100 updates after the final hit (respawns after the door opened)", 100, true},
};

// Stops at the first cell that holds the code, so Judge's negated call takes a door as open when
// none of its three cells still holds 37.
bool AnyCode(World& w, int code, IPoint const* cells, int n)
{
    for (int i = 0; i < n; i++)
        if (w.GetGrid(cells[i].x, cells[i].y) == code) return true;
    return false;
}

// Both ends of each range are included, and cells outside the grid are skipped, so callers needn't
// clip their rectangles.
void FillCells(World& w, int x1, int x2, int y1, int y2, int code)
{
    for (int x = x1; x <= x2; x++)
        for (int y = y1; y <= y2; y++)
            if (w.IsInsideGrid(x, y)) w.SetGrid(x, y, code);
}

}  // namespace

// --- bossdoor ---

void BossDoorTest::Schedule()
{
    int n = updates++;
    if (n < 29) return;
    // -1000 asks for a fresh level: the phase climbs from -30, the level is loaded when it reaches
    // -10, and ten more calls pass before it is 0 and the case starts.
    if (phase == -1000)
    {
        GlitchGoIdle();
        phase = -30;
        return;
    }
    if (phase < 0)
    {
        phase++;
        if (phase == -10) LoadBuiltInLevel(mLevel);
        return;
    }
    World* world = gWorld;
    Robot* robot = world ? world->robot : nullptr;
    if (!world) MissingObject("a world");
    Need(robot, "the robot");
    BossDoorCase const& c = gBossDoorCases[caseIndex];
    int p = phase;
    if (p == 0)
    {
        GlitchPrint("GLITCHTEST bossdoor: %s\n", c.text);
        dripBoss = Need(FindPlayer(17), "a drip boss (type 17)");
        PlaceRobotNear(dripBoss);
    }
    if (p < c.delay + 20) robot->safetyTicks = 1000;
    // One hit point is left first, so that this single hit is the final one whatever health the
    // boss had. The block stands before the death because with delay 0 both run in the same
    // update, hit first.
    if (p == 20)
    {
        dripBoss->hitPoints = 1;
        dripBoss->Ouch(0);
    }
    if (p == c.delay + 20)
    {
        robot->safetyTicks = 0;
        robot->respawnTicks = 0;
        robot->Die(false, true);
    }
    phase = p + 1;
    if (p >= c.delay + 219)
    {
        Judge();
        // Judge looks up its row through caseIndex, so the increment has to follow it. old is 2
        // after the last row, which leads to the verdict.
        int old = caseIndex++;
        if (old >= 2) Verdict();
        phase = -1000;
    }
}

void BossDoorTest::Judge()
{
    World& w = *gWorld;
    // Fixed positions in the loaded level: if either door moves there, these have to move with it.
    IPoint const own[3] = {IPoint(30, 45), IPoint(31, 45), IPoint(32, 45)};
    IPoint const blue[3] = {IPoint(27, 11), IPoint(27, 12), IPoint(27, 13)};
    bool ownOpen = !AnyCode(w, 37, own, 3);
    bool blueOpen = !AnyCode(w, 37, blue, 3);
    Check(FindPlayer(17) == nullptr, "the drip boss is dead");
    // One combination takes the else branch: the second row, under a physics version below 2. Both
    // expectations are swapped there.
    if (gBossDoorCases[caseIndex].normal || w.physicsVersion >= 2)
    {
        Check(ownOpen, "its own door (30..32,45) opened");
        Check(!blueOpen, "the blue boss's door (27,11..13) stayed shut");
    }
    else
    {
        Check(!ownOpen, "its own door (30..32,45) stayed shut (the glitch)");
        Check(blueOpen, "the blue boss's door (27,11..13) opened instead (the door nearest 0,0)");
    }
}

// --- bosses2 ---

int Bosses2Test::Count(int type, int family, bool hatchedOnly)
{
    World* w = gWorld;
    if (!w) return 0;
    int count = 0;
    for (int i = 0; i < w->objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(w->objects.Get(i));
        if (!p || p->IsKilled() || p->typeId != type) continue;
        if (type == 13)
        {
            if (static_cast<RedBaby*>(p)->familyId != family) continue;
        }
        else if (type == 6)
        {
            RedGuy* g = static_cast<RedGuy*>(p);
            if (g->familyId != family || g->dying) continue;
            if (hatchedOnly && !g->hatched) continue;
        }
        count++;
    }
    return count;
}

void Bosses2Test::Duties()
{
    gWorld->robot->safetyTicks = 1000;
}

// Each case acts on the world or checks what an earlier one set off, then names its successor
// through Next. A case that doesn't call Next runs again at the next call, which is how case 4
// keeps watching. boss, redA, redB and remembered carry objects and values between cases.
void Bosses2Test::Step()
{
    World& w = *gWorld;
    switch (step)
    {
    case 0:
    {
        boss = Need(FindPlayer(10), "a blue boss (type 10)");
        PlaceRobotNear(boss);
        GlitchPrint("GLITCHTEST bosses2: a blue boss in goo loses its floor\n");
        IPoint c = World::WorldToGrid(boss->position);
        // Seven columns and three rows, the lowest being the boss's own: around cell (20,10) that
        // is columns 17 to 23 and rows 8 to 10.
        FillCells(w, c.x - 3, c.x + 3, c.y - 2, c.y, 2);
        Next(1, 60);
        break;
    }
    case 1:
    {
        IPoint c = World::WorldToGrid(boss->position);
        FillCells(w, c.x - 8, c.x + 8, c.y + 1, c.y + 4, 0);
        remembered = boss->position;
        Next(2, 60);
        break;
    }
    case 2:
    {
        // Looked up afresh instead of through boss, because a boss that has died may already be
        // gone from the world; finding none counts as a pass.
        Player* b = FindPlayer(10);
        if (b)
        {
            Check(b->dying || b->IsKilled(), "it fell into the goo and died");
            b->Kill();
        }
        else
            Check(true, "it fell into the goo and died");
        Next(3, 0);
        break;
    }
    case 3:
    {
        boss = Need(FindPlayer(17), "a drip boss (type 17)");
        PlaceRobotNear(boss);
        GlitchPrint("GLITCHTEST bosses2: a drip boss boxed in\n");
        IPoint c = World::WorldToGrid(boss->position);
        FillCells(w, c.x - 1, c.x + 1, c.y - 1, c.y + 1, 1);
        // The box is filled solid first and then hollowed out; the other order would fill the
        // boss's own cell again.
        if (w.IsInsideGrid(c.x, c.y)) w.SetGrid(c.x, c.y, 0);
        remembered = boss->position;
        largest = 0.0f;
        watch = 0;
        Next(4, 0);
        break;
    }
    case 4:
    {
        float d = gMath.Distance(boss->position.x, boss->position.y, remembered.x, remembered.y);
        if (d > largest) largest = d;
        watch++;
        // One call takes one sample, so the box is judged after 1000 of them, by the largest
        // distance seen, against one cell of 40 px.
        if (watch == 1000)
        {
            Check(largest < 40.0f, "it stayed in its box (at most %.0f px from where it was)",
                  largest);
            Next(5, 0);
        }
        break;
    }
    case 5:
    {
        IPoint c = World::WorldToGrid(remembered);
        if (Player* drip = FindPlayer(17)) drip->Kill();
        for (int x = c.x - 4; x <= c.x + 4; x++)
            for (int y = c.y - 4; y <= c.y + 4; y++)
            {
                if (!w.IsInsideGrid(x, y)) continue;
                bool border = x == c.x - 4 || x == c.x + 4 || y == c.y - 4 || y == c.y + 4;
                w.SetGrid(x, y, border ? 1 : 0);
            }
        ZarnPoint p = w.GridToWorld(c.x, c.y + 3);
        redA = World::CreatePlayerByID(12);
        redA->position = p + ZarnPoint(-40, -40);
        // Two calls give the level 2 that case 7 expects in her babies. The hit points are set
        // afterwards, so that the 20 holds whatever Energize does to them.
        redA->Energize();
        redA->Energize();
        redA->hitPoints = 20;
        w.objects.Add(redA);
        redB = World::CreatePlayerByID(12);
        redB->position = p + ZarnPoint(40, -40);
        redB->hitPoints = 30;
        w.objects.Add(redB);
        GlitchPrint("GLITCHTEST bosses2: red bosses, their babies and their deaths\n");
        Next(6, 5);
        break;
    }
    case 6:
    {
        // Later counts tell the two families apart by these ids alone, so they must differ.
        int a = static_cast<RedBoss*>(redA)->familyId;
        int b = static_cast<RedBoss*>(redB)->familyId;
        Check(a != 0 && b != 0 && a != b, "each red boss has a family (%d, %d)", a, b);
        redA->Ouch(0);
        redB->Ouch(0);
        Next(7, 40);
        break;
    }
    case 7:
    {
        int a = static_cast<RedBoss*>(redA)->familyId;
        int b = static_cast<RedBoss*>(redB)->familyId;
        int babies = 0;
        int strong = 0;
        for (int i = 0; i < w.objects.GetCount(); i++)
        {
            Player* p = static_cast<Player*>(w.objects.Get(i));
            if (!p || p->typeId != 13 || static_cast<RedBaby*>(p)->familyId != a) continue;
            babies++;
            if (p->energyLevel == 2 && p->hitPoints == 12) strong++;
        }
        Check(babies == 2, "the energized one, low, had two babies (%d)", babies);
        Check(strong == 2, "both have its energy: level 2, 12 HP (%d of them)", strong);
        Check(Count(13, b, false) == 1, "the other had one baby");
        Next(8, 300);
        break;
    }
    case 8:
    {
        int b = static_cast<RedBoss*>(redB)->familyId;
        int children = Count(6, b, true);
        Check(children > 0, "the other's baby hatched (%d children)", children);
        static_cast<RedBoss*>(redA)->eggPause = 0;
        static_cast<RedBoss*>(redB)->eggPause = 0;
        redA->Ouch(0);
        redB->Ouch(0);
        Next(9, 20);
        break;
    }
    case 9:
    {
        int a = static_cast<RedBoss*>(redA)->familyId;
        int b = static_cast<RedBoss*>(redB)->familyId;
        GlitchPrint(
            "GLITCHTEST   ..   the mother: %d children, %d babies balled up; the other: "
            "%d children, %d babies\n",
            Count(6, a, true), Count(13, a, false), Count(6, b, true), Count(13, b, false));
        redA->hitPoints = 1;
        redA->Ouch(0);
        Next(10, 200);
        break;
    }
    case 10:
    {
        int a = static_cast<RedBoss*>(redA)->familyId;
        int b = static_cast<RedBoss*>(redB)->familyId;
        Check(Count(6, a, true) == 0, "her children died with her");
        Check(Count(13, a, false) == 0, "her babies died, balled up or not");
        int k = Count(6, b, true) + Count(13, b, false);
        Check(k >= 2, "the other red boss's family lives (%d)", k);
        // Borrows remembered.x to carry the bonus to case 11. A float holds whole numbers exactly
        // up to 16,777,216, so below that the cast back loses nothing.
        remembered.x = static_cast<float>(w.timeBonus);
        // Hits one hatched child of the surviving family and stops, so that case 11 can expect the
        // bonus of a single kill.
        for (int i = 0; i < w.objects.GetCount(); i++)
        {
            Player* p = static_cast<Player*>(w.objects.Get(i));
            if (!p || p->IsKilled() || p->typeId != 6) continue;
            RedGuy* g = static_cast<RedGuy*>(p);
            if (!g->hatched || g->familyId != b) continue;
            g->hitPoints = 1;
            g->Ouch(0);
            break;
        }
        Next(11, 120);
        break;
    }
    case 11:
    {
        int before = static_cast<int>(remembered.x);
        int diff = w.timeBonus - before;
        Check(w.timeBonus == before + 50, "killing a child saves a second (%d updates)", diff);
        Verdict();
    }
    }
}
