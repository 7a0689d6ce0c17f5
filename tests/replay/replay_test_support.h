// Helpers of the replay tests: an independent protobuf reader and writer (so the recording
// format is checked against the wire rules, not against the code under test), a private home
// with the platform's files, and recording and replaying runs on text worlds.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "game/text_world_support.h"
#include "platform/platform_test_home.h"
#include "replay/internal/replay_state.h"
#include "replay/recorder.h"
#include "replay/recording_writer.h"
#include "replay/replay.h"

namespace replaytest
{

// --- Protobuf, written out by hand ---

struct Field
{
    int number = 0;
    int wire = 0;
    uint64_t value = 0;  // varint and fixed values
    std::string bytes;   // length-delimited contents
    size_t offset = 0;   // where the value begins in the message
};

inline bool ReadVarint(std::string const& s, size_t& at, uint64_t& v)
{
    v = 0;
    for (int shift = 0; shift < 70; shift += 7)
    {
        if (at >= s.size()) return false;
        uint8_t b = static_cast<uint8_t>(s[at++]);
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The fields of a message in order; throws on malformed data.
inline std::vector<Field> Fields(std::string const& s)
{
    std::vector<Field> out;
    size_t at = 0;
    while (at < s.size())
    {
        uint64_t key;
        if (!ReadVarint(s, at, key)) throw std::runtime_error("bad key");
        Field f;
        f.number = static_cast<int>(key >> 3);
        f.wire = static_cast<int>(key & 7);
        f.offset = at;
        if (f.wire == 0)
        {
            if (!ReadVarint(s, at, f.value)) throw std::runtime_error("bad varint");
        }
        else if (f.wire == 5)
        {
            if (at + 4 > s.size()) throw std::runtime_error("short fixed32");
            for (int i = 0; i < 4; i++)
                f.value |= static_cast<uint64_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
            at += 4;
        }
        else if (f.wire == 2)
        {
            uint64_t n;
            if (!ReadVarint(s, at, n) || at + n > s.size()) throw std::runtime_error("bad length");
            f.offset = at;
            f.bytes = s.substr(at, n);
            at += n;
        }
        else
        {
            throw std::runtime_error("wire type");
        }
        out.push_back(f);
    }
    return out;
}

inline std::vector<Field> All(std::vector<Field> const& fields, int number)
{
    std::vector<Field> out;
    for (Field const& f : fields)
        if (f.number == number) out.push_back(f);
    return out;
}

inline Field const* One(std::vector<Field> const& fields, int number)
{
    for (Field const& f : fields)
        if (f.number == number) return &f;
    return nullptr;
}

inline std::vector<uint64_t> Packed(std::string const& s)
{
    std::vector<uint64_t> out;
    size_t at = 0;
    uint64_t v;
    while (at < s.size() && ReadVarint(s, at, v)) out.push_back(v);
    return out;
}

// A hand-made writer for crafted recordings.
struct Pb
{
    std::string out;
    Pb& Varint(uint64_t v)
    {
        do
        {
            uint8_t b = v & 0x7f;
            v >>= 7;
            if (v) b |= 0x80;
            out += static_cast<char>(b);
        } while (v);
        return *this;
    }
    Pb& Key(int field, int wire)
    {
        return Varint(static_cast<uint64_t>(field) << 3 | static_cast<uint64_t>(wire));
    }
    Pb& V(int field, uint64_t v) { return Key(field, 0).Varint(v); }
    Pb& Fixed(int field, uint32_t v)
    {
        Key(field, 5);
        for (int i = 0; i < 4; i++) out += static_cast<char>((v >> (8 * i)) & 0xff);
        return *this;
    }
    Pb& Bytes(int field, std::string const& b)
    {
        Key(field, 2).Varint(b.size());
        out += b;
        return *this;
    }
    Pb& Packed(int field, std::vector<uint64_t> const& values)
    {
        Pb inner;
        for (uint64_t v : values) inner.Varint(v);
        return Bytes(field, inner.out);
    }
};

inline std::string Keyframe(uint32_t update, int32_t timer, uint32_t hash)
{
    return Pb()
        .V(1, update)
        .V(2, static_cast<uint64_t>(static_cast<int64_t>(timer)))
        .Fixed(3, hash)
        .out;
}

inline std::string Hex(std::string const& s)
{
    static char const* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s)
    {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// --- FNV-1a 32, written out again for the state hash checks ---

inline uint32_t Fnv(uint32_t h, uint32_t word)
{
    for (int i = 0; i < 4; i++)
    {
        h ^= (word >> (8 * i)) & 0xffu;
        h *= 16777619u;
    }
    return h;
}

// --- A private home, the recorder installed, the replay state fresh ---

class Home
{
public:
    Home()
    {
        home = testhome::Enter();
        OS_Core::InstallEngineLink();
        folder = home + "/recordings";
        setenv("VZD_RECORDINGS", folder.c_str(), 1);
        unsetenv("QJT_REPLAY_INPUTS");
        unsetenv("QJT_REPLAY_DIRMOD");
        unsetenv("QJT_REPLAY_IGNORE_TIMER");
        ReplayResetState();
        Rec3ResetForTesting();
    }
    ~Home()
    {
        unsetenv("VZD_RECORDINGS");
        RecorderSetBot(nullptr);
        ReplayResetState();
        Rec3ResetForTesting();
    }
    std::string home;
    std::string folder;
};

// A bot playing a script of action masks (0 after its end).
class ScriptBot : public RecorderBot
{
public:
    explicit ScriptBot(std::vector<uint32_t> script) : script(std::move(script)) {}
    uint32_t Actions(World*) override { return at < script.size() ? script[at++] : 0; }
    bool TakesWins() override { return false; }
    std::vector<uint32_t> script;
    size_t at = 0;
};

inline std::vector<std::string> const& LevelRows()
{
    // clang-format off
    static std::vector<std::string> rows = {
        "################",
        "#..............#",
        "#.R....M....M..#",
        "#...######.....#",
        "#..............#",
        "##>>>>####<<<<##",
        "################",
    };
    // clang-format on
    return rows;
}

constexpr int32_t kSeed = -123456789;
constexpr char const* kLevelPath = "data://TESTLEVEL.wumble";

// A script that walks right, jumps, walks left and stands.
inline std::vector<uint32_t> WalkScript(int updates)
{
    std::vector<uint32_t> s;
    for (int i = 0; i < updates; i++)
    {
        int phase = (i / 37) % 4;
        uint32_t m = phase == 0   ? World::kActionRight
                     : phase == 1 ? World::kActionRight | World::kActionJump
                     : phase == 2 ? World::kActionLeft
                                  : 0;
        s.push_back(m);
    }
    return s;
}

// Builds the level's text world seeded with kSeed and installs the recorder's link.
inline void StartLevel(gametest::TextWorld& t)
{
    gPhysicsRand.Seed(kSeed);
    InstallRecorder();
    RecorderLevelStarted(t.world, String(kLevelPath), false);
}

// Records `updates` updates of the script on the test level; returns the recording's path.
inline std::string Record(Home& home, std::vector<uint32_t> const& script, int physicsVersion = 2)
{
    ScriptBot bot(script);
    RecorderSetBot(&bot);
    {
        gametest::TextWorld t(LevelRows(), physicsVersion);
        StartLevel(t);
        for (size_t i = 0; i < script.size(); i++) t.Tick();
    }
    RecorderSetBot(nullptr);
    return home.folder + "/" + std::string(Rec3LastFinished().c());
}

// Replays a recording in this process (no exit): ticks until the replay passes, fails or the
// limit is reached; returns the report (empty when it never finished).
inline std::string Replay(std::string const& path, int limit = 1000000, int physicsVersion = 2)
{
    unsetenv("VZD_RECORDINGS");
    ReplayResetState();
    gReplayNoExit = true;
    if (!ReplayOpen(path.c_str())) return "open failed";
    {
        gametest::TextWorld t(LevelRows(), physicsVersion);
        StartLevel(t);
        for (int i = 0; i < limit && !gViewerDone && gViewerStopped.empty(); i++) t.Tick();
    }
    return gReplayOutcome;
}

}  // namespace replaytest
