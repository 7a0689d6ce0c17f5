// Level scripts at work ("scripts"): scripts bound to keys survive a save and restore as
// written, run after the objects when their key fires, place and erase blocks, paint, objects
// and keys, move the robot, queue and merge activations, and ignore cells off the grid.
#include <cmath>
#include <memory>

#include "game/items/pickup.h"
#include "game/robot/robot.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "levels/script.h"
#include "levels/script_world.h"
#include "physicscheck/glitch_tests.h"

namespace
{

// Walks through numbered steps spread over several world updates, because a key's script waits for
// the objects to update and a countdown needs updates to pass. The first step lays blocks, scripts
// and a keyed radio and sends them through a save and restore. Later steps fire keys or run source
// text directly, then compare grid words, objects and the queue of due keys with the expected
// result, building on cells that earlier steps left. In the last steps an activation flips the
// sign of the belt's target, so comparing it with firstTarget shows whether a key took effect
// once.
int PaintValue(World& w, IPoint c)
{
    uint32_t* word = w.GetGridPtr(c.x, c.y);
    // Bits 7 to 15 hold the paint value, 0 to 511, so -1 for a missing cell cannot be mistaken for
    // one.
    return word ? static_cast<int>((*word >> 7) & 0x1ff) : -1;
}

// Bits 23 to 31 are a separate field, and any non-zero value there means painted. A cell whose
// paint value is 0 can therefore still count as painted.
bool Painted(World& w, IPoint c)
{
    uint32_t* word = w.GetGridPtr(c.x, c.y);
    return word && (*word >> 23) != 0;
}

// A style takes up 47 consecutive paint values, so the remainder is the tile: paint_tile(3, 17) is
// expected to store 2 * 47 + 17 = 111, and 111 % 47 gives 17 back. A missing cell stays -1.
int TileIndex(World& w, IPoint c)
{
    return PaintValue(w, c) % 47;
}

int KeyAt(World& w, IPoint c)
{
    if (!w.IsInsideGrid(c.x, c.y)) return 0;
    size_t i = w.CellIndex(c.x, c.y);
    // The size test lets switchIds be shorter than the grid: a cell past its end reads as key 0.
    return i < w.switchIds.size() ? w.switchIds[i] : 0;
}

// Counts in the live list only, whereas In also searches the paused objects. Killed objects can
// still be listed, so they are skipped.
int LiveCount(World& w, int type, IPoint cell)
{
    int n = 0;
    for (int i = 0; i < w.objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(w.objects.Get(i));
        if (p && !p->IsKilled() && p->typeId == type && InCell(p, cell)) n++;
    }
    return n;
}

}  // namespace

std::string ScriptsTest::At(IPoint cell)
{
    return "@(" + std::to_string(cell.x) + "," + std::to_string(cell.y) + ")";
}

std::string ScriptsTest::Rect2(IPoint a, IPoint b)
{
    return At(a) + ".." + At(b);
}

// Binds a script to a key by appending an entity to the world, without running it. The entity
// keeps both the source text and the compiled program, even when compiling failed.
void ScriptsTest::Script(int key, std::string const& source)
{
    World::Entity e;
    e.key = static_cast<uint8_t>(key);
    e.value = 0;
    e.source = source;
    e.program = std::make_shared<Script::Program>(Script::Compile(source));
    GlitchWorld()->entities.push_back(e);
}

// Runs source at once, bypassing keys and the queue, and then promotes object blocks. Checks that
// need to see those blocks before promotion call RunScript themselves.
void ScriptsTest::Run(std::string const& source)
{
    World& w = *GlitchWorld();
    Script::Program program = Script::Compile(source);
    Check(program.ok, "compiles: %s", source.c_str());
    RunScript(w, program);
    PromoteScriptBlocks(w);
}

// Returns the first living object of the type in the cell, trying the live list before the paused
// one, so an object that has been paused is still found. Null means no match or no world.
Player* ScriptsTest::In(int type, IPoint cell)
{
    World* w = GlitchWorld();
    if (!w) return nullptr;
    for (int i = 0; i < w->objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(w->objects.Get(i));
        if (p && !p->IsKilled() && p->typeId == type && InCell(p, cell)) return p;
    }
    for (int i = 0; i < w->pausedObjects.GetCount(); i++)
    {
        Player* p = w->pausedObjects.Get(i);
        if (p && !p->IsKilled() && p->typeId == type && InCell(p, cell)) return p;
    }
    return nullptr;
}

