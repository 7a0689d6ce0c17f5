// The world, robot and object messages: round trips of every object kind, the wire details
// (omission rules, -0.0, sign-extended varints) and the object reader's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/bosses/blue_boss.h"
#include "game/bosses/drip_boss.h"
#include "game/bosses/energy_bolt.h"
#include "game/bosses/red_baby.h"
#include "game/bosses/red_boss.h"
#include "game/devices/computer.h"
#include "game/devices/computron.h"
#include "game/devices/crate.h"
#include "game/devices/crate_button.h"
#include "game/devices/gun_target.h"
#include "game/devices/lever.h"
#include "game/devices/radio.h"
#include "game/items/coin.h"
#include "game/items/pickup.h"
#include "game/items/wumble.h"
#include "game/kind_field_values.h"
#include "game/monsters/blue_guy.h"
#include "game/monsters/buzzoid.h"
#include "game/monsters/drip.h"
#include "game/monsters/greenguy.h"
#include "game/monsters/monster_energy.h"
#include "game/monsters/phage.h"
#include "game/monsters/red_guy.h"
#include "game/robot/lazor.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_slot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/acid_burner.h"
#include "game/world/block_codes.h"
#include "game/world/kind_fields.h"
#include "game/world/object_kinds.h"
#include "level_world_support.h"
#include "levels/object_messages.h"
#include "levels/proto_wire.h"
#include "levels/robot_message.h"
#include "levels/world_message.h"
#include "levels/world_reading.h"

using namespace levelstest;

namespace
{

// The objects a world writes, in object-index order.
std::vector<Player*> WrittenObjects(World& world)
{
    // Running objects come first and paused ones after them, each in its own list's order. The
    // round trip test pairs two worlds by position in this vector and pairs it with the kinds
    // found in the message, so this order has to follow the writer's.
    std::vector<Player*> out;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        // The running list holds a more general pointer type, hence the cast; the paused list
        // below needs none. Writes then drops what has no object message of its own.
        auto* p = static_cast<Player*>(world.objects[i]);
        if (Writes(&world, p)) out.push_back(p);
    }
    for (int i = 0; i < world.pausedObjects.GetCount(); i++)
        if (Writes(&world, world.pausedObjects[i])) out.push_back(world.pausedObjects[i]);
    return out;
}

// The first submessage of a field, or "" when it is not there.
std::string FieldBytes(std::string const& message, int field)
{
    // An empty field and a missing one both come back as "", so a test that cares about the
    // difference uses HasField. The bytes are copied out, so the result outlives the message.
    ProtoReader r(message);
    while (r.Next())
        if (r.Field() == field) return std::string(r.Bytes());
    return "";
}

// Looks at field numbers and not at contents, so a field that is present with zero length still
// counts.
bool HasField(std::string const& message, int field)
{
    ProtoReader r(message);
    while (r.Next())
        if (r.Field() == field) return true;
    return false;
}

// The class fields the kind message carries, compared between the written and the read object
// (a pad's machine cell is the world reader's, checked with the teleporters; a finished burner
// carries nothing of its own).
void ExpectSameKindFields(int kind, Player* a, Player* b)
{
    // An ASSERT, because the field comparison and the casts below read both objects as the same
    // class. It ends just this helper; the caller's loop goes on to the next object.
    ASSERT_EQ(a->typeId, b->typeId);
    // Chooses the fields worth comparing: a field numbered 0 is not in the message, the two
    // machine cell wires are filled in elsewhere, and a finished kind yields false for every
    // field. The kind must be in the table, since the lookup result is dereferenced unchecked.
    auto carried = [done = KindOfNumber(kind)->done](KindField const& f) {
        return !done && f.number != 0 && f.wire != FieldWire::MachineCell &&
               f.wire != FieldWire::MachineCellDiffers;
    };
    // The helper answers with a text naming the differences, so comparing with "" makes a failure
    // say which fields went wrong.
    EXPECT_EQ(kindtest::FieldDifferences(a, b, carried), "");
    // A burner's type is shared by its working and finished kinds, and the filter above lets
    // nothing through for the finished one. Comparing done and the current cell here keeps both
    // kinds checked.
    if (TypeOfKind(kind) == kTypeAcidBurner)
    {
        auto* x = static_cast<AcidBurner*>(a);
        auto* y = static_cast<AcidBurner*>(b);
        EXPECT_EQ(x->done, y->done);
        EXPECT_EQ(x->currentCell, y->currentCell);
    }
}

