// String editing: insert, write, delete, filter, trim, replace, case and size.
#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "tests/engine/cursor_string.h"

namespace
{

// Runs String edits and compares the text, length and unset state they leave with expected values.
// Many edits are rows of this type: RunEdits builds a fresh String from the starting text, passes
// it by reference to the row's lambda and checks the result, so one row can't affect another.
// Checks that need a return value, a buffer address, the share count or the token cursor are
// written out as separate tests, because a row describes only a text. An unset String and an empty
// one count as different results.
struct EditCase
{
    char const* name;
    char const* before;  // null: unset
    std::function<void(String&)> edit;
    char const* after;  // null: unset afterwards
};

// A null expected text demands an unset String, while "" demands a set one of length 0. Deletion
// uses both: Delete(0) on "abcde" must end unset, but on "" it must stay "".
void RunEdits(std::initializer_list<EditCase> cases)
{
    for (auto const& c : cases)
    {
        String s(c.before);
        c.edit(s);
        if (!c.after)
        {
            EXPECT_TRUE(s.IsUnset()) << c.name << ": got " << s.c();
            // The checks below pass the expected text to strlen, which must not get a null
            // pointer.
            continue;
        }
        EXPECT_FALSE(s.IsUnset()) << c.name;
        EXPECT_STREQ(s.c(), c.after) << c.name;
        // EXPECT_STREQ stops at the first zero byte, so a stale stored length or stray bytes after
        // the text show up only here.
        EXPECT_EQ(s.Len(), int(std::strlen(c.after))) << c.name;
    }
}

TEST(StringEdit, Insertion)
{
    // The position is clamped to the text: 99 acts as 3 and -3 as 0. Text overloads take position
    // then count, but the repeated byte takes count then position, so ('-', 3, 1) puts three
    // dashes at index 1. Inserting a String into itself must use its old text: "a" + "abc" + "bc".
    RunEdits({
        {"past end appends", "abc", [](String& s) { s.Insert("XY", 99); }, "abcXY"},
        {"negative prepends", "abc", [](String& s) { s.Insert("XY", -3); }, "XYabc"},
        {"middle", "abc", [](String& s) { s.Insert("XY", 1); }, "aXYbc"},
        {"null text", "abc", [](String& s) { s.Insert(static_cast<char const*>(nullptr), 1); },
         "abc"},
        {"into unset", nullptr, [](String& s) { s.Insert("hi", 5); }, "hi"},
        {"first n", "abc", [](String& s) { s.Insert("XYZ", 1, 2); }, "aXYbc"},
        {"n past text", "abc", [](String& s) { s.Insert("XY", 3, 10); }, "abcXY"},
        {"n zero", "abc", [](String& s) { s.Insert("XY", 3, 0); }, "abc"},
        {"string", "abc", [](String& s) { s.Insert(String("--"), 2); }, "ab--c"},
        {"string n", "abc", [](String& s) { s.Insert(String("1234"), 0, 2); }, "12abc"},
        {"empty string", "abc", [](String& s) { s.Insert(String(""), 0); }, "abc"},
        {"byte", "abc", [](String& s) { s.Insert('!', 3); }, "abc!"},
        {"zero byte", "abc", [](String& s) { s.Insert('\0', 1); }, "abc"},
        {"repeated byte", "abc", [](String& s) { s.Insert('-', 3, 1); }, "a---bc"},
        {"repeated none", "abc", [](String& s) { s.Insert('-', 0, 1); }, "abc"},
        {"itself", "abc", [](String& s) { s.Insert(s, 1); }, "aabcbc"},
    });
}

// Unlike the single-byte overload, which ignores a zero byte, the counted one stores it. The row
// table can't express this, since it measures the expected text with strlen.
TEST(StringEdit, RepeatedZeroByteIsInsertedAndCounted)
{
    String s("ab");
    s.Insert('\0', 2, 1);
    EXPECT_EQ(s.Len(), 4);
    // Five bytes take in the four of the text and the terminator.
    EXPECT_EQ(std::memcmp(s.c(), "a\0\0b", 5), 0);
}

TEST(StringEdit, Overwriting)
{
    // Bytes are replaced from the clamped position and any surplus lengthens the text: "XYZ" at 2
    // in "abcd" replaces "cd" and appends "Z". In the self-write row, a plain forward copy would
    // read bytes it had just overwritten and give "ababab" instead of "ababcd".
    RunEdits({
        {"runs past end", "abcd", [](String& s) { s.Write("XYZ", 2); }, "abXYZ"},
        {"inside", "abcdef", [](String& s) { s.Write("XY", 1); }, "aXYdef"},
        {"past length appends", "ab", [](String& s) { s.Write("XY", 50); }, "abXY"},
        {"negative start", "abcd", [](String& s) { s.Write("XY", -5); }, "XYcd"},
        {"byte", "abc", [](String& s) { s.Write('Z', 1); }, "aZc"},
        {"byte at end", "abc", [](String& s) { s.Write('Z', 3); }, "abcZ"},
        {"zero byte", "abc", [](String& s) { s.Write('\0', 1); }, "abc"},
        {"repeated", "abcdef", [](String& s) { s.Write('-', 3, 4); }, "abcd---"},
        {"first n", "abcdef", [](String& s) { s.Write("XYZ", 0, 2); }, "XYcdef"},
        {"string", "abcdef", [](String& s) { s.Write(String("12"), 4); }, "abcd12"},
        {"string n", "abcdef", [](String& s) { s.Write(String("123"), 5, 2); }, "abcde12"},
        {"itself", "abcd", [](String& s) { s.Write(s, 2); }, "ababcd"},
    });
}

// Delete(pos, count) cuts a range and clips it to the text, so (-1, 3) covers indexes -1 to 1 and
// removes "ab". Delete(n) with one number instead keeps the first n bytes.
TEST(StringEdit, DeletionAndFiltering)
{
    // In the huge count row, 2 + 0x7fffffff doesn't fit an int, so the end of the range can't be
    // computed by plain int addition. Delete with a text removes each match, DeleteI just the
    // first. Filter tells an empty set, which leaves "", from a null one, which leaves the String
    // unset.
    RunEdits({
        {"range", "abcde", [](String& s) { s.Delete(1, 2); }, "ade"},
        {"range past end", "abcde", [](String& s) { s.Delete(3, 99); }, "abc"},
        {"negative pos", "abcde", [](String& s) { s.Delete(-1, 3); }, "cde"},
        {"pos at length", "abcde", [](String& s) { s.Delete(5, 1); }, "abcde"},
        {"empty range", "abcde", [](String& s) { s.Delete(2, 0); }, "abcde"},
        {"huge count", "abcde", [](String& s) { s.Delete(2, 0x7fffffff); }, "ab"},
        {"keep first n", "abcde", [](String& s) { s.Delete(3); }, "abc"},
        {"keep zero", "abcde", [](String& s) { s.Delete(0); }, nullptr},
        {"keep more", "abcde", [](String& s) { s.Delete(9); }, "abcde"},
        {"keep zero of empty", "", [](String& s) { s.Delete(0); }, ""},
        {"every occurrence", "aaaaa", [](String& s) { s.Delete("aa"); }, "a"},
        {"text absent", "abc", [](String& s) { s.Delete("x"); }, "abc"},
        {"first ignoring case", "abcb", [](String& s) { s.DeleteI("B"); }, "acb"},
        {"ignoring case absent", "abc", [](String& s) { s.DeleteI("x"); }, "abc"},
        {"remove set", "abcab", [](String& s) { s.Remove("ab"); }, "c"},
        {"remove null set", "abc", [](String& s) { s.Remove(nullptr); }, "abc"},
        {"filter set", "abcab", [](String& s) { s.Filter("ab"); }, "abab"},
        {"filter empty set", "abc", [](String& s) { s.Filter(""); }, ""},
        {"filter null set", "abc", [](String& s) { s.Filter(nullptr); }, nullptr},
        {"filter empty text", "", [](String& s) { s.Filter("a"); }, nullptr},
        {"non printable", "a\tb\nc\x80\xff~", [](String& s) { s.RemoveNonPrintableCharacters(); },
         "abc~"},
    });
}

TEST(StringEdit, Trimming)
{
    // Where char is signed, the bytes of "\xc3\xa9" are negative, and a bare comparison with the
    // space would trim them. Extra spaces collapse from three to one, but a space followed by a
    // tab stays. For file names, two slashes after a colon survive and a third is dropped; in a
    // mixed pair the first character wins.
    RunEdits({
        {"leading", " \t\x01 ab ", [](String& s) { s.RemoveLeadingSpaces(); }, "ab "},
        {"leading none", "ab ", [](String& s) { s.RemoveLeadingSpaces(); }, "ab "},
        {"leading all", "   ", [](String& s) { s.RemoveLeadingSpaces(); }, ""},
        {"trailing", " ab \r\n", [](String& s) { s.RemoveTrailingSpaces(); }, " ab"},
        {"high bytes stay", "\xc3\xa9", [](String& s) { s.RemoveTrailingSpaces(); }, "\xc3\xa9"},
        {"extra", "  a   b\t", [](String& s) { s.RemoveExtraSpaces(); }, "a b"},
        {"extra mixed run", "a \tb", [](String& s) { s.RemoveExtraSpaces(); }, "a \tb"},
        {"extra letters kept", "aa  bb", [](String& s) { s.RemoveExtraSpaces(); }, "aa bb"},
        {"file double slash", "a//b", [](String& s) { s.RemoveRedundantFilenameCharacters(); },
         "a/b"},
        {"file after colon", "c://x", [](String& s) { s.RemoveRedundantFilenameCharacters(); },
         "c://x"},
        {"file three after colon", "c:///x",
         [](String& s) { s.RemoveRedundantFilenameCharacters(); }, "c://x"},
        {"file mixed", "a\\/b", [](String& s) { s.RemoveRedundantFilenameCharacters(); }, "a\\b"},
        {"file trims", " sandbox://a//b.txt ",
         [](String& s) { s.RemoveRedundantFilenameCharacters(); }, "sandbox://a/b.txt"},
    });
}

TEST(StringEdit, ReplaceTexts)
{
    struct Case
    {
        char const* text;
        char const* search;
        char const* repl;
        // A negative start searches from 0, so -4 still replaces all of "aaa"; a start past the
        // end finds nothing.
        int start;
        bool result;
        char const* after;
    } cases[] = {
        {"aaa", "a", "bb", 0, true, "bbbbbb"},  {"aaa", "a", "bb", 2, true, "aabb"},
        {"aaa", "", "bb", 0, false, "aaa"},     {"aaa", nullptr, "bb", 0, false, "aaa"},
        {"aaa", "a", nullptr, 0, false, "aaa"}, {"aaa", "x", "y", 0, false, "aaa"},
        {"abcabc", "bc", "", 0, true, "aa"},    {"aaa", "a", "b", 99, false, "aaa"},
        {"aaa", "a", "b", -4, true, "bbb"},
    };
    for (auto const& c : cases)
    {
        String s(c.text);
        // False has to go together with an unchanged text, so both are checked for each row.
        EXPECT_EQ(s.Replace(c.search, c.repl, c.start), c.result) << c.text;
        EXPECT_STREQ(s.c(), c.after) << c.text;
    }
    String same("abc");
    // One pointer serves as both search and replacement, which is refused although "b" occurs in
    // the text. Two equal literals would not be certain to share an address.
    char const* p = "b";
    EXPECT_FALSE(same.Replace(p, p, 0));
    String empty("");
    EXPECT_FALSE(empty.Replace("a", "b", 0));
}

TEST(StringEdit, ReplaceIgnoringCase)
{
    String s("Hello HELLO hello");
    EXPECT_TRUE(s.ReplaceI("hello", "bye", 0));
    EXPECT_STREQ(s.c(), "bye bye bye");
    // The text is now "bye bye bye", so nothing is left to match.
    EXPECT_FALSE(s.ReplaceI("HELLO", "x", 0));
}

TEST(StringEdit, ReplaceByteByByte)
{
    String s("a.b.c");
    EXPECT_TRUE(s.Replace('.', '/', 0));
    EXPECT_STREQ(s.c(), "a/b/c");
    String t("a.b.c");
    // The search starts at the 'b', so the dot at index 1 stays.
    EXPECT_TRUE(t.Replace('.', '/', 2));
    EXPECT_STREQ(t.c(), "a.b/c");
    EXPECT_FALSE(t.Replace('.', '/', 5));  // start at the length
    // The byte overload refuses a negative start, whereas the text overload treats it as 0.
    EXPECT_FALSE(t.Replace('.', '/', -1));
    EXPECT_FALSE(t.Replace('x', '/', 0));
    EXPECT_STREQ(t.c(), "a.b/c");
}

TEST(StringEdit, ReplacePairsInOnePass)
{
    Array<StringString> pairs;
    pairs[0][0] = "<";
    pairs[0][1] = "&lt;";
    pairs[1][0] = ">";
    pairs[1][1] = "&gt;";
    pairs[2][0] = "";  // skipped
    // This text would appear in the result if the empty search text were allowed to match.
    pairs[2][1] = "never";
    String s("a<b>c");
    s.Replace(pairs, 0);
    EXPECT_STREQ(s.c(), "a&lt;b&gt;c");

    String from("<x<");
    // Start 1 is the 'x', so the "<" before it is kept.
    from.Replace(pairs, 1);
    EXPECT_STREQ(from.c(), "<x&lt;");

    String none("plain");
    // Comparing the address as well as the text shows whether a buffer was rebuilt for no reason.
    char const* before = none.c();
    none.Replace(pairs, 0);
    EXPECT_EQ(none.c(), before);  // nothing matched: untouched

    String past("<<");
    past.Replace(pairs, 2);
    EXPECT_STREQ(past.c(), "<<");
}

TEST(StringEdit, ReplacePairsContinuesFromLastMatchedByte)
{
    // After "ab" matches, the next pair is tried at the "b".
    Array<StringString> pairs;
    pairs[0][0] = "ab";
    pairs[0][1] = "1";
    pairs[1][0] = "bc";
    pairs[1][1] = "2";
    String s("abc");
    // "ab" matches at 0 and gives "1"; the scan resumes at index 1, where "bc" gives "2". Resuming
    // after the whole match would leave "1c".
    s.Replace(pairs, 0);
    EXPECT_STREQ(s.c(), "12");
}

TEST(StringEdit, CaseChanges)
{
    // Only ASCII letters change, so \xe9 and \xc9 stay as they are. Capitalize starts a new word
    // after an underscore or a space, and with true it also lowers the other letters: "hELLO"
    // becomes "Hello".
    RunEdits({
        {"upper", "abZ9\xe9", [](String& s) { s.Uppercase(); }, "ABZ9\xe9"},
        {"lower", "ABz9\xc9", [](String& s) { s.Lowercase(); }, "abz9\xc9"},
        {"capitalize", "hello_world foo", [](String& s) { s.Capitalize(false); },
         "Hello_World Foo"},
        {"capitalize lower first", "hELLO", [](String& s) { s.Capitalize(true); }, "Hello"},
        {"reverse", "abc", [](String& s) { s.Reverse(); }, "cba"},
        {"reverse one", "a", [](String& s) { s.Reverse(); }, "a"},
    });
    String s("abc");
    String upper = s.ToUpper();
    EXPECT_STREQ(upper.c(), "ABC");
    EXPECT_STREQ(s.c(), "abc");
}

TEST(StringEdit, InPlaceEditUnsharesFirstAndKeepsTokenCursor)
{
    CursorString s("abc def");
    String other(s);
    s.SetCursorOffset(4);
    // The buffer is shared with the copy here, so it must be split before the first byte is
    // written, or the copy would change too.
    s.Uppercase();
    EXPECT_STREQ(other.c(), "abc def");
    EXPECT_STREQ(s.c(), "ABC DEF");
    // Uppercase keeps the length, so offset 4 still lies within the text.
    EXPECT_EQ(s.CursorOffset(), 4);
    EXPECT_EQ(s.Shares(), 1);
    EXPECT_EQ(other.Shares(), 1);

    // The cursor is kept as a plain offset and isn't mirrored along with the bytes.
    s.Reverse();
    EXPECT_EQ(s.CursorOffset(), 4);
}

TEST(StringEdit, CaseChangeWithNothingToDoKeepsSharing)
{
    String s("ABC");
    String other(s);
    s.Uppercase();
    // This compares addresses, not texts: equal pointers mean that no private copy was made.
    EXPECT_EQ(s.c(), other.c());
}

TEST(StringEdit, RebuildClearsTokenCursorAndKeepsFlags)
{
    CursorString s("abcdef");
    s.SetCursorOffset(2);
    s.SetCaseSensitive(true);
    s.SetXMLStepPosition(3);
    // Deleting moves the bytes after the cut, so the old cursor no longer fits and becomes -1.
    // Case sensitivity and the XML step position belong to the String and must be carried over.
    s.Delete(0, 1);
    EXPECT_EQ(s.CursorOffset(), -1);
    EXPECT_TRUE(s.IsCaseSensitive());
    EXPECT_EQ(s.XMLStepPosition(), 3);
}

TEST(StringEdit, SizeAndConcatenate)
{
    // Size pads with spaces or cuts, and 0 leaves the String unset. Concatenate stops at the end
    // of the source however large the count, so appending "ab" to itself with count 5 adds two
    // bytes.
    RunEdits({
        {"pad", "ab", [](String& s) { s.Size(5); }, "ab   "},
        {"cut", "abcdef", [](String& s) { s.Size(2); }, "ab"},
        {"zero", "ab", [](String& s) { s.Size(0); }, nullptr},
        {"pad unset", nullptr, [](String& s) { s.Size(2); }, "  "},
        {"concat n", "ab", [](String& s) { s.Concatenate("cdef", 2); }, "abcd"},
        {"concat short", "ab", [](String& s) { s.Concatenate("c", 9); }, "abc"},
        {"concat zero", "ab", [](String& s) { s.Concatenate("c", 0); }, "ab"},
        {"concat string", "ab", [](String& s) { s.Concatenate(String("xyz"), 2); }, "abxy"},
        {"concat itself", "ab", [](String& s) { s.Concatenate(s, 5); }, "abab"},
    });
}

TEST(StringEdit, CopyIsOwnedByCaller)
{
    String unset;
    char* copy = unset.c_copy();
    EXPECT_STREQ(copy, "");
    // Asking for a copy also changes the source: an unset String is set afterwards.
    EXPECT_FALSE(unset.IsUnset());
    // The caller owns the copy and must release it with delete[].
    delete[] copy;
    String s("text");
    copy = s.c_copy();
    EXPECT_STREQ(copy, "text");
    EXPECT_NE(copy, s.c());
    delete[] copy;
}

TEST(StringEdit, CompHelpers)
{
    EXPECT_TRUE(Comp("abc", "abd", 2));
    EXPECT_FALSE(Comp("abc", "abd", 3));
    EXPECT_FALSE(Comp("ab", "ab", 3));  // the zero byte is reached
    // Zero bytes to compare means no difference, whatever the texts.
    EXPECT_TRUE(Comp("x", "y", 0));
    EXPECT_TRUE(CompI("ABc", "abC", 3));
    // '[' and '{' differ by 0x20, just as 'A' and 'a' do, so folding case without first checking
    // for a letter would make them equal.
    EXPECT_FALSE(CompI("[", "{", 1));
    EXPECT_FALSE(Comp(nullptr, "a", 1));
}

}  // namespace

namespace
{

TEST(StringEdit, LengthThatCannotBeHeldThrowsAndKeepsTheText)
{
    String s("abc");
    // The new length would be 3 + INT_MAX, which an int can't hold.
    EXPECT_THROW(s.Insert('x', INT_MAX, 1), std::length_error);
    EXPECT_THROW(s.Write('x', INT_MAX, 2), std::length_error);
    // INT_MAX itself fits an int, but the text and its terminator together would need one byte
    // more.
    EXPECT_THROW(s.Size(INT_MAX), std::length_error);
    // All three calls must fail before they touch the text or its buffer.
    EXPECT_STREQ(s.c(), "abc");
    EXPECT_EQ(s.Shares(), 1);
}

}  // namespace
