/*
 * Gives the robot what a pickup holds, or takes it away. Update waits until the robot is close,
 * marks the pickup collected and calls Give, which applies the effect, posts the message and
 * updates the robot's list of powerups; after that the pickup only fades and is killed. The kind
 * number ties it all together: it picks the row in kKinds, the case in ApplyEffect, the picture
 * and whether the pickup counts as a loss. A new or moved kind must therefore be changed in all of
 * these places.
 */
#include "game/items/pickup.h"

#include <algorithm>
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
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_graphics.h"

namespace
{

// How a kind changes the collected powerups list.
enum class ListChange
{
    // Used by the keycards, crystals, hearts and the time bonus, which leave the list as it is.
    kNone,
    kAdd,        // appends the id
    kRemove,     // removes every entry equal to the id
    kLazorUp,    // appends 35 when the lazor power was 0 or less before
    kLazorDown,  // removes 35 when the lazor power is 0 after
};

// The controls a how-to message names.
enum class Action
{
    // Rows with this show a plain two-line message, without a key, pad button or icon.
    kNone,
    kJump,
    kShoot,
    kRocket,
    kRocketUp
};

// A row's position in kKinds is its kind, so rows cannot be reordered. Give ignores listId where
// list is kNone, and ShowMessage ignores actionText where action is kNone.
struct KindRow
{
    char const* first;   // the line about the event
    char const* second;  // the name of the thing
    ListChange list;
    int listId;
    Action action;
    char const* actionText;
};

// Kinds 0-35: the HUD texts, list change and how-to control of each.
constexpr KindRow kKinds[Pickup::kKindCount] = {
    {"YOU CAN JUMP!", "JUMP APP", ListChange::kAdd, 4, Action::kJump, "JUMP"},
    {"YOU CAN DOUBLE JUMP!", "JUMP ADDON", ListChange::kAdd, 5, Action::kNone, nullptr},
    {"YOU CAN FIRE DEADLY LAZORZ!", "DEFENSE APP", ListChange::kAdd, 6, Action::kShoot,
     "FIRE DEADLY LAZORS"},
    {"YOU CAN ROCKET AT LUDICROUS SPEED!", "ZOOM APP", ListChange::kAdd, 7, Action::kRocket,
     "ROCKET AT LUDICROUS SPEED"},
    {"YOU CAN ROCKET SKYWARD!", "LAUNCH APP", ListChange::kAdd, 8, Action::kRocketUp,
     "ROCKET SKYWARD"},
    {"YOU CAN ANNIHILIATE!", "DEFENSE ADDON", ListChange::kAdd, 9, Action::kNone, nullptr},
    {"YOU CAN SMASH BRICKS ABOVE YOU!", "HELMET APP", ListChange::kAdd, 10, Action::kNone, nullptr},
    {"YOU CAN OPEN RED GATES NOW!", "RED KEYCARD", ListChange::kNone, 0, Action::kNone, nullptr},
    {"YOU CAN OPEN GREEN GATES!", "GREEN KEYCARD", ListChange::kNone, 0, Action::kNone, nullptr},
    {"BLUE GATES CAN'T STOP YOU!", "BLUE KEYCARD", ListChange::kNone, 0, Action::kNone, nullptr},
    {"YOUR LAZORZ ARE EXPLOZORS!", "DEFENSE ADDON", ListChange::kAdd, 25, Action::kNone, nullptr},
    {"MAKES SAD COMPUTERS HAPPY!", "HAXXOR APP", ListChange::kAdd, 26, Action::kNone, nullptr},
    {"SAVES TEN SECONDS!", "TIMESAVER APP", ListChange::kNone, 0, Action::kNone, nullptr},
    {"POWERS A TELEMATIC", "QUANTUM CRYSTAL", ListChange::kNone, 0, Action::kNone, nullptr},
    {"ADDS A ROBOHEART", "HEART APP", ListChange::kNone, 0, Action::kNone, nullptr},
    {"DELETED", "DEFENSE APP", ListChange::kRemove, 6, Action::kNone, nullptr},
    {"DELETED", "LAUNCH APP", ListChange::kRemove, 8, Action::kNone, nullptr},
    {"DELETED", "HELMET APP", ListChange::kRemove, 10, Action::kNone, nullptr},
    {"OPENS ONE GOLDEN GATE!", "GOLD KEYCARD", ListChange::kNone, 0, Action::kNone, nullptr},
    {"STICK TO SOME WALLS!", "ELECTRIC VELCRO", ListChange::kAdd, 34, Action::kNone, nullptr},
    {"LAZOR POWER UPGRADED!", "GUN CONTROL APP", ListChange::kLazorUp, 35, Action::kNone, nullptr},
    {"YOU CAN NOW PUSH HEAVY THINGS!", "TRACKS APP", ListChange::kAdd, 36, Action::kNone, nullptr},
    {"DELETED", "TRACKS APP", ListChange::kRemove, 36, Action::kNone, nullptr},
    {"DELETED", "JUMP APP", ListChange::kRemove, 4, Action::kNone, nullptr},
    {"DELETED", "JUMP ADDON", ListChange::kRemove, 5, Action::kNone, nullptr},
    {"DELETED", "ZOOM APP", ListChange::kRemove, 7, Action::kNone, nullptr},
    {"DELETED", "DEFENSE ADDON", ListChange::kRemove, 9, Action::kNone, nullptr},
    {"DELETED", "DEFENSE ADDON", ListChange::kRemove, 25, Action::kNone, nullptr},
    {"DELETED", "HAXXOR APP", ListChange::kRemove, 26, Action::kNone, nullptr},
    {"DELETED", "ELECTRIC VELCRO", ListChange::kRemove, 34, Action::kNone, nullptr},
    {"TAKES A ROBOHEART", "HEART APP", ListChange::kNone, 0, Action::kNone, nullptr},
    {"DELETED", "RED KEYCARD", ListChange::kNone, 0, Action::kNone, nullptr},
    {"DELETED", "GREEN KEYCARD", ListChange::kNone, 0, Action::kNone, nullptr},
    {"DELETED", "BLUE KEYCARD", ListChange::kNone, 0, Action::kNone, nullptr},
    {"DELETED", "GOLD KEYCARD", ListChange::kNone, 0, Action::kNone, nullptr},
    {"LAZOR POWER DOWNGRADED!", "GUN CONTROL APP", ListChange::kLazorDown, 35, Action::kNone,
     nullptr},
};

// The touch buttons of the play screen.
constexpr int kButtonJump = 1;
// These follow the button numbers of GameShellInputLink::TouchButtonCentre, where 0 is the
// direction pad.
constexpr int kButtonShoot = 2;
constexpr int kButtonRocket = 3;
constexpr int kButtonRocketUp = 4;

// Enables or disables the play screen's touch buttons of an id.
void EnableTouchButton(World& world, int id, bool on)
{
    world.touchButtons.EnableButton(id, on);
}

// Does not look for an earlier entry: collecting the same kind twice lists its id twice. The shown
// count is set to the new length, so the latest entry counts as shown at once.
void AppendPowerup(Robot& robot, int id)
{
    robot.collectedPowerups.push_back(id);
    robot.powerupsShown = static_cast<int>(robot.collectedPowerups.size());
}

void RemovePowerup(Robot& robot, int id)
{
    std::vector<int32_t>& list = robot.collectedPowerups;
    // std::remove only moves the kept ids forward; erase then cuts off the tail. Taking 4 out of
    // {4, 6, 4} leaves {6}, and the shown count becomes 1.
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    robot.powerupsShown = static_cast<int>(list.size());
}

// Applies the effect of a kind 0-35 on the robot or the world.
void ApplyEffect(int kind, Robot& robot, World& world)
{
    // Points at the robot's own flags, so the assignments below change the robot directly.
    bool* apps = robot.apps;
    switch (kind)
    {
    case 0:
        apps[Robot::kAppJump] = true;
        // An app with a touch button of its own switches the button together with the flag;
        // otherwise a touch player would keep a button for a lost app or lack one for a new app.
        EnableTouchButton(world, kButtonJump, true);
        break;
    case 1: apps[Robot::kAppDoubleJump] = true; break;
    case 2:
        apps[Robot::kAppGun] = true;
        EnableTouchButton(world, kButtonShoot, true);
        break;
    case 3:
        apps[Robot::kAppRocket] = true;
        EnableTouchButton(world, kButtonRocket, true);
        break;
    case 4:
        apps[Robot::kAppRocketUp] = true;
        EnableTouchButton(world, kButtonRocketUp, true);
        break;
    case 5: apps[Robot::kAppFastFire] = true; break;
    case 6: apps[Robot::kAppHelmet] = true; break;
    case 7: apps[Robot::kAppRedKeycard] = true; break;
    case 8: apps[Robot::kAppGreenKeycard] = true; break;
    case 9: apps[Robot::kAppBlueKeycard] = true; break;
    case 10: apps[Robot::kAppExplozor] = true; break;
    case 11: apps[Robot::kAppHaxxor] = true; break;
    case 12: world.timeBonus += 500; break;
    case 13: robot.crystals += 1; break;
    case 14:
        // Maximum and current hearts go up together, so the new heart arrives full: 2 of 3 becomes
        // 3 of 4.
        robot.maxHearts += 1;
        robot.hitPoints += 1;
        break;
    case 15:
        apps[Robot::kAppGun] = false;
        EnableTouchButton(world, kButtonShoot, false);
        break;
    case 16:
        apps[Robot::kAppRocketUp] = false;
        EnableTouchButton(world, kButtonRocketUp, false);
        break;
    case 17: apps[Robot::kAppHelmet] = false; break;
    case 18: robot.goldKeys += 1; break;
    case 19:
        apps[Robot::kAppVelcro] = true;
        // The jump button serves the velcro as well as the jump app, so either of them turns it
        // on.
        EnableTouchButton(world, kButtonJump, true);
        break;
    case 20: robot.lazorPower += 1; break;
    case 21: apps[Robot::kAppTracks] = true; break;
    case 22: apps[Robot::kAppTracks] = false; break;
    case 23:
        apps[Robot::kAppJump] = false;
        // Losing the jump app leaves the button on while the robot still has the velcro. Kind 29
        // does the same the other way round.
        EnableTouchButton(world, kButtonJump, apps[Robot::kAppVelcro]);
        break;
    case 24: apps[Robot::kAppDoubleJump] = false; break;
    case 25:
        apps[Robot::kAppRocket] = false;
        EnableTouchButton(world, kButtonRocket, false);
        break;
    case 26: apps[Robot::kAppFastFire] = false; break;
    case 27: apps[Robot::kAppExplozor] = false; break;
    case 28: apps[Robot::kAppHaxxor] = false; break;
    case 29:
        apps[Robot::kAppVelcro] = false;
        EnableTouchButton(world, kButtonJump, apps[Robot::kAppJump]);
        break;
    case 30:
        // The last heart cannot be taken: a maximum of 1 stays as it is, though the message still
        // appears.
        if (robot.maxHearts >= 2)
        {
            int oldMax = robot.maxHearts;
            robot.maxHearts = oldMax - 1;
            // Only hearts above the new maximum are lost: 5 of 5 becomes 4 of 4, while 3 of 5
            // becomes 3 of 4.
            if (robot.hitPoints >= oldMax) robot.hitPoints = oldMax - 1;
        }
        break;
    case 31: apps[Robot::kAppRedKeycard] = false; break;
    case 32: apps[Robot::kAppGreenKeycard] = false; break;
    case 33: apps[Robot::kAppBlueKeycard] = false; break;
    case 34:
        // With no key left this does nothing, so the count does not drop below 0.
        if (robot.goldKeys > 0) robot.goldKeys -= 1;
        break;
    case 35:
        if (robot.lazorPower > 0) robot.lazorPower -= 1;
        break;
    default: break;
    }
}

// Posts the plain message, or for the four kinds with a control a how-to message that also names
// the bound key and pad button and shows the touch icon.
void ShowMessage(KindRow const& row, World& world)
{
    if (row.action == Action::kNone)
    {
        world.AddMessage(row.first, row.second, 0.0f);
        return;
    }
    GameShellInputLink::Control control = GameShellInputLink::kJump;
    Sprite* icon = nullptr;
    // May be null when the play sheet is not loaded, hence the test before each icon address is
    // taken.
    Bundle_Play* play = gBundle_Play;
    switch (row.action)
    {
    case Action::kJump:
        control = GameShellInputLink::kJump;
        if (play) icon = &play->mTouchJump;
        break;
    case Action::kShoot:
        control = GameShellInputLink::kShoot;
        if (play) icon = &play->mTouchShoot;
        break;
    case Action::kRocket:
        control = GameShellInputLink::kRocket;
        if (play) icon = &play->mTouchRocket;
        break;
    case Action::kRocketUp:
        control = GameShellInputLink::kRocketUp;
        if (play) icon = &play->mTouchRocketUp;
        break;
    case Action::kNone: break;
    }
    // Without the play sheet (tools, tests) the icon is a blank sprite of its own.
    static Sprite blank;
    // ControlKey and ControlPadButton give -1 when nothing is bound or no shell is installed, and
    // that value is passed on unchanged.
    world.AddActionMessage(row.actionText, icon ? *icon : blank,
                           GameShellInput().ControlKey(control),
                           GameShellInput().ControlPadButton(control), row.first, row.second);
}

}  // namespace

