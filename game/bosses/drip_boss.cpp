/*
 * Runs a bouncing flyer from its first tick to its burst. Update picks a heading once, then
 * blinks, flies, drips and tests for the robot, until dying replaces all that with a countdown
 * that ends in Die. Hits act on the flight and the drips through speed and dripInterval, which Fly
 * and Drip read later. The direction scale is stored one tick ahead: Fly uses the stored value and
 * draws the next, so the number and order of gPhysicsRand draws are part of the behaviour. The
 * replay helpers can overwrite the stored scale after a restore.
 */
#include "game/bosses/drip_boss.h"

#include <algorithm>
#include <cmath>

#include "engine/zarn_savegame.h"
#include "engine/zarn_console.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/effects/anim_effect.h"
#include "game/world/block_codes.h"
#include "game/bosses/boss_common.h"
#include "game/monsters/drip.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

namespace
{

// The direction scale of the next tick: one gPhysicsRand draw.
ZarnPoint DrawDirectionScale()
{
    // Either outcome costs exactly one draw. The slowed axis runs at 0.9, which bends the path a
    // little off the diagonal, differently from tick to tick.
    ZarnPoint s(1.0f, 1.0f);
    if (gPhysicsRand.Get(10) <= 4)
        s.x = 0.9f;
    else
        s.y = 0.9f;
    return s;
}

}  // namespace

Array<Sprite>* DripBossSprites(int energyLevel)
{
    switch (energyLevel)
    {
    case 1: return PlaySprites(&Bundle_Play::mDripBoss1);
    case 2: return PlaySprites(&Bundle_Play::mDripBoss2);
    case 3: return PlaySprites(&Bundle_Play::mDripBoss3);
    default: return PlaySprites(&Bundle_Play::mDripBoss);
    }
}

ZarnPoint DripBoss::EyeAnchor(int i)
{
    return Bundle_Play::mDripBossEyeMapAnchors[i][0];
}

DripBoss::DripBoss()
{
    typeId = kTypeDripBoss;
    monster = true;
    hitPoints = 40;
    collisionRect = ZarnRect(-40.5f, -38.5f, 79, 79);
    for (int i = 0; i < kEyes; i++)
    {
        wobbleAngles[i] = BossRand(0.0f, 360.0f);
        wobbleSpins[i] = BossRand(5.0f, 10.0f);
        if (gRandom.Get(10) >= 5) wobbleSpins[i] = -wobbleSpins[i];
    }
    // Fly needs a scale before it has drawn one, so building a boss already advances the
    // simulation's generator. The heading has to wait for the first Update, because it depends on
    // the position.
    directionScale = DrawDirectionScale();
}

void DripBoss::FixBossGraphic()
{
    bodySprites = DripBossSprites(energyLevel);
}

void DripBoss::ChooseHeading()
{
    // Mixes the key until its low two bits pick one of four diagonals; left shifts are done
    // unsigned to avoid signed overflow. A truncated product of 100 gives key 101, and k ends as
    // 0xC6B8D235, which is negative. The multiplication leaves low bits 11, the negation turns
    // them into 01, and the boss sets off left and down.
    int32_t d = BossStartKey(position.x, position.y);
    int32_t k = static_cast<int32_t>(static_cast<uint32_t>(d) ^ (static_cast<uint32_t>(d) << 21));
    k = k ^ (k >> 11);
    k = static_cast<int32_t>(static_cast<uint32_t>(k) ^ (static_cast<uint32_t>(k) << 4));
    uint32_t m = static_cast<uint32_t>(k) * 174575567u;
    if (k < 0) m = 0u - m;
    switch (m & 3u)
    {
    case 0: heading = ZarnPoint(-1, -1); break;
    case 1: heading = ZarnPoint(-1, 1); break;
    case 2: heading = ZarnPoint(1, -1); break;
    default: heading = ZarnPoint(1, 1); break;
    }
}

