// IOBuffer: compact floats, text lines, the C-statement reader and the whole-buffer forms
// (text copy, binary and markup-answer tests, hash, checksums, C char list).
//
// The compact floats are part of the stored form of network and save records, so their
// arithmetic is single precision exactly as written, and every float-to-integer truncation goes
// through TruncateToInt, which gives the same answer for every input on every machine (out of
// range and not-a-number give INT32_MIN, as the SSE conversion does).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_truncate.h"

namespace
{
constexpr char kCR = 13;
constexpr char kLF = 10;

// The fraction byte of a value at or above its whole part: (v - floor(v) + 0.005) * 255.
unsigned char PositiveFraction(float v)
{
    // For 2.5 this is 0.505, and 0.505 * 255 = 128.775 is stored as 128, which reads back as about
    // 0.502.
    float f = v - std::floor(v) + 0.005f;
    // The added 0.005 can carry the sum past 1. For 2.999 it is 1.004, and 1.004 * 255 truncates
    // to 256, whose low byte would be 0 instead of 255.
    if (f > 1.0f) return 255;
    return static_cast<unsigned char>(TruncateToInt(f * 255.0f));
}

// The fraction byte of a negative value: (v - ceil(v) - 0.005) * 255, low 8 bits.
unsigned char NegativeFraction(float v)
{
    // Readers subtract 1 from this byte's fraction, so a whole number must store 255. For -3 the
    // sum is -0.005, which scales to -1.275, truncates to -1 and becomes 255. Without the 0.005
    // the byte would be 0 and -3 would read back as -4.
    float f = v - std::ceil(v) - 0.005f;
    return static_cast<unsigned char>(TruncateToInt(f * 255.0f));
}

// A String of exactly n bytes, zero bytes included.
String TextOfBytes(char const* bytes, int n)
{
    String text("");
    if (n <= 0) return text;
    text.Size(n);  // a fresh buffer of its own, filled below
    std::memcpy(text.c(), bytes, static_cast<size_t>(n));
    return text;
}

// Bytes are compared as signed values, so 128-255 count as control bytes.
bool Printable(char c)
{
    return static_cast<signed char>(c) > 31;
}

enum class LineMode
{
    Normal,  // skip to the first printable byte
    Raw,     // take every byte from the first
    INI,     // line breaks inside open ... close stay in the line
};

// Reads one line from data[cursor ...] by the line rule, handing each byte of the line to put.
// When put refuses a byte (its target is full), the cursor is left on that byte and the line
// stops there.
template <class Put>
void ReadLineBytes(char const* data, int length, int& cursor, LineMode mode, char open, char close,
                   Put put)
{
    bool started = mode == LineMode::Raw;
    int depth = 0;
    while (cursor < length)
    {
        int p = cursor;
        char c = data[p];
        cursor = p + 1;
        // Set before the byte is handed on, so the first printable byte belongs to the line while
        // control bytes ahead of it are dropped.
        if (Printable(c)) started = true;
        if (mode == LineMode::INI)
        {
            if (c == open)
                depth++;
            else if (c == close)
                depth--;
            // Inside the brackets each byte goes straight to put, past the line-break tests below.
            // The close byte that brings depth back to 0 falls through and is stored as an
            // ordinary byte.
            if (depth > 0)
            {
                started = true;
                if (!put(c))
                {
                    cursor = p;
                    return;
                }
                continue;
            }
        }
        if (started)
        {
            // CR ends the line and is not stored. A following LF is consumed with it, so the next
            // call does not meet it as a line of its own.
            if (c == kCR)
            {
                if (p + 1 < length && data[p + 1] == kLF) cursor = p + 2;
                return;
            }
            // LF ends the line unstored only after a printable byte. After another byte, as in
            // "a", tab, LF, "b", it is stored first and the last test in the loop then ends the
            // line.
            if (c == kLF && p > 0 && Printable(data[p - 1])) return;
            if (!put(c))
            {
                cursor = p;
                return;
            }
        }
        if (c == kLF && p > 0 && Printable(data[p - 1])) return;
        // This is how blank lines show up in Normal mode: an LF directly before printable text
        // ends the call with nothing stored. For "a", LF, LF, "b" the calls give "a", an empty
        // line and "b"; a longer run of blank lines still gives one empty line.
        if (c == kLF && p < length - 1 && Printable(data[p + 1])) return;
    }
}
}  // namespace

