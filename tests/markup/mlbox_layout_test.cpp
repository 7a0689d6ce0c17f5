// The markup language and layout of MLBox: text in, items with their positions out.
#include <gtest/gtest.h>

#include "markup_test_support.h"

namespace
{

using markuptest::Items;
using markuptest::MarkupFixture;
using markuptest::Placed;
using markuptest::Words;

using MarkupLayoutTest = MarkupFixture;

// Text items laid out from markup in a 300-unit box: font 10 a byte, line 16, space 5.
struct LayoutCase
{
    char const* markup;
    std::vector<Placed> words;  // kind 2 items: text, x, y, w, h
};

TEST_F(MarkupLayoutTest, TextInPositionsOut)
{
    LayoutCase const cases[] = {
        // Runs of blanks and line breaks separate words; one space advance between words.
        {"one   two\nthree",
         {{2, "one", 0, 0, 30, 16}, {2, "two", 35, 0, 30, 16}, {2, "three", 70, 0, 50, 16}}},
        // A comment vanishes inside a word.
        {"a<-- note -->b", {{2, "ab", 0, 0, 20, 16}}},
        // BR starts a new line; the first word of a line has no leading space.
        {"aa<BR>bb", {{2, "aa", 0, 0, 20, 16}, {2, "bb", 0, 16, 20, 16}}},
        // A colour change between words keeps the space.
        {"aa<COLOR #FF0000>bb", {{2, "aa", 0, 0, 20, 16}, {2, "bb", 25, 0, 20, 16}}},
        // A carriage return goes back to the left edge on the same line: the words overlap.
        {"aaaa<CR>bb", {{2, "aaaa", 0, 0, 40, 16}, {2, "bb", 5, 0, 20, 16}}},
        // A line feed moves down a line at the same x.
        {"aa<LF>bb", {{2, "aa", 0, 0, 20, 16}, {2, "bb", 20, 16, 20, 16}}},
        // Margins from SETUP.
        {"<SETUP padleft=10 padtop=4>aa", {{2, "aa", 10, 4, 20, 16}}},
        // Wrapping: 30 bytes do not fit after 28 on a 300 line.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaa bbb",
         {{2, "aaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, 0, 280, 16}, {2, "bbb", 0, 16, 30, 16}}},
        // Centre and right alignment in a confine region from 10, 300 wide.
        {"<SETUP padleft=10 padright=-10><CENTER>aaaaaaaaaa", {{2, "aaaaaaaaaa", 110, 0, 100, 16}}},
        {"<SETUP padleft=10 padright=-10><RIGHT>aaaaaaaaaa", {{2, "aaaaaaaaaa", 210, 0, 100, 16}}},
        // A tab at 50% of that region moves the line's items right to 160.
        {"<SETUP padleft=10 padright=-10>aaaaaaaaaa<TAB 50%>", {{2, "aaaaaaaaaa", 60, 0, 100, 16}}},
        // A taller font on the line lowers the smaller word to the common bottom.
        {"aa <FONT big>bb", {{2, "aa", 0, 16, 20, 16}, {2, "bb", 25, 0, 40, 32}}},
        // Cursor moves: absolute, and "bottom" (the lowest bottom so far: the second break's).
        {"<MOVECURSOR 40,8>aa", {{2, "aa", 40, 8, 20, 16}}},
        {"aa<BR><BR><MOVECURSOR bottom>bb", {{2, "aa", 0, 0, 20, 16}, {2, "bb", 0, 48, 20, 16}}},
        // A confine region from 50% to 100% and its end.
        {"<CONFINE 50%>aa</CONFINE>bb", {{2, "aa", 150, 0, 20, 16}, {2, "bb", 0, 16, 20, 16}}},
    };
    for (LayoutCase const& c : cases)
    {
        SCOPED_TRACE(c.markup);
        Show(c.markup);
        std::vector<Placed> words;
        for (Placed const& p : Items(*box))
            if (p.kind == kMLText) words.push_back(p);
        ASSERT_EQ(words.size(), c.words.size());
        for (size_t i = 0; i < words.size(); i++)
        {
            EXPECT_EQ(words[i].text, c.words[i].text);
            EXPECT_FLOAT_EQ(words[i].x, c.words[i].x) << words[i].text;
            EXPECT_FLOAT_EQ(words[i].y, c.words[i].y) << words[i].text;
            EXPECT_FLOAT_EQ(words[i].w, c.words[i].w);
            EXPECT_FLOAT_EQ(words[i].h, c.words[i].h);
        }
    }
}

TEST_F(MarkupLayoutTest, EmptyMarkupLeavesNoItemsAndAWidthOnlyContent)
{
    Show("");
    EXPECT_EQ(box->mItems.GetCount(), 0);
    EXPECT_FLOAT_EQ(box->mContentWidth, 300);
    EXPECT_FLOAT_EQ(box->mContentHeight, 0);
    EXPECT_TRUE(box->IsReady());
}

TEST_F(MarkupLayoutTest, OnlyDrawableKindsRemainAfterLayout)
{
    Show(
        "<LEFT>a<BR>b<CR>c<LF><PUSHCURSOR>d<POPCURSOR><MOVECURSOR 5><CONFINE 0 50>e</CONFINE>"
        "<RECORD r>f</RECORD><TAB 10><SPACE 4><FILLLINE 2><COLOR>");
    for (Placed const& p : Items(*box))
        EXPECT_TRUE(p.kind == kMLText || p.kind == kMLColor || p.kind == kMLSpace ||
                    p.kind == kMLFillLine)
            << p.kind;
}

TEST_F(MarkupLayoutTest, WordsWiderThanTheLineAreCutToIt)
{
    Show("<SETUP padleft=10 padright=110>aaaaaaaaaaaaaaaaaaaa");  // 180 available, 20 bytes
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"aaaaaaaaaaaaaaaaaa", "aa"}));
    Show("<SETUP padleft=10 padright=110>aaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"aaaaaaaaaaaaaaaaaa"}));
    // A word that cannot fit even one byte is still cut one byte at a time.
    Show("<SETUP padleft=200 padright=200>abc");
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(MarkupLayoutTest, DefinesReplaceExactNamesBeforeReading)
{
    box->Define("NAME", "World");
    Show("Hello NAME, name");
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"Hello", "World,", "name"}));
    box->Define("name", "Earth");
    Show("Hello NAME, name");
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"Hello", "NAME,", "Earth"}));
    EXPECT_EQ(box->GetDefine("NAME"), String("Earth"));
    EXPECT_EQ(box->GetDefine("other"), String(""));
    box->Define("", "x");  // an empty name is refused
    EXPECT_EQ(box->mDefines.GetCount(), 1);
}

