/*
 * Builds worlds and raw world messages for the level tests and reads such messages back.
 * FreshWorld owns one World and brackets its life with resets of the game's globals, so worlds
 * that overlap in time must be made current again by hand. FillEveryKind works on such a world in
 * a fixed order: grid and layers, world state, robot and goal, the other objects, generic field
 * values, and last the values and links that those would overwrite. The field builders put
 * protobuf wire bytes together without the game's writer, and MinimalWorld nests them into a
 * message that ReadRefusal can run through ReadWorld.
 */
#include "level_world_support.h"

#include <bit>
#include <cstring>

#include "game/world/acid_burner.h"
#include "game/world/block_codes.h"
#include "game/bosses/blue_boss.h"
#include "game/monsters/blue_guy.h"
#include "game/monsters/buzzoid.h"
#include "game/items/coin.h"
#include "game/devices/computer.h"
#include "game/devices/computron.h"
#include "game/devices/crate.h"
#include "game/devices/crate_button.h"
#include "game/monsters/drip.h"
#include "game/bosses/drip_boss.h"
#include "game/bosses/energy_bolt.h"
#include "game/world/game_state.h"
#include "game/monsters/greenguy.h"
#include "game/devices/gun_target.h"
#include "game/robot/lazor.h"
#include "game/devices/lever.h"
#include "game/monsters/monster_energy.h"
#include "game/monsters/phage.h"
#include "game/items/pickup.h"
#include "game/devices/radio.h"
#include "game/bosses/red_baby.h"
#include "game/bosses/red_boss.h"
#include "game/monsters/red_guy.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_slot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/items/wumble.h"
#include "game/kind_field_values.h"
#include "levels/proto_wire.h"
#include "levels/world_reading.h"

