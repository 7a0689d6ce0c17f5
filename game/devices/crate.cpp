/*
 * Carries a 40 x 40 box through one tick: a box already sinking only sinks further; any other
 * first tips off an edge it barely rests on, then falls, lands, starts to sink or is moved by
 * belts and the robot's push. Update runs these steps in that order because each reads the
 * position the one before it left. Falling and sinking collect the riders before the box moves,
 * since riders are found by comparing their feet with its top. A push is held in two places,
 * pushSpeed here and the robot's pushedCrate pointer, and EndPush clears both.
 */
#include "game/devices/crate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/kind_fields.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"

int CrateCell(float v)
{
    float q = std::floor(v / 40.0f);
    // The negated test also catches NaN, which fails every comparison. Converting a float outside
    // the int range would be undefined behaviour, so INT_MIN serves as the "no cell" answer that
    // callers test for.
    if (!(q > -2147483648.0f && q < 2147483648.0f)) return INT_MIN;
    return static_cast<int>(q);
}

namespace
{

// The row under the crate when its bottom lies on a grid line (within 0.01), else INT_MIN.
int RowUnder(float bottom)
{
    // Adding the tolerance first lets a bottom just short of a line count as on it: 79.995 gives
    // row 2 and lies 0.005 from 80, so the row is 2. A bottom of 90 also gives row 2 but is 10
    // away, so the answer is INT_MIN.
    int row = CrateCell(bottom + Crate::kEpsilon);
    if (row == INT_MIN) return INT_MIN;
    return std::fabs(bottom - 40.0f * static_cast<float>(row)) < Crate::kEpsilon ? row : INT_MIN;
}

// The robot of the world when its pushed crate is this crate.
bool PushedByRobot(World const& world, Crate const* crate)
{
    return world.robot && world.robot->pushedCrate == crate;
}

// Colliding boxes of an object placed at its position.
bool Overlaps(Player const* p, ZarnRect const& area)
{
    return p->CollisionBox().Intersects(area);
}

}  // namespace

Crate::Crate()
{
    typeId = kTypeCrate;
    hitPoints = 1;
    monster = false;
    collisionRect = ZarnRect(-kHalf, -kHalf, kSize, kSize);
    if (gWorld) gWorld->crates.push_back(this);
}

Crate::~Crate()
{
    if (!gWorld) return;
    World& world = *gWorld;
    auto found = std::find(world.crates.begin(), world.crates.end(), this);
    if (found != world.crates.end()) world.crates.erase(found);
    // The robot holds a plain pointer, which would dangle after this crate is gone.
    if (PushedByRobot(world, this)) world.robot->pushedCrate = nullptr;
}

void Crate::EndPush()
{
    pushSpeed = 0.0f;
    // The link is cleared only when it points here, so ending this push cannot drop the robot's
    // hold on another crate.
    if (gWorld && PushedByRobot(*gWorld, this)) gWorld->robot->pushedCrate = nullptr;
}

void Crate::Update()
{
    if (IsKilled()) return;
    World& world = *gWorld;
    cell = World::WorldToGrid(position);
    // Once sinking has begun, nothing else applies: no support test, belt or push is looked at
    // again.
    if (sinkDepth > 0.0f)
    {
        Sink();
        return;
    }
    // A pushSpeed left over after the robot has let go or taken another crate is not honoured, and
    // the next line clears it.
    bool pushed = pushSpeed != 0.0f && PushedByRobot(world, this);
    if (!pushed) pushSpeed = 0.0f;
    // Tipping comes before the support test, so a crate that slips off its edge here is found
    // unsupported and starts to fall in the same tick.
    SlideOff();
    bool gooOnly = false;
    if (!Supported(&gooOnly))
    {
        EndPush();
        Fall();
        return;
    }
    // This is the first supported tick after a fall. A drop of exactly one cell, 40 units, stays
    // under 40.01 and sounds soft; a longer one sounds hard. A fall that covered no distance makes
    // no sound.
    if (falling)
    {
        falling = false;
        fallSpeed = 0.0f;
        if (fallDistance > 0.0f)
        {
            Sound Bundle_Sounds::*thud = fallDistance > 40.01f ? &Bundle_Sounds::mSndCrateThudHard
                                                               : &Bundle_Sounds::mSndCrateThudSoft;
            GameEffects().PlaySound(thud, 1.0f, world.GetVolume(position));
        }
        fallDistance = 0.0f;
    }
    if (gooOnly)
    {
        EndPush();
        Sink();
        return;
    }
    int code = 0;
    float belt = BeltUnder(&code);
    // The first belt code met is kept until no belt is left under the crate, even when the
    // leftmost belt cell changes. Room compares belts ahead with this value.
    beltCode = beltCode != 0 ? beltCode : code;
    if (code == 0) beltCode = 0;
    if (pushed)
    {
        // A push counts for 2 units a tick on top of the belt: pushing right (+1) on a belt of
        // -0.5 gives 1.5, while on a belt of -3 the crate still goes left by 1.
        float total = belt + 2.0f * pushSpeed;
        if (total != 0.0f)
        {
            float moved = Slide(total);
            Robot* robot = world.robot;
            // The robot follows only when the crate really moved the way it is pushed, and by the
            // distance achieved, not the one asked for.
            if (robot && moved * pushSpeed > 0.0f)
                robot->Move(ZarnPoint(pushSpeed, 0.0f), std::fabs(moved));
        }
        if (Room(pushSpeed) <= 0.0f) EndPush();
    }
    else if (belt != 0.0f)
    {
        Slide(belt);
    }
}

