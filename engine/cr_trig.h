// Correctly rounded single-precision sine, cosine and arc tangent.
//
// The replayable simulation turns angles into directions and back many times
// per tick, and a recording must reach the same states on every machine. The
// platform's sinf, cosf and atan2f may differ in the last bit from one library
// to the next, so the simulation uses these instead: each returns the float
// nearest to the exact mathematical value (ties to even) for every input, which
// makes the result a property of the value alone.
//
// Arguments are in radians. Special values:
//   cr_sinf(+-0) = +-0, cr_cosf(+-0) = 1, sine and cosine of +-infinity are NaN
//   (raising invalid), of NaN a quiet NaN;
//   cr_atan2f follows the platform atan2f for zeros, infinities and NaN.
//
// The functions are pure and reentrant, use only plain double arithmetic and
// integer arithmetic (no fused multiply-adds, no extended precision), and need
// no initialisation.
#pragma once

// sin x, x in radians, correctly rounded.
float cr_sinf(float x);

// cos x, x in radians, correctly rounded.
float cr_cosf(float x);

// The angle of the point (x, y) in -pi..pi, correctly rounded; y first as in
// the platform's atan2f.
float cr_atan2f(float y, float x);
