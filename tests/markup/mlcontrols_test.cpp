// The controls markup pages embed: the check box of a CHECKBOX tag and the text field of a
// TEXTBOX tag, set up as their tags and layout say, then touched and typed into.
#include <gtest/gtest.h>

#include <string>

#include "graphics/zarn_sprite.h"
#include "markup_test_support.h"

namespace
{

using MarkupControlsTest = markuptest::MarkupFixture;

TEST_F(MarkupControlsTest, ACheckBoxTogglesOnEveryTouchAndTakesItsSpritesSize)
{
    // The four sizes all differ, so each check below can match only one side of one picture.
    Sprite off, on;
    off.mWidth = 20;
    off.mHeight = 18;
    on.mWidth = 22;
    on.mHeight = 24;
    box->AddIMG(&off, "off");
    box->AddIMG(&on, "on");
    Show("<CHECKBOX off on ID=tick offset=3,4>");
    SmartPointer<MLObject> item = box->GetObjectByID("tick");
    ASSERT_TRUE(item);
    // The kind is asserted first because the static_cast below does no check of its own.
    ASSERT_EQ(item->mKind, kMLCheckBox);
    // The item takes the ticked picture's size, the control the normal one's.
    EXPECT_FLOAT_EQ(item->w, 22);
    EXPECT_FLOAT_EQ(item->h, 24);
    CheckBox& tick = static_cast<MLCheckBox*>(item.GetPointer())->mCheckBox;
    EXPECT_FLOAT_EQ(tick.w, 20);
    EXPECT_FLOAT_EQ(tick.h, 18);
    EXPECT_FLOAT_EQ(tick.x, item->x + 3);
    EXPECT_FLOAT_EQ(tick.y, item->y + 4);
    EXPECT_EQ(tick.mParent, box);
    EXPECT_TRUE(tick.IsVisible());
    EXPECT_FALSE(tick.IsChecked());
    tick.TouchStart(1, 1);
    tick.TouchEnd(1, 1);
    EXPECT_TRUE(tick.IsChecked());
    // This touch is checked before its release, so the toggle has to happen in TouchStart.
    // Toggling in TouchEnd would leave the box still ticked here.
    tick.TouchStart(1, 1);
    EXPECT_FALSE(tick.IsChecked());
}

TEST_F(MarkupControlsTest, TypingFollowsTheFieldsTags)
{
    struct Case
    {
        char const* tag;
        char const* id;
        char const* typed;  // '\b' is a backspace
        char const* text;
        // Compared with mWrappedText for a multi-line field and with GetShownText() for the
        // others, where a password shows one star per character.
        char const* shown;
    };
    // ALLOW drops the letters of "a1b2", and the ID secretcode alone turns typing into capitals.
    // In "ab\bc" the backspace removes the b before the c arrives, giving "ac". A newline is kept
    // only by a MULTILINE field.
    Case const cases[] = {
        {"<TEXTBOX ID=f>", "f", "hello", "hello", "hello"},
        {"<TEXTBOX ID=f ALLOW=0123456789>", "f", "a1b2", "12", "12"},
        {"<TEXTBOX ID=secretcode>", "secretcode", "abc", "ABC", "ABC"},
        {"<TEXTBOX ID=f PASSWORD=1>", "f", "pw", "pw", "**"},
        {"<TEXTBOX ID=f>", "f", "ab\bc", "ac", "ac"},
        {"<TEXTBOX ID=f>", "f", "a\nb", "ab", "ab"},
        {"<TEXTBOX ID=f MULTILINE=1>", "f", "a\nb", "a\nb", "a\nb"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.tag);
        Show(c.tag);
        // The ID f recurs from case to case, so the item is looked up again after each Show and
        // must be the new page's empty field.
        SmartPointer<MLObject> item = box->GetObjectByID(c.id);
        ASSERT_TRUE(item);
        ASSERT_EQ(item->mKind, kMLTextBox);
        TextBox& field = static_cast<MLTextBox*>(item.GetPointer())->mTextBox;
        for (char const* p = c.typed; *p; p++) field.Char(*p == '\b' ? 8 : *p);
        EXPECT_EQ(field.GetText(), String(c.text));
        EXPECT_EQ(field.mMultiLine ? field.mWrappedText : field.GetShownText(), String(c.shown));
    }
}

TEST_F(MarkupControlsTest, AFieldKeepsABoundedTextAndWrapsMultiLineText)
{
    // The default is 100 characters over the limit and must be cut to it, which leaves the field
    // exactly full.
    std::string huge =
        "<TEXTBOX ID=f DEFAULT=" + std::string(MLBox::kMaxFieldLength + 100, 'x') + ">";
    Show(huge.c_str());
    SmartPointer<MLObject> item = box->GetObjectByID("f");
    ASSERT_TRUE(item);
    TextBox& field = static_cast<MLTextBox*>(item.GetPointer())->mTextBox;
    EXPECT_EQ(field.GetText().Len(), MLBox::kMaxFieldLength);
    // A character typed into a full field is dropped, so the length stays the same.
    field.Char('y');
    EXPECT_EQ(field.GetText().Len(), MLBox::kMaxFieldLength);
    EXPECT_TRUE(field.mClearButtonOn);

    // 40 units inside the insets: "aaa" fits, "aaa b" does not.
    Show("<TEXTBOX ID=f WIDTH=40 MULTILINE=1 DEFAULT=\"aaa bbb ccc\">");
    // Reassigning item lets go of the first page's object. The reference named field points into
    // that object and must not be used after this.
    item = box->GetObjectByID("f");
    ASSERT_TRUE(item);
    TextBox& lines = static_cast<MLTextBox*>(item.GetPointer())->mTextBox;
    EXPECT_FALSE(lines.mClearButtonOn);
    EXPECT_FLOAT_EQ(lines.w, 50);
    EXPECT_EQ(lines.mWrappedText, String("aaa\nbbb\nccc"));
    // Wrapping turns each of the two spaces into a newline, so the length stays 3 + 1 + 3 + 1 + 3
    // = 11 and the cursor stands at the end of the text.
    EXPECT_EQ(lines.mCursor, 11);
}

}  // namespace
