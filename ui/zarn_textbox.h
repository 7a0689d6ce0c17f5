// TextBox: the engine's text-entry control.
//
// A CPU that shows one line (or, in multi-line mode, a wrapped block) of text in a bitmap font,
// takes the keyboard focus when touched and edits the text with typed characters, editing keys
// and the desktop's clipboard. The text is UTF-8 and the caret counts characters (code points),
// so it never lands inside a character; Backspace and Delete remove whole characters. Shift
// with Left, Right, Home or End (or a drag) selects a run of characters; typing, a paste,
// Backspace or Delete replace the selection, and a copy takes the selection (the whole text
// when nothing is selected).
//
// Reports go to the notify target (the CPU's notify code is written first) and to the callback:
// 4 commit (Enter), 5 cancel (Escape), 6 focus lost after changes, 8 a child button notified the
// box, 10 Tab.
//
// A password box shows one "*" per character, never its text, and refuses to copy. Filters (an
// allowed or a forbidden set of ASCII characters, a maximum width and length, upper case)
// refuse single characters and keep the rest of the text. A paste is trimmed, stripped of
// control characters (a line feed stays only where newlines are allowed) and bounded to
// kPasteLimit characters.
//
// Attached to a TotalConversion record (zarn_textbox_conversion.cpp), the box edits a bound
// number with minus and plus buttons and limits.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "app/zarn_cpu.h"
#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"
#include "ui/zarn_button.h"

class Font;
class Graphics;
class Sound;
class Sprite;
class Ticker;

class TextBox : public CPU
{
public:
    // Notify codes.
    static constexpr int kNotifyCommit = 4;
    static constexpr int kNotifyCancel = 5;
    static constexpr int kNotifyLostFocus = 6;
    static constexpr int kNotifyChild = 8;
    static constexpr int kNotifyTab = 10;

    // Key codes of the platform's key-down messages that the box handles.
    static constexpr int kKeyReturn = 13;
    static constexpr int kKeyLineFeed = 10;
    static constexpr int kKeyEscape = 27;
    static constexpr int kKeyTab = 43;
    static constexpr int kKeyHome = 74;
    static constexpr int kKeyPageUp = 75;
    static constexpr int kKeyDelete = 76;
    static constexpr int kKeyEnd = 77;
    static constexpr int kKeyPageDown = 78;
    static constexpr int kKeyRight = 79;
    static constexpr int kKeyLeft = 80;
    static constexpr int kKeyDown = 81;
    static constexpr int kKeyUp = 82;
    static constexpr int kKeyPaste = 65537;
    static constexpr int kKeyCopy = 65538;
    // The shift keys (scancodes) that turn caret moves into selections.
    static constexpr int kKeyLeftShift = 225;
    static constexpr int kKeyRightShift = 229;

    // Filter bits.
    static constexpr uint16_t kFilterAllow = 1;
    static constexpr uint16_t kFilterForbid = 2;

    // The most characters one paste inserts.
    static constexpr int kPasteLimit = 2048;

    // The numeric mode (zarn_textbox_conversion.cpp).
    struct TotalConversion
    {
        static constexpr uint16_t kFloat = 1;
        static constexpr uint16_t kUpdates = 2;
        static constexpr uint16_t kSetUp = 0x8000;

        uint16_t mKind = 0;
        void* mValue = nullptr;
        String mFormat;
        Array<Button*> mButtons;
        Array<Sound*> mSounds;
        Array<Sprite*> mSprites;
        float mMinimum = 0.0f;
        float mMaximum = 0.0f;
        float mStep = 0.0f;
    };

    TextBox();
    ~TextBox() override;

    void Initialize() override;
    void Update() override;
    void Draw() override;
    void Notify(void* from) override;
    String WhoAreYou() override { return String("TEXTBOX"); }
    bool WantsOnscreenKeyboard() override { return true; }
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void KeyDown(int key) override;
    void Char(int ch) override;
    void GotKeyboardFocus() override;
    void LostKeyboardFocus() override;
    void LostUserFocus() override;
    // Hook for subclasses, run after a commit, a cancel, a Tab and a loss of focus with changes.
    virtual void SaveChanges() {}

