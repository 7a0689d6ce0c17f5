// String storage, sharing, operators, comparison, hashing and the scratch ring.
#include "engine/zarn_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/internal/string_state.h"
#include "engine/zarn_string_std.h"

#include "tests/engine/cursor_string.h"

namespace
{

// The non-const c() changes the String: it gives an unset one an empty buffer of its own, so
// Shares goes from 0 to 1. The unset checks therefore have to come before that call.
TEST(StringCore, NullPointerGivesUnsetStringThatCBecomesEmptyText)
{
    String s(nullptr);
    EXPECT_TRUE(s.IsUnset());
    EXPECT_EQ(s.Shares(), 0);
    EXPECT_EQ(s.Len(), 0);
    char* text = s.c();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(s.IsUnset());
    EXPECT_EQ(s.Len(), 0);
    EXPECT_EQ(s.Shares(), 1);
}

TEST(StringCore, ConstAccessReadsUnsetAsEmptyWithoutChangingIt)
{
    // A const object selects the const overload of c(), which leaves the String unset.
    String const s;
    EXPECT_STREQ(s.c(), "");
    EXPECT_TRUE(s.IsUnset());
}

TEST(StringCore, CopySharesUntilAppendThenEachHoldsItsOwn)
{
    String a("hello");
    String b(a);
    // Equal addresses prove that one buffer serves both. The append below then moves b to a new
    // buffer and leaves a as the sole holder of the old one.
    EXPECT_EQ(a.c(), b.c());
    EXPECT_EQ(a.Shares(), 2);
    b += " world";
    EXPECT_STREQ(a.c(), "hello");
    EXPECT_STREQ(b.c(), "hello world");
    EXPECT_EQ(a.Shares(), 1);
    EXPECT_EQ(b.Shares(), 1);
    EXPECT_EQ(b.Len(), 11);
}

// A copy takes the text alone. The flags, the XML position and the token cursor start at their
// defaults, although the cursor would still point into the shared buffer.
TEST(StringCore, CopyDoesNotCarryFlagsOrPositions)
{
    String a("abc");
    a.SetCaseSensitive(true);
    a.SetXMLStepPosition(2);
    a.SetTokensRemaining(true);
    a.SetTokenCursor(a.c() + 1);
    String b(a);
    EXPECT_FALSE(b.IsCaseSensitive());
    EXPECT_EQ(b.XMLStepPosition(), 0);
    EXPECT_FALSE(b.TokensRemaining());
    EXPECT_EQ(b.TokenCursor(), nullptr);
}

// Assignment replaces the text but keeps the target's case flag and XML position. The token cursor
// is cleared because it pointed into the buffer that b gives up.
TEST(StringCore, AssignmentSharesAndKeepsTargetFlags)
{
    String a("one");
    String b("two");
    b.SetCaseSensitive(true);
    b.SetXMLStepPosition(7);
    b.SetTokenCursor(b.c());
    b = a;
    EXPECT_STREQ(b.c(), "one");
    EXPECT_EQ(a.Shares(), 2);
    EXPECT_TRUE(b.IsCaseSensitive());
    EXPECT_EQ(b.XMLStepPosition(), 7);
    EXPECT_EQ(b.TokenCursor(), nullptr);

    b = b;  // self-assignment does nothing
    EXPECT_STREQ(b.c(), "one");
    EXPECT_EQ(a.Shares(), 2);

    String unset;
    // Taking over an unset String releases b's share, so the count for a drops from 2 to 1.
    b = unset;
    EXPECT_TRUE(b.IsUnset());
    EXPECT_EQ(a.Shares(), 1);
}

// Both sides already hold the buffer, so giving up the old share and taking the new one must
// balance out at 2.
TEST(StringCore, AssignmentBetweenHoldersOfTheSameBufferKeepsIt)
{
    String a("same");
    String b(a);
    b = a;
    EXPECT_EQ(a.Shares(), 2);
    EXPECT_STREQ(b.c(), "same");
}

TEST(StringCore, AssignCStringIncludingTextInsideOwnBuffer)
{
    String s("hello world");
    // The source lies inside the buffer being replaced, so its text has to be taken before that
    // buffer is released.
    s = s.c() + 6;
    EXPECT_STREQ(s.c(), "world");
    EXPECT_EQ(s.Len(), 5);
    s = static_cast<char const*>(nullptr);
    EXPECT_TRUE(s.IsUnset());
}

TEST(StringCore, FreeReleasesBufferAndLeavesFlags)
{
    String s("x");
    s.SetCaseSensitive(true);
    s.SetXMLStepPosition(3);
    String keep(s);
    // Free gives up one share and does not destroy text that others hold: keep still reads "x",
    // now as its sole holder.
    s.Free();
    EXPECT_TRUE(s.IsUnset());
    EXPECT_EQ(s.Len(), 0);
    EXPECT_TRUE(s.IsCaseSensitive());
    EXPECT_EQ(s.XMLStepPosition(), 3);
    EXPECT_EQ(keep.Shares(), 1);
    EXPECT_STREQ(keep.c(), "x");
}

TEST(StringCore, IndexOutsideTextReturnsSharedZeroByte)
{
    String s("abc");
    String t("xyz");
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[2], 'c');
    EXPECT_EQ(s[-1], 0);
    EXPECT_EQ(s[3], 0);
    EXPECT_EQ(s[1000], 0);
    EXPECT_EQ(&s[-1], &t[3]);  // one static byte for all Strings
    String unset;
    // Unlike the non-const c(), indexing an unset String does not give it a buffer.
    EXPECT_EQ(&unset[0], &s[3]);
    EXPECT_TRUE(unset.IsUnset());
}

