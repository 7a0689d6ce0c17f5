#include "engine/zarn_array.h"
#include "engine/internal/base64_alphabet.h"
#include "engine/zarn_string_std.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace
{

std::string Text(String const& s)
{
    return std::string(s.c(), static_cast<size_t>(s.Len()));
}

TEST(Base64, Alphabet)
{
    EXPECT_STREQ(gBase64Chars.c(),
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(Base64, Encodes)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"abc", "YWJj"},
        {"ab", "YWI="},
        {"a", "YQ=="},
        {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"},
        {"\xFF\xFE\xFD", "//79"},
        {"\xFB\xEF", "++8="},
    };
    for (const Case& c : cases)
    {
        String s(c.in);
        EXPECT_EQ(Text(s.GetBase64Encode()), c.out) << c.in;
        EXPECT_EQ(Text(s), c.in);  // GetBase64Encode leaves the String alone
        s.Base64Encode();
        EXPECT_EQ(Text(s), c.out);
    }
    EXPECT_EQ(String("").GetBase64Encode().Len(), 0);
    EXPECT_EQ(String().GetBase64Encode().Len(), 0);
}

TEST(Base64, EncodingStopsAtTheFirstZeroByte)
{
    String s = String("ab") + '\0';
    s += "cd";
    ASSERT_EQ(s.Len(), 5);
    EXPECT_EQ(Text(s.GetBase64Encode()), "YWI=");
}

TEST(Base64, Decodes)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"YWJj", "abc"},
        {"YWI", "ab"},
        {"YWI=", "ab"},
        {"YQ", "a"},
        {"YQ==", "a"},
        {"YWJj YWJj", "abc"},   // a blank ends the input
        {"YWJj\nYWJj", "abc"},  // so does a line break
        {"YWJj=YWJj", "abc"},   // and the first "="
        {"YWJ\xC3\xA9", "ab"},  // and any byte of 128 or above
        {"YWJjY", "abc"},       // a single leftover character gives nothing
        {"AGE=", "a"},          // the leading zero byte is dropped
        {"AAAA", ""},
        {"//79", "\xFF\xFE\xFD"},
        {"TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu", "Many hands make light work."},
        {"-_", ""},  // the URL-safe alphabet is not read
        {"", ""},
    };
    for (const Case& c : cases)
    {
        String s(c.in);
        EXPECT_EQ(Text(s.GetBase64Decode()), c.out) << c.in;
        s.Base64Decode();
        EXPECT_EQ(Text(s), c.out) << c.in;
    }
}

TEST(Base64, RoundTripsEveryNonZeroText)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 2000; ++i)
    {
        std::string text(static_cast<size_t>(length(rng)), 'x');
        for (char& c : text) c = static_cast<char>(byte(rng));
        String encoded = FromStdString(text).GetBase64Encode();
        EXPECT_EQ(encoded.Len() % 4, 0);
        EXPECT_EQ(Text(encoded.GetBase64Decode()), text);
    }
}

TEST(URLValues, FindsNamedValues)
{
    struct Case
    {
        const char* url;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"p?x=1&id=42", "ID", "42"},
        {"x=1&id=42", "id", "42"},  // no "?": the whole text is the query
        {"p?x=1&id=42", "y", ""},
        {"p?x", "x", ""},
        {"p?x=1&x=2", "x", "1"},    // the first match wins
        {"p?a=1&&b=2", "b", ""},    // reading stops at the first empty piece
        {"p?a=b=c", "a", "b=c"},    // the name ends at the first "="
        {"p?a=%20+", "a", "%20+"},  // no decoding
        {"p?", "p", ""},            // nothing after "?": the whole text is the query
        {"p?=v", "", "v"},
        {"p?run=5&x=1", "ru", ""},    // names match whole
        {"p?q=1?r=2", "q", "1?r=2"},  // only the first "?" starts the query
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Text(String(c.url).ParseURLValue(c.name)), c.value) << c.url << " " << c.name;
    }
    EXPECT_EQ(String("p?x=1").ParseURLValue(nullptr).Len(), 0);
    EXPECT_EQ(String().ParseURLValue("x").Len(), 0);
}

TEST(URLValues, ListsRawPairs)
{
    Array<String> out;
    out.Add(String("old"));
    String("p?a=1&b=%20").ParseAllURLValues(out);
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(Text(out[0]), "a=1");
    EXPECT_EQ(Text(out[1]), "b=%20");

    String("a=1&&b=2").ParseAllURLValues(out);
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(Text(out[0]), "a=1");

    String("").ParseAllURLValues(out);
    EXPECT_EQ(out.Size(), 0);
}

}  // namespace
