/*
 * Flies the robot's shot and works out what it strikes. Each tick moves the shot first, then tests
 * for a wall or crate, for distance from the view, and last for monsters, which a shot killed
 * earlier in the tick no longer reaches. Both kinds of hit make a pop, and with the explozor they
 * go on to Blast for monsters and ExplodeBlocks for crates and cells. Draw and the save functions
 * only read or transfer the state that Update keeps.
 */
#include "game/robot/lazor.h"

#include "engine/zarn_savegame.h"
#include "engine/zarn_math.h"
#include "engine/zarn_matrix.h"
#include "game/effects/anim_effect.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/game_state.h"
#include "game/devices/gun_target.h"
#include "game/world/kind_fields.h"
#include "game/world/world.h"
#include "graphics/zarn_sprite.h"

// Direction of the latest direct monster hit, (-1, 0) or (1, 0) for a shot facing left or right.
// Blast leaves it unchanged.
ZarnPoint gOuchDir;

Lazor::Lazor()
{
    typeId = kTypeLazor;
    spinAngle = 360.0f * RandomFraction();
}

// One tick of flight.
void Lazor::Update()
{
    World& world = *gWorld;
    // Must be taken before the move: at x = 100 with direction 1 and factor 1, behind is 93 while
    // the shot goes on to 107, so effects appear 14 units back, clear of the hit point.
    ZarnPoint behind(position.x - 7.0f * direction * speedFactor, position.y);
    position.x += direction * 7.0f * speedFactor;
    spinAngle += 4.0f;

    IPoint at = World::WorldToGrid(position);
    bool wall = world.IsBlockedDir(at.x, at.y, direction, true) ||
                (!world.crates.empty() && world.CrateAt(position));
    if (wall)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndLaserHit, 1.0f, world.GetVolume(position));
        // The rest of the tick still runs after this, so gun targets, pop and explosion are
        // handled, but the IsKilled test below stops the shot from also striking a monster.
        Kill();
        for (int i = 0; i < world.objects.GetCount(); i++)
        {
            Player* other = static_cast<Player*>(world.objects[i]);
            if (other->typeId != kTypeGunTarget) continue;
            // Both boxes are centred on the target and 40 high; only the reach along x differs, 65
            // units against 25. A shot stopped 50 units to the side therefore counts only with the
            // explozor.
            ZarnRect box =
                explozor
                    ? ZarnRect(other->position.x - 65.0f, other->position.y - 20.0f, 130.0f, 40.0f)
                    : ZarnRect(other->position.x - 25.0f, other->position.y - 20.0f, 50.0f, 40.0f);
            if (box.ContainsPoint(position)) static_cast<GunTarget*>(other)->Hit();
        }
        Anim_ExplodePop* pop = Pop(behind);
        if (explozor)
        {
            Blast(behind, pop);
            ExplodeBlocks();
        }
    }

    // The view grown by 400 units on every side; the size grows by 800 because the corner also
    // moves back by 400.
    ZarnRect near(world.viewRect.x - 400.0f, world.viewRect.y - 400.0f, world.viewRect.w + 800.0f,
                  world.viewRect.h + 800.0f);
    if (!near.ContainsPoint(position)) Kill();

    // The test uses the value before the decrement. From 0 it runs at once and sets 2; the next
    // tick sees 2 and returns, the one after sees 1 and tests again, so monsters are tested every
    // second tick.
    int c = hitCountdown;
    hitCountdown -= 1;
    if (c > 1 || IsKilled()) return;
    hitCountdown = 2;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* other = static_cast<Player*>(world.objects[i]);
        // Only the shot's centre point is tested, and the first match in list order ends the
        // search, so one shot makes at most one direct hit.
        if (!other->monster || other->dying || !other->CollisionBox().ContainsPoint(position))
            continue;
        GameEffects().PlaySound(&Bundle_Sounds::mSndAlienHit, 1.0f, 1.0f);
        GameEffects().PlaySound(&Bundle_Sounds::mSndLaserHit, 1.0f, 1.0f);
        Anim_ExplodePop* pop = Pop(behind);
        Kill();
        // Set before Ouch so that the call can already read this shot's direction.
        gOuchDir = ZarnPoint(direction, 0);
        other->Ouch(lazorPower);
        if (explozor)
        {
            Blast(behind, pop);
            ExplodeBlocks();
        }
        return;
    }
}

