// TextBox's numeric mode: a bound float (kind 1) or an update count shown in seconds (kind 2),
// with minus and plus buttons and limits. The minimum wins when it exceeds the maximum.
#include <cstdlib>

#include "app/zarn_app.h"
#include "ui/internal/zarn_ui_graphics.h"
#include "ui/zarn_simplecontrols.h"
#include "ui/zarn_textbox.h"

namespace
{

// Falls back to 50 when no app object exists, so conversions still work before or without it. At
// that rate 100 updates stand for 2 seconds.
float UpdatesPerSecond()
{
    return gAppPtr ? gAppPtr->mUpdatesPerSecond : 50.0f;
}

// The lower limit is tested last, which settles crossed limits. With minimum 5 and maximum 3, a
// value of 4 first drops to 3 and then rises to 5.
float ClampFloat(float v, float minimum, float maximum)
{
    if (v > maximum) v = maximum;
    if (minimum > v) v = minimum;
    return v;
}

// Both limits lose their fraction before the comparison, so an upper limit of 7.9 lets through at
// most 7.
int ClampInt(int v, float minimum, float maximum)
{
    int low = static_cast<int>(minimum);
    int high = static_cast<int>(maximum);
    if (v > high) v = high;
    if (low > v) v = low;
    return v;
}

bool IsNumeric(uint16_t kind)
{
    return kind == TextBox::TotalConversion::kFloat || kind == TextBox::TotalConversion::kUpdates;
}

}  // namespace

// Must run once per conversion, since the update kind scales its limits and step in place from
// seconds to updates. A second run would scale them again and add two more buttons.
void TextBox::InitializeTC()
{
    TotalConversion& tc = *mConversion;
    mClearButtonOn = false;
    if (mChildren) mChildren->Remove(&mClearButton);
    if (tc.mKind == TotalConversion::kUpdates)
    {
        float rate = UpdatesPerSecond();
        tc.mMinimum *= rate;
        tc.mMaximum *= rate;
        tc.mStep *= rate;
    }
    else if (tc.mKind != TotalConversion::kFloat)
    {
        AdjustTextArea();
        return;
    }
    mAllowed = "0123456789.-";
    mFilter |= kFilterAllow;
    mAlignment = 1;
    // Moves the text in by one button width, so that it starts to the right of the minus button.
    mInsetX += static_cast<int>(h);
    float ox = mBackgroundOutset.x;
    float oy = mBackgroundOutset.y;
    RepeatingButton* minus = new RepeatingButton;
    // Each button is a square of the box's height, grown by the outset on every side. With w 200,
    // h 30 and an outset of 2, minus covers -2 to 32 and plus 168 to 202.
    minus->Resize(-ox, -oy, h + 2.0f * ox, h + 2.0f * oy);
    RepeatingButton* plus = new RepeatingButton;
    plus->Resize(w - h - ox, -oy, h + 2.0f * ox, h + 2.0f * oy);
    // The order is fixed: NotifyTC and DrawTC know minus as index 0 and plus as index 1.
    tc.mButtons.Add(minus);
    tc.mButtons.Add(plus);
    for (int i = 0; i < tc.mButtons.Size(); i++)
    {
        Button* b = tc.mButtons[i];
        b->mNotifyTarget = this;
        b->mNotifyOnPress = true;
        b->mNotifyOnRelease = false;
        if (tc.mSounds.Size() > 0)
        {
            b->mPressSound = tc.mSounds[0];
            b->mHoverSound = nullptr;
            b->mReleaseSound = nullptr;
        }
        b->SetFlag(kVisible, true);
        AddCPU(b);
    }
    TCSetText();
    AdjustTextArea();
}

// Writes the clamped number back into the bound variable before formatting it, so even the first
// display can change the program's value. mValue must point to an int for kUpdates and to a float
// for kFloat.
void TextBox::TCSetText()
{
    if (mConversion.IsNull() || !mConversion->mValue) return;
    TotalConversion& tc = *mConversion;
    String text;
    if (tc.mKind == TotalConversion::kUpdates)
    {
        int& v = *static_cast<int*>(tc.mValue);
        v = ClampInt(v, tc.mMinimum, tc.mMaximum);
        // The format receives one double in seconds: 75 updates at 50 per second arrive as 1.5.
        text = Sprintf(tc.mFormat.c(),
                       static_cast<double>(static_cast<float>(v) / UpdatesPerSecond()));
    }
    else if (tc.mKind == TotalConversion::kFloat)
    {
        float& v = *static_cast<float*>(tc.mValue);
        v = ClampFloat(v, tc.mMinimum, tc.mMaximum);
        text = Sprintf(tc.mFormat.c(), static_cast<double>(v));
    }
    else
    {
        return;
    }
    *mText = text;
    mCursor = Length();
    mAnchor = -1;
    ChangedText();
}

