/*
 * Runs a burning blob through heating, sinking, dropping and cooling until it vanishes or stays as
 * a crust. Update first only raises the heat; at full heat MeltDown clears the origin cell, looks
 * at the block below and picks the next mode. Work carries that mode out and calls MeltDown again
 * when the next cell is due. Heat ties the parts together: it governs harm, sound and glow, and
 * when it reaches 0 the burning ends.
 */
#include "game/world/acid_burner.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "app/zarn_object.h"
#include "engine/zarn_appclock.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/monsters/monster_common.h"
#include "game/monsters/monster_draw.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

namespace
{

// Blocks that stay when the burner works on them.
bool KeptOnMelting(int code)
{
    switch (code)
    {
    case 2:
    case 20:
    case 38:
    case 39:
    case 40:
    case 43: return true;
    default: return false;
    }
}

// Blocks the burner stops above.
bool StopsBurner(int code)
{
    // Block 40 is kept but does not stop the burner, which sinks through it and still uses up one
    // melt.
    switch (code)
    {
    case 2:
    case 20:
    case 38:
    case 39:
    case 43: return true;
    default: return false;
    }
}

}  // namespace

AcidBurner::AcidBurner()
{
    typeId = kTypeAcidBurner;
    hitPoints = 3000;
    collisionRect = ZarnRect(-20, -20, 40, 40);
}

void AcidBurner::HitRobot()
{
    HitRobotWith(*gWorld, *this);
}

void AcidBurner::Update()
{
    World& world = *gWorld;
    if (originCell.x == INT_MIN && originCell.y == INT_MIN) originCell = cell;
    if (done)
    {
        int clock = world.physicsVersion >= 2 ? world.tick : world.tickInput.appUpdates;
        // The crust goes once the block it lies on is empty, looked at on every tenth count.
        if (clock % 10 == 0 && world.GetGrid(currentCell.x, currentCell.y) == kBlockEmpty) Kill();
        return;
    }
    if (phase > 0)
    {
        // Harm starts past half heat. At 0.02 a call, heating takes about 50 calls, the first half
        // of them harmless.
        if (heat > 0.5f) HitRobot();
        heat = heat + 0.02f;
        if (heat > 1.0f)
        {
            currentCell = originCell;
            heat = 1.0f;
            phase = 0;
            MeltDown();
        }
    }
    else if (phase < 0)
    {
        if (heat > 0.5f) HitRobot();
        heat = std::max(0.0f, heat - 0.04f);
    }
    else
    {
        Work();
    }
    if (heat <= 0.0f)
    {
        // A burner stopped with melts left vanishes; one that has used them up becomes a crust.
        if (meltsLeft > 0)
            Kill();
        else
            BecomeCrust();
    }
    if (position.y > static_cast<float>(world.gridHeight * World::kCellSize + 320)) mode = 1;
    if (world.tickInput.appUpdates % 10 == 0)
    {
        float v = mode == 0 && currentCell.y > originCell.y ? 0.6f : 0.2f;
        float pitch = 1.5f - (RandomFraction() * 0.5f - 0.25f);
        GameEffects().PlaySound(&Bundle_Sounds::mSndCrumble, pitch,
                                v * heat * world.GetVolume(position));
    }
}

void AcidBurner::Work()
{
    switch (mode)
    {
    case 0:
    {
        position.y = position.y + verticalSpeed;
        int was = stepCounter;
        stepCounter -= 1;
        // Tests the count from before the decrement, so 40 steps at speed 1 cover 40 units, one
        // cell, before the next melt.
        if (was <= 1) MeltDown();
        HitRobot();
        break;
    }
    case 1:
        position.y = position.y + verticalSpeed;
        // Speed 0 means resting on a block and stays 0; a falling blob speeds up. Full heat is
        // gone in 17 calls.
        if (verticalSpeed > 0.0f) verticalSpeed += 0.5f;
        heat = std::max(0.0f, heat - 0.06f);
        if (heat > 0.5f) HitRobot();
        break;
    case 2:
    {
        position.y = position.y + verticalSpeed;
        verticalSpeed = std::min(verticalSpeed + 0.5f, 10.0f);
        IPoint below = World::WorldToGrid(position.x, position.y + 20.0f);
        if (below.y > currentCell.y)
        {
            // Snapping to the cell above the one just touched removes the overshoot. At no more
            // than 10 units a step, the drop cannot skip a 40-unit cell.
            position = gWorld->GridToWorld(below.x, below.y - 1);
            currentCell = World::WorldToGrid(position);
            MeltDown();
        }
        HitRobot();
        break;
    }
    case 3:
    {
        position.y = position.y + verticalSpeed;
        int was = explodeCountdown;
        explodeCountdown -= 1;
        if (was <= 1) Kill();
        break;
    }
    default: break;
    }
}

