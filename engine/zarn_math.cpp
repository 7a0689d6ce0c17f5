/*
 * Computes scalar, angle, easing, noise and random-point results from the arguments and the
 * constants Go stores in gMath. Go has to run first: until then mPI is 0, so degrees convert to 0
 * radians and AngleToVector points straight up whatever finite angle it gets. GetBestRotation
 * compares angles through NormalizeAngle, while the signed difference and the sector test turn
 * angles into directions with AngleToVector and read them back with an arc tangent. The random
 * helpers advance a generator, so the number and order of their draws affect whatever is drawn
 * next.
 */
#include "engine/zarn_math.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <numbers>

#include "engine/cr_trig.h"
#include "engine/zarn_console.h"
#include "engine/zarn_random.h"
#include "engine/zarn_truncate.h"

Math gMath;
float gPrettyCloseNumber = 0.0f;

namespace
{

constexpr float kEpsilon = std::bit_cast<float>(0x35800000u);    // 2^-20
constexpr float kTolerance = std::bit_cast<float>(0x38D1B717u);  // 1e-4
constexpr float kSqrt2 = std::bit_cast<float>(0x3FB504F7u);

// Float-iteration cap of Wrap(float): beyond it the remaining whole periods are taken at once.
constexpr int kWrapSteps = 1 << 16;

// The bounce-out curve with 7.5625.
float BounceOut(float x)
{
    // Four parabolas with one steepness, split at 4/11, 8/11 and 10/11. Neighbours meet at height
    // 1: at x = 4/11 this arc gives 7.5625 × 0.1322 = 1, and the next gives 0.25 + 0.75 = 1.
    if (x < 0.36363637f) return 7.5625f * (x * x);
    if (x < 0.72727275f)
    {
        float d = x - 0.54545456f;
        return 7.5625f * (d * d) + 0.75f;
    }
    if (x < 0.9090909f)
    {
        float d = x - 0.8181818f;
        return 7.5625f * (d * d) + 0.9375f;
    }
    float d = x - 0.95454544f;
    return 7.5625f * (d * d) + 0.984375f;
}

// Lattice value of the noise in -1..1, in wrapping 32-bit arithmetic.
float Lattice(int32_t i, int32_t j)
{
    // Unsigned arithmetic lets negative cells and large products wrap without signed overflow. The
    // cell folds to i + 57j, so cells (57, 0) and (0, 1) share a value.
    uint32_t n = static_cast<uint32_t>(i) + 57u * static_cast<uint32_t>(j);
    uint32_t m = (n << 13) ^ n;
    // The mask clears the top bit, leaving h in 0..2^31 - 1; scaled by 2^-30 that is 0..2, which
    // the return line turns into 1..-1.
    uint32_t h = (m * (m * m * 60493u + 19990303u) + 1376312589u) & 0x7FFFFFFFu;
    return 1.0f - static_cast<float>(h) * std::bit_cast<float>(0x30800000u);  // h × 2^-30
}

}  // namespace

// --- Start-up and free helpers ---

Math::Math() : mSqrt2(kSqrt2), mGrid9{}, mNeighbors8{}, mNeighbors4{}, mGrid27{}, mOffsetTail{} {}

void Math::Go()
{
    mEpsilon = kEpsilon;
    mTolerance = kTolerance;
    mPI = kEnginePi;

    int k = 0;
    for (int y = -1; y <= 1; y++)
        for (int x = -1; x <= 1; x++) mGrid9[k++] = IPoint(x, y);
    k = 0;
    // Index 4 of the row-by-row block is the centre (0, 0), so mGrid9 must be filled before this
    // loop.
    for (int i = 0; i < 9; i++)
        if (i != 4) mNeighbors8[k++] = mGrid9[i];
    mNeighbors4[0] = IPoint(0, -1);
    mNeighbors4[1] = IPoint(-1, 0);
    mNeighbors4[2] = IPoint(1, 0);
    mNeighbors4[3] = IPoint(0, 1);
    k = 0;
    for (int z = -1; z <= 1; z++)
        for (int y = -1; y <= 1; y++)
            for (int x = -1; x <= 1; x++) mGrid27[k++] = IVector(x, y, z);
    static constexpr int32_t kTail[26] = {0, -1, 0, -1, 0, 0, 1,  0, 0, 0, 1, 0,  0,
                                          1, -1, 0, 1,  1, 0, -1, 1, 0, 0, 1, -1, 0};
    for (int i = 0; i < 26; i++) mOffsetTail[i] = kTail[i];

    // Reads gMath, not this object, and overwrites any threshold set earlier, so
    // SetPrettyCloseThreshold has a lasting effect only after Go.
    gPrettyCloseNumber = gMath.mEpsilon;
}