// -------------------------------------------------------------------------
// Compact floats
// -------------------------------------------------------------------------

void IOBuffer::WriteSafeFloat(float v)
{
    int32_t whole = TruncateToInt(v);
    // Both parts carry the sign, so a plain sum restores the value: -3.25 is stored as -3 and
    // -25000.
    int32_t fraction = TruncateToInt((v - static_cast<float>(whole)) * 100000.0f);
    // Both integers are claimed together, so a failed claim writes neither half.
    if (char* p = ClaimForWrite(8))
    {
        std::memcpy(p, &whole, 4);
        std::memcpy(p + 4, &fraction, 4);
    }
}

float IOBuffer::ReadSafeFloat()
{
    // The two reads stay in separate statements because C++ does not fix the order in which
    // operands of + are evaluated, and whole comes first in the record.
    int32_t whole = ReadInt();
    int32_t fraction = ReadInt();
    return static_cast<float>(whole) + static_cast<float>(fraction) / 100000.0f;
}

void IOBuffer::WriteFraction(float v)
{
    // Callers must keep v within 0 to 1, as only the low byte is stored: 0.5 gives 127, but 1.1
    // gives 280, which wraps to 24.
    WriteUChar(static_cast<unsigned char>(TruncateToInt(v * 255.0f)));
}

float IOBuffer::ReadFraction()
{
    return static_cast<float>(ReadUChar()) / 255.0f;
}

void IOBuffer::WriteSmallFloat(float v)
{
    // The comparison is arranged so that not-a-number fails it and is stored as 32700.
    float limited = v < 32700.0f ? v : 32700.0f;
    int32_t whole = limited < -32700.0f ? -32700 : TruncateToInt(limited);
    // The fraction comes from the unlimited v, so just the whole part saturates: 40000.5 reads
    // back as about 32700.5.
    unsigned char fraction = v < 0.0f ? NegativeFraction(v) : PositiveFraction(v);
    // Values between -1 and 0 truncate to 0 and would lose their sign. 32760 marks them and cannot
    // clash with a real whole part, which stays within 32700 either way.
    int16_t stored = (v < 0.0f && whole == 0) ? int16_t(32760) : static_cast<int16_t>(whole);
    if (char* p = ClaimForWrite(3))
    {
        std::memcpy(p, &stored, 2);
        p[2] = static_cast<char>(fraction);
    }
}

float IOBuffer::ReadSmallFloat()
{
    int16_t s = ReadShort();
    float b = static_cast<float>(ReadUChar()) / 255.0f;
    // -0.5 was stored as 32760 and 128, and 128 / 255 - 1 gives about -0.498.
    if (s == 32760) return b - 1.0f;
    // The byte counts up from the next lower whole number: -2.25 is stored as -2 and 191, and
    // 0.749 - 1 - 2 gives about -2.251.
    if (s < 0) return (b - 1.0f) + static_cast<float>(s);
    return b + static_cast<float>(s);
}

void IOBuffer::WriteTinyFloat(float v)
{
    float limited = v < 125.0f ? v : 125.0f;
    int32_t whole = limited < -125.0f ? -125 : TruncateToInt(limited);
    signed char wholeByte = static_cast<signed char>(whole);
    // The choice follows the truncated byte, not the sign of v, so values between -1 and 0 take
    // PositiveFraction. -0.25 stores 192 here but 191 in WriteSmallFloat; merging the two would
    // change stored records.
    unsigned char fraction = wholeByte < 0 ? NegativeFraction(v) : PositiveFraction(v);
    // 127 plays the part of 32760 in the small form, and lies outside the limit of 125.
    signed char stored = (v < 0.0f && whole == 0) ? static_cast<signed char>(127) : wholeByte;
    if (char* p = ClaimForWrite(2))
    {
        p[0] = static_cast<char>(stored);
        p[1] = static_cast<char>(fraction);
    }
}