TEST_F(MarkupLayoutTest, RecordsCoverTheirItems)
{
    Show("aa <RECORD two>bb cc</RECORD> <RECORD spaces><SPACE 20></RECORD>");
    ZarnRect r = box->GetRecord("TWO");
    EXPECT_FLOAT_EQ(r.x, 25);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.w, 45);
    EXPECT_FLOAT_EQ(r.h, 16);
    EXPECT_EQ(box->GetRecord("spaces").w, -1);
    EXPECT_EQ(box->GetRecord("missing").x, -9999);
}

TEST_F(MarkupLayoutTest, CustomFromRecordTakesTheRecordsArea)
{
    Show("<RECORD r>aa bb</RECORD><CUSTOMFROMRECORD r expand=4>");
    SmartPointer<MLObject> found;
    for (int i = 0; i < box->mItems.GetCount(); i++)
        if (box->mItems[i]->mKind == kMLImage) found = box->mItems[i];
    ASSERT_TRUE(found);
    EXPECT_FLOAT_EQ(found->x, 0);
    EXPECT_FLOAT_EQ(found->w, 45);
    EXPECT_FLOAT_EQ(static_cast<MLImage*>(found.GetPointer())->mExpand, 4);
}

TEST_F(MarkupLayoutTest, ContentTallerThanTheBoxGetsTheBottomMargin)
{
    Show("<SETUP padbottom=30>a<BR>b");
    EXPECT_FLOAT_EQ(box->mContentHeight, 32);
    std::string tall = "<SETUP padbottom=30>";
    for (int i = 0; i < 20; i++) tall += "a<BR>";
    Show(tall.c_str());
    EXPECT_FLOAT_EQ(box->mContentHeight, 20 * 16 + 16 + 30);
}

TEST_F(MarkupLayoutTest, TextBoxWithoutWidthTakesTheRestOfTheLine)
{
    Show("<SETUP padleft=10 padright=-10><MOVECURSOR 90><TEXTBOX ID=user_name DEFAULT=\"guest\">");
    SmartPointer<MLObject> field = box->GetObjectByID("USER_NAME");
    ASSERT_TRUE(field);
    ASSERT_EQ(field->mKind, kMLTextBox);
    EXPECT_FLOAT_EQ(field->w, 210);
    TextBox& control = static_cast<MLTextBox*>(field.GetPointer())->mTextBox;
    EXPECT_FLOAT_EQ(control.h, 26);
    EXPECT_EQ(control.GetText(), String("guest"));
    EXPECT_EQ(control.mTitle, String("USER NAME"));
    EXPECT_EQ(control.mParent, box);
    EXPECT_EQ(box->mPlacedControls.GetCount(), 1);
}

