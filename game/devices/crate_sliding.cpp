// The sideways movement of a crate: how far it may move (Room), what its bottom edge rests on
// (Footing) and where that support ends (FreeX), tipping off an edge (SlideOff), the slide
// itself with the pushing, crushing and carrying it causes (Slide), and the objects that ride
// on a crate (RidersOf). Nothing is kept between calls: each works from the crate's position
// and the world.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "game/devices/crate.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"

namespace
{

using Interval = std::pair<float, float>;

bool IsBelt(int code)
{
    return code == kBlockBeltRight || code == kBlockBeltLeft;
}

// Cells outside the grid never stop, carry or hold up a crate, so the walks over columns and
// rows are cut to the grid: the answers stay the same, and a crate far outside the grid (or a
// move of any length) costs no more than the grid is wide.
int64_t ClampCell(int64_t v, int count)
{
    // In a grid 50 wide, -3 becomes 0 and 70 becomes 49. A range lying wholly outside would turn
    // into a border cell, so Room must rule such ranges out before clamping.
    return std::max<int64_t>(0, std::min<int64_t>(v, static_cast<int64_t>(count) - 1));
}

// floor(v / 40) held to the int range (NaN gives the lowest), for walks cut to the grid.
int64_t CellOf(float v)
{
    float q = std::floor(v / 40.0f);
    // Unlike CrateCell, this keeps the two directions apart: a huge positive value stays at the
    // far right instead of turning into the lowest number.
    if (!(q >= -2147483648.0f)) return INT_MIN;
    if (q >= 2147483648.0f) return INT_MAX;
    return static_cast<int64_t>(q);
}

// Whether p stands on crate c by the rider rule with tolerance t: its feet are level with the
// crate's top, and the crate carries more of its feet's width (by more than 0.001) than the
// ground under them and than every earlier crate.
bool RidesOn(World& world, Player* p, Crate* c, float t)
{
    constexpr float e = Crate::kEpsilon;
    ZarnRect box = p->CollisionBox();
    float feet = box.y + box.h;
    float pl = box.x;
    float pr = box.x + box.w;
    // Since y grows downwards, feet may hover up to t above the crate's top but reach no more than
    // 0.01 into it.
    if (!(c->Top() - t <= feet && feet <= c->Top() + e)) return false;
    if (!(c->Right() > pl && pr > c->Left())) return false;

    // The ground's share is measured first and sets the width a crate has to beat. For feet from
    // 30 to 60 with ground from 40 on, the ground carries 20; a crate under the remaining 10 does
    // not get the rider.
    float best = 0.0f;
    int row = CrateCell(feet + t + e);
    float line = 40.0f * static_cast<float>(row);
    if (row != INT_MIN && line - t - e <= feet && feet <= line + e)
    {
        bool crate = p->typeId == kTypeCrate;
        int first = static_cast<int>(std::max<int64_t>(CellOf(pl + e), 0));
        int last = static_cast<int>(std::min<int64_t>(CellOf(pr - e), world.gridWidth - 1LL));
        for (int col = first; col <= last; col++)
        {
            // A riding crate asks which cells hold up crates, other riders which cells block them;
            // the two tests are separate queries to the world.
            bool blocks =
                crate ? world.CrateSolid(col, row, 0.0f) : world.IsBlocked(col, row, false);
            if (!blocks) continue;
            float left = 40.0f * static_cast<float>(col);
            best += std::min(pr, left + 40.0f) - std::max(pl, left);
        }
    }

    Crate* supporter = nullptr;
    // All crates compete, not just c, so an object across two crates belongs to one of them and is
    // not moved twice. On an equal share the crate earlier in the list wins, because a later one
    // must beat it by more than 0.001.
    for (Crate* other : world.crates)
    {
        if (!other || !other->Live() || other->Sinking() || other == p) continue;
        if (!(other->Top() - t <= feet && feet <= other->Top() + e)) continue;
        float overlap = std::min(pr, other->Right()) - std::max(pl, other->Left());
        if (overlap > best + 0.001f)
        {
            best = overlap;
            supporter = other;
        }
    }
    return supporter == c;
}

}  // namespace

