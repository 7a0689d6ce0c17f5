// Broken teleport systems are switched off ("teleoff"): a pad moved from its own hub's list to
// another hub's no longer matches its tube; under physics 2 both hubs go dark and stay dark
// through crystals and a save and restore, under physics 1 nothing is switched off.
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/world.h"
#include "physicscheck/glitch_tests.h"

// Moves one pad from its hub's list to another hub's and follows what the switch-off pass makes of
// it. Step 0 picks the pad and hubs, edits the links and checks the result. Under physics 2 it
// then saves and leaves step 1 to RestoreStep, after which step 2 finds the hubs again by the
// cells kept in hubA and hubB. Under physics 1 it goes straight to the verdict.
Telematic* TeleOffTest::HubAt(IPoint cell)
{
    World* w = GlitchWorld();
    if (!w) return nullptr;
    for (int i = 0; i < w->objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(w->objects.Get(i));
        if (p && p->typeId == 14 && InCell(p, cell)) return static_cast<Telematic*>(p);
    }
    return nullptr;
}

// Acts only in step 1, returning true while it counts down and on the call that restores. With
// wait at 30, 29 calls just count and the 30th restores the level and moves on to step 2.
bool TeleOffTest::RestoreStep()
{
    if (step != 1) return false;
    int before = wait--;
    if (before > 1) return true;
    GlitchRestore(mLevel);
    Next(2, 10);
    return true;
}

void TeleOffTest::Step()
{
    World& w = *GlitchWorld();
    w.robot->safetyTicks = 1000;
    bool p2 = w.physicsVersion >= 2;
    switch (step)
    {
    case 0:
    {
        GlitchPrint("GLITCHTEST teleoff: broken teleport systems are off (Physics %d)\n",
                    p2 ? 2 : 1);
        Check(w.brokenTeleporters == 0, "as laid, every teleport system works (%d hubs off)",
              w.brokenTeleporters);
        Telepad* pad = nullptr;
        for (int i = 0; i < w.objects.GetCount() && !pad; i++)
        {
            Player* p = static_cast<Player*>(w.objects.Get(i));
            if (p && p->typeId == 16)
            {
                Telepad* t = static_cast<Telepad*>(p);
                // A hub cell of (0, 0) is taken to mean no hub, so such pads are passed over.
                if (t->hubCell.x != 0 || t->hubCell.y != 0) pad = t;
            }
        }
        Check(pad != nullptr, "a pad with a tube to its hub");
        // Without such a pad the scenario cannot go on: the verdict, not an endless step.
        if (!pad) Verdict();
        hubA = pad->hubCell;
        Telematic* b = nullptr;
        for (int i = 0; i < w.objects.GetCount() && !b; i++)
        {
            Player* p = static_cast<Player*>(w.objects.Get(i));
            if (p && p->typeId == 14 && !InCell(p, hubA)) b = static_cast<Telematic*>(p);
        }
        Telematic* a = Need(HubAt(hubA), "the pad's hub");
        Need(b, "a second teleporter hub");
        hubB = World::WorldToGrid(b->position);
        // The pad's cell and both hubs' lists change together, so pad and hub still agree with
        // each other and only the tube contradicts them.
        pad->hubCell = hubB;
        a->telepads.Remove(pad);
        b->telepads.Add(pad);
        int e = w.SwitchOffBrokenTeleporters();
        if (!p2)
        {
            Check(e == 0, "Physics 1 switches nothing off (%d)", e);
            Next(3, 0);
            break;
        }
        Check(e == 2 && a->broken && b->broken, "both hubs are off (%d)", e);
        Check(!pad->powered, "the pad is dark");
        // The crystals come after the switch-off, so this shows that a broken hub stays off even
        // when it is given some.
        a->AddCrystal(100);
        b->AddCrystal(100);
        Check(!a->on && !b->on, "crystals don't switch them on");
        bool glow = false;
        for (int i = 0; i < w.objects.GetCount(); i++)
        {
            Player* p = static_cast<Player*>(w.objects.Get(i));
            if (!p || p->typeId != 16) continue;
            Telepad* t = static_cast<Telepad*>(p);
            bool ours = (t->hubCell.x == hubA.x && t->hubCell.y == hubA.y) ||
                        (t->hubCell.x == hubB.x && t->hubCell.y == hubB.y);
            if (ours && t->powered) glow = true;
        }
        Check(!glow, "their pads don't glow");
        // The counter-case: the first hub that isn't broken gets the same 100 crystals and must
        // switch on. A level without such a hub skips this check.
        for (int i = 0; i < w.objects.GetCount(); i++)
        {
            Player* p = static_cast<Player*>(w.objects.Get(i));
            if (!p || p->typeId != 14 || static_cast<Telematic*>(p)->broken) continue;
            Telematic* other = static_cast<Telematic*>(p);
            other->AddCrystal(100);
            Check(other->on, "another hub switches on");
            break;
        }
        GlitchSave();
        Next(1, 30);
        break;
    }
    case 2:
    {
        Telematic* a = HubAt(hubA);
        Telematic* b = HubAt(hubB);
        // HubAt gives null if no hub is in that cell after the restore, so each pointer is tested
        // before its flag.
        Check(w.brokenTeleporters == 2 && a && a->broken && b && b->broken,
              "restored, the same hubs are off (%d)", w.brokenTeleporters);
        Next(3, 0);
        break;
    }
    case 3: Verdict();
    }
}
