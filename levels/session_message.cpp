// The session message of a resume save: WriteSession, ReadSession and ReadSessionIdentity (the
// field table is in session_message.h).
#include "levels/session_message.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/zarn_random.h"
#include "game/world/world.h"
#include "levels/proto_wire.h"

namespace
{

constexpr int kRandomValues = 2 + ZarnRandom::kTableSize;  // the two indices and the table

// Compares bits rather than values because -0.0 equals 0.0 yet has its sign bit set; it must be
// written, or it would come back as +0.0.
bool IsPlusZero(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits == 0;
}

// The text of a String up to its first zero byte.
std::string_view TextOf(String const& s)
{
    // The view points into s, so it must not be used after s is gone.
    return s.IsUnset() ? std::string_view() : std::string_view(s.c());
}

String StringOf(std::string_view bytes)
{
    // The copy supplies the closing zero that a string_view need not have. Bytes after a zero
    // inside the field are lost.
    return String(std::string(bytes).c_str());
}

// A field left out reads back as zero, because the readers start from zero, so only other values
// take up space.
void SessionPutFloat(ProtoWriter& w, int field, float v)
{
    if (!IsPlusZero(v)) w.Float(field, v);
}

void SessionPutPoint(ProtoWriter& parent, int field, ZarnPoint p)
{
    ProtoWriter w(parent, field);
    SessionPutFloat(w, 1, p.x);
    SessionPutFloat(w, 2, p.y);
}

void SessionPutRect(ProtoWriter& parent, int field, ZarnRect const& r)
{
    ProtoWriter w(parent, field);
    SessionPutFloat(w, 1, r.x);
    SessionPutFloat(w, 2, r.y);
    SessionPutFloat(w, 3, r.w);
    SessionPutFloat(w, 4, r.h);
}

void SessionPutInt(ProtoWriter& w, int field, int v)
{
    if (v != 0) w.Int32(field, v);
}

ZarnPoint SessionGetPoint(ProtoReader r)
{
    // Starting from zero restores the coordinates that SessionPutPoint left out. Other field
    // numbers are ignored, and a repeated field overwrites the earlier value.
    ZarnPoint p(0, 0);
    while (r.Next())
    {
        if (r.Field() == 1)
            p.x = r.Float();
        else if (r.Field() == 2)
            p.y = r.Float();
    }
    return p;
}

ZarnRect SessionGetRect(ProtoReader r)
{
    ZarnRect rect(0, 0, 0, 0);
    while (r.Next())
    {
        switch (r.Field())
        {
        case 1: rect.x = r.Float(); break;
        case 2: rect.y = r.Float(); break;
        case 3: rect.w = r.Float(); break;
        case 4: rect.h = r.Float(); break;
        default: break;
        }
    }
    return rect;
}

// Takes an identity field into session; false for any other field.
bool ReadIdentityField(ProtoReader& r, LevelSession& session)
{
    // These numbers must match those in WriteSession. ParseSession asks here first, so a number
    // listed here never reaches its own switch.
    switch (r.Field())
    {
    case 1: session.gameType = r.Int32(); return true;
    case 2: session.levelPath = StringOf(r.Bytes()); return true;
    case 3: session.contentHash = r.Fixed32(); return true;
    case 21: session.recordingName = StringOf(r.Bytes()); return true;
    case 22: session.saveNumber = r.Int32(); return true;
    default: return false;
    }
}

// The world's running values a session message carries.
struct SessionValues
{
    // The defaults matter: WriteSession leaves out zero and false values, so a missing field has
    // to read back as exactly these.
    int tick = 0;
    // Set only after a full block of random numbers has been read; while false, ReadSession leaves
    // gPhysicsRand as it was.
    bool hasRandom = false;
    uint32_t seed = 0;
    // The two indices j and k come first, then the table, in the order WriteSession packs them.
    std::vector<uint32_t> random;
    int shownTime = 0;
    int rawTime = 0;
    int timePenalty = 0;
    int timeBonus = 0;
    int timeCatchUp = 0;
    int updateCount = 0;
    bool won = false;
    bool hasDied = false;
    ZarnPoint camera;
    float cameraRate = 0.0f;
    bool cameraSettled = false;
    int wakeCountdown = 0;
    ZarnRect viewRect;
    ZarnRect activeRect;
    ZarnRect wakeRect;
};

// Parses the whole message: the identity fields into session, the rest into values (both
// readers decode every field the same way, so a message one of them accepts the other does
// too). A refusal leaves what was read before in place.
bool ParseSession(std::string const& bytes, LevelSession& session, SessionValues& v,
                  std::string* message)
{
    try
    {
        ProtoReader r{std::string_view(bytes)};
        while (r.Next())
        {
            if (ReadIdentityField(r, session)) continue;
            switch (r.Field())
            {
            // The tick travels as unsigned, and the casts on both sides undo each other: -1 is
            // written as 4294967295 and read back as -1.
            case 4: v.tick = static_cast<int>(r.UInt32()); break;
            case 5:
            {
                ProtoReader random = r.Message();
                uint32_t seed = 0;
                std::vector<uint32_t> values;
                while (random.Next())
                {
                    if (random.Field() == 1)
                        seed = random.UInt32();
                    else if (random.Field() == 2)
                        random.AppendUInt32s(values);
                    // More values than a generator holds are damaged whatever follows.
                    if (values.size() > static_cast<size_t>(kRandomValues)) break;
                }
                // The count must match exactly, since ReadSession indexes the list up to its last
                // entry without looking at its size. A message with no random block at all is
                // still accepted.
                if (values.size() != static_cast<size_t>(kRandomValues))
                {
                    if (message) *message = "the save's random numbers are damaged";
                    return false;
                }
                v.hasRandom = true;
                v.seed = seed;
                v.random = std::move(values);
                break;
            }
            case 6: v.shownTime = r.Int32(); break;
            case 7: v.rawTime = r.Int32(); break;
            case 8: v.timePenalty = r.Int32(); break;
            case 9: v.timeBonus = r.Int32(); break;
            case 10: v.timeCatchUp = r.Int32(); break;
            case 11: v.updateCount = r.Int32(); break;
            case 12: v.won = r.Bool(); break;
            case 13: v.hasDied = r.Bool(); break;
            case 14: v.camera = SessionGetPoint(r.Message()); break;
            // A field that is present replaces the whole point, so a coordinate missing inside it
            // becomes 0 instead of keeping the starting value.
            case 15: v.cameraRate = r.Float(); break;
            case 16: v.cameraSettled = r.Bool(); break;
            case 17: v.wakeCountdown = r.Int32(); break;
            case 18: v.viewRect = SessionGetRect(r.Message()); break;
            case 19: v.activeRect = SessionGetRect(r.Message()); break;
            case 20: v.wakeRect = SessionGetRect(r.Message()); break;
            default: break;
            }
        }
    }
    catch (ProtoError const&)
    {
        // The reader reports bytes it cannot decode by throwing; here that becomes a plain
        // refusal. The text is optional, as ReadSessionIdentity passes no place for it.
        if (message) *message = "the save is damaged";
        return false;
    }
    return true;
}

}  // namespace