namespace levelstest
{

FreshWorld::FreshWorld(int physicsOverride)
{
    // The override is set after the reset and before the World is made, so that code run by the
    // World constructor already finds it.
    ResetGameGlobals();
    gPhysicsVersionOverride = physicsOverride;
    world = new World;
}

FreshWorld::~FreshWorld()
{
    // A later FreshWorld may have taken over gWorld. It is pointed back at this world first, so
    // that destructors which go through gWorld find the world they belong to.
    gWorld = world;
    delete world;
    ResetGameGlobals();
}

void FillEveryKind(World& world)
{
    world.physicsVersion = 2;
    // The grid comes first because the code below addresses its cells: 40 x 20 makes 800 cells,
    // with columns 0 to 39 and rows 0 to 19.
    world.InitializeGrid(40, 20);
    // The bottom row holds the bare block code. The top row adds the painted bit and tile index
    // 200, so that the cell bits above the block code have to be kept as well.
    for (int col = 0; col < 40; col++)
    {
        *world.GetGridPtr(col, 19) = kBlockSolid;
        *world.GetGridPtr(col, 0) =
            kBlockSolid | Cell::kPaintedBit | (200u << Cell::kTileIndexShift);
    }
    // The block-owning objects' blocks, belts with and without a key, doors, a boss block, a
    // coin gate, goo and water.
    *world.GetGridPtr(5, 5) = 43;
    *world.GetGridPtr(6, 5) = 39;
    *world.GetGridPtr(7, 5) = kBlockGunTarget;
    *world.GetGridPtr(8, 5) = kBlockEnergy;
    *world.GetGridPtr(10, 18) = kBlockBeltRight;
    *world.GetGridPtr(11, 18) = kBlockBeltLeft;
    *world.GetGridPtr(12, 18) = kBlockBoss;
    *world.GetGridPtr(13, 18) = kBlockCoinGate;
    *world.GetGridPtr(14, 18) = kBlockGoo;
    *world.GetGridPtr(15, 18) = kBlockWater;
    *world.GetGridPtr(16, 18) = kBlockComputerDoor;
    *world.GetGridPtr(17, 18) = kBlockVirusDoor;
    // One id for each cell, 0 where there is none.
    world.switchIds.assign(40 * 20, 0);
    // This is the left-running belt placed above, and id 7 is the key of the keyed belt record
    // below. The belt at (10, 18) stays without a key.
    world.switchIds[world.CellIndex(11, 18)] = 7;
    // 200 is outside the range of a signed byte, so an id that passes through one would come back
    // changed.
    world.switchIds[world.CellIndex(0, 0)] = 200;
    // Each seventh byte gets a value from 1 to 250, so a written byte can't be mistaken for an
    // untouched zero. Index 245 gets 246 and index 252 gets 3.
    for (size_t i = 0; i < world.mapBytes.size(); i += 7)
        world.mapBytes[i] = static_cast<uint8_t>(i % 250 + 1);
    // The high bit is set in each written marker, and the low part runs from 0 to 13: index 11
    // gives 0x8b, index 22 gives 0x88.
    for (size_t i = 0; i < world.markers.size(); i += 11)
        world.markers[i] = static_cast<uint8_t>(0x80 | (i % 14));
    world.tubes.assign(40 * 20, 0);
    // One positive and one negative value, since tube entries are signed.
    world.tubes[world.CellIndex(20, 10)] = 3;
    world.tubes[world.CellIndex(21, 10)] = -2;
    using CrackRecord = struct World::Crack;
    // A record whose fields are all zero stands beside one with values. A writer that leaves out
    // zero fields must still write the entry itself, or the list would come back shorter. The due
    // keys, exploders and boss block queue below hold such an entry too.
    world.crackedBricks.Add(new CrackRecord{IPoint(0, 0), 0});
    world.crackedBricks.Add(new CrackRecord{IPoint(3, 4), 1});

    world.beltSpeed = 0.75f;
    world.beltTargetSpeed = -0.5f;
    world.beltPhase = 12.5f;
    // -1.1f has no exact binary form, so it survives only if the float's bits are kept rather than
    // a rounded text.
    world.keyedBelts.push_back(World::KeyedBelts{7, -1.1f, 0.25f, 3.0f});
    world.keysDue.push_back(World::KeyDue{9, 30, IPoint(2, 3)});
    world.keysDue.push_back(World::KeyDue{10, 0, IPoint(0, 0)});
    world.exploders.Add(new World::Exploder{IPoint(4, 4), 12});
    world.exploders.Add(new World::Exploder{IPoint(0, 0), 0});
    world.bossBlockQueue.Add(IPoint(0, 0));
    world.bossBlockQueue.Add(IPoint(12, 18));
    world.bossBlockCountdown = 40;
    world.coinCheckCountdown = 17;
    world.redBossSerial = 5;
    world.monsters.redChildren = 2;
    // The first two regions cover the door blocks placed in row 18. The one at (30, 2) lies away
    // from them, so regions can't simply be rebuilt from the blocks.
    world.computerDoorRegions.Add(16, 18, 1, 1);
    world.virusDoorRegions.Add(17, 18, 1, 1);
    world.virusDoorRegions.Add(30, 2, 2, 3);
    world.lastTouchedCell = IPoint(4, 17);
    world.songs[1] = "a song text";
    // The three track numbers differ (2, 3 and 1), so fields swapped between writing and reading
    // would show.
    world.musicTrack = 2;
    world.respawnTrack = 3;
    world.musicChangePending = true;
    world.pendingTrack = 1;
    world.musicHold = 99;
    // -0.0f compares equal to 0.0f but has its sign bit set. A writer that skips a float because
    // it equals zero would lose the sign. The robot's moveDirection below has the same value.
    world.respawnPoint = ZarnPoint(-0.0f, 300.5f);
    World::Entity music;
    music.key = 4;
    music.value = 2;
    world.entities.push_back(music);
    World::Entity unknown;
    unknown.key = 6;
    // In wire form 0x08 is field 1 as a varint with value 6, and 0x50 is 10 << 3, field 10 as a
    // varint, with value 0x2a, which is 42.
    unknown.raw = std::string("\x08\x06\x50\x2a", 4);  // key 6 and a field 10 this game skips
    world.entities.push_back(unknown);

    auto* robot = new Robot();
    world.robot = robot;
    robot->position = ZarnPoint(100.25f, 700.5f);
    robot->tickStartPosition = ZarnPoint(99.0f, 700.5f);
    robot->hitPoints = 3;
    robot->maxHearts = 5;
    robot->apps[Robot::kAppJump] = true;
    robot->apps[Robot::kAppFastFire] = true;
    robot->apps[Robot::kAppGreenKeycard] = true;
    robot->apps[Robot::kAppTracks] = true;
    robot->lazorPower = 2;
    robot->goldKeys = 3;
    robot->crystals = 4;
    robot->facing = -1.0f;
    robot->moveDirection = -0.0f;
    robot->walkSpeed = 2.5f;
    robot->verticalSpeed = -3.25f;
    robot->jumped = true;
    robot->airJumps = 1;
    robot->groundTicks = 6;
    robot->groundGrace = 2;
    robot->walking = true;
    robot->zoinging = true;
    robot->gravityFactor = 0.5f;
    robot->onSlowCell = true;
    robot->wasOnSlowCell = true;
    robot->velcroSide = -1;
    // The goo block was placed in this cell above.
    robot->gooCell = IPoint(14, 18);
    robot->burn = 0.125f;
    robot->burnTicks = 3;
    robot->safetyTicks = 50;
    robot->lockTicks = 10;
    robot->respawnTicks = 7;
    robot->shotCooldown = -2;
    robot->shootRequest = true;
    robot->rocketTicks = 11;
    robot->rocketLatch = true;
    robot->rocketUpTicks = 12;
    robot->rocketUpLatch = true;
    robot->leftRequest = true;
    robot->rightRequest = true;
    robot->hardFall = true;
    world.coinsTaken = 6;

    auto* goal = new Wumble();
    world.goal = goal;
    goal->position = ZarnPoint(500.0f, 100.0f);
    goal->falling = true;
    goal->fallSpeed = 1.5f;
    goal->needsPlacing = false;

    // The main list: a pickup first, the robot, the goal, then the rest. Every object's own
    // fields are filled from its field table below; here only what ties objects together.
    auto* pickup = AddObject<Pickup>(world, 1, 1);
    pickup->switchId = 255;
    pickup->energyLevel = -2;
    pickup->offWindowCount = 9;
    world.objects.Add(robot);
    world.objects.Add(goal);

    AddObject<Computron>(world, 2, 1);
    AddObject<RedGuy>(world, 3, 1)->hitPoints = 0;
    AddObject<BlueGuy>(world, 4, 1);
    // Kept in a variable, like others below, because the links and the final values are set only
    // after the generic fill.
    auto* drip = AddObject<Drip>(world, 5, 1);
    auto* acid = AddObject<Acid>(world, 5, 2);
    AddObject<Boss>(world, 9, 2);
    AddObject<Computer>(world, 10, 2)->switchId = 3;
    AddObject<RedBoss>(world, 11, 2);
    AddObject<RedBaby>(world, 12, 2);
    // Stands on the block written at (5, 5), the cell that the pad's hubCell names further down.
    auto* machine = AddObject<Telematic>(world, 5, 5);
    AddObject<Telematic_Slot>(world, 6, 5);
    auto* pad = AddObject<Telepad>(world, 20, 12);
    auto* loosePad = AddObject<Telepad>(world, 22, 12);
    AddObject<DripBoss>(world, 14, 3);
    auto* burner = AddObject<AcidBurner>(world, 15, 3);
    auto* doneBurner = AddObject<AcidBurner>(world, 16, 3);
    AddObject<GunTarget>(world, 7, 5);
    AddObject<Greenguy>(world, 17, 3);
    AddObject<Buzzoid>(world, 18, 3);
    auto* coin = AddObject<Coin>(world, 19, 3);
    AddObject<Lever>(world, 20, 3);
    AddObject<Radio>(world, 21, 3);
    auto* phage = AddObject<Phage>(world, 22, 3);
    AddObject<MonsterEnergy>(world, 8, 5);
    AddObject<EnergyBolt>(world, 23, 3);
    AddObject<Lazor>(world, 24, 3);
    auto* crate = AddObject<Crate>(world, 25, 3);
    AddObject<CrateButton>(world, 26, 3);
    // A second phage, asleep in the paused list, listed before the first.
    auto* sleeper = AddObject<Phage>(world, 30, 10, true);
    // The list is replaced by an empty one and filled by hand in the reverse of the order of
    // creation, so the phages' order has to be kept apart from that of the object lists.
    world.monsters.phageList = PointerList<Phage*>();
    world.monsters.phageList.Add(sleeper);
    world.monsters.phageList.Add(phage);
    auto* pausedGuy = AddObject<RedGuy>(world, 31, 10, true);
    pausedGuy->switchId = 12;

    // The seed goes up with each object filled, so two objects of one kind get different seeds.
    // This fill must run before the assignments below, which it could overwrite. The robot and the
    // goal are left out because their fields were set by hand.
    uint32_t seed = 1;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        auto* p = static_cast<Player*>(world.objects[i]);
        if (p != robot && p != goal) kindtest::FillFields(p, seed++);
    }
    for (int i = 0; i < world.pausedObjects.GetCount(); i++)
        kindtest::FillFields(world.pausedObjects[i], seed++);

