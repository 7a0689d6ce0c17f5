/*
 * Runs a walker that patrols a floor, turns at walls and ledges, falls when its floor goes, and
 * dies through a countdown. Each update takes one path: dying, falling or walking, with a floor
 * probe after every fifth step that can switch walking to falling. Shots, spikes and goo only set
 * the dying flag; the removal, time credit and burst wait for the countdown in Update(). Drawing
 * reads the phases that walking and falling advance.
 */
#include "game/monsters/red_guy.h"

#include "engine/zarn_savegame.h"
#include "engine/cr_trig.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_math.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/monsters/monster_common.h"
#include "game/monsters/monster_draw.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

void EnergizeMonster(Player& monster)
{
    // The shift is done unsigned so that a large or negative count wraps instead of overflowing a
    // signed int. Three hit points become 6, then 12; the doubling goes on even at the top level.
    monster.hitPoints = static_cast<int32_t>(static_cast<uint32_t>(monster.hitPoints) << 1);
    // Capping at 2 before adding 1 holds the result at 3 and keeps an int8_t of 127 from
    // overflowing.
    int8_t level = monster.energyLevel < 2 ? monster.energyLevel : static_cast<int8_t>(2);
    monster.energyLevel = static_cast<int8_t>(level + 1);
}

RedGuy::RedGuy()
{
    typeId = kTypeRedGuy;
    monster = true;
    hitPoints = 3;
    collisionRect = ZarnRect(-15, -25, 30, 45);
    bobPhase = RandomFraction() * 360.0f;
    bobSpeed = 6.0f + RandomFraction() * 10.0f;
    home = gWorld;
}

RedGuy::~RedGuy()
{
    if (!hatched || !home) return;
    int& children = home->monsters.redChildren;
    // Stops at 0 even if the count was already 0. This happens when the object is destroyed, not
    // when it starts dying.
    children = children < 2 ? 0 : children - 1;
}

void RedGuy::AdvancePhases()
{
    bobPhase += bobSpeed;
    if (bobPhase >= 360.0f) bobPhase -= 360.0f;
    walkPhase += 22.5f;
    // 22.5 degrees a tick is one turn in 16 ticks. 3600 is ten whole turns, so the wrap does not
    // make the feet jump.
    if (walkPhase >= 3600.0f) walkPhase -= 3600.0f;
}

void RedGuy::Update()
{
    Player::Update();
    World& world = *gWorld;
    flash = std::max(0.0f, flash - 0.1f);
    stepPhase = stepPhase < 4 ? stepPhase + 1 : 0;
    if (dying)
    {
        int was = deathCountdown;
        deathCountdown -= 1;
        // The test uses the value before the decrement, so a countdown of 20 ends on the 20th
        // tick. Returning here also keeps a dying RedGuy from hurting the robot or moving.
        if (was > 1) return;
        Kill();
        // A RedGuy that did not hatch always earns the credit. A hatched one earns it only from
        // physics version 2 on, and not when killedWithFamily is set.
        bool noCredit = hatched && (world.physicsVersion < 2 || killedWithFamily);
        if (!noCredit) GiveKillCredit(world);
        DeathBurst(world, position, Color(1, 0, 0, 1));
        return;
    }
    HitRobotWith(world, *this);
    if (falling)
    {
        Fall();
        return;
    }
    Walk();
    if (stepPhase != 0) return;
    ProbeFloor();
}

void RedGuy::Fall()
{
    World& world = *gWorld;
    IPoint here = World::WorldToGrid(position);
    int code = world.GetGrid(here.x, here.y);
    float acceleration = 0.5f;
    float cap = 20.0f;
    if (code == kBlockWater)
    {
        acceleration = 0.1f;
        cap = 1.5f;
    }
    // Ouch(0) costs one hit point, and it is called on every falling tick spent in a spike cell.
    if (code == kBlockFloorSpikes || code == kBlockCeilingSpikes) Ouch(0);
    // The cap also brakes: entering water at 8 gives min(8.1, 1.5), so the speed is 1.5 at once.
    fallSpeed = std::min(fallSpeed + acceleration, cap);
    ZarnPoint made = Move(ZarnPoint(0, 1), fallSpeed, true);
    // Move() reporting no movement means something is underneath, which ends the fall.
    if (made.x == 0.0f && made.y == 0.0f) falling = false;
    AdvancePhases();
}

