// The map's memory of cells far from the robot ("map") and activity keys at work ("keys"),
// both with a save and a restore in the middle.
#include <cmath>

#include "game/items/pickup.h"
#include "game/robot/robot.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "physicscheck/glitch_tests.h"

namespace
{

// Gives -1 when the map has no byte for the cell, a value that none of the checks accept, so a bad
// cell fails a check instead of being read through null.
int MapByte(World& w, IPoint cell)
{
    uint8_t* p = w.GetMapPtr(cell.x, cell.y);
    return p ? *p : -1;
}

// One byte carries two things, so callers mask it: the low seven bits are the marker of an item,
// and 0x80 says that a tube passes. A cell outside the grid, or a marker array too short for it,
// gives -1.
int MarkerByte(World& w, IPoint cell)
{
    if (!w.IsInsideGrid(cell.x, cell.y)) return -1;
    size_t i = w.CellIndex(cell.x, cell.y);
    return i < w.markers.size() ? w.markers[i] : -1;
}

void SetTube(World& w, IPoint cell, int value)
{
    if (!w.IsInsideGrid(cell.x, cell.y)) return;
    size_t n = static_cast<size_t>(w.gridWidth) * static_cast<size_t>(w.gridHeight);
    // The tube layer may not exist yet or may have another size. It is then refilled with zeros
    // for the whole grid, which drops whatever it held, before the one cell is written.
    if (w.tubes.size() != n) w.tubes.assign(n, 0);
    w.tubes[w.CellIndex(cell.x, cell.y)] = static_cast<int8_t>(value);
}

// Stands the robot in cell (x, y) as PlaceRobotNear does.
void StandRobot(World& w, int x, int y)
{
    ZarnPoint c = w.GridToWorld(x, y);
    w.robot->position = ZarnPoint(c.x, c.y + w.gridOrigin.y - 23.0f);
    w.robot->verticalSpeed = 0.0f;
}

// The restore step both tests share: 30 updates after the save, the game is restored.
bool CountDownAndRestore(int& wait, char const* level)
{
    // The test is on the value before the decrement. With wait at 30, the calls see 30, 29 and so
    // on down to 2 and return false; the 30th sees 1 and restores. A wait of 0 or less restores at
    // once.
    int before = wait--;
    if (before > 1) return false;
    GlitchRestore(level);
    return true;
}

}  // namespace

// --- map ---

bool MapTest::PutRobotNear(IPoint target)
{
    // Searches squares of growing half width, so a near cell wins over a far one; within a square
    // the leftmost column and then the highest row come first. When nothing qualifies the robot
    // stays where it was.
    World* w = GlitchWorld();
    if (!w || !w->robot) return false;
    for (int i = 0; i <= 8; i++)
        for (int dx = -i; dx <= i; dx++)
            for (int dy = -i; dy <= i; dy++)
            {
                int x = target.x + dx;
                int y = target.y + dy;
                // Rows grow downward: the robot needs its own cell and the one above it empty, and
                // something blocking below to stand on.
                if (w->GetGrid(x, y) == 0 && w->GetGrid(x, y - 1) == 0 &&
                    w->IsBlocked(x, y + 1, true))
                {
                    StandRobot(*w, x, y);
                    return true;
                }
            }
    return false;
}

bool MapTest::RestoreStep()
{
    // Step 4 is the wait between the save and the restore. It is handled here, which is why the
    // switch in Step has no case 4.
    if (step != 4) return false;
    if (CountDownAndRestore(wait, mLevel)) Next(5, 10);
    return true;
}

void MapTest::Duties()
{
    // Renewed on each call, so the protection can't run out while the robot is being moved about
    // the level.
    GlitchRobot()->safetyTicks = 1000;
}

