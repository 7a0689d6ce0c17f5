#pragma once
// A compact JSON reader and writer over std::string.
//
// ParseJson turns a text into a tree of Json values; lookups on a missing member
// return the shared null value gNoJson, so chained lookups never fail. JsonQuote is
// the one writing operation: outgoing JSON is built by joining literal text with
// quoted strings and with the number texts of JsonFormatNumber and friends.
//
// The reader is lenient where callers do not care (numbers are not validated and
// keep their source text; any other bare word is read as a number too) and strict
// where it matters: trailing text, trailing commas, unterminated strings, malformed
// \u escapes and nesting deeper than kJsonMaxDepth fail.
//
// Numbers are never converted with the C library's locale-dependent functions:
// JsonTextToDouble, JsonTextToInteger and the formatters below give the same
// result whatever locale the process runs in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Json
{
    enum Type : int32_t
    {
        kNull = 0,
        kBoolean = 1,
        kNumber = 2,  // any bare token other than null, true and false
        kString = 3,
        kArray = 4,
        kObject = 5,
    };

    int32_t type = kNull;
    // Null: empty. Boolean: "true" or "false". Number: the token as it stood in
    // the source. String: the decoded bytes. Array and object: empty.
    std::string text;
    // The members of an array or object, in document order.
    std::vector<Json> items;
    // For an object, the key of each member at the same index as the member in
    // items; empty for arrays.
    std::vector<std::string> keys;

    // The first member of an object whose key equals key byte for byte, or
    // gNoJson when there is none or this is not an object.
    const Json& operator[](const char* key) const;
    // The member at index of an array or object, or gNoJson past the end.
    const Json& operator[](unsigned index) const;
    const Json& operator[](int index) const;
    const Json& operator[](unsigned long index) const;

    bool IsNull() const { return type == kNull; }
    // The text read as a number (see JsonTextToDouble / JsonTextToInteger).
    double ToDouble() const;
    long long ToInteger() const;
};

// The shared, never-modified null value returned for missing members.
extern const Json gNoJson;

// Values nested deeper than this (the top value is at depth 0) are refused.
constexpr int kJsonMaxDepth = 32;

// Parses the whole text (up to its end or its first zero byte) as one value
// followed only by blanks, tabs, carriage returns and line feeds. On failure the
// value holds whatever had been read; callers ignore it.
bool ParseJson(const std::string& text, Json& value);

// Parses one value at a zero-terminated cursor and leaves the cursor after it.
// The top value has depth 0 (a negative depth counts as 0); members are read at
// their container's depth plus one. A null cursor fails.
bool ParseValue(const char*& cursor, Json& value, int depth);

// Parses one string literal starting at a double quote into out (UTF-8) and leaves
// the cursor after the closing quote. A \u escape needs four hexadecimal digits;
// a surrogate pair becomes one code point and a lone surrogate becomes U+FFFD.
bool ParseString(const char*& cursor, std::string& out);

// The text (its full length, zero bytes included) as a JSON string literal that is
// also a valid JavaScript string literal: quotes and backslashes are escaped,
// bytes 0-31 and U+2028/U+2029 become \u escapes, and bytes that are not valid
// UTF-8 are replaced by U+FFFD (one per maximal invalid subsequence).
std::string JsonQuote(const std::string& text);

// Reads the number at the start of text like strtod in the "C" locale: leading
// white space and a sign are allowed, reading stops at the first character that
// cannot continue the number, and no number gives 0. Overflow gives +-infinity,
// underflow +-0. Hexadecimal forms are not read.
double JsonTextToDouble(std::string_view text);

// Reads the decimal integer at the start of text like strtoll: leading white space
// and a sign are allowed, no number gives 0, values beyond the range of long long
// are clamped to it.
long long JsonTextToInteger(std::string_view text);

// The shortest text that reads back as exactly value; "null" for infinities and
// NaN, which JSON cannot hold.
std::string JsonFormatNumber(double value);
std::string JsonFormatInteger(long long value);
// value with exactly decimals digits after the point (0 to 100), like "%.*f" in the
// "C" locale; "null" for infinities and NaN.
std::string JsonFormatFixed(double value, int decimals);