float Crate::Room(float dx)
{
    // No move has no room; neither has a move that is not a number (a hostile belt speed).
    if (dx == 0.0f || std::isnan(dx)) return 0.0f;
    World& world = *gWorld;
    constexpr float e = kEpsilon;
    float dir = dx > 0.0f ? 1.0f : -1.0f;
    float a = std::fabs(dx);
    float front = dx > 0.0f ? Right() : Left();
    int rowFirst = CrateCell(Top() + e);
    int rowLast = CrateCell(Bottom() - e);
    int beltRow = rowLast + 1;

    float room = a;
    // The walk starts at the column after the one the front edge is in. With the right edge at 115
    // and dx 10, first and last are both column 3; if it blocks, the room is 120 - 115 = 5.
    int64_t aheadFirst = dx > 0.0f ? CellOf(Right() - e) + 1 : CellOf(Left() + e) - 1;
    int64_t aheadLast = dx > 0.0f ? CellOf(Right() + a - e) : CellOf(Left() - a + e);
    int step = dx > 0.0f ? 1 : -1;
    // Emptiness must be noted before clamping, which could make an empty range look like one real
    // column.
    bool none = step > 0 ? aheadFirst > aheadLast : aheadFirst < aheadLast;
    if (step > 0 ? aheadFirst >= world.gridWidth || aheadLast < 0
                 : aheadFirst < 0 || aheadLast >= world.gridWidth)
        none = true;
    int colFirst = static_cast<int>(ClampCell(aheadFirst, world.gridWidth));
    int colLast = static_cast<int>(ClampCell(aheadLast, world.gridWidth));
    // Columns are taken in the direction of travel, so the first one that blocks is the nearest
    // and the walk can stop there.
    for (int col = colFirst; !none && (step > 0 ? col <= colLast : col >= colLast); col += step)
    {
        bool blocks = false;
        for (int row = rowFirst; row <= rowLast && !blocks; row++)
            blocks = world.CrateSolid(col, row, dir) || world.GetGrid(col, row) == kBlockGoo;
        int belt = world.GetGrid(col, beltRow);
        // A crate already riding a belt may not cross onto a belt of the other code. One that is
        // off belts and being pushed is stopped only by a belt running against it at 2 or more,
        // the speed at which the push's 2 units in Update would be cancelled.
        if (!blocks && IsBelt(belt) && belt != beltCode)
        {
            if (beltCode != 0)
            {
                blocks = true;
            }
            else if (pushSpeed != 0.0f)
            {
                float v = world.BeltSpeedAt(col, beltRow, nullptr) *
                          (belt == kBlockBeltRight ? 1.0f : -1.0f);
                blocks = dir * v < 0.0f && std::fabs(v) >= 2.0f;
            }
        }
        if (blocks)
        {
            // The near side of the blocking column: its left line when moving right, its right
            // line (col + 1) when moving left.
            float line = 40.0f * static_cast<float>(col + (dx < 0.0f ? 1 : 0));
            room = std::max(0.0f, (line - front) * dir);
            break;
        }
    }

    for (Crate* other : world.crates)
    {
        if (!other || other == this || !other->Live()) continue;
        ZarnRect moved = Square();
        // The square is tested at the room left so far, so each crate found can only shorten the
        // move further.
        moved.x += dir * room;
        if (!other->Square().Intersects(moved)) continue;
        float gap = dx > 0.0f ? other->Left() - Right() : Left() - other->Right();
        // Crates already overlapping by more than the tolerance do not block, which lets them be
        // moved apart. A slightly negative gap within the tolerance gives a room of 0.
        if (gap >= -e) room = std::max(0.0f, std::min(room, gap));
    }
    return room;
}

