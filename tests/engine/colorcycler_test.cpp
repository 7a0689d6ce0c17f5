/*
 * Checks a colour cycle built from colours with a length each, which is read at a position and
 * blends from one colour to the next. AddColor collects the spans, and the first Get closes the
 * cycle with an additional span that leads back to the first colour. Positions past the total
 * length wrap round, while negative ones give the first colour. The tests also read mSpans,
 * mClosed and mTotal directly, because adding a colour after a Get has to undo that closing span.
 */
#include "engine/zarn_colorcycler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

void ColorcyclerExpectColor(Color c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

struct Sample
{
    float position;
    float r, g, b, a;
};

TEST(ColorCyclerTest, RedBlueCycle)
{
    ColorCycler cycler;
    cycler.AddColor(Color(1, 0, 0, 1), 1);
    cycler.AddColor(Color(0, 0, 1, 1), 1);
    // The total length is 2, so 2.5 reads like 0.5, 4.25 like 0.25 and 7 like 1, which is pure
    // blue. At 0.25 the blend is three quarters red and one quarter blue. Position -1 is not
    // wrapped and gives red.
    const Sample samples[] = {
        {0, 1, 0, 0, 1},
        {0.5f, 0.5f, 0, 0.5f, 1},
        {1, 0, 0, 1, 1},
        {1.5f, 0.5f, 0, 0.5f, 1},
        {2, 1, 0, 0, 1},
        {2.5f, 0.5f, 0, 0.5f, 1},
        {-1, 1, 0, 0, 1},
        {0.25f, 0.75f, 0, 0.25f, 1},
        {4.25f, 0.75f, 0, 0.25f, 1},
        {7, 0, 0, 1, 1},
    };
    for (Sample const& s : samples)
    {
        SCOPED_TRACE(s.position);
        ColorcyclerExpectColor(cycler.Get(s.position), s.r, s.g, s.b, s.a);
    }
    EXPECT_TRUE(cycler.mClosed);
    // Two colours were added; the third span is the closing one. The total is still 2, so that
    // span adds no length.
    EXPECT_EQ(cycler.mSpans.GetCount(), 3);
    EXPECT_FLOAT_EQ(cycler.mTotal, 2);
}

TEST(ColorCyclerTest, AlphaIsTheCappedSumOfBothEnds)
{
    ColorCycler cycler;
    cycler.AddColor(Color(1, 0, 0, 0.25f), 1);
    cycler.AddColor(Color(0, 1, 0, 0.5f), 1);
    // The colour is a plain blend, but alpha is 0.25 + 0.5 = 0.75 wherever the position lies
    // between the two ends.
    ColorcyclerExpectColor(cycler.Get(0.5f), 0.5f, 0.5f, 0, 0.75f);
    ColorcyclerExpectColor(cycler.Get(1.5f), 0.5f, 0.5f, 0, 0.75f);
    ColorcyclerExpectColor(cycler.Get(1), 0, 1, 0, 0.75f);  // the sum even where f is 0
    ColorcyclerExpectColor(cycler.Get(2), 1, 0, 0, 0.25f);  // the closing span alone
}

TEST(ColorCyclerTest, AddingAfterGetReplacesTheClosingSpan)
{
    ColorCycler cycler;
    cycler.AddColor(Color(1, 0, 0, 1), 1);
    cycler.AddColor(Color(0, 0, 1, 1), 1);
    // Called for its side effect: it closes the cycle with a third span. The AddColor that follows
    // takes that span off and adds its own, so the count is 3 again and the cycle is open.
    cycler.Get(0);
    cycler.AddColor(Color(0, 1, 0, 1), 1);
    EXPECT_FALSE(cycler.mClosed);
    EXPECT_EQ(cycler.mSpans.GetCount(), 3);
    ColorcyclerExpectColor(cycler.Get(2), 0, 1, 0, 1);
    ColorcyclerExpectColor(cycler.Get(2.5f), 0.5f, 0.5f, 0, 1);  // green back to red
    ColorcyclerExpectColor(cycler.Get(3), 1, 0, 0, 1);           // the new closing span
    EXPECT_EQ(cycler.mSpans.GetCount(), 4);
}

TEST(ColorCyclerTest, EmptyAndOddPositions)
{
    ColorCycler empty;
    ColorcyclerExpectColor(empty.Get(0), 0, 0, 0, 0);
    ColorcyclerExpectColor(empty.Get(5), 0, 0, 0, 0);
    // Closing an empty cycle does nothing, since there is no first colour to lead back to.
    empty.Generate();
    EXPECT_EQ(empty.mSpans.GetCount(), 0);
    EXPECT_FALSE(empty.mClosed);

    ColorCycler one;
    // A single colour blends with itself, so the position does not matter, and the alpha sum of 2
    // is capped at 1.
    one.AddColor(Color(0.5f, 0.5f, 0.5f, 1), 1);
    ColorcyclerExpectColor(one.Get(0.5f), 0.5f, 0.5f, 0.5f, 1);
    ColorcyclerExpectColor(one.Get(3.5f), 0.5f, 0.5f, 0.5f, 1);

    ColorCycler cycler;
    cycler.AddColor(Color(1, 0, 0, 1), 1);
    cycler.AddColor(Color(0, 0, 1, 1), 1);
    // Beyond the int range and infinity: the last colour; NaN: no span, transparent black.
    ColorcyclerExpectColor(cycler.Get(3e9f), 1, 0, 0, 1);
    ColorcyclerExpectColor(cycler.Get(std::numeric_limits<float>::infinity()), 1, 0, 0, 1);
    ColorcyclerExpectColor(cycler.Get(-std::numeric_limits<float>::infinity()), 1, 0, 0, 1);
    ColorcyclerExpectColor(cycler.Get(std::nanf("")), 0, 0, 0, 0);
}

}  // namespace