    void AdjustTextArea();
    void MLDraw();
    void PasteText(String text);
    // As PasteText without the trimming.
    void TypeText(String text);
    void PasteClipboard();
    void CopyToClipboard();
    void ChangedText();
    String GetShownText();
    ZarnPoint GetDrawTextPos();
    ZarnRect GetDrawCursorRect();
    void GuaranteeCursorVisible(bool all);
    void MoveMLCursor(int lines);
    int PickMLCursor(int x, int y);
    void Copy(TextBox* other);

    // The text and the number of its characters.
    String GetText() const { return *mText; }
    int Length() const;
    // Replaces the text and puts the caret at its end; no report.
    void SetText(String text);
    // Points the box at a String of the owner's (edits land there); null goes back to its own.
    void BindText(String* text);
    // Selects characters [from, to) (clamped); from = to clears the selection.
    void Select(int from, int to);
    void SelectAll() { Select(0, Length()); }
    bool HasSelection() const;
    // The first and one past the last selected character (both the caret when none).
    int SelectionStart() const;
    int SelectionEnd() const;
    String GetSelectedText();
    // Attaches a numeric-mode record (set its kSetUp bit to run the set-up at the next draw).
    void SetConversion(SmartPointer<TotalConversion> conversion) { mConversion = conversion; }

    // --- Numeric mode (zarn_textbox_conversion.cpp) ---
    void InitializeTC();
    void TCSetText();
    void NotifyTC(void* from);
    void LostKeyboardFocusTC();
    void DrawTC();
    bool HasConversionValue() const { return !mConversion.IsNull() && mConversion->mValue; }

    Font* mFont = nullptr;
    Sprite* mBackgroundSprite = nullptr;
    Sprite* mBorderSprite = nullptr;
    Color mBackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color mTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    int mInsetX = 0;
    int mInsetY = 0;
    ZarnPoint mBackgroundOutset;
    ZarnPoint mTextOffset;
    ZarnPoint mCaretOutset;
    String mHint;
    String mSuffix;
    Font* mSuffixFont = nullptr;
    bool mChanged = false;
    Ticker* mBlink = nullptr;
    int mCursor = 0;
    int mLastCursor = 0;
    float mCaretWidth = 3.0f;
    ZarnPoint mCaretOffset;
    bool mPixelSnap = false;
    float mScrollX = 0.0f;
    bool mPassword = false;
    int mRevealIndex = -1;
    bool mClearButtonOn = true;
    String mOwnText;
    String mWrappedText;
    String* mText;
    uint16_t mFilter = 0;
    String mAllowed;
    String mForbidden;
    bool mUpperCase = false;
    signed char mAlignment = -1;
    float mMaxWidth = 0.0f;
    int mMaxLength = 0;
    bool mClearOnTouch = false;
    Button mClearButton;
    Sprite* mClearSprite = nullptr;
    bool mMultiLine = false;
    bool mAllowNewlines = false;
    float mScrollY = 0.0f;
    std::function<void(void*)> mCallback;
    SmartPointer<TotalConversion> mConversion;
    // The other end of the selection (a character index), or -1 for none.
    int mAnchor = -1;
    // Set by owners that describe the field (a markup page's text field sets both); the box
    // itself reads neither.
    bool mDialog = false;
    String mTitle;

private:
    // Writes the code, calls the notify target, then the callback.
    void Report(int code);
    // Keeps the caret and the selection within the text (the text may have been changed by its
    // owner).
    void ClampCursor();
    // Removes the selected characters, puts the caret at their start; false when none.
    bool DeleteSelection();
    // Inserts one character at the caret after the filters; false when refused.
    bool Insert(int ch);
    // Feeds a text character by character, control characters dropped, bounded.
    void Feed(String text, bool trim);
    bool ShiftHeld();
    // The text area (local coordinates) and its clip.
    ZarnRect TextArea();
    void PushTextClip();
    // Pixel snap (when set), the colour pushed, and the background with the plain fill grown by
    // the outset; EndSnap undoes the snap.
    void BeginDraw(Graphics& g, ZarnPoint outset);
    void EndSnap(Graphics& g);
};

// The one-character text of a code point, UTF-8 encoded.
String TextBoxCharacter(int code);
