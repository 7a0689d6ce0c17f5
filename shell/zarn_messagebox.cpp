// The engine-drawn message box.
#include "shell/zarn_messagebox.h"

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "shell/internal/zarn_menu_text.h"
#include "shell/internal/zarn_shellapp.h"
#include "shell/zarn_padinject.h"
#include "shell/zarn_padnav.h"
#include "ui/zarn_grabbers.h"

// Lays out, draws and answers a message box, and separately draws a progress panel. A Go operation
// stores the answer rules, then Layout measures the text, places the buttons and adds the box to
// the application. Keys, pad and buttons meet in Notify, which turns the sender's address into an
// answer for Click. This list holds a box from constructor to destructor, so a killed box still
// counts as active until it is deleted.
PointerList<void*> gMsgBoxList;

bool IsMsgBoxActive()
{
    return gMsgBoxList.GetCount() > 0;
}

MsgBox::MsgBox()
{
    gMsgBoxList.Add(this);
    FocusBackButton(true);
}

MsgBox::~MsgBox()
{
    // The buttons are members of the box, so they leave the child list before their storage goes.
    RemoveCPU(&mFirstButton);
    RemoveCPU(&mSecondButton);
    gMsgBoxList.Remove(static_cast<void*>(this));
}

void MsgBox::GoX(String text, ZarnPoint centre, char style, AnswerCallback answer)
{
    mAnswer = std::move(answer);
    mAnswerOnOutsideTap = true;
    Layout(text, centre, style);
}

void MsgBox::GoNoThrottle(String text, ZarnPoint centre, char style)
{
    mAnswer = nullptr;
    mAnswerOnOutsideTap = false;
    Layout(text, centre, style);
}

void MsgBox::PlaceButton(Button& button, float cx, float cy)
{
    // The size comes first because the position is derived from w and h: a centre of (300, 200)
    // gives x 241 and y -159.
    button.Size(118.0f, 718.0f);
    button.x = cx - button.w / 2.0f;
    button.y = cy - button.h / 2.0f;
    button.mNotifyTarget = this;
    button.mPressSound = gSounds ? &gSounds->mSndClick : nullptr;
    button.mHoverSound = nullptr;
    button.mReleaseSound = nullptr;
}

void MsgBox::Layout(String text, ZarnPoint centre, char style)
{
    if (gSounds) gSounds->mSndMenu.Play(1.0f);
    ZarnRect measured;
    if (gBundle_Play)
    {
        Font& font = gBundle_Play->mFontMenu;
        // The wrapped text is both measured and kept for Draw, so the frame fits the line breaks
        // that are shown.
        mText = font.Wrap(StringUTF8(text), 400.0f);
        measured = font.GetBoundingRect(StringUTF8(mText), 0.0f, 0.0f, kJustifyCentre);
    }
    else
        mText = text;
    // Text measuring 200 by 40 gives a box of 340 by 260; around the centre (284, 160) its corner
    // is (114, 30) and the buttons sit at y 200.
    mBox.w = measured.w + 140.0f;
    mBox.h = measured.h + 140.0f + 80.0f;
    mBox.x = centre.x - mBox.w / 2.0f;
    mBox.y = centre.y - mBox.h / 2.0f;
    mStyle = style;

    float middle = mBox.x + mBox.w / 2.0f;
    float buttonY = mBox.y + mBox.h - 90.0f;
    // Two buttons stand 65 units either side of the middle, which leaves 12 units between their
    // 118-wide columns.
    PlaceButton(mFirstButton, style != 0 ? middle - 65.0f : middle, buttonY);
    AddCPU(&mFirstButton);
    if (style != 0)
    {
        PlaceButton(mSecondButton, middle + 65.0f, buttonY);
        AddCPU(&mSecondButton);
    }
    else
        mSecondButton.Resize(0.0f, 0.0f, -1.0f, -1.0f);
    if (gAppPtr) gAppPtr->AddCPU(this);
    // The keys answer the box; the screen beneath takes them back once it is gone.
    FocusKeyboard(true);
}

void MsgBox::FocusFirst(bool first)
{
    // Moving to the button that already has the focus changes nothing and makes no click.
    if (mStyle == 0 || mPadFocus == first) return;
    mPadFocus = first;
    if (gSounds) gSounds->mSndClick.Play(1.0f);
}

