/*
 * Runs a monster that flies sideways and turns at obstacles. Update picks a starting direction,
 * probes ahead, moves and touches the robot. Ouch just marks it as dying; later updates run the
 * countdown and do the kill. Draw reads the same direction, wing phase, flash and countdown
 * without changing them.
 */
#include "game/monsters/buzzoid.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "engine/zarn_matrix.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/monsters/monster_common.h"
#include "game/monsters/monster_draw.h"
#include "game/monsters/red_guy.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

Buzzoid::Buzzoid()
{
    typeId = kTypeBuzzoid;
    monster = true;
    hitPoints = 2;
    collisionRect = ZarnRect(-20, -20, 40, 40);
    wingPhase = RandomFraction() * 2.0f;
}

bool Buzzoid::Blocked(World& world, ZarnPoint probe, float dx)
{
    IPoint c = World::WorldToGrid(probe);
    return world.IsBlockedDir(c.x, c.y, dx, true) || world.CrateAt(probe);
}

void Buzzoid::Update()
{
    if (direction == 0.0f)
    {
        // The lowest bit of the mix is bit 0 of the key xor bit 11. A key of 2048 gives 1 and a
        // start to the right; 2049 gives 0 and a start to the left.
        uint32_t k = static_cast<uint32_t>(PositionKey(position.x, position.y));
        direction = ((k ^ (k >> 11)) & 1u) == 0 ? -1.0f : 1.0f;
    }
    flash = std::max(0.0f, flash - 0.1f);
    Player::Update();
    World& world = *gWorld;
    if (dying)
    {
        // From a countdown of 10 the kill comes on the tenth dying update. Returning early keeps a
        // dying Buzzoid from moving or hurting the robot.
        int was = deathCountdown;
        deathCountdown -= 1;
        if (was > 1) return;
        Kill();
        GiveKillCredit(world);
        DeathBurst(world, position, Color(1.0f, 0.0f, 1.0f, 1.0f));
        return;
    }
    // Older physics freezes it beyond 400 units from the view. The dying branch stands above this
    // test, so a death still finishes out there.
    if (world.physicsVersion < 2)
    {
        ZarnRect near(world.viewRect.x - 400.0f, world.viewRect.y - 400.0f,
                      world.viewRect.w + 800.0f, world.viewRect.h + 800.0f);
        if (!near.ContainsPoint(position)) return;
    }
    if (firstMove)
    {
        // With both sides blocked the second test wins and it starts to the right.
        if (Blocked(world, ZarnPoint(position.x + 40.0f, position.y), 1.0f)) direction = -1.0f;
        if (Blocked(world, ZarnPoint(position.x - 40.0f, position.y), -1.0f)) direction = 1.0f;
        firstMove = false;
    }
    float d = direction;
    if (Blocked(world, ZarnPoint(position.x + 20.0f * d, position.y), d))
    {
        direction = -d;
        turnPause = 45;
        speed = 0.0f;
        wingPhase = 0.0f;
        IPoint c = World::WorldToGrid(position);
        position = world.GridToWorld(c.x, c.y);
        // The direction is already flipped, so this shifts 4 units toward the obstacle: after a
        // flight to the right, x becomes the cell's x plus 4.
        position.x = position.x - 4.0f * direction;
    }
    position.x = position.x + direction * speed * 2.0f;
    int was = turnPause;
    turnPause -= 1;
    // The turn update itself takes the pause from 45 to 44, so speed grows again from the 45th
    // update, counting that one.
    if (was <= 1)
    {
        turnPause = 0;
        speed = std::min(speed + 0.1f, 3.5f);
    }
    wingPhase = wingPhase + speed * 0.4f;
    // Speed is capped at 3.5, so the phase gains at most 1.4 and one subtraction brings it back
    // below 2.
    if (wingPhase >= 2.0f) wingPhase -= 2.0f;
    HitRobotWith(world, *this);
}

void Buzzoid::Ouch(int n)
{
    flash = 1.0f;
    hitPoints = hitPoints - n - 1;
    if (hitPoints > 0 || dying) return;
    GameEffects().PlaySound(&Bundle_Sounds::mSndCritterScreech, 1.0f, 1.0f);
    dying = true;
}

void Buzzoid::Energize()
{
    EnergizeMonster(*this);
}

void Buzzoid::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    g->Translate(0, 4);
    ZarnPoint shake;
    if (dying)
    {
        // The offset is kept because the same amount has to be taken back after the overlays.
        shake = gMath.AngleToVector(gRand) * (RandomFraction() * 10.0f);
        g->Translate(shake);
    }
    Matrix m;
    m.Scale(direction, 1, 1);
    SetMatrixPosition(m, position);
    int frame = static_cast<int>(wingPhase);
    DrawFrame(BuzzoidSprites(energyLevel), frame, m);
    if (flash > 0.0f)
    {
        g->RenderWhite(true);
        g->SetColor(1, 1, 1, flash);
        DrawFrame(BuzzoidSprites(0), frame, m);
        g->SetColor(1, 1, 1, 1);
        g->RenderWhite(false);
    }
    if (dying)
    {
        // A countdown of 10 gives a half opaque white overlay, and 1 gives 0.95.
        g->SetColor(1, 1, 1, 1.0f - static_cast<float>(deathCountdown) / 20.0f);
        g->RenderWhite(true);
        DrawFrame(BuzzoidSprites(0), frame, m);
        g->RenderWhite(false);
        g->SetColor(1, 1, 1, 1);
        g->Translate(-shake.x, -shake.y);
    }
    g->Translate(0, -4);
}

// --- The older save form ---

namespace
{

constexpr KindField kBuzzoidFields[] = {
    Field<&Buzzoid::direction>("direction", 1, 1),
    // The older form stores the direction twice in a row; the second copy is the one that stays.
    Field<&Buzzoid::direction>("direction", 0, 2),
    Field<&Buzzoid::turnPause>("turnPause", 3, 3),
    Field<&Buzzoid::speed>("speed", 2, 4),
    Field<&Buzzoid::deathCountdown>("deathCountdown", 6, 5),
    Field<&Buzzoid::flash>("flash", 0, 6).Look(),
    Field<&Buzzoid::firstMove>("firstMove", 4, 7),
    Field<&Buzzoid::dying>("dying", 5, 8).Physics2(),
    Field<&Buzzoid::wingPhase>("wingPhase", 0, 9).Physics2().Look(),
};

}  // namespace

void Buzzoid::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kBuzzoidFields);
}

std::span<KindField const> Buzzoid::Fields() const
{
    return kBuzzoidFields;
}
