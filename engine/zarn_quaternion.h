// Quaternion: a rotation as four floats w, x, y, z (w the scalar part).
//
// The engine uses quaternions only as the intermediate of rotation interpolation: a matrix's
// rotation is turned into a quaternion (Matrix::ToQuaternion), two of them are blended here and
// the blend is turned back (Matrix::FromQuaternion). The arithmetic is single precision in the
// order written below, so blends replay bit-identically.
#pragma once

struct Quaternion
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // The identity rotation (1, 0, 0, 0).
    constexpr Quaternion() = default;
    constexpr Quaternion(float qw, float qx, float qy, float qz) : w(qw), x(qx), y(qy), z(qz) {}

    // ((w·w + x·x) + y·y) + z·z
    constexpr float LengthSquared() const { return ((w * w + x * x) + y * y) + z * z; }

    // Each component divided by the length; a quaternion whose squared length is exactly 0
    // gives the identity (1, 0, 0, 0).
    Quaternion GetNormal() const;

    // The spherical blend from this rotation (t = 0) toward other (t = 1); see Blend. A null
    // other returns this quaternion unchanged.
    Quaternion GetSlerp(Quaternion* other, float t) const;

    // The blend shared by GetSlerp and the matrix slerps:
    //   1. both operands normalised (GetNormal);
    //   2. d = their four-component dot product; when d < 0, q2 is negated and |d| used, so the
    //      blend takes the shorter way round;
    //   3. for |d| > 0.9995 the weights are 1 - t and t (a plain linear blend, not
    //      renormalised); otherwise theta = acosf(|d|), s = sinf(theta) and the weights are
    //      sinf((1 - t)·theta) / s and sinf(t·theta) / s;
    //   4. the result is q1·k1 + q2·k2 component by component, not renormalised.
    static Quaternion Blend(Quaternion q1, Quaternion q2, float t);

    constexpr bool operator==(Quaternion const& o) const
    {
        return w == o.w && x == o.x && y == o.y && z == o.z;
    }
    constexpr bool operator!=(Quaternion const& o) const { return !(*this == o); }
};
