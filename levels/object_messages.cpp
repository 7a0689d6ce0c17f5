// Object messages: the outer fields of every saved game object but the robot and the goal
// item, and the kind field that names its class (see object_messages.h).
#include "levels/object_messages.h"

#include <cstdint>
#include <string>

#include "game/items/coin.h"
#include "game/items/pickup.h"
#include "game/monsters/phage.h"
#include "game/robot/robot.h"
#include "game/world/acid_burner.h"
#include "game/world/block_codes.h"
#include "game/world/object_kinds.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "levels/internal/message_fields.h"
#include "levels/internal/object_kinds.h"
#include "levels/proto_wire.h"

using namespace msg;

namespace
{

void ObjectMessagesRefuse(std::string* error, char const* text)
{
    if (error) *error = text;
}

// The objects that own the block of their cell; their cell is always written.
bool OwnsItsBlock(int typeId)
{
    return typeId == kTypeTelematic || typeId == kTypeTelematicSlot || typeId == kTypeGunTarget ||
           typeId == kTypeMonsterEnergy;
}

}  // namespace

int KindOfType(int typeId)
{
    ObjectKind const* kind = KindOfTypeId(typeId);
    return kind ? kind->number : 0;
}

int TypeOfKind(int kind)
{
    ObjectKind const* row = KindOfNumber(kind);
    return row ? row->typeId : -1;
}

char const* KindName(int kind)
{
    ObjectKind const* row = KindOfNumber(kind);
    return row ? row->name : nullptr;
}

// Matches type id and finished state together, so a finished burner fits only a row marked done
// and other types only rows that are not. Rows numbered 0 are passed over; no match gives 0.
int KindOfObject(Player const* object)
{
    // A phage of a physics-1 world carries the radio's type id.
    int type = dynamic_cast<Phage const*>(object) ? kTypePhage : object->typeId;
    bool done = type == kTypeAcidBurner && static_cast<AcidBurner const*>(object)->done;
    for (ObjectKind const& row : ObjectKinds())
        if (row.typeId == type && row.number != 0 && row.done == done) return row.number;
    return 0;
}

// Phages are accepted before the pickup, coin and kind tests look at the type id, because theirs
// may be the radio's.
bool Writes(World* world, Player* object)
{
    if (!object || object->IsKilled()) return false;
    if (object->typeId == kTypePlayer) return false;
    if (world && (object == world->robot || object == world->goal)) return false;
    if (dynamic_cast<Phage*>(object)) return true;
    int t = object->typeId;
    if (t == kTypePickup) return !static_cast<Pickup*>(object)->collected;
    if (t == kTypeCoin) return !(static_cast<Coin*>(object)->rise < 0.0f);
    return KindOfType(t) != 0;
}

// The kind number doubles as the nested message's field number, which is how the reader learns the
// class.
void WriteKind(ProtoWriter& writer, World& world, Player* object, ObjectIndices const& indices)
{
    int kind = KindOfObject(object);
    if (kind == 0) return;
    ProtoWriter body(writer, kind, true);
    WriteKindBody(body, kind, world, object, indices);
}

void WriteObjectMessage(std::string& out, World& world, Player* object, bool paused,
                        ObjectIndices const& indices)
{
    ProtoWriter w(out);
    PutPoint(w, 1, object->position);
    // Written directly rather than through PutInt: the reader does not reset hit points, so a
    // left-out 0 would read back as the constructor's value.
    w.Int32(2, object->hitPoints);
    PutInt(w, 3, object->energyLevel);
    PutUInt(w, 4, object->switchId);
    PutBool(w, 5, paused);
    PutInt(w, 6, object->offWindowCount);
    // These cells are computed from the position, not taken from object->cell, and are written
    // even at (0, 0), so that cellGiven is set on reading.
    if (OwnsItsBlock(object->typeId))
        PutGridPointAlways(w, 7, World::WorldToGrid(object->position));
    else if (object->typeId == kTypeAcidBurner)
        PutGridPoint(w, 7, static_cast<AcidBurner*>(object)->currentCell);
    else
        PutGridPoint(w, 7, object->cell);
    PutRect(w, 8, object->collisionRect);
    WriteKind(w, world, object, indices);
}

