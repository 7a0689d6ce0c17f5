// StringUTF8: decoding, walking, counting and editing by code point.
#include "engine/zarn_string_utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/internal/utf8_tables.h"

namespace
{
// "aé€😀": one, two, three and four byte sequences.
char const kMixed[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

// Rewinds first, so the result doesn't depend on earlier reads. A zero code ends the loop whether
// it is the terminator or a sequence such as C0 80 that decodes to 0, so codes behind such a
// sequence are not collected.
std::vector<uint32_t> DecodeAll(StringUTF8& s)
{
    std::vector<uint32_t> codes;
    s.StartUTF8(0);
    for (uint32_t c = s.GetUTF8(); c != 0; c = s.GetUTF8()) codes.push_back(c);
    return codes;
}

// Taking the length from Len() instead of searching for a zero byte lets a comparison also catch a
// wrong stored length.
std::string Bytes(String& s)
{
    return std::string(s.c(), s.Len());
}
}  // namespace

TEST(StringUTF8, WalksMixedSequences)
{
    StringUTF8 s(kMixed);
    // No StartUTF8 call comes first: a newly built text is read from its first byte.
    EXPECT_EQ(s.GetUTF8(), 0x61u);
    EXPECT_EQ(s.GetUTF8(), 0xE9u);
    // Peeking must not advance, so the next read has to return the same euro sign.
    EXPECT_EQ(s.PeekUTF8(), 0x20ACu);
    EXPECT_EQ(s.GetUTF8(), 0x20ACu);
    EXPECT_EQ(s.GetUTF8(), 0x1F600u);
    EXPECT_EQ(s.GetUTF8(), 0u);
    EXPECT_EQ(s.GetUTF8(), 0u);  // stays at the terminator
    EXPECT_EQ(s.HelpUTF8() - s.c(), 10);
}

TEST(StringUTF8, CountsAndFindsCodePoints)
{
    StringUTF8 s(kMixed);
    EXPECT_EQ(s.LenUTF8(), 4);
    EXPECT_EQ(s.PosUTF8(0), 0);
    EXPECT_EQ(s.PosUTF8(1), 1);
    // Code point 3 starts after sequences of 1, 2 and 3 bytes, so at byte 6. An index equal to the
    // count, beyond it or negative gives the byte length, 10.
    EXPECT_EQ(s.PosUTF8(3), 6);
    EXPECT_EQ(s.PosUTF8(4), 10);
    EXPECT_EQ(s.PosUTF8(99), 10);
    EXPECT_EQ(s.PosUTF8(-1), 10);
    EXPECT_EQ(s.GetCharAt(0), 0x61u);
    EXPECT_EQ(s.GetCharAt(2), 0x20ACu);
    EXPECT_EQ(s.GetCharAt(4), 0u);
    EXPECT_EQ(s.GetCharAt(-1), 0u);
    // Unlike PosUTF8 and GetCharAt, PeekUTF8Len takes a byte offset, not a code point index.
    // Offset 10 is the terminator and has length 0.
    EXPECT_EQ(s.PeekUTF8Len(0), 1);
    EXPECT_EQ(s.PeekUTF8Len(1), 2);
    EXPECT_EQ(s.PeekUTF8Len(3), 3);
    EXPECT_EQ(s.PeekUTF8Len(6), 4);
    EXPECT_EQ(s.PeekUTF8Len(10), 0);
    EXPECT_EQ(s.PeekUTF8Len(-1), 0);
}

TEST(StringUTF8, CountingLeavesTheReadPositionAlone)
{
    StringUTF8 s(kMixed);
    // Byte 3 is the start of the euro sign. The three calls below look at other places in the
    // text, so a shared read position would show up as a changed offset.
    s.StartUTF8(3);
    s.LenUTF8();
    s.PosUTF8(2);
    s.GetCharAt(3);
    EXPECT_EQ(s.HelpUTF8() - s.c(), 3);
    EXPECT_EQ(s.GetUTF8(), 0x20ACu);
}

TEST(StringUTF8, RewindsOneCodePoint)
{
    StringUTF8 s(kMixed);
    s.StartUTF8(0);
    s.GetUTF8();
    s.GetUTF8();
    s.GetUTF8();  // past the euro sign
    s.RewindUTF8();
    EXPECT_EQ(s.HelpUTF8() - s.c(), 3);
    EXPECT_EQ(s.PeekUTF8(), 0x20ACu);
    // From the end, the rewind crosses the three continuation bytes and the lead byte of the last
    // sequence: 10 - 4 = 6.
    s.StartUTF8(10);
    s.RewindUTF8();
    EXPECT_EQ(s.HelpUTF8() - s.c(), 6);
    s.StartUTF8(0);
    s.RewindUTF8();
    EXPECT_EQ(s.HelpUTF8() - s.c(), 0);
}

// The four-byte limit is shorter than the longest sequence the decoder accepts, which is six
// bytes, so a rewind does not undo every possible GetUTF8.
TEST(StringUTF8, RewindStopsAfterFourBytesAndAtTheFirstByte)
{
    // Five continuation bytes in a row: a rewind from the end moves four.
    StringUTF8 s("x\x80\x80\x80\x80\x80");
    s.StartUTF8(6);
    s.RewindUTF8();
    EXPECT_EQ(s.HelpUTF8() - s.c(), 2);
    // Continuation bytes right from the start: never before the first byte.
    StringUTF8 t("\x80\x80");
    t.StartUTF8(2);
    t.RewindUTF8();
    EXPECT_EQ(t.HelpUTF8() - t.c(), 0);
}

TEST(StringUTF8, DecodesMalformedBytesToDefinedValues)
{
    struct Case
    {
        char const* bytes;
        std::vector<uint32_t> codes;
    };
    // The decoder multiplies by 64 and adds each raw byte, then subtracts one constant chosen by
    // the number of continuation bytes. For C3 A9 that is 195 * 64 + 169 - 0x3080 = 233, or 0xE9.
    // The truncated E2 82 uses the same two-byte constant and gives 0x882. F5 80 80 80 gives
    // 0x140000, which shows that values above 0x10FFFF are passed on.
    Case const cases[] = {
        {"\xA9", {0xA9}},                               // lone continuation byte
        {"\xA9\xA9", {0xA9, 0xA9}},                     // each decodes alone
        {"\xC3\x41", {0xC3, 0x41}},                     // lead byte with none after it
        {"\xE2\x82", {(0xE2u * 64 + 0x82) - 0x3080u}},  // truncated three-byte sequence
        {"\xC3\xE2\x82\xAC", {0xC3, 0x20AC}},           // a lead byte ends the sequence before it
        {"\xFF", {0xFF}},
        {"\xF5\x80\x80\x80", {((0xF5u * 64 + 0x80) * 64 + 0x80) * 64 + 0x80 - 0x03C82080u}},
    };
    for (Case const& c : cases)
    {
        StringUTF8 s(c.bytes);
        EXPECT_EQ(DecodeAll(s), c.codes) << "bytes " << c.bytes;
        // Counting has to split malformed text exactly as decoding does, or code point indexes
        // would drift from the walk.
        EXPECT_EQ(s.LenUTF8(), static_cast<int>(c.codes.size())) << "bytes " << c.bytes;
    }
}

TEST(StringUTF8, ALeadByteTakesAtMostFiveContinuationBytes)
{
    // Repeats the decoder's arithmetic in 32 unsigned bits. The products exceed 32 bits and wrap,
    // which is harmless because the subtraction wraps too and leaves 0x41041041.
    uint32_t five = 0xFD;
    for (int i = 0; i < 5; ++i) five = five * 64u + 0x81u;
    five -= gOffsetsFromUTF8[5];
    EXPECT_EQ(five, 0x41041041u);
    StringUTF8 s("\xFD\x81\x81\x81\x81\x81\x80");
    // The sixth continuation byte is not swallowed; it starts a code point of its own, 0x80.
    EXPECT_EQ(DecodeAll(s), (std::vector<uint32_t>{five, 0x80}));
    EXPECT_EQ(s.PeekUTF8Len(0), 6);
}

TEST(StringUTF8, ASequenceThatDecodesToZeroEndsTheWalk)
{
    // C0 80 decodes to 0: readers stop there, as at the terminator, but the
    // read position does move past it.
    StringUTF8 s(
        "a\xC0\x80"
        "b");
    // C0 80 gives 192 * 64 + 128 - 0x3080 = 0, so the count stops after the first letter.
    EXPECT_EQ(s.LenUTF8(), 1);
    EXPECT_EQ(s.PosUTF8(1), 4);  // the byte length, past the last code point
    EXPECT_EQ(s.GetCharAt(1), 0u);
    s.StartUTF8(0);
    EXPECT_EQ(s.GetUTF8(), 0x61u);
    EXPECT_EQ(s.GetUTF8(), 0u);
    EXPECT_EQ(s.GetUTF8(), 0x62u);
    // With a count of 1, index 1 names no code point and nothing is deleted, though bytes follow.
    s.DeleteUTF8(1);
    EXPECT_EQ(Bytes(s), std::string("a\xC0\x80"
                                    "b"));
    // An index past the count appends at the byte length, behind the final letter, and not at the
    // place where counting stopped.
    s.InsertUTF8('x', 5);
    EXPECT_EQ(Bytes(s), std::string("a\xC0\x80"
                                    "bx"));
}

TEST(StringUTF8, PeekLengthMatchesTheDecoderStep)
{
    StringUTF8 s("\xA9\xA9\xC3\xA9");
    EXPECT_EQ(s.PeekUTF8Len(0), 1);
    EXPECT_EQ(s.PeekUTF8Len(1), 1);
    EXPECT_EQ(s.PeekUTF8Len(2), 2);
    // Offset 3 is inside the last sequence; from there the byte is seen as a lone continuation
    // byte of length 1.
    EXPECT_EQ(s.PeekUTF8Len(3), 1);
}

TEST(StringUTF8, UnsetAndEmptyTextsReadAsNothing)
{
    StringUTF8 unset;
    EXPECT_EQ(unset.HelpUTF8(), nullptr);
    EXPECT_EQ(unset.StartUTF8(0), nullptr);
    EXPECT_EQ(unset.GetUTF8(), 0u);
    EXPECT_EQ(unset.PeekUTF8(), 0u);
    unset.RewindUTF8();
    EXPECT_EQ(unset.LenUTF8(), 0);
    EXPECT_EQ(unset.PosUTF8(3), 0);
    EXPECT_EQ(unset.GetCharAt(0), 0u);
    // Deleting from an unset text must leave it unset, not turn it into an empty one.
    unset.DeleteUTF8(0);
    EXPECT_TRUE(unset.IsUnset());

    StringUTF8 empty("");
    // An empty text has no read pointer either, so callers must check HelpUTF8 for null before
    // subtracting c() from it.
    EXPECT_EQ(empty.HelpUTF8(), nullptr);
    EXPECT_EQ(empty.GetUTF8(), 0u);
    EXPECT_EQ(empty.LenUTF8(), 0);
}

TEST(StringUTF8, StartClampsThePosition)
{
    StringUTF8 s("abc");
    // The result is the address of a read pointer, hence the double indirection; a negative start
    // is clamped to the first byte.
    char** block = s.StartUTF8(-5);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(*block, s.c());
    s.StartUTF8(99);
    EXPECT_EQ(s.HelpUTF8() - s.c(), 3);
    EXPECT_EQ(s.GetUTF8(), 0u);
}

TEST(StringUTF8, InsertsEncodedCodePoints)
{
    struct Case
    {
        char const* text;
        int code;
        // Counted in code points: in the last case index 1 lands at byte 2, between the two
        // sequences. Negative or too large values append.
        int n;
        char const* expected;
    };
    // The codes sit on both sides of the length limits: 0x7FF still fits two bytes, 0x800 needs
    // three, 0x10FFFF is the last accepted value and 0x110000 inserts nothing.
    Case const cases[] = {
        {"ab", 0xE9, 1,
         "a\xC3\xA9"
         "b"},
        {"ab", 0x41, 0, "Aab"},
        {"ab", 0x20AC, 99, "ab\xE2\x82\xAC"},
        {"ab", 0x1F600, -1, "ab\xF0\x9F\x98\x80"},
        {"ab", 0xD800, 2, "ab\xED\xA0\x80"},  // surrogates are not refused
        {"ab", 0x7FF, 1,
         "a\xDF\xBF"
         "b"},
        {"ab", 0x800, 1,
         "a\xE0\xA0\x80"
         "b"},
        {"ab", 0x10FFFF, 1,
         "a\xF4\x8F\xBF\xBF"
         "b"},
        {"ab", -1, 1,
         "a\xFF"
         "b"},  // negative values insert their low byte
        {"ab", 0x110000, 0, "ab"},
        {"ab", 0, 0, "ab"},
        {"ab", -256, 0, "ab"},  // low byte 0
        {"\xC3\xA9\xC3\xA9", 'x', 1, "\xC3\xA9x\xC3\xA9"},
    };
    for (Case const& c : cases)
    {
        StringUTF8 s(c.text);
        s.InsertUTF8(c.code, c.n);
        EXPECT_EQ(Bytes(s), std::string(c.expected)) << c.code << " at " << c.n;
    }
    StringUTF8 unset;
    unset.InsertUTF8(0xE9, 0);
    EXPECT_EQ(Bytes(unset), "\xC3\xA9");
}

TEST(StringUTF8, DeletesOneCodePoint)
{
    struct Case
    {
        char const* text;
        int n;
        char const* expected;
    };
    // Index 3 equals the code point count and is already out of range, so the text stays whole, as
    // it does for 5 and -1.
    Case const cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC", 1, "a\xE2\x82\xAC"},
        {"a\xC3\xA9\xE2\x82\xAC", 2, "a\xC3\xA9"},
        {"a\xC3\xA9\xE2\x82\xAC", 0, "\xC3\xA9\xE2\x82\xAC"},
        {"a\xC3\xA9\xE2\x82\xAC", 3, "a\xC3\xA9\xE2\x82\xAC"},
        {"a\xC3\xA9\xE2\x82\xAC", 5, "a\xC3\xA9\xE2\x82\xAC"},
        {"a\xC3\xA9\xE2\x82\xAC", -1, "a\xC3\xA9\xE2\x82\xAC"},
        {"\xA9\xA9", 0, "\xA9"},  // a lone continuation byte is one code point
    };
    for (Case const& c : cases)
    {
        StringUTF8 s(c.text);
        s.DeleteUTF8(c.n);
        EXPECT_EQ(Bytes(s), std::string(c.expected)) << c.text << " delete " << c.n;
    }
}

