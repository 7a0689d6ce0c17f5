/*
 * Pins down how IOBuffer stores values as bytes, reads them back, moves its cursor, grows, and
 * owns or borrows memory, and how QuickStack pushes and pops on the same cursor. Reads and writes
 * share one cursor, so a test that writes must seek back before it reads. Tests of damaged input
 * load hand-written bytes through Load, then check the result, the error flag and the cursor
 * together, because the three follow different rules for different failures. Written results are
 * compared as whole byte lists through Bytes, so stray changes outside the written range also
 * show.
 */
#include "engine/zarn_iobuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/internal/iobuffer_transfers.h"

namespace
{
// Copies from the start of the data up to its length, wherever the cursor stands, so it can be
// called in the middle of a test without disturbing it. An empty buffer with a null data pointer
// gives an empty list.
std::vector<unsigned char> Bytes(IOBuffer const& b)
{
    auto const* p = reinterpret_cast<unsigned char const*>(b.GetData());
    return std::vector<unsigned char>(p, p + b.GetLength());
}

// The buffer makes its own copy, so temporary lists can be passed. Loading also puts the cursor at
// 0 and clears the error flag, which lets the loops below reuse one buffer for several frames.
void Load(IOBuffer& b, std::vector<unsigned char> const& bytes)
{
    // The cast is needed because SetMemorySource takes a non-const pointer; the bytes are copied
    // from, not written to.
    b.SetMemorySource(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

using ByteList = std::vector<unsigned char>;
}  // namespace

// ---------------------------------------------------------------------------
// Stored forms
// ---------------------------------------------------------------------------

struct LayoutCase
{
    // Goes to SCOPED_TRACE, so a failed expectation in the shared loop tells which row it came
    // from.
    char const* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; a
    // lambda with captures would not convert.
    void (*write)(IOBuffer&);
    // The complete expected contents, including any length word, with the least significant byte
    // first.
    ByteList bytes;
    // Must consume exactly what write stored, since the loop expects the cursor at the end
    // afterwards.
    void (*check)(IOBuffer&);
};

TEST(IOBufferLayout, EachValueHasItsStoredFormAndReadsBack)
{
    // Numbers are stored low byte first: 0x12345678 becomes 78 56 34 12, and 1.5f, whose bits are
    // 0x3FC00000, becomes 00 00 C0 3F. Text has a four-byte count that includes its closing zero,
    // so "abc" stores 4 and unset, empty and null text all store 1 followed by a zero byte.
    LayoutCase const cases[] = {
        {"char",
         [](IOBuffer& b) { b.WriteChar(-2); },
         {0xFE},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadChar(), -2); }},
        {"uchar",
         [](IOBuffer& b) { b.WriteUChar(200); },
         {0xC8},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadUChar(), 200); }},
        {"short",
         [](IOBuffer& b) { b.WriteShort(-2); },
         {0xFE, 0xFF},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadShort(), -2); }},
        {"vbindex",
         [](IOBuffer& b) { b.WriteVBIndex(0x1234); },
         {0x34, 0x12},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadVBIndex(), 0x1234); }},
        {"ushort",
         [](IOBuffer& b) { b.WriteUShort(0xFFFE); },
         {0xFE, 0xFF},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadUShort(), 0xFFFE); }},
        {"int",
         [](IOBuffer& b) { b.WriteInt(0x12345678); },
         {0x78, 0x56, 0x34, 0x12},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadInt(), 0x12345678); }},
        {"negative int",
         [](IOBuffer& b) { b.WriteInt(-1); },
         {0xFF, 0xFF, 0xFF, 0xFF},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadInt(), -1); }},
        {"uint",
         [](IOBuffer& b) { b.WriteUInt(0xDEADBEEFu); },
         {0xEF, 0xBE, 0xAD, 0xDE},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadUInt(), 0xDEADBEEFu); }},
        {"longlong",
         [](IOBuffer& b) { b.WriteLongLong(-0x0102030405060708LL); },
         {0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadLongLong(), -0x0102030405060708LL); }},
        {"float",
         [](IOBuffer& b) { b.WriteFloat(1.5f); },
         {0x00, 0x00, 0xC0, 0x3F},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadFloat(), 1.5f); }},
        {"double",
         [](IOBuffer& b) { b.WriteDouble(-2.0); },
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0},
         [](IOBuffer& b) { EXPECT_EQ(b.ReadDouble(), -2.0); }},
        {"bool",
         [](IOBuffer& b) { b.WriteBool(true); },
         {0x01},
         [](IOBuffer& b) { EXPECT_TRUE(b.ReadBool()); }},
        {"text abc",
         [](IOBuffer& b) { b.WriteString(String("abc")); },
         {0x04, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00},
         [](IOBuffer& b) { EXPECT_STREQ(b.ReadString().c(), "abc"); }},
        {"unset text",
         [](IOBuffer& b) { b.WriteString(String()); },
         {0x01, 0x00, 0x00, 0x00, 0x00},
         [](IOBuffer& b) { EXPECT_STREQ(b.ReadString().c(), ""); }},
        {"empty text",
         [](IOBuffer& b) { b.WriteString(""); },
         {0x01, 0x00, 0x00, 0x00, 0x00},
         [](IOBuffer& b) { EXPECT_STREQ(b.ReadString().c(), ""); }},
        {"null char text",
         [](IOBuffer& b) { b.WriteString(static_cast<char const*>(nullptr)); },
         {0x01, 0x00, 0x00, 0x00, 0x00},
         [](IOBuffer& b) { EXPECT_STREQ(b.ReadString().c(), ""); }},
        {"text up to its zero byte",
         [](IOBuffer& b) { b.WriteString(String("ab") + '\0' + "c"); },
         {0x03, 0x00, 0x00, 0x00, 'a', 'b', 0x00},
         [](IOBuffer& b) { EXPECT_STREQ(b.ReadString().c(), "ab"); }},
        {"bytes",
         [](IOBuffer& b) { b.WriteBytes("xyz", 3); },
         {0x03, 0x00, 0x00, 0x00, 'x', 'y', 'z'},
         [](IOBuffer& b) {
             // Blocks carry no closing zero, so the comparison below has to build its string with
             // an explicit length.
             char dst[3];
             EXPECT_EQ(b.ReadBytes(dst), 3);
             EXPECT_EQ(std::string(dst, 3), "xyz");
         }},
        {"raw",
         [](IOBuffer& b) { b.WriteRaw("xyz", 3); },
         {'x', 'y', 'z'},
         [](IOBuffer& b) {
             char dst[3];
             // Raw bytes are stored without a count, so the reader has to be told the same 3 that
             // the writer used.
             b.ReadRaw(dst, 3);
             EXPECT_EQ(std::string(dst, 3), "xyz");
         }},
        {"nested buffer",
         [](IOBuffer& b) {
             IOBuffer inner;
             inner.WriteShort(7);
             // The inner cursor stands at 2 after its write, yet both bytes are stored: the whole
             // contents are nested, not the part from the cursor on.
             b.WriteBuffer(inner);
         },
         {0x02, 0x00, 0x00, 0x00, 0x07, 0x00},
         [](IOBuffer& b) {
             IOBuffer inner;
             b.ReadBuffer(inner);
             EXPECT_EQ(inner.GetLength(), 2);
             // The filled buffer is rewound, so it can be read straight away without a seek.
             EXPECT_EQ(inner.GetCursor(), 0);
             EXPECT_EQ(inner.ReadShort(), 7);
         }},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.name);
        IOBuffer b;
        c.write(b);
        EXPECT_EQ(Bytes(b), c.bytes);
        EXPECT_EQ(b.GetCursor(), b.GetLength());
        // Without this the check would start at the end of the data, where reads quietly return
        // zero.
        b.SeekBeginning();
        c.check(b);
        // Catches a reader that returns the right value but consumes fewer bytes than the writer
        // stored.
        EXPECT_TRUE(b.IsAtEnd());
        EXPECT_FALSE(b.IsError());
    }
}

