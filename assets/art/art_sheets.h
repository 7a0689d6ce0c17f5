// Makes a sheet's texture pages and record stream from its manifest entry:
// paints every sprite member, rasterises every font member, packs all the
// pictures and writes the records in member order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/art/art_manifest.h"
#include "assets/art/art_packer.h"

namespace ArtSheets
{

struct MadeSheet
{
    std::vector<ArtPacker::Page> pages;
    std::vector<uint8_t> stream;  // the ".bundle" record stream
    int records = 0;              // sprite and font records written (glyphs not counted)
};

// Throws std::runtime_error when a member has no painter, a picture comes
// out empty or a font cannot be rasterised.
MadeSheet Make(ArtManifest::Sheet const& sheet);

// The picture of one sprite record of the sheet (slot element as in
// ArtManifest::RecordOrder), with its anchor points.
ArtPacker::Picture PaintSlot(ArtManifest::Sheet const& sheet, ArtManifest::RecordSlot const& slot);

// Writes a file whole: to NAME.part first, then renamed into place.
void WriteFile(std::string const& path, std::vector<uint8_t> const& bytes);
// Writes RGBA pixels as a PNG file (renamed into place when complete).
void WritePNG(std::string const& path, std::vector<uint8_t> const& rgba, int w, int h);

// The pages side by side on a checkerboard, for looking over the art.
ArtPacker::Page ContactSheet(std::vector<ArtPacker::Page> const& pages);

}  // namespace ArtSheets
