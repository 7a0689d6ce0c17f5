// The dialog rows: the widget base (drawing inside the widget border, arming and the hand-over
// of vertical drags to the page) and the simple kinds.
#include "ui/zarn_dialogwidgets.h"

#include <cfloat>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "graphics/zarn_dialogwidgetbundle.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "ui/internal/zarn_dialogrows.h"
#include "ui/internal/zarn_ui_graphics.h"
#include "ui/zarn_dialog.h"

// ---------------------------------------------------------------------------------------------
// Helpers shared by the row kinds
// ---------------------------------------------------------------------------------------------

float RowTextHeight(Font* font, String text)
{
    if (!font) return 0.0f;
    return font->GetBoundingRect(text, 0.0f, 0.0f, 1).h;
}

String RowWrap(Font* font, String text, float width)
{
    if (!font) return text;
    return font->Wrap(text, width);
}

void RowClick()
{
    // The sound comes from the current dialog's look, so the row kinds call MakeDialogCurrent
    // first; without a bundle or a click sound this is silent.
    DialogWidgetBundle* bundle = CurrentBundle();
    if (bundle && bundle->mClickSound) bundle->mClickSound->Play(1.0f);
}

void RowSetColor(Color c)
{
    if (Graphics* g = UIGraphics()) g->SetColor(c);
}

void RowDrawText(Font* font, String text, ZarnPoint at)
{
    // Text goes through the dialog's virtual DrawText, so a subclass can change how the rows' text
    // is drawn; with no current dialog nothing appears.
    if (Dialog* dialog = CurrentDialog()) dialog->DrawText(font, text, at);
}

void RowDrawValueAndArrow(DialogWidget* row, String value)
{
    Font* font = CurrentDialogFont();
    RowSetColor(CurrentDialogClickableColor());
    DialogWidgetBundle* bundle = CurrentBundle();
    float arrow = bundle ? static_cast<float>(bundle->mNextArrow.mWidth) : 0.0f;
    float width = font ? font->Width(value) : 0.0f;
    // Value and arrow are set against the right edge: with a row 300 wide, a value of 60 and an
    // arrow of 12, the text starts at 228 and the arrow is centred on 294.
    RowDrawText(font, value, ZarnPoint(row->w - width - arrow, 0.0f));
    if (bundle) bundle->mNextArrow.Center(row->w - arrow / 2.0f, row->h / 2.0f);
    RowSetColor(Color());
}

void RowButtonInitialize(DialogWidget* row)
{
    Font* font = CurrentDialogFont();
    row->mCaption = RowWrap(font, row->mCaption, row->w);
    row->h = RowTextHeight(font, row->mCaption);
    row->mCursor = 2;
}

// ---------------------------------------------------------------------------------------------
// DialogWidget
// ---------------------------------------------------------------------------------------------

DialogWidget::DialogWidget() = default;

DialogWidget::DialogWidget(String caption) : mCaption(caption) {}

DialogWidget::~DialogWidget()
{
    // The panel keeps plain pointers to its rows, so a row takes itself off the list before it is
    // gone.
    if (mOwnerPanel) mOwnerPanel->Forget(this);
}

void DialogWidget::Kill()
{
    CancelGrab();
    CPU::Kill();
}

void DialogWidget::FixAttributes()
{
    if (!mFont) mFont = CurrentDialogFont();
    // An alpha of exactly -1 marks a colour that was not set; a font or colour given earlier is
    // kept.
    if (mColor.a == -1.0f) mColor = CurrentDialogFontColor();
}

Dialog* DialogWidget::OwnerDialog()
{
    return mOwnerPanel ? mOwnerPanel->mDialog : nullptr;
}

bool DialogWidget::MakeDialogCurrent()
{
    // False means the row has no panel or its panel no dialog; callers stop then, because
    // CurrentDialog() could be null or a different dialog.
    Dialog* dialog = OwnerDialog();
    if (!dialog) return false;
    dialog->MakeCurrent();
    return true;
}

bool DialogWidget::IsInside(int px, int py) const
{
    float fx = static_cast<float>(px);
    float fy = static_cast<float>(py);
    // The point is relative to the row and the edges do not count: in a row 40 high, y from 1 to
    // 39 is inside, while 0 and 40 are not.
    return fx > 0.0f && fx < w && fy > 0.0f && fy < h;
}

