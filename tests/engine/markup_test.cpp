// Reading XML-like and ZML markup held in a String.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

namespace
{
// Goes by Len() and not by the first zero byte, so a wrong length shows up in the comparisons.
std::string MarkupText(String const& s)
{
    return std::string(s.c(), static_cast<size_t>(s.Len()));
}

// Copies the entries into standard strings, which gtest can compare as a list and print on
// failure.
std::vector<std::string> Texts(Array<String>& a)
{
    std::vector<std::string> out;
    for (int i = 0; i < a.Size(); ++i) out.push_back(MarkupText(a[i]));
    return out;
}

// Holds everything one read produces, so a test can check the result, both output strings and the
// printed message together.
struct Element
{
    bool read;
    std::string name;
    std::string body;
    std::string output;  // what the reader printed
};

Element ReadXML(char const* markup, bool zml = false)
{
    String s(markup);
    // Both outputs start with old content, so the cases that expect empty strings after a failed
    // read prove that the reader clears them.
    String name("stale");
    String body("stale");
    // gtest allows one stdout capture at a time, so this one must be closed by GetCapturedStdout
    // before the next starts. Nothing between the two calls may return early.
    testing::internal::CaptureStdout();
    bool read = zml ? s.ParseZML(name, body) : s.ParseXML(name, body);
    std::string output = testing::internal::GetCapturedStdout();
    return {read, MarkupText(name), MarkupText(body), output};
}

std::vector<std::string> Pieces(char const* markup, bool zml = false)
{
    String s(markup);
    std::vector<std::string> pieces;
    String piece;
    // Every step consumes at least one byte.
    for (int guard = 0; guard <= s.Len(); ++guard)
    {
        bool more = zml ? s.StepZML(piece) : s.StepXML(piece);
        if (!more)
        {
            // The step that reports the end must also empty the piece, or a caller could take the
            // previous piece for a new one.
            EXPECT_EQ(piece.Len(), 0);
            return pieces;
        }
        pieces.push_back(MarkupText(piece));
    }
    ADD_FAILURE() << "stepping did not end on " << markup;
    return pieces;
}
}  // namespace

TEST(StringMarkup, ParsesTagTexts)
{
    struct Case
    {
        char const* tag;
        bool selfClosing;
        char const* name;
        std::vector<std::string> attributes;
    };
    // Blanks split the tag into a name and attributes, but not inside quotes, and the quotes stay
    // in the attribute text. An unterminated quote runs to the end of the tag.
    Case const cases[] = {
        {"a", false, "a", {}},
        {"br/", true, "br", {}},
        {"img src=x /", true, "img", {"src=x"}},
        {"  \t img src=x alt='a b' /\r\n", true, "img", {"src=x", "alt='a b'"}},
        {"p title=\"x 'y' z\" id=1", false, "p", {"title=\"x 'y' z\"", "id=1"}},
        {"a x=1  y=2", false, "a", {"x=1"}},   // two blanks end the list
        {"a x/ / y", false, "a", {"x", "y"}},  // a token left empty by its "/" is skipped
        {"/", true, "", {}},
        {"", false, "", {}},
        {"a b='unterminated c", false, "a", {"b='unterminated c"}},
    };
    for (Case const& c : cases)
    {
        String tag(c.tag);
        String name("stale");
        Array<String> attributes;
        // The old entry shows that the list is emptied before the attributes are added.
        attributes.Add(String("stale"));
        // The return value says whether the tag closes itself, not whether parsing worked: a plain
        // "a" returns false with its name filled in.
        EXPECT_EQ(tag.ParseXMLTag(name, &attributes), c.selfClosing) << c.tag;
        EXPECT_EQ(MarkupText(name), c.name) << c.tag;
        EXPECT_EQ(Texts(attributes), c.attributes) << c.tag;
        // A fresh string is needed because parsing trims the tag text in place.
        String zml(c.tag);
        EXPECT_EQ(zml.ParseZMLTag(name), c.selfClosing) << c.tag;
        EXPECT_EQ(MarkupText(name), c.name) << c.tag;
    }
}

