// Object kind messages: the body of an object message's kind field, the state that each class
// adds to the Player base (see object_messages.h for the outer fields and the kind numbers).
//
// Every kind is walked from its class's field table (game/world/kind_fields.h, Player::Fields): the
// fields with a message number, written in number order, each left out at its empty value;
// before reading they are set to those empty values (ClearKind), so that a field the writer
// left out reads back as the value that made it leave the field out. Class fields no message
// carries keep their constructor's values. Field numbers the table does not list are skipped.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/zarn_json.h"
#include "engine/zarn_string.h"
#include "game/monsters/drip.h"
#include "game/world/kind_fields.h"
#include "game/world/object_kinds.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "levels/internal/message_fields.h"
#include "levels/internal/object_kinds.h"
#include "levels/object_kinds_json.h"
#include "levels/object_messages.h"
#include "levels/proto_wire.h"

using namespace msg;

namespace
{

String ToEngineString(std::string_view bytes)
{
    String s("");
    if (!bytes.empty()) s.Concatenate(bytes.data(), static_cast<int>(bytes.size()));
    return s;
}

// --- The field-table walker ---

// The table of the kind's fields; a finished burner carries none.
std::span<KindField const> KindTable(int kind, Player* object)
{
    ObjectKind const* row = KindOfNumber(kind);
    if (row && row->done) return {};
    return object->Fields();
}

void ClearField(KindField const& f, Player* o)
{
    if (f.number == 0 || f.required) return;
    switch (f.type)
    {
    case FieldType::Float: f.Of<float>(o) = 0.0f; break;
    case FieldType::Int: f.Of<int>(o) = 0; break;
    case FieldType::Bool: f.Of<bool>(o) = false; break;
    case FieldType::Int8: f.Of<int8_t>(o) = 0; break;
    case FieldType::UInt8: f.Of<uint8_t>(o) = 0; break;
    case FieldType::Point: f.Of<ZarnPoint>(o) = ZarnPoint(0.0f, 0.0f); break;
    case FieldType::GridPoint: f.Of<IPoint>(o) = IPoint(0, 0); break;
    case FieldType::FloatPair:
        static_cast<float*>(f.at(o))[0] = 0.0f;
        static_cast<float*>(f.at(o))[1] = 0.0f;
        break;
    case FieldType::Text: f.Of<String>(o) = String(""); break;
    case FieldType::DropList: f.Of<std::vector<Drip::VirtualDrop>>(o).clear(); break;
    case FieldType::DripLink: f.Of<Drip*>(o) = nullptr; break;
    }
}

// Reads the reader's current field into the object (or the record); false when a checked
// value is refused, which leaves the field as it was.
bool ReadField(KindField const& f, ProtoReader& r, Player* o, ReadObject& record)
{
    switch (f.wire)
    {
    case FieldWire::Code:
    {
        uint32_t v = r.UInt32();
        if (!f.check.Allows(v)) return false;
        f.Of<int>(o) = static_cast<int>(v - static_cast<uint32_t>(f.bias));
        return true;
    }
    case FieldWire::DripIndex: record.dripIndex = r.UInt32(); return true;
    case FieldWire::MachineCell:
        record.machineCell = GetGridPoint(r);
        record.machineCellGiven = true;
        return true;
    case FieldWire::MachineCellDiffers: record.machineCellDiffers = r.Bool(); return true;
    case FieldWire::Plain:
    case FieldWire::LevelText: break;
    }
    switch (f.type)
    {
    case FieldType::Float: f.Of<float>(o) = r.Float(); break;
    case FieldType::Int: f.Of<int>(o) = r.Int32(); break;
    case FieldType::Bool: f.Of<bool>(o) = r.Bool(); break;
    case FieldType::Int8: f.Of<int8_t>(o) = static_cast<int8_t>(r.Int32()); break;
    case FieldType::UInt8: f.Of<uint8_t>(o) = static_cast<uint8_t>(r.Int32()); break;
    case FieldType::Point: f.Of<ZarnPoint>(o) = GetPoint(r); break;
    case FieldType::GridPoint: f.Of<IPoint>(o) = GetGridPoint(r); break;
    case FieldType::FloatPair:
    {
        ZarnPoint p = GetPoint(r);
        static_cast<float*>(f.at(o))[0] = p.x;
        static_cast<float*>(f.at(o))[1] = p.y;
        break;
    }
    case FieldType::Text: f.Of<String>(o) = ToEngineString(r.Bytes()); break;
    case FieldType::DropList:
    {
        // One drop per field, appended; fields other than 1 and 2 inside it are skipped.
        Drip::VirtualDrop drop;
        ProtoReader sub = r.Message();
        while (sub.Next())
        {
            if (sub.Field() == 1)
                drop.birthTick = sub.Int32();
            else if (sub.Field() == 2)
                drop.energyLevel = sub.Int32();
        }
        f.Of<std::vector<Drip::VirtualDrop>>(o).push_back(drop);
        break;
    }
    case FieldType::DripLink: break;
    }
    return true;
}

void WriteField(ProtoWriter& w, KindField const& f, World& world, Player* o,
                ObjectIndices const& indices)
{
    int n = f.number;
    switch (f.wire)
    {
    case FieldWire::Code:
        PutUInt(w, n, static_cast<uint32_t>(f.Of<int>(o)) + static_cast<uint32_t>(f.bias));
        return;
    case FieldWire::DripIndex:
    {
        Drip* owner = f.Of<Drip*>(o);
        if (!owner) return;
        auto found = indices.index.find(owner);
        if (found != indices.index.end()) PutUInt(w, n, found->second + 1);
        return;
    }
    case FieldWire::MachineCell:
    {
        auto found = indices.padMachineCell.find(o);
        if (found != indices.padMachineCell.end()) PutGridPointAlways(w, n, found->second);
        return;
    }
    case FieldWire::MachineCellDiffers:
    {
        auto found = indices.padMachineCell.find(o);
        bool held = found != indices.padMachineCell.end();
        PutBool(w, n, !held || !(f.Of<IPoint>(o) == found->second));
        return;
    }
    case FieldWire::LevelText:
    {
        // The level's text for the object's cell when the object has not fetched it yet, so
        // the written world keeps the text without a list of texts of its own.
        String const& own = f.Of<String>(o);
        String text = own.Len() > 0 ? own : world.GetRadioMessage(o->cell);
        if (text.Len() > 0) w.Bytes(n, std::string_view(text.c(), static_cast<size_t>(text.Len())));
        return;
    }
    case FieldWire::Plain: break;
    }
    switch (f.type)
    {
    case FieldType::Float: PutFloat(w, n, f.Of<float>(o)); break;
    case FieldType::Int: PutInt(w, n, f.Of<int>(o)); break;
    case FieldType::Bool: PutBool(w, n, f.Of<bool>(o)); break;
    case FieldType::Int8: PutInt(w, n, f.Of<int8_t>(o)); break;
    case FieldType::UInt8: PutInt(w, n, f.Of<uint8_t>(o)); break;
    case FieldType::Point: PutPoint(w, n, f.Of<ZarnPoint>(o)); break;
    case FieldType::GridPoint: PutGridPoint(w, n, f.Of<IPoint>(o)); break;
    case FieldType::FloatPair:
    {
        auto const* pair = static_cast<float const*>(f.at(o));
        PutPoint(w, n, ZarnPoint(pair[0], pair[1]));
        break;
    }
    case FieldType::Text:
    {
        String const& text = f.Of<String>(o);
        if (text.Len() > 0) w.Bytes(n, std::string_view(text.c(), static_cast<size_t>(text.Len())));
        break;
    }
    case FieldType::DropList:
        // Every drop is written, also one whose values are both 0 (an empty submessage).
        for (Drip::VirtualDrop const& drop : f.Of<std::vector<Drip::VirtualDrop>>(o))
        {
            ProtoWriter sub(w, n, true);
            PutInt(sub, 1, drop.birthTick);
            PutInt(sub, 2, drop.energyLevel);
        }
        break;
    case FieldType::DripLink: break;
    }
}

int LastNumber(std::span<KindField const> fields)
{
    int last = 0;
    for (KindField const& f : fields) last = std::max(last, f.number);
    return last;
}

}  // namespace

