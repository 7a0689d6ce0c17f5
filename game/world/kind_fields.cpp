/*
 * Stores an object's state in the older save form by walking its field table. SyncWithFields
 * handles the base chunk and then opens the class chunk, SyncFields takes the fields in order of
 * their places, and SyncField hands each one to the SaveGame call for its type. Saving and loading
 * share this path, so places and the physics version must agree on both sides or later values are
 * read from the wrong bytes.
 */
#include "game/world/kind_fields.h"

#include <algorithm>

#include "engine/zarn_point.h"
#include "engine/zarn_savegame.h"
#include "game/monsters/drip.h"
#include "game/world/player.h"

namespace
{

void SyncField(SaveGame& save, Player* object, KindField const& f)
{
    switch (f.type)
    {
    case FieldType::Float: save.Sync(&f.Of<float>(object)); break;
    case FieldType::Int: save.Sync(&f.Of<int>(object)); break;
    case FieldType::Bool: save.Sync(&f.Of<bool>(object)); break;
    case FieldType::Int8:
    case FieldType::UInt8: save.Sync(static_cast<char*>(f.at(object))); break;
    case FieldType::Point: save.Sync(&f.Of<ZarnPoint>(object)); break;
    case FieldType::GridPoint: save.Sync(&f.Of<IPoint>(object)); break;
    case FieldType::FloatPair:
    {
        auto* pair = static_cast<float*>(f.at(object));
        ZarnPoint p(pair[0], pair[1]);
        save.Sync(&p);
        // Copying back is what brings a loaded point into the object.
        pair[0] = p.x;
        pair[1] = p.y;
        break;
    }
    case FieldType::Text: save.Sync(&f.Of<String>(object)); break;
    case FieldType::DropList:
    {
        // A count, then (birth tick, energy level) in release order.
        auto& drops = f.Of<std::vector<Drip::VirtualDrop>>(object);
        // The 8 is the bytes reckoned per drop when SyncCount limits a count it has read.
        int n = Player::SyncCount(save, static_cast<int>(drops.size()), 8);
        if (!save.IsSaving()) drops.resize(static_cast<size_t>(n));
        for (Drip::VirtualDrop& drop : drops)
        {
            save.Sync(&drop.birthTick);
            save.Sync(&drop.energyLevel);
        }
        break;
    }
    case FieldType::DripLink: break;  // a link, never stored in this form
    }
}

}  // namespace

void SyncFields(SaveGame& save, Player* object, std::span<KindField const> fields)
{
    bool physics2 = Player::SyncsPhysics2();
    int last = 0;
    for (KindField const& f : fields) last = std::max(last, f.older);
    // Places start at 1, so a field with place 0 is passed over; the table's own order does not
    // matter.
    for (int place = 1; place <= last; place++)
        for (KindField const& f : fields)
            if (f.older == place && (physics2 || !f.physics2)) SyncField(save, object, f);
}

void SyncWithFields(SaveGame& save, Player* object, std::span<KindField const> fields)
{
    // The qualified name runs Player's own Sync whatever the object's class, so a class's Sync can
    // call this function without recursing.
    object->Player::Sync(save);
    save.StartChunk();
    SyncFields(save, object, fields);
    save.EndChunk();
}

std::vector<KindField> FieldsFollowedBy(std::span<KindField const> own,
                                        std::span<KindField const> base, bool baseIsPhysics2)
{
    std::vector<KindField> out(own.begin(), own.end());
    int last = 0;
    for (KindField const& f : own) last = std::max(last, f.older);
    for (KindField f : base)
    {
        // With own's last place at 3, base's place 2 becomes 5. A 0 must stay 0, or the shift
        // would turn an unstored field into a stored one.
        if (f.older != 0)
        {
            f.older += last;
            f.physics2 = f.physics2 || baseIsPhysics2;
        }
        out.push_back(f);
    }
    return out;
}
