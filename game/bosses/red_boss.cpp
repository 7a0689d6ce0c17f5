/*
 * Moves, fights and draws the red boss. After the base steps each Update takes one branch: count
 * down to death, wait for the eggs, fall or walk. The other methods mostly leave state for a later
 * branch: Ouch sets the egg timer or dying, WalkStep sets falling and FallStep clears it. Under
 * physics 2 the family id ties laying and dying together: Mother copies it to the eggs and
 * KillFamily looks for it.
 */
#include "game/bosses/red_boss.h"

#include <algorithm>
#include <cmath>

#include "engine/zarn_appclock.h"
#include "engine/zarn_savegame.h"
#include "app/zarn_app.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/block_codes.h"
#include "game/bosses/boss_common.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/bosses/red_baby.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

namespace
{

}  // namespace

// The default also takes levels out of range, such as 127 from a file. A null result is not final:
// Update and DrawGuy ask again while bodySprites is null.
Array<Sprite>* FixRedBossGraphic(int energyLevel)
{
    switch (energyLevel)
    {
    case 1: return PlaySprites(&Bundle_Play::mRedBoss1);
    case 2: return PlaySprites(&Bundle_Play::mRedBoss2);
    case 3: return PlaySprites(&Bundle_Play::mRedBoss3);
    default: return PlaySprites(&Bundle_Play::mRedBoss);
    }
}

// These values replace the ones RedGuy's constructor set. The box reaches 23 units below the
// position, the same 23 as WalkStep's ledge probe, so change the two together.
RedBoss::RedBoss()
{
    typeId = kTypeRedBoss;
    hitPoints = 40;
    direction = 0.0f;
    collisionRect = ZarnRect(-48, -65, 96, 88);
}

RedBoss::~RedBoss()
{
    if (home) home->monsters.redChildren = 0;
}

void RedBoss::FixBossGraphic()
{
    bodySprites = FixRedBossGraphic(energyLevel);
}

void RedBoss::Update()
{
    World& world = *gWorld;
    // 0 marks a direction not chosen yet. The key is read from the position before the base steps,
    // in which a belt can move the boss.
    if (direction == 0.0f) direction = BossStartDirection(BossStartKey(position.x, position.y));
    // 0 means no family yet, so a boss that already has an id keeps it. The counter is raised
    // before it is copied: starting from 0, it gives 1 first.
    if (world.physicsVersion >= 2 && familyId == 0)
    {
        world.redBossSerial += 1;
        familyId = world.redBossSerial;
    }
    if (!bodySprites) bodySprites = FixRedBossGraphic(energyLevel);
    // The base steps: goo flags, the cell step (eating, parking), the feet.
    Player::Update();
    flash = std::max(0.0f, flash - 0.1f);
    stepPhase = stepPhase < 5 ? stepPhase + 1 : 0;
    if (dying)
    {
        // The test uses the value before the decrement: a countdown of 3 waits two updates and
        // dies on the third, and 0 dies on the first. Until then the returns keep a dying boss
        // from walking, laying or crushing.
        int was = deathCountdown;
        deathCountdown -= 1;
        if (was > 1) return;
        Die();
        return;
    }
    if (eggTimer != 0)
    {
        // The clamp turns a timer below 1 into 0, so the count cannot run past the tick that lays
        // the eggs. Hits still land while the boss waits here.
        eggTimer = std::max(eggTimer, 1) - 1;
        if (eggTimer == 0) LayEggs();
    }
    else if (falling)
    {
        FallStep();
    }
    else
    {
        WalkStep();
    }
    // FallStep may have just set dying on spikes; such a boss no longer crushes the robot.
    if (dying) return;
    if (Robot* robot = world.robot)
    {
        ZarnRect r = robot->collisionRect;
        // The robot's box loses 5 units at the top and 5 at the bottom, so a slight overlap from
        // above or below does not kill.
        ZarnRect theirs(robot->position.x + r.x, robot->position.y + r.y + 5.0f, r.w, r.h - 10.0f);
        if (CollisionBox().Intersects(theirs)) robot->Die(false, false);
    }
}

