// The world's tick: one World::Update, 50 per second, in a fixed order with fixed constants.
// Recorded runs replay by re-running ticks and the recorder checks the world after every tick,
// so nothing here may change order, constant or precision.
//
// World::Update samples the shell's input into one TickInput, runs the tick (World::Tick) on it
// and carries out the requests the tick hands back; the tick itself reads no key, pad or input
// service.
#include <algorithm>

#include "app/zarn_app.h"
#include "engine/zarn_random.h"
#include "engine/zarn_string.h"
#include "game/game_links.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

// The last control line written to the pad log.
String aLast;

// Moves speed toward target by 0.0125, landing on the target when it reaches or passes it.
void EaseToward(float& speed, float target)
{
    if (speed < target)
    {
        speed += 0.0125f;
        if (speed >= target) speed = target;
    }
    else if (speed > target)
    {
        speed -= 0.0125f;
        if (speed <= target) speed = target;
    }
}

// r grown by nx left and right and ny up and down.
ZarnRect Grow(ZarnRect const& r, float nx, float ny)
{
    return ZarnRect(r.x - nx, r.y - ny, r.w + 2.0f * nx, r.h + 2.0f * ny);
}

}  // namespace

void ResetPadLogLine()
{
    aLast = String();
}

uint32_t ScrambleInt(int32_t k)
{
    uint32_t u = static_cast<uint32_t>(k);
    u ^= u << 21;
    u ^= static_cast<uint32_t>(static_cast<int32_t>(u) >> 11);
    u ^= u << 4;
    uint32_t product = u * 174575567u;
    if (static_cast<int32_t>(u) < 0) product = 0u - product;
    return product & 0x3fffffffu;
}

void World::MixPhysicsRandom()
{
    int32_t k = tick + 2;
    tick += 1;
    gPhysicsRand.table[gPhysicsRand.j] ^= ScrambleInt(k);
}

void World::Update()
{
    TickInput input = GameShellInput().SampleTickInput();
    CarryOut(Tick(input));
}

TickRequests World::Tick(TickInput const& input)
{
    TickRequests requests;
    tickInput = input;
    ZoomKeys(input);
    GameReplayLink& replay = GameReplay();
    if (replay.ReplayViewing() && replay.ReplayViewerHeld()) return requests;
    replay.WorldUpdateStart(*this);
    World* belts = gWorld ? gWorld : this;
    beltPhase += belts->beltSpeed * 5.0f;
    firedThisTick.clear();
    if (physicsVersion >= 2) UpdateKeys();
    EaseBelts();
    FadeAndDecay();
    DropOldZoingTimers();
    UpdatePadLook(input);
    AnimateStartZoom();
    WakeCheck();
    if (won)
    {
        WonTick();
        return requests;
    }
    AdvanceTimer();
    MixPhysicsRandom();
    replay.BeginTick(*this);
    bool supplied = false;
    uint32_t mask = TakeActions(input, supplied, requests);
    replay.Actions(*this, mask);
    ApplyActions(mask, supplied, input, requests);
    UpdateExploders();
    UpdateAmbient();
    MoveCamera();
    ZarnRect view = SimulationView();
    SettleCamera(view);
    RenewRectangles(view);
    objects.Update();
    lastMainTick = tick;
    MovePendingPauses();
    if (physicsVersion >= 2)
    {
        GameLevels().RunScriptsDue(*this);
        UpdateMapMemory();
    }
    frontEffects.Update();
    midEffects.Update();
    backEffects.Update();
    updateCount += 1;
    replay.EndTick(*this);
    return requests;
}

// After the tick: the pad-log line, then the menu key's back and the map key's menu, in the
// order the tick met them.
void World::CarryOut(TickRequests const& requests)
{
    if (requests.padLogLine.Len() > 0) GameShellInput().PadLogLine(requests.padLogLine);
    if (requests.back) BackPressed();
    if (requests.openMap) OpenMap();
}