void Crate::Footing(float a, float b, std::vector<std::pair<float, float>>& out)
{
    World& world = *gWorld;
    constexpr float e = kEpsilon;
    out.clear();
    float lo = std::min(a, b);
    float hi = std::max(a, b) + 40.0f;
    std::vector<Interval> found;

    int row = CrateCell(Bottom() + e);
    if (row != INT_MIN && std::fabs(Bottom() - 40.0f * static_cast<float>(row)) < e)
    {
        // One extra cell width on either side is taken in, so that a floor running on beyond the
        // sweep is not mistaken for one that ends there.
        int first = static_cast<int>(std::max<int64_t>(CellOf(lo - 40.0f), 0));
        int last = static_cast<int>(std::min<int64_t>(CellOf(hi + 40.0f), world.gridWidth - 1LL));
        for (int col = first; col <= last; col++)
        {
            if (world.CrateSolid(col, row, 0.0f) || world.GetGrid(col, row) == kBlockGoo)
                found.emplace_back(40.0f * static_cast<float>(col),
                                   40.0f * static_cast<float>(col + 1));
        }
    }

    for (Crate* other : world.crates)
    {
        if (!other || other == this || !other->Live()) continue;
        if (!(std::fabs(other->Top() - Bottom()) <= e)) continue;
        if (other->Right() < lo - 40.0f || other->Left() > hi + 40.0f) continue;
        found.emplace_back(other->Left(), other->Right());
    }

    // Merging looks only at the last interval written, so the intervals must come in order of
    // their left ends. Touching ones join: 80 to 120 and 120 to 160 become 80 to 160.
    std::sort(found.begin(), found.end());
    for (Interval const& span : found)
    {
        if (!out.empty() && span.first <= out.back().second)
            out.back().second = std::max(out.back().second, span.second);
        else
            out.push_back(span);
    }
}

float Crate::FreeX(float dx, float* edge)
{
    if (dx == 0.0f) return 0.0f;
    float left = Left();
    std::vector<Interval> footing;
    Footing(left, left + dx, footing);
    // With no footing at all the crate is already free, so the distance is 0 and edge is left
    // untouched.
    if (footing.empty()) return 0.0f;

    std::vector<Interval> gaps;
    // Gaps are kept as positions of the crate's left edge, so 40 is taken off where the next
    // footing begins. Footing 80 to 160 and 240 to 280 leaves gaps up to 40, from 160 to 200, and
    // from 280 on; 1e9 stands for an open end.
    float firstUpper = footing.front().first - 40.0f;
    if (!(firstUpper < -1e9f)) gaps.emplace_back(-1e9f, firstUpper);
    for (size_t k = 1; k < footing.size(); k++)
    {
        float lower = footing[k - 1].second;
        float upper = footing[k].first - 40.0f;
        // A hole narrower than the crate gives no gap. One exactly 40 wide gives a single
        // position, which still counts.
        if (lower <= upper) gaps.emplace_back(lower, upper);
    }
    float lastLower = footing.back().second;
    if (!(lastLower > 1e9f)) gaps.emplace_back(lastLower, 1e9f);

    float result = dx;
    for (Interval const& gap : gaps)
    {
        // The point of the gap nearest to the crate along dx. From a left edge of 150 with dx 20
        // and a gap of 160 to 200, it is 160, so the result is 10. A gap lying behind fails the
        // next test.
        float g = dx > 0.0f ? std::max(gap.first, left) : std::min(gap.second, left);
        if (!(gap.first <= g && g <= gap.second)) continue;
        if (!(dx * (g - left) >= 0.0f)) continue;
        if (!(std::fabs(g - left) < std::fabs(result))) continue;
        result = g - left;
        if (edge) *edge = g;
    }
    return result;
}

