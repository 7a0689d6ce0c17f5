#include "engine/cr_trig.h"

#include <cstdint>
#include <cstring>

#include "engine/internal/cr_trig_tables.h"

// How the functions work
//
// Each function first evaluates in plain double precision with a proven bound
// on its relative error (below 2^-46 everywhere). The float nearest to that
// double is the correctly rounded result unless the double lies within the
// error bound of a midpoint between two floats; the test below uses a much
// wider band (2^-40 relative, 2^13 units of the double's last place), which
// the fast evaluation leaves for about one input in 2^15. Those inputs are
// evaluated again in double-double arithmetic (about 100 correct bits), whose
// result is rounded exactly once to float.
//
// Sine and cosine reduce the argument by multiples of pi/32: x = k*pi/32 + r,
// |r| <= pi/64, and sin x = sin(k*pi/32)*cos r + cos(k*pi/32)*sin r, with
// cos x = sin(x + pi/2) taken as the same sum at index k + 16. Below 2^17 the
// reduction is a three-part Cody-Waite subtraction in double; above it, and in
// every double-double evaluation, the reduction multiplies the 24-bit
// significand by a 192-bit window of the bits of 2/pi in integer arithmetic,
// which is exact for every float (the largest float included).
//
// The arc tangent works on a = min(|x|, |y|) and b = max(|x|, |y|): with
// c = i/64 the nearest table point to a/b, atan(a/b) = atan(c) + atan(t) where
// t = (a - c*b)/(b + c*a), |t| <= 1/128; the octant then gives pi/2 - v,
// pi - v and the sign. Quotients below 2^-26 with x > 0 are answered from the
// exact quotient in double-double (results down to the subnormal floats).

