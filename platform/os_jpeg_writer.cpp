// The JPEG encoder: colour conversion to Y, Cb, Cr, an 8 x 8 forward DCT per block,
// quantisation with the scaled Annex K tables and Huffman coding with the Annex K code tables,
// written as a baseline JFIF file.
#include "platform/os_jpeg_writer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <numbers>

namespace TooJpeg
{
namespace
{

// Annex K, table K.1: luminance quantisation, natural (row by row) order.
constexpr unsigned char kLuminanceQuant[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,   //
    12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,   //
    14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,   //
    24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101,  //
    72, 92, 95, 98, 112, 100, 103, 99,
};

// Annex K, table K.2: chrominance quantisation, natural order.
constexpr unsigned char kChrominanceQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99,  //
    18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99,  //
    47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,
};

// Annex K, tables K.3 to K.6: the number of codes of each length 1..16, then the symbols in
// code order.
constexpr unsigned char kDcLuminanceCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr unsigned char kDcLuminanceSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr unsigned char kDcChrominanceCounts[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr unsigned char kDcChrominanceSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

constexpr unsigned char kAcLuminanceCounts[16] = {0, 2, 1, 3, 3, 2, 4, 3,
                                                  5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr unsigned char kAcLuminanceSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

constexpr unsigned char kAcChrominanceCounts[16] = {0, 2, 1, 2, 4, 4, 3, 4,
                                                    7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr unsigned char kAcChrominanceSymbols[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

// A Huffman table ready for coding: code and length by symbol.
struct HuffmanCodes
{
    uint16_t code[256] = {};
    uint8_t length[256] = {};
};

// Codes are handed out in order of length, counting up within a length and doubling between
// lengths (the canonical assignment of the standard's code generation).
void BuildCodes(unsigned char const* counts, unsigned char const* symbols, HuffmanCodes& out)
{
    unsigned code = 0;
    int k = 0;
    for (int length = 1; length <= 16; length++)
    {
        for (int i = 0; i < counts[length - 1]; i++)
        {
            out.code[symbols[k]] = static_cast<uint16_t>(code);
            out.length[symbols[k]] = static_cast<uint8_t>(length);
            k++;
            code++;
        }
        code <<= 1;
    }
}

// Natural index of each coefficient in zigzag order, made by walking the anti-diagonals.
struct ZigZag
{
    int natural[64] = {};
    ZigZag()
    {
        int i = 0;
        for (int s = 0; s <= 14; s++)
        {
            int lo = s > 7 ? s - 7 : 0;
            int hi = s < 7 ? s : 7;
            if (s % 2 == 0)
            {
                for (int row = hi; row >= lo; row--) natural[i++] = row * 8 + (s - row);
            }
            else
            {
                for (int row = lo; row <= hi; row++) natural[i++] = row * 8 + (s - row);
            }
        }
    }
};

// The tables are made on first use: a program that writes no picture does not make them at
// start-up.
ZigZag const& Zig()
{
    static ZigZag const aZigZag;
    return aZigZag;
}

// 0.5 x C(u) x cos((2x + 1) u pi / 16), the one-dimensional DCT basis.
struct DctBasis
{
    float c[8][8] = {};
    DctBasis()
    {
        for (int u = 0; u < 8; u++)
            for (int x = 0; x < 8; x++)
            {
                double cu = u == 0 ? std::sqrt(0.5) : 1.0;
                c[u][x] = static_cast<float>(0.5 * cu *
                                             std::cos((2 * x + 1) * u * std::numbers::pi / 16.0));
            }
    }
};

DctBasis const& Basis()
{
    static DctBasis const aBasis;
    return aBasis;
}

void ScaleTable(unsigned char const* base, int scale, unsigned char* out)
{
    for (int i = 0; i < 64; i++)
    {
        int v = (scale * base[i] + 50) / 100;
        if (v < 1) v = 1;
        if (v > 255) v = 255;
        out[i] = static_cast<unsigned char>(v);
    }
}

class BitWriter
{
public:
    explicit BitWriter(WriteOneByte output) : mOutput(output) {}

    void Byte(unsigned char b) { mOutput(b); }
    void Word(unsigned w)
    {
        mOutput(static_cast<unsigned char>((w >> 8) & 0xff));
        mOutput(static_cast<unsigned char>(w & 0xff));
    }
    void Marker(unsigned char m)
    {
        mOutput(0xff);
        mOutput(m);
    }

    // Appends the low length bits of bits, most significant first; every 0xff byte of the
    // entropy-coded data is followed by a stuffed 0.
    void Bits(unsigned bits, int length)
    {
        for (int i = length - 1; i >= 0; i--)
        {
            mAccumulator = static_cast<unsigned>((mAccumulator << 1) | ((bits >> i) & 1u));
            if (++mCount == 8) Emit();
        }
    }

    // Pads the last byte with 1 bits.
    void Flush()
    {
        while (mCount != 0) Bits(1, 1);
    }

private:
    void Emit()
    {
        unsigned char b = static_cast<unsigned char>(mAccumulator & 0xff);
        mOutput(b);
        if (b == 0xff) mOutput(0);
        mAccumulator = 0;
        mCount = 0;
    }

    WriteOneByte mOutput;
    unsigned mAccumulator = 0;
    int mCount = 0;
};

// Number of bits needed for |v| (the magnitude category).
int Category(int v)
{
    unsigned a = static_cast<unsigned>(v < 0 ? -v : v);
    int n = 0;
    while (a)
    {
        n++;
        a >>= 1;
    }
    return n;
}

// The extra bits that follow a category: the value itself when positive, value - 1 (in the
// category's low bits) when negative.
unsigned ExtraBits(int v, int category)
{
    int bits = v < 0 ? v - 1 : v;
    return static_cast<unsigned>(bits) & ((1u << category) - 1u);
}

struct Component
{
    unsigned char const* quant;  // natural order
    HuffmanCodes const* dc;
    HuffmanCodes const* ac;
    int previousDc = 0;
};

// Transforms, quantises and codes one block of level-shifted samples (natural order).
void EncodeBlock(float const* samples, Component& component, BitWriter& out)
{
    DctBasis const& basis = Basis();
    ZigZag const& zigZag = Zig();
    float rows[64];
    // Along the rows (horizontal frequencies), then along the columns.
    for (int y = 0; y < 8; y++)
        for (int u = 0; u < 8; u++)
        {
            float sum = 0.0f;
            for (int x = 0; x < 8; x++) sum += basis.c[u][x] * samples[y * 8 + x];
            rows[y * 8 + u] = sum;
        }
    int quantised[64];
    for (int v = 0; v < 8; v++)
        for (int u = 0; u < 8; u++)
        {
            float sum = 0.0f;
            for (int y = 0; y < 8; y++) sum += basis.c[v][y] * rows[y * 8 + u];
            int index = v * 8 + u;
            long q = std::lround(sum / static_cast<float>(component.quant[index]));
            // The AC code table reaches values of 10 bits; a DC value within the same range
            // keeps every DC difference within the 11 bits of the DC table.
            if (q > 1023) q = 1023;
            if (q < -1023) q = -1023;
            quantised[index] = static_cast<int>(q);
        }

    int dc = quantised[0];
    int diff = dc - component.previousDc;
    component.previousDc = dc;
    int category = Category(diff);
    out.Bits(component.dc->code[category], component.dc->length[category]);
    if (category) out.Bits(ExtraBits(diff, category), category);

    int run = 0;
    for (int i = 1; i < 64; i++)
    {
        int value = quantised[zigZag.natural[i]];
        if (value == 0)
        {
            run++;
            continue;
        }
        while (run > 15)
        {
            out.Bits(component.ac->code[0xf0], component.ac->length[0xf0]);
            run -= 16;
        }
        int size = Category(value);
        int symbol = (run << 4) | size;
        out.Bits(component.ac->code[symbol], component.ac->length[symbol]);
        out.Bits(ExtraBits(value, size), size);
        run = 0;
    }
    if (run > 0) out.Bits(component.ac->code[0x00], component.ac->length[0x00]);
}

void WriteQuantTable(BitWriter& out, int id, unsigned char const* table)
{
    out.Marker(0xdb);
    out.Word(2 + 1 + 64);
    out.Byte(static_cast<unsigned char>(id));
    for (int i = 0; i < 64; i++) out.Byte(table[Zig().natural[i]]);
}

void WriteHuffmanTable(BitWriter& out, int classAndId, unsigned char const* counts,
                       unsigned char const* symbols)
{
    int n = 0;
    for (int i = 0; i < 16; i++) n += counts[i];
    out.Marker(0xc4);
    out.Word(static_cast<unsigned>(2 + 1 + 16 + n));
    out.Byte(static_cast<unsigned char>(classAndId));
    for (int i = 0; i < 16; i++) out.Byte(counts[i]);
    for (int i = 0; i < n; i++) out.Byte(symbols[i]);
}

// Reads the picture with its edges repeated past the right and bottom borders.
class Source
{
public:
    Source(unsigned char const* pixels, int width, int height, bool rgb)
        : mPixels(pixels), mWidth(width), mHeight(height), mRgb(rgb)
    {
    }

    // Y, Cb, Cr (level-shifted: Y - 128) of the pixel at (x, y), clamped into the picture.
    void Sample(int x, int y, float& luma, float& cb, float& cr) const
    {
        if (x >= mWidth) x = mWidth - 1;
        if (y >= mHeight) y = mHeight - 1;
        size_t at = static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x);
        if (!mRgb)
        {
            luma = static_cast<float>(mPixels[at]) - 128.0f;
            cb = cr = 0.0f;
            return;
        }
        unsigned char const* p = mPixels + at * 3;
        float r = p[0], g = p[1], b = p[2];
        luma = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
        cb = -0.168736f * r - 0.331264f * g + 0.5f * b;
        cr = 0.5f * r - 0.418688f * g - 0.081312f * b;
    }

private:
    unsigned char const* mPixels;
    int mWidth;
    int mHeight;
    bool mRgb;
};

}  // namespace

bool writeJpeg(WriteOneByte output, void const* pixels, unsigned short width, unsigned short height,
               bool isRGB, unsigned char quality, bool downsample, char const* comment)
{
    if (!output || !pixels || width == 0 || height == 0) return false;

    int q = quality;
    if (q < 1) q = 1;
    if (q > 100) q = 100;
    int scale = q < 50 ? 5000 / q : 200 - 2 * q;
    unsigned char luminanceQuant[64];
    unsigned char chrominanceQuant[64];
    ScaleTable(kLuminanceQuant, scale, luminanceQuant);
    ScaleTable(kChrominanceQuant, scale, chrominanceQuant);

    static HuffmanCodes const dcLuminance = [] {
        HuffmanCodes h;
        BuildCodes(kDcLuminanceCounts, kDcLuminanceSymbols, h);
        return h;
    }();
    static HuffmanCodes const acLuminance = [] {
        HuffmanCodes h;
        BuildCodes(kAcLuminanceCounts, kAcLuminanceSymbols, h);
        return h;
    }();
    static HuffmanCodes const dcChrominance = [] {
        HuffmanCodes h;
        BuildCodes(kDcChrominanceCounts, kDcChrominanceSymbols, h);
        return h;
    }();
    static HuffmanCodes const acChrominance = [] {
        HuffmanCodes h;
        BuildCodes(kAcChrominanceCounts, kAcChrominanceSymbols, h);
        return h;
    }();

    bool halve = isRGB && downsample;
    int components = isRGB ? 3 : 1;
    BitWriter out(output);

    // Start of image and the JFIF header: version 1.01, no units, aspect 1:1, no thumbnail.
    out.Marker(0xd8);
    out.Marker(0xe0);
    out.Word(16);
    for (char c : {'J', 'F', 'I', 'F', '\0'}) out.Byte(static_cast<unsigned char>(c));
    out.Byte(1);
    out.Byte(1);
    out.Byte(0);
    out.Word(1);
    out.Word(1);
    out.Byte(0);
    out.Byte(0);

    if (comment && *comment)
    {
        size_t length = std::strlen(comment);
        if (length > 65533) length = 65533;
        out.Marker(0xfe);
        out.Word(static_cast<unsigned>(length + 2));
        for (size_t i = 0; i < length; i++) out.Byte(static_cast<unsigned char>(comment[i]));
    }

    WriteQuantTable(out, 0, luminanceQuant);
    if (isRGB) WriteQuantTable(out, 1, chrominanceQuant);

    // Baseline frame: 8-bit samples, the size, and per component its id, sampling factors and
    // quantisation table.
    out.Marker(0xc0);
    out.Word(static_cast<unsigned>(8 + 3 * components));
    out.Byte(8);
    out.Word(height);
    out.Word(width);
    out.Byte(static_cast<unsigned char>(components));
    out.Byte(1);
    out.Byte(halve ? 0x22 : 0x11);
    out.Byte(0);
    if (isRGB)
    {
        for (int id = 2; id <= 3; id++)
        {
            out.Byte(static_cast<unsigned char>(id));
            out.Byte(0x11);
            out.Byte(1);
        }
    }

    WriteHuffmanTable(out, 0x00, kDcLuminanceCounts, kDcLuminanceSymbols);
    WriteHuffmanTable(out, 0x10, kAcLuminanceCounts, kAcLuminanceSymbols);
    if (isRGB)
    {
        WriteHuffmanTable(out, 0x01, kDcChrominanceCounts, kDcChrominanceSymbols);
        WriteHuffmanTable(out, 0x11, kAcChrominanceCounts, kAcChrominanceSymbols);
    }

    // One interleaved scan of every component over all 64 coefficients.
    out.Marker(0xda);
    out.Word(static_cast<unsigned>(6 + 2 * components));
    out.Byte(static_cast<unsigned char>(components));
    out.Byte(1);
    out.Byte(0x00);
    if (isRGB)
    {
        out.Byte(2);
        out.Byte(0x11);
        out.Byte(3);
        out.Byte(0x11);
    }
    out.Byte(0);
    out.Byte(63);
    out.Byte(0);

    Component luma{luminanceQuant, &dcLuminance, &acLuminance};
    Component blue{chrominanceQuant, &dcChrominance, &acChrominance};
    Component red{chrominanceQuant, &dcChrominance, &acChrominance};
    Source source(static_cast<unsigned char const*>(pixels), width, height, isRGB);

    int const mcu = halve ? 16 : 8;
    float y[64], cb[64], cr[64];
    for (int top = 0; top < height; top += mcu)
        for (int left = 0; left < width; left += mcu)
        {
            if (!halve)
            {
                for (int j = 0; j < 8; j++)
                    for (int i = 0; i < 8; i++)
                        source.Sample(left + i, top + j, y[j * 8 + i], cb[j * 8 + i],
                                      cr[j * 8 + i]);
                EncodeBlock(y, luma, out);
                if (isRGB)
                {
                    EncodeBlock(cb, blue, out);
                    EncodeBlock(cr, red, out);
                }
                continue;
            }
            // Four luminance blocks (left to right, top to bottom), then one block each of
            // the colour differences averaged over 2 x 2 pixels.
            float sumCb[64] = {}, sumCr[64] = {};
            for (int block = 0; block < 4; block++)
            {
                int bx = left + (block % 2) * 8, by = top + (block / 2) * 8;
                for (int j = 0; j < 8; j++)
                    for (int i = 0; i < 8; i++)
                    {
                        float b = 0.0f, r = 0.0f;
                        source.Sample(bx + i, by + j, y[j * 8 + i], b, r);
                        int cx = ((block % 2) * 8 + i) / 2, cy = ((block / 2) * 8 + j) / 2;
                        sumCb[cy * 8 + cx] += b;
                        sumCr[cy * 8 + cx] += r;
                    }
                EncodeBlock(y, luma, out);
            }
            for (int i = 0; i < 64; i++)
            {
                cb[i] = sumCb[i] * 0.25f;
                cr[i] = sumCr[i] * 0.25f;
            }
            EncodeBlock(cb, blue, out);
            EncodeBlock(cr, red, out);
        }
    out.Flush();
    out.Marker(0xd9);
    return true;
}

}  // namespace TooJpeg
