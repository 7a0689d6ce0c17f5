// What a frame of play draws over the world layer: the white flash (or its soft edge glow when
// flashes are turned off), the touch controls, the row of hearts, the level timer, the back
// button's sprite, the replay label with the viewer's play bar, and the black fade. The tick
// moves the values; this file only reads them. Every piece that changes the colour or the clip
// colour sets it back to opaque white before it ends.
#include <algorithm>

#include "engine/zarn_color.h"
#include "engine/zarn_string.h"
#include "game/game_links.h"
#include "game/internal/world_draw.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"

namespace worlddraw
{

void DrawTwoLayerText(Font& back, Font& face, String const& text, float x, float y,
                      int justification)
{
    Graphics& g = *gGraphicsPtr;
    int backWas = back.mJustification;
    int faceWas = face.mJustification;
    back.mJustification = justification;
    face.mJustification = justification;
    g.SetColor(0.18f, 0.73f, 0.8f, 1.0f);
    back.Draw(StringUTF8(text), x, y);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    face.Draw(StringUTF8(text), x, y);
    back.mJustification = backWas;
    face.mJustification = faceWas;
}

String TimerMainText(int shownTime)
{
    int secs = shownTime / 50;
    if (shownTime < 180000) return Sprintf("%d:%.2d", shownTime / 3000, secs % 60);
    return Sprintf("%d:%.2d:%.2d", secs / 3600, (secs / 60) % 60, secs % 60);
}

String TimerHundredthsText(int shownTime)
{
    return Sprintf(":%.2d", (shownTime % 50) * 2);
}

int HeartPlaces(int maxHearts)
{
    if (maxHearts < 2) return 0;
    return (maxHearts < 11 ? maxHearts : 11) - 1;
}

ZarnPoint MenuButtonCentre(CPU const* button, int spriteWidth, int spriteHeight)
{
    // By default the button is the 32 x 32 rectangle at the top-left corner.
    ZarnPoint centre(15.0f, 16.0f);
    if (button) centre = ZarnPoint(button->x + button->w * 0.5f, button->y + button->h * 0.5f);
    centre.x = std::max(centre.x, static_cast<float>(spriteWidth) * 0.5f + 1.0f);
    centre.y = std::max(centre.y, static_cast<float>(spriteHeight) * 0.5f + 1.0f);
    return centre;
}

}  // namespace worlddraw

using namespace worlddraw;

namespace
{

constexpr int kJustifyCentre = 0;
constexpr int kJustifyRight = 2;

}  // namespace

void World::DrawFlash(float visibleW)
{
    if (flash == 0.0f) return;
    Graphics& g = *gGraphicsPtr;
    if (!GameShellMenus().NoFlashes())
    {
        g.SetColor(1.0f, 1.0f, 1.0f, flash < 1.0f ? flash : 1.0f);
        g.FillRect(-10.0f, -10.0f, visibleW + 20.0f, 340.0f);
        g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    // A soft glow from the screen's edges instead of a full-screen flash.
    Color c1(1.0f, 1.0f, 1.0f, flash > 1.0f ? 0.8f : 0.8f * flash);
    Color c2(1.0f, 1.0f, 1.0f, 0.0f);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    g.FillRectGradientV(-10.0f, -10.0f, visibleW + 20.0f, 74.0f, c1, c2);
    g.FillRectGradientV(-10.0f, 256.0f, visibleW + 20.0f, 74.0f, c2, c1);
    g.FillRectGradientH(-10.0f, -10.0f, 74.0f, 340.0f, c1, c2);
    g.FillRectGradientH(visibleW - 64.0f, -10.0f, 74.0f, 340.0f, c2, c1);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// Drawn in the world's rectangle; ends translated back to page coordinates.
void World::DrawHud()
{
    Graphics& g = *gGraphicsPtr;
    GameReplayLink& replay = GameReplay();
    Bundle_Play* play = gBundle_Play;
    if (play && robot)
    {
        if (GameShellInput().TouchControls() && !replay.ReplayViewing())
        {
            if (GameShellInput().UseJoypad())
                play->mTouchPad.Draw(buttonCorners[0].x, buttonCorners[0].y);
            if (robot->HasApp(Robot::kAppJump))
                play->mTouchJump.Draw(buttonCorners[1].x, buttonCorners[1].y);
            if (robot->HasApp(Robot::kAppGun))
                play->mTouchShoot.Draw(buttonCorners[2].x, buttonCorners[2].y);
            if (robot->HasApp(Robot::kAppRocket))
                play->mTouchRocket.Draw(buttonCorners[3].x, buttonCorners[3].y);
            if (robot->HasApp(Robot::kAppRocketUp))
                play->mTouchRocketUp.Draw(buttonCorners[4].x, buttonCorners[4].y);
        }
        // One heart per hit point beyond the first, at most ten, from the right edge leftward.
        int places = HeartPlaces(robot->maxHearts);
        for (int i = 0; i < places; i++)
        {
            float hx = w - 16.0f - 21.0f * static_cast<float>(i);
            play->mHeartEmpty.DrawScaled(hx, 37.0f, 0.75f);
            if (i < robot->hitPoints - 1) play->mHeartFull.DrawScaled(hx, 37.0f, 0.75f);
        }
    }
    g.Translate(-x, -y);
    DrawTimer();
    if (!play) return;
    ZarnPoint centre =
        MenuButtonCentre(backButton, play->mMenuButton.mWidth, play->mMenuButton.mHeight);
    play->mMenuButton.Center(centre.x + x, centre.y + (backButtonPressed ? 2.0f : 0.0f));
    if (replay.ReplayViewing())
    {
        String label = Sprintf("REPLAY  %s", replay.ReplayViewerPlayer().c());
        label.Uppercase();
        DrawTwoLayerText(play->mFontMenuBack, play->mFontMenu, label, VisibleWidth() * 0.5f, 16.0f,
                         kJustifyCentre);
        replay.ReplayBarDraw();
    }
}

void World::DrawFade()
{
    if (fade == 0.0f) return;
    Graphics& g = *gGraphicsPtr;
    g.SetColor(0.0f, 0.0f, 0.0f, fade);
    g.FillRect(0.0f, 0.0f, static_cast<float>(g.GetPageWidth()),
               static_cast<float>(g.GetPageHeight()));
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void World::DrawTimer()
{
    Graphics* gp = gGraphicsPtr;
    Bundle_Play* play = gBundle_Play;
    if (!gp || !play) return;
    Graphics& g = *gp;
    // Blinks while a time bonus is being absorbed, until the level is won.
    if ((AnimationClock() / 5) % 2 != 0 && shownTime > rawTime + timePenalty - timeBonus && !won)
        return;
    if (timeCatchUp != 0) g.SetClipColor(1.0f, 0.0f, 0.0f, 1.0f);
    ZarnRect safe = GameShellMenus().SafeArea();
    float right = safe.x + safe.w - 5.0f;
    DrawTwoLayerText(play->mFontBigBack, play->mFontBig, TimerMainText(shownTime), right - 44.0f,
                     23.0f, kJustifyRight);
    DrawTwoLayerText(play->mFontMenuBack, play->mFontMenu, TimerHundredthsText(shownTime), right,
                     23.0f, kJustifyRight);
    g.SetClipColor(1.0f, 1.0f, 1.0f, 1.0f);
}
