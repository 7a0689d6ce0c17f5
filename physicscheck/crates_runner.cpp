// The crate test's runner: the update loop, the arena, the query helpers and watchers, the dump
// line and the closing save-and-restore. The rows themselves are in crates_scenarios_*.cpp.
#include <cmath>
#include <cstdio>

#include "game/devices/crate.h"
#include "game/devices/crate_button.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "physicscheck/crates_test.h"

namespace
{

// Bits 16-22 of a cell word: a belt's running state, a spring's setting.
constexpr uint32_t kUpperBits = 0x7fu << 16;

}  // namespace

CPU* NewCratesTest()
{
    return new CratesTest;
}

// -999 marks the belt speed as not stored yet; Arena compares with this same number.
CratesTest::CratesTest() : GlitchTest("crates", "SHORTBOSSY", true)
{
    savedBeltSpeed = -999.0f;
}

CratesTest::~CratesTest() = default;

bool CratesTest::RestoreStep()
{
    if (wait > 0)
    {
        wait -= 1;
        return true;
    }
    // The restore's own phases run while the game is being replaced.
    if (phase == 3 || phase == 4)
    {
        Restore();
        return true;
    }
    return false;
}

void CratesTest::Step()
{
    if (phase == 1 || phase == 2 || phase == 5)
    {
        Restore();
        return;
    }
    RunTable();
}

// A row of N updates takes N calls with input and watcher, then one more that checks it and sets
// up the next row. Row 1, with 24 updates, runs steps 0 to 23 and is checked on the call after
// them.
void CratesTest::RunTable()
{
    if (scenarios.empty())
    {
        GlitchPrint("GLITCHTEST crates: the crates' rules, scenario by scenario\n");
        // Taken before Arena moves the robot; the rows' cell offsets count from this cell.
        home = World::WorldToGrid(gWorld->robot->position);
        Build();
        current = -1;
        step = 0;
        NextRow();
        return;
    }
    if (current < 0)
    {
        NextRow();
        return;
    }
    Scenario& row = scenarios[current];
    if (step < row.updates)
    {
        // A negative release holds the mask through the whole row. With release 30 in a row of 80
        // updates the keys are down in steps 0 to 29 and up from step 30 on.
        int word = row.release >= 0 && step >= row.release ? 0 : row.mask;
        // Matching the single value 30 counts a death once as respawnTicks passes through it,
        // instead of once per update.
        if (gWorld->robot->respawnTicks == 30) deaths += 1;
        // SHOOT is pressed on every tenth step only, so that each press is a new shot.
        if (word & World::kActionShoot) word = step % 10 == 0 ? World::kActionShoot : 0;
        // A mask with SHOOT has been cut down to SHOOT or nothing by now, so a row can't combine
        // it with another key.
        gGlitchActions = static_cast<uint32_t>(word);
        if (watcher) watcher();
        step += 1;
        return;
    }
    gGlitchActions = 0;
    // The line is dumped when this row's check added a failure, and before NextRow, whose Arena
    // would kill the crates it prints.
    int failures = GlitchFailures();
    row.check();
    if (GlitchFailures() > failures) Dump();
    NextRow();
}

void CratesTest::NextRow()
{
    gGlitchActions = 0;
    current += 1;
    if (current >= static_cast<int>(scenarios.size()))
    {
        phase = 1;
        Restore();
        return;
    }
    Scenario& row = scenarios[current];
    GlitchPrint("GLITCHTEST   ..   %s\n", row.name);
    // A leading space marks a row that goes on from the one before: crates, blocks, watcher and
    // counters stay as they were left.
    if (row.name[0] != ' ') Arena();
    row.setup();
    step = 0;
}

void CratesTest::Add(char const* name, Action setup, int heldUpdates, int mask, Action check,
                     int release)
{
    Scenario row;
    row.name = name;
    row.setup = setup ? std::move(setup) : [] {};
    row.updates = heldUpdates;
    row.mask = mask;
    row.check = check ? std::move(check) : [] {};
    row.release = release;
    scenarios.push_back(std::move(row));
}

