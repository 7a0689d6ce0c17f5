// The physics test harness's driver (see glitch_test.h).
#include "levels/level_loading.h"
#include "physicscheck/glitch_test.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/zarn_app.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "physicscheck/glitch_tests.h"
#include "shell/zarn_myapp.h"

uint32_t gGlitchActions = 0;

namespace
{

// Shared by the whole process and never reset, which works because one process runs one test.
int gGlitchFailures = 0;

// The tests in the order StartGlitchTest compares the names. The unknown-test line lists them
// in its own order (without "scriptbench").
struct TestEntry
{
    char const* name;
    CPU* (*make)();
};

// Wraps a constructor in a plain function, since the table holds function pointers and a
// constructor's address cannot be taken. T needs a default constructor.
template <class T>
CPU* Make()
{
    return new T();
}

TestEntry const kTests[] = {
    {"bossdoor", Make<BossDoorTest>}, {"bosses2", Make<Bosses2Test>},
    {"energy", Make<EnergyTest>},     {"checkpoints", Make<CheckpointsTest>},
    {"virus", Make<VirusTest>},       {"dripcrash", Make<DripCrashTest>},
    {"slamwall", Make<SlamwallTest>}, {"velcrospikes", Make<VelcroSpikesTest>},
    {"leftedge", Make<LeftEdgeTest>}, {"map", Make<MapTest>},
    {"keys", Make<KeysTest>},         {"goosense", Make<GooSenseTest>},
    {"redbelts", Make<RedBeltsTest>}, {"crates", NewCratesTest},
    {"cancels", NewCancelsTest},      {"teleoff", Make<TeleOffTest>},
    {"scripts", Make<ScriptsTest>},   {"scriptbench", Make<ScriptBench>},
};

void PrintV(char const* fmt, va_list args)
{
    std::vfprintf(stdout, fmt, args);
    std::fflush(stdout);
}

// A standing place for the robot at (x, y): empty, empty above, blocking below (goo counts).
bool StandingCell(World& world, int x, int y)
{
    return world.GetGrid(x, y) == 0 && world.GetGrid(x, y - 1) == 0 &&
           world.IsBlocked(x, y + 1, true);
}

}  // namespace

CPU* CreateGlitchTest(char const* name)
{
    if (!name) return nullptr;
    for (TestEntry const& entry : kTests)
        if (std::strcmp(entry.name, name) == 0) return entry.make();
    return nullptr;
}

String UnknownGlitchTestLine(char const* name)
{
    // The names are written out by hand: a new entry in kTests does not show up here by itself.
    String line("GLITCHTEST unknown test \"");
    line += name ? name : "";
    line +=
        "\" (known: bossdoor, bosses2, energy, checkpoints, virus, dripcrash, slamwall, "
        "velcrospikes, leftedge, map, keys, teleoff, goosense, redbelts, crates, cancels, "
        "scripts)";
    return line;
}

void StartGlitchTest()
{
    char const* name = std::getenv("QJT_GLITCHTEST");
    if (!name || !name[0]) return;
    char const* physics = std::getenv("QJT_PHYSICS");
    // Set before the test object exists, hence well before the level is loaded at update 49. Text
    // that does not start with a number gives 0.
    if (physics && physics[0]) gPhysicsVersionOverride = std::atoi(physics);
    CPU* test = CreateGlitchTest(name);
    if (!test)
    {
        std::printf("%s\n", UnknownGlitchTestLine(name).c());
        std::fflush(stdout);
        _exit(2);
    }
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(test);
}

void LoadBuiltInLevel(char const* name)
{
    Game* game = new Game();
    char path[256];
    std::snprintf(path, sizeof path, "data://%s.wumble", name);
    game->levelPath = String(path);
    game->saveName = String("glitchtest.sav");
    World* world = new World();
    // The world is hooked into its game before the level is loaded, and the application gets the
    // game only once loading has returned.
    game->AddCPU(world);
    LoadLevelInto(*world, String(path), true);
    if (gAppPtr) gAppPtr->AddCPU(game);
}

Player* FindPlayer(int type)
{
    World* world = gWorld;
    if (!world) return nullptr;
    for (int i = 0; i < world->objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(world->objects.Get(i));
        if (p && p->typeId == type) return p;
    }
    for (int i = 0; i < world->pausedObjects.GetCount(); i++)
    {
        Player* p = world->pausedObjects.Get(i);
        if (p && p->typeId == type) return p;
    }
    return nullptr;
}