TEST(IOBufferLayout, BoolReaderTakesTheLowestBit)
{
    IOBuffer b;
    // 0x02 is nonzero but has bit 0 clear, so it reads as false; 0x03 and 0xFF have it set.
    Load(b, {0x02, 0x03, 0xFF});
    EXPECT_FALSE(b.ReadBool());
    EXPECT_TRUE(b.ReadBool());
    EXPECT_TRUE(b.ReadBool());
}

TEST(IOBufferLayout, FloatsKeepTheirExactBits)
{
    IOBuffer b;
    // A NaN never compares equal to itself, so the test has to compare bit patterns. The low bits
    // are set to show that the payload survives too.
    unsigned int const nanBits = 0x7FC01234u;
    float nan;
    std::memcpy(&nan, &nanBits, 4);
    b.WriteFloat(nan);
    b.WriteFloat(-0.0f);
    b.SeekBeginning();
    float r = b.ReadFloat();
    unsigned int bits;
    std::memcpy(&bits, &r, 4);
    EXPECT_EQ(bits, nanBits);
    r = b.ReadFloat();
    std::memcpy(&bits, &r, 4);
    // Comparing as floats would miss a lost sign, because -0.0f equals 0.0f; only the top bit
    // tells them apart.
    EXPECT_EQ(bits, 0x80000000u);
}

// ---------------------------------------------------------------------------
// The read rule and the sticky error flag
// ---------------------------------------------------------------------------

TEST(IOBufferRead, AtTheEndReturnsZeroWithoutError)
{
    // A read that starts exactly at the end is not an error. An empty buffer is the simplest case,
    // with cursor and length both 0.
    IOBuffer empty;
    EXPECT_EQ(empty.ReadInt(), 0);
    EXPECT_STREQ(empty.ReadString().c(), "");
    EXPECT_FALSE(empty.IsError());

    IOBuffer b;
    b.WriteInt(5);
    b.SeekBeginning();
    EXPECT_EQ(b.ReadInt(), 5);
    EXPECT_EQ(b.ReadInt(), 0);
    EXPECT_EQ(b.ReadDouble(), 0.0);
    EXPECT_FALSE(b.IsError());
}