void DialogWidget::FocusHere()
{
    if (!mOwnerPanel || !TakesFocus()) return;
    // The panel keeps its focus as an index, so the row looks itself up; storing the index also
    // takes the focus away from the done button or the back arrow.
    for (int i = 0; i < mOwnerPanel->mWidgets.GetCount(); i++)
        if (mOwnerPanel->GetWidget(i) == this) mOwnerPanel->mFocus = i;
}

void DialogWidget::Core_Draw()
{
    if (!IsGrouped())
    {
        CPU::Core_Draw();
        return;
    }
    if (!IsVisible()) return;
    Graphics* g = UIGraphics();
    if (!g) return;
    bool clip = (mCPUFlags & kClip) != 0;
    if (clip)
    {
        g->PushClip();
        g->Clip(x, y, w, h);
    }
    g->PushTranslate();
    g->PushColor();
    ZarnPoint border = CurrentWidgetBorder();
    ZarnRect outer(x, y, w, h);
    // A border of 10 by 6 leaves 280 by 28 of a row of 300 by 40. The Draw methods align to w and
    // h, and so to this inner area.
    ZarnRect inner(x + border.x, y + border.y, w - 2.0f * border.x, h - 2.0f * border.y);
    auto origin = [this](ZarnRect const& r) {
        return IsCentered() ? ZarnPoint(r.x + r.w * 0.5f, r.y + r.h * 0.5f) : ZarnPoint(r.x, r.y);
    };
    // Draw and DrawOverlay see the inner rectangle; the children are placed in the outer one.
    static_cast<ZarnRect&>(*this) = inner;
    g->PushTranslate();
    g->Translate(origin(inner));
    SetCurrentCPU(this);
    mDrawDelegate->Draw();
    g->PopTranslate();
    static_cast<ZarnRect&>(*this) = outer;
    g->PushTranslate();
    g->Translate(origin(outer));
    if (mChildren) mChildren->Draw();
    g->PopTranslate();
    static_cast<ZarnRect&>(*this) = inner;
    g->PushTranslate();
    g->Translate(origin(inner));
    SetCurrentCPU(this);
    mDrawDelegate->DrawOverlay();
    g->PopTranslate();
    // The row's own rectangle is swapped in place, so the outer one must be back before returning;
    // otherwise the row would shrink by two borders with each frame.
    static_cast<ZarnRect&>(*this) = outer;
    g->PopColor();
    g->PopTranslate();
    if (clip) g->PopClip();
}

void DialogWidget::TouchStart(int tx, int ty)
{
    mArmed = true;
}

void DialogWidget::TouchEnd(int tx, int ty)
{
    mArmed = false;
}

// Hands a vertical drag over to the page by ending the row's touch and starting a new one that
// skips the row. A panel that cannot scroll leaves the touch with the row however far it moves.
void DialogWidget::TouchMove(int tx, int ty)
{
    App* app = gAppPtr;
    if (!app || !mOwnerPanel || !mOwnerPanel->CanScroll() || !mArmed) return;
    int moved = app->mTouchPoint.y - app->mTouchStartPoint.y;
    if (moved < 0) moved = -moved;
    // With a margin of 5, a move of 5 units still belongs to the row and one of 6 is handed over.
    if (moved <= gDialogDragMargin) return;
    // Disarmed before the forced calls, so later moves of the same touch do not hand it over
    // again.
    mArmed = false;
    IPoint start = app->mTouchStartPoint;
    // With the touch point far off the row while the touch is ended, the release does not count as
    // a tap and nothing is activated.
    app->mTouchPoint = IPoint(-9999, -9999);
    app->ForceTouchEnd(true, ZarnPoint(FLT_MAX, FLT_MAX));
    // The new touch starts from the point where the finger first came down, not from where it is
    // now.
    app->mTouchPoint = start;
    uint16_t saved = mCPUFlags;
    // While the row is not touchable, the forced start passes it by and can reach the panel
    // beneath; the saved flags come back right after, so the next touch can find the row.
    mCPUFlags &= static_cast<uint16_t>(~kTouchable);
    FeaturesChanged();
    app->ForceTouchStart(ZarnPoint(FLT_MAX, FLT_MAX));
    mCPUFlags = saved;
}

// ---------------------------------------------------------------------------------------------
// DialogStatic
// ---------------------------------------------------------------------------------------------

DialogStatic::DialogStatic(String caption, Sprite* icon) : DialogWidget(caption), mIcon(icon)
{
    mID = 100001;
}