TEST(WorldMessageTest, EveryObjectKindRoundTripsFieldByField)
{
    // The path is world a, bytes, world b, bytes again. Values are compared field by field first,
    // so that a failure points at a field before the byte comparison at the end merely says that
    // something differs.
    FreshWorld a;
    FillEveryKind(*a);
    std::string written = WriteWorld(*a, 0x1234567u);
    std::vector<int> kinds = ObjectKinds(written);
    // A set, because the world may hold several objects of one kind and the question here is
    // whether each kind occurs at all.
    std::set<int> seen(kinds.begin(), kinds.end());
    for (ObjectKind const& kind : ObjectKinds())
    {
        // Table entries numbered 0 have no number to look for in a message, so they are not
        // expected there.
        if (kind.number != 0)
        {
            EXPECT_TRUE(seen.count(kind.number)) << kind.name;
        }
    }

    FreshWorld b;
    std::string error;
    ASSERT_TRUE(ReadWorld(*b, written, &error)) << error;
    // The seed is not zero, so it is read back as given; a message without a seed gets one made
    // from its content hash.
    EXPECT_EQ(b->levelSeed, 0x1234567);

    std::vector<Player*> wa = WrittenObjects(*a);
    std::vector<Player*> wb = WrittenObjects(*b);
    // The loop below indexes three vectors with one counter, so the sizes must agree before it
    // starts. A mismatch also means that an object was lost or added on the way.
    ASSERT_EQ(wa.size(), kinds.size());
    ASSERT_EQ(wb.size(), wa.size());
    for (size_t i = 0; i < wa.size(); i++)
    {
        SCOPED_TRACE("object " + std::to_string(i) + " kind " + std::to_string(kinds[i]));
        Player* x = wa[i];
        Player* y = wb[i];
        EXPECT_EQ(x->typeId, y->typeId);
        EXPECT_EQ(x->position, y->position);
        EXPECT_EQ(x->hitPoints, y->hitPoints);
        EXPECT_EQ(x->energyLevel, y->energyLevel);
        EXPECT_EQ(x->switchId, y->switchId);
        EXPECT_EQ(x->offWindowCount, y->offWindowCount);
        EXPECT_EQ(x->collisionRect, y->collisionRect);
        ExpectSameKindFields(kinds[i], x, y);
    }

    // The robot, the goal item and the world's own state.
    Robot& ra = *a->robot;
    Robot& rb = *b->robot;
    EXPECT_EQ(ra.position, rb.position);
    EXPECT_EQ(ra.tickStartPosition, rb.tickStartPosition);
    EXPECT_EQ(ra.hitPoints, rb.hitPoints);
    EXPECT_EQ(ra.maxHearts, rb.maxHearts);
    for (int app = 0; app < Robot::kAppCount; app++) EXPECT_EQ(ra.apps[app], rb.apps[app]) << app;
    // Compared as bits, since == on floats would accept 0.0 for -0.0.
    EXPECT_EQ(std::bit_cast<uint32_t>(ra.moveDirection), std::bit_cast<uint32_t>(rb.moveDirection));
    EXPECT_EQ(ra.facing, rb.facing);
    EXPECT_EQ(ra.velcroSide, rb.velcroSide);
    EXPECT_EQ(ra.gooCell, rb.gooCell);
    EXPECT_EQ(ra.shotCooldown, rb.shotCooldown);
    EXPECT_EQ(ra.lazorPower, rb.lazorPower);
    EXPECT_EQ(ra.goldKeys, rb.goldKeys);
    EXPECT_EQ(ra.crystals, rb.crystals);
    EXPECT_EQ(b->coinsTaken, 6);
    // The message names the pushed crate by number and the reader turns that into a pointer into
    // its own world. The pointer must be there before its speed can be compared.
    ASSERT_NE(rb.pushedCrate, nullptr);
    EXPECT_EQ(rb.pushedCrate->pushSpeed, ra.pushedCrate->pushSpeed);
    EXPECT_EQ(rb.collectedPowerups,
              (std::vector<int32_t>{Pickup::PowerupID(0), Pickup::PowerupID(5),
                                    Pickup::PowerupID(20), Pickup::PowerupID(21)}));
    auto* goal = static_cast<Wumble*>(b->goal);
    EXPECT_EQ(goal->position, ZarnPoint(500.0f, 100.0f));
    EXPECT_TRUE(goal->falling);
    EXPECT_FALSE(goal->placeholder);
    // The robot and goal sit at places 1 and 2 here, not at the default 0 and 1, so this shows
    // that their places in the list are carried by the message too.
    EXPECT_EQ(b->objects[1], b->robot);
    EXPECT_EQ(b->objects[2], b->goal);
    EXPECT_EQ(b->pausedObjects.GetCount(), 2);
    EXPECT_EQ(b->monsters.phageList.GetCount(), 2);
    // The phage list must point at the very object in the paused list, not at a copy. It also
    // shows that a phage can be listed while it is paused.
    EXPECT_EQ(b->monsters.phageList[0], b->pausedObjects[0]);
    // The block codes and paint survive; the reader adds the per-code flag bits.
    ASSERT_EQ(b->cells.size(), a->cells.size());
    // Bits 16 to 22 are masked off on the read side only. The source cell is compared whole, so
    // the test world must leave those bits clear.
    for (size_t i = 0; i < a->cells.size(); i++)
        ASSERT_EQ(b->cells[i] & ~0x7f0000u, a->cells[i]) << "cell " << i;
    EXPECT_EQ(b->mapBytes, a->mapBytes);
    EXPECT_EQ(b->markers, a->markers);
    EXPECT_EQ(b->tubes, a->tubes);
    EXPECT_EQ(b->switchIds, a->switchIds);
    EXPECT_STREQ(b->songs[1].c(), "a song text");
    EXPECT_EQ(b->musicTrack, 2);
    EXPECT_EQ(b->respawnTrack, 3);
    EXPECT_TRUE(b->musicChangePending);
    EXPECT_EQ(b->pendingTrack, 1);
    EXPECT_EQ(b->musicHold, 99);
    EXPECT_EQ(std::bit_cast<uint32_t>(b->respawnPoint.x), 0x80000000u);  // -0.0 survives
    EXPECT_EQ(b->respawnPoint.y, 300.5f);
    EXPECT_EQ(b->beltTargetSpeed, -0.5f);
    EXPECT_EQ(b->keysDue.size(), 2u);
    EXPECT_EQ(b->exploders.GetCount(), 2);
    EXPECT_EQ(b->bossBlockQueue.Size(), 2);
    EXPECT_EQ(b->crackedBricks.GetCount(), 2);
    EXPECT_EQ(b->monsters.redChildren, 2);
    EXPECT_EQ(b->entities.size(), 2u);
    EXPECT_EQ(b->entities[0].value, 2);
    EXPECT_EQ(b->entities[1].raw, a->entities[1].raw);

    // Everything carried survives: writing the read world gives the same bytes.
    EXPECT_TRUE(WriteWorld(*b, static_cast<uint32_t>(b->levelSeed)) == written);
    // Two writes of an unchanged world are the same.
    a.MakeCurrent();
    // Setting up b came after a, so a is made the current world again before it is written a
    // second time.
    EXPECT_TRUE(WriteWorld(*a, 0x1234567u) == written);
}