void RedGuy::Walk()
{
    World& world = *gWorld;
    AdvancePhases();
    float d = direction;
    // The walker travels against the sign of direction: 1 goes left and -1 goes right. Both probes
    // therefore look 13 units ahead at minus direction.
    ZarnPoint wall(position.x - 13.0f * d, position.y);
    IPoint wallCell = World::WorldToGrid(wall);
    bool turn = world.IsBlockedDir(wallCell.x, wallCell.y, -d, true) || world.CrateAt(wall);
    ZarnPoint ledge(position.x - 13.0f * d, position.y + 23.0f);
    IPoint ledgeCell = World::WorldToGrid(ledge);
    if (!world.IsBlocked(ledgeCell.x, ledgeCell.y, false) && !world.CrateAt(ledge)) turn = true;
    // One flag serves both tests, so a wall and a ledge together still flip once. The flip
    // precedes the step, which already goes the new way.
    if (turn) direction = -d;
    position.x = position.x - 1.125f * direction;
}

void RedGuy::ProbeFloor()
{
    ZarnPoint remembered = position;
    position.y = remembered.y + 20.0f;
    ZarnPoint made = Move(ZarnPoint(0, 1), 5.0f, true);
    // From 20 units lower, the body tries to sink 5 more. Sinking 1 unit counts as standing and
    // the old height comes back; 2 or more starts a fall, 5 units below the old height.
    if (made.Length() >= 2.0f)
    {
        falling = true;
        fallSpeed = 0.0f;
        position = ZarnPoint(position.x, remembered.y + 5.0f);
    }
    else
    {
        position = ZarnPoint(position.x, remembered.y);
    }
}

void RedGuy::CheckMyFeet()
{
    if (dying) return;
    World& world = *gWorld;
    ZarnPoint const feet(position.x, position.y + 22.0f);  // before any belt move
    World::BeltFeel feel;
    int sum = FeelBeltsUnderFeet(world, position, 15.0f, feel);
    if (sum != 0)
    {
        ZarnRect kept = collisionRect;
        // Shortens the box from the top only: -25 + 45 and -19 + 39 both put the bottom at 20. The
        // belt move then needs 6 units less headroom, and the full box is put back afterwards.
        if (world.physicsVersion >= 2) collisionRect = ZarnRect(kept.x, -19, kept.w, 39);
        float s = sum > 0 ? 1.0f : -1.0f;
        Move(ZarnPoint(s, 0), feel.Speed(static_cast<float>(sum)), true);
        collisionRect = kept;
    }
    IPoint centre = World::WorldToGrid(feet);
    if (world.GetGrid(centre.x, centre.y) == kBlockGoo)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndCritterScreech, 1.0f, 1.0f);
        dying = true;
    }
}

void RedGuy::Ouch(int n)
{
    flash = 1.0f;
    // n counts hits beyond the first: with 3 hit points, Ouch(0) leaves 2 and Ouch(2) kills.
    hitPoints = hitPoints - n - 1;
    if (hitPoints > 0)
    {
        direction = -direction;
        return;
    }
    // Further hits while dying still flash, but must not repeat the screech.
    if (dying) return;
    GameEffects().PlaySound(&Bundle_Sounds::mSndCritterScreech, 1.0f, 1.0f);
    dying = true;
}

void RedGuy::Energize()
{
    EnergizeMonster(*this);
}

void RedGuy::Draw()
{
    DrawWithWhiteFlash(dying, deathCountdown, flash, [this] { DrawGuy(); });
}

