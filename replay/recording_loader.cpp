// The recording loader: a protobuf recording (formats 3 and 4) into the replay records.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <ostream>
#include <utility>

#include "levels/proto_wire.h"
#include "replay/internal/replay_state.h"
#include "replay/replay_records.h"

namespace
{

char const* const aSources[5] = {"unknown", "builtin", "plazzo", "editor", "file"};
char const* const aEvents[5] = {"", "hurt", "die", "win", "save"};
char const* const aReasons[5] = {"unknown", "won", "left", "saved", "restart"};

// Values above 4 share entry 0 with the real value 0. The callers cast a signed 64-bit number to
// uint64_t first, so -1 becomes a huge value and also lands on entry 0. A table passed here must
// have five entries.
char const* Named(char const* const* table, uint64_t value)
{
    return value <= 4 ? table[value] : table[0];
}

// One event as the file holds it. The update counts from the start of its segment, not of the run;
// MakeRecords turns it into the run's number. A nonzero afterTick puts the event after its update,
// and 2 puts it before the segment's first one.
struct Ev
{
    uint32_t update = 0;
    int32_t kind = 0;
    int32_t value = 0;
    uint32_t afterTick = 0;
    float zoom = 0.0f;
};

// One segment collected in full before a record is made, since its fields may come in any order.
// deltas pairs with masks and clockDeltas with skips, index by index; LoadRecording3 checks the
// sizes before MakeRecords relies on them.
struct SegmentData
{
    uint32_t saveNumber = 0;
    int32_t mixCounter = 0;
    int32_t appUpdates = 0;
    bool hasStart = false;
    int32_t startTimer = 0;
    uint32_t startHash = 0;
    // The deltas are gaps: the first counts from update 0, each later one from the change before
    // it. Deltas 0, 3, 2 mean changes at updates 0, 3 and 5.
    std::vector<uint32_t> deltas, masks, clockDeltas;
    std::vector<int32_t> skips;
    std::vector<Ev> events;
    // The key is the number of updates finished when the keyframe was taken, so key 500 belongs to
    // the update with index 499.
    std::map<uint32_t, std::pair<int32_t, uint32_t>> keyframes;
    std::string dirmod;
    std::string reason = "unknown";
    uint32_t updates = 0;
};

// Header fields 13 and 14, used together.
struct Camera
{
    uint32_t width = 0;
    uint32_t height = 0;
};

// The format must hold exactly one %s, which takes the recording's path. The flush gets the
// message out at once.
void LoaderFail(char const* format)
{
    std::printf(format, gReplayPath.c_str());
    std::fflush(stdout);
}

// Works on its own copy of the reader and zeroes the results first, so a field left out of the
// message reads as 0 rather than as a leftover of the caller.
void ReadKeyframe(ProtoReader m, uint32_t& update, int32_t& timer, uint32_t& hash)
{
    update = 0;
    timer = 0;
    hash = 0;
    while (m.Next())
    {
        switch (m.Field())
        {
        case 1: update = m.UInt32(); break;
        case 2: timer = m.Int32(); break;
        case 3: hash = m.Fixed32(); break;
        default: break;
        }
    }
}

// Puts the header into gHeader as text, under the same kind of keys a text recording fills. The
// camera size goes back to the caller instead, because it makes one entry only when both halves
// are known, and they arrive as separate fields.
void ReadHeader(ProtoReader m, Camera& camera)
{
    while (m.Next())
    {
        switch (m.Field())
        {
        case 2: gHeader["physics_version"] = std::to_string(m.UInt32()); break;
        case 3:
        {
            char hash[16];
            std::snprintf(hash, sizeof hash, "%08x", m.Fixed32());
            gHeader["level_hash"] = hash;
            gHeader["level_copy"] = std::string("levels/") + hash + ".wumble";
            break;
        }
        case 4: gHeader["level_source"] = Named(aSources, static_cast<uint64_t>(m.Int64())); break;
        case 5: gHeader["level_id"] = std::to_string(m.Int64()); break;
        case 6: gHeader["plaz_id"] = std::to_string(m.Int64()); break;
        case 7: gHeader["title"] = std::string(m.Bytes()); break;
        case 8: gHeader["author"] = std::string(m.Bytes()); break;
        case 9: gHeader["level_file"] = std::string(m.Bytes()); break;
        case 10:
            // A false value adds no entry, so a reader must take a missing level_version as not
            // old.
            if (m.Bool()) gHeader["level_version"] = "old";
            break;
        case 11: gHeader["game_type"] = std::to_string(m.Int32()); break;
        case 12: gHeader["seed"] = std::to_string(m.Int32()); break;
        case 13: camera.width = m.UInt32(); break;
        case 14: camera.height = m.UInt32(); break;
        case 15: gHeader["touch_controls"] = m.Bool() ? "1" : "0"; break;
        case 18:
        {
            // Whole seconds are kept and the milliseconds dropped: 1500 becomes
            // 1970-01-01T00:00:01+0000. The zone is fixed because gmtime_r yields UTC. When the
            // time can't be converted, the entry is an empty text.
            int64_t ms = m.Int64();
            time_t seconds = static_cast<time_t>(ms / 1000);
            struct tm t = {};
            char text[64] = "";
            if (gmtime_r(&seconds, &t))
                std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+0000", &t);
            gHeader["started"] = text;
            break;
        }
        default: break;
        }
    }
}

void ReadSegment(ProtoReader m, SegmentData& s)
{
    while (m.Next())
    {
        switch (m.Field())
        {
        case 1: s.saveNumber = m.UInt32(); break;
        case 2: s.mixCounter = m.Int32(); break;
        case 3: s.appUpdates = m.Int32(); break;
        case 4:
        {
            // The start keyframe's update number is read but not kept; the start stands before the
            // segment's first update by definition.
            uint32_t update;
            ReadKeyframe(m.Message(), update, s.startTimer, s.startHash);
            s.hasStart = true;
            break;
        }
        // Both field numbers feed one list, and the same goes for the masks below. Which meaning
        // the masks have is told by the format number, which LoadRecording3 hands on in
        // gReplayActions.
        case 5:
        case 13: m.AppendUInt32s(s.deltas); break;
        case 6:
        case 14: m.AppendUInt32s(s.masks); break;
        case 7: m.AppendUInt32s(s.clockDeltas); break;
        // The skips are signed: the application's counter can also advance by less than one
        // between two updates.
        case 8: m.AppendSInt32s(s.skips); break;
        case 9:
        {
            Ev e;
            ProtoReader em = m.Message();
            while (em.Next())
            {
                switch (em.Field())
                {
                case 1: e.update = em.UInt32(); break;
                case 2: e.kind = em.Int32(); break;
                case 3: e.value = em.Int32(); break;
                case 4: e.afterTick = em.UInt32(); break;
                case 5: e.zoom = em.Float(); break;
                default: break;
                }
            }
            s.events.push_back(e);
            break;
        }
        case 10:
        {
            uint32_t update;
            int32_t timer;
            uint32_t hash;
            ReadKeyframe(m.Message(), update, timer, hash);
            // A second keyframe for the same update replaces the first.
            s.keyframes[update] = {timer, hash};
            break;
        }
        case 11:
        {
            ProtoReader em = m.Message();
            // Reset here so that a repeated end message replaces the earlier one whole, instead of
            // mixing with its values.
            s.reason = "unknown";
            s.updates = 0;
            while (em.Next())
            {
                if (em.Field() == 1)
                    s.reason = Named(aReasons, static_cast<uint64_t>(em.Int64()));
                else if (em.Field() == 2)
                    s.updates = em.UInt32();
            }
            break;
        }
        case 12: s.dirmod = std::string(m.Bytes()); break;
        default: break;
        }
    }
}

// The update passed in is the run's number, not e.update. The kind indexes aEvents directly, so
// callers must have checked that it is at most 4. A save with number 2 after update 120 gives the
// text "E 120 save 2 between".
ReplayRecord EventRecord(Ev const& e, int32_t update)
{
    ReplayRecord r;
    r.kind = 'E';
    r.update = update;
    r.SetName(aEvents[e.kind]);
    std::string text = "E " + std::to_string(update) + " " + r.Name();
    if (e.kind == 4)
    {
        r.saveNumber = e.value;
        r.SetWhere(e.afterTick != 0 ? "between" : "inside");
        text += " " + std::to_string(e.value) + " " + r.Where();
    }
    r.SetText(std::move(text));
    return r;
}

// Appends one segment to gReplayRecords in playing order: restore, direction, start, saves made
// before the first update, then the updates with their events, and the end. The order carries
// meaning, as LoadRecording3 judges the recording by its very first record.
void MakeRecords(SegmentData const& s)
{
    // Room for the segment's records, counted from the file: a record per update, one per event,
    // the restore, direction, start and end records. The capacity at least doubles, so a
    // recording of many short segments is still copied a bounded number of times.
    int32_t updates = static_cast<int32_t>(s.updates);  // as the records below count them
    size_t needed = gReplayRecords.size() + static_cast<size_t>(updates > 0 ? updates : 0) +
                    s.events.size() + 4;
    if (needed > gReplayRecords.capacity())
        gReplayRecords.reserve(std::max(needed, 2 * gReplayRecords.capacity()));
    if (s.saveNumber != 0)
    {
        ReplayRecord r;
        r.kind = 'R';
        r.saveNumber = static_cast<int32_t>(s.saveNumber);
        r.SetText("RESTORE " + std::to_string(r.saveNumber));
        gReplayRecords.push_back(std::move(r));
    }
    if (!s.dirmod.empty())
    {
        ReplayRecord r;
        r.kind = 'D';
        r.SetName(s.dirmod);
        gReplayRecords.push_back(std::move(r));
    }
    {
        ReplayRecord r;
        r.kind = 'S';
        r.SetText("start of segment");
        if (s.hasStart)
        {
            r.hasKeyframe = true;
            r.keyframeTimer = s.startTimer;
            r.keyframeHash = s.startHash;
        }
        gReplayRecords.push_back(std::move(r));
    }

    // The segment's first update is numbered one past the counter it started from, so a mixCounter
    // of 0 makes it update 1. The sum is unsigned so that an extreme value from the file wraps
    // instead of overflowing a signed integer.
    int32_t base = static_cast<int32_t>(static_cast<uint32_t>(s.mixCounter) + 1u);
    // A save made between updates before the segment's first update (after_tick 2) comes
    // right after the start.
    for (Ev const& e : s.events)
        if (e.kind == 4 && e.afterTick == 2) gReplayRecords.push_back(EventRecord(e, base));

    // A count above the signed range turns negative here and is treated as no updates; the start
    // and end records are still made.
    int32_t n = static_cast<int32_t>(s.updates);
    if (n > 0)
    {
        // The events of each update in file order (a stable sort by update).
        std::vector<size_t> order;
        // Events at or past the segment's end are dropped here. The loop below relies on it: an
        // entry it could not reach would hold up those behind it.
        for (size_t i = 0; i < s.events.size(); i++)
            if (s.events[i].update < static_cast<uint32_t>(n) && s.events[i].afterTick != 2)
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return s.events[a].update < s.events[b].update;
        });
        size_t next = 0;

