/*
 * Plays a level in the real game without a window, feeding it one entry of action bits per world
 * tick, and reports how the run ended. PlayLevel installs the file, level and replay links, builds
 * the application with its game and world, and then steps it, looking at the robot and the world
 * after each update. The replay's tick counter is the clock of that loop. SearchToCell finds
 * inputs by calling PlayLevel over and over with longer lists. The links and the game's globals
 * are shared by the whole process, so runs must follow one another and can't overlap.
 */
#include "level_play.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "app/zarn_app.h"
#include "app/zarn_app_links.h"
#include "app/zarn_headless.h"
#include "engine/zarn_links.h"
#include "engine/zarn_math.h"
#include "engine/zarn_string_std.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/bosses/energy_bolt.h"
#include "game/world/game_state.h"
#include "game/monsters/phage.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "levels/level_loading.h"
#include "levels/levels_links.h"
#include "levels/solution_text.h"

namespace
{

// Files for the engine: plain paths, and "data://" in the given folder. Nothing is written.
class PlayFiles : public EnginePlatformLink
{
public:
    std::string dataDir;

    std::string Resolve(char const* path) const
    {
        std::string p = path ? path : "";
        if (p.rfind("data://", 0) == 0) return dataDir + "/" + p.substr(7);
        return p;
    }
    char* ReadFile(char const* path, int* size) override
    {
        *size = 0;
        std::ifstream in(Resolve(path), std::ios::binary);
        if (!in) return nullptr;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string s = bytes.str();
        // The extra byte holds a closing zero that size doesn't count. It also keeps the request
        // above zero bytes, so an empty file gives a block of size 0 while a missing one gives
        // null. The block comes from malloc and no pointer to it is kept here.
        char* block = static_cast<char*>(std::malloc(s.size() + 1));
        if (!block) return nullptr;
        std::memcpy(block, s.data(), s.size());
        block[s.size()] = 0;
        *size = static_cast<int>(s.size());
        return block;
    }
    bool DoesFileExist(char const* path) override { return std::ifstream(Resolve(path)).good(); }
    // Reporting success lets the game carry on as though its file had been stored.
    bool WriteFile(char const*, char const*, int) override { return true; }
};

// The program's default window (736 x 414) fitted as the shell fits it: a page 320 high and 569
// wide, on the shared headless links.
class PlayApp : public App
{
public:
    PlayApp()
    {
        links.Install(*this);
        // The start-up step of App::Go that the simulation depends on: the engine's pi of every
        // degree/radian conversion (without it, everything that aims or turns, a Phage chasing
        // the robot or a boss's shot, would move as if every angle were 0).
        gMath.Go();
    }
    // The links are removed in the destructor's body, while the member that holds them still
    // exists.
    ~PlayApp() override { links.Remove(); }
    HeadlessLinks links{569, 320};
};

// Supplies the solution's bits, one entry per world tick.
class SolutionReplay : public GameReplayLink
{
public:
    // Borrowed, not owned: the list must be set before the first tick and outlive the replay.
    std::vector<uint32_t> const* ticks = nullptr;
    int tick = 0;  // world ticks run so far
    // Past the end of the list the mask is 0 but the answer is still true, so the extra ticks run
    // with nothing pressed. The counter keeps rising there too: with three entries, the fourth
    // call gives mask 0 and leaves tick at 4, which is what lets PlayLevel's loop reach its limit.
    bool ReplayActions(World&, uint32_t& mask) override
    {
        mask = tick < static_cast<int>(ticks->size()) ? (*ticks)[static_cast<size_t>(tick)] : 0;
        tick++;
        return true;
    }
};

char const* TypeName(int type)
{
    // The position is the type id, so a new kind needs its name at the matching place. A name left
    // out at the end would leave a null pointer in the table.
    static char const* const kNames[kTypeCount] = {
        "player",         "robot",          "lazor",       "goal item",   "pickup",
        "checkpoint",     "red guy",        "blue guy",    "drip",        "acid drop",
        "blue boss",      "computer",       "red boss",    "red baby",    "telematic",
        "telematic slot", "telepad",        "drip boss",   "acid burner", "gun target",
        "green guy",      "buzzoid",        "coin",        "lever",       "radio",
        "phage",          "monster energy", "energy bolt", "crate",       "crate button",
    };
    return type >= 0 && type < kTypeCount ? kNames[type] : "object";
}

// The object's kind: a Phage and an energy bolt carry the type id of another kind under physics
// 1 (the radio's and the plain player's), so those two are named by their class.
char const* ObjectName(Player const& o)
{
    if (dynamic_cast<Phage const*>(&o)) return "phage";
    if (dynamic_cast<EnergyBolt const*>(&o)) return "energy bolt";
    return TypeName(o.typeId);
}

// A guess at what killed the robot, from what is at and around it in its death tick.
std::string DeathCause(World& world, Robot& robot, bool touchedGoo, float burn)
{
    IPoint cell = World::WorldToGrid(robot.position);
    auto codeAt = [&](int dx, int dy) { return world.GetGrid(cell.x + dx, cell.y + dy); };
    // The tests run from the most direct evidence to the weakest: the fall value, goo contact,
    // nearby goo, nearby spikes, and last the nearest harmful object.
    if (burn > 1.0f) return "fell too far";
    if (touchedGoo) return "goo";
    // Goo gets its own pass over the 3 x 3 cells, so goo in the last cell still wins over spikes
    // in the first.
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
        {
            int code = codeAt(dx, dy);
            if (code == kBlockGoo) return "goo";
        }
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
        {
            int code = codeAt(dx, dy);
            if (code == kBlockFloorSpikes || code == kBlockCeilingSpikes) return "spikes";
        }
    Player* nearest = nullptr;
    // Objects 120 units away or farther, three cells of 40, are not blamed.
    float best = 120.0f;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* o = static_cast<Player*>(world.objects[i]);
        if (!o || o == &robot ||
            !(o->monster || dynamic_cast<EnergyBolt*>(o) || o->typeId == kTypeAcid))
            continue;
        float d = std::hypot(o->position.x - robot.position.x, o->position.y - robot.position.y);
        if (d < best)
        {
            best = d;
            nearest = o;
        }
    }
    if (nearest) return std::string("hurt by a ") + ObjectName(*nearest);
    return "hurt (cause not found)";
}

