/*
 * Checks that setting a variable from an int, bool, float or text fills its integer, truth, float
 * and text views together. ExpectViews compares the four after each call on a reused variable, so
 * a view left over from the previous value shows up.
 */
#include "engine/zarn_smartvariable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

void ExpectViews(SmartVariable const& v, int i, bool b, float f, char const* text)
{
    EXPECT_EQ(v.mInt, i);
    EXPECT_EQ(v.mBool, b);
    EXPECT_FLOAT_EQ(v.mFloat, f);
    EXPECT_STREQ(v.mText.c(), text);
}

TEST(SmartVariableTest, FromEachKind)
{
    SmartVariable v;
    ExpectViews(v, 0, false, 0, "");

    v.FromInt(42);
    ExpectViews(v, 42, true, 42, "42");
    v.FromInt(-7);
    ExpectViews(v, -7, true, -7, "-7");
    v.FromInt(0);
    ExpectViews(v, 0, false, 0, "0");

    v.FromBool(true);
    ExpectViews(v, 1, true, 1, "TRUE");
    v.FromBool(false);
    ExpectViews(v, 0, false, 0, "FALSE");

    // The integer view truncates and the text rounds to two decimals: 2.756 gives 2 and "2.76". So
    // -0.5 has integer 0 yet counts as true, and a whole 3.0 prints without decimals.
    v.FromFloat(2.756f);
    ExpectViews(v, 2, true, 2.756f, "2.76");
    v.FromFloat(-0.5f);
    ExpectViews(v, 0, true, -0.5f, "-0.50");
    v.FromFloat(3.0f);
    ExpectViews(v, 3, true, 3, "3");
    v.FromFloat(NAN);
    EXPECT_TRUE(v.mBool);          // a NaN counts as true
    EXPECT_EQ(v.mInt, INT32_MIN);  // and has no integer part
}

TEST(SmartVariableTest, FromString)
{
    SmartVariable v;
    // Truth follows the text, not the number: "12.5" is false, while "1", "yes" and "On" are true.
    v.FromString(String("12.5"));
    ExpectViews(v, 12, false, 12.5f, "12.5");
    v.FromString(String("yes"));
    ExpectViews(v, 0, true, 0, "yes");
    v.FromString(String("1"));
    ExpectViews(v, 1, true, 1, "1");
    v.FromString(String(""));
    ExpectViews(v, 0, false, 0, "");
    v.FromString(String());
    ExpectViews(v, 0, false, 0, "");

    String shared("On");
    SmartVariable s(shared);
    ExpectViews(s, 0, true, 0, "On");
    EXPECT_EQ(shared.Shares(), 2);  // the text view shares the buffer
}

}  // namespace