void PlaceRobotNear(Player* p)
{
    World* world = gWorld;
    if (!world || !world->robot || !p) return;
    IPoint at = World::WorldToGrid(p->position);
    // Nearest columns come first, left before right, and the rows run from top to bottom, so
    // column -2 wins if it has any place at all. Columns -1 to 1 are left out to move the robot
    // clear of p.
    static int const kColumns[] = {-2, 2, -3, 3, -4, 4, -5, 5, -6, 6};
    for (int dx : kColumns)
    {
        for (int dy = -3; dy <= 3; dy++)
        {
            int x = at.x + dx;
            int y = at.y + dy;
            if (!StandingCell(*world, x, y)) continue;
            ZarnPoint centre = world->GridToWorld(x, y);
            world->robot->position = ZarnPoint(centre.x, centre.y + world->gridOrigin.y - 23.0f);
            world->robot->verticalSpeed = 0.0f;
            return;
        }
    }
}

void Check(bool ok, char const* fmt, ...)
{
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::printf("GLITCHTEST   %s %s\n", ok ? "ok  " : "FAIL", text);
    std::fflush(stdout);
    // A failure is only counted and the test goes on, so one run can report several; the verdict
    // turns the count into the exit code.
    if (!ok) gGlitchFailures++;
}

void GlitchPrint(char const* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    PrintV(fmt, args);
    va_end(args);
}

int GlitchFailures()
{
    return gGlitchFailures;
}

void GlitchVerdict(char const* name)
{
    std::printf("GLITCHTEST %s %s\n", name, gGlitchFailures == 0 ? "PASSED" : "FAILED");
    std::fflush(stdout);
    _exit(gGlitchFailures == 0 ? 0 : 1);
}

void GlitchNeedsPhysics2(char const* name)
{
    std::printf("GLITCHTEST %s needs QJT_PHYSICS=2\n", name);
    std::fflush(stdout);
    _exit(2);
}

void GlitchGoIdle()
{
    if (MyApp* app = TheApp()) app->GoIdle();
}

void GlitchSave()
{
    // The save comes first, because GoIdle ends the running game that is to be saved.
    if (gGame) gGame->Save();
    GlitchGoIdle();
}

void GlitchRestore(char const* level)
{
    MyApp* app = TheApp();
    if (!app) return;
    // Must be set before GoNewGame, so that the game it starts can pick up the save. It is the
    // same name that LoadBuiltInLevel gave the first game.
    gTempSaveName = String("glitchtest.sav");
    char path[256];
    std::snprintf(path, sizeof path, "data://%s.wumble", level);
    Game* game = app->GoNewGame(String(path));
    app->AddCPU(game);
}

World* GlitchWorld()
{
    return gWorld;
}

Robot* GlitchRobot()
{
    return gWorld ? gWorld->robot : nullptr;
}

bool InCell(Player const* p, IPoint cell)
{
    if (!p) return false;
    IPoint at = World::WorldToGrid(p->position);
    return at.x == cell.x && at.y == cell.y;
}

// --- GlitchTest ---

GlitchTest::GlitchTest(char const* name, char const* level, bool needsPhysics2)
    : mName(name), mLevel(level), mNeedsPhysics2(needsPhysics2)
{
}

void GlitchTest::Update()
{
    // Time spent loading is not counted, since updates grows only in Schedule. An override of
    // Schedule must count up itself, or neither the start-up updates nor the cap below would ever
    // be reached.
    if (!gAppPtr || !gAppPtr->mLoadComplete) return;
    if (updates > UpdateCap())
    {
        gGlitchActions = 0;
        Check(false, "the test ended within %d updates", UpdateCap());
        Verdict();
    }
    Schedule();
}

void GlitchTest::MissingObject(char const* what)
{
    gGlitchActions = 0;
    Check(false, "%s is in the level", what);
    Verdict();
}

bool GlitchTest::StartUpStep(int n)
{
    // Updates 30 to 48 return false although no level is loaded yet, so a schedule that calls this
    // still needs its own test for update 59.
    if (n == 29) GlitchGoIdle();
    if (n == 49) LoadBuiltInLevel(mLevel);
    return n <= 29 || n == 49;
}

void GlitchTest::Schedule()
{
    int n = updates++;
    if (StartUpStep(n)) return;
    // Has to come before the world test, since a restoring test may have no world between the save
    // and the restore. When it returns true, Duties, the wait count and Step are all skipped for
    // this update.
    if (RestoreStep()) return;
    if (n < 59 || !gWorld || !gWorld->robot) return;
    if (mNeedsPhysics2 && gWorld->physicsVersion < 2) GlitchNeedsPhysics2(mName);
    Duties();
    // A wait of 30 skips 30 updates and Step runs on the 31st; Duties has already run on each of
    // them.
    if (wait > 0)
    {
        wait--;
        return;
    }
    Step();
}
