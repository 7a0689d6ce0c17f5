// The pad navigation helpers of the engine-drawn menus.
#include "shell/zarn_padnav.h"

#include <algorithm>

#include "app/zarn_input.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"
#include "shell/internal/zarn_shellapp.h"
#include "shell/zarn_padinject.h"
#include "ui/zarn_grabbers.h"

namespace
{

}  // namespace

// Answers the menus' questions about the pads, mostly from state the injection pass has prepared,
// and draws the focus frame. PadUIPressed and the two direction readers use up what they return,
// so a caller that needs the answer twice must keep it. The stick readers use up nothing and do
// not ask PadUIActive; the injection itself calls PadUIStick to find the menu direction and the
// look direction.
bool PadUIActive()
{
    MyApp* app = ShellApp();
    if (!app || !gInputPtr) return false;
    // The settings dialog reads the pads itself while it is open: the screens beneath it (the
    // pause menu, the menu page) take no pad press meanwhile.
    if (app->mSettingsDialog && !app->mSettingsDialog->IsKilled()) return false;
    return app->mUseController && !app->mTouchControls && gInputPtr->GetJoystickCount() > 0;
}

bool PadUIPressed(int button)
{
    if (!PadUIActive()) return false;
    if (button < 0 || button >= kPadButtonCount || gPadSwallowed[button]) return false;
    for (int pad = 0; pad < gInputPtr->GetJoystickCount(); pad++)
        if (PadButtonJustPressed(pad, button))
        {
            // The flag covers the button on all pads, so two pads pressing it in the same update
            // give one press.
            gPadSwallowed[button] = true;
            return true;
        }
    return false;
}

int PadUIDirection()
{
    int d = gPadDirection;
    gPadDirection = 0;
    return d;
}

int PadUIDirectionRepeating()
{
    int d = gPadRepeat;
    gPadRepeat = 0;
    return d;
}

ZarnPoint PadUIStick()
{
    ZarnPoint sum(0.0f, 0.0f);
    if (!gInputPtr) return sum;
    Input& input = *gInputPtr;
    for (int pad = 0; pad < input.GetJoystickCount(); pad++)
    {
        if (!input.PollJoystick(pad)) continue;
        ZarnPoint stick = input.GetJoystickData(pad).stick[0];
        sum.x += stick.x;
        sum.y += stick.y;
        // Left and up are negative. The d-pad is read without the swallow flags, so a swallowed
        // d-pad button still counts. A stick at -0.6 with d-pad left held adds up to -1.6, which
        // the clamp turns into -1.
        if (IsJoystickButtonDown(pad, Input::kButtonDPadLeft)) sum.x -= 1.0f;
        if (IsJoystickButtonDown(pad, Input::kButtonDPadUp)) sum.y -= 1.0f;
        if (IsJoystickButtonDown(pad, Input::kButtonDPadRight)) sum.x += 1.0f;
        if (IsJoystickButtonDown(pad, Input::kButtonDPadDown)) sum.y += 1.0f;
    }
    return ZarnPoint(std::clamp(sum.x, -1.0f, 1.0f), std::clamp(sum.y, -1.0f, 1.0f));
}

ZarnPoint PadUIRightStick()
{
    ZarnPoint sum(0.0f, 0.0f);
    if (!gInputPtr) return sum;
    Input& input = *gInputPtr;
    for (int pad = 0; pad < input.GetJoystickCount(); pad++)
    {
        if (!input.PollJoystick(pad)) continue;
        ZarnPoint stick = input.GetJoystickData(pad).stick[1];
        sum.x += stick.x;
        sum.y += stick.y;
    }
    return sum;
}

void DrawPadFocus(Sprite& sprite, ZarnPoint centre)
{
    float w = static_cast<float>(sprite.mWidth);
    float h = static_cast<float>(sprite.mHeight);
    // A 40 by 20 sprite centred on (100, 50) gets the rectangle at (80, 40) with the sprite's own
    // size.
    DrawPadFrame(ZarnRect(centre.x - w / 2.0f, centre.y - h / 2.0f, w, h));
}

void DrawPadFrame(ZarnRect rect)
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    int u = gAppPtr ? gAppPtr->mUpdateCount : 0;
    // Six degrees per update make a full turn in 60 updates: alpha is 0.8 at count 0, 1.0 at 15
    // and 0.6 at 45. Without an application the count stays 0 and the frame is steady.
    float s = cr_sinf(static_cast<float>(u) * 6.0f * gMath.mPI / 180.0f);
    float a = 0.6f + 0.4f * (0.5f + 0.5f * s);
    g->SetColor(1.0f, 0.8f, 0.15f, a);
    g->FillRect(rect.x, rect.y, rect.w, 3.0f);
    g->FillRect(rect.x, rect.y + rect.h - 3.0f, rect.w, 3.0f);
    g->FillRect(rect.x, rect.y, 3.0f, rect.h);
    g->FillRect(rect.x + rect.w - 3.0f, rect.y, 3.0f, rect.h);
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}
