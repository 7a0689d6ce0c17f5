// String percent-encoding and the cloud-key escape.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/zarn_string.h"

namespace
{
// Copies by length, which matters for the decoding tests, where results may contain zero bytes.
std::string Bytes(String const& s)
{
    return std::string(s.c(), static_cast<size_t>(s.Len()));
}
}  // namespace

TEST(StringURLEncode, EscapesTheMarkedBytes)
{
    struct Case
    {
        char const* text;
        char const* expected;
    };
    // Escapes use lower-case hex digits. Letters, digits and the marks in the fifth row pass
    // unchanged, but "~" is escaped.
    Case const cases[] = {
        {"a b&c", "a%20b%26c"},
        {"A-Z_0.9~", "A-Z_0.9%7e"},
        {"\"#$%&+,/", "%22%23%24%25%26%2b%2c%2f"},
        {":;<=>?@", "%3a%3b%3c%3d%3e%3f%40"},
        {"[\\]^`{|}~", "%5b%5c%5d%5e%60%7b%7c%7d%7e"},
        {"!'()*-._", "!'()*-._"},
        {"\t\x7F\x80\xC3\xA9\xFF", "\t\x7F\x80\xC3\xA9\xFF"},  // control and high bytes pass
    };
    for (Case const& c : cases)
    {
        String s(c.text);
        EXPECT_EQ(Bytes(s.GetURLEncode()), c.expected) << c.text;
        EXPECT_EQ(Bytes(s), c.text);  // GetURLEncode leaves the String alone
        s.URLEncode();
        EXPECT_EQ(Bytes(s), c.expected) << c.text;
    }
}

TEST(StringURLEncode, EveryByteEitherPassesOrBecomesItsHexCode)
{
    // Starts at 1 because a zero byte would end the C string.
    for (int b = 1; b < 256; ++b)
    {
        char text[2] = {static_cast<char>(b), 0};
        std::string encoded = Bytes(String(text).GetURLEncode());
        // Spells out the escaped set by byte ranges, so a byte added to or dropped from the
        // encoder's set fails here even if the table above misses it.
        bool escaped = b == 0x20 || (b >= 0x22 && b <= 0x26) || b == 0x2B || b == 0x2C ||
                       b == 0x2F || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x5E) ||
                       b == 0x60 || (b >= 0x7B && b <= 0x7E);
        if (escaped)
        {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%.2x", b);
            EXPECT_EQ(encoded, hex) << b;
            EXPECT_EQ(Bytes(String(hex).GetURLDecode()), text) << b;
        }
        else
        {
            EXPECT_EQ(encoded, text) << b;
        }
    }
}

TEST(StringURLEncode, UnsetAndEmptyTexts)
{
    // The form that returns a copy gives an unset String when there is nothing to encode, while
    // the in-place form turns even an unset String into a set, empty one.
    EXPECT_TRUE(String().GetURLEncode().IsUnset());
    EXPECT_TRUE(String("").GetURLEncode().IsUnset());
    String unset;
    unset.URLEncode();
    EXPECT_FALSE(unset.IsUnset());
    EXPECT_EQ(unset.Len(), 0);
}

TEST(StringURLDecode, DecodesPercentEscapes)
{
    struct Case
    {
        char const* text;
        char const* expected;
    };
    // Hex digits are accepted in either case, and "+" stays a plus instead of becoming a blank.
    Case const cases[] = {
        {"a%20b%2Fc", "a b/c"}, {"a%20b%2fc", "a b/c"},
        {"a+b", "a+b"},         {"100%", "100"},  // a trailing "%" reads nothing
        {"%zz1", "1"},                            // nothing read, and the three bytes are passed
        {"%4", "\x04"},                           // one digit before the end
        {"x%4g", "x\x04"},                        // reading stops at the first non-digit
        {"% 9z", "\x09z"},                        // a leading blank is accepted
        {"%-1", "\xFF"},                          // and a sign: the low byte of -1
        {"%00ab", "ab"},                          // a zero byte is not appended
        {"%C3%A9", "\xC3\xA9"},
    };
    for (Case const& c : cases)
    {
        String s(c.text);
        EXPECT_EQ(Bytes(s.GetURLDecode()), c.expected) << c.text;
        s.URLDecode();
        EXPECT_EQ(Bytes(s), c.expected) << c.text;
    }
}

TEST(StringURLDecode, NothingToDecodeGivesAnUnsetResult)
{
    EXPECT_TRUE(String().GetURLDecode().IsUnset());
    EXPECT_TRUE(String("").GetURLDecode().IsUnset());
    // The text is not empty, but its three bytes are consumed without output, so the result is
    // unset just as for an empty input.
    EXPECT_TRUE(String("%zz").GetURLDecode().IsUnset());
    String s("%");
    s.URLDecode();
    EXPECT_FALSE(s.IsUnset());
    EXPECT_EQ(s.Len(), 0);
}