void DripBoss::Update()
{
    World& world = *gWorld;
    // A chosen heading has 1 or -1 in x, so 0 means that none has been chosen yet.
    if (heading.x == 0.0f) ChooseHeading();
    if (!bodySprites) bodySprites = DripBossSprites(energyLevel);
    // The base steps: goo flags, the cell step (eating, parking); the feet do nothing.
    Player::Update();
    flash = std::max(0.0f, flash - 0.1f);
    if (dying)
    {
        // The test uses the value before the decrement: ticks that find 40 down to 2 return, and
        // the one that finds 1, the 40th, runs Die. Meanwhile the boss does not fly, drip or kill
        // by touch.
        int was = deathCountdown;
        deathCountdown -= 1;
        if (was > 1) return;
        Die();
        return;
    }
    Blink();
    for (int i = 0; i < kEyes; i++)
    {
        wobbleAngles[i] += wobbleSpins[i] + BossRand(-3.0f, 3.0f);
        // One subtraction is enough, since a tick adds at most 13 degrees.
        if (wobbleAngles[i] >= 360.0f) wobbleAngles[i] -= 360.0f;
    }
    // Flying comes first so that the drops and the robot test use the new position.
    Fly();
    int was = dripTimer;
    dripTimer -= 1;
    if (was <= 1) Drip();
    if (dying) return;
    if (Robot* robot = world.robot)
    {
        ZarnRect r = robot->collisionRect;
        // The robot's box loses 5 units at the top and 5 at the bottom but keeps its width, so
        // grazing its head or feet does not kill.
        ZarnRect theirs(robot->position.x + r.x, robot->position.y + r.y + 5.0f, r.w, r.h - 10.0f);
        if (CollisionBox().Intersects(theirs)) robot->Die(false, false);
    }
}

void DripBoss::Blink()
{
    // The eyes are shut while blinkTimer is above 0. Only when it has run out does blinkWait count
    // down, and at its end both are set anew. Both start at 0, so the first living tick begins a
    // blink.
    int was = blinkTimer;
    blinkTimer = std::max(blinkTimer, 1) - 1;
    if (was >= 2) return;
    int waited = blinkWait;
    blinkWait -= 1;
    if (waited > 1) return;
    blinkTimer = 5 + gRandom.Get(10);
    blinkWait = 50 + gRandom.Get(100);
    // Now and then the long wait is replaced by a short one, which gives a quick second blink.
    if (gRandom.Get(10) == 3) blinkWait = 5 + gRandom.Get(10);
}

void DripBoss::Fly()
{
    World& world = *gWorld;
    ZarnPoint h = heading;
    ZarnPoint s = directionScale;
    float v = speed;
    ZarnRect rect = collisionRect;
    ZarnPoint t(h.x * s.x * v, h.y * s.y * v);
    float bx = position.x + rect.x + t.x;
    float by = position.y + rect.y + t.y;
    // The scale of the next tick; the back-off below already uses it.
    directionScale = DrawDirectionScale();
    s = directionScale;
    // Looks 40 units beyond this tick's step on both axes, about half the 79-unit box, so the boss
    // reacts before it touches. If that place is free, the whole step is taken and the run of
    // bumps ends.
    ZarnRect ahead(bx + 40.0f * Sign(h.x), by + 40.0f * Sign(h.y), rect.w, rect.h);
    bool moved = true;
    if (!world.CollideDir(ahead, h.x))
    {
        bumpCount = 0;
        position = position + t;
    }
    else
    {
        // Backs off one and a half steps before testing each axis alone. At speed 1, heading 1 and
        // a scale going from 1 to 0.9 this gives 1 - 1.35 = -0.35, slightly behind the start of
        // the tick.
        float qx = bx - 1.5f * v * h.x * s.x;
        float qy = by - 1.5f * v * h.y * s.y;
        bool verticalHit = false;
        float e = v;
        float qy2 = qy;
        if (t.y != 0.0f)
        {
            bool up = t.y < 0.0f;
            ZarnRect probe(qx, up ? qy - (v + 5.0f) : qy + (v + 5.0f), rect.w, rect.h);
            float before = speed;
            // A floor or ceiling turns the boss and sets its speed to 2, which also cuts a dash
            // short. A side wall, tested below, only turns it.
            if (world.Collide(probe))
            {
                verticalHit = true;
                heading.y = up ? 1.0f : -1.0f;
                speed = 2.0f;
            }
            e = speed;
            // Without a vertical hit this is just qy. After a hit while rising at speed 1, e is 2
            // and the sideways probe lies 1 unit lower, away from the ceiling.
            qy2 = up ? qy - before + e : qy + before - e;
        }
        if (t.x != 0.0f)
        {
            bool left = t.x < 0.0f;
            ZarnRect probe(left ? qx - (e + 5.0f) : qx + (e + 5.0f), qy2, rect.w, rect.h);
            if (world.CollideDir(probe, h.x)) heading.x = left ? 1.0f : -1.0f;
        }
        // Built from the heading and speed the probes have left, so a bounce already moves the
        // boss away on this tick.
        ZarnPoint u(heading.x * s.x * speed, heading.y * s.y * speed);
        int bumpsBefore = bumpCount;
        if (bumpsBefore >= 21) speed = 0.1f;
        if (verticalHit)
        {
            bumpCount += 1;
            // bumpCount is the run of ticks with a vertical hit. From the 21st on, physics version
            // 2 and later holds the boss in place and skips the draw at the end; earlier versions
            // move on and draw a new heading. Changing either path shifts the generator for
            // everything after it.
            if (world.physicsVersion >= 2 && bumpsBefore >= 20)
                moved = false;
            else
                position = position + u;
        }
        else
        {
            bumpCount = 0;
            position = position + u;
        }
    }
    // A dash of 5 loses 0.1 a tick with the default decay and is back at the floor of 1 after
    // about 40 ticks.
    speed = std::max(1.0f, speed - speedDecay);
    if (!moved || bumpCount < 21) return;
    switch (gPhysicsRand.Get(4))
    {
    case 0: heading = ZarnPoint(-1, -1); break;
    case 1: heading = ZarnPoint(1, 1); break;
    case 2: heading = ZarnPoint(1, -1); break;
    default: heading = ZarnPoint(-1, 1); break;
    }
}

