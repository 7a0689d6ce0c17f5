/*
 * Checks the 16-byte identifier as raw memory, as printed and parsed text, and as output of a
 * random generator. The known identifier comes from copying bytes 0 to 15 straight over the
 * object, so the expected fields and text hold for little-endian memory. Parsing runs with the
 * console sink swapped for one that stores lines in a file-wide list, emptied before each count.
 */
#include "engine/zarn_globalid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_random.h"

namespace
{

std::vector<std::string> gGlobalidLines;
void Capture(char const* text)
{
    gGlobalidLines.push_back(text);
}

// Collects what the console hands its sink while a test runs.
class ConsoleCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSaved = gConsoleSink;
        gConsoleSink = Capture;
        gGlobalidLines.clear();
    }
    // The sink is global, so leaving Capture in place would send the messages of later tests into
    // this list.
    void TearDown() override { gConsoleSink = mSaved; }
    ConsoleSink mSaved = nullptr;
};

GlobalID Counting()
{
    GlobalID id;
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(i);
    std::memcpy(&id, bytes, 16);
    return id;
}

bool SameBytes(GlobalID const& a, GlobalID const& b)
{
    return std::memcmp(&a, &b, 16) == 0;
}

char const* const kInvalidMessage =
    "Invalid GUID, format should be {00000000-0000-0000-0000-000000000000}";

TEST(GlobalIDTest, TextForms)
{
    const GlobalID id = Counting();
    EXPECT_EQ(id.data1, 0x03020100u);
    EXPECT_EQ(id.data2, 0x0504);
    // ToString prints the first three fields as numbers, so memory bytes 00 01 02 03 show as
    // 03020100; its last eight bytes, and all of ToHex, keep memory order.
    EXPECT_STREQ(id.ToString().c(), "03020100-0504-0706-0809-0A0B0C0D0E0F");
    EXPECT_STREQ(id.ToHex().c(), "000102030405060708090a0b0c0d0e0f");
    EXPECT_STREQ(GetNullGlobalID().ToString().c(), "00000000-0000-0000-0000-000000000000");
    EXPECT_STREQ(GetInvalidGlobalID().ToHex().c(), "ffffffffffffffffffffffffffffffff");
    EXPECT_STREQ(GetInvalidGlobalID().ToString().c(), "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
}

TEST_F(ConsoleCapture, FromStringRoundTripsAndReportsBadText)
{
    GlobalID id;
    id.FromString("03020100-0504-0706-0809-0A0B0C0D0E0F");
    EXPECT_TRUE(SameBytes(id, Counting()));
    GlobalID lower;
    lower.FromString("03020100-0504-0706-0809-0a0b0c0d0e0f");
    EXPECT_TRUE(SameBytes(lower, Counting()));
    EXPECT_TRUE(gGlobalidLines.empty());

    GlobalID braced = GetInvalidGlobalID();
    braced.FromString("{03020100-0504-0706-0809-0A0B0C0D0E0F}");
    ASSERT_EQ(gGlobalidLines.size(), 1u);
    EXPECT_EQ(gGlobalidLines[0], kInvalidMessage);
    // Nothing was read: every field keeps its value.
    EXPECT_TRUE(SameBytes(braced, GetInvalidGlobalID()));

    gGlobalidLines.clear();
    GlobalID partial = GetNullGlobalID();
    // Parsing is not all or nothing: the fields read before the text runs out keep their new
    // values, and the message is still reported.
    partial.FromString("0000ABCD-12");
    ASSERT_EQ(gGlobalidLines.size(), 1u);
    EXPECT_EQ(partial.data1, 0xABCDu);
    EXPECT_EQ(partial.data2, 0x12);
    EXPECT_EQ(partial.data3, 0);

    gGlobalidLines.clear();
    GlobalID empty;
    empty.FromString(String());
    EXPECT_EQ(gGlobalidLines.size(), 1u);
}

TEST(GlobalIDTest, DrawnFromTheGivenGenerator)
{
    ZarnRandom a, b;
    a.Seed(42);
    b.Seed(42);
    const GlobalID id = GetGlobalID(a);
    unsigned char bytes[16];
    std::memcpy(bytes, &id, 16);
    // Each byte is one draw of Get(256), taken in memory order.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(bytes[k], b.Get(256)) << k;
    // The same seed gives the same identifier: predictable by design.
    ZarnRandom c;
    c.Seed(42);
    EXPECT_TRUE(SameBytes(GetGlobalID(c), id));
    EXPECT_FALSE(SameBytes(GetGlobalID(c), id));
}

}  // namespace