void RedBoss::FallStep()
{
    World& world = *gWorld;
    IPoint here = World::WorldToGrid(position);
    int code = world.GetGrid(here.x, here.y);
    float acceleration = 0.5f;
    float top = 20.0f;
    if (code == kBlockWater)
    {
        acceleration = 0.1f;
        top = 1.5f;
    }
    else if (code == kBlockFloorSpikes || code == kBlockCeilingSpikes)
    {
        // Ouch(0) takes one more point, leaving -1, so the boss starts dying however many hit
        // points it had.
        hitPoints = 0;
        Ouch(0);
    }
    // The cap works at once: a boss entering water at speed 20 sinks at 1.5 on that same tick. In
    // air, from rest, 20 is reached after 40 ticks.
    fallSpeed = std::min(fallSpeed + acceleration, top);
    ZarnPoint made = Move(ZarnPoint(0, 1), fallSpeed, true);
    if (made.x == 0.0f && made.y == 0.0f)
    {
        // Lifted to 2 units above the top of the cell holding its position: its box then ends
        // 19 units above a floor on a cell line, and the next floor probe makes it hop again.
        IPoint c = World::WorldToGrid(position);
        position.y = world.GridToWorld(c.x, c.y).y - world.gridOrigin.y - 2.0f;
        falling = false;
    }
    AdvancePhases();
}

// A positive direction walks towards smaller x, so the probes at x - 60 * direction lie ahead of
// the boss. The egg pause runs down only here, not while it falls or waits to lay.
void RedBoss::WalkStep()
{
    World& world = *gWorld;
    eggPause = std::max(eggPause, 1) - 1;
    bobPhase += bobSpeed;
    if (bobPhase >= 360.0f) bobPhase -= 360.0f;
    walkPhase += 15.0f;
    if (walkPhase >= 3600.0f) walkPhase -= 3600.0f;
    float d = direction;
    float px = position.x - 60.0f * d;
    auto crateAt = [&world](ZarnPoint p) { return !world.crates.empty() && world.CrateAt(p); };
    ZarnPoint wall(px, position.y);
    IPoint wallCell = World::WorldToGrid(wall);
    ZarnPoint ledge(px, position.y + 23.0f);
    IPoint ledgeCell = World::WorldToGrid(ledge);
    ZarnPoint head(px, position.y - 60.0f);
    IPoint headCell = World::WorldToGrid(head);
    bool turn = world.IsBlockedDir(wallCell.x, wallCell.y, -d, true) || crateAt(wall);
    // The ledge probe works the other way round from the wall and head probes: it turns the boss
    // when neither a block nor a crate is there.
    if (!turn) turn = !world.IsBlocked(ledgeCell.x, ledgeCell.y, false) && !crateAt(ledge);
    if (!turn) turn = world.IsBlockedDir(headCell.x, headCell.y, -d, true) || crateAt(head);
    if (turn) direction = -d;
    // The step uses the new direction rather than d, so a boss that turns already moves away on
    // the same tick.
    position.x = position.x - 1.125f * direction;
    if (stepPhase != 0) return;
    // On every sixth step phase Move serves as a measuring probe: 5 units down, then the position
    // is put back. If at least 2 units were free, the fall starts on the next update from the
    // walking height.
    ZarnPoint remembered = position;
    ZarnPoint made = Move(ZarnPoint(0, 1), 5.0f, true);
    if (made.Length() >= 2.0f)
    {
        falling = true;
        fallSpeed = 0.0f;
    }
    position = remembered;
}

// An egg with 3 hit points from a level 2 boss gets 3 * 2 * 2 = 12; level 0 leaves them as they
// are.
void RedBoss::Mother(RedBaby* egg)
{
    egg->familyId = familyId;
    // Doubled once per energy level on 32 bits: a level read from a file can be as high as 127,
    // and the doubling wraps as the stored runs expect instead of overflowing.
    for (int i = 0; i < energyLevel; i++)
        egg->hitPoints = static_cast<int32_t>(static_cast<uint32_t>(egg->hitPoints) * 2u);
}