// Len counts 4 bytes, but indexing treats the first zero as the end of the text. The zero is at
// index 2, so index 3 gives the shared byte and not 'c'.
TEST(StringCore, IndexStopsAtFirstZeroByte)
{
    String s = String("ab") + '\0' + 'c';
    EXPECT_EQ(s.Len(), 4);
    EXPECT_EQ(s[1], 'b');
    EXPECT_EQ(&s[3], &s[-1]);  // past the embedded zero: the shared byte
}

// Indexing hands out a reference into the shared buffer without splitting it first, so a write
// reaches b as well. Appending, in contrast, separates the holders.
TEST(StringCore, WriteThroughIndexChangesEveryHolder)
{
    String a("abc");
    String b(a);
    a[1] = 'X';
    EXPECT_STREQ(b.c(), "aXc");
}

TEST(StringCore, ConcatenationBuildsNewStrings)
{
    String a("ab");
    a.SetCaseSensitive(true);
    String b("cd");
    String sum = a + b;
    EXPECT_STREQ(sum.c(), "abcd");
    EXPECT_EQ(sum.Len(), 4);
    // The sum is a new String with default flags, even though its left operand is case sensitive.
    EXPECT_FALSE(sum.IsCaseSensitive());
    EXPECT_EQ(sum.TokenCursor(), nullptr);
    EXPECT_STREQ((a + "xy").c(), "abxy");
    // A null pointer adds nothing. The cast picks the C string overload.
    EXPECT_STREQ((a + static_cast<char const*>(nullptr)).c(), "ab");
    EXPECT_STREQ((a + 'z').c(), "abz");
    EXPECT_STREQ(a.c(), "ab");
    String unset;
    EXPECT_STREQ((unset + unset).c(), "");
}

// The + operator stores a zero byte as a character: Len is 3 while strlen stops at 2, and the
// terminator follows at index 3. The += operator ignores a zero byte instead.
TEST(StringCore, PlusZeroByteCountsItInLength)
{
    String s = String("ab") + '\0';
    EXPECT_EQ(s.Len(), 3);
    EXPECT_EQ(std::strlen(s.c()), 2u);
    EXPECT_EQ(s.c()[3], 0);
}

// INT_MIN is in the table because its positive counterpart does not fit in an int, so a conversion
// that simply negated the value would overflow.
TEST(StringCore, PlusIntWritesPlainDecimal)
{
    struct Case
    {
        int value;
        char const* text;
    } cases[] = {{0, "n0"},
                 {7, "n7"},
                 {-42, "n-42"},
                 {1000, "n1000"},
                 {INT_MAX, "n2147483647"},
                 {INT_MIN, "n-2147483648"}};
    for (auto const& c : cases)
    {
        String n("n");
        EXPECT_STREQ((n + c.value).c(), c.text) << c.value;
        // The + above left n unchanged, so this append starts from "n" again and must give the
        // same text.
        n += c.value;
        EXPECT_STREQ(n.c(), c.text) << c.value;
    }
}

