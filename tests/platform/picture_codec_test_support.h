// Test helpers for the JPEG and GIF writers: decoding a written file with SDL2_image, listing
// the segments of a JPEG file and the blocks of a GIF file, and pictures to encode.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace codectest
{

using Bytes = std::vector<unsigned char>;

// A decoded picture: red, green, blue, alpha bytes, rows from the top.
struct Decoded
{
    int width = 0;
    int height = 0;
    Bytes rgba;

    unsigned char const* At(int x, int y) const
    {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

// Decodes a file held in memory with SDL2_image (a GIF gives its first frame). False when
// SDL2_image cannot read it.
inline bool Decode(void const* data, size_t size, Decoded& out)
{
    out = Decoded{};
    if (!data || size == 0) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (!surface) return false;
    // ABGR8888 is red, green, blue, alpha in memory order on a little-endian machine.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; y++)
    {
        unsigned char const* row =
            static_cast<unsigned char const*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + rgba->w * 4,
                  out.rgba.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

inline bool Decode(Bytes const& file, Decoded& out)
{
    return Decode(file.data(), file.size(), out);
}

inline bool Decode(std::string const& file, Decoded& out)
{
    return Decode(file.data(), file.size(), out);
}

// One marker segment of a JPEG file: the marker byte after 0xff and its payload (without the
// length field); SOI, EOI and the scan's entropy-coded data carry no payload here.
struct Segment
{
    int marker = 0;
    Bytes payload;
};

// The segments in file order, up to and including EOI; the entropy-coded data after SOS is
// skipped (stuffed zeros and restart markers inside it are not segments). Empty when the
// stream breaks off.
inline std::vector<Segment> JpegSegments(Bytes const& f)
{
    std::vector<Segment> out;
    size_t i = 0;
    while (i + 1 < f.size())
    {
        if (f[i] != 0xff) return {};
        int marker = f[i + 1];
        i += 2;
        Segment s;
        s.marker = marker;
        if (marker == 0xd8 || marker == 0xd9)
        {
            out.push_back(s);
            if (marker == 0xd9) return out;
            continue;
        }
        if (i + 2 > f.size()) return {};
        size_t length = (static_cast<size_t>(f[i]) << 8) | f[i + 1];
        if (length < 2 || i + length > f.size()) return {};
        s.payload.assign(f.begin() + static_cast<ptrdiff_t>(i + 2),
                         f.begin() + static_cast<ptrdiff_t>(i + length));
        i += length;
        out.push_back(s);
        if (marker == 0xda)
        {
            // Skip the coded data up to the next marker that is not a stuffed zero or a
            // restart marker.
            while (i + 1 < f.size() &&
                   !(f[i] == 0xff && f[i + 1] != 0 && !(f[i + 1] >= 0xd0 && f[i + 1] <= 0xd7)))
                i++;
        }
    }
    return {};
}

inline std::vector<int> Markers(std::vector<Segment> const& segments)
{
    std::vector<int> m;
    for (Segment const& s : segments) m.push_back(s.marker);
    return m;
}

// The blocks of a GIF file.
struct GifFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    bool localTable = false;
    int tableEntries = 0;
    Bytes table;  // 3 bytes an entry
    int minCodeSize = 0;
    int delay = -1;        // from the graphic control block before it; -1 without one
    int controlFlags = 0;  // packed byte of that block
    int clearIndex = 0;
};

struct GifFile
{
    bool ok = false;
    std::string version;
    int width = 0, height = 0;
    int screenFlags = 0;
    bool loops = false;
    int loopCount = -1;
    std::vector<GifFrame> frames;
    bool trailer = false;
};

inline GifFile ParseGif(Bytes const& f)
{
    GifFile g;
    if (f.size() < 13) return g;
    g.version.assign(f.begin(), f.begin() + 6);
    g.width = f[6] | (f[7] << 8);
    g.height = f[8] | (f[9] << 8);
    g.screenFlags = f[10];
    size_t i = 13;
    if (g.screenFlags & 0x80) i += 3u * (2u << (g.screenFlags & 7));
    auto skipBlocks = [&](Bytes* into) -> bool {
        while (i < f.size())
        {
            size_t n = f[i++];
            if (n == 0) return true;
            if (i + n > f.size()) return false;
            if (into) into->insert(into->end(), f.begin() + i, f.begin() + i + n);
            i += n;
        }
        return false;
    };
    int delay = -1, flags = 0, clear = 0;
    while (i < f.size())
    {
        int b = f[i++];
        if (b == 0x3b)
        {
            g.trailer = true;
            g.ok = i == f.size();
            return g;
        }
        if (b == 0x21)
        {
            if (i >= f.size()) return g;
            int label = f[i++];
            Bytes data;
            if (!skipBlocks(&data)) return g;
            if (label == 0xf9 && data.size() == 4)
            {
                flags = data[0];
                delay = data[1] | (data[2] << 8);
                clear = data[3];
            }
            if (label == 0xff && data.size() >= 14 &&
                std::string(data.begin(), data.begin() + 11) == "NETSCAPE2.0" && data[11] == 1)
            {
                g.loops = true;
                g.loopCount = data[12] | (data[13] << 8);
            }
            continue;
        }
        if (b != 0x2c || i + 9 > f.size()) return g;
        GifFrame fr;
        fr.left = f[i] | (f[i + 1] << 8);
        fr.top = f[i + 2] | (f[i + 3] << 8);
        fr.width = f[i + 4] | (f[i + 5] << 8);
        fr.height = f[i + 6] | (f[i + 7] << 8);
        int packed = f[i + 8];
        i += 9;
        fr.localTable = (packed & 0x80) != 0;
        if (fr.localTable)
        {
            fr.tableEntries = 2 << (packed & 7);
            size_t n = 3u * static_cast<size_t>(fr.tableEntries);
            if (i + n > f.size()) return g;
            fr.table.assign(f.begin() + i, f.begin() + i + n);
            i += n;
        }
        if (i >= f.size()) return g;
        fr.minCodeSize = f[i++];
        if (!skipBlocks(nullptr)) return g;
        fr.delay = delay;
        fr.controlFlags = flags;
        fr.clearIndex = clear;
        delay = -1;
        flags = clear = 0;
        g.frames.push_back(fr);
    }
    return g;
}

// A test picture: red rises to the right, green downwards, blue is fixed; alpha 255.
inline Bytes Gradient(int w, int h, unsigned char blue)
{
    Bytes p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            unsigned char* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            q[0] = static_cast<unsigned char>(w > 1 ? x * 255 / (w - 1) : 0);
            q[1] = static_cast<unsigned char>(h > 1 ? y * 255 / (h - 1) : 0);
            q[2] = blue;
            q[3] = 255;
        }
    return p;
}

// Mean absolute difference of the colour bytes (alpha ignored) of two pictures of one size.
inline double MeanColourError(Bytes const& rgbaA, Bytes const& rgbaB)
{
    if (rgbaA.size() != rgbaB.size() || rgbaA.empty()) return 1e9;
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < rgbaA.size(); i += 4)
        for (int c = 0; c < 3; c++)
        {
            sum += std::abs(static_cast<int>(rgbaA[i + c]) - static_cast<int>(rgbaB[i + c]));
            n++;
        }
    return sum / static_cast<double>(n);
}

}  // namespace codectest