// Undoes what rows change, so that one can't disturb the next. mark and keySends are not reset
// here, so a row that uses them has to set them or take them over on purpose.
void CratesTest::Arena()
{
    World& world = *gWorld;
    Robot* robot = world.robot;
    for (Crate* crate : world.crates)
        if (crate) crate->Kill();
    // An object made by a row may be gone by now, so its address is looked up in the main list
    // before anything is read through it.
    for (Player* p : made)
        if (InMainList(p) && !p->IsKilled()) p->Kill();
    made.clear();

    ZarnPoint corner = world.GridToWorld(home.x - 14, home.y - 10) - world.gridOrigin;
    // Covers the same cells as the blocks set below: 29 columns by 15 rows of 40 px make 1160 by
    // 600.
    ZarnRect area(corner.x, corner.y, 1160.0f, 600.0f);
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        auto* p = static_cast<Player*>(world.objects.Get(i));
        if (!p || p == robot || p == world.goal || p->typeId == kTypeCrate) continue;
        if (area.ContainsPoint(p->position)) p->Kill();
    }
    for (int i = 0; i < world.pausedObjects.GetCount(); i++)
    {
        Player* p = world.pausedObjects.Get(i);
        if (!p || p == world.goal) continue;
        if (area.ContainsPoint(p->position)) p->Kill();
    }

    // Walls stand at columns -14 and 14 and the floor fills rows 1 and 2, so things stand in row
    // 0. Rows 3 and 4 are empty, so a pit through both floor rows needs a bottom block of its own.
    for (int dy = -10; dy <= 4; dy++)
        for (int dx = -14; dx <= 14; dx++)
            Block(dx == -14 || dx == 14 || dy == 1 || dy == 2 ? 1 : 0, dx, dy);

    robot->respawnTicks = 0;
    robot->pushedCrate = nullptr;
    robot->safetyTicks = 1000;
    robot->lockTicks = 0;
    robot->hitPoints = robot->maxHearts;
    robot->rocketTicks = 0;
    robot->rocketUpTicks = 0;
    robot->apps[Robot::kAppTracks] = true;
    PlaceRobot(-12, 0);

    deaths = 0;
    watcher = nullptr;
    // The first Arena stores the level's own belt speed; later ones put it back after a row that
    // called BeltSpeed.
    if (savedBeltSpeed == -999.0f) savedBeltSpeed = world.beltSpeed;
    world.beltSpeed = savedBeltSpeed;
    world.beltTargetSpeed = savedBeltSpeed;
    lastX = 0.0f;
    widestGap = 0.0f;
    steps = 0;
    others = 0;
    watchTicks = 0;
    seen = false;
    seen2 = false;
}

// --- Queries ---

bool CratesTest::At(int dx, int dy)
{
    ZarnPoint c = Centre(dx, dy);
    for (Crate* crate : LiveCrates())
    {
        // A crate counts as being in a cell when it rests there, within 0.01 px of the centre; one
        // that is falling or partly sunk doesn't.
        if (crate->falling || crate->sinkDepth != 0.0f) continue;
        if (std::fabs(crate->position.x - c.x) < 0.01f &&
            std::fabs(crate->position.y - c.y) < 0.01f)
            return true;
    }
    return false;
}

// A crate held by a belt counts as moving even when a wall stops it, because beltCode is tested as
// well as speed.
int CratesTest::Moving()
{
    int n = 0;
    for (Crate* crate : LiveCrates())
        if (crate->pushSpeed != 0.0f || crate->falling || crate->sinkDepth > 0.0f ||
            crate->beltCode != 0)
            n += 1;
    return n;
}

float CratesTest::OffCell(Crate* c, int dx)
{
    return c ? c->position.x - Centre(dx, 0).x : -999.0f;
}

// made keeps the object for MadeGone and MadeLives, which look at the first one, and for Arena,
// which kills it. If no object could be created, nothing is added and the caller gets null.
Player* CratesTest::Make(int type, int dx, int dy)
{
    Player* p = World::CreatePlayerByID(type);
    if (!p) return nullptr;
    p->position = Centre(dx, dy);
    gWorld->objects.Add(p);
    made.push_back(p);
    return p;
}

ZarnPoint CratesTest::Centre(int dx, int dy) const
{
    return gWorld->GridToWorld(home.x + dx, home.y + dy);
}

void CratesTest::Block(int k, int dx, int dy)
{
    gWorld->SetGrid(home.x + dx, home.y + dy, k);
    // Clears the upper bits as well, so that a block put over a running belt doesn't keep the
    // belt's state.
    if (uint32_t* word = gWorld->GetGridPtr(home.x + dx, home.y + dy)) *word &= ~kUpperBits;
}

