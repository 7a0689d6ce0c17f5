#pragma once
// A compact JSON reader and writer over std::string.
//
// ParseJson turns a text into a tree of Json values (see Json for who owns what); lookups on a
// missing member return the shared null value gNoJson, so chained lookups never fail. JsonQuote is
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
#include <span>
#include <string>
#include <string_view>

// The blocks that hold a parsed tree (defined in zarn_json.cpp).
struct JsonStorage;

// One value of a parsed tree. A value that ParseJson or ParseValue filled (or a copy of one)
// owns its whole tree: one copy of the text it was read from, in which strings are decoded in
// place, and a few blocks holding every member. Members live in those blocks and own nothing;
// the views that Text, Items and Keys return stay valid as long as the top value does.
// Copying a value copies its tree; moving it moves the blocks.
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

    // Null: empty. Boolean: "true" or "false". Number: the token as it stood in the source.
    // String: the decoded bytes. Array and object: empty.
    std::string_view Text() const
    {
        return IsContainer() ? std::string_view()
                             : std::string_view(static_cast<const char*>(data_), size_);
    }
    // The members of an array or object, in document order.
    std::span<const Json> Items() const
    {
        return IsContainer() ? std::span<const Json>(static_cast<const Json*>(data_), size_)
                             : std::span<const Json>();
    }
    // For an object, the key of each member at the same index as the member in Items; empty
    // for arrays.
    std::span<const std::string_view> Keys() const
    {
        if (type != kObject) return {};
        return {reinterpret_cast<const std::string_view*>(static_cast<const Json*>(data_) + size_),
                size_};
    }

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

    Json() = default;
    Json(const Json& other);
    Json(Json&& other) noexcept;
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept;
    ~Json();

private:
    friend struct JsonBuilder;

    Json(int32_t t, uint32_t size, const void* data) : type(t), size_(size), data_(data) {}
    bool IsContainer() const { return type == kArray || type == kObject; }
    void Release();

    // Text length, or the number of members of an array or object.
    uint32_t size_ = 0;
    // The text's bytes, or the members followed (for an object) by their keys.
    const void* data_ = nullptr;
    // The blocks of a top value's tree; null for members and for values that hold nothing.
    JsonStorage* storage_ = nullptr;
};

// The shared, never-modified null value returned for missing members.
extern const Json gNoJson;

// Values nested deeper than this (the top value is at depth 0) are refused.
constexpr int kJsonMaxDepth = 32;

// Parses the whole text (up to its end or its first zero byte) as one value
// followed only by blanks, tabs, carriage returns and line feeds. On failure the
// value is null. Texts of 4 GiB or more are refused (lengths and member counts are
// held in 32 bits).
bool ParseJson(const std::string& text, Json& value);

// Parses one value at a zero-terminated cursor and leaves the cursor after it.
// The top value has depth 0 (a negative depth counts as 0); members are read at
// their container's depth plus one. A null cursor fails and leaves value as it was;
// any other failure leaves it null.
bool ParseValue(const char*& cursor, Json& value, int depth);

// Parses one string literal starting at a double quote into out (UTF-8) and leaves
// the cursor after the closing quote. A \u escape needs four hexadecimal digits;
// a surrogate pair becomes one code point and a lone surrogate becomes U+FFFD.
bool ParseString(const char*& cursor, std::string& out);

// The text (its full length, zero bytes included) as a JSON string literal that is
// also a valid JavaScript string literal: quotes and backslashes are escaped,
// bytes 0-31 and U+2028/U+2029 become \u escapes, and bytes that are not valid
// UTF-8 are replaced by U+FFFD (one per maximal invalid subsequence).
std::string JsonQuote(std::string_view text);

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
