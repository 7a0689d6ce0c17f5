// The world's crate queries: the cell rule crates move against, the lookups of live crates by
// point and rectangle, breaking crates and adding one. The crate list (World::crates) holds
// every crate from its construction to its destruction, in creation order; killed crates stay
// in it until they are deleted, and every lookup skips them.
#include "game/block_codes.h"
#include "game/crate.h"
#include "game/world.h"

bool World::CrateSolid(int col, int row, float dx) const
{
    if (!IsInsideGrid(col, row)) return false;
    switch (GetGrid(col, row))
    {
    case kBlockEmpty:
    case kBlockGoo:
    case kBlockOpen:
    case kBlockPlatform:
        return false;
    case kBlockOneWayLeft:
        return dx > 0.0f;
    case kBlockOneWayRight:
        return dx < 0.0f;
    default:
        return true;
    }
}

bool World::CrateAt(ZarnPoint p) const
{
    for (Crate* crate : crates)
        if (crate && crate->Live() && crate->Square().ContainsPoint(p)) return true;
    return false;
}

Crate* World::CrateIn(ZarnRect rect, Crate* except) const
{
    for (Crate* crate : crates)
        if (crate && crate != except && crate->Live() && crate->Square().Intersects(rect))
            return crate;
    return nullptr;
}

void World::BreakCrate(Crate* crate)
{
    // The crumble sound, the smoke puff and the debris are looks only (gRandom); they come
    // with the effects.
    crate->Kill();
}

void World::BreakCrateIn(ZarnRect rect)
{
    // Breaking may change the list; walk it by index and re-read its length.
    for (size_t i = 0; i < crates.size(); i++)
    {
        Crate* crate = crates[i];
        if (crate && crate->Live() && crate->Square().Intersects(rect)) BreakCrate(crate);
    }
}

Crate* World::AddCrate(ZarnPoint point)
{
    Crate* crate = new Crate;
    crate->position = point;
    crate->cell = WorldToGrid(point);
    objects.Add(crate);
    return crate;
}
