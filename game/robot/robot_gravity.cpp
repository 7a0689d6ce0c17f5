// The robot's gravity step and what the ground and walls around it do to it: water, velcro
// walls, landing and head bumps, over-long falls, floor spikes, conveyor belts and zoings under
// the feet, and goo beside them.
#include <algorithm>
#include <cmath>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "game/effects/anim_effect.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"

// Turns vertical speed into one Move a tick and reads the difference between the distance asked
// and made as a landing or a bumped head. UpdateGravity lets water and velcro weaken gravity, adds
// it, moves, and then settles the consequences, which may be a throw by a zoing or Die.
// groundTicks and groundGrace record ground contact for Jump, so the step clears and renews them
// in a fixed order. CheckMyFeet does nothing while groundTicks is zero.
extern int gLastVelcroSound;

// The gravity step of a tick.
void Robot::UpdateGravity()
{
    World& world = *gWorld;
    // Water slows only a falling robot: the factor drops by 0.05 a tick, so from 1.0 it takes 16
    // ticks to reach 0.2, and it recovers by 0.1 a tick.
    if (verticalSpeed > 0.1f && world.GetGrid(cell.x, cell.y) == kBlockWater)
    {
        GameEffects().WantAmbientVolume(GameEffectsLink::kHiss, 0.5f);
        gravityFactor = std::max(0.2f, gravityFactor - 0.05f);
        AddWaterBubble();
    }
    else
    {
        gravityFactor = std::min(1.0f, gravityFactor + 0.1f);
    }

    CheckVelcro(0.0f);
    if (velcroSide != 0)
    {
        gravityFactor = 0.0f;
        verticalSpeed *= 0.5f;
        jumped = false;
        // Velcro counts as ground, but with no floor under the foot groundTicks is zeroed again
        // below; the grace of 10 is what still lets Jump treat the wall as ground.
        groundTicks += 1;
        groundGrace = 10;
        zoinging = false;
    }

    float g = rocketTicks != 0 ? 0.01f : (rocketUpTicks != 0 ? 0.0f : 0.35f);
    verticalSpeed += g * gravityFactor;
    if (gravityFactor < 0.9f && verticalSpeed > 1.5f) verticalSpeed = 1.5f;
    if (verticalSpeed > 100.0f) verticalSpeed = 100.0f;
    float v = verticalSpeed;

    // The landing bounce has its own speed and does not go through Move. Started at -2.5, it peaks
    // at about -7.7 after seven ticks and is back at zero on the fourteenth.
    bounceSpeed += 0.35f;
    bounceOffset += bounceSpeed;
    if (bounceOffset > 0.0f)
    {
        bounceOffset = 0.0f;
        bounceSpeed = 0.0f;
    }

    if (v > 8.25f) hardFall = true;

    if (v > 80.0f)
    {
        int before = burnTicks;
        burnTicks += 1;
        // The first 100 ticks above 80 only count; from then on burn grows by 0.01 a tick. A
        // single tick at 80 or less resets both.
        if (before >= 100)
        {
            AddBurnFlame(v);
            burn += 0.01f;
            if (burn > 1.0f) Die(false, true);
        }
    }
    else
    {
        burnTicks = 0;
        burn = 0.0f;
    }

    IPoint foot = World::WorldToGrid(position.x, position.y + 23.0f);
    // At a ledge with only air under the centre this zeroes groundTicks, and the box test below
    // raises it to 1 again, so it stays at 1 there.
    if (!world.IsBlockedY(foot.x, foot.y, 1.0f, true)) groundTicks = 0;

    ZarnPoint made = Move(ZarnPoint(0, Sign(v)), std::fabs(v));
    if (world.physicsVersion >= 2) SpikePull(made.y);

    bool hardLanding = false;
    // Allows 2 percent for rounding: at speed 10 a difference under 0.2 is still a free move. On
    // plain ground a resting robot gains 0.35 and loses it here each tick, which is why only more
    // than 0.35 is a hard landing.
    if (std::fabs(made.y - v) >= std::max(0.002f, 0.02f * std::fabs(v)))
    {
        // The fall (or rise) was cut short.
        hardLanding = v > 0.35f;
        int footCode = world.GetGrid(foot.x, foot.y);
        if (footCode != kBlockFloorSpikes && footCode != kBlockCeilingSpikes) verticalSpeed = 0.0f;
        zoinging = false;
        if (v < -4.0f && HasApp(kAppHelmet)) HeadBump(v);
        // After a throw the ground test below must not run, as it would clear zoinging.
        if (hardFall && HardFallLanding()) return;
    }

    ZarnRect below = CollisionBox();
    below.y += 1.0f;
    if (world.Collide(below))
    {
        groundTicks += 1;
        groundGrace = 10;
        zoinging = false;
        airJumps = 0;
        jumpPitch = 1.0f;
        jumped = false;
        if (hardLanding) LavaDoubleCheck(5);
    }

    IPoint under = World::WorldToGrid(position.x, position.y + 25.0f);
    if (world.GetGrid(under.x, under.y) == kBlockGoo)
    {
        gooCell = under;
        Die(true, true);
    }
}

