/*
 * Checks the byte formats and text readers of IOBuffer against literal expectations: compact
 * floats, line reading and writing, C statements, and whole-buffer results such as hashes and
 * dumps. Tests fill a buffer through LoadBuffer or its write methods, run a reader, and compare a
 * copy made by BufferText or BufferBytes. Reads start at a cursor and can set an error state, so a
 * test that reads back what it wrote rewinds first. Lengths travel with the data, because it may
 * hold zero bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"

namespace
{
using ByteList = std::vector<unsigned char>;

ByteList BufferBytes(IOBuffer const& b)
{
    // Unsigned bytes let the result compare equal to literals such as 0xFF, which a signed char
    // would hold as -1.
    auto const* p = reinterpret_cast<unsigned char const*>(b.GetData());
    return ByteList(p, p + b.GetLength());
}

void LoadBuffer(IOBuffer& b, std::string const& bytes)
{
    // The explicit size keeps zero bytes inside the data, and the cast is there because the
    // parameter is a non-const char*.
    b.SetMemorySource(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::string BufferText(String const& s)
{
    // Building from pointer and length keeps text after an embedded zero, which the ToString test
    // needs for its ten-byte string.
    return std::string(s.c(), static_cast<size_t>(s.Len()));
}

// The float whose bits are those of the single-precision expression, so expectations are
// compared bit for bit.
float F(float v)
{
    return v;
}
}  // namespace

// ---------------------------------------------------------------------------
// Compact floats
// ---------------------------------------------------------------------------

struct CompactCase
{
    char const* name;
    // Each row pairs a writer with its reader through member pointers, so one loop serves all the
    // formats.
    void (IOBuffer::*write)(float);
    float (IOBuffer::*read)();
    float value;
    // Exact stored form. The whole part of a small float takes two bytes, low byte first, followed
    // by one fraction byte.
    ByteList bytes;
    float readBack;
};

// Negative values keep a negative whole part and a fraction counted up from the number below. For
// -1.5 the small form stores FF FF (-1) and 0x80 (128), which reads back as 128/255 - 1 - 1, about
// -1.498. For -0.5 the whole part would be 0 and lose the sign, so 0x7FF8 (32760) stands in its
// place; the tiny form uses 0x7F (127).
TEST(IOBufferCompactFloat, StoredBytesAndReadBackMatchTheTable)
{
    float const b80 = F(128.0f / 255.0f);
    CompactCase const cases[] = {
        {"small -1.5",
         &IOBuffer::WriteSmallFloat,
         &IOBuffer::ReadSmallFloat,
         -1.5f,
         {0xFF, 0xFF, 0x80},
         (b80 - 1.0f) + -1.0f},
        {"small -0.5",
         &IOBuffer::WriteSmallFloat,
         &IOBuffer::ReadSmallFloat,
         -0.5f,
         {0xF8, 0x7F, 0x80},
         b80 - 1.0f},
        {"small -0.25",
         &IOBuffer::WriteSmallFloat,
         &IOBuffer::ReadSmallFloat,
         -0.25f,
         {0xF8, 0x7F, 0xBF},
         F(191.0f / 255.0f) - 1.0f},
        {"small 40000",
         &IOBuffer::WriteSmallFloat,
         &IOBuffer::ReadSmallFloat,
         40000.0f,
         {0xBC, 0x7F, 0x01},
         F(1.0f / 255.0f) + 32700.0f},
        {"small -40000",
         &IOBuffer::WriteSmallFloat,
         &IOBuffer::ReadSmallFloat,
         -40000.0f,
         {0x44, 0x80, 0xFF},
         0.0f + -32700.0f},
        {"small 2",
         &IOBuffer::WriteSmallFloat,
         &IOBuffer::ReadSmallFloat,
         2.0f,
         {0x02, 0x00, 0x01},
         F(1.0f / 255.0f) + 2.0f},
        {"small -2",
         &IOBuffer::WriteSmallFloat,
         &IOBuffer::ReadSmallFloat,
         -2.0f,
         {0xFE, 0xFF, 0xFF},
         -2.0f},
        {"tiny -0.25",
         &IOBuffer::WriteTinyFloat,
         &IOBuffer::ReadTinyFloat,
         -0.25f,
         {0x7F, 0xC0},
         F(192.0f / 255.0f) - 1.0f},
        {"tiny -0.5",
         &IOBuffer::WriteTinyFloat,
         &IOBuffer::ReadTinyFloat,
         -0.5f,
         {0x7F, 0x80},
         b80 - 1.0f},
        {"tiny 2.25",
         &IOBuffer::WriteTinyFloat,
         &IOBuffer::ReadTinyFloat,
         2.25f,
         {0x02, 0x41},
         F(65.0f / 255.0f) + 2.0f},
        {"tiny -200",
         &IOBuffer::WriteTinyFloat,
         &IOBuffer::ReadTinyFloat,
         -200.0f,
         {0x83, 0xFF},
         0.0f + -125.0f},
        {"tiny 200",
         &IOBuffer::WriteTinyFloat,
         &IOBuffer::ReadTinyFloat,
         200.0f,
         {0x7D, 0x01},
         F(1.0f / 255.0f) + 125.0f},
        {"tinyu 300.5",
         &IOBuffer::WriteTinyUFloat,
         &IOBuffer::ReadTinyUFloat,
         300.5f,
         {0xFF, 0x80},
         255.0f + b80},
        {"tinyu -3.25",
         &IOBuffer::WriteTinyUFloat,
         &IOBuffer::ReadTinyUFloat,
         -3.25f,
         {0x00, 0xC0},
         0.0f + F(192.0f / 255.0f)},
        {"fraction 1", &IOBuffer::WriteFraction, &IOBuffer::ReadFraction, 1.0f, {0xFF}, 1.0f},
        {"fraction 0.5",
         &IOBuffer::WriteFraction,
         &IOBuffer::ReadFraction,
         0.5f,
         {0x7F},
         F(127.0f / 255.0f)},
    };
    for (CompactCase const& c : cases)
    {
        SCOPED_TRACE(c.name);
        IOBuffer b;
        (b.*c.write)(c.value);
        // Comparing the bytes before reading catches a writer and reader that agree with each
        // other but not with the format.
        EXPECT_EQ(BufferBytes(b), c.bytes);
        b.SeekBeginning();
        // Exact equality works because the table's expressions combine the same single-precision
        // values in a set order; regrouping them could change the last bit.
        EXPECT_EQ((b.*c.read)(), c.readBack);
        EXPECT_FALSE(b.IsError());
    }
}

TEST(IOBufferCompactFloat, ReadBackValuesAreCloseToTheWrittenOnes)
{
    struct Near
    {
        void (IOBuffer::*write)(float);
        float (IOBuffer::*read)();
        float value;
        float expected;
        // Must stay well below one fraction step, 1/255 or about 0.0039, so that a neighbouring
        // byte value fails.
        float tolerance;
    };
    Near const cases[] = {
        {&IOBuffer::WriteSmallFloat, &IOBuffer::ReadSmallFloat, -1.5f, -1.498f, 0.0005f},
        {&IOBuffer::WriteSmallFloat, &IOBuffer::ReadSmallFloat, -0.5f, -0.498f, 0.0005f},
        {&IOBuffer::WriteSmallFloat, &IOBuffer::ReadSmallFloat, -0.25f, -0.251f, 0.0005f},
        {&IOBuffer::WriteTinyFloat, &IOBuffer::ReadTinyFloat, -0.25f, -0.247f, 0.0005f},
        {&IOBuffer::WriteTinyFloat, &IOBuffer::ReadTinyFloat, 2.25f, 2.2549f, 0.00005f},
        {&IOBuffer::WriteTinyFloat, &IOBuffer::ReadTinyFloat, -0.5f, -0.498f, 0.0005f},
    };
    for (Near const& c : cases)
    {
        IOBuffer b;
        (b.*c.write)(c.value);
        b.SeekBeginning();
        EXPECT_NEAR((b.*c.read)(), c.expected, c.tolerance) << c.value;
    }
}

// The value is split into two 32-bit integers, and both carry the sign: -1.5 becomes -1 and
// -50000, and -1 - 50000/100000 gives -1.5 again. Both inputs are exact in binary, so equality is
// a fair check.
TEST(IOBufferCompactFloat, SafeFloatStoresWholeAndHundredThousandths)
{
    IOBuffer b;
    b.WriteSafeFloat(-1.5f);
    b.SeekBeginning();
    EXPECT_EQ(b.ReadInt(), -1);
    EXPECT_EQ(b.ReadInt(), -50000);
    // Rewinds so that the same eight bytes are now read as one float.
    b.SeekBeginning();
    EXPECT_EQ(b.ReadSafeFloat(), -1.5f);

    IOBuffer c;
    c.WriteSafeFloat(12.25f);
    c.SeekBeginning();
    EXPECT_EQ(c.ReadSafeFloat(), 12.25f);
}

TEST(IOBufferCompactFloat, OutOfRangeAndNotANumberStoreFixedBytes)
{
    // Every input has one stored form, whatever the machine: the conversions that overflow
    // give the SSE "integer indefinite" value.
    IOBuffer b;
    b.WriteSafeFloat(1e20f);
    b.WriteSafeFloat(std::nanf(""));
    b.WriteFraction(std::nanf(""));
    b.WriteSmallFloat(std::nanf(""));
    b.WriteTinyFloat(std::nanf(""));
    b.WriteTinyUFloat(std::nanf(""));
    // 0x80000000 fills both halves of a safe float, low byte first. A NaN in the
    // whole-and-fraction formats takes the upper limit with fraction 0, whereas 40000 and 200
    // store fraction 1 there.
    ByteList expected = {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80,  // 1e20
                         0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80,  // nan
                         0x00,                                            // fraction
                         0xBC, 0x7F, 0x00,                                // small: 32700
                         0x7D, 0x00,                                      // tiny: 125
                         0xFF, 0x00};                                     // tinyu: 255
    EXPECT_EQ(BufferBytes(b), expected);
}

TEST(IOBufferCompactFloat, MissingPartsReadAsZero)
{
    IOBuffer b;
    LoadBuffer(b, std::string("\x05", 1));
    EXPECT_EQ(b.ReadSmallFloat(), 0.0f);  // the 16-bit whole part crosses the end
    EXPECT_TRUE(b.IsError());

    IOBuffer t;
    LoadBuffer(t, std::string("\x03", 1));
    EXPECT_EQ(t.ReadTinyFloat(), 3.0f);  // the fraction byte is missing: 0
    // A single byte read exactly at the end gives 0 without an error, unlike a two-byte value that
    // starts inside the data and runs past it.
    EXPECT_FALSE(t.IsError());
}

TEST(IOBufferCompactFloat, FixedSizeBufferWritesNothing)
{
    IOBuffer b;
    // Set while the buffer is still empty, so there is no room and every write below has to be
    // dropped whole.
    b.SetFixedSize(true);
    b.WriteSafeFloat(1.0f);
    b.WriteSmallFloat(1.0f);
    b.WriteTinyFloat(1.0f);
    b.WriteTinyUFloat(1.0f);
    b.WriteFraction(1.0f);
    b.WriteLine("x");
    EXPECT_EQ(b.GetLength(), 0);
}

// ---------------------------------------------------------------------------
// Text lines
// ---------------------------------------------------------------------------

TEST(IOBufferLines, WriteLineEndsWithCRLF)
{
    IOBuffer b;
    b.WriteLine("abc");
    b.WriteLine(String());
    // A null pointer counts as empty text and still writes its CR LF, which is why three breaks
    // stand between abc and d.
    b.WriteLine(static_cast<char const*>(nullptr));
    b.WriteLine(String("d"));
    EXPECT_EQ(std::string(b.GetData(), b.GetLength()), "abc\r\n\r\n\r\nd\r\n");
}

// The type of the read parameter also picks the overload: &IOBuffer::ReadLine resolves to the form
// that takes no arguments and returns a String.
std::vector<std::string> AllLines(std::string const& data, String (IOBuffer::*read)())
{
    IOBuffer b;
    LoadBuffer(b, data);
    std::vector<std::string> lines;
    // The guard turns a reader that stops advancing into a failed comparison instead of an endless
    // loop.
    for (int guard = 0; !b.IsAtEnd() && guard < 1000; guard++)
        lines.push_back(BufferText((b.*read)()));
    return lines;
}

TEST(IOBufferLines, ReadLineFollowsTheLineRule)
{
    struct Case
    {
        std::string data;
        std::vector<std::string> lines;
    };
    // Breaks and lines do not match one to one: four LFs before x give a single empty line. A
    // leading tab is dropped while an inner one stays.
    Case const cases[] = {
        {"line1\r\n\r\nline2", {"line1", "", "line2"}},
        {"\tab\tc\n", {"ab\tc"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"\n\n\n\nx", {"", "x"}},
        // An LF after a tab is part of the line and ends it only before a printable byte.
        {"a\t\nb", {"a\t\n", "b"}},
        {"a\t\n\tb", {"a\t\n\tb"}},
        // Bytes 128-255 count as control bytes: skipped before the line, kept inside it.
        {"\xEF\xBB\xBFkey=1\r\n", {"key=1"}},
        {"caf\xC3\xA9\nnext", {"caf\xC3\xA9\n", "next"}},
        {" lead\n", {" lead"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(AllLines(c.data, &IOBuffer::ReadLine), c.lines);
    }
}

TEST(IOBufferLines, LastLineWithoutBreakComesBackWholeAndEndsTheData)
{
    IOBuffer b;
    LoadBuffer(b, "one\r\nlast");
    EXPECT_EQ(BufferText(b.ReadLine()), "one");
    EXPECT_EQ(BufferText(b.ReadLine()), "last");
    EXPECT_TRUE(b.IsAtEnd());
    // Five bytes for the first line with its CR LF plus four for the second.
    EXPECT_EQ(b.GetCursor(), 9);
    EXPECT_EQ(BufferText(b.ReadLine()), "");
}

TEST(IOBufferLines, ReadLineAfterAnErrorReturnsEmptyAndMovesNothing)
{
    IOBuffer b;
    LoadBuffer(b, "ab\r\ncd");
    // Only two bytes remain from here, so the four-byte read below must fail.
    b.Seek(4);
    b.ReadInt();  // crosses the end
    ASSERT_TRUE(b.IsError());
    EXPECT_EQ(BufferText(b.ReadLine()), "");
    // Still 4: neither the failed ReadInt nor the refused ReadLine moved the cursor.
    EXPECT_EQ(b.GetCursor(), 4);
}

TEST(IOBufferLines, ReadLineIntoABufferNeverWritesPastItsCapacity)
{
    IOBuffer b;
    LoadBuffer(b, "abcdefgh\r\nxy\r\n");
    char dst[8];
    // The filler makes any byte written beyond the returned count visible.
    std::memset(dst, '#', sizeof dst);
    // Room for 5: the line stops there and the rest comes back from the next read.
    EXPECT_EQ(b.ReadLine(dst, 5), 5);
    // The untouched # after abcde also shows that no terminating zero is written, so callers must
    // use the returned count.
    EXPECT_EQ(std::string(dst, 8), "abcde###");
    // The rest of the cut line is shorter than the capacity, so this read also takes the CR LF and
    // the next one starts at xy.
    EXPECT_EQ(b.ReadLine(dst, 5), 3);
    EXPECT_EQ(std::string(dst, 3), "fgh");
    EXPECT_EQ(b.ReadLine(dst, 5), 2);
    EXPECT_EQ(std::string(dst, 2), "xy");
    EXPECT_TRUE(b.IsAtEnd());

    IOBuffer exact;
    LoadBuffer(exact, "abc\r\nd");
    EXPECT_EQ(exact.ReadLine(dst, 3), 3);
    EXPECT_EQ(exact.GetCursor(), 5);  // the CR LF right after a full buffer still ends the line
    EXPECT_EQ(exact.ReadLine(dst, 3), 1);

    // With no room or no destination nothing is consumed, so the text is still there for a later
    // read.
    IOBuffer none;
    LoadBuffer(none, "abc");
    EXPECT_EQ(none.ReadLine(dst, 0), 0);
    EXPECT_EQ(none.ReadLine(nullptr, 4), 0);
    EXPECT_EQ(none.GetCursor(), 0);
}

// Both forms walk the same data in step. Comparing the cursors after each line catches a
// difference in how the break was consumed, even where the text agrees.
TEST(IOBufferLines, ReadLineIntoABufferMatchesTheStringForm)
{
    std::string const data = "\t\tone\r\n\r\n two \n\xC3\xA9t\xC3\xA9\nlast";
    IOBuffer a;
    IOBuffer b;
    LoadBuffer(a, data);
    LoadBuffer(b, data);
    // Larger than the whole data, so capacity never cuts a line and only the line rule is
    // compared.
    char dst[64];
    while (!a.IsAtEnd())
    {
        std::string expected = BufferText(a.ReadLine());
        int n = b.ReadLine(dst, sizeof dst);
        EXPECT_EQ(std::string(dst, n), expected);
        EXPECT_EQ(b.GetCursor(), a.GetCursor());
    }
}

// The CR LF after ab ends the first line. The LF that follows opens the next line, so it is kept
// as text and gives "\n", where ReadLine would skip a leading control byte.
TEST(IOBufferLines, RawLineKeepsLeadingControlBytes)
{
    // The parentheses around the vector are needed, since the macro would otherwise split its
    // arguments at the commas inside the braces.
    EXPECT_EQ(AllLines("\tab\r\n\nxy", &IOBuffer::ReadRawLine),
              (std::vector<std::string>{"\tab", "\n", "xy"}));
}

TEST(IOBufferLines, INILineKeepsBreaksInsideBraces)
{
    IOBuffer b;
    LoadBuffer(b, "a={1,\n2}\nb");
    EXPECT_EQ(BufferText(b.ReadINILine('{', '}')), "a={1,\n2}");
    EXPECT_EQ(BufferText(b.ReadINILine('{', '}')), "b");

    // Depth is counted, not just noted: after the inner brace closes, the outer one is still open,
    // so the second CR LF stays in the line too. Only the break after the last brace ends it.
    IOBuffer nested;
    LoadBuffer(nested, "x={a{\r\n}\r\n}\r\ny");
    EXPECT_EQ(BufferText(nested.ReadINILine('{', '}')), "x={a{\r\n}\r\n}");
    EXPECT_EQ(BufferText(nested.ReadINILine('{', '}')), "y");
}

// ---------------------------------------------------------------------------
// C statements
// ---------------------------------------------------------------------------

TEST(IOBufferCLine, StatementsFollowTheReaderRules)
{
    struct Case
    {
        char const* name;
        std::string data;
        char const* terminators;
        // When set, the terminator stays as the last character of the statement.
        bool keep;
        std::vector<std::string> statements;
    };
    // Comments and line breaks each turn into one blank, and a terminator inside a comment or
    // quotes does not count. Touching quoted texts merge by losing the two inner quotes. Between
    // @-- and --@ the text is copied as it stands, comment and semicolon included, and only the
    // markers go. A # line needs no terminator.
    Case const cases[] = {
        {"leading blanks and terminator", "  int  a = 1; // note", ";", false, {"int  a = 1"}},
        {"kept terminator", "  int  a = 1; // note", ";", true, {"int  a = 1;"}},
        {"line breaks become one blank", "a\r\n\r\n b;c;", ";", false, {"a b", "c"}},
        {"block comment", "a/* x; y */b;", ";", false, {"a b"}},
        {"line comment to the line end", "a // x;\nb;", ";", false, {"a b"}},
        {"terminator inside quotes",
         "s = \"a;b\"; t = 'c;d';",
         ";",
         false,
         {"s = \"a;b\"", "t = 'c;d'"}},
        {"quoted texts joined", "s = \"ab\"\"cd\";", ";", false, {"s = \"abcd\""}},
        {"comment inside quotes", "s = \"//x\";", ";", false, {"s = \"//x\""}},
        {"raw block", "x = @--a; /* b */--@;", ";", false, {"x = a; /* b */"}},
        {"hash line ends at CR", "#define X 1\r\nint y;", ";", false, {"#define X 1", "int y"}},
        {"several terminators", "a,b;c", ",;", false, {"a", "b", "c"}},
        {"unterminated", "a = \"open", ";", false, {"a = \"open"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        IOBuffer b;
        LoadBuffer(b, c.data);
        std::vector<std::string> got;
        for (int guard = 0; !b.IsAtEnd() && guard < 100; guard++)
        {
            std::string s = BufferText(b.ReadCLine(c.terminators, c.keep));
            // Text after the last terminator, such as the trailing note in the first row, may hold
            // no statement. Empty results are dropped, so this test does not show how many reads
            // returned nothing.
            if (!s.empty()) got.push_back(s);
        }
        EXPECT_EQ(got, c.statements);
    }
}