void MapTest::Step()
{
    World& w = *GlitchWorld();
    int p = w.physicsVersion;
    switch (step)
    {
    case 0:
    {
        GlitchPrint("GLITCHTEST map: changes far from the robot, on the map\n");
        IPoint c = World::WorldToGrid(w.robot->position);
        // The wall goes 30 columns to the right unless that reaches the last two columns. On a
        // grid 100 wide, a robot in column 67 gets it in column 97, but one in column 68 gets it
        // on the left, in column 38.
        wall = c.x + 30 >= w.gridWidth - 2 ? IPoint(c.x - 30, c.y) : IPoint(c.x + 30, c.y);
        if (!w.IsInsideGrid(wall.x, wall.y - 2))
        {
            Check(false, "room for a wall 30 columns from the robot");
            Verdict();
        }
        w.SetGrid(wall.x, wall.y, 1);
        // The key hangs in the cell directly above the wall. The cell is emptied first, so what
        // the map remembers there is the pickup and not a block.
        key = IPoint(wall.x, c.y - 1);
        w.SetGrid(key.x, key.y, 0);
        // The cast is unchecked and relies on type 4 being the pickup type. Kind 8 is the one
        // whose marker the later steps expect to read as 10.
        Pickup* pickup = static_cast<Pickup*>(World::CreatePlayerByID(4));
        pickup->kind = 8;
        pickup->position = w.GridToWorld(key.x, key.y);
        w.objects.Add(pickup);
        if (p >= 2)
        {
            SetTube(w, wall, 3);
            SetTube(w, key, 3);
        }
        // Standing close by puts both cells within the robot's view, so the next step can check
        // what was recorded before anything is changed.
        PutRobotNear(IPoint(wall.x, c.y - 2));
        Next(1, 5);
        break;
    }
    case 1:
    {
        Check(MapByte(w, wall) == 1, "the robot saw the wall (%d)", MapByte(w, wall));
        if (p >= 2)
        {
            Check((MarkerByte(w, key) & 0x7f) == 10, "and the green key");
            Check((MarkerByte(w, wall) & 0x80) != 0 && (MarkerByte(w, key) & 0x80) != 0,
                  "and the tubes, through the wall and in the air");
        }
        int x = World::WorldToGrid(w.robot->position).x;
        // The robot is beside the wall now and leaves on the side where it already stands, with an
        // equal column counting as the right. It must end up outside the map window, which the
        // next step checks first.
        if (wall.x <= x)
            PutRobotNear(IPoint(wall.x + 30, wall.y));
        else
            PutRobotNear(IPoint(wall.x - 30, wall.y));
        Next(2, 5);
        break;
    }
    case 2:
        Check(!w.InMapWindow(wall.x, wall.y), "the robot is far from them");
        // Both changes are made while the robot is away. Made in view, they would be recorded at
        // once and there would be no old memory left to test.
        w.SetGrid(wall.x, wall.y, 0);
        for (int i = 0; i < w.objects.GetCount(); i++)
        {
            // Removes the pickup by type and cell instead of keeping a pointer to it from step 0.
            Player* o = static_cast<Player*>(w.objects.Get(i));
            if (o && o->typeId == 4 && InCell(o, key)) o->Kill();
        }
        Next(3, 5);
        break;
    case 3:
    {
        int m = MapByte(w, wall);
        // Physics 1 ends here: its map follows the grid even out of sight, so the removed wall
        // already reads 99, the value for an empty cell. Saving and restoring is tested under
        // physics 2 only.
        if (p < 2)
        {
            Check(m == 99,
                  "the map shows the wall gone at once, unseen (%d): the robot sees "
                  "everything",
                  m);
            Verdict();
        }
        Check(m == 1, "the map still shows the wall (%d)", m);
        // The whole byte is kept, tube bit included, so that the comparison after the restore
        // covers both parts. Marker 10 with the tube bit set is 0x80 + 10 = 138.
        markerByte = MarkerByte(w, key);
        Check((markerByte & 0x7f) == 10, "and the key (%d)", markerByte);
        mapByte = m;
        GlitchSave();
        Next(4, 30);
        break;
    }
    case 5:
        // The expected bytes are held in the test object, not in the world, so they outlast the
        // restore and can be compared with the reloaded map.
        Check(MapByte(w, wall) == mapByte && MarkerByte(w, key) == markerByte,
              "a save and a restore keep the map's memory");
        PutRobotNear(IPoint(wall.x, wall.y - 2));
        Next(6, 5);
        break;
    case 6:
        // Seeing the place again must replace the stale memory of the wall and the key, while the
        // tube bits stay, since the tubes were never removed.
        Check(MapByte(w, wall) == 99, "back there, the map shows the wall gone");
        Check((MarkerByte(w, key) & 0x7f) == 0, "and the key gone");
        Check((MarkerByte(w, wall) & 0x80) != 0 && (MarkerByte(w, key) & 0x80) != 0,
              "the tubes still show, where the wall was and in the air");
        Verdict();
    }
}

