/*
 * Switches the hub on when its crystals suffice, orders its pads into a ring, moves the robot
 * along that ring and animates the hub. AddCrystal sets on and powers the pads; Update then runs
 * the lamp, light and sway timers that Draw reads. SortTelepads has to run after telepads is
 * filled and before Teleport, which takes the entry after the departing pad.
 */
#include "game/game_links.h"
#include "game/teleporters/teleporter_telematic.h"

#include <algorithm>
#include <vector>

#include "engine/zarn_savegame.h"
#include "engine/cr_trig.h"
#include "engine/zarn_color.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "engine/zarn_utils.h"
#include "game/world/block_codes.h"
#include "game/world/kind_fields.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"

namespace
{

// x offsets of the six light columns and of the five bulbs.
constexpr float kColumnX[6] = {-20, -13, -6, 5, 12, 19};
constexpr float kBulbX[5] = {-3, -10, -17, 11, 18};

}  // namespace

Telematic::Telematic()
{
    typeId = kTypeTelematic;
    swingStep = gRandom.Get(10) < 5 ? 1.0f : -1.0f;
}

void Telematic::AddCrystal(int n)
{
    crystals += n;
    // With slotsNeeded 3, the step from 2 to 3 crystals passes; with slotsNeeded 0 even n = 0
    // passes, since 0 < 0 is false.
    if (broken || crystals < slotsNeeded) return;
    on = true;
    for (int k = 0; k < 6; k++)
    {
        lightLevels[k] = 0.0f;
        lightTargets[k] = static_cast<float>(gRandom.Get(2) + 2);
    }
    if (slotsNeeded > 0)
    {
        GameEffects().PlaySound(&Bundle_Sounds::mSndTelematicOn, 1.0f, 1.0f);
        whiteFlash = 1.0f;
    }
    if (!gWorld) return;
    IPoint mine = World::WorldToGrid(position);
    ObjectManager& list = gWorld->objects;
    // Pads are matched by hubCell and not through telepads, because that list can also hold pads
    // for which the builders found no route and set no hubCell.
    for (int i = 0; i < list.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(list[i]);
        if (p->typeId != kTypeTelepad) continue;
        Telepad* pad = static_cast<Telepad*>(p);
        if (pad->hubCell.x == mine.x && pad->hubCell.y == mine.y) pad->powered = true;
    }
}

void Telematic::SortTelepads()
{
    if (telepads.IsEmpty()) return;
    // The pads with their keys, sorted through the engine's stable float-key sort.
    struct Keyed
    {
        Telepad* pad;
        float key;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(telepads.GetCount()));
    for (Telepad* pad : telepads)
    {
        // Rows grow downwards, so the y difference is negated: a pad straight above gives 0, one
        // to the right 90, one to the left -90, which becomes 270.
        float angle = cr_atan2f(pad->position.x - position.x, -(pad->position.y - position.y)) *
                      180.0f / gMath.mPI;
        if (angle < 0.0f) angle += 360.0f;
        keyed.push_back(Keyed{pad, clockwise ? angle : -angle});
    }
    PointerList<void*> order;
    for (Keyed& k : keyed) order.Add(&k);
    Utils::SortListByZ(order, &keyed[0], &keyed[0].key);
    telepads = PointerList<Telepad*>();
    for (void* k : order) telepads.Add(static_cast<Keyed*>(k)->pad);
    // Closes the ring: A, B, C becomes A, B, C, A, so C leads to A and a lone pad leads to itself.
    // Sorting a closed list again would put A next to itself, so the list must be refilled before
    // another sort.
    telepads.Add(telepads[0]);
}

void Telematic::Teleport(Player* from)
{
    GameEffects().StopSound(&Bundle_Sounds::mSndTeleSizzle);
    if (!gWorld) return;
    World& world = *gWorld;
    world.flash = 1.5f;
    int at = -1;
    for (int i = 0; i < telepads.GetCount(); i++)
    {
        if (telepads[i] == from)
        {
            at = i;
            break;
        }
    }
    // A pad missing from the list sends nobody, though the flash is already set. The search stops
    // at the first match, so the repeated pad at the end is not taken as the start.
    if (at < 0 || at + 1 >= telepads.GetCount()) return;
    Telepad* target = telepads[at + 1];
    if (Robot* robot = world.robot)
    {
        robot->position = target->position;
        // Lifted out of walls, at most 299 units.
        robot->FixPosition(false);
    }
    // The robot now stands on this pad; the cooldown keeps it from being charged and sent on at
    // once.
    target->cooldown = 10;
    GameEffects().PlaySound(&Bundle_Sounds::mSndTeleport, 1.0f, 1.0f);
    world.shake = 20.0f;
    lastPadCell = World::WorldToGrid(from->position);
}