void CratesTest::Belt(int k, int dx, int dy)
{
    gWorld->SetGrid(home.x + dx, home.y + dy, k);
    if (uint32_t* word = gWorld->GetGridPtr(home.x + dx, home.y + dy))
        *word = (*word & ~kUpperBits) | (1u << 16);
}

Crate* CratesTest::CrateAt(int dx, int dy, float ox)
{
    ZarnPoint at = Centre(dx, dy);
    at.x += ox;
    return gWorld->AddCrate(at);
}

void CratesTest::PlaceRobot(int dx, int dy)
{
    Robot* robot = gWorld->robot;
    ZarnPoint c = Centre(dx, dy);
    robot->position = ZarnPoint(c.x, c.y + gWorld->gridOrigin.y - 23.0f);
    robot->walkSpeed = 0.0f;
    robot->moveDirection = 1.0f;
    robot->facing = 1.0f;
    robot->verticalSpeed = 0.0f;
}

Player* CratesTest::Button(int dx, int dy, int key)
{
    Player* button = Make(kTypeCrateButton, dx, dy);
    if (button) button->switchId = static_cast<uint8_t>(key);
    return button;
}

int CratesTest::GridAt(int dx, int dy) const
{
    return gWorld->GetGrid(home.x + dx, home.y + dy);
}

// Speed and target are set alike, so that there is no other speed left for the belt to change to.
void CratesTest::BeltSpeed(float speed)
{
    gWorld->beltSpeed = speed;
    gWorld->beltTargetSpeed = speed;
}

std::vector<Crate*> CratesTest::LiveCrates() const
{
    std::vector<Crate*> live;
    if (!gWorld) return live;
    for (Crate* crate : gWorld->crates)
        if (crate && !crate->IsKilled()) live.push_back(crate);
    return live;
}

Crate* CratesTest::FirstLive() const
{
    std::vector<Crate*> live = LiveCrates();
    return live.empty() ? nullptr : live.front();
}

int CratesTest::LiveCount() const
{
    return static_cast<int>(LiveCrates().size());
}

float CratesTest::Offset(Crate* c) const
{
    return c ? c->position.x - Centre(0, 0).x : -999.0f;
}

bool CratesTest::InMainList(Player* p)
{
    return gWorld && p && gWorld->objects.Find(p) >= 0;
}

// Membership is tested first, so an object that has left the list isn't read. With nothing made,
// both this and MadeLives give false, so a failed Make fails the row.
bool CratesTest::MadeGone() const
{
    if (made.empty()) return false;
    Player* p = made.front();
    return !InMainList(p) || p->dying || p->IsKilled();
}

bool CratesTest::MadeLives() const
{
    if (made.empty()) return false;
    Player* p = made.front();
    return InMainList(p) && !p->dying && !p->IsKilled();
}

// --- Watchers ---

void CratesTest::WatchPush(float s)
{
    // lastX is 0 until the first sample, so the first update just records it. With s = 2, a crate
    // going from 100 to 102 adds to steps, and one going from 100 to 103 adds to others.
    watcher = [this, s] {
        Crate* c = FirstLive();
        if (!c) return;
        Robot* robot = gWorld->robot;
        if (robot->pushedCrate == c && lastX != 0.0f)
        {
            if (std::fabs(c->position.x - lastX - s) < 0.01f)
                steps += 1;
            else
                others += 1;
            ZarnRect box = robot->collisionRect;
            float gap = (c->position.x - 20.0f) - (robot->position.x + box.x + box.w);
            if (gap >= widestGap) widestGap = gap;
        }
        lastX = c->position.x;
    };
}

void CratesTest::WatchStill(int k)
{
    watcher = [this, k] {
        Crate* c = FirstLive();
        if (!c) return;
        int t = watchTicks;
        watchTicks += 1;
        // The first k samples are a grace period: with k = 2, samples 0 and 1 are recorded but a
        // move counts from sample 2 on. With k = 0 counting starts at sample 1, as sample 0 has
        // nothing to compare with.
        if (t > 0 && t >= k && std::fabs(c->position.x - lastX) > 0.001f) others += 1;
        lastX = c->position.x;
    };
}

void CratesTest::WatchKey(int key)
{
    watcher = [this, key] {
        if (gWorld->firedThisTick.count(key) != 0) keySends += 1;
    };
}

// --- The dump line ---

