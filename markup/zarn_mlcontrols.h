// CheckBox and TextBox: the two controls that markup pages embed.
//
// CheckBox is a Button whose touch start toggles its pressed cell (the ticked state) and tells
// its notify target (code 1). TextBox is a small text-entry field: it edits a String it points
// at (its own by default), draws an optional frame fill, the text in its font and colour with a
// caret while it has the keyboard, and takes typed characters, backspace and, in multi-line
// mode, line breaks. Typed characters may be limited to a list, entered in upper case, or shown
// masked for passwords.
//
// Main thread only.
#pragma once

#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"
#include "ui/zarn_button.h"

class Font;

class CheckBox : public Button
{
public:
    CheckBox();
    void TouchStart(int x, int y) override;
    void TouchEnd(int x, int y) override {}
    // Normal and ticked sprites; the box takes the normal sprite's integer size.
    void SetSprites(Sprite& normal, Sprite& ticked);
    bool IsTicked() const { return IsPressed(); }
};

class TextBox : public CPU
{
public:
    // Longest text a field keeps; typing and SetText stop there.
    static constexpr int kMaxLength = 4096;

    TextBox();
    void Draw() override;
    void TouchStart(int x, int y) override;
    void Char(int c) override;
    void KeyDown(int key) override;

    // Copies the text into the edited String, puts the caret at its end and re-wraps.
    TextBox& SetText(String text);
    // In multi-line mode, re-wraps the text to the width less twice the horizontal inset.
    void ChangedText();
    String GetText() { return mText ? *mText : String(); }
    // The text as drawn: masked for a password, wrapped for multi-line fields.
    String ShownText();

    String mOwnText;
    String* mText = &mOwnText;
    int mCursor = 0;
    Color mFrameColor{0.0f, 0.0f, 0.0f, 0.5f};
    Color mTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    Font* mFont = nullptr;
    int mInsetX = 0;
    int mInsetY = 0;
    ZarnPoint mTextOffset;
    float mCaretWidth = 3.0f;
    ZarnPoint mCaretOffset;
    bool mAcceptOnly = false;
    String mAcceptChars;
    bool mPassword = false;
    bool mMultiLine = false;
    bool mMultiLineInput = false;
    bool mSideButton = true;
    bool mUpperCase = false;
    bool mDialog = false;
    String mTitle;

private:
    String mWrapped;
    bool Accepts(int c) const;
};
