#include "engine/zarn_json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{

// A count of zero or less gives an empty string, as the loop body never runs.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Nested(2, "1") gives "[[1]]". With the outermost array at depth 0, the inner text sits at depth
// levels, while an empty inner text leaves the deepest value, the last array, at levels - 1.
std::string Nested(int levels, const std::string& inner)
{
    return Repeat("[", levels) + inner + Repeat("]", levels);
}

TEST(Json, ParsesObjectWithArrayMembers)
{
    Json v;
    ASSERT_TRUE(ParseJson("{\"a\": 1, \"b\": [true, null, \"x\"]}", v));
    EXPECT_EQ(v.type, Json::kObject);
    ASSERT_EQ(v.Keys().size(), 2u);
    EXPECT_EQ(v["a"].type, Json::kNumber);
    EXPECT_EQ(v["a"].Text(), "1");
    // The reference points into the tree owned by v, so v must stay alive and unchanged while b is
    // used.
    const Json& b = v["b"];
    ASSERT_EQ(b.type, Json::kArray);
    ASSERT_EQ(b.Items().size(), 3u);
    EXPECT_TRUE(b.Keys().empty());
    EXPECT_EQ(b[0].type, Json::kBoolean);
    EXPECT_EQ(b[0].Text(), "true");
    EXPECT_EQ(b[1].type, Json::kNull);
    // A null has no text, just like an empty string, so the type has to be checked to tell them
    // apart.
    EXPECT_EQ(b[1].Text(), "");
    EXPECT_EQ(b[2].type, Json::kString);
    EXPECT_EQ(b[2].Text(), "x");
}

// A text must hold exactly one value with nothing but blanks around it: "42 x" and "true false"
// each begin with a good value and still fail because of what follows. Trailing commas, mismatched
// brackets, unquoted keys and unfinished texts fail too.
TEST(Json, AcceptsAndRefusesWholeTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {" 42 ", true},      {"\t\r\n42\n", true},  {"42 x", false},      {"[1,]", false},
        {"[1}", false},      {"{\"a\":1]", false},  {"[1 2]", false},     {"", false},
        {"   ", false},      {"{\"a\":1,}", false}, {"{\"a\" 1}", false}, {"{a:1}", false},
        {"{\"a\":}", false}, {"[", false},          {"{", false},         {"[1,", false},
        {"\"abc", false},    {"\"abc\\", false},    {"[] ", true},        {"{ }", true},
        {"[[], {}]", true},  {"true false", false},
    };
    for (const Case& c : cases)
    {
        Json v;
        EXPECT_EQ(ParseJson(c.text, v), c.ok) << "'" << c.text << "'";
    }
}

// Every unquoted token in the table other than the exact words null, true and false comes back as
// kNumber with its text untouched. The type therefore does not prove that a token is numeric:
// "abc" passes here and converts to 0 later.
TEST(Json, BareTokensKeepTheirText)
{
    struct Case
    {
        const char* text;
        int type;
        const char* value;
    };
    const Case cases[] = {
        {"null", Json::kNull, ""},          {"true", Json::kBoolean, "true"},
        {"false", Json::kBoolean, "false"}, {"True", Json::kNumber, "True"},
        {"nul", Json::kNumber, "nul"},      {"-1.5e3", Json::kNumber, "-1.5e3"},
        {"0x10", Json::kNumber, "0x10"},    {"abc", Json::kNumber, "abc"},
        {"nullx", Json::kNumber, "nullx"},
    };
    for (const Case& c : cases)
    {
        Json v;
        ASSERT_TRUE(ParseJson(c.text, v)) << c.text;
        EXPECT_EQ(v.type, c.type) << c.text;
        EXPECT_EQ(v.Text(), c.value) << c.text;
    }
}

TEST(Json, TextEndsAtTheFirstZeroByte)
{
    Json v;
    // The explicit length carries the zero byte into the string; a plain literal would be cut
    // there. The reader sees "[1]" in the first text and accepts it, but only the unclosed "[1" in
    // the second.
    EXPECT_TRUE(ParseJson(std::string("[1]\0garbage", 11), v));
    EXPECT_FALSE(ParseJson(std::string("[1\0]", 4), v));
}

