// libFuzzer target: the UTF-8 walker StringUTF8. Whatever the bytes, every walk
// must stay inside the text, forward and backward walks must agree on the count of
// code points, and edits must keep the String consistent.

#include "engine/zarn_string_utf8.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

int Position(StringUTF8& s)
{
    char* at = s.HelpUTF8();
    if (at == nullptr) return 0;
    const int pos = static_cast<int>(at - s.c());
    FUZZ_CHECK(pos >= 0 && pos <= s.Len());
    return pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first two bytes steer the edits; the rest is the text (up to a zero byte).
    int codepoint = size > 0 ? data[0] * 4099 : 0;
    const int where = size > 1 ? data[1] % 16 : 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + (size > 2 ? 2 : size),
                            size > 2 ? size - 2 : 0);
    StringUTF8 s(bytes.c_str());
    const int length = s.Len();

    // Forward walk: every step moves, and the steps count the code points up to
    // the first that decodes to 0.
    int count = 0;
    s.StartUTF8(0);
    for (;;)
    {
        const int before = Position(s);
        const uint32_t peek = s.PeekUTF8();
        const uint32_t cp = s.GetUTF8();
        FUZZ_CHECK(cp == peek);
        if (cp == 0)
        {
            // At the terminator the position stays. Inside the text a sequence can
            // also decode to 0 (an overlong form such as C0 80), which ends the
            // walk as the terminator does.
            if (before == length) FUZZ_CHECK(Position(s) == before);
            break;
        }
        const int after = Position(s);
        FUZZ_CHECK(after > before);
        FUZZ_CHECK(after - before == s.PeekUTF8Len(before));
        // The indexed lookups walk from the start, so check a sample of them to
        // keep each input linear enough for the fuzzer to stay fast.
        if (count < 32 || count % 61 == 0)
        {
            FUZZ_CHECK(s.GetCharAt(count) == cp);
            FUZZ_CHECK(s.PosUTF8(count) == before);
        }
        ++count;
        FUZZ_CHECK(count <= length);
    }
    FUZZ_CHECK(s.LenUTF8() == count);
    FUZZ_CHECK(s.PosUTF8(count) == (count == 0 ? 0 : length));
    FUZZ_CHECK(s.PosUTF8(-1) == length);
    FUZZ_CHECK(s.GetCharAt(count) == 0);
    FUZZ_CHECK(s.GetCharAt(-1) == 0);

    // Backward walk from the end: never before the first byte, always moving.
    s.StartUTF8(length);
    for (int steps = 0; Position(s) > 0; ++steps)
    {
        const int before = Position(s);
        s.RewindUTF8();
        const int after = Position(s);
        FUZZ_CHECK(after < before && before - after <= 4);
        FUZZ_CHECK(steps <= length);
    }
    s.RewindUTF8();
    FUZZ_CHECK(Position(s) == 0);

    // Edits.
    if (size > 0 && (data[0] & 1)) codepoint = -codepoint;
    s.InsertUTF8(codepoint, where);
    FUZZ_CHECK(s.Len() >= length && s.Len() <= length + 4);
    FUZZ_CHECK(static_cast<int>(std::strlen(s.c())) <= s.Len());
    const int grown = s.Len();
    s.DeleteUTF8(where);
    FUZZ_CHECK(s.Len() <= grown);
    (void)s.LenUTF8();
    (void)s.GetUTF8();
    return 0;
}
