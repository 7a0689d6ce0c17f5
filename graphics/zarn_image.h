// Image: the engine's in-memory picture.
//
// A width, a height and one owned block of 4-byte pixels, rows top to bottom, pixels left to
// right, no gaps between rows. Byte 3 of a pixel is always alpha. Pictures decoded from files
// arrive red, green, blue, alpha; each operation states which byte it treats as which colour.
//
// Pixel lookups outside the picture yield gNullPixel, so out-of-range reads see a transparent
// pixel and out-of-range writes land in a scratch pixel instead of the picture.
//
// An Image has no lock: one picture belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"

class IOBuffer;

// The scratch pixel of every out-of-range lookup; starts as bytes 1, 1, 1, 0.
extern unsigned char gNullPixel[4];

// Three int components. The palette code fills v[0], v[1], v[2] from a Color's blue, green and
// red (component * 255 truncated) and from a pixel's bytes 2, 1 and 0, so pixel byte 0 is
// matched against the palette's red.
struct IntRGBA
{
    int v[3] = {0, 0, 0};
};

// Index of the nearest entry (sum of absolute component differences; among equal distances the
// lowest index); 0 for an empty palette.
int FindClosestPaletteColor(IntRGBA colour, Array<IntRGBA>& palette);

class Image
{
public:
    Image() = default;
    virtual ~Image();
    Image(Image const&) = delete;
    Image& operator=(Image const&) = delete;

    // --- The picture and its loading (zarn_image.cpp) ---
    void Reset();
    // Allocates width * height * 4 bytes whose contents are undefined until written. A size that
    // is negative or does not fit the allocation leaves the picture empty.
    void MakeBlank(int width, int height);
    // Searches for the picture by file name or base name (files, ".thumb", ".miximage", "_alpha"
    // masks); answers whether pixels are present.
    bool Load(String name);
    void LoadThumb(String file);
    void LoadThumb(IOBuffer& buffer);
    // --- Pictures from the web (zarn_image_web.cpp, graphics/zarn_imagedownload.h) ---
    // Loads the cached picture of the URL when it is current for the version, else downloads it
    // on this thread, caches it and loads it.
    void LoadFromWeb(String url, String version);
    // True when the cached picture is current for the version; it has then been loaded.
    bool LoadFromWebCache(String url, String version);
    void ExportPNG(String name);
    void ExportRAW(String name);
    void CopyFrom(Image& source);
    void CopyTo(Image& target);
    void CopyFrom(Image& source, int x, int y, int width, int height);
    void CopyTo(Image& target, int x, int y, int width, int height);
    void Crop(int x, int y, int width, int height);
    unsigned char* GetPixelPtr(int x, int y);
    void MakePow2(bool clear);
    void SwapRB();
    void PremultiplyAlpha();
    bool IsBlank(float threshold);
    bool IsBlank(ZarnRect area, float threshold);

    // --- Pixel operations (zarn_image_pixels.cpp) ---
    void Clear(float r, float g, float b, float a);
    void SetPixel(int x, int y, Color c);
    void FillRect(int x, int y, int w, int h, Color c);
    void BresenhamLine(int x1, int y1, int x2, int y2, Color c);
    void FloodFill(int x, int y, Color c);
    void StampImage(Image& src, int x, int y, ZarnRect part, Color tint);
    void AddBorder(int n);
    void MakeTilingBorder();
    void MakeTileSafe(ZarnRect r);
    ZarnRect GetBounds();
    ZarnRect GetBoundsFromColor(Color c);
    void EraseColor(Color c);
    void ImageToAlpha(Image& mask, bool clearColour);
    void ImageToAlpha(Image& mask, ZarnRect area, bool clearColour);
    void SetNullPixelColor(Color c);
    unsigned char* GetR(int x, int y);
    unsigned char* GetG(int x, int y);
    unsigned char* GetB(int x, int y);
    unsigned char* GetA(int x, int y);
    void RotateCW();
    void FlipH();
    void FlipV();

    // --- Palettised thumbnails (zarn_image_thumbnail.cpp) ---
    void Paletteize(Array<Color>& palette);
    void ExportThumb(IOBuffer& out, Array<Color>& palette);
    void ExportThumb(String file, Array<Color>& palette);
    void ExportPThumb(IOBuffer& out, Array<Color>& palette);
    void ExportPThumb(String file, Array<Color>& palette);

    // --- JPEG and GIF export (zarn_image_export.cpp) ---
    // Each writes its whole file through IOBuffer::CommitFile (a temporary file renamed into
    // place). A picture whose width or height, cut to 16 bits, is 0 gives an empty file.
    // A baseline JPEG (red, green, blue; alpha dropped) of the given quality (limited to 1..100).
    void ExportJPG(String name, unsigned char quality);
    // A one-frame GIF with delay 0.
    void ExportGIF(String name);
    // A looping GIF animation of the frames (delays in hundredths of a second): one delay for
    // every frame, or element i of the delay list for frame i (0 past the list's end). The
    // screen size is the first frame's; an empty list, a missing frame or a frame of another
    // size than the first writes nothing.
    static void ExportGIF(String name, Array<Image*> frames, int delay);
    static void ExportGIF(String name, Array<Image*> frames, Array<int> delays);

    // --- Resampling and filters (zarn_image_resample.cpp) ---
    void Resize(int w, int h, Image* target = nullptr);
    void Resize_Lancoz(int w, int h, Image* target = nullptr);
    void GuassianBlur(int radius, bool unused = false);
    void Bleed(int radius, char alpha);
    void MakeEdgeMask(Image& out, float radius, float threshold);

    int mWidth = 0;
    int mHeight = 0;
    // Bit 0: a download into this picture is pending; bit 1: the last one failed.
    uint8_t mDownloadState = 0;
    unsigned char* mPixels = nullptr;

    // Allocates a block for width x height pixels (new[]), or null when the size is negative
    // or its byte count does not fit an int.
    static unsigned char* AllocatePixels(int width, int height);

private:
    // Frees the block and takes the given one with its size.
    void Adopt(unsigned char* pixels, int width, int height);
    // Decodes one picture file by its extension ("png", "jpg", "gif"; case ignored).
    bool Decode(String const& path, String const& extension);
    bool UnpackMixImage(String const& base);
};

bool DoesImageExist(String name);
bool DoesImageExist(String name, String suffix);

// Writes a text file naming every pixel whose alpha is not 255, as source lines
// "aImagePtr->GetPixelPtr(x,y)->mA=alpha;" after "Image* aImagePtr;" (zarn_image_mask.cpp).
void ImageToMask(Image& image, String path);