TEST(StringUTF8, EditingReturnsTheReadPositionToTheStart)
{
    StringUTF8 s("abc");
    s.StartUTF8(3);
    s.InsertUTF8('x', 0);
    EXPECT_EQ(s.HelpUTF8(), s.c());
    // The text is now four bytes long and the position is at its end. Deleting the last letter
    // would leave that position past the new end if it were kept.
    s.StartUTF8(4);
    s.DeleteUTF8(3);
    EXPECT_EQ(s.HelpUTF8(), s.c());
    EXPECT_EQ(s.GetUTF8(), static_cast<uint32_t>('x'));
}

TEST(StringUTF8, AReadPositionLeftFromAnotherTextStartsOver)
{
    StringUTF8 s("a longer text than the next");
    // Offset 20 lies far beyond the two bytes assigned next, so keeping it would read outside the
    // new text.
    s.StartUTF8(20);
    s = "xy";
    EXPECT_EQ(s.GetUTF8(), static_cast<uint32_t>('x'));
    s.StartUTF8(2);
    s += "abc";  // a plain String edit knows nothing of the read position
    char* p = s.HelpUTF8();
    // Only the bounds are checked, because the position may either be kept or start over after the
    // append.
    EXPECT_GE(p - s.c(), 0);
    EXPECT_LE(p - s.c(), s.Len());
}

TEST(StringUTF8, CopiesShareTheTextButNotTheReadPosition)
{
    StringUTF8 s(kMixed);
    s.StartUTF8(3);
    StringUTF8 copy(s);
    EXPECT_EQ(copy.c(), s.c());
    // The source stands at byte 3, yet the copy starts at 0: the buffer is shared, the position
    // belongs to each object.
    EXPECT_EQ(copy.HelpUTF8(), copy.c());
    String plain(kMixed);
    StringUTF8 fromString(plain);
    EXPECT_EQ(fromString.c(), plain.c());
    EXPECT_EQ(fromString.LenUTF8(), 4);
}
