// ProtoWriter and ProtoReader over protozero (see proto_wire.h).
//
// protozero checks its callers' use with assert(), and some of those checks compare a field's
// wire type with the getter called on it. Message code decodes each field number as its format
// gives it, whatever wire type the data claims, so those checks are switched off here: every
// getter stays bounds-checked (protozero throws on data that runs past the end), and this file
// is the only one that includes protozero, so its settings cannot differ between two users.
#define protozero_assert(x) static_cast<void>(0)
#include <protozero/exception.hpp>
#include <protozero/pbf_reader.hpp>
#include <protozero/pbf_writer.hpp>

#include "levels/proto_wire.h"

#include <new>
#include <string>
#include <type_traits>

namespace
{
using Writer = protozero::pbf_writer;
using Reader = protozero::pbf_reader;

// Runs one protozero read and turns its exceptions into ProtoError.
template <class F>
auto Guarded(F&& read) -> decltype(read())
{
    try
    {
        return read();
    }
    catch (protozero::exception const& e)
    {
        // protozero's exceptions return fixed texts naming the fault.
        throw ProtoError(e.what());
    }
}

}  // namespace

char const* ProtoError::what() const noexcept
{
    return "malformed protobuf data";
}

// ---------------------------------------------------------------------------------------------
// ProtoWriter
// ---------------------------------------------------------------------------------------------

#define WRITER (*std::launder(reinterpret_cast<Writer*>(mWriter)))

ProtoWriter::ProtoWriter(std::string& out) : mOut(&out), mStart(out.size()), mOpen(true)
{
    static_assert(sizeof(Writer) <= sizeof(mWriter) && alignof(Writer) <= 8);
    new (mWriter) Writer(out);
}

ProtoWriter::ProtoWriter(ProtoWriter& parent, int field, bool keepEmpty)
    : mOut(parent.mOut), mParent(&parent), mField(field), mKeepEmpty(keepEmpty), mOpen(true)
{
    Writer& p = *std::launder(reinterpret_cast<Writer*>(parent.mWriter));
    new (mWriter) Writer(p, static_cast<protozero::pbf_tag_type>(field));
    mStart = mOut->size();
}

ProtoWriter::~ProtoWriter()
{
    Close();
    WRITER.~Writer();
}

void ProtoWriter::Close()
{
    if (!mOpen) return;
    mOpen = false;
    if (!mParent) return;
    const bool empty = mOut->size() == mStart;
    // An empty submessage is taken back by protozero; a kept one is then written again
    // as an empty length-delimited field.
    WRITER.commit();
    if (empty && mKeepEmpty)
    {
        Writer& p = *std::launder(reinterpret_cast<Writer*>(mParent->mWriter));
        p.add_bytes(static_cast<protozero::pbf_tag_type>(mField), "", 0);
    }
}

void ProtoWriter::Rollback()
{
    if (!mOpen || !mParent) return;
    mOpen = false;
    WRITER.rollback();
}

void ProtoWriter::Int32(int field, int32_t value)
{
    WRITER.add_int32(static_cast<protozero::pbf_tag_type>(field), value);
}

void ProtoWriter::UInt32(int field, uint32_t value)
{
    WRITER.add_uint32(static_cast<protozero::pbf_tag_type>(field), value);
}

void ProtoWriter::Bool(int field, bool value)
{
    WRITER.add_uint32(static_cast<protozero::pbf_tag_type>(field), value ? 1u : 0u);
}

void ProtoWriter::Float(int field, float value)
{
    WRITER.add_float(static_cast<protozero::pbf_tag_type>(field), value);
}

void ProtoWriter::Fixed32(int field, uint32_t value)
{
    WRITER.add_fixed32(static_cast<protozero::pbf_tag_type>(field), value);
}

void ProtoWriter::Bytes(int field, std::string_view value)
{
    WRITER.add_bytes(static_cast<protozero::pbf_tag_type>(field), value.data(), value.size());
}

char* ProtoWriter::BytesInPlace(int field, size_t size)
{
    // The key (field number, wire type 2) and the length, as varints, then the room.
    char head[20];
    size_t used = 0;
    for (uint64_t v : {(static_cast<uint64_t>(field) << 3) | 2u, static_cast<uint64_t>(size)})
    {
        while (v >= 0x80u)
        {
            head[used++] = static_cast<char>((v & 0x7fu) | 0x80u);
            v >>= 7;
        }
        head[used++] = static_cast<char>(v);
    }
    mOut->append(head, used);
    size_t const at = mOut->size();
    mOut->resize(at + size);
    return mOut->data() + at;
}

