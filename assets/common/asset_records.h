// Writers for the records of a sprite bundle's ".bundle" stream, used by the
// data makers that pack the game's sheets.
//
// A stream is a plain sequence of sprite records and font records, read back
// in a fixed member order by the sheet's loader. Every number is little-endian
// (the IOBuffer conventions). A sprite record is 46 + 8n bytes:
//   int8 page, float srcX, srcY, srcW, srcH, int32 width, height,
//   float drawW, drawH, offsetX, offsetY, byte rotated (bit 0), int32 n,
//   n x (float x, float y) anchor points.
// A font record is: float line height, float space advance, float reserved;
// kerning entries {int16 first, int16 second, float amount} closed by a pair
// of zero codes (with no amount); glyph entries {int16 code, float advance,
// float x offset, float y offset, sprite record} closed by a lone int16 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IOBuffer;

namespace AssetRecords
{

struct AnchorPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// Every field of one sprite record, in stream order. The packer fills these
// once it has placed a picture on a page.
struct SpriteRecordFields
{
    int page = 0;       // index of the texture page (written as a signed byte)
    float srcX = 0.0f;  // the piece in the page, pixels
    float srcY = 0.0f;
    float srcW = 0.0f;
    float srcH = 0.0f;
    int32_t width = 0;  // logical size before the transparent border was trimmed
    int32_t height = 0;
    float drawW = 0.0f;  // size of the drawn (trimmed) part, page orientation
    float drawH = 0.0f;
    float offsetX = 0.0f;  // centre of the drawn part relative to the sprite's centre
    float offsetY = 0.0f;
    bool rotated = false;  // stored turned a quarter turn in the page
    std::vector<AnchorPoint> points;
};

// Size in bytes of a sprite record with n anchor points.
constexpr std::size_t SpriteRecordSize(std::size_t pointCount)
{
    return 46 + 8 * pointCount;
}

// Appends the record at the buffer's cursor. Throws std::invalid_argument when
// the page does not fit the signed page byte (0..127).
void AppendSpriteRecord(IOBuffer& out, SpriteRecordFields const& sprite);

struct KerningEntry
{
    int first = 0;   // code point of the glyph the pen leaves
    int second = 0;  // code point that follows it
    float amount = 0.0f;
};

struct GlyphEntry
{
    int code = 0;
    float advance = 0.0f;
    float xOffset = 0.0f;  // from the pen position to the glyph sprite's centre
    float yOffset = 0.0f;
    SpriteRecordFields sprite;
};

// Everything one font record holds, in stream order.
struct FontRecordFields
{
    float lineHeight = 0.0f;
    float spaceAdvance = 0.0f;
    float reserved = 0.0f;
    std::vector<KerningEntry> kerning;
    std::vector<GlyphEntry> glyphs;
};

// Appends the font record at the buffer's cursor. Codes must lie in 1..32767
// (the record stores them as signed 16-bit values and 0 ends a list); any
// other code, or a kerning pair of two zero codes, throws std::invalid_argument
// before anything is written.
void AppendFontRecord(IOBuffer& out, FontRecordFields const& font);

}  // namespace AssetRecords
