/*
 * Runs the computer's single change from sad to happy and the delayed opening that follows. Update
 * detects the robot, sets hacked and starts hackCountdown, whose end fires the switch or opens a
 * door; Draw only reads this state to pick a face and the flash. Once hacked, the countdown no
 * longer looks at the robot, which may walk away.
 */
#include "game/devices/computer.h"

#include <cmath>

#include "engine/zarn_savegame.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/game_links.h"
#include "game/world/kind_fields.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_graphics.h"

Computer::Computer()
{
    typeId = kTypeComputer;
    hitPoints = 1;
    monster = false;
    bobAngle = 360.0f * gRandom.Fraction();
}

void Computer::Update()
{
    World& world = *gWorld;
    bobAngle += 1.0f;
    if (bobAngle > 360.0f) bobAngle -= 360.0f;
    glow = glow - 0.1f < 0.0f ? 0.0f : glow - 0.1f;
    blinkTimer = (blinkTimer > 1 ? blinkTimer : 1) - 1;
    // The tests before the draw mean a new blink can start only when none is running and no
    // countdown is under way, with a chance of 1 in 150 per tick.
    if (blinkTimer == 0 && hackCountdown == 0 && gRandom.Get(150) == 1) blinkTimer = 10;
    Robot* robot = world.robot;
    if (robot && robot->HasApp(Robot::kAppHaxxor) && !hacked &&
        world.activeRect.ContainsPoint(position))
    {
        float dx = robot->position.x - position.x;
        float dy = robot->position.y - position.y;
        float d2 = dx * dx + dy * dy;
        // Exactly 60 units away is still too far; a distance of zero counts without taking the
        // root.
        if (d2 <= 0.0f || std::sqrt(d2) < 60.0f)
        {
            hacked = true;
            GameEffects().PlaySound(&Bundle_Sounds::mSndHappyComputer, 1.0f, 1.0f);
            glow = 1.0f;
            hackCountdown = 50;
        }
    }
    // This runs on the tick that set the countdown too, so 50 becomes 49 at once and the door acts
    // 49 updates later.
    if (hackCountdown > 0)
    {
        hackCountdown -= 1;
        if (hackCountdown == 0)
        {
            IPoint here = World::WorldToGrid(position);
            if (switchId != 0)
                world.Activate(switchId, here);
            else
                world.OpenComputerDoor(here);
        }
    }
}

void Computer::Draw()
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    Bundle_Play& play = *gBundle_Play;
    Graphics& g = *gGraphicsPtr;
    float x = position.x;
    float y = position.y;
    play.mComputer.Center(x + 5.0f, y - 8.0f);
    float s = cr_sinf(bobAngle * gMath.mPI / 180.0f);
    if (hacked)
    {
        // The happy face blinks in runs of 7 during the countdown: closed at 49, open from 48 to
        // 42, closed from 41 to 35, and open from 6 down.
        bool closed = blinkTimer != 0 || (hackCountdown / 7) % 2 == 1;
        Sprite& face = closed ? play.mComputerHappyBlink : play.mComputerHappy;
        face.Center(x + 5.0f, y - 11.0f + 0.5f * s);
    }
    else
    {
        Sprite& face = blinkTimer != 0 ? play.mComputerSadBlink : play.mComputerSad;
        face.Center(x + 5.0f, y - 8.0f + 0.5f * s);
    }
    if (glow != 0.0f)
    {
        // The flash is a white copy over the finished picture. Colour and white mode are put back
        // so that later sprites draw normally.
        g.RenderWhite(true);
        g.SetColor(1, 1, 1, glow);
        play.mComputer.Center(x + 5.0f, y - 8.0f);
        g.SetColor(1, 1, 1, 1);
        g.RenderWhite(false);
    }
}

// --- The older save form ---

namespace
{

// The entries marked Look() affect only the picture; hacked and hackCountdown decide whether and
// when the door opens.
constexpr KindField kComputerFields[] = {
    Field<&Computer::hacked>("hacked", 1, 1),
    Field<&Computer::blinkTimer>("blinkTimer", 0, 2).Look(),
    Field<&Computer::bobAngle>("bobAngle", 0, 3).Look(),
    Field<&Computer::glow>("glow", 0, 4).Look(),
    Field<&Computer::hackCountdown>("hackCountdown", 2, 5),
};

}  // namespace

void Computer::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kComputerFields);
}

std::span<KindField const> Computer::Fields() const
{
    return kComputerFields;
}