void AcidBurner::BecomeCrust()
{
    World& world = *gWorld;
    done = true;
    // Moves on to the block underneath, the one Update watches from now on.
    currentCell.y += 1;
    position.y = position.y + 40.0f;
    // From now on it is updated and drawn before the other objects. Inserting at the front
    // during the list's walk makes the walk meet the object after it a second time this tick;
    // recorded runs rely on that.
    world.objects.Remove(this);
    world.objects.Insert(this, 0);
}

// Expects currentCell to be the cell to melt and leaves it on the cell below, stepping back only
// when the burner comes to rest. Explosive blocks are tested before the melting case, which would
// otherwise take them.
void AcidBurner::MeltDown()
{
    World& world = *gWorld;
    if (world.IsInsideGrid(currentCell.x, currentCell.y))
    {
        int c = world.GetGrid(currentCell.x, currentCell.y);
        if (c != 0 && !KeptOnMelting(c))
        {
            world.SetGridEX(currentCell.x, currentCell.y, 0);
            // Keeps bits 0 to 22, so the painted bit 23 is cleared along with the block.
            if (uint32_t* word = world.GetGridPtr(currentCell.x, currentCell.y)) *word &= 0x7fffffu;
        }
        // The origin cell costs nothing and neither does an empty one, so 3 melts reach three
        // blocks below the origin.
        if (c != 0 && currentCell.y > originCell.y) meltsLeft -= 1;
    }
    currentCell.y += 1;
    int c2 = world.GetGrid(currentCell.x, currentCell.y);
    if (world.IsInsideGrid(currentCell.x, currentCell.y) && (c2 == 29 || c2 == 30))
    {
        world.Explode(currentCell.x, currentCell.y, 10);
        mode = 3;
        explodeCountdown = 10;
    }
    else if (StopsBurner(c2))
    {
        currentCell.y -= 1;
        mode = 1;
        verticalSpeed = 0.0f;
    }
    else if (c2 == 0)
    {
        // Over empty space, a burner that has already begun sinking fades as it falls; one that
        // has only melted its origin drops at full heat to the next block.
        if (hasMelted)
        {
            verticalSpeed = 1.0f;
            stepCounter = 40;
            mode = 1;
        }
        else
        {
            mode = 2;
        }
    }
    else if (meltsLeft > 0)
    {
        verticalSpeed = 1.0f;
        stepCounter = 40;
        mode = 0;
        hasMelted = true;
    }
    else
    {
        currentCell.y -= 1;
        mode = 1;
        verticalSpeed = 0.0f;
    }
}

void AcidBurner::Draw()
{
    Graphics* g = gGraphicsPtr;
    Sprite* crust = PlaySprite(&Bundle_Play::mAcidBurner);
    Sprite* glow = PlaySprite(&Bundle_Play::mAcidBurnerGlow);
    if (!g || !crust || !glow) return;
    if (done)
    {
        crust->Center(position.x, position.y);
        return;
    }
    float s = 1.0f;
    if ((mode == 0 || mode == 3) && currentCell.y > originCell.y)
        s = 1.1f +
            0.1f * cr_sinf(static_cast<float>(AppUpdateCount()) * 25.0f * gMath.mPI / 180.0f);
    g->SetColor(1, 1, 1, heat);
    glow->DrawScaled(position.x, position.y, s);
    g->RenderAdditive();
    // Cubing makes the additive pass die away sooner: heat 0.5 gives 0.125.
    g->SetColor(1, 1, 1, heat * heat * heat);
    glow->DrawScaled(position.x, position.y, s);
    g->RenderNormal();
    // The crust fades in 40 units lower, just where BecomeCrust moves the position, so the picture
    // does not jump when done is set.
    if (meltsLeft == 0 && verticalSpeed == 0.0f)
    {
        g->SetColor(1, 1, 1, 1.0f - heat);
        crust->Center(position.x, position.y + 40.0f);
    }
    g->SetColor(1, 1, 1, 1);
}

// --- The older save form ---

namespace
{

constexpr KindField kAcidBurnerFields[] = {
    Field<&AcidBurner::heat>("heat", 8, 1),
    Field<&AcidBurner::hasMelted>("hasMelted", 2, 2),
    Field<&AcidBurner::phase>("phase", 9, 3),
    Field<&AcidBurner::originCell>("originCell", 1, 4),
    // The current cell is the object message's cell; a finished burner is a kind of its own.
    Field<&AcidBurner::currentCell>("currentCell", 0, 5),
    Field<&AcidBurner::stepCounter>("stepCounter", 3, 6),
    Field<&AcidBurner::mode>("mode", 4, 7),
    Field<&AcidBurner::verticalSpeed>("verticalSpeed", 5, 8),
    Field<&AcidBurner::meltsLeft>("meltsLeft", 6, 9),
    Field<&AcidBurner::done>("done", 0, 10),
    Field<&AcidBurner::explodeCountdown>("explodeCountdown", 7, 11),
};

}  // namespace

void AcidBurner::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kAcidBurnerFields);
}

std::span<KindField const> AcidBurner::Fields() const
{
    return kAcidBurnerFields;
}
