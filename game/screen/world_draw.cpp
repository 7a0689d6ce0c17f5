// A frame of play: the parallax background, the world layer under the camera and zoom (back
// effects, the tile pass, mid effects, the main list, telepads, crate buttons, front effects),
// then the flash, the message, the HUD and the fade over it.
//
// Drawing only reads the world: it keeps its animation clock from the application's update
// count and takes randomness from gRandom or generators of its own, never from gPhysicsRand.
// The one exceptions are drawRect, the rectangle the frame culls against, and a zoom of exactly
// 0, which would divide by zero and is replaced by 1.
#include <cmath>

#include "app/zarn_app.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "game/internal/world_draw.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_graphics.h"

namespace worlddraw
{

float VisibleWidth()
{
    if (!gAppPtr) return 0.0f;
    AppGraphicsLink& g = gAppPtr->Graphics();
    return static_cast<float>(g.PageWidth()) - g.ReservedMarginX();
}

ZarnPoint PageCentre()
{
    if (!gAppPtr) return ZarnPoint();
    AppGraphicsLink& g = gAppPtr->Graphics();
    float mx = std::trunc(g.ReservedMarginX());
    float my = std::trunc(g.ReservedMarginY());
    return ZarnPoint((static_cast<float>(g.PageWidth()) - mx) * 0.5f,
                     (static_cast<float>(g.PageHeight()) - my) * 0.5f);
}

ZarnPoint FrameStartTranslation(Graphics& g)
{
    ZarnPoint base = g.GetBaseTranslate();
    ZarnPoint margins = g.GetReservedMargins();
    return ZarnPoint(base.x + margins.x * 0.5f, base.y + margins.y * 0.5f);
}

int AnimationClock()
{
    return AppUpdateCount();
}

}  // namespace worlddraw

using namespace worlddraw;

void World::ResetReplayView()
{
    gViewZoom = 0.0f;
}

void World::Draw()
{
    Graphics* g = gGraphicsPtr;
    bool noFlashes = GameShellMenus().NoFlashes();

    // 1. Shake, from the global generator.
    ZarnPoint v;
    if (shake != 0.0f && !noFlashes) v = gMath.AngleToVector(nullptr) * (shake * 0.5f);
    if (g) g->Translate(v);

    // 2. The replay viewer's zoom stands in for this frame.
    float keptZoom = zoom;
    bool viewerZoom = GameReplay().ReplayViewing() && gViewZoom != 0.0f;
    if (viewerZoom) zoom = gViewZoom;

    // 3. The background ends at the frame's starting translation, without the shake.
    DrawBackground();
    if (!viewerZoom && keptZoom == 0.0f) keptZoom = zoom;  // a stored zoom of 0 became 1 for good

    // 4. The world layer.
    float visibleW = VisibleWidth();
    if (g)
    {
        g->PushTranslate();
        g->Translate(visibleW * 0.5f + cameraOffset.x - camera.x + v.x,
                     160.0f + cameraOffset.y - camera.y + v.y);
    }
    DrawWorld();
    if (g) g->PopTranslate();

    // 7. A lost goal holds its message for as long as it is lost.
    if (goalLost)
    {
        messageTime = 1.0f;
        messageIcon = nullptr;
        messageSubtext = String("ROBOT IS SAD");
        messageText = String("NO MORE ZIBBLE");
    }

    // 5. The overlays are placed in the world's own rectangle.
    if (g)
    {
        g->Translate(x, y);
        DrawFlash(visibleW);
        if (messageTime > 0.0f) DrawMessage(w);
        if (!paused)
            DrawHud();  // ends back in page coordinates
        else
            g->Translate(-x, -y);
        DrawFade();
    }
    zoom = keptZoom;
}