TEST(StringCore, AppendsIgnoreEmptyInputs)
{
    String s("ab");
    char const* before = s.c();
    s += static_cast<char const*>(nullptr);
    s += "";
    s += String();
    s += String("");
    s += '\0';
    s += static_cast<unsigned char>(0);
    // An unchanged address shows that none of the six appends above replaced the buffer.
    EXPECT_EQ(s.c(), before);  // no rebuild happened
    s += static_cast<unsigned char>(0xE9);
    EXPECT_EQ(s.Len(), 3);
    EXPECT_EQ(static_cast<unsigned char>(s.c()[2]), 0xE9);
}

TEST(StringCore, AppendToItselfDoublesTheText)
{
    String s("abc");
    // The text to append is the String's own, so it must still be readable while the longer buffer
    // is built.
    s += s;
    EXPECT_STREQ(s.c(), "abcabc");
    // Here the source points at the second "abc" of "abcabc", so three more characters make nine.
    s += s.c() + 3;
    EXPECT_STREQ(s.c(), "abcabcabc");
}

// An append can move the text to another buffer, so the cursor has to be carried over as an
// offset. Offset 4 in "key=value" still leads to the value, now with the added "!".
TEST(StringCore, AppendKeepsTokenCursorOffset)
{
    CursorString s("key=value");
    s.SetCursorOffset(4);
    s += "!";
    EXPECT_EQ(s.CursorOffset(), 4);
    EXPECT_STREQ(s.TokenCursor(), "value!");

    CursorString noCursor("abc");
    noCursor += "d";
    EXPECT_EQ(noCursor.CursorOffset(), -1);

    // Appending to an unset String leaves the cursor at offset 0, whereas a String that had text
    // but no cursor stays at -1.
    CursorString unset;
    unset += "xy";
    EXPECT_EQ(unset.CursorOffset(), 0);
}

// Unset and empty are different values, and unset sorts first: it equals null or another unset
// String, and comparing it with "" gives -1.
TEST(StringCore, EqualityAgainstEmptyTextTellsUnsetFromEmpty)
{
    String unset;
    String empty("");
    EXPECT_FALSE(unset == "");
    EXPECT_TRUE(unset != "");
    EXPECT_TRUE(empty == "");
    EXPECT_EQ(unset.CompareS(nullptr), 0);
    EXPECT_EQ(unset.CompareS(""), -1);
    EXPECT_EQ(empty.CompareS(nullptr), 1);
    EXPECT_FALSE(empty == unset);
    EXPECT_TRUE(unset == String());
}

// Strings ignore case by default. The flag on the left operand decides, and it works the same for
// C string and String arguments.
TEST(StringCore, EqualityFollowsCaseSensitiveFlag)
{
    String s("abc");
    EXPECT_TRUE(s == "ABC");
    EXPECT_TRUE(s == String("aBc"));
    s.SetCaseSensitive(true);
    EXPECT_FALSE(s == "ABC");
    EXPECT_TRUE(s != String("ABC"));
    EXPECT_TRUE(s == "abc");
}

// Results are exactly -1, 0 or 1. CompareI uses folding to decide whether two bytes match, but the
// sign comes from the bytes as they stand: 'a' (97) against 'B' (66) gives 1, although b follows a
// in the alphabet. Bytes of 128 and above count as negative, so "\x80" sorts before "z".
TEST(StringCore, WholeComparisonsTable)
{
    struct Case
    {
        char const* mine;
        char const* theirs;
        int s;
        int i;
    } cases[] = {
        {"abc", "abc", 0, 0},  {"abc", "ABC", 1, 0}, {"a", "B", 1, 1},      {"B", "a", -1, -1},
        {"ab", "abc", -1, -1}, {"abc", "ab", 1, 1},  {"\x80", "z", -1, -1}, {"z", "\xff", 1, 1},
        {"", "", 0, 0},        {"[", "a", -1, -1},  // '[' is not folded: 91 < 97
    };
    for (auto const& c : cases)
    {
        String s(c.mine);
        EXPECT_EQ(s.CompareS(c.theirs), c.s) << c.mine << " vs " << c.theirs;
        EXPECT_EQ(s.CompareI(c.theirs), c.i) << c.mine << " vs " << c.theirs;
    }
}

