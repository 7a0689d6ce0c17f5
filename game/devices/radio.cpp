/*
 * Reacts once to each arrival of the robot, using touched as the memory of the tick before and the
 * lever's reach test. An arrival fires the switch id first, then shows the text and plays the
 * sound if there is any text. The rings run apart from this, on every tick, and Draw only reads
 * them.
 */
#include "game/devices/radio.h"

#include <algorithm>

#include "engine/zarn_savegame.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/devices/lever.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"

Radio::Radio()
{
    typeId = kTypeRadio;
    hitPoints = 1;
    monster = false;
}

void Radio::Update()
{
    World& world = *gWorld;
    bool was = touched;
    // A radio reaches as far as a lever.
    if (world.robot && Lever::ReachRect(world.robot->CollisionBox()).Intersects(CollisionBox()))
    {
        touched = true;
        if (!was)
        {
            if (switchId != 0) world.Activate(switchId, World::WorldToGrid(position));
            // The text is looked up only while empty, so a loaded or earlier text is kept; a
            // lookup that gives nothing is tried again on the next arrival.
            if (radioText.Len() == 0) radioText = world.GetRadioMessage(cell);
            if (radioText.Len() != 0)
            {
                // Only the shown text is filtered; radioText keeps the stored wording, which is
                // what gets saved.
                world.AddMessage("", GameShellMenus().FilterText(radioText), 0.0f);
                GameEffects().PlaySound(&Bundle_Sounds::mSndRadio, 1.0f, 1.0f);
            }
        }
    }
    else
    {
        touched = false;
    }
    // Erasing shifts the next ring into slot i, so i advances only when nothing was removed.
    for (size_t i = 0; i < waves.size();)
    {
        waves[i].scale += 0.025f;
        if (waves[i].scale > 2.0f)
            waves.erase(waves.begin() + static_cast<std::ptrdiff_t>(i));
        else
            i++;
    }
    int oldTimer = waveTimer;
    waveTimer -= 1;
    // True once the timer has run out; a new radio starts at 0 and so sends a ring on its first
    // update.
    if (oldTimer <= 1)
    {
        Wave wave;
        float f = gRandom.Fraction();
        wave.angle = 10.0f * f - 5.0f;
        waves.push_back(wave);
        waveTimer = gRandom.Get(10) + 30;
    }
}

void Radio::Draw()
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    Bundle_Play& play = *gBundle_Play;
    Graphics& g = *gGraphicsPtr;
    play.mRadio.Center(position.x, position.y);
    for (Wave const& wave : waves)
    {
        // Opacity stays at 0.65 until scale is about 1.13, then falls evenly to 0 at scale 2,
        // where the ring is removed.
        g.SetColor(1, 1, 1, std::min(0.65f, 1.5f * (1.0f - 0.5f * wave.scale)));
        play.mRadioWave.DrawRotatedScaled(position.x - 1.0f, position.y - 2.0f, wave.angle,
                                          wave.scale + 0.5f);
    }
    g.SetColor(1, 1, 1, 1);
}

// --- The older save form ---

namespace
{

constexpr KindField kRadioFields[] = {
    Field<&Radio::touched>("touched", 0, 1),
    Field<&Radio::radioText>("radioText", 1, 2).Wire(FieldWire::LevelText),
    Field<&Radio::waveTimer>("waveTimer", 0, 3).Physics2().Look(),
};

}  // namespace

void Radio::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kRadioFields);
}

std::span<KindField const> Radio::Fields() const
{
    return kRadioFields;
}