// Needs a world with a robot, since both are dereferenced before the step is looked at.
void ScriptsTest::Step()
{
    World& w = *GlitchWorld();
    Robot& robot = *w.robot;
    switch (step)
    {
    case 0:
    {
        ChooseOrigin();
        GlitchPrint("GLITCHTEST scripts: scripts at work\n");
        // Clears one cell more on each side than the columns 0 to 17 and rows 0 to 2 that the
        // scenario uses.
        for (int k = -1; k <= 18; k++)
            for (int row = -1; row <= 3; row++)
            {
                IPoint c = O(k, row);
                w.SetGrid(c.x, c.y, 0);
                // Both paint fields are cleared as well, so paint from the level cannot pass for
                // the script's.
                if (uint32_t* word = w.GetGridPtr(c.x, c.y))
                    *word &= ~((0x1ffu << 7) | (0x1ffu << 23));
            }
        IPoint door = O(14, 0);
        w.SetGrid(door.x, door.y, 14);
        // The comment line, the upper-case BASE_BLOCK and the semicolon before activate must all
        // compile.
        Script(1,
               "# key 1: a wall, painted; a red guy and a terminal; a key; then key 2\n"
               "base_block(1, " +
                   Rect2(O(0, 0), O(4, 0)) + ")\npaint(1, " + Rect2(O(0, 0), O(4, 0)) +
                   ")\nbase_block(21, " + At(O(6, 2)) + ")\nBASE_BLOCK(31, " + At(O(8, 2)) +
                   ")\nkey(5, " + At(O(14, 0)) + "); activate(2)");
        // The misspelled command makes this the one script that step 1 expects not to compile. It
        // shares key 1 with a good script, so step 2 can see that it left O(0, 1) empty while the
        // other ran.
        Script(1, "base_blok(1, " + At(O(0, 1)) + ")");
        Script(2, "erase(" + At(O(6, 2)) + ")\nrobot(" + At(O(12, 2)) + ")\nprint(\"KEY 2\")");
        Script(3, "base_block(1, " + At(O(16, 0)) + ")");
        // Position and cell are set together so that they agree. Key 3 ties the radio to the
        // script that lays a wall at O(16, 0), which StepFour looks for.
        Player* radio = World::CreatePlayerByID(24);
        IPoint rc = O(10, 2);
        radio->position = w.GridToWorld(rc.x, rc.y);
        radio->cell = rc;
        radio->switchId = 3;
        w.objects.Add(radio);
        Restore(1);
        break;
    }
    case 1:
    {
        int j = 0;
        int f = 0;
        for (World::Entity const& e : w.entities)
            if (e.program)
            {
                j++;
                if (!e.program->ok) f++;
            }
        Check(j == 4 && f == 1, "the 4 scripts came back, one that doesn't compile (%d, %d)", j, f);
        // rfind from position 0 can only match at the start, so this is a prefix test. It also
        // relies on the entities coming back in their old order.
        Check(!w.entities.empty() && w.entities[0].source.rfind("# key 1", 0) == 0,
              "as the maker wrote them, comments and all");
        Player* radio = In(24, O(10, 2));
        Check(radio && radio->switchId == 3, "the radio's key came back");
        Hold(O(2, 2));
        w.Activate(1, origin);
        Check(w.GetGrid(O(0, 0).x, O(0, 0).y) == 0, "a script waits for the objects to update");
        Next(2, 0);
        break;
    }
    case 2:
    {
        bool wall = true;
        for (int k = 0; k <= 4; k++)
            if (w.GetGrid(O(k, 0).x, O(k, 0).y) != 1) wall = false;
        Check(wall, "base_block: the wall is there");
        Check(w.GetGrid(O(0, 1).x, O(0, 1).y) == 0, "the script that doesn't compile did nothing");
        Check(Painted(w, O(0, 0)) && PaintValue(w, O(0, 0)) < 47,
              "paint: the wall is painted in style 1");
        // In a joined row the left end has tile 1, the middle 46 and the right end 3.
        int t0 = TileIndex(w, O(0, 0));
        int t2 = TileIndex(w, O(2, 0));
        int t4 = TileIndex(w, O(4, 0));
        Check(t0 == 1 && t2 == 46 && t4 == 3, "and joined along the row (%d %d %d)", t0, t2, t4);
        Check(In(6, O(6, 2)) != nullptr, "a red guy appeared");
        Check(In(11, O(8, 2)) != nullptr && w.GetGrid(O(8, 2).x, O(8, 2).y) == 0,
              "a terminal appeared, its block lifted");
        Check(KeyAt(w, O(14, 0)) == 5, "key: the red door has key 5");
        // The activate(2) at the end of key 1's script leaves an entry in the queue instead of
        // running key 2's script on the spot.
        Check(w.keysDue.size() == 1 && w.keysDue[0].key == 2 && w.keysDue[0].countdown == 1,
              "activate: key 2 comes at the next update");
        IPoint at = World::WorldToGrid(robot.position);
        Check(!(at.x == O(12, 2).x && at.y == O(12, 2).y), "so its script hasn't run");
        // Lets go of the robot before key 2's script moves it to O(12, 2).
        holding = false;
        Next(3, 0);
        break;
    }
    case 3:
        StepThree();
        // StepThree ends with the robot held on the radio, and the wait gives the radio time to
        // play and fire key 3.
        Next(4, 30);
        break;
    case 4:
        StepFour();
        Next(5, 0);
        break;
    case 5:
    {
        // Two entries for key 9 were due, yet one turn is expected: a second would have restored
        // the original sign.
        float t = Want(9);
        Check(t == -firstTarget, "the key came once: the belt turned round once (%.2f)", t);
        Run("activate(9, 3)");
        Check(w.keysDue.size() == 1 && w.keysDue[0].countdown == 3,
              "activate(9, 3): due in 3 updates");
        Next(6, 1);
        break;
    }
    case 6:
        Check(w.keysDue.size() == 1 && w.keysDue[0].countdown == 1,
              "two updates later, due at the next");
        // Key 9 is already queued with countdown 1, so the first command merges with that entry
        // and the second adds one with countdown 2: two entries, not three.
        Run("activate(9, 1)\nactivate(9, 2)");
        Check(w.keysDue.size() == 2,
              "activate(9, 1) then merged into it; activate(9, 2) is another update (%d)",
              static_cast<int>(w.keysDue.size()));
        Next(7, 0);
        break;
    case 7:
        Check(Want(9) == firstTarget, "the merged activation came once (%.2f)", Want(9));
        Check(w.keysDue.size() == 1, "the other still due");
        // The remaining activation would turn the belt again and upset the sign that the next
        // steps expect.
        w.keysDue.clear();
        Next(8, 0);
        break;
    case 8:
        w.Activate(9, O(17, 2));
        w.Activate(9, O(17, 2));
        Check(Want(9) == -firstTarget,
              "two activations of a key in one update: the belt turned round once (%.2f)", Want(9));
        Next(9, 0);
        break;
    case 9:
        w.Activate(9, O(17, 2));
        Check(Want(9) == firstTarget, "at the next update it activates again (%.2f)", Want(9));
        Verdict();
    }
}