Pickup::Pickup()
{
    typeId = kTypePickup;
    hitPoints = 1;
    monster = false;
    // A random start angle keeps pickups created together from pulsing in step. It comes from the
    // looks generator, so the simulation does not depend on it.
    pulseAngle = 360.0f * gRandom.Fraction();
}

// Agrees with BlockCodeOfKind for kinds 0 to 14 and differs after that: kind 19 gives 34 here but
// block 65 there. Give calls this only for kinds without a row, so kind 40 is listed as 55.
int Pickup::PowerupID(int kind)
{
    if (kind == 14) return 42;
    if (kind < 10) return kind + 4;
    return kind + 15;
}

// Kinds 18 to 21 are gains that lie between the two ranges of losses. Everything from 22 up counts
// as a loss, including numbers past the last row.
bool Pickup::IsLoss(int kind)
{
    return (kind >= 15 && kind <= 17) || kind >= 22;
}

// The codes run in blocks with jumps between them: kind 9 gives 13, kind 10 gives 25, kind 15
// gives 44 and kind 17 gives 46. Kinds from 21 up have no block and give -1, so Picture finds
// their image another way.
int Pickup::BlockCodeOfKind(int kind)
{
    if (kind < 0) return -1;
    if (kind <= 9) return kind + 4;
    if (kind <= 13) return kind + 15;
    if (kind == 14) return 42;
    if (kind <= 17) return kind + 29;
    if (kind == 18) return 50;
    if (kind == 19) return 65;
    if (kind == 20) return 72;
    return -1;
}

