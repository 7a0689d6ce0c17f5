/*
 * Moves, lists and draws the Phages. The first update derives speed, size and turning from the
 * starting position, and later ones run in a fixed order: chewing off a touch, sleep, chase or
 * drift, separation, then contact with the robot. Awake Phages find each other through the list in
 * their home world, which a sleeping one leaves and rejoins at the end. The chewing phase, the
 * mouth and the speed carry over from tick to tick and link these steps.
 */
#include "game/monsters/phage.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "app/zarn_app.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/game_state.h"
#include "game/world/kind_fields.h"
#include "game/robot/lazor.h"
#include "game/monsters/monster_common.h"
#include "game/monsters/monster_draw.h"
#include "game/robot/robot.h"
#include "game/world/world.h"

// The result is at least 0 and below 1. The fraction of v is dropped first, so 10.2 and 10.9 give
// the same answer.
float PhageFraction(float v)
{
    uint32_t hash = PositionHash(PositionKey(v));
    return static_cast<float>(hash % 1000000u) / 1000000.0f;
}

float PhageAngle(ZarnPoint from, ZarnPoint to)
{
    // The swapped arguments and the negated y put 0 straight up and make angles grow clockwise: a
    // target directly to the right gives 90, one directly to the left gives -90, moved to 270.
    float a = cr_atan2f(to.x - from.x, -(to.y - from.y)) * 180.0f / gMath.mPI;
    if (a < 0.0f) a += 360.0f;
    return a;
}

Phage::Phage()
{
    // home must be set before List(), which does nothing without it.
    home = gWorld;
    typeId = home && home->physicsVersion >= 2 ? kTypePhage : kTypeRadio;
    monster = true;
    nibblePitch = gRandom.Get(2) == 0 ? 1.25f : 1.0f;
    nibblePhase = static_cast<uint8_t>(gPhysicsRand.Get(3));
    List();
}

Phage::~Phage()
{
    // Unlist() goes through home, so the home world has to outlive its Phages.
    Unlist();
}

void Phage::List()
{
    if (!home) return;
    home->monsters.phageList.Add(this);  // the list refuses a second entry
    listed = true;
}

void Phage::Unlist()
{
    if (home) home->monsters.phageList.Remove(this);
    listed = false;
}

float Phage::FallOffVolume() const
{
    World* world = gWorld;
    if (!world || !world->robot) return size;
    float d =
        gMath.Distance(position.x, position.y, world->robot->position.x, world->robot->position.y);
    float l = 0.0f;
    if (gAppPtr)
    {
        AppGraphicsLink& g = gAppPtr->Graphics();
        l = static_cast<float>(g.PageWidth()) - g.ReservedMarginX();
    }
    if (!(l > 0.0f)) return size;
    // With l = 800, a distance of 400 gives t = 0, 800 gives 0.5 and 1200 gives 1.
    float t = std::min(std::max((d - l / 2.0f) / l, 0.0f), 1.0f);
    return (1.0f - t) * size;
}

void Phage::FirstUpdate()
{
    float p = position.x * position.y;
    topSpeed = PhageFraction(p) * 0.5f + 3.25f;
    float g = PhageFraction(p + p);
    heading = 360.0f * g;
    size = g * 0.22f + 0.8f;
    collisionRect = ZarnRect(-25.0f * size, -25.0f * size, 50.0f * size, 50.0f * size);
    turnRate = 1.5f - PhageFraction(5.0f * p) * 0.75f;
}

void Phage::Nibble(float volume)
{
    int was = mouth;
    mouth = 1 - mouth;
    // The sound belongs to the change from 1 to 0, so it plays on every second call, and its pitch
    // alternates between 1.0 and 1.25.
    if (was != 1) return;
    GameEffects().PlaySound(&Bundle_Sounds::mSndPhageNibble, nibblePitch, volume);
    nibblePitch = nibblePitch == 1.0f ? 1.25f : 1.0f;
}

