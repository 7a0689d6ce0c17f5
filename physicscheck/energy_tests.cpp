// Objects tied to other objects or to cells: monster energy through two saves and restores
// ("energy"), two overlapping checkpoints ("checkpoints"), a virus screen shot and then eaten
// by acid ("virus"), and acid drops whose drip died ("dripcrash").
#include <cmath>

#include "engine/zarn_rectcomplex.h"
#include "game/devices/computron.h"
#include "game/devices/gun_target.h"
#include "game/monsters/drip.h"
#include "game/robot/robot.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "physicscheck/glitch_tests.h"

namespace
{

// Both ends of each range are included, so x - 6 to x + 6 with y - 5 to y - 2 empties 13 columns
// by 4 rows. Bounds must be given in rising order; a reversed pair leaves the grid untouched.
void Clear(World& w, int x1, int x2, int y1, int y2)
{
    for (int x = x1; x <= x2; x++)
        for (int y = y1; y <= y2; y++) w.SetGrid(x, y, 0);
}

}  // namespace

// --- energy ---

void EnergyTest::Schedule()
{
    // Takes the place of the common schedule because this test must keep running between a save
    // and its restore, when there may be no world: the wait count and the steps go on without the
    // world gate, and the steps that touch the world test for it themselves.
    int n = updates++;
    if (StartUpStep(n)) return;
    if (n < 59) return;
    if (wait > 0)
    {
        wait--;
        return;
    }
    Step();
}

void EnergyTest::Step()
{
    switch (step)
    {
    case 0:
    {
        World* w = GlitchWorld();
        if (!w) MissingObject("a world");
        Robot* robot = Need(w->robot, "the robot");
        IPoint c = World::WorldToGrid(robot->position);
        // A column of 0 means that no cell has been chosen. The candidates lie 2 to 9 columns
        // right of the robot, one row up, and the nearest empty one wins; if none is empty, the
        // verdict below ends the process before the grid is written.
        if (energyCell.x == 0)
        {
            for (int k = 2; k <= 9; k++)
                if (w->IsInsideGrid(c.x + k, c.y - 1) && w->GetGrid(c.x + k, c.y - 1) == 0)
                {
                    energyCell = IPoint(c.x + k, c.y - 1);
                    break;
                }
        }
        if (energyCell.x == 0)
        {
            Check(false, "an empty cell for the energy beside the robot");
            Verdict();
        }
        w->SetGrid(energyCell.x, energyCell.y, 73);
        Player* energy = World::CreatePlayerByID(26);
        energy->position = w->GridToWorld(energyCell.x, energyCell.y);
        w->objects.Add(energy);
        GlitchPrint(
            "GLITCHTEST energy: monster energy, saved and restored twice, then eaten by a fly\n");
        Next(1, 0);
        break;
    }
    case 1:
        GlitchSave();
        Next(2, 30);
        break;
    case 2:
        GlitchRestore(mLevel);
        Next(3, 10);
        break;
    // The count is tested before it goes up, so the first restore (0) leads back to step 1 for
    // another save and the second (1) moves on to step 4: two full rounds.
    case 3: Next(restores++ == 0 ? 1 : 4, 0); break;
    case 4:
    {
        World* w = GlitchWorld();
        if (!w) MissingObject("a restored world");
        int count = 0;
        for (int i = 0; i < w->objects.GetCount(); i++)
        {
            Player* p = static_cast<Player*>(w->objects.Get(i));
            if (p && !p->IsKilled() && p->typeId == 26 && InCell(p, energyCell)) count++;
        }
        Player* fly = World::CreatePlayerByID(21);
        fly->position = w->GridToWorld(energyCell.x, energyCell.y);
        w->objects.Add(fly);
        // Read just before the bite, with no world update in between, so any difference afterwards
        // is due to the bite alone.
        int h0 = fly->hitPoints;
        fly->EatEnergyAt(energyCell.x, energyCell.y);
        if (w->physicsVersion >= 2)
        {
            Check(count == 1, "one energy after two restores (%d)", count);
            Check(fly->hitPoints == h0 * 2, "one bite energized the fly once (HP %d to %d)", h0,
                  fly->hitPoints);
        }
        else
        {
            // Physics 1 is expected to gain one copy per restore, 1 + 2 = 3, and each copy doubles
            // the hit points in the same bite: h0 * 2 * 2 * 2 = h0 * 8.
            Check(count == 3, "three energies after two restores (%d): the glitch", count);
            Check(fly->hitPoints == h0 * 8, "one bite energized the fly three times (HP %d to %d)",
                  h0, fly->hitPoints);
        }
        Verdict();
    }
    }
}

// --- checkpoints ---

