/*
 * Turns the presence of a resting crate into a single switch signal. Each Update asks Pressed for
 * the present state and compares it with the stored one, acting only on the change from free to
 * pressed. Draw shows the stored state, so the picture follows the last Update.
 */
#include "game/devices/crate_button.h"

#include <climits>
#include <cmath>

#include "game/devices/crate.h"
#include "game/game_links.h"
#include "game/world/block_codes.h"
#include "game/world/kind_fields.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"

CrateButton::CrateButton()
{
    typeId = kTypeCrateButton;
    hitPoints = 1;
    monster = false;
}

bool CrateButton::Pressed()
{
    World& world = *gWorld;
    IPoint at = World::WorldToGrid(position);
    // These values have no usable cell, and adding 1 to INT_MAX below would overflow.
    if (at.x == INT_MIN || at.y == INT_MIN || at.y == INT_MAX) return false;
    if (!world.CrateSolid(at.x, at.y + 1, 0.0f)) return false;
    float floorLine = 40.0f * static_cast<float>(at.y + 1);
    float left = 40.0f * static_cast<float>(at.x);
    for (Crate* crate : world.crates)
    {
        if (!crate || !crate->Live() || crate->Sinking()) continue;
        if (!(std::fabs(crate->Bottom() - floorLine) < Crate::kEpsilon)) continue;
        // The right end is excluded, so a centre exactly on a column border presses only the
        // button to its right: with left at 80, 80 counts and 120 does not.
        if (left <= crate->position.x && crate->position.x < left + 40.0f) return true;
    }
    return false;
}

void CrateButton::Update()
{
    bool was = pressed;
    pressed = Pressed();
    // With a switch id of 0 the plate still goes down, but without sound or signal.
    if (!pressed || was || switchId == 0) return;
    World& world = *gWorld;
    GameEffects().PlaySound(&Bundle_Sounds::mSndPlateClack, 1.0f, world.GetVolume(position));
    world.Activate(switchId, World::WorldToGrid(position));
}

void CrateButton::Draw()
{
    if (!gBundle_Play) return;
    Array<Sprite>& strip = gBundle_Play->mCrateButton;
    int frame = pressed ? 1 : 0;
    if (frame < strip.Size()) strip[frame].Center(position.x, position.y);
}

// --- The saved fields ---

namespace
{

// Saving the state keeps a crate already on the plate from counting as a new press after loading.
constexpr KindField kCrateButtonFields[] = {
    Field<&CrateButton::pressed>("pressed", 1, 0),
};

}  // namespace

std::span<KindField const> CrateButton::Fields() const
{
    return kCrateButtonFields;
}
