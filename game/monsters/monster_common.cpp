/*
 * Small steps that monsters call from their own update and draw code. The hash runs as a chain: a
 * position becomes a product, the product an integer key, and the key a scrambled number, so the
 * same position gives the same result. The robot and belt tests read the World passed in and do
 * nothing when there is no robot or no cell to read.
 */
#include "game/game_links.h"
#include "game/monsters/monster_common.h"

#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

// The range test is negated so that NaN, which fails both comparisons, takes the early return too.
// The cast drops the fraction toward zero: 2.9 gives 3 and -2.9 gives -1.
int32_t PositionKey(float v)
{
    // trunc(v) + 1: the largest float below 2^31 is 2147483520, so the sum cannot overflow.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return -2147483647;
    return static_cast<int32_t>(v) + 1;
}

int32_t PositionKey(float x, float y)
{
    float product = x * y;
    return PositionKey(product);
}

uint32_t PositionHash(int32_t k)
{
    return ScrambleInt(k);
}

bool HitRobotWith(World& world, ZarnRect box)
{
    Robot* robot = world.robot;
    if (!robot) return false;
    ZarnRect r = robot->collisionRect;
    ZarnRect robotBox(robot->position.x + r.x - 2.5f, robot->position.y + r.y + 2.5f, r.w + 5.0f,
                      r.h - 5.0f);
    if (!box.Intersects(robotBox)) return false;
    robot->Die(false, false);
    return true;
}

bool HitRobotWith(World& world, Player const& monster)
{
    return HitRobotWith(world, monster.CollisionBox());
}

void GiveKillCredit(World& world)
{
    world.timeBonus += 50;
}

int EnergySet(int energyLevel)
{
    return energyLevel < 0 ? 0 : (energyLevel > 3 ? 3 : energyLevel);
}

int FeelBeltsUnderFeet(World& world, ZarnPoint position, float halfWidth, World::BeltFeel& feel)
{
    ZarnPoint const probes[3] = {ZarnPoint(position.x, position.y + 22.0f),
                                 ZarnPoint(position.x - halfWidth, position.y + 22.0f),
                                 ZarnPoint(position.x + halfWidth, position.y + 22.0f)};
    // Each probe counts by itself, so a cell under two probes counts twice and the sum runs from
    // -3 to 3. Two probes on right belts and one on a left belt give 1; one of each gives 0,
    // although feel has received both.
    int sum = 0;
    for (ZarnPoint const& probe : probes)
    {
        IPoint c = World::WorldToGrid(probe);
        uint32_t* word = world.GetGridPtr(c.x, c.y);
        if (!word || !(*word & Cell::kSurfaceBit)) continue;
        int code = static_cast<int>(*word & Cell::kBlockCode);
        if (code == kBlockBeltLeft)
        {
            sum -= 1;
            feel.Add(c, -1);
        }
        else if (code == kBlockBeltRight)
        {
            sum += 1;
            feel.Add(c, 1);
        }
    }
    return sum;
}

void DrawWithWhiteFlash(bool dying, int deathCountdown, float flash,
                        std::function<void()> const& drawBody)
{
    drawBody();
    float alpha = 0.0f;
    // Dying takes priority over the hit flash. A countdown of 20 gives alpha 0, 10 gives 0.5 and 1
    // gives 0.95.
    if (dying)
        alpha = 1.0f - static_cast<float>(deathCountdown) / 20.0f;
    else if (flash != 0.0f)
        alpha = flash;
    else
        return;
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    g->SetColor(1, 1, 1, alpha);
    g->RenderWhite(true);
    drawBody();
    // Colour and white mode stay set on the shared Graphics, so both go back or later drawing
    // would be tinted too.
    g->SetColor(1, 1, 1, 1);
    g->RenderWhite(false);
}
