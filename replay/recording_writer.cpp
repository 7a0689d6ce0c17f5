// The recording writer (see recording_writer.h): global state of the one open recording, the
// segment in progress, and the encoding of the file.
#include "replay/recording_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "app/zarn_app.h"
#include "engine/zarn_files.h"
#include "engine/zarn_hash.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_random.h"
#include "engine/zarn_string_std.h"
#include "game/game_links.h"
#include "game/world/player.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "engine/zarn_console.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "levels/levels_links.h"
#include "levels/proto_wire.h"
#include "platform/os_core.h"
#include "replay/internal/writer_state.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "replay/replay_viewer.h"
#include "replay/world_state_hash.h"

namespace
{

// The longest file name, and what the name needs besides its base: the time text
// "YYYYmmdd-HHMMSS" (15), "-mmm_" (5) and ".vzdrec" (7).
constexpr size_t kMaxName = 255;
constexpr size_t kMaxBase = kMaxName - 15 - 5 - 7;
// The open recording is written out at least this often (updates of 1/50 s): a crash loses at
// most the play since the last of these, or since the last save, win or segment end.
constexpr uint32_t kFlushEveryUpdates = 250;

std::string gFolder;
std::string gName;
std::string gFile;
RecSegment gSeg;
ZarnRandom gRandAfterTick;
std::string gLastFinished;
int32_t gSaveNumber = 0;
World* gRecWorld = nullptr;
bool gWriterInTick = false;
int32_t gTimerSavedBefore = 0;
int32_t gFastTimeBefore = 0;
uint32_t gLastMask = 0;
uint32_t gUpdates = 0;
uint32_t gLastActionUpdate = 0;
float gZoomAfterTick = 0.0f;
bool gSavedSinceTick = false;
int32_t gLastAppTime = 0;
uint32_t gLastClockUpdate = 0;
bool gKeyframeAfterTick = false;
uint32_t gWriterDeaths = 0;
bool gWon = false;
bool gFlushAfterTick = false;
// The recording's file could not be written (read-only or full home): said once per recording.
bool gWriteFailed = false;
int64_t gTestClock = 0;

char const* const kActionNames[8] = {"left",   "right",    "jump",   "shoot",
                                     "rocket", "rocketup", "zoomin", "zoomout"};

int32_t AppUpdates()
{
    return gAppPtr ? gAppPtr->mUpdateCount : 0;
}

int64_t NowMicroseconds()
{
    if (gTestClock != 0) return gTestClock;
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bool EnvSet(char const* name)
{
    return std::getenv(name) != nullptr;
}

std::string EnvText(char const* name)
{
    char const* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Text(String const& s)
{
    return std::string(s.c());
}

std::string HeaderText(char const* key, char const* fallback)
{
    return Text(ReplayHeader(key, fallback));
}

void SanitizeBase(std::string& base)
{
    for (char& c : base)
    {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok) c = '_';
    }
    if (base.size() > kMaxBase) base.resize(kMaxBase);
}

// The level path begins with "data://" (case by the String's flag).
bool IsBuiltIn(String const& path)
{
    return path.IsCaseSensitive() ? std::strncmp(path.c(), "data://", 7) == 0
                                  : strncasecmp(path.c(), "data://", 7) == 0;
}

std::string ReadWholeFile(std::string const& path)
{
    int size = 0;
    char* data = EnginePlatform().ReadFile(path.c_str(), &size);
    if (!data) return std::string();
    std::string bytes(data, size > 0 ? static_cast<size_t>(size) : 0);
    std::free(data);
    return bytes;
}

bool WriteWholeFile(std::string const& path, std::string const& bytes)
{
    IOBuffer buffer;
    buffer.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    return buffer.CommitFile(path.c_str());
}

// Writes the whole recording through a temporary file renamed into place: the file on disk is
// either the old one or the new one, never a torn mix. A write that fails (a read-only or full
// home) is said on the console once, until a write succeeds again; the next write tries anew.
// Writes the file through a temporary file renamed into place, without waiting for the disk:
// what a process that dies leaves is in the system's cache all the same, and waiting for the
// disk at every save and every 5 s of play would cost several milliseconds each time. While
// the storage is kept in memory (a tool run) the platform's own write is used.
bool WriteUnsynced(std::string const& path, std::string const& bytes)
{
    if (OS_Core::IsStorageInMemory()) return WriteWholeFile(path, bytes);
    String real = EnginePlatform().FixPath(path.c_str());
    if (real.Len() <= 0) return false;
    std::string target(real.c());
    size_t slash = target.rfind('/');
    std::string temp = slash == std::string::npos
                           ? "." + target + ".part"
                           : target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".part";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = ::close(fd) == 0 && done == bytes.size();
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// The file as it stands at a segment end goes to the disk through the platform's write, which
// waits for the disk; the writes in between (durable false) do not wait.
void WriteRecordingFile(std::string const& bytes, bool durable)
{
    MakeDirectory(FromStdString(gFolder + "/"));
    std::string path = gFolder + "/" + gName;
    if (durable ? WriteWholeFile(path, bytes) : WriteUnsynced(path, bytes))
    {
        if (gWriteFailed) gConsole.Out("Recording: %s is written again", path.c_str());
        gWriteFailed = false;
        return;
    }
    if (!gWriteFailed)
        gConsole.Out("Recording: %s could not be written; this run is not being recorded",
                     path.c_str());
    gWriteFailed = true;
}

// True when the recording's bytes hold the save with this number (a save event of any
// segment): only then can a resume from that save continue it.
bool RecordingHoldsSave(std::string const& bytes, int number)
{
    try
    {
        ProtoReader top(bytes);
        while (top.Next())
        {
            if (top.Field() != 3 || top.WireType() != 2) continue;
            ProtoReader seg = top.Message();
            while (seg.Next())
            {
                if (seg.Field() != 9 || seg.WireType() != 2) continue;
                ProtoReader ev = seg.Message();
                int32_t kind = 0;
                int32_t value = 0;
                while (ev.Next())
                {
                    if (ev.Field() == 2 && ev.WireType() == 0) kind = ev.Int32();
                    if (ev.Field() == 3 && ev.WireType() == 0) value = ev.Int32();
                }
                if (kind == 4 && value == number) return true;
            }
        }
    }
    catch (ProtoError const&)
    {
    }
    return false;
}

void WriteKeyframe(ProtoWriter& parent, int field, RecKeyframe const& k)
{
    ProtoWriter w(parent, field, true);
    w.UInt32(1, k.update);
    w.Int32(2, k.timer);
    w.Fixed32(3, k.stateHash);
}

void AppendKeyframe(World* world)
{
    gSeg.keyframes.push_back({gUpdates, world->shownTime, Rec3StateHash(world)});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------------------------

void EncodeRecordingHeader(std::string& file, RecHeader const& h)
{
    ProtoWriter top(file);
    top.UInt32(1, 4);
    ProtoWriter w(top, 2, true);
    w.Bytes(1, "10.0");
    w.UInt32(2, 1);
    w.Fixed32(3, h.levelHash);
    w.UInt32(4, static_cast<uint32_t>(h.levelSource));
    if (h.levelId != 0) w.Int64(5, h.levelId);
    if (h.plazId != 0) w.Int64(6, h.plazId);
    w.Bytes(7, h.title);
    if (!h.author.empty()) w.Bytes(8, h.author);
    w.Bytes(9, h.levelFile);
    if (h.oldVersion) w.UInt32(10, 1);
    w.Int32(11, h.gameType);
    w.Int32(12, h.seed);
    if (h.camera)
    {
        w.UInt32(13, h.cameraWidth);
        w.UInt32(14, h.cameraHeight);
    }
    if (h.touchControls) w.UInt32(15, 1);
    if (h.useController) w.UInt32(16, 1);
    w.Int64(18, h.started);
    for (char const* name : kActionNames) w.Bytes(19, name);
}

void EncodeSegment(std::string& file, RecSegment const& s, RecSegmentEnd const& e)
{
    ProtoWriter top(file);
    ProtoWriter w(top, 3, true);
    if (s.saveNumber != 0) w.UInt32(1, s.saveNumber);
    w.Int32(2, s.mixCounter);
    w.Int32(3, s.appUpdates);
    WriteKeyframe(w, 4, s.start);
    w.PackedUInt32(7, s.clockSkipUpdates);
    w.PackedSInt32(8, s.clockSkips);
    for (RecEvent const& ev : s.events)
    {
        ProtoWriter m(w, 9, true);
        m.UInt32(1, ev.update);
        m.Int32(2, ev.kind);
        if (ev.value != 0) m.Int32(3, ev.value);
        if (ev.afterTick != 0) m.UInt32(4, ev.afterTick);
        if (ev.kind == 7) m.Float(5, ev.zoom);
    }
    for (RecKeyframe const& k : s.keyframes) WriteKeyframe(w, 10, k);
    {
        ProtoWriter m(w, 11, true);
        m.UInt32(1, static_cast<uint32_t>(e.reason));
        m.UInt32(2, e.updates);
        m.Int32(3, e.timer);
        m.UInt32(4, e.deaths);
        if (e.won) m.UInt32(5, 1);
        m.Int32(6, e.ticks);
    }
    if (!s.dirmod.empty()) w.Bytes(12, s.dirmod);
    w.PackedUInt32(13, s.actionUpdates);
    w.PackedUInt32(14, s.actionMasks);
}

RecSegment const& Rec3CurrentSegment()
{
    return gSeg;
}

// ---------------------------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------------------------

String RecordingLevelName(String path)
{
    std::string p = Text(path);
    size_t slash = p.find_last_of("/\\");
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.resize(dot);
    return FromStdString(base);
}

String RecordingBaseName(String path)
{
    std::string base = Text(RecordingLevelName(path));
    SanitizeBase(base);
    return FromStdString(base);
}

String RecordingFileName(int64_t microseconds, String base)
{
    std::string b = Text(base);
    if (b.size() > kMaxBase) b.resize(kMaxBase);
    time_t seconds = static_cast<time_t>(microseconds / 1000000);
    struct tm local = {};
    localtime_r(&seconds, &local);
    char when[64];
    if (std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local) == 0) when[0] = 0;
    int ms = static_cast<int>((microseconds / 1000) % 1000);
    if (ms < 0) ms += 1000;
    char ms3[8];
    std::snprintf(ms3, sizeof ms3, "%03d", ms);
    std::string name = std::string(when) + "-" + ms3 + "_" + b + ".vzdrec";
    return FromStdString(name);
}

bool IsPlainFileName(String const& name)
{
    std::string n = Text(name);
    if (n.empty() || n == "." || n == "..") return false;
    return n.find_first_of("/\\:") == std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// The writer's operations
// ---------------------------------------------------------------------------------------------

String Rec3Folder()
{
    std::string folder = EnvText("VZD_RECORDINGS");
    if (!folder.empty()) return FromStdString(folder);
    if (ReplayActive() || RecorderBotActive()) return String();
    return String("sandbox://recordings");
}

String Rec3ListFolder()
{
    std::string folder = EnvText("VZD_RECORDINGS");
    if (!folder.empty()) return FromStdString(folder);
    if ((ReplayActive() && !ReplayViewing()) || RecorderBotActive()) return String();
    return String("sandbox://recordings");
}

namespace
{

// Writes the open recording as it stands: its finished segments and the segment in progress,
// closed as though the player had left at this moment (or won, once the level is won). The
// file on disk is thus a whole recording that verifies for what it holds, whenever the game
// stops. Only between updates, when the world's state is that of a finished update.
void FlushOpenRecording()
{
    World* world = gRecWorld;
    if (!world || gFolder.empty() || gName.empty()) return;
    RecSegment seg = gSeg;
    if (seg.keyframes.empty() || seg.keyframes.back().update != gUpdates)
    {
        ZarnRandom now = gPhysicsRand;
        gPhysicsRand = gRandAfterTick;
        seg.keyframes.push_back({gUpdates, world->shownTime, Rec3StateHash(world)});
        gPhysicsRand = now;
    }
    RecSegmentEnd end;
    end.reason = gWon ? 1 : 2;
    end.updates = gUpdates;
    end.timer = world->shownTime;
    end.deaths = gWriterDeaths;
    end.won = gWon;
    end.ticks = world->updateCount;
    std::string file = gFile;
    EncodeSegment(file, seg, end);
    WriteRecordingFile(file, false);
}

// Opens a new recording of the level at path: its folder, name and header (the file holds no
// segment yet). False when nothing is recorded (no recordings folder).
bool OpenNewRecording(World* world, String path, bool oldVersion)
{
    gFolder = Text(Rec3Folder());
    if (gFolder.empty()) return false;
    gWriteFailed = false;

    RecHeader h;
    // The community-play context lives in the online layer above this one; a level played
    // there is recorded as a file level until that layer reports its identity.
    h.levelSource = IsBuiltIn(path) ? 1 : 4;
    std::string base = Text(RecordingLevelName(path));
    h.levelFile = Text(path);
    h.oldVersion = oldVersion;

    bool replaying = ReplayActive();
    if (replaying)
    {
        std::string source = HeaderText("level_source", "");
        h.levelSource = source == "plazzo" ? 2 : source == "editor" ? 3 : source == "file" ? 4 : 1;
        h.plazId = std::atoll(HeaderText("plaz_id", "0").c_str());
        if (h.plazId < 1) h.plazId = 0;
        h.levelId = std::atoll(HeaderText("level_id", "0").c_str());
        h.title = HeaderText("title", "");
        h.author = HeaderText("author", "");
        h.levelFile = HeaderText("level_file", "");
        h.oldVersion = HeaderText("level_version", "") == "old";
        if (h.levelId > 0)
            base = "level" + std::to_string(h.levelId);
        else if (h.plazId > 0)
            base = "plaz" + std::to_string(h.plazId);
        else if (h.levelSource == 3)
            base = "editortest";
        else
            base = h.title;
    }
    // The title is what the replays screen shows: the level's name as the player wrote it
    // ("My level 1"); only the file name needs the safe form ("My_level_1").
    if (h.title.empty()) h.title = base;
    SanitizeBase(base);

    int64_t now = NowMicroseconds();
    gName = Text(RecordingFileName(now, FromStdString(base)));
    h.started = now / 1000;
    if (replaying)
    {
        std::string name = Text(ReplayFileName());
        size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        gName = name + ".vzdrec";
        std::string started = HeaderText("started", "");
        struct tm t = {};
        if (started.size() > 23 && strptime(started.c_str(), "%Y-%m-%dT%H:%M:%S", &t))
        {
            long offset = std::atol(started.substr(19, 5).c_str());
            h.started =
                (static_cast<int64_t>(timegm(&t)) - offset / 100 * 3600 - offset % 100 * 60) * 1000;
        }
    }

    h.levelHash = static_cast<uint32_t>(HashLevelContent(path));
    if (EnvSet("VZD_RECORDINGS") && !replaying)
    {
        // A file larger than any level (a refused one) is not copied, nor read.
        std::string bytes;
        if (GetFileSize(path) <= static_cast<long long>(kLevelFileMaxBytes))
            bytes = ReadWholeFile(Text(path));
        bool zibble = IsLevelFile(bytes.data(), static_cast<int>(bytes.size()));
        char copy[64];
        std::snprintf(copy, sizeof copy, "/levels/%08x.%s", h.levelHash,
                      zibble ? "zibble" : "wumble");
        std::string copyPath = gFolder + copy;
        if (!DoesFileExist(FromStdString(copyPath)))
        {
            MakeDirectory(FromStdString(gFolder + "/levels/"));
            if (!bytes.empty()) WriteWholeFile(copyPath, bytes);
        }
    }

    GameShellInputLink& shell = GameShellInput();
    h.gameType = LevelsShell().GameType();
    h.seed = gPhysicsRand.seed;
    if (world->physicsVersion <= 1)
    {
        h.camera = true;
        h.cameraWidth = static_cast<uint32_t>(static_cast<int64_t>(world->CameraWidth()));
        if (gAppPtr)
        {
            AppGraphicsLink& g = gAppPtr->Graphics();
            h.cameraHeight =
                static_cast<uint32_t>(g.PageHeight() - static_cast<int>(g.ReservedMarginY()));
        }
    }
    h.touchControls = shell.TouchControls();
    h.useController = shell.UseController();

    gFile.clear();
    EncodeRecordingHeader(gFile, h);
    return true;
}

}  // namespace

void Rec3LevelStarted(World* world, String path, bool oldVersion)
{
    EndSegment(4);
    if (!OpenNewRecording(world, path, oldVersion)) return;
    gSaveNumber = 0;
    BeginSegment(world, 0, String());
    // The recording is on disk from the level's first update.
    FlushOpenRecording();
}

void BeginSegment(World* world, uint32_t saveNumber, String dirmod)
{
    gSeg = RecSegment();
    gSeg.saveNumber = saveNumber;
    gSeg.dirmod = Text(dirmod);
    gSeg.mixCounter = world->tick;
    gSeg.appUpdates = AppUpdates();
    gUpdates = 0;
    gSeg.start = {0, world->shownTime, Rec3StateHash(world)};
    gRandAfterTick = gPhysicsRand;
    gLastMask = 0;
    gLastActionUpdate = 0;
    gZoomAfterTick = world->zoom;
    gLastAppTime = gSeg.appUpdates;
    gLastClockUpdate = 0;
    gWriterDeaths = 0;
    gWon = false;
    gWriterInTick = false;
    gSavedSinceTick = false;
    gKeyframeAfterTick = false;
    gFlushAfterTick = false;
    gRecWorld = world;
}

void Rec3LevelResumed(World* world, String name, int saveNumber, String dirmod)
{
    std::string folder = Text(Rec3Folder());
    std::string n = Text(name);
    bool named = n.size() >= 7 && n.compare(n.size() - 7, 7, ".vzdrec") == 0;
    // The name comes from a save file: only a plain file name is joined to the folder.
    if (saveNumber < 1 || folder.empty() || !named || !IsPlainFileName(name))
    {
        EndSegment(4);
        return;
    }
    bool same = n == gName && folder == gFolder;
    EndSegment(4);
    if (!same)
    {
        std::string bytes;
        if (GetFileSize(FromStdString(folder + "/" + n)) <= kRecordingMaxBytes)
            bytes = ReadWholeFile(folder + "/" + n);
        if (bytes.empty() || !RecordingHoldsSave(bytes, saveNumber))
        {
            // The run before the save is lost (a crash before it reached the disk, a deleted
            // or damaged file): the rest of the run goes into a new recording, which begins at
            // the restore of that save.
            String level = gGame ? gGame->levelPath : String();
            if (!OpenNewRecording(world, level, false)) return;
            gSaveNumber = saveNumber;
            BeginSegment(world, static_cast<uint32_t>(saveNumber), dirmod);
            FlushOpenRecording();
            gConsole.Out(
                "Level: recording %s does not hold save %d; the rest of the run is "
                "recorded in %s",
                n.c_str(), saveNumber, gName.c_str());
            return;
        }
        gFile = bytes;
        gFolder = folder;
        gName = n;
        gSaveNumber = saveNumber;
        gWriteFailed = false;
    }
    BeginSegment(world, static_cast<uint32_t>(saveNumber), dirmod);
    FlushOpenRecording();
}

void EndSegment(int reason)
{
    World* world = gRecWorld;
    if (!world) return;
    if (gSeg.keyframes.empty() || gSeg.keyframes.back().update != gUpdates)
    {
        // The hash describes the state at the end of the last tick, even when the generator
        // has been used since.
        ZarnRandom now = gPhysicsRand;
        gPhysicsRand = gRandAfterTick;
        AppendKeyframe(world);
        gPhysicsRand = now;
    }
    RecSegmentEnd end;
    end.reason = reason;
    end.updates = gUpdates;
    end.timer = world->shownTime;
    end.deaths = gWriterDeaths;
    end.won = gWon;
    end.ticks = world->updateCount;
    EncodeSegment(gFile, gSeg, end);
    WriteRecordingFile(gFile, true);
    gLastFinished = gName;
    gRecWorld = nullptr;
}

void Rec3EndSegmentAs(String text)
{
    std::string t = Text(text);
    std::string word = t.substr(0, t.find(' '));
    int reason = word == "won" ? 1 : word == "saved" ? 3 : word == "restart" ? 4 : 2;
    EndSegment(reason);
}

void Rec3WorldUpdateStart(World* world)
{
    if (!world || world != gRecWorld || world->physicsVersion > 1) return;
    float zoom = world->zoom;
    if (zoom == gZoomAfterTick) return;  // a NaN on either side counts as a change
    if (!gSeg.events.empty() && gSeg.events.back().kind == 7 &&
        gSeg.events.back().update == gUpdates)
    {
        gSeg.events.back().zoom = zoom;
        return;
    }
    gSeg.events.push_back({gUpdates, 7, 0, 0, zoom});
}

void Rec3BeginTick(World* world)
{
    if (!world || world != gRecWorld) return;
    gWriterInTick = true;
    gTimerSavedBefore = world->timeBonus;
    gFastTimeBefore = world->penaltyShowTicks;
}

void Rec3Actions(World* world, uint32_t mask)
{
    if (!world || world != gRecWorld || !gWriterInTick || mask == gLastMask) return;
    gSeg.actionUpdates.push_back(gUpdates - gLastActionUpdate);
    gSeg.actionMasks.push_back(mask);
    gLastMask = mask;
    gLastActionUpdate = gUpdates;
}

void Rec3EndTick(World* world)
{
    if (!world || world != gRecWorld) return;
    gWriterInTick = false;
    gSavedSinceTick = false;
    int32_t saved = world->timeBonus - gTimerSavedBefore;
    if (saved > 0) gSeg.events.push_back({gUpdates, 5, saved, 0, 0.0f});
    if (world->penaltyShowTicks > gFastTimeBefore)
        gSeg.events.push_back({gUpdates, 6, world->penaltyShowTicks, 0, 0.0f});
    int32_t app = AppUpdates();
    if (app != gLastAppTime + 1)
    {
        gSeg.clockSkipUpdates.push_back(gUpdates - gLastClockUpdate);
        gSeg.clockSkips.push_back(app - gLastAppTime - 1);
        gLastClockUpdate = gUpdates;
    }
    gLastAppTime = app;
    gZoomAfterTick = world->zoom;
    gRandAfterTick = gPhysicsRand;
    gUpdates += 1;
    if (gUpdates % 500 == 0 || gKeyframeAfterTick) AppendKeyframe(world);
    gKeyframeAfterTick = false;
    if (gUpdates % kFlushEveryUpdates == 0 || gFlushAfterTick) FlushOpenRecording();
    gFlushAfterTick = false;
}

void Rec3Event(World* world, char const* name)
{
    if (!world || world != gRecWorld || !name) return;
    int32_t kind = 0;
    if (std::strcmp(name, "hurt") == 0)
        kind = 1;
    else if (std::strcmp(name, "die") == 0)
    {
        kind = 2;
        gWriterDeaths += 1;
    }
    else if (std::strcmp(name, "win") == 0)
    {
        kind = 3;
        gWon = true;
        // The win is on disk at the end of the update that wins.
        gFlushAfterTick = true;
    }
    else
        return;
    gSeg.events.push_back({gUpdates, kind, 0, 0, 0.0f});
    if (kind != 1) gKeyframeAfterTick = true;
}

String Rec3SaveIdentity(World* world, int* number)
{
    if (!world || world != gRecWorld)
    {
        if (number) *number = 0;
        return String();
    }
    gSaveNumber += 1;
    if (number) *number = gSaveNumber;
    return FromStdString(gName);
}

void Rec3Saved(World* world)
{
    if (!world || world != gRecWorld || gSaveNumber < 1) return;
    RecEvent e{gUpdates, 4, gSaveNumber, 0, 0.0f};
    if (!gWriterInTick)
    {
        // Between updates: after the last completed update, or, before the segment's first
        // update, marked 2 so readers place it right after the segment's start.
        e.update = gUpdates == 0 ? 0 : gUpdates - 1;
        e.afterTick = gUpdates == 0 ? 2 : 1;
    }
    gSeg.events.push_back(e);
    gSavedSinceTick = true;
    // The save names this recording: the recording reaches the disk with it (at the end of the
    // update when the save was made inside one).
    if (gWriterInTick)
    {
        gKeyframeAfterTick = true;
        gFlushAfterTick = true;
        return;
    }
    if (gSeg.keyframes.empty() || gSeg.keyframes.back().update != gUpdates) AppendKeyframe(world);
    FlushOpenRecording();
}

void Rec3LevelEnded(World* world)
{
    if (!world || world != gRecWorld) return;
    EndSegment(gWon ? 1 : gSavedSinceTick ? 3 : 2);
}

String Rec3OpenName()
{
    return FromStdString(gName);
}

bool Rec3WriteFailed()
{
    return gWriteFailed;
}

String Rec3LastFinished()
{
    return FromStdString(gLastFinished);
}

uint32_t Rec3StateHash(World* world)
{
    uint32_t h = kFnv1aBasis;
    if (world->physicsVersion <= 1)
        h = Fnv1aWord(h, StateBits(world->zoom, StateFloatBits::OneNaN));
    Robot* robot = world->robot;
    h = Fnv1aWord(h, StateBits(robot ? robot->position.x : 0.0f, StateFloatBits::OneNaN));
    h = Fnv1aWord(h, StateBits(robot ? robot->position.y : 0.0f, StateFloatBits::OneNaN));
    WorldStateHashes state = WorldStateHash(world, h, StateFloatBits::OneNaN);
    h = Fnv1aWord(state.random, state.objects);
    h = Fnv1aWord(h, static_cast<uint32_t>(world->objects.GetCount()));
    h = Fnv1aWord(h, static_cast<uint32_t>(world->pausedObjects.GetCount()));
    return h;
}

void Rec3SetClockForTesting(int64_t microseconds)
{
    gTestClock = microseconds;
}

void Rec3ResetForTesting()
{
    gFolder.clear();
    gName.clear();
    gFile.clear();
    gSeg = RecSegment();
    gRandAfterTick = ZarnRandom();
    gLastFinished.clear();
    gSaveNumber = 0;
    gRecWorld = nullptr;
    gWriterInTick = false;
    gUpdates = 0;
    gFlushAfterTick = false;
    gWriteFailed = false;
    gTestClock = 0;
}
