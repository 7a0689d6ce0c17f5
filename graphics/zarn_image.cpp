// Image: the picture object, its loading search, the ".thumb" reader, ".miximage" unpacking,
// copies, crops and exports.
#include "graphics/zarn_image.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"
#include "platform/graphics_core.h"

// Reads pictures from disk into one owned block of 4-byte pixels, and copies, crops, tests and
// saves that block. Load drives the reading side: it unpacks a container if there is one, hands
// files to a platform decoder or the thumbnail reader, and last puts a separate mask into byte 3.
// New blocks come from AllocatePixels or a decoder and go through Adopt, which frees the block
// before them, so pixels and size change together. The DoesImageExist functions test file names
// and load nothing. The array below is the one shared pixel that GetPixelPtr hands out for
// positions outside a picture.
unsigned char gNullPixel[4] = {1, 1, 1, 0};

namespace
{

bool Exists(std::string const& path)
{
    return DoesFileExist(FromStdString(path));
}

bool SameI(std::string const& a, char const* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// The text after the last '.' (empty without one).
std::string ExtensionOf(std::string const& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The name without the text from its last '.' on (unchanged without one).
std::string WithoutExtension(std::string const& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Whether ".thumb" pixels are stored blue, green, red and swapped into red, green, blue on
// reading: the platform's answer to "KludgeRGBA" (yes on the desktop).
bool ThumbSwapsRedBlue()
{
    return Graphics_Core::Query("KludgeRGBA");
}

// A ".miximage" names the kinds of its two embedded files; they become file extensions beside
// the container, so only the kinds the picture search reads are accepted: a stored name can
// never carry a separator, "..", or any other file kind onto the write path.
bool IsMixExtension(std::string const& ext, bool colour)
{
    // The mask may not be a thumbnail, because the mask search in Load tries png, jpg and gif and
    // would not find it.
    if (SameI(ext, "png") || SameI(ext, "jpg") || SameI(ext, "gif")) return true;
    return colour && SameI(ext, "thumb");
}

}  // namespace

Image::~Image()
{
    delete[] mPixels;
}

unsigned char* Image::AllocatePixels(int width, int height)
{
    // Zero is allowed and gives a valid, non-null block of no bytes, so a 0 x 0 picture still
    // counts as having pixels.
    if (width < 0 || height < 0) return nullptr;
    // Dividing instead of multiplying keeps the test itself from overflowing. 23170 x 23170
    // passes, since INT_MAX / 4 / 23170 is 23170; 23171 x 23171 is refused, since the limit there
    // is 23169.
    if (height > 0 && width > INT_MAX / 4 / height) return nullptr;
    return new unsigned char[static_cast<size_t>(width) * height * 4];
}

// The block must come from new[], as it is later released with delete[], and must not be the one
// already held, which is freed first.
void Image::Adopt(unsigned char* pixels, int width, int height)
{
    delete[] mPixels;
    mPixels = pixels;
    // A null block forces the size to 0 x 0, so an empty picture never keeps a stale size that a
    // loop or bounds test could trust.
    mWidth = pixels ? width : 0;
    mHeight = pixels ? height : 0;
}

void Image::Reset()
{
    delete[] mPixels;
    mPixels = nullptr;
    mWidth = 0;
    mHeight = 0;
}

void Image::MakeBlank(int width, int height)
{
    Reset();
    Adopt(AllocatePixels(width, height), width, height);
}

// On failure, or for an extension other than the three, the current picture stays as it was. The
// caller's extension picks the decoder; the file's content is not looked at here.
bool Image::Decode(String const& path, String const& extension)
{
    std::string ext = extension.c();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    bool ok = false;
    if (SameI(ext, "png"))
        ok = Graphics_Core::LoadImage_PNG(path.c(), &pixels, &w, &h);
    else if (SameI(ext, "jpg"))
        ok = Graphics_Core::LoadImage_JPG(path.c(), &pixels, &w, &h);
    else if (SameI(ext, "gif"))
        ok = Graphics_Core::LoadImage_GIF(path.c(), &pixels, &w, &h);
    if (ok) Adopt(pixels, w, h);
    return ok;
}

bool Image::UnpackMixImage(String const& base)
{
    std::string container = std::string(base.c()) + ".miximage";
    IOBuffer in;
    in.SetFileSource(container.c_str());
    if (in.IsError()) return false;

    // The container holds four items in a fixed order: mask extension, mask file, colour
    // extension, colour file. They must be read in that order, and nothing is written until all
    // four have been read without error.
    String alphaExt = in.ReadString();
    IOBuffer alphaFile;
    in.ReadBuffer(alphaFile);
    String colourExt = in.ReadString();
    IOBuffer colourFile;
    in.ReadBuffer(colourFile);
    if (in.IsError()) return false;
    if (!IsMixExtension(alphaExt.c(), false) || !IsMixExtension(colourExt.c(), true)) return false;

    // For the base "art/hero" with kinds "png" and "jpg" this gives "art/hero_alpha.png" and
    // "art/hero.jpg", names that Load looks for right after unpacking.
    std::string alphaPath = std::string(base.c()) + "_alpha." + alphaExt.c();
    std::string colourPath = std::string(base.c()) + "." + colourExt.c();
    if (!alphaFile.CommitFile(alphaPath.c_str())) return false;
    if (!colourFile.CommitFile(colourPath.c_str())) return false;
    // The container goes last, once both files are committed. If either write fails it is still
    // there, and the next Load can unpack it again.
    RemoveFile(FromStdString(container));
    return true;
}

bool Image::Load(String name)
{
    Reset();
    std::string text = name.c();
    std::string ext = ExtensionOf(text);
    std::string maskBase;

    bool found = false;  // some file of the picture exists
    // A name with an extension is taken as an exact file only if that file exists. Otherwise the
    // whole text is a base name, so "hero.v2" can still find "hero.v2.png".
    if (!ext.empty() && Exists(text))
    {
        found = true;
        if (SameI(ext, "thumb"))
            LoadThumb(name);
        else
            Decode(name, ext.c_str());
        // The mask sits beside the picture without its extension: "hero.png" is paired with
        // "hero_alpha.png".
        maskBase = WithoutExtension(text);
    }
    else
    {
        std::string base = text;
        // The result is not needed: whatever was unpacked is found by the searches below, which
        // therefore have to come after this.
        if (Exists(base + ".miximage")) UnpackMixImage(base.c_str());
        if (Exists(base + ".thumb"))
        {
            found = true;
            LoadThumb(FromStdString(base + ".thumb"));
        }
        static char const* const kKinds[] = {"png", "jpg", "gif"};
        for (char const* kind : kKinds)
        {
            // Stops at the first kind that gave pixels. A thumbnail wins over the others, and a
            // file that fails to decode lets the next kind have its turn.
            if (mPixels) break;
            std::string path = base + "." + kind;
            if (Exists(path))
            {
                found = true;
                Decode(path.c_str(), kind);
            }
        }
        maskBase = base;
    }

    // The mask is a separate Image, so its block is freed on every way out of this method.
    Image mask;
    static char const* const kMaskKinds[] = {"png", "jpg", "gif"};
    for (char const* kind : kMaskKinds)
    {
        std::string path = maskBase + "_alpha." + kind;
        if (!Exists(path)) continue;
        found = true;
        // A mask that does not decode does not end the search; the next kind is tried.
        if (mask.Decode(path.c_str(), kind)) break;
    }
    // A file that exists but does not decode has been reported by the decoder with its name.
    if (!found) gConsole.Out("Picture \"%s\" not found (no picture file of that name)", name);
    // Without a mask the answer rests on the colour picture alone, which keeps the alpha it was
    // loaded with.
    if (!mask.mPixels) return mPixels != nullptr;

    if (mPixels)
    {
        // Both blocks are walked with one index, so the sizes must match. A mask of another size
        // is ignored and the picture keeps its own alpha.
        if (mask.mWidth == mWidth && mask.mHeight == mHeight)
        {
            size_t count = static_cast<size_t>(mWidth) * mHeight;
            // Byte 2 of the mask, its blue in decoded order, becomes the alpha. In a grey mask the
            // three colour bytes are equal, so it stands for the brightness.
            for (size_t i = 0; i < count; i++) mPixels[i * 4 + 3] = mask.mPixels[i * 4 + 2];
        }
    }
    else
    {
        MakeBlank(mask.mWidth, mask.mHeight);
        if (mPixels)
        {
            size_t count = static_cast<size_t>(mWidth) * mHeight;
            // With a mask and no colour picture the result is white, shaped by the mask's alpha.
            std::memset(mPixels, 255, count * 4);
            for (size_t i = 0; i < count; i++) mPixels[i * 4 + 3] = mask.mPixels[i * 4 + 2];
        }
    }
    return mPixels != nullptr;
}

void Image::LoadThumb(String file)
{
    IOBuffer buffer;
    buffer.SetFileSource(file.c());
    LoadThumb(buffer);
}

void Image::LoadThumb(IOBuffer& buffer)
{
    unsigned int version = buffer.ReadUInt();
    if (version != 0 && version != 1)
    {
        // An unknown version gives a single transparent pixel instead of an empty picture, so Load
        // still reports success.
        MakeBlank(1, 1);
        std::memset(mPixels, 0, 4);
        return;
    }
    int width = buffer.ReadInt();
    int height = buffer.ReadInt();
    Reset();
    unsigned char* pixels = AllocatePixels(width, height);
    if (!pixels) return;  // a negative or impossible size is not loaded
    size_t count = static_cast<size_t>(width) * height;

    // The body is taken from the bytes that are there; missing bytes read as 0.
    auto take = [&buffer](unsigned char* dst, size_t n) {
        int left = buffer.GetBytesLeft();
        size_t have = left > 0 ? static_cast<size_t>(left) : 0;
        size_t copy = n < have ? n : have;
        if (copy) std::memcpy(dst, buffer.GetData() + buffer.GetCursor(), copy);
        if (copy < n) std::memset(dst + copy, 0, n - copy);
        buffer.FastForward(static_cast<int>(copy));
    };

    if (version == 0)
    {
        take(pixels, count * 4);
    }
    else
    {
        int stored = buffer.ReadInt();
        int left = buffer.GetBytesLeft();
        // The stated length is cut to the bytes that remain, so a wrong length cannot push reads
        // past the buffer.
        size_t nested = stored > 0 ? static_cast<size_t>(stored < left ? stored : left) : 0;
        unsigned char const* body =
            reinterpret_cast<unsigned char const*>(buffer.GetData()) + buffer.GetCursor();
        // Version 1 stores all colour triples first and then all alphas. With 2 pixels, the colour
        // of pixel 1 is at bytes 3 to 5 and its alpha at byte 7. Positions past the body read as
        // 0.
        auto at = [&](size_t i) -> unsigned char { return i < nested ? body[i] : 0; };
        for (size_t i = 0; i < count; i++)
        {
            pixels[i * 4 + 0] = at(i * 3 + 0);
            pixels[i * 4 + 1] = at(i * 3 + 1);
            pixels[i * 4 + 2] = at(i * 3 + 2);
            pixels[i * 4 + 3] = at(count * 3 + i);
        }
        buffer.FastForward(static_cast<int>(nested));
    }
    Adopt(pixels, width, height);
    // Must follow Adopt, because SwapRB works on the picture's own block.
    if (ThumbSwapsRedBlue()) SwapRB();
}

void Image::ExportPNG(String name)
{
    std::string path = name.c();
    if (strcasestr(path.c_str(), ".png") == nullptr) path += ".png";
    if (!mPixels) return;
    Graphics_Core::SaveImage_PNG(path.c_str(), mPixels, mWidth, mHeight);
}

void Image::ExportRAW(String name)
{
    std::string path = WithoutExtension(name.c());
    // A 64 x 32 picture saved as "hero.png" goes to "hero_64_32.raw". The size is in the name
    // because the pixels are written without a header.
    path += "_" + std::to_string(mWidth) + "_" + std::to_string(mHeight) + ".raw";
    IOBuffer out;
    out.WriteRaw(mPixels, mWidth * mHeight * 4);
    out.CommitFile(path.c_str());
}

void Image::CopyFrom(Image& source)
{
    // Copying onto itself has to stop here, since Reset would free the very pixels about to be
    // read.
    if (&source == this) return;
    Reset();
    unsigned char* pixels =
        source.mPixels ? AllocatePixels(source.mWidth, source.mHeight) : nullptr;
    if (pixels)
        std::memcpy(pixels, source.mPixels,
                    static_cast<size_t>(source.mWidth) * source.mHeight * 4);
    Adopt(pixels, source.mWidth, source.mHeight);
}

void Image::CopyTo(Image& target)
{
    target.CopyFrom(*this);
}

void Image::CopyFrom(Image& source, int x, int y, int width, int height)
{
    // The requested corners, intersected with the source's corners (in 64 bits: x + width may
    // pass the int range).
    long long left = x, top = y;
    // Corners are inclusive, hence the - 1. For a source 10 wide, x = -2 and width = 5 give
    // columns -2 to 2, which clip to 0 to 2, so the copy is 3 wide. A width of 0 puts right before
    // left and yields an empty picture.
    long long right = static_cast<long long>(x) + width - 1;
    long long bottom = static_cast<long long>(y) + height - 1;
    long long sl = 0, st = 0, sr = source.mWidth - 1, sb = source.mHeight - 1;
    long long l = left > sl ? left : sl, t = top > st ? top : st;
    long long r = right < sr ? right : sr, b = bottom < sb ? bottom : sb;

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    if (source.mPixels && l <= r && t <= b)
    {
        w = static_cast<int>(r - l + 1);
        h = static_cast<int>(b - t + 1);
        pixels = AllocatePixels(w, h);
        for (int row = 0; row < h; row++)
            std::memcpy(pixels + static_cast<size_t>(row) * w * 4,
                        source.mPixels + ((static_cast<size_t>(t) + row) * source.mWidth + l) * 4,
                        static_cast<size_t>(w) * 4);
    }
    // When source and destination are the same picture, the part has already been copied out, so
    // Adopt may now free the old block.
    if (&source == this)
    {
        Adopt(pixels, w, h);
        return;
    }
    Reset();
    Adopt(pixels, w, h);
}

void Image::CopyTo(Image& target, int x, int y, int width, int height)
{
    target.CopyFrom(*this, x, y, width, height);
}

void Image::Crop(int x, int y, int width, int height)
{
    Image temporary;
    CopyTo(temporary, x, y, width, height);
    Adopt(temporary.mPixels, temporary.mWidth, temporary.mHeight);
    // The block now belongs to this picture; without this the temporary's destructor would free it
    // too.
    temporary.mPixels = nullptr;
}

// The pointer is valid until the block is replaced or freed. Writes to the shared outside pixel
// stay there and show up in later lookups outside any picture.
unsigned char* Image::GetPixelPtr(int x, int y)
{
    if (!mPixels || x < 0 || y < 0 || x >= mWidth || y >= mHeight) return gNullPixel;
    return mPixels + (static_cast<size_t>(y) * mWidth + x) * 4;
}

// Grows each side to the next power of two with the picture kept at the top left: 100 x 64 becomes
// 128 x 64, and an empty picture becomes 1 x 1. If the new size cannot be allocated, the picture
// is unchanged.
void Image::MakePow2(bool clear)
{
    int w = 1, h = 1;
    while (w < mWidth && w < (1 << 30)) w <<= 1;
    while (h < mHeight && h < (1 << 30)) h <<= 1;
    unsigned char* pixels = AllocatePixels(w, h);
    if (!pixels) return;
    // Without clear, the added columns and rows hold undefined bytes that the caller must fill.
    if (clear) std::memset(pixels, 0, static_cast<size_t>(w) * h * 4);
    if (mPixels)
        for (int y = 0; y < mHeight; y++)
            std::memcpy(pixels + static_cast<size_t>(y) * w * 4,
                        mPixels + static_cast<size_t>(y) * mWidth * 4,
                        static_cast<size_t>(mWidth) * 4);
    Adopt(pixels, w, h);
}

// Swaps bytes 0 and 2 of each pixel; a second call restores the first order.
void Image::SwapRB()
{
    if (!mPixels) return;
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; i++)
    {
        unsigned char held = mPixels[i * 4];
        mPixels[i * 4] = mPixels[i * 4 + 2];
        mPixels[i * 4 + 2] = held;
    }
}

void Image::PremultiplyAlpha()
{
    if (!mPixels) return;
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; i++)
    {
        unsigned char* p = mPixels + i * 4;
        float a = p[3] / 255.0f;
        // The result is truncated, not rounded: colour 200 with alpha 128 gives 100.39, stored as
        // 100. Each call scales again, so call it once per picture.
        for (int k = 0; k < 3; k++) p[k] = static_cast<unsigned char>(p[k] / 255.0f * a * 255.0f);
    }
}

bool Image::IsBlank(float threshold)
{
    if (!mPixels) return true;
    // Alpha must exceed the truncated limit to count as visible: a threshold of 0.5 gives 127, so
    // 127 is still blank and 128 is not.
    int limit = static_cast<int>(threshold * 255.0f);
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; i++)
        if (mPixels[i * 4 + 3] > limit) return false;
    return true;
}