// The count limits how far both texts are read, and a text that ends earlier sorts first. With
// "ABCxyz" and "abcdef", CompareI finds the first 3 bytes equal, and at 4 it meets 'x' against 'd'
// and gives 1.
TEST(StringCore, CountedComparisonsTable)
{
    struct Case
    {
        char const* mine;  // null: unset String
        char const* theirs;
        int n;
        int s;
        int i;
    } cases[] = {
        {"ABCxyz", "abcdef", 3, -1, 0},
        {"ABCxyz", "abcdef", 4, -1, 1},
        {"abcxyz", "abc", 3, 0, 0},
        {"abc", "xyz", 0, 0, 0},
        {"abc", "xyz", -1, 0, -1},    // CompareS: any n <= 0 is 0
        {"abcdef", "ABC", -1, 0, 0},  // CompareI: -1 tests the whole argument
        {"ab", "abc", -1, 0, -1},
        {"ab", "abc", 5, -1, -1},  // our text ends early
        {"abc", "ab", 5, 1, 1},
        {"ab", "ab", 5, 0, 0},
        {nullptr, "a", 2, -1, -1},
        {nullptr, nullptr, 2, 0, 0},
        {"a", nullptr, 2, 1, 1},
        {"a", nullptr, -1, 0, 0},  // CompareI: null argument gives n = 0
    };
    for (auto const& c : cases)
    {
        String s(c.mine);
        // A null char pointer must not be streamed, so the message names an unset String in words.
        EXPECT_EQ(s.CompareS(c.theirs, c.n), c.s) << (c.mine ? c.mine : "(unset)") << " n=" << c.n;
        EXPECT_EQ(s.CompareI(c.theirs, c.n), c.i) << (c.mine ? c.mine : "(unset)") << " n=" << c.n;
    }
}

// Slash and backslash match each other, and the table also accepts 'X' where the argument has a
// slash. Letter case counts. A count of -1 compares both texts to their ends, so "dir/file"
// differs from "dir/fil", whereas CompareI would stop at the argument's length. A count of 0
// matches even an unset String.
TEST(StringCore, CompareFilenameTable)
{
    struct Case
    {
        char const* mine;
        char const* theirs;
        int n;
        bool result;
    } cases[] = {
        {"dir/file", "dir\\file", -1, true},
        {"dir/file", "dir/fil", -1, false},
        {"dirXfile", "dir/file", -1, true},
        {"dir/file", "DIR/file", -1, false},
        {"abc", "abd", 2, true},
        {"abc", nullptr, 2, false},
        {"", "", -1, true},
        {nullptr, "a", 1, false},
        {"abc", nullptr, 0, true},
    };
    for (auto const& c : cases)
    {
        String s(c.mine);
        EXPECT_EQ(s.CompareFilename(String(c.theirs), c.n), c.result)
            << (c.mine ? c.mine : "(unset)") << " vs " << (c.theirs ? c.theirs : "(unset)");
    }
}

TEST(StringCore, HashesOfEmptyUnsetAndFoldedTexts)
{
    // 5381 is the starting value, which an empty text returns untouched. Unset and null give 0, so
    // the two cases stay distinct. Each byte then multiplies by 33 and is XORed in: "a" gives
    // 177573 ^ 97 = 177604.
    EXPECT_EQ(String("").GetHash(), 5381u);
    EXPECT_EQ(String().GetHash(), 0u);
    EXPECT_EQ(String().GetHashI(), 0u);
    EXPECT_EQ(String::GetHash(nullptr), 0u);
    EXPECT_EQ(String::GetHashI(nullptr, 3), 0u);
    EXPECT_EQ(String("ABC").GetHashI(), String("abc").GetHash());
    EXPECT_NE(String("ABC").GetHash(), String("abc").GetHash());
    // 5381 * 33 ^ 'a'
    EXPECT_EQ(String::GetHash("a"), (5381ull * 33) ^ 97u);
    // A byte of 128 or above mixes in its sign-extended value.
    EXPECT_EQ(String::GetHash("\xff"), (5381ull * 33) ^ 0xFFFFFFFFFFFFFFFFull);
}

// A count of 0 returns the starting value, a count beyond the end stops at the terminator, and -1
// takes the whole text.
TEST(StringCore, CountedHashes)
{
    EXPECT_EQ(String::GetHash("abcdef", 0), 5381u);
    EXPECT_EQ(String::GetHash("abcdef", 3), String::GetHash("abc"));
    EXPECT_EQ(String::GetHash("ab", 10), String::GetHash("ab"));
    EXPECT_EQ(String::GetHash("abcdef", -1), String::GetHash("abcdef"));
    EXPECT_EQ(String::GetHashI("ABCdef", 3), String::GetHash("abc"));
}

