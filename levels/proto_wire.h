// The protobuf wire format, as the level file and the world, robot, object and session
// messages use it: a writer that appends fields to a std::string and a reader that walks
// the fields of a byte range. Both sit on protozero, which only proto_wire.cpp includes;
// message code uses these two classes and nothing else.
//
// Wire conventions:
//   - A key is the varint of field number * 8 + wire type (0 varint, 1 fixed64,
//     2 length-delimited, 5 fixed32).
//   - Int32 writes the value sign-extended to 64 bits, so a negative number takes 10 bytes;
//     UInt32 writes it unsigned (at most 5 bytes). Both read back as the varint's low 32 bits,
//     so either form reads back the same int.
//   - Float and Fixed32 are 4 bytes little-endian; Bytes and submessages are length-delimited;
//     a packed field is one length-delimited run of varints.
//
// Reading: Next() moves to the next field and checks its key; a typed getter then decodes the
// field's value as that type, starting where the value begins, whatever wire type the key
// named (message code decodes each field number as its format says, it does not compare wire
// types). A field whose value is not taken is skipped by its wire type on the next Next().
// Malformed data throws ProtoError: a value or length running past the end, a varint longer
// than 10 bytes, field number 0 or 19000-19999, or a wire type other than 0, 1, 2 and 5. The
// reader never reads outside its range and allocates nothing from the counts it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// Thrown by ProtoReader on malformed wire data.
class ProtoError : public std::exception
{
public:
    ProtoError() = default;
    // reason: the wire reader's own name of the fault (a static text).
    explicit ProtoError(char const* reason) : mReason(reason) {}
    char const* what() const noexcept override;
    // What was wrong: "invalid tag exception", "unknown pbf field type exception", "end of
    // buffer exception", "varint too long exception", or what() for a misuse of the reader.
    char const* Reason() const noexcept { return mReason ? mReason : what(); }

private:
    char const* mReason = nullptr;
};

class ProtoWriter
{
public:
    // A writer that appends a message's fields to out.
    explicit ProtoWriter(std::string& out);
    // A writer of a submessage in field `field` of parent; the parent takes no other field
    // until this writer is closed. When it closes with no field written, the submessage is
    // taken back entirely (key and length), unless keepEmpty is set: then it is written as an
    // empty submessage.
    ProtoWriter(ProtoWriter& parent, int field, bool keepEmpty = false);
    // Closes a submessage writer that is still open.
    ~ProtoWriter();

    ProtoWriter(ProtoWriter const&) = delete;
    ProtoWriter& operator=(ProtoWriter const&) = delete;

    // Ends the submessage now (as the destructor would). The writer takes no more fields.
    void Close();
    // Takes the submessage back, whatever it holds, as if it had never been opened.
    void Rollback();

    // Field numbers are 1 to 2^29 - 1, outside 19000-19999; the writer does not check them.
    void Int32(int field, int32_t value);
    void UInt32(int field, uint32_t value);
    // The varint 1 or 0.
    void Bool(int field, bool value);
    void Float(int field, float value);
    void Fixed32(int field, uint32_t value);
    void Bytes(int field, std::string_view value);
    // Opens a bytes field of exactly `size` bytes and returns where they go; the caller writes
    // all of them there before this writer takes another field. The same bytes as Bytes, for
    // a value the caller can make in place rather than in a buffer of its own first.
    char* BytesInPlace(int field, size_t size);
    // One packed field holding the values in order; nothing at all for no values.
    void PackedUInt32(int field, uint32_t const* values, size_t count);
    void PackedUInt32(int field, std::vector<uint32_t> const& values)
    {
        PackedUInt32(field, values.data(), values.size());
    }

    // The number of bytes this (sub)message holds so far.
    size_t Size() const;

    // 64-bit varints (negative values take 10 bytes) and packed zigzag varints (sint32).
    void Int64(int field, int64_t value);
    void PackedSInt32(int field, int32_t const* values, size_t count);
    void PackedSInt32(int field, std::vector<int32_t> const& values)
    {
        PackedSInt32(field, values.data(), values.size());
    }

private:
    // protozero's writer lives in this storage (its size is checked in proto_wire.cpp), so
    // that opening a submessage allocates nothing.
    alignas(8) unsigned char mWriter[48];
    std::string* mOut = nullptr;
    ProtoWriter* mParent = nullptr;
    size_t mStart = 0;  // size of mOut when this writer's own bytes began
    int mField = 0;
    bool mKeepEmpty = false;
    bool mOpen = false;
};

class ProtoReader
{
public:
    // A reader of no fields.
    ProtoReader();
    // A reader of the fields in data; the bytes must outlive the reader and every view taken
    // from it.
    explicit ProtoReader(std::string_view data);
    // A temporary string would be gone before the first read.
    explicit ProtoReader(std::string&& data) = delete;

    // Moves to the next field (skipping the current one if its value was not taken). False at
    // the end of the data.
    bool Next();
    // The current field's number and wire type.
    int Field() const { return mField; }
    int WireType() const { return mWireType; }

    // Typed getters: each takes the current field's value; calling one without a current
    // field (before Next, or a second time for the same field) throws ProtoError.
    int32_t Int32();
    uint32_t UInt32();
    // True when the varint is not 0.
    bool Bool();
    float Float();
    uint32_t Fixed32();
    // A view into the reader's data.
    std::string_view Bytes();
    // A reader of the submessage's fields.
    ProtoReader Message();
    // Appends the values of a packed run of varints, or the one varint when the field is not
    // length-delimited (both encodings of a repeated number field).
    void AppendUInt32s(std::vector<uint32_t>& out);
    // Skips the current field's value by its wire type.
    void Skip();

    // The whole 64-bit varint.
    int64_t Int64();
    // Appends the values of a packed run of zigzag varints (sint32), or the one zigzag varint
    // when the field is not length-delimited.
    void AppendSInt32s(std::vector<int32_t>& out);

private:
    // Marks the current field as taken; throws when there is none.
    void Take();

    // protozero's reader lives in this storage (size checked in proto_wire.cpp).
    alignas(8) unsigned char mReader[32];
    int mField = 0;
    int mWireType = 0;
    bool mPending = false;  // a current field whose value has not been taken yet
};