bool Image::IsBlank(ZarnRect area, float threshold)
{
    int limit = static_cast<int>(threshold * 255.0f);
    // Edges are truncated to whole pixels and the far edge is exclusive: x = 2.5 with w = 3 tests
    // columns 2, 3 and 4. After clamping, an area wholly outside the picture has nothing to test
    // and counts as blank.
    int y0 = static_cast<int>(area.y), y1 = static_cast<int>(area.y + area.h);
    int x0 = static_cast<int>(area.x), x1 = static_cast<int>(area.x + area.w);
    if (y0 < 0) y0 = 0;
    if (x0 < 0) x0 = 0;
    if (y1 > mHeight) y1 = mHeight;
    if (x1 > mWidth) x1 = mWidth;
    if (!mPixels) return true;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            if (mPixels[(static_cast<size_t>(y) * mWidth + x) * 4 + 3] > limit) return false;
    return true;
}

bool DoesImageExist(String name)
{
    std::string base = name.c();
    static char const* const kKinds[] = {".cached", ".png", ".thumb",   ".gif",
                                         ".jpg",    ".raw", ".miximage"};
    for (char const* kind : kKinds)
        if (Exists(base + kind)) return true;
    // A name that already contains "_alpha" is not given a second one.
    if (base.find("_alpha") == std::string::npos)
    {
        std::string mask = base + "_alpha";
        for (char const* kind : kKinds)
            if (Exists(mask + kind)) return true;
    }
    return false;
}

bool DoesImageExist(String name, String suffix)
{
    std::string base = name.c();
    std::string tail = suffix.c();
    static char const* const kKinds[] = {"..cached.", ".png.", ".thumb.",
                                         ".gif.",     ".jpg.", ".miximage."};
    for (char const* kind : kKinds)
        if (Exists(base + kind + tail)) return DoesImageExist(name);
    // Repeats the search once for the mask's name. The added "_alpha" makes this test fail in the
    // nested call, which ends the recursion.
    if (base.find("_alpha") == std::string::npos)
        return DoesImageExist(FromStdString(base + "_alpha"), suffix);
    return false;
}