TEST(Json, DepthLimit)
{
    Json v;
    // The top value is at depth 0; 32 enclosing containers are allowed.
    EXPECT_TRUE(ParseJson(Nested(32, "1"), v));
    // With 33 brackets the number would be at depth 33, one past the limit.
    EXPECT_FALSE(ParseJson(Nested(33, "1"), v));
    // An empty container at depth 32 has no members to read.
    EXPECT_TRUE(ParseJson(Nested(33, ""), v));
    // Here the innermost empty array is itself at depth 33, so it is refused even without members.
    EXPECT_FALSE(ParseJson(Nested(34, ""), v));
    // Objects use up depth just as arrays do: each member value lies one level below its object.
    EXPECT_TRUE(ParseJson(Repeat("{\"k\":", 32) + "1" + Repeat("}", 32), v));
    EXPECT_FALSE(ParseJson(Repeat("{\"k\":", 33) + "1" + Repeat("}", 33), v));
    // Very deep input fails quickly instead of exhausting the stack.
    EXPECT_FALSE(ParseJson(Nested(1000000, "1"), v));
}

TEST(Json, ParseValueAdvancesTheCursorAndHonoursDepth)
{
    const char* text = "  [1, 2] rest";
    const char* p = text;
    Json v;
    ASSERT_TRUE(ParseValue(p, v, 0));
    EXPECT_EQ(v.Items().size(), 2u);
    // Leading blanks are skipped but trailing ones are not, so the cursor stops right behind the
    // bracket. Whoever calls ParseValue directly must check the rest of the text, a check that
    // ParseJson makes itself.
    EXPECT_STREQ(p, " rest");

    p = "1";
    // The argument is the depth of the value about to be read, so the limit itself is still
    // accepted and one more is not.
    EXPECT_TRUE(ParseValue(p, v, kJsonMaxDepth));
    p = "1";
    EXPECT_FALSE(ParseValue(p, v, kJsonMaxDepth + 1));
    // A negative depth counts as the top.
    const std::string deep = Nested(33, "1");
    p = deep.c_str();
    // Taken literally, -5 would put the number at depth 28 and let it pass. It fails because
    // counting starts from 0 and reaches 33.
    EXPECT_FALSE(ParseValue(p, v, -5));
    p = nullptr;
    EXPECT_FALSE(ParseValue(p, v, 0));
    std::string out;
    EXPECT_FALSE(ParseString(p, out));
}

TEST(Json, StringEscapes)
{
    struct Case
    {
        std::string literal;
        std::string decoded;
    };
    const Case cases[] = {
        {R"("a\u00e9")", "a\xC3\xA9"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\u0041\u07FF\u0800\uFFFF")", "A\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {R"("\u0000")", std::string(1, '\0')},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\"\\\/")", "\"\\/"},
        {R"("\q\'")", "q'"},
        // Raw control characters and high bytes are copied as they stand.
        {"\"\x01\t\xFF\"", "\x01\t\xFF"},
        // A lone surrogate cannot be written as UTF-8: it becomes U+FFFD.
        {R"("\ud83d")", "\xEF\xBF\xBD"},
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},
        {R"("\ude00")", "\xEF\xBF\xBD"},
        {R"("\ud83d\u0041")",
         "\xEF\xBF\xBD"
         "A"},
        {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases)
    {
        Json v;
        ASSERT_TRUE(ParseJson(c.literal, v)) << c.literal;
        EXPECT_EQ(v.type, Json::kString);
        EXPECT_EQ(v.Text(), c.decoded) << c.literal;
    }
}

TEST(Json, MalformedEscapesFail)
{
    const char* cases[] = {
        R"("\u12")",   R"("\u12)",    R"("\u)",          R"("\uZZZZ")", R"("\u12g4")",
        R"("\u-123")", R"("\u 123")", R"("\ud83d\u12")", "\"\\",        "\"abc",
    };
    for (const char* c : cases)
    {
        Json v;
        EXPECT_FALSE(ParseJson(c, v)) << c;
    }
}

TEST(Json, ParseStringNeedsAQuoteAndStopsAfterIt)
{
    // The old content shows that a successful read replaces the string and does not append to it.
    std::string out = "old";
    const char* p = "abc";
    EXPECT_FALSE(ParseString(p, out));
    p = "\"one\" \"two\"";
    ASSERT_TRUE(ParseString(p, out));
    EXPECT_EQ(out, "one");
    EXPECT_STREQ(p, " \"two\"");
}