TEST(StringMarkup, ParsingATagTrimsTheTagText)
{
    String tag(" \ta b \r\n");
    String name;
    // The attribute list may be left out. The string the call works on is changed: outer blanks
    // and line ends are gone afterwards.
    tag.ParseXMLTag(name);
    EXPECT_EQ(MarkupText(tag), "a b");
}

TEST(StringMarkup, ReadsElements)
{
    struct Case
    {
        char const* markup;
        bool read;
        char const* name;
        char const* body;
    };
    // Text before the first tag is skipped, and end tags match without regard to case while the
    // name keeps its opening spelling. Inside a body any tag opens a level, even <c/>, and any
    // closing tag ends one whatever its name. In <a><b><c/></b></b></a>, b and c open two levels,
    // the two </b> end them, and </a> is then the match. Line breaks at the start of a body are
    // dropped, and \r\n inside it becomes \n.
    Case const cases[] = {
        {"<a>x</a>", true, "a", "x"},
        {"<A>x</a>", true, "A", "x"},
        {"junk <a>x</A> more", true, "a", "x"},
        {"<br/>", true, "br", ""},
        {"<img src=x />", true, "img", ""},
        {"<a>\r\n\r\nline1\r\nline2\r\n</a>", true, "a", "line1\nline2"},
        {"<a> x \x01\t</a>", true, "a", " x "},  // bytes 0 to 31 trimmed at the end only
        {"<a><b>1</b></a>", true, "a", "<b>1</b>"},
        {"<a><b><c/></b></b></a>", true, "a", "<b><c/></b></b>"},
        {"<a><!-- note --></a>", false, "", ""},  // counted as an opening
        {"<a>x</ab></a>", false, "", ""},
        {"<a>x</a >", false, "", ""},
        {"", false, "", ""},
        {"no tags", false, "", ""},
        {"<a", false, "", ""},
        {"<a>x", false, "", ""},
        {"<a>x<", false, "", ""},
        {"<a>x</", false, "", ""},
        {"<a>x</a", false, "", ""},
    };
    for (Case const& c : cases)
    {
        // Failed reads print a message, which ReadXML captures, so the bad rows do not clutter the
        // test output.
        Element e = ReadXML(c.markup);
        EXPECT_EQ(e.read, c.read) << c.markup;
        EXPECT_EQ(e.name, c.name) << c.markup;
        EXPECT_EQ(e.body, c.body) << c.markup;
    }
}

TEST(StringMarkup, ReportsMissingEndTagsAndStrayClosingTags)
{
    // <br/> opens a level that </a> then ends, which leaves no end tag for a itself.
    Element nested = ReadXML("<a><br/></a>");
    EXPECT_FALSE(nested.read);
    EXPECT_EQ(nested.output, "PARSEXML Error: End tag (a) not found.\n");

    // </b> arrives with no inner level open and is not the end of a either, so it counts as one
    // closing tag too many.
    Element stray = ReadXML("<a></b>");
    EXPECT_FALSE(stray.read);
    EXPECT_EQ(stray.output, "PARSEXML Error: Too many closing tags found.\n");

    Element zml = ReadXML("[list]x", true);
    EXPECT_FALSE(zml.read);
    EXPECT_EQ(zml.output, "PARSEZML Error: End tag (list) not found.\n");

    // A successful read must print nothing.
    EXPECT_EQ(ReadXML("<a>x</a>").output, "");
}

TEST(StringMarkup, ReadsZMLElements)
{
    struct Case
    {
        char const* markup;
        bool read;
        char const* name;
        char const* body;
    };
    // Here only tags with the element's own name count towards nesting, unlike in the XML reader.
    // In [a][a]x[/a][/A] the first end tag closes the inner a and the second the outer one, again
    // regardless of case. With a single end tag the outer element stays open and the read fails.
    Case const cases[] = {
        {"[b]bold[/b]", true, "b", "bold"},
        {"[img src=x /]", true, "img", ""},
        {"[a][/b][/a]", true, "a", "[/b]"},  // a stray closing tag is body text
        {"[a][a]x[/a][/A]", true, "a", "[a]x[/a]"},
        {"[a][a k=1]x[/a][/a]", true, "a", "[a k=1]x[/a]"},
        {"[a][ab]x[/a]", true, "a", "[ab]x"},  // another name does not nest
        {"[ID]12[/ID][STATUS]ok[/STATUS]", true, "ID", "12"},
        {"[a][a]x[/a]", false, "", ""},
    };
    for (Case const& c : cases)
    {
        Element e = ReadXML(c.markup, true);
        EXPECT_EQ(e.read, c.read) << c.markup;
        EXPECT_EQ(e.name, c.name) << c.markup;
        EXPECT_EQ(e.body, c.body) << c.markup;
    }
}

