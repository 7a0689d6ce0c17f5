/*
 * Throws an egg that bounces twice and hatches into a RedGuy on its third landing. The constructor
 * aims it, usually towards the robot, and Update moves it and counts landings in bounces until
 * Hatch hands its level, remaining hit points and family to the child. Falling into goo ends it
 * without a child. Update does not run the base class step, so movement and collisions are handled
 * here.
 */
#include "game/bosses/red_baby.h"

#include <algorithm>

#include "engine/zarn_math.h"
#include "engine/zarn_savegame.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/block_codes.h"
#include "game/bosses/boss_common.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/monsters/monster_common.h"
#include "game/bosses/red_boss.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

namespace
{

// A large ring at a point in the world's back effect list.
void AddRing(World& world, ZarnPoint at, float spinSpeed)
{
    if (!MakingEffects()) return;
    Anim_Sprite* ring = new Anim_Sprite(PlaySprite(&Bundle_Play::mExplosionRing));
    ring->position = at;
    ring->alphaStep = -0.1f;
    ring->scale = 1.5f;
    ring->spin = BossRand(0.0f, 360.0f);
    ring->spinSpeed = spinSpeed;
    AddEffect(world.backEffects, ring);
}

}  // namespace

RedBaby::RedBaby(ZarnPoint p)
{
    typeId = kTypeRedBaby;
    hitPoints = 3;
    energyLevel = 0;
    collisionRect = ZarnRect(-10, -10, 20, 20);
    monster = true;
    World* world = gWorld;
    // Points at the robot; without one, or with the robot straight above or below, it points
    // right.
    float s = world && world->robot && p.x > world->robot->position.x ? -1.0f : 1.0f;
    // One value of the draw sends the baby away from the robot instead. This draw and the speed
    // draw below come from the simulation's generator, so their order has to stay.
    int k = gPhysicsRand.Get(6);
    float speed = 5.0f + 3.0f * gPhysicsRand.Fraction();
    float vx = (k == 2 ? -s : s) * speed;
    fallAcceleration = 0.0f;
    flash = 1.0f;
    spinAngle = BossRand(-45.0f, 45.0f);
    // Starts 60 units up and five speed units to the side. With a fraction of 0.5 the speed is
    // 6.5, so it begins 32.5 units out and flies at about 3.66 a tick.
    position = ZarnPoint(p.x + 5.0f * vx, p.y - 60.0f);
    velocity = ZarnPoint(0.5625f * vx, -4.5f);
    if (!world || !MakingEffects()) return;
    Anim_Sprite* pop = new Anim_Sprite(PlaySprite(&Bundle_Play::mExplodePopRing));
    pop->position = position;
    pop->alphaStep = -0.1f;
    pop->scale = 1.5f;
    pop->spin = BossRand(0.0f, 360.0f);
    AddEffect(world->backEffects, pop);
}

bool RedBaby::Landed(ZarnPoint p)
{
    World& world = *gWorld;
    IPoint c = World::WorldToGrid(p);
    return world.IsBlockedDir(c.x, c.y, velocity.x, true) ||
           (!world.crates.empty() && world.CrateAt(p));
}