TEST(IOBufferCLine, EmptyAtTheEndOrAfterAnError)
{
    IOBuffer b;
    EXPECT_EQ(BufferText(b.ReadCLine(";", false)), "");
    LoadBuffer(b, "ab");
    // Needs four bytes and has two, so the buffer is in error and the unread ab must not come back
    // as a statement.
    b.ReadInt();
    EXPECT_EQ(BufferText(b.ReadCLine(";", false)), "");
}

// ---------------------------------------------------------------------------
// Whole-buffer forms
// ---------------------------------------------------------------------------

TEST(IOBufferWhole, ToStringTakesTheFirstBytes)
{
    IOBuffer b;
    EXPECT_EQ(BufferText(b.ToString(0)), "");
    // The literal is split because "\056" would be read as one octal escape. The length 10 is
    // given because the constructor would otherwise stop at the zero.
    LoadBuffer(b, std::string("0123\0"
                              "56789",
                              10));
    EXPECT_EQ(BufferText(b.ToString(3)), "012");
    EXPECT_EQ(BufferText(b.ToString(0)), std::string("0123\0"
                                                     "56789",
                                                     10));
    EXPECT_EQ(b.ToString(0).Len(), 10);
    // Zero, a negative count and a count beyond the end all mean the whole buffer.
    EXPECT_EQ(b.ToString(-1).Len(), 10);
    EXPECT_EQ(b.ToString(99).Len(), 10);
    EXPECT_EQ(b.GetCursor(), 0);
}

