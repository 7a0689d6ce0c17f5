// The robot message (see robot_message.h).
#include "levels/robot_message.h"

#include <cstdint>
#include <vector>

#include "game/items/pickup.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "levels/internal/message_fields.h"
#include "levels/proto_wire.h"

using namespace msg;

namespace
{

// The robot's app index of each app number 1-11 (index 0 unused).
constexpr int kAppOfNumber[12] = {-1,
                                  Robot::kAppJump,
                                  Robot::kAppDoubleJump,
                                  Robot::kAppGun,
                                  Robot::kAppRocket,
                                  Robot::kAppRocketUp,
                                  Robot::kAppFastFire,
                                  Robot::kAppHelmet,
                                  Robot::kAppExplozor,
                                  Robot::kAppHaxxor,
                                  Robot::kAppVelcro,
                                  Robot::kAppTracks};

// Field numbers inside the inventory submessage, which is field 3 of the robot message.
// ReadInventory and WriteRobot share them, and they are part of the stored bytes: changing one
// makes messages already written read back into the wrong member.
enum
{
    kInvApps = 1,
    kInvLazorPower = 2,
    kInvRedKeycard = 3,
    kInvGreenKeycard = 4,
    kInvBlueKeycard = 5,
    kInvGoldKeys = 6,
    kInvCrystals = 7,
    kInvCoins = 8,
    kInvMaxHearts = 9,
};

// Fills the robot from the inventory submessage. Only fields that are present are assigned, so
// whatever a message leaves out keeps the value it had before. The coin count goes out through
// coinsCollected, because WriteRobot takes it from the world and not from the robot; the pointer
// is dereferenced unchecked.
void ReadInventory(ProtoReader inv, Robot* robot, int* coinsCollected)
{
    while (inv.Next())
    {
        switch (inv.Field())
        {
        case kInvApps:
        {
            std::vector<uint32_t> numbers;
            GetUInts(inv, numbers);
            // Numbers outside 1-11 are dropped before the table is used: 0 would give index -1 and
            // 12 would run past its end. The list 2, 0, 40 therefore sets only kAppDoubleJump.
            // Apps are only switched on here, so a repeated number changes nothing and an unlisted
            // app keeps its state.
            for (uint32_t n : numbers)
                if (n >= 1 && n <= 11) robot->apps[kAppOfNumber[n]] = true;
            break;
        }
        // Undoes the writer's cast to unsigned: -1 is handed over as 4294967295 and becomes -1
        // again here.
        case kInvLazorPower: robot->lazorPower = static_cast<int32_t>(inv.UInt32()); break;
        case kInvRedKeycard: robot->apps[Robot::kAppRedKeycard] = inv.Bool(); break;
        case kInvGreenKeycard: robot->apps[Robot::kAppGreenKeycard] = inv.Bool(); break;
        case kInvBlueKeycard: robot->apps[Robot::kAppBlueKeycard] = inv.Bool(); break;
        case kInvGoldKeys: robot->goldKeys = static_cast<int32_t>(inv.UInt32()); break;
        case kInvCrystals: robot->crystals = static_cast<int32_t>(inv.UInt32()); break;
        case kInvCoins: *coinsCollected = static_cast<int>(inv.UInt32()); break;
        case kInvMaxHearts: robot->maxHearts = inv.Int32(); break;
        // The value is left untaken; the following Next() skips it by its wire type, so unknown
        // fields do no harm.
        default: break;
        }
    }
}

}  // namespace

// Zeroes state that ReadRobot assigns only when its field is present, so that on a robot cleared
// first a missing field means zero. Position, tickStartPosition, apps, lazorPower, goldKeys and
// crystals are not touched and keep what they held.
void ClearRobot(Robot* robot)
{
    robot->hitPoints = 0;
    robot->walkSpeed = 0.0f;
    robot->moveDirection = 0.0f;
    robot->facing = 0.0f;
    robot->verticalSpeed = 0.0f;
    robot->gravityFactor = 0.0f;
    robot->walking = false;
    robot->hardFall = false;
    robot->jumped = false;
    robot->airJumps = 0;
    robot->groundTicks = 0;
    robot->leftRequest = false;
    robot->rightRequest = false;
    robot->groundGrace = 0;
    robot->onSlowCell = false;
    robot->wasOnSlowCell = false;
    robot->shotCooldown = 0;
    robot->shootRequest = false;
    robot->rocketTicks = 0;
    robot->rocketLatch = false;
    robot->rocketUpTicks = 0;
    robot->rocketUpLatch = false;
    robot->burnTicks = 0;
    robot->burn = 0.0f;
    robot->zoinging = false;
    robot->gooCell = IPoint(0, 0);
    robot->velcroSide = 0;
    robot->safetyTicks = 0;
    robot->lockTicks = 0;
    robot->maxHearts = 0;
    robot->respawnTicks = 0;
}