void ClearKind(int kind, Player* object)
{
    for (KindField const& f : KindTable(kind, object)) ClearField(f, object);
}

bool ReadKind(ProtoReader r, int kind, Player* object, ReadObject& record)
{
    std::span<KindField const> table = KindTable(kind, object);
    std::vector<bool> given(static_cast<size_t>(LastNumber(table)) + 1, false);
    while (r.Next())
    {
        int f = r.Field();
        for (KindField const& field : table)
        {
            if (field.number != f) continue;
            if (!ReadField(field, r, object, record)) return false;
            given[static_cast<size_t>(f)] = true;
        }
    }
    // A message that leaves out a required field (a pickup's kind) would keep a value no
    // message can carry: it is refused like a value out of range.
    for (KindField const& field : table)
        if (field.required && !given[static_cast<size_t>(field.number)]) return false;
    return true;
}

void WriteKindBody(ProtoWriter& w, int kind, World& world, Player* object,
                   ObjectIndices const& indices)
{
    // In field number order.
    std::span<KindField const> table = KindTable(kind, object);
    int last = LastNumber(table);
    for (int n = 1; n <= last; n++)
        for (KindField const& f : table)
            if (f.number == n) WriteField(w, f, world, object, indices);
}

namespace
{

char const* TypeName(FieldType type)
{
    switch (type)
    {
    case FieldType::Float: return "float";
    case FieldType::Int: return "int";
    case FieldType::Bool: return "bool";
    case FieldType::Int8: return "int8";
    case FieldType::UInt8: return "uint8";
    case FieldType::Point: return "point";
    case FieldType::GridPoint: return "gridPoint";
    case FieldType::FloatPair: return "floatPair";
    case FieldType::Text: return "text";
    case FieldType::DropList: return "dropList";
    case FieldType::DripLink: return "dripLink";
    }
    return "";
}

char const* WireName(FieldWire wire)
{
    switch (wire)
    {
    case FieldWire::Plain: return "plain";
    case FieldWire::Code: return "code";
    case FieldWire::DripIndex: return "dripIndex";
    case FieldWire::MachineCell: return "machineCell";
    case FieldWire::MachineCellDiffers: return "machineCellDiffers";
    case FieldWire::LevelText: return "levelText";
    }
    return "";
}

std::string FieldJson(KindField const& f)
{
    auto flag = [](bool v) { return v ? std::string("true") : std::string("false"); };
    std::string out =
        "{\"name\": " + JsonQuote(f.name) + ", \"number\": " + JsonFormatInteger(f.number) +
        ", \"type\": " + JsonQuote(TypeName(f.type)) + ", \"wire\": " + JsonQuote(WireName(f.wire));
    if (f.wire == FieldWire::Code)
    {
        out += ", \"bias\": " + JsonFormatInteger(f.bias) + ", \"check\": {";
        if (f.check.codeCount > 0)
        {
            out += "\"codes\": [";
            for (int i = 0; i < f.check.codeCount; i++)
                out += (i ? ", " : "") + JsonFormatInteger(f.check.codes[static_cast<size_t>(i)]);
            out += "]";
        }
        else
        {
            out += "\"low\": " + JsonFormatInteger(f.check.low) +
                   ", \"high\": " + JsonFormatInteger(f.check.high);
        }
        out += "}";
    }
    out += ", \"required\": " + flag(f.required) + ", \"older\": " + JsonFormatInteger(f.older) +
           ", \"physics2\": " + flag(f.physics2) + ", \"look\": " + flag(f.look) + "}";
    return out;
}

}  // namespace

std::string ObjectKindsJson()
{
    std::string out = "{\"kinds\": [\n";
    std::string separator;
    for (ObjectKind const& kind : ObjectKinds())
    {
        if (kind.number == 0) continue;
        std::unique_ptr<Player> object(kind.make());
        std::string fields;
        for (KindField const& f : KindTable(kind.number, object.get()))
            fields += (fields.empty() ? "\n    " : ",\n    ") + FieldJson(f);
        out += separator + "  {\"kind\": " + JsonFormatInteger(kind.number) +
               ", \"name\": " + JsonQuote(kind.name) + ", \"fields\": [" + fields + "]}";
        separator = ",\n";
    }
    return out + "\n]}\n";
}
