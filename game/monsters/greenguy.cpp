/*
 * Runs a monster that stands on a floor and stretches a stalk toward a robot above it. Near the
 * view, an update aims the stalk, moves its length toward the target and rebuilds the collision
 * box from that length. The box is what hurts the robot and also what Draw measures the stalk by,
 * so the two agree. Death has no countdown: once dying is set, Update kills it in the same pass.
 */
#include "game/monsters/greenguy.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/world/kind_fields.h"
#include "game/monsters/monster_common.h"
#include "game/monsters/monster_draw.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"

Greenguy::Greenguy()
{
    typeId = kTypeGreenguy;
    monster = true;
    hitPoints = 8;
    collisionRect = ZarnRect(-20, -20, 40, 40);
    tickCount = gRandom.Get(360);
}

void Greenguy::Update()
{
    World& world = *gWorld;
    tickCount += 1;
    // Beyond 400 units from the view the stalk, timers and floor test stand still, but the tick
    // count and the dying test below still run.
    ZarnRect near(world.viewRect.x - 400.0f, world.viewRect.y - 400.0f, world.viewRect.w + 800.0f,
                  world.viewRect.h + 800.0f);
    if (near.ContainsPoint(position)) NearUpdate(world);
    if (!dying) return;
    Kill();
    GiveKillCredit(world);
    world.flash = 0.5f;
    DeathBurst(world, position, Color(1.0f, 0.5f, 0.0f, 1.0f));
}

void Greenguy::NearUpdate(World& world)
{
    // Separate locals fix the order of the random draws; as arguments of one call their order
    // would be left to the compiler. One offset changes per update, within 2 units sideways and 1
    // up or down.
    float fa = RandomFraction();
    float fb = RandomFraction();
    int row = gRandom.Get(20);
    int column = gRandom.Get(2);
    jitter[row][column] = ZarnPoint(fa * 4.0f - 2.0f, fb * 2.0f - 1.0f);
    floorPhase = static_cast<uint8_t>(floorPhase + 1 >= 6 ? 0 : floorPhase + 1);
    if (gRandom.Get(30) == 3) eyeOffset = RandomFraction();
    Robot* robot = world.robot;
    if (robot) facing = robot->position.x > position.x ? -1.0f : 1.0f;
    AimStalk(world);
    // The stalk grows by 10 an update but shrinks by 1, and not before the hold has run out. After
    // the last update that reached the target, the length stays for 79 updates and shrinks on the
    // 80th.
    if (stalkLength > stalkTarget && !(holdTimer > 0))
        stalkLength = std::max(stalkLength - 1.0f, stalkTarget);
    if (stalkTarget > stalkLength) stalkLength = std::min(stalkLength + 10.0f, stalkTarget);
    if (stalkTarget >= stalkLength) holdTimer = 80;
    // The box grows upward only: a length of 100 gives a top of -120 and a height of 140, with the
    // bottom still at 20.
    collisionRect = ZarnRect(-20, -(stalkLength + 20.0f), 40, stalkLength + 40.0f);
    holdTimer = std::max(holdTimer, 1) - 1;
    HitRobotWith(world, *this);
    if (floorPhase == 0 && world.GetGrid(cell.x, cell.y + 1) == kBlockEmpty)
    {
        // Update tests dying right after this returns, so losing the floor kills at once.
        hitPoints = -1;
        dying = true;
    }
}

void Greenguy::AimStalk(World& world)
{
    Robot* robot = world.robot;
    // The robot is compared with the previous target, not the base. At y 500 with the robot at
    // 420, the target becomes 80; on the next update 420 is not above 425 and it falls to 0, then
    // returns to 80. The hold timer keeps the length through the gaps.
    if (!robot || !(position.y - stalkTarget > robot->position.y + 5.0f))
    {
        stalkTarget = 0.0f;
        return;
    }
    stalkTarget = std::min(120.0f, position.y - robot->position.y);
    if (!(stalkTarget > 0.0f)) return;
    // Probes climb in steps of 5 from 20 above the position. If the probe at 40 is the first
    // blocked one, the target is 40, so the stalk stops below a ceiling.
    for (float s = 0.0f; s < stalkTarget; s += 5.0f)
    {
        IPoint c = World::WorldToGrid(position.x, position.y - s - 20.0f);
        if (world.IsBlocked(c.x, c.y, true))
        {
            stalkTarget = s;
            break;
        }
    }
}