bool CheckpointsTest::Watch()
{
    // Takes one sample per call; an update counts once even if both checkpoints glow at 0.99 or
    // more. It returns true on the twentieth call only, so watch and activations must be back at 0
    // before another round.
    Computron* ca = static_cast<Computron*>(a);
    Computron* cb = static_cast<Computron*>(b);
    if (ca->glow >= 0.99f || cb->glow >= 0.99f) activations++;
    return ++watch == 20;
}

void CheckpointsTest::Step()
{
    World& w = *GlitchWorld();
    Robot& robot = *w.robot;
    switch (step)
    {
    case 0:
        GlitchPrint(
            "GLITCHTEST checkpoints: two overlapping checkpoints, the robot standing in "
            "both\n");
        // a is added before b, which makes b the later one in the update order that the checks
        // rely on. They sit 10 units to either side of the robot, so it need not move to stand in
        // both.
        a = World::CreatePlayerByID(5);
        a->position = robot.position + ZarnPoint(-10, 0);
        w.objects.Add(a);
        b = World::CreatePlayerByID(5);
        b->position = robot.position + ZarnPoint(10, 0);
        w.objects.Add(b);
        Next(1, 2);
        break;
    case 1:
        if (!Watch()) break;
        Check(static_cast<Computron*>(b)->active && !static_cast<Computron*>(a)->active,
              "the later one in the update order is active");
        Check(w.respawnPoint == b->position, "the respawn point is the later one's");
        if (w.physicsVersion >= 2)
            Check(activations == 0,
                  "neither activates again while the robot stands there (%d updates with an "
                  "activation)",
                  activations);
        else
            Check(activations == 20,
                  "they take turns on every update (%d of 20 updates with an activation): the "
                  "glitch",
                  activations);
        robot.hitPoints = robot.maxHearts - 1;
        Next(2, 0);
        break;
    case 2:
        Check(robot.hitPoints == robot.maxHearts,
              "a robot hurt standing in them is healed at once");
        PlaceRobotNear(b);
        Next(3, 5);
        break;
    case 3:
        Check(!static_cast<Computron*>(a)->RobotInside() &&
                  !static_cast<Computron*>(b)->RobotInside(),
              "the robot left them");
        // Step 4 reads respawnTicks to learn when the robot is back, so it is cleared ahead of Die
        // and a leftover count cannot be taken for this death's.
        robot.safetyTicks = 0;
        robot.respawnTicks = 0;
        robot.Die(false, true);
        // Watch tests for equality with 20; without this reset it would count on from 20 and miss
        // its end.
        watch = 0;
        activations = 0;
        Next(4, 0);
        break;
    case 4:
        // Nothing is sampled while the robot is still gone, so the twenty updates all lie after
        // the respawn.
        if (robot.respawnTicks != 0) break;
        if (!Watch()) break;
        Check(
            static_cast<Computron*>(a)->RobotInside() && static_cast<Computron*>(b)->RobotInside(),
            "the robot respawned inside both");
        Check(static_cast<Computron*>(b)->active && !static_cast<Computron*>(a)->active &&
                  w.respawnPoint == b->position,
              "the respawn point is still the later one's");
        // Under physics 1 one of the twenty samples may miss here, unlike in step 1: 19 passes and
        // 18 fails.
        if (w.physicsVersion >= 2)
            Check(activations == 0, "the respawn activated neither (%d updates with an activation)",
                  activations);
        else
            Check(activations >= 19, "they take turns again (%d of 20 updates with an activation)",
                  activations);
        Verdict();
    }
}

// --- virus ---

void VirusTest::Duties()
{
    GlitchRobot()->safetyTicks = 1000;
}