TEST(StringMarkup, ElementsFollowOneAnotherFromTheStepPosition)
{
    // The string remembers its step position, so each ParseXML call goes on where the last one
    // stopped.
    String s("<a k='v'>1</a><b/>\n<c>3</c>");
    String name;
    String body;
    Array<String> attributes;
    ASSERT_TRUE(s.ParseXML(name, body, &attributes));
    EXPECT_EQ(MarkupText(name), "a");
    EXPECT_EQ(Texts(attributes), std::vector<std::string>{"k='v'"});
    // Counting from 0, the end tag </a> covers positions 10 to 13, and the next read has to start
    // from its last byte without tripping over it.
    EXPECT_EQ(s.XMLStepPosition(), 13);  // on the ">" of the end tag
    ASSERT_TRUE(s.ParseXML(name, body, &attributes));
    EXPECT_EQ(MarkupText(name), "b");
    // An element without attributes empties the list, so nothing from the element before is left
    // in it.
    EXPECT_TRUE(attributes.IsEmpty());
    ASSERT_TRUE(s.ParseXML(name, body));
    EXPECT_EQ(MarkupText(name), "c");
    EXPECT_EQ(MarkupText(body), "3");
    // At the end of the text the read fails and clears the name, which still held "c".
    EXPECT_FALSE(s.ParseXML(name, body));
    EXPECT_EQ(name.Len(), 0);
}

TEST(StringMarkup, LooksUpTopLevelElements)
{
    String s("<a>1</a><b><c>2</c></b>");
    // c exists only inside b, and the lookup does not descend into bodies.
    EXPECT_EQ(MarkupText(s.GetXML("c")), "");
    EXPECT_EQ(MarkupText(s.GetXML("B")), "<c>2</c>");
    // a lies before b, so finding it after the lookup of "B" shows that a lookup does not depend
    // on where an earlier one ended.
    EXPECT_EQ(MarkupText(s.GetXML("a")), "1");
    String z("[ID]7[/ID][STATUS]ok[/STATUS][STATUSREASON]fine[/STATUSREASON]");
    EXPECT_EQ(MarkupText(z.GetZML("status")), "ok");
    // STATUS comes first and is the start of this name, so the names must be compared whole.
    EXPECT_EQ(MarkupText(z.GetZML("StatusReason")), "fine");
    EXPECT_EQ(MarkupText(z.GetZML("id")), "7");
    EXPECT_EQ(MarkupText(z.GetZML("missing")), "");
    // A missing element gives an empty string that is set, so it looks the same as an element with
    // an empty body.
    EXPECT_FALSE(z.GetZML("missing").IsUnset());
}

TEST(StringMarkup, TokenizesTopLevelElements)
{
    String s("<a>1</a> <b><c>2</c></b><d/>");
    Array<StringString> out;
    StringString kept;
    kept.mFirst = "kept";
    // TokenizeXML appends to the array, while ParseXMLTag empties its list first; the kept entry
    // must survive in front.
    out.Add(kept);
    s.TokenizeXML(out);
    // One kept entry plus a, b and d. The blank between elements adds nothing, and c stays inside
    // the body of b.
    ASSERT_EQ(out.Size(), 4);
    EXPECT_EQ(MarkupText(out[0].mFirst), "kept");
    EXPECT_EQ(MarkupText(out[1].mFirst), "a");
    EXPECT_EQ(MarkupText(out[1].mSecond), "1");
    EXPECT_EQ(MarkupText(out[2].mFirst), "b");
    EXPECT_EQ(MarkupText(out[2].mSecond), "<c>2</c>");
    EXPECT_EQ(MarkupText(out[3].mFirst), "d");
    EXPECT_EQ(MarkupText(out[3].mSecond), "");
}

