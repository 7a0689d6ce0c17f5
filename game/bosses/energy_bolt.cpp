/*
 * Moves a point-sized shot along its arc and tests it against walls, crates, the view and the
 * robot, in that order. The thrower sets position and velocity after construction. Spin and pulse
 * affect neither the path nor the tests.
 */
#include "game/bosses/energy_bolt.h"

#include "engine/zarn_savegame.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/block_codes.h"
#include "game/bosses/boss_common.h"
#include "game/world/kind_fields.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

EnergyBolt::EnergyBolt()
{
    typeId = gWorld && gWorld->physicsVersion >= 2 ? kTypeEnergyBolt : kTypePlayer;
    monster = false;
    hitPoints = 1;
    collisionRect = ZarnRect(0, 0, 0, 0);
    spin = BossRand(0.0f, 360.0f);
    pulse = BossRand(0.0f, 2.0f);
}

void EnergyBolt::Update()
{
    World& world = *gWorld;
    spin += 10.0f;
    pulse += 0.25f;
    if (pulse > 2.0f) pulse -= 2.0f;
    position.x += velocity.x * 0.8f;
    position.y += velocity.y * 0.8f;
    velocity.y += 0.2f;
    IPoint c = World::WorldToGrid(position);
    // There is no return after the burst, so a bolt that ends here can still kill the robot on
    // this tick.
    if (world.IsBlockedDir(c.x, c.y, velocity.x, true) ||
        (!world.crates.empty() && world.CrateAt(position)))
    {
        if (MakingEffects()) AddEffect(world.frontEffects, new Anim_ExplodePop(position));
        Kill();
    }
    // A bolt that rises or falls slowly outside the view is kept, since its arc may bring it back.
    // From rest, the 0.2 a tick needs about 50 ticks to reach this speed.
    if (velocity.y > 10.0f && !world.viewRect.ContainsPoint(position)) Kill();
    if (Robot* robot = world.robot)
    {
        ZarnRect r = robot->collisionRect;
        // The bolt has no size of its own, so the robot's box is widened by 7.5 on both sides,
        // while 2.5 is trimmed from top and bottom.
        ZarnRect hit(robot->position.x + r.x - 7.5f, robot->position.y + r.y + 2.5f, r.w + 15.0f,
                     r.h - 5.0f);
        if (hit.ContainsPoint(position)) robot->Die(false, false);
    }
}

void EnergyBolt::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    g->SetColor(1, BossRand(0.75f, 1.0f), 1, 1);
    if (Sprite* glow = PlaySprite(&Bundle_Play::mGlow))
        glow->DrawScaled(position.x, position.y, BossRand(0.25f, 0.5f));
    g->SetColor(1, 1, 1, 1);
    if (Sprite* bolt = PlaySprite(&Bundle_Play::mBolt))
        bolt->DrawRotatedScaled(position.x, position.y, spin, 0.75f);
}

// --- The older save form ---

namespace
{

// Spin and pulse carry the Look() mark; velocity does not, because it steers the flight.
constexpr KindField kEnergyBoltFields[] = {
    Field<&EnergyBolt::spin>("spin", 0, 1).Look(),
    Field<&EnergyBolt::pulse>("pulse", 0, 2).Look(),
    Field<&EnergyBolt::velocity>("velocity", 1, 3),
};

}  // namespace

void EnergyBolt::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kEnergyBoltFields);
}

std::span<KindField const> EnergyBolt::Fields() const
{
    return kEnergyBoltFields;
}