float IOBuffer::ReadTinyFloat()
{
    signed char a = static_cast<signed char>(ReadChar());
    float b = static_cast<float>(ReadUChar()) / 255.0f;
    if (a == 127) return b - 1.0f;
    if (a < 0) return (b - 1.0f) + static_cast<float>(a);
    return b + static_cast<float>(a);
}

void IOBuffer::WriteTinyUFloat(float v)
{
    unsigned char fraction = PositiveFraction(v);
    float limited = v < 255.0f ? v : 255.0f;
    // The whole part uses the full unsigned byte, 0 to 255, so no value is left over to mark a
    // sign.
    int32_t whole = limited < 0.0f ? 0 : TruncateToInt(limited);
    if (char* p = ClaimForWrite(2))
    {
        p[0] = static_cast<char>(static_cast<unsigned char>(whole));
        p[1] = static_cast<char>(fraction);
    }
}

float IOBuffer::ReadTinyUFloat()
{
    float a = static_cast<float>(ReadUChar());
    float b = static_cast<float>(ReadUChar()) / 255.0f;
    return a + b;
}

// -------------------------------------------------------------------------
// Text lines
// -------------------------------------------------------------------------

void IOBuffer::WriteLine(char const* text)
{
    // Null is written as an empty line, that is, CR and LF alone.
    if (!text) text = "";
    size_t len = std::strlen(text);
    // Leaves room for the two line-end bytes, so the int passed to ClaimForWrite cannot overflow.
    if (len > static_cast<size_t>(INT32_MAX - 2)) return;
    if (char* p = ClaimForWrite(static_cast<int>(len) + 2))
    {
        std::memcpy(p, text, len);
        p[len] = kCR;
        p[len + 1] = kLF;
    }
}

void IOBuffer::WriteLine(String const& text)
{
    WriteLine(text.c());
}

String IOBuffer::ReadLine()
{
    // A blank line also returns empty text, so callers need IsAtEnd to tell it from the end of the
    // data.
    if (mError || IsAtEnd()) return String("");
    std::string line;
    ReadLineBytes(mData, mLength, mCursor, LineMode::Normal, 0, 0, [&line](char c) {
        line.push_back(c);
        return true;
    });
    return TextOfBytes(line.data(), static_cast<int>(line.size()));
}

int IOBuffer::ReadLine(char* dst, int capacity)
{
    // The result is a byte count and no terminator is added. 0 can mean a blank line as well as
    // the end, an error or a bad target.
    if (mError || IsAtEnd() || !dst || capacity < 1) return 0;
    int count = 0;
    ReadLineBytes(mData, mLength, mCursor, LineMode::Normal, 0, 0, [&](char c) {
        // Refusing the byte leaves the cursor on it, so the next call goes on with the rest of a
        // line that is too long.
        if (count >= capacity) return false;
        dst[count++] = c;
        return true;
    });
    return count;
}

String IOBuffer::ReadRawLine()
{
    // Unlike ReadLine, leading tabs and other control bytes are part of the result.
    if (mError || IsAtEnd()) return String("");
    std::string line;
    ReadLineBytes(mData, mLength, mCursor, LineMode::Raw, 0, 0, [&line](char c) {
        line.push_back(c);
        return true;
    });
    return TextOfBytes(line.data(), static_cast<int>(line.size()));
}

String IOBuffer::ReadINILine(char open, char close)
{
    // With { and } as brackets, "a={1", CR, LF, "2}", CR, LF comes back as one line, with the
    // inner break kept and the last one removed.
    if (mError || IsAtEnd()) return String("");
    std::string line;
    ReadLineBytes(mData, mLength, mCursor, LineMode::INI, open, close, [&line](char c) {
        line.push_back(c);
        return true;
    });
    return TextOfBytes(line.data(), static_cast<int>(line.size()));
}

// -------------------------------------------------------------------------
// C statements
// -------------------------------------------------------------------------
// The statement is collected in a local string, so the reader is reentrant.