void Pickup::Update()
{
    pulseAngle += 1.0f;
    // One subtraction is enough at 1 a tick. Draw multiplies the angle by 8, so dropping 360
    // removes whole turns and the pulse does not jump.
    if (pulseAngle > 360.0f) pulseAngle -= 360.0f;
    if (collected)
    {
        fade -= 0.1f;
        if (fade <= 0.0f) Kill();
        // Leaves before the distance test, so a pickup that is fading out cannot be given a second
        // time.
        return;
    }
    World& world = *gWorld;
    Robot* robot = world.robot;
    if (!robot) return;
    float dx = position.x - robot->position.x;
    float dy = position.y - robot->position.y;
    float d2 = dx * dx + dy * dy;
    // Taken within about 26.67 of the robot, centre to centre: an offset of (20, 15) is 25 away
    // and counts, (24, 12) is about 26.8 and does not. As the test is negated, a distance that is
    // not a number also leaves the pickup lying.
    if (!(d2 <= 0.0f || std::sqrt(d2) < 26.666666f)) return;
    // A loss plays the same sound at a lower pitch.
    GameEffects().PlaySound(&Bundle_Sounds::mSndPowerup, IsLoss(kind) ? 0.7f : 1.0f, 1.0f);
    collected = true;
    Give(*robot);
}