// Lists the robot's apps by name, joined by commas in index order, for example "jump,gun". A robot
// with none gives "-", so the field in the trace line isn't blank.
std::string Apps(Robot const& robot)
{
    static char const* const kAppNames[Robot::kAppCount] = {
        "jump",   "doublejump", "gun",     "fastfire", "rocket", "rocketup", "helmet",
        "redkey", "greenkey",   "bluekey", "explozor", "haxxor", "velcro",   "tracks"};
    std::string out;
    for (int i = 0; i < Robot::kAppCount; i++)
        if (robot.HasApp(i)) out += (out.empty() ? "" : ",") + std::string(kAppNames[i]);
    return out.empty() ? "-" : out;
}

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(char const* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(char const* fmt, ...)
{
    // Longer text is cut to 511 characters; vsnprintf still ends it with a zero.
    char line[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    return line;
}

}  // namespace

std::vector<uint32_t> ReadSolution(std::string const& text, std::string const& fileName)
{
    std::vector<uint32_t> ticks;
    std::string error;
    // The first five characters of the reader's message are replaced by the file name and a colon.
    // The message must be at least that long, since substr throws when the start lies past the
    // end.
    if (!ReadSolutionText(text, ticks, error))
        throw LevelSourceError(fileName + ":" + error.substr(5));
    return ticks;
}

std::vector<uint32_t> ReadSolutionFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LevelSourceError(path + ": can't be read");
    std::ostringstream text;
    text << in.rdbuf();
    return ReadSolution(text.str(), path);
}

std::string WriteSolution(std::vector<uint32_t> const& ticks)
{
    return WriteSolutionText(ticks);
}

