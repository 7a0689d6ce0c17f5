// Browser, PZBrowser, MsgBrowser and their box, MyMLBox.
#include "markup/zarn_browser.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "engine/zarn_console.h"
#include "engine/zarn_string_utf8.h"
#include "graphics/zarn_bundle_fundialog.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"
#include "markup/zarn_markup_links.h"

// Browser::Initialize formats this when mMarkup is empty and then clears mReady, so the box shows
// its waiting panel and not this page.
char const* const kBrowserPendingHeader = "<SETUP hborders=20><BKGCOLOR #004770><BR>";

namespace
{

int UpdateCount()
{
    // Without an application the count stays at 0, so the animations below stand still.
    return gAppPtr ? gAppPtr->mUpdatesSinceScheduleStart : 0;
}

// The page less the letterbox margins.
ZarnPoint PageSize()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return ZarnPoint(0, 0);
    ZarnPoint margins = g->GetReservedMargins();
    return ZarnPoint(g->GetPageWidth() - margins.x, g->GetPageHeight() - margins.y);
}

// Draws text centred on x with the font's justification restored afterwards.
void CenterText(Font& font, String text, float x, float y)
{
    int justification = font.mJustification;
    font.mJustification = 0;
    font.Draw(StringUTF8(text), x, y);
    font.mJustification = justification;
}

bool Loaded(SpriteBundle* bundle)
{
    // A sheet object can exist while no page of it is loaded; callers test this before they touch
    // its sprites.
    return bundle && bundle->mPages.Size() > 0;
}

void PlaySound(Sound* sound)
{
    if (sound) sound->Play(1.0f);
}

bool Prefix(String const& name, char const* prefix)
{
    int n = static_cast<int>(std::strlen(prefix));
    // The name's own case setting decides: "_BOX" matches "_box" unless the name is
    // case-sensitive.
    return (name.IsCaseSensitive() ? name.CompareS(prefix, n) : name.CompareI(prefix, n)) == 0;
}