// Commits the typed text. Empty text, or text that does not start with a number, counts as 0 and
// is then clamped, and TCSetText replaces what was typed with the formatted result.
void TextBox::LostKeyboardFocusTC()
{
    TotalConversion& tc = *mConversion;
    if (!IsNumeric(tc.mKind)) return;
    float t = mText->Len() ? static_cast<float>(std::atof(mText->c())) : 0.0f;
    if (tc.mKind == TotalConversion::kUpdates)
        *static_cast<int*>(tc.mValue) =
            ClampInt(static_cast<int>(t * UpdatesPerSecond()), tc.mMinimum, tc.mMaximum);
    else
        *static_cast<float*>(tc.mValue) = ClampFloat(t, tc.mMinimum, tc.mMaximum);
    TCSetText();
}

// Steps from the number in the box, not from the bound variable, so a typed value that is not yet
// committed still counts. A sender other than the two buttons commits the text without a step or a
// callback.
void TextBox::NotifyTC(void* from)
{
    TotalConversion& tc = *mConversion;
    if (!IsNumeric(tc.mKind)) return;
    float t = mText->Len() ? static_cast<float>(std::atof(mText->c())) : 0.0f;
    bool minus = tc.mButtons.Size() > 0 && from == tc.mButtons[0];
    bool plus = tc.mButtons.Size() > 1 && from == tc.mButtons[1];
    if (tc.mKind == TotalConversion::kUpdates)
    {
        // Works in whole updates. At 50 per second, "1.5" becomes 75, and a plus with a
        // half-second step of 25 makes it 100.
        int n = static_cast<int>(t * UpdatesPerSecond());
        if (minus) n -= static_cast<int>(tc.mStep);
        if (plus) n += static_cast<int>(tc.mStep);
        *static_cast<int*>(tc.mValue) = ClampInt(n, tc.mMinimum, tc.mMaximum);
    }
    else
    {
        if (minus) t -= tc.mStep;
        if (plus) t += tc.mStep;
        *static_cast<float*>(tc.mValue) = ClampFloat(t, tc.mMinimum, tc.mMaximum);
    }
    TCSetText();
    // Called last, so the callback finds the variable clamped and the text already rewritten.
    if ((minus || plus) && mCallback) mCallback(this);
}

void TextBox::DrawTC()
{
    TotalConversion& tc = *mConversion;
    Graphics* g = UIGraphics();
    if (!g || !IsNumeric(tc.mKind)) return;
    float ox = mBackgroundOutset.x;
    float oy = mBackgroundOutset.y;
    g->PushClip();
    for (int i = 0; i < tc.mButtons.Size(); i++)
    {
        Button* b = tc.mButtons[i];
        float p = b->IsPressed() ? 1.0f : 0.0f;
        g->Clip(b->x, b->y, b->w, b->h);
        g->SetColor(mTextColor);
        // Fills the whole box area but shows only inside the current button's clip.
        g->FillRect(-ox, -oy, w + 2.0f * ox, h + 2.0f * oy);
        g->SetColor(mBackgroundColor);
        if (i == 0)
        {
            // The bar is 6 high and centred, and sits 2 lower while pressed. Minus leaves 5 free
            // on its left and 3 on its right, and plus mirrors this, so both signs lean towards
            // the middle of the box.
            g->FillRect(b->x + 5.0f, b->y + b->h / 2.0f - 3.0f + 2.0f * p, b->w - 8.0f, 6.0f);
        }
        else
        {
            g->FillRect(b->x + 3.0f, b->y + b->h / 2.0f - 3.0f + 2.0f * p, b->w - 8.0f, 6.0f);
            if (i == 1)
                g->FillRect(b->x + b->w / 2.0f - 4.0f, b->y + 4.0f + 2.0f * p, 6.0f, b->h - 8.0f);
        }
    }
    g->PopClip();
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}