void RedBaby::Update()
{
    World& world = *gWorld;
    if (!bodySprites) bodySprites = FixRedBossGraphic(energyLevel);
    flash = std::max(0.0f, flash - 0.1f);
    position.x += velocity.x;
    position.y += velocity.y;
    // The acceleration itself grows, by 0.05 a tick and by 0.075 after the first bounce. The first
    // tick adds nothing, and the initial rise of 4.5 is used up on the 14th tick.
    velocity.y += fallAcceleration;
    spinAngle += Sign(velocity.x);
    fallAcceleration += 0.05f;
    if (bounces != 0)
    {
        fallAcceleration += 0.025f;
        spinAngle += 10.0f * Sign(velocity.x);
    }
    ZarnPoint probe(position.x, position.y + 15.0f);
    IPoint c = World::WorldToGrid(probe);
    // Goo is tested before landing, so a baby over goo can neither bounce nor hatch.
    if (world.GetGrid(c.x, c.y) == kBlockGoo)
    {
        if (MakingEffects())
        {
            Anim_Sprite* sink = new Anim_Sprite(BossFrame(bodySprites, 7));
            sink->position = position;
            sink->spin = spinAngle;
            sink->velocity = ZarnPoint(0, 1);
            sink->life = 40;
            AddEffect(world.midEffects, sink);
        }
        Kill();
        return;
    }
    if (Landed(probe))
    {
        // The first two landings lift the egg out of the ground, since it would otherwise count as
        // landed again at once, and throw it up more weakly each time. A sideways speed of 4
        // becomes 3 and then 1.6875.
        if (bounces > 1)
        {
            Hatch();
        }
        else
        {
            while (Landed(ZarnPoint(position.x, position.y + 15.0f))) position.y -= 2.0f;
            velocity.x *= 0.75f;
            velocity.y = -4.0f;
            if (bounces == 1)
            {
                velocity.y = -2.0f;
                velocity.x *= 0.75f;
            }
            fallAcceleration = 0.0f;
            bounces += 1;
        }
    }
    HitRobotWith(world, *this);
    ZarnRect box = CollisionBox();
    // Looks 10 units ahead in the direction of travel and turns the egg round at a wall, keeping
    // its speed.
    box.x += 10.0f * Sign(velocity.x);
    if (world.CollideDir(box, velocity.x)) velocity.x = -velocity.x;
}

void RedBaby::Hatch()
{
    World& world = *gWorld;
    RedGuy* child = new RedGuy;
    child->position = position;
    child->energyLevel = energyLevel;
    child->flash = 1.0f;
    // Needs the position set above; the rings below then use the child's position as this call
    // leaves it.
    child->FixPosition(true);
    // The child faces against the egg's flight, or gets 0 when the egg has no sideways speed.
    child->direction = velocity.x > 0.0f ? -1.0f : (velocity.x < 0.0f ? 1.0f : 0.0f);
    // Ouch can bring the egg to 0 or below without ending it here: a hit of strength 2 takes all 3
    // points. The child then still starts with 1.
    child->hitPoints = std::max(hitPoints, 1);
    child->hatched = true;
    child->familyId = familyId;
    // The counter goes up together with the child joining the world, so the two steps belong
    // together.
    world.monsters.redChildren += 1;
    world.objects.Add(child);
    GameEffects().PlaySound(&Bundle_Sounds::mSndRedPopEmerge, BossRand(0.9f, 1.1f),
                            world.GetVolume(position));
    for (int i = 0; i < 2; i++)
        AddRing(world, child->position, gRandom.Get(10) < 5 ? 10.0f : -10.0f);
    Kill();
}

void RedBaby::Ouch(int n)
{
    flash = 1.0f;
    hitPoints = hitPoints - n - 1;
}

void RedBaby::Energize()
{
    EnergizeMonster(*this);
}

void RedBaby::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!bodySprites) bodySprites = FixRedBossGraphic(energyLevel);
    Sprite* egg = BossFrame(bodySprites, 7);
    if (!g || !egg) return;
    egg->DrawRotated(position.x, position.y, spinAngle);
    // The white pass repeats the egg at the same angle with flash as its alpha; afterwards colour
    // and mode are set back for whatever is drawn next.
    if (flash == 0.0f) return;
    g->RenderWhite(true);
    g->SetColor(1, 1, 1, flash);
    egg->DrawRotated(position.x, position.y, spinAngle);
    g->SetColor(1, 1, 1, 1);
    g->RenderWhite(false);
}

// --- The older save form ---

namespace
{

// Flash and spinAngle carry the Look() mark, as they only reach drawing and effects. Bounces has
// to survive a save, or a restored egg would start its landings over.
constexpr KindField kRedBabyFields[] = {
    Field<&RedBaby::fallAcceleration>("fallAcceleration", 2, 1),
    Field<&RedBaby::velocity>("velocity", 1, 2),
    Field<&RedBaby::flash>("flash", 0, 3).Look(),
    Field<&RedBaby::spinAngle>("spinAngle", 0, 4).Look(),
    Field<&RedBaby::bounces>("bounces", 3, 5),
    Field<&RedBaby::familyId>("familyId", 4, 6).Physics2(),
};

}  // namespace

void RedBaby::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kRedBabyFields);
}

std::span<KindField const> RedBaby::Fields() const
{
    return kRedBabyFields;
}
