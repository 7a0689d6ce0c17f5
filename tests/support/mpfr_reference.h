#pragma once
// Correctly rounded binary32 results from MPFR, shared by the trigonometry tests and the
// exhaustive checker. Links against MPFR; the engine library never does.

#include <mpfr.h>

#include <bit>
#include <cstdint>

namespace mpfrref
{

// The bits of a float and back.
inline uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

inline float FromBits(uint32_t u)
{
    return std::bit_cast<float>(u);
}

// MPFR's results in the binary32 format: a 24-bit significand and the float exponent range, so
// that subnormal results round as floats do. One object per thread (MPFR's exponent range and
// caches are per thread); the previous range is restored when it goes.
class Reference
{
public:
    Reference()
    {
        oldEmin_ = mpfr_get_emin();
        oldEmax_ = mpfr_get_emax();
        mpfr_set_emin(-148);
        mpfr_set_emax(128);
        mpfr_inits2(24, a_, b_, r_, static_cast<mpfr_ptr>(nullptr));
    }
    ~Reference()
    {
        mpfr_clears(a_, b_, r_, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_emin(oldEmin_);
        mpfr_set_emax(oldEmax_);
        mpfr_free_cache();
    }
    Reference(Reference const&) = delete;
    Reference& operator=(Reference const&) = delete;

    float Sin(float x) { return Unary(x, mpfr_sin); }
    float Cos(float x) { return Unary(x, mpfr_cos); }
    float Atan2(float y, float x)
    {
        mpfr_set_flt(a_, y, MPFR_RNDN);
        mpfr_set_flt(b_, x, MPFR_RNDN);
        const int t = mpfr_atan2(r_, a_, b_, MPFR_RNDN);
        mpfr_subnormalize(r_, t, MPFR_RNDN);
        return mpfr_get_flt(r_, MPFR_RNDN);
    }

private:
    float Unary(float x, int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t))
    {
        mpfr_set_flt(a_, x, MPFR_RNDN);
        const int t = f(r_, a_, MPFR_RNDN);
        mpfr_subnormalize(r_, t, MPFR_RNDN);
        return mpfr_get_flt(r_, MPFR_RNDN);
    }

    mpfr_exp_t oldEmin_, oldEmax_;
    mpfr_t a_, b_, r_;
};

}  // namespace mpfrref
