// TitleBox: closing by key, touch or time, and the card's drawing.
#include "shell/zarn_titlebox.h"

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "shell/internal/zarn_menu_text.h"
#include "shell/zarn_myapp.h"

TitleBox* gTitleBox = nullptr;

namespace
{

// These share the numbering of the application's key bindings, because Update passes both kinds to
// KeyPressed.
constexpr int kSpace = 44;
constexpr int kReturn = 40;
constexpr int kEscape = 41;

// The outlined, centred text of the engine-drawn screens.
void DrawOutlined(Font& outline, Font& font, String const& text, float x, float y)
{
    // The outline goes down first and the white face over it at the same point. The caller must
    // have checked gGraphicsPtr.
    gGraphicsPtr->SetColor(0.18f, 0.73f, 0.8f, 1.0f);
    DrawFontText(outline, text, x, y, 0);
    gGraphicsPtr->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    DrawFontText(font, text, x, y, 0);
}

}  // namespace

TitleBox::TitleBox()
{
    mTitle = "";
    mByline = "";
    gTitleBox = this;
}

TitleBox::~TitleBox()
{
    // If a newer box has taken over the pointer, the death of an older one must not clear it.
    if (gTitleBox == this) gTitleBox = nullptr;
}

void TitleBox::Go(CPUCallback done)
{
    if (gAppPtr) gAppPtr->AddCPU(this);
    Throttle(std::move(done), false, false);
}

void TitleBox::Initialize()
{
    // The wrap width is 50 units less than the box drawn in Draw (w - 100), leaving 25 on each
    // side: for w = 480, a 380 box and 330 of text. Set the title before this runs, as a later one
    // is not wrapped.
    if (gBundle_Play) mTitle = gBundle_Play->mFontBig.Wrap(StringUTF8(mTitle), w - 150.0f);
}

void TitleBox::Close()
{
    ThrottleRelease(0);
}

void TitleBox::Update()
{
    if (gInputPtr)
    {
        MyApp* app = TheApp();
        int const bound[] = {app ? app->mKeyUp : -1,
                             app ? app->mKeyDown : -1,
                             app ? app->mKeyLeft : -1,
                             app ? app->mKeyRight : -1,
                             app ? app->mKeyJump : -1,
                             app ? app->mKeyShoot : -1,
                             app ? app->mKeyRocket : -1,
                             app ? app->mKeyRocketUp : -1,
                             app ? app->mKeyMenu : -1,
                             app ? app->mKeyMap : -1,
                             kSpace,
                             kReturn,
                             kEscape};
        for (int key : bound)
        {
            // Without an application object the bound keys are -1 and are skipped here, while
            // Space, Return and Escape still work.
            if (key >= 0 && key < 512 && gInputPtr->KeyPressed(key))
            {
                Close();
                // Leaves at once, so that the countdown below cannot call Close a second time in
                // the same update.
                return;
            }
        }
    }
    // The test sees the value before the decrement: the first update compares 250, and the 250th
    // compares 1 and closes.
    if (mCountdown-- <= 1 || mTitle.Len() == 0) Close();
}

void TitleBox::TouchStart(int tx, int ty)
{
    Close();
}

void TitleBox::Draw()
{
    if (!gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    // Cleared before the bundle check, so the page is covered even when there are no fonts or
    // borders to draw.
    g.Clear(0.0f, 0.0f, 0.32f, 1.0f);
    if (!gBundle_Play) return;
    ZarnPoint margin = g.GetReservedMargins();
    float visibleWidth = static_cast<float>(g.GetPageWidth()) - margin.x;
    float visibleHeight = static_cast<float>(g.GetPageHeight()) - margin.y;
    float boxWidth = w - 100.0f;
    float boxHeight = h - 75.0f;
    float bx = visibleWidth / 2.0f - boxWidth / 2.0f;
    float by = visibleHeight / 2.0f - boxHeight / 2.0f;
    Bundle_Play& play = *gBundle_Play;
    // The same frame is drawn twice, first 5 units lower, so that its lower edge shows beneath the
    // real one.
    play.mPanelBorder.DrawMagicBorderEX_AllCorners(bx, by + 5.0f, boxWidth, boxHeight, true);
    play.mPanelBorder.DrawMagicBorderEX_AllCorners(bx, by, boxWidth, boxHeight, true);
    float cx = bx + boxWidth / 2.0f;
    DrawOutlined(play.mFontBigBack, play.mFontBig, mTitle, cx, by + 80.0f);
    DrawOutlined(play.mFontMenuBack, play.mFontMenu, String("by"), cx,
                 by + boxHeight / 2.0f + 20.0f);
    DrawOutlined(play.mFontMenuBack, play.mFontMenu, mByline, cx, by + boxHeight / 2.0f + 50.0f);
}
