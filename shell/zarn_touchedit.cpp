// The touch-controls editor.
#include "shell/zarn_touchedit.h"

#include <algorithm>

#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_graphics.h"
#include "shell/internal/zarn_menu_text.h"
#include "shell/internal/zarn_shellapp.h"
#include "shell/zarn_pagefit.h"

ControlGadget* gControlGadget = nullptr;

// Returns the address of the application's own field, so a write through it moves the control at
// once. TouchMove and the settings menu's reset both work this way.
ZarnPoint* ControlGadget::Position(int control)
{
    MyApp* app = ShellApp();
    if (!app) return nullptr;
    switch (control)
    {
    case kJoypad: return &app->mJoypadPosition;
    case kJump: return &app->mJumpPosition;
    case kShoot: return &app->mShootPosition;
    case kRocket: return &app->mRocketPosition;
    case kRocketUp: return &app->mRocketUpPosition;
    default: return nullptr;
    }
}

Sprite* ControlGadget::ControlSprite(int control)
{
    if (!gBundle_Play) return nullptr;
    Bundle_Play& play = *gBundle_Play;
    switch (control)
    {
    case kJoypad: return &play.mTouchPad;
    case kJump: return &play.mTouchJump;
    case kShoot: return &play.mTouchShoot;
    case kRocket: return &play.mTouchRocket;
    case kRocketUp: return &play.mTouchRocketUp;
    default: return nullptr;
    }
}

ControlGadget::ControlGadget()
{
    mPressed = false;
    mDragging = false;
    gControlGadget = this;
    Size();
    for (int c = 0; c < kControls; c++)
    {
        Sprite* sprite = ControlSprite(c);
        // Read only here: an editor built without the play sheet keeps touch areas of zero size.
        mHalfSize[c] = sprite ? ZarnPoint(static_cast<float>(sprite->mWidth) / 2.0f,
                                          static_cast<float>(sprite->mHeight) / 2.0f)
                              : ZarnPoint(0.0f, 0.0f);
    }
}

ControlGadget::~ControlGadget()
{
    if (gControlGadget == this) gControlGadget = nullptr;
}

void ControlGadget::Initialize()
{
    KeepInSafeArea(this);
}

void ControlGadget::Draw()
{
    Graphics* g = gGraphicsPtr;
    MyApp* app = ShellApp();
    // These checks are what allow the loop at the end to use Position and ControlSprite without
    // null tests.
    if (!g || !gBundle_Play || !app) return;
    Bundle_Play& play = *gBundle_Play;
    g->Clear(0.0f, 0.0f, 0.0f, 1.0f);
    play.mControlsBackdrop.DrawScaled(w / 2.0f, h / 2.0f, 2.0f);
    g->Translate(0.0f, 45.0f);
    Font& outline = play.mFontMenuBack;
    Font& face = play.mFontMenu;
    float cx = w / 2.0f;
    // The lines stand 16 units apart, or a line of the menu font apart when that is taller, so
    // that they never overlap; the pairs start at 80 and 120 (moved down by the same extra).
    float step = std::max(16.0f, face.mLineHeight);
    // With a line height of 20, extra is 4 and the lines stand at 80, 100, 124 and 144. At 16 or
    // less, extra is 0.
    float extra = step - 16.0f;
    float const lineY[4] = {80.0f, 96.0f + extra, 120.0f + extra, 136.0f + 2.0f * extra};
    char const* const lines[4] = {"TOUCH AND DRAG TO", "MOVE CONTROLS", "TOUCH HERE",
                                  "WHEN FINISHED"};
    for (int pair = 0; pair < 2; pair++)
    {
        SetMenuOutlineColor();
        for (int i = pair * 2; i < pair * 2 + 2; i++)
            DrawFontText(outline, String(lines[i]), cx, lineY[i], kJustifyCentre);
        SetMenuWhite();
        for (int i = pair * 2; i < pair * 2 + 2; i++)
            DrawFontText(face, String(lines[i]), cx, lineY[i], kJustifyCentre);
    }
    // Together with the 45 above, this leaves the controls a net 10 units down.
    g->Translate(0.0f, -35.0f);
    // Without the joypad the loop starts at kJump, which works because kJoypad is the lowest
    // number. TouchStart starts the same way, so a control that is not drawn cannot be grabbed.
    for (int c = app->mUseJoypad ? kJoypad : kJump; c < kControls; c++)
    {
        g->SetColor(1.0f, 1.0f, 1.0f, mSelected == c ? 1.0f : 0.75f);
        ZarnPoint* p = Position(c);
        ControlSprite(c)->Center(p->x, p->y);
    }
}

void ControlGadget::TouchStart(int x, int y)
{
    mSelected = -1;
    MyApp* app = ShellApp();
    if (!app) return;
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    for (int c = app->mUseJoypad ? kJoypad : kJump; c < kControls; c++)
    {
        ZarnPoint p = *Position(c);
        ZarnRect area(p.x - mHalfSize[c].x, p.y - mHalfSize[c].y, mHalfSize[c].x * 2.0f,
                      mHalfSize[c].y * 2.0f);
        // The loop does not stop at a hit: where areas overlap the highest number wins, which is
        // also the control drawn last, on top.
        if (area.ContainsPoint(fx, fy))
        {
            // Keeps the control from jumping to the finger. For a centre of (445, 286) touched at
            // (450, 280) the offset is (-5, 6), and moving to (400, 200) puts the centre at (395,
            // 206).
            mGrabOffset = ZarnPoint(p.x - fx, p.y - fy);
            mSelected = c;
        }
    }
}

void ControlGadget::TouchMove(int x, int y)
{
    if (mSelected < 0) return;
    ZarnPoint* p = Position(mSelected);
    if (!p) return;
    *p = ZarnPoint(mGrabOffset.x + static_cast<float>(x), mGrabOffset.y + static_cast<float>(y));
}

void ControlGadget::TouchEnd(int x, int y)
{
    ZarnRect middle(w / 2.0f - 84.0f, h / 2.0f - 19.0f, 168.0f, 38.0f);
    // mSelected still holds the grab from TouchStart, so a drag that ends in the middle does not
    // close the editor. On a 480 by 320 page the area spans x 156 to 324 and y 141 to 179.
    if (mSelected < 0 && middle.ContainsPoint(static_cast<float>(x), static_cast<float>(y)))
    {
        if (MyApp* app = ShellApp()) app->SaveGameData();
        Kill();
        return;
    }
    mSelected = -1;
}
