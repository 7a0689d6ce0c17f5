// Hostile and random input for the JSON reader, JsonQuote and the number readers.
// Run under AddressSanitizer too, where any read past the end of a text fails.

#include "engine/zarn_json.h"
#include "tests/support/strict_utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace
{

// Checks the shape of a parsed tree; returns its nesting depth.
int CheckTree(const Json& v)
{
    // Rests on kNull being the lowest type value and kObject the highest.
    EXPECT_GE(v.type, Json::kNull);
    EXPECT_LE(v.type, Json::kObject);
    if (v.type == Json::kObject)
    {
        EXPECT_EQ(v.Keys().size(), v.Items().size());
    }
    if (v.type == Json::kArray)
    {
        EXPECT_TRUE(v.Keys().empty());
    }
    if (v.type != Json::kArray && v.type != Json::kObject)
    {
        EXPECT_TRUE(v.Items().empty());
    }
    // A leaf or an empty container has depth 0, and each level around it adds one: [[]] gives 1.
    int depth = 0;
    for (const Json& item : v.Items()) depth = std::max(depth, CheckTree(item) + 1);
    return depth;
}

// The length drawn is a target. Pieces are added while the text is shorter, so the last one, six
// characters at most, can carry it up to five past maxLength.
std::string RandomJsonish(std::mt19937& rng, size_t maxLength)
{
    static const char kPieces[][8] = {
        "{",       "}",    "[",      "]",    ",",      ":",    "\"", "\\",      "\\u", "\\ud83d",
        "\\ude00", "1",    "-2.5e3", "true", "false",  "null", " ",  "\n",      "a",   "\xC3",
        "\xA9",    "\xFF", "\\n",    "\\\"", "\"k\":", "0",    "\t", "\\uD800", "e",   "\x01",
    };
    const size_t pieces = sizeof kPieces / sizeof kPieces[0];
    std::string s;
    std::uniform_int_distribution<size_t> pick(0, pieces - 1);
    std::uniform_int_distribution<size_t> len(0, maxLength);
    const size_t n = len(rng);
    while (s.size() < n) s += kPieces[pick(rng)];
    return s;
}

// Raw strings, so the backslashes reach the reader as escapes. The closing brace is the last
// character, which the prefix test depends on.
const char kDocument[] =
    R"({"levels":[{"id":12,"name":"Goo \u00e9 Pit","tags":["hard","goo"],)"
    R"("wins":[{"player":"ann","ticks":3049,"deaths":0}],"settings":{"music":0.5,)"
    R"("flags":[true,false,null],"emoji":"\ud83d\ude00"}}],"more":[[[]],{},""]})";

TEST(JsonRobust, RandomTextsNeverBreakTheReader)
{
    std::mt19937 rng(1234);
    // Counts the accepted texts; if none were, the checks on the tree would pass without having
    // run.
    int parsed = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const std::string text = RandomJsonish(rng, 80);
        Json v;
        if (ParseJson(text, v))
        {
            ++parsed;
            EXPECT_LE(CheckTree(v), kJsonMaxDepth + 1);
        }
    }
    EXPECT_GT(parsed, 0);
}

TEST(JsonRobust, RandomBytesNeverBreakTheReader)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 5000; ++i)
    {
        std::string text(static_cast<size_t>(byte(rng)), '\0');
        for (char& c : text) c = static_cast<char>(byte(rng));
        Json v;
        ParseJson(text, v);
        const char* p = text.c_str();
        ParseValue(p, v, 0);
        // The cursor may rest on the terminating zero but not behind it, even when the random
        // bytes contain a zero earlier on.
        EXPECT_LE(p, text.c_str() + text.size());
    }
}

