// Hostile markup: unknown and unclosed tags, deep nesting, huge numbers, missing parameters,
// long words and random bytes always give a bounded layout, never a crash or a hang.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "markup_test_support.h"
#include "engine/zarn_string_std.h"

namespace
{

using MarkupRobustTest = markuptest::MarkupFixture;

// Appends s to an empty string n times, so an n of zero or less gives an empty string.
std::string MlboxRobustRepeat(std::string const& s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}

TEST_F(MarkupRobustTest, HostileMarkupGivesABoundedLayout)
{
    // Opening and closing tags are deliberately unequal in number. The RECORD case leaves 3000 of
    // its 5000 records open, while the CONFINE case sends 1000 closing tags more than it opened,
    // so both a deep stack and an already empty one are met.
    std::string const cases[] = {
        "<UNKNOWN a b c><WHAT>text",
        "<BR",
        "<IMG",
        "<",
        "<>",
        "<-- never closed",
        "<!-- html comment -->x",
        MlboxRobustRepeat("<RECORD r>", 5000) + "deep" + MlboxRobustRepeat("</RECORD>", 2000),
        MlboxRobustRepeat("<CONFINE 10 20>", 3000) + "narrow" +
            MlboxRobustRepeat("</CONFINE>", 4000),
        MlboxRobustRepeat("<PUSHCURSOR>", 5000) + MlboxRobustRepeat("<POPCURSOR>", 6000),
        "<MOVECURSOR 1e38,1e38>a<MOVECURSOR -1e38,-1e38>b<MOVECURSOR end>c",
        "<SPACE 99999999999999999999><TAB 1e30%><FILLLINE 1e30><CUSTOM 1e30,1e30 big>",
        "<SETUP borders=1e30>word<SETUP padleft=-1e30 padright=1e30>word",
        "<CONFINE><TAB><MOVECURSOR><SPACE><FILLLINE><CUSTOM><CUSTOMFROMRECORD><LINKFROMRECORD>"
        "<CHECKBOX><TEXTBOX WIDTH><FONT><COLOR><BKGCOLOR><SETUP><FLAG><EXE><os><LINK><WEBLINK>x",
        "<MOVECURSOR (((((((((((((((((((((((((((((1>",
        "<TEXTBOX WIDTH=1e30 DEFAULT=" + std::string(100000, 'x') + ">",
        std::string(300000, 'w'),
        MlboxRobustRepeat("a ", 30000),
        MlboxRobustRepeat("<LINK CMD=x>a", 30000),
        MlboxRobustRepeat("<TAB 10>", 30000),
        MlboxRobustRepeat("<MOVECURSOR end>", 30000),
        "<RECORD r>x</RECORD>" + MlboxRobustRepeat("<LINKFROMRECORD r go>", 12000),
        "<FLAG " + MlboxRobustRepeat("f ", 12000) + ">" + MlboxRobustRepeat("<FLAG g>", 12000),
        "<FLAG " + std::string(1 << 18, 'n') + ">after",
        "\xff\xfe\xc3<\xc3\xa9>\x80\x80\x80",
    };
    // All cases load into the fixture's one box, so each page also has to cope with whatever the
    // page before it left there.
    for (std::string const& markup : cases)
    {
        // The trace is cut to 60 characters because some cases are hundreds of thousands long.
        SCOPED_TRACE(markup.substr(0, 60));
        box->Preload(FromStdString(markup));
        app->Step();
        EXPECT_TRUE(box->IsReady());
        // The same limit applies to each list separately: a page of links or flags must not escape
        // it by filling a list other than mItems.
        EXPECT_LE(box->mItems.GetCount(), MLBox::kMaxItems);
        EXPECT_LE(box->mLinkButtons.GetCount(), MLBox::kMaxItems);
        EXPECT_LE(box->mFlags.GetCount(), MLBox::kMaxItems);
        app->DrawFrame();
    }
}

TEST_F(MarkupRobustTest, DefinesCannotGrowTheMarkupWithoutBound)
{
    // Every value contains all three names again, so replacing until no name is left would never
    // finish. The 50000 letters of the page then multiply the growth.
    box->Define("A", "AAAAAAAAAAAAAAAA");
    box->Define("AA", "AAAAAAAAAAAAAAAAAAAAAAAA");
    box->Define("AAA", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    box->Preload(FromStdString(std::string(50000, 'A')));
    EXPECT_TRUE(box->IsReady());
    EXPECT_LE(box->mItems.GetCount(), MLBox::kMaxItems);
}

TEST_F(MarkupRobustTest, PicturesAPageMakesAreBoundedPerBox)
{
    std::string markup = MlboxRobustRepeat("<IMG ::icons/none.png>", MLBox::kMaxPictures + 50);
    box->Preload(FromStdString(markup));
    // The same page loads twice, each time asking for 50 pictures more than the limit. The exact
    // count shows that the limit is reached, and that a second load does not pass it.
    box->Preload(FromStdString(markup));
    EXPECT_EQ(box->mWebImageList.GetCount(), MLBox::kMaxPictures);
}

TEST_F(MarkupRobustTest, RandomBytesNeverBreakTheBox)
{
    // The fixed seed and the plain remainders below give the same pages on every run, so a failing
    // round can be repeated.
    std::mt19937 random(61);
    char const alphabet[] =
        "<>/=\"' %,#-+.0123456789abcRECORDIMGLINKBRTABCONFINEMOVECURSORSPACEPUSHPOP\n\t";
    for (int round = 0; round < 300; round++)
    {
        std::string markup;
        int n = static_cast<int>(random() % 400);
        // Seven characters in eight come from the alphabet, whose terminator the "- 1" leaves out;
        // the rest are any byte from 1 to 255, so no page holds a zero byte. With n at 0 the page
        // is empty.
        for (int i = 0; i < n; i++)
            markup += (random() % 8) ? alphabet[random() % (sizeof alphabet - 1)]
                                     : static_cast<char>(random() % 255 + 1);
        box->Preload(FromStdString(markup));
        EXPECT_LE(box->mItems.GetCount(), MLBox::kMaxItems);
    }
    app->Step();
    app->DrawFrame();
}

}  // namespace
