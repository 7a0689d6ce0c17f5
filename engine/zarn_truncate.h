// TruncateToInt: float-to-integer conversion toward zero that is defined for every input.
//
// A plain C++ cast of a NaN or of a value outside the int range is undefined; the x86 conversion
// instructions that such casts compile to give 0x80000000 for those inputs. Code that turns
// arbitrary float values into integers (expression results, colour channels, hue sectors) goes
// through this helper so that it gives that same value on every machine and under sanitizers.
#pragma once

#include <cstdint>

constexpr int32_t TruncateToInt(double v)
{
    // NaN fails both comparisons and lands in the fallback too.
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
    return INT32_MIN;
}
