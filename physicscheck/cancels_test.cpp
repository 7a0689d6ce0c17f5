// The cancel test: the table of pickups dropped onto the robot, their checks, and the save and
// restore that ends it.
#include "physicscheck/cancels_test.h"

#include <cstdio>

#include "game/items/pickup.h"
#include "game/robot/robot.h"
#include "game/world/world.h"

namespace
{

// Dereferences the world and its robot unchecked, so callers have to know that both exist; Restore
// tests them before its first use.
Robot& Bot()
{
    return *gWorld->robot;
}

}  // namespace

CPU* NewCancelsTest()
{
    return new CancelsTest;
}

CancelsTest::CancelsTest() : GlitchTest("cancels", "SHORTBOSSY", true) {}

CancelsTest::~CancelsTest() = default;

// Returning true keeps Step from running in this update. Step leaves wait at 3, so three calls
// count it down to 0 and the fourth lets Step in to check the row.
bool CancelsTest::RestoreStep()
{
    if (wait > 0)
    {
        wait -= 1;
        return true;
    }
    // The whole save and restore runs while the game is being replaced.
    if (phase != 0)
    {
        Restore();
        return true;
    }
    return false;
}

// One call checks the row dropped last time and starts the next. The empty table marks the first
// call, and current is set to -1 there so that the shared increment lands on row 0. After the last
// row phase becomes 1 and RestoreStep takes over for good.
void CancelsTest::Step()
{
    gGlitchActions = 0;
    Robot& robot = Bot();
    robot.safetyTicks = 1000;
    if (table.empty())
    {
        GlitchPrint("GLITCHTEST cancels: each app picked up and cancelled\n");
        // Later checks count from this state: the heart rows, for one, expect 2 hearts and then 1
        // again.
        Check(
            robot.maxHearts == 1 && !robot.apps[Robot::kAppTracks] && !robot.apps[Robot::kAppJump],
            "the robot starts with one heart and no apps");
        Build();
        current = -1;
    }
    else if (current >= 0)
    {
        table[current].check();
    }
    current += 1;
    if (current >= static_cast<int>(table.size()))
    {
        phase = 1;
        return;
    }
    Entry& next = table[current];
    GlitchPrint("GLITCHTEST   ..   %s (pickup %d)\n", next.name, next.kind);
    auto* pickup = new Pickup;
    pickup->SetKind(next.kind);
    pickup->position = robot.position;
    gWorld->objects.Add(pickup);
    wait = 3;
}

// A row without a check gets a function that does nothing, because Step calls check untested and
// an empty std::function would throw.
void CancelsTest::Add(char const* name, int kind, Judge check)
{
    table.push_back(Entry{name, kind, check ? std::move(check) : [] {}});
}

// has is called when a row is checked, not here. The lambdas copy what they need, as they run long
// after this returns; name is copied as a bare pointer, so it must point to text that lasts, such
// as a literal.
void CancelsTest::Pair(char const* name, int kind, int cancelKind, std::function<bool()> has)
{
    Add(name, kind, [name, kind, has] {
        Check(has() && Listed(kind),
              "%s: picked up, the robot has it and the pause screen lists it", name);
    });
    Add(name, cancelKind, [name, kind, has] {
        Check(!has() && !Listed(kind), "%s: cancelled, the app is gone, from the pause screen too",
              name);
    });
}

// The three keycard flags must follow one another in apps: index 2 reads the flag two after the
// red one.
void CancelsTest::Key(char const* name, int kind, int cancelKind, int index)
{
    int app = Robot::kAppRedKeycard + index;
    Add(name, kind, [name, app] { Check(Bot().apps[app], "%s: picked up", name); });
    Add(name, cancelKind, [name, app] { Check(!Bot().apps[app], "%s: cancelled", name); });
}

// Having collected the powerup isn't enough: KeepsPowerup must also say that the robot still has
// it. An id that was not collected gives false.
bool CancelsTest::Listed(int kind)
{
    Robot& robot = Bot();
    int id = Pickup::PowerupID(kind);
    for (int collected : robot.collectedPowerups)
        if (collected == id) return robot.KeepsPowerup(id);
    return false;
}

