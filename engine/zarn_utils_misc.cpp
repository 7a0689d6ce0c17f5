#include <cstdint>
#include <cstring>

#include "engine/cr_trig.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_math.h"
#include "engine/zarn_utils.h"
#include "engine/internal/utils_state.h"

int gDebugTimerTick = 0;
String gDebugTimerString;

namespace
{

// The half-sine pulse of d ticks into a rise of span ticks, in single precision in this order:
// d / span, times 180, times pi, divided by 180.
float HalfSine(int64_t d, int span)
{
    float x = static_cast<float>(d) / static_cast<float>(span);
    x = x * 180.0f;
    x = x * kEnginePi;
    x = x / 180.0f;
    return cr_sinf(x);
}

}  // namespace

int64_t Utils::Hash(void const* data, int length)
{
    if (length <= 0 || !data) return 1;
    unsigned char const* bytes = static_cast<unsigned char const*>(data);
    int64_t s1 = 1;
    int64_t s2 = 0;
    for (int at = 0; at < length; at += 4)
    {
        unsigned char word[4] = {0, 0, 0, 0};
        std::memcpy(word, bytes + at, length - at < 4 ? length - at : 4);
        const int32_t w = static_cast<int32_t>(
            static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
            static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24);
        s1 = (s1 + w) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    return static_cast<int64_t>(static_cast<uint64_t>(s2) << 16 | static_cast<uint64_t>(s1));
}

float Utils::GetFlicker(int offTime, int onTime, int time)
{
    if (time == -1) time = AppUpdateCount();
    // 64-bit, so that no sum or remainder of int arguments can overflow.
    const int64_t cycle = static_cast<int64_t>(offTime) + onTime;
    if (cycle == 0) return 0.0f;
    const int64_t phase = time % cycle;
    const int64_t d = phase - offTime;
    if (d <= 0) return 0.0f;
    return HalfSine(d, onTime);
}

float GetGlint(int time, int period, int length)
{
    if (period == 0) return 0.0f;
    const int64_t phase = static_cast<int64_t>(time) % period;
    const int64_t d = phase - (static_cast<int64_t>(period) - length);
    if (d <= 0) return 0.0f;
    return HalfSine(d, length);
}