TEST(StringMarkup, StepsThroughTagsAndText)
{
    struct Case
    {
        char const* markup;
        std::vector<std::string> pieces;
    };
    // A piece is either one whole tag with its brackets or the text up to the next tag. Comments
    // from "<--" to "-->" vanish, and the text on both sides joins into one piece, so x<--c-->y
    // gives "xy". A text holding only a comment still gives one empty piece, so the end shows in
    // the return value and not in an empty piece.
    Case const cases[] = {
        {"x<--c-->y<t>z", {"xy", "<t>", "z"}},
        {"<b>bold</b> text", {"<b>", "bold", "</b>", " text"}},
        {"a<-->b", {"ab"}},                // "<-->" is a whole comment
        {"a<--x--><--y-->b", {"ab"}},      // comments one after another
        {"a<--x--><t>", {"a", "<t>"}},     // a tag after a comment stays a tag
        {"<t<--x>-->u>v", {"<tu>", "v"}},  // comments inside a tag
        {"a<--unterminated", {"a"}},
        {"<unterminated", {"<unterminated"}},
        {"<a><<b>>", {"<a>", "<<b>", ">"}},
        {"<!-- x -->y", {"<!-- x -->", "y"}},  // "<!--" opens no comment
        {"", {}},
        {"<--only-->", {""}},
    };
    for (Case const& c : cases) EXPECT_EQ(Pieces(c.markup), c.pieces) << c.markup;
    EXPECT_EQ(Pieces("x[--c--]y[t]z", true), (std::vector<std::string>{"xy", "[t]", "z"}));
    // In ZML mode angle brackets are ordinary text.
    EXPECT_EQ(Pieces("a<t>b", true), (std::vector<std::string>{"a<t>b"}));
}

TEST(StringMarkup, StepsCharacterByCharacter)
{
    struct Case
    {
        char const* markup;
        std::string chars;
    };
    Case const cases[] = {
        {"a<--c-->b", "ab"}, {"a<-->b", "ab"}, {"<--x--><--y-->z", "z"},
        {"a<--c-->", "a"},   {"a<--c", "a"},   {"<t>", "<t>"},
    };
    for (Case const& c : cases)
    {
        String s(c.markup);
        std::string chars;
        // A return of 0 marks the end of the text, so the loop needs no separate length check.
        for (char ch = s.StepXMLChar(); ch != 0; ch = s.StepXMLChar()) chars += ch;
        EXPECT_EQ(chars, c.chars) << c.markup;
        // The position must reach the very end even when the text closes with a comment or with an
        // unfinished one.
        EXPECT_EQ(s.XMLStepPosition(), s.Len()) << c.markup;
        // Calls past the end keep returning 0 and must not push the position any further.
        EXPECT_EQ(s.StepXMLChar(), 0);
        EXPECT_EQ(s.XMLStepPosition(), s.Len()) << c.markup;
    }
    String z("a[--c--]b");
    EXPECT_EQ(z.StepZMLChar(), 'a');
    EXPECT_EQ(z.StepZMLChar(), 'b');
    EXPECT_EQ(z.StepZMLChar(), 0);
}

TEST(StringMarkup, AStepPositionOutsideTheTextReadsNothingOutside)
{
    String s("<a>x</a>");
    String name;
    String body;
    String piece;
    // The text is only 8 bytes long, and setting a position beyond it is allowed; the readers must
    // treat it as the end.
    s.SetXMLStepPosition(99);
    EXPECT_FALSE(s.ParseXML(name, body));
    EXPECT_FALSE(s.StepXML(piece));
    EXPECT_EQ(s.StepXMLChar(), 0);
    // A negative position reads from the start of the text.
    s.SetXMLStepPosition(-5);
    EXPECT_TRUE(s.StepXML(piece));
    EXPECT_EQ(MarkupText(piece), "<a>");
}