void DialogStatic::Initialize()
{
    Font* font = CurrentDialogFont();
    mCaption = RowWrap(font, mCaption, w);
    h = RowTextHeight(font, mCaption);
    if (mIcon && static_cast<float>(mIcon->mHeight) > h) h = static_cast<float>(mIcon->mHeight);
    mCPUFlags &= static_cast<uint16_t>(~(kTouchable | kHitChildrenOutside));
    FeaturesChanged();
}

void DialogStatic::Draw()
{
    Font* font = CurrentDialogFont();
    Graphics* g = UIGraphics();
    if (mIcon && g)
    {
        mIcon->Draw(0.0f, 0.0f);
        g->PushTranslate();
        float top = font ? font->mTopOffset : 0.0f;
        // Puts the text right of the icon and centres one line of it on the row: with h = 32 and a
        // top offset of 16 it moves down by 8.
        g->Translate(static_cast<float>(mIcon->mWidth) +
                         (CurrentBundle() ? CurrentBundle()->mMargin.x : 0.0f),
                     h / 2.0f - top / 2.0f);
        RowSetColor(CurrentDialogFontColor());
        RowDrawText(font, mCaption, ZarnPoint(0.0f, 0.0f));
        RowSetColor(Color());
        g->PopTranslate();
        return;
    }
    RowSetColor(CurrentDialogFontColor());
    RowDrawText(font, mCaption, ZarnPoint(0.0f, 0.0f));
    RowSetColor(Color());
}

// ---------------------------------------------------------------------------------------------
// DialogCheckbox and DialogCheckboxInverted
// ---------------------------------------------------------------------------------------------

DialogCheckbox::DialogCheckbox(String caption, bool* value) : DialogWidget(caption), mValue(value)
{
    mID = 100002;
}

void DialogCheckbox::Initialize()
{
    Font* font = CurrentDialogFont();
    DialogWidgetBundle* bundle = CurrentBundle();
    float box = bundle ? static_cast<float>(bundle->mCheckbox.Element(0).mWidth) : 0.0f;
    // Keeps room at the right for the box and one border, so a long caption wraps before it runs
    // under the box: 300 - (30 + 10) = 260. Element 0 supplies the width for both states.
    mCaption = RowWrap(font, mCaption, w - (box + CurrentWidgetBorder().x));
    h = RowTextHeight(font, mCaption);
    mCursor = 2;
}

void DialogCheckbox::DrawBox(int element)
{
    DialogWidgetBundle* bundle = CurrentBundle();
    if (!bundle) return;
    Sprite& s = bundle->mCheckbox.Element(element);
    s.Center(w - static_cast<float>(s.mWidth) / 2.0f, h / 2.0f);
}

void DialogCheckbox::Draw()
{
    RowSetColor(CurrentDialogFontColor());
    RowDrawText(CurrentDialogFont(), mCaption, ZarnPoint(0.0f, 0.0f));
    RowSetColor(Color());
    DrawBox(mValue && *mValue ? 1 : 0);
}

void DialogCheckbox::TouchEnd(int tx, int ty)
{
    mArmed = false;
    if (!IsInside(tx, ty)) return;
    FocusHere();
    Activate();
}

void DialogCheckbox::Activate()
{
    if (!MakeDialogCurrent()) return;
    RowClick();
    // Flipped before the report, so ChangedControl reads the new state; without a bound value the
    // click and the report still happen.
    if (mValue) *mValue = !*mValue;
    CurrentDialog()->ChangedControl(this);
}

DialogCheckboxInverted::DialogCheckboxInverted(String caption, bool* value)
    : DialogCheckbox(caption, value)
{
    mID = 100003;
}

void DialogCheckboxInverted::Draw()
{
    RowSetColor(CurrentDialogFontColor());
    RowDrawText(CurrentDialogFont(), mCaption, ZarnPoint(0.0f, 0.0f));
    RowSetColor(Color());
    // Only the picture is inverted: the inherited Activate still flips the bound bool itself, and
    // true shows element 0. Without a bound value element 1 is shown.
    DrawBox(mValue && *mValue ? 0 : 1);
}

// ---------------------------------------------------------------------------------------------
// DialogButton
// ---------------------------------------------------------------------------------------------

DialogButton::DialogButton(String caption, bool marker, CPU* target)
    : DialogWidget(caption), mMarker(marker)
{
    mID = 100005;
    mNotifyTarget = target;
}

void DialogButton::Initialize()
{
    RowButtonInitialize(this);
}

