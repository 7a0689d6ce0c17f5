/*
 * Runs the goal item tick by tick: Update settles it once, probes the ground through CheckMyFeet,
 * carries out a fall, then advances the tail and blink and tests the distance to the robot.
 * CheckMyFeet starts a fall, and Update ends it on landing. Goo and spikes end the item through
 * DieWumble, while dropping out of the level is handled in Update itself; both raise goalLost and
 * clear the world's goal pointer. Draw only reads the state that Update leaves behind.
 */
#include "game/game_links.h"
#include "game/items/wumble.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/block_codes.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"

// At 0.1 a tick each entry lasts about ten ticks, so the tail wags for entries 0-3 and rests for 4
// and 5. Update wraps above 6, so entry 6 is met only at exactly 6.0.
int const mTailFrame[8] = {0, 1, 2, 1, 0, 0, 0, 0};

namespace
{

bool IsSpikes(int code)
{
    return code == kBlockFloorSpikes || code == kBlockCeilingSpikes;
}

// The goal item sinking into the goo cell, on the ground effect list.
void AddGooSink(World& world, ZarnPoint point, IPoint cell)
{
    if (MakingEffects()) AddEffect(world.backEffects, new Anim_GooSinkWumble(point, cell));
}

// Two rings of 12 sparks flying out from the point, the red ring first; each fades in 15 ticks.
void AddSpikeSparks(World& world, ZarnPoint at)
{
    if (!MakingEffects()) return;
    Sprite* spark = gBundle_Play ? &gBundle_Play->mSpeck : nullptr;
    for (int ring = 0; ring < 2; ring++)
    {
        for (int k = 0; k < 12; k++)
        {
            // Both fractions are drawn into named variables so that angle and speed take their
            // random numbers in a fixed order.
            float f1 = gRandom.Fraction();
            float f2 = gRandom.Fraction();
            // Sparks sit 30 degrees apart with a jitter of up to 4 either way: spark 2 with f1 =
            // 0.5 flies at exactly 60.
            float angle = 30.0f * static_cast<float>(k) + 8.0f * f1 - 4.0f;
            ZarnPoint direction = gMath.AngleToVector(angle);
            float speed = (ring == 0 ? 6.0f : 7.0f) + 4.0f * f2;
            auto* particle = new Anim_Particle(spark);
            particle->velocity = direction * speed;
            // Starts three steps out along its path, so a spark of speed 6 appears 18 units from
            // the centre.
            particle->position = at + particle->velocity * 3.0f;
            particle->alpha = 1.5f;
            particle->alphaStep = -0.1f;
            float damping = ring == 0 ? 0.75f : 0.77f;
            particle->damping = ZarnPoint(damping, damping);
            if (ring == 0) particle->color = Color(1.0f, 0.0f, 0.0f, 1.0f);
            AddEffect(world.frontEffects, particle);
        }
    }
}

}  // namespace

Wumble::Wumble()
{
    typeId = kTypeWumble;
    hitPoints = 1;
    monster = false;
    collisionRect = ZarnRect(-10, -12, 20, 36);
}

int Wumble::TailStripFrame(int n)
{
    if (n < 0 || n > 7) return 0;
    return mTailFrame[n];
}

void Wumble::SetTailFrame(float value)
{
    // A value from a save picks a table entry: anything outside 0-6 (NaN included) starts over.
    tailFrame = value >= 0.0f && value <= 6.0f ? value : 0.0f;
}

void Wumble::Update()
{
    if (placeholder) return;
    World& world = *gWorld;
    // Runs before the first foot probe, which would otherwise test the unsettled position. The
    // flag is saved, so a loaded item is not settled twice.
    if (needsPlacing)
    {
        FixPosition(true);
        needsPlacing = false;
    }
    CheckMyFeet();
    if (falling)
    {
        // Water also brakes: an item entering at speed 10 is cut to 1.5 at once by the cap. In air
        // it takes 80 ticks to reach 20.
        IPoint here = World::WorldToGrid(position);
        if (world.GetGrid(here.x, here.y) == kBlockWater)
            fallSpeed = std::min(fallSpeed + 0.05f, 1.5f);
        else
            fallSpeed = std::min(fallSpeed + 0.25f, 20.0f);
        ZarnPoint moved = Move(ZarnPoint(0, fallSpeed), 1.0f, true);
        // A step cut to less than nine tenths means something stopped it: at fall speed 4, moving
        // 3.5 lands. The height is then taken from the cell, so it does not depend on where the
        // last step ended.
        if (moved.y < 0.9f * fallSpeed)
        {
            falling = false;
            fallSpeed = 0.0f;
            IPoint landed = World::WorldToGrid(position);
            position.y = world.GridToWorld(landed.x, landed.y).y - 5.0f;
        }
        IPoint now = World::WorldToGrid(position);
        // Both tests must hold: with a grid height of 20, row 21 is the first that counts, and the
        // point must also have left the active area.
        if (now.y > world.gridHeight && !world.activeRect.ContainsPoint(position))
        {
            world.goalLost = true;
            if (world.goal == this) world.goal = nullptr;
            Kill();
        }
    }
    tailFrame += 0.1f;
    if (tailFrame > 6.0f) tailFrame -= 6.0f;
    // The max holds the timer at 0 instead of letting it go negative. A new blink can start only
    // once the last has run out.
    blinkTimer = std::max(blinkTimer, 1) - 1;
    if (blinkTimer == 0 && gRandom.Get(50) == 1) blinkTimer = 10;
    if (Robot* robot = world.robot)
    {
        float dx = robot->position.x - position.x;
        float dy = robot->position.y - position.y;
        // Compares squares to avoid a root: 1225 is 35 * 35. Offsets of 30 and 18 give 1224 and
        // win; exactly 35 away does not.
        if (dx * dx + dy * dy < 1225.0f) world.Win();
    }
}