        // The mask holds until the next change. With deltas 0, 3, 2 and masks 1, 5, 0, updates 0
        // to 2 run with 1, updates 3 and 4 with 5, and those from 5 on with 0.
        uint32_t m = 0;
        size_t i = 0, c = 0;
        // The next change is kept in 64 bits, so an update number plus a large delta can't wrap
        // round to an early update.
        uint64_t ni = s.deltas.empty() ? 0 : s.deltas[0];
        uint64_t nc = s.clockDeltas.empty() ? 0 : s.clockDeltas[0];
        uint32_t a = static_cast<uint32_t>(s.appUpdates);
        std::vector<ReplayRecord> held;
        for (int32_t u = 0; u < n; u++)
        {
            uint32_t previous = m;
            bool ran = false;
            // A delta of 0 puts several changes in one update, hence a loop: all are consumed and
            // the last mask wins. Once the masks run out, the index test ends it, whatever ni
            // holds.
            while (i < s.masks.size() && ni == static_cast<uint64_t>(u))
            {
                i += 1;
                ni = i < s.deltas.size() ? static_cast<uint64_t>(u) + s.deltas[i]
                                         : static_cast<uint64_t>(u);
                ran = true;
            }
            if (ran) m = s.masks[i - 1];
            // The application's counter moves by one per update plus any skip noted for it. From
            // 100 with a skip of 3 at update 2, updates 0, 1 and 2 get 101, 102 and 106. Adding a
            // negative skip as unsigned subtracts it.
            a += 1;
            while (c < s.skips.size() && nc == static_cast<uint64_t>(u))
            {
                a += static_cast<uint32_t>(s.skips[c]);
                c += 1;
                nc = c < s.clockDeltas.size() ? static_cast<uint64_t>(u) + s.clockDeltas[c]
                                              : static_cast<uint64_t>(u);
            }
            int32_t U =
                static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(u));