void SetPrettyCloseThreshold(float threshold)
{
    gPrettyCloseNumber = threshold;
}

void Debug(char const* format, ...)
{
    if (format == nullptr) return;
    char text[2048];
    // printf conventions, but never the process locale's decimal point.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale switches the calling thread only, so other threads keep their locale. If newlocale
    // failed, formatting goes ahead in the current one.
    locale_t old = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (c)
    {
        // The old locale goes back before the free, because a locale still in use must not be
        // freed.
        uselocale(old);
        freelocale(c);
    }
    // A negative count means formatting failed and the buffer may hold anything, so an empty text
    // is printed instead.
    if (n < 0) text[0] = 0;
    // Printed as it is: the text is not formatted a second time.
    gConsole.Out("%s", text);
}

float SinDegrees(float degrees)
{
    return cr_sinf(gMath.mPI * degrees / 180.0f);
}

float GeoSign(ZarnPoint const* p1, ZarnPoint const* p2, ZarnPoint const* p3)
{
    // Twice the signed area of the triangle: (1, 0), (0, 1), (0, 0) gives 1, swapping the first
    // two gives -1, and collinear points give 0.
    return (p1->x - p3->x) * (p2->y - p3->y) - (p2->x - p3->x) * (p1->y - p3->y);
}

// --- Numbers and bits ---

int Math::NearestPowerOfTwo(int n) const
{
    // Without this limit the doubling below would go past 2^30 and overflow int.
    if (n > (1 << 30)) return 0;
    int p = 1;
    while (p < n) p += p;
    return p;
}

bool Math::IsPowerOfTwo(int n) const
{
    // n & (n - 1) clears the lowest set bit, so 12 leaves 8 and 8 leaves 0. The sign test keeps
    // out 0 and the minimum int, which would also leave 0.
    return n > 0 && (n & (n - 1)) == 0;
}

int Math::GetBitPos(unsigned v) const
{
    if (v == 0) return -1;
    return std::countr_zero(v);
}

int Math::Clip(int v, int lo, int hi) const
{
    if (v < lo) return lo;
    if (v < hi) return v;
    return hi;
}

int Math::Wrap(int v, int lo, int hi) const
{
    if (lo >= hi) return lo;
    // The whole periods a step-by-step fold would add or take, counted at once in 64 bits.
    int64_t period = static_cast<int64_t>(hi) - lo;
    int64_t r = v;
    // Adding period - 1 rounds the division up to the fewest periods that reach lo: for -12 in
    // 0..5, (12 + 4) / 5 = 3 periods, giving 3.
    if (r < lo) r += ((lo - r + period - 1) / period) * period;
    if (r > hi) r -= ((r - hi + period - 1) / period) * period;
    return static_cast<int>(r);
}

float Math::Wrap(float v, float lo, float hi) const
{
    // Written as a negation so that a NaN bound also returns lo. A NaN v enters neither loop and
    // comes back as NaN.
    if (!(lo < hi)) return lo;
    float period = hi - lo;
    // One period at a time, as the fold is defined. A value so far out that this would not end
    // (or not soon) takes its remaining whole periods at once through the exact remainder.
    int steps = 0;
    while (v < lo)
    {
        float next = v + period;
        // next == v means the period is too small to change v at this magnitude, so stepping would
        // never end.
        if (next == v || ++steps > kWrapSteps)
        {
            // m is what is left of the distance to lo after whole periods: -12 in 0..5 leaves 2,
            // so v = 0 + (5 - 2) = 3, as stepping would give. An exact multiple lands on lo
            // itself.
            float m = std::fmod(lo - v, period);
            v = (m == 0.0f) ? lo : lo + (period - m);
            if (v > hi) v = hi;
            break;
        }
        v = next;
    }
    steps = 0;
    while (v > hi)
    {
        float next = v - period;
        if (next == v || ++steps > kWrapSteps)
        {
            float m = std::fmod(v - hi, period);
            // The mirror case: an exact multiple lands on hi, not lo, because stepping down stops
            // as soon as v is no longer above hi.
            v = (m == 0.0f) ? hi : hi - (period - m);
            if (v < lo) v = lo;
            break;
        }
        v = next;
    }
    return v;
}

