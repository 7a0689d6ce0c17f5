/*
 * Runs a target that reacts to one hit and, after a delay, sets off a switch or opens a door. Hit
 * disarms the target, plays the effects and starts hitCountdown; Update counts it down and
 * triggers the result when it reaches 0. Update also renews the random flicker values that Draw
 * uses for the blinking armed picture.
 */
#include "game/devices/gun_target.h"
#include "game/game_links.h"

#include "engine/zarn_savegame.h"
#include "app/zarn_app.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/block_codes.h"
#include "game/world/kind_fields.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"

namespace
{

// The green burst over a hit target, on the front effect list: the burst strip at 0.75 frames a
// tick, rising one unit a tick, additive, half as large again.
void AddGreenBurst(World& world, ZarnPoint at)
{
    if (!gBundle_Play || !MakingEffects()) return;
    auto* burst = new Anim_SpriteStrip(&gBundle_Play->mExplosionStrip);
    burst->position = at;
    burst->frameSpeed = 0.75f;
    burst->velocity = ZarnPoint(0, -1);
    burst->color = Color(0.2f, 1.0f, 0.2f, 1.0f);
    burst->scale = 1.5f;
    burst->additive = true;
    AddEffect(world.frontEffects, burst);
}

}  // namespace

GunTarget::GunTarget()
{
    typeId = kTypeGunTarget;
    hitPoints = 3000;
    monster = false;
    dying = false;
    collisionRect = ZarnRect(-20, -20, 40, 40);
    flickerMirror = gRandom.Get(10) < 5 ? 1.0f : -1.0f;
}

void GunTarget::Hit()
{
    // Hits do nothing while offWindowCount is above 0 or once the target is disarmed, so further
    // hits cannot restart the countdown.
    if (offWindowCount > 0 || !armed) return;
    World& world = *gWorld;
    armed = false;
    GameEffects().PlaySound(&Bundle_Sounds::mSndExplodeCrate, 1.25f, 1.0f);
    GameEffects().PlaySound(&Bundle_Sounds::mSndHappyComputer, 1.25f, 1.0f);
    world.flash = 1.0f;
    AddGreenBurst(world, position);
    hitCountdown = 50;
}

void GunTarget::Update()
{
    int oldFlicker = flickerTimer;
    flickerTimer -= 1;
    // The old value is tested, so a timer set to 15 is renewed on the 15th update after that.
    if (oldFlicker <= 1)
    {
        flickerTimer = 15;
        flickerScale = 1.0f - 0.2f * gRandom.Fraction();
        flickerMirror = gRandom.Get(10) < 5 ? 1.0f : -1.0f;
    }
    if (hitCountdown > 0)
    {
        hitCountdown -= 1;
        if (hitCountdown == 0)
        {
            World& world = *gWorld;
            IPoint here = World::WorldToGrid(position);
            // A target without a switch id falls back to opening the virus door, passing its own
            // cell.
            if (switchId != 0)
                world.Activate(switchId, here);
            else
                world.OpenVirusDoor(here);
        }
    }
}

void GunTarget::Draw()
{
    if (!gBundle_Play) return;
    Bundle_Play& play = *gBundle_Play;
    play.mGunTarget.Center(position.x, position.y);
    int count = AppUpdateCount();
    // Bit 8 of the update count makes the armed picture blink: shown for counts 0 to 7, hidden for
    // 8 to 15, and so on. A disarmed target shows only its base sprite.
    if (!armed || (count & 8) != 0) return;
    Matrix m;
    // The mirror value is 1 or -1 and affects x alone, so the picture flips left to right but
    // never upside down.
    m.Scale(flickerMirror * flickerScale, flickerScale, 1.0f);
    m.SetTranslate(position.x - 1.0f, position.y, 0.0f);
    play.mGunTargetArmed.Draw(m);
}

// --- The older save form ---

namespace
{

// Sync and Fields share this table, so a field added here reaches both save forms. The countdown
// is in it so that a target saved between hit and trigger can still finish.
constexpr KindField kGunTargetFields[] = {
    Field<&GunTarget::armed>("armed", 1, 1),
    Field<&GunTarget::flickerTimer>("flickerTimer", 0, 2).Look(),
    Field<&GunTarget::flickerScale>("flickerScale", 0, 3).Look(),
    Field<&GunTarget::flickerMirror>("flickerMirror", 0, 4).Look(),
    Field<&GunTarget::hitCountdown>("hitCountdown", 2, 5),
};

}  // namespace

void GunTarget::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kGunTargetFields);
}

std::span<KindField const> GunTarget::Fields() const
{
    return kGunTargetFields;
}
