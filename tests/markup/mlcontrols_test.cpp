// The controls markup pages embed: the check box's toggle and the text field's typing rules.
#include <gtest/gtest.h>

#include "graphics/zarn_sprite.h"
#include "markup/zarn_mlcontrols.h"
#include "markup_test_support.h"

namespace
{

using MarkupControlsTest = markuptest::MarkupFixture;

TEST_F(MarkupControlsTest, ACheckBoxTogglesOnEveryTouchAndTakesItsSpritesSize)
{
    Sprite off, on;
    off.mWidth = 20;
    off.mHeight = 18;
    on.mWidth = 22;
    on.mHeight = 24;
    CheckBox box;
    box.SetSprites(off, on);
    EXPECT_FLOAT_EQ(box.w, 20);
    EXPECT_FLOAT_EQ(box.h, 18);
    EXPECT_TRUE(box.IsVisible());
    EXPECT_FALSE(box.IsTicked());
    box.TouchStart(1, 1);
    box.TouchEnd(1, 1);
    EXPECT_TRUE(box.IsTicked());
    box.TouchStart(1, 1);
    EXPECT_FALSE(box.IsTicked());
}

TEST_F(MarkupControlsTest, TypingFollowsTheFieldsRules)
{
    struct Case
    {
        bool acceptOnly;
        char const* accept;
        bool upper;
        bool password;
        bool multiLine;
        char const* typed;  // '\b' is a backspace
        char const* text;
        char const* shown;
    };
    Case const cases[] = {
        {false, "", false, false, false, "hello", "hello", "hello"},
        {true, "0123456789", false, false, false, "a1b2", "12", "12"},
        {false, "", true, false, false, "abc", "ABC", "ABC"},
        {false, "", false, true, false, "pw", "pw", "**"},
        {false, "", false, false, false, "ab\bc", "ac", "ac"},
        {false, "", false, false, false, "a\nb", "ab", "ab"},
        {false, "", false, false, true, "a\nb", "a\nb", "a\nb"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.typed);
        TextBox field;
        field.mFont = normal.get();
        field.Resize(0, 0, 200, 26);
        field.mAcceptOnly = c.acceptOnly;
        field.mAcceptChars = c.accept;
        field.mUpperCase = c.upper;
        field.mPassword = c.password;
        field.mMultiLine = field.mMultiLineInput = c.multiLine;
        for (char const* p = c.typed; *p; p++) field.Char(*p == '\b' ? 8 : *p);
        EXPECT_EQ(field.GetText(), String(c.text));
        EXPECT_EQ(field.ShownText(), String(c.shown));
    }
}

TEST_F(MarkupControlsTest, AFieldKeepsABoundedTextAndWrapsMultiLineText)
{
    TextBox field;
    field.mFont = normal.get();
    field.Resize(0, 0, 70, 26);
    field.SetText(String(std::string(TextBox::kMaxLength + 100, 'x').c_str()));
    EXPECT_EQ(field.GetText().Len(), TextBox::kMaxLength);
    field.Char('y');
    EXPECT_EQ(field.GetText().Len(), TextBox::kMaxLength);
    TextBox lines;
    lines.mFont = normal.get();
    lines.Resize(0, 0, 50, 26);
    lines.mMultiLine = true;
    lines.SetText("aaa bbb ccc");  // "aaa b" fits 50 units, "aaa bb" does not
    EXPECT_EQ(lines.ShownText(), String("aaa\nbbb\nccc"));
    EXPECT_EQ(lines.mCursor, 11);
}

}  // namespace