TEST(IOBufferWhole, BinaryAndMarkupAnswerTests)
{
    IOBuffer b;
    EXPECT_FALSE(b.IsBinary());
    EXPECT_FALSE(b.IsZML());
    LoadBuffer(b, "plain text");
    EXPECT_FALSE(b.IsBinary());
    LoadBuffer(b, std::string("ab\0c", 4));
    EXPECT_TRUE(b.IsBinary());

    LoadBuffer(b, "->TEXT");
    EXPECT_TRUE(b.IsZML());
    LoadBuffer(b, "->TEXTRESPONSE<-[b]hello[/b]");
    EXPECT_TRUE(b.IsZML());
    // Starting with ->TEXT is not enough: after ->TEXTRESPONSE the mark <- is accepted and <+ is
    // not.
    LoadBuffer(b, "->TEXTRESPONSE<+");
    EXPECT_FALSE(b.IsZML());
    LoadBuffer(b, "\x89PNG");
    EXPECT_FALSE(b.IsZML());
}

TEST(IOBufferWhole, ZeroByteBeyondTheFirstMillionIsNotLookedAt)
{
    std::string data(1000001, 'a');
    // Index 1000000 is the first byte outside the scan; index 999999, set below, is the last one
    // inside it.
    data[1000000] = 0;
    IOBuffer b;
    LoadBuffer(b, data);
    EXPECT_FALSE(b.IsBinary());
    data[999999] = 0;
    LoadBuffer(b, data);
    EXPECT_TRUE(b.IsBinary());
}

