// CheckBox and TextBox.
#include "markup/zarn_mlcontrols.h"

#include <cctype>

#include "engine/zarn_string_utf8.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"

// Runs the tick box and the text field of markup pages. The box flips its pressed cell on touch
// and then notifies its target. In the field, a touch takes the keyboard focus, Char edits the
// String behind mText at mCursor, and ChangedText rebuilds mWrapped, which ShownText hands to Draw
// in multi-line mode. Code that edits the text directly, or changes the font, width, inset or
// password flag, must call ChangedText afterwards, since nothing else refreshes the wrapped copy.
CheckBox::CheckBox()
{
    mNotifyOnRelease = false;
}

void CheckBox::TouchStart(int x, int y)
{
    *mPressed = !*mPressed;
    // The flip comes first, so a target that reads the cell from this call sees the new state.
    if (mNotifyTarget) NotifyWith(kNotifyPress);
}

void CheckBox::SetSprites(Sprite& normal, Sprite& ticked)
{
    // Only the addresses are kept, so both sprites must outlive their use by the box.
    mNormalSprite = &normal;
    mPressedSprite = &ticked;
    mCPUFlags |= kVisible;
    FeaturesChanged();
    w = static_cast<float>(normal.mWidth);
    h = static_cast<float>(normal.mHeight);
}

TextBox::TextBox()
{
    SetCursor(1);
}

bool TextBox::Accepts(int c) const
{
    if (c < 32 || c == 127) return false;
    // With an empty list the limit is ignored and any printable code passes.
    if (!mAcceptOnly || mAcceptChars.Len() == 0) return true;
    return c < 256 && mAcceptChars.Find(static_cast<char>(c), 0) >= 0;
}

TextBox& TextBox::SetText(String text)
{
    if (mText != &text)
        *mText = text.Len() > kMaxLength ? text.GetSubString(0, kMaxLength) : String(text.c());
    mCursor = mText->Len();
    ChangedText();
    return *this;
}

void TextBox::ChangedText()
{
    mWrapped = String();
    if (!mMultiLine || !mFont) return;
    // Greedy wrap at blanks (or inside a word wider than the field) to the inner width.
    float width = w - 2.0f * mInsetX;
    String shown = mPassword ? String() : *mText;
    if (mPassword)
        for (int i = 0; i < mText->Len(); i++) shown += "*";
    String line, out;
    char const* bytes = shown.c();
    for (int i = 0; i < shown.Len(); i++)
    {
        char c = bytes[i];
        if (c == '\n')
        {
            out += line;
            out += "\n";
            line = String();
            continue;
        }
        char piece[2] = {c, 0};
        String tried = line;
        tried += piece;
        if (line.Len() > 0 && width > 0 && mFont->Width(StringUTF8(tried)) > width)
        {
            // Breaking at the last blank drops that blank and carries the rest down: when "one
            // two" is full, the next letter is added to "two" on the new line. A word with no
            // blank before it is cut where it stands.
            int blank = line.FindTail(' ');
            if (blank > 0)
            {
                out += line.GetSubString(0, blank);
                out += "\n";
                line = line.GetSubString(blank + 1, line.Len());
            }
            else
            {
                out += line;
                out += "\n";
                line = String();
            }
            line += piece;
        }
        else
            line = tried;
    }
    out += line;
    mWrapped = out;
}

String TextBox::ShownText()
{
    if (mMultiLine && mWrapped.Len() > 0) return mWrapped;
    if (!mPassword) return *mText;
    String masked;
    for (int i = 0; i < mText->Len(); i++) masked += "*";
    return masked;
}

void TextBox::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    if (mFrameColor.a > 0)
    {
        g->SetColor(mFrameColor);
        g->FillRect(0, 0, w, h);
    }
    if (mFont)
    {
        g->SetColor(mTextColor);
        String shown = ShownText();
        float tx = mInsetX + mTextOffset.x;
        float ty = mInsetY + mTextOffset.y + mFont->mTopOffset;
        mFont->Draw(StringUTF8(shown), tx, ty);
        if (IsFocusKeyboard(false))
        {
            String before = shown.GetSubString(0, mCursor);
            float cx = tx + mFont->Width(StringUTF8(before)) + mCaretOffset.x;
            g->FillRect(cx, mInsetY + mCaretOffset.y, mCaretWidth, mFont->mLineHeight);
        }
    }
    // White is set again so the text colour doesn't tint what is drawn next.
    g->SetColor(1, 1, 1, 1);
}

void TextBox::TouchStart(int x, int y)
{
    FocusKeyboard(true);
}

void TextBox::Char(int c)
{
    // Line breaks skip Accepts, which refuses codes below 32; without mMultiLineInput they fall
    // through and are refused there.
    if ((c == '\r' || c == '\n') && mMultiLineInput && mText->Len() < kMaxLength)
    {
        mText->Insert("\n", mCursor++);
        ChangedText();
        return;
    }
    if (c == 8)
    {
        if (mCursor > 0)
        {
            mText->Delete(mCursor - 1, 1);
            mCursor--;
            ChangedText();
        }
        return;
    }
    if (!Accepts(c) || c > 255 || mText->Len() >= kMaxLength) return;
    if (mUpperCase && c < 128) c = std::toupper(c);
    char piece[2] = {static_cast<char>(c), 0};
    mText->Insert(piece, mCursor++);
    ChangedText();
}

void TextBox::KeyDown(int key) {}
