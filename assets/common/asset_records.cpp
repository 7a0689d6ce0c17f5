/*
 * Serialises sprite and font records into an IOBuffer, field by field. Both public functions run
 * the range checks first and then writers that check nothing themselves. A font's glyphs pass
 * through the same sprite check and sprite writer as a standalone sprite, so the two layouts can't
 * drift apart.
 */
#include "assets/common/asset_records.h"

#include <stdexcept>
#include <string>

#include "engine/zarn_iobuffer.h"

namespace AssetRecords
{

namespace
{

void CheckSprite(SpriteRecordFields const& sprite)
{
    if (sprite.page < 0 || sprite.page > 127)
        throw std::invalid_argument("sprite record: page " + std::to_string(sprite.page) +
                                    " does not fit the page byte (0..127)");
    // The limit is 268435455 points. The count is written as an int32, and at 8 bytes a point the
    // point data also stays below 2^31 bytes.
    if (sprite.points.size() > 0x7fffffffu / 8)
        throw std::invalid_argument("sprite record: too many anchor points");
}

void CheckCode(int code, char const* what)
{
    // The codes are cast to short when written, so 32768 would come out as -32768.
    if (code < 1 || code > 32767)
        throw std::invalid_argument(std::string("font record: ") + what + " code " +
                                    std::to_string(code) + " is outside 1..32767");
}

void WriteSprite(IOBuffer& out, SpriteRecordFields const& sprite)
{
    out.WriteChar(static_cast<char>(static_cast<signed char>(sprite.page)));
    out.WriteFloat(sprite.srcX);
    out.WriteFloat(sprite.srcY);
    out.WriteFloat(sprite.srcW);
    out.WriteFloat(sprite.srcH);
    out.WriteInt(sprite.width);
    out.WriteInt(sprite.height);
    out.WriteFloat(sprite.drawW);
    out.WriteFloat(sprite.drawH);
    out.WriteFloat(sprite.offsetX);
    out.WriteFloat(sprite.offsetY);
    out.WriteUChar(sprite.rotated ? 1 : 0);
    out.WriteInt(static_cast<int>(sprite.points.size()));
    for (AnchorPoint const& p : sprite.points)
    {
        out.WriteFloat(p.x);
        out.WriteFloat(p.y);
    }
}

}  // namespace

void AppendSpriteRecord(IOBuffer& out, SpriteRecordFields const& sprite)
{
    CheckSprite(sprite);
    WriteSprite(out, sprite);
}

void AppendFontRecord(IOBuffer& out, FontRecordFields const& font)
{
    // Check everything first so that a bad record leaves the stream untouched.
    for (KerningEntry const& k : font.kerning)
    {
        CheckCode(k.first, "kerning");
        CheckCode(k.second, "kerning");
    }
    for (GlyphEntry const& g : font.glyphs)
    {
        CheckCode(g.code, "glyph");
        CheckSprite(g.sprite);
    }

    out.WriteFloat(font.lineHeight);
    out.WriteFloat(font.spaceAdvance);
    out.WriteFloat(font.reserved);
    for (KerningEntry const& k : font.kerning)
    {
        out.WriteShort(static_cast<short>(k.first));
        out.WriteShort(static_cast<short>(k.second));
        out.WriteFloat(k.amount);
    }
    // CheckCode has refused zero codes, so no real pair can be mistaken for this end mark.
    out.WriteShort(0);
    out.WriteShort(0);
    for (GlyphEntry const& g : font.glyphs)
    {
        out.WriteShort(static_cast<short>(g.code));
        out.WriteFloat(g.advance);
        out.WriteFloat(g.xOffset);
        out.WriteFloat(g.yOffset);
        WriteSprite(out, g.sprite);
    }
    // Written even when there are no glyphs: a font with both lists empty takes 12 + 4 + 2 = 18
    // bytes.
    out.WriteShort(0);
}

}  // namespace AssetRecords