std::string WriteSession(World const& world, int gameType, String levelPath,
                         unsigned int contentHash, String recordingName, int saveNumber)
{
    std::string out;
    ProtoWriter w(out);
    // The game type is written also when 0, so that resuming the save sets it back to 0
    // instead of keeping whatever level was played last.
    w.Int32(1, gameType);
    std::string_view path = TextOf(levelPath);
    if (!path.empty()) w.Bytes(2, path);
    w.Fixed32(3, contentHash);
    // Zero and false values are left out from here on, which suits the defaults in SessionValues.
    if (world.tick != 0) w.UInt32(4, static_cast<uint32_t>(world.tick));
    {
        // The braces end the nested writer's life before the outer writer goes on with field 6.
        ProtoWriter random(w, 5, true);
        random.UInt32(1, static_cast<uint32_t>(gPhysicsRand.seed));
        uint32_t values[kRandomValues];
        // The indices are saved along with the table so that the generator resumes in the middle
        // of its sequence. ReadSession takes them from the same places, 0 and 1, with the table
        // from 2 on.
        values[0] = static_cast<uint32_t>(gPhysicsRand.j);
        values[1] = static_cast<uint32_t>(gPhysicsRand.k);
        for (int i = 0; i < ZarnRandom::kTableSize; i++) values[2 + i] = gPhysicsRand.table[i];
        random.PackedUInt32(2, values, kRandomValues);
    }
    SessionPutInt(w, 6, world.shownTime);
    SessionPutInt(w, 7, world.rawTime);
    SessionPutInt(w, 8, world.timePenalty);
    SessionPutInt(w, 9, world.timeBonus);
    SessionPutInt(w, 10, world.timeCatchUp);
    SessionPutInt(w, 11, world.updateCount);
    if (world.won) w.Bool(12, true);
    if (world.hasDied) w.Bool(13, true);
    SessionPutPoint(w, 14, world.camera);
    SessionPutFloat(w, 15, world.cameraRate);
    if (world.cameraSettled) w.Bool(16, true);
    SessionPutInt(w, 17, world.wakeCountdown);
    SessionPutRect(w, 18, world.viewRect);
    SessionPutRect(w, 19, world.activeRect);
    SessionPutRect(w, 20, world.wakeRect);
    std::string_view recording = TextOf(recordingName);
    if (!recording.empty()) w.Bytes(21, recording);
    SessionPutInt(w, 22, saveNumber);
    // The writer works on out, so it is closed before the string is returned.
    w.Close();
    return out;
}

