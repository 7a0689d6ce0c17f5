#include "engine/internal/base64_alphabet.h"

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

#include <array>
#include <cstring>
#include <string>

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of each alphabet character; -1 for every other byte (so a
// blank, a line break, "=", the zero byte and any byte of 128 or above end the
// input).
constexpr std::array<signed char, 256> MakeValues()
{
    std::array<signed char, 256> v{};
    for (int i = 0; i < 256; ++i) v[i] = -1;
    for (int i = 0; i < 64; ++i)
        v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return v;
}

constexpr std::array<signed char, 256> kValues = MakeValues();

// The query part of a URL text: after the first "?", or the whole text when it
// has none or nothing follows it.
char const* QueryOf(char const* text)
{
    char const* q = std::strchr(text, '?');
    return (q && q[1]) ? q + 1 : text;
}

// Calls visit(start, length) for each "&"-separated piece of the query, in order,
// stopping before the first empty piece. visit returns false to stop early.
template <typename Visit>
void ForEachQueryPiece(char const* text, Visit visit)
{
    char const* p = QueryOf(text);
    while (*p)
    {
        char const* end = std::strchr(p, '&');
        const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n == 0) return;
        if (!visit(p, n)) return;
        if (!end) return;
        p = end + 1;
    }
}

// True when the n bytes at a and b agree, ignoring the case of A to Z.
bool SameIgnoringCase(char const* a, char const* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        if (FoldAZ(a[i]) != FoldAZ(b[i])) return false;
    }
    return true;
}

}  // namespace

String gBase64Chars(kAlphabet);

String String::GetBase64Encode() const
{
    const unsigned char* in = reinterpret_cast<const unsigned char*>(c());
    const size_t n = std::strlen(reinterpret_cast<const char*>(in));
    String result;
    if (n == 0) return result;
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= n; i += 3)
    {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < n)
    {
        // One or two bytes left: complete the group with zero bytes.
        const unsigned v = (in[i] << 16) | (i + 1 < n ? in[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    result.SetBytes(out.data(), static_cast<int>(out.size()));
    return result;
}

void String::Base64Encode()
{
    *this = GetBase64Encode();
}

String String::GetBase64Decode() const
{
    const unsigned char* in = reinterpret_cast<const unsigned char*>(c());
    std::string out;
    unsigned group = 0;
    int count = 0;
    auto put = [&out](unsigned byte) {
        // The result is a text: zero bytes are dropped.
        if (byte != 0) out += static_cast<char>(byte);
    };
    for (const unsigned char* p = in; kValues[*p] >= 0; ++p)
    {
        group = (group << 6) | static_cast<unsigned>(kValues[*p]);
        if (++count == 4)
        {
            put((group >> 16) & 255);
            put((group >> 8) & 255);
            put(group & 255);
            group = 0;
            count = 0;
        }
    }
    // A final group of two or three characters gives one or two bytes; a single
    // leftover character holds too few bits for a byte and gives nothing.
    if (count == 2)
    {
        put((group >> 4) & 255);
    }
    else if (count == 3)
    {
        put((group >> 10) & 255);
        put((group >> 2) & 255);
    }
    String result;
    if (!out.empty()) result.SetBytes(out.data(), static_cast<int>(out.size()));
    return result;
}

void String::Base64Decode()
{
    *this = GetBase64Decode();
}

void String::ParseAllURLValues(Array<String>& out) const
{
    out.Reset();
    ForEachQueryPiece(c(), [&out](char const* piece, size_t n) {
        String token;
        token.SetBytes(piece, static_cast<int>(n));
        out.Add(token);
        return true;
    });
}

String String::ParseURLValue(char const* name) const
{
    String result;
    if (name == nullptr) return result;
    const size_t nameLength = std::strlen(name);
    ForEachQueryPiece(c(), [&](char const* piece, size_t n) {
        char const* eq = static_cast<char const*>(std::memchr(piece, '=', n));
        const size_t keyLength = eq ? static_cast<size_t>(eq - piece) : n;
        if (keyLength != nameLength || !SameIgnoringCase(piece, name, keyLength))
        {
            return true;
        }
        if (eq && eq + 1 < piece + n)
        {
            result.SetBytes(eq + 1, static_cast<int>(piece + n - (eq + 1)));
        }
        return false;
    });
    return result;
}
