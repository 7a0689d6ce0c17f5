// The summary reader of a recording (see recording_list.h). It needs only the wire reader, so
// the fuzz target builds it with nothing else.
#include <utility>

#include "levels/proto_wire.h"
#include "replay/recording_list.h"

namespace
{

void ReadSegmentEnd(ProtoReader m, RecordingSummary& s)
{
    s.won = false;
    s.ticks = 0;
    s.deaths = 0;
    // The run's time is the level's own timer, as the won screen and the best times show it
    // (time spent paused or on the won screen is not in it); the update count only stands in
    // for it in a file without a timer.
    bool timer = false;
    int32_t updates = 0;
    while (m.Next())
    {
        switch (m.Field())
        {
        case 3:
            s.ticks = m.Int32();
            timer = true;
            break;
        case 4: s.deaths = static_cast<int32_t>(m.UInt32()); break;
        case 5: s.won = m.Bool(); break;
        case 6: updates = m.Int32(); break;
        default: break;
        }
    }
    if (!timer) s.ticks = updates;
    if (s.ticks < 0) s.ticks = 0;
    if (s.deaths < 0) s.deaths = 0;
}

void ReadHeader(ProtoReader m, RecordingSummary& s)
{
    while (m.Next())
    {
        switch (m.Field())
        {
        case 3:
            s.levelHash = m.Fixed32();
            s.hasLevelHash = true;
            break;
        case 7: s.title = std::string(m.Bytes()); break;
        case 9: s.levelFile = std::string(m.Bytes()); break;
        case 18: s.started = m.Int64(); break;
        default: break;
        }
    }
    if (s.started < 0) s.started = 0;
}

}  // namespace

bool ReadRecordingSummary(std::string_view bytes, RecordingSummary& summary)
{
    summary = RecordingSummary();
    RecordingSummary s;
    bool header = false;
    uint32_t format = 0;
    try
    {
        ProtoReader top(bytes);
        while (top.Next())
        {
            switch (top.Field())
            {
            case 1: format = top.UInt32(); break;
            case 2:
                header = true;
                ReadHeader(top.Message(), s);
                break;
            case 3:
            {
                ProtoReader segment = top.Message();
                while (segment.Next())
                    if (segment.Field() == 11) ReadSegmentEnd(segment.Message(), s);
                break;
            }
            default: break;
            }
        }
    }
    catch (ProtoError const&)
    {
        return false;
    }
    if (!header || (format != 3 && format != 4)) return false;
    summary = std::move(s);
    return true;
}