// Step 1: the zoom keys, unless a recording is replayed, the touch controls are on or the level
// is won.
void World::ZoomKeys(TickInput const& input)
{
    if (GameReplay().ReplayActive() || input.touchControls || won) return;
    if (input.zoomIn) ZoomPlay(0.1f);
    if (input.zoomOut) ZoomPlay(-0.1f);
}

void World::ZoomPlay(float d)
{
    zoom = std::clamp(zoom + d, 0.8f, 1.0f);
}

void World::UpdateKeys()
{
    for (KeyedBelts& belt : keyedBelts)
    {
        belt.phase += belt.speed * 5.0f;
        EaseToward(belt.speed, belt.targetSpeed);
    }
    FireKeysDue();
}

void World::EaseBelts()
{
    EaseToward(beltSpeed, beltTargetSpeed);
}

void World::FadeAndDecay()
{
    if (fadeRate != 0.0f)
    {
        fade += fadeRate;
        if (fade <= 0.0f)
            fade = fadeRate = 0.0f;
        else if (fade >= 1.0f)
            fade = fadeRate = 1.0f;
    }
    messageTime = std::max(0.0f, messageTime - 0.25f);
    flash = std::max(0.0f, flash - 0.1f);
    shake = std::max(0.0f, shake - 1.0f);
}

void World::DropOldZoingTimers()
{
    int now = tickInput.appUpdates;
    for (int i = 0; i < zoingTimers.GetCount();)
    {
        if (zoingTimers[i]->stamp + 15 < now)
            zoingTimers.Remove(i);
        else
            i++;
    }
}

// Step 11: the pad's look stick moves the look offset, kept so that the robot stays on screen;
// without it the offset eases back unless a swipe holds it.
void World::UpdatePadLook(TickInput const& input)
{
    if (input.padLooking)
    {
        lookOffset -= 7.0f * input.padLook;
        if (!robot) return;
        ZarnPoint d = zoom * (robot->position - (camera + cameraOffset));
        float h = GameShellMenus().SafeArea().w * 0.5f - 24.0f;
        // Not std::clamp: in a safe area narrower than 48 the bounds cross, and the upper one
        // wins.
        lookOffset.x = std::min(std::max(lookOffset.x, -h - d.x), h - d.x);
        lookOffset.y = std::min(std::max(lookOffset.y, -136.0f - d.y), 136.0f - d.y);
    }
    else if (!gSwipeScroll)
    {
        lookOffset *= 0.9f;
    }
}

void World::AnimateStartZoom()
{
    if (!zoomAnimating) return;
    zoom -= zoomStep;
    zoomStep *= 0.99f;
    if (zoom < 0.9f)
    {
        zoom = 0.9f;
        zoomAnimating = false;
    }
}

// Step 13: every 10 ticks, starting with the first, wakes parked objects.
bool World::WakeCheck()
{
    int was = wakeCountdown;
    wakeCountdown -= 1;
    if (was > 1) return false;
    wakeCountdown = 10;
    CheckPausedPlayers();
    return true;
}

// Step 14: after winning the world stands still, then zooms in and fades to black.
void World::WonTick()
{
    if (flash > 0.0f) return;
    if (GameReplay().ReplayViewing()) return;
    zoom = std::min(zoom * 1.1f, 8.0f);
    fade = std::min(fade + 0.05f, 1.0f);
}

// Step 15: the level timer; the shown time never goes down.
void World::AdvanceTimer()
{
    rawTime += 1;
    int real = rawTime + timePenalty - timeBonus;
    int c = timeCatchUp;
    if (c == 0)
    {
        shownTime = std::max(shownTime, real);
        return;
    }
    timeCatchUp = c >= 3 ? c - 2 : 0;
    if (timeCatchUp == 0)
        shownTime = std::max(shownTime, real);
    else if (real > shownTime)
        shownTime += (real - shownTime) / ((c + 1) / 2);
}

