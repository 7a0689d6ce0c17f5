// The saved fields of a game object class, described once: a table of field descriptors in the
// class's own file pair, returned by the class's Fields(). Every form that stores the class's
// own state walks the same table: the older form's class chunk (SyncFields, here), the kind
// message's clearing, reading and writing (levels/object_kinds.cpp), the tests' fills,
// comparisons and state hash, and the menu page's list of kinds (webmenu's object_kinds_maker).
//
// One line per field: the member, its name, its number in the kind message, its place in the
// older form, and what sets it apart:
//
//   constexpr KindField kLeverFields[] = {
//       Field<&Lever::on>("on", 1, 1),
//       Field<&Lever::touched>("touched", 2, 2),
//   };
//   Field<&Boss::speedHold>("speedHold", 3, 8).Physics2(),
//   Field<&Pickup::kind>("kind", 1, 1).Code(1, Pickup::kKindCount, 1).Required(),
//
// - message: the field's number in the kind message; 0 when the message does not carry it.
// - older form: the field's place in the older form's class chunk (1 is stored first); 0 when
//   that form does not store it. Physics2(): stored there only when the world runs physics 2.
// - The stored type follows from the member's type (float, int, bool, the 8-bit ints, points,
//   grid points, a float pair, text). The kind message writes each type in its usual way: a
//   value equal to its empty value (0, +0.0, false, (0, 0), empty text) is left out.
// - Code(...): the message carries the int as an unsigned varint (plus a bias) and the reader
//   refuses a value outside a range or a short list of allowed codes. Required(): a message
//   without the field is refused, and the field has no empty value.
// - The links the world reader resolves (an acid drop's drip, a pad's machine cell) and the
//   radio's level text are carried by wires of their own (FieldWire).
// - Look(): the field is a look (drawn from gRandom, never read by the simulation), left out of
//   the tests' state hash.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

class Player;
class SaveGame;
class String;

// How the class stores the field; follows from the member's type.
enum class FieldType : uint8_t
{
    Float,
    Int,
    Bool,
    Int8,       // signed 8-bit: the message carries it sign-extended, the older form as a byte
    UInt8,      // unsigned 8-bit: the same, zero-extended
    Point,      // ZarnPoint
    GridPoint,  // IPoint
    FloatPair,  // float[2], stored as a point
    Text,       // String
    DropList,   // a Drip's virtual drops
    DripLink,   // an Acid's owner Drip
};

// How the kind message carries the field.
enum class FieldWire : uint8_t
{
    Plain,               // the type's own encoding
    Code,                // an int as an unsigned varint of value + bias, checked when read
    DripIndex,           // the owner's object index + 1, read into the record
    MachineCell,         // the cell of the machine whose pad list holds the pad, into the record
    MachineCellDiffers,  // true when no machine holds the pad or its own cell is another one
    LevelText,           // the text, else the level's text for the object's cell
};

// The check the reader makes on a Code field (compared as unsigned 32-bit numbers): a range,
// or with codeCount > 0 a list of allowed codes.
struct FieldCheck
{
    uint32_t low = 0;
    uint32_t high = UINT32_MAX;
    std::array<uint32_t, 4> codes = {};
    int codeCount = 0;

    constexpr bool Allows(uint32_t v) const
    {
        if (codeCount == 0) return v >= low && v <= high;
        for (int i = 0; i < codeCount; i++)
            if (codes[static_cast<size_t>(i)] == v) return true;
        return false;
    }
};

struct KindField
{
    char const* name = "";
    FieldType type = FieldType::Int;
    void* (*at)(Player*) = nullptr;  // the member in an object of the class
    int number = 0;                  // the kind message's field number; 0 not carried
    int older = 0;                   // the place in the older form's class chunk; 0 not stored
    bool physics2 = false;           // the older form stores it only under physics 2
    bool look = false;               // a look, not simulation state
    bool base = false;               // a member of Player itself
    bool required = false;           // a message without it is refused; it has no empty value
    FieldWire wire = FieldWire::Plain;
    int bias = 0;  // Code: the message carries value + bias
    FieldCheck check;

