// StringUTF8: walking, counting and editing a String by UTF-8 code point.
#include "engine/zarn_string_utf8.h"

#include <cstdint>
#include <string>

#include "engine/internal/utf8_tables.h"

uint32_t const gOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                      0x03C82080u, 0xFA082080u, 0x82082080u};

namespace
{
// The longest run of continuation bytes one lead byte takes: the offsets
// table has an entry for 0 to 5 of them.
constexpr int kMaxContinuation = 5;

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Decodes the code point at p and stores the number of bytes it spans in
// *step. The text must be zero-terminated; a zero byte gives 0 with a step of
// 0, and the walk never passes a zero byte (it is not a continuation byte).
uint32_t Decode(unsigned char const* p, int* step)
{
    unsigned char lead = p[0];
    if (lead == 0)
    {
        *step = 0;
        return 0;
    }
    if (IsContinuation(lead))
    {
        *step = 1;
        return lead;
    }
    uint32_t code = lead;
    int extra = 0;
    while (extra < kMaxContinuation && IsContinuation(p[extra + 1]))
    {
        code = code * 64u + p[extra + 1];
        ++extra;
    }
    *step = extra + 1;
    return code - gOffsetsFromUTF8[extra];
}

// Walks n code points from the start of text (n taken as unsigned, so a
// negative n walks to the end). Returns the byte offset reached, or -1 when
// the walk ended before n code points. As for every reader of GetUTF8, a walk
// ends at the first code point that decodes to 0: the terminator, or a
// malformed sequence such as C0 80 whose value is 0.
int64_t Walk(char const* text, uint32_t n)
{
    auto const* p = reinterpret_cast<unsigned char const*>(text);
    for (uint32_t i = 0; i < n; ++i)
    {
        int step = 0;
        if (Decode(p, &step) == 0) return -1;
        p += step;
    }
    return p - reinterpret_cast<unsigned char const*>(text);
}
}  // namespace

StringUTF8::~StringUTF8()
{
    delete mUTF8Block;
    mUTF8Block = nullptr;
}

char* StringUTF8::ReadPosition()
{
    if (mData == nullptr || mLength <= 0) return nullptr;
    if (mUTF8Block == nullptr) mUTF8Block = new char*(mData);
    // An edit or an assignment gives the String a new buffer and leaves the
    // old position behind; compare addresses as integers, since the old
    // position may belong to a buffer that no longer exists.
    auto pos = reinterpret_cast<uintptr_t>(*mUTF8Block);
    auto start = reinterpret_cast<uintptr_t>(mData);
    if (pos < start || pos > start + static_cast<uintptr_t>(mLength)) *mUTF8Block = mData;
    return *mUTF8Block;
}

char* StringUTF8::HelpUTF8()
{
    return ReadPosition();
}

char** StringUTF8::StartUTF8(int pos)
{
    if (ReadPosition() == nullptr) return nullptr;
    if (pos < 0) pos = 0;
    if (pos > mLength) pos = mLength;
    *mUTF8Block = mData + pos;
    return mUTF8Block;
}

uint32_t StringUTF8::GetUTF8()
{
    char* p = ReadPosition();
    if (p == nullptr) return 0;
    int step = 0;
    uint32_t code = Decode(reinterpret_cast<unsigned char const*>(p), &step);
    *mUTF8Block = p + step;
    return code;
}

uint32_t StringUTF8::PeekUTF8()
{
    char* p = ReadPosition();
    if (p == nullptr) return 0;
    int step = 0;
    return Decode(reinterpret_cast<unsigned char const*>(p), &step);
}

void StringUTF8::RewindUTF8()
{
    char* p = ReadPosition();
    if (p == nullptr || p == mData) return;
    --p;
    int moved = 1;
    while (p > mData && moved < 4 && IsContinuation(static_cast<unsigned char>(*p)))
    {
        --p;
        ++moved;
    }
    *mUTF8Block = p;
}

int StringUTF8::LenUTF8()
{
    if (mData == nullptr) return 0;
    auto const* p = reinterpret_cast<unsigned char const*>(mData);
    int count = 0;
    for (;;)
    {
        int step = 0;
        if (Decode(p, &step) == 0) return count;
        p += step;
        ++count;
    }
}

