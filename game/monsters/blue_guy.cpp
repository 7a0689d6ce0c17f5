/*
 * Moves a monster that flies up and down, turns at obstacles and kills the robot on touch. Ouch
 * only marks it as dying; Update then runs the countdown, and kill, credit and burst come at its
 * end. Wings, blink and eye are animated in Update and read by DrawGuy, which Draw wraps in the
 * flash. One field table serves both Sync and Fields.
 */
#include "game/monsters/blue_guy.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/game_state.h"
#include "game/world/kind_fields.h"
#include "game/monsters/monster_common.h"
#include "game/monsters/monster_draw.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

BlueGuy::BlueGuy()
{
    typeId = kTypeBlueGuy;
    monster = true;
    hitPoints = 1;
    collisionRect = ZarnRect(-15, -25, 30, 45);
    wingPhase = RandomFraction() * 4.0f;
    wingDirection = gRandom.Get(10) < 5 ? 1.0f : -1.0f;
    eyeAngle = RandomFraction() * 360.0f;
    eyeTargetAngle = eyeAngle;
}

void BlueGuy::Update()
{
    Player::Update();
    World& world = *gWorld;
    flash = std::max(0.0f, flash - 0.1f);
    wingPhase = wingPhase + 0.15f * wingDirection;
    // One correction is enough because a step is only 0.15: 3.95 becomes 4.10 and wraps to 0.10.
    // DrawGuy uses the whole part as the frame.
    if (wingPhase >= 4.0f)
        wingPhase -= 4.0f;
    else if (wingPhase < 0.0f)
        wingPhase += 4.0f;
    // A dying guy no longer moves or hurts the robot; its eye jumps about until the countdown
    // reaches 0.
    if (dying)
    {
        blinkTimer = 0;
        deathCountdown -= 1;
        eyeAngle = eyeTargetAngle = RandomFraction() * 360.0f;
        eyeDistance = eyeTargetDistance = RandomFraction() * 4.0f;
        if (deathCountdown > 0) return;
        Kill();
        GiveKillCredit(world);
        DeathBurst(world, position, Color(0.3f, 0.5f, 1.0f, 1.0f));
        return;
    }
    HitRobotWith(world, *this);
    position.y = position.y + verticalSpeed;
    // Looks 20 steps ahead in the direction of travel, plus 3 down: at speed 1 that is 23 below,
    // at -1 it is 17 above. It turns before reaching the obstacle.
    ZarnPoint probe(position.x, position.y + verticalSpeed * 20.0f + 3.0f);
    IPoint c = World::WorldToGrid(probe);
    if (world.IsBlocked(c.x, c.y, true) || world.CrateAt(probe)) verticalSpeed = -verticalSpeed;
    blinkTimer = std::max(blinkTimer, 1) - 1;
    if (blinkTimer == 0 && gRandom.Get(100) == 1)
    {
        blinkTimer = 10;
        // Angle and target are set together, so the eye jumps while the lid hides it instead of
        // gliding there.
        eyeAngle = eyeTargetAngle = RandomFraction() * 360.0f;
        eyeDistance = eyeTargetDistance = 4.0f;
    }
    if (gRandom.Get(200) == 5)
    {
        eyeTargetAngle = RandomFraction() * 360.0f;
        eyeTargetDistance = RandomFraction() * 4.0f;
    }
    eyeAngle = eyeAngle + 2.0f * gMath.GetBestRotation(eyeAngle, eyeTargetAngle);
    // Closes a tenth of the gap each tick: from 0 toward 4 it goes 0.4, then 0.76.
    eyeDistance = eyeDistance + (eyeTargetDistance - eyeDistance) * 0.1f;
}

void BlueGuy::Ouch(int n)
{
    flash = 1.0f;
    // A hit costs n + 1, so even Ouch(0) takes a point and fells a guy with one left.
    hitPoints = hitPoints - n - 1;
    if (gHelmetOuch)
    {
        hitPoints = -1;
        // Ends the countdown, so the next Update kills it without the dying phase.
        deathCountdown = -1;
    }
    if (hitPoints > 0) return;
    // Later hits still flash, but the screech plays only once.
    if (dying) return;
    GameEffects().PlaySound(&Bundle_Sounds::mSndCritterScreech, 1.0f, 1.0f);
    dying = true;
}

void BlueGuy::Energize()
{
    EnergizeMonster(*this);
}

void BlueGuy::Draw()
{
    DrawWithWhiteFlash(dying, deathCountdown, flash, [this] { DrawGuy(); });
}

void BlueGuy::DrawGuy()
{
    Graphics* g = gGraphicsPtr;
    if (!g || !gBundle_Play) return;
    ZarnPoint shake;
    if (dying)
    {
        ZarnPoint d = gMath.AngleToVector(gRand);
        shake = d * (RandomFraction() * 6.0f);
        g->Translate(shake);
    }
    if (Sprite* body = Frame(BlueGuySprites(energyLevel), static_cast<int>(wingPhase)))
        body->Center(position.x, position.y);
    if (blinkTimer != 0)
    {
        if (Sprite* closed = Frame(BlueGuyBlinkSprites(), EnergySet(energyLevel)))
            closed->Center(position.x, position.y);
    }
    else
    {
        ZarnPoint eye = position + gMath.AngleToVector(eyeAngle) * eyeDistance;
        gBundle_Play->mEye.Center(eye.x, eye.y);
    }
    // Undoes the shake, which would otherwise shift everything drawn afterwards.
    if (dying) g->Translate(-shake.x, -shake.y);
}

// --- The older save form ---

namespace
{

// The three entries without Look() steer the behaviour; the others affect only the drawing.
constexpr KindField kBlueGuyFields[] = {
    Field<&BlueGuy::wingPhase>("wingPhase", 0, 1).Look(),
    Field<&BlueGuy::wingDirection>("wingDirection", 0, 2).Look(),
    Field<&BlueGuy::flash>("flash", 0, 3).Look(),
    Field<&BlueGuy::dying>("dying", 2, 4),
    Field<&BlueGuy::deathCountdown>("deathCountdown", 3, 5),
    Field<&BlueGuy::verticalSpeed>("verticalSpeed", 1, 6),
    Field<&BlueGuy::blinkTimer>("blinkTimer", 0, 7).Look(),
    Field<&BlueGuy::eyeAngle>("eyeAngle", 0, 8).Look(),
    Field<&BlueGuy::eyeTargetAngle>("eyeTargetAngle", 0, 9).Look(),
    Field<&BlueGuy::eyeDistance>("eyeDistance", 0, 10).Look(),
    Field<&BlueGuy::eyeTargetDistance>("eyeTargetDistance", 0, 11).Look(),
};

}  // namespace

void BlueGuy::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kBlueGuyFields);
}

std::span<KindField const> BlueGuy::Fields() const
{
    // The table has static storage, so the returned span stays valid.
    return kBlueGuyFields;
}
