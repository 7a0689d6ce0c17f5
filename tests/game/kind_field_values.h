// Test helpers over the game objects' field tables (game/world/kind_fields.h): a fill of every
// field with values of its type, a bit-for-bit comparison and a readable value, so that a fill, a
// comparison or a hash that walks a table covers every field the table lists.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_point.h"
#include "engine/zarn_savegame.h"
#include "engine/zarn_string.h"
#include "game/monsters/drip.h"
#include "game/world/kind_fields.h"
#include "game/world/player.h"

namespace kindtest
{

// False for a field whose member an earlier entry of the table already lists (the Buzzoid's
// second direction, the pad's machine-cell flag): one member is one value.
inline bool FirstOfMember(std::span<KindField const> fields, size_t i)
{
    for (size_t j = 0; j < i; j++)
        if (fields[j].at == fields[i].at) return false;
    return true;
}

// Small numbers of every sign, fractions, -0.0 and the odd large negative, drawn from a seed.
class Values
{
public:
    explicit Values(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Float()
    {
        uint32_t r = Next();
        if (r % 13 == 0) return -0.0f;
        return static_cast<float>(static_cast<int>(r % 4001) - 2000) / 8.0f;
    }
    int Int()
    {
        uint32_t r = Next();
        if (r % 11 == 0) return -1 - static_cast<int>(r % 100000);
        return static_cast<int>(r % 1001) - 300;
    }
    bool Bool() { return Next() % 3 != 0; }

private:
    uint32_t state;
};

// Sets every field of the object's table to a value drawn from the seed; a checked field gets
// a value its check allows. Links to other objects (an acid drop's drip) are left alone.
inline void FillFields(Player* o, uint32_t seed)
{
    Values v(seed);
    std::span<KindField const> fields = o->Fields();
    for (size_t i = 0; i < fields.size(); i++)
    {
        KindField const& f = fields[i];
        if (!FirstOfMember(fields, i)) continue;
        if (f.wire == FieldWire::Code)
        {
            uint32_t code = f.check.codeCount > 0
                                ? f.check.codes[v.Next() % static_cast<uint32_t>(f.check.codeCount)]
                                : f.check.low + v.Next() % (f.check.high - f.check.low + 1);
            f.Of<int>(o) = static_cast<int>(code - static_cast<uint32_t>(f.bias));
            continue;
        }
        switch (f.type)
        {
        case FieldType::Float: f.Of<float>(o) = v.Float(); break;
        case FieldType::Int: f.Of<int>(o) = v.Int(); break;
        case FieldType::Bool: f.Of<bool>(o) = v.Bool(); break;
        case FieldType::Int8: f.Of<int8_t>(o) = static_cast<int8_t>(v.Next()); break;
        case FieldType::UInt8: f.Of<uint8_t>(o) = static_cast<uint8_t>(v.Next()); break;
        case FieldType::Point: f.Of<ZarnPoint>(o) = ZarnPoint(v.Float(), v.Float()); break;
        case FieldType::GridPoint: f.Of<IPoint>(o) = IPoint(v.Int(), v.Int()); break;
        case FieldType::FloatPair:
            static_cast<float*>(f.at(o))[0] = v.Float();
            static_cast<float*>(f.at(o))[1] = v.Float();
            break;
        case FieldType::Text:
            f.Of<String>(o) = String(("TEXT " + std::to_string(v.Next() % 1000)).c_str());
            break;
        case FieldType::DropList:
        {
            auto& drops = f.Of<std::vector<Drip::VirtualDrop>>(o);
            drops.clear();
            uint32_t n = 1 + v.Next() % 4;
            for (uint32_t k = 0; k < n; k++) drops.push_back({v.Int(), k == 1 ? 0 : v.Int()});
            break;
        }
        case FieldType::DripLink: break;
        }
    }
}

// The field's value as text, floats by their bits (so -0.0 and +0.0 differ).
inline std::string FieldText(KindField const& f, Player* o)
{
    auto bits = [](float x) { return std::to_string(std::bit_cast<uint32_t>(x)); };
    switch (f.type)
    {
    case FieldType::Float: return bits(f.Of<float>(o));
    case FieldType::Int: return std::to_string(f.Of<int>(o));
    case FieldType::Bool: return f.Of<bool>(o) ? "true" : "false";
    case FieldType::Int8: return std::to_string(f.Of<int8_t>(o));
    case FieldType::UInt8: return std::to_string(f.Of<uint8_t>(o));
    case FieldType::Point: return bits(f.Of<ZarnPoint>(o).x) + "," + bits(f.Of<ZarnPoint>(o).y);
    case FieldType::GridPoint:
        return std::to_string(f.Of<IPoint>(o).x) + "," + std::to_string(f.Of<IPoint>(o).y);
    case FieldType::FloatPair:
        return bits(static_cast<float*>(f.at(o))[0]) + "," + bits(static_cast<float*>(f.at(o))[1]);
    case FieldType::Text: return std::string("\"") + f.Of<String>(o).c() + "\"";
    case FieldType::DropList:
    {
        std::string out;
        for (Drip::VirtualDrop const& d : f.Of<std::vector<Drip::VirtualDrop>>(o))
            out += "(" + std::to_string(d.birthTick) + "," + std::to_string(d.energyLevel) + ")";
        return out;
    }
    case FieldType::DripLink: return f.Of<Drip*>(o) ? "a drip" : "no drip";
    }
    return "";
}

// Empty when the two objects agree on every field the predicate selects, else one line per
// field that differs.
template <class Select>
std::string FieldDifferences(Player* a, Player* b, Select const& select)
{
    std::string out;
    std::span<KindField const> fields = a->Fields();
    for (size_t i = 0; i < fields.size(); i++)
    {
        KindField const& f = fields[i];
        if (!FirstOfMember(fields, i) || !select(f)) continue;
        std::string x = FieldText(f, a);
        std::string y = FieldText(f, b);
        if (x != y) out += std::string(f.name) + ": " + x + " against " + y + "\n";
    }
    return out;
}

// Whether the kind message carries the field in the object itself (not through the world
// reader's record, which links the drop to its drip and the pad to its machine).
inline bool MessageCarries(KindField const& f)
{
    return f.number != 0 && f.wire != FieldWire::DripIndex && f.wire != FieldWire::MachineCell &&
           f.wire != FieldWire::MachineCellDiffers;
}

// An object's older form: the bytes of its chunks (Player::Sync and the class's Sync).
inline std::string SaveOlderForm(Player& object)
{
    SaveGame save;
    save.Saving(String());
    object.Sync(save);
    IOBuffer data;
    if (!save.Commit(data)) return "";
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

// Reads an object's older form from chunk bytes as SaveOlderForm gives them; false when the
// container refuses them.
inline bool LoadOlderForm(Player& object, std::string bytes)
{
    bytes.insert(0, std::string(4, '\0'));  // the container reads a file: its version first
    IOBuffer data;
    data.SetMemorySource(bytes.data(), static_cast<int>(bytes.size()));
    SaveGame save;
    if (!save.Loading(data)) return false;
    object.Sync(save);
    return true;
}

}  // namespace kindtest
