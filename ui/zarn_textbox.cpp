// TextBox: editing, the caret and the selection, the clipboard, focus and drawing.
#include "ui/zarn_textbox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "app/zarn_services.h"
#include "engine/zarn_string_std.h"
#include "engine/zarn_string_utf8.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "ui/internal/zarn_ui_graphics.h"
#include "ui/zarn_simplecontrols.h"

namespace
{

// Characters a paste or typing never inserts: C0 controls, DEL and the C1 controls.
bool IsControl(int code)
{
    // Negative codes count as control characters too, and so does the line feed, which Insert and
    // Feed let through themselves where newlines are allowed.
    return code < 32 || (code >= 127 && code < 160);
}

// A null font measures 0, so callers can ask for a width before a font is set.
float TextWidth(Font* font, String text)
{
    return font ? font->Width(StringUTF8(text)) : 0.0f;
}

// Measures the first n characters; n is a character index like mCursor, not a byte offset. The
// caret, the selection and touches in a single line are all placed with it.
float TextWidth(Font* font, String text, int n)
{
    return font ? font->Width(StringUTF8(text), n) : 0.0f;
}

}  // namespace

String TextBoxCharacter(int code)
{
    StringUTF8 one("");
    one.InsertUTF8(code, 0);
    return String(one.c());
}

TextBox::TextBox()
{
    mID = 1;
    SetCursor(1);
    // BindText swaps null for the box's own string, so the other methods dereference mText without
    // a check.
    mText = &mOwnText;
    mOwnText = "";
    mHint = "";
    mTitle = "";
    mSuffix = "";
    mAllowed = "";
    mForbidden = "";
    mWrappedText = "";
    mBlink = new Ticker;
    // A quarter of a second per blink frame: 50 updates a second give 12.5, cut to 12. Very low
    // rates would give 0, hence the minimum of 1.
    int period = static_cast<int>((gAppPtr ? gAppPtr->mUpdatesPerSecond : 50.0f) * 0.25f);
    mBlink->mPeriod = period > 0 ? period : 1;
    mBlink->mFrame = 1;
    mBlink->mLastFrame = 1;
    AddCPU(mBlink);
}

TextBox::~TextBox()
{
    // The app holds plain pointers to the focused and the hovered CPU; both are cleared here, as
    // they would dangle once the box and its button are gone.
    if (gAppPtr && gAppPtr->mKeyboardFocus == this) gAppPtr->FocusKeyboard(nullptr);
    // The clear button is a member: it leaves the child list before it is destroyed.
    if (mChildren) mChildren->Remove(&mClearButton);
    if (gAppPtr && gAppPtr->mHoverCPU == &mClearButton) gAppPtr->SetHoverCPU(nullptr);
}

void TextBox::Initialize()
{
    mClearButton.Resize(-1.0f, -1.0f, -1.0f, -1.0f);
    if (mClearButtonOn)
    {
        mClearButton.mNotifyTarget = this;
        mClearButton.SetFlag(kVisible, true);
        AddCPU(&mClearButton);
    }
    if (!HasConversionValue()) AdjustTextArea();
}

void TextBox::AdjustTextArea()
{
    if (mSuffix.Len() == 0) return;
    if (!mSuffixFont) mSuffixFont = mFont;
    // The shift is relative: with a suffix 40 wide, one call takes the offset from 0 to -40 and a
    // second to -80, so run this once per suffix.
    if (mAlignment > 0) mTextOffset.x -= TextWidth(mSuffixFont, mSuffix);
}

int TextBox::Length() const
{
    // Counted afresh at every call, so the result follows changes that the owner of a bound string
    // makes behind the box's back.
    StringUTF8 text(*mText);
    return text.LenUTF8();
}

// Leaves mChanged alone, so a text set by the program does not by itself lead to a focus-lost
// report.
void TextBox::SetText(String text)
{
    *mText = String(text.c());
    mCursor = Length();
    mAnchor = -1;
    ChangedText();
}

// Keeps the pointer, not a copy: the owner's String must outlive the binding. The caret is clamped
// because the new text may be shorter than the old one.
void TextBox::BindText(String* text)
{
    mText = text ? text : &mOwnText;
    ClampCursor();
    ChangedText();
}

// If the owner cuts the text to 3 characters while the caret is at 5 and the anchor at 8, both
// become 3, which HasSelection reads as no selection. An anchor of -1 stays as it is.
void TextBox::ClampCursor()
{
    int n = Length();
    mCursor = std::clamp(mCursor, 0, n);
    if (mAnchor > n) mAnchor = n;
}