TEST(Json, LookupsAreExactAndNeverFail)
{
    Json v;
    // The duplicate "a" keeps its place among the members, so the lookups by position below see it
    // too.
    ASSERT_TRUE(ParseJson(R"({"a":1,"ab":2,"a":3,"":4})", v));
    EXPECT_EQ(v["a"].Text(), "1");  // the first of duplicate keys wins
    EXPECT_EQ(v["ab"].Text(), "2");
    EXPECT_EQ(v[""].Text(), "4");
    // Comparing addresses matters: a member that is present but null also has type kNull, and only
    // the address of gNoJson marks a missing one.
    EXPECT_EQ(&v["A"], &gNoJson);  // case-sensitive
    EXPECT_EQ(&v["abc"], &gNoJson);
    EXPECT_EQ(&v[nullptr], &gNoJson);
    EXPECT_EQ(v[1u].Text(), "2");  // objects index their members too
    // A lookup on gNoJson gives gNoJson again, so a chain of lookups needs no check between its
    // steps.
    EXPECT_EQ(&v["missing"]["deeper"][0], &gNoJson);

    Json list;
    ASSERT_TRUE(ParseJson("[1, 2]", list));
    EXPECT_EQ(&list["a"], &gNoJson);
    EXPECT_EQ(list[1].Text(), "2");
    EXPECT_EQ(&list[2], &gNoJson);
    // The same bounds check has to hold for int, unsigned and size_t indexes, including a negative
    // int.
    EXPECT_EQ(&list[3u], &gNoJson);
    EXPECT_EQ(&list[-1], &gNoJson);
    EXPECT_EQ(&list[size_t{100}], &gNoJson);

    Json number;
    ASSERT_TRUE(ParseJson("7", number));
    EXPECT_EQ(&number[0], &gNoJson);
    // Every miss hands out this one object, so anything written into it would show up in all later
    // misses. It must still be empty after the lookups above.
    EXPECT_TRUE(gNoJson.IsNull());
    EXPECT_TRUE(gNoJson.Text().empty() && gNoJson.Items().empty() && gNoJson.Keys().empty());
}

TEST(Json, ReusingAValueResetsIt)
{
    Json v;
    ASSERT_TRUE(ParseJson(R"({"a":[1,2,3]})", v));
    // The value still holds an object here; its items and keys must go when a plain number
    // replaces it.
    ASSERT_TRUE(ParseJson("5", v));
    EXPECT_EQ(v.type, Json::kNumber);
    EXPECT_TRUE(v.Items().empty());
    EXPECT_TRUE(v.Keys().empty());
}

TEST(Json, AFailedParseLeavesNull)
{
    // Each text breaks only after part of it has been read: an unclosed array, a complete array
    // followed by a tail, and a bad escape inside a member. What was built until then must be
    // dropped.
    for (const char* text : {R"({"a":[1,2,)", R"([1, "x"] tail)", R"({"k":"\u12"})"})
    {
        Json v;
        // Filling v first makes leftovers of the earlier value visible as well.
        ASSERT_TRUE(ParseJson(R"({"old":[1]})", v));
        EXPECT_FALSE(ParseJson(text, v)) << text;
        EXPECT_TRUE(v.IsNull()) << text;
        EXPECT_TRUE(v.Items().empty() && v.Keys().empty() && v.Text().empty()) << text;
    }
}

// A value owns its tree: copies are whole and independent, moves hand the tree over, and a
// copied member outlives the document it came from.
TEST(Json, CopiesAndMovesOwnTheirTree)
{
    const std::string text = R"({"name":"caf\u00e9","list":[1,"two",{"k":[true]}],"e":""})";
    Json copy, member;
    {
        Json doc;
        ASSERT_TRUE(ParseJson(text, doc));
        copy = doc;
        member = doc["list"];
        Json moved = std::move(doc);
        // Reading doc after the move is intended: a moved-from Json is a null value, not an
        // unspecified one.
        EXPECT_TRUE(doc.IsNull());
        EXPECT_EQ(moved["name"].Text(), "caf\xC3\xA9");
    }
    // The document is destroyed by now, so copy and member can only be right if they hold trees of
    // their own.
    EXPECT_EQ(copy.type, Json::kObject);
    ASSERT_EQ(copy.Keys().size(), 3u);
    EXPECT_EQ(copy.Keys()[2], "e");
    EXPECT_EQ(copy["name"].Text(), "caf\xC3\xA9");
    EXPECT_EQ(copy["e"].type, Json::kString);
    EXPECT_EQ(copy["list"][2]["k"][0].Text(), "true");
    EXPECT_EQ(member.type, Json::kArray);
    EXPECT_EQ(member[1].Text(), "two");
    EXPECT_EQ(member[2].Keys()[0], "k");

    Json again = copy;
    // Clearing the source of the copy must leave again untouched, nested list included.
    copy = Json();
    EXPECT_EQ(again["list"][0].ToInteger(), 1);
    const Json& same = again;
    // Source and target are one object here, so an assignment that freed the old tree before
    // reading the source would lose everything.
    again = same;  // assigning a value to itself keeps the tree
    EXPECT_EQ(again["name"].Text(), "caf\xC3\xA9");
}