String IOBuffer::ReadCLine(String terminators, bool keep)
{
    if (mError || IsAtEnd()) return String("");
    std::string ends(terminators.c());
    std::string out;
    // True at the start and after each LF, until something visible is stored; meanwhile blanks and
    // control bytes are dropped.
    bool skipping = true;
    bool lineComment = false;
    bool blockComment = false;
    bool inDouble = false;
    bool inSingle = false;
    bool raw = false;
    // Where the last closing quote stood in the input, and its kind, for joining "a""b".
    int closedQuoteAt = -1;
    char closedQuote = 0;

    // Yields 0 past the end, so the look-ahead tests below can ask for the next two bytes without
    // reading outside the buffer.
    auto at = [this](int i) -> char { return i < mLength ? mData[i] : 0; };
    auto addSpace = [&]() {
        // Adds no blank at the start of a line or after another blank.
        if (!skipping && (out.empty() || out.back() != ' ')) out.push_back(' ');
    };

    while (mCursor < mLength)
    {
        int p = mCursor;
        char c = mData[p];
        // Text between @-- and --@ is copied byte for byte without the marks. This test comes
        // first so that quotes, line breaks and terminators in it have no effect: "@--a;b--@"
        // gives "a;b".
        if (raw)
        {
            if (c == '-' && at(p + 1) == '-' && at(p + 2) == '@' && p + 2 < mLength)
            {
                mCursor = p + 3;
                raw = false;
                continue;
            }
            out.push_back(c);
            skipping = false;
            mCursor = p + 1;
            continue;
        }
        // Inside a comment or quotes the opening mark is ordinary text.
        if (!lineComment && !blockComment && !inDouble && !inSingle && c == '@' &&
            p + 2 < mLength && at(p + 1) == '-' && at(p + 2) == '-')
        {
            mCursor = p + 3;
            raw = true;
            continue;
        }
        mCursor = p + 1;

        // Must come before the blank test, whose continue on LF would otherwise leave lineComment
        // set and swallow the following lines.
        if (c == kLF) lineComment = false;
        if (static_cast<signed char>(c) < 33 && (skipping || c == kLF))
        {
            skipping = true;
            continue;
        }
        if (lineComment) continue;
        if (blockComment)
        {
            if (c == '*' && at(p + 1) == '/' && p + 1 < mLength)
            {
                mCursor = p + 2;
                blockComment = false;
            }
            continue;
        }
        // Must run before the toggles below, which would open a second text. In "a""b" the third
        // quote directly follows the second, so the stored closing quote is removed and the result
        // is "ab" in a single pair of quotes. A blank between the two texts prevents the join.
        if ((c == '"' || c == '\'') && !inDouble && !inSingle && closedQuote == c &&
            closedQuoteAt == p - 1 && !out.empty() && out.back() == c)
        {
            // A quote right after the closing quote of the same kind: the two quoted texts
            // join into one.
            out.pop_back();
            if (c == '"')
                inDouble = true;
            else
                inSingle = true;
            continue;
        }
        // A double quote inside single quotes is not a delimiter and is stored as plain text
        // further down; the single-quote branch mirrors this.
        if (c == '"' && !inSingle)
        {
            inDouble = !inDouble;
            out.push_back(c);
            skipping = false;
            if (!inDouble)
            {
                closedQuote = c;
                closedQuoteAt = p;
            }
            continue;
        }
        if (c == '\'' && !inDouble)
        {
            inSingle = !inSingle;
            out.push_back(c);
            skipping = false;
            if (!inSingle)
            {
                closedQuote = c;
                closedQuoteAt = p;
            }
            continue;
        }
        if (!inDouble && !inSingle)
        {
            if (c == '/' && (at(p + 1) == '/' || at(p + 1) == '*') && p + 1 < mLength)
            {
                // The comment stands for one blank.
                if (at(p + 1) == '/')
                    lineComment = true;
                else
                    blockComment = true;
                mCursor = p + 2;
                addSpace();
                continue;
            }
            if (c != 0 && ends.find(c) != std::string::npos)
            {
                // The cursor has already passed the terminator, so it is consumed even when keep
                // is false and it is left out of the result.
                if (keep) out.push_back(c);
                break;
            }
        }
        if (static_cast<signed char>(c) >= 32)
        {
            out.push_back(c);
            skipping = false;
            if (c == '#' && out.size() == 1) ends += "\r\n";
        }
        else
        {
            // A tab or other control byte inside a line becomes a blank, merged with one already
            // there.
            addSpace();
        }
    }
    // Running out of input also ends the statement, and what was gathered is returned without a
    // terminator.
    return TextOfBytes(out.data(), static_cast<int>(out.size()));
}