namespace
{
// Markup-shaped random texts: brackets, slashes, comment marks, quotes,
// blanks, line ends and a few names.
std::string RandomMarkup(std::mt19937& rng)
{
    static char const* const kPieces[] = {"<",   ">",   "[",    "]",    "/",   "-",    "--",  " ",
                                          "  ",  "a",   "A",    "b",    "\r",  "\n",   "'",   "\"",
                                          "=",   "x",   "<a>",  "</a>", "[a]", "[/a]", "<--", "-->",
                                          "[--", "--]", "\x80", "\xFF", "\t"};
    std::string text;
    // Between 0 and 15 pieces, so the empty text is covered too.
    int count = static_cast<int>(rng() % 16);
    // Taking the remainder of rng() keeps the choice the same with every standard library, which
    // the standard distributions do not promise.
    for (int i = 0; i < count; ++i) text += kPieces[rng() % (sizeof(kPieces) / sizeof(*kPieces))];
    return text;
}
}  // namespace

TEST(StringMarkup, EveryReaderEndsOnRandomMarkup)
{
    // The fixed seed makes each run try the same markups, so a failure can be repeated.
    std::mt19937 rng(5);
    // Stops at the first failure, so that only the markup that caused it is reported.
    for (int round = 0; round < 3000 && !HasFailure(); ++round)
    {
        std::string markup = RandomMarkup(rng);
        String s(markup.c_str());
        int length = s.Len();
        String name;
        String body;
        String piece;
        Array<String> attributes;
        // The readers report errors on standard output; keep them, and any
        // failure reported meanwhile, out of the way unless something failed.
        testing::internal::CaptureStdout();
        for (bool zml : {false, true})
        {
            // Starts at 0, 1 or 2 to enter the markup in mid-tag as well, limited to the length
            // for very short texts. The ZML readers share this step position with the XML ones.
            s.SetXMLStepPosition(std::min(static_cast<int>(rng() % 3), length));
            int reads = 0;
            int last = -1;
            while (zml ? s.ParseZML(name, body, &attributes) : s.ParseXML(name, body, &attributes))
            {
                // Every successful read must move the position forward, which is what guarantees
                // that the loop ends.
                EXPECT_GT(s.XMLStepPosition(), last);
                last = s.XMLStepPosition();
                EXPECT_LE(++reads, length);
                // EXPECT does not leave the loop, so without this break a reader that is stuck
                // would run forever.
                if (HasFailure()) break;
            }
            EXPECT_GE(s.XMLStepPosition(), 0);
            EXPECT_LE(s.XMLStepPosition(), length);

            // The reads above left the position further on; stepping has to begin again at the
            // start to cover the whole text.
            s.SetXMLStepPosition(0);
            int steps = 0;
            while (!HasFailure() && (zml ? s.StepZML(piece) : s.StepXML(piece)))
            {
                EXPECT_LE(++steps, length);
                EXPECT_LE(s.XMLStepPosition(), length);
            }

            s.SetXMLStepPosition(0);
            steps = 0;
            while (!HasFailure() && (zml ? s.StepZMLChar() : s.StepXMLChar()) != 0)
            {
                EXPECT_LE(++steps, length);
            }
            EXPECT_LE(s.XMLStepPosition(), length);

            String found = zml ? s.GetZML(String("a")) : s.GetXML(String("a"));
            // The body is a part of the text, so it can never be longer than the markup.
            EXPECT_LE(found.Len(), length);
        }
        Array<StringString> pairs;
        s.TokenizeXML(pairs);
        EXPECT_LE(pairs.Size(), length);

        // Uses its own copy, since parsing a tag trims the string it is called on.
        String tag(markup.c_str());
        tag.ParseXMLTag(name, &attributes);
        EXPECT_LE(attributes.Size(), length);
        // The capture has to be closed in every round before the next one opens. The collected
        // output is shown only on failure, next to the markup that led to it.
        std::string output = testing::internal::GetCapturedStdout();
        if (HasFailure()) ADD_FAILURE() << "on the markup: " << markup << "\n" << output;
    }
}