// A rising robot with the helmet bounces off the ceiling and cracks the bricks above.
void Robot::HeadBump(float v)
{
    World& world = *gWorld;
    verticalSpeed = std::fabs(v);
    IPoint above = World::WorldToGrid(position.x, position.y - 30.0f);
    if (world.GetGrid(above.x, above.y) == kBlockGoo)
    {
        BubbleSounds(3, 0.8f, 0.4f);
    }
    else
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndHitHelmet, 1.2f, 1.0f);
        AddHelmetSpark(0.75f);
        world.shake = 5.0f;
    }
    IPoint cells[3] = {World::WorldToGrid(position.x, position.y - 32.0f),
                       World::WorldToGrid(position.x + 10.0f, position.y - 32.0f),
                       World::WorldToGrid(position.x - 10.0f, position.y - 32.0f)};
    // The probes span 20 units and cells are 40 wide, so at least two of the three share a cell;
    // skipping repeats cracks each brick once per bump.
    for (int i = 0; i < 3; i++)
    {
        bool seen = false;
        for (int k = 0; k < i; k++) seen = seen || cells[k] == cells[i];
        if (!seen) world.Crack(world.GridToWorld(cells[i].x, cells[i].y));
    }
}

// The end of a hard fall: a zoing 15 units deeper throws the robot at once (true: the gravity
// step ends); otherwise the landing bounce and dust, and goo beside the feet.
bool Robot::HardFallLanding()
{
    World& world = *gWorld;
    ZarnPoint kept = position;
    int keptTicks = groundTicks;
    // CheckMyFeet quits on zero groundTicks, hence the 1 for this trial. Position and groundTicks
    // are put back afterwards, so only the speeds and flags it sets survive.
    groundTicks = 1;
    position.y += 15.0f;
    CheckMyFeet();
    position = kept;
    groundTicks = keptTicks;
    if (zoinging) return true;
    bounceSpeed = -2.5f;
    hardFall = false;
    float yd = position.y + 28.0f;
    for (int k = 20; k <= 27; k++)
    {
        IPoint c = World::WorldToGrid(position.x, position.y + static_cast<float>(k));
        if (world.IsBlocked(c.x, c.y, true))
        {
            yd = position.y + static_cast<float>(k);
            break;
        }
    }
    AddLandingDust(yd);
    LavaDoubleCheck(10);
    return false;
}

// Belts and zoings under the feet, while on ground.
void Robot::CheckMyFeet()
{
    if (groundTicks == 0) return;
    World& world = *gWorld;
    World::BeltFeel feel;
    float belt = 0.0f;
    bool haveZoing = false;
    IPoint zoingCell;
    // The centre comes first so that its zoing wins over one at the sides. Belts add up: two left
    // and one right give -1, one of each gives 0.
    float const probes[3] = {position.x, position.x - 10.0f, position.x + 10.0f};
    for (float x : probes)
    {
        IPoint c = World::WorldToGrid(x, position.y + 22.0f);
        uint32_t* word = world.GetGridPtr(c.x, c.y);
        if (!word) continue;
        if (*word & Cell::kSurfaceBit)
        {
            if ((*word & Cell::kBlockCode) == kBlockBeltLeft)
            {
                belt += -1.0f;
                feel.Add(c, -1);
            }
            if ((*word & Cell::kBlockCode) == kBlockBeltRight)
            {
                belt += 1.0f;
                feel.Add(c, 1);
            }
        }
        bool columnTop = (*word & Cell::kBlockCode) == kBlockZoing &&
                         (*word & Cell::kColumnField) == Cell::kColumnTop;
        if (!haveZoing && columnTop)
        {
            haveZoing = true;
            zoingCell = c;
        }
    }
    if (belt != 0.0f && !pushedCrate) Move(ZarnPoint(Sign(belt), 0), feel.Speed(belt));
    if (verticalSpeed < 0.0f || !haveZoing) return;
    int height = 1;
    for (int row = zoingCell.y + 1; height < 11; row++)
    {
        uint32_t* word = world.GetGridPtr(zoingCell.x, row);
        if (!word || (*word & Cell::kBlockCode) != kBlockZoing) break;
        height += 1;
    }
    // The belt's speed goes along with the throw: UpdateControls does not apply its idle braking
    // while zoinging is set.
    if (belt != 0.0f)
    {
        walkSpeed = std::max(walkSpeed, feel.Speed(belt));
        moveDirection = Sign(belt);
    }
    Zoing(height, zoingCell);
}