    constexpr KindField Physics2() const
    {
        KindField f = *this;
        f.physics2 = true;
        return f;
    }
    constexpr KindField Look() const
    {
        KindField f = *this;
        f.look = true;
        return f;
    }
    constexpr KindField Wire(FieldWire wire) const
    {
        KindField f = *this;
        f.wire = wire;
        return f;
    }
    // Carried as value + bias, refused unless inside low-high.
    constexpr KindField Code(uint32_t low, uint32_t high, int bias = 0) const
    {
        KindField f = *this;
        f.wire = FieldWire::Code;
        f.bias = bias;
        f.check.low = low;
        f.check.high = high;
        return f;
    }
    // Carried as is, refused unless one of the codes.
    constexpr KindField Code(std::array<uint32_t, 4> codes, int count) const
    {
        KindField f = *this;
        f.wire = FieldWire::Code;
        f.check.codes = codes;
        f.check.codeCount = count;
        return f;
    }
    // A message without the field is refused, and the field is not emptied before reading.
    constexpr KindField Required() const
    {
        KindField f = *this;
        f.required = true;
        return f;
    }

    // The member, typed; T must be the member's stored type.
    template <class T>
    T& Of(Player* object) const
    {
        return *static_cast<T*>(at(object));
    }
};

// The stored type of a member type. Classes with members of their own types add
// specialisations next to their definitions.
template <class T>
struct FieldTypeOf;
template <FieldType T>
struct StoredAs
{
    static constexpr FieldType value = T;
};
struct ZarnPoint;
struct IPoint;
template <>
struct FieldTypeOf<float> : StoredAs<FieldType::Float>
{
};
template <>
struct FieldTypeOf<int> : StoredAs<FieldType::Int>
{
};
template <>
struct FieldTypeOf<bool> : StoredAs<FieldType::Bool>
{
};
template <>
struct FieldTypeOf<int8_t> : StoredAs<FieldType::Int8>
{
};
template <>
struct FieldTypeOf<uint8_t> : StoredAs<FieldType::UInt8>
{
};
template <>
struct FieldTypeOf<float[2]> : StoredAs<FieldType::FloatPair>
{
};
template <>
struct FieldTypeOf<String> : StoredAs<FieldType::Text>
{
};
template <>
struct FieldTypeOf<ZarnPoint> : StoredAs<FieldType::Point>
{
};
template <>
struct FieldTypeOf<IPoint> : StoredAs<FieldType::GridPoint>
{
};

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*>
{
    using Class = C;
    using Type = T;
};

template <auto Member>
void* MemberAt(Player* object)
{
    using C = typename MemberOf<decltype(Member)>::Class;
    return &(static_cast<C*>(object)->*Member);
}

// One field of the table: the member, its name, its kind message number and its place in the
// older form (0 for either when that form does not carry it).
template <auto Member>
constexpr KindField Field(char const* name, int number, int older)
{
    using M = MemberOf<decltype(Member)>;
    KindField f;
    f.name = name;
    f.type = FieldTypeOf<typename M::Type>::value;
    f.at = &MemberAt<Member>;
    f.number = number;
    f.older = older;
    f.base = std::is_same_v<typename M::Class, Player>;
    return f;
}

// Syncs the table's older-form fields in their places, the physics-2 ones only when
// Player::SyncsPhysics2(). Call it inside the class chunk.
void SyncFields(SaveGame& save, Player* object, std::span<KindField const> fields);
// The older form of a class that stores its table and nothing else: the base chunk, then the
// class chunk with the table's fields.
void SyncWithFields(SaveGame& save, Player* object, std::span<KindField const> fields);
// A table that stores own's fields first, then base's after them in the older form (only under
// physics 2 when baseIsPhysics2), for a class whose fields extend another class's table.
std::vector<KindField> FieldsFollowedBy(std::span<KindField const> own,
                                        std::span<KindField const> base, bool baseIsPhysics2);