namespace
{

using namespace crtrig;

// --- Bits -------------------------------------------------------------------

inline uint64_t Bits(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

inline double FromBits(uint64_t u)
{
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

inline uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// 2^e for -1022 <= e <= 1023.
inline double Pow2(int e)
{
    return FromBits(static_cast<uint64_t>(1023 + e) << 52);
}

// True when rounding y (a nonzero double whose float rounding is a normal
// float) to float could differ from rounding the exact value, knowing only that
// the exact value is within 2^-40 * |y| of y: the 29 bits of y below the
// float's last place are within 2^13 of one half.
inline bool NearMidpoint(double y)
{
    constexpr uint64_t kTolerance = 1u << 13;
    constexpr uint64_t kLowMask = (uint64_t{1} << 29) - 1;
    constexpr uint64_t kHalf = uint64_t{1} << 28;
    return ((Bits(y) + kTolerance - kHalf) & kLowMask) <= 2 * kTolerance;
}

// --- Double-double arithmetic ----------------------------------------------
// A value hi + lo with |lo| <= half an ulp of hi. Every operation is plain
// double arithmetic, so the results do not depend on the machine.

struct DD
{
    double hi;
    double lo;
};

inline DD TwoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// Requires |a| >= |b| (or a = 0).
inline DD FastTwoSum(double a, double b)
{
    const double s = a + b;
    const double e = b - (s - a);
    return {s, e};
}

// Dekker's split: a = hi + lo with each half of at most 26 significant bits.
inline void Split(double a, double& hi, double& lo)
{
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// a*b exactly, as an unevaluated sum (no fused multiply-add).
inline DD TwoProd(double a, double b)
{
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

inline DD Add(DD a, DD b)
{
    DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = FastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return FastTwoSum(s.hi, s.lo);
}

inline DD Neg(DD a)
{
    return {-a.hi, -a.lo};
}

inline DD Mul(DD a, DD b)
{
    DD p = TwoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return FastTwoSum(p.hi, p.lo);
}

inline DD Div(DD a, DD b)
{
    const double q1 = a.hi / b.hi;
    DD r = Add(a, Neg(Mul({q1, 0.0}, b)));
    const double q2 = r.hi / b.hi;
    r = Add(r, Neg(Mul({q2, 0.0}, b)));
    const double q3 = r.hi / b.hi;
    DD q = FastTwoSum(q1, q2);
    return Add(q, {q3, 0.0});
}

// The float nearest to hi + lo (ties to even), for hi >= 0 and a normalised
// pair. Handles results in the subnormal range and zero.
float RoundPositive(double hi, double lo)
{
    const float f = static_cast<float>(hi);
    const double fd = f;
    if (fd == hi) return f;
    // The neighbour of f on the side of hi, and the midpoint between them.
    const float g = FromBits(hi > fd ? Bits(f) + 1 : Bits(f) - 1);
    const double mid = 0.5 * (fd + static_cast<double>(g));
    // hi cannot be beyond the midpoint (f is its nearest float), and when it
    // is not on it the low part, less than half an ulp of hi, cannot reach it.
    if (hi != mid || lo == 0.0) return f;
    const bool towardG = (g > f) == (lo > 0.0);
    return towardG ? g : f;
}

float RoundSigned(DD v)
{
    if (v.hi < 0.0) return -RoundPositive(-v.hi, -v.lo);
    return RoundPositive(v.hi, v.lo);
}

// --- Argument reduction ----------------------------------------------------

// Bits of 2/pi preceded by a word of zeros, so that a window may start before
// the binary point.
constexpr uint64_t kPaddedTwoOverPi[9] = {0,
                                          kTwoOverPiBits[0],
                                          kTwoOverPiBits[1],
                                          kTwoOverPiBits[2],
                                          kTwoOverPiBits[3],
                                          kTwoOverPiBits[4],
                                          kTwoOverPiBits[5],
                                          kTwoOverPiBits[6],
                                          kTwoOverPiBits[7]};

// 64 bits of kPaddedTwoOverPi starting at bit q (bit 0 = most significant).
inline uint64_t TwoOverPiWindow(int q)
{
    const int w = q >> 6;
    const int s = q & 63;
    if (s == 0) return kPaddedTwoOverPi[w];
    return (kPaddedTwoOverPi[w] << s) | (kPaddedTwoOverPi[w + 1] >> (64 - s));
}

// Exact reduction of a positive normal float ax >= 2^-12: returns k mod 64 and
// sets r (as a double-double in units of pi/32, |r| <= 1/2) such that
// ax * 32/pi = k + r modulo 64. ax = m * 2^e with a 24-bit m; the bits of 2/pi
// whose product with m would only add multiples of 64 are skipped, the next
// 192 bits are multiplied by m modulo 2^192, leaving 6 integer bits and 186
// fraction bits; the bits of 2/pi beyond the window change the fraction by
// less than 2^-162.
int rbig(float ax, DD& r)
{
    const uint32_t u = Bits(ax);
    const int e = static_cast<int>(u >> 23) - 150;
    const uint64_t m = (u & 0x7FFFFF) | 0x800000;
    // Bit p of 2/pi (weight 2^-p, p >= 1) contributes m * 2^(e + 4 - p); the
    // window starts at p = e - 1 (weight 2^5). In the padded table bit p sits
    // at position p + 63.
    const int q = e - 1 + 63;
    const uint64_t c0 = TwoOverPiWindow(q);
    const uint64_t c1 = TwoOverPiWindow(q + 64);
    const uint64_t c2 = TwoOverPiWindow(q + 128);
    using u128 = unsigned __int128;
    const u128 t2 = static_cast<u128>(m) * c2;
    const u128 t1 = static_cast<u128>(m) * c1 + static_cast<uint64_t>(t2 >> 64);
    const uint64_t w0 = static_cast<uint64_t>(static_cast<u128>(m) * c0 + (t1 >> 64));
    uint64_t w1 = static_cast<uint64_t>(t1);
    uint64_t w2 = static_cast<uint64_t>(t2);
    int k = static_cast<int>(w0 >> 58);
    // The fraction as a 192-bit number f0:f1:f2 in units of 2^-192.
    uint64_t f0 = (w0 << 6) | (w1 >> 58);
    uint64_t f1 = (w1 << 6) | (w2 >> 58);
    uint64_t f2 = w2 << 6;
    bool negative = false;
    if (f0 >> 63)
    {
        // Fraction of one half or more: round k up and take 1 - fraction.
        k = (k + 1) & 63;
        negative = true;
        f2 = ~f2 + 1;
        f1 = ~f1 + (f2 == 0 ? 1 : 0);
        f0 = ~f0 + ((f2 == 0 && f1 == 0) ? 1 : 0);
    }
    // Normalise so that the top bit is set.
    int shift = 0;
    if (f0 == 0)
    {
        f0 = f1;
        f1 = f2;
        f2 = 0;
        shift += 64;
        if (f0 == 0)
        {
            f0 = f1;
            f1 = 0;
            shift += 64;
        }
    }
    if (f0 == 0)
    {
        r = {0.0, 0.0};
        return k;
    }
    const int lz = __builtin_clzll(f0);
    if (lz != 0)
    {
        f0 = (f0 << lz) | (f1 >> (64 - lz));
        f1 = (f1 << lz) | (f2 >> (64 - lz));
    }
    shift += lz;
    // value = (f0:f1) * 2^(-128 - shift); take 53 + 53 bits of it.
    const double a = static_cast<double>(f0 >> 11);
    const double b = static_cast<double>(((f0 & 0x7FF) << 42) | (f1 >> 22));
    double hi = a * Pow2(-53 - shift);
    double lo = b * Pow2(-106 - shift);
    if (negative)
    {
        hi = -hi;
        lo = -lo;
    }
    r = {hi, lo};
    return k;
}

// --- Sine and cosine --------------------------------------------------------

constexpr double kRound = 0x1.8p52;  // adding and subtracting rounds to an integer

// sin(k*pi/32 + r) in double for |r| <= pi/64 (slightly more after rounding).
// Taylor polynomials: the omitted terms are below 2^-65 relative.
inline double SinSum(int k, double r)
{
    const double r2 = r * r;
    const double sr =
        r + (r * r2) * (-0x1.5555555555555p-3 +
                        r2 * (0x1.1111111111111p-7 +
                              r2 * (-0x1.a01a01a01a01ap-13 + r2 * 0x1.71de3a556c734p-19)));
    const double cr =
        1.0 + r2 * (-0.5 + r2 * (0x1.5555555555555p-5 +
                                 r2 * (-0x1.6c16c16c16c17p-10 + r2 * 0x1.a01a01a01a01ap-16)));
    return kSinPiOver32Hi[k & 63] * cr + kSinPiOver32Hi[(k + 16) & 63] * sr;
}

// sin(k*pi/32 + r*pi/32) in double-double, r from rbig. About 2^-100 relative.
DD SinSumAccurate(int k, DD ru)
{
    const DD r = Mul(ru, {kPiOver32Hi, kPiOver32Lo});
    const DD r2 = Mul(r, r);
    // sin r = r * sum (-1)^n r^2n / (2n+1)!, n = 0..7; cos r = sum (-1)^n r^2n / (2n)!, n = 0..8.
    DD ps = {-kInvFactorialHi[15], -kInvFactorialLo[15]};
    for (int n = 6; n >= 0; --n)
    {
        const double sign = (n & 1) ? -1.0 : 1.0;
        ps = Add(Mul(ps, r2),
                 {sign * kInvFactorialHi[2 * n + 1], sign * kInvFactorialLo[2 * n + 1]});
    }
    const DD sr = Mul(ps, r);
    DD pc = {kInvFactorialHi[16], kInvFactorialLo[16]};
    for (int n = 7; n >= 0; --n)
    {
        const double sign = (n & 1) ? -1.0 : 1.0;
        pc = Add(Mul(pc, r2), {sign * kInvFactorialHi[2 * n], sign * kInvFactorialLo[2 * n]});
    }
    const int i = k & 63;
    const int j = (k + 16) & 63;
    return Add(Mul({kSinPiOver32Hi[i], kSinPiOver32Lo[i]}, pc),
               Mul({kSinPiOver32Hi[j], kSinPiOver32Lo[j]}, sr));
}

// Huge or hard arguments: the double-double evaluation. offset is 0 for the
// sine and 16 for the cosine; negate flips the sign of the result.
float SinCosAccurate(float ax, int offset, bool negate)
{
    DD ru;
    const int k = rbig(ax, ru);
    DD v = SinSumAccurate(k + offset, ru);
    if (negate) v = Neg(v);
    return RoundSigned(v);
}

// Common case of both functions for 2^-12 <= ax: fast evaluation, falling
// back to the double-double one when the rounding is in doubt.
inline float SinCosPositive(float ax, int offset, bool negate)
{
    double y;
    if (ax < 0x1p17f)
    {
        const double xd = ax;
        const double kd = (xd * kThirtyTwoOverPi + kRound) - kRound;
        // k < 2^21 and the first two parts have 32 significant bits, so both
        // products are exact and the first subtraction cancels exactly.
        const double r = ((xd - kd * kPiOver32Part1) - kd * kPiOver32Part2) - kd * kPiOver32Part3;
        y = SinSum(static_cast<int>(kd) + offset, r);
    }
    else
    {
        DD ru;
        const int k = rbig(ax, ru);
        y = SinSum(k + offset, ru.hi * kPiOver32Hi);
    }
    if (NearMidpoint(y)) return SinCosAccurate(ax, offset, negate);
    const float f = static_cast<float>(y);
    return negate ? -f : f;
}

}  // namespace

float cr_sinf(float x)
{
    const uint32_t ux = Bits(x) & 0x7FFFFFFF;
    if (ux >= 0x7F800000) return x - x;  // NaN stays NaN; infinity gives NaN (invalid)
    // Below 2^-12, |sin x - x| < |x|^3/6 is under half an ulp of x on the
    // side towards zero, so x is the nearest float (zeros keep their sign).
    if (ux < 0x39800000) return x;
    return SinCosPositive(FromBits(ux), 0, x < 0.0f);
}

float cr_cosf(float x)
{
    const uint32_t ux = Bits(x) & 0x7FFFFFFF;
    if (ux >= 0x7F800000) return x - x;
    // Below 2^-12, 1 - cos x < x^2/2 < 2^-25, less than half the gap below 1.
    if (ux < 0x39800000) return 1.0f;
    return SinCosPositive(FromBits(ux), 16, false);
}

// --- Arc tangent --------------------------------------------------------------

namespace
{

// atan(t) = t * sum (-1)^n t^2n / (2n+1), n = 0..8, in double-double, for
// |t| <= 1/128: the omitted terms are below 2^-120 relative.
DD polydd(DD t)
{
    const DD t2 = Mul(t, t);
    DD p = {kInvOddHi[8], kInvOddLo[8]};
    for (int n = 7; n >= 0; --n)
    {
        const double sign = (n & 1) ? -1.0 : 1.0;
        p = Add(Mul(p, t2), {sign * kInvOddHi[n], sign * kInvOddLo[n]});
    }
    return Mul(p, t);
}

// The exact quotient a/b as a double-double: the remainder a - q*b of the
// rounded quotient is exact in double.
DD Quotient(double a, double b)
{
    const double q = a / b;
    const DD p = TwoProd(q, b);
    const double rem = (a - p.hi) - p.lo;
    return FastTwoSum(q, rem / b);
}

// atan(a/b) for a/b < 2^-26 with x > 0: atan q = q - q^3/3 + (less than
// 2^-130 q). Also right when the result is a subnormal float or rounds to 0.
float cr_atan2f_tiny(double a, double b, bool negative)
{
    const DD q = Quotient(a, b);
    const double cube = (q.hi * q.hi) * q.hi;
    const DD v = FastTwoSum(q.hi, q.lo - cube / 3.0);
    const float f = RoundPositive(v.hi, v.lo);
    return negative ? -f : f;
}

// The double-double evaluation for a <= b, both positive.
float Atan2Accurate(double a, double b, int i, bool swapped, bool xNegative, bool yNegative)
{
    const double c = i * 0x1p-6;
    // a - c*b and b + c*a exactly: c has 7 bits and a, b 24, so the products
    // are exact doubles.
    const DD num = TwoSum(a, -(c * b));
    const DD den = TwoSum(b, c * a);
    const DD t = Div(num, den);
    DD v = Add({kAtanIOver64Hi[i], kAtanIOver64Lo[i]}, polydd(t));
    if (swapped) v = Add({kPiOver2Hi, kPiOver2Lo}, Neg(v));
    if (xNegative) v = Add({kPiHi, kPiLo}, Neg(v));
    const float f = RoundPositive(v.hi, v.lo);
    return yNegative ? -f : f;
}

}  // namespace

float cr_atan2f(float y, float x)
{
    const uint32_t ux = Bits(x) & 0x7FFFFFFF;
    const uint32_t uy = Bits(y) & 0x7FFFFFFF;
    const bool yNegative = (Bits(y) >> 31) != 0;
    const bool xNegative = (Bits(x) >> 31) != 0;
    if (ux > 0x7F800000 || uy > 0x7F800000) return x + y;  // NaN
    constexpr float kPiF = 0x1.921fb6p+1f;                 // pi rounded
    constexpr float kHalfPiF = 0x1.921fb6p+0f;             // pi/2 rounded
    constexpr float kQuarterPiF = 0x1.921fb6p-1f;          // pi/4 rounded
    constexpr float kThreeQuarterPiF = 0x1.2d97c8p+1f;     // 3pi/4 rounded
    if (uy == 0)
    {
        // y = +-0: +-0 towards +x (and x = +0), +-pi towards -x (and x = -0).
        if (!xNegative) return y;
        return yNegative ? -kPiF : kPiF;
    }
    if (uy == 0x7F800000)
    {
        float v = kHalfPiF;
        if (ux == 0x7F800000) v = xNegative ? kThreeQuarterPiF : kQuarterPiF;
        return yNegative ? -v : v;
    }
    if (ux == 0x7F800000)
    {
        const float v = xNegative ? kPiF : 0.0f;
        return yNegative ? -v : v;
    }
    if (ux == 0) return yNegative ? -kHalfPiF : kHalfPiF;

    double a = FromBits(uy);
    double b = FromBits(ux);
    const bool swapped = a > b;
    if (swapped)
    {
        const double s = a;
        a = b;
        b = s;
    }
    const double q = a / b;  // 0 < q <= 1
    if (!swapped && !xNegative && q < 0x1p-26) return cr_atan2f_tiny(a, b, yNegative);
    const int i = static_cast<int>(q * 64.0 + 0.5);
    const double c = i * 0x1p-6;
    const double t = (a - c * b) / (b + c * a);
    const double t2 = t * t;
    // |t| <= 1/128: the terms after t^7 are below 2^-59 relative.
    const double at = t + (t * t2) * (-0x1.5555555555555p-2 +
                                      t2 * (0x1.999999999999ap-3 - t2 * 0x1.2492492492492p-3));
    double v = kAtanIOver64Hi[i] + at;
    if (swapped) v = kPiOver2Hi - v;
    if (xNegative) v = kPiHi - v;
    if (NearMidpoint(v)) return Atan2Accurate(a, b, i, swapped, xNegative, yNegative);
    const float f = static_cast<float>(v);
    return yNegative ? -f : f;
}