void DripBoss::Drip()
{
    World& world = *gWorld;
    dripTimer = dripInterval;
    blinkTimer = 10;
    blinkWait = 50 + gRandom.Get(100);
    flash = 0.5f;
    GameEffects().PlaySound(&Bundle_Sounds::mSndDrip, 1.0f, world.GetVolume(position));
    for (int i = 0; i < kEyes; i++)
    {
        // A skipped eye costs one physics draw and a dripping eye two, the second for its fall
        // speed between 5 and 7. Reordering these draws would change later flight as well.
        if (gPhysicsRand.Get(10) > 4) continue;
        // The drop's constructor draws its wobble from gRandom.
        Acid* acid = new Acid;
        acid->typeId = kTypeAcid;
        acid->monster = false;
        acid->hitPoints = 1;
        acid->energyLevel = 99;
        acid->owner = nullptr;
        acid->hitRobot = false;
        acid->fallSpeed = 5.0f + 2.0f * gPhysicsRand.Fraction();
        acid->position = position + EyeAnchor(i) + ZarnPoint(0, 20);
        world.objects.Add(acid);
    }
}

void DripBoss::Ouch(int n)
{
    flash = 1.0f;
    // Even a hit of strength 0 costs one hit point.
    hitPoints = hitPoints - n - 1;
    if (hitPoints > 0)
    {
        speed = 5.0f;
        // The interval shrinks by 1 at odd and by 2 at even hit points: from 100, single-point
        // hits from 40 give 99, then 97. The clamp to 16 comes first, so it does not go below 14.
        // The running dripTimer is left alone, so the new interval counts from the next drip.
        dripInterval = std::max(dripInterval, 16) - ((hitPoints & 1) ? 1 : 2);
        return;
    }
    if (!dying) GameEffects().PlaySound(&Bundle_Sounds::mSndCritterScreech, 1.0f, 1.0f);
    dying = true;
}

void DripBoss::EatEnergy()
{
    for (int row = cell.y - 1; row <= cell.y + 1; row++)
        for (int col = cell.x - 1; col <= cell.x + 1; col++) EatEnergyAt(col, row);
}

void DripBoss::Energize()
{
    // The level has to rise first, because the sprite set is chosen from it.
    EnergizeMonster(*this);
    bodySprites = DripBossSprites(energyLevel);
}

void DripBoss::Die()
{
    World& world = *gWorld;
    BossDeathStart(world, *this);
    BossDeathEffects(world, position, Color(216.0f / 255.0f, 147.0f / 255.0f, 40.0f / 255.0f, 1),
                     BossFrame(bodySprites, 2));
}

void DripBoss::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!bodySprites) bodySprites = DripBossSprites(energyLevel);
    if (!g) return;
    g->Translate(0, 5);
    DrawGuy();
    g->Translate(0, -5);
    // While dying the white grows as the countdown falls: 0 at 40, 0.75 at 10. Otherwise it
    // follows the fading hit flash.
    float alpha = dying ? 1.0f - static_cast<float>(deathCountdown) / 40.0f : flash;
    if (!dying && flash == 0.0f) return;
    g->RenderWhite(true);
    g->SetColor(1, 1, 1, alpha);
    DrawGuy();
    g->SetColor(1, 1, 1, 1);
    g->RenderWhite(false);
}