void MsgBox::AnswerFocused()
{
    // A one-button box keeps mPadFocus false, so without the style test its only button would
    // answer "NO".
    bool first = mStyle == 0 || mPadFocus;
    Notify(first ? &mFirstButton : &mSecondButton);
}

bool MsgBox::ShowsFocus()
{
    MyApp* app = ShellApp();
    return PadInUse() || (app && !app->mTouchControls);
}

void MsgBox::KeyDown(int key)
{
    // A killed box may still receive keys before it is deleted; a second answer must not reach the
    // callback.
    if (IsKilled()) return;
    // The platform sends Return as 13 and the arrows and Tab as their scan codes.
    if (key == 80)
        FocusFirst(true);
    else if (key == 79)
        FocusFirst(false);
    else if (key == 43)
        FocusFirst(!mPadFocus);
    else if (key == 13)
        AnswerFocused();
}

void MsgBox::Char(int c)
{
    if (c == ' ' && !IsKilled()) AnswerFocused();
}

void MsgBox::Click(String answer)
{
    // The callback runs before the kill, so IsMsgBoxActive() is still true inside it.
    if (mAnswer) mAnswer(answer);
    Kill();
}

bool MsgBox::PadInUse()
{
    return PadUIActive();
}

void MsgBox::Update()
{
    if (!PadInUse()) return;
    // The direction is cleared once read, so one push moves the focus once and does not carry over
    // to another reader.
    int direction = gPadDirection;
    gPadDirection = 0;
    if (direction == 2) FocusFirst(false);
    if (direction == 1) FocusFirst(true);
    int pads = gInputPtr->GetJoystickCount();
    // The swallowed flag marks this press as used, and an already swallowed press is ignored. The
    // return keeps one update from giving two answers when both pad buttons go down together.
    if (!gPadSwallowed[0])
        for (int pad = 0; pad < pads; pad++)
            if (PadButtonJustPressed(pad, 0))
            {
                gPadSwallowed[0] = true;
                AnswerFocused();
                return;
            }
    if (!gPadSwallowed[1])
        for (int pad = 0; pad < pads; pad++)
            if (PadButtonJustPressed(pad, 1))
            {
                gPadSwallowed[1] = true;
                // This also answers "NO" in a one-button box, where the second button is not
                // shown.
                Notify(&mSecondButton);
                return;
            }
}

void MsgBox::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    g->SetColor(0.0f, 0.0f, 0.0f, 0.5f);
    g->FillRect(0.0f, 0.0f, static_cast<float>(g->GetPageWidth()),
                static_cast<float>(g->GetPageHeight()));
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (!gBundle_Play) return;
    Sprite& frame = gBundle_Play->mPanelBorder;
    // The frame is drawn twice, the first copy 5 units lower, so it shows beneath the upper one.
    frame.DrawMagicBorderEX_AllCorners(mBox.x, mBox.y + 5.0f, mBox.w, mBox.h, true);
    frame.DrawMagicBorderEX_AllCorners(mBox.x, mBox.y, mBox.w, mBox.h, true);
    DrawMenuText(gBundle_Play->mFontMenuBack, gBundle_Play->mFontMenu, mText,
                 mBox.x + mBox.w / 2.0f, mBox.y + 80.0f, kJustifyCentre);
}