TEST(IOBufferRead, CrossingTheEndSetsTheStickyFlag)
{
    IOBuffer b;
    Load(b, {1, 2, 3, 4, 5, 6});
    // Two bytes remain and an int needs four, so the read starts inside the data and crosses its
    // end. That sets the flag and leaves the cursor where it was.
    b.Seek(4);
    EXPECT_EQ(b.ReadInt(), 0);
    EXPECT_TRUE(b.IsError());
    EXPECT_EQ(b.GetCursor(), 4);
    // Sticky: a byte is there, but the reader still returns 0.
    EXPECT_EQ(b.ReadChar(), 0);
    EXPECT_EQ(b.GetCursor(), 4);
    // ReadRaw copies whenever the bytes are there.
    char two[2];
    b.ReadRaw(two, 2);
    EXPECT_EQ(two[0], 5);
    EXPECT_EQ(two[1], 6);
    // New contents clear the flag; a copy leaves it.
    IOBuffer other;
    other.WriteInt(1);
    b.Copy(&other);
    EXPECT_TRUE(b.IsError());
    b.SetMemorySource(two, 2);
    EXPECT_FALSE(b.IsError());
}

TEST(IOBufferRead, ReadRawPastTheEndZeroesTheDestination)
{
    IOBuffer b;
    Load(b, {9, 9});
    // Filled with ones so that the zeroing is visible.
    char dst[4] = {1, 1, 1, 1};
    b.ReadRaw(dst, 4);
    // All four bytes are zero although two were available: a short raw read copies no part of the
    // data.
    EXPECT_EQ(std::string(dst, 4), std::string(4, '\0'));
    EXPECT_TRUE(b.IsError());
    EXPECT_EQ(b.GetCursor(), 0);
}