void Wumble::CheckMyFeet()
{
    World& world = *gWorld;
    // In the air only the item's own cell matters, and only for spikes; goo and belts wait until
    // it has landed.
    if (falling)
    {
        IPoint here = World::WorldToGrid(position);
        if (IsSpikes(world.GetGrid(here.x, here.y))) DieWumble(kDieSpikes, IPoint(0, 0));
        return;
    }
    ZarnPoint const probes[3] = {ZarnPoint(position.x, position.y + 25.0f),
                                 ZarnPoint(position.x - 15.0f, position.y + 25.0f),
                                 ZarnPoint(position.x + 15.0f, position.y + 25.0f)};
    int open = 0;
    int beltCount = 0;
    World::BeltFeel feel;
    bool sink = false;
    IPoint sinkCell;
    for (int i = 0; i < 3; i++)
    {
        IPoint cell = World::WorldToGrid(probes[i]);
        uint32_t* word = world.GetGridPtr(cell.x, cell.y);
        // A probe without a cell does not count as open, so it keeps the item from starting to
        // fall.
        if (!word) continue;
        int code = static_cast<int>(*word & Cell::kBlockCode);
        if ((code == kBlockEmpty || code == kBlockWater) &&
            (world.crates.empty() || !world.CrateAt(probes[i])))
            open += 1;
        // Only the middle probe meets hazards, so an item with just an edge over goo or spikes
        // survives.
        if (i == 0)
        {
            if (code == kBlockGoo)
            {
                sink = true;
                sinkCell = cell;
            }
            else if (IsSpikes(code))
            {
                DieWumble(kDieSpikes, IPoint(0, 0));
            }
        }
        // Each belt under a probe casts a vote: two right and one left carry the item right, one
        // of each cancels out.
        if (*word & Cell::kSurfaceBit)
        {
            if (code == kBlockBeltLeft)
            {
                beltCount -= 1;
                feel.Add(cell, -1);
            }
            else if (code == kBlockBeltRight)
            {
                beltCount += 1;
                feel.Add(cell, 1);
            }
        }
    }
    if (beltCount != 0)
    {
        float speed = feel.Speed(static_cast<float>(beltCount));
        Move(ZarnPoint(beltCount > 0 ? 1.0f : -1.0f, 0), speed, true);
    }
    // A single supported probe is enough to keep it standing, so it can overhang a ledge.
    if (open == 3)
    {
        falling = true;
        fallSpeed = 0.0f;
    }
    // Left until after the belt move, so the sinking effect starts from the item's final position.
    if (sink) DieWumble(kDieGoo, sinkCell);
}

void Wumble::DieWumble(int how, IPoint cell)
{
    World& world = *gWorld;
    world.goalLost = true;
    // Clears the pointer only when it refers to this item, leaving another goal in place. Position
    // is read after Kill(), so Kill() must not free the object.
    if (world.goal == this) world.goal = nullptr;
    Kill();
    if (how == kDieGoo)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndGooped, 1.0f, 1.0f);
        AddGooSink(world, ZarnPoint(position.x, position.y + 2.0f), cell);
    }
    else if (how == kDieSpikes)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndLaserOuch, 1.0f, 1.0f);
        AddSpikeSparks(world, position);
    }
}

void Wumble::Draw()
{
    if (placeholder || !gBundle_Play) return;
    Bundle_Play& play = *gBundle_Play;
    play.mWumbleBack.Center(position.x, position.y);
    // Sync fills tailFrame without a range check, so it is checked here before the cast; NaN fails
    // both comparisons and gives 0.
    int whole = tailFrame >= 0.0f && tailFrame < 8.0f ? static_cast<int>(tailFrame) : 0;
    int frame = TailStripFrame(whole);
    if (frame < play.mWumble.Size()) play.mWumble[frame].Center(position.x, position.y);
    if (blinkTimer != 0) play.mWumbleBlink.Center(position.x, position.y);
}

// --- The older save form ---

void Wumble::Sync(SaveGame& save)
{
    Player::Sync(save);
    // The order of these calls is the layout of the chunk; moving one would misread existing
    // saves.
    save.StartChunk();
    save.Sync(&tailFrame);
    save.Sync(&blinkTimer);
    save.Sync(&needsPlacing);
    save.Sync(&falling);
    save.Sync(&fallSpeed);
    save.Sync(&placeholder);
    save.EndChunk();
}
