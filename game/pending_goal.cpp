// The goal item's goo sink until the effects bring their own: the robot's goo sink (its sinking,
// limits and bubbles) drawing the goal item instead of the robot. This file goes when the
// effects' own body exists.
#include "game/anim_effect.h"
#include "graphics/zarn_graphics.h"

Anim_GooSinkWumble::Anim_GooSinkWumble(ZarnPoint point, IPoint cell) : Anim_GooSink(point, cell) {}

void Anim_GooSinkWumble::Draw()
{
    if (!gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    g.PushClip();
    g.Clip(position.x - 100.0f, position.y - 100.0f, 1000.0f,
           (bottomLine - 40.0f) - (position.y - 100.0f));
    wumbleFigure.position = position;
    wumbleFigure.Draw();
    g.PopClip();
}
