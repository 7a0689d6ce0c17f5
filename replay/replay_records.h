// The replay's script: the records a recording is read into, and the readers that fill them.
//
// A recording, protobuf (".vzdrec", formats 3 and 4) or text ("QJTREC 2"), becomes one flat list
// of records in play order and a header of text keys and values. Record kinds:
//   'S' start of a stretch of play (level start or the state right after a restore)
//   'R' a save was restored here (saveNumber)
//   'D' the drip-boss direction letters of the restore just before (name)
//   'T' one world update (update, appUpdates, actions, pressed, keyframe, zoom, state)
//   'E' an event of the world in an update (name; for "save" also saveNumber and where)
//   'X' end of a stretch (the end reason in name)
// The `update` of 'T' and 'E' records is the world's mix counter in that update.
//
// The readers print their own one-line failure message beginning "REPLAY" to standard output
// and return false; records and header keys read before the failure stay.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// One record. What only a few records carry (their texts, a zoom) is kept out of line, in a
// block of its own made on the first write: a long run has a record per update, and the
// verifier's start-up pays for every page the records fill (40 bytes a record, 80 with the
// texts inline).
struct ReplayRecord
{
    char kind = 0;
    bool hasKeyframe = false;
    bool hasZoom = false;
    int32_t update = 0;
    int32_t appUpdates = 0;
    uint32_t actions = 0;
    uint32_t pressed = 0;
    int32_t saveNumber = 0;
    int32_t keyframeTimer = 0;
    uint32_t keyframeHash = 0;

    // The record as one line, quoted by failure messages (RecordLine).
    std::string const& Text() const { return mRare.p ? mRare.p->text : Empty(); }
    // Text recordings: the state line expected after 'S' or 'T'.
    std::string const& State() const { return mRare.p ? mRare.p->state : Empty(); }
    std::string const& Name() const { return mRare.p ? mRare.p->name : Empty(); }
    // Text recordings: a further word of a save event (unused).
    std::string const& Note() const { return mRare.p ? mRare.p->note : Empty(); }
    // "between" or "inside" for save events.
    std::string const& Where() const { return mRare.p ? mRare.p->where : Empty(); }
    // The zoom of a 'T' record that has one (hasZoom).
    float Zoom() const { return mRare.p ? mRare.p->zoom : 0.0f; }

    void SetText(std::string text) { Set(&Rare::text, std::move(text)); }
    void SetState(std::string state) { Set(&Rare::state, std::move(state)); }
    void SetName(std::string name) { Set(&Rare::name, std::move(name)); }
    void SetNote(std::string note) { Set(&Rare::note, std::move(note)); }
    void SetWhere(std::string where) { Set(&Rare::where, std::move(where)); }
    void SetZoom(float zoom)
    {
        if (zoom != 0.0f || mRare.p) TheRare().zoom = zoom;
    }

private:
    struct Rare
    {
        std::string text, state, name, note, where;
        float zoom = 0.0f;
    };
    // The block's owner, which copies it with the record.
    struct RareBlock
    {
        std::unique_ptr<Rare> p;
        RareBlock() = default;
        RareBlock(RareBlock const& other) : p(other.p ? std::make_unique<Rare>(*other.p) : nullptr)
        {
        }
        RareBlock(RareBlock&&) noexcept = default;
        RareBlock& operator=(RareBlock const& other)
        {
            if (this != &other) p = other.p ? std::make_unique<Rare>(*other.p) : nullptr;
            return *this;
        }
        RareBlock& operator=(RareBlock&&) noexcept = default;
    };
    static std::string const& Empty()
    {
        static std::string const aEmpty;
        return aEmpty;
    }
    Rare& TheRare()
    {
        if (!mRare.p) mRare.p = std::make_unique<Rare>();
        return *mRare.p;
    }
    void Set(std::string Rare::*field, std::string value)
    {
        if (!value.empty() || mRare.p) TheRare().*field = std::move(value);
    }

    RareBlock mRare;
};

// The record as one line: its text, or for an update record read from a protobuf recording
// (which keeps none, there being one per update) "T <update>".
std::string RecordLine(ReplayRecord const& record);

// The recording's header, ordered by key.
using ReplayHeaderMap = std::map<std::string, std::string>;

// The most updates the segments of a file of this many bytes may claim together: a real
// recording carries a keyframe (at least 12 bytes) every 500 updates, so a larger count is
// damage, refused before any record is made for the segment that passes it.
uint64_t MaxSegmentUpdates(size_t fileBytes);

// Reads a protobuf recording (the whole file's bytes) into gReplayRecords and gHeader (which
// the caller has emptied; gReplayPath names the file in messages) and sets gReplayActions.
// True when the recording was read and its first record is 'S'.
bool LoadRecording3(std::string_view bytes);

// Reads a text recording ("QJTREC 2") from the file's whole content into the same structures.
// Lines are taken as a 4096-byte line reader takes them: at most 4095 bytes at a time.
bool ReadTextRecording(std::string_view content);

// The words of a text, cut at spaces only (runs of spaces are one separator).
std::vector<std::string> Split(std::string_view text);
// The words from index `from` on, joined with single spaces; empty when from is past the end.
std::string Join(std::vector<std::string> const& words, size_t from);
