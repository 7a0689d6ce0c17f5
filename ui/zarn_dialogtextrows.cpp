// The list, text and number rows of the dialogs.
#include "ui/zarn_dialogtextrows.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "graphics/zarn_dialogwidgetbundle.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "ui/internal/zarn_dialogrows.h"
#include "ui/internal/zarn_ui_graphics.h"
#include "ui/zarn_dialog.h"

namespace
{

// The look the text and number rows give their box: the dialog's font and text field.
void StyleTextBox(TextBox& box, DialogWidget* row)
{
    // Without a bundle the box gets only the dialog's font, a white background and the row as its
    // notify target; the rest keeps the values it had.
    DialogWidgetBundle* bundle = CurrentBundle();
    box.mFont = CurrentDialogFont();
    box.mBackgroundColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    if (bundle)
    {
        box.mBorderSprite = bundle->mTextField.mLoaded ? &bundle->mTextField : nullptr;
        box.mTextColor = bundle->mTextboxColor;
        box.mInsetX = static_cast<int>(bundle->mTextboxInset.x);
        box.mInsetY = static_cast<int>(bundle->mTextboxInset.y);
        box.mTextOffset = bundle->mTextboxPadB;
        box.mCaretOffset = bundle->mTextboxPadA;
        box.mCaretWidth = bundle->mTextboxFactor;
    }
    box.mNotifyTarget = row;
}

float BoxHeight()
{
    Font* font = CurrentDialogFont();
    return (font ? font->mTopOffset : 0.0f) + 6.0f;
}

// The arrow sprite of the number row (0 increase, 1 decrease), or null.
Sprite* Arrow(int i)
{
    DialogWidgetBundle* bundle = CurrentBundle();
    // Null stands for no bundle as well as for too few button sprites; SetUpArrow then makes a
    // square and DrawArrowFace paints the sign on it.
    if (!bundle || bundle->mNumberButtons.Size() <= i) return nullptr;
    return &bundle->mNumberButtons.Element(i);
}

void SetUpArrow(Button& arrow, Sprite* sprite, float side, CPU* row)
{
    arrow.mNotifyTarget = row;
    arrow.mNormalSprite = sprite;
    arrow.mPressedSprite = sprite;
    arrow.SetFlag(CPU::kVisible, true);
    arrow.w = sprite ? static_cast<float>(sprite->mWidth) : side;
    arrow.h = sprite ? static_cast<float>(sprite->mHeight) : side;
    // The arrows report on the press alone, so one tap reaches the row's Notify once; a release
    // notice as well would step the number twice.
    arrow.mNotifyOnPress = true;
    arrow.mNotifyOnRelease = false;
    arrow.mNotifyOnMove = false;
    arrow.mNotifyOnDrag = false;
    arrow.mDoubleTapPress = false;
    DialogWidgetBundle* bundle = CurrentBundle();
    arrow.mPressSound = bundle ? bundle->mClickSound : nullptr;
    arrow.mHoverSound = nullptr;
    arrow.mReleaseSound = nullptr;
}

// A face for an arrow without a sprite: a minus, or a plus, centred on the square.
void DrawArrowFace(Button& arrow, bool plus)
{
    Graphics* g = UIGraphics();
    if (!g || arrow.mNormalSprite) return;
    float p = arrow.IsPressed() ? 1.0f : 0.0f;
    float cx = arrow.x + arrow.w / 2.0f;
    float cy = arrow.y + arrow.h / 2.0f + p;
    // The half length of a bar stops four units short of the edge but never drops under two: a
    // square 26 wide gives 26 / 2 - 4 = 9, so a bar 18 long.
    float arm = std::max(2.0f, arrow.w / 2.0f - 4.0f);
    g->FillRect(cx - arm, cy - 2.0f, 2.0f * arm, 4.0f);
    if (plus) g->FillRect(cx - 2.0f, cy - arm, 4.0f, 2.0f * arm);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DialogList
// ---------------------------------------------------------------------------------------------

DialogList::DialogList(String caption, char* value) : DialogWidget(caption), mValue(value)
{
    mID = 100012;
}

DialogList::~DialogList() = default;

void DialogList::AddChoice(String name, int value)
{
    Choice c;
    c.mName = name;
    c.mValue = value;
    mChoices.Add(c);
}

void DialogList::Initialize()
{
    Font* font = CurrentDialogFont();
    // The caption wraps in the left half, which leaves the right half to the value and arrow; the
    // height is measured from the wrapped text.
    mCaption = RowWrap(font, mCaption, w / 2.0f);
    h = RowTextHeight(font, mCaption);
    SetCursor(2);
    Dialog* dialog = CurrentDialog();
    if (dialog)
    {
        mChoicePage = dialog->MakeNewPanel(mCaption, false);
        mChoicePage->mName = mChoicePage->mName.RemoveTail(':').RemoveTail('.');
        for (int i = 0; i < mChoices.Size(); i++)
        {
            // With this row as its target, a released button calls Notify here instead of
            // reporting to the dialog, and mNotifyData tells Notify which value was picked.
            DialogButton* button = new DialogButton(mChoices[i].mName, false, this);
            mChoicePage->Add(button);
            dialog->MakeCurrent();
            button->mNotifyData = mChoices[i].mValue;
        }
    }
    // The map leads from a choice's value to its place in mChoices, so the values 0, 1 and 2 give
    // it a size of 3. When two choices share a value, the later one holds the entry.
    for (int i = 0; i < mChoices.Size(); i++)
        if (mChoices[i].mValue >= 0) mIndexMap[mChoices[i].mValue] = i;
    int n = mIndexMap.Size();
    if (!mValue) return;
    // Brings the bound value into 0 to n - 1 before it serves as an index: with n = 3 a 7 becomes
    // 2, and a negative value becomes 0. Without choices it is 0.
    if (*mValue < n)
        *mValue = static_cast<char>(std::max(static_cast<int>(*mValue), 0));
    else
        *mValue = static_cast<char>(n > 0 ? n - 1 : 0);
}

void DialogList::Draw()
{
    RowSetColor(CurrentDialogFontColor());
    RowDrawText(CurrentDialogFont(), mCaption, ZarnPoint(0.0f, 0.0f));
    RowSetColor(Color());
    if (mChoices.Size() == 0 || !mValue) return;
    // A value no choice has shows the first choice rather than reading past the list.
    Array<int> const& map = mIndexMap;
    int index = map[*mValue];
    if (index < 0 || index >= mChoices.Size()) index = 0;
    RowDrawValueAndArrow(this, mChoices[index].mName);
}

void DialogList::TouchEnd(int tx, int ty)
{
    mArmed = false;
    if (!IsInside(tx, ty)) return;
    // The focus moves here before the page slides, so this row is the focused one when the dialog
    // slides back.
    FocusHere();
    Activate();
}

void DialogList::Activate()
{
    if (!MakeDialogCurrent()) return;
    RowClick();
    CurrentDialog()->NextPanel(mChoicePage);
}

// Steps in list order, not by value: with the values 3, 0 and 7, a step forward from 0 stores 7.
// It does not wrap; at either end it returns false and changes nothing.
bool DialogList::StepValue(int direction)
{
    if (!mValue || mChoices.Size() == 0 || direction == 0) return false;
    int index = *mValue >= 0 && *mValue < mIndexMap.Size() ? mIndexMap[*mValue] : 0;
    if (index < 0 || index >= mChoices.Size()) index = 0;
    int next = index + (direction > 0 ? 1 : -1);
    if (next < 0 || next >= mChoices.Size() || mChoices[next].mValue < 0) return false;
    if (!MakeDialogCurrent()) return false;
    RowClick();
    *mValue = static_cast<char>(mChoices[next].mValue);
    CurrentDialog()->ChangedControl(this);
    return true;
}

// Runs when a button of the choice page is released. A value outside the map is brought to its
// nearest end. The store comes before the report, so ChangedControl reads the new value, and the
// report is made even when the same choice is picked again.
void DialogList::Notify(void* sender)
{
    int v = static_cast<int>(static_cast<CPU*>(sender)->mNotifyData);
    if (!MakeDialogCurrent()) return;
    int n = mIndexMap.Size();
    if (mValue)
    {
        if (v >= 0 && v < n)
            *mValue = static_cast<char>(v);
        else if (v < 0)
            *mValue = 0;
        else
            *mValue = static_cast<char>(n < 2 ? 0 : n - 1);
    }
    Dialog* dialog = CurrentDialog();
    dialog->ChangedControl(this);
    dialog->PreviousPanel();
}

// ---------------------------------------------------------------------------------------------
// DialogTextbox
// ---------------------------------------------------------------------------------------------

DialogTextbox::DialogTextbox(String caption, String* value) : DialogWidget(caption), mValue(value)
{
    mID = 100013;
}

DialogTextbox::~DialogTextbox()
{
    // The box is a member of the row, so it leaves the child list before it is destroyed;
    // otherwise the list would keep a pointer to a dead object.
    RemoveCPU(&mTextBox);
}

void DialogTextbox::Initialize()
{
    Font* font = CurrentDialogFont();
    ZarnRect r = font ? font->GetBoundingRect(mCaption, 0.0f, 0.0f, 1) : ZarnRect();
    h = r.h;
    float left = r.w + CurrentWidgetBorder().x;
    // The box takes what the caption leaves: in a row 300 wide, a caption of 100 and a border of
    // 10 put it at 110 with a width of 190. A caption too wide for the row gives width 0, not a
    // negative one.
    mTextBox.Resize(left, 0.0f, std::max(0.0f, w - left), BoxHeight());
    StyleTextBox(mTextBox, this);
    mTextBox.SetText(mValue ? *mValue : String(""));
    mTextBox.y = h / 2.0f - mTextBox.h / 2.0f;
    DialogWidgetBundle* bundle = CurrentBundle();
    if (bundle)
    {
        mTextBox.x += bundle->mTextboxOffset.x;
        mTextBox.y += bundle->mTextboxOffset.y;
    }
    AddCPU(&mTextBox);
}

void DialogTextbox::Draw()
{
    RowSetColor(CurrentDialogFontColor());
    RowDrawText(CurrentDialogFont(), mCaption, ZarnPoint(0.0f, 0.0f));
    RowSetColor(Color());
}

void DialogTextbox::Activate()
{
    mTextBox.FocusKeyboard(true);
}

void DialogTextbox::Notify(void* sender)
{
    if (sender != &mTextBox || !MakeDialogCurrent()) return;
    if (mValue) *mValue = String(mTextBox.GetText().c());
    CurrentDialog()->ChangedControl(this);
}

// ---------------------------------------------------------------------------------------------
// DialogNumberbox
// ---------------------------------------------------------------------------------------------

DialogNumberbox::DialogNumberbox(String caption, int* value, int minimum, int maximum,
                                 String widthSample)
    : DialogWidget(caption),
      mValue(value),
      mWidthSample(widthSample),
      mMinimum(minimum),
      mMaximum(maximum)
{
    mID = 100014;
}

DialogNumberbox::~DialogNumberbox()
{
    // All three are members that Initialize added as children, so they are taken out before they
    // are destroyed.
    RemoveCPU(&mDecrease);
    RemoveCPU(&mIncrease);
    RemoveCPU(&mTextBox);
}

void DialogNumberbox::ShowValue()
{
    mTextBox.SetText(Sprintf("%d", mValue ? *mValue : 0));
}

void DialogNumberbox::Initialize()
{
    Font* font = CurrentDialogFont();
    ZarnRect r = font ? font->GetBoundingRect(mCaption, 0.0f, 0.0f, 1) : ZarnRect();
    h = r.h;
    float boxHeight = BoxHeight();
    Sprite* up = Arrow(0);
    float aw = (up ? static_cast<float>(up->mWidth) : boxHeight) + 2.0f;
    DialogWidgetBundle* bundle = CurrentBundle();
    float inset = bundle ? static_cast<float>(static_cast<int>(bundle->mTextboxInset.x)) : 0.0f;
    float tw = (font ? font->Width(mWidthSample) : 0.0f) + 2.0f * inset;
    float border = CurrentWidgetBorder().x;
    float left = r.w + border;
    // The two arrows and the box stand one border in from the right. With w = 300, border = 10, aw
    // = 26 and tw = 60, e is 300 - 10 - 112 = 178, so the box starts at 204 and the increase arrow
    // at 266.
    float e = w - border - (2.0f * aw + tw);
    // When the caption reaches past e, the box gives up the overlap: with left = 200 and the
    // numbers above it is 60 - 22 = 38 wide, and the increase arrow stays at 266.
    float boxWidth = e >= left ? tw : std::max(0.0f, tw - (left - e));
    mTextBox.Resize(std::max(left, e) + aw, 0.0f, boxWidth, boxHeight);
    ShowValue();
    mTextBox.y = h / 2.0f - mTextBox.h / 2.0f;
    mTextBox.mClearButtonOn = false;
    StyleTextBox(mTextBox, this);
    AddCPU(&mTextBox);
    SetUpArrow(mIncrease, up, boxHeight, this);
    mIncrease.x = mTextBox.x + mTextBox.w + 2.0f;
    mIncrease.y = mTextBox.y + mTextBox.h / 2.0f - mIncrease.h / 2.0f;
    AddCPU(&mIncrease);
    SetUpArrow(mDecrease, Arrow(1), boxHeight, this);
    mDecrease.x = mTextBox.x - aw;
    mDecrease.y = mTextBox.y + mTextBox.h / 2.0f - mDecrease.h / 2.0f;
    AddCPU(&mDecrease);
}

void DialogNumberbox::Draw()
{
    RowSetColor(CurrentDialogFontColor());
    RowDrawText(CurrentDialogFont(), mCaption, ZarnPoint(0.0f, 0.0f));
    RowSetColor(CurrentDialogClickableColor());
    DrawArrowFace(mDecrease, false);
    DrawArrowFace(mIncrease, true);
    RowSetColor(Color());
}

void DialogNumberbox::Notify(void* sender)
{
    if (sender != &mTextBox && sender != &mIncrease && sender != &mDecrease) return;
    if (!MakeDialogCurrent()) return;
    int v = mValue ? *mValue : 0;
    if (sender == &mTextBox)
    {
        // Digits beyond the int range read as its nearest end; no digits read as 0.
        long typed = std::strtol(mTextBox.GetText().c(), nullptr, 10);
        // A long can be wider than an int, so the clamp has to come before the cast.
        v = static_cast<int>(std::clamp<long>(typed, INT_MIN, INT_MAX));
    }
    if (sender == &mIncrease) v = v < mMaximum ? v + 1 : v;
    if (sender == &mDecrease) v = v > mMinimum ? v - 1 : v;
    // Typed numbers meet the limits only here: 500 in a range of 0 to 100 is stored as 100, and
    // ShowValue then replaces the typed text. Without a bound value the box goes back to 0.
    if (mValue) *mValue = Clamp(v);
    ShowValue();
    CurrentDialog()->ChangedControl(this);
}

void DialogNumberbox::Activate()
{
    mTextBox.FocusKeyboard(true);
}

bool DialogNumberbox::StepValue(int direction)
{
    if (!mValue || direction == 0) return false;
    int before = *mValue;
    // Poses as a press of the arrow, so keys follow the same limits and report path. At a limit
    // ChangedControl is still called, but the result is false because the value did not move.
    Notify(direction > 0 ? &mIncrease : &mDecrease);
    return *mValue != before;
}