TEST(IOBufferWhole, HashAndChecksumsMatchTheirReferenceValues)
{
    struct Case
    {
        std::string data;
        uint64_t hash;
        uint32_t crc;
        uint64_t longCrc;
    };
    // Empty data shows the start values. The hash multiplies by 33 and adds the byte: 5381 gives
    // 177670 after a, 5863208 after b and 193485963 after c.
    Case const cases[] = {
        {"", 5381u, 0u, 0u},
        {"abc", 193485963u, 0xCC3282CDu, 0x68FCB37FB5483B3Cull},
    };
    for (Case const& c : cases)
    {
        IOBuffer b;
        LoadBuffer(b, c.data);
        EXPECT_EQ(b.Hash(), c.hash) << c.data;
        EXPECT_EQ(b.GetCRC(), c.crc) << c.data;
        EXPECT_EQ(b.GetLongCRC(), c.longCrc) << c.data;
    }
}

// A plain bitwise model of the checksum over signed bytes, kept apart from the buffer code.
uint32_t ModelCRC(std::string const& data)
{
    uint32_t crc = 0;
    for (char ch : data)
    {
        // Widening through signed char makes byte 0xFF flip all 32 bits, not only the low eight.
        crc ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
        for (int k = 0; k < 8; k++)
        {
            uint32_t low = crc & 1u;
            // The shift copies the top bit down, as for a signed number: 0x80000000 becomes
            // 0xC0000000. The low bit is saved first because the shift drops it.
            crc = (crc >> 1) | (crc & 0x80000000u);
            if (low) crc ^= 0x82F63B78u;
        }
    }
    return crc;
}