void Telematic::Update()
{
    whiteFlash = std::max(0.0f, whiteFlash - 0.1f);
    if (on)
    {
        blinkTime = std::max(0, blinkTime - 1);
        int wait = fidgetWait;
        fidgetWait -= 1;
        if (wait <= 1)
        {
            fidget = gRandom.Get(10000);
            fidgetWait = gRandom.Get(5) + 5;
        }

        int pause = swingPause;
        // Stays at 0 once there, so the sway moves on each tick until a turn sets a new pause. A
        // pause of 15 gives 14 still ticks and moves on the fifteenth.
        swingPause = std::max(0, pause - 1);
        if (pause <= 1)
        {
            swing += swingStep * 0.25f;
            if (swing > 15.0f)
            {
                swing = 15.0f;
                swingStep = -1.0f;
                swingPause = gRandom.Get(50) + 15;
            }
            else if (swing < -15.0f)
            {
                swing = -15.0f;
                swingStep = 1.0f;
                swingPause = gRandom.Get(50) + 15;
            }
        }

        int blink = blinkWait;
        blinkWait -= 1;
        if (blink <= 1)
        {
            blinkTime = gRandom.Get(10) + 10;
            blinkWait = gRandom.Get(100) + 50;
            // A short wait can end before blinkTime does, which keeps the lamp lit: blinkTime 15
            // with a wait of 5 is renewed with 10 ticks left.
            if (gRandom.Get(10) == 3) blinkWait = gRandom.Get(10) + 5;
        }

        for (int k = 0; k < 6; k++)
        {
            // A level less than one step above its target drops below it here and is raised again
            // by the next test, so it hovers within a step of the target.
            if (lightLevels[k] > lightTargets[k]) lightLevels[k] -= 0.1f;
            if (lightLevels[k] < lightTargets[k]) lightLevels[k] += 0.1f;
            if (gRandom.Get(25) == 3) lightTargets[k] = static_cast<float>(gRandom.Get(4));
        }
    }
    bulbPhase += 0.05f;
}

void Telematic::Draw()
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    Bundle_Play& play = *gBundle_Play;
    Graphics& g = *gGraphicsPtr;
    float x = position.x;
    float y = position.y;
    play.mTelematic.Draw(x, y);
    if (!on)
    {
        play.mTelematicPart.Draw(x, y);
        return;
    }
    (blinkTime > 0 ? play.mTelematicLampOn : play.mTelematicLampOff).Draw(x + swing, y - 1.0f);
    // The crystals drawn in a column are its level rounded up: 2.0 draws two, 2.1 draws three, 0
    // draws none.
    for (int k = 0; k < 6; k++)
        for (int i = 1; static_cast<float>(i - 1) < lightLevels[k]; i++)
            play.mTelematicCrystal.Draw(x + kColumnX[k],
                                        y + 15.0f - 4.5f * static_cast<float>(i - 1));
    int phase = static_cast<int>(bulbPhase);
    for (int b = 0; b < 5; b++)
    {
        Color c;
        c.Primary((phase + b) % 4);
        g.SetColor(c.Pastel(0.27f));
        play.mComputronLight.Draw(x + kBulbX[b], y - 24.0f);
        g.SetColor(1.0f, 1.0f, 1.0f, 0.5f + 0.5f * gRandom.Fraction());
        play.mComputronLightGlow.Draw(x + kBulbX[b], y - 24.0f);
    }
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (whiteFlash > 0.0f)
    {
        g.RenderWhite(true);
        g.SetColor(1.0f, 1.0f, 1.0f, whiteFlash);
        play.mTelematic.Draw(x, y);
        g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        g.RenderWhite(false);
    }
}

// --- The older save form ---

namespace
{

// Sync and Fields share this table, so both forms carry the same fields. broken, the light levels
// and targets and the telepads list are not in it.
constexpr KindField kTelematicFields[] = {
    Field<&Telematic::slotsNeeded>("slotsNeeded", 1, 1),
    Field<&Telematic::crystals>("crystals", 2, 2),
    Field<&Telematic::on>("on", 3, 3),
    Field<&Telematic::swing>("swing", 0, 4).Look(),
    Field<&Telematic::swingStep>("swingStep", 0, 5).Look(),
    Field<&Telematic::swingPause>("swingPause", 0, 6).Look(),
    Field<&Telematic::fidget>("fidget", 0, 7).Look(),
    Field<&Telematic::fidgetWait>("fidgetWait", 0, 8).Look(),
    Field<&Telematic::blinkTime>("blinkTime", 0, 9).Look(),
    Field<&Telematic::blinkWait>("blinkWait", 0, 10).Look(),
    Field<&Telematic::bulbPhase>("bulbPhase", 0, 11).Look(),
    Field<&Telematic::whiteFlash>("whiteFlash", 0, 12).Look(),
    Field<&Telematic::lastPadCell>("lastPadCell", 4, 13),
    Field<&Telematic::clockwise>("clockwise", 0, 14),
};

}  // namespace

void Telematic::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kTelematicFields);
}

std::span<KindField const> Telematic::Fields() const
{
    return kTelematicFields;
}
