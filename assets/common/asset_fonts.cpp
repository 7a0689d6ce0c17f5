/*
 * Renders characters of a font face through FreeType into white pictures with their coverage in
 * alpha, plus the metrics for laying out text. RasterizeFont checks its arguments, holds the face
 * open just for the call and lists the glyphs in ascending code order. MakeFontRecord later joins
 * them by index with the places a packer chose, so the glyph list must keep its order in between.
 */
#include "assets/common/asset_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace AssetFonts
{

namespace
{

// FreeType library and face, released in every path out of RasterizeFont.
class FaceHandle
{
public:
    // A constructor that throws never has its destructor run, so each failure here releases by
    // hand what was opened before it.
    FaceHandle(std::string const& path, int pixelSize)
    {
        if (FT_Init_FreeType(&mLibrary) != 0) throw std::runtime_error("FreeType could not start");
        if (FT_New_Face(mLibrary, path.c_str(), 0, &mFace) != 0)
        {
            mFace = nullptr;
            FT_Done_FreeType(mLibrary);
            throw std::runtime_error("FreeType could not open the face " + path);
        }
        // A width of 0 tells FreeType to use the height for both.
        if (FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        {
            FT_Done_Face(mFace);
            FT_Done_FreeType(mLibrary);
            throw std::runtime_error("FreeType could not size the face " + path);
        }
    }
    ~FaceHandle()
    {
        // The face goes first because closing the library also destroys the faces it still owns.
        FT_Done_Face(mFace);
        FT_Done_FreeType(mLibrary);
    }
    // A copy would release the same face and library twice.
    FaceHandle(FaceHandle const&) = delete;
    FaceHandle& operator=(FaceHandle const&) = delete;

    FT_Face Face() const { return mFace; }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// 26.6 fixed point to whole pixels (the hinted metrics are whole already).
float Pixels(FT_Pos v)
{
    // There are 64 units to a pixel, and adding 32 rounds to the nearest: 480 (7.5 pixels) becomes
    // 8, and -96 (-1.5) becomes -1, so halves go up.
    return static_cast<float>((v + 32) >> 6);
}

// Grows the coverage by r pixels in every direction (a disc of radius r):
// the picture gets r more pixels on each side, so its centre stays put.
std::vector<uint8_t> Dilate(std::vector<uint8_t> const& alpha, int w, int h, int r, int& outW,
                            int& outH)
{
    outW = w + 2 * r;
    outH = h + 2 * r;
    std::vector<uint8_t> out(static_cast<size_t>(outW) * outH, 0);
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x)
        {
            uint8_t best = 0;
            // Nothing exceeds full coverage, so once 255 is found no further rows are searched.
            for (int dy = -r; dy <= r && best < 255; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                {
                    // Keeps the corners round: at radius 2 the offset (2, 1) is skipped, since 5
                    // is more than 4.
                    if (dx * dx + dy * dy > r * r) continue;
                    // The output is shifted by r against the source: at r = 2, column 0 looks at
                    // source columns -4 to 0, and those outside the picture count as empty.
                    int sx = x - r + dx;
                    int sy = y - r + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    best = std::max(best, alpha[static_cast<size_t>(sy) * w + sx]);
                }
            out[static_cast<size_t>(y) * outW + x] = best;
        }
    return out;
}

}  // namespace

std::string FindDejaVuFont(std::string const& fileName)
{
    std::filesystem::path path = fileName.find('/') != std::string::npos
                                     ? std::filesystem::path(fileName)
                                     : std::filesystem::path(kDejaVuFolder) / fileName;
    // With the error code, a failed lookup returns false instead of throwing, so it ends in the
    // message below as well.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error("font face " + path.string() +
                                 " is missing (install the Debian package fonts-dejavu-core)");
    return path.string();
}

std::vector<int> GameTextCodes()
{
    std::vector<int> codes;
    for (int c = '!'; c <= '~'; ++c) codes.push_back(c);
    return codes;
}

RasterFont RasterizeFont(FontStyle const& style, std::vector<int> const& codes)
{
    if (style.pixelSize < 1 || style.pixelSize > 1024)
        throw std::invalid_argument("font pixel size must lie in 1..1024");
    if (style.outline < 0 || style.outline > 64)
        throw std::invalid_argument("font outline must lie in 0..64");
    std::vector<int> wanted = codes;
    for (int code : wanted)
        if (code < 1 || code > 32767)
            throw std::invalid_argument("font code " + std::to_string(code) +
                                        " is outside 1..32767");
    std::sort(wanted.begin(), wanted.end());
    // unique drops only equal neighbours, hence the sort before it: 65, 33, 65 becomes 33, 65. The
    // kerning step also relies on this ascending order.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    FaceHandle handle(FindDejaVuFont(style.face), style.pixelSize);
    FT_Face face = handle.Face();

    RasterFont font;
    font.ascent = Pixels(face->size->metrics.ascender);
    // FreeType gives the descender as negative below the baseline; the sign is turned so that the
    // line height is a plain sum.
    font.descent = -Pixels(face->size->metrics.descender);
    font.lineHeight = font.ascent + font.descent;

    // The space gets an advance but no picture. If it cannot be loaded, the advance stays 0.
    if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0)
        font.spaceAdvance = Pixels(face->glyph->advance.x);

    std::vector<int> present;
    for (int code : wanted)
    {
        if (code == ' ') continue;
        if (FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) == 0 ||
            FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0)
        {
            font.missing.push_back(code);
            continue;
        }
        // The face has a single glyph slot, which the next load overwrites, so everything needed
        // from it is copied out within this turn of the loop.
        FT_GlyphSlot slot = face->glyph;
        FT_Bitmap const& bitmap = slot->bitmap;
        int w = static_cast<int>(bitmap.width);
        int h = static_cast<int>(bitmap.rows);
        int left = slot->bitmap_left;
        int top = slot->bitmap_top;
        std::vector<uint8_t> alpha;
        if (w > 0 && h > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        {
            alpha.resize(static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // Rows in FreeType's buffer are pitch bytes apart, which may be more than the
                    // width, while alpha is packed tightly.
                    unsigned v = bitmap.buffer[static_cast<ptrdiff_t>(y) * bitmap.pitch + x];
                    // Stretches other grey scales to 0..255: with 17 levels, 8 becomes 8 * 255 /
                    // 16 = 127.
                    if (bitmap.num_grays != 256 && bitmap.num_grays > 1)
                        v = v * 255u / static_cast<unsigned>(bitmap.num_grays - 1);
                    alpha[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::min(v, 255u));
                }
        }
        else
        {
            // A glyph with no ink still needs a piece on the page: one clear pixel.
            w = h = 1;
            alpha.assign(1, 0);
        }
        if (style.outline > 0)
        {
            int ow = 0, oh = 0;
            alpha = Dilate(alpha, w, h, style.outline, ow, oh);
            // Moving the edges out by r while the size grows by 2r keeps the centre: left 1 and
            // width 10 give 6, and with r = 2, left -1 and width 14 give 6 again.
            left -= style.outline;
            top += style.outline;
            w = ow;
            h = oh;
        }

        GlyphPicture glyph;
        glyph.code = code;
        glyph.width = w;
        glyph.height = h;
        glyph.rgba.resize(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < alpha.size(); ++i)
        {
            glyph.rgba[i * 4 + 0] = 255;
            glyph.rgba[i * 4 + 1] = 255;
            glyph.rgba[i * 4 + 2] = 255;
            glyph.rgba[i * 4 + 3] = alpha[i];
        }
        glyph.advance = Pixels(slot->advance.x);
        glyph.xOffset = static_cast<float>(left) + static_cast<float>(w) * 0.5f;
        // Y grows downward from the pen at the line's bottom, and top is measured up from the
        // baseline. Descent 4, top 12 and height 14 give -4 - 12 + 7 = -9, a centre 9 pixels above
        // the pen.
        glyph.yOffset = -font.descent - static_cast<float>(top) + static_cast<float>(h) * 0.5f;
        font.glyphs.push_back(std::move(glyph));
        present.push_back(code);
    }

    if (FT_HAS_KERNING(face))
    {
        std::vector<int> pairs = present;
        // The space was skipped above but can still kern with its neighbours, so it joins here at
        // its sorted place.
        pairs.insert(std::upper_bound(pairs.begin(), pairs.end(), ' '), ' ');
        for (int first : pairs)
            for (int second : pairs)
            {
                FT_Vector delta{};
                FT_UInt l = FT_Get_Char_Index(face, static_cast<FT_ULong>(first));
                FT_UInt r = FT_Get_Char_Index(face, static_cast<FT_ULong>(second));
                // The space may have no glyph in the face; its pairs are then skipped, as are
                // those FreeType cannot answer.
                if (l == 0 || r == 0 || FT_Get_Kerning(face, l, r, FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                float amount = Pixels(delta.x);
                // Pairs that round to zero are left out, so a pair not listed means no adjustment.
                if (amount != 0.0f) font.kerning.push_back({first, second, amount});
            }
    }
    return font;
}

AssetRecords::SpriteRecordFields PlaceGlyph(GlyphPicture const& glyph, int page, int x, int y)
{
    AssetRecords::SpriteRecordFields s;
    s.page = page;
    s.srcX = static_cast<float>(x);
    s.srcY = static_cast<float>(y);
    s.srcW = static_cast<float>(glyph.width);
    s.srcH = static_cast<float>(glyph.height);
    s.width = glyph.width;
    s.height = glyph.height;
    s.drawW = static_cast<float>(glyph.width);
    s.drawH = static_cast<float>(glyph.height);
    return s;
}

AssetRecords::FontRecordFields MakeFontRecord(
    RasterFont const& font, std::vector<AssetRecords::SpriteRecordFields> const& placements)
{
    // The loop below indexes both lists with the same i, so unequal counts must stop here.
    if (placements.size() != font.glyphs.size())
        throw std::invalid_argument("font record: " + std::to_string(placements.size()) +
                                    " placements for " + std::to_string(font.glyphs.size()) +
                                    " glyphs");
    AssetRecords::FontRecordFields record;
    record.lineHeight = font.lineHeight;
    record.spaceAdvance = font.spaceAdvance;
    record.kerning = font.kerning;
    for (size_t i = 0; i < font.glyphs.size(); ++i)
    {
        AssetRecords::GlyphEntry entry;
        entry.code = font.glyphs[i].code;
        entry.advance = font.glyphs[i].advance;
        entry.xOffset = font.glyphs[i].xOffset;
        entry.yOffset = font.glyphs[i].yOffset;
        entry.sprite = placements[i];
        record.glyphs.push_back(std::move(entry));
    }
    return record;
}

}  // namespace AssetFonts