TEST_F(MarkupLayoutTest, TagsSetWhatTheirRowsSay)
{
    Show("<MOVECURSOR +10,-5%><MOVECURSOR 40><MOVECURSOR bottom><CONFINE 10%>");
    // Layout removes these kinds; read them from a formatting of the tags alone.
    PointerList<SmartPointer<MLObject> > out;
    box->mItemBudget = MLBox::kMaxItems;
    box->FormatTag("MOVECURSOR +10,-5%", out);
    box->FormatTag("MOVECURSOR 40", out);
    box->FormatTag("MOVECURSOR bottom", out);
    box->FormatTag("CONFINE 10%", out);
    box->FormatTag("Br/", out);
    ASSERT_EQ(out.GetCount(), 5);
    auto move = [&](int i) { return static_cast<MLMoveCursor*>(out[i].GetPointer()); };
    EXPECT_EQ(move(0)->mX, 10);
    EXPECT_EQ(move(0)->mY, -5);
    EXPECT_EQ(move(0)->mFlags, kMLNoArea | kMLRelativeX | kMLRelativeY | kMLPercentY);
    EXPECT_EQ(move(1)->mX, 40);
    EXPECT_EQ(move(1)->mFlags, kMLNoArea);
    EXPECT_EQ(move(2)->mY, 100);
    EXPECT_EQ(move(2)->mFlags, kMLNoArea | kMLPercentY);
    EXPECT_EQ(move(3)->mX, 10);
    EXPECT_EQ(move(3)->mY, 100);
    EXPECT_EQ(move(3)->mFlags, kMLNoArea | kMLPercentX | kMLPercentY);
    EXPECT_EQ(out[4]->mKind, kMLLineBreak);
}

TEST_F(MarkupLayoutTest, FlagsOsBlocksClickWordsAndPictures)
{
    Sprite off;
    off.mWidth = 12;
    off.mHeight = 14;
    box->AddIMG(&off, "off");
    Show(
        "<FLAG a=1 b><os windows>Hidden</os>Shown<os LINUX>too</os><click><CLICK>"
        "<CHECKBOX off on ID=opt><IMG off  scale=2><CUSTOM 100,50 \"sky\">");
    EXPECT_EQ(box->GetFlagValue("A"), String("1"));
    EXPECT_TRUE(box->IsFlagSet("b"));
    EXPECT_EQ(box->GetFlagValue("b"), String(""));
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"Shown", "too", "click", "CLICK"}));
    EXPECT_FALSE(box->GetObjectByID("opt"));  // "on" is not a registered picture
    SmartPointer<MLObject> sky = box->GetObjectByID("sky");
    ASSERT_TRUE(sky);
    EXPECT_FLOAT_EQ(sky->w, 100);
    EXPECT_FLOAT_EQ(sky->h, 50);
    int pictures = 0;
    for (Placed const& p : Items(*box))
        if (p.kind == kMLImage && p.w == 12) pictures++;
    EXPECT_EQ(pictures, 1);  // the scale after two blanks is not read
}

TEST_F(MarkupLayoutTest, FlagLookupsCreateOnlyThroughGetFlagStruct)
{
    EXPECT_FALSE(box->IsFlagSet("a"));
    EXPECT_EQ(box->GetFlagValue("a"), String(""));
    EXPECT_EQ(box->mFlags.GetCount(), 0);
    box->GetFlagStruct("a");
    EXPECT_TRUE(box->IsFlagSet("A"));
    EXPECT_EQ(box->mFlags.GetCount(), 1);
}

TEST_F(MarkupLayoutTest, SecretCodeFieldTypesInUpperCase)
{
    Show("<TEXTBOX ID=SecretCode><CUSTOM 10,10 secretcode>");
    SmartPointer<MLObject> field = box->GetObjectByID("secretcode");
    ASSERT_TRUE(field);
    ASSERT_EQ(field->mKind, kMLTextBox);
    EXPECT_TRUE(static_cast<MLTextBox*>(field.GetPointer())->mTextBox.mUpperCase);
}

}  // namespace
