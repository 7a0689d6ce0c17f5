// Parking objects that wander far from the camera and waking them again. An object decides to
// park itself (Player::CheckLive); the world carries it out and, every 10 ticks, wakes the parked
// objects inside the wake rectangle together with the parked objects near them, in chains.
#include "game/robot/robot.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

// Within 120 units.
bool Near(Player const* a, Player const* b)
{
    float dx = a->position.x - b->position.x;
    float dy = a->position.y - b->position.y;
    return dx * dx + dy * dy <= 14400.0f;
}

}  // namespace

void World::ParkObject(Player* object)
{
    if (physicsVersion >= 2)
    {
        pendingPauses.Add(object);
        return;
    }
    // Physics 1 parks at once, inside the main list's walk: the object that moves up into the
    // freed place misses this tick's update, and old recordings rely on that.
    objects.Remove(object);
    pausedObjects.Add(object);
}

void World::CheckPausedPlayers()
{
    PointerList<Player*> woken;
    for (int i = 0; i < pausedObjects.GetCount();)
    {
        Player* object = pausedObjects[i];
        if (!wakeRect.ContainsPoint(object->position))
        {
            i++;
            continue;
        }
        pausedObjects.Remove(i);
        objects.Add(object);
        woken.Add(object);
    }
    for (int w = 0; w < woken.GetCount(); w++)
    {
        Player* waker = woken[w];
        for (int i = 0; i < pausedObjects.GetCount();)
        {
            Player* object = pausedObjects[i];
            if (!Near(waker, object))
            {
                i++;
                continue;
            }
            pausedObjects.Remove(i);
            objects.Add(object);
            woken.Add(object);
        }
    }
}

bool World::ActiveWindowTouches(ZarnRect r) const
{
    ZarnRect near(viewRect.x - 400.0f, viewRect.y - 400.0f, viewRect.w + 800.0f,
                  viewRect.h + 800.0f);
    if (near.Intersects(r)) return true;
    if (!robot) return false;
    ZarnRect around(robot->position.x - 400.0f, robot->position.y - 400.0f, 800.0f, 800.0f);
    return around.Intersects(r);
}