TEST(JsonRobust, EveryPrefixAndMutationOfADocument)
{
    const std::string doc = kDocument;
    Json v;
    ASSERT_TRUE(ParseJson(doc, v));
    // The two escaped surrogate halves must join into one character of four bytes.
    EXPECT_EQ(v["levels"][0]["settings"]["emoji"].Text(), "\xF0\x9F\x98\x80");
    // Stops before the full length: each proper prefix lacks at least the closing brace and has to
    // be refused.
    for (size_t n = 0; n < doc.size(); ++n)
    {
        // Each prefix is a separate allocation, so a read past its end is caught.
        const std::string prefix = doc.substr(0, n);
        Json p;
        EXPECT_FALSE(ParseJson(prefix, p)) << prefix;
    }
    const char replacements[] = {'\0', '"', '\\', '{', '[', ']', '}', ',', ':', 'u', ' '};
    for (size_t i = 0; i < doc.size(); ++i)
    {
        for (char r : replacements)
        {
            std::string m = doc;
            m[i] = r;
            Json mv;
            // A mutation may leave the document valid, so either answer is accepted and the shape
            // is checked just for those that parse.
            if (ParseJson(m, mv)) CheckTree(mv);
        }
    }
}

TEST(JsonRobust, DeepAndWideNesting)
{
    Json v;
    std::string deep;
    // Alternates arrays and objects, so both kinds of nesting meet the depth limit; the reader
    // must refuse instead of using up the stack.
    for (int i = 0; i < 200000; ++i) deep += (i % 2) ? "{\"k\":" : "[";
    EXPECT_FALSE(ParseJson(deep, v));

    std::string wide = "[";
    for (int i = 0; i < 100000; ++i) wide += "[1,\"x\",{\"a\":null}],";
    // The last item needs no comma after it and brings the count to 100001.
    wide += "0]";
    ASSERT_TRUE(ParseJson(wide, v));
    EXPECT_EQ(v.Items().size(), 100001u);
}

TEST(JsonRobust, QuoteAlwaysGivesValidUtf8ThatReadsBack)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 64);
    for (int i = 0; i < 20000; ++i)
    {
        std::string text(static_cast<size_t>(length(rng)), '\0');
        // Mostly high bytes, so that valid and broken sequences both occur.
        for (char& c : text)
            c = static_cast<char>(byte(rng) < 64 ? byte(rng) % 128 : 0x80 + byte(rng) % 128);
        const std::string quoted = JsonQuote(text);
        ASSERT_TRUE(IsStrictUtf8(quoted));
        // Control characters have to come out escaped. The cast matters because bytes from 0x80 up
        // are negative where char is signed.
        for (char c : quoted) ASSERT_GE(static_cast<unsigned char>(c), 32u);
        Json v;
        ASSERT_TRUE(ParseJson(quoted, v));
        ASSERT_EQ(v.type, Json::kString);
        ASSERT_TRUE(IsStrictUtf8(std::string(v.Text())));
        // Broken sequences cannot come back unchanged from valid output, so equality is asked of
        // valid input alone.
        if (IsStrictUtf8(text))
        {
            ASSERT_EQ(v.Text(), text);
        }
    }
}

TEST(JsonRobust, NumberReadersAgreeWithTheCLibraryInTheCLocale)
{
    std::mt19937 rng(5);
    const char alphabet[] = "0123456789.eE+- ";
    // sizeof counts the terminating zero as well, so the last usable index is two less: 17 - 2 =
    // 15 for the 16 characters.
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::uniform_int_distribution<int> length(0, 24);
    for (int i = 0; i < 50000; ++i)
    {
        std::string s(static_cast<size_t>(length(rng)), '0');
        for (char& c : s) c = alphabet[pick(rng)];
        const double expected = std::strtod(s.c_str(), nullptr);
        const double got = JsonTextToDouble(s);
        // Equality also covers overflow to infinity; the second half lets two NaN results agree,
        // since NaN is unequal to itself.
        ASSERT_TRUE(got == expected || (got != got && expected != expected)) << "'" << s << "'";
        // The integer reader stops at the first character that is no digit, so 1e3 is 1 here and
        // 1000 above. Up to 24 digits can exceed 64 bits, where strtoll gives the nearest limit.
        ASSERT_EQ(JsonTextToInteger(s), std::strtoll(s.c_str(), nullptr, 10)) << "'" << s << "'";
    }
}

}  // namespace
