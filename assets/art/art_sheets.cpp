/*
 * Turns one manifest sheet into packed pages and a byte stream, and writes such results to disk.
 * Make walks the record slots twice: the first pass gathers painted sprites and rasterised glyphs
 * into one picture list, the second, after packing, appends one record per slot in the same order.
 * Indices noted in the first pass link the two, so the packer's record i has to belong to picture
 * i.
 */
#include "assets/art/art_sheets.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "assets/art/art_painters.h"
#include "assets/common/asset_fonts.h"
#include "assets/common/asset_records.h"
#include "engine/zarn_iobuffer.h"
#include "platform/os_picture.h"

namespace ArtSheets
{

using ArtManifest::Kind;

ArtPacker::Picture PaintSlot(ArtManifest::Sheet const& sheet, ArtManifest::RecordSlot const& slot)
{
    ArtManifest::Member const& m = *slot.member;
    ArtPainters::Painter const* painter = ArtPainters::All().Find(sheet.name, m.name);
    if (!painter) throw std::runtime_error("no painter for " + sheet.name + "." + m.name);
    Art::Canvas canvas(m.width, m.height);
    // A negative element marks a plain sprite. The painter gets 0 for it, while the label and the
    // anchor points below go by the slot's own value.
    int element = slot.element < 0 ? 0 : slot.element;
    (*painter)(canvas, element);

    ArtPacker::Picture p;
    p.width = m.width;
    p.height = m.height;
    p.rgba = canvas.ToRGBA();
    p.keepWhole = m.whole;
    p.label = sheet.name + "." + m.name +
              (slot.element >= 0 ? "[" + std::to_string(slot.element) + "]" : "");
    // The anchor points travel in the record too, as the loader writes them.
    for (ArtManifest::Point const& pt : m.points)
    {
        if (pt.element != slot.element) continue;
        // Points may come in any order: if index 2 comes first, the list grows to three entries,
        // and 0 and 1 hold defaults until their own points arrive.
        if (p.points.size() <= static_cast<size_t>(pt.index)) p.points.resize(pt.index + 1);
        p.points[pt.index] = AssetRecords::AnchorPoint{pt.x, pt.y};
    }
    return p;
}

MadeSheet Make(ArtManifest::Sheet const& sheet)
{
    std::vector<ArtManifest::RecordSlot> slots = ArtManifest::RecordOrder(sheet);

    // Every picture of the sheet: one per sprite slot, one per glyph of each font.
    std::vector<ArtPacker::Picture> pictures;
    struct FontSlot
    {
        AssetFonts::RasterFont font;
        size_t first = 0;  // index of its first glyph picture
    };
    std::vector<FontSlot> fonts;
    // Only one of these two entries means anything for a slot, depending on its member's kind; the
    // other stays 0.
    std::vector<size_t> pictureOfSlot(slots.size(), 0);
    std::vector<size_t> fontOfSlot(slots.size(), 0);
    for (size_t i = 0; i < slots.size(); i++)
    {
        ArtManifest::Member const& m = *slots[i].member;
        if (m.kind == Kind::Font)
        {
            AssetFonts::FontStyle style;
            style.face = m.face;
            style.pixelSize = m.pixels;
            style.outline = m.outline;
            FontSlot f;
            f.font = AssetFonts::RasterizeFont(style, AssetFonts::GameTextCodes());
            // A sheet whose text is drawn tighter than the face's own spacing
            // widens the space so that words stay apart.
            if (m.space > 0) f.font.spaceAdvance = static_cast<float>(m.space);
            // Taken before the glyphs are pushed: with 10 pictures already listed, a font of 94
            // glyphs owns pictures 10 to 103.
            f.first = pictures.size();
            for (AssetFonts::GlyphPicture const& g : f.font.glyphs)
            {
                ArtPacker::Picture p;
                p.width = g.width;
                p.height = g.height;
                p.rgba = g.rgba;
                // A glyph without ink arrives as one clear pixel, so an empty picture is
                // legitimate here, unlike for a painted sprite.
                p.mayBeEmpty = true;
                // Glyphs stay upright: text is laid out from each glyph's own frame.
                p.allowRotation = false;
                p.label = sheet.name + "." + m.name + " '" + static_cast<char>(g.code) + "'";
                pictures.push_back(std::move(p));
            }
            fontOfSlot[i] = fonts.size();
            fonts.push_back(std::move(f));
        }
        else
        {
            pictureOfSlot[i] = pictures.size();
            pictures.push_back(PaintSlot(sheet, slots[i]));
        }
    }

    ArtPacker::Result packed = ArtPacker::Pack(pictures);

    IOBuffer out;
    for (size_t i = 0; i < slots.size(); i++)
    {
        if (slots[i].member->kind == Kind::Font)
        {
            FontSlot const& f = fonts[fontOfSlot[i]];
            // A font's glyph pictures were pushed in one unbroken run, so this slice has one
            // record per glyph, in glyph order, as MakeFontRecord demands.
            std::vector<AssetRecords::SpriteRecordFields> placed(
                packed.records.begin() + f.first,
                packed.records.begin() + f.first + f.font.glyphs.size());
            AssetRecords::AppendFontRecord(out, AssetFonts::MakeFontRecord(f.font, placed));
        }
        else
            AssetRecords::AppendSpriteRecord(out, packed.records[pictureOfSlot[i]]);
    }

    MadeSheet made;
    made.pages = std::move(packed.pages);
    made.stream.assign(out.GetData(), out.GetData() + out.GetLength());
    made.records = static_cast<int>(slots.size());
    return made;
}

void WriteFile(std::string const& path, std::vector<uint8_t> const& bytes)
{
    // Until the rename succeeds, a file already at the path keeps its old content, even when
    // writing the new one fails halfway.
    std::string partial = path + ".part";
    {
        // The inner block closes the stream, and so flushes it, before the file is renamed.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error("cannot write " + partial);
        file.write(reinterpret_cast<char const*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        if (!file) throw std::runtime_error("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0)
    {
        std::remove(partial.c_str());
        throw std::runtime_error("cannot rename " + partial);
    }
}

void WritePNG(std::string const& path, std::vector<uint8_t> const& rgba, int w, int h)
{
    // Success is judged below by whether the file can be opened, so an old file has to go first or
    // it would pass for the new one.
    std::remove(path.c_str());
    Graphics_Core::SaveImage_PNG(path.c_str(), rgba.data(), w, h);
    if (std::FILE* f = std::fopen(path.c_str(), "rb"))
        std::fclose(f);
    else
        throw std::runtime_error("cannot write " + path);
}

ArtPacker::Page ContactSheet(std::vector<ArtPacker::Page> const& pages)
{
    // Each page adds its width and one gap: two pages 512 wide give 16 + 528 + 528 = 1072. With no
    // pages the result is a bare 16 x 32 board.
    int gap = 16, w = gap, h = 0;
    for (ArtPacker::Page const& p : pages)
    {
        w += p.width + gap;
        h = std::max(h, p.height);
    }
    h += 2 * gap;
    ArtPacker::Page sheet;
    sheet.width = w;
    sheet.height = h;
    sheet.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            // Squares are 16 pixels wide: (16, 0) gives 1 and the dark grey, (16, 16) gives 2,
            // whose low bit is 0, and the light one.
            uint8_t v = ((x / 16 + y / 16) & 1) ? 0x9a : 0xc8;
            uint8_t* d = &sheet.rgba[(static_cast<size_t>(y) * w + x) * 4];
            d[0] = d[1] = d[2] = v;
            d[3] = 255;
        }
    int left = gap;
    for (ArtPacker::Page const& p : pages)
    {
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++)
            {
                uint8_t const* s = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
                uint8_t* d = &sheet.rgba[(static_cast<size_t>(y + gap) * w + left + x) * 4];
                // Blends straight alpha over the board and leaves the board's own alpha at 255.
                // White at alpha 128 over 200 gives 128 + 99.6, which the added half rounds to
                // 228.
                float a = s[3] / 255.0f;
                for (int k = 0; k < 3; k++)
                    d[k] = static_cast<uint8_t>(s[k] * a + d[k] * (1 - a) + 0.5f);
            }
        left += p.width + gap;
    }
    return sheet;
}

}  // namespace ArtSheets