// Reads the robot message field by field, in whatever order the fields come; a plain field given
// twice keeps its last value. The two out parameters are written only when their field is present,
// so the caller must set them beforehand, and neither may be null. Malformed data throws
// ProtoError midway, leaving the robot partly filled.
void ReadRobot(ProtoReader reader, Robot* robot, int* coinsCollected, unsigned int* pushedCrate)
{
    bool tickStartGiven = false;
    while (reader.Next())
    {
        switch (reader.Field())
        {
        case 1: robot->position = GetPoint(reader); break;
        case 2: robot->hitPoints = reader.Int32(); break;
        // A second inventory field would merge into the first: its apps add to those already set,
        // while its other values overwrite.
        case 3: ReadInventory(reader.Message(), robot, coinsCollected); break;
        case 4: robot->moveDirection = reader.Float(); break;
        case 5: robot->facing = reader.Float(); break;
        case 6: robot->walkSpeed = reader.Float(); break;
        case 7: robot->verticalSpeed = reader.Float(); break;
        case 8: robot->jumped = reader.Bool(); break;
        case 9: robot->airJumps = reader.Int32(); break;
        case 10: robot->groundTicks = reader.Int32(); break;
        case 11: robot->groundGrace = reader.Int32(); break;
        case 12: robot->walking = reader.Bool(); break;
        case 13: robot->zoinging = reader.Bool(); break;
        case 14: robot->gravityFactor = reader.Float(); break;
        case 15: robot->onSlowCell = reader.Bool(); break;
        case 16: robot->wasOnSlowCell = reader.Bool(); break;
        // Narrowed to eight bits with sign, so -1 survives the trip, while a stored 255 also reads
        // as -1.
        case 17: robot->velcroSide = static_cast<int8_t>(reader.Int32()); break;
        case 18: robot->gooCell = GetGridPoint(reader); break;
        case 19: robot->burn = reader.Float(); break;
        case 20: robot->burnTicks = reader.Int32(); break;
        case 21: robot->safetyTicks = reader.Int32(); break;
        case 22: robot->lockTicks = reader.Int32(); break;
        case 23: robot->respawnTicks = reader.Int32(); break;
        case 24: robot->shotCooldown = reader.Int32(); break;
        case 25: robot->shootRequest = reader.Bool(); break;
        case 26: robot->rocketTicks = reader.Int32(); break;
        case 27: robot->rocketLatch = reader.Bool(); break;
        case 28: robot->rocketUpTicks = reader.Int32(); break;
        case 29: robot->rocketUpLatch = reader.Bool(); break;
        case 30: robot->leftRequest = reader.Bool(); break;
        case 31: robot->rightRequest = reader.Bool(); break;
        case 32: robot->hardFall = reader.Bool(); break;
        // Only the number is passed on; finding the object it refers to is left to the caller.
        case 33: *pushedCrate = reader.UInt32(); break;
        case 34:
            robot->tickStartPosition = GetPoint(reader);
            tickStartGiven = true;
            break;
        default: break;
        }
    }
    // WriteRobot leaves field 34 out when both places are equal. The copy has to wait for the end
    // of the loop, because the position may come after any other field.
    if (!tickStartGiven) robot->tickStartPosition = robot->position;
}

// Rebuilds the list of powerup ids from apps and lazorPower, so it must run after those are
// filled. The message holds no collecting order; the ids come out in the fixed order of kOrder.
void RebuildPowerupOrder(Robot* robot)
{
    struct Entry
    {
        int app;   // the app that must be owned, or -1 for "lazor power above 0"
        int kind;  // the pickup kind whose powerup id enters the list
    };
    // clang-format off
    static constexpr Entry kOrder[] = {
        {Robot::kAppJump, 0},      {Robot::kAppDoubleJump, 1}, {Robot::kAppGun, 2},
        {Robot::kAppRocket, 3},    {Robot::kAppRocketUp, 4},   {Robot::kAppFastFire, 5},
        {Robot::kAppHelmet, 6},    {Robot::kAppExplozor, 10},  {Robot::kAppHaxxor, 11},
        {Robot::kAppVelcro, 19},   {-1, 20},                   {Robot::kAppTracks, 21},
    };
    // clang-format on
    robot->collectedPowerups.clear();
    // With the jump and rocket apps and a lazorPower of 2, the list becomes the ids of kinds 0, 3
    // and 20, and powerupsShown becomes 3.
    for (Entry const& e : kOrder)
    {
        // The sign is tested first so that -1 never indexes apps.
        bool holds = e.app < 0 ? robot->lazorPower > 0 : robot->apps[e.app];
        if (holds) robot->collectedPowerups.push_back(Pickup::PowerupID(e.kind));
    }
    robot->powerupsShown = static_cast<int32_t>(robot->collectedPowerups.size());
}