void ProtoWriter::PackedUInt32(int field, uint32_t const* values, size_t count)
{
    if (count == 0) return;
    // The varints are encoded into one buffer and written as the field's bytes, which is how a
    // packed field is encoded: the same bytes as appending them to the message one at a time,
    // for a fraction of the work on a grid's million values.
    std::string packed(count * 5, '\0');
    char* out = packed.data();
    for (size_t i = 0; i < count; i++)
    {
        uint32_t v = values[i];
        while (v >= 0x80u)
        {
            *out++ = static_cast<char>((v & 0x7fu) | 0x80u);
            v >>= 7;
        }
        *out++ = static_cast<char>(v);
    }
    packed.resize(static_cast<size_t>(out - packed.data()));
    WRITER.add_bytes(static_cast<protozero::pbf_tag_type>(field), packed.data(), packed.size());
}

size_t ProtoWriter::Size() const
{
    return mOut->size() - mStart;
}

void ProtoWriter::Int64(int field, int64_t value)
{
    WRITER.add_int64(static_cast<protozero::pbf_tag_type>(field), value);
}

void ProtoWriter::PackedSInt32(int field, int32_t const* values, size_t count)
{
    if (count == 0) return;
    WRITER.add_packed_sint32(static_cast<protozero::pbf_tag_type>(field), values, values + count);
}

#undef WRITER

// ---------------------------------------------------------------------------------------------
// ProtoReader
// ---------------------------------------------------------------------------------------------

#define READER (*std::launder(reinterpret_cast<Reader*>(mReader)))

static_assert(std::is_trivially_copyable_v<Reader> && std::is_trivially_destructible_v<Reader>,
              "ProtoReader copies protozero's reader as plain bytes");

ProtoReader::ProtoReader() : ProtoReader(std::string_view()) {}

ProtoReader::ProtoReader(std::string_view data)
{
    static_assert(sizeof(Reader) <= sizeof(mReader) && alignof(Reader) <= 8);
    new (mReader) Reader(data.data(), data.size());
}

bool ProtoReader::Next()
{
    if (mPending) Skip();
    const bool more = Guarded([&] { return READER.next(); });
    if (!more)
    {
        mField = 0;
        mWireType = 0;
        return false;
    }
    mField = static_cast<int>(READER.tag());
    mWireType = static_cast<int>(READER.wire_type());
    mPending = true;
    return true;
}

void ProtoReader::Take()
{
    if (!mPending) throw ProtoError();
    mPending = false;
}

int32_t ProtoReader::Int32()
{
    Take();
    return static_cast<int32_t>(Guarded([&] { return READER.get_uint64(); }));
}

uint32_t ProtoReader::UInt32()
{
    Take();
    return static_cast<uint32_t>(Guarded([&] { return READER.get_uint64(); }));
}

bool ProtoReader::Bool()
{
    // The whole varint, not just its first byte: 0x80 0x00 is a (long) zero.
    Take();
    return Guarded([&] { return READER.get_uint64(); }) != 0;
}

float ProtoReader::Float()
{
    Take();
    return Guarded([&] { return READER.get_float(); });
}

uint32_t ProtoReader::Fixed32()
{
    Take();
    return Guarded([&] { return READER.get_fixed32(); });
}

std::string_view ProtoReader::Bytes()
{
    Take();
    protozero::data_view v = Guarded([&] { return READER.get_view(); });
    return std::string_view(v.data(), v.size());
}

ProtoReader ProtoReader::Message()
{
    return ProtoReader(Bytes());
}

void ProtoReader::AppendUInt32s(std::vector<uint32_t>& out)
{
    if (mWireType != static_cast<int>(protozero::pbf_wire_type::length_delimited))
    {
        out.push_back(UInt32());
        return;
    }
    Take();
    Guarded([&] {
        auto range = READER.get_packed_uint32();
        for (auto it = range.begin(); it != range.end(); ++it) out.push_back(*it);
        return 0;
    });
}

int64_t ProtoReader::Int64()
{
    Take();
    return static_cast<int64_t>(Guarded([&] { return READER.get_uint64(); }));
}

void ProtoReader::AppendSInt32s(std::vector<int32_t>& out)
{
    if (mWireType != static_cast<int>(protozero::pbf_wire_type::length_delimited))
    {
        Take();
        out.push_back(Guarded([&] { return READER.get_sint32(); }));
        return;
    }
    Take();
    Guarded([&] {
        auto range = READER.get_packed_sint32();
        for (auto it = range.begin(); it != range.end(); ++it) out.push_back(*it);
        return 0;
    });
}

void ProtoReader::Skip()
{
    Take();
    Guarded([&] {
        READER.skip();
        return 0;
    });
}

#undef READER
