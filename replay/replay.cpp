// The replay verifier (see replay.h): the shared replay state, opening a recording, the hooks
// the recorder hub calls during a replayed level, the comparisons and the report.
#include "replay/replay.h"

#include "replay/level_preview.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "engine/zarn_files.h"
#include "engine/zarn_hash.h"
#include "engine/zarn_string_std.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/bosses/drip_boss.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "replay/internal/replay_state.h"
#include "replay/recorder.h"
#include "replay/recording_writer.h"

namespace
{

char const* const gStateFields[7] = {"zoom",    "robot x",        "robot y",       "physics rng",
                                     "objects", "active objects", "paused objects"};

bool Stopped()
{
    return !gViewerStopped.empty();
}

std::string Format(char const* format, va_list args)
{
    if (!format) return std::string();
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

// Fails the replay (the verifier's process ends there).
void Fail(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    ReplayFinish(false, "%s", message.c_str());
}

// The first 'T' record from gReplayNext on, before any 'R' or 'X'; null when none.
ReplayRecord const* NextUpdate()
{
    for (uint64_t i = gReplayNext; i < gReplayRecords.size(); i++)
    {
        ReplayRecord const& r = gReplayRecords[i];
        if (r.kind == 'T') return &r;
        if (r.kind == 'R' || r.kind == 'X') return nullptr;
    }
    return nullptr;
}

uint32_t ViewerActions(ReplayRecord const& t)
{
    uint32_t mask = 0;
    if (t.actions & 1u) mask |= 1u;
    if (t.actions & 2u) mask |= 2u;
    if (t.pressed & 0x10u) mask |= 4u;
    if (t.actions & 0x20u) mask |= 8u;
    if (t.actions & 0x40u) mask |= 0x10u;
    if (t.actions & 0x80u) mask |= 0x20u;
    if (t.pressed & 0x100u) mask |= 0x40u;
    if (t.pressed & 0x200u) mask |= 0x80u;
    return mask;
}

// The drip bosses of a world: the main list, then the parked objects, each in order.
int CountDripBosses(World* world)
{
    int n = 0;
    for (int i = 0; i < world->objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(world->objects[i]);
        if (p && p->typeId == kTypeDripBoss) n++;
    }
    for (int i = 0; i < world->pausedObjects.GetCount(); i++)
    {
        Player* p = world->pausedObjects[i];
        if (p && p->typeId == kTypeDripBoss) n++;
    }
    return n;
}

// The state check of a stretch's start: the keyframe, or the state line of a text recording.
std::string StartDifference(ReplayRecord const& r, World* world, bool& differs)
{
    if (r.hasKeyframe)
    {
        std::string d = CheckKeyframe(r, world);
        differs = !d.empty();
        return d;
    }
    std::string line = RecorderStateString(world).c();
    differs = r.State().empty() || line != r.State();
    return differs ? DescribeStateDifference(r.State(), line) : std::string();
}

}  // namespace

bool ReplayOpen(char const* path)
{
    gReplayPath = path ? path : "";
    size_t slash = gReplayPath.rfind('/');
    if (slash == std::string::npos)
    {
        gReplayDir = ".";
        gReplayName = gReplayPath;
    }
    else
    {
        gReplayDir = gReplayPath.substr(0, slash);
        gReplayName = gReplayPath.substr(slash + 1);
    }
    // A file larger than any recording is refused at once, unread (measured first; a file that
    // grows meanwhile is cut one byte past the limit and refused all the same).
    std::string bytes;
    size_t limit = static_cast<size_t>(kRecordingMaxBytes);
    String file = FromStdString(gReplayPath);
    bool tooLarge = GetFileSize(file) > kRecordingMaxBytes;
    bool read = !tooLarge && ReadWholeFile(file, bytes, limit + 1);
    if (tooLarge || bytes.size() > limit)
    {
        std::printf("REPLAY %s is larger than any recording (%zu bytes at most)\n",
                    gReplayPath.c_str(), limit);
        std::fflush(stdout);
        return false;
    }
    if (!read)
    {
        std::printf("REPLAY cannot open %s\n", gReplayPath.c_str());
        std::fflush(stdout);
        return false;
    }
    size_t n = gReplayPath.size();
    if (n >= 8 && gReplayPath.compare(n - 7, 7, ".vzdrec") == 0)
    {
        if (!LoadRecording3(bytes)) return false;
    }
    else
    {
        if (!ReadTextRecording(bytes)) return false;
    }
    if (ReplayHeaderText("level_source") == "editor")
    {
        std::printf(
            "REPLAY %s is a test play inside the editor, which the game no longer has; it can't be "
            "replayed\n",
            gReplayPath.c_str());
        std::fflush(stdout);
        return false;
    }
    gReplayOn = true;
    return true;
}

bool ReplayActive()
{
    return gReplayOn;
}

String ReplayFileName()
{
    return FromStdString(gReplayName);
}

String ReplayHeader(char const* key, char const* fallback)
{
    return FromStdString(ReplayHeaderText(key ? key : "", fallback ? fallback : ""));
}

void ReplayLevelStarted(World* world)
{
    if (!gReplayOn || Stopped() || !world) return;
    if (!gViewer)
    {
        if (gReplayNext != 0) return;
    }
    else if (!gViewerExpectStart)
    {
        return;
    }
    gViewerExpectStart = false;
    if (gReplayNext >= gReplayRecords.size()) return;
    ReplayRecord const& r = gReplayRecords[gReplayNext];
    std::string seed = std::to_string(gPhysicsRand.seed);
    std::string recorded = ReplayHeaderText("seed");
    if (seed != recorded)
    {
        Fail("the level loads with seed %s, the recording has %s (wrong level copy?)", seed.c_str(),
             recorded.c_str());
        return;
    }
    bool differs = false;
    std::string d = StartDifference(r, world, differs);
    if (differs)
    {
        Fail("the state right after loading differs:%s", d.c_str());
        return;
    }
    gReplayNext += 1;
    gSegments = 1;
    // A save the recording made before the stretch's first update, or a stretch without
    // updates, is asked for at once.
    LookAhead();
}

void ReplayWorldUpdateStart(World* world)
{
    if (!world || world != gWorld || Stopped()) return;
    gInTick = true;
    gTickEvents.clear();
    ReplayRecord const* t = NextUpdate();
    if (!t) return;
    if (gAppPtr) gAppPtr->mUpdateCount = t->appUpdates;
    world->tickInput.appUpdates = t->appUpdates;
    if (t->hasZoom) world->zoom = t->Zoom();
}

bool ReplayActions(World* world, uint32_t* mask)
{
    if (!world || world != gWorld) return false;
    if (!gViewer)
    {
        if (!gReplayActions) return false;
        if (gReplayWantRestore != 0)
        {
            *mask = 0;
            return true;
        }
        ReplayRecord const* t = NextUpdate();
        *mask = t ? t->actions : 0;
        return true;
    }
    if (gReplayWantRestore != 0 || Stopped())
    {
        *mask = 0;
        return true;
    }
    ReplayRecord const* t = NextUpdate();
    *mask = !t ? 0 : gReplayActions ? t->actions : ViewerActions(*t);
    return true;
}

void ReplayKeys(char* keys, char const* previousKeys)
{
    char* previous = const_cast<char*>(previousKeys);
    ReplayRecord const* t = nullptr;
    if (gWorld && gReplayWantRestore == 0 && !gReplayActions) t = NextUpdate();
    for (int i = 0; i < 12; i++)
    {
        int code = RecorderInputKey(i);
        if (code < 0 || code >= 512) continue;
        bool held = false;
        bool before = false;
        if (t && i < 10)
        {
            held = (t->actions >> i) & 1u;
            before = held && !((t->pressed >> i) & 1u);
        }
        keys[code] = held ? 1 : 0;
        if (previous) previous[code] = before ? 1 : 0;
    }
}

void ReplayEvent(World* world, char const* name)
{
    if (!world || world != gWorld || Stopped() || !name) return;
    if (std::strcmp(name, "win") == 0) gWinTick = world->tick;
    if (std::strcmp(name, "die") == 0) gDeaths += 1;
    gTickEvents.push_back(name);
}

String ReplaySaveIdentity(int* number)
{
    if (gViewer)
    {
        for (uint64_t i = gReplayNext; i < gReplayRecords.size(); i++)
        {
            ReplayRecord const& r = gReplayRecords[i];
            if (r.kind == 'X') break;
            if (r.kind == 'E' && r.Name() == "save")
            {
                if (r.saveNumber != 0) gReplaySaveNumber = r.saveNumber - 1;
                break;
            }
        }
    }
    gReplaySaveNumber += 1;
    if (number) *number = gReplaySaveNumber;
    return FromStdString(gReplayName);
}

void ReplaySaved(String path)
{
    if (gInTick) gTickEvents.push_back("save" + std::to_string(gReplaySaveNumber));
}

namespace
{

// With QJT_REPLAY_TRACE naming a file, every matched update writes a line there: the update, the
// recording's state hash, and a hash of what that one leaves out (the grid's words, the goo
// flags, the objects' cells, hit points and off-window counts, the map's memory and markers), so
// that two builds' runs of a recording can be compared tick by tick.
void TraceUpdate(int update, World* world)
{
    static FILE* trace = [] {
        char const* path = std::getenv("QJT_REPLAY_TRACE");
        return path && *path ? std::fopen(path, "w") : nullptr;
    }();
    if (!trace) return;
    uint32_t h = kFnv1aBasis;
    auto mix = [&h](void const* data, size_t size) { h = Fnv1a(data, size, h); };
    mix(world->cells.data(), world->cells.size() * sizeof(uint32_t));
    mix(&world->touchedGoo, sizeof world->touchedGoo);
    mix(world->mapBytes.data(), world->mapBytes.size());
    mix(world->markers.data(), world->markers.size());
    for (int i = 0; i < world->objects.GetCount(); i++)
    {
        Player const* p = static_cast<Player const*>(world->objects[i]);
        int32_t values[5] = {p->cell.x, p->cell.y, p->hitPoints, p->offWindowCount,
                             p->touchedGoo ? 1 : 0};
        mix(values, sizeof values);
    }
    std::fprintf(trace, "%d %08x %08x\n", update, Rec3StateHash(world), h);
    std::fflush(trace);
}

}  // namespace

void ReplayEndTick(World* world)
{
    if (!world || world != gWorld || Stopped()) return;
    gInTick = false;
    int32_t u = world->tick;
    std::vector<std::string> recorded;
    ReplayRecord const* t = nullptr;
    while (!t)
    {
        if (gReplayNext >= gReplayRecords.size())
        {
            Fail("the replay ran update %d, but the recording has \"%s\" next", u, "(end of file)");
            return;
        }
        ReplayRecord const& r = gReplayRecords[gReplayNext];
        if (r.kind == 'E' && r.update == u && r.Where() != "between")
        {
            gReplayNext += 1;
            recorded.push_back(r.Name() == "save" ? "save" + std::to_string(r.saveNumber)
                                                  : r.Name());
        }
        else if (r.kind == 'T' && r.update == u)
        {
            t = &r;
        }
        else if (r.kind == 'T')
        {
            Fail("the replay ran update %d where the recording has update %d", u, r.update);
            return;
        }
        else
        {
            Fail("the replay ran update %d, but the recording has \"%s\" next", u,
                 RecordLine(r).c_str());
            return;
        }
    }
    CompareEvents(u, recorded);
    if (Stopped()) return;
    if (t->hasKeyframe)
    {
        std::string d = CheckKeyframe(*t, world);
        if (!d.empty())
        {
            Fail("the keyframe after update %d differs (the %d updates before it ran):%s", u,
                 gReplayUpdatesMatched, d.c_str());
            return;
        }
    }
    else if (!t->State().empty() && !ReplayEnvOn("QJT_REPLAY_INPUTS"))
    {
        std::string line = RecorderStateString(world).c();
        if (line != t->State())
        {
            Fail("update %d differs (the %d updates before it matched):%s", u,
                 gReplayUpdatesMatched, DescribeStateDifference(t->State(), line).c_str());
            return;
        }
    }
    TraceUpdate(u, world);
    gReplayNext += 1;
    gReplayUpdatesMatched += 1;
    gReplayLastProgressFrame = gReplayDriverFrame;
    if (u == gWinTick) gWinTimer = world->shownTime;
    if (gViewer && gWinTick >= 0)
        gViewerDone = true;
    else
        LookAhead();
}

void ReplayRestored(World* world)
{
    if (Stopped() || !world) return;
    if (gReplayNext >= gReplayRecords.size() || gReplayRecords[gReplayNext].kind != 'R')
    {
        Fail("a save was restored where the recording has none");
        return;
    }
    int32_t n = gReplayRecords[gReplayNext].saveNumber;
    gReplayNext += 1;
    std::string text;
    if (gReplayNext < gReplayRecords.size() && gReplayRecords[gReplayNext].kind == 'D')
    {
        text = gReplayRecords[gReplayNext].Name();
        gReplayNext += 1;
    }
    char const* dirmod = std::getenv("QJT_REPLAY_DIRMOD");
    if (dirmod && std::atoi(dirmod) == n && std::strchr(dirmod, ':'))
        text = std::strchr(dirmod, ':') + 1;
    int bosses = CountDripBosses(world);
    if (bosses > 0)
    {
        std::printf("REPLAY   restore of save %d: %d drip boss(es)%s%s\n", n, bosses,
                    text.empty() ? "" : ", DIRMOD ", text.c_str());
        std::fflush(stdout);
        SetDripBossDirections(*world, FromStdString(text));
    }
    gLastRestore = n;
    gLastRestoreDirMod = text;
    if (gReplayNext >= gReplayRecords.size() || gReplayRecords[gReplayNext].kind != 'S')
    {
        Fail("the recording has no state after RESTORE");
        return;
    }
    bool differs = false;
    std::string d = StartDifference(gReplayRecords[gReplayNext], world, differs);
    if (differs)
    {
        Fail("the state right after restoring save %d differs:%s", n, d.c_str());
        return;
    }
    gReplayNext += 1;
    gSegments += 1;
    LookAhead();
}

int ReplayLastRestore(String* dirmod)
{
    if (dirmod) *dirmod = FromStdString(gLastRestoreDirMod);
    return gLastRestore;
}

bool ReplayDripBossLetters(World* world, int save, String* letters)
{
    // The replay applies the direction letters itself when it checks a restore (ReplayRestored),
    // before the restored state is compared; the game's own restore line is not wanted.
    return false;
}

void LookAhead()
{
    if (Stopped()) return;
    // The viewer follows its plan: past the save where the current step hands over, play goes on
    // at the next step's restore.
    if (gViewer && gViewerStep + 1 < gViewerPath.size() &&
        gReplayNext > gViewerPath[gViewerStep].last)
    {
        gViewerStep += 1;
        gReplayNext = gViewerPath[gViewerStep].first;
        gReplayWantRestore =
            gReplayNext < gReplayRecords.size() ? gReplayRecords[gReplayNext].saveNumber : 0;
        gReplayWantBetweenSave = false;
        return;
    }
    if (gReplayNext >= gReplayRecords.size()) return;
    ReplayRecord const& r = gReplayRecords[gReplayNext];
    if (r.kind == 'X')
    {
        Rec3EndSegmentAs(FromStdString(r.Name()));
        if (gReplayNext + 1 == gReplayRecords.size())
            ReplayFinish(true, nullptr);
        else if (gReplayRecords[gReplayNext + 1].kind == 'R')
            gReplayWantRestore = gReplayRecords[gReplayNext + 1].saveNumber;
    }
    else if (r.kind == 'E' && r.Name() == "save" && r.Where() == "between")
    {
        gReplayWantBetweenSave = true;
    }
}

std::string ReplayLevelLine(std::string const& title, std::string const& author,
                            std::string const& plazId, std::string const& seed)
{
    // A level of your own has no service number and a run may carry no author: the parts that
    // are absent are left out rather than printed empty.
    std::string line = "REPLAY   level: " + title;
    if (!author.empty()) line += " by " + author;
    if (!plazId.empty()) line += " (plaz " + plazId + ")";
    return line + ", seed " + seed + "\n";
}

std::string ReplayReport(bool passed, std::string const& message)
{
    char line[4096];
    std::string out;
    std::snprintf(line, sizeof line, "REPLAY %s %s\n", passed ? "PASSED" : "FAILED",
                  gReplayName.c_str());
    out += line;
    out += ReplayLevelLine(ReplayHeaderText("title"), ReplayHeaderText("author"),
                           ReplayHeaderText("plaz_id"), ReplayHeaderText("seed"));
    std::snprintf(line, sizeof line, "REPLAY   %d updates matched in %d segment(s)%s",
                  gReplayUpdatesMatched, gSegments, gWinTick < 0 ? "\n" : "");
    out += line;
    if (gWinTick >= 0)
    {
        std::snprintf(line, sizeof line, ", won at update %d (as recorded)\n", gWinTick);
        out += line;
    }
    std::snprintf(line, sizeof line, "REPLAY   deaths: %d\n", gDeaths);
    out += line;
    if (gWinTick >= 0)
    {
        std::snprintf(line, sizeof line, "REPLAY   timer: %d\n", gWinTimer);
        out += line;
    }
    if (gWorld)
    {
        std::snprintf(line, sizeof line, "REPLAY   physics: %d\n", gWorld->physicsVersion);
        out += line;
    }
    if (!message.empty()) out += "REPLAY   " + message + "\n";
    return out;
}

void ReplayFinish(bool passed, char const* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = Format(format, args);
    va_end(args);
    if (!gViewer)
    {
        std::string report = ReplayReport(passed, message);
        std::fputs(report.c_str(), stdout);
        std::fflush(stdout);
        if (gReplayNoExit)
        {
            // Tests and benchmarks keep the process: the replay stops like a viewer's.
            gReplayOutcome = report;
            if (passed)
                gViewerDone = true;
            else if (gViewerStopped.empty())
                gViewerStopped = message.empty() ? "the recording ends here" : message;
            return;
        }
        // A preview of a recorded run that never reached its tick fails rather than passes.
        PreviewReplayEnded();
        // No normal shutdown: the world and the game are mid-update.
        _exit(passed ? 0 : 1);
    }
    if (passed)
    {
        gViewerDone = true;
        return;
    }
    if (Stopped()) return;
    gViewerStopped = message.empty() ? "the recording ends here" : message;
    std::printf("REPLAY FAILED %s after %d matched updates: %s\n", gReplayName.c_str(),
                gReplayUpdatesMatched, gViewerStopped.c_str());
    std::fflush(stdout);
}

std::string CheckKeyframe(ReplayRecord const& record, World* world)
{
    if (ReplayEnvOn("QJT_REPLAY_INPUTS")) return std::string();
    uint32_t h = Rec3StateHash(world);
    // The timer is compared unless the verifier's own switch says otherwise.
    bool timerOk =
        ReplayEnvOn("QJT_REPLAY_IGNORE_TIMER") || world->shownTime == record.keyframeTimer;
    if (h == record.keyframeHash && timerOk) return std::string();
    char text[256];
    std::snprintf(text, sizeof text,
                  "\nREPLAY     state hash: recorded %08x, replayed %08x\nREPLAY     timer: "
                  "recorded %d, replayed %d",
                  record.keyframeHash, h, record.keyframeTimer, world->shownTime);
    return text;
}

std::string DescribeStateDifference(std::string const& recorded, std::string const& replayed)
{
    std::vector<std::string> a = Split(recorded);
    std::vector<std::string> b = Split(replayed);
    std::string out;
    for (size_t j = 0; j < 7 && j < a.size() && j < b.size(); j++)
    {
        if (a[j] == b[j]) continue;
        out += "\nREPLAY     ";
        out += gStateFields[j];
        out += ": recorded " + a[j] + ", replayed " + b[j];
    }
    return out;
}

void CompareEvents(int update, std::vector<std::string> const& recorded)
{
    if (recorded == gTickEvents || ReplayEnvOn("QJT_REPLAY_INPUTS")) return;
    std::string a, b;
    for (std::string const& s : recorded) a += " " + s;
    for (std::string const& s : gTickEvents) b += " " + s;
    Fail("events of update %d differ: recorded [%s ], replayed [%s ]", update, a.c_str(),
         b.c_str());
}