bool ReadSession(World& world, std::string const& bytes, LevelSession& session,
                 std::string* message)
{
    // The camera position and the rectangles keep their values unless the message has them.
    SessionValues v;
    // These four are filled in beforehand because the assignments below run whether or not the
    // message had the fields; without this, a missing rectangle would wipe the world's own.
    v.camera = world.camera;
    v.viewRect = world.viewRect;
    v.activeRect = world.activeRect;
    v.wakeRect = world.wakeRect;
    // The result is tested only after the values have been stored. When the message is refused,
    // the world therefore holds what was read up to that point, with defaults for the rest, and
    // callers must not take it as unchanged.
    bool ok = ParseSession(bytes, session, v, message);
    world.tick = v.tick;
    if (v.hasRandom)
    {
        // Puts back the shared generator that WriteSession saved, not a copy, so physics draws the
        // same numbers as it would have without the save.
        gPhysicsRand.seed = static_cast<int32_t>(v.seed);
        gPhysicsRand.j = static_cast<int32_t>(v.random[0]);
        gPhysicsRand.k = static_cast<int32_t>(v.random[1]);
        for (int i = 0; i < ZarnRandom::kTableSize; i++) gPhysicsRand.table[i] = v.random[2 + i];
    }
    world.shownTime = v.shownTime;
    world.rawTime = v.rawTime;
    world.timePenalty = v.timePenalty;
    world.timeBonus = v.timeBonus;
    world.timeCatchUp = v.timeCatchUp;
    world.updateCount = v.updateCount;
    world.won = v.won;
    world.hasDied = v.hasDied;
    world.camera = v.camera;
    world.cameraRate = v.cameraRate;
    world.cameraSettled = v.cameraSettled;
    world.wakeCountdown = v.wakeCountdown;
    world.viewRect = v.viewRect;
    world.activeRect = v.activeRect;
    world.wakeRect = v.wakeRect;
    if (!ok) return false;
    // Reached only after a complete read, so that the last main tick agrees with the restored
    // tick.
    world.lastMainTick = world.tick;
    return true;
}

bool ReadSessionIdentity(std::string const& bytes, LevelSession& session)
{
    // The running values are read and thrown away, so the world and the generator stay untouched.
    // Damage anywhere in the message still gives false, though identity fields read before it
    // remain in session.
    SessionValues scratch;
    return ParseSession(bytes, session, scratch, nullptr);
}