// Step 18: the tick's action bits from the replay, else from the touch buttons or the sampled
// keys, or-ed with the harness's.
uint32_t World::TakeActions(TickInput const& input, bool& supplied, TickRequests& requests)
{
    uint32_t mask = 0;
    supplied = GameReplay().ReplayActions(*this, mask);
    if (!supplied) mask = input.touchControls ? TouchActions() : KeyActions(input, requests);
    mask |= GamePhysicsCheck().GlitchActions();
    return mask;
}

uint32_t World::KeyActions(TickInput const& input, TickRequests& requests)
{
    uint32_t const kKeyBits =
        kActionLeft | kActionRight | kActionJump | kActionShoot | kActionRocket | kActionRocketUp;
    uint32_t mask = input.keyActions & kKeyBits;
    if (input.padLog)
    {
        String line("GAME robot control sees:");
        if (mask & kActionLeft) line += " LEFT";
        if (mask & kActionRight) line += " RIGHT";
        if (mask & kActionJump)
            line += " JUMP(pressed)";
        else if (input.jumpHeld)
            line += " JUMP(held)";
        if (mask & kActionShoot) line += " SHOOT";
        if (mask & kActionRocket) line += " ROCKET";
        if (mask & kActionRocketUp) line += " ROCKETUP";
        if (line.CompareS(aLast.c()) != 0)
        {
            requests.padLogLine = line;
            aLast = line;
        }
    }
    return mask;
}

void World::ChangeZoom(float d)
{
    zoom = std::clamp(zoom + d, 0.5f, 1.3f);
    zoomAnimating = false;
}

void World::OpenMap()
{
    menuHook = GameShellMenus().OpenInGameMenu(*this, true);
    GameShellInput().PadLogLine(String("WORLD pause=1"));
    paused = true;
    mPauseCount += 1;
}

// Step 20: the bits applied, in this order. The menu and map keys become requests, carried out
// after the tick (nothing later in the tick reads what they change).
void World::ApplyActions(uint32_t mask, bool supplied, TickInput const& input,
                         TickRequests& requests)
{
    if (mask & kActionZoomIn) ChangeZoom(0.1f);
    if (mask & kActionZoomOut) ChangeZoom(-0.1f);
    if (robot)
    {
        if (mask & kActionLeft) robot->GoLeft();
        if (mask & kActionRight) robot->GoRight();
        if (mask & kActionJump) robot->Jump();
    }
    if (!supplied && !input.touchControls)
    {
        requests.back = input.menu;
        requests.openMap = input.map;
    }
    if (!robot) return;
    if (mask & kActionShoot) robot->Shoot();
    if (mask & kActionRocket)
        robot->Rocket();
    else
        robot->StopRocket();
    if (mask & kActionRocketUp)
        robot->RocketUp();
    else
        robot->StopRocketUp();
}

// Step 22: the camera eases toward the robot.
void World::MoveCamera()
{
    if (robot) camera += cameraRate * (robot->position - camera);
    if (cameraSettled)
        cameraRate = std::min(cameraRate + 0.003f, 0.18f);
    else
        cameraRate = std::min(cameraRate + 0.0075f, 2.0f);
}

// Step 24.
void World::SettleCamera(ZarnRect const& view)
{
    if (!robot) return;
    if (view.ContainsPoint(robot->position))
    {
        if (robot->verticalSpeed < 10.0f) cameraSettled = true;
    }
    else
    {
        cameraSettled = false;
    }
}

// Step 25.
void World::RenewRectangles(ZarnRect const& view)
{
    viewRect = Grow(view, 40.0f, 40.0f);
    activeRect = Grow(viewRect, 1600.0f, 3200.0f);
    wakeRect = Grow(viewRect, 2000.0f, 400.0f);
}

// Step 28: the objects that asked to park during the main list's update leave it.
void World::MovePendingPauses()
{
    for (int i = 0; i < pendingPauses.GetCount(); i++)
    {
        Player* object = pendingPauses[i];
        if (object->IsKilled()) continue;
        objects.Remove(object);
        pausedObjects.Add(object);
    }
    pendingPauses = PointerList<Player*>();
}