// Everything the caller learns is copied into the outcome while the run goes on, because the world
// is gone by the time the summary is made.
PlayOutcome PlayLevel(std::string const& path, std::string const& dataDir,
                      std::vector<uint32_t> const& ticks, PlayOptions const& options)
{
    PlayOutcome outcome;
    std::ostream* trace = options.trace;
    auto say = [&](std::string const& line) {
        if (trace) *trace << line << "\n";
    };

    // Declared outside the block that holds the application, because the installed links point at
    // these two objects and must stay valid until the application has been torn down.
    PlayFiles files;
    files.dataDir = dataDir;
    SolutionReplay replay;
    replay.ticks = &ticks;
    ResetGameGlobals();
    gPhysicsVersionOverride = options.physics;
    InstallEnginePlatformLink(&files);
    InstallLevelsLinks();
    InstallGameReplayLink(&replay);
    {
        PlayApp app;
        Game* game = new Game;
        game->levelPath = FromStdString(path);
        World* world = new World;
        game->AddCPU(world);
        // The level is loaded before the game joins the application, so the first update already
        // sees a complete world or a refusal.
        LoadLevelInto(*world, FromStdString(path), options.builtIn);
        app.AddCPU(game);

        // A refused level skips the loop but still goes through the teardown below.
        if (world->refused)
        {
            outcome.refused = true;
            outcome.refusal = world->messageSubtext.c() ? world->messageSubtext.c() : "";
            outcome.summary = "REFUSED: " + outcome.refusal;
        }

        // Without an explicit limit, 600 entries and a grace of 120 give a run of at most 720
        // ticks.
        int last =
            options.until >= 0 ? options.until : static_cast<int>(ticks.size()) + options.grace;
        int previousRespawn = 0;
        // The check on gWorld ends the run once the game has moved on to another world, before the
        // old pointer is used again.
        while (!outcome.refused && replay.tick < last && gWorld == world)
        {
            // The goo flag is sampled before and after the update, so contact seen on either side
            // counts when a death is explained.
            Robot* before = world->robot;
            bool gooBefore = before && before->touchedGoo;
            app.ThrottleUpdate();
            Robot* robot = world->robot;
            if (!robot) break;
            // ReplayActions advances the counter during the update, so this is the number of ticks
            // run so far: 1 after the first.
            int tick = replay.tick;
            IPoint cell = World::WorldToGrid(robot->position);
            outcome.lastCellX = cell.x;
            outcome.lastCellY = cell.y;
            outcome.lastX = robot->position.x;
            outcome.lastY = robot->position.y;
            outcome.hitPoints = robot->hitPoints;
            outcome.maxHearts = robot->maxHearts;
            outcome.coinsTaken = world->coinsTaken;
            outcome.coinsTotal = world->coinsTotal;
            outcome.timeBonus = world->timeBonus;
            outcome.apps = Apps(*robot);
            // One bit per track: track 5 sets 0x20. The bounds keep the shift within 32 bits.
            if (world->musicTrack >= 0 && world->musicTrack < 32)
                outcome.tracksPlayed |= 1u << world->musicTrack;
            // A death is the step of respawnTicks from zero to positive. The value stays positive
            // over many updates, and comparing it with the previous one counts that whole stretch
            // once.
            if (robot->respawnTicks > 0 && previousRespawn == 0)
            {
                std::string cause =
                    DeathCause(*world, *robot, gooBefore || robot->touchedGoo, robot->burn);
                outcome.deaths++;
                if (outcome.firstDeathTick < 0)
                {
                    outcome.firstDeathTick = tick;
                    outcome.firstDeathCause = cause;
                }
                say(Format("DIED at tick %d: %s, at cell %d,%d", tick, cause.c_str(), cell.x,
                           cell.y));
            }
            previousRespawn = robot->respawnTicks;
            if (options.stopAtDeath && outcome.deaths > 0) break;
            // The robot must be standing in the cell, alive; passing through it in a jump doesn't
            // count. A death in the same tick takes precedence when stopAtDeath is set, as that
            // test comes first.
            if (cell.x == options.targetX && cell.y == options.targetY && robot->groundTicks > 0 &&
                robot->respawnTicks == 0)
            {
                outcome.reachedTick = tick;
                break;
            }
            if (options.every > 0 && tick % options.every == 0)
            {
                // The monsters still about (the parked ones too), and the nearest one's cell.
                int monsters = 0;
                // Larger than any real distance, so the first monster counted becomes the nearest.
                // With no monsters the cell stays -1,-1.
                float best = 1e30f;
                IPoint nearest(-1, -1);
                auto count = [&](Player* o) {
                    if (!o || !o->monster || o->IsKilled() || o->dying) return;
                    monsters++;
                    float d = std::hypot(o->position.x - robot->position.x,
                                         o->position.y - robot->position.y);
                    if (d < best)
                    {
                        best = d;
                        nearest = World::WorldToGrid(o->position);
                    }
                };
                for (int i = 0; i < world->objects.GetCount(); i++)
                    count(static_cast<Player*>(world->objects[i]));
                for (int i = 0; i < world->pausedObjects.GetCount(); i++)
                    count(world->pausedObjects[i]);
                say(
                    Format("tick %d: cell %d,%d at (%.1f, %.1f) hp %d/%d apps %s coins %d/%d "
                           "monsters %d (nearest at %d,%d)",
                           tick, cell.x, cell.y, static_cast<double>(robot->position.x),
                           static_cast<double>(robot->position.y), robot->hitPoints,
                           robot->maxHearts, Apps(*robot).c_str(), world->coinsTaken,
                           world->coinsTotal, monsters, nearest.x, nearest.y));
            }
            // Noted once, at the first tick it is seen. The run continues, so later events are
            // still recorded.
            if (world->goalLost && !outcome.goalLost)
            {
                outcome.goalLost = true;
                outcome.goalLostTick = tick;
                say(Format("GOAL LOST at tick %d", tick));
            }
            if (world->won)
            {
                outcome.won = true;
                outcome.wonTick = tick;
                break;
            }
        }
        outcome.ticks = replay.tick;
        // The application's tree (the game and its world) goes with the application.
    }
    // The files and replay objects are locals of this function, so their addresses must not stay
    // installed after it returns.
    InstallGameReplayLink(nullptr);
    InstallGameLevelsLink(nullptr);
    InstallEnginePlatformLink(nullptr);
    ResetGameGlobals();

    if (outcome.refused) return outcome;
    // The first matching line wins: a clean win, then a death, then a lost goal, then a stall.
    // Dying at tick 50 and winning at 400 is therefore reported as a death, with the win added in
    // brackets.
    if (outcome.won && outcome.deaths == 0)
        outcome.summary = Format("WON at tick %d", outcome.wonTick);
    else if (outcome.deaths > 0)
        outcome.summary =
            Format("DIED at tick %d: %s%s", outcome.firstDeathTick, outcome.firstDeathCause.c_str(),
                   outcome.won ? Format(" (won later, at tick %d)", outcome.wonTick).c_str() : "");
    else if (outcome.goalLost)
        outcome.summary = Format("GOAL LOST at tick %d", outcome.goalLostTick);
    else
        outcome.summary = Format(
            "STALLED at tick %d: not won (the solution ends at tick %d); the robot is at cell "
            "%d,%d",
            outcome.ticks, static_cast<int>(ticks.size()), outcome.lastCellX, outcome.lastCellY);
    return outcome;
}

