#include "engine/zarn_json.h"

#include <array>
#include <cmath>
#include <charconv>
#include <climits>
#include <cstring>
#include <iterator>
#include <limits>

const Json gNoJson;

namespace
{

// Character classes, one table lookup per byte on the hot paths.
enum : uint8_t
{
    kBlank = 1,        // space, tab, line feed, carriage return
    kTokenEnd = 2,     // ends a bare token: blanks, ',', ']', '}' and the zero byte
    kStringStop = 4,   // interrupts a run of plain string bytes: '"', '\\', zero byte
    kQuoteEscape = 8,  // needs work in JsonQuote: '"', '\\', bytes 0-31, bytes >= 128
};

constexpr std::array<uint8_t, 256> MakeClasses()
{
    std::array<uint8_t, 256> t{};
    for (int c : {' ', '\t', '\n', '\r'}) t[c] |= kBlank | kTokenEnd;
    for (int c : {',', ']', '}', '\0'}) t[c] |= kTokenEnd;
    for (int c : {'"', '\\', '\0'}) t[c] |= kStringStop;
    for (int c = 0; c < 32; ++c) t[c] |= kQuoteEscape;
    for (int c = 128; c < 256; ++c) t[c] |= kQuoteEscape;
    t['"'] |= kQuoteEscape;
    t['\\'] |= kQuoteEscape;
    return t;
}

constexpr std::array<uint8_t, 256> kClass = MakeClasses();

inline bool Is(char c, uint8_t cls)
{
    return (kClass[static_cast<unsigned char>(c)] & cls) != 0;
}

inline void SkipBlanks(const char*& p)
{
    while (Is(*p, kBlank)) ++p;
}

inline int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads four hexadecimal digits at p. Stops at the first character that is not a
// digit, so it never reads past a terminating zero byte.
bool ReadHex4(const char* p, unsigned& out)
{
    unsigned v = 0;
    for (int i = 0; i < 4; ++i)
    {
        int d = HexValue(p[i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<unsigned>(d);
    }
    out = v;
    return true;
}

void AppendUtf8(std::string& out, unsigned cp)
{
    char buf[4];
    size_t n;
    if (cp < 0x80)
    {
        buf[0] = static_cast<char>(cp);
        n = 1;
    }
    else if (cp < 0x800)
    {
        buf[0] = static_cast<char>(0xC0 | (cp >> 6));
        buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    }
    else if (cp < 0x10000)
    {
        buf[0] = static_cast<char>(0xE0 | (cp >> 12));
        buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    }
    else
    {
        buf[0] = static_cast<char>(0xF0 | (cp >> 18));
        buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(buf, n);
}

void ResetValue(Json& value)
{
    value.type = Json::kNull;
    value.text.clear();
    value.items.clear();
    value.keys.clear();
}

// Members of the containers being read, one pool per depth: a container collects
// its members here and moves them into its own vectors at the end with a single
// allocation each, instead of growing them step by step. A container's members are
// read one depth further down, so each depth has at most one container collecting.
// Slots that were moved out stay (empty) for the next container to fill.
template <typename T>
struct Slots
{
    std::vector<T> store;
    size_t used = 0;

    T& Next()
    {
        if (used == store.size()) store.emplace_back();
        return store[used++];
    }

    // Moves the slots from base on to the end of to and frees them for reuse.
    void MoveTo(size_t base, std::vector<T>& to)
    {
        const auto first = store.begin() + static_cast<std::ptrdiff_t>(base);
        const auto last = store.begin() + static_cast<std::ptrdiff_t>(used);
        to.insert(to.end(), std::make_move_iterator(first), std::make_move_iterator(last));
        used = base;
        // A pool that grew for an unusually large container gives its memory back.
        if (used == 0 && store.size() > 4096) std::vector<T>().swap(store);
    }
};

struct MemberPool
{
    Slots<Json> items;
    Slots<std::string> keys;
};

thread_local MemberPool tPools[kJsonMaxDepth + 1];

bool ParseMembers(const char*& p, MemberPool& pool, bool object, int depth)
{
    const char close = object ? '}' : ']';
    for (;;)
    {
        if (object)
        {
            SkipBlanks(p);
            if (!ParseString(p, pool.keys.Next())) return false;
            SkipBlanks(p);
            if (*p != ':') return false;
            ++p;
        }
        if (!ParseValue(p, pool.items.Next(), depth + 1)) return false;
        SkipBlanks(p);
        if (*p == ',')
        {
            ++p;
            continue;
        }
        if (*p == close)
        {
            ++p;
            return true;
        }
        return false;
    }
}

bool ParseContainer(const char*& cursor, Json& value, int depth)
{
    const char* p = cursor;
    const bool object = *p == '{';
    value.type = object ? Json::kObject : Json::kArray;
    ++p;
    SkipBlanks(p);
    if (*p == (object ? '}' : ']'))
    {
        cursor = p + 1;
        return true;
    }
    MemberPool& pool = tPools[depth];
    const size_t itemBase = pool.items.used;
    const size_t keyBase = pool.keys.used;
    const bool ok = ParseMembers(p, pool, object, depth);
    // On failure too the value keeps what had been read.
    pool.items.MoveTo(itemBase, value.items);
    pool.keys.MoveTo(keyBase, value.keys);
    cursor = p;
    return ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

bool ParseString(const char*& cursor, std::string& out)
{
    const char* p = cursor;
    if (p == nullptr || *p != '"') return false;
    out.clear();
    ++p;
    for (;;)
    {
        const char* run = p;
        // Four bytes a step: a stop byte (the zero byte among them) ends the run before any
        // byte past it is read.
        for (;;)
        {
            if (Is(p[0], kStringStop)) break;
            if (Is(p[1], kStringStop))
            {
                p += 1;
                break;
            }
            if (Is(p[2], kStringStop))
            {
                p += 2;
                break;
            }
            if (Is(p[3], kStringStop))
            {
                p += 3;
                break;
            }
            p += 4;
        }
        out.append(run, static_cast<size_t>(p - run));
        if (*p == '"')
        {
            cursor = p + 1;
            return true;
        }
        if (*p == '\0')
        {
            cursor = p;
            return false;
        }
        // A backslash: the next character says what it stands for.
        ++p;
        const char e = *p;
        switch (e)
        {
            case '\0':
                cursor = p;
                return false;
            case 'b':
                out += '\b';
                ++p;
                break;
            case 'f':
                out += '\f';
                ++p;
                break;
            case 'n':
                out += '\n';
                ++p;
                break;
            case 'r':
                out += '\r';
                ++p;
                break;
            case 't':
                out += '\t';
                ++p;
                break;
            case 'u':
            {
                unsigned cp;
                if (!ReadHex4(p + 1, cp))
                {
                    cursor = p;
                    return false;
                }
                p += 5;
                if (cp >= 0xD800 && cp <= 0xDBFF)
                {
                    // A high surrogate makes one code point with a low surrogate
                    // escape right after it; alone it cannot be written as UTF-8.
                    unsigned low;
                    if (p[0] == '\\' && p[1] == 'u' && ReadHex4(p + 2, low) && low >= 0xDC00 &&
                        low <= 0xDFFF)
                    {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        p += 6;
                    }
                    else
                    {
                        cp = 0xFFFD;
                    }
                }
                else if (cp >= 0xDC00 && cp <= 0xDFFF)
                {
                    cp = 0xFFFD;
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                // Any other character stands for itself: \" \\ \/ and the rest.
                out += e;
                ++p;
                break;
        }
    }
}

bool ParseValue(const char*& cursor, Json& value, int depth)
{
    if (depth > kJsonMaxDepth || cursor == nullptr) return false;
    if (depth < 0) depth = 0;
    const char* p = cursor;
    SkipBlanks(p);
    ResetValue(value);
    const char c = *p;
    if (c == '"')
    {
        value.type = Json::kString;
        const bool ok = ParseString(p, value.text);
        cursor = p;
        return ok;
    }
    if (c == '[' || c == '{')
    {
        cursor = p;
        return ParseContainer(cursor, value, depth);
    }
    const char* start = p;
    while (!Is(*p, kTokenEnd)) ++p;
    cursor = p;
    const size_t n = static_cast<size_t>(p - start);
    if (n == 0) return false;
    if (n == 4 && std::memcmp(start, "null", 4) == 0) return true;
    value.text.assign(start, n);
    const bool boolean = (n == 4 && std::memcmp(start, "true", 4) == 0) ||
                         (n == 5 && std::memcmp(start, "false", 5) == 0);
    value.type = boolean ? Json::kBoolean : Json::kNumber;
    return true;
}

bool ParseJson(const std::string& text, Json& value)
{
    const char* p = text.c_str();
    if (!ParseValue(p, value, 0)) return false;
    SkipBlanks(p);
    return *p == '\0';
}

// ---------------------------------------------------------------------------
// Lookups

const Json& Json::operator[](const char* key) const
{
    if (type != kObject || key == nullptr) return gNoJson;
    const size_t n = std::strlen(key);
    const size_t count = keys.size() < items.size() ? keys.size() : items.size();
    for (size_t i = 0; i < count; ++i)
    {
        const std::string& k = keys[i];
        if (k.size() == n && std::memcmp(k.data(), key, n) == 0) return items[i];
    }
    return gNoJson;
}

const Json& Json::operator[](unsigned long index) const
{
    if ((type != kArray && type != kObject) || index >= items.size()) return gNoJson;
    return items[index];
}

const Json& Json::operator[](unsigned index) const
{
    return (*this)[static_cast<unsigned long>(index)];
}

const Json& Json::operator[](int index) const
{
    if (index < 0) return gNoJson;
    return (*this)[static_cast<unsigned long>(index)];
}

double Json::ToDouble() const
{
    return JsonTextToDouble(text);
}

long long Json::ToInteger() const
{
    return JsonTextToInteger(text);
}

// ---------------------------------------------------------------------------
// Writing

namespace
{

// What a UTF-8 lead byte of 0x80 or above asks for: the sequence length (0 when the byte cannot
// start a sequence) and the allowed range of the second byte, which rules out overlong forms,
// surrogates and code points above U+10FFFF.
struct Utf8Lead
{
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
};

Utf8Lead LeadOf(unsigned char b)
{
    Utf8Lead lead;
    if (b >= 0xC2 && b <= 0xDF)
        lead.need = 2;
    else if (b >= 0xE0 && b <= 0xEF)
    {
        lead.need = 3;
        if (b == 0xE0) lead.lo = 0xA0;
        if (b == 0xED) lead.hi = 0x9F;
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        lead.need = 4;
        if (b == 0xF0) lead.lo = 0x90;
        if (b == 0xF4) lead.hi = 0x8F;
    }
    return lead;
}

// The length of the valid UTF-8 sequence at p, or 0 when the bytes there do not
// start one. Overlong forms, surrogates and code points above U+10FFFF are invalid.
size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    Utf8Lead lead = LeadOf(b);
    if (lead.need == 0) return 0;
    const size_t need = lead.need;
    const unsigned char lo = lead.lo, hi = lead.hi;
    if (static_cast<size_t>(end - p) < 2 || p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < need; ++i)
    {
        if (p + i >= end || (p[i] & 0xC0) != 0x80) return 0;
    }
    return need;
}

// The number of bytes that make up the maximal invalid subsequence at p (at least
// one): a lead byte followed by as many fitting continuation bytes as it has before
// the sequence breaks off. Each such subsequence becomes one U+FFFD.
size_t Utf8InvalidLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char b = p[0];
    Utf8Lead lead = LeadOf(b);
    if (lead.need == 0) return 1;
    const size_t need = lead.need;
    const unsigned char lo = lead.lo, hi = lead.hi;
    size_t n = 1;
    if (p + n < end && p[n] >= lo && p[n] <= hi)
    {
        ++n;
        while (n < need && p + n < end && (p[n] & 0xC0) == 0x80) ++n;
    }
    return n;
}

}  // namespace

std::string JsonQuote(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
    {
        const unsigned char* run = p;
        while (p < end && !Is(static_cast<char>(*p), kQuoteEscape)) ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end) break;
        const unsigned char b = *p;
        if (b == '"' || b == '\\')
        {
            out += '\\';
            out += static_cast<char>(b);
            ++p;
        }
        else if (b < 32)
        {
            const char esc[6] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
            out.append(esc, 6);
            ++p;
        }
        else if (size_t n = Utf8SequenceLength(p, end))
        {
            // U+2028 and U+2029 end a line inside a JavaScript string literal.
            if (n == 3 && p[0] == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9))
                out.append(p[2] == 0xA8 ? "\\u2028" : "\\u2029", 6);
            else
                out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        }
        else
        {
            out.append("\xEF\xBF\xBD", 3);
            p += Utf8InvalidLength(p, end);
        }
    }
    out += '"';
    return out;
}

// ---------------------------------------------------------------------------
// Numbers, independent of the process locale

namespace
{

// White space as the "C" locale's isspace sees it.
inline bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// For a decimal number whose conversion was out of range: true when it is too
// large, false when too small. Compares the power of ten of its first significant
// digit, plus the exponent, with zero: out-of-range values lie far to either side.
bool DecimalOverflows(const char* p, const char* end)
{
    long long intDigits = 0;
    long long firstInt = -1;  // index of the first significant integer digit
    long long firstFrac = 0;  // position after the point of the first significant digit
    for (; p < end && IsDigit(*p); ++p, ++intDigits)
    {
        if (*p != '0' && firstInt < 0) firstInt = intDigits;
    }
    if (p < end && *p == '.')
    {
        long long pos = 0;
        for (++p; p < end && IsDigit(*p); ++p)
        {
            ++pos;
            if (*p != '0' && firstInt < 0 && firstFrac == 0) firstFrac = pos;
        }
    }
    if (firstInt < 0 && firstFrac == 0) return false;  // all zeros
    const long long magnitude = firstInt >= 0 ? intDigits - 1 - firstInt : -firstFrac;
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        for (; p < end && IsDigit(*p); ++p)
        {
            if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

}  // namespace

double JsonTextToDouble(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes no sign of its own here: the sign was read above, so "+-1"
    // and "--1" are refused as strtod refuses them.
    if (p == end || *p == '-') return 0.0;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    if (r.ec == std::errc::result_out_of_range)
    {
        value = DecimalOverflows(p, r.ptr) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

long long JsonTextToInteger(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    if (p == end || !IsDigit(*p)) return 0;
    // Accumulate as a negative number so that LLONG_MIN fits.
    long long value = 0;
    bool overflow = false;
    for (; p < end && IsDigit(*p); ++p)
    {
        const int d = *p - '0';
        if (value < (LLONG_MIN + d) / 10)
            overflow = true;
        else
            value = value * 10 - d;
    }
    if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return value;
    return value == LLONG_MIN ? LLONG_MAX : -value;
}

std::string JsonFormatNumber(double value)
{
    if (!std::isfinite(value)) return "null";
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string JsonFormatInteger(long long value)
{
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string JsonFormatFixed(double value, int decimals)
{
    if (!std::isfinite(value)) return "null";
    if (decimals < 0) decimals = 0;
    if (decimals > 100) decimals = 100;
    // The largest double has 309 integer digits.
    char buf[320 + 100];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}