void MsgBox::DrawOverlay()
{
    Graphics* g = gGraphicsPtr;
    if (!g || !gBundle_Play) return;
    Bundle_Play& play = *gBundle_Play;
    auto centreOf = [](Button& b) { return ZarnPoint(b.x + b.w / 2.0f, b.y + b.h / 2.0f); };
    // The faces carry no lettering of their own: the answer is written on each in the menu
    // font.
    auto face = [&](Sprite& sprite, Button& b, char const* label) {
        ZarnPoint c = centreOf(b);
        float down = b.IsPressed() ? 10.0f : 0.0f;
        sprite.Center(c.x, c.y + down);
        if (!sprite.mLoaded) return;
        Font& font = play.mFontMenu;
        // The label follows the pressed face: with c.y 200, a top offset of 24 and the button
        // down, the baseline is 200 + 10 + 12 - 2 = 220.
        float baseline = c.y + down + font.mTopOffset / 2.0f - 2.0f;
        DrawMenuText(play.mFontMenuBack, font, String(label), c.x, baseline, kJustifyCentre);
    };
    g->PushTranslate();
    // The shift moves only the faces and the focus frame; the buttons' touch areas stay where
    // Layout put them.
    g->Translate(2.0f, -9.0f);
    if (mStyle != 0)
    {
        face(play.mMsgButtonFirst, mFirstButton, "YES");
        face(play.mMsgButtonSecond, mSecondButton, "NO");
    }
    else
        face(play.mMsgButtonSingle, mFirstButton, "OK");
    if (ShowsFocus())
    {
        // The focus frame must use the same sprite as the face it surrounds, so this choice
        // mirrors the one above.
        if (mStyle == 0)
            DrawPadFocus(play.mMsgButtonSingle, centreOf(mFirstButton));
        else if (mPadFocus)
            DrawPadFocus(play.mMsgButtonFirst, centreOf(mFirstButton));
        else
            DrawPadFocus(play.mMsgButtonSecond, centreOf(mSecondButton));
    }
    g->PopTranslate();
}

void MsgBox::Notify(void* sender)
{
    // Any other sender returns before the kill and leaves the box open.
    if (sender == &mFirstButton)
        Click(String("YES"));
    else if (sender == &mSecondButton)
        Click(String("NO"));
    else
        return;
    Kill();
}

void MsgBox::TouchStart(int x, int y)
{
    if (mBox.ContainsPoint(static_cast<float>(x), static_cast<float>(y))) return;
    if (mAnswerOnOutsideTap) Click(String("NO"));
    // Needed for boxes without an outside answer, which never reach Click here.
    Kill();
}

void MsgBox::Back()
{
    // The callback is skipped, so a caller cannot count on hearing from every box.
    Kill();
}

void DrawProgress(String caption, float progress)
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    ZarnPoint margin = g->GetReservedMargins();
    float pw = static_cast<float>(g->GetPageWidth());
    float ph = static_cast<float>(g->GetPageHeight());
    // Margins are cut to whole units before halving: a page 569 wide with a margin of 40.7 centres
    // at 264.5.
    ZarnPoint c((pw - static_cast<float>(static_cast<int>(margin.x))) / 2.0f,
                (ph - static_cast<float>(static_cast<int>(margin.y))) / 2.0f);
    g->SetColor(0.0f, 0.0f, 0.0f, 0.85f);
    g->FillRect(0.0f, 0.0f, pw, ph);
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (gBundle_Play)
    {
        Sprite& frame = gBundle_Play->mPanelBorder;
        frame.DrawMagicBorderEX_AllCorners(c.x - 200.0f, c.y - 85.0f + 5.0f, 400.0f, 170.0f, true);
        frame.DrawMagicBorderEX_AllCorners(c.x - 200.0f, c.y - 85.0f, 400.0f, 170.0f, true);
        DrawMenuText(gBundle_Play->mFontMenuBack, gBundle_Play->mFontMenu, caption, c.x,
                     c.y - 35.0f, kJustifyCentre);
    }
    ZarnRect bar(c.x - 150.0f, c.y, 300.0f, 30.0f);
    // The shift runs from 0 to 24 and then starts again, one stripe width in all. The loop draws
    // one stripe more than the bar holds: at shift 10 the stripes span -10 to 315, and the clip
    // trims both ends to 0 to 300.
    int shift = gAppPtr ? gAppPtr->mUpdateCount % 25 : 0;
    g->PushClip();
    g->Clip(bar.x, bar.y, bar.w, bar.h);
    for (int s = 0; s < 300 + 25; s += 25)
        for (int twice = 0; twice < 2; twice++)
            g->FillRectGradientH(bar.x + static_cast<float>(s - shift), bar.y, 25.0f, 30.0f,
                                 Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.75f, 1.0f, 1.0f, 0.0f));
    g->PopClip();
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The solid part covers the stripes from the left; progress 0.5 fills 150 of the 300 units.
    g->FillRect(bar.x, bar.y, 300.0f * progress, 30.0f);
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}
