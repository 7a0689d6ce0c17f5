// The recorder hub (see recorder.h).
#include "replay/recorder.h"

#include "replay/replay_viewer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "engine/zarn_console.h"
#include "engine/zarn_hash.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_random.h"
#include "game/robot/robot.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "replay/internal/replay_state.h"
#include "replay/recording_writer.h"
#include "replay/replay.h"
#include "replay/world_state_hash.h"

namespace
{

// Takes the play field's reports and hands them to the recording writer, and several of them also
// to a replay while one runs. The game calls the link object, whose methods turn references into
// pointers and call the free functions here. Input for a tick flows the other way: an installed
// bot is asked first, then a running replay. Level starts, wins, saves and ends also write log
// lines. The shared state is the bot pointer and the identity of a loaded save, which has to be
// set before the level resumes.
RecorderBot* gBot = nullptr;
String gPendingRecording;
int gPendingSave = 0;
ReplayGameLink gLink;

// The pointer belongs to the String, so use it only while that String lives. A temporary passed
// straight into a Log call is fine, since it lasts until the call is over.
char const* OrEmpty(String const& s)
{
    return s.c();
}

}  // namespace

// A running replay hears of the level before the writer does. The log line comes last because it
// names the recording that is open once the writer has handled the start.
void RecorderLevelStarted(World* world, String path, bool oldVersion)
{
    if (ReplayActive()) ReplayLevelStarted(world);
    Rec3LevelStarted(world, path, oldVersion);
    Log("Level: started %s%s, recording %s", LogPath(OrEmpty(path)).c_str(),
        ReplayActive() ? " (a replay)" : "", OrEmpty(Rec3OpenName()));
}

// Only keeps the identity; RecorderLevelResumed consumes it, so this has to run first.
void RecorderLoadedIdentity(String recording, int save)
{
    gPendingRecording = recording;
    gPendingSave = save;
}

void RecorderLevelResumed(World* world)
{
    if (ReplayActive())
    {
        // The replay handles the restore first; the save number and dirmod of that restore are
        // then read back for the writer, in place of the pending identity.
        ReplayRestored(world);
        String dirmod;
        int number = ReplayLastRestore(&dirmod);
        Rec3LevelResumed(world, Rec3OpenName(), number, dirmod);
    }
    else
    {
        Rec3LevelResumed(world, gPendingRecording, gPendingSave, String());
    }
    Log("Level: resumed from save %d of %s, recording %s", gPendingSave, OrEmpty(gPendingRecording),
        OrEmpty(Rec3OpenName()));
    // Cleared once used, after the log line has read it, so that a later resume without a loaded
    // identity passes an empty name and save 0 instead of stale values.
    gPendingRecording = String();
    gPendingSave = 0;
}

void RecorderWorldUpdateStart(World* world)
{
    Rec3WorldUpdateStart(world);
    if (ReplayActive()) ReplayWorldUpdateStart(world);
}

void RecorderBeginTick(World* world)
{
    Rec3BeginTick(world);
}

bool RecorderReplayActions(World* world, uint32_t* mask)
{
    // A bot takes precedence over a running replay, even one that doesn't take wins. With neither,
    // the result is false and the mask is left untouched.
    if (gBot)
    {
        *mask = gBot->Actions(world);
        return true;
    }
    if (ReplayActive()) return ReplayActions(world, mask);
    return false;
}

void RecorderActions(World* world, uint32_t mask)
{
    Rec3Actions(world, mask);
}

void RecorderEvent(World* world, char const* name)
{
    if (name && std::strcmp(name, "win") == 0)
    {
        // The bot learns of the win before the writer and the replay get the event.
        if (gBot && gBot->TakesWins()) gBot->OnWin(world);
        if (world)
            Log("Level: won at %d ticks, %d deaths", world->shownTime, world->timePenalty / 1000);
    }
    Rec3Event(world, name);
    if (ReplayActive()) ReplayEvent(world, name);
}

void RecorderEndTick(World* world)
{
    Rec3EndTick(world);
    if (ReplayActive()) ReplayEndTick(world);
}

String RecorderSaveIdentity(int* number)
{
    int writerNumber = 0;
    // The writer is asked on every save, even during a replay, whose own identity is then returned
    // instead. Its number goes into a local because the caller's pointer may be null.
    String name = Rec3SaveIdentity(gWorld, &writerNumber);
    if (ReplayActive()) return ReplaySaveIdentity(number);
    if (number) *number = writerNumber;
    return name;
}

void RecorderSaved(String path)
{
    if (ReplayActive()) ReplaySaved(path);
    Rec3Saved(gWorld);
    Log("Level: saved to %s", LogPath(OrEmpty(path)).c_str());
}

void RecorderLevelEnded(World* world)
{
    // A scratch world (the one an older level is read into to upgrade it) was never recorded.
    if (!world || world->scratch) return;
    // The writer has to finish first, since the log line asks it for the last finished recording.
    Rec3LevelEnded(world);
    Log("Level: ended, recording %s finished", OrEmpty(Rec3LastFinished()));
}

void RecorderSetBot(RecorderBot* bot)
{
    // The pointer is used on every tick that asks for actions, so remove the bot here before
    // destroying it.
    gBot = bot;
}