TEST(JsonQuote, EscapesQuotesBackslashesAndControlBytes)
{
    EXPECT_EQ(JsonQuote("a\"b\\\n"), "\"a\\\"b\\\\\\u000a\"");
    EXPECT_EQ(JsonQuote("a\"b\\\n").size(), 14u);
    EXPECT_EQ(JsonQuote(""), "\"\"");
    EXPECT_EQ(JsonQuote(std::string("\0\x1f\x7f/", 4)), "\"\\u0000\\u001f\x7f/\"");
    EXPECT_EQ(JsonQuote("\t\r"), "\"\\u0009\\u000d\"");
}

TEST(JsonQuote, KeepsValidUtf8AndReplacesInvalidBytes)
{
    struct Case
    {
        std::string in;
        std::string out;  // without the surrounding quotes
    };
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    // A cut-off sequence that was valid so far becomes one U+FFFD, so E2 82 gives one. Bytes that
    // cannot belong together are replaced one by one: after E0 the next byte must be at least A0,
    // so E0 80 80 gives three.
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"a\xFFz", "a" + R + "z"},
        {"\x80", R},
        {"\xC3", R},                          // truncated at the end
        {"\xC3z", R + "z"},                   // truncated before ASCII
        {"\xC0\xAF", R + R},                  // overlong
        {"\xE0\x80\x80", R + R + R},          // overlong three-byte
        {"\xED\xA0\x80", R + R + R},          // encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\xE2\x82", R},                      // one maximal subpart
        {"\xF0\x9F\x98", R},
        {"\xF0\x9F\x98z", R + "z"},
        {"\xF8\x88\x80\x80\x80", R + R + R + R + R},
        // Line and paragraph separators end a line in a JavaScript string.
        {"\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonQuote(c.in), "\"" + c.out + "\"") << c.in;
}

TEST(JsonQuote, RoundTripsThroughTheReader)
{
    std::string all;
    for (int i = 0; i < 128; ++i) all += static_cast<char>(i);
    // Characters of two, three and four bytes follow, then U+2028, which leaves as an escape and
    // must return as its three bytes.
    all += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x80\xA8";
    Json v;
    ASSERT_TRUE(ParseJson(JsonQuote(all), v));
    EXPECT_EQ(v.type, Json::kString);
    EXPECT_EQ(v.Text(), all);
}