bool Equals(String const& text, char const* word)
{
    return (text.IsCaseSensitive() ? text.CompareS(word) : text.CompareI(word)) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// MyMLBox
// ---------------------------------------------------------------------------------------------

void MyMLBox::Kill()
{
    // The box is a member of its screen: it goes when the screen goes.
    if (mBrowser)
        mBrowser->Kill();
    else
        CPU::Kill();
}

void MyMLBox::GoPending(String text)
{
    // Starts no load itself. With mReady false, MLBox::Draw calls DrawPending in place of the
    // items until something sets mReady again.
    ClearContents();
    mPendingText = text;
    mPendingStart = UpdateCount();
    mReady = false;
}

void MyMLBox::DrawPending()
{
    // Static, so these carry the motion from one frame to the next and are shared by all boxes.
    static float aOffset = 0, aLastOffset = 0, aBob = 0;
    Graphics* g = gGraphicsPtr;
    if (!g || !Loaded(gBundle_Play)) return;
    Bundle_Play& play = *gBundle_Play;
    float cx = x + w / 2, cy = h / 2;
    int u = UpdateCount();
    g->SetColor(0.18f, 0.73f, 0.8f, 1);
    CenterText(play.mFontMenuBack, mPendingText, cx, cy - 38);
    g->SetColor(1, 1, 1, 1);
    CenterText(play.mFontMenu, mPendingText, cx, cy - 38);

    float px = cx - 150, py = cy - 27;
    g->SetColor(0, 0, 0, 0.5f);
    play.mMarkupBorder.DrawMagicBorder(px - 5, py - 5, 310, 70, true);
    g->SetColor(0.1f, 0, 0.1f, 1);
    play.mMarkupBorder.DrawMagicBorder(px, py, 300, 60, true);
    g->SetColor(1, 1, 1, 1);

    aLastOffset = aOffset;
    // The angle grows by 3 degrees per update, so a full swing of 100 units to either side takes
    // 120 updates.
    aOffset = 100.0f * std::sin(static_cast<float>(3 * u - mPendingStart) *
                                std::numbers::pi_v<float> / 180.0f);
    float wx = cx + aOffset;
    float facing = aOffset > aLastOffset ? -1.0f : 1.0f;
    // The bob advances 5 degrees per unit moved, so it is quickest in mid-swing (about 5.2 units,
    // 26 degrees per update) and rests at the turning points.
    aBob += 5.0f * std::fabs(aOffset - aLastOffset);
    play.mRobotRun.DrawFlipped(wx, cy, facing, 1);
    play.mRobotRunHelmet.DrawFlipped(wx, cy + std::sin(aBob * std::numbers::pi_v<float> / 180.0f),
                                     facing, 1);

    g->PushClip();
    // Keeps the two icons inside the panel. They rest 180 units from the middle, outside the clip,
    // and drift by a third of the swing: at the extremes one comes in to about 146.7, just within
    // the edge.
    g->ClipInto(px + 3, py + 2, 296, 56);
    play.mBrowserIconA.DrawFlipped(cx + 180 + aOffset / 3, cy - 5, -1, 1);
    play.mBrowserIconA.DrawFlipped(cx - 180 + aOffset / 3, cy - 5, 1, 1);
    g->PopClip();
}

Color MyMLBox::InkColor() const
{
    Color ink = mBackgroundColor;
    float const light = 0.299f * ink.r + 0.587f * ink.g + 0.114f * ink.b;
    // Both tests matter: #004770 has a lightness of about 0.21 and is used, while MsgBrowser's
    // black with alpha 0 is dark but invisible and falls through to the fixed blue.
    if (ink.a >= 0.5f && light <= 0.5f)
    {
        ink.a = 1.0f;
        return ink;
    }
    return Color(0.0f, 71.0f / 255.0f, 112.0f / 255.0f, 1.0f);
}

void MyMLBox::DrawCustom(String name, MLImage* item)
{
    Graphics* g = gGraphicsPtr;
    if (!g || !Loaded(gBundle_Play)) return;
    Bundle_Play& play = *gBundle_Play;
    Sprite& frame = play.mMarkupBorder;
    float iw = item->w, ih = item->h;
    // Alternates between 0 and 2 every 25 updates; only the "x:" button uses it, growing by 2 on
    // each side.
    float p = (UpdateCount() / 25) % 2 ? 2.0f : 0.0f;
    g->PushClip();
    g->Clip();
    if (Prefix(name, "_box"))
    {
        g->SetColor(1, 1, 1, 0.25f);
        frame.DrawMagicBorder(-9, -3, iw + 18, ih + 6, true);
    }
    else if (Prefix(name, "_fix"))
    {
        g->SetColor(1, 1, 1, 0.25f);
        // Centres the frame in the box's width between its paddings, not on the item. With w 500,
        // paddings of 20 and an item 200 wide, x0 is 130 and the frame runs from 121 to 339.
        float x0 = (w - (mSetup.mPadLeft + mSetup.mPadRight)) / 2 - iw / 2;
        frame.DrawMagicBorder(x0 - 9, 17, iw + 18, ih + 6, true);
    }
    else if (Prefix(name, "x:"))
    {
        ZarnRect r(-p, -p, iw + 2 * p, ih + 2 * p);
        g->SetColor(0, 0, 0, 0.5f);
        frame.DrawMagicBorder(r.x + 5, r.y + 5, r.w, r.h, true);
        g->SetColor(1, 1, 1, 1);
        frame.DrawMagicBorder(r.x, r.y, r.w, r.h, true);
        // The button's art is dark: its label takes the box's background colour when that is
        // a light one, and a light grey otherwise.
        Color label = mBackgroundColor;
        float const light = 0.299f * label.r + 0.587f * label.g + 0.114f * label.b;
        if (!(label.a >= 0.5f && light > 0.5f)) label = Color(1, 1, 1, 1);
        label.a = 0.75f;
        g->SetColor(label);
        CenterText(play.mFontMenu, name.GetSegmentAfter(':'), r.x + r.w / 2, r.y + r.h / 2 + 6);
    }
    else if (Prefix(name, "_cb"))
    {
        g->SetColor(1, 1, 1, 0.25f);
        frame.DrawMagicBorder(-10, -10, iw + 20, ih + 20, true);
    }
    else if (Prefix(name, "_xp"))
    {
        String numbers = name.GetSegmentAfter(':');
        int a = std::atoi(numbers.GetSegmentBefore(':').c());
        // Without a second number b is 0, which below means a full bar and no division.
        // "_xp:30:120" gives a part of 0.25: with iw 208, 50 of the 200 inner units are filled and
        // the text is "30/120".
        int b = numbers.Find(':', 0) >= 0 ? std::atoi(numbers.GetSegmentAfter(':').c()) : 0;
        g->FillRect(0, 0, iw, ih);
        g->SetColor(InkColor());
        g->FillRect(4, 4, iw - 8, ih - 8);
        g->SetColor(1, 1, 1, 0.5f);
        float part = b != 0 ? std::min(1.0f, static_cast<float>(a) / static_cast<float>(b)) : 1.0f;
        // A negative quotient would give a negative width; the upper end is already held at 1.
        if (!(part >= 0)) part = 0;
        g->FillRect(4, 4, (iw - 8) * part, ih - 8);
        g->SetColor(1, 1, 1, 1);
        if (a < b)
            CenterText(play.mFontMenu, Sprintf("%d/%d", a, b), iw / 2, ih - 6);
        else if ((UpdateCount() / 10) % 2)
            CenterText(play.mFontMenu, String("YOU CAN LEVEL UP!"), iw / 2, ih - 6);
    }
    else
        gConsole.Out("Unhandled Custom: %s", name.c());
    // The branches leave different colours set; white is put back for whatever draws next.
    g->SetColor(1, 1, 1, 1);
    g->PopClip();
}

void MyMLBox::DrawOver()
{
    Graphics* g = gGraphicsPtr;
    // No bar when the content fits. This also keeps the divisor mContentHeight - h below above
    // zero.
    if (!g || !(h > 0) || !(mContentHeight > h)) return;
    g->SetColor(1, 1, 1, 0.15f);
    g->FillRect(w - 7, 4, 4, h - 8);
    // The thumb's share of the track equals the visible share of the content, but is at least 16.
    // With h 208, content 800 and scroll 296, length is 52, t is 0.5 and the thumb starts at 78.
    float length = std::max(16.0f, h * (h - 8) / mContentHeight);
    float t = std::min(1.0f, std::max(0.0f, mScroll.y / (mContentHeight - h)));
    g->SetColor(1, 1, 1, 0.6f);
    g->FillRect(w - 7, 4 + (h - 8 - length) * t, 4, length);
    g->SetColor(1, 1, 1, 1);
}

bool MyMLBox::ClickLink(String link)
{
    // Answered here, so the link listener does not hear of "close". Other links go to
    // MLBox::ClickLink, which loads a web address into the box or notifies the listener.
    if (Equals(link, "close"))
    {
        if (gSounds) PlaySound(&gSounds->mSndClick);
        if (mBrowser) mBrowser->Kill();
        return true;
    }
    return MLBox::ClickLink(link);
}

void MyMLBox::Changed()
{
    // Called from MLBox::Update on the frame after mChanged was set, once SettleChildren has run.
    // The ink follows the background colour, so the fields are styled again on each change.
    for (int i = 0; i < mItems.GetCount(); i++)
    {
        // The cast below is valid only for items of this kind.
        if (mItems[i]->mKind != kMLTextBox) continue;
        TextBox& field = static_cast<MLTextBox*>(mItems[i].GetPointer())->mTextBox;
        field.mBackgroundColor = Color(1, 1, 1, 1);
        field.mTextColor = InkColor();
        field.mTextOffset = ZarnPoint(3, -2);
        field.mCaretWidth = 4;
        field.mCaretOffset = ZarnPoint(0, 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Browser
// ---------------------------------------------------------------------------------------------

Browser::Browser()
{
    if (gBundle_FunDialog) gBundle_FunDialog->Load();
    FocusBackButton(true);
}

Browser::~Browser()
{
    // Pairs with the Load in the constructor; keep the two balanced.
    if (gBundle_FunDialog) gBundle_FunDialog->Unload(false);
    RemoveCPU(&mCloseButton);
    RemoveCPU(&mBox);
}

void Browser::Initialize()
{
    // Must come first: it may change the screen's width, from which the box and the close button
    // are placed below.
    MarkupShell().KeepInSafeArea(*this);
    // MyMLBox needs this pointer to close the screen, both in Kill and for the "close" link.
    mBox.mBrowser = this;
    // With the two corrections below, a 500 by 300 screen gets a box of 470 by 235 at (15, 59),
    // which leaves room for the title bar.
    mBox.Resize(15, 30, w - 30, h - 60);
    mBox.y += 29;
    mBox.h -= 5;
    mBox.mBackgroundColor = Color(1, 1, 1, 0);
    AddCPU(&mBox);
    mBox.mSetup.mPadTop = mBox.mSetup.mPadBottom = mBox.mSetup.mPadLeft = mBox.mSetup.mPadRight =
        20;
    if (gBundle_Play)
    {
        Bundle_Play& play = *gBundle_Play;
        // The first font added becomes the default if none is set yet, so "NORMAL" has to stay
        // first.
        mBox.AddFont(&play.mFontMenu, "NORMAL");
        mBox.AddFont(&play.mFontMenu, "DEFAULT");
        mBox.AddFont(&play.mFontScore, "SMALL");
        mBox.AddFont(&play.mFontBig, "LARGE");
        mBox.AddFont(&play.mFontMarkup, "TINY");
        mBox.AddIMG(&play.mMsgButtonFirst, "OK_BUTTON");
        mBox.AddIMG(&play.mMsgButtonSecond, "CANCEL_BUTTON");
    }
    // The width as a signed decimal with six decimals.
    char width[64];
    std::snprintf(width, sizeof width, "%f", static_cast<double>(mBox.w));
    mBox.Define("#width", width);
    mBox.Define("#username", gAppPtr ? gAppPtr->mUserName : String(""));
    mBox.Define("#avatar_width", "110");
    mBox.Define("#avatar_height", "42");
    if (gBundle_Play)
    {
        mBox.AddIMG(&gBundle_Play->mBrowserIconC, "karma");
        mBox.AddIMG(&gBundle_Play->mBrowserIconD, "trash");
    }
    if (mMarkup.Len() > 0)
    {
        // Preload formats on this thread before it returns, so the fonts, pictures and defines
        // above must be registered by now.
        mBox.Preload(mMarkup);
        mBox.mReady = true;
        mMarkup = String();
    }
    else
    {
        mBox.Preload(String(kBrowserPendingHeader));
        mBox.mReady = false;
    }
    if (mShowCloseButton)
    {
        mCloseButton.Size(57, 57);
        mCloseButton.x = w - 57;
        mCloseButton.y = -3;
        mCloseButton.mPressSound = gSounds ? &gSounds->mSndClick : nullptr;
        mCloseButton.mHoverSound = mCloseButton.mReleaseSound = nullptr;
        mCloseButton.mNotifyTarget = this;
        AddCPU(&mCloseButton);
    }
    else
        mCloseButton.Resize(-1000, -1000, 57, 57);
}

void Browser::Update()
{
    mScroll -= 0.25f;
    // Keeps the scroll above 0 and at most 256, the width of one tile, so the repeating backdrop
    // wraps without a jump.
    if (mScroll <= 0) mScroll += 256;
}

void Browser::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    g->PushClip();
    g->ClipInto(mBox.x - 10, mBox.y - 10, mBox.w + 20, mBox.h + 20);
    g->Translate(-mScroll, 0);
    g->SetClipColor(0.5f, 0.5f, 0.5f, 1);
    ZarnPoint page = PageSize();
    if (Loaded(gBundle_Tiles) && page.x >= -511 && page.y >= -255)
    {
        // One column more than the page needs, because the scroll shifts the tiles left by up to
        // 256. A page 1000 wide draws columns 0 to 4, which reach 1280, or 1024 after the largest
        // shift.
        int across = static_cast<int>(page.x) / 256 + 1;
        int down = static_cast<int>(page.y) / 256;
        for (int i = 0; i <= across; i++)
            for (int j = 0; j <= down; j++) gBundle_Tiles->DrawBKGTile(256.0f * i, 256.0f * j, 0);
    }
    // Undoes the scroll, so that the tint stays fixed while the tiles move.
    g->Translate(mScroll, 0);
    g->SetColor(1, 1, 1, 0.99f);
    QuadT<ZarnPoint> quad;
    // The corners go top left, top right, bottom left, bottom right, not round the edge; the
    // colours follow the same order. The tint runs from clear at the top to half opaque at 320.
    quad.mCorner[0] = ZarnPoint(0, 0);
    quad.mCorner[1] = ZarnPoint(page.x, 0);
    quad.mCorner[2] = ZarnPoint(0, 320);
    quad.mCorner[3] = ZarnPoint(page.x, 320);
    g->FillQuad(quad, Color(0, 0, 0.5f, 0), Color(0, 0, 0.5f, 0), Color(0, 0, 0.5f, 0.5f),
                Color(0, 0, 0.5f, 0.5f));
    g->SetClipColor(1, 1, 1, 1);
    g->SetColor(1, 1, 1, 1);
    g->PopClip();
}

void Browser::DrawOverlay()
{
    if (!Loaded(gBundle_FunDialog)) return;
    Bundle_FunDialog& sheet = *gBundle_FunDialog;
    ZarnRect r(-30, -30, w + 60, h + 60);
    sheet.mOuterFrame.DrawMagicBorderEX_AllCorners(r.x, r.y + 10, r.w, r.h - 10, true);
    sheet.mTitleBar.DrawMagicBorderEX_LeftRight_TopOnly(r.x, r.y, r.w, 105, false);
    CenterText(sheet.mTitleFont, mTitle, r.x + r.w / 2, r.y + 72);
    // Picture 0 is the released button and 1 the pressed one, so both must exist.
    if (mShowCloseButton && sheet.mDoneButton.Size() > 1)
        sheet.mDoneButton[mCloseButton.IsPressed() ? 1 : 0].Center(
            mCloseButton.x + mCloseButton.w / 2, mCloseButton.y + mCloseButton.h / 2);
}

void Browser::Notify(void* sender)
{
    if (sender == &mCloseButton) Kill();
}

void Browser::Back()
{
    // Takes the same path as a press, so an override of Notify sees both.
    Notify(&mCloseButton);
}

void Browser::TouchStart(int x, int y)
{
    if (mCloseOnTouch) Kill();
}

void PZBrowser::Notify(void* sender)
{
    // Repeated from Browser::Notify, which this override replaces.
    if (sender == &mCloseButton) Kill();
    // MLBox::ClickLink sets this event value and passes its own address as the sender. The data
    // points at a String local to that call, so it must not be kept after Notify returns.
    if (sender == &mNotifyEvent && mNotifyEvent == static_cast<int>(0xabcdabcdu))
    {
        if (gSounds) PlaySound(&gSounds->mSndSelect);
        String* link = reinterpret_cast<String*>(mNotifyData);
        if (link && Equals(*link, "Cancel")) Kill();
    }
}

void MsgBrowser::Initialize()
{
    // Has to run first: the steps below start from the box size and button it sets up.
    Browser::Initialize();
    ZarnPoint page = PageSize();
    x = page.x / 2 - w / 2;
    y = page.y / 2 - h / 2;
    float bw = mBox.w, bh = mBox.h;
    // Shrinks the box by 50 and 25 and centres it: in a 500 by 300 screen, 470 by 235 becomes 420
    // by 210 at (40, 45).
    mBox.Resize(w / 2 - (bw - 50) / 2, h / 2 - (bh - 25) / 2, bw - 50, bh - 25);
    mCloseButton.x = -9999 - mCloseButton.w / 2;
    mCloseButton.y = -9999 - mCloseButton.h / 2;
    // Replaces what Browser::Initialize formatted.
    mBox.Preload(mMessage);
    mMessage = String();
    // Set after Preload, so that a background from the markup does not cover the frame. With alpha
    // 0, InkColor falls back to its fixed blue.
    mBox.mBackgroundColor = Color(0, 0, 0, 0);
}

void MsgBrowser::Draw()
{
    if (!Loaded(gBundle_Play)) return;
    Sprite& frame = gBundle_Play->mPopupBorder;
    frame.DrawMagicBorderEX_AllCorners(mBox.x, mBox.y, mBox.w, mBox.h, true);
    // The second pass makes translucent parts of the frame denser.
    frame.DrawMagicBorderEX_AllCorners(mBox.x, mBox.y, mBox.w, mBox.h, true);
}