int StringUTF8::PosUTF8(int n)
{
    if (n == 0 || mData == nullptr) return 0;
    int64_t pos = Walk(mData, static_cast<uint32_t>(n));
    if (pos < 0) return mLength;
    // n equal to the number of code points is past the last one as well.
    int step = 0;
    if (Decode(reinterpret_cast<unsigned char const*>(mData) + pos, &step) == 0) return mLength;
    return static_cast<int>(pos);
}

uint32_t StringUTF8::GetCharAt(int n)
{
    if (mData == nullptr || n < 0) return 0;
    int64_t pos = Walk(mData, static_cast<uint32_t>(n));
    if (pos < 0) return 0;
    int step = 0;
    return Decode(reinterpret_cast<unsigned char const*>(mData) + pos, &step);
}

int StringUTF8::PeekUTF8Len(int pos)
{
    if (mData == nullptr || pos < 0 || pos >= mLength) return 0;
    int step = 0;
    Decode(reinterpret_cast<unsigned char const*>(mData) + pos, &step);
    // A zero byte inside the text still spans its one byte.
    return step == 0 ? 1 : step;
}

void StringUTF8::InsertUTF8(int codepoint, int n)
{
    char bytes[5] = {};
    int count = 0;
    if (codepoint <= 127)
    {
        bytes[count++] = static_cast<char>(codepoint & 0xFF);
        // 0 inserts nothing, and neither does a negative value whose low
        // byte is 0: a String never takes a zero byte by insertion.
        if (bytes[0] == 0) return;
    }
    else if (codepoint <= 2047)
    {
        bytes[count++] = static_cast<char>(0xC0 | (codepoint >> 6));
        bytes[count++] = static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    else if (codepoint <= 65535)
    {
        bytes[count++] = static_cast<char>(0xE0 | (codepoint >> 12));
        bytes[count++] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    else if (codepoint <= 0x10FFFF)
    {
        bytes[count++] = static_cast<char>(0xF0 | (codepoint >> 18));
        bytes[count++] = static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    else
    {
        return;
    }
    // Rebuild: the old text with the encoded bytes at the code point's offset.
    int pos = PosUTF8(n);
    std::string text;
    text.reserve(static_cast<size_t>(mLength + count));
    if (pos > 0) text.append(mData, static_cast<size_t>(pos));
    text.append(bytes, static_cast<size_t>(count));
    if (mData != nullptr && pos < mLength)
        text.append(mData + pos, static_cast<size_t>(mLength - pos));
    SetBytes(text.data(), static_cast<int>(text.size()));
    if (mUTF8Block != nullptr) *mUTF8Block = mData;
}

void StringUTF8::DeleteUTF8(int n)
{
    if (mData == nullptr || mLength <= 0 || n < 0) return;
    int64_t pos = Walk(mData, static_cast<uint32_t>(n));
    if (pos < 0) return;
    int step = 0;
    if (Decode(reinterpret_cast<unsigned char const*>(mData) + pos, &step) == 0) return;
    std::string text(mData, static_cast<size_t>(pos));
    text.append(mData + pos + step, static_cast<size_t>(mLength - pos - step));
    SetBytes(text.data(), static_cast<int>(text.size()));
    if (mUTF8Block != nullptr) *mUTF8Block = mData;
}

int NextUTF8Character(unsigned char const* text, int length, int* at)
{
    unsigned char lead = text[*at];
    ++*at;
    if (lead < 0x80) return lead;
    int more;
    int code;
    int least;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        more = 1;
        code = lead & 0x1F;
        least = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        more = 2;
        code = lead & 0x0F;
        least = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        more = 3;
        code = lead & 0x07;
        least = 0x10000;
    }
    else
    {
        return -1;
    }
    if (*at + more > length) return -1;
    for (int i = 0; i < more; ++i)
    {
        unsigned char next = text[*at + i];
        if ((next & 0xC0) != 0x80) return -1;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    *at += more;
    return code;
}