TEST(JsonNumbers, ReadLikeTheCLocale)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // The longest numeric start of the text counts, after blanks and at most one sign; without any
    // digits the result is 0. "1e" gives 1 because an exponent without digits is not part of the
    // number, and "0x10" stops after the 0, where strtod would read hexadecimal.
    const Case cases[] = {
        {"1.5", 1.5},
        {"-1.5e3", -1500.0},
        {"  +2", 2.0},
        {"0.1", 0.1},
        {"1e-2x", 0.01},
        {"12abc", 12.0},
        {"abc", 0.0},
        {"", 0.0},
        {".5", 0.5},
        {"-", 0.0},
        {"--1", 0.0},
        {"+-1", 0.0},
        {"1,5", 1.0},
        {"0x10", 0.0},
        {"1e", 1.0},
        {"5.", 5.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    // The exact comparison is intended: the result must be the very double that the compiler makes
    // of the literal.
    for (const Case& c : cases) EXPECT_EQ(JsonTextToDouble(c.text), c.value) << c.text;
    EXPECT_EQ(JsonTextToDouble("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(JsonTextToDouble("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(JsonTextToDouble("0.000001e-999"), 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus survived the
    // underflow.
    EXPECT_TRUE(std::signbit(JsonTextToDouble("-1e-999")));
    EXPECT_EQ(JsonTextToDouble("1000e-400"), 0.0);
    // Digits and exponent count together: 0.001e400 is 1e397, far above the largest double of
    // about 1.8e308.
    EXPECT_EQ(JsonTextToDouble("0.001e400"), std::numeric_limits<double>::infinity());
}

TEST(JsonNumbers, IntegersReadLikeStrtoll)
{
    struct Case
    {
        const char* text;
        long long value;
    };
    // Only the leading digits count, so "1e3" is 1 and "12.9" is cut to 12. Values out of range
    // stop at the nearest limit of long long and do not wrap.
    const Case cases[] = {
        {"42", 42},
        {"-42", -42},
        {" +7", 7},
        {"12.9", 12},
        {"1e3", 1},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"9223372036854775807", std::numeric_limits<long long>::max()},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {"9223372036854775808", std::numeric_limits<long long>::max()},
        {"-99999999999999999999", std::numeric_limits<long long>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonTextToInteger(c.text), c.value) << c.text;

    Json v;
    ASSERT_TRUE(ParseJson(R"({"id":"17","n":2.5})", v));
    // Conversion works on the text whatever the type, so a quoted number converts too. A missing
    // member has empty text and reads as 0, which looks the same as a stored 0.
    EXPECT_EQ(v["id"].ToInteger(), 17);
    EXPECT_EQ(v["n"].ToDouble(), 2.5);
    EXPECT_EQ(v["missing"].ToInteger(), 0);
}

TEST(JsonNumbers, FormatsRoundTripAndJsonSafe)
{
    EXPECT_EQ(JsonFormatNumber(1.5), "1.5");
    EXPECT_EQ(JsonFormatNumber(0.1), "0.1");
    EXPECT_EQ(JsonFormatNumber(-3.0), "-3");
    // JSON has no notation for infinity or NaN, so both are written as null and do not survive a
    // round trip.
    EXPECT_EQ(JsonFormatNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(JsonFormatNumber(std::nan("")), "null");
    // The smallest value is written as a subtraction because 9223372036854775808 alone does not
    // fit a long long literal.
    EXPECT_EQ(JsonFormatInteger(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(JsonFormatFixed(0.5, 6), "0.500000");
    EXPECT_EQ(JsonFormatFixed(2.25, 1), "2.2");  // exact binary value rounds to even
    EXPECT_EQ(JsonFormatFixed(-1.0, 0), "-1");
    // 1e300 has 301 digits before the point; the point and two decimals make 304, so no fixed
    // small buffer may cut the result.
    EXPECT_EQ(JsonFormatFixed(1e300, 2).size(), 304u);
    // The list includes the smallest subnormal and the largest finite double, where lost digits
    // would show first.
    for (double d : {0.1, 1.0 / 3.0, 6.02214076e23, 5e-324, 1.7976931348623157e308})
        EXPECT_EQ(JsonTextToDouble(JsonFormatNumber(d)), d);
}

// Switches the process to a locale whose decimal separator is a comma for the
// length of a test, when the machine has one.
class CommaLocale
{
public:
    CommaLocale()
    {
        // A null name only queries the locale. The returned text may be overwritten by the next
        // setlocale call, so it is copied before the loop tries other names.
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved_ = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"})
        {
            if (std::setlocale(LC_ALL, name) != nullptr)
            {
                active_ = true;
                break;
            }
        }
        // The C library must really read "1,5" now, or the locale proves nothing.
        if (active_ && std::strtod("1,5", nullptr) != 1.5) active_ = false;
    }
    // Runs on every way out of the test, skips and failed assertions included, so later tests do
    // not inherit the comma locale.
    ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

TEST(JsonNumbers, IgnoreTheProcessLocale)
{
    CommaLocale locale;
    // GTEST_SKIP returns from the test body, so nothing below runs without a comma locale.
    if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    EXPECT_EQ(JsonTextToDouble("1.5"), 1.5);
    // strtod would give 1.5 here; the JSON reader must still stop at the comma.
    EXPECT_EQ(JsonTextToDouble("1,5"), 1.0);
    EXPECT_EQ(JsonTextToDouble("-2.5e-1"), -0.25);
    EXPECT_EQ(JsonFormatNumber(1.5), "1.5");
    EXPECT_EQ(JsonFormatFixed(0.5, 6), "0.500000");
    Json v;
    ASSERT_TRUE(ParseJson(R"({"volume":0.75,"list":[1.25,2]})", v));
    EXPECT_EQ(v["volume"].ToDouble(), 0.75);
    EXPECT_EQ(v["list"][0].ToDouble(), 1.25);
    EXPECT_EQ(v["list"][0].Text(), "1.25");
}

}  // namespace