// -------------------------------------------------------------------------
// Whole-buffer forms
// -------------------------------------------------------------------------

String IOBuffer::ToString(int n) const
{
    if (!mData || mLength <= 0) return String("");
    // Zero, a negative count or one beyond the end all mean the whole buffer.
    if (n <= 0 || n >= mLength) n = mLength;
    return TextOfBytes(mData, n);
}

bool IOBuffer::IsBinary() const
{
    if (!mData) return false;
    // Only the first 1,000,000 bytes are searched for a zero byte, which bounds the cost on large
    // buffers.
    int n = mLength < 1000000 ? mLength : 1000000;
    return n > 0 && std::memchr(mData, 0, static_cast<size_t>(n)) != nullptr;
}

bool IOBuffer::IsZML() const
{
    static char const kMarker[] = "->TEXTRESPONSE<-";
    if (!mData) return false;
    // Keeps the comparison inside the data when the buffer is shorter than the 16-byte marker.
    int n = mLength < 16 ? mLength : 16;
    return std::memcmp(mData, kMarker, static_cast<size_t>(n)) == 0;
}

uint64_t IOBuffer::Hash() const
{
    // An empty buffer hashes to 5381, and the single byte 97 to 5381 * 33 + 97 = 177670. Bytes are
    // added as signed values, so 255 subtracts 1; overflow wraps modulo 2^64.
    uint64_t h = 5381;
    for (int i = 0; i < mLength; i++)
        h = h * 33 +
            static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(mData[i])));
    return h;
}

uint32_t IOBuffer::GetCRC() const
{
    // The signed type shapes the result. The byte 1 first gives 0x82F63B78, and the next shift
    // gives 0xC17B1DBC, where an unsigned shift would give 0x417B1DBC. Starting from 0 means that
    // an empty buffer and one of zero bytes both return 0.
    int32_t crc = 0;
    for (int i = 0; i < mLength; i++)
    {
        crc ^= static_cast<int32_t>(static_cast<signed char>(mData[i]));
        for (int k = 0; k < 8; k++)
        {
            bool low = (crc & 1) != 0;
            crc >>= 1;  // arithmetic: the sign bit is copied
            if (low) crc ^= static_cast<int32_t>(0x82F63B78u);
        }
    }
    return static_cast<uint32_t>(crc);
}

uint64_t IOBuffer::GetLongCRC() const
{
    // Same steps as GetCRC in 64 bits, and again the sign-extended byte and the arithmetic shift
    // are part of the result.
    int64_t crc = 0;
    for (int i = 0; i < mLength; i++)
    {
        crc ^= static_cast<int64_t>(static_cast<signed char>(mData[i]));
        for (int k = 0; k < 8; k++)
        {
            bool low = (crc & 1) != 0;
            crc >>= 1;
            if (low) crc ^= static_cast<int64_t>(0x82F63B7887B36F28ull);
        }
    }
    return static_cast<uint64_t>(crc);
}

void IOBuffer::WriteCCharList(IOBuffer& out) const
{
    // The bytes 1 and 255 produce "char aCharList[2]={1,-1};" as one line, since values are
    // written signed.
    String text = Sprintf("char aCharList[%d]={", mLength);
    std::string body(text.c());
    for (int i = 0; i < mLength; i++)
    {
        if (i > 0) body.push_back(',');
        body += IntToString(static_cast<signed char>(mData[i])).c();
    }
    body += "};";
    out.WriteLine(body.c_str());
}

void IOBuffer::Dump(String name) const
{
    gConsole.Out("IOBuffer::Dump(%s)", name);
    for (int i = 0; i < mLength; i++)
    {
        char c = mData[i];
        // Bytes 128-255 are listed as negative numbers, matching the values in WriteCCharList.
        gConsole.Out("[%d] = %d (%c)", i, static_cast<signed char>(c), c);
    }
}