bool Math::SolveQuadratic(float a, float b, float c, ZarnPoint& out) const
{
    float d = (-4.0f * a) * c + b * b;
    // The negated test rejects a NaN discriminant as well as a negative one. Below, a must not be
    // 0, since k divides by it; 1, -3, 2 gives roots 2 and 1.
    if (!(d >= 0.0f)) return false;
    float root = std::sqrt(d);
    float k = 1.0f / (2.0f * a);
    out.x = (root - b) * k;
    out.y = (-b - root) * k;
    return true;
}

bool Math::GetLowestRoot(float a, float b, float c, float maxR, float* root) const
{
    float d = (-4.0f * a) * c + b * b;
    if (d < 0.0f) return false;
    float s = std::sqrt(d);
    float r1 = (-b - s) / (2.0f * a);
    float r2 = (s - b) / (2.0f * a);
    // A negative a reverses the order of r1 and r2, so they are sorted before the range tests.
    float lesser = r1 < r2 ? r1 : r2;
    float greater = r1 < r2 ? r2 : r1;
    if (lesser > 0.0f && lesser < maxR)
    {
        if (root) *root = lesser;
        return true;
    }
    if (greater > 0.0f && greater < maxR)
    {
        if (root) *root = greater;
        return true;
    }
    return false;
}

float Math::Distance(float x1, float y1, float x2, float y2) const
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

float Math::Distance(float x1, float y1, float z1, float x2, float y2, float z2) const
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    float dz = z2 - z1;
    return std::sqrt((dy * dy + dx * dx) + dz * dz);
}

ZarnPoint Math::MapCircleToSquare(ZarnPoint p) const
{
    float u = p.x;
    float v = p.y;
    float uu = u * u;
    float vv = v * v;
    float tu = 2.828427f * u;
    float tv = 2.828427f * v;
    // 2.828427 is 2√2. The square spans -1..1 on both axes: (1, 0) stays at (1, 0), and the rim
    // point (0.7071, 0.7071) goes to the corner (1, 1).
    float x = 0.5f * std::sqrt(((uu + 2.0f) - vv) + tu) - 0.5f * std::sqrt(((uu + 2.0f) - vv) - tu);
    float y = 0.5f * std::sqrt(((2.0f - uu) + vv) + tv) - 0.5f * std::sqrt(((2.0f - uu) + vv) - tv);
    return {x, y};
}

// Platform trigonometry, powers and roots (cosf, sinf, powf, exp2f): easing is presentation,
// never simulation.
float Math::Ease(char kind, float t) const
{
    // kind is compared as a small number, not as a digit character. The in-out curves use one
    // formula below t = 0.5 and its mirror image above: quadratic gives 0.125 at 0.25 and 0.875 at
    // 0.75.
    switch (kind)
    {
    case 1: return (std::cos(t * mPI) - 1.0f) * -0.5f;
    case 2:
    {
        if (t < 0.5f) return t * (t + t);
        float q = 2.0f - (t + t);
        return (q * q) * -0.5f + 1.0f;
    }
    case 3:
        if (t < 0.5f) return 4.0f * t * t * t;
        return std::pow(2.0f - 2.0f * t, 3.0f) * -0.5f + 1.0f;
    case 4:
        if (t < 0.5f) return 8.0f * t * t * t * t;
        return std::pow(2.0f - 2.0f * t, 4.0f) * -0.5f + 1.0f;
    case 5:
        if (t < 0.5f) return 16.0f * t * t * t * t * t;
        return std::pow(2.0f - 2.0f * t, 5.0f) * -0.5f + 1.0f;
    case 6:
        // The ends are exact by special case, since the formula would give 2^-10 / 2, about
        // 0.0005, at t = 0.
        if (t == 0.0f) return 0.0f;
        if (t == 1.0f) return 1.0f;
        if (t < 0.5f) return std::exp2(20.0f * t - 10.0f) * 0.5f;
        return (2.0f - std::exp2(10.0f - 20.0f * t)) * 0.5f;
    case 7:
    {
        if (t < 0.5f)
        {
            float q = 2.0f * t;
            return (1.0f - std::sqrt(1.0f - q * q)) * 0.5f;
        }
        float q = 2.0f - 2.0f * t;
        return (std::sqrt(1.0f - q * q) + 1.0f) * 0.5f;
    }
    case 8:
    {
        if (t < 0.5f)
        {
            float q = 2.0f * t;
            // Dips below 0 before rising, about -0.1 at t = 0.25, so callers must accept values
            // outside 0..1.
            return (q * q) * (7.189819f * t - 2.5949094f) * 0.5f;
        }
        float q = 2.0f * t - 2.0f;
        return ((q * q) * (q * 3.5949094f + 2.5949094f) + 2.0f) * 0.5f;
    }
    case 9:
    {
        if (t == 0.0f) return 0.0f;
        if (t == 1.0f) return 1.0f;
        // The phase 11.125 makes the sine -1 at t = 0.5, where both halves then give 0.5 and join.
        float s = std::sin((20.0f * t - 11.125f) * ((2.0f * mPI) / 4.5f));
        if (t < 0.5f) return std::exp2(20.0f * t - 10.0f) * s * -0.5f;
        return std::exp2(10.0f - 20.0f * t) * s * 0.5f + 1.0f;
    }
    case 10:
        if (t < 0.5f) return (1.0f - BounceOut(1.0f - 2.0f * t)) * 0.5f;
        return (1.0f + BounceOut(2.0f * t - 1.0f)) * 0.5f;
    case 11: return 1.0f - BounceOut(1.0f - t);
    case 12: return BounceOut(t);
    default: return t;
    }
}

