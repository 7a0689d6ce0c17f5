// Bitmap fonts for the game's sheets, rasterised at build time with FreeType
// from the DejaVu faces that Debian ships (fonts-dejavu-core).
//
// A data maker uses it in four steps:
//   1. RasterizeFont(style, codes)        -> one picture per glyph, with metrics;
//   2. its packer places each picture on a page of the sheet;
//   3. MakeFontRecord(font, placements)   -> the record's fields;
//   4. AssetRecords::AppendFontRecord     -> the bytes in the ".bundle" stream.
//
// Geometry: the pen starts at the left of a glyph on the BOTTOM of its line
// (baseline + descent), so the record's line height, which the font uses as
// its top offset too, reaches exactly from the pen up to the top of the line.
// Each glyph's offset runs from the pen to the centre of its picture.
//
// A "Back" font (drawn first, in a tint, under the face) is the same face with
// every picture grown by `outline` pixels all round; its pictures keep the same
// centres, so advances, offsets, kerning and line height equal the face's and
// the two layers line up glyph for glyph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/common/asset_records.h"

namespace AssetFonts
{

// Where fonts-dejavu-core installs the faces.
inline constexpr char const* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// Full path of a DejaVu face by its file name ("DejaVuSans-Bold.ttf"). A name
// holding '/' is taken as a path as it is. Throws std::runtime_error naming
// the package to install when the file is missing.
std::string FindDejaVuFont(std::string const& fileName);

struct FontStyle
{
    std::string face = "DejaVuSans.ttf";  // a DejaVu file name or a path
    int pixelSize = 16;                   // nominal em size in pixels
    int outline = 0;                      // 0: the face itself; r > 0: its "Back" font
};

// One rasterised glyph: white pixels whose alpha is the coverage.
struct GlyphPicture
{
    int code = 0;
    int width = 0;  // picture size in pixels (at least 1 x 1)
    int height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4 bytes, rows top to bottom
    float advance = 0.0f;       // pen movement after the glyph
    float xOffset = 0.0f;       // pen position -> picture centre
    float yOffset = 0.0f;
};

struct RasterFont
{
    float lineHeight = 0.0f;  // ascent + descent, whole pixels
    float ascent = 0.0f;      // baseline up to the top of the line
    float descent = 0.0f;     // baseline down to the bottom of the line (positive)
    float spaceAdvance = 0.0f;
    std::vector<AssetRecords::KerningEntry> kerning;  // non-zero pairs among the codes
    std::vector<GlyphPicture> glyphs;  // ascending codes; the space is not among them
    std::vector<int> missing;          // requested codes the face has no glyph for
};

// The characters the game's texts use: printable ASCII from '!' to '~' ('?'
// among them, which a font record makes its default glyph).
std::vector<int> GameTextCodes();

// Rasterises the codes (duplicates and the space are folded away; codes must
// lie in 1..32767) with hinting, so advances and kerning are whole pixels.
// Throws std::runtime_error when FreeType cannot open the face or set the size.
RasterFont RasterizeFont(FontStyle const& style, std::vector<int> const& codes);

// The sprite record of a picture put untrimmed at (x, y) on a page: source
// rectangle = the picture, logical size = drawn size = the picture's size,
// no centre offset, not rotated, no anchor points. A packer that trims or
// rotates fills the record itself.
AssetRecords::SpriteRecordFields PlaceGlyph(GlyphPicture const& glyph, int page, int x, int y);

// The font record of a rasterised font whose glyph i was placed as
// placements[i]. Throws std::invalid_argument when the counts differ.
AssetRecords::FontRecordFields MakeFontRecord(
    RasterFont const& font, std::vector<AssetRecords::SpriteRecordFields> const& placements);

}  // namespace AssetFonts