void CratesTest::Dump()
{
    // Positions are printed in cells from home, so they read like the rows' offsets: 60 px to the
    // right is 1.500 for a crate.
    ZarnPoint origin = Centre(0, 0);
    std::printf("GLITCHTEST   ..     ");
    for (Crate* c : LiveCrates())
    {
        float x = (c->position.x - origin.x) / 40.0f;
        float y = (c->position.y - origin.y) / 40.0f;
        std::printf(" crate(%.3f,%.3f push %g fall %d sunk %g belt %d)", static_cast<double>(x),
                    static_cast<double>(y), static_cast<double>(c->pushSpeed), c->falling ? 1 : 0,
                    static_cast<double>(c->sinkDepth), c->beltCode);
    }
    Robot* robot = gWorld->robot;
    float x = (robot->position.x - origin.x) / 40.0f;
    float y = (robot->position.y - origin.y) / 40.0f;
    std::printf(" robot(%.2f,%.2f kill %d)\n", static_cast<double>(x), static_cast<double>(y),
                robot->respawnTicks);
    std::fflush(stdout);
}

// --- The closing scenario: a save and restore in the middle of a push and of a fall ---

namespace
{

// The robot pushes a crate to the right, and the fall values of the live crates add up to 1.
bool PushAndFallUnderWay()
{
    Robot* robot = gWorld ? gWorld->robot : nullptr;
    if (!robot) return false;
    int falls = 0;
    for (Crate* crate : gWorld->crates)
        if (crate && !crate->IsKilled() && crate->falling) falls += 1;
    return robot->pushedCrate && robot->pushedCrate->pushSpeed > 0.0f && falls == 1;
}

}  // namespace

// Builds the scene, pushes for 14 updates and saves, restores, then lets everything settle for 60
// updates. The callers ignore the result; phase alone decides what runs next.
bool CratesTest::Restore()
{
    switch (phase)
    {
    case 1:
    {
        GlitchPrint("GLITCHTEST   ..   a save and restore in the middle of a push and of a fall\n");
        Arena();
        PlaceRobot(-1, 0);
        CrateAt(0, 0);
        // Five rows up with nothing under it, so that it is still falling when the save comes.
        CrateAt(4, -5);
        Button(0, 0, 7);
        keySends = 0;
        step = 0;
        phase = 2;
        return true;
    }
    case 2:
    {
        gGlitchActions = World::kActionRight;
        if (gWorld->firedThisTick.count(7) != 0) keySends += 1;
        int was = step;
        step += 1;
        if (was != 13) return true;
        gGlitchActions = 0;
        Check(PushAndFallUnderWay(), "saved with a push and a fall under way");
        GlitchSave();
        phase = 3;
        wait = 30;
        return true;
    }
    case 3:
    {
        // Right is held again before the restore, so that the push goes on in the restored game
        // until phase 4 has checked it.
        gGlitchActions = World::kActionRight;
        GlitchRestore("SHORTBOSSY");
        phase = 4;
        wait = 10;
        return true;
    }
    case 4:
    {
        if (!gWorld || !gWorld->robot) return true;
        Check(PushAndFallUnderWay(), "restored: the robot still pushes, the other still falls");
        gGlitchActions = 0;
        phase = 5;
        step = 0;
        return true;
    }
    case 5:
    {
        if (gWorld->firedThisTick.count(7) != 0) keySends += 1;
        int was = step;
        step += 1;
        if (was != 59) return true;
        // keySends belongs to the test and not to the game, so it counts across the restore; a
        // second send would mean that the restored button took the crate on it for a new press.
        Check(keySends == 1, "the button sent its key once, before the save (%d)", keySends);
        Crate* p = nullptr;
        // The pushed crate is told from the fallen one by its place: it is left of column 3, while
        // the other comes down in column 4.
        float limit = Centre(3, 0).x;
        for (Crate* crate : LiveCrates())
            if (crate->position.x < limit) p = crate;
        bool ok = p && p->position.x - Centre(0, 0).x > 10.0f && At(4, 0) && LiveCount() == 2 &&
                  !gWorld->robot->pushedCrate && Moving() == 0;
        Check(ok,
              "both stand: the pushed one where the robot let go (%.2f), the other where it fell",
              static_cast<double>(OffCell(p, 0)));
        if (GlitchFailures() != 0) Dump();
        Verdict();
    }
    default: return false;
    }
}
