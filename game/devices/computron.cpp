/*
 * Keeps one checkpoint active and animates its face and lights. Update has two paths: an active
 * Computron heals the robot and advances its animation, while an inactive one waits for the robot
 * and then takes over the respawn point. Taking over goes through World::TurnOffComputrons, which
 * clears the flag of the others. Draw rebuilds the light pattern from displaySeed, so only the
 * seed needs to be kept.
 */
#include "game/devices/computron.h"

#include <algorithm>
#include <cmath>

#include "engine/zarn_savegame.h"
#include "engine/zarn_color.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"

namespace
{

void ShowEncoded(World& world)
{
    world.AddMessage("ROBOT PATTERN ENCODED", "TRANSMATTER COMPUTRON", 8.0f);
}

void PlayComputron()
{
    GameEffects().PlaySound(&Bundle_Sounds::mSndComputron, 1.0f, 1.0f);
}

}  // namespace

Computron::Computron()
{
    typeId = kTypeComputron;
    hitPoints = 1;
    monster = false;
    faceSpeed = gRandom.Get(10) < 5 ? 1.0f : -1.0f;
}

bool Computron::RobotInside() const
{
    Robot* robot = gWorld ? gWorld->robot : nullptr;
    if (!robot) return false;
    float dx = robot->position.x - position.x;
    float dy = robot->position.y - position.y;
    float d2 = dx * dx + dy * dy;
    return d2 <= 0.0f || std::sqrt(d2) < 26.666666f;
}

void Computron::Update()
{
    World& world = *gWorld;
    glow = std::max(0.0f, glow - 0.1f);
    // The old value must be copied before it is overwritten, as the entry test further down
    // compares the two. Before physics 2 robotWasInside is not updated here.
    bool wasInside = robotWasInside;
    if (world.physicsVersion > 1) robotWasInside = RobotInside();
    bool inside = RobotInside();
    Robot* robot = world.robot;
    if (active)
    {
        if (inside && robot)
        {
            // The refill below makes this test false on the next tick, so sound and message come
            // once per loss of hearts and not on every tick the robot stands here.
            if (robot->hitPoints < robot->maxHearts)
            {
                PlayComputron();
                ShowEncoded(world);
            }
            robot->hitPoints = robot->maxHearts;
        }
        blinkTimer = std::max(blinkTimer, 1) - 1;
        int oldDisplay = displayTimer;
        displayTimer -= 1;
        // A new pattern comes every 5 to 9 updates: a timer of 5 counts through four of them and
        // draws a new seed on the fifth.
        if (oldDisplay <= 1)
        {
            displaySeed = gRandom.Get(10000);
            displayTimer = gRandom.Get(5) + 5;
        }
        int oldPause = facePause;
        facePause = std::max(oldPause, 1) - 1;
        // While the pause is above 1 the face holds still, otherwise it moves one unit per tick.
        // From 0 moving right, the ninth step gives 9, which is set back to 8, turns the face
        // round and pauses it for 15 to 64 ticks.
        if (oldPause <= 1)
        {
            faceOffset += faceSpeed;
            if (faceOffset > 8.0f)
            {
                facePause = gRandom.Get(50) + 15;
                faceOffset = 8.0f;
                faceSpeed = -1.0f;
            }
            else if (faceOffset < -8.0f)
            {
                facePause = gRandom.Get(50) + 15;
                faceOffset = -8.0f;
                faceSpeed = 1.0f;
            }
        }
        int oldWait = blinkWait;
        blinkWait -= 1;
        if (oldWait <= 1)
        {
            blinkTimer = gRandom.Get(10) + 5;
            blinkWait = gRandom.Get(100) + 50;
            // One wait in ten is only 5 to 14 ticks instead of 50 to 149. As a blink itself lasts
            // 5 to 14, a short wait can restart one that is still running.
            if (gRandom.Get(10) == 3) blinkWait = gRandom.Get(10) + 5;
        }
        return;
    }
    if (!inside) return;
    // Under physics 2 a robot that stays inside cannot activate the machine again after another
    // one took over; it has to leave first. With the flag at its initial false, a robot inside on
    // the first update counts as entering.
    if (world.physicsVersion > 1 && wasInside) return;
    // This must come before the next line, because it clears the flag of every Computron in the
    // main list, this one included.
    world.TurnOffComputrons();
    active = true;
    PlayComputron();
    faceOffset = 0.0f;
    faceSpeed = gRandom.Get(10) < 5 ? 1.0f : -1.0f;
    // The face was just centred, so it looks straight ahead for about 100 ticks before it starts
    // to wander.
    facePause = 100;
    ShowEncoded(world);
    world.respawnPoint = position;
    world.respawnTrack = world.musicTrack;
    if (robot) robot->hitPoints = robot->maxHearts;
    // Must follow the assignment from musicTrack: a song waiting to start replaces the one still
    // playing.
    if (world.musicChangePending) world.respawnTrack = world.pendingTrack;
    glow = 1.0f;
}

