// Level files: "VZDL", the encoding byte and the LevelFileParts message (see level_file.h).
#include "levels/level_file.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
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

std::string EncodeParts(LevelFileParts const& parts)
{
    std::string out;
    out.reserve(parts.world.size() + parts.session.size() + parts.name.size() + 32);
    ProtoWriter w(out);
    w.Bytes(kFieldWorld, parts.world);
    if (parts.hasSession) w.Bytes(kFieldSession, parts.session);
    // The marker part carries no data: it is always written empty.
    if (parts.hasMarker) w.Bytes(kFieldMarker, std::string_view());
    if (!parts.name.empty()) w.Bytes(kFieldName, parts.name);
    for (std::string const& tag : parts.tags) w.Bytes(kFieldTag, tag);
    return out;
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

InflateResult InflateLevelBlock(char const* in, size_t n, InflatedBlock& out, size_t limit)
{
    out.size = 0;
    if (n > UINT_MAX) return InflateResult::kTooLarge;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return InflateResult::kDamaged;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    zs.avail_in = static_cast<uInt>(n);
    // Each step inflates straight into the tail of the block, which grows by doubling (a
    // large block grows in place through the C allocator, and nothing is zeroed first). The
    // step is cut so that the block never holds more than limit + 1 bytes: one byte past the
    // limit is enough to refuse.
    int rc = Z_OK;
    bool tooLarge = false;
    while (rc == Z_OK)
    {
        const size_t room = std::min(kInflateStep, limit - out.size + 1);
        if (out.size + room > out.capacity)
        {
            const size_t grown = std::min(std::max(2 * out.capacity, out.size + room), limit + 1);
            char* block = static_cast<char*>(std::realloc(out.data, grown));
            if (!block)
            {
                rc = Z_MEM_ERROR;
                break;
            }
            out.data = block;
            out.capacity = grown;
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data + out.size);
        zs.avail_out = static_cast<uInt>(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END) out.size += room - zs.avail_out;
        if (out.size > limit)
        {
            tooLarge = true;
            rc = Z_DATA_ERROR;
        }
    }
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (whole) return InflateResult::kWhole;
    out.size = 0;
    return tooLarge ? InflateResult::kTooLarge : InflateResult::kDamaged;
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

bool ReadLevelFile(std::string const& bytes, LevelFileParts& parts, std::string* message)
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
    const std::string encoded = EncodeParts(parts);
    std::string file(kMagic, 4);
    // Compress straight behind the header; fall back to the raw message when compression
    // fails or does not make it strictly shorter.
    uLongf packed = compressBound(static_cast<uLong>(encoded.size()));
    file.resize(kHeaderBytes + packed);
    const int rc =
        compress2(reinterpret_cast<Bytef*>(file.data() + kHeaderBytes), &packed,
                  reinterpret_cast<Bytef const*>(encoded.data()),
                  static_cast<uLong>(encoded.size()), LevelFileCompressionLevel(encoded.size()));
    if (rc == Z_OK && packed < encoded.size())
    {
        file[4] = static_cast<char>(kEncodingZlib);
        file.resize(kHeaderBytes + packed);
        return file;
    }
    file.resize(4);
    file.push_back(static_cast<char>(kEncodingRaw));
    file += encoded;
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
    return ReadLevelFile(std::string(data.GetData(), data.GetLength()), parts, message);
}

uint32_t LevelContentHash(std::string const& world)
{
    return Fnv1aText(world);
}
