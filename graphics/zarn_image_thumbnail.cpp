// Palettised thumbnails: error-diffused reduction of a picture to a fixed palette, the
// version-1 ".thumb" writer and the palette-index record.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_truncate.h"
#include "graphics/zarn_image.h"
#include "platform/graphics_core.h"

namespace
{

// As for the ".thumb" reader: the platform's answer to "KludgeRGBA" says whether thumb colours
// are stored blue, green, red.
bool ThumbnailSwapsRedBlue()
{
    return Graphics_Core::Query("KludgeRGBA");
}

int Truncated255(float v)
{
    return TruncateToInt(v * 255.0f);
}

IntRGBA FromColor(Color const& c)
{
    IntRGBA out;
    // Slot 0 takes c.b and is compared with pixel byte 2 in Diffuse, and Paletteize writes it back
    // to byte 2. These three orders have to change together.
    out.v[0] = Truncated255(c.b);
    out.v[1] = Truncated255(c.g);
    out.v[2] = Truncated255(c.r);
    return out;
}

// Runs the error diffusion over the picture and calls take(pixel index, entry index) for every
// pixel in row order. An empty palette matches every pixel against black.
template <class Take>
void Diffuse(Image& image, Array<Color>& palette, Array<IntRGBA>& entries, Take take)
{
    for (int i = 0; i < palette.Size(); i++) entries.Add(FromColor(palette[i]));
    int w = image.mWidth, h = image.mHeight;
    if (!image.mPixels || w <= 0 || h <= 0) return;
    size_t count = static_cast<size_t>(w) * h;
    // Ints, because error added from neighbours can push a component past 255. Working on a copy
    // also lets take overwrite the picture's pixels during the run.
    std::vector<int> work(count * 3);
    for (size_t i = 0; i < count; i++)
    {
        work[i * 3 + 0] = image.mPixels[i * 4 + 2];
        work[i * 3 + 1] = image.mPixels[i * 4 + 1];
        work[i * 3 + 2] = image.mPixels[i * 4 + 0];
    }
    IntRGBA black;
    auto spread = [&](int x, int y, int const* error, float weight) {
        // Error leaving the picture is dropped. There is no test for a negative y, as error goes
        // only to this row and the next.
        if (x < 0 || x >= w || y >= h) return;
        int* target = &work[(static_cast<size_t>(y) * w + x) * 3];
        for (int k = 0; k < 3; k++) target[k] += static_cast<int>(error[k] * weight);
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            size_t i = static_cast<size_t>(y) * w + x;
            IntRGBA current;
            for (int k = 0; k < 3; k++) current.v[k] = work[i * 3 + k];
            int index = FindClosestPaletteColor(current, entries);
            IntRGBA const& entry = entries.Size() > 0 ? entries[index] : black;
            int error[3];
            // Only a positive remainder is passed on; a pixel darker than its entry spreads
            // nothing in that component.
            for (int k = 0; k < 3; k++) error[k] = std::clamp(current.v[k] - entry.v[k], 0, 255);
            // The weights are 7, 3, 5 and 1 sixteenths, all to pixels not yet visited in row
            // order. An error of 50 spreads as 21, 9, 15 and 3 after truncation.
            spread(x + 1, y, error, 0.4375f);
            spread(x - 1, y + 1, error, 0.1875f);
            spread(x, y + 1, error, 0.3125f);
            spread(x + 1, y + 1, error, 0.0625f);
            take(i, index, entry);
        }
}

}  // namespace

int FindClosestPaletteColor(IntRGBA colour, Array<IntRGBA>& palette)
{
    long long best = 9999999;
    int bestIndex = 0;
    for (int i = 0; i < palette.Size(); i++)
    {
        IntRGBA const& entry = palette[i];
        long long distance = 0;
        for (int k = 0; k < 3; k++)
        {
            long long d = static_cast<long long>(colour.v[k]) - entry.v[k];
            distance += d < 0 ? -d : d;
        }
        // Distance is the sum of the three absolute differences. The strict comparison keeps the
        // first of equally close entries, and an empty palette returns 0, so callers check the
        // size before indexing.
        if (distance < best)
        {
            best = distance;
            bestIndex = i;
        }
    }
    return bestIndex;
}