void Pickup::Give(Robot& robot)
{
    World& world = *gWorld;
    // A kind without a row must not index kKinds. It only adds an id to the list, with no effect
    // and no message.
    if (kind < 0 || kind >= kKindCount)
    {
        AppendPowerup(robot, PowerupID(kind));
        return;
    }
    KindRow const& row = kKinds[kind];
    // Read before ApplyEffect, which changes the power; the list rule for an upgrade needs the old
    // value.
    int lazorBefore = robot.lazorPower;
    ApplyEffect(kind, robot, world);
    ShowMessage(row, world);
    switch (row.list)
    {
    case ListChange::kNone: break;
    case ListChange::kAdd: AppendPowerup(robot, row.listId); break;
    case ListChange::kRemove: RemovePowerup(robot, row.listId); break;
    case ListChange::kLazorUp:
        // Only the first upgrade adds the entry: going from 0 to 1 appends 35, going from 1 to 2
        // does not, so repeated upgrades do not pile up in the list.
        if (lazorBefore <= 0) AppendPowerup(robot, row.listId);
        break;
    case ListChange::kLazorDown:
        // Tests the power after the effect: going from 2 to 1 keeps the entry, going from 1 to 0
        // removes it.
        if (robot.lazorPower == 0) RemovePowerup(robot, row.listId);
        break;
    }
}

// Tells whether a listed id is still backed by the robot's present state. The ids are those in the
// listId column of kKinds; an id with no matching app, such as 42, is kept.
bool Robot::KeepsPowerup(int id) const
{
    switch (id)
    {
    case 4: return apps[kAppJump];
    case 5: return apps[kAppDoubleJump];
    case 6: return apps[kAppGun];
    case 7: return apps[kAppRocket];
    case 8: return apps[kAppRocketUp];
    case 9: return apps[kAppFastFire];
    case 10: return apps[kAppHelmet];
    case 25: return apps[kAppExplozor];
    case 26: return apps[kAppHaxxor];
    case 34: return apps[kAppVelcro];
    // Lazor power counts only together with the gun, so this entry is not kept without the gun
    // even when power is left.
    case 35: return apps[kAppGun] && lazorPower > 0;
    case 36: return apps[kAppTracks];
    default: return true;
    }
}