void Robot::Zoing(int height, IPoint cell)
{
    if (rocketTicks != 0 || rocketUpTicks != 0 || verticalSpeed < 0.0f) return;
    World& world = *gWorld;
    // A column of 1 throws at -8, one of 3 at -13, and the tallest that CheckMyFeet counts, 11, at
    // -33.
    verticalSpeed = -5.0f * (0.5f * static_cast<float>(height) + 1.1f);
    Move(ZarnPoint(0, -1), 2.0f * verticalSpeed);
    zoinging = true;
    airJumps = 0;
    groundTicks = 0;
    // Lies above the 1.1 that Jump compares with, so a jump in mid-throw already makes the double
    // jump puff.
    jumpPitch = 1.11f;
    groundGrace = 0;
    GameEffects().PlaySound(&Bundle_Sounds::mSndZoing, 1.0f, 1.0f);
    world.zoingTimers.Add(
        SmartPointer<ZoingTimer>(new ZoingTimer{cell, world.tickInput.appUpdates}));
}

// Looks 15 units plus reach to both sides; the left is tested last and wins when both are velcro.
// velcroSide changes at once, while the sound is held back until six ticks after the last one.
void Robot::CheckVelcro(float reach)
{
    World& world = *gWorld;
    int8_t old = velcroSide;
    velcroSide = 0;
    if (HasApp(kAppVelcro))
    {
        IPoint right = World::WorldToGrid(position.x + reach + 15.0f, position.y);
        if (world.GetGrid(right.x, right.y) == kBlockVelcro) velcroSide = 1;
        IPoint left = World::WorldToGrid(position.x - reach - 15.0f, position.y);
        if (world.GetGrid(left.x, left.y) == kBlockVelcro) velcroSide = -1;
    }
    if (velcroSide == old) return;
    int now = world.tickInput.appUpdates;
    if (now <= gLastVelcroSound + 5) return;
    GameEffects().PlaySound(&Bundle_Sounds::mSndVelcro, 0.9f, velcroSide != 0 ? 0.5f : 1.0f);
    gLastVelcroSound = now;
}

void Robot::SpikePull(float dy)
{
    if (dy >= 0.04f || verticalSpeed < 0.0f || jumped || rocketTicks != 0 || rocketUpTicks != 0 ||
        zoinging || bounceOffset < 0.0f)
        return;
    World& world = *gWorld;
    if (world.GetGrid(cell.x, cell.y) != kBlockFloorSpikes) return;
    float const probes[3] = {position.x - 6.0f, position.x, position.x + 6.0f};
    for (float x : probes)
    {
        IPoint c = World::WorldToGrid(x, position.y + 23.0f);
        if (world.GetGrid(c.x, c.y) != kBlockFloorSpikes && world.IsBlocked(c.x, c.y, true)) return;
    }
    // Tops the sinking up to 0.04 a tick: after a move of 0.01 it adds 0.03, and a rise counts as
    // 0.
    Move(ZarnPoint(0, 1), 0.04f - std::max(0.0f, dy));
}

void Robot::LavaDoubleCheck(int depth)
{
    World& world = *gWorld;
    float y = position.y + static_cast<float>(depth) + 22.0f;
    IPoint centre = World::WorldToGrid(position.x, y);
    IPoint right = World::WorldToGrid(position.x + 7.0f, y);
    IPoint left = World::WorldToGrid(position.x - 7.0f, y);
    int centreCode = world.GetGrid(centre.x, centre.y);
    int rightCode = world.GetGrid(right.x, right.y);
    int leftCode = world.GetGrid(left.x, left.y);
    // Anything but air or goo under the centre carries the robot, so goo at the sides is then
    // ignored.
    if (centreCode != kBlockEmpty && centreCode != kBlockGoo) return;
    if (rightCode == kBlockGoo) GooAtTheFeet(right);
    if (leftCode == kBlockGoo) GooAtTheFeet(left);
}

void Robot::GooAtTheFeet(IPoint gooAt)
{
    gooCell = gooAt;
    verticalSpeed = 0.0f;
    Die(true, false);
}