// An anchor equal to the caret counts as none; TouchStart leaves the two equal until a drag moves
// the caret away.
bool TextBox::HasSelection() const
{
    return mAnchor >= 0 && mAnchor != mCursor;
}

int TextBox::SelectionStart() const
{
    return HasSelection() ? std::min(mAnchor, mCursor) : mCursor;
}

int TextBox::SelectionEnd() const
{
    return HasSelection() ? std::max(mAnchor, mCursor) : mCursor;
}

// The caret ends up at the second argument: Select(2, 5) and Select(5, 2) cover the same
// characters but put the caret at 5 and at 2.
void TextBox::Select(int from, int to)
{
    int n = Length();
    mAnchor = std::clamp(from, 0, n);
    mCursor = std::clamp(to, 0, n);
    if (mAnchor == mCursor) mAnchor = -1;
}

String TextBox::GetSelectedText()
{
    if (!HasSelection()) return String("");
    StringUTF8 text(*mText);
    // PosUTF8 turns character indices into byte offsets. In "aéb" the selection from 1 to 2 covers
    // bytes 1 to 3, as the é takes two bytes.
    int a = text.PosUTF8(SelectionStart());
    int b = text.PosUTF8(SelectionEnd());
    return FromStdString(std::string(text.c() + a, static_cast<size_t>(b - a)));
}