Sprite* Pickup::Picture() const
{
    // Only kinds 0-35 pick an entry, and only an entry the sheet holds: a kind from a file can
    // never index past a table or grow a sheet's array.
    if (!gBundle_Tiles || kind < 0 || kind >= kKindCount) return nullptr;
    // Kinds 21 to 30 use pickup pictures 0 to 9 and kind 35 uses picture 10. The lost keycards, 31
    // to 34, reuse the blocks of the matching gains: kind 31 shows block 11, as kind 7 does.
    Bundle_Tiles& tiles = *gBundle_Tiles;
    int block = -1;
    int picture = -1;
    if (kind <= 20)
        block = BlockCodeOfKind(kind);
    else if (kind <= 30)
        picture = kind - 21;
    else if (kind == 31)
        block = 11;
    else if (kind == 32)
        block = 12;
    else if (kind == 33)
        block = 13;
    else if (kind == 34)
        block = 50;
    else
        picture = 10;
    // Exactly one of the two indexes has been set by now. Each is checked against its own array,
    // so a shorter sheet gives null and Draw then shows nothing.
    if (block >= 0) return block < tiles.mBlocks.Size() ? &tiles.mBlocks[block] : nullptr;
    return picture < tiles.mPickups.Size() ? &tiles.mPickups[picture] : nullptr;
}

void Pickup::Draw()
{
    Sprite* sprite = Picture();
    if (!sprite || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    // The factor 8 makes a full wave every 45 degrees of pulseAngle, which is 45 ticks at one
    // degree a tick.
    float s = cr_sinf(8.0f * pulseAngle * gMath.mPI / 180.0f);
    // This kind has a drawing of its own: a weaker pulse, between 0.975 and 1.025, with a
    // flickering glow and a shine on top.
    if (kind == 11)
    {
        float scale = (0.025f * s + 1.0f) * fade;
        sprite->DrawScaled(position.x - 0.5f, position.y, scale);
        // Glow and shine stop once fade is down to 0.95, while the sprite itself goes on shrinking
        // with fade.
        if (fade > 0.95f && gBundle_Play)
        {
            g.RenderAdditive();
            g.SetColor(1, 1, 1, 0.2f + 0.75f * gRandom.Fraction());
            gBundle_Play->mPickupGlow.DrawRotatedScaled(position.x - 0.5f, position.y, 0.0f, scale);
            // Blending and colour go back to normal before the shine is drawn, so the glow's
            // random opacity does not carry over to it or to later drawing.
            g.RenderNormal();
            g.SetColor(1, 1, 1, 1);
            gBundle_Play->mPickupShine.DrawScaled(position.x - 0.5f, position.y, scale);
        }
        return;
    }
    if (!IsLoss(kind))
    {
        // Pulses between 0.95 and 1.05 of full size; multiplying by fade also shrinks a collected
        // pickup away.
        sprite->DrawScaled(position.x, position.y, (0.05f * s + 1.0f) * fade);
        return;
    }
    // A loss shakes instead of pulsing: each draw picks a new angle between -6 and 6 degrees. The
    // overlay draws its own angle, so the two layers jitter against each other.
    sprite->DrawRotatedScaled(position.x, position.y, 12.0f * gRandom.Fraction() - 6.0f, fade);
    if (gBundle_Tiles)
        gBundle_Tiles->mPickupOverlay.DrawRotatedScaled(position.x, position.y,
                                                        12.0f * gRandom.Fraction() - 6.0f, fade);
}

// --- The older save form ---

namespace
{

// Both the older save form and the Fields message read this one table, so a saved member has to be
// added here only once.
constexpr KindField kPickupFields[] = {
    Field<&Pickup::kind>("kind", 1, 1).Code(1, Pickup::kKindCount, 1).Required(),
    Field<&Pickup::pulseAngle>("pulseAngle", 0, 2).Look(),
    Field<&Pickup::collected>("collected", 0, 3),
    Field<&Pickup::fade>("fade", 0, 4),
};

}  // namespace

void Pickup::Sync(SaveGame& save)
{
    SyncWithFields(save, this, kPickupFields);
}

std::span<KindField const> Pickup::Fields() const
{
    return kPickupFields;
}