// The rows share one robot and nothing is reset between them, so their order matters: a check sees
// the sum of the pickups before it.
void CancelsTest::Build()
{
    auto app = [](int index) { return [index] { return Bot().apps[index]; }; };
    Add("a cancel for an app the robot hasn't got", 28,
        [] { Check(!Bot().apps[Robot::kAppHaxxor] && Bot().maxHearts == 1, "nothing changes"); });
    Pair("tracks", 21, 22, app(Robot::kAppTracks));
    Pair("jump", 0, 23, app(Robot::kAppJump));
    Pair("double jump", 1, 24, app(Robot::kAppDoubleJump));
    Pair("zoom", 3, 25, app(Robot::kAppRocket));
    Pair("annihilate", 5, 26, app(Robot::kAppFastFire));
    Pair("explozor", 10, 27, app(Robot::kAppExplozor));
    Pair("haxxor", 11, 28, app(Robot::kAppHaxxor));
    Pair("velcro", 19, 29, app(Robot::kAppVelcro));
    Key("red keycard", 7, 31, 0);
    Key("green keycard", 8, 32, 1);
    Key("blue keycard", 9, 33, 2);
    Add("a heart", 14, [] {
        Robot& r = Bot();
        Check(r.hitPoints == 2 && r.maxHearts == 2, "two hearts (%d of %d)", r.hitPoints,
              r.maxHearts);
    });
    Add("a heart cancelled", 30, [] {
        Robot& r = Bot();
        Check(r.hitPoints == 1 && r.maxHearts == 1, "one heart, the HP cut to it (%d of %d)",
              r.hitPoints, r.maxHearts);
    });
    Add("a heart cancelled at one heart", 30, [] {
        Robot& r = Bot();
        Check(r.hitPoints == 1 && r.maxHearts == 1, "never below one heart (%d of %d)", r.hitPoints,
              r.maxHearts);
    });
    Add("a gold keycard", 18, nullptr);
    Add("a second gold keycard", 18,
        [] { Check(Bot().goldKeys == 2, "two gold keys (%d)", Bot().goldKeys); });
    Add("a gold keycard cancelled", 34,
        [] { Check(Bot().goldKeys == 1, "one gold key less (%d)", Bot().goldKeys); });
    Add("the defense app, for gun control", 2, nullptr);
    Add("gun control", 20, nullptr);
    // Two pickups bring level 2. The two cancels below take it to 1 and then 0, and the entry
    // leaves the pause screen at 0, not at the first cancel.
    Add("gun control again", 20,
        [] { Check(Bot().lazorPower == 2, "lazor level 2 (%d)", Bot().lazorPower); });
    Add("gun control cancelled", 35, [] {
        Check(Bot().lazorPower == 1 && Listed(20), "lazor level 1, still listed (%d)",
              Bot().lazorPower);
    });
    Add("gun control cancelled again", 35, [] {
        Check(Bot().lazorPower == 0 && !Listed(20), "lazor level 0, not listed (%d)",
              Bot().lazorPower);
    });
    // Tracks was cancelled earlier, so it is picked up again. With jump taken and cancelled, the
    // save holds one kept app and one cancelled one.
    Add("for the save: the tracks app", 21, nullptr);
    Add("for the save: the jump app", 0, nullptr);
    Add("for the save: the jump app cancelled", 23, [] {
        Check(Bot().apps[Robot::kAppTracks] && !Bot().apps[Robot::kAppJump], "tracks, no jump");
    });
}

void CancelsTest::Restore()
{
    switch (phase)
    {
    case 1:
        GlitchPrint("GLITCHTEST   ..   a save and restore\n");
        GlitchSave();
        wait = 30;
        phase = 2;
        return;
    case 2:
        GlitchRestore("SHORTBOSSY");
        wait = 10;
        phase = 3;
        return;
    case 3:
    {
        // The world may not be there yet after the restore; phase stays 3, so the next call tries
        // again.
        if (!gWorld || !gWorld->robot) return;
        Robot& r = Bot();
        // These values are the sum of the whole table: one gold key, for example, is two picked up
        // less one cancelled.
        Check(r.apps[Robot::kAppTracks] && !r.apps[Robot::kAppJump] && r.lazorPower == 0 &&
                  r.goldKeys == 1 && r.maxHearts == 1,
              "restored: tracks, no jump, no lazor level, one gold key, one heart");
        Check(Listed(21) && !Listed(0) && Listed(2),
              "restored: the pause screen lists the tracks and defense apps, not the jump app");
        Verdict();
    }
    default: return;
    }
}