TEST(StringCloudKey, EncodesAndDecodesFileNames)
{
    struct Case
    {
        char const* text;
        char esc;
        char const* encoded;
    };
    // Each forbidden byte becomes the escape character and its code as three decimal digits: "/"
    // is 47, so it turns into _047. The escape character itself is encoded too, as in _095, or
    // decoding would be ambiguous. That is why "~" changes only in the row that uses it as the
    // escape.
    Case const cases[] = {
        {"saves/level 1.dat", '_', "saves_047level_0321_046dat"},
        {"a_b", '_', "a_095b"},
        {"plain", '_', "plain"},
        {"~x", '~', "~126x"},
        {" /\\:*\"[];|=,.$&+?@<>#%{}^`", '!',
         "!032!047!092!058!042!034!091!093!059!124!061!044!046!036!038!043!063!064!060!062!035"
         "!037!123!125!094!096"},
        {"\xC3\xA9-~", '_', "\xC3\xA9-~"},
    };
    for (Case const& c : cases)
    {
        String s(c.text);
        s.CloudKeyEncode(c.esc);
        EXPECT_EQ(Bytes(s), c.encoded) << c.text;
        s.CloudKeyUnencode(c.esc);
        EXPECT_EQ(Bytes(s), c.text) << c.text;
    }
}

TEST(StringCloudKey, UnencodeTakesUpToThreeBytesAfterEachEscape)
{
    struct Case
    {
        char const* text;
        // A std::string, unlike the char pointers in the other tables, because some expected
        // results contain a zero byte that would cut a C string short.
        std::string decoded;
    };
    Case const cases[] = {
        {"_065_066", "AB"},
        {"_0651", "A1"},                   // only three digits belong to the escape
        {"_95_", std::string("_", 1)},     // a decoded byte is never an escape again
        {"ab_", std::string("ab\0", 3)},   // an escape at the end decodes to a zero byte
        {"_zzz!", std::string("\0!", 2)},  // non-digits decode to a zero byte
        {"x_6", "x\x06"},                  // fewer digits at the end of the text
        {"_321", "A"},                     // 321 keeps its low byte, 65
    };
    for (Case const& c : cases)
    {
        String s(c.text);
        s.CloudKeyUnencode('_');
        EXPECT_EQ(Bytes(s), c.decoded) << c.text;
    }
}

TEST(StringCloudKey, EditsTakeAPrivateCopyOfASharedText)
{
    String a("a b");
    // The copy shares its text with the original, so an edit in place without detaching first
    // would change both.
    String b(a);
    b.CloudKeyEncode('_');
    EXPECT_EQ(Bytes(a), "a b");
    EXPECT_EQ(Bytes(b), "a_032b");
    String c(b);
    c.CloudKeyUnencode('_');
    EXPECT_EQ(Bytes(b), "a_032b");
    EXPECT_EQ(Bytes(c), "a b");
    // Here decoding turns the final escape into a zero byte. The original must stay intact, and a
    // share count of 1 shows that e now owns its text alone.
    String d("ab_");
    String e(d);
    e.CloudKeyUnencode('_');
    EXPECT_EQ(Bytes(d), "ab_");
    EXPECT_EQ(e.Shares(), 1);

    String unset;
    // Both calls leave an unset String unset, unlike URLEncode, which makes it an empty one.
    unset.CloudKeyEncode('_');
    unset.CloudKeyUnencode('_');
    EXPECT_TRUE(unset.IsUnset());
}

TEST(StringCloudKey, HighEscapeBytesRoundTrip)
{
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xF0 escape.
    String s(
        "a\xF0"
        "b c");
    s.CloudKeyEncode('\xF0');
    // The byte is written as its unsigned value, 240. Taken as a signed char it would be -16 and
    // break the three-digit form.
    EXPECT_EQ(Bytes(s),
              "a\xF0"
              "240b\xF0"
              "032c");
    s.CloudKeyUnencode('\xF0');
    EXPECT_EQ(Bytes(s),
              "a\xF0"
              "b c");
}

TEST(StringEncodings, RandomTextsRoundTrip)
{
    // The fixed seed produces the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round)
    {
        std::string bytes;
        int length = 1 + static_cast<int>(rng() % 20);
        // Bytes range from 1 to 255; a zero would end the text early when the String is built from
        // c_str().
        for (int i = 0; i < length; ++i) bytes += static_cast<char>(1 + rng() % 255);
        String text(bytes.c_str());
        EXPECT_EQ(Bytes(text.GetURLEncode().GetURLDecode()), bytes);

        // The escape may be any nonzero byte, even a digit. That still decodes, because each
        // encoded escape is followed by exactly three digits, which are consumed with it: with '0'
        // as the escape, "0" becomes 0048 and reads back as 48.
        char esc = static_cast<char>(1 + rng() % 255);
        String key(text);
        key.CloudKeyEncode(esc);
        for (int i = 0; i < key.Len(); ++i)
        {
            auto b = static_cast<unsigned char>(key.c()[i]);
            bool forbidden =
                std::string(" /\\:*\"[];|=,.$&+?@<>#%{}^`").find(static_cast<char>(b)) !=
                std::string::npos;
            // The escape byte is exempt, since it may itself be one of the forbidden characters
            // and then has to appear in the key.
            EXPECT_FALSE(forbidden && b != static_cast<unsigned char>(esc)) << bytes;
        }
        key.CloudKeyUnencode(esc);
        EXPECT_EQ(Bytes(key), bytes) << "escape " << static_cast<int>(esc);
        // The key started as a copy of text, so this shows that neither edit reached the original.
        EXPECT_EQ(Bytes(text), bytes);
    }
}