    // Written: a pickup not collected, a coin not taken, a burner at work and a finished one.
    pickup->collected = false;
    // The rise tells the two coins apart: 0 here is a coin still there, -1 on the last coin below
    // is a taken one.
    coin->rise = 0.0f;
    burner->done = false;
    // The burner at work has moved from row 3, where it was added, to row 5, so its current cell
    // differs from its own. The finished one is still in its own cell.
    burner->currentCell = IPoint(15, 5);
    doneBurner->done = true;
    doneBurner->currentCell = IPoint(16, 3);
    acid->owner = drip;
    // A pad in its machine's list and a pad in none. (A pad of a machine whose tubes don't reach
    // it is switched off when the world is read.)
    pad->hubCell = IPoint(5, 5);
    pad->powered = false;
    // Cell (1, 1) holds the pickup and no machine, so no machine lists this pad.
    loosePad->hubCell = IPoint(1, 1);
    loosePad->powered = true;
    // The link is made from both sides: the pad names the machine's cell, and the machine lists
    // the pad.
    machine->telepads.Add(pad);
    // A machine needing two crystal slots with one slot: the world reader switches it off.
    machine->slotsNeeded = 2;
    // Off already, so the value doesn't change when the reader switches the machine off.
    machine->on = false;
    robot->pushedCrate = crate;
    // Not written: a collected pickup, a taken coin, a killed object.
    AddObject<Pickup>(world, 32, 10)->collected = true;
    AddObject<Coin>(world, 33, 10)->rise = -1.0f;
    AddObject<RedGuy>(world, 34, 10)->Kill();
}