bool Crate::Supported(bool* gooOnly)
{
    World& world = *gWorld;
    bool solid = false;
    bool goo = false;
    int row = RowUnder(Bottom());
    if (row != INT_MIN)
    {
        // Both ends are drawn in by the tolerance so that an aligned crate covers one column:
        // edges 80 and 120 become 80.01 and 119.99, both in column 2.
        int first = CrateCell(Left() + kEpsilon);
        int last = CrateCell(Right() - kEpsilon);
        for (int col = first; col <= last; col++)
        {
            if (world.CrateSolid(col, row, 0.0f))
                solid = true;
            else if (world.GetGrid(col, row) == kBlockGoo)
                goo = true;
        }
    }
    // A strip 0.02 high just below the bottom, drawn in at both sides so that a crate merely
    // touching at the side is not taken for footing.
    ZarnRect strip(Left() + kEpsilon, Bottom(), kSize - 2.0f * kEpsilon, 2.0f * kEpsilon);
    bool crateBelow = world.CrateIn(strip, this) != nullptr;
    // One solid cell or a crate below is enough to keep the crate from sinking. Goo alone still
    // returns true, which is how Update gets past the fall to its sinking branch.
    if (gooOnly) *gooOnly = goo && !solid && !crateBelow;
    return solid || goo || crateBelow;
}