void DialogButton::Draw()
{
    RowSetColor(mColor);
    RowDrawText(CurrentDialogFont(), mCaption, mTextOffset);
    DialogWidgetBundle* bundle = CurrentBundle();
    if (mMarker && bundle)
    {
        Sprite& marker = bundle->mButtonFace;
        marker.Center(w - static_cast<float>(marker.mWidth) / 2.0f, h / 2.0f);
    }
    RowSetColor(Color());
}

void DialogButton::TouchStart(int tx, int ty)
{
    mArmed = true;
    // The click sounds as the finger comes down, even if it later slides off the row and nothing
    // is released.
    if (MakeDialogCurrent()) RowClick();
}

void DialogButton::TouchEnd(int tx, int ty)
{
    mArmed = false;
    if (!IsInside(tx, ty)) return;
    FocusHere();
    Release();
}

void DialogButton::Activate()
{
    // A touch clicks as it starts; a key or pad press clicks here.
    if (MakeDialogCurrent()) RowClick();
    Release();
}

void DialogButton::Release()
{
    // A target takes the release for itself and the dialog hears nothing from the button.
    // DialogList relies on this: its choice buttons notify the list, which stores the value and
    // then makes one report of its own.
    if (mNotifyTarget)
    {
        mNotifyTarget->Notify(this);
        return;
    }
    if (!MakeDialogCurrent()) return;
    // Held in a local so that both reports reach the same dialog, even if ClickControl makes
    // another one current.
    Dialog* dialog = CurrentDialog();
    dialog->ClickControl(this);
    dialog->ChangedControl(this);
}

// ---------------------------------------------------------------------------------------------
// DialogGroupHeader and DialogGroupSpacer
// ---------------------------------------------------------------------------------------------

DialogGroupHeader::DialogGroupHeader(String caption, bool touchable) : DialogWidget(caption)
{
    mID = 100006;
    if (!touchable)
    {
        mCPUFlags &= static_cast<uint16_t>(~(kTouchable | kHitChildrenOutside));
        FeaturesChanged();
    }
}

void DialogGroupHeader::Initialize()
{
    DialogWidgetBundle* bundle = CurrentBundle();
    // A colour given beforehand wins over the look's, but the font is replaced whenever there is a
    // bundle. mFont then points into the bundle, which has to outlive the header.
    if (mColor.a < 0.0f && bundle) mColor = bundle->mHeaderColor;
    if (bundle) mFont = &bundle->mHeaderFont;
    mCaption = RowWrap(mFont, mCaption, w);
    h = RowTextHeight(mFont, mCaption);
}

void DialogGroupHeader::Draw()
{
    RowSetColor(mColor);
    // Indented by the border's width, the same inset Core_Draw gives the content of a grouped row.
    RowDrawText(mFont, mCaption, ZarnPoint(CurrentWidgetBorder().x, 0.0f));
    RowSetColor(Color());
}

DialogGroupSpacer::DialogGroupSpacer() = default;

void DialogGroupSpacer::Initialize()
{
    // The height comes from a field and not from a text, so a different spacing has to be set
    // before this runs.
    h = mSpacerHeight;
}

// ---------------------------------------------------------------------------------------------
// DialogNextPanel
// ---------------------------------------------------------------------------------------------

DialogNextPanel::DialogNextPanel(String caption, String value, DialogPanel* target)
    : DialogWidget(caption), mTarget(target), mValue(value)
{
    mID = 100007;
}

void DialogNextPanel::Initialize()
{
    RowButtonInitialize(this);
}

void DialogNextPanel::Draw()
{
    RowSetColor(CurrentDialogFontColor());
    RowDrawText(CurrentDialogFont(), mCaption, ZarnPoint(0.0f, 0.0f));
    RowDrawValueAndArrow(this, mValue);
}

void DialogNextPanel::TouchStart(int tx, int ty)
{
    mArmed = true;
    if (MakeDialogCurrent()) RowClick();
}

void DialogNextPanel::TouchEnd(int tx, int ty)
{
    mArmed = false;
    if (!IsInside(tx, ty)) return;
    FocusHere();
    // Opens the page without going through Activate, which would play the click a second time
    // after TouchStart.
    if (Dialog* dialog = OwnerDialog()) dialog->NextPanel(mTarget);
}

void DialogNextPanel::Activate()
{
    if (!MakeDialogCurrent()) return;
    RowClick();
    if (Dialog* dialog = OwnerDialog()) dialog->NextPanel(mTarget);
}
