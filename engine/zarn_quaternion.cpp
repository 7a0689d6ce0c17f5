/*
 * Normalises quaternions and blends two of them; GetSlerp hands over to Blend, which works on its
 * own normalised copies.
 */
#include "engine/zarn_quaternion.h"

#include <cmath>

Quaternion Quaternion::GetNormal() const
{
    float sq = LengthSquared();
    if (sq == 0.0f) return Quaternion();
    float len = std::sqrt(sq);
    return Quaternion(w / len, x / len, y / len, z / len);
}

Quaternion Quaternion::GetSlerp(Quaternion* other, float t) const
{
    if (!other) return *this;
    return Blend(*this, *other, t);
}

Quaternion Quaternion::Blend(Quaternion q1, Quaternion q2, float t)
{
    q1 = q1.GetNormal();
    q2 = q2.GetNormal();

    float d = ((q1.w * q2.w + q1.x * q2.x) + q1.y * q2.y) + q1.z * q2.z;
    // q and -q describe the same rotation, so the flip changes only the path taken.
    if (d < 0.0f)
    {
        q2 = Quaternion(-q2.w, -q2.x, -q2.y, -q2.z);
        d = -d;
    }

    float k1;
    float k2;
    // Near d = 1 the divisor s approaches 0, and rounding can push d past 1, where acosf gives
    // NaN.
    if (d > 0.9995f)
    {
        k1 = 1.0f - t;
        k2 = t;
    }
    else
    {
        // The platform's single-precision functions: interpolation is a drawing helper, not
        // part of the replayed simulation.
        float theta = acosf(d);
        float s = sinf(theta);
        // With d = 0.5 and t = 0.5, theta is about 1.047 and both weights about 0.577.
        k1 = sinf((1.0f - t) * theta) / s;
        k2 = sinf(t * theta) / s;
    }

    return Quaternion(q1.w * k1 + q2.w * k2, q1.x * k1 + q2.x * k2, q1.y * k1 + q2.y * k2,
                      q1.z * k1 + q2.z * k2);
}