void Greenguy::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!g || !gBundle_Play) return;
    Bundle_Play& play = *gBundle_Play;
    ZarnRect r = collisionRect;
    g->PushTranslate();
    g->Translate(position);
    g->PushClip();
    g->Clip(r.x - 100.0f, r.y, 200.0f, r.h);
    g->Translate(facing * 5.0f,
                 cr_sinf(static_cast<float>(tickCount) * 4.0f * gMath.mPI / 180.0f) * 2.0f);
    auto draw = [&](Sprite& sprite, float x, float y) {
        Matrix m;
        m.Scale(facing, 1, 1);
        SetMatrixPosition(m, ZarnPoint(x, y));
        sprite.Draw(m);
    };
    // A top above -20 means the stalk has some length; at rest just the head, mark and base are
    // drawn.
    if (r.y < -20.0f)
    {
        // A stalk of at most 120 units takes 21 steps; the cap keeps a length read from a file
        // from stalling the frame.
        constexpr int kMaxSteps = 64;
        float b = facing > 0.0f ? -10.0f : 10.0f;
        int step = 0;
        int n = 0;
        for (float s = r.y + 35.0f; s < r.y + r.h + 8.0f && step < kMaxSteps; s += 8.0f, step++)
        {
            // Side pieces sit on odd steps. The cap of 64 would allow 32 of them, so the test on n
            // keeps the index within the 20 jitter rows.
            if (step % 2 == 1 && n < 20)
            {
                ZarnPoint j = jitter[n][0];
                draw(play.mGreenguySide, b + j.x, s - 5.0f + j.y);
                n++;
            }
        }
        step = 0;
        for (float s = r.y + 35.0f; s < r.y + r.h + 8.0f && step < kMaxSteps; s += 8.0f, step++)
            draw(play.mGreenguyStem, 0, s);
        step = 0;
        n = 0;
        // This second set uses the other jitter column and comes after the stem, so it lies in
        // front of it.
        for (float s = r.y + 35.0f; s < r.y + r.h + 8.0f && step < kMaxSteps; s += 8.0f, step++)
        {
            if (step % 2 == 1 && n < 20)
            {
                ZarnPoint j = jitter[n][1];
                draw(play.mGreenguySide, j.x, s + j.y);
                n++;
            }
        }
    }
    draw(play.mGreenguyHead, 0, r.y + 35.0f);
    draw(play.mGreenguyMark, -eyeOffset,
         r.y + 35.0f + 0.5f * cr_sinf(static_cast<float>(tickCount) * 10.0f * gMath.mPI / 180.0f));
    g->PopClip();
    g->PopTranslate();
    // The base comes after both pops, so it takes world coordinates and is not clipped to the box.
    play.mGreenguyBase.Center(position.x, position.y);
}

// --- The older save form ---

namespace
{

constexpr KindField kGreenguyFields[] = {
    Field<&Greenguy::facing>("facing", 0, 1),
    Field<&Greenguy::stalkLength>("stalkLength", 1, 2),
    Field<&Greenguy::stalkTarget>("stalkTarget", 2, 3),
    Field<&Greenguy::holdTimer>("holdTimer", 3, 4),
    Field<&Greenguy::dying>("dying", 4, 5).Physics2(),
    Field<&Greenguy::tickCount>("tickCount", 0, 6).Physics2().Look(),
    Field<&Greenguy::floorPhase>("floorPhase", 5, 7).Physics2(),
    Field<&Greenguy::eyeOffset>("eyeOffset", 0, 8).Physics2().Look(),
};

}  // namespace

void Greenguy::Sync(SaveGame& save)
{
    Player::Sync(save);
    // The chunk is opened by hand because the jitter has to go inside it, after the table's
    // fields. Loading reads in this same order, so moving a step would break existing saves.
    save.StartChunk();
    SyncFields(save, this, kGreenguyFields);
    // Then the eye jitter, which the table does not describe.
    if (SyncsPhysics2())
    {
        for (auto& row : jitter)
            for (ZarnPoint& offset : row) save.Sync(&offset);
    }
    save.EndChunk();
}

std::span<KindField const> Greenguy::Fields() const
{
    return kGreenguyFields;
}