            ReplayRecord t;
            t.kind = 'T';
            t.update = U;
            t.appUpdates = static_cast<int32_t>(a);
            t.actions = m;
            // The actions that are on now and were off in the update before: going from mask 1 to
            // mask 5 gives 4.
            t.pressed = m & ~previous;
            held.clear();
            while (next < order.size() && s.events[order[next]].update == static_cast<uint32_t>(u))
            {
                Ev const& e = s.events[order[next++]];
                // The range keeps the index into aEvents valid. Kinds outside it make no record of
                // their own; of those, only 7 has an effect.
                if (e.kind >= 1 && e.kind <= 4)
                {
                    ReplayRecord r = EventRecord(e, U);
                    // An event made after the update must follow the update's record, which isn't
                    // written yet, so it waits in held. The others go in ahead of that record.
                    if (e.afterTick != 0)
                        held.push_back(std::move(r));
                    else
                        gReplayRecords.push_back(std::move(r));
                }
                else if (e.kind == 7)
                {
                    // A zoom travels on the update's own record instead of becoming an event; with
                    // several in one update the last one counts.
                    t.hasZoom = true;
                    t.SetZoom(e.zoom);
                }
            }
            // Keyframes are keyed by updates finished, and after the update with index u that
            // count is u + 1.
            auto k = s.keyframes.find(static_cast<uint32_t>(u) + 1u);
            if (k != s.keyframes.end())
            {
                t.hasKeyframe = true;
                t.keyframeTimer = k->second.first;
                t.keyframeHash = k->second.second;
            }
            gReplayRecords.push_back(std::move(t));
            for (ReplayRecord& r : held) gReplayRecords.push_back(std::move(r));
        }
    }

    ReplayRecord x;
    x.kind = 'X';
    x.SetName(s.reason);
    x.SetText("END " + s.reason);
    gReplayRecords.push_back(std::move(x));
}

}  // namespace

