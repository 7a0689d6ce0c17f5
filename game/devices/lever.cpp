/*
 * Turns the robot's presence into single throws: Update compares this tick's reach test with
 * touched, left by the tick before, so a robot standing in reach throws the lever once and must
 * leave before it can throw it again.
 */
#include "game/devices/lever.h"
#include "game/game_links.h"

#include "engine/zarn_savegame.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/kind_fields.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"

Lever::Lever()
{
    typeId = kTypeLever;
    hitPoints = 1;
    monster = false;
}

ZarnRect Lever::ReachRect(ZarnRect r)
{
    // Grows the box by 32.5 on the left and right and 7.5 above and below: a 20 by 30 box becomes
    // 85 by 45.
    return ZarnRect(r.x - 32.5f, r.y - 7.5f, r.w + 65.0f, r.h + 15.0f);
}

void Lever::Update()
{
    World& world = *gWorld;
    bool was = touched;
    if (!world.robot || !ReachRect(world.robot->CollisionBox()).Intersects(CollisionBox()))
    {
        touched = false;
        return;
    }
    touched = true;
    if (was) return;
    GameEffects().PlaySound(&Bundle_Sounds::mSndClick, 1.0f, 1.0f);
    on = !on;
    // Without an id the lever flips the sign of the world's belt speed, so a second such throw
    // restores it.
    if (switchId != 0)
        world.Activate(switchId, World::WorldToGrid(position));
    else
        world.beltTargetSpeed = -world.beltTargetSpeed;
    GameEffects().PlaySound(&Bundle_Sounds::mSndSwitch, 1.0f, 1.0f);
}

void Lever::Draw()
{
    if (!gBundle_Play) return;
    Array<Sprite>& strip = gBundle_Play->mLever;
    int frame = on ? 1 : 0;
    if (frame < strip.Size()) strip[frame].Center(position.x + 4.0f, position.y + 4.0f);
}

// --- The older save form ---

namespace
{

constexpr KindField kLeverFields[] = {
    Field<&Lever::on>("on", 1, 1),
    Field<&Lever::touched>("touched", 2, 2),
};

}  // namespace

void Lever::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kLeverFields);
}

std::span<KindField const> Lever::Fields() const
{
    return kLeverFields;
}