void VirusTest::Step()
{
    World& w = *GlitchWorld();
    switch (step)
    {
    case 0:
    {
        GlitchPrint(
            "GLITCHTEST virus: a virus screen shot, then eaten by acid, with two virus "
            "doors in reach\n");
        IPoint c = World::WorldToGrid(w.robot->position);
        Clear(w, c.x - 6, c.x + 6, c.y - 5, c.y - 2);
        screen = IPoint(c.x, c.y - 4);
        nearDoor = IPoint(c.x + 2, c.y - 4);
        farDoor = IPoint(c.x - 4, c.y - 4);
        w.SetGrid(screen.x, screen.y, 48);
        w.SetGrid(nearDoor.x, nearDoor.y, 49);
        w.SetGrid(farDoor.x, farDoor.y, 49);
        // Emptied so that the two doors of this scenario are the only ones listed, whatever the
        // level brought along. The regions are in cells, each 1 by 1.
        w.virusDoorRegions.Reset();
        w.virusDoorRegions.Add(static_cast<float>(nearDoor.x), static_cast<float>(nearDoor.y), 1.0f,
                               1.0f);
        w.virusDoorRegions.Add(static_cast<float>(farDoor.x), static_cast<float>(farDoor.y), 1.0f,
                               1.0f);
        Player* target = World::CreatePlayerByID(19);
        target->position = w.GridToWorld(screen.x, screen.y);
        w.objects.Add(target);
        Next(1, 2);
        break;
    }
    case 1:
        for (int i = 0; i < w.objects.GetCount(); i++)
        {
            Player* p = static_cast<Player*>(w.objects.Get(i));
            if (p && p->typeId == 19 && InCell(p, screen)) static_cast<GunTarget*>(p)->Hit();
        }
        Next(2, 150);
        break;
    case 2:
        Check(w.GetGrid(nearDoor.x, nearDoor.y) != 49, "the shot opened the nearer door");
        Check(w.GetGrid(farDoor.x, farDoor.y) == 49, "the farther door is shut");
        // Setting the cell to 0 through SetGridEX plays the part of the acid; no acid object is
        // made. The farther door was checked just above, so a change found in step 3 came after
        // this call.
        w.SetGridEX(screen.x, screen.y, 0);
        Next(3, 150);
        break;
    case 3:
        if (w.physicsVersion >= 2)
            Check(w.GetGrid(farDoor.x, farDoor.y) == 49,
                  "eaten, the screen opened nothing more: the farther door is shut");
        else
            Check(w.GetGrid(farDoor.x, farDoor.y) != 49,
                  "eaten, the screen opened the farther door too: the glitch");
        Verdict();
    }
}

// --- dripcrash ---

void DripCrashTest::Duties()
{
    GlitchRobot()->safetyTicks = 1000;
    // Until step 0 has made the drop, awake is null. Afterwards the drop is put back in its cell
    // with no fall speed on every update, waits included, so that it is still there when step 2
    // has it eat.
    if (awake)
    {
        static_cast<Acid*>(awake)->fallSpeed = 0.0f;
        awake->position = GlitchWorld()->GridToWorld(dropCell.x, dropCell.y);
    }
}

void DripCrashTest::Step()
{
    World& w = *GlitchWorld();
    switch (step)
    {
    case 0:
    {
        GlitchPrint("GLITCHTEST dripcrash: drops eat energy after their drip died\n");
        IPoint c = World::WorldToGrid(w.robot->position);
        Clear(w, c.x - 3, c.x + 3, c.y - 5, c.y - 2);
        dropCell = IPoint(c.x + 1, c.y - 3);
        drip = World::CreatePlayerByID(8);
        drip->position = w.GridToWorld(c.x + 1, c.y - 5);
        w.objects.Add(drip);
        Acid* drop = static_cast<Acid*>(World::CreatePlayerByID(9));
        drop->owner = static_cast<Drip*>(drip);
        drop->position = w.GridToWorld(dropCell.x, dropCell.y);
        w.objects.Add(drop);
        Acid* sleeper = static_cast<Acid*>(World::CreatePlayerByID(9));
        sleeper->owner = static_cast<Drip*>(drip);
        sleeper->position = w.GridToWorld(c.x - 2, c.y - 3);
        // This drop goes into the paused list only: the drip's death must reach the drops there as
        // well as those in the main list.
        w.pausedObjects.Add(sleeper);
        awake = drop;
        asleep = sleeper;
        Next(1, 2);
        break;
    }
    case 1:
        drip->Kill();
        Next(2, 5);
        break;
    case 2:
    {
        // Only the address is compared. The drip may have been destroyed by now, so the pointer
        // must not be followed from here on.
        bool gone = w.objects.Find(drip) < 0;
        Check(gone, "the drip is gone");
        Check(static_cast<Acid*>(awake)->owner == nullptr, "the awake drop forgot it");
        Check(static_cast<Acid*>(asleep)->owner == nullptr, "the asleep drop forgot it");
        w.SetGrid(dropCell.x, dropCell.y, 73);
        Player* energy = World::CreatePlayerByID(26);
        energy->position = w.GridToWorld(dropCell.x, dropCell.y);
        w.objects.Add(energy);
        awake->EatEnergyAt(dropCell.x, dropCell.y);
        asleep->Energize();
        GlitchPrint("GLITCHTEST   ..   energy levels: awake %d, asleep %d\n", awake->energyLevel,
                    asleep->energyLevel);
        Check(awake->energyLevel == 1 && asleep->energyLevel == 1,
              "both drops are energized, and nothing crashed");
        // The world runs on for ten more updates with both drops energized, so a crash in that
        // time would keep the verdict from being printed.
        Next(3, 10);
        break;
    }
    case 3: Verdict();
    }
}