void RedBoss::LayEggs()
{
    World& world = *gWorld;
    // The pause follows the hit points left at laying time, not at the hit that started the timer:
    // 19 gives 15 ticks, 34 gives 40 and 35 gives 100.
    eggPause = hitPoints < 20 ? 15 : (hitPoints < 35 ? 40 : 100);
    flash = 1.0f;
    GameEffects().PlaySound(&Bundle_Sounds::mSndRedPop, BossRand(1.0f, 1.25f),
                            world.GetVolume(position));
    auto equip = [this, &world](RedBaby* egg) {
        egg->bodySprites = bodySprites;
        egg->energyLevel = energyLevel;
        if (world.physicsVersion >= 2) Mother(egg);
    };
    // Each RedBaby constructor draws its throw from gPhysicsRand, so the number and order of eggs
    // made here are part of the simulation.
    RedBaby* a = new RedBaby(position);
    equip(a);
    world.objects.Insert(a, 0);
    if (hitPoints > 24) return;
    RedBaby* b = new RedBaby(position);
    // Before physics 2 the second egg keeps the sprites, level and hit points it was constructed
    // with. Its x velocity is flipped in either case, against its own throw and not the first
    // egg's.
    if (world.physicsVersion >= 2) equip(b);
    b->velocity.x = -b->velocity.x;
    world.objects.Insert(b, 0);
}

// A hit costs n + 1, so Ouch(0) still takes one point. From 40 points it leaves 39 and, if no
// pause, running timer or crowd of children forbids it, starts a 25 tick egg timer.
void RedBoss::Ouch(int n)
{
    flash = 1.0f;
    hitPoints = hitPoints - n - 1;
    if (hitPoints > 0)
    {
        World& world = *gWorld;
        // With the sign used in WalkStep this walks towards the robot; without a robot it gives
        // -1.
        direction = world.robot && position.x > world.robot->position.x ? 1.0f : -1.0f;
        if (eggPause <= 0 && eggTimer == 0 && world.monsters.redChildren <= 24)
            eggTimer = hitPoints < 15 ? 10 : (hitPoints < 30 ? 18 : 25);
        return;
    }
    // The test comes before the flag is set, so further hits on a dying boss do not repeat the
    // screech.
    if (!dying) GameEffects().PlaySound(&Bundle_Sounds::mSndCritterScreech, 1.0f, 1.0f);
    dying = true;
}

void RedBoss::CheckMyFeet()
{
    BossCheckFeet(*gWorld, *this, 50.0f);
}

void RedBoss::EatEnergy()
{
    BossEatEnergy(*this);
}

void RedBoss::Energize()
{
    // The level must rise first, since the next line picks the sprites from it.
    EnergizeMonster(*this);
    bodySprites = FixRedBossGraphic(energyLevel);
}

void RedBoss::KillFamily()
{
    World& world = *gWorld;
    if (world.physicsVersion >= 2)
    {
        auto visit = [this, &world](Player* p) {
            if (!p || p->IsKilled()) return;
            if (p->typeId == kTypeRedGuy)
            {
                RedGuy* guy = static_cast<RedGuy*>(p);
                if (!guy->hatched || guy->familyId != familyId) return;
                // Only a child not yet dying draws a countdown, 30 to 59 ticks. One already dying
                // keeps its own and uses up no physics draw, but is still marked as killed with
                // the family.
                if (!guy->dying) guy->deathCountdown = gPhysicsRand.Get(30) + 30;
                guy->dying = true;
                guy->killedWithFamily = true;
            }
            else if (p->typeId == kTypeRedBaby)
            {
                RedBaby* egg = static_cast<RedBaby*>(p);
                if (egg->familyId != familyId) return;
                // The egg goes before the effects test, so the simulation is the same whether or
                // not the ring is made.
                egg->Kill();
                if (!MakingEffects()) return;
                Anim_Sprite* ring = new Anim_Sprite(PlaySprite(&Bundle_Play::mExplosionRing));
                ring->position = egg->position;
                ring->scale = 1.5f;
                ring->alphaStep = -0.1f;
                AddEffect(world.backEffects, ring);
            }
        };
        for (int i = 0; i < world.objects.GetCount(); i++)
            visit(static_cast<Player*>(world.objects[i]));
        for (int i = 0; i < world.pausedObjects.GetCount(); i++) visit(world.pausedObjects[i]);
        return;
    }
    // Before physics 2 family ids are ignored: every hatched RedGuy of the main list dies, with a
    // new countdown even if it was already dying. Eggs and the paused list are left alone.
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(world.objects[i]);
        if (p->typeId != kTypeRedGuy) continue;
        RedGuy* guy = static_cast<RedGuy*>(p);
        if (!guy->hatched) continue;
        guy->dying = true;
        guy->deathCountdown = gPhysicsRand.Get(30) + 30;
    }
}

