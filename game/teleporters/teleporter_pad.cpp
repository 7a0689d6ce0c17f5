/*
 * Charges a teleporter pad while the robot stands on it, then asks the pad's hub to teleport. Each
 * Update of a powered pad advances the glow and asks RobotOnPad; the answer decides whether charge
 * builds up, or is dropped while cooldown counts down. Draw reads the charge, fade and spin that
 * Update leaves and changes none of them.
 */
#include "game/game_links.h"
#include "game/teleporters/teleporter_pad.h"

#include <algorithm>
#include <cmath>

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
#include "graphics/zarn_graphics.h"

namespace
{

// The beam's rotation for each exit side (down, up, right, left), degrees.
constexpr float kBeamAngle[4] = {0.0f, 180.0f, -90.0f, 90.0f};

}  // namespace

Telepad::Telepad()
{
    typeId = kTypeTelepad;
    int r = gRandom.resolution;
    spin = static_cast<float>(gRandom.Get(r + 1)) / static_cast<float>(r) * 360.0f;
}

bool Telepad::RobotOnPad() const
{
    if (!gWorld || !gWorld->robot) return false;
    World const& world = *gWorld;
    if (!world.viewRect.ContainsPoint(position)) return false;
    ZarnPoint r = world.robot->position;
    float dx = std::fabs(r.x - position.x);
    float dy = std::fabs(r.y - position.y);
    // A pad facing right or left reaches further along x: a robot 15 units to the side counts
    // here, but not on a pad facing up or down.
    if (exitSide == 2 || exitSide == 3) return dy < 10.0f && dx < 20.0f;
    return dx < 10.0f && dy < 10.0f;
}

void Telepad::Update()
{
    if (!powered) return;
    float v = fade + 0.05f;
    // The step is added twice, so fade gains 0.1 a tick: 0 becomes 0.05 in v and 0.1 here.
    fade = v > 1.0f ? 1.0f : v + 0.05f;
    spin += 25.0f;
    if (spin >= 360.0f) spin -= 360.0f;

    if (RobotOnPad())
    {
        // Cooldown falls only on ticks off the pad, so while it is above 0 a robot that stays put
        // cannot start a charge.
        if (cooldown != 0) return;
        if (charge == 0.0f) GameEffects().PlaySound(&Bundle_Sounds::mSndTeleSizzle, 1.0f, 1.0f);
        // Filling takes about 34 ticks: 33 x 0.03 is 0.99, still short of 1.
        charge += 0.03f;
        if (charge >= 1.0f)
        {
            // The hub is looked up by cell at this moment; when none is found the charge is spent
            // all the same.
            if (gWorld)
                if (Telematic* hub = gWorld->GetTelematic(hubCell)) hub->Teleport(this);
            charge = 0.0f;
        }
        return;
    }
    if (charge != 0.0f) GameEffects().StopSound(&Bundle_Sounds::mSndTeleSizzle);
    charge = 0.0f;
    cooldown = std::max(0, cooldown - 1);
}

void Telepad::Draw()
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    Bundle_Play& play = *gBundle_Play;
    Graphics& g = *gGraphicsPtr;
    // The mask keeps the index inside the four-entry kBeamAngle.
    int side = exitSide & 3;
    if (charge != 0.0f)
    {
        if (gWorld && gWorld->robot)
        {
            g.RenderWhite(true);
            g.SetClipColor(1.0f, 1.0f, 1.0f, charge);
            gWorld->robot->Draw();
            g.SetClipColor(1.0f, 1.0f, 1.0f, 1.0f);
            g.RenderWhite(false);
        }
        g.SetColor(1.0f, 1.0f, 1.0f, charge);
        play.mTelepadBeam.DrawRotated(position.x, position.y, kBeamAngle[side]);
        g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (play.mTelepad.Size() > side) play.mTelepad[side].Draw(position.x, position.y);
    if (powered && play.mTelepadGlow.Size() > side)
    {
        // An idle pad's glow swings between 0.5 (spin 270) and 1 (spin 90); a charging one holds
        // at 1.
        float a = charge != 0.0f ? 1.0f : cr_sinf(spin * gMath.mPI / 180.0f) * 0.25f + 0.75f;
        g.SetColor(1.0f, 1.0f, 1.0f, a * fade);
        play.mTelepadGlow[side].Draw(position.x, position.y);
        g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// --- The older save form ---

namespace
{

constexpr KindField kTelepadFields[] = {
    Field<&Telepad::exitSide>("exitSide", 1, 1),
    Field<&Telepad::powered>("powered", 2, 2),
    // The message carries the cell of the machine whose pad list holds the pad, and whether
    // the pad's own machine cell is another one; the world reader sets the cell from them.
    Field<&Telepad::hubCell>("hubCell", 3, 3).Wire(FieldWire::MachineCell),
    Field<&Telepad::fade>("fade", 0, 4).Look(),
    Field<&Telepad::spin>("spin", 0, 5).Look(),
    Field<&Telepad::charge>("charge", 4, 6),
    Field<&Telepad::cooldown>("cooldown", 5, 7),
    Field<&Telepad::hubCell>("hubCellDiffers", 6, 0).Wire(FieldWire::MachineCellDiffers),
};

}  // namespace

void Telepad::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kTelepadFields);
}

std::span<KindField const> Telepad::Fields() const
{
    return kTelepadFields;
}
