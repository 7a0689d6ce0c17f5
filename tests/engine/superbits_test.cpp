/*
 * Pins down how SuperBits maps flag numbers to bits and how its storage grows. Flags go in through
 * Set, by number or as comma-separated text, and are read back both through IsSet and through the
 * raw words, so a misplaced bit shows even when Set and IsSet agree with each other. Asking for or
 * clearing a flag past the end also extends the storage, so the order of Size and IsSet checks
 * matters.
 */
#include "engine/zarn_superbits.h"

#include <gtest/gtest.h>

namespace
{

TEST(SuperBitsTest, FlagPlacementTable)
{
    // Flag n lives in word n / 8 at bit n % 8 - 1, and multiples of 8 take bit 7. So 100 gives
    // word 12, bit 3, while 16 gives word 2, bit 7.
    struct Case
    {
        short flag;
        int word;
        unsigned int bit;
    };
    const Case cases[] = {
        {1, 0, 1u << 0},  {7, 0, 1u << 6},  {8, 1, 1u << 7},    {9, 1, 1u << 0},
        {15, 1, 1u << 6}, {16, 2, 1u << 7}, {100, 12, 1u << 3}, {32767, 4095, 1u << 6},
    };
    for (const Case& c : cases)
    {
        SuperBits bits;
        bits.Set(c.flag);
        EXPECT_EQ(bits.Size(), c.word + 1) << c.flag;
        for (int w = 0; w < bits.Size(); w++)
        {
            EXPECT_EQ(bits[w], w == c.word ? c.bit : 0u) << "flag " << c.flag << " word " << w;
        }
        EXPECT_TRUE(bits.IsSet(c.flag));
    }
}

TEST(SuperBitsTest, NoTwoPositiveFlagsShareABit)
{
    SuperBits bits;
    for (int n = 1; n <= 200; n++)
    {
        EXPECT_FALSE(bits.IsSet(n)) << n;
        bits.Set(n);
        for (int m = 1; m <= 200; m++) ASSERT_EQ(bits.IsSet(m), m <= n) << n << " " << m;
    }
    for (int w = 0; w < bits.Size(); w++) EXPECT_EQ(bits[w] & ~0xFFu, 0u);
    EXPECT_EQ(bits[0] & 0x80u, 0u);  // bit 7 of word 0 is never used
}

TEST(SuperBitsTest, UnsetClearsWhateverTheBitWas)
{
    SuperBits bits;
    bits.Set(3);
    bits.Set(4);
    bits.Unset(3);
    EXPECT_FALSE(bits.IsSet(3));
    EXPECT_TRUE(bits.IsSet(4));
    bits.Unset(3);  // already clear: stays clear
    EXPECT_FALSE(bits.IsSet(3));
    EXPECT_EQ(bits[0], 1u << 3);
}

TEST(SuperBitsTest, FlagZeroIsIgnored)
{
    SuperBits bits;
    bits.Set(0);
    bits.Unset(0);
    EXPECT_FALSE(bits.IsSet(0));
    EXPECT_EQ(bits.Size(), 0);
}

TEST(SuperBitsTest, TouchingAWordPastTheEndGrowsTheSet)
{
    SuperBits bits;
    EXPECT_FALSE(bits.IsSet(100));
    EXPECT_EQ(bits.Size(), 13);
    bits.Unset(200);
    EXPECT_EQ(bits.Size(), 26);
    for (int w = 0; w < bits.Size(); w++) EXPECT_EQ(bits[w], 0u);
}

TEST(SuperBitsTest, ResetFreesAndUnlocks)
{
    SuperBits bits;
    bits.Set(20);
    bits.GuaranteeSize(10, true);
    EXPECT_TRUE(bits.IsLocked());
    bits.Reset();
    // Size has to be read before IsSet(20) below, because that call grows the set again.
    EXPECT_EQ(bits.Size(), 0);
    EXPECT_FALSE(bits.IsLocked());
    EXPECT_FALSE(bits.IsSet(20));
    EXPECT_TRUE(bits.IsClean());
}

TEST(SuperBitsTest, CopiesAreIndependent)
{
    SuperBits a;
    a.Set(5);
    SuperBits b = a;
    // Flags 5 and 6 both live in word 0, so shared storage would show up in a.
    b.Set(6);
    EXPECT_FALSE(a.IsSet(6));
    EXPECT_TRUE(b.IsSet(5));
}

}  // namespace

namespace
{

TEST(SuperBitsList, SetsEveryNamedFlag)
{
    SuperBits a;
    a.Set("3, 5,x,9");
    // The item x adds no flag and, unlike an empty item, does not end the list.
    for (int n = 1; n < 16; n++) EXPECT_EQ(a.IsSet(n), n == 3 || n == 5 || n == 9) << n;

    SuperBits b;
    b.Set("1,,3");  // stops at the first empty item
    EXPECT_TRUE(b.IsSet(1));
    EXPECT_FALSE(b.IsSet(3));

    SuperBits c;
    c.Set(static_cast<char const*>(nullptr));
    c.Set("");
    c.Set("0,0");
    EXPECT_EQ(c.Size(), 0);

    SuperBits d;
    d.Set("100,65537");  // 65537 cut to 16 bits is 1
    EXPECT_TRUE(d.IsSet(100));
    EXPECT_TRUE(d.IsSet(1));
    EXPECT_EQ(d.Size(), 13);
}

}  // namespace
