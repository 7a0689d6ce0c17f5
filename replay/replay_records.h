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

// A text that most records leave empty, kept out of line: eight bytes in the record, a
// string of its own only when it is not empty. A long run has a record per update, and the
// verifier's start-up pays for every page the records fill.
class SparseText
{
public:
    SparseText() = default;
    SparseText(std::string text) { Set(std::move(text)); }
    SparseText(char const* text) { Set(std::string(text)); }
    SparseText(SparseText const& other) { *this = other; }
    SparseText(SparseText&&) noexcept = default;
    SparseText& operator=(SparseText const& other)
    {
        if (this != &other) Set(other.str());
        return *this;
    }
    SparseText& operator=(SparseText&&) noexcept = default;
    SparseText& operator=(std::string text)
    {
        Set(std::move(text));
        return *this;
    }
    SparseText& operator=(char const* text) { return *this = std::string(text); }

    std::string const& str() const { return mText ? *mText : Empty(); }
    operator std::string const&() const { return str(); }
    char const* c_str() const { return str().c_str(); }
    bool empty() const { return !mText; }
    size_t size() const { return str().size(); }

    friend bool operator==(SparseText const& a, std::string_view b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, SparseText const& text);

private:
    void Set(std::string text)
    {
        mText = text.empty() ? nullptr : std::make_unique<std::string>(std::move(text));
    }
    static std::string const& Empty()
    {
        static std::string const aEmpty;
        return aEmpty;
    }

    std::unique_ptr<std::string> mText;
};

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
    float zoom = 0.0f;
    SparseText text;   // the record as one line, quoted by failure messages (RecordLine)
    SparseText state;  // text recordings: the state line expected after 'S' or 'T'
    SparseText name;
    SparseText note;   // text recordings: a further word of a save event (unused)
    SparseText where;  // "between" or "inside" for save events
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