// A beam search: each round extends every kept candidate by every run, plays the result, and keeps
// the ten that end closest to the target. It returns the inputs to add after the prefix.
std::vector<uint32_t> SearchToCell(std::string const& path, std::vector<uint32_t> const& prefix,
                                   int targetX, int targetY, int maxRuns, std::ostream* log)
{
    // The runs tried after each candidate: a direction (or none), with or without a jump on the
    // first tick, for a short or a long time.
    std::vector<std::vector<uint32_t>> runs;
    for (uint32_t dir : {0u, 1u, 2u})
        for (bool jump : {false, true})
            for (int length : {3, 8, 16, 30})
            {
                // Three idle ticks are left out as too short to matter. That leaves 7 runs without
                // a direction and 16 with one; the six double jumps below make 29, so a round
                // plays at most 290 levels.
                if (dir == 0 && !jump && length < 8) continue;
                std::vector<uint32_t> run(static_cast<size_t>(length), dir);
                if (jump) run[0] |= 4u;
                runs.push_back(run);
            }
    // Double jumps: a second press in the air, early or late.
    for (uint32_t dir : {1u, 2u})
        for (int second : {8, 14, 20})
        {
            std::vector<uint32_t> run(30, dir);
            run[0] |= 4u;
            // The jump bit is clear in the ticks between, which makes this a separate press and
            // not a held one.
            run[static_cast<size_t>(second)] |= 4u;
            runs.push_back(run);
        }
    // The target cell's centre (the grid's origin is at 20, 20 and a cell is 40 wide).
    ZarnPoint goal(static_cast<float>(20 + 40 * targetX), static_cast<float>(20 + 40 * targetY));
    struct Candidate
    {
        std::vector<uint32_t> added;
        float score;
    };
    PlayOptions options;
    options.every = 0;
    // With no grace the run stops at its last input, so the position that is scored is the one the
    // next run starts from.
    options.grace = 0;
    options.stopAtDeath = true;
    options.targetX = targetX;
    options.targetY = targetY;
    // The search starts from the bare prefix. This score is never compared, because the beam is
    // replaced after the first round.
    std::vector<Candidate> beam = {{{}, 1e30f}};
    for (int depth = 0; depth < maxRuns; depth++)
    {
        std::vector<Candidate> next;
        std::vector<std::pair<int, int>> seen;
        for (Candidate const& c : beam)
            for (std::vector<uint32_t> const& run : runs)
            {
                // A candidate holds inputs, not game state, so each trial is played again from the
                // level's first tick and gets slower as the list grows.
                std::vector<uint32_t> ticks = prefix;
                ticks.insert(ticks.end(), c.added.begin(), c.added.end());
                ticks.insert(ticks.end(), run.begin(), run.end());
                PlayOutcome o = PlayLevel(path, std::string(), ticks, options);
                // A run with a death is dropped for good, since anything added after it would
                // contain the same death.
                if (o.deaths > 0 || o.refused) continue;
                std::vector<uint32_t> added = c.added;
                added.insert(added.end(), run.begin(), run.end());
                if (o.reachedTick >= 0)
                {
                    // reachedTick counts from the start of the level, prefix included: a prefix of
                    // 100 and arrival at tick 112 keep 12 added ticks. Arrival inside the prefix
                    // keeps none.
                    size_t used = o.reachedTick > static_cast<int>(prefix.size())
                                      ? static_cast<size_t>(o.reachedTick) - prefix.size()
                                      : 0;
                    added.resize(std::min(added.size(), used));
                    if (log)
                        *log << "reached " << targetX << "," << targetY << " at tick "
                             << o.reachedTick << "\n";
                    return added;
                }
                // End positions are grouped into squares of 6 units: x = 100 and 101 both fall
                // into 16, 102 into 17. The first candidate in a square stays and later ones are
                // dropped, which keeps the beam from filling up with near copies. Speed isn't
                // compared.
                std::pair<int, int> key(static_cast<int>(o.lastX / 6.0f),
                                        static_cast<int>(o.lastY / 6.0f));
                if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
                seen.push_back(key);
                float dx = o.lastX - goal.x;
                float dy = o.lastY - goal.y;
                // The straight-line distance plus a small charge for length: 30 ticks cost 1.5
                // units, so of two equally close candidates the shorter one wins.
                next.push_back({added, std::sqrt(dx * dx + dy * dy) +
                                           0.05f * static_cast<float>(added.size())});
            }
        std::sort(next.begin(), next.end(),
                  [](Candidate const& a, Candidate const& b) { return a.score < b.score; });
        if (next.size() > 10) next.resize(10);
        // Each extension died or was refused, so there is nothing left to build on.
        if (next.empty()) break;
        if (log) *log << "runs " << depth + 1 << ": best distance " << next[0].score << "\n";
        beam = next;
    }
    // An empty list also comes back when the prefix alone reaches the target; the "reached" line
    // in the log tells the two apart.
    return {};
}