// A world with only a robot, for the robot message's wire details.
std::string RobotMessage(std::function<void(Robot&)> const& set)
{
    // The caller's function changes the robot after it has joined the world and before writing.
    // Field 7 is the robot's message, and it is returned as a copy that outlives the world.
    FreshWorld w;
    w->physicsVersion = 2;
    w->InitializeGrid(1, 1);
    auto* robot = new Robot();
    w->robot = robot;
    w->objects.Add(robot);
    set(*robot);
    return FieldBytes(WriteWorld(*w, 0), 7);
}

TEST(RobotMessageTest, MinusZeroIsWrittenPlusZeroLeftOut)
{
    // -0.0 equals 0.0 under ==, so a writer that left out fields by comparing values would lose
    // the sign. The omission has to look at the bits.
    std::string minus = RobotMessage([](Robot& r) {
        r.facing = -0.0f;
        r.moveDirection = 0.0f;
    });
    EXPECT_NE(minus.find(FloatField(5, -0.0f)), std::string::npos);
    // The tag is 5 * 8 + 5 = 0x2d (field 5, a 32-bit value), followed by 0x80000000 with its low
    // byte first. The explicit length 5 is needed because the literal contains zero bytes.
    EXPECT_EQ(FloatField(5, -0.0f), std::string("\x2d\x00\x00\x00\x80", 5));
    EXPECT_FALSE(HasField(minus, 4));
    std::string plus = RobotMessage([](Robot& r) { r.facing = 0.0f; });
    EXPECT_FALSE(HasField(plus, 5));
    // Read back bit for bit.
    FreshWorld w;
    Robot robot;
    // Fields left out of the message rely on the cleared robot for their values, so clearing comes
    // before reading.
    ClearRobot(&robot);
    int coins = 0;
    unsigned int crate = 0;
    ReadRobot(ProtoReader(minus), &robot, &coins, &crate);
    EXPECT_EQ(std::bit_cast<uint32_t>(robot.facing), 0x80000000u);
}

