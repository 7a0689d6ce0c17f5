/*
 * Pins the FNV-1a functions to fixed results and checks that the text, raw byte and word forms
 * agree, also when a hash starts from a given value.
 */
#include "engine/zarn_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

// The published FNV-1a 32-bit values: stored level hashes and recordings hold these.
TEST(HashTest, TextsHashToTheKnownValues)
{
    struct Case
    {
        char const* text;
        uint32_t hash;
    };
    Case const cases[] = {
        {"", 0x811c9dc5u},       {"a", 0xe40c292cu},    {"b", 0xe70c2de5u},
        {"foobar", 0xbf9cf968u}, {"\xff", 0x7a0b824eu},
    };
    for (Case const& c : cases) EXPECT_EQ(Fnv1aText(c.text), c.hash) << c.text;
}

TEST(HashTest, AHashContinuesWhereAnotherStopped)
{
    EXPECT_EQ(Fnv1aText("bar", Fnv1aText("foo")), Fnv1aText("foobar"));
    // The explicit length 3 keeps the zero byte inside the string, so both calls must hash past it
    // instead of stopping after "a".
    std::string bytes("a\0b", 3);
    EXPECT_EQ(Fnv1a(bytes.data(), bytes.size()), Fnv1aText(bytes));
}

TEST(HashTest, AWordHashesAsItsFourBytesLowestFirst)
{
    unsigned char const bytes[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(Fnv1aWord(kFnv1aBasis, 0x12345678u), Fnv1a(bytes, 4));
    EXPECT_EQ(Fnv1aWord(7u, 0x12345678u), Fnv1a(bytes, 4, 7u));
}

}  // namespace
