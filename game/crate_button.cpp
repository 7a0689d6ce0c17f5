#include "game/crate_button.h"

#include <climits>
#include <cmath>

#include "game/block_codes.h"
#include "game/crate.h"
#include "game/world.h"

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
    if (at.x == INT_MIN || at.y == INT_MIN || at.y == INT_MAX) return false;
    if (!world.CrateSolid(at.x, at.y + 1, 0.0f)) return false;
    float floorLine = 40.0f * static_cast<float>(at.y + 1);
    float left = 40.0f * static_cast<float>(at.x);
    for (Crate* crate : world.crates)
    {
        if (!crate || !crate->Live() || crate->Sinking()) continue;
        if (!(std::fabs(crate->Bottom() - floorLine) < Crate::kEpsilon)) continue;
        if (left <= crate->position.x && crate->position.x < left + 40.0f) return true;
    }
    return false;
}

void CrateButton::Update()
{
    bool was = pressed;
    pressed = Pressed();
    // The clack of a newly pressed button is a sound only.
    if (pressed && !was && switchId != 0) gWorld->Activate(switchId, World::WorldToGrid(position));
}

void CrateButton::Draw()
{
    // Frame 0 (up) or 1 (pressed) of the play sheet's crate button strip, centred on the
    // position, comes with the play sheet's sprites.
}
