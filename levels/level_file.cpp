// Level files: "VZDL", the encoding byte and the LevelFileParts message (see level_file.h).
#include "levels/level_file.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/zarn_files.h"
#include "engine/zarn_hash.h"
#include "engine/zarn_iobuffer.h"
#include "levels/internal/level_inflate.h"
#include "levels/proto_wire.h"

namespace
{
constexpr char kMagic[4] = {'V', 'Z', 'D', 'L'};
constexpr size_t kHeaderBytes = 5;
constexpr size_t kInflateStep = 64 * 1024;
constexpr size_t kDeflateStep = 64 * 1024;

enum : unsigned char
{
    kEncodingRaw = 0,
    kEncodingZlib = 1,
};

enum
{
    kFieldWorld = 1,
    kFieldSession = 2,
    kFieldMarker = 3,
    kFieldName = 4,
    kFieldTag = 5,
};

void Refuse(std::string* message, char const* text)
{
    if (message) *message = text;
}

void AppendVarint(std::string& out, uint64_t value)
{
    while (value >= 0x80u)
    {
        out.push_back(static_cast<char>((value & 0x7fu) | 0x80u));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Fields 1 to 5 into parts; others skipped. Throws ProtoError on malformed data, leaving the
// fields read so far in parts.
void DecodeParts(std::string_view message, LevelFileParts& parts)
{
    ProtoReader r(message);
    while (r.Next())
    {
        switch (r.Field())
        {
        case kFieldWorld: parts.world.assign(r.Bytes()); break;
        case kFieldSession:
            parts.session.assign(r.Bytes());
            parts.hasSession = true;
            break;
        case kFieldMarker:
            parts.marker.assign(r.Bytes());
            parts.hasMarker = true;
            break;
        case kFieldName: parts.name.assign(r.Bytes()); break;
        case kFieldTag: parts.tags.emplace_back(r.Bytes()); break;
        default: r.Skip(); break;
        }
    }
}

}  // namespace

namespace
{

enum class WholeStream
{
    kWhole,   // the stream ended within the room and every input byte was used
    kNoRoom,  // the stream inflates to more than the room
    kDamaged,
};

// Inflates the whole zlib stream in[0 .. n) into out[0 .. room) in one call; *got is the
// number of bytes inflated when the result is kWhole.
WholeStream InflateWhole(char const* in, size_t n, char* out, size_t room, size_t* got)
{
    *got = 0;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return WholeStream::kDamaged;
    size_t used = 0;
    libdeflate_result const result =
        libdeflate_zlib_decompress_ex(inflater, in, n, out, room, &used, got);
    libdeflate_free_decompressor(inflater);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return WholeStream::kNoRoom;
    if (result != LIBDEFLATE_SUCCESS || used != n) return WholeStream::kDamaged;
    return WholeStream::kWhole;
}

}  // namespace

InflateResult InflateLevelBlock(char const* in, size_t n, InflatedBlock& out, size_t limit)
{
    out.size = 0;
    if (n > UINT_MAX) return InflateResult::kTooLarge;
    // The stream is inflated whole into the block. Its size is not known before: the block
    // starts at four times the stream (at least 64 KiB) and grows fourfold each time it is
    // too small, never past the limit; a stream that does not fit in the limit is refused.
    // Nothing is zeroed first, and the pages of a large block are only touched as far as the
    // stream fills them.
    size_t room = std::min(limit, std::max(kInflateStep, 4 * n));
    for (;;)
    {
        if (room > out.capacity || !out.data)
        {
            char* block = static_cast<char*>(std::realloc(out.data, std::max<size_t>(room, 1)));
            if (!block) return InflateResult::kDamaged;
            out.data = block;
            out.capacity = std::max<size_t>(room, 1);
        }
        size_t got = 0;
        switch (InflateWhole(in, n, out.data, room, &got))
        {
        case WholeStream::kWhole: out.size = got; return InflateResult::kWhole;
        case WholeStream::kDamaged: return InflateResult::kDamaged;
        case WholeStream::kNoRoom:
            if (room >= limit) return InflateResult::kTooLarge;
            room = limit / 4 < room ? limit : 4 * room;
            break;
        }
    }
}

bool InflateLevelData(char const* in, size_t n, std::string& out, size_t limit)
{
    InflatedBlock block;
    const bool whole = InflateLevelBlock(in, n, block, limit) == InflateResult::kWhole;
    out.assign(block.data ? block.data : "", block.size);
    return whole;
}

bool IsLevelFile(char const* data, int length)
{
    return data != nullptr && length > 4 && std::memcmp(data, kMagic, 4) == 0;
}

namespace
{

// The usual record, read without a copy of its world: the world part first, inflated straight
// into parts.world once its length is known, then the other parts. False for anything else (a
// record that does not begin with the world part, damage, a record past the limit), with
// parts in any state: the caller then reads the record the general way, which tells what is
// wrong with it.
bool InflateWorldFirst(char const* in, size_t n, LevelFileParts& parts)
{
    if (n > UINT_MAX) return false;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return false;
    struct End
    {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{zs};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    zs.avail_in = static_cast<uInt>(n);

    // The world part's key (field 1, bytes) and length: at most 11 bytes.
    unsigned char head[11];
    zs.next_out = head;
    zs.avail_out = sizeof head;
    int rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) return false;
    size_t const got = sizeof head - zs.avail_out;
    if (got < 2 || head[0] != ((kFieldWorld << 3) | 2)) return false;
    uint64_t length = 0;
    size_t used = 1;
    for (int shift = 0;; shift += 7)
    {
        if (used >= got || shift > 63) return false;
        unsigned char b = head[used++];
        length |= static_cast<uint64_t>(b & 0x7fu) << shift;
        if ((b & 0x80u) == 0) break;
    }
    size_t const already = got - used;
    if (length > kLevelFileMaxInflatedBytes - used || already > length) return false;

    // The whole record is inflated into the world part's string at once, with room for a
    // short tail of other parts; the world's bytes are then moved down over its key and
    // length. A longer tail is left to the general way.
    size_t const front = used + static_cast<size_t>(length);
    size_t const room = std::min(kLevelFileMaxInflatedBytes, front + kInflateStep);
    std::string& world = parts.world;
    world.resize(room);
    size_t whole = 0;
    if (InflateWhole(in, n, world.data(), room, &whole) != WholeStream::kWhole || whole < front)
        return false;
    std::string const tail(world, front, whole - front);
    std::memmove(world.data(), world.data() + used, static_cast<size_t>(length));
    world.resize(static_cast<size_t>(length));
    try
    {
        DecodeParts(tail, parts);
    }
    catch (ProtoError const&)
    {
        return false;
    }
    return true;
}

}  // namespace

bool ReadLevelFile(std::string_view bytes, LevelFileParts& parts, std::string* message)
{
    parts = LevelFileParts();
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0)
    {
        Refuse(message, "not a .zibble file");
        return false;
    }
    if (bytes.size() > kLevelFileMaxBytes)
    {
        Refuse(message, "the file is too large");
        return false;
    }
    std::string_view body(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes);
    if (static_cast<unsigned char>(bytes[4]) == kEncodingZlib &&
        InflateWorldFirst(body.data(), body.size(), parts))
        return true;
    parts = LevelFileParts();
    InflatedBlock inflated;
    switch (static_cast<unsigned char>(bytes[4]))
    {
    case kEncodingRaw: break;
    case kEncodingZlib:
        switch (InflateLevelBlock(body.data(), body.size(), inflated, kLevelFileMaxInflatedBytes))
        {
        case InflateResult::kWhole: break;
        case InflateResult::kTooLarge: Refuse(message, "the file is too large"); return false;
        case InflateResult::kDamaged:
            Refuse(message, "the file's compressed data is damaged");
            return false;
        }
        body = std::string_view(inflated.data ? inflated.data : "", inflated.size);
        break;
    default: Refuse(message, "the file's encoding is unknown"); return false;
    }
    try
    {
        DecodeParts(body, parts);
    }
    catch (ProtoError const&)
    {
        Refuse(message, "the file is damaged");
        return false;
    }
    return true;
}

int LevelFileCompressionLevel(size_t messageBytes)
{
    return messageBytes <= kLevelFileBestCompressionBytes ? 9 : 4;
}

std::string WriteLevelFile(LevelFileParts const& parts)
{
    // The record is the world part's key and length, the world's bytes, then the other parts.
    // The world is the bulk of it and is compressed from where it is, not from a copy: zlib
    // makes the same stream of the same bytes however they are handed to it.
    std::string head;
    AppendVarint(head, (static_cast<uint64_t>(kFieldWorld) << 3) | 2u);
    AppendVarint(head, parts.world.size());
    std::string tail;
    {
        ProtoWriter w(tail);
        if (parts.hasSession) w.Bytes(kFieldSession, parts.session);
        // The marker part carries no data: it is always written empty.
        if (parts.hasMarker) w.Bytes(kFieldMarker, std::string_view());
        if (!parts.name.empty()) w.Bytes(kFieldName, parts.name);
        for (std::string const& tag : parts.tags) w.Bytes(kFieldTag, tag);
    }
    std::string_view const pieces[] = {head, parts.world, tail};
    size_t const messageBytes = head.size() + parts.world.size() + tail.size();

    // Compressed straight behind the header, into room that grows a step at a time (the most
    // zlib may need is much more than it takes); the raw message when compression fails or
    // does not make it strictly shorter.
    std::string file(kMagic, 4);
    file.push_back(static_cast<char>(kEncodingZlib));
    bool packed = false;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (messageBytes <= UINT_MAX &&
        deflateInit(&zs, LevelFileCompressionLevel(messageBytes)) == Z_OK)
    {
        file.reserve(kHeaderBytes + deflateBound(&zs, static_cast<uLong>(messageBytes)));
        bool failed = false;
        for (size_t i = 0; i < std::size(pieces) && !failed && !packed; i++)
        {
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pieces[i].data()));
            zs.avail_in = static_cast<uInt>(pieces[i].size());
            bool const last = i + 1 == std::size(pieces);
            for (;;)
            {
                if (zs.avail_out == 0)
                {
                    size_t const used = file.size();
                    file.resize(used + kDeflateStep);
                    zs.next_out = reinterpret_cast<Bytef*>(file.data() + used);
                    zs.avail_out = static_cast<uInt>(kDeflateStep);
                }
                int const rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
                if (rc == Z_STREAM_END)
                {
                    packed = true;
                    break;
                }
                // Room left over with nothing more to take: this piece is in.
                bool const stalled = zs.avail_out > 0 && zs.avail_in == 0;
                if ((rc != Z_OK && rc != Z_BUF_ERROR) || (stalled && last))
                {
                    failed = true;
                    break;
                }
                if (stalled) break;
            }
        }
        file.resize(file.size() - zs.avail_out);
        packed = packed && zs.total_out < messageBytes;
        deflateEnd(&zs);
    }
    if (packed) return file;
    file.resize(4);
    file.push_back(static_cast<char>(kEncodingRaw));
    file.reserve(kHeaderBytes + messageBytes);
    for (std::string_view piece : pieces) file += piece;
    return file;
}

bool LoadLevelFile(char const* path, LevelFileParts& parts, std::string* message)
{
    // A file larger than any level is refused by its size, before a byte of it is read.
    if (path && GetFileSize(String(path)) > static_cast<long long>(kLevelFileMaxBytes))
    {
        parts = LevelFileParts();
        Refuse(message, "the file is too large");
        return false;
    }
    IOBuffer data;
    if (path) data.SetFileSource(path);
    if (data.GetLength() <= 0)
    {
        parts = LevelFileParts();
        Refuse(message, "the file can't be read");
        return false;
    }
    return ReadLevelFile(std::string_view(data.GetData(), static_cast<size_t>(data.GetLength())),
                         parts, message);
}

uint32_t LevelContentHash(std::string const& world)
{
    return Fnv1aText(world);
}