// Platform cosine (cosf) with the float nearest to pi: noise is presentation, never simulation.
float Math::PerlinNoise(float x, float y) const
{
    int32_t ix = TruncateToInt(x);
    int32_t iy = TruncateToInt(y);
    float fx = x - static_cast<float>(ix);
    float fy = y - static_cast<float>(iy);
    int32_t ix1 = TruncateToInt(static_cast<float>(ix) + 1.0f);
    int32_t iy1 = TruncateToInt(static_cast<float>(iy) + 1.0f);
    // The weight runs from 0 to 1 across the cell and is flat at both ends, which hides the cell
    // borders; a fraction of 0.25 gives about 0.146.
    float wx = (1.0f - std::cos(fx * std::numbers::pi_v<float>)) * 0.5f;
    float wy = (1.0f - std::cos(fy * std::numbers::pi_v<float>)) * 0.5f;
    float top = Lattice(ix, iy) * (1.0f - wx) + wx * Lattice(ix1, iy);
    float bottom = wx * Lattice(ix1, iy1) + (1.0f - wx) * Lattice(ix, iy1);
    return wy * bottom + (1.0f - wy) * top;
}

// --- Angles ---

ZarnPoint Math::AngleToVector(float a) const
{
    float r = (mPI * a) / 180.0f;
    return {cr_sinf(r), -cr_cosf(r)};
}

ZarnPoint Math::AngleToVector(ZarnRandom* g) const
{
    ZarnRandom& from = g ? *g : gRandom;
    return AngleToVector(from.Fraction() * 360.0f);
}

float Math::NormalizeAngle(float a) const
{
    float r;
    // The range test keeps the int cast defined; NaN fails it and stays NaN through fmod.
    if (a >= -2147483648.0f && a < 2147483648.0f)
    {
        int32_t i = static_cast<int32_t>(a);
        // Whole degrees and fraction are reduced apart, so the remainder is taken in integers:
        // -30.5 gives -0.5 + -30, then 329.5 below.
        r = (a - static_cast<float>(i)) + static_cast<float>(i % 360);
    }
    else
    {
        // Beyond the int range every float is a whole number; its remainder is exact.
        r = std::fmod(a, 360.0f);
    }
    // A tiny negative remainder rounds up to exactly 360 here, so the upper end can occur.
    if (r < 0.0f) r += 360.0f;
    return r;
}

float Math::GetBestRotation(float from, float to) const
{
    float a = NormalizeAngle(from);
    float b = NormalizeAngle(to);
    float gap = std::fabs(a - b);
    // The second test catches near-equal angles on either side of 0, such as 359.5 and 0.5.
    if (gap <= 1.0f || gap >= 359.0f) return 0.0f;
    // A gap above 180 means the shorter way crosses 0: 350 to 10 turns clockwise. At exactly 180
    // the turn goes directly towards the target value without crossing 0.
    if (b > a) return (b - a > 180.0f) ? -1.0f : 1.0f;
    if (a > b) return (a - b > 180.0f) ? 1.0f : -1.0f;
    return 0.0f;
}

bool Math::CrossTheshold(float a, float b, float c) const
{
    return (a <= c && c < b) || (a < c && c <= b) || (b < c && c <= a) || (b <= c && c < a);
}

