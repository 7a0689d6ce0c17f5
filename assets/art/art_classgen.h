// Writes the sheet classes from the manifest: for every sheet a header
// "graphics/zarn_bundle_<name>.h" declaring the SpriteBundle subclass with its
// members in record order, and a source "zarn_bundle_<name>.cpp" with its
// constructor, destructor and generated Load().
#pragma once

#include <string>

#include "assets/art/art_manifest.h"

namespace ArtClassGen
{

// The header and source text of one sheet's class.
std::string Header(ArtManifest::Sheet const& sheet);
std::string Source(ArtManifest::Sheet const& sheet);
// A header of inline visitors, one per sheet, that hand every sprite member (array
// elements one by one) with its name and element (-1 for a plain sprite) to a callback;
// likewise every font with its name; the tests use them to reach every sprite and font of a
// sheet.
std::string Visitors(ArtManifest::Manifest const& manifest);
// File stem of a sheet: "zarn_bundle_play" for "Play".
std::string Stem(ArtManifest::Sheet const& sheet);

// Writes every sheet's header under OUT/graphics/ and source under OUT/,
// and the visitors as OUT/graphics/zarn_bundle_visit.h, leaving files whose text is unchanged
// untouched (so nothing rebuilds).
void WriteAll(ArtManifest::Manifest const& manifest, std::string const& outDir);

}  // namespace ArtClassGen