void RedBoss::Die()
{
    World& world = *gWorld;
    BossDeathStart(world, *this);
    KillFamily();
    BossDeathEffects(world, position, Color(1, 0.25f, 0.25f, 1), BossFrame(bodySprites, 6));
}

void RedBoss::DrawGuy()
{
    Graphics* g = gGraphicsPtr;
    if (!bodySprites) bodySprites = FixRedBossGraphic(energyLevel);
    if (!g || !bodySprites) return;
    ZarnPoint shift(0, 18);
    // The boss shakes by up to 6 units while it dies or waits to lay. The same shift is taken back
    // at the end, so later drawing is not displaced.
    if (dying || eggTimer != 0) shift = shift + gMath.AngleToVector(gRand) * BossRand(0.0f, 6.0f);
    g->Translate(shift);
    Matrix m;
    m.Scale(direction, 1, 1);
    m.SetTranslate(position.x, position.y, 0.0f);
    float d = direction;
    float w = walkPhase;
    // A missing frame returns before the first Translate, which keeps each move paired with its
    // reverse.
    auto part = [&](int entry, ZarnPoint offset) {
        Sprite* s = BossFrame(bodySprites, entry);
        if (!s) return;
        g->Translate(offset);
        s->Draw(m);
        g->Translate(-offset.x, -offset.y);
    };
    // Entry 4 is drawn three times, the outer two half a turn out of step with the middle one. The
    // min cuts off the lower half of each circle, so these parts lift but do not sink.
    ZarnPoint v = gMath.AngleToVector(-(w + 180.0f) * d);
    part(4, ZarnPoint(-40.0f * d + 4.0f * v.x, std::min(0.0f, 4.0f * v.y)));
    // This sway follows x, not time: it repeats every 18 units, or 16 walking steps of 1.125, and
    // holds while the boss stands still.
    float b = 4.0f * SinDegrees(20.0f * position.x);
    part(3, ZarnPoint(0, b));
    part(4, ZarnPoint(25.0f * d + 4.0f * v.x, std::min(0.0f, 4.0f * v.y)));
    ZarnPoint u = gMath.AngleToVector(-w * d);
    part(4, ZarnPoint(4.0f * u.x, std::min(0.0f, 4.0f * u.y)));
    float h = std::fabs(5.0f * SinDegrees(bobPhase));
    float lift = b - h;
    part(5, ZarnPoint(0, lift));
    if (eggTimer != 0) part(2, ZarnPoint(0, lift));
    // In a cycle of 20 app updates entry 0 sits 3 units lower for counts 0 to 5, and entry 1 for
    // 15 to 19.
    int c = AppUpdateCount() % 20;
    part(0, ZarnPoint(0, lift + (c <= 5 ? 3.0f : 0.0f)));
    part(1, ZarnPoint(0, lift + (c >= 15 ? 3.0f : 0.0f)));
    g->Translate(-shift.x, -shift.y);
}

// --- The older save form ---

namespace
{

constexpr KindField kRedBossFields[] = {
    Field<&RedBoss::eggTimer>("eggTimer", 14, 1),
    Field<&RedBoss::eggPause>("eggPause", 15, 2),
};

}  // namespace

void RedBoss::Sync(SaveGame& save)
{
    SyncWithFields(save, this, Fields());
}

// The list is static because the returned span only points into it; a local vector would be gone
// when the caller reads it.
std::span<KindField const> RedBoss::Fields() const
{
    // Its own fields first, then the RedGuy's, which the older form stores only under physics 2.
    static std::vector<KindField> const fields =
        FieldsFollowedBy(kRedBossFields, RedGuy::Fields(), true);
    return fields;
}