TEST(RobotMessageTest, VelcroSideMinusOneIsATenByteVarint)
{
    std::string m = RobotMessage([](Robot& r) {
        r.velcroSide = -1;
        r.facing = -1.0f;
    });
    // Field 17 as a varint has the tag 17 * 8 = 136, which takes the two bytes 88 01. The value -1
    // is widened to 64 bits, giving nine ff bytes and a final 01, so tag and value make 12 bytes.
    EXPECT_NE(m.find(std::string("\x88\x01\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12)),
              std::string::npos);
    EXPECT_NE(m.find(FloatField(5, -1.0f)), std::string::npos);
    FreshWorld w;
    Robot robot;
    ClearRobot(&robot);
    int coins = 0;
    unsigned int crate = 0;
    ReadRobot(ProtoReader(m), &robot, &coins, &crate);
    EXPECT_EQ(robot.velcroSide, -1);
    EXPECT_EQ(robot.facing, -1.0f);
}

TEST(RobotMessageTest, TickStartPositionOnlyWhenItDiffers)
{
    // Equal positions leave field 34 out. The reader makes up for it by starting from the
    // position, as the test of the minimal world below shows.
    EXPECT_FALSE(HasField(RobotMessage([](Robot& r) {
                              r.position = ZarnPoint(5, 6);
                              r.tickStartPosition = r.position;
                          }),
                          34));
    // A difference in one coordinate, 4 against 5, is enough for the point to be written.
    EXPECT_TRUE(HasField(RobotMessage([](Robot& r) {
                             r.position = ZarnPoint(5, 6);
                             r.tickStartPosition = ZarnPoint(4, 6);
                         }),
                         34));
}

TEST(RobotMessageTest, OnlyAPositionReadsAsTheClearedRobot)
{
    FreshWorld w;
    std::string message = MinimalWorld();
    std::string error;
    ASSERT_TRUE(ReadWorld(*w, message, &error)) << error;
    Robot& r = *w->robot;
    // The position is the one thing this robot's message gives. What follows are defaults, and
    // some are not zero: one heart at most, a gravity factor of 1.
    EXPECT_EQ(r.position, ZarnPoint(60, 60));
    EXPECT_EQ(r.tickStartPosition, r.position);
    EXPECT_EQ(r.hitPoints, 0);
    EXPECT_EQ(r.maxHearts, 1);
    EXPECT_EQ(r.gravityFactor, 1.0f);
    EXPECT_EQ(r.facing, 0.0f);
    EXPECT_EQ(r.lockTicks, 0);
    for (bool app : r.apps) EXPECT_FALSE(app);
    EXPECT_TRUE(r.collectedPowerups.empty());
    EXPECT_EQ(w->objects.GetCount(), 2);  // the robot and the placeholder goal item
    EXPECT_TRUE(static_cast<Wumble*>(w->goal)->placeholder);
    EXPECT_EQ(w->musicTrack, 1);
    // With no respawn point in the message, the robot's own position takes its place.
    EXPECT_EQ(w->respawnPoint, r.position);
    EXPECT_EQ(w->beltSpeed, 0.5f);
    EXPECT_EQ(w->beltTargetSpeed, 0.5f);
}

TEST(RobotMessageTest, AppNumbers)
{
    struct Case
    {
        std::vector<int> numbers;
        std::vector<int> apps;
    };
    // Numbers 12 and 0 name no app and are skipped without a refusal, and a repeated 3 gives the
    // gun once. The message numbers are separate from the Robot constants, so renumbering the
    // constants must not change them.
    Case const cases[] = {
        {{12, 0}, {}},
        {{3, 3}, {Robot::kAppGun}},
        {{1, 4, 6, 11},
         {Robot::kAppJump, Robot::kAppRocket, Robot::kAppFastFire, Robot::kAppTracks}},
    };
    for (Case const& c : cases)
    {
        std::string packed;
        // One char per number is a correct packed varint only while the numbers stay below 128; a
        // larger one would need two bytes.
        for (int n : c.numbers) packed += static_cast<char>(n);
        std::string robot = BytesField(3, BytesField(1, packed));
        Robot r;
        ClearRobot(&r);
        int coins = 0;
        unsigned int crate = 0;
        ReadRobot(ProtoReader(robot), &r, &coins, &crate);
        std::vector<int> owned;
        for (int app = 0; app < Robot::kAppCount; app++)
            if (r.apps[app]) owned.push_back(app);
        std::vector<int> expected = c.apps;
        // The owned apps are collected in rising constant order, so the expected ones are sorted
        // to match, whatever order the table lists them in.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(owned, expected);
    }
}

TEST(RobotMessageTest, PowerupOrderIsFixed)
{
    Robot r;
    r.apps[Robot::kAppTracks] = true;
    r.lazorPower = 2;
    // Stale entries, to show that the rebuild replaces the list and does not add to it. The shown
    // count follows the new length, 2.
    r.collectedPowerups = {1, 2, 3};
    RebuildPowerupOrder(&r);
    EXPECT_EQ(r.collectedPowerups, (std::vector<int32_t>{35, 36}));
    EXPECT_EQ(r.powerupsShown, 2);
}

// One object message read on its own.
struct ObjectRead
{
    bool ok = false;
    std::string error;
    // Owned by whoever called ReadOne; the tests delete it themselves.
    Player* object = nullptr;
    ReadObject record;
};

// Reads against the global world, so a FreshWorld with its physics version set has to exist before
// the call. The object is not added to that world's lists here.
ObjectRead ReadOne(std::string const& message)
{
    ObjectRead out;
    out.ok = ReadObjectMessage(message, out.record, gWorld, &out.error);
    out.object = out.record.object;
    return out;
}

TEST(ObjectMessageTest, RefusalsAndKinds)
{
    FreshWorld w;
    w->physicsVersion = 2;
    struct Case
    {
        std::string message;
        char const* error;  // null: reads
    };
    // The cases sit on both sides of each limit: pickup kinds 1 to 36, keys 1 to 255, and 59 or 60
    // for field 6 of a crate. An empty pickup body is refused because a missing kind counts as 0,
    // whereas a missing key is fine and just an explicit 0 is refused.
    Case const cases[] = {
        {VarintField(2, 3) + VarintField(6, 1), "an object of a kind this game doesn't know"},
        {BytesField(20, VarintField(1, 0)), "an object's fields are wrong"},
        {BytesField(20, VarintField(1, 37)), "an object's fields are wrong"},
        {BytesField(20, ""), "an object's fields are wrong"},
        {BytesField(20, VarintField(1, 1)), nullptr},
        {BytesField(20, VarintField(1, 36)), nullptr},
        {VarintField(4, 0) + BytesField(22, ""), "a key outside 1-255"},
        {VarintField(4, 256) + BytesField(22, ""), "a key outside 1-255"},
        {VarintField(4, 255) + BytesField(22, ""), nullptr},
        {BytesField(46, VarintField(6, 58)), "an object's fields are wrong"},
        {BytesField(46, VarintField(6, 61)), "an object's fields are wrong"},
        {BytesField(46, VarintField(6, -1)), "an object's fields are wrong"},
        {BytesField(46, VarintField(6, 59)), nullptr},
        {BytesField(46, VarintField(6, 60)), nullptr},
    };
    for (Case const& c : cases)
    {
        ObjectRead r = ReadOne(c.message);
        EXPECT_EQ(r.ok, c.error == nullptr) << r.error;
        if (c.error)
        {
            EXPECT_EQ(r.error, c.error);
        }
        // Runs for refused messages as well; deleting a null pointer does nothing.
        delete r.object;
    }
}

TEST(ObjectMessageTest, KindFieldsAndOuterFields)
{
    FreshWorld w;
    w->physicsVersion = 2;
    // The last kind field names the class; the other kind's body is ignored.
    ObjectRead lever =
        ReadOne(BytesField(22, VarintField(6, 9)) + BytesField(39, VarintField(1, 1)));
    // Stops the test before the object is dereferenced, should the read be refused.
    ASSERT_TRUE(lever.ok);
    EXPECT_EQ(lever.object->typeId, kTypeLever);
    EXPECT_TRUE(static_cast<Lever*>(lever.object)->on);
    delete lever.object;
    // Pickup kinds 1 and 36 are kinds 0 and 35.
    ObjectRead p = ReadOne(BytesField(20, VarintField(1, 36)));
    EXPECT_EQ(static_cast<Pickup*>(p.object)->kind, 35);
    delete p.object;
    // Without field 2 the constructor's hit points stay; field 2 = 0 is read.
    ObjectRead red = ReadOne(BytesField(22, ""));
    // The 3 comes from the constructor, so a change of the red guy's starting hit points changes
    // what such a message means.
    EXPECT_EQ(red.object->hitPoints, 3);
    delete red.object;
    ObjectRead dead = ReadOne(VarintField(2, 0) + BytesField(22, ""));
    EXPECT_EQ(dead.object->hitPoints, 0);
    delete dead.object;
    // A negative energy level reads back; kind 45 is a finished burner; kind 22 skips 14, 15.
    ObjectRead low = ReadOne(VarintField(3, -2) + BytesField(45, VarintField(1, 5)));
    EXPECT_EQ(low.object->energyLevel, -2);
    EXPECT_TRUE(static_cast<AcidBurner*>(low.object)->done);
    delete low.object;
    ObjectRead guy = ReadOne(BytesField(22, VarintField(14, 7) + VarintField(12, 4)));
    EXPECT_EQ(guy.object->typeId, kTypeRedGuy);
    EXPECT_EQ(static_cast<RedGuy*>(guy.object)->familyId, 4);
    delete guy.object;
    // Fields 9-19 and above 47 are skipped.
    ObjectRead skipped =
        ReadOne(VarintField(9, 1) + VarintField(19, 1) + VarintField(48, 1) + BytesField(38, ""));
    EXPECT_TRUE(skipped.ok);
    EXPECT_EQ(skipped.object->typeId, kTypeCoin);
    delete skipped.object;
}

TEST(ObjectMessageTest, CellsOfBlockOwnersAndOthers)
{
    FreshWorld w;
    w->physicsVersion = 2;
    w->InitializeGrid(2, 2);
    *w->GetGridPtr(0, 0) = kBlockGunTarget;
    auto* target = AddObject<GunTarget>(*w, 0, 0);
    // The red guy gets the same cell value as the gun target, so the difference in field 7 below
    // comes from the kind of object and not from the cell.
    auto* red = AddObject<RedGuy>(*w, 1, 1);
    red->cell = IPoint(0, 0);
    std::vector<std::string> objects;
    // The third argument collects each object's message separately, in written order: the gun
    // target, then the red guy.
    WriteWorld(*w, 0, &objects);
    ASSERT_EQ(objects.size(), 2u);
    // 3a is the tag 7 * 8 + 2 and 00 the length. Both coordinates of cell (0, 0) are zero and left
    // out, so the empty submessage is what tells "cell (0, 0)" from "no cell".
    EXPECT_NE(objects[0].find(std::string("\x3a\x00", 2)), std::string::npos);  // field 7, empty
    EXPECT_FALSE(HasField(objects[1], 7));
    ObjectRead t = ReadOne(objects[0]);
    EXPECT_TRUE(t.record.cellGiven);
    EXPECT_EQ(t.record.cell, IPoint(0, 0));
    delete t.object;
    ObjectRead r = ReadOne(objects[1]);
    EXPECT_FALSE(r.record.cellGiven);
    delete r.object;
    (void)target;
}

TEST(ObjectMessageTest, WhatIsWritten)
{
    FreshWorld w;
    w->physicsVersion = 1;
    w->InitializeGrid(4, 4);
    auto* bolt = AddObject<EnergyBolt>(*w, 0, 0);  // physics 1: type id 0
    auto* phage = AddObject<Phage>(*w, 1, 0);      // physics 1: type id 24
    // Neither this robot nor the wumble is set as the world's robot or goal. Those two have
    // messages of their own in the world, and an extra one in the object list is not written as an
    // object.
    auto* second = AddObject<Robot>(*w, 2, 0);
    auto* wumble = AddObject<Wumble>(*w, 3, 0);
    EXPECT_EQ(bolt->typeId, 0);
    EXPECT_EQ(phage->typeId, kTypeRadio);
    EXPECT_FALSE(Writes(w.world, bolt));
    EXPECT_TRUE(Writes(w.world, phage));
    EXPECT_FALSE(Writes(w.world, second));
    EXPECT_FALSE(Writes(w.world, wumble));
    // Of the four objects in the list just the phage leaves a message, so a single kind comes out.
    EXPECT_EQ(ObjectKinds(WriteWorld(*w, 0)), (std::vector<int>{41}));
}

TEST(WorldMessageTest, OmissionRules)
{
    FreshWorld w;
    w->physicsVersion = 2;
    w->InitializeGrid(3, 2);
    auto* robot = new Robot();
    auto* goal = new Wumble();
    w->robot = robot;
    w->goal = goal;
    // Robot first and goal second are the places the reader assumes, so no place needs writing for
    // them.
    w->objects.Add(robot);
    w->objects.Add(goal);
    std::string m = WriteWorld(*w, 0);
    for (int field : {3, 9, 10, 12, 17, 29, 30}) EXPECT_FALSE(HasField(m, field)) << field;
    EXPECT_TRUE(HasField(m, 18));
    // A song's number is its position among the repeated fields, so one text in the middle makes
    // all three appear, the empty ones included.
    w->songs[1] = "x";
    std::string songs = WriteWorld(*w, 0);
    std::vector<std::string> texts;
    ProtoReader r(songs);
    while (r.Next())
        if (r.Field() == 12) texts.emplace_back(r.Bytes());
    EXPECT_EQ(texts, (std::vector<std::string>{"", "x", ""}));
    // A paint index of 511 is written as 512; a word below 0x800000 is not painted.
    *w->GetGridPtr(0, 0) = Cell::kPaintedBit | (511u << Cell::kTileIndexShift);
    *w->GetGridPtr(1, 0) = 0x7fff80u;
    std::string grid = FieldBytes(WriteWorld(*w, 0), 6);
    std::string paint = FieldBytes(grid, 4);
    // Seven bytes for six cells: 512 is written as 80 04 (0 + 4 * 128), and the other five cells
    // are unpainted zeros of one byte each. The second cell has every bit between the block code
    // and the painted bit set and still counts as unpainted.
    EXPECT_EQ(paint, std::string("\x80\x04\x00\x00\x00\x00\x00", 7));
}

// The grid's layers, made in place in the message, are the bytes the field writers make of
// them: blocks, every paint value (one- and two-byte varints) and the map.
TEST(WorldMessageTest, GridLayersAreTheFieldWritersBytes)
{
    FreshWorld w;
    w->physicsVersion = 2;
    // 1200 cells are enough for every paint index. Index v falls on cells v and v + 512, and as
    // 512 is not a multiple of 3, at least one of the two is painted.
    w->InitializeGrid(40, 30);
    auto* robot = new Robot();
    auto* goal = new Wumble();
    w->robot = robot;
    w->goal = goal;
    w->objects.Add(robot);
    w->objects.Add(goal);
    size_t const n = w->cells.size();
    std::string blocks(n, '\0');
    std::vector<uint32_t> paint(n, 0u);
    for (size_t i = 0; i < n; i++)
    {
        // 7 and 90 share no factor, so the codes run through all of 0 to 89 before repeating.
        uint32_t word = static_cast<uint32_t>(i * 7 % 90);
        if (i % 3 != 0)
            word |= Cell::kPaintedBit | (static_cast<uint32_t>(i % 512) << Cell::kTileIndexShift);
        w->cells[i] = word;
        w->mapBytes[i] = static_cast<uint8_t>(i % 5);
        blocks[i] = static_cast<char>(word & Cell::kBlockCode);
        // Paint is stored one higher than its index because 0 means unpainted: cell 1 has index 1
        // and stores 2, cell 511 has index 511 and stores 512. From 128 up a value takes two
        // bytes.
        if (i % 3 != 0) paint[i] = static_cast<uint32_t>(i % 512) + 1u;
    }
    std::string expected;
    {
        // Fields go in rising number order, since the comparison is on bytes and not on meaning.
        // Layers this world does not use must add nothing to the message.
        ProtoWriter g(expected);
        g.UInt32(1, 40);
        g.UInt32(2, 30);
        g.Bytes(3, blocks);
        g.PackedUInt32(4, paint);
        g.Bytes(5, std::string_view(reinterpret_cast<char const*>(w->mapBytes.data()), n));
    }
    EXPECT_EQ(FieldBytes(WriteWorld(*w, 0), 6), expected);
}

}  // namespace
