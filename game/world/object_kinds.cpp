// The rows of the object kinds (see object_kinds.h) and their look-ups by kind number and type id.
#include "game/world/object_kinds.h"

#include <array>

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
#include "game/world/player.h"

namespace
{

// A constructor has no address to put in a table, so each instantiation supplies a plain function
// of the type ObjectKind::make needs. T must derive from Player and be constructible without
// arguments. Nothing here keeps the pointer, so the caller has to take the object over.
template <class T>
Player* NewObjectOf()
{
    return new T;
}

// RedBaby is constructed from a point, which NewObjectOf does not pass, so it has a factory of its
// own that starts it at the origin.
Player* NewRedBaby()
{
    return new RedBaby(ZarnPoint(0, 0));
}

// clang-format off
constexpr ObjectKind kObjectKindRows[] = {
    // number  type id               name                 factory
    {0,  kTypePlayer,        "Player",            &NewObjectOf<Player>},
    {0,  kTypeRobot,         "Robot",             &NewObjectOf<Robot>},
    {0,  kTypeWumble,        "Wumble",            &NewObjectOf<Wumble>},
    {20, kTypePickup,        "Pickup",            &NewObjectOf<Pickup>},
    {21, kTypeComputron,     "Computron",         &NewObjectOf<Computron>},
    {22, kTypeRedGuy,        "RedGuy",            &NewObjectOf<RedGuy>},
    {23, kTypeBlueGuy,       "BlueGuy",           &NewObjectOf<BlueGuy>},
    {24, kTypeDrip,          "Drip",              &NewObjectOf<Drip>},
    {25, kTypeAcid,          "Acid",              &NewObjectOf<Acid>},
    {26, kTypeBoss,          "Boss",              &NewObjectOf<Boss>},
    {27, kTypeComputer,      "Computer",          &NewObjectOf<Computer>},
    {28, kTypeRedBoss,       "RedBoss",           &NewObjectOf<RedBoss>},
    {29, kTypeRedBaby,       "RedBaby",           &NewRedBaby},
    {30, kTypeTelematic,     "Telematic",         &NewObjectOf<Telematic>},
    {31, kTypeTelematicSlot, "Telematic_Slot",    &NewObjectOf<Telematic_Slot>},
    {32, kTypeTelepad,       "Telepad",           &NewObjectOf<Telepad>},
    {33, kTypeDripBoss,      "DripBoss",          &NewObjectOf<DripBoss>},
    {34, kTypeAcidBurner,    "AcidBurner",        &NewObjectOf<AcidBurner>},
    {35, kTypeGunTarget,     "GunTarget",         &NewObjectOf<GunTarget>},
    {36, kTypeGreenguy,      "Greenguy",          &NewObjectOf<Greenguy>},
    {37, kTypeBuzzoid,       "Buzzoid",           &NewObjectOf<Buzzoid>},
    {38, kTypeCoin,          "Coin",              &NewObjectOf<Coin>},
    {39, kTypeLever,         "Lever",             &NewObjectOf<Lever>},
    {40, kTypeRadio,         "Radio",             &NewObjectOf<Radio>},
    {41, kTypePhage,         "Phage",             &NewObjectOf<Phage>},
    {42, kTypeMonsterEnergy, "MonsterEnergy",     &NewObjectOf<MonsterEnergy>},
    {43, kTypeEnergyBolt,    "EnergyBolt",        &NewObjectOf<EnergyBolt>},
    {44, kTypeLazor,         "Lazor",             &NewObjectOf<Lazor>},
    {45, kTypeAcidBurner,    "AcidBurner (done)", &NewObjectOf<AcidBurner>, true},
    {46, kTypeCrate,         "Crate",             &NewObjectOf<Crate>},
    {47, kTypeCrateButton,   "CrateButton",       &NewObjectOf<CrateButton>},
};
// clang-format on

constexpr int kLastKindNumber = [] {
    // Taken from the rows, so a row with a higher number widens kRowOfNumber by itself. The
    // highest is now 47, which gives that array 48 entries.
    int last = 0;
    for (ObjectKind const& row : kObjectKindRows)
        if (row.number > last) last = row.number;
    return last;
}();

// The row index of every kind number and type id; -1 for none.
constexpr auto kRowOfNumber = [] {
    std::array<int, kLastKindNumber + 1> rows{};
    rows.fill(-1);
    // The array is indexed by the kind number itself: number 20 holds 3, the index of the Pickup
    // row. Rows numbered 0 are left out, so entry 0 stays -1, as do the unused numbers 1 to 19.
    for (int i = 0; i < static_cast<int>(std::size(kObjectKindRows)); i++)
        if (kObjectKindRows[i].number != 0)
            rows[static_cast<size_t>(kObjectKindRows[i].number)] = i;
    return rows;
}();
constexpr auto kRowOfType = [] {
    std::array<int, kTypeCount> rows{};
    rows.fill(-1);
    for (int i = 0; i < static_cast<int>(std::size(kObjectKindRows)); i++)
    {
        // This runs while compiling, so a type id outside the array stops the build instead of
        // writing past its end.
        int type = kObjectKindRows[i].typeId;
        // The first row of a type wins. kTypeAcidBurner stands at indices 17 and 28, and 17 is
        // kept, the row without the done mark; swapping the two rows would change what
        // KindOfTypeId returns.
        if (rows[static_cast<size_t>(type)] < 0) rows[static_cast<size_t>(type)] = i;
    }
    return rows;
}();

// Checks both look-up arrays at compile time. A type id without a row shows as a -1 left in
// kRowOfType. A shared kind number shows as a difference in counts, because both rows add to
// withNumber but fill a single entry of kRowOfNumber: if two of the 28 numbered rows shared one,
// the counts would be 28 and 27.
constexpr bool EveryTypeIdHasOneRowAndNumbersDiffer()
{
    for (int row : kRowOfType)
        if (row < 0) return false;
    int withNumber = 0;
    for (ObjectKind const& row : kObjectKindRows)
        if (row.number != 0) withNumber++;
    int numbered = 0;
    for (int row : kRowOfNumber)
        if (row >= 0) numbered++;
    return numbered == withNumber;
}
static_assert(EveryTypeIdHasOneRowAndNumbersDiffer(),
              "every type id needs a row, and no two rows may share a kind number");

}  // namespace

// The table has static storage, so the span and pointers to its rows stay valid for the whole run.
std::span<ObjectKind const> ObjectKinds()
{
    return kObjectKindRows;
}

ObjectKind const* KindOfNumber(int number)
{
    // 0 is refused here although three rows carry it, since it means no number and could not pick
    // one of them.
    if (number <= 0 || number > kLastKindNumber) return nullptr;
    int row = kRowOfNumber[static_cast<size_t>(number)];
    // A number inside the range can still be unused: 5 passes the check above, finds -1 and gives
    // null.
    return row < 0 ? nullptr : &kObjectKindRows[row];
}

// For a class with two rows this gives number 34, never 45; the finished acid burner's row is
// reached through KindOfNumber or by walking ObjectKinds.
ObjectKind const* KindOfTypeId(int typeId)
{
    // The static_assert above guarantees a row for each id in range, so null comes from this check
    // alone.
    if (typeId < 0 || typeId >= kTypeCount) return nullptr;
    int row = kRowOfType[static_cast<size_t>(typeId)];
    return row < 0 ? nullptr : &kObjectKindRows[row];
}