// Writes the robot as a submessage in the given field of writer. Field numbers and value types
// must match the cases of ReadRobot. The destructor of w closes the submessage, so writer can take
// further fields once this returns.
void WriteRobot(ProtoWriter& writer, int field, World& world, Robot const* robot,
                unsigned int pushedCrate)
{
    // Written even when every field is left out: a world with a robot always reads back with one.
    ProtoWriter w(writer, field, true);
    PutPoint(w, 1, robot->position);
    PutInt(w, 2, robot->hitPoints);
    {
        // The braces matter: inv must be closed before w takes field 4. If nothing gets written
        // into inv, field 3 disappears entirely.
        ProtoWriter inv(w, 3);
        std::vector<uint32_t> numbers;
        // Stores the app numbers 1-11 and not the robot's own indices, so the Robot constants can
        // change without altering the format. Jump and helmet give 1 and 7.
        for (uint32_t n = 1; n <= 11; n++)
            if (robot->apps[kAppOfNumber[n]]) numbers.push_back(n);
        inv.PackedUInt32(kInvApps, numbers);
        PutUInt(inv, kInvLazorPower, static_cast<uint32_t>(robot->lazorPower));
        PutBool(inv, kInvRedKeycard, robot->apps[Robot::kAppRedKeycard]);
        PutBool(inv, kInvGreenKeycard, robot->apps[Robot::kAppGreenKeycard]);
        PutBool(inv, kInvBlueKeycard, robot->apps[Robot::kAppBlueKeycard]);
        PutUInt(inv, kInvGoldKeys, static_cast<uint32_t>(robot->goldKeys));
        PutUInt(inv, kInvCrystals, static_cast<uint32_t>(robot->crystals));
        PutUInt(inv, kInvCoins, static_cast<uint32_t>(world.coinsTaken));
        PutInt(inv, kInvMaxHearts, robot->maxHearts);
    }
    PutFloat(w, 4, robot->moveDirection);
    PutFloat(w, 5, robot->facing);
    PutFloat(w, 6, robot->walkSpeed);
    PutFloat(w, 7, robot->verticalSpeed);
    PutBool(w, 8, robot->jumped);
    PutInt(w, 9, robot->airJumps);
    PutInt(w, 10, robot->groundTicks);
    PutInt(w, 11, robot->groundGrace);
    PutBool(w, 12, robot->walking);
    PutBool(w, 13, robot->zoinging);
    PutFloat(w, 14, robot->gravityFactor);
    PutBool(w, 15, robot->onSlowCell);
    PutBool(w, 16, robot->wasOnSlowCell);
    PutInt(w, 17, robot->velcroSide);
    PutGridPoint(w, 18, robot->gooCell);
    PutFloat(w, 19, robot->burn);
    PutInt(w, 20, robot->burnTicks);
    PutInt(w, 21, robot->safetyTicks);
    PutInt(w, 22, robot->lockTicks);
    PutInt(w, 23, robot->respawnTicks);
    PutInt(w, 24, robot->shotCooldown);
    PutBool(w, 25, robot->shootRequest);
    PutInt(w, 26, robot->rocketTicks);
    PutBool(w, 27, robot->rocketLatch);
    PutInt(w, 28, robot->rocketUpTicks);
    PutBool(w, 29, robot->rocketUpLatch);
    PutBool(w, 30, robot->leftRequest);
    PutBool(w, 31, robot->rightRequest);
    PutBool(w, 32, robot->hardFall);
    PutUInt(w, 33, pushedCrate);
    // Compared as values: a tick start of -0.0 against a position of +0.0 is the same place.
    if (robot->tickStartPosition.x != robot->position.x ||
        robot->tickStartPosition.y != robot->position.y)
        PutPoint(w, 34, robot->tickStartPosition);
}
