// The JPEG encoder: writes a baseline JFIF file (ITU T.81, sequential DCT, Huffman coding with
// the standard tables of Annex K) from packed pixels through a per-byte output callback.
#pragma once

namespace TooJpeg
{

// Receives the file one byte at a time, in file order.
using WriteOneByte = void (*)(unsigned char);

// Encodes width x height pixels, rows from the top, no gap between rows: three bytes a pixel
// (red, green, blue) when isRGB, else one grey byte a pixel.
// quality is limited to 1..100 and scales the quantisation tables of Annex K (K.1 luminance,
// K.2 chrominance): the scale is 5000 / quality below 50 and 200 - 2 x quality from 50 on, and
// every entry becomes (scale x entry + 50) / 100, limited to 1..255.
// downsample halves the colour resolution both ways (4:2:0); otherwise every component is at
// full resolution (4:4:4). A non-empty comment is written into a comment segment (cut to the
// longest a segment holds).
// The file holds, in order: SOI, the JFIF APP0 segment, the comment, the quantisation tables
// (luminance, then chrominance), SOF0, the Huffman tables (luminance DC and AC, then chrominance
// DC and AC), one interleaved scan and EOI. Grey files carry only the luminance tables.
// Writes nothing and answers false when the callback or the pixels are missing or the width or
// height is 0; true otherwise.
bool writeJpeg(WriteOneByte output, void const* pixels, unsigned short width, unsigned short height,
               bool isRGB = true, unsigned char quality = 90, bool downsample = false,
               char const* comment = nullptr);

}  // namespace TooJpeg