bool TextBox::DeleteSelection()
{
    // A bound string may have shrunk since the last edit, and the byte offsets below need indices
    // within the text. The wrapped copy is not rebuilt here, so callers run ChangedText
    // afterwards.
    ClampCursor();
    if (!HasSelection()) return false;
    StringUTF8 text(*mText);
    int a = text.PosUTF8(SelectionStart());
    int b = text.PosUTF8(SelectionEnd());
    std::string bytes(text.c());
    bytes.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
    // Must come before the anchor is cleared: with the anchor at 2 and the caret at 5 this gives
    // 2, but without an anchor SelectionStart would return 5.
    mCursor = SelectionStart();
    mAnchor = -1;
    *mText = FromStdString(bytes);
    mChanged = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reports and focus
// ---------------------------------------------------------------------------------------------

void TextBox::Report(int code)
{
    mNotifyEvent = code;
    if (mNotifyTarget) mNotifyTarget->Notify(this);
    if (mCallback) mCallback(this);
}

// Starts a new editing session: LostKeyboardFocus reports changes counted from here on.
void TextBox::GotKeyboardFocus()
{
    mChanged = false;
}

void TextBox::LostKeyboardFocus()
{
    mRevealIndex = -1;
    mAnchor = -1;
    if (mChanged)
    {
        mNotifyEvent = kNotifyLostFocus;
        if (mNotifyTarget)
        {
            mNotifyTarget->Notify(this);
            // mChanged is read again because the target can clear it in its Notify, which keeps
            // the callback from running. SaveChanges runs either way.
            if (mChanged && mCallback) mCallback(this);
        }
        else if (mCallback)
        {
            mCallback(this);
        }
        SaveChanges();
        if (HasConversionValue()) LostKeyboardFocusTC();
    }
    mChanged = false;
}

void TextBox::LostUserFocus()
{
    // While the pointer is over the clear button the keyboard focus stays, so a press on the
    // button does not end the editing before Notify handles it.
    if (gAppPtr && gAppPtr->mHoverCPU == &mClearButton) return;
    FocusKeyboard(false);
}

void TextBox::Notify(void* from)
{
    if (from == &mClearButton)
    {
        SetUserFocus(this);
        *mText = "";
        mCursor = 0;
        mAnchor = -1;
        ChangedText();
        mChanged = true;
        FocusKeyboard(true);
    }
    if (mNotifyTarget)
    {
        // Children's notifications are passed on with the box as the sender and this code, the
        // clear button's included; by then the text is already empty.
        mNotifyEvent = kNotifyChild;
        if (mCallback) mCallback(this);
        mNotifyTarget->Notify(this);
    }
    if (HasConversionValue()) NotifyTC(from);
}

// ---------------------------------------------------------------------------------------------
// Typing, keys and the clipboard
// ---------------------------------------------------------------------------------------------

bool TextBox::Insert(int ch)
{
    // The sets hold ASCII characters: a character beyond ASCII is never in them.
    bool ascii = ch >= 0 && ch < 128;
    char byte = static_cast<char>(ch);
    // strchr also finds the terminating zero of the set, so code 0 is ruled out separately.
    if ((mFilter & kFilterAllow) && (!ascii || !strchr(mAllowed.c(), byte) || byte == 0))
        return false;
    if ((mFilter & kFilterForbid) && ascii && byte != 0 && strchr(mForbidden.c(), byte))
        return false;
    // Comes after the sets, so they are matched against the character as typed: with only "ABC"
    // allowed, a typed 'a' is refused.
    if (mUpperCase && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    // With a limit of 100 and a text 95 wide, a character 8 wide is refused (95 > 92), while one 5
    // wide just fits.
    if (mMaxWidth > 0.0f &&
        TextWidth(mFont, *mText) > mMaxWidth - TextWidth(mFont, TextBoxCharacter(ch)))
        return false;
    if (mMaxLength > 0 && Length() >= mMaxLength) return false;
    if (!mFont) return false;
    // A line feed needs no glyph in the font, but it has gone through the filters above like other
    // characters, so an allowed set must contain it.
    if (!(mFont->IsChar(ch) && !IsControl(ch)) && !(mAllowNewlines && ch == 10)) return false;
    StringUTF8 text(*mText);
    text.InsertUTF8(ch, mCursor);
    *mText = String(text.c());
    mChanged = true;
    mRevealIndex = mCursor;
    mCursor++;
    return true;
}

void TextBox::Char(int ch)
{
    mClearOnTouch = false;
    mRevealIndex = -1;
    ClampCursor();
    // Code 8 is Backspace. With a selection it removes just that, and the character before the
    // caret stays.
    if (ch == 8)
    {
        if (DeleteSelection())
        {
            ChangedText();
            return;
        }
        if (mCursor <= 0) return;
        // Stepping back first makes the caret index the character to remove: in "abc" with the
        // caret at 2, it becomes 1 and the b goes.
        mCursor--;
        StringUTF8 text(*mText);
        text.DeleteUTF8(mCursor);
        *mText = String(text.c());
        mChanged = true;
        ChangedText();
        return;
    }
    // A refused character leaves the selection in place.
    bool ascii = ch >= 0 && ch < 128;
    if ((mFilter & kFilterAllow) && (!ascii || ch == 0 || !strchr(mAllowed.c(), ch))) return;
    if ((mFilter & kFilterForbid) && ascii && ch != 0 && strchr(mForbidden.c(), ch)) return;
    // Deleting first makes room under the width and length limits, which Insert checks: with a
    // maximum of 5, typing x over the "ell" of "hello" gives "hxo".
    DeleteSelection();
    Insert(ch);
    ChangedText();
}

bool TextBox::ShiftHeld()
{
    return gInputPtr && (gInputPtr->KeyState(kKeyLeftShift) || gInputPtr->KeyState(kKeyRightShift));
}

void TextBox::KeyDown(int key)
{
    mClearOnTouch = false;
    mRevealIndex = -1;
    ClampCursor();
    int n = Length();
    bool moves = key == kKeyHome || key == kKeyEnd || key == kKeyPageUp || key == kKeyPageDown ||
                 key == kKeyLeft || key == kKeyRight || key == kKeyUp || key == kKeyDown;
    // The caret before the move, which becomes the fixed end when Shift starts a selection.
    int before = mCursor;
    switch (key)
    {
    case kKeyReturn:
        if (mAllowNewlines)
        {
            Char(10);
            break;
        }
        [[fallthrough]];
    case kKeyLineFeed:
        // The commit goes out before the focus is given up, while Escape and Tab give it up first,
        // so a focus-lost report for changes can come ahead of theirs.
        Report(kNotifyCommit);
        FocusKeyboard(false);
        SaveChanges();
        break;
    case kKeyEscape:
        // Escape does not bring back the earlier text: edits are written to *mText as they are
        // made.
        FocusKeyboard(false);
        Report(kNotifyCancel);
        SaveChanges();
        break;
    case kKeyTab:
        FocusKeyboard(false);
        Report(kNotifyTab);
        SaveChanges();
        break;
    case kKeyHome:
        if (mMultiLine)
        {
            ZarnRect c = GetDrawCursorRect();
            // Looks up the caret's own row at the left edge of the box. The point is in local
            // coordinates, at half the caret's height.
            mCursor = PickMLCursor(static_cast<int>(c.w / 2.0f),
                                   static_cast<int>(c.y - y + mInsetY + c.h / 2.0f));
            break;
        }
        [[fallthrough]];
    case kKeyPageUp: mCursor = 0; break;
    case kKeyDelete:
        // Without a selection the character after the caret goes and the caret keeps its index; at
        // the end of the text nothing happens.
        if (!DeleteSelection() && mCursor < n)
        {
            StringUTF8 text(*mText);
            text.DeleteUTF8(mCursor);
            *mText = String(text.c());
            mChanged = true;
        }
        break;
    case kKeyEnd:
        if (mMultiLine)
        {
            ZarnRect c = GetDrawCursorRect();
            // A point one box width to the right of the caret lies beyond the end of its row, and
            // PickMLCursor keeps the last index that matches, which is the row's end.
            mCursor = PickMLCursor(static_cast<int>(c.x - x + w + c.w / 2.0f),
                                   static_cast<int>(c.y - y + mInsetY + c.h / 2.0f));
            break;
        }
        [[fallthrough]];
    case kKeyPageDown: mCursor = n; break;
    case kKeyRight: mCursor = std::min(mCursor + 1, n); break;
    case kKeyLeft: mCursor = std::max(mCursor - 1, 0); break;
    case kKeyDown:
        if (mMultiLine) MoveMLCursor(1);
        break;
    case kKeyUp:
        if (mMultiLine) MoveMLCursor(-1);
        break;
    case kKeyPaste: PasteText(::PasteFromClipboard()); break;
    case kKeyCopy: CopyToClipboard(); break;
    default: break;
    }
    // A pick in the wrapped text (which may hold more characters) stays within the text.
    ClampCursor();
    // Keys that do not move the caret skip this, so a copy keeps its selection.
    if (moves)
    {
        if (ShiftHeld())
        {
            // An existing anchor is kept, so the selection grows or shrinks from its fixed end.
            // From caret 3, Shift with Right twice selects 3 to 5; Shift with Left twice returns
            // to 3 and clears it.
            if (mAnchor < 0) mAnchor = before;
            if (mAnchor == mCursor) mAnchor = -1;
        }
        else
        {
            mAnchor = -1;
        }
    }
    ChangedText();
}

void TextBox::Feed(String text, bool trim)
{
    std::string bytes(text.c());
    size_t from = 0;
    size_t to = bytes.size();
    if (trim)
    {
        while (from < to && static_cast<unsigned char>(bytes[from]) <= 32) from++;
        while (to > from && static_cast<unsigned char>(bytes[to - 1]) <= 32) to--;
    }
    mClearOnTouch = false;
    ClampCursor();
    DeleteSelection();
    // Collect what may go in (bounded), then insert it through the filters one by one.
    unsigned char const* raw = reinterpret_cast<unsigned char const*>(bytes.data());
    int length = static_cast<int>(to);
    int at = static_cast<int>(from);
    int taken = 0;
    while (at < length && taken < kPasteLimit)
    {
        // Moves the position on past the character it reads; a negative result is skipped below
        // like a control character.
        int code = NextUTF8Character(raw, length, &at);
        if (code == 10 && !mAllowNewlines) continue;
        if (code < 0 || (code != 10 && IsControl(code))) continue;
        // Counted before the filters have their say, so a long text of refused characters also
        // stops after kPasteLimit tries.
        taken++;
        // Stops early only when the text is full. After another refusal the loop goes on, since a
        // later character may pass the sets or be narrow enough to fit.
        if (!Insert(code) && mMaxLength > 0 && Length() >= mMaxLength) break;
    }
    mRevealIndex = -1;
    ChangedText();
}

void TextBox::PasteText(String text)
{
    Feed(text, true);
}

void TextBox::TypeText(String text)
{
    Feed(text, false);
}

void TextBox::PasteClipboard()
{
    PasteText(::PasteFromClipboard());
}

void TextBox::CopyToClipboard()
{
    if (mPassword || mText->Len() == 0) return;
    ::CopyToClipboard(HasSelection() ? GetSelectedText() : *mText);
}

// Rebuilds the wrapped copy that multi-line drawing and caret picking use. It has to run after a
// change to the text, the font, the width or the inset, also when the owner edits a bound string.
void TextBox::ChangedText()
{
    if (!mMultiLine) return;
    if (!mFont)
    {
        mWrappedText = *mText;
        return;
    }
    // The inset is taken off both sides: a box 200 wide with an inset of 10 wraps at 180.
    mWrappedText = mFont->Wrap(StringUTF8(*mText), w - 2.0f * static_cast<float>(mInsetX));
}

// The stars match the text character for character, so caret and selection indices hold for both.
String TextBox::GetShownText()
{
    if (!mPassword) return String(mText->c());
    // One star per character; the text itself is never shown.
    return FromStdString(std::string(static_cast<size_t>(Length()), '*'));
}

// ---------------------------------------------------------------------------------------------
// Touches and the caret
// ---------------------------------------------------------------------------------------------

void TextBox::TouchStart(int tx, int ty)
{
    if (!gAppPtr || gAppPtr->mKeyboardFocus != this) FocusKeyboard(true);
    // Works once: the flag is cleared here, and typing, a key press or a paste clears it
    // beforehand.
    if (mClearOnTouch)
    {
        *mText = "";
        mCursor = 0;
        ChangedText();
        mClearOnTouch = false;
    }
    bool extend = ShiftHeld();
    // Read before the caret is overwritten: a selection keeps its fixed end, otherwise the old
    // caret position becomes the anchor for a touch with Shift held.
    int anchor = HasSelection() ? mAnchor : mCursor;
    float lx = GetDrawTextPos().x - x;
    mCursor = 0;
    if (static_cast<float>(tx) >= lx)
    {
        if (mMultiLine)
        {
            // MLDraw shifts the text by mScrollY, so the touch is shifted back first. The pick
            // counts characters of the wrapped text, which may be longer, hence the limit.
            mCursor = std::min(PickMLCursor(tx, ty - static_cast<int>(mScrollY)), Length());
        }
        else
        {
            String shown = GetShownText();
            int n = Length();
            // Keeps the last character edge at or left of the touch: with edges at 0, 10, 20 and
            // 30, a touch at 24 gives 2.
            for (int i = 0; i <= n; i++)
                if (static_cast<float>(tx) >= lx + TextWidth(mFont, shown, i)) mCursor = i;
        }
        // Centred text puts the caret after the touched character, so the touch at 24 gives 3
        // instead.
        if (mAlignment == 0) mCursor = std::min(mCursor + 1, Length());
    }
    // The touch point is the anchor of a drag; with Shift held the selection grows instead.
    mAnchor = extend ? anchor : mCursor;
}

void TextBox::TouchMove(int tx, int ty)
{
    // A drag over a single line selects from where the touch began.
    if (mMultiLine || mAnchor < 0) return;
    float lx = GetDrawTextPos().x - x;
    String shown = GetShownText();
    int n = Length();
    int at = 0;
    for (int i = 0; i <= n; i++)
        if (static_cast<float>(tx) >= lx + TextWidth(mFont, shown, i)) at = i;
    // The anchor stays where the touch began, so the drag can select to either side, and dragging
    // back onto it leaves nothing selected.
    mCursor = at;
}

// Gives the left end and the bottom of the first line with the box's x and y included; drawing and
// touch code subtract them. mScrollX is part of the left-aligned result, while mScrollY is left to
// the callers.
ZarnPoint TextBox::GetDrawTextPos()
{
    float ix = static_cast<float>(mInsetX);
    float iy = static_cast<float>(mInsetY);
    if (mMultiLine && mFont)
        return ZarnPoint(x + ix + mTextOffset.x, y - iy + mTextOffset.y + mFont->mLineHeight);
    float width = TextWidth(mFont, *mText);
    // Centred: a box at 100 and 200 wide with a text of 60 starts at 170.
    if (mAlignment == 0) return ZarnPoint(x + w / 2.0f - width / 2.0f, y + h + mTextOffset.y);
    if (mAlignment == 1)
        return ZarnPoint(x + w - ix - width + mTextOffset.x, y + h + mTextOffset.y);
    return ZarnPoint(x + ix + mTextOffset.x - mScrollX, y + h - iy + mTextOffset.y);
}

ZarnRect TextBox::GetDrawCursorRect()
{
    ZarnPoint p = GetDrawTextPos();
    float line = mFont ? mFont->mLineHeight : 0.0f;
    // The caret straddles the edge between two characters, hence the half width taken off.
    if (!mMultiLine)
        return ZarnRect(
            p.x + TextWidth(mFont, GetShownText(), mCursor) - mCaretWidth / 2.0f + mCaretOffset.x,
            p.y - line + mCaretOffset.y, mCaretWidth, line);
    // CharacterPos gives an offset from the start of the wrapped text. The maximum below keeps the
    // caret from sliding out over the left edge of the box.
    ZarnPoint q = mFont ? mFont->CharacterPos(StringUTF8(mWrappedText), mCursor) : ZarnPoint();
    return ZarnRect(
        std::max(x + mCaretWidth / 2.0f, p.x + q.x - mCaretWidth / 2.0f + mCaretOffset.x),
        p.y + q.y - line + mCaretOffset.y, mCaretWidth, line);
}

void TextBox::GuaranteeCursorVisible(bool all)
{
    if (!mFont) return;
    float line = mFont->mLineHeight;
    ZarnRect c = GetDrawCursorRect();
    float t = c.y - y - static_cast<float>(mInsetY);
    float bottom = h - static_cast<float>(mInsetY) - line / 3.0f;
    if (!all)
    {
        if (t < -mScrollY) mScrollY += line / 10.0f;
        if (t + c.h > bottom - mScrollY) mScrollY -= line / 10.0f;
        return;
    }
    // A step of zero would never end the loops below.
    if (line <= 0.0f) return;
    while (t < -mScrollY) mScrollY += line / 10.0f;
    while (t + c.h > bottom - mScrollY) mScrollY -= line / 10.0f;
}

void TextBox::MoveMLCursor(int lines)
{
    if (!mFont) return;
    float line = mFont->mLineHeight;
    ZarnRect c = GetDrawCursorRect();
    float cx = c.x - x;
    // The caret's top in local coordinates, moved by whole lines; a negative count goes up.
    float ny = c.y - y + static_cast<float>(mInsetY) + static_cast<float>(lines) * line;
    if (!(ny >= 0.0f)) return;
    ZarnPoint p = GetDrawTextPos();
    ZarnRect b = mFont->GetBoundingRect(StringUTF8(mWrappedText), p.x - x, p.y - y, 1);
    // Five units of slack on each side keep a caret at the very start or end of a row within the
    // bounds.
    b = ZarnRect(b.x - 5.0f, b.y, b.w + 10.0f, b.h);
    int qx = static_cast<int>(cx + c.w / 2.0f);
    int qy = static_cast<int>(ny + c.h / 2.0f);
    // A point outside the text leaves the caret alone, as with Up on the first row or Down on the
    // last. The picked index belongs to the wrapped text, and KeyDown clamps it afterwards.
    if (b.ContainsPoint(static_cast<float>(qx), static_cast<float>(qy)))
        mCursor = PickMLCursor(qx, qy);
}

int TextBox::PickMLCursor(int px, int py)
{
    if (!mFont) return 0;
    ZarnPoint p = GetDrawTextPos();
    float lx = p.x - x;
    float ly = p.y - y;
    float line = mFont->mLineHeight;
    StringUTF8 wrapped(mWrappedText);
    int n = wrapped.LenUTF8();
    int result = 0;
    // Walks through all positions and keeps the last one on the touched row that starts at or left
    // of the point. A row spans one line height up from its bottom; a point on the border of two
    // rows goes to the later one, and no match gives 0.
    for (int i = 0; i <= n; i++)
    {
        ZarnPoint q = mFont->CharacterPos(wrapped, i);
        float fx = static_cast<float>(px);
        float fy = static_cast<float>(py);
        if (fx >= lx + q.x && ly + q.y - line <= fy && fy <= ly + q.y) result = i;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Update and drawing
// ---------------------------------------------------------------------------------------------

void TextBox::Update()
{
    float ix = static_cast<float>(mInsetX);
    if (mClearButtonOn)
    {
        // Placed anew at every update, so the button follows changes of the box's width, inset and
        // sprite.
        float bw = mClearSprite ? static_cast<float>(mClearSprite->mWidth) : 20.0f;
        mClearButton.Resize(w - bw - ix, 0.0f, bw, h);
    }
    else
    {
        // Switched off after the start: it takes no touches.
        mClearButton.Resize(-1.0f, -1.0f, -1.0f, -1.0f);
    }
    // The rest runs only for a focused box whose caret has moved since the last time.
    if (!gAppPtr || gAppPtr->mKeyboardFocus != this || mCursor == mLastCursor) return;
    mLastCursor = mCursor;
    // Restarts the blink in its visible phase, so the caret does not vanish while it is being
    // moved.
    mBlink->mCounter = 0;
    mBlink->mFrame = 1;
    // This position already contains mScrollX, so the overshoot is exactly the correction. At x 0,
    // width 100, inset 5 and with the clear button, the right limit is 77; a caret at 90 adds 13.
    float c = GetDrawCursorRect().x;
    if (x + ix > c) mScrollX += c - (x + ix);
    float right = x + w - 3.0f - ix - (mClearButtonOn ? 15.0f : 0.0f);
    if (c > right) mScrollX += c - right;
    if (mScrollX < 0.0f) mScrollX = 0.0f;
}

ZarnRect TextBox::TextArea()
{
    float ix = static_cast<float>(mInsetX);
    return ZarnRect(ix, 0.0f, w - 2.0f * ix - (mClearButtonOn ? 15.0f : 0.0f), h);
}

// Callers have checked UIGraphics() for null, and each has to pop the clip again.
void TextBox::PushTextClip()
{
    Graphics* g = UIGraphics();
    g->PushClip();
    ZarnRect area = TextArea();
    g->ClipInto(area.x, area.y, area.w, area.h);
}

// Pushes the colour, which the caller pops at the end of its drawing; EndSnap undoes just the
// translation and the filter. mPixelSnap must not change between the two, or the translation stack
// loses its balance.
void TextBox::BeginDraw(Graphics& g, ZarnPoint outset)
{
    if (mPixelSnap)
    {
        ZarnPoint t = g.GetTranslate();
        g.PushTranslate();
        g.SetTranslate(ZarnPoint(static_cast<float>(static_cast<int>(t.x)),
                                 static_cast<float>(static_cast<int>(t.y))));
        g.Filter(false, true);
    }
    g.PushColor();
    g.SetColor(mBackgroundColor);
    // The first that is set wins: the background sprite, the border sprite, then a plain fill
    // unless its alpha is 0.
    if (mBackgroundSprite)
        mBackgroundSprite->DrawTelescoped(0.0f, 0.0f, w, h, false);
    else if (mBorderSprite)
        mBorderSprite->DrawMagicBorderH(0.0f, 0.0f, w);
    else if (mBackgroundColor.a != 0.0f)
        g.FillRect(-outset.x, -outset.y, w + 2.0f * outset.x, h + 2.0f * outset.y);
}

void TextBox::EndSnap(Graphics& g)
{
    if (!mPixelSnap) return;
    g.PopTranslate();
    g.Filter(true, true);
}

void TextBox::Draw()
{
    if (!mConversion.IsNull() && (mConversion->mKind & TotalConversion::kSetUp))
    {
        // Cleared before the set-up, so it runs once until an owner sets the bit again.
        mConversion->mKind &= static_cast<uint16_t>(~TotalConversion::kSetUp);
        InitializeTC();
    }
    // The suffix, the clear button and the numeric mode's drawing belong to the single-line form
    // and are not reached from here.
    if (mMultiLine)
    {
        MLDraw();
        return;
    }
    Graphics* g = UIGraphics();
    if (!g) return;
    BeginDraw(*g, mBackgroundOutset);
    Color rgb = mTextColor;
    if (mFont)
    {
        ZarnPoint p = GetDrawTextPos() - ZarnPoint(x, y);
        PushTextClip();
        if (mText->Len() == 0 && mHint.Len() > 0)
        {
            g->SetColor(rgb.r, rgb.g, rgb.b, 0.25f);
            mFont->Draw(mHint, p.x, p.y);
        }
        if (mSuffix.Len() > 0 && mSuffixFont)
        {
            ZarnRect area = TextArea();
            // The font may be in use elsewhere, so its justification is changed just for this one
            // draw.
            int saved = mSuffixFont->mJustification;
            mSuffixFont->mJustification = -1;
            g->SetColor(rgb.r, rgb.g, rgb.b, 0.5f);
            mSuffixFont->Draw(mSuffix, area.x + area.w, p.y);
            mSuffixFont->mJustification = saved;
        }
        String shown = GetShownText();
        // Drawn before the text, so the characters stay on top of the tint, and only while the box
        // has the focus.
        if (HasSelection() && gAppPtr && gAppPtr->mKeyboardFocus == this)
        {
            float a = TextWidth(mFont, shown, SelectionStart());
            float b = TextWidth(mFont, shown, SelectionEnd());
            g->SetColor(rgb.r, rgb.g, rgb.b, 0.35f);
            g->FillRect(p.x + a, p.y - mFont->mLineHeight, b - a, mFont->mLineHeight);
        }
        g->SetColor(mTextColor);
        mFont->Draw(shown, p.x, p.y);
        if (gAppPtr && gAppPtr->mKeyboardFocus == this && mBlink->mFrame == 1)
        {
            ZarnRect c = GetDrawCursorRect();
            g->FillRect(c.x - x - mCaretOutset.x, c.y - y - mCaretOutset.y,
                        c.w + 2.0f * mCaretOutset.x, c.h + 2.0f * mCaretOutset.y);
        }
        g->PopClip();
    }
    EndSnap(*g);
    // Drawn after the clip is popped, because the button reaches into the strip that TextArea
    // leaves out on the right.
    if (mClearButtonOn)
    {
        g->SetColor(rgb.r, rgb.g, rgb.b, 0.5f);
        if (mClearSprite)
        {
            mClearSprite->Center(mClearButton.x + mClearButton.w / 2.0f,
                                 mClearButton.y + mClearButton.h / 2.0f);
            g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        }
        else
        {
            float cx = w - 12.0f - static_cast<float>(mInsetX);
            float cy = h / 2.0f;
            // Three copies of the cross, one unit apart sideways, make its strokes thicker.
            for (float dx : {0.0f, -1.0f, 1.0f})
            {
                g->DrawLine(ZarnPoint(cx + dx - 4.0f, cy - 4.0f),
                            ZarnPoint(cx + dx + 4.0f, cy + 4.0f), 1.0f);
                g->DrawLine(ZarnPoint(cx + dx - 4.0f, cy + 4.0f),
                            ZarnPoint(cx + dx + 4.0f, cy - 4.0f), 1.0f);
            }
        }
    }
    g->PopColor();
    if (HasConversionValue()) DrawTC();
}

void TextBox::MLDraw()
{
    Graphics* g = UIGraphics();
    float iy = static_cast<float>(mInsetY);
    if (mFont)
    {
        float line = mFont->mLineHeight;
        ZarnRect c = GetDrawCursorRect();
        float t = c.y - y - iy;
        // The same single step as GuaranteeCursorVisible(false): each draw scrolls a tenth of a
        // line, so a caret one line out of view takes about ten draws to come back.
        if (t < -mScrollY) mScrollY += line / 10.0f;
        if (t + c.h > (h - iy) - line / 3.0f - mScrollY) mScrollY -= line / 10.0f;
    }
    if (!g) return;
    BeginDraw(*g, ZarnPoint());
    if (mFont)
    {
        ZarnPoint p = GetDrawTextPos() - ZarnPoint(x, y);
        g->PushTranslate();
        PushTextClip();
        g->SetColor(mTextColor);
        // Comes after the clip is set, so the clip stays with the box while the text scrolls
        // beneath it.
        g->Translate(0.0f, mScrollY);
        if (mText->Len() == 0 && mHint.Len() > 0)
        {
            g->SetColor(mTextColor.r, mTextColor.g, mTextColor.b, 0.25f);
            mFont->Draw(mHint, p.x, p.y);
            g->SetColor(mTextColor);
        }
        mFont->Draw(mWrappedText, p.x, p.y);
        if (gAppPtr && gAppPtr->mKeyboardFocus == this && mBlink->mFrame == 1)
        {
            ZarnRect c = GetDrawCursorRect();
            g->FillRect(std::max(static_cast<float>(mInsetX), c.x - x), c.y - y, c.w, c.h);
        }
        g->PopClip();
        g->PopTranslate();
    }
    EndSnap(*g);
    g->PopColor();
}

// Takes over the look, the filters, the scroll offsets and the callback. The text and its binding,
// the caret, the selection, the suffix and the conversion record are not assigned here. Fonts and
// sprites are shared by pointer, and a multi-line box needs ChangedText afterwards to wrap with
// the new font and inset.
void TextBox::Copy(TextBox* other)
{
    CPU::Copy(other);
    mFont = other->mFont;
    mBackgroundSprite = other->mBackgroundSprite;
    mBorderSprite = other->mBorderSprite;
    mBackgroundColor = other->mBackgroundColor;
    mTextColor = other->mTextColor;
    mInsetX = other->mInsetX;
    mInsetY = other->mInsetY;
    mBackgroundOutset = other->mBackgroundOutset;
    mTextOffset = other->mTextOffset;
    mHint = other->mHint;
    mCaretWidth = other->mCaretWidth;
    mCaretOffset = other->mCaretOffset;
    mPixelSnap = other->mPixelSnap;
    mScrollX = other->mScrollX;
    mPassword = other->mPassword;
    mClearButtonOn = other->mClearButtonOn;
    mFilter = other->mFilter;
    mAllowed = other->mAllowed;
    mForbidden = other->mForbidden;
    mUpperCase = other->mUpperCase;
    mAlignment = other->mAlignment;
    mMaxWidth = other->mMaxWidth;
    mMaxLength = other->mMaxLength;
    mClearOnTouch = other->mClearOnTouch;
    mClearSprite = other->mClearSprite;
    mMultiLine = other->mMultiLine;
    mAllowNewlines = other->mAllowNewlines;
    mScrollY = other->mScrollY;
    mCallback = other->mCallback;
    mCaretOutset = other->mCaretOutset;
}
