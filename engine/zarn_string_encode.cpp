// String URL percent-encoding and the cloud-key escape.
//
// Both are reversible byte escapes. Percent-encoding writes "%" and two
// lower-case hexadecimal digits; the cloud-key escape writes an escape byte
// and the byte's decimal code in three digits, for file names that a cloud
// store must accept as keys.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/zarn_string.h"

namespace
{
// Space and the marks " # $ % & + , / : ; < = > ? @ [ \ ] ^ ` { | } ~.
bool NeedsURLEscape(unsigned char b)
{
    return b == 0x20 || (b >= 0x22 && b <= 0x26) || b == 0x2B || b == 0x2C || b == 0x2F ||
           (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x5E) || b == 0x60 ||
           (b >= 0x7B && b <= 0x7E);
}

// The bytes a cloud key must not hold, in the order the key format lists them
// (four of them twice).
constexpr unsigned char kCloudKeyBytes[30] = {
    0x20, 0x2F, 0x5C, 0x3A, 0x2A, 0x22, 0x2F, 0x5C, 0x5B, 0x5D, 0x3A, 0x3B, 0x7C, 0x3D, 0x2C,
    0x2E, 0x24, 0x26, 0x2B, 0x3B, 0x3F, 0x40, 0x3C, 0x3E, 0x23, 0x25, 0x7B, 0x7D, 0x5E, 0x60};

bool NeedsCloudKeyEscape(unsigned char b)
{
    for (unsigned char k : kCloudKeyBytes)
    {
        if (k == b) return true;
    }
    return false;
}

char const kHexDigits[] = "0123456789abcdef";
}  // namespace

String String::GetURLEncode() const
{
    String result;
    if (mData == nullptr || mLength <= 0) return result;
    std::string out;
    out.reserve(static_cast<size_t>(mLength));
    for (int i = 0; i < mLength; ++i)
    {
        auto b = static_cast<unsigned char>(mData[i]);
        if (NeedsURLEscape(b))
        {
            out += '%';
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 15];
        }
        else
        {
            out += static_cast<char>(b);
        }
    }
    result.SetBytes(out.data(), static_cast<int>(out.size()));
    return result;
}

void String::URLEncode()
{
    String encoded = GetURLEncode();
    if (encoded.mData == nullptr)
        *this = "";
    else
        *this = encoded;
}

String String::GetURLDecode() const
{
    String result;
    if (mData == nullptr || mLength <= 0) return result;
    std::string out;
    out.reserve(static_cast<size_t>(mLength));
    int i = 0;
    while (i < mLength)
    {
        if (mData[i] != '%')
        {
            out += mData[i];
            ++i;
            continue;
        }
        // At most the two bytes after the "%", read as sscanf's "%x" reads
        // them: leading blanks and a sign are accepted, and reading stops at
        // the first byte that is not a hexadecimal digit.
        char digits[3] = {};
        for (int k = 0; k < 2 && i + 1 + k < mLength; ++k) digits[k] = mData[i + 1 + k];
        unsigned int value = 0;
        if (std::sscanf(digits, "%x", &value) == 1 && (value & 0xFF) != 0)
            out += static_cast<char>(value & 0xFF);
        i += 3;
    }
    if (!out.empty()) result.SetBytes(out.data(), static_cast<int>(out.size()));
    return result;
}

void String::URLDecode()
{
    String decoded = GetURLDecode();
    if (decoded.mData == nullptr)
        *this = "";
    else
        *this = decoded;
}

void String::CloudKeyEncode(char esc)
{
    if (mData == nullptr) return;
    MakeUnique();
    auto escape = static_cast<unsigned char>(esc);
    std::string out;
    bool changed = false;
    for (int i = 0; i < mLength; ++i)
    {
        auto b = static_cast<unsigned char>(mData[i]);
        if (b == escape || NeedsCloudKeyEscape(b))
        {
            // The byte's code is written unsigned, so an escape byte of 128 or
            // above still gives three digits that decode back to it.
            char code[4];
            code[0] = static_cast<char>('0' + b / 100);
            code[1] = static_cast<char>('0' + b / 10 % 10);
            code[2] = static_cast<char>('0' + b % 10);
            code[3] = 0;
            out += esc;
            out += code;
            changed = true;
        }
        else
        {
            out += static_cast<char>(b);
        }
    }
    if (changed) SetBytes(out.data(), static_cast<int>(out.size()));
}

void String::CloudKeyUnencode(char esc)
{
    if (mData == nullptr) return;
    MakeUnique();
    std::string out;
    int removed = 0;
    bool found = false;
    int i = 0;
    while (i < mLength)
    {
        if (mData[i] != esc)
        {
            out += mData[i];
            ++i;
            continue;
        }
        // Up to three bytes after the escape, fewer at the end of the text,
        // converted as atoi converts them: non-digits give 0.
        char digits[4] = {};
        int count = 0;
        while (count < 3 && i + 1 + count < mLength)
        {
            digits[count] = mData[i + 1 + count];
            ++count;
        }
        out += static_cast<char>(std::atoi(digits) & 0xFF);
        removed += count;
        found = true;
        i += 1 + count;
    }
    if (!found) return;
    if (removed == 0)
    {
        // Only escapes at the very end: each becomes its zero byte in place,
        // and the length keeps counting it.
        for (int k = 0; k < mLength; ++k) mData[k] = out[static_cast<size_t>(k)];
        return;
    }
    SetBytes(out.data(), static_cast<int>(out.size()));
}
