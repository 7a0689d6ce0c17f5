// What one page may make is bounded: items, flags, links over records, pictures, nested records
// and the markup that defines grow. Flags and records are looked up by name however many there
// are.
#include <gtest/gtest.h>

#include <string>

#include "engine/zarn_string_std.h"
#include "markup_test_support.h"

namespace
{

using markuptest::MarkupFixture;

using MarkupBoundsTest = MarkupFixture;

std::string MlboxBoundsRepeat(std::string const& s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; i++) out += s;
    return out;
}

// Numbered copies of a text, each "#" in it the copy's number: "<RECORD r#>" gives
// "<RECORD r0><RECORD r1>...".
std::string MlboxBoundsNumbered(std::string const& s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        for (char c : s) out += c == '#' ? std::to_string(i) : std::string(1, c);
    return out;
}

TEST_F(MarkupBoundsTest, EveryKindOfItemSpendsTheOneBudget)
{
    int const over = MLBox::kMaxItems + 500;
    struct Case
    {
        char const* what;
        std::string markup;
    } const cases[] = {
        {"linked words", MlboxBoundsRepeat("<LINK CMD=x>a ", over)},
        {"links over records",
         "<RECORD r>x</RECORD>" + MlboxBoundsRepeat("<LINKFROMRECORD r go>", over)},
        {"flags", "<FLAG " + MlboxBoundsNumbered("f#=1 ", over) + ">"},
        {"flag tags", MlboxBoundsNumbered("<FLAG g#>", over)},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Show(c.markup.c_str());
        EXPECT_TRUE(box->IsReady());
        EXPECT_LE(box->mItems.GetCount(), MLBox::kMaxItems);
        EXPECT_LE(box->mLinkButtons.GetCount(), MLBox::kMaxItems);
        EXPECT_LE(box->mFlags.GetCount(), MLBox::kMaxItems);
        EXPECT_LE(box->mItems.GetCount() + box->mFlags.GetCount() + box->mLinkButtons.GetCount(),
                  2 * MLBox::kMaxItems);
    }
    // Flags and items share the budget: once the flags have spent it, nothing more is made.
    Show(("<FLAG " + MlboxBoundsNumbered("f#=1 ", MLBox::kMaxItems) + "> late words").c_str());
    EXPECT_EQ(box->mFlags.GetCount(), MLBox::kMaxItems);
    EXPECT_EQ(box->mItems.GetCount(), 0);
}

TEST_F(MarkupBoundsTest, FlagsAreFoundByNameAmongThousands)
{
    Show(("<FLAG " + MlboxBoundsNumbered("name# ", 5000) + "last=yes Name7=seven>").c_str());
    EXPECT_EQ(box->mFlags.GetCount(), 5001);
    EXPECT_EQ(std::string(box->GetFlagValue("LAST").c()), "yes");
    EXPECT_EQ(std::string(box->GetFlagValue("name7").c()), "seven");  // one flag, case ignored
    EXPECT_TRUE(box->IsFlagSet("NAME4999"));
    EXPECT_FALSE(box->IsFlagSet("name5000"));
    EXPECT_EQ(box->mFlags.GetCount(), 5001);  // asking made nothing
    box->GetFlagStruct("added")->mValue = "1";
    EXPECT_EQ(std::string(box->GetFlagValue("Added").c()), "1");
    // Changed from outside, the list is still searched right.
    box->mFlags = PointerList<SmartPointer<MLBox::FlagStruct> >();
    EXPECT_FALSE(box->IsFlagSet("last"));
    box->GetFlagStruct("again")->mValue = "2";
    EXPECT_EQ(std::string(box->GetFlagValue("AGAIN").c()), "2");
    EXPECT_EQ(box->mFlags.GetCount(), 1);
    // The next page starts without flags.
    Show("<FLAG other>");
    EXPECT_FALSE(box->IsFlagSet("again"));
    EXPECT_TRUE(box->IsFlagSet("other"));
}