TEST(IOBufferWhole, ChecksumOfHighBytesSignExtends)
{
    static char const kBytes[] = "\xFF\x80\x7F\x00\xC3\xA9 mixed";
    // Taking the array size less one keeps the zero byte in the middle and leaves out the
    // literal's own terminator.
    std::string const data(kBytes, sizeof kBytes - 1);
    IOBuffer b;
    LoadBuffer(b, data);
    EXPECT_EQ(b.GetCRC(), ModelCRC(data));
    // Bytes 128-255 add as negative values to the hash.
    IOBuffer h;
    LoadBuffer(h, "\xFF");
    // That is 177573 - 1 = 177572; an unsigned byte would give 177828.
    EXPECT_EQ(h.Hash(), 5381u * 33u - 1u);
}

TEST(IOBufferWhole, CCharListIsOneLineOfSignedBytes)
{
    IOBuffer b;
    // The length of 3 makes the final zero part of the data, so it appears in the list as 0.
    LoadBuffer(b, std::string("A\xFF\0", 3));
    IOBuffer out;
    b.WriteCCharList(out);
    EXPECT_EQ(std::string(out.GetData(), out.GetLength()), "char aCharList[3]={65,-1,0};\r\n");

    IOBuffer empty;
    IOBuffer out2;
    empty.WriteCCharList(out2);
    EXPECT_EQ(std::string(out2.GetData(), out2.GetLength()), "char aCharList[0]={};\r\n");
}

namespace
{
// The sink is a plain function with no state of its own, so the lines are gathered in a global
// that the test clears before use.
std::vector<std::string> gDumpLines;
void CollectDumpLine(char const* text)
{
    gDumpLines.push_back(text);
}
}  // namespace

TEST(IOBufferWhole, DumpPrintsOneConsoleLinePerByte)
{
    IOBuffer b;
    LoadBuffer(b, "A\xFF");
    ConsoleSink saved = gConsoleSink;
    gConsoleSink = CollectDumpLine;
    gDumpLines.clear();
    b.Dump("test");
    // Put back before the comparison, so that later console output no longer lands in the list.
    gConsoleSink = saved;
    EXPECT_EQ(gDumpLines, (std::vector<std::string>{"IOBuffer::Dump(test)", "[0] = 65 (A)",
                                                    "[1] = -1 (\xFF)"}));
}