float Math::GetDistanceBetweenAngles(float a, float b) const
{
    float hi = a > b ? a : b;
    float lo = a > b ? b : a;
    // The way through 0: for 350 and 10 it is 10 + 10 = 20 against 340 direct. Inputs are not
    // normalised here, and 720 with 0 would give -360.
    float around = (360.0f - hi) + lo;
    float direct = hi - lo;
    return around < direct ? around : direct;
}

float Math::GetDifferenceBetweenAngles(float a, float b) const
{
    ZarnPoint v = AngleToVector(b - a);
    // Swapping the arc tangent's arguments measures from straight down, so w is 180 minus the
    // turn. From 350 to 20, b - a = -330 points to 30 degrees, w is 150 and the result is 30.
    float w = (cr_atan2f(v.x, v.y) * 180.0f) / mPI;
    if (w > 0.0f) return 180.0f - w;
    return -180.0f - w;
}

ZarnPoint Math::Rotate2D(ZarnPoint p, ZarnPoint c, float a) const
{
    float r = (mPI * a) / 180.0f;
    float cs = cr_cosf(r);
    float sn = cr_sinf(r);
    ZarnPoint d = p - c;
    // On the y-down screen this turns clockwise: the offset (0, -1) turned by 90 becomes about (1,
    // 0).
    return {(c.x + d.x * cs) - d.y * sn, (c.y + d.y * cs) + d.x * sn};
}

bool Math::IsPointInSector(ZarnPoint c, float a1, float a2, ZarnPoint p) const
{
    ZarnPoint v1 = gMath.AngleToVector(a1);
    ZarnPoint v2 = gMath.AngleToVector(a2);
    float t1 = cr_atan2f(v1.y, v1.x);
    float t2 = cr_atan2f(v2.y, v2.x);
    float tp = cr_atan2f(p.y - c.y, p.x - c.x);
    if (t1 <= t2) return t1 <= tp && tp <= t2;
    // The arc tangent jumps from 180 to -180 on the left side, so a sector across that seam has t1
    // > t2 and accepts either side of it. From 180 to 0, t1 is 90 and t2 is -90, which covers the
    // left half.
    return tp >= t1 || tp <= t2;
}

// Platform acosf: the cone test is not part of the simulation.
bool Math::IsPointInCone(ZarnPoint apex, ZarnPoint dir, float half, ZarnPoint p) const
{
    if (dir.LengthSquared() != 1.0f) dir.Normalize();
    ZarnPoint v = p - apex;
    v.Normalize();
    return half > (std::acos(v.Dot(dir)) * 180.0f) / mPI;
}

// Platform sine and cosine (sincosf): the ellipse walk is not part of the simulation.
ZarnPoint Math::GetNextPointAroundEllipseCW(ZarnPoint p, ZarnPoint c, ZarnPoint radii,
                                            float a) const
{
    float r = (mPI * a) / 180.0f;
    float sn;
    float cs;
    sincosf(r, &sn, &cs);
    // Dividing by the radii turns the ellipse into a unit circle, so a is an angle on that circle,
    // not the one seen on screen. With radii (2, 1), (2, 0) turned by 90 becomes (0, 1). Neither
    // radius may be 0.
    ZarnPoint d = (p - c) / radii;
    ZarnPoint turned(d.x * cs - d.y * sn, d.y * cs + d.x * sn);
    return turned * radii + c;
}

// --- Random points ---

ZarnPoint Math::GetRandomPoint(float radius) const
{
    float angle = static_cast<float>(gRandom.Get(360));
    float f = gRandom.Fraction();
    float r = (mPI * angle) / 180.0f;
    // The length grows linearly with the fraction, without a square root, so points crowd towards
    // the centre.
    float len = f * radius;
    return {cr_sinf(r) * len, -cr_cosf(r) * len};
}

ZarnPoint Math::RandomPointOnLine(ZarnPoint const& a, ZarnPoint const& b) const
{
    float t = gRandom.Fraction();
    float u = 1.0f - t;
    return {t * b.x + u * a.x, t * b.y + u * a.y};
}

ZarnPoint Math::RandomPointInRect(ZarnRect r, ZarnRandom& g) const
{
    // Separate statements fix the draw order; swapping them would give different points from the
    // same generator state.
    float fx = g.Fraction();
    float fy = g.Fraction();
    return {fx * r.w + r.x, fy * r.h + r.y};
}
