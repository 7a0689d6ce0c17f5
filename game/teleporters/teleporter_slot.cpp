/*
 * Takes one crystal from a robot that comes close and hands it to the hub standing at hubCell.
 * Update does this once; after that a filled slot just turns spin, which Draw reads to pulse a
 * white copy of the crystal. Until then robotNear carries the last tick's result over, so the
 * missing-crystal message appears on arrival and not on every tick. hubCell has to be set
 * beforehand, as the hub is looked up by its cell.
 */
#include "game/game_links.h"
#include "game/teleporters/teleporter_slot.h"

#include "engine/zarn_savegame.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/world/kind_fields.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_graphics.h"

namespace
{

// The block image of a crystal in the tile sheet.
constexpr int kCrystalBlock = 28;

}  // namespace

Telematic_Slot::Telematic_Slot()
{
    typeId = kTypeTelematicSlot;
    int r = gRandom.resolution;
    spin = static_cast<float>(gRandom.Get(r + 1)) / static_cast<float>(r) * 360.0f;
}

void Telematic_Slot::Update()
{
    if (filled)
    {
        spin += 10.0f;
        // At 10 degrees a tick a full turn takes 36 ticks; 355 becomes 365 and wraps to 5.
        if (spin >= 360.0f) spin -= 360.0f;
        return;
    }
    bool wasNear = robotNear;
    // Cleared before the early returns, so a robot out of range or a slot out of view ends the
    // approach, and the message can come again next time.
    robotNear = false;
    if (!gWorld) return;
    World& world = *gWorld;
    Robot* robot = world.robot;
    if (!robot) return;
    if (!world.viewRect.ContainsPoint(position)) return;
    if (gMath.Distance(position.x, position.y, robot->position.x, robot->position.y) >= 50.0f)
        return;
    robotNear = true;
    if (robot->crystals > 0)
    {
        filled = true;
        robot->crystals -= 1;
        GameEffects().PlaySound(&Bundle_Sounds::mSndCrystal, 1.0f, 1.0f);
        if (Telematic* hub = world.GetTelematic(hubCell)) hub->AddCrystal(1);
    }
    else if (!wasNear)
    {
        world.AddMessage("NEEDS A CRYSTAL TO TELEPORT!", "DISABLED TELEMATIC", 0.0f);
    }
}

void Telematic_Slot::Draw()
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    gBundle_Play->mTelematicSlot.Draw(position.x, position.y);
    if (!filled || !gBundle_Tiles || gBundle_Tiles->mBlocks.Size() <= kCrystalBlock) return;
    Sprite& crystal = gBundle_Tiles->mBlocks[kCrystalBlock];
    crystal.Draw(position.x, position.y);
    g.RenderWhite(true);
    // The alpha swings between 0.25 and 0.75: a spin of 90 gives 0.75, a spin of 270 gives 0.25.
    g.SetColor(1.0f, 1.0f, 1.0f, cr_sinf(spin * gMath.mPI / 180.0f) * 0.25f + 0.5f);
    crystal.Draw(position.x, position.y);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    g.RenderWhite(false);
}

// --- The older save form ---

namespace
{

constexpr KindField kTelematicSlotFields[] = {
    Field<&Telematic_Slot::filled>("filled", 1, 1),
    Field<&Telematic_Slot::spin>("spin", 0, 2).Look(),
    Field<&Telematic_Slot::hubCell>("hubCell", 2, 3),
    Field<&Telematic_Slot::robotNear>("robotNear", 3, 4),
};

}  // namespace

void Telematic_Slot::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kTelematicSlotFields);
}

std::span<KindField const> Telematic_Slot::Fields() const
{
    return kTelematicSlotFields;
}