void Crate::SlideOff()
{
    if (falling || Sinking()) return;
    float left = Left();
    float right = Right();
    std::vector<Interval> footing;
    Footing(left - 1.0f, left + 1.0f, footing);
    float support = 0.0f;
    for (Interval const& span : footing)
        support += std::max(0.0f, std::min(span.second, right) - std::max(span.first, left));
    // With no support the crate is left to fall by itself, and with a full unit or more it stays.
    // A left edge at 119.5 on footing that ends at 120 has 0.5, and is moved right by 0.5.
    if (!(support > 0.0f && support < 1.0f)) return;

    float fl = FreeX(-1.0f, nullptr);
    float fr = FreeX(1.0f, nullptr);
    // A distance below 1 means that an edge was found within reach; the Room test makes sure the
    // whole way there is open, as a partial slide would leave the crate hanging.
    bool leftOk = std::fabs(fl) < 1.0f && Room(fl) >= std::fabs(fl) - 0.001f;
    bool rightOk = std::fabs(fr) < 1.0f && Room(fr) >= std::fabs(fr) - 0.001f;
    if (leftOk && rightOk)
        Slide(-fl >= fr ? fr : fl);
    else if (rightOk)
        Slide(fr);
    else if (leftOk)
        Slide(fl);
}

float Crate::Slide(float dx)
{
    if (dx == 0.0f) return 0.0f;
    World& world = *gWorld;
    float dir = dx > 0.0f ? 1.0f : -1.0f;
    float d = Room(dx);
    bool atEdge = false;
    float edge = 0.0f;
    if (!falling && !Sinking())
    {
        // A crate on its footing stops at the first place where nothing holds it, so it drops into
        // a hole its own width instead of sliding across. A falling or sinking crate skips this
        // limit.
        float free = FreeX(dir * d, &edge);
        if (d - 0.0001f > std::fabs(free))
        {
            d = std::fabs(free);
            atEdge = true;
        }
    }
    if (!(d > 0.0f)) return 0.0f;

    std::vector<Player*> riders;
    // Riders are collected before the move, while their feet still match the crate's old place.
    RidersOf(riders);
    float oldX = position.x;
    position.x += d * dir;
    // The stored edge is used directly, because adding the distance could miss it by a rounding
    // error and leave a sliver of support.
    if (atEdge) position.x = edge + kHalf;
    cell = World::WorldToGrid(position);
    // The crate already stands in its new place, so this clears the square it now fills. It may
    // kill a rider, hence the check in the loop below.
    Crush(Square(), true, dir);
    float moved = position.x - oldX;

    for (Player* rider : riders)
    {
        if (rider->IsKilled()) continue;
        if (rider->typeId == kTypeCrate)
            static_cast<Crate*>(rider)->Slide(moved);
        else if (rider == world.robot)
            world.robot->Move(ZarnPoint(dir, 0.0f), std::fabs(moved));
        else
            rider->Move(ZarnPoint(dir, 0.0f), std::fabs(moved), true);
    }
    return moved;
}

void Crate::RidersOf(std::vector<Player*>& out)
{
    World& world = *gWorld;
    Robot* robot = world.robot;
    if (robot && robot->respawnTicks == 0 && RidesOn(world, robot, this, 1.5f))
        out.push_back(robot);
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(world.objects[i]);
        // The robot was dealt with above under its own conditions; skipping it here keeps it from
        // being listed twice.
        if (p == this || p == robot || p->IsKilled()) continue;
        switch (p->typeId)
        {
        case kTypeWumble:
        case kTypeRedGuy:
            if (!p->dying && RidesOn(world, p, this, 1.5f)) out.push_back(p);
            break;
        case kTypeCrate:
            // Crates must rest within 0.01, while the robot and the walking kinds may hover up to
            // 1.5 above the top.
            if (!static_cast<Crate*>(p)->Sinking() && RidesOn(world, p, this, kEpsilon))
                out.push_back(p);
            break;
        default: break;
        }
    }
}