// --- The keyed tests' shared parts ---

void KeyedTest::Put(IPoint cell, int code, int key)
{
    // Cells outside the grid are skipped without a message. The key is stored in one byte, so it
    // must be 0 to 255, and 0 means no key: a cell is stripped of its key by putting 0.
    World* w = GlitchWorld();
    if (!w || !w->IsInsideGrid(cell.x, cell.y)) return;
    w->SetGrid(cell.x, cell.y, code);
    size_t n = static_cast<size_t>(w->gridWidth) * static_cast<size_t>(w->gridHeight);
    if (w->switchIds.size() != n) w->switchIds.assign(n, 0);
    w->switchIds[w->CellIndex(cell.x, cell.y)] = static_cast<uint8_t>(key);
}

// Both lists are searched because an object may have been moved to the paused one. Steps look
// objects up again by key after a restore instead of holding on to pointers from before it.
Player* KeyedTest::Keyed(int type, int key)
{
    World* w = GlitchWorld();
    if (!w) return nullptr;
    for (int i = 0; i < w->objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(w->objects.Get(i));
        if (p && p->typeId == type && p->switchId == key) return p;
    }
    for (int i = 0; i < w->pausedObjects.GetCount(); i++)
    {
        Player* p = w->pausedObjects.Get(i);
        if (p && p->typeId == type && p->switchId == key) return p;
    }
    return nullptr;
}

float KeyedTest::Want(int key)
{
    World* w = GlitchWorld();
    if (!w) return 0.0f;
    World::KeyedBelts* belts = w->BeltsFor(key, false);
    // A key without belts reads as 0, which can't be mistaken for the 0.5 or -0.5 the steps
    // expect.
    return belts ? belts->targetSpeed : 0.0f;
}

void KeyedTest::Restore(int resume)
{
    GlitchSave();
    resumeStep = resume;
    // 1000 lies outside the steps' own numbers, so RestoreStep can recognise the wait. Restore(1)
    // called in step 0 goes to 1000, restores on the 30th count and enters step 1 with a wait of
    // 10.
    Next(1000, 30);
}

bool KeyedTest::RestoreStep()
{
    if (step != 1000) return false;
    if (CountDownAndRestore(wait, mLevel)) Next(resumeStep, 10);
    return true;
}

void KeyedTest::Duties()
{
    World& w = *GlitchWorld();
    w.robot->safetyTicks = 1000;
    // Putting the robot back and clearing its fall speed each time keeps it at cells with no floor
    // under them. Nothing here ends a hold; a new one replaces it.
    if (holding)
    {
        w.robot->position = holdPoint;
        w.robot->verticalSpeed = 0.0f;
    }
}

void KeyedTest::ChooseOrigin()
{
    IPoint c = World::WorldToGrid(GlitchRobot()->position);
    // The layout reaches from one column left of the origin to 17 right of it, and from one row
    // above to 3 below. Column 20 gives origin 12; below column 10 the origin is 1, so the
    // leftmost cell is column 0. Row 11 gives origin 1, with the top row at 0; higher up, the
    // layout goes below the robot instead.
    origin.x = c.x >= 10 ? c.x - 8 : 1;
    origin.y = c.y >= 11 ? c.y - 10 : c.y + 6;
}

void KeyedTest::Hold(IPoint cell)
{
    holdPoint = GlitchWorld()->GridToWorld(cell.x, cell.y);
    holding = true;
}

// --- keys ---