bool RecorderBotActive()
{
    // A bot that leaves wins alone still steers the robot but gives false here.
    return gBot && gBot->TakesWins();
}

String RecorderStateString(World* world)
{
    Robot* robot = world->robot;
    WorldStateHashes state = WorldStateHash(world, kFnv1aBasis, StateFloatBits::Raw);
    // A world without a robot reports position 0 0. Nine significant digits are enough to tell any
    // two floats apart.
    double x = robot ? static_cast<double>(robot->position.x) : 0.0;
    double y = robot ? static_cast<double>(robot->position.y) : 0.0;
    // printf's own rules in the C locale, whatever locale the program runs in.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // uselocale changes the calling thread only. Under a locale with a decimal comma, 1.5 would
    // otherwise print as 1,5; the previous locale is put back right after formatting.
    locale_t previous = uselocale(cLocale);
    char line[256];
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %08x %08x %d %d",
                  static_cast<double>(world->zoom), x, y, state.random, state.objects,
                  world->objects.GetCount(), world->pausedObjects.GetCount());
    uselocale(previous);
    return String(line);
}

int RecorderInputKey(int input)
{
    GameShellInputLink& shell = GameShellInput();
    switch (input)
    {
    case 0: return shell.ControlKey(GameShellInputLink::kLeft);
    case 1: return shell.ControlKey(GameShellInputLink::kRight);
    // Up and Down share one call: false asks for Up, true for Down.
    case 2: return shell.UpDownKey(false);
    case 3: return shell.UpDownKey(true);
    case 4: return shell.ControlKey(GameShellInputLink::kJump);
    case 5: return shell.ControlKey(GameShellInputLink::kShoot);
    case 6: return shell.ControlKey(GameShellInputLink::kRocket);
    case 7: return shell.ControlKey(GameShellInputLink::kRocketUp);
    case 8: return shell.ControlKey(GameShellInputLink::kZoomIn);
    case 9: return shell.ControlKey(GameShellInputLink::kZoomOut);
    case 10: return shell.ControlKey(GameShellInputLink::kMap);
    case 11: return shell.ControlKey(GameShellInputLink::kMenu);
    default: return -1;
    }
}

void Log(char const* format, ...)
{
    if (!gConsoleSink) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut, not overrun: a line of 1500 characters keeps its first 1023 plus the
    // terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gConsoleSink(line);
}

// ---------------------------------------------------------------------------------------------
// The game's replay link
// ---------------------------------------------------------------------------------------------

void ReplayGameLink::WorldUpdateStart(World& world)
{
    RecorderWorldUpdateStart(&world);
}

void ReplayGameLink::BeginTick(World& world)
{
    RecorderBeginTick(&world);
}

bool ReplayGameLink::ReplayActions(World& world, uint32_t& mask)
{
    return RecorderReplayActions(&world, &mask);
}

void ReplayGameLink::Actions(World& world, uint32_t mask)
{
    RecorderActions(&world, mask);
}

void ReplayGameLink::EndTick(World& world)
{
    RecorderEndTick(&world);
}

void ReplayGameLink::LevelEnded(World& world)
{
    RecorderLevelEnded(&world);
}

bool ReplayGameLink::ReplayActive()
{
    // The leading :: is needed: without it the name finds this method itself, which would call
    // itself without end.
    return ::ReplayActive();
}

bool ReplayGameLink::ReplayViewing()
{
    return ::ReplayViewing();
}

bool ReplayGameLink::ReplayViewerHeld()
{
    return ::ReplayViewerHeld();
}

String ReplayGameLink::ReplayViewerPlayer()
{
    return ::ReplayViewerPlayer();
}

void ReplayGameLink::ReplayBarDraw()
{
    ::ReplayBarDraw();
}

// The bar reads the application's touch point itself.
bool ReplayGameLink::ReplayBarTouchStart(int, int)
{
    return ::ReplayBarTouchStart();
}

bool ReplayGameLink::ReplayBarTouchMove(int, int)
{
    return ::ReplayBarTouchMove();
}

bool ReplayGameLink::ReplayBarTouchEnd(int, int)
{
    return ::ReplayBarTouchEnd();
}

float ReplayGameLink::ReplayCameraWidth()
{
    return gReplayCameraWidth;
}

void ReplayGameLink::RecorderEvent(World& world, char const* name)
{
    ::RecorderEvent(&world, name);
}

bool ReplayGameLink::RestoredDripBossDirections(World& world, int save, String& letters)
{
    return ReplayDripBossLetters(&world, save, &letters);
}

void ReplayGameLink::RecorderLevelStarted(World& world, String const& path, bool builtIn)
{
    ::RecorderLevelStarted(&world, path, builtIn);
}

void ReplayGameLink::LoadedIdentity(String const& recording, int save)
{
    RecorderLoadedIdentity(recording, save);
}

void ReplayGameLink::LevelResumed(World& world)
{
    RecorderLevelResumed(&world);
}

String ReplayGameLink::SaveIdentity(int& number)
{
    return RecorderSaveIdentity(&number);
}

void ReplayGameLink::Saved(String const& path)
{
    RecorderSaved(path);
}

void InstallRecorder()
{
    // The link has static storage, so the installed pointer stays valid while the game runs.
    InstallGameReplayLink(&gLink);
}
