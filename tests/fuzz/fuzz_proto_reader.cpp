// libFuzzer target: the protobuf reader wrapper. The first input byte chooses how fields are
// read (which getter, whether submessages are entered); the rest is the message. Every input
// must be walked to its end or refused with ProtoError, and every view must lie inside the
// input.

#include "levels/proto_wire.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace
{

struct Walker
{
    std::string_view all;
    uint32_t choice;

    void Walk(ProtoReader r, int depth)
    {
        std::vector<uint32_t> values;
        while (r.Next())
        {
            FUZZ_CHECK(r.Field() > 0 && (r.Field() < 19000 || r.Field() > 19999));
            FUZZ_CHECK(r.WireType() == 0 || r.WireType() == 1 || r.WireType() == 2 ||
                       r.WireType() == 5);
            choice = choice * 1103515245u + 12345u;
            switch ((choice >> 16) % 9)
            {
            case 0: (void)r.Int32(); break;
            case 1: (void)r.UInt32(); break;
            case 2: (void)r.Bool(); break;
            case 3: (void)r.Float(); break;
            case 4: (void)r.Fixed32(); break;
            case 5:
            {
                const std::string_view v = r.Bytes();
                FUZZ_CHECK(v.data() >= all.data() &&
                           v.data() + v.size() <= all.data() + all.size());
                break;
            }
            case 6:
            {
                const size_t before = values.size();
                r.AppendUInt32s(values);
                FUZZ_CHECK(values.size() - before <= all.size());
                break;
            }
            case 7:
                if (depth < 32)
                {
                    Walk(r.Message(), depth + 1);
                    break;
                }
                [[fallthrough]];
            default: break;  // skipped by the next Next()
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view message(reinterpret_cast<const char*>(data) + 1, size - 1);
    Walker walker{message, data[0]};
    try
    {
        walker.Walk(ProtoReader(message), 0);
    }
    catch (ProtoError const&)
    {
    }
    return 0;
}