// Works in two passes, because the class must be known before there is an object to fill, and the
// writer puts the kind field last. record.object is set before the fields are read, so after a
// later refusal it still holds the partly filled object.
bool ReadObjectMessage(std::string_view message, ReadObject& record, World* world,
                       std::string* error)
{
    (void)world;
    // First pass: the kind is the last field whose number is a kind number.
    ObjectKind const* row = nullptr;
    {
        ProtoReader scan(message);
        // With fields 20 and then 23 the object becomes kind 23, and the second pass skips field
        // 20.
        while (scan.Next())
            if (ObjectKind const* found = KindOfNumber(scan.Field())) row = found;
    }
    char const* unknown = "an object of a kind this game doesn't know";
    if (!row)
    {
        ObjectMessagesRefuse(error, unknown);
        return false;
    }
    int kind = row->number;
    Player* object = row->make();
    record.object = object;
    if (!object)
    {
        ObjectMessagesRefuse(error, unknown);
        return false;
    }

    // The writer leaves out empty values, so the constructor's values are cleared first; otherwise
    // they would show through for absent fields.
    ClearKind(kind, object);
    object->offWindowCount = 0;
    object->position = ZarnPoint(0.0f, 0.0f);
    object->cell = IPoint(0, 0);
    object->energyLevel = 0;
    object->switchId = 0;
    // The kind number alone carries this flag, since a finished burner's field table is empty.
    if (row->done) static_cast<AcidBurner*>(object)->done = true;

    ProtoReader r(message);
    while (r.Next())
    {
        switch (r.Field())
        {
        case 1: object->position = GetPoint(r); break;
        case 2: object->hitPoints = r.Int32(); break;
        case 3: object->energyLevel = static_cast<int8_t>(r.Int32()); break;
        case 4:
        {
            uint32_t v = r.UInt32();
            // Unsigned wraparound checks both ends at once: 0 becomes 4294967295 and is refused, 1
            // and 255 become 0 and 254 and pass, 256 becomes 255 and is refused. An absent field
            // leaves the key at 0.
            if (v - 1u >= 255u)
            {
                ObjectMessagesRefuse(error, "a key outside 1-255");
                return false;
            }
            object->switchId = static_cast<uint8_t>(v);
            break;
        }
        case 5: record.paused = r.Bool(); break;
        case 6: object->offWindowCount = r.Int32(); break;
        case 7:
            record.cell = GetGridPoint(r);
            record.cellGiven = true;
            break;
        case 8: object->collisionRect = GetRect(r, false); break;
        default:
            if (r.Field() == kind && !ReadKind(r.Message(), kind, object, record))
            {
                ObjectMessagesRefuse(error, "an object's fields are wrong");
                return false;
            }
            break;
        }
    }
    // A burner's field 7 was written from currentCell, so it goes back there instead of into cell.
    if (record.cellGiven)
    {
        if (object->typeId == kTypeAcidBurner)
            static_cast<AcidBurner*>(object)->currentCell = record.cell;
        else
            object->cell = record.cell;
    }
    return true;
}

// Lists the same four types as OwnsItsBlock; other types accept whatever block code their cell
// has.
bool IsItsBlock(int typeId, int blockCode)
{
    switch (typeId)
    {
    case kTypeTelematic: return blockCode == 38 || blockCode == 43;
    case kTypeTelematicSlot: return blockCode == 39;
    case kTypeGunTarget: return blockCode == kBlockGunTarget;
    case kTypeMonsterEnergy: return blockCode == kBlockEnergy;
    default: return true;
    }
}