TEST_F(MarkupBoundsTest, LinksOverRecordsFindTheirRecordsByName)
{
    std::string page = MlboxBoundsNumbered("<RECORD r#>w</RECORD> ", 2000) +
                       MlboxBoundsNumbered("<LINKFROMRECORD r# go#>", 2000);
    Show(page.c_str());
    ASSERT_EQ(box->mLinkButtons.GetCount(), 2000);
    ZarnRect last = box->GetRecord("R1999");
    EXPECT_GE(last.w, 0);
    bool found = false;
    for (int i = 0; i < box->mLinkButtons.GetCount(); i++)
    {
        CPU* button = box->mLinkButtons[i];
        if (std::string(static_cast<MLLinkButton*>(button)->mLinkData->mCommand.c()) != "go1999")
            continue;
        found = true;
        EXPECT_FLOAT_EQ(button->w, last.w);
        EXPECT_FLOAT_EQ(button->h, last.h);
    }
    EXPECT_TRUE(found);
}

TEST_F(MarkupBoundsTest, RecordsNestedPastTheLimitKeepNoArea)
{
    // Forty records open around one word: the outer ones cover it, those past the depth that
    // records collect items at keep no area (each item is added to at most that many records).
    std::string page = MlboxBoundsNumbered("<RECORD r#>", 40) + "word" +
                       MlboxBoundsRepeat("</RECORD>", 40) + " <RECORD after>x</RECORD>";
    Show(page.c_str());
    ZarnRect outer = box->GetRecord("r0");
    EXPECT_FLOAT_EQ(outer.w, 40);
    EXPECT_FLOAT_EQ(outer.h, 16);
    EXPECT_FLOAT_EQ(box->GetRecord("r31").w, 40);
    for (int i = 32; i < 40; i++)
        EXPECT_LT(box->GetRecord(FromStdString("r" + std::to_string(i))).w, 0) << i;
    // Closing tags of the records past the limit close those, not the outer ones.
    ZarnRect after = box->GetRecord("after");
    EXPECT_FLOAT_EQ(after.w, 10);
    EXPECT_GT(after.x, 40);
}

TEST_F(MarkupBoundsTest, DefinesCannotGrowTheMarkupPastItsBound)
{
    box->Define("A", "AAAAAAAAAAAAAAAA");
    box->Define("AA", "AAAAAAAAAAAAAAAAAAAAAAAA");
    box->Preload(FromStdString(std::string(50000, 'A')));
    EXPECT_TRUE(box->IsReady());
    EXPECT_LE(box->mItems.GetCount(), MLBox::kMaxItems);
}

TEST_F(MarkupBoundsTest, PicturesAreBoundedPerBox)
{
    // The pictures a box keeps outlive a page: the second page may add only what is left.
    Show(MlboxBoundsRepeat("<IMG ::icons/none.png>", MLBox::kMaxPictures - 5).c_str());
    Show(MlboxBoundsRepeat("<IMG ::icons/none.png>", 30).c_str());
    EXPECT_EQ(box->mWebImageList.GetCount(), MLBox::kMaxPictures);
}

TEST_F(MarkupBoundsTest, ALongTagIsReadUpToItsBoundAndCommentsAreLeftOut)
{
    // Two hundred names of a thousand bytes: far fewer flags than the item budget.
    std::string names = MlboxBoundsNumbered("n#" + std::string(1000, 'x') + " ", 200);
    ASSERT_GT(names.size(), static_cast<size_t>(MLBox::kMaxTagBytes));
    Show(("<FLAG first=1 " + names + "last=1>word").c_str());
    EXPECT_TRUE(box->IsFlagSet("first"));
    EXPECT_FALSE(box->IsFlagSet("last"));  // past the bound
    EXPECT_LT(box->mFlags.GetCount(), 140);
    EXPECT_EQ(markuptest::Words(*box), (std::vector<std::string>{"word"}));
    // Comments wherever a '<' may stand: in text, between tags and inside a tag.
    Show("<--c-->a<-- x --><B<--in-->R>b<-->c<--never closed");
    std::vector<markuptest::Placed> items = markuptest::Items(*box);
    std::vector<std::string> words = markuptest::Words(*box);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "bc"}));  // a comment joins what is around it
    float ya = 0, yb = 0;
    for (markuptest::Placed const& p : items)
    {
        if (p.text == "a") ya = p.y;
        if (p.text == "bc") yb = p.y;
    }
    EXPECT_GT(yb, ya);  // the BR with a comment inside broke the line
}

}  // namespace
