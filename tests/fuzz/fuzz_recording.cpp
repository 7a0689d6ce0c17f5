// libFuzzer target: the recording readers. Any input must be read or refused (one "REPLAY" line
// each), never read outside the input, and a recording that was read must keep the record order
// the replay relies on: 'S' first, every segment ending in 'X', 'D' only at a segment's start, no
// more updates per segment than the file's size allows. The list's summary reader must read or
// refuse the same input without touching the loaders' shared state, with no negative start or
// count.

#include "replay/internal/replay_state.h"
#include "replay/recording_list.h"
#include "replay/replay_records.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The readers print their refusals; the fuzzer needs none of them.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    return 0;
}

namespace
{

void CheckOrder(size_t fileBytes)
{
    FUZZ_CHECK(!gReplayRecords.empty() && gReplayRecords[0].kind == 'S');
    uint64_t updates = 0;
    char previous = 0;
    for (ReplayRecord const& r : gReplayRecords)
    {
        FUZZ_CHECK(r.kind == 'S' || r.kind == 'R' || r.kind == 'D' || r.kind == 'T' ||
                   r.kind == 'E' || r.kind == 'X');
        // A segment's direction letters come first in it, or right after its restore.
        if (r.kind == 'D') FUZZ_CHECK(previous == 'R' || previous == 'X');
        if (r.kind == 'T') updates += 1;
        if (r.kind == 'X')
        {
            FUZZ_CHECK(updates <= MaxSegmentUpdates(fileBytes));
            updates = 0;
        }
        previous = r.kind;
    }
    FUZZ_CHECK(gReplayRecords.back().kind == 'X');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReplayResetState();
    gReplayPath = "fuzz.vzdrec";
    if (LoadRecording3(bytes))
    {
        CheckOrder(size);
        FUZZ_CHECK(gHeader.count("format") == 1 && gHeader.count("resumed") == 1);
    }
    size_t records = gReplayRecords.size();
    size_t keys = gHeader.size();
    RecordingSummary summary;
    if (ReadRecordingSummary(bytes, summary))
        FUZZ_CHECK(summary.started >= 0 && summary.ticks >= 0 && summary.deaths >= 0);
    else
        FUZZ_CHECK(summary.title.empty() && summary.levelFile.empty() && !summary.won);
    FUZZ_CHECK(gReplayRecords.size() == records && gHeader.size() == keys);
    ReplayResetState();
    gReplayPath = "fuzz.rec";
    if (ReadTextRecording(bytes)) FUZZ_CHECK(gReplayRecords[0].kind == 'S');
    ReplayResetState();
    return 0;
}