Anim_ExplodePop* Lazor::Pop(ZarnPoint behind)
{
    // Null is a normal result here, so callers must check it before touching the pop.
    if (!MakingEffects()) return nullptr;
    auto* pop = new Anim_ExplodePop(behind);
    AddEffect(gWorld->frontEffects, pop);
    return pop;
}

void Lazor::Blast(ZarnPoint behind, Anim_ExplodePop* pop)
{
    World& world = *gWorld;
    GameEffects().PlaySound(&Bundle_Sounds::mSndBoom, 1.0f, world.GetVolume(position));
    if (MakingEffects())
    {
        auto* strip = new Anim_SpriteStrip(PlaySprites(&Bundle_Play::mExplosionStrip));
        strip->position = behind;
        strip->frameSpeed = 0.55f;
        strip->velocity = ZarnPoint(0, -1);
        strip->scale = 1.5f;
        strip->additive = true;
        AddEffect(world.frontEffects, strip);
    }
    if (pop) pop->size *= 2.0f;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* other = static_cast<Player*>(world.objects[i]);
        if (!other->monster) continue;
        // Distance runs to the monster's position, not its box, and exactly 45 is a miss. A
        // monster just struck directly is not left out and can be struck again here.
        if (!(gMath.Distance(position.x, position.y, other->position.x, other->position.y) < 45.0f))
            continue;
        GameEffects().PlaySound(&Bundle_Sounds::mSndAlienHit, 1.0f, 1.0f);
        Kill();
        other->Ouch(0);
    }
}

void Lazor::ExplodeBlocks()
{
    World& world = *gWorld;
    if (!world.crates.empty())
        world.BreakCrateIn(ZarnRect(position.x - 25.0f, position.y - 25.0f, 50.0f, 50.0f));
    IPoint c = World::WorldToGrid(position);
    int code = world.GetGrid(c.x, c.y);
    // The shot's own cell may melt or explode; the eight neighbours below are tested for explosive
    // blocks only.
    if (code == kBlockMeltable)
        world.Melt(c.x, c.y);
    else if (code == kBlockExplosive)
        world.Explode(c.x, c.y, 0);
    for (int dy = -1; dy <= 1; dy++)
    {
        for (int dx = -1; dx <= 1; dx++)
        {
            if (dx == 0 && dy == 0) continue;
            int col = c.x + dx;
            int row = c.y + dy;
            if (world.GetGrid(col, row) != kBlockExplosive) continue;
            ZarnPoint corner = world.GridToWorld(col, row) - world.gridOrigin;
            ZarnRect square(corner.x, corner.y, 40.0f, 40.0f);
            ZarnPoint nearest = square.ClampPoint(position);
            float ex = nearest.x - position.x;
            float ey = nearest.y - position.y;
            // Compares squared lengths, 625 being 25 x 25. From the middle of a 40-unit cell a
            // side neighbour is 20 away (400) and explodes, while a diagonal one is 20 off on both
            // axes (800) and stays.
            if (ex * ex + ey * ey <= 625.0f) world.Explode(col, row, 0);
        }
    }
}

void Lazor::Draw()
{
    Sprite* shot = PlaySprite(&Bundle_Play::mLazor);
    Sprite* glowSprite = PlaySprite(&Bundle_Play::mLazorGlow);
    if (shot)
    {
        Matrix m;
        // The minus sign means the picture is mirrored for a shot going right and drawn as it is
        // for one going left.
        m.Scale(-direction, 1.0f, 1.0f);
        if (explozor) m.Scale(1.5f, 1.5f, 1.0f);
        m.SetTranslate(position.x, position.y, 0.0f);
        shot->Draw(m);
    }
    if (glowSprite) glowSprite->DrawRotated(position.x, position.y, spinAngle);
}

// --- The older save form ---

namespace
{

// Sync and Fields both use this table, so a change here reaches both save forms.
constexpr KindField kLazorFields[] = {
    Field<&Lazor::spinAngle>("spinAngle", 0, 1).Look(),
    Field<&Lazor::direction>("direction", 1, 2),
    Field<&Lazor::speedFactor>("speedFactor", 2, 3),
    Field<&Lazor::hitCountdown>("hitCountdown", 3, 4),
    Field<&Lazor::lazorPower>("lazorPower", 5, 6),
    Field<&Lazor::explozor>("explozor", 4, 5),
    Field<&Lazor::dying>("dying", 6, 7).Physics2(),
};

}  // namespace

void Lazor::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kLazorFields);
}

std::span<KindField const> Lazor::Fields() const
{
    return kLazorFields;
}