// Checks what key 2's script did, then runs a chain of small scripts within one step. The order
// matters: part 4 erases the wall that part 3 needs, part 8 promotes the blocks that part 7 left,
// and part 10 frees O(17, 2) for StepFour's belt.
void ScriptsTest::StepThree()
{
    World& w = *GlitchWorld();
    Robot& robot = *w.robot;
    IPoint c12 = O(12, 2);
    ZarnPoint centre12 = w.GridToWorld(c12.x, c12.y);
    IPoint at = World::WorldToGrid(robot.position);
    // 1. Key 2's script ran.
    Check(w.keysDue.empty(), "key 2 came");
    Check(In(6, O(6, 2)) == nullptr, "erase: the red guy is gone");
    Check(robot.position.x == centre12.x && at.x == c12.x && at.y == c12.y,
          "robot: the robot is in its cell");
    // 2. Moving the robot keeps its speeds.
    robot.walkSpeed = 3.25f;
    // Both speeds are exact in binary floating point, so comparing them with == is reliable.
    robot.verticalSpeed = -6.5f;
    Run("robot(" + At(O(13, 2)) + ")");
    Check(robot.walkSpeed == 3.25f && robot.verticalSpeed == -6.5f,
          "and keeps its speeds (%.2f, %.2f)", robot.walkSpeed, robot.verticalSpeed);
    // 3. Into a wall: lifted out.
    Run("robot(" + At(O(2, 0)) + ")");
    ZarnPoint wallCentre = w.GridToWorld(O(2, 0).x, O(2, 0).y);
    // A smaller y is higher up, so lifted out means above the wall's centre.
    Check(robot.position.y < wallCentre.y && robot.position.x == wallCentre.x,
          "robot into a wall: lifted out");
    // 4. Erasing blocks, paint, a keyed door and a crate.
    w.AddCrate(w.GridToWorld(O(15, 2).x, O(15, 2).y));
    Run("erase(" + At(O(2, 0)) + ")\nerase(" + At(O(14, 0)) + ")\nerase(" + At(O(15, 2)) + ")");
    Check(w.GetGrid(O(2, 0).x, O(2, 0).y) == 0 && !Painted(w, O(2, 0)),
          "erase: block and paint gone");
    // Erasing O(2, 0) splits the row into cells 0 to 1 and 3 to 4, so O(1, 0) becomes a right end
    // (3) and O(3, 0) a left end (1).
    int t1 = TileIndex(w, O(1, 0));
    int t3 = TileIndex(w, O(3, 0));
    Check(t1 == 3 && t3 == 1, "the paint beside it is joined anew (%d %d)", t1, t3);
    Check(w.GetGrid(O(14, 0).x, O(14, 0).y) == 0 && KeyAt(w, O(14, 0)) == 0,
          "the door and its key gone");
    Check(!w.CrateAt(w.GridToWorld(O(15, 2).x, O(15, 2).y)), "the crate gone");
    // 5. An exact tile.
    Run("paint_tile(3, 17, " + Rect2(O(0, 0), O(1, 0)) + ")");
    Check(PaintValue(w, O(0, 0)) == 111 && PaintValue(w, O(1, 0)) == 111,
          "paint_tile: the exact tile in each cell");
    // 6. A terminal over a terminal.
    Run("base_block(31, " + At(O(8, 2)) + ")");
    int terminals = LiveCount(w, 11, O(8, 2));
    Check(terminals == 1, "a terminal over a terminal: a fresh one, one in all (%d)", terminals);
    // 7. Object blocks wait for the scripts to be done.
    {
        Script::Program p =
            Script::Compile("base_block(100, " + At(O(17, 2)) + ")\nbase_block(101, " +
                            At(O(16, 2)) + ")\nbase_block(102, " + At(O(15, 2)) + ")");
        RunScript(w, p);
        Check(w.GetGrid(O(17, 2).x, O(17, 2).y) == 100 && LiveCount(w, 28, O(17, 2)) == 0,
              "base_block 100: a block until the scripts are done");
    }
    // 8. Then they become objects, unless a later block covers them.
    {
        Script::Program p = Script::Compile("base_block(1, " + At(O(15, 2)) +
                                            ")\nbase_block(101, " + At(O(16, 2)) + ")");
        // Block 101 is laid a second time and 102 is covered by a wall before anything is
        // promoted. Promotion must go by what the cells hold now, not by each command that ran.
        RunScript(w, p);
        PromoteScriptBlocks(w);
        Check(w.CrateAt(w.GridToWorld(O(17, 2).x, O(17, 2).y)) &&
                  w.GetGrid(O(17, 2).x, O(17, 2).y) == 0,
              "then a crate, its block lifted");
        int buttons = LiveCount(w, 29, O(16, 2));
        Check(buttons == 1 && w.GetGrid(O(16, 2).x, O(16, 2).y) == 0,
              "base_block 101 twice: one crate button (%d)", buttons);
        Check(LiveCount(w, 4, O(15, 2)) == 0 && w.GetGrid(O(15, 2).x, O(15, 2).y) == 1,
              "a block a later script put over 102 makes nothing");
    }
    // 9. The tracks app.
    Run("base_block(102, " + At(O(15, 2)) + ")");
    Player* pickup = In(4, O(15, 2));
    Check(pickup && static_cast<Pickup*>(pickup)->kind == 21, "base_block 102: the tracks app");
    // 10. Clean up.
    Run("erase(" + Rect2(O(15, 2), O(17, 2)) + ")");
    // 11. Off the grid.
    Run("base_block(1, @(-5,-5)..@(-1,-1))\nrobot(@(-3,-3))");
    // Passes by being reached, since a crash in the run above would have ended the program.
    Check(true, "off the grid: nothing breaks");
    // 12. On the radio.
    Hold(O(10, 2));
}

// Lays the keyed belt that the remaining steps use and records its target before key 9 is first
// activated.
void ScriptsTest::StepFour()
{
    World& w = *GlitchWorld();
    Check(w.GetGrid(O(16, 0).x, O(16, 0).y) == 1, "a keyed radio played: its key's script ran");
    holding = false;
    Run("base_block(59, " + At(O(17, 2)) + ")\nkey(9, " + At(O(17, 2)) + ")");
    firstTarget = Want(9);
    // With a target of 0 a turn would change nothing, and the sign comparisons in later steps
    // could not tell one activation from two.
    Check(firstTarget != 0.0f, "a script's keyed belt has its belts (%.2f)", firstTarget);
    // Empties the queue so that the count below covers only the two activate commands.
    w.keysDue.clear();
    Run("activate(9)\nactivate(9)");
    Check(w.keysDue.size() == 1, "activate twice for the next update: one activation due (%d)",
          static_cast<int>(w.keysDue.size()));
    // Adds a second entry for key 9 directly, around the merging that activate does. Step 5 can
    // then see that the update itself fires a key once even when two entries are due together.
    World::KeyDue due;
    due.key = 9;
    due.countdown = 1;
    due.cell = O(17, 2);
    w.keysDue.push_back(due);
}