void Image::Paletteize(Array<Color>& palette)
{
    Array<IntRGBA> entries;
    Diffuse(*this, palette, entries, [this](size_t i, int, IntRGBA const& entry) {
        unsigned char* p = mPixels + i * 4;
        p[0] = static_cast<unsigned char>(std::clamp(entry.v[2], 0, 255));
        p[1] = static_cast<unsigned char>(std::clamp(entry.v[1], 0, 255));
        p[2] = static_cast<unsigned char>(std::clamp(entry.v[0], 0, 255));
        p[3] = 255;
    });
}

void Image::ExportThumb(IOBuffer& out, Array<Color>& palette)
{
    // The picture itself is reduced to the palette and made opaque, so exporting changes it for
    // the caller.
    Paletteize(palette);
    out.WriteInt(1);
    out.WriteInt(mWidth);
    out.WriteInt(mHeight);
    IOBuffer body;
    // Without pixels the three header values are still written, followed by an empty body.
    size_t count = mPixels ? static_cast<size_t>(mWidth) * mHeight : 0;
    bool swap = ThumbnailSwapsRedBlue();
    for (size_t i = 0; i < count; i++)
    {
        unsigned char* p = mPixels + i * 4;
        unsigned char triple[3];
        if (swap)
        {
            triple[0] = p[2];
            triple[1] = p[1];
            triple[2] = p[0];
        }
        else
        {
            std::memcpy(triple, p, 3);
        }
        body.WriteRaw(triple, 3);
    }
    // The alpha bytes follow all the colour triples instead of being interleaved: a 2 by 2 picture
    // gives 12 colour bytes and then 4 of alpha.
    for (size_t i = 0; i < count; i++) body.WriteUChar(mPixels[i * 4 + 3]);
    out.WriteBuffer(body);
}

void Image::ExportThumb(String file, Array<Color>& palette)
{
    IOBuffer out;
    ExportThumb(out, palette);
    out.CommitFile(file);
}

void Image::ExportPThumb(IOBuffer& out, Array<Color>& palette)
{
    out.WriteInt(1);
    out.WriteInt(mWidth);
    out.WriteInt(mHeight);
    size_t count = mPixels ? static_cast<size_t>(mWidth) * mHeight : 0;
    // Both later steps need the indices: the bytes written out and the repainting of the picture.
    std::vector<int> indices(count);
    Array<IntRGBA> entries;
    Diffuse(*this, palette, entries,
            [&indices](size_t i, int index, IntRGBA const&) { indices[i] = index; });
    std::vector<unsigned char> bytes(count);
    // One byte is stored for each pixel, so an index survives intact only if the palette has at
    // most 256 entries; 256 itself would be written as 0.
    for (size_t i = 0; i < count; i++) bytes[i] = static_cast<unsigned char>(indices[i] & 255);
    if (count) out.WriteRaw(bytes.data(), static_cast<int>(count));
    for (size_t i = 0; i < count; i++)
    {
        // An empty palette leaves every pixel opaque black.
        Color colour = palette.Size() > 0 ? palette[indices[i]] : Color(0.0f, 0.0f, 0.0f, 1.0f);
        unsigned char* p = mPixels + i * 4;
        // The picture is repainted from the palette with the full index and made opaque, so this
        // export also changes it. Components wrap here, while Paletteize clamps them.
        p[0] = static_cast<unsigned char>(Truncated255(colour.r) & 255);
        p[1] = static_cast<unsigned char>(Truncated255(colour.g) & 255);
        p[2] = static_cast<unsigned char>(Truncated255(colour.b) & 255);
        p[3] = 255;
    }
}

void Image::ExportPThumb(String file, Array<Color>& palette)
{
    IOBuffer out;
    ExportPThumb(out, palette);
    out.CommitFile(file);
}
