// The text test world: builds a World from a few lines of text and runs it as a CPU in the tree
// of a headless test application, with the tick's action bits supplied by a script.
//
// One character per cell; rows top to bottom, all of the same length. The default legend:
//
//   '.' or ' '  empty (0)              '#'  solid (1)          '~'  goo (2)
//   'B'  brick (3)                     '['  one-way wall passable moving left (54)
//   ']'  one-way wall passable moving right (55)               '>'  belt carrying right (59)
//   '<'  belt carrying left (60)       '-'  platform (64)      'E'  energy block (73)
//   'R'  the robot (a TestRobot) on an empty cell
//   'P'  a plain Player on an empty cell (monster flag clear)
//   'M'  a Wanderer on an empty cell (a monster that walks and turns by gPhysicsRand)
//
// Codes with a surface bit (54, 55, 59, 60, 61, 63, 64) get it, as a loaded level's cells do.
// Objects stand at their cell's centre and are appended to the world's main list in scan order
// (row by row, left to right); the robot becomes world.robot and the camera starts on it. A
// test may add or replace legend characters: a block code, an object maker, or both.
//
//   gametest::TextWorld t({
//       "##########",
//       "#R...M...#",
//       "##>>>>####",
//   });
//   t.Tick(World::kActionRight);   // one application update with these action bits
//   t.Run(50);                     // 50 more with none
//   Player* m = t.Placed('M');     // the first object placed from 'M'
//
// The fixture resets the game's globals before and after (ResetGameGlobals), installs a replay
// link that supplies the scripted bits (so the keys are never read), and puts the null links
// back at the end. StateHash is a test-only hash of the grid, the world's simulation state,
// the physics generator and every object's fields, for the determinism tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace gametest
{

// A robot for tests: walks 4 units a tick on its left and right requests, jumps at -8 on a jump
// request when standing, falls under a gravity of 0.5 a tick up to 10, and rides belts as plain
// objects do. It takes commands from its first tick and moves with the plain objects' Move.
// (The real robot's movement is tested on Robot itself.)
class TestRobot : public Robot
{
public:
    TestRobot()
    {
        hitPoints = 3;
        lockTicks = 0;
    }
    void Update() override;
    void CheckMyFeet() override { Player::CheckMyFeet(); }
};

// A monster for tests: walks at its speed in its direction; turns to a direction drawn from
// gPhysicsRand when blocked or every 40 ticks.
class Wanderer : public Player
{
public:
    Wanderer();
    void Update() override;

    ZarnPoint direction = ZarnPoint(1, 0);
    float speed = 2.0f;
    int turnCountdown = 40;
};

// A replay link that supplies the tick's action bits from a script and notes the hooks.
class ScriptedReplay : public GameReplayLink
{
public:
    bool ReplayActions(World& world, uint32_t& mask) override;
    void WorldUpdateStart(World&) override { Note("replay:start"); }
    void BeginTick(World&) override { Note("replay:begin"); }
    void Actions(World&, uint32_t mask) override { Note("replay:actions " + std::to_string(mask)); }
    void EndTick(World&) override { Note("replay:end"); }
    void Note(std::string const& line);

    uint32_t next = 0;
    bool log = false;
    std::vector<std::string> notes;
};

struct LegendEntry
{
    int code = 0;
    std::function<Player*()> make;  // null: no object
};
using Legend = std::map<char, LegendEntry>;

Legend DefaultLegend();

class TextWorld
{
public:
    explicit TextWorld(std::vector<std::string> const& rows, int physicsVersion = 2,
                       Legend const& extra = {});
    ~TextWorld();
    TextWorld(TextWorld const&) = delete;
    TextWorld& operator=(TextWorld const&) = delete;

    // One application update (the world ticks once) with these action bits.
    void Tick(uint32_t actions = 0);
    // n updates without action bits.
    void Run(int n);
    // One update per entry of the script.
    void Run(std::vector<uint32_t> const& script);

    // The n-th object placed from a character, in scan order; null when there is none.
    Player* Placed(char c, int n = 0);
    template <class T>
    T* Placed(char c, int n = 0)
    {
        return static_cast<T*>(Placed(c, n));
    }

    apptest::TestApp app;
    ScriptedReplay replay;
    World* world = nullptr;
    TestRobot* robot = nullptr;

private:
    std::map<char, std::vector<Player*>> placed;
};

// Test-only hash of everything the simulation carries (see the header comment).
uint64_t StateHash(World& world);
// The same hash of one object's fields alone.
uint64_t ObjectHash(Player* object);

// The hash of the pinned scripted run (ScriptedRunHash). It changes only when the simulation
// changes on purpose; update it then, and say so in the commit.
constexpr uint64_t kPinnedScriptedRunHash = 0xf7af367d55817739ull;
// The fixed scripted run: a world of walls, belts, goo, an energy block and wanderers under
// physics 2, seeded with 20240611, 600 ticks of scripted action bits; its StateHash.
// inspect, when given, sees the world at the end of the run; prepare, when given, sees it built
// and seeded, before the first tick.
uint64_t ScriptedRunHash(std::function<void(TextWorld&)> const& inspect = {},
                         std::function<void(TextWorld&)> const& prepare = {});

}  // namespace gametest
