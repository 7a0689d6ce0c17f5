/*
 * Turns touch events into the world's pressed picture and a single Notify; mHeld, set in
 * TouchStart, makes the other two handlers ignore touches begun elsewhere.
 */
#include "game/screen/world_menu_button.h"

#include "game/game_links.h"
#include "game/world/world.h"

WorldMenuButton::WorldMenuButton(World& world) : mWorld(world)
{
    // Centre minus half the size: the square runs from (-1, 0) to (31, 32).
    Resize(15.0f - 16.0f, 16.0f - 16.0f, 32.0f, 32.0f);
}

bool WorldMenuButton::Over(int px, int py) const
{
    return px >= 0 && py >= 0 && static_cast<float>(px) < w && static_cast<float>(py) < h;
}

void WorldMenuButton::TouchStart(int, int)
{
    mHeld = true;
    mWorld.backButtonPressed = true;
    GameEffects().PlaySound(&Bundle_Sounds::mSndClick, 1.0f, 1.0f);
}

void WorldMenuButton::TouchMove(int px, int py)
{
    if (mHeld) mWorld.backButtonPressed = Over(px, py);
}

void WorldMenuButton::TouchEnd(int px, int py)
{
    if (!mHeld) return;
    mHeld = false;
    mWorld.backButtonPressed = false;
    if (Over(px, py)) mWorld.Notify(this);
}