void KeysTest::Step()
{
    World& w = *GlitchWorld();
    Robot& robot = *w.robot;
    auto code = [&w](IPoint c) { return w.GetGrid(c.x, c.y); };
    auto keyAt = [&w](IPoint c) -> int {
        if (!w.IsInsideGrid(c.x, c.y)) return -1;
        size_t i = w.CellIndex(c.x, c.y);
        return i < w.switchIds.size() ? w.switchIds[i] : -1;
    };
    switch (step)
    {
    case 0:
    {
        ChooseOrigin();
        GlitchPrint("GLITCHTEST keys: activity keys at work\n");
        // Clears the whole area, keys included, so that blocks of the level itself can't affect
        // the results.
        for (int x = -1; x <= 17; x++)
            for (int y = -1; y <= 3; y++) Put(O(x, y), 0, 0);
        Put(O(0, 0), 37, 1);
        Put(O(1, 0), 32, 1);
        Put(O(3, 0), 14, 2);
        Put(O(3, 1), 15, 2);
        Put(O(4, 0), 14, 2);
        Put(O(4, 1), 15, 2);
        Put(O(6, 0), 49, 2);
        // The two halves of this blue door carry different keys, 3 and 4, and the two blocks of
        // code 37 further right carry one each. Which of those opens later shows which half's key
        // was activated.
        Put(O(8, 0), 16, 3);
        Put(O(8, 1), 19, 4);
        Put(O(10, 0), 37, 3);
        Put(O(11, 0), 37, 4);
        Put(O(13, 2), 59, 5);
        w.BeltsFor(5, true);
        Put(O(14, 2), 59, 6);
        w.BeltsFor(6, true);
        // A fixed cell of this level, right beside the unkeyed door at column 27. It tests that a
        // boss without a key leaves a keyed neighbour alone.
        Put(IPoint(26, 12), 37, 9);
        World::Entity song;
        song.key = 1;
        song.value = 3;
        w.entities.push_back(song);
        Need(FindPlayer(17), "a drip boss (type 17)")->switchId = 1;
        struct Keyed
        {
            int type;
            IPoint cell;
            int key;
        } const objects[] = {{23, O(2, 2), 5}, {23, O(14, 2), 5}, {11, O(16, 2), 6}};
        for (Keyed const& k : objects)
        {
            Player* p = World::CreatePlayerByID(k.type);
            p->position = w.GridToWorld(k.cell.x, k.cell.y);
            p->switchId = static_cast<uint8_t>(k.key);
            w.objects.Add(p);
        }
        // Everything is saved and restored before any key is used, so the rest of the test runs on
        // keys that came out of the save.
        Restore(1);
        break;
    }
    case 1:
    {
        Check(keyAt(O(0, 0)) == 1 && keyAt(IPoint(26, 12)) == 9, "the cells' keys came back");
        Check(Keyed(17, 1) && Keyed(23, 5) && Keyed(11, 6), "the objects' keys came back");
        Check(w.entities.size() == 1 && w.entities[0].value == 3, "the music came back");
        bool unkeyed = true;
        // Step 0 placed four keyed blocks of code 37. None may be in this list, or an unkeyed
        // boss's search for the nearest door could open one.
        for (int i = 0; i < w.bossBlocks.GetCount(); i++)
        {
            IPoint* cell = w.bossBlocks.Get(i);
            if (cell && keyAt(*cell) > 0) unkeyed = false;
        }
        Check(unkeyed, "keyed boss doors aren't among those the nearest search looks at");
        Player* boss = Need(Keyed(17, 1), "the keyed drip boss");
        PlaceRobotNear(boss);
        // With one hit point left, a single hit finishes the boss, however many it started with.
        boss->hitPoints = 1;
        boss->Ouch(0);
        Next(2, 60);
        break;
    }
    case 2:
    {
        // Activation is delayed, so 60 updates after the hit the key must be queued but not yet
        // spent. The queue then has to survive a save taken in the middle of its countdown.
        Check(w.keysDue.size() == 1 && w.keysDue[0].key == 1, "the drip boss died: its key is due");
        Player* blue = Need(FindPlayer(10), "a blue boss (type 10)");
        PlaceRobotNear(blue);
        blue->hitPoints = 1;
        blue->Ouch(0);
        Next(3, 5);
        break;
    }
    case 3: Restore(4); break;
    case 4:
        Check(w.keysDue.size() == 1, "restored, the key is still due (%d updates)",
              w.keysDue.empty() ? -1 : w.keysDue[0].countdown);
        Next(5, 150);
        break;
    case 5:
    {
        Check(code(O(0, 0)) == 0 && code(O(1, 0)) == 0,
              "key 1 came: its boss door and haxxor door are gone");
        // The change of song may still be under way, so a pending change to track 3 counts as
        // well.
        Check(w.musicTrack == 3 || (w.musicChangePending && w.pendingTrack == 3), "song 3 plays");
        Check(w.respawnTrack == 3, "and a respawn plays it");
        Check(code(IPoint(30, 45)) == 37, "the keyed drip boss left its unkeyed door (30,45) shut");
        Check(code(IPoint(27, 12)) == 0, "the unkeyed blue boss opened its own door (27,11..13)");
        Check(code(IPoint(26, 12)) == 37, "and passed the keyed block beside it by");
        Check(code(O(10, 0)) == 37 && code(O(3, 0)) == 14, "the other keys' doors are shut");
        robot.apps[Robot::kAppRedKeycard] = true;
        // The push goes to the lower half of one door, yet both pairs and the virus door must
        // vanish, because they all share key 2.
        w.PushWall(w.GridToWorld(O(3, 1).x, O(3, 1).y));
        Check(code(O(3, 0)) == 0 && code(O(3, 1)) == 0 && code(O(4, 0)) == 0 && code(O(4, 1)) == 0,
              "walking into one red door opened both");
        Check(code(O(6, 0)) == 0, "and the virus door on the key");
        robot.apps[Robot::kAppBlueKeycard] = true;
        // Pushing the lower half removes both halves as one door, but activates only the key of
        // the half that was pushed: 4, not 3.
        w.PushWall(w.GridToWorld(O(8, 1).x, O(8, 1).y));
        Check(code(O(8, 0)) == 0 && code(O(8, 1)) == 0,
              "opening the blue bottom half opened the green top half too");
        Check(code(O(11, 0)) == 0, "the bottom half's key (4) activated");
        Check(code(O(10, 0)) == 37, "the top half's (3) didn't");
        Next(6, 0);
        break;
    }
    case 6:
        Hold(O(2, 2));
        Next(7, 5);
        break;
    case 7:
    {
        World::KeyedBelts* belts = w.BeltsFor(5, false);
        float keyed = belts ? belts->targetSpeed : 0.0f;
        // The unkeyed belts' speed is checked too, since a lever that ignored its key would turn
        // those round instead.
        Check(belts && keyed == -0.5f && w.beltTargetSpeed == 0.5f,
              "the first lever turned the keyed belts round (%.2f), not the unkeyed ones (%.2f)",
              keyed, w.beltTargetSpeed);
        Hold(O(14, 2));
        Next(8, 5);
        break;
    }
    case 8:
        // This lever has the same key 5, so the second flip undoes the first: -0.5 becomes 0.5
        // again.
        Check(Want(5) == 0.5f, "the second lever turned them back (%.2f)", Want(5));
        robot.apps[Robot::kAppHaxxor] = true;
        Hold(O(16, 1));
        Next(9, 80);
        break;
    case 9:
        Check(Want(6) == -0.5f, "the terminal activated its key (%.2f)", Want(6));
        // Takes the robot off the terminal for 10 updates, so that its return counts as a fresh
        // touch.
        Hold(O(7, 2));
        Next(10, 10);
        break;
    case 10:
        Hold(O(16, 1));
        Next(11, 80);
        break;
    case 11:
        // A second activation would have flipped the belts back to 0.5, so an unchanged -0.5
        // proves there was none.
        Check(Want(6) == -0.5f, "touched again, it activated nothing more (%.2f)", Want(6));
        Verdict();
    }
}
