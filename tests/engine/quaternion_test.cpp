#include "engine/zarn_quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(QuaternionTest, DefaultIsTheIdentity)
{
    Quaternion q;
    EXPECT_EQ(q, Quaternion(1, 0, 0, 0));
}

TEST(QuaternionTest, GetNormalDividesByTheLength)
{
    EXPECT_EQ(Quaternion(0, 3, 0, 4).GetNormal(), Quaternion(0, 3.0f / 5.0f, 0, 4.0f / 5.0f));
    EXPECT_EQ(Quaternion(2, 0, 0, 0).GetNormal(), Quaternion(1, 0, 0, 0));
    // Exactly zero length gives the identity.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).GetNormal(), Quaternion(1, 0, 0, 0));
    EXPECT_EQ(Quaternion(-0.0f, 0, -0.0f, 0).GetNormal(), Quaternion(1, 0, 0, 0));
    // A squared length that underflows to zero counts as zero.
    EXPECT_EQ(Quaternion(0, -1e-30f, 0, 0).GetNormal(), Quaternion(1, 0, 0, 0));
    // A subnormal one does not.
    Quaternion small = Quaternion(0, -1e-20f, 0, 0).GetNormal();
    EXPECT_NEAR(small.x, -1.0f, 1e-5f);  // the subnormal square keeps few digits
}

TEST(QuaternionTest, SlerpOfNearlyEqualRotationsIsLinear)
{
    // Dot product 0.9996 (above 0.9995): weights 1 - t and t, not renormalised.
    Quaternion a(1, 0, 0, 0);
    Quaternion b(0.9996f, std::sqrt(1.0f - 0.9996f * 0.9996f), 0, 0);
    Quaternion na = a.GetNormal();
    Quaternion nb = b.GetNormal();
    Quaternion r = a.GetSlerp(&b, 0.25f);
    EXPECT_EQ(r.w, na.w * 0.75f + nb.w * 0.25f);
    EXPECT_EQ(r.x, na.x * 0.75f + nb.x * 0.25f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_LT(r.LengthSquared(), 1.0f);  // a chord, not the arc
}

TEST(QuaternionTest, SlerpFollowsTheArc)
{
    // Identity to a half turn about z: halfway is a quarter turn, of unit length.
    Quaternion a(1, 0, 0, 0);
    Quaternion b(0, 0, 0, 1);
    Quaternion r = a.GetSlerp(&b, 0.5f);
    EXPECT_NEAR(r.w, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(r.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(r.LengthSquared(), 1.0f, 1e-6f);

    // The ends.
    Quaternion end = a.GetSlerp(&b, 1.0f);
    EXPECT_NEAR(end.w, 0.0f, 1e-6f);
    EXPECT_NEAR(end.z, 1.0f, 1e-6f);
    EXPECT_EQ(a.GetSlerp(&b, 0.0f), a);

    // Operands are normalised first.
    Quaternion big(0, 0, 0, 10);
    Quaternion r2 = a.GetSlerp(&big, 0.5f);
    EXPECT_EQ(r2, r);
}

TEST(QuaternionTest, SlerpTakesTheShorterWay)
{
    // -q is the same rotation as q: the blend negates the second operand when the dot product
    // is negative, so blending toward -identity stays at the identity.
    Quaternion a(1, 0, 0, 0);
    Quaternion minus(-1, 0, 0, 0);
    EXPECT_EQ(a.GetSlerp(&minus, 0.5f), Quaternion(1, 0, 0, 0));

    // Dot -0.6: the blend runs toward (0.6, 0, 0, -0.8).
    Quaternion d(-0.6f, 0, 0, 0.8f);
    Quaternion r3 = a.GetSlerp(&d, 1.0f);
    EXPECT_NEAR(r3.w, 0.6f, 1e-6f);
    EXPECT_NEAR(r3.z, -0.8f, 1e-6f);
}

TEST(QuaternionTest, SlerpWithoutOtherReturnsItself)
{
    Quaternion q(0.5f, 0.5f, 0.5f, 7.0f);
    EXPECT_EQ(q.GetSlerp(nullptr, 0.5f), q);  // not even normalised
}

}  // namespace
