// The start of a crate push: the robot with the tracks app, on the ground and walking into a
// crate that has room to move, begins to push it. The crate then moves itself and drags the
// robot along (Crate::Update); the robot's control step keeps the push going while the
// direction is held.
#include <algorithm>

#include "engine/zarn_random.h"
#include "game/devices/crate.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_sounds.h"

bool Robot::PushCrate()
{
    World& world = *gWorld;
    if (!HasApp(kAppTracks) || world.crates.empty() || pushedCrate) return false;
    if (rocketTicks != 0 || rocketUpTicks != 0 || respawnTicks != 0) return false;
    if (verticalSpeed < 0.0f) return false;
    ZarnRect below = CollisionBox();
    below.y += 1.0f;
    if (!world.Collide(below)) return false;

    float k = moveDirection > 0.0f ? 1.0f : -1.0f;
    ZarnRect probe = CollisionBox();
    probe.x += 2.0f * k;
    Crate* best = nullptr;
    float bestOverlap = 0.0f;
    for (Crate* crate : world.crates)
    {
        if (!crate || crate->IsKilled()) continue;
        ZarnRect square(crate->position.x - 20.0f, crate->position.y - 20.0f, 40.0f, 40.0f);
        if (!square.Intersects(probe)) continue;
        if (!((crate->position.x - position.x) * k > 0.0f)) continue;
        float overlap =
            std::min(square.y + square.h, probe.y + probe.h) - std::max(square.y, probe.y);
        if (overlap > 0.0f && overlap > bestOverlap)
        {
            best = crate;
            bestOverlap = overlap;
        }
    }
    if (!best) return false;
    if (best->falling || best->sinkDepth > 0.0f) return false;

    best->pushSpeed = k;
    if (!(best->Room(2.0f * k) > 0.0f))
    {
        best->pushSpeed = 0.0f;
        return false;
    }
    pushedCrate = best;
    ZarnRect box = CollisionBox();
    float gap = k > 0.0f ? best->Left() - (box.x + box.w) : box.x - best->Right();
    if (gap > 0.0f) Move(ZarnPoint(k, 0.0f), gap);
    bool second = gRandom.Get(2) != 0;
    GameEffects().PlaySound(second ? &Bundle_Sounds::mSndScratch2 : &Bundle_Sounds::mSndScratch,
                            1.0f, world.GetVolume(best->position));
    return true;
}
