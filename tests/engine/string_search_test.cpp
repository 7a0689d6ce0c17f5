// String search and extraction.
#include "engine/zarn_string.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// "(unset)" for an unset String, else its text.
std::string Show(String const& s)
{
    // Using Len keeps zero bytes inside the text, and the marker lets a plain comparison tell
    // unset from "".
    return s.IsUnset() ? "(unset)" : std::string(s.c(), s.Len());
}

TEST(StringSearch, FindTable)
{
    String s("hello");
    EXPECT_EQ(s.Find("lo", 0), 3);
    // Only the 'o' is left at index 4, too short for "lo".
    EXPECT_EQ(s.Find("lo", 4), -1);
    EXPECT_EQ(s.Find("lo", 5), -1);
    // A negative start finds nothing here, although Replace with a text accepts one and begins at
    // 0.
    EXPECT_EQ(s.Find("lo", -1), -1);
    EXPECT_EQ(s.Find("", 0), -1);
    EXPECT_EQ(s.Find(static_cast<char const*>(nullptr), 0), -1);
    EXPECT_EQ(s.Find("hello!", 0), -1);
    EXPECT_EQ(s.FindI("LL", 0), 2);
    EXPECT_EQ(s.Find('l', 0), 2);
    // The byte at the start position itself is part of the search.
    EXPECT_EQ(s.Find('l', 3), 3);
    EXPECT_EQ(s.Find('l', 4), -1);
    EXPECT_EQ(s.FindI('L', 0), 2);
    EXPECT_EQ(String("HELLO").FindI('l', 0), 2);
    EXPECT_EQ(String().Find('a', 0), -1);
    EXPECT_EQ(String("").Find("a", 0), -1);
}

TEST(StringSearch, FindByteRange)
{
    EXPECT_EQ(String("abc42").Find('0', '9', 0), 3);
    EXPECT_EQ(String("\xb5\xb9x").Find('0', '9', 0), -1);  // high bytes are negative
    // As signed chars the bounds are -128 and -64, and \xb5 is -75, so it falls between them.
    EXPECT_EQ(String("a\xb5").Find('\x80', '\xc0', 0), 1);
    EXPECT_EQ(String("abc").Find('0', '9', 0), -1);
}

TEST(StringSearch, FindTail)
{
    EXPECT_EQ(String("hello").FindTail('l'), 3);
    // The terminator counts as a match and sits at index 5, the length; an empty String still
    // gives -1.
    EXPECT_EQ(String("hello").FindTail('\0'), 5);
    EXPECT_EQ(String("hello").FindTail('z'), -1);
    EXPECT_EQ(String("").FindTail('\0'), -1);
    EXPECT_EQ(String().FindTail('a'), -1);
}

TEST(StringSearch, PrefixAndSuffix)
{
    String s("hello");
    EXPECT_TRUE(s.StartsWith(""));
    EXPECT_TRUE(String().StartsWith(""));
    EXPECT_TRUE(s.StartsWith("HEL"));
    EXPECT_FALSE(s.StartsWith("help"));
    // The flag changes the prefix test, which ignored case two lines earlier.
    s.SetCaseSensitive(true);
    EXPECT_FALSE(s.StartsWith("HEL"));
    EXPECT_TRUE(s.EndsWith("LO"));  // suffix test always ignores case
    // An empty suffix doesn't match, while an empty prefix does.
    EXPECT_FALSE(s.EndsWith(""));
    EXPECT_FALSE(s.EndsWith("xhello"));
    EXPECT_TRUE(s.EndsWith("hello"));
    EXPECT_FALSE(s.EndsWith(nullptr));
    EXPECT_FALSE(String().EndsWith("a"));
}

TEST(StringSearch, Substrings)
{
    struct Case
    {
        int start;
        int count;
        char const* result;  // null: unset
    } cases[] = {
        {1, 3, "ell"},  {3, 10, "lo"},    {5, 1, nullptr},  {0, 0, nullptr},
        {-2, 5, "hel"}, {-9, 3, nullptr}, {2, -1, nullptr}, {1, 0x7fffffff, "ello"},
    };
    // A range is clipped, not moved: (-2, 5) covers -2 to 2 and yields "hel", and (-9, 3) ends
    // before the text and yields an unset String. With 0x7fffffff the end of the range would
    // overflow an int.
    String s("hello");
    for (auto const& c : cases)
    {
        String piece = s.GetSubString(c.start, c.count);
        EXPECT_EQ(Show(piece), c.result ? c.result : "(unset)") << c.start << "," << c.count;
        EXPECT_EQ(Show(s.GetSegment(c.start, c.count)), Show(piece));
    }
}