float Crate::BeltUnder(int* code)
{
    World& world = *gWorld;
    if (code) *code = 0;
    int row = RowUnder(Bottom());
    if (row == INT_MIN) return 0.0f;
    float sum = 0.0f;
    int n = 0;
    int first = CrateCell(Left() + kEpsilon);
    int last = CrateCell(Right() - kEpsilon);
    for (int col = first; col <= last; col++)
    {
        int here = world.GetGrid(col, row);
        if (here != kBlockBeltRight && here != kBlockBeltLeft) continue;
        if (code && *code == 0) *code = here;
        float sign = here == kBlockBeltRight ? 1.0f : -1.0f;
        sum += world.BeltSpeedAt(col, row, nullptr) * sign;
        n += 1;
    }
    // Columns without a belt are left out of the mean, so a crate half on a belt gets its full
    // speed. A right belt of 2 beside a left belt of 1 gives (2 - 1) / 2 = 0.5.
    return n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

void Crate::Fall()
{
    World& world = *gWorld;
    falling = true;
    IPoint at = World::WorldToGrid(position);
    // The cell at the crate's centre decides. A crate entering water at speed 10 drops to 1.5 at
    // once, because the cap applies to the sum.
    if (world.GetGrid(at.x, at.y) == kBlockWater)
        fallSpeed = std::min(fallSpeed + 0.1f, 1.5f);
    else
        fallSpeed = std::min(fallSpeed + 0.5f, 20.0f);
    float d = fallSpeed;
    float bottom = Bottom();
    int first = CrateCell(Left() + kEpsilon);
    int last = CrateCell(Right() - kEpsilon);
    // Rows outside the grid never stop a fall; the walk is cut to the grid.
    int rowFrom = static_cast<int>(std::max<int64_t>(int64_t{CrateCell(bottom - kEpsilon)} + 1, 0));
    // Only rows whose top line is reached in this step are walked, nearest first. With the bottom
    // at 115 and a speed of 10, that is row 3 alone; if it stops the crate, the step is cut to 120
    // - 115 = 5.
    int rowTo = static_cast<int>(
        std::min<int64_t>(CrateCell(bottom + d - kEpsilon), world.gridHeight - 1LL));
    for (int row = rowFrom; row <= rowTo; row++)
    {
        bool stops = false;
        for (int col = first; col <= last && !stops; col++)
            stops = world.CrateSolid(col, row, 0.0f) || world.GetGrid(col, row) == kBlockGoo;
        if (stops)
        {
            d = std::max(0.0f, 40.0f * static_cast<float>(row) - bottom);
            break;
        }
    }
    ZarnRect ahead(Left(), Top() + d, kSize, kSize);
    for (Crate* other : world.crates)
    {
        if (!other || other == this || !other->Live()) continue;
        if (!other->Square().Intersects(ahead)) continue;
        // Only a crate whose top is level with or below this bottom can shorten the fall; one
        // overlapping from the side or above is ignored.
        if (other->Top() >= bottom - kEpsilon)
            d = std::max(0.0f, std::min(d, other->Top() - bottom));
    }
    if (!(d > 0.0f)) return;
    std::vector<Player*> riders;
    RidersOf(riders);
    // The area spans the old top to the new bottom, so a fast fall cannot skip over anything on
    // the way.
    ZarnRect swept(Left(), Top(), kSize, kSize + d);
    position.y += d;
    fallDistance += d;
    cell = World::WorldToGrid(position);
    Crush(swept, false, 0.0f);
    // Of the riders only the robot is taken down here, and only if Crush has not just killed it.
    for (Player* rider : riders)
        if (rider == world.robot && !rider->IsKilled()) world.robot->Move(ZarnPoint(0.0f, 1.0f), d);
    if (position.y > static_cast<float>(world.gridHeight + 10) * 40.0f) Kill();
}

void Crate::Sink()
{
    World& world = *gWorld;
    // A depth of 0 marks the first step, so the sound plays once per crate.
    if (sinkDepth == 0.0f)
        GameEffects().PlaySound(&Bundle_Sounds::mSndGooped, 1.0f, world.GetVolume(position));
    std::vector<Player*> riders;
    RidersOf(riders);
    sinkDepth += 1.0f;
    position.y += 1.0f;
    cell = World::WorldToGrid(position);
    for (Player* rider : riders)
        if (rider == world.robot && !rider->IsKilled())
            world.robot->Move(ZarnPoint(0.0f, 1.0f), 1.0f);
    // At one unit a step, the crate is killed on the 40th step, when it has gone down by its own
    // height.
    if (sinkDepth >= 40.0f) Kill();
}

void Crate::Crush(ZarnRect area, bool pushing, float dir)
{
    World& world = *gWorld;
    Robot* robot = world.robot;
    if (robot && robot->respawnTicks == 0 && Overlaps(robot, area))
    {
        bool crushed = true;
        if (pushing)
        {
            ZarnRect box = robot->CollisionBox();
            // The distance the robot must go to clear the area. With the area ending at 140 and
            // the robot's box starting at 130, it needs 10; if Move manages only 6, the robot is
            // crushed. Without pushing, as in a fall, overlap alone crushes.
            float need = dir > 0.0f ? (area.x + area.w) - box.x : (box.x + box.w) - area.x;
            ZarnPoint moved = robot->Move(ZarnPoint(dir, 0.0f), need);
            crushed = need - kEpsilon > std::fabs(moved.x);
        }
        if (crushed)
        {
            robot->safetyTicks = 0;
            robot->Die(false, true);
        }
    }
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(world.objects[i]);
        if (p->IsKilled() || p == robot || p->dying) continue;
        switch (p->typeId)
        {
        case kTypeRedGuy:
        case kTypeBlueGuy:
        case kTypeBuzzoid:
        {
            if (!Overlaps(p, area)) break;
            bool crushed = true;
            if (pushing)
            {
                ZarnRect box = p->CollisionBox();
                float need = dir > 0.0f ? (area.x + area.w) - box.x : (box.x + box.w) - area.x;
                ZarnPoint moved = p->Move(ZarnPoint(dir, 0.0f), need, true);
                crushed = need - kEpsilon > std::fabs(moved.x);
            }
            // The damage equals all the hit points the monster has left.
            if (crushed) p->Ouch(p->hitPoints);
            break;
        }
        case kTypeGreenguy:
        {
            IPoint at = World::WorldToGrid(p->position);
            // This kind is tested by its whole grid cell instead of its collision box, and is
            // never pushed aside first.
            if (!World::GridToWorldRect(at.x, at.y).Intersects(area)) break;
            p->hitPoints = -1;
            p->dying = true;
            break;
        }
        default: break;
        }
    }
}

void Crate::Draw()
{
    if (!gBundle_Play) return;
    Sprite& sprite = gBundle_Play->mCrate;
    if (sinkDepth > 0.0f && gGraphicsPtr)
    {
        // Down to the line where the crate's bottom was when it began to sink.
        Graphics& g = *gGraphicsPtr;
        float top = position.y - 100.0f;
        g.PushClip();
        // Position and depth grow together, so the clip's lower edge stays put: a crate that began
        // at y 100 and sank 15 gives 115 - 15 + 20 = 120, its old bottom.
        g.Clip(position.x - 100.0f, top, 200.0f, (position.y - sinkDepth + 20.0f) - top);
        sprite.Center(position.x, position.y);
        g.PopClip();
        return;
    }
    sprite.Center(position.x, position.y);
}

// --- The saved fields ---

namespace
{

// Update picks its branch from sinkDepth and falling, and the landing sound from fallDistance, so
// a crate saved in mid-fall or mid-sink needs them to carry on.
constexpr KindField kCrateFields[] = {
    Field<&Crate::pushSpeed>("pushSpeed", 1, 0),
    Field<&Crate::falling>("falling", 3, 0),
    Field<&Crate::fallSpeed>("fallSpeed", 4, 0),
    Field<&Crate::sinkDepth>("sinkDepth", 5, 0),
    Field<&Crate::beltCode>("beltCode", 6, 0).Code({0, kBlockBeltRight, kBlockBeltLeft}, 3),
    Field<&Crate::fallDistance>("fallDistance", 7, 0),
};

}  // namespace

std::span<KindField const> Crate::Fields() const
{
    return kCrateFields;
}