// Update records from a protobuf recording carry no text, so their line is built when asked for.
// Those read from a text recording return the line they came from.
std::string RecordLine(ReplayRecord const& record)
{
    if (record.Text().empty() && record.kind == 'T') return "T " + std::to_string(record.update);
    return record.Text();
}

// Allows 500 updates for each full 12 bytes of the file, plus one more 500: 1200 bytes give 500 *
// 101 = 50500. This ties the records, and the memory they take, to the size of the file.
uint64_t MaxSegmentUpdates(size_t fileBytes)
{
    return 500u * (static_cast<uint64_t>(fileBytes) / 12u + 1u);
}

// Adds to gHeader and gReplayRecords without clearing them, and the closing checks look at the
// first record, so both must be empty beforehand. After a false return they may hold part of the
// recording.
bool LoadRecording3(std::string_view bytes)
{
    uint64_t format = 0;
    uint64_t claimed = 0;  // updates of all segments read so far
    Camera camera;
    try
    {
        ProtoReader top(bytes);
        while (top.Next())
        {
            switch (top.Field())
            {
            case 1: format = static_cast<uint64_t>(top.Int64()); break;
            case 2: ReadHeader(top.Message(), camera); break;
            case 3:
            {
                SegmentData s;
                ReadSegment(top.Message(), s);
                // MakeRecords walks each pair with a single index, so lists of unequal length
                // would give changes without a time or times without a change.
                if (s.deltas.size() != s.masks.size() || s.clockDeltas.size() != s.skips.size())
                {
                    LoaderFail("REPLAY %s: a segment's input or clock lists don't pair up\n");
                    return false;
                }
                int32_t n = static_cast<int32_t>(s.updates);
                // The bound holds for the segments together: each one's updates need keyframes
                // of their own.
                if (n > 0) claimed += static_cast<uint64_t>(n);
                // Checked before MakeRecords, which reserves room by this count: a few bytes can
                // claim billions of updates.
                if (n > 0 && claimed > MaxSegmentUpdates(bytes.size()))
                {
                    std::printf(
                        "REPLAY %s: a segment claims %d updates, more than a file of %zu bytes "
                        "can hold\n",
                        gReplayPath.c_str(), n, bytes.size());
                    std::fflush(stdout);
                    return false;
                }
                MakeRecords(s);
                break;
            }
            default: break;
            }
        }
    }
    catch (ProtoError const& e)
    {
        // The error may come from a nested message just as well as from the top level; either way
        // the whole recording is refused.
        std::printf("REPLAY %s: not a readable recording (%s)\n", gReplayPath.c_str(), e.Reason());
        std::fflush(stdout);
        return false;
    }

    // Judged after the whole file, since the number may stand behind the messages it describes. A
    // file without it keeps 0 and is refused.
    int32_t f = static_cast<int32_t>(static_cast<uint32_t>(format));
    if (f != 3 && f != 4)
    {
        std::printf("REPLAY %s: format %d, which this game doesn't read (3 and 4)\n",
                    gReplayPath.c_str(), f);
        std::fflush(stdout);
        return false;
    }
    gReplayActions = f == 4;
    gHeader["format"] = std::to_string(f);
    if (camera.width != 0 && camera.height != 0)
        gHeader["resolution"] = std::to_string(camera.width) + "x" + std::to_string(camera.height);
    // A text recording states this itself. Here the answer comes from the first record, tested
    // next.
    gHeader["resumed"] = "0";
    if (!gReplayRecords.empty() && gReplayRecords[0].kind == 'R')
    {
        // Made when a resume found its recording gone: the run up to that save is in no file.
        std::printf(
            "REPLAY %s begins at the restore of save %d, whose run no recording holds; "
            "it can't be replayed\n",
            gReplayPath.c_str(), gReplayRecords[0].saveNumber);
        std::fflush(stdout);
        return false;
    }
    // Every segment yields a start record, so the list is empty only when the file has no segment.
    // A first segment that opens with a direction record is refused here too.
    if (gReplayRecords.empty() || gReplayRecords[0].kind != 'S')
    {
        LoaderFail("REPLAY %s has no recorded play\n");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text recordings
// ---------------------------------------------------------------------------------------------

std::vector<std::string> Split(std::string_view text)
{
    // Only spaces separate words, and a run of them gives no empty word; a tab stays part of its
    // word.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && text[i] == ' ') i++;
        size_t start = i;
        while (i < text.size() && text[i] != ' ') i++;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

// Words are joined by single spaces, so longer gaps of the source line are not restored. A from at
// or past the end gives an empty text.
std::string Join(std::vector<std::string> const& words, size_t from)
{
    std::string out;
    for (size_t i = from; i < words.size(); i++)
    {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

namespace
{

// Text that doesn't start with a number gives 0, with no error.
int32_t Decimal(std::string const& word)
{
    return static_cast<int32_t>(std::atoi(word.c_str()));
}

uint32_t Hex(std::string const& word)
{
    return static_cast<uint32_t>(std::strtol(word.c_str(), nullptr, 16));
}

// Turns one line into at most one record. Lines with an unknown first word or too few words are
// passed over silently, so they don't make the recording fail.
void BodyLine(std::string const& line)
{
    std::vector<std::string> w = Split(line);
    if (w.empty()) return;
    ReplayRecord r;
    std::string const& first = w[0];
    if (first == "S")
    {
        r.kind = 'S';
        r.SetState(Join(w, 1));
    }
    else if (first == "T" && w.size() >= 5)
    {
        r.kind = 'T';
        r.update = Decimal(w[1]);
        r.appUpdates = Decimal(w[2]);
        r.actions = Hex(w[3]);
        r.pressed = Hex(w[4]);
        // Everything from the sixth word on is the state. "T 12 40 5 4 ab cd" gives update 12,
        // counter 40, actions 5, pressed 4 and the state "ab cd". The pressed mask is taken from
        // the line here, not worked out from the previous mask.
        r.SetState(Join(w, 5));
    }
    else if (first == "E" && w.size() >= 3)
    {
        r.kind = 'E';
        r.update = Decimal(w[1]);
        r.SetName(w[2]);
        // A shorter save line still makes a save event, but without number, note or place.
        if (w[2] == "save" && w.size() >= 6)
        {
            r.saveNumber = Decimal(w[3]);
            r.SetNote(w[4]);
            r.SetWhere(w[5]);
        }
    }
    else if (first == "RESTORE" && w.size() >= 2)
    {
        r.kind = 'R';
        r.saveNumber = Decimal(w[1]);
    }
    else if (first == "DIRMOD" && w.size() >= 2)
    {
        r.kind = 'D';
        r.SetName(w[1]);
    }
    else if (first == "END")
    {
        r.kind = 'X';
        r.SetName(Join(w, 1));
    }
    else
    {
        return;
    }
    // The line is kept as read, spacing included, and RecordLine returns it unchanged.
    r.SetText(line);
    gReplayRecords.push_back(std::move(r));
}

}  // namespace

// Goes through three stages: the version line, the header entries up to BEGIN, then one record per
// line. Like LoadRecording3 it adds to the shared header and records, so these must start out
// empty.
bool ReadTextRecording(std::string_view content)
{
    size_t at = 0;
    int index = 0;
    bool body = false;
    while (at < content.size())
    {
        // As a 4096-byte line reader takes it: up to 4095 bytes, through a line feed.
        size_t limit = std::min(content.size(), at + 4095);
        // A longer line is cut and the rest handled as a line of its own: 5000 bytes without a
        // line feed become pieces of 4095 and 905.
        size_t end = at;
        while (end < limit && content[end] != '\n') end++;
        if (end < limit) end++;  // the line feed belongs to the piece
        std::string line(content.substr(at, end - at));
        // Each piece holds at least one byte, a lone line feed included, so the loop always moves
        // forward.
        at = end;
        // A zero byte ends the text a line reader hands on.
        size_t zero = line.find('\0');
        if (zero != std::string::npos) line.resize(zero);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (index++ == 0)
        {
            if (line != "QJTREC 2")
            {
                std::printf("REPLAY %s: not a version 2 recording (\"%s\")\n", gReplayPath.c_str(),
                            line.c_str());
                std::fflush(stdout);
                return false;
            }
            continue;
        }
        if (!body)
        {
            if (line == "BEGIN")
            {
                body = true;
                continue;
            }
            // Split at the first equals sign, so "title=a=b" keeps "a=b" as its value. A line
            // without one is ignored, and a repeated key takes the last value.
            size_t eq = line.find('=');
            if (eq != std::string::npos) gHeader[line.substr(0, eq)] = line.substr(eq + 1);
            continue;
        }
        BodyLine(line);
    }
    // A missing entry counts as not resumed.
    auto resumed = gHeader.find("resumed");
    if (resumed != gHeader.end() && resumed->second == "1")
    {
        LoaderFail(
            "REPLAY %s was recorded from a restored save it has no record of; it can't be replayed\n");
        return false;
    }
    // The first record must be a start, so a body that opens with an update, an event or a restore
    // is refused, as is one with no usable line.
    if (gReplayRecords.empty() || gReplayRecords[0].kind != 'S')
    {
        LoaderFail("REPLAY %s has no recorded play\n");
        return false;
    }
    return true;
}