void DripBoss::DrawGuy()
{
    Graphics* g = gGraphicsPtr;
    if (!g || !bodySprites) return;
    // Frame 0 is the body, 1 the closed eye, 2 the debris used by Die, and 3 to 9 the seven eyes.
    if (Sprite* body = BossFrame(bodySprites, 0)) body->Center(position.x, position.y);
    Sprite* pupil = PlaySprite(&Bundle_Play::mDripBossEye);
    Robot* robot = gWorld ? gWorld->robot : nullptr;
    for (int i = 0; i < kEyes; i++)
    {
        ZarnPoint v = gMath.AngleToVector(wobbleAngles[i]) * 2.0f;
        // The wobble moves the eye together with its lid or pupil, and is undone at the end of the
        // pass so that the offsets do not add up from eye to eye.
        g->Translate(v);
        if (Sprite* eye = BossFrame(bodySprites, i + 3)) eye->Center(position.x, position.y);
        ZarnPoint at = position + EyeAnchor(i);
        if (blinkTimer > 0)
        {
            if (Sprite* closed = BossFrame(bodySprites, 1)) closed->Center(at.x, at.y);
        }
        else if (pupil)
        {
            ZarnPoint look;
            if (robot)
            {
                ZarnPoint to = robot->position - at;
                float length = to.Length();
                // Scales the line to the robot to 2 units: (30, 40) has length 50 and becomes
                // (1.2, 1.6). At length 0 the pupil stays centred, which avoids a division by
                // zero.
                if (length > 0.0f) look = to * (2.0f / length);
            }
            pupil->Center(at.x + look.x, at.y + look.y);
        }
        g->Translate(-v.x, -v.y);
    }
}

int SetDripBossDirections(World& world, String const& letters)
{
    int count = 0;
    int n = letters.Len();
    auto give = [&](Player* p) {
        if (!p || p->typeId != kTypeDripBoss) return;
        if (count < n)
        {
            DripBoss* boss = static_cast<DripBoss*>(p);
            boss->directionScale =
                letters.c()[count] == 'x' ? ZarnPoint(0.9f, 1.0f) : ZarnPoint(1.0f, 0.9f);
        }
        // Counts bosses beyond the last letter too. With letters "xy" and three bosses, the third
        // keeps its scale and the result is 3.
        count += 1;
    };
    for (int i = 0; i < world.objects.GetCount(); i++) give(static_cast<Player*>(world.objects[i]));
    for (int i = 0; i < world.pausedObjects.GetCount(); i++) give(world.pausedObjects[i]);
    return count;
}

void DripBossesRestored(World& world, int save)
{
    String letters;
    if (!GameReplay().RestoredDripBossDirections(world, save, letters)) return;
    // Count first, then print, then apply: the line names the bosses the letters go to.
    int count = SetDripBossDirections(world, String());
    gConsole.Out("REPLAY   restore of save %d: %d drip boss(es)%s%s\n", save, count,
                 letters.Len() > 0 ? ", DIRMOD " : "", letters.Len() > 0 ? letters.c() : "");
    // A letter decides just the boss's next flight step, because Fly then draws the scale anew.
    SetDripBossDirections(world, letters);
}

// --- The older save form ---

namespace
{

constexpr KindField kDripBossFields[] = {
    Field<&DripBoss::deathCountdown>("deathCountdown", 10, 1),
    Field<&DripBoss::dying>("dying", 9, 2),
    Field<&DripBoss::flash>("flash", 0, 3).Look(),
    Field<&DripBoss::blinkTimer>("blinkTimer", 0, 4).Look(),
    Field<&DripBoss::blinkWait>("blinkWait", 0, 5).Look(),
    Field<&DripBoss::heading>("heading", 1, 6),
    Field<&DripBoss::speed>("speed", 2, 7),
    Field<&DripBoss::speedDecay>("speedDecay", 3, 8),
    Field<&DripBoss::dripTimer>("dripTimer", 7, 9),
    Field<&DripBoss::dripInterval>("dripInterval", 8, 10),
    Field<&DripBoss::directionScale>("directionScale", 4, 11).Physics2(),
    Field<&DripBoss::spare>("spare", 5, 12).Physics2(),
    Field<&DripBoss::bumpCount>("bumpCount", 6, 13).Physics2(),
};

}  // namespace

void DripBoss::Sync(SaveGame& save)
{
    Player::Sync(save);
    save.StartChunk();
    SyncFields(save, this, kDripBossFields);
    // Then the eyes' wobble pairs, which the table does not describe.
    if (SyncsPhysics2())
    {
        for (int i = 0; i < kEyes; i++)
        {
            // Angle and spin travel as one point and are copied back, so the same loop serves
            // saving and loading.
            ZarnPoint wobble(wobbleAngles[i], wobbleSpins[i]);
            save.Sync(&wobble);
            wobbleAngles[i] = wobble.x;
            wobbleSpins[i] = wobble.y;
        }
    }
    save.EndChunk();
}

std::span<KindField const> DripBoss::Fields() const
{
    return kDripBossFields;
}
