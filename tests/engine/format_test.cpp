// The engine formatter: exact outputs of the format language and of the ready-made renderings.
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/zarn_string.h"

namespace
{
// Copies by Len() instead of stopping at the first zero byte, so a zero written by "%c" takes part
// in the comparison. NeverReadsPastTheArguments relies on that when it expects a text of one zero
// byte.
std::string FormatText(String const& s)
{
    return std::string(s.c(), static_cast<size_t>(s.Len()));
}

// A row supplies exactly one int, so a format with several specifiers shows what the later ones
// read once the argument is used up.
struct IntCase
{
    char const* format;
    int value;
    char const* expected;
};

TEST(FormatTest, Integers)
{
    // Sign and prefix count towards the width. "%#06x" of 26 has "0x" and "1a", four characters,
    // so two zeros go between them: "0x001a". Hexadecimal and binary are signed unless "u" or "^"
    // asks for the 32-bit unsigned value, hence "-1" against "ffffffff". The lowest int is written
    // as a subtraction because 2147483648 does not fit an int literal.
    IntCase const cases[] = {
        {"%d", 0, "0"},
        {"%d", -2147483647 - 1, "-2147483648"},
        {"%i|%D|%I", 7, "7|0|0"},  // one argument: the others find none and print 0
        {"%-3d", 5, "5  "},
        {"%3d", 5, "  5"},
        {"%03d", 5, "005"},
        {"%.3d", 5, "005"},
        {"%05d", -42, "-0042"},
        {"%5d", -42, "  -42"},
        {"%+d", 7, "+7"},
        {"% d", 7, " 7"},
        {"%+d", -7, "-7"},
        {"%-05d", 42, "42   "},    // left-justify turns zero fill off
        {"%6.3d", 5, "   005"},    // precision zeros inside the width
        {"%06.3d", -5, "-00005"},  // zero fill and precision zeros together
        {"%.0d", 0, "0"},
        {"%ud", -1, "4294967295"},
        {"%^d", -1, "4294967295"},
        {"%x", 255, "ff"},
        {"%X", 255, "FF"},
        {"%x", -1, "-1"},
        {"%ux", -1, "ffffffff"},
        {"%^X", -2, "FFFFFFFE"},
        {"%#x", 255, "0xff"},
        {"%#X", 255, "0xFF"},
        {"%#x", 0, "0x0"},
        {"%#o", 8, "010"},
        {"%o", 8, "10"},
        {"%b", 5, "101"},
        {"%B", -5, "-101"},
        {"%ub", -1, "11111111111111111111111111111111"},
        {"%2X", 5, " 5"},
        {"%#06x", 26, "0x001a"},
        {"%,d", 1234567, "1,234,567"},
        {"%,d", -1234567, "-1,234,567"},
        {"%,d", 123, "123"},
        {"%,d", 1234, "1,234"},
        {"%0,8d", 1234567, "01234567"},
        {"%,12d", 1234567, "   1,234,567"},
        {"%-,12d|", 1234567, "1,234,567   |"},
        {"%,.8d", 1234567, "01234567"},  // fewer digits than the precision: no grouping
        {"%p", -1, "FFFFFFFF"},
        {"%P", 255, "FF"},
        {"%c", 65, "A"},
        {"%5c", 65, "A"},
        {"%.-2d", 12, "12"},  // "-" after "." means nothing to an integer
        {"%.-2x", 255, "ff"},
        {"%260d", 5, "   5"},  // width modulo 256
    };
    // The format and value are streamed because a failing row would otherwise report only the line
    // of this loop. EXPECT lets the remaining rows run after a failure.
    for (IntCase const& c : cases)
        EXPECT_EQ(FormatText(Sprintf(c.format, c.value)), c.expected)
            << c.format << " of " << c.value;
}

struct DoubleCase
{
    char const* format;
    double value;
    char const* expected;
};

TEST(FormatTest, Doubles)
{
    // Decimals that all round to zero are dropped together with the point: 3.001 at two decimals
    // gives "3", while 3.05 stays "3.05". A "-" after the "." keeps them, so "%.-2f" of 3.0 gives
    // "3.00" and "%.-0f" leaves the bare point. Rounding may carry into the whole part, as 9.999
    // becomes "10". A small negative keeps its sign as "-0", but negative zero prints "0".
    DoubleCase const cases[] = {
        {"%5.2f", 3.14159, "3.14"},
        {"%f", 1.5, "1.500000"},
        {"%f", 2.0, "2"},
        {"%g", 0.5, "0.500000"},
        {"%e", 0.5, "0.500000"},
        {"%E|%G|%F", 0.25, "0.250000|0|0"},
        {"%.2f", 3.0, "3"},
        {"%.2f", 3.001, "3"},
        {"%.2f", 3.5, "3.50"},
        {"%.2f", 3.05, "3.05"},
        {"%.2f", 2.675, "2.67"},  // the fraction lies just below .675
        {"%.2f", 0.125, "0.13"},  // half up on the extra digit
        {"%.2f", 9.999, "10"},
        {"%.2f", -0.001, "-0"},
        {"%.2f", -0.0, "0"},
        {"%.2f", -1.25, "-1.25"},
        {"%.-2f", 3.0, "3.00"},
        {"%.-0f", 3.0, "3."},
        {"%.0f", 2.5, "3"},
        {"%.0f", 2.4, "2"},
        {"%.f", 7.7, "8"},
        {"%+08.3f", 1.0, "1"},  // width and flags do nothing for doubles
        {"%-,#10.1f", 1234.56, "1234.6"},
        {"%.1f", 0.05, "0.1"},
        {"%.8f", 0.12345678, "0.12345678"},
        {"%.8f", 1e-9, "0"},
        {"%f", 4294967296.5, "4294967296.500000"},
        {"%.1f", -12345678901.25, "-12345678901.3"},
        {"%.0f", 1e20, "100000000000000000000"},
        {"%.0f", 1e300,
         "10000000000000000525047602552044202487044685811081591549158541155118024579889081957863713"
         "75080447864043704443832883878176942523235360430575644792184786706982848387200926575803737"
         "83023379478809005936895323497079994508111903896764088007465274278014249457925878882005684"
         "2838115669472196386865459400540160"},
        {"%.20f", 0.5, "0.50000000000000000000"},
        {"%.1f", 1.0 / 0.0, "inf"},
        {"%f", -1.0 / 0.0, "-inf"},
        {"%f", std::nan(""), "nan"},
    };
    for (DoubleCase const& c : cases)
        EXPECT_EQ(FormatText(Sprintf(c.format, c.value)), c.expected)
            << c.format << " of " << c.value;
}

TEST(FormatTest, TextsAndCharacters)
{
    EXPECT_EQ(FormatText(Sprintf("%s", "abc")), "abc");
    // The cast makes this a null of type char const*, while the next check passes a plain nullptr.
    // Both kinds of argument must print as empty text.
    EXPECT_EQ(FormatText(Sprintf("%s", static_cast<char const*>(nullptr))), "");
    EXPECT_EQ(FormatText(Sprintf("%s", nullptr)), "");
    // An empty text is not padded to the width, unlike the two-character text in the next check.
    EXPECT_EQ(FormatText(Sprintf("[%5s]", "")), "[]");
    EXPECT_EQ(FormatText(Sprintf("[%5s]", "ab")), "[   ab]");
    EXPECT_EQ(FormatText(Sprintf("[%-5s]", "ab")), "[ab   ]");
    EXPECT_EQ(FormatText(Sprintf("[%05.1s]", "ab")), "[   ab]");  // precision and "0" ignored
    // The width is a minimum: a longer text is printed whole.
    EXPECT_EQ(FormatText(Sprintf("[%1s]", "abc")), "[abc]");
    EXPECT_EQ(FormatText(Sprintf("%S and %s", String("one"), String())), "one and ");

    EXPECT_EQ(FormatText(Sprintf("%%")), "%");
    EXPECT_EQ(FormatText(Sprintf("100%% sure")), "100% sure");

    // "%c" writes its byte even when it is zero; the length counts it.
    String withZero = Sprintf("a%cb", 0);
    EXPECT_EQ(withZero.Len(), 3);
    // Compares four bytes, so the terminator after the three counted ones is checked too.
    EXPECT_EQ(std::memcmp(withZero.c(), "a\0b", 4), 0);
}

TEST(FormatTest, LongConversions)
{
    EXPECT_EQ(FormatText(Sprintf("%lld", 12ll)), "12");
    // "%lld" and "%lli" are signed, the whole 64-bit range; "%llu" unsigned.
    EXPECT_EQ(FormatText(Sprintf("%lld", -1ll)), "-1");
    EXPECT_EQ(FormatText(Sprintf("%lli|", -5000000000ll)), "-5000000000|");
    // The cast fixes the argument type, since int64_t is plain long on some platforms and long
    // long on others.
    EXPECT_EQ(FormatText(Sprintf("%lld", static_cast<long long>(INT64_MIN))),
              "-9223372036854775808");
    EXPECT_EQ(FormatText(Sprintf("%lld", static_cast<long long>(INT64_MAX))),
              "9223372036854775807");
    // The bits of -1 read as unsigned give 2^64 - 1.
    EXPECT_EQ(FormatText(Sprintf("%llu", -1ll)), "18446744073709551615");
    EXPECT_EQ(FormatText(Sprintf("%llu|", 18446744073709551615ull)), "18446744073709551615|");
    EXPECT_EQ(FormatText(Sprintf("%-20Llx|", 5ll)), "5|");  // flags do nothing for "ll"
    // A single "l" goes through the integer rendering, so the width works here: 123 in eight
    // columns gets five spaces. The price is the 32-bit range, where 4294967298, which is 2^32 +
    // 2, prints as "2".
    EXPECT_EQ(FormatText(Sprintf("%ld", -5l)), "-5");
    EXPECT_EQ(FormatText(Sprintf("%8ld|", 123l)), "     123|");
    // "%l" renders with the word as built; the character after it is swallowed.
    EXPECT_EQ(FormatText(Sprintf("%lx", 255l)), "255");
    // The integer rendering converts modulo 2^32, also for 64-bit values.
    EXPECT_EQ(FormatText(Sprintf("%ld", 4294967298l)), "2");
    // The format ends right after the "l", so there is no character to swallow, yet the argument
    // is still printed.
    EXPECT_EQ(FormatText(Sprintf("%l", 9l)), "9");
    EXPECT_EQ(FormatText(Sprintf("%ll", 9ll)), "9");
}

// Covers how a specifier ends: by a conversion, by an unknown character or by the end of the
// format. In the last check 99.95 at one decimal rounds to 100.0, loses its zero decimal and
// prints as "100" before the literal percent sign.
TEST(FormatTest, Specifiers)
{
    // An unknown conversion ends the specifier without output and is copied as text.
    EXPECT_EQ(FormatText(Sprintf("%y")), "y");
    EXPECT_EQ(FormatText(Sprintf("%5y")), "y");
    // The "h" is already the unknown character, so the specifier ends before it and both letters
    // come out as text.
    EXPECT_EQ(FormatText(Sprintf("%hd", 3)), "hd");
    // A format that stops inside a specifier keeps the text before it and adds nothing.
    EXPECT_EQ(FormatText(Sprintf("abc%")), "abc");
    EXPECT_EQ(FormatText(Sprintf("abc%5")), "abc");
    EXPECT_EQ(FormatText(Sprintf("abc%.")), "abc");
    EXPECT_EQ(FormatText(Sprintf("abc%.-")), "abc");
    EXPECT_EQ(FormatText(Sprintf("%l")), "0");
    // "*" takes the width or precision from the arguments.
    EXPECT_EQ(FormatText(Sprintf("[%*d]", 4, 7)), "[   7]");
    EXPECT_EQ(FormatText(Sprintf("[%.*d]", 3, 7)), "[007]");
    EXPECT_EQ(FormatText(Sprintf("[%.*f]", 1, 2.25)), "[2.3]");
    EXPECT_EQ(FormatText(Sprintf("[%*d]", 260, 7)), "[   7]");  // modulo 256
    // A later run of digits replaces an earlier one.
    EXPECT_EQ(FormatText(Sprintf("[%5-3d]", 7)), "[7  ]");
    // Arguments are consumed in order across specifiers and text.
    EXPECT_EQ(FormatText(Sprintf("%s=%d (%x) %.1f%%", "hp", 42, 42, 99.95)), "hp=42 (2a) 100%");
}

TEST(FormatTest, ArgumentKindsConvert)
{
    EXPECT_EQ(FormatText(Sprintf("%f", 3)), "3");
    // Conversion to an integer truncates towards zero, so 3.9 gives 3 and -3.9 gives -3.
    EXPECT_EQ(FormatText(Sprintf("%d", 3.9)), "3");
    EXPECT_EQ(FormatText(Sprintf("%d", -3.9)), "-3");
    // The value is taken modulo 2^32, which turns 4294967295 into -1.
    EXPECT_EQ(FormatText(Sprintf("%d", 4294967295u)), "-1");
    EXPECT_EQ(FormatText(Sprintf("%d", 'A')), "65");
    EXPECT_EQ(FormatText(Sprintf("%d", true)), "1");
    EXPECT_EQ(FormatText(Sprintf("%f", 0.5f)), "0.500000");
    // An integer is not taken for a text address: "%s" prints nothing for it.
    EXPECT_EQ(FormatText(Sprintf("%s", 5)), "");
}

// In the first check only "%d" finds an argument. The empty "%s" leaves two spaces in a row, and
// "*" also reads its width as 0 before the value itself reads 0.
TEST(FormatTest, NeverReadsPastTheArguments)
{
    // Specifiers with no argument left read 0 or a null text.
    EXPECT_EQ(FormatText(Sprintf("%d %s %f| %x %lld %*d", 1)), "1  0| 0 0 0");
    EXPECT_EQ(FormatText(Sprintf("%c", nullptr)), std::string(1, '\0'));
    // Surplus arguments are ignored.
    EXPECT_EQ(FormatText(Sprintf("%d %d", 1, 2, 3)), "1 2");
}

TEST(FormatTest, FormatAndSprintfMembers)
{
    String s("old");
    s.sprintf("%d-%d", 1, 2);
    EXPECT_EQ(FormatText(s), "1-2");
    // One share means that the new text is held by s alone.
    EXPECT_EQ(s.Shares(), 1);

    // A null format unsets the String, while the empty format below gives a set String of length
    // 0. Callers can tell the two apart.
    s.sprintf(nullptr, 3);
    EXPECT_TRUE(s.IsUnset());

    s.sprintf("");
    EXPECT_FALSE(s.IsUnset());
    EXPECT_EQ(s.Len(), 0);

    // A String may be formatted from its own text.
    String self("x");
    // Both arguments refer to the text being replaced, so the result must be complete before the
    // old text is given up.
    self.sprintf("%s%s", self, self);
    EXPECT_EQ(FormatText(self), "xx");

    // The list is built from a pointer and a count. Starting at args + 1 with a count of 1 hides
    // the 7, so "%d" finds nothing left and prints 0.
    String::FormatArg const args[] = {7, "seven"};
    String list;
    list.Format("%d is %s", String::FormatArgList(args, 2));
    EXPECT_EQ(FormatText(list), "7 is seven");
    EXPECT_EQ(FormatText(Sprintf("%s/%d", String::FormatArgList(args + 1, 1))), "seven/0");
}

TEST(FormatTest, LongOutputGrowsPastTheStackBuffer)
{
    std::string big(5000, 'q');
    String s = Sprintf("<%s|%300s>", big.c_str(), "z");
    ASSERT_EQ(s.Len(), 5000 + 2 + 44 + 1);  // width 300 is 44 modulo 256
    // Skips the leading "<". The padded "z" then takes 44 columns, 43 of them spaces.
    EXPECT_EQ(std::string(s.c() + 1, 5000), big);
    EXPECT_EQ(FormatText(s).substr(5001), "|" + std::string(43, ' ') + "z>");
}

TEST(FormatTest, ProcessSpecifier)
{
    // The three specifier calls share one list, so its read position carries over: the first takes
    // 255, the unknown one takes nothing, and the third therefore finds 3.5.
    String::FormatArg const args[] = {255, 3.5};
    String::FormatArgList list(args, 2);
    int count = 0;

    String hex = String::ProcessSpecifier("%#06xrest", count, list);
    // The count is the number of characters that belong to the specifier, here the five of
    // "%#06x". The text after them is left to the caller.
    EXPECT_EQ(FormatText(hex), "0x00ff");
    EXPECT_EQ(count, 5);

    String unknown = String::ProcessSpecifier("%5y", count, list);
    EXPECT_EQ(FormatText(unknown), "");
    // The "y" is not counted, which is why a caller copies it as ordinary text.
    EXPECT_EQ(count, 2);

    String longDouble = String::ProcessSpecifier("%ldx", count, list);
    EXPECT_EQ(FormatText(longDouble), "3");  // the double 3.5 read as a 64-bit integer
    EXPECT_EQ(count, 3);

    // Without a leading percent sign the result is empty, but the count is still 1.
    String notAt = String::ProcessSpecifier("abc", count, list);
    EXPECT_EQ(notAt.Len(), 0);
    EXPECT_EQ(count, 1);
}

struct WordCase
{
    int64_t value;
    uint32_t word;
    char const* expected;
};

TEST(FormatTest, ParseLongWords)
{
    // The base is shifted by 9 bits, the width by 15 and the precision by 23. 0x1402 is therefore
    // (10u << 9) | 0x2, base ten, and 0x52021 holds width 10 and base 16. The word 0 has base 0,
    // which falls back to ten.
    WordCase const cases[] = {
        {26, 0x52021, "0x0000001A"},  // zero-filled "0x" hexadecimal of ten characters
        {-1, 0x1402, "-1"},
        {-1, 0, "4294967295"},
        {35, (36u << 9) | 0x2, "Z"},
        {35, (37u << 9) | 0x2, "35"},  // bases outside 2..36 mean 10
        {INT64_MIN, 0x1402, "-0"},     // the low 32 bits of 2^63
        {-3000000000ll, 0x1402, "-3000000000"},
        {7, 0x1402 | (3u << 23), "007"},
        {1234567, 0x1402 | 0x100 | (12u << 15) | 0x10, "1,234,567   "},
    };
    for (WordCase const& c : cases)
    {
        String s;
        s.ParseLong(c.value, c.word);
        EXPECT_EQ(FormatText(s), c.expected) << c.value << " word " << std::hex << c.word;
    }
}

TEST(FormatTest, ParseDoubleAndParseChar)
{
    // One String serves all the calls, so each must replace the text of the one before. The null
    // text at the end has to clear "  ab" and gets no padding.
    String s;
    s.ParseDouble(1.0 / 3.0, 0x1402);
    EXPECT_EQ(FormatText(s), "0.333333");
    s.ParseDouble(1.0 / 3.0, 0x1402 | 0x80 | (2u << 23));
    EXPECT_EQ(FormatText(s), "0.33");
    s.ParseChar("ab", 0x1402 | (4u << 15));
    EXPECT_EQ(FormatText(s), "  ab");
    s.ParseChar(nullptr, 0x1402 | (4u << 15));
    EXPECT_EQ(FormatText(s), "");
}

TEST(FormatTest, NumberTexts)
{
    EXPECT_EQ(FormatText(IntToString(-1234567)), "-1234567");
    EXPECT_EQ(FormatText(IntToString(-1234567, true)), "-1,234,567");
    EXPECT_EQ(FormatText(IntToString(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(FormatText(FloatToString(0.1f)), "0.100000");
    // The two extra flags leave this text as it is: no grouping appears, and the six decimals
    // stay.
    EXPECT_EQ(FormatText(FloatToString(1234.5f, true, true)), "1234.500000");
    EXPECT_EQ(FormatText(FloatToString(2.0f)), "2");

    // operator+(int) and the formatter share one decimal conversion.
    for (int v : {0, 7, -7, 2147483647, -2147483647 - 1})
        EXPECT_EQ(FormatText(String("") + v), FormatText(IntToString(v)));
}

// The last two digits decide before the last one: 11 to 13 and 111 take "th", while 21 and 101
// take "st". A negative value is printed as unsigned, so -1 ends in 5 and takes "th".
TEST(FormatTest, Ordinals)
{
    struct
    {
        int value;
        char const* expected;
    } const cases[] = {{1, "1st"},     {2, "2nd"},   {3, "3rd"},          {4, "4th"},
                       {11, "11th"},   {12, "12th"}, {13, "13th"},        {21, "21st"},
                       {22, "22nd"},   {23, "23rd"}, {101, "101st"},      {111, "111th"},
                       {112, "112th"}, {0, "0th"},   {-1, "4294967295th"}};
    for (auto const& c : cases) EXPECT_EQ(FormatText(SuperscriptNumber(c.value)), c.expected);
}

TEST(FormatTest, Dates)
{
    EXPECT_EQ(FormatText(FormatDate(3, 3, 2024, 0)), "Sunday, March 3rd, 2024");
    EXPECT_EQ(FormatText(FormatDate(3, 3, 2024, -1)), "March 3rd, 2024");
    EXPECT_EQ(FormatText(FormatDate(12, 22, 999, 6)), "Saturday, December 22nd, 0999");
    EXPECT_EQ(FormatText(FormatDate(1, 11, 2025, 7)), "???, January 11th, 2025");
    EXPECT_EQ(FormatText(FormatDate(0, 1, 2000, -1)), "??? 1st, 2000");
    EXPECT_EQ(FormatText(FormatDate(13, 1, 2000, -1)), "??? 1st, 2000");
    EXPECT_EQ(FormatText(FormatDate(-4, 1, 2000, -1)), "??? 1st, 2000");
    EXPECT_EQ(FormatText(FormatDate(99, 1, 2000, 99)), "???, ??? 1st, 2000");
}

// Hours 0 and 12 both show as 12 and differ only in "am" and "pm". The minute keeps two digits,
// the hour has no leading zero.
TEST(FormatTest, ClockTimes)
{
    struct
    {
        int hour, minute;
        char const* expected;
    } const cases[] = {{0, 5, "12:05am"},  {1, 0, "1:00am"},   {11, 59, "11:59am"},
                       {12, 0, "12:00pm"}, {13, 30, "1:30pm"}, {23, 9, "11:09pm"}};
    for (auto const& c : cases) EXPECT_EQ(FormatText(FormatTime(c.hour, c.minute)), c.expected);
}

// A toolkit may switch the process to a comma-decimal locale; printed numbers must not change.
TEST(FormatTest, IgnoresTheProcessLocale)
{
    // Copied at once, because a later setlocale call may overwrite the text behind the returned
    // pointer.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    String printed = Sprintf("%.2f %f %,d %.0f", 3.25, 1.5, 1234567, 1e20);
    String floatText = FloatToString(0.75f);
    // The locale is restored before anything is checked, so a failed expectation cannot leave
    // later tests under the German one.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(FormatText(printed), "3.25 1.500000 1,234,567 100000000000000000000");
    EXPECT_EQ(FormatText(floatText), "0.750000");
}
}  // namespace