void Computron::Draw()
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    Bundle_Play& play = *gBundle_Play;
    Graphics& g = *gGraphicsPtr;
    float x = position.x;
    float y = position.y;
    if (!active)
    {
        play.mComputronOff.Center(x, y - 8.0f);
    }
    else
    {
        play.mComputronOn.Center(x, y - 8.0f);
        Sprite& face = blinkTimer == 0 ? play.mComputronPartA : play.mComputronPartB;
        face.Center(x + faceOffset, y - 8.0f);
        // The pattern depends only on the display seed; the glare flickers every frame.
        ZarnRandom lights;
        lights.Seed(displaySeed);
        // Each of the 7 x 5 lights is lit with a chance of 1 in k, where k is 2 to 6 for the whole
        // pattern. Later draws depend on earlier ones, so changing the loop order or adding a draw
        // from lights alters the picture for a given seed.
        int k = lights.Get(5) + 2;
        for (int c = 6; c >= 0; c--)
        {
            for (int r = 4; r >= 0; r--)
            {
                if (lights.Get(k) != 0) continue;
                Color colour;
                colour.Primary(lights.Get(5));
                g.SetColor(colour.r, colour.g, colour.b, 0.5f + 0.5f * lights.Fraction());
                float fc = static_cast<float>(c);
                float fr = static_cast<float>(r);
                play.mComputronLight.Center(x - 17.0f + 4.65f * fc, y - 6.0f + 4.5f * fr);
                // The glare takes its strength from gRandom and not from lights, so its flicker
                // leaves the pattern's sequence alone.
                g.SetColor(1, 1, 1, 0.5f + 0.5f * gRandom.Fraction());
                play.mComputronLightGlow.Center(x - 17.5f + 4.65f * fc, y - 6.5f + 4.5f * fr);
            }
        }
        g.SetColor(1, 1, 1, 1);
    }
    if (glow != 0.0f)
    {
        g.RenderWhite(true);
        g.SetColor(1, 1, 1, glow);
        play.mComputronOff.Center(x, y - 8.0f);
        g.SetColor(1, 1, 1, 1);
        g.RenderWhite(false);
    }
}

// Every Computron of the main list loses its active flag: the one the robot enters next
// becomes the only checkpoint.
void World::TurnOffComputrons()
{
    for (int i = 0; i < objects.GetCount(); i++)
    {
        Player* object = static_cast<Player*>(objects[i]);
        // The cast rests on the type id alone, so an object carrying this id has to be a
        // Computron.
        if (object->typeId == kTypeComputron) static_cast<Computron*>(object)->active = false;
    }
}

// --- The older save form ---

namespace
{

// Only active and robotWasInside steer the checkpoint; the Look() entries are animation. If
// robotWasInside were lost on loading, a robot standing in an inactive Computron would count as
// entering under physics 2.
constexpr KindField kComputronFields[] = {
    Field<&Computron::active>("active", 1, 1),
    Field<&Computron::robotWasInside>("robotWasInside", 2, 0),
    Field<&Computron::faceOffset>("faceOffset", 0, 2).Look(),
    Field<&Computron::faceSpeed>("faceSpeed", 0, 3).Look(),
    Field<&Computron::facePause>("facePause", 0, 4).Look(),
    Field<&Computron::displaySeed>("displaySeed", 0, 5).Look(),
    Field<&Computron::displayTimer>("displayTimer", 0, 6).Look(),
    Field<&Computron::blinkTimer>("blinkTimer", 0, 7).Look(),
    Field<&Computron::blinkWait>("blinkWait", 0, 8).Look(),
    Field<&Computron::glow>("glow", 0, 9).Look(),
};

}  // namespace

void Computron::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kComputronFields);
}

std::span<KindField const> Computron::Fields() const
{
    return kComputronFields;
}