TEST(IOBufferRead, TextFrameRules)
{
    // Zero byte in the middle: the text stops there, the cursor skips the frame.
    IOBuffer b;
    // The count of 6 covers everything from 'a' to the second zero, so the cursor lands on 4 + 6 =
    // 10, and the 7 behind it shows that the next value is still in step.
    Load(b, {6, 0, 0, 0, 'a', 'b', 0, 'c', 'd', 0, 7});
    EXPECT_STREQ(b.ReadString().c(), "ab");
    EXPECT_EQ(b.GetCursor(), 10);
    EXPECT_EQ(b.ReadChar(), 7);

    // A frame without a zero byte yields all of its bytes.
    Load(b, {2, 0, 0, 0, 'x', 'y'});
    EXPECT_STREQ(b.ReadString().c(), "xy");
    EXPECT_FALSE(b.IsError());

    // Runs past the end, or negative: empty text, flag clear, cursor behind the
    // length word.
    for (ByteList const& frame :
         {ByteList{9, 0, 0, 0, 'a', 'b'}, ByteList{0xFF, 0xFF, 0xFF, 0x7F, 'a'},
          ByteList{0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b'}})
    {
        // The counts are 9 with two bytes left, 2147483647, and -2. Adding the second to the
        // cursor would overflow an int, so a bounds check has to compare it with the bytes
        // remaining.
        Load(b, frame);
        EXPECT_STREQ(b.ReadString().c(), "");
        EXPECT_FALSE(b.IsError());
        EXPECT_EQ(b.GetCursor(), 4);
        // The flag is clear and only the count was consumed, so the first byte of the rejected
        // text is read as ordinary data.
        EXPECT_EQ(b.ReadChar(), 'a');
    }

    // A truncated length word is an ordinary crossing read.
    Load(b, {4, 0});
    EXPECT_STREQ(b.ReadString().c(), "");
    EXPECT_TRUE(b.IsError());
    EXPECT_EQ(b.GetCursor(), 0);
}

TEST(IOBufferRead, ByteBlockRules)
{
    IOBuffer b;
    b.WriteBytes("hello", 5);
    b.WriteInt(3);
    b.SeekBeginning();
    // Gives the stored count without consuming it, so a caller can size its destination before
    // calling ReadBytes.
    EXPECT_EQ(b.PeekReadBytes(), 5);
    EXPECT_EQ(b.GetCursor(), 0);
    char dst[8] = {};
    EXPECT_EQ(b.ReadBytes(dst), 5);
    EXPECT_EQ(std::string(dst, 5), "hello");
    EXPECT_EQ(b.ReadInt(), 3);

    // A stored count larger than what is left, or negative, touches nothing.
    for (ByteList const& frame :
         {ByteList{0x00, 0x00, 0x00, 0x40, 1, 2}, ByteList{3, 0, 0, 0, 1, 2},
          ByteList{0xFF, 0xFF, 0xFF, 0xFF, 1, 2}})
    {
        // The counts are 0x40000000, then 3 with only two bytes left, then -1.
        Load(b, frame);
        char guard[4] = {'g', 'g', 'g', 'g'};
        EXPECT_EQ(b.ReadBytes(guard), 0);
        EXPECT_EQ(std::string(guard, 4), "gggg");
        EXPECT_TRUE(b.IsError());
        // Unlike a crossing read of a plain value, a refused block leaves the cursor behind its
        // count.
        EXPECT_EQ(b.GetCursor(), 4);
    }

    // The bounded form refuses a block larger than the room given.
    Load(b, {3, 0, 0, 0, 1, 2, 3});
    char small[2] = {'g', 'g'};
    // All three bytes are present in the data, but the room is 2; the block is refused whole
    // rather than cut short.
    EXPECT_EQ(b.ReadBytes(small, 2), 0);
    EXPECT_EQ(std::string(small, 2), "gg");
    EXPECT_TRUE(b.IsError());

    // Peek with fewer than 4 bytes left.
    Load(b, {1, 2, 3});
    EXPECT_EQ(b.PeekReadBytes(), 0);
    EXPECT_TRUE(b.IsError());
}

TEST(IOBufferRead, NestedBufferRules)
{
    IOBuffer b;
    Load(b, {0, 0, 0, 0, 7});
    IOBuffer dst;
    // Gives the destination old contents, so the test can tell that a nested length of zero
    // empties it.
    dst.WriteInt(99);
    b.ReadBuffer(dst);
    EXPECT_EQ(dst.GetLength(), 0);
    EXPECT_FALSE(b.IsError());
    EXPECT_EQ(b.ReadChar(), 7);

    // A huge or negative stored length allocates nothing and sets the flag.
    for (ByteList const& frame :
         {ByteList{0xFF, 0xFF, 0xFF, 0x7F, 1}, ByteList{0xFF, 0xFF, 0xFF, 0xFF, 1}})
    {
        Load(b, frame);
        // Gives the destination a block again, so the null pointer and zero capacity below show
        // that a refused length releases the old memory as well.
        dst.WriteInt(99);
        b.ReadBuffer(dst);
        EXPECT_EQ(dst.GetLength(), 0);
        EXPECT_EQ(dst.GetCapacity(), 0);
        EXPECT_EQ(dst.GetData(), nullptr);
        EXPECT_TRUE(b.IsError());
    }

    // Reading a buffer into itself is refused.
    Load(b, {1, 0, 0, 0, 5});
    // Source and destination are the same object here, so emptying the destination first would
    // destroy the data being read. The length stays 5.
    b.ReadBuffer(b);
    EXPECT_TRUE(b.IsError());
    EXPECT_EQ(b.GetLength(), 5);
}

TEST(IOBufferRead, Peeks)
{
    IOBuffer b;
    Load(b, {'a', 'b', 'c', 0xF0});
    b.Seek(1);
    EXPECT_EQ(b.PeekChar(0), 'b');
    EXPECT_EQ(b.PeekChar(2), static_cast<char>(0xF0));
    // Offsets count from the cursor at 1: -1 reaches the first byte, while -2 falls before the
    // data and gives 0 without setting the flag.
    EXPECT_EQ(b.PeekChar(-1), 'a');
    EXPECT_EQ(b.PeekChar(-2), 0);
    EXPECT_FALSE(b.IsError());
    EXPECT_TRUE(b.IsPeekString(0, "bc"));
    EXPECT_TRUE(b.IsPeekString(-1, "ab"));
    EXPECT_FALSE(b.IsPeekString(0, "bd"));
    EXPECT_FALSE(b.IsPeekString(1, "c\xF0x"));  // would run past the data
    EXPECT_FALSE(b.IsPeekString(-5, "a"));
    EXPECT_TRUE(b.IsPeekString(0, ""));
    EXPECT_FALSE(b.IsError());
    EXPECT_EQ(b.GetCursor(), 1);

    // Offset 3 from cursor 1 is position 4, just past the last byte. With the cursor itself still
    // inside the data, this counts as an error.
    EXPECT_EQ(b.PeekChar(3), 0);
    EXPECT_TRUE(b.IsError());
    EXPECT_FALSE(b.IsPeekString(0, ""));  // after an error

    Load(b, {'a'});
    // The comparison starts right at the end here, which sets the flag. The earlier one that
    // started inside and ran out of bytes only returned false.
    EXPECT_FALSE(b.IsPeekString(1, "x"));
    EXPECT_TRUE(b.IsError());

    // At the end: no error.
    b.SetMemorySource(nullptr, 0);
    EXPECT_EQ(b.PeekChar(0), 0);
    // With the cursor at the end even the empty string does not match, though it did while data
    // remained.
    EXPECT_FALSE(b.IsPeekString(0, ""));
    EXPECT_FALSE(b.IsError());
}

// ---------------------------------------------------------------------------
// Writing, growth and the cursor
// ---------------------------------------------------------------------------

TEST(IOBufferWrite, WritesOverwriteInsideAndLengthenPastTheEnd)
{
    IOBuffer b;
    // The 0xAA filling makes any byte changed outside the written range stand out.
    Load(b, ByteList(10, 0xAA));
    b.Seek(2);
    b.WriteInt(0x01020304);
    EXPECT_EQ(b.GetLength(), 10);
    EXPECT_EQ(b.GetCursor(), 6);
    EXPECT_EQ(Bytes(b), (ByteList{0xAA, 0xAA, 4, 3, 2, 1, 0xAA, 0xAA, 0xAA, 0xAA}));
    b.Seek(8);
    // Two bytes are overwritten and two are added, so the length goes from 10 to 8 + 4 = 12.
    b.WriteInt(0x01020304);
    EXPECT_EQ(b.GetLength(), 12);
    EXPECT_EQ(b.GetCapacity(), 12);
}

// The cursor may stand past the end: a write there lengthens the data up to it, the gap reading
// as zeros (never bytes an earlier use left in the allocation); only a negative position is
// refused, as 0.
TEST(IOBufferWrite, SeekPastTheEndThenWriteLengthensWithZeros)
{
    IOBuffer b;
    Load(b, ByteList(10, 0xAA));
    b.Seek(20);
    EXPECT_EQ(b.GetCursor(), 20);
    EXPECT_EQ(b.ReadInt(), 0);  // nothing to read there
    b.WriteInt(0x01020304);
    EXPECT_EQ(b.GetLength(), 24);
    EXPECT_EQ(b.GetCursor(), 24);
    ByteList want(10, 0xAA);
    want.resize(20, 0);
    for (unsigned char byte : {4, 3, 2, 1}) want.push_back(byte);
    EXPECT_EQ(Bytes(b), want);

    // Reused memory: the gap is cleared, not the old bytes.
    b.Reset(false);
    // Reset(false) kept the block, so positions 1 to 5 still hold 0xAA from before. The write at 6
    // has to clear them.
    b.WriteChar(7);
    b.Seek(6);
    b.WriteChar(8);
    EXPECT_EQ(Bytes(b), (ByteList{7, 0, 0, 0, 0, 0, 8}));

    b.Seek(-3);
    EXPECT_EQ(b.GetCursor(), 0);
    b.Seek(9);
    // The cursor goes from 9 to 8, which is still beyond the length of 7: a rewind that starts
    // past the end is not pulled back to it.
    b.Rewind(1);
    EXPECT_EQ(b.GetCursor(), 8);
}

TEST(IOBufferWrite, ReportedCapacityGrowsToExactlyWhatIsNeeded)
{
    IOBuffer b;
    b.WriteInt(1);
    EXPECT_EQ(b.GetCapacity(), 4);
    b.WriteShort(2);
    EXPECT_EQ(b.GetCapacity(), 6);
    b.WriteString("abc");
    // The text takes a four-byte count, three letters and a zero, so 6 + 8 = 14.
    EXPECT_EQ(b.GetCapacity(), 14);
    b.Seek(0);
    b.WriteInt(7);  // in place
    EXPECT_EQ(b.GetCapacity(), 14);
    EXPECT_EQ(b.GetLength(), 14);
}

TEST(IOBufferWrite, ManySmallWritesKeepEveryValue)
{
    // A recording-sized run of writes; growth must keep all earlier bytes.
    IOBuffer b;
    for (int i = 0; i < 200000; ++i)
    {
        b.WriteInt(i);
        // Halves of integers this small are exact in a float, so the values can be compared for
        // equality when read back.
        b.WriteFloat(i * 0.5f);
        b.WriteUChar(static_cast<unsigned char>(i));
    }
    EXPECT_EQ(b.GetLength(), 200000 * 9);
    // Each round adds 4 + 4 + 1 = 9 bytes. The reported capacity must match the length exactly,
    // however the buffer obtains its memory.
    EXPECT_EQ(b.GetCapacity(), 200000 * 9);
    b.SeekBeginning();
    for (int i = 0; i < 200000; ++i)
    {
        // Asserts rather than expects, so one lost byte does not produce a failure for every later
        // value.
        ASSERT_EQ(b.ReadInt(), i);
        ASSERT_EQ(b.ReadFloat(), i * 0.5f);
        ASSERT_EQ(b.ReadUChar(), static_cast<unsigned char>(i));
    }
    EXPECT_TRUE(b.IsAtEnd());
    EXPECT_FALSE(b.IsError());
}

TEST(IOBufferWrite, EnsureDataFitMakesRoomAtTheCursor)
{
    IOBuffer b;
    b.WriteInt(-1);
    b.Seek(2);
    // 2 + 1 stays within the four bytes present, so nothing changes.
    EXPECT_TRUE(b.EnsureDataFit(1));
    EXPECT_EQ(b.GetLength(), 4);
    // 2 + 6 = 8 goes past the end, so both length and capacity become 8 and the added bytes are
    // zero. The cursor does not move.
    EXPECT_TRUE(b.EnsureDataFit(6));
    EXPECT_EQ(b.GetLength(), 8);
    EXPECT_EQ(b.GetCapacity(), 8);
    EXPECT_EQ(b.GetCursor(), 2);
    EXPECT_EQ(Bytes(b), (ByteList{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    // Filling the block directly, then setting the length (as image export does).
    b.SetLength(3);
    EXPECT_EQ(b.GetLength(), 3);
    // The limit is the capacity, not the current length: from 3 the length can go back up to 8,
    // but not to 100.
    b.SetLength(100);
    EXPECT_EQ(b.GetLength(), 8);
}

TEST(IOBufferWrite, FixedSizeRefusesEveryWriteUntilReset)
{
    IOBuffer b;
    b.WriteInt(1);
    b.SetFixedSize(true);
    EXPECT_EQ(b.GetFlags(), IOBuffer::kFixedSize);
    b.SeekBeginning();
    b.WriteInt(2);  // even in place
    b.SeekEnd();
    b.WriteString("x");
    b.WriteBytes("x", 1);
    b.WriteRaw("x", 1);
    IOBuffer other;
    other.WriteInt(3);
    b.WriteBuffer(other);
    b.Append(&other);
    EXPECT_FALSE(b.EnsureDataFit(1));
    // The refused writes did not advance the cursor either. Seeking and reading still work on a
    // fixed-size buffer.
    EXPECT_EQ(b.GetCursor(), 4);
    b.SeekBeginning();
    EXPECT_EQ(b.ReadInt(), 1);
    EXPECT_EQ(b.GetLength(), 4);
    b.Reset(false);
    EXPECT_FALSE(b.IsFixedSize());
    b.WriteInt(2);
    EXPECT_EQ(b.GetLength(), 4);
}

// Rewind and FastForward stay within the data; Seek refuses only a negative position.
TEST(IOBufferCursor, MovesAreClampedToTheData)
{
    IOBuffer b;
    Load(b, ByteList(10, 0));
    b.Seek(5);
    b.Rewind(100);
    EXPECT_EQ(b.GetCursor(), 0);
    b.FastForward(100);
    EXPECT_EQ(b.GetCursor(), 10);
    b.Seek(-3);
    EXPECT_EQ(b.GetCursor(), 0);
    b.Seek(11);
    EXPECT_EQ(b.GetCursor(), 11);
    b.Seek(4);
    // A negative distance moves the other way, so this goes forward and stops at the end.
    b.Rewind(-100);
    EXPECT_EQ(b.GetCursor(), 10);
    b.FastForward(-100);
    EXPECT_EQ(b.GetCursor(), 0);
    b.Seek(3);
    // 3 plus the largest int would overflow, so the clamp has to work without forming that sum.
    b.FastForward(2147483647);
    EXPECT_EQ(b.GetCursor(), 10);
    b.SeekBeginning();
    EXPECT_EQ(b.GetCursor(), 0);
    b.SeekEnd();
    EXPECT_EQ(b.GetCursor(), 10);
}

// ---------------------------------------------------------------------------
// Sources, ownership and copies
// ---------------------------------------------------------------------------

TEST(IOBufferMemory, SourcesAndReset)
{
    IOBuffer b;
    char text[] = "abcd";
    b.SetMemorySource(text, 4);
    EXPECT_NE(b.GetData(), text);
    EXPECT_EQ(b.GetLength(), 4);
    EXPECT_EQ(b.GetCapacity(), 4);
    EXPECT_EQ(b.GetFlags(), 0);

    // An empty source drops the existing block instead of keeping it with length 0.
    b.SetMemorySource(text, 0);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetCapacity(), 0);

    // An owned block is released by the buffer (with free).
    char* owned = static_cast<char*>(std::malloc(3));
    std::memcpy(owned, "xyz", 3);
    b.SetMemoryPointerSource(owned, 3, true);
    EXPECT_EQ(b.GetData(), owned);
    EXPECT_FALSE(b.IsBorrowed());
    b.Seek(1);
    b.Reset(false);  // keeps the block
    EXPECT_EQ(b.GetData(), owned);
    EXPECT_EQ(b.GetCapacity(), 3);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetCursor(), 0);
    b.WriteShort(0x4241);  // reuses it
    EXPECT_EQ(b.GetData(), owned);
    b.Reset(true);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetCapacity(), 0);

    // Taking over its own block is allowed.
    b.SetMemorySource(text, 4);
    char* own = b.GetData();
    // The buffer must notice that the pointer is its current block; releasing the old block first
    // would leave it holding freed memory.
    b.SetMemoryPointerSource(own, 2, true);
    EXPECT_EQ(b.GetData(), own);
    EXPECT_EQ(b.GetLength(), 2);

    // A source made from the buffer's own bytes copies them before releasing.
    b.SetMemorySource(b.GetData() + 1, 1);
    EXPECT_EQ(Bytes(b), ByteList{'b'});

    // A null pointer gives an empty buffer even when the count says 5.
    b.SetMemoryPointerSource(nullptr, 5, true);
    EXPECT_EQ(b.GetLength(), 0);
}

TEST(IOBufferMemory, BorrowedMemoryIsLeftBehindWhenTheBufferGrows)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    IOBuffer b;
    b.SetMemoryPointerSource(block, 4, false);
    EXPECT_TRUE(b.IsBorrowed());
    EXPECT_EQ(b.GetFlags(), IOBuffer::kBorrowed);
    // The low byte 0x58 is 'X' and goes first, then 0x59 is 'Y'.
    b.WriteShort(0x5958);  // in place: lands in the borrowed block
    EXPECT_EQ(std::string(block, 4), "XYcd");
    b.SeekEnd();
    // The borrowed block has room for four bytes, so a fifth forces a move. The caller's memory
    // keeps what was written before it and sees no later writes.
    b.WriteChar('e');  // grows: moves to owned memory
    EXPECT_FALSE(b.IsBorrowed());
    EXPECT_NE(b.GetData(), block);
    EXPECT_EQ(std::string(b.GetData(), 5), "XYcde");
    b.Seek(0);
    b.WriteChar('Z');
    EXPECT_EQ(std::string(block, 4), "XYcd");
    // Reset with release never frees a borrowed block (ASan would complain).
    IOBuffer c;
    c.SetMemoryPointerSource(block, 4, false);
    c.Reset(true);
    EXPECT_FALSE(c.IsBorrowed());
}

TEST(IOBufferMemory, CopyReusesALargeEnoughBlock)
{
    IOBuffer big;
    // EnsureDataFit raises the length as well as the capacity, so this buffer holds 32 bytes
    // before the copy.
    big.EnsureDataFit(32);
    big.Seek(5);
    char* block = big.GetData();
    IOBuffer small;
    small.WriteInt(0x11223344);
    big.Copy(&small);
    EXPECT_EQ(big.GetData(), block);
    EXPECT_EQ(big.GetCapacity(), 32);
    EXPECT_EQ(big.GetLength(), 4);
    EXPECT_EQ(big.GetCursor(), 4);  // kept, inside the new length
    EXPECT_EQ(Bytes(big), Bytes(small));

    // Into a smaller block: exactly the other's length, and its cursor.
    IOBuffer tiny;
    tiny.WriteChar(1);
    IOBuffer src;
    src.EnsureDataFit(20);
    src.Seek(7);
    tiny.Copy(&src);
    EXPECT_EQ(tiny.GetLength(), 20);
    EXPECT_EQ(tiny.GetCapacity(), 20);
    // When the copy needs a new block, the cursor comes from the source, whereas a reused block
    // keeps its own cursor, limited to the new length.
    EXPECT_EQ(tiny.GetCursor(), 7);

    // A borrowed block large enough stays borrowed.
    char borrowed[8] = {};
    IOBuffer b;
    b.SetMemoryPointerSource(borrowed, 8, false);
    b.Copy(&small);
    EXPECT_TRUE(b.IsBorrowed());
    // The copy went into the caller's array itself: 0x44 is the low byte of 0x11223344.
    EXPECT_EQ(borrowed[0], 0x44);
}

TEST(IOBufferMemory, CopyOfARangeKeepsToTheValidBytes)
{
    IOBuffer src;
    Load(src, {0, 1, 2, 3, 4, 5});
    IOBuffer b;
    b.Copy(&src, 2, 3);
    EXPECT_EQ(Bytes(b), (ByteList{2, 3, 4}));
    EXPECT_EQ(b.GetCapacity(), 3);
    EXPECT_EQ(b.GetCursor(), 0);

    struct
    {
        // The range is cut to the valid bytes: start -2 with count 4 covers -2 to 1 and leaves
        // bytes 0 and 1. In the last row start plus count exceeds the largest int, so the cut must
        // not rely on that sum.
        int start, n;
        ByteList bytes;
    } const cases[] = {
        {4, 10, {4, 5}}, {-2, 4, {0, 1}}, {6, 3, {}},
        {-5, 2, {}},     {2, -1, {}},     {2147483600, 100, {}},
    };
    for (auto const& c : cases)
    {
        b.Copy(&src, c.start, c.n);
        EXPECT_EQ(Bytes(b), c.bytes) << c.start << " " << c.n;
    }
    // The last row left b empty, so there is nothing to take from itself.
    b.Copy(&b, 0, 1);
    EXPECT_EQ(b.GetLength(), 0);
    b.Copy(&src, 0, 6);
    // Source and destination overlap, so the range has to be taken out before the old contents are
    // given up.
    b.Copy(&b, 1, 2);
    EXPECT_EQ(Bytes(b), (ByteList{1, 2}));
}

TEST(IOBufferMemory, CopyFromMemory)
{
    IOBuffer b;
    b.Copy(const_cast<char*>("abcdef"), 6);
    EXPECT_EQ(b.GetCapacity(), 6);
    b.Seek(5);
    b.Copy(const_cast<char*>("xy"), 2);
    EXPECT_EQ(b.GetCapacity(), 6);
    EXPECT_EQ(b.GetLength(), 2);
    // The cursor was at 5 and is pulled back to the new length; the six-byte block is reused.
    EXPECT_EQ(b.GetCursor(), 2);
    EXPECT_EQ(Bytes(b), (ByteList{'x', 'y'}));
    b.Copy(b.GetData() + 1, 1);  // from its own bytes
    EXPECT_EQ(Bytes(b), ByteList{'y'});
}

TEST(IOBufferMemory, AppendAddsBehindTheLastByte)
{
    IOBuffer a;
    a.WriteShort(1);
    a.SeekBeginning();
    IOBuffer b;
    b.WriteChar(9);
    a.Append(&b);
    EXPECT_EQ(Bytes(a), (ByteList{1, 0, 9}));
    // Appending goes to the end of the data whatever the cursor says, and leaves the cursor alone.
    EXPECT_EQ(a.GetCursor(), 0);
    EXPECT_EQ(a.GetCapacity(), 3);
    // Growing may move the block and changes the length, so the source's size must be fixed first
    // and its address not kept across the growth.
    a.Append(&a);
    EXPECT_EQ(Bytes(a), (ByteList{1, 0, 9, 1, 0, 9}));
}

TEST(IOBufferMemory, NestedBufferOfItself)
{
    IOBuffer b;
    b.WriteShort(0x0201);
    b.Seek(1);
    // The count is written over byte 1, which is part of the data being nested. The payload must
    // therefore be the contents from before the write: one kept byte, the count 2, then 1 and 2,
    // seven bytes in all.
    b.WriteBuffer(b);
    EXPECT_EQ(Bytes(b), (ByteList{1, 2, 0, 0, 0, 1, 2}));
}

// ---------------------------------------------------------------------------
// Transfer state
// ---------------------------------------------------------------------------

TEST(IOBufferTransfer, BuffersInFlightLeaveTheListWhenReplacedOrDestroyed)
{
    // Compared relative to this count, so buffers already in the list do not disturb the test.
    int const before = TransferListCount();
    {
        IOBuffer b;
        b.SetDownloading(true);
        EXPECT_EQ(b.GetFlags(), IOBuffer::kInFlight);
        EXPECT_EQ(TransferListCount(), before + 1);
        b.Reset(false);
        EXPECT_FALSE(b.IsInFlight());
        EXPECT_EQ(TransferListCount(), before);

        b.SetDownloading(true);
        b.SetMemorySource(const_cast<char*>("ab"), 2);
        EXPECT_FALSE(b.IsInFlight());
        EXPECT_EQ(TransferListCount(), before);

        // A copy into a large enough block keeps the flag; a reallocating one drops it.
        b.SetDownloading(true);
        IOBuffer small;
        small.WriteChar(1);
        // The block still has two bytes from the last source, so one byte fits without
        // reallocating; the ten-byte copy below does not fit.
        b.Copy(&small);
        EXPECT_TRUE(b.IsInFlight());
        EXPECT_EQ(TransferListCount(), before + 1);
        IOBuffer big;
        big.EnsureDataFit(10);
        b.Copy(&big);
        EXPECT_FALSE(b.IsInFlight());
        EXPECT_EQ(TransferListCount(), before);
        b.SetDownloading(true);
        EXPECT_EQ(TransferListCount(), before + 1);
    }
    // The buffer was destroyed while in flight, and must take itself off the list so that no entry
    // for a dead object remains.
    EXPECT_EQ(TransferListCount(), before);
}

// ---------------------------------------------------------------------------
// QuickStack
// ---------------------------------------------------------------------------

TEST(QuickStackTest, PushAndPop)
{
    QuickStack s;
    // One byte below the pushed value shows that Push works from the cursor and that Pop returns
    // to 1, not to the start.
    s.WriteChar(1);
    int const v = 0x0A0B0C0D;
    s.Push(&v, 4);
    EXPECT_EQ(s.GetCursor(), 5);
    int out = 0;
    s.Pop(&out, 4);
    EXPECT_EQ(out, v);
    EXPECT_EQ(s.GetCursor(), 1);
    EXPECT_FALSE(s.IsError());

    // Set to -1 so that the zero written by the failed Pop is visible.
    out = -1;
    s.Pop(&out, 4);  // only one byte below the cursor
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(s.IsError());
    // A failed Pop leaves the cursor, and so the one byte still below it, in place.
    EXPECT_EQ(s.GetCursor(), 1);

    QuickStack empty;
    out = -1;
    empty.Pop(&out, 4);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(empty.IsError());
}

TEST(QuickStackTest, GlobalStackIsReady)
{
    int const v = 42;
    // The stack is global and may already hold data, so the test checks that it returns to this
    // position rather than to 0.
    int const start = gStack.GetCursor();
    gStack.Push(&v, sizeof v);
    int out = 0;
    gStack.Pop(&out, sizeof out);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(gStack.GetCursor(), start);
}