std::vector<int> ObjectKinds(std::string const& worldMessage)
{
    // Field 9 of a world message is one object, and the object's kind is the number of its field
    // between 20 and 47. An object without such a field yields 0, so the result still has one
    // entry for each object.
    std::vector<int> kinds;
    ProtoReader r(worldMessage);
    while (r.Next())
    {
        if (r.Field() != 9) continue;
        ProtoReader object = r.Message();
        int kind = 0;
        while (object.Next())
            if (object.Field() >= 20 && object.Field() <= 47) kind = object.Field();
        kinds.push_back(kind);
    }
    return kinds;
}

namespace
{

std::string Varint(uint64_t v)
{
    std::string out;
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes ac 02
    // (hex). Zero skips the loop and still gives one byte.
    while (v >= 0x80)
    {
        out += static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
    return out;
}

}  // namespace

std::string VarintField(int field, int64_t value)
{
    // The key is the field number shifted by three, with wire type 0 in the low bits: field 1 with
    // value 6 gives 08 06. A negative value is widened to 64 bits and takes ten bytes.
    return Varint(static_cast<uint64_t>(field) << 3) + Varint(static_cast<uint64_t>(value));
}

std::string BytesField(int field, std::string const& bytes)
{
    // Wire type 2: key, length in bytes, then the bytes. A nested message is just its encoded
    // fields passed as the byte string.
    return Varint((static_cast<uint64_t>(field) << 3) | 2) + Varint(bytes.size()) + bytes;
}

std::string FloatField(int field, float value)
{
    // Wire type 5: the float's bits as four bytes, lowest first on any machine. Field 1 with 60.0f
    // (0x42700000) gives 0d 00 00 70 42.
    uint32_t bits = std::bit_cast<uint32_t>(value);
    std::string out = Varint((static_cast<uint64_t>(field) << 3) | 5);
    for (int i = 0; i < 4; i++) out += static_cast<char>((bits >> (8 * i)) & 0xff);
    return out;
}

std::string MinimalWorld(int width, int height)
{
    // The blocks layer must hold width times height bytes. The factors are widened before the
    // product, so a large grid doesn't overflow int.
    std::string grid =
        VarintField(1, width) + VarintField(2, height) +
        BytesField(3, std::string(static_cast<size_t>(width) * static_cast<size_t>(height), '\0'));
    std::string robot = BytesField(1, FloatField(1, 60.0f) + FloatField(2, 60.0f));
    return VarintField(1, 1) + VarintField(2, 2) + BytesField(6, grid) + BytesField(7, robot);
}

std::string ReadRefusal(std::string const& message, int physicsOverride)
{
    FreshWorld world(physicsOverride);
    std::string error;
    if (ReadWorld(*world, message, &error)) return "";
    // An empty result means that the message was read, so a refusal that gave no text needs a text
    // of its own here.
    return error.empty() ? "(refused without a message)" : error;
}

}  // namespace levelstest