// Each Translate() is undone before the next part, so the graphics offset ends where it began.
// While dying, the shake is drawn anew on each call, so the white copy from DrawWithWhiteFlash()
// jumps separately from the body.
void RedGuy::DrawGuy()
{
    Graphics* g = gGraphicsPtr;
    Array<Sprite>* set = RedGuySprites(energyLevel);
    if (!g || !set) return;
    ZarnPoint shake;
    if (dying)
    {
        ZarnPoint d = gMath.AngleToVector(gRand);
        shake = d * (RandomFraction() * 6.0f);
        g->Translate(shake);
    }
    Matrix m;
    m.Scale(direction, 1, 1);
    SetMatrixPosition(m, position);
    ZarnPoint v = gMath.AngleToVector(-walkPhase * direction);
    // The foot circles, but min() cuts off the lower half, so it lifts and never sinks below its
    // resting height. The other foot runs half a turn apart.
    ZarnPoint offset(4.0f * v.x, std::min(0.0f, 4.0f * v.y));
    g->Translate(offset);
    DrawFrame(set, 2, m);
    g->Translate(-offset.x, -offset.y);
    DrawFrame(set, 3, m);
    v = gMath.AngleToVector(180.0f - walkPhase * direction);
    offset = ZarnPoint(3.0f * v.x, std::min(0.0f, 4.0f * v.y));
    g->Translate(offset);
    DrawFrame(set, 4, m);
    g->Translate(-offset.x, -offset.y);
    float b = std::fabs(cr_sinf(bobPhase * gMath.mPI / 180.0f)) * 5.0f;
    g->Translate(0, -b);
    DrawFrame(set, 5, m);
    int k = AppUpdateCount() % 30;
    // In each 30 updates, frame 0 is drawn 2 units lower for k from 0 to 5 and frame 1 for 15 to
    // 20. The count is global, so all RedGuys do this in step.
    if (k <= 5)
    {
        g->Translate(0, 2);
        DrawFrame(set, 0, m);
        g->Translate(0, -2);
        DrawFrame(set, 1, m);
    }
    else if (k >= 15 && k <= 20)
    {
        DrawFrame(set, 0, m);
        g->Translate(0, 2);
        DrawFrame(set, 1, m);
        g->Translate(0, -2);
    }
    else
    {
        DrawFrame(set, 0, m);
        DrawFrame(set, 1, m);
    }
    g->Translate(0, b);
    if (dying) g->Translate(-shake.x, -shake.y);
}

// --- The older save form ---

namespace
{

// The fields marked Look() feed only the drawing in this class, while stepPhase times the floor
// probe and so affects movement.
constexpr KindField kRedGuyFields[] = {
    Field<&RedGuy::bobPhase>("bobPhase", 3, 1).Look(),
    Field<&RedGuy::walkPhase>("walkPhase", 2, 2).Look(),
    Field<&RedGuy::direction>("direction", 1, 3),
    Field<&RedGuy::bobSpeed>("bobSpeed", 4, 4).Look(),
    Field<&RedGuy::flash>("flash", 0, 5).Look(),
    Field<&RedGuy::dying>("dying", 5, 6),
    Field<&RedGuy::deathCountdown>("deathCountdown", 6, 7),
    Field<&RedGuy::hatched>("hatched", 7, 8),
    Field<&RedGuy::spareInt>("spareInt", 8, 9),
    Field<&RedGuy::falling>("falling", 9, 10),
    Field<&RedGuy::fallSpeed>("fallSpeed", 10, 11),
    Field<&RedGuy::stepPhase>("stepPhase", 11, 12).Physics2(),
    Field<&RedGuy::familyId>("familyId", 12, 13).Physics2(),
    Field<&RedGuy::killedWithFamily>("killedWithFamily", 13, 14).Physics2(),
};

}  // namespace

void RedGuy::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kRedGuyFields);
}

std::span<KindField const> RedGuy::Fields() const
{
    return kRedGuyFields;
}