void Phage::Update()
{
    World& world = *gWorld;
    if (topSpeed == 0.0f) FirstUpdate();
    // Counts 3, 2, 1, 0 and round again, so the mouth moves at most once in four ticks.
    nibblePhase = nibblePhase == 0 ? 3 : static_cast<uint8_t>(nibblePhase - 1);
    // After a touch the Phage stays put and cannot hurt the robot again until the swelling is
    // gone: from 1.25 at 0.015 a tick, about 17 ticks. Chewing meanwhile sets the speed to
    // topSpeed, so it leaves at full speed.
    if (bloat > 1.001f)
    {
        bloat = std::max(1.0f, bloat - 0.015f);
        if (nibblePhase == 0)
        {
            int was = mouth;
            Nibble(size);
            if (was == 1) speed = topSpeed;
        }
        return;
    }
    awakeTimer = std::max(awakeTimer, 1) - 1;
    if (world.viewRect.ContainsPoint(position)) awakeTimer = 400;
    if (awakeTimer == 0)
    {
        if (listed) Unlist();
        // Clearing chasing here keeps a Phage that wakes while seen from playing the stop sound.
        chasing = 0;
        return;
    }
    if (!listed) List();
    Robot* robot = world.robot;
    // A missing robot counts as seen, which keeps Chase() from dereferencing null. A moveDirection
    // of 0 or an equal x counts as unseen.
    bool seen = !robot || (robot->moveDirection > 0.0f && position.x > robot->position.x) ||
                (robot->moveDirection < 0.0f && robot->position.x > position.x);
    if (seen)
        Drift(world);
    else
        Chase(world);
    Separate();
    if (!robot) return;
    ZarnRect r = robot->collisionRect;
    ZarnRect robotBox(robot->position.x + r.x, robot->position.y + r.y + 5.0f, r.w, r.h - 10.0f);
    if (CollisionBox().Intersects(robotBox))
    {
        robot->Die(false, false);
        bloat = 1.25f;
    }
}

void Phage::Chase(World& world)
{
    Robot& robot = *world.robot;
    chasing = 1;
    // From rest, a topSpeed of 3.25 takes 241 ticks to reach.
    speed = std::min(speed + 0.0135f, topSpeed);
    float target = PhageAngle(position, robot.position);
    heading = heading + gMath.GetBestRotation(heading, target) * turnRate;
    position = position + gMath.AngleToVector(heading) * speed;
    if (nibblePhase == 0) Nibble(FallOffVolume());
}

void Phage::Drift(World& world)
{
    // chasing is still 1 only on the first tick after a chase, so the sound and puff come once per
    // stop.
    if (chasing == 1 && world.robot)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndPhageStop, 1.0f, FallOffVolume());
        AddPhageStopPuff(world, position);
    }
    // Keeps 0.9025 of the speed each tick: 3.5 drops below 0.1 after 35 ticks.
    speed = speed * 0.95f * 0.95f;
    mouth = 0;
    position = position + gMath.AngleToVector(heading) * speed;
    chasing = 0;
}

void Phage::Separate()
{
    if (!home) return;
    PointerList<Phage*>& list = home->monsters.phageList;
    for (int i = 0; i < list.GetCount(); i++)
    {
        Phage* q = list[i];
        if (q == this) continue;
        float qr = 20.0f * q->size;
        float r = 20.0f * size;
        if (!gMath.EllipseIntersect(q->position, ZarnPoint(qr, qr), position, ZarnPoint(r, r)))
            continue;
        // Only this Phage moves, by 0.75 away from q; q makes its own move in its own update. The
        // position changes inside the loop, so later entries are tested against the new place.
        position = position - 0.75f * gMath.AngleToVector(PhageAngle(position, q->position));
    }
}

void Phage::Ouch(int)
{
    // A zero direction has no length to divide by. For (3, 4) the length is 5 and the push is
    // (4.8, 6.4).
    if (gOuchDir.x == 0.0f && gOuchDir.y == 0.0f) return;
    position = position + gOuchDir * 8.0f / gOuchDir.Length();
}

void Phage::Draw()
{
    Sprite* frame = Frame(PhageSprites(), mouth);
    if (!frame) return;
    Matrix m;
    m.RotateZ(heading);
    float s = size * bloat;
    m.Scale(s, s, 1.0f);
    SetMatrixPosition(m, position);
    frame->Draw(m);
}

// --- The older save form ---

namespace
{

// listed and home are not in the table: the constructor sets them, and Update() then corrects the
// listing from awakeTimer. Keeping topSpeed here stops a restored Phage from hashing new traits
// out of a position it has since moved to.
constexpr KindField kPhageFields[] = {
    Field<&Phage::heading>("heading", 1, 1),
    Field<&Phage::speed>("speed", 2, 2),
    Field<&Phage::topSpeed>("topSpeed", 3, 3),
    Field<&Phage::turnRate>("turnRate", 4, 4),
    Field<&Phage::nibblePitch>("nibblePitch", 0, 5).Look(),
    Field<&Phage::size>("size", 7, 6),
    Field<&Phage::chasing>("chasing", 5, 7),
    Field<&Phage::mouth>("mouth", 8, 8),
    Field<&Phage::nibblePhase>("nibblePhase", 9, 9),
    Field<&Phage::bloat>("bloat", 10, 10),
    Field<&Phage::awakeTimer>("awakeTimer", 6, 11),
};

}  // namespace

void Phage::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kPhageFields);
}

std::span<KindField const> Phage::Fields() const
{
    return kPhageFields;
}
