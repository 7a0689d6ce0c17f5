/*
 * Releases bubbles at random intervals, restarting the countdown even when the area is inactive or
 * no effects are made.
 */
#include "game/effects/bubbler.h"

#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/world.h"

void Bubbler::Update()
{
    int before = countdown;
    countdown--;
    if (before > 1) return;
    World* world = gWorld;
    if (world && area.Intersects(world->activeRect) && MakingEffects())
    {
        Anim_Bubble* bubble = new Anim_Bubble(position);
        bubble->spriteIndex = gooKind;
        AddEffect(world->frontEffects, bubble);
    }
    // Gives a gap of 25 to 75 ticks.
    countdown = 25 + gRandom.Get(51);
}
