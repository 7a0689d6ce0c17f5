// Arrays of Strings: element copies share text buffers rather than duplicating them.
#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

#include <gtest/gtest.h>

namespace
{

TEST(ArrayOfStrings, AssignmentSharesEveryText)
{
    Array<String> a;
    a.Add("one");
    a.Add("two");
    a.Add("three");
    Array<String> b;
    b = a;
    ASSERT_EQ(b.Size(), 3);
    for (int i = 0; i < 3; i++)
    {
        // One holder in a and one in b make two shares, and equal c() pointers show that the
        // buffer itself is common.
        EXPECT_EQ(a[i].Shares(), 2);
        EXPECT_EQ(a[i].c(), b[i].c());
    }

    // Appending gives a[1] a text of its own, which leaves b[1] as the sole holder of "two".
    a[1] += "!";
    EXPECT_STREQ(a[1].c(), "two!");
    EXPECT_STREQ(b[1].c(), "two");
    EXPECT_EQ(b[1].Shares(), 1);
}

TEST(ArrayOfStrings, GrowthKeepsTextsSharedOnce)
{
    String kept("kept");
    Array<String> a;
    a.Add(kept);
    for (int i = 0; i < 100; i++) a.Add("x");
    // Moving elements into new storage never leaves extra holders behind.
    EXPECT_EQ(kept.Shares(), 2);
    // Reading index 150 grows the array, and the added Strings are unset.
    EXPECT_TRUE(a[150].IsUnset());
    a.Reset();
    EXPECT_EQ(kept.Shares(), 1);
}

TEST(ArrayOfStrings, DeleteAndInsertReleaseTheirTexts)
{
    String t("text");
    Array<String> a;
    a.Add(t);
    a.Add(t);
    a.InsertElement(t, 1);
    // Four holders: t itself, two from Add and one from the insertion. Each removal below gives
    // one back.
    EXPECT_EQ(t.Shares(), 4);
    a.DeleteElement(0);
    EXPECT_EQ(t.Shares(), 3);
    a.ForceSize(1);
    EXPECT_EQ(t.Shares(), 2);
    // Index 2 lies past the single element left, so the swap first grows the array to three and an
    // unset String moves to the front.
    a.Swap(0, 2);
    EXPECT_TRUE(a[0].IsUnset());
    EXPECT_STREQ(a[2].c(), "text");
}

TEST(ArrayOfStrings, RefusedWritesLeaveNoHolders)
{
    String t("text");
    Array<String> a;
    // The single slot is locked, so the append and both insertions have no valid index and must
    // not keep a reference to t.
    a.GuaranteeSize(1, true);
    a.Add(t);
    a.InsertElement(t, 1);
    a.InsertElement(t, -1);
    EXPECT_EQ(t.Shares(), 1);
    a[-1] = t;  // a direct write outside the storage goes nowhere
    EXPECT_TRUE(a[0].IsUnset());
    EXPECT_TRUE(a[-1].IsUnset());
    EXPECT_EQ(t.Shares(), 1);
}

TEST(ArrayOfStringPairs, GrowthSharesBothTexts)
{
    Array<StringString> pairs;
    pairs[0][0] = "search";
    pairs[0][1] = "replace";
    // Called only for its growth to 41 elements, which moves the pair at index 0.
    pairs.Element(40);
    EXPECT_STREQ(pairs[0][0].c(), "search");
    EXPECT_STREQ(pairs[0][1].c(), "replace");
    EXPECT_EQ(pairs[0].mFirst.Shares(), 1);
    Array<StringString> copy = pairs;
    EXPECT_EQ(pairs[0].mSecond.Shares(), 2);
    EXPECT_TRUE(copy[40][0].IsUnset());
}

}  // namespace