TEST(StringSearch, PiecesAroundSeparators)
{
    String kv("key=value");
    EXPECT_EQ(Show(kv.GetSegmentBefore('=')), "key");
    EXPECT_EQ(Show(kv.GetSegmentAfter('=')), "value");
    EXPECT_EQ(Show(kv.GetSegmentBefore('#')), "key=value");
    EXPECT_EQ(kv.GetSegmentBefore('#').c(), kv.c());  // shares the buffer
    // A missing byte separator gives "" after it, but a missing String separator gives the whole
    // text.
    EXPECT_EQ(Show(kv.GetSegmentAfter('#')), "");
    // The separator is found at index 0, so nothing precedes it and the piece is unset rather than
    // empty.
    EXPECT_EQ(Show(kv.GetSegmentBefore('k')), "(unset)");
    EXPECT_EQ(Show(kv.GetSegmentBefore(String("=v"))), "key");
    EXPECT_EQ(Show(kv.GetSegmentAfter(String("=v"))), "alue");
    EXPECT_EQ(Show(kv.GetSegmentAfter(String("zz"))), "key=value");
    EXPECT_EQ(Show(kv.GetSegmentBefore(String())), "key=value");
    EXPECT_EQ(Show(String().GetSegmentBefore(String("a"))), "(unset)");
    EXPECT_EQ(Show(kv.GetSegmentAfter(String("value"))), "(unset)");
}

TEST(StringSearch, Tails)
{
    String path("a/b/c");
    EXPECT_EQ(Show(path.RemoveTail('/')), "a/b");
    // RemoveTail returned its result and left path alone, so this call still sees "a/b/c".
    EXPECT_EQ(Show(path.GetNotTail('/')), "a/b");
    EXPECT_EQ(Show(path.GetTail('/')), "c");
    String plain("abc");
    EXPECT_EQ(Show(plain.RemoveTail('/')), "abc");
    // Without a separator there is no tail, and the result is "" rather than unset.
    EXPECT_EQ(Show(plain.GetTail('/')), "");
    EXPECT_EQ(Show(String("/abc").RemoveTail('/')), "(unset)");
    // Here the separator exists but nothing follows it, which gives unset.
    EXPECT_EQ(Show(String("abc/").GetTail('/')), "(unset)");
    EXPECT_EQ(Show(String().RemoveTail('/')), "");
    EXPECT_EQ(Show(String("").GetTail('/')), "");
}

TEST(StringSearch, Words)
{
    int start = -1;
    int length = -1;
    // The lookup extends both ways from index 5, the 'e', to the start of the word at 4.
    EXPECT_TRUE(String("say hello").GetWordAtPosition(5, start, length));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(length, 5);
    EXPECT_TRUE(String("hello").GetWordAtPosition(4, start, length));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 5);
    EXPECT_FALSE(String("say hello").GetWordAtPosition(3, start, length));
    // A failed lookup overwrites both outputs with 0, so values from the call before don't linger.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(String("abc").GetWordAtPosition(3, start, length));
    EXPECT_FALSE(String("abc").GetWordAtPosition(-1, start, length));

    // This lookup only goes forward, from index 6 to the end of "llo2"; the digit counts as part
    // of the word.
    EXPECT_TRUE(String("say hello2 x").GetWordStartingAtPosition(6, start, length));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(length, 4);
    EXPECT_FALSE(String("a b").GetWordStartingAtPosition(1, start, length));
}

TEST(StringSearch, Quotes)
{
    struct Case
    {
        char const* text;
        char const* result;
    } cases[] = {
        {"say \"hi\" now", "hi"}, {"noquotes", "noquote"}, {"open \"rest", "res"}, {"a", "(unset)"},
        {"\"\"", "(unset)"},      {"x\"\"", "(unset)"},    {"\"ab", "a"},
    };
    // With no opening quote the result starts at the first byte, and with no closing quote it ends
    // before the last one: "noquotes" gives "noquote" and "a" leaves nothing.
    for (auto const& c : cases) EXPECT_EQ(Show(String(c.text).GetQuotes()), c.result) << c.text;
    EXPECT_EQ(Show(String().GetQuotes()), "(unset)");
}

TEST(StringSearch, LongestCommonSubsequence)
{
    String a("ABCBDAB");
    String b("BDCABA");
    String lcs = a.GetLongestCommonSubsequence(b);
    // The length has one right answer but the text doesn't: "BDAB" is also common to both and four
    // bytes long.
    EXPECT_EQ(lcs.Len(), 4);
    // The walk back prefers stepping i on ties, which picks this one.
    EXPECT_EQ(Show(lcs), "BCBA");
    String empty("");
    EXPECT_EQ(Show(a.GetLongestCommonSubsequence(empty)), "");
    String none("xyz");
    EXPECT_EQ(Show(a.GetLongestCommonSubsequence(none)), "");
    String same("same");
    // Both sides are the same object, so each byte matches itself and the whole text comes back.
    EXPECT_EQ(Show(same.GetLongestCommonSubsequence(same)), "same");
}

}  // namespace