// A returned String stays untouched by the ring for nine more calls; the tenth hands out the same
// entry again. The test compares addresses, so it does not matter where earlier tests left the
// ring.
TEST(StringCore, DiscardableRingHasTenEntriesStartingAtOne)
{
    String* first = &GetDiscardableString();
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_NE(&GetDiscardableString(), first);
    }
    EXPECT_EQ(&GetDiscardableString(), first);  // the eleventh call
}

TEST(StringCore, FirstDiscardableCallReturnsEntryOne)
{
    // The index is set by hand because it is global. It advances before use and wraps at ten, so 0
    // leads to entry 1 and 9 leads to entry 0.
    gDiscardableStringPtr = 0;
    EXPECT_EQ(&GetDiscardableString(), &gDiscardableString[1]);
    gDiscardableStringPtr = 9;
    EXPECT_EQ(&GetDiscardableString(), &gDiscardableString[0]);
}

TEST(StringCore, StringStringIndexesModuloTwo)
{
    StringString pair;
    pair[0] = "search";
    pair[1] = "replace";
    EXPECT_STREQ(pair.mFirst.c(), "search");
    EXPECT_STREQ(pair.mSecond.c(), "replace");
    // The index is reduced modulo 2, so 2 reaches the first member and 5 the second; no index is
    // out of range here.
    EXPECT_EQ(&pair[2], &pair.mFirst);
    EXPECT_EQ(&pair[5], &pair.mSecond);
    StringString copy = pair;
    EXPECT_EQ(pair.mFirst.Shares(), 2);
    EXPECT_STREQ(copy[1].c(), "replace");
}

TEST(StringCore, CharPointerConversionGivesTheText)
{
    String s("text");
    char* p = s;
    EXPECT_STREQ(p, "text");
    EXPECT_EQ(std::string(s.c()), "text");
}

// Only A to Z fold: the bytes around them, digits and bytes above 127 stay as they are.
TEST(StringFoldTest, OnlyTheLettersAToZFold)
{
    // '@' and '[' sit right outside A to Z, '`' and '{' right outside a to z, so a range that is
    // off by one shows up. The bytes 0xC4 and 0xE4 differ by 32 like a letter pair, and must still
    // not fold.
    std::string const from = std::string("@AMZ[`amz{09") + "\xC4\xE4\x80";
    std::string const to = std::string("@amz[`amz{09") + "\xC4\xE4\x80";
    for (size_t i = 0; i < from.size(); i++) EXPECT_EQ(FoldAZ(from[i]), to[i]) << i;
    EXPECT_EQ(FoldedAZ(from), to);
    // The std::string form goes by length, so the letter behind the zero byte is folded too.
    EXPECT_EQ(FoldedAZ(std::string("A\0B", 3)), std::string("a\0b", 3));
}

// The readers' byte classes do not follow the locale and take no byte above 127.
TEST(StringFoldTest, TheByteClassesAreTheCLocales)
{
    for (int b = 0; b < 256; b++)
    {
        // Where char is signed, b from 128 up becomes negative here. IsBlankOrControl must still
        // reject those bytes, although a plain signed test for 32 or less would accept them.
        char c = static_cast<char>(b);
        EXPECT_EQ(IsAsciiDigit(c), b >= '0' && b <= '9') << b;
        EXPECT_EQ(IsCSpace(c), b == ' ' || (b >= 9 && b <= 13)) << b;
        EXPECT_EQ(IsBlankOrControl(c), b <= 32) << b;
        EXPECT_EQ(IsPathSeparator(c), b == '/' || b == '\\') << b;
        // Works out the expected value on its own: '7' gives 7, 'c' and 'C' give 12, and a byte
        // that is no hex digit gives -1.
        int hex = b >= '0' && b <= '9'   ? b - '0'
                  : b >= 'a' && b <= 'f' ? b - 'a' + 10
                  : b >= 'A' && b <= 'F' ? b - 'A' + 10
                                         : -1;
        EXPECT_EQ(HexDigitValue(c), hex) << b;
    }
}

}  // namespace