void World::DrawBackground()
{
    if (zoom == 0.0f) zoom = 1.0f;
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    float visibleW = VisibleWidth();
    ZarnPoint centre = PageCentre();
    float a = camera.x + cameraOffset.x;
    float b = camera.y + cameraOffset.y;
    float n = (visibleW / 256.0f + 10.0f) * 0.5f / zoom;
    g->Translate(visibleW * 0.5f, 160.0f);
    if (zoom != 1.0f) g->ScaleView(zoom, centre);
    float k = 5.0f / zoom;
    if (zoom > 0.0f && gBundle_Tiles && gBundle_Tiles->mBackgroundTiles.Size() > 0)
    {
        float ax = a * -0.9f;
        float by = b * -0.9f;
        ax = ax - std::trunc(ax / 256.0f) * 256.0f;
        by = by - std::trunc(by / 256.0f) * 256.0f;
        for (float i = -n; i <= n; i += 1.0f)
            for (float j = -k; j <= k; j += 1.0f)
                gBundle_Tiles->DrawBKGTile(std::trunc(i) * 256.0f + ax, std::trunc(j) * 256.0f + by,
                                           0);
    }
    if (zoom != 1.0f) g->ScaleView(1.0f, centre);
    g->SetTranslate(FrameStartTranslation(*g));

    // A violet haze growing toward the bottom.
    g->SetColor(1.0f, 1.0f, 1.0f, 0.99f);
    QuadT<ZarnPoint> quad;
    quad[0] = ZarnPoint(0.0f, 0.0f);
    quad[1] = ZarnPoint(visibleW, 0.0f);
    quad[2] = ZarnPoint(0.0f, 320.0f);
    quad[3] = ZarnPoint(visibleW, 320.0f);
    Color top(0.5f, 0.0f, 0.5f, 0.0f);
    Color bottom(0.5f, 0.0f, 0.5f, 0.25f);
    g->FillQuad(quad, top, top, bottom, bottom);
    g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void World::DrawWorld()
{
    Graphics* g = gGraphicsPtr;
    float visibleW = VisibleWidth();
    ZarnPoint centre = PageCentre();
    if (g) g->Translate(lookOffset);

    // The view around C = camera - cameraOffset - lookOffset, and the draw rectangle around it.
    ZarnPoint c = camera - cameraOffset - lookOffset;
    float hw = visibleW * 0.5f / zoom;
    float hh = 160.0f / zoom;
    float m = 100.0f / zoom;
    drawRect = ZarnRect(c.x - hw - m, c.y - hh - m, 2.0f * hw + 2.0f * m, 2.0f * hh + 2.0f * m);

    bool scaled = g && zoom != 1.0f;
    if (backEffects.GetCount() > 0)
    {
        if (scaled) g->ScaleView(zoom, centre);
        backEffects.DrawConditionally();
        if (scaled) g->ScaleView(1.0f, centre);
    }

    if (scaled) g->ScaleView(zoom, centre);
    if (g) DrawTileLayer();
    if (scaled) g->ScaleView(1.0f, centre);

    if (scaled) g->ScaleView(zoom, centre);
    midEffects.DrawConditionally();
    objects.DrawConditionally();
    // Telepads answer false to CanDraw: this pass draws them over the other objects; crate
    // buttons likewise under the current rules.
    int count = objects.GetCount();
    for (int i = 0; i < count; i++)
    {
        Player* p = static_cast<Player*>(objects[i]);
        if (p->typeId == kTypeTelepad && p->IsInitialized() && !p->IsKilled() &&
            InDrawView(p->position, 300.0f))
            p->Draw();
    }
    if (physicsVersion >= 2)
    {
        for (int i = 0; i < count; i++)
        {
            Player* p = static_cast<Player*>(objects[i]);
            if (p->typeId == kTypeCrateButton && !p->IsKilled() && InDrawView(p->position, 300.0f))
                p->Draw();
        }
    }
    frontEffects.DrawConditionally();
    if (scaled) g->ScaleView(1.0f, centre);
    if (g) g->Translate(-lookOffset.x, -lookOffset.y);
}

bool World::InDrawView(ZarnPoint p, float margin) const
{
    if (gDrawCheck)
    {
        // Each object then draws the same whatever was drawn before it.
        gRand->Seed(1);
        if (Graphics* g = gGraphicsPtr)
        {
            g->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            g->SetClipColor(1.0f, 1.0f, 1.0f, 1.0f);
            g->RenderWhite(false);
            g->RenderNormal();
        }
    }
    if (gDrawEverything) return true;
    return drawRect.x - margin <= p.x && p.x <= drawRect.x + drawRect.w + margin &&
           drawRect.y - margin <= p.y && p.y <= drawRect.y + drawRect.h + margin;
}
