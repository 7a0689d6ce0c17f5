// Picture file decoding and PNG writing through SDL2_image.
#include "platform/os_picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/zarn_console.h"
#include "platform/graphics_core.h"
#include "platform/os_links.h"
#include "platform/os_paths.h"

namespace Graphics_Core
{

namespace
{

// Usable from the start of the process: a function-local static is built on first use,
// thread-safely, and never destroyed (decoders may still run while statics go away at exit).
std::mutex& ImageLoadMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// Converts the decoded surface (freed here) to red, green, blue, alpha bytes and copies its rows
// packed into a new block. A surface that is in that byte order already is copied directly.
bool CopyOut(SDL_Surface* decoded, unsigned char** pixels, int* w, int* h)
{
    if (!decoded) return false;
    SDL_Surface* rgba = decoded;
    if (decoded->format->format != SDL_PIXELFORMAT_RGBA32)
    {
        rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        if (!rgba) return false;
    }
    int width = rgba->w;
    int height = rgba->h;
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 / height)
    {
        SDL_FreeSurface(rgba);
        return false;
    }
    unsigned char* block = new unsigned char[static_cast<size_t>(width) * 4 * height];
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    for (int y = 0; y < height; y++)
        std::memcpy(
            block + static_cast<size_t>(y) * width * 4,
            static_cast<unsigned char const*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(width) * 4);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    *pixels = block;
    *w = width;
    *h = height;
    return true;
}

// Reads from the SDL reader handed to libpng; a short read is a decode error.
void ReadFromSource(png_structp png, png_bytep data, png_size_t length)
{
    SDL_RWops* source = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    if (SDL_RWread(source, data, 1, length) != length) png_error(png, "the file ends early");
}

// libpng's error report: the text is kept for the caller's message (libpng's own handler would
// print it to standard error without the file's name) and the decode is abandoned.
struct PNGErrorText
{
    char text[128] = "";
};

[[noreturn]] void KeepPNGError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<PNGErrorText*>(png_get_error_ptr(png));
    if (error) std::snprintf(error->text, sizeof(error->text), "%s", message ? message : "");
    png_longjmp(png, 1);
}

void IgnorePNGWarning(png_structp, png_const_charp) {}

// Decodes a PNG whose pixels are 8-bit red, green, blue, alpha (colour type RGBA, bit depth 8)
// straight into a new block of exactly that layout, the block answered in *pixels: no
// intermediate surface, no conversion, no copy, no zero-filling of memory about to be written.
// SDL2_image makes an RGBA32 surface of the same bytes from such a file, so the result is the
// one the general path gives. Answers 1 when decoded, 0 when the file does not decode (outputs
// untouched, the reason in *error), and -1 when the file is another kind of PNG that reads to its
// last pixel row: then the reader is back at the position it started from, nothing was kept, and
// the general path decodes it. Such a file is read through once here, a row at a time, so that a
// damaged one is refused with this reader's message rather than by the general path, whose libpng
// prints its errors to standard error without the file's name.
// libpng reports errors by a long jump back here, so this function keeps no object with a
// destructor and the values it reads after a jump are volatile.
int DecodeRGBA8PNG(SDL_RWops* source, unsigned char** pixels, int* w, int* h, PNGErrorText* error)
{
    Sint64 start = SDL_RWtell(source);
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, error, KeepPNGError, IgnorePNGWarning);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return -1;
    }
    unsigned char* volatile block = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] block;
        delete[] rows;
        return 0;
    }
    png_set_read_fn(png, source, ReadFromSource);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > static_cast<png_uint_32>(INT_MAX / 4) / height)
        png_error(png, "the picture has no pixels or too many");
    // Interlaced files are put together by libpng across its passes, as the general path does.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (colourType != PNG_COLOR_TYPE_RGB_ALPHA || depth != 8)
    {
        // Another kind of PNG: read through once, row by row, into one row's room.
        block = new unsigned char[png_get_rowbytes(png, info)];
        for (int pass = 0; pass < passes; pass++)
            for (png_uint_32 y = 0; y < height; y++) png_read_row(png, block, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] block;
        SDL_RWseek(source, start, RW_SEEK_SET);
        return -1;
    }
    size_t stride = static_cast<size_t>(width) * 4;
    block = new unsigned char[stride * height];
    rows = new png_bytep[height];
    for (png_uint_32 y = 0; y < height; y++) rows[y] = block + y * stride;
    png_read_image(png, rows);
    // The chunks after the pixels are not read: the general path does not read them either, so
    // a file cut after its last pixel row decodes on both.
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    *pixels = block;
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    return 1;
}

// The file's extension for SDL2_image's typed load (it only matters for formats without a
// magic number); null when the path has none.
char const* Extension(char const* path)
{
    char const* dot = std::strrchr(path, '.');
    char const* slash = std::strrchr(path, '/');
    if (!dot || (slash && slash > dot)) return nullptr;
    return dot + 1;
}

// Big-endian and little-endian numbers of a picture header.
uint32_t Big32(unsigned char const* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
int Big16(unsigned char const* p)
{
    return p[0] << 8 | p[1];
}

// The picture's size from its header alone, for PNG, JPEG and GIF files; false for any other
// kind (or a header that does not read). The reader is back where it was afterwards.
bool HeaderSize(SDL_RWops* source, long long* w, long long* h)
{
    Sint64 start = SDL_RWtell(source);
    unsigned char head[32];
    size_t got = SDL_RWread(source, head, 1, sizeof(head));
    bool known = false;
    if (got >= 24 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 &&
        std::memcmp(head + 12, "IHDR", 4) == 0)
    {
        *w = Big32(head + 16);
        *h = Big32(head + 20);
        known = true;
    }
    else if (got >= 10 &&
             (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
    {
        *w = head[6] | head[7] << 8;
        *h = head[8] | head[9] << 8;
        known = true;
    }
    else if (got >= 4 && head[0] == 0xFF && head[1] == 0xD8)
    {
        // JPEG: the markers up to the first start-of-frame, which holds the size.
        SDL_RWseek(source, start + 2, RW_SEEK_SET);
        unsigned char marker[9];
        while (SDL_RWread(source, marker, 1, 4) == 4 && marker[0] == 0xFF)
        {
            int kind = marker[1];
            int length = Big16(marker + 2);
            bool frame =
                kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
            if (frame)
            {
                if (SDL_RWread(source, marker + 4, 1, 5) == 5)
                {
                    *h = Big16(marker + 5);
                    *w = Big16(marker + 7);
                    known = true;
                }
                break;
            }
            if (length < 2 || SDL_RWseek(source, length - 2, RW_SEEK_CUR) < 0) break;
        }
    }
    SDL_RWseek(source, start, RW_SEEK_SET);
    return known;
}

// True (with a message naming the file) when a picture of w x h pixels is larger than the
// largest texture the graphics core can make: such a picture is not decoded at all, so a
// hostile or mistaken file cannot make the program allocate gigabytes for it.
bool TooLarge(char const* path, long long w, long long h)
{
    long long largest = GetMaxTextureSize();
    if (w <= largest && h <= largest) return false;
    gConsole.Out(
        "Picture \"%s\" is refused: %lld x %lld pixels is larger than the largest texture "
        "(%lld x %lld)",
        path, w, h, largest, largest);
    return true;
}

void ReportUndecodable(char const* path, char const* reason)
{
    gConsole.Out("Picture \"%s\" could not be decoded: %s", path,
                 reason && *reason ? reason : "not a picture this program reads");
}

// Decodes a file. PNG and JPEG files (recognised by their content) decode on the calling thread
// without the image-load lock: each decode has its own reader and its own libpng or libjpeg
// state, and the decoders' libraries were started once before any decode
// (StartPictureDecoders), so decodes on several threads run side by side. Every other format
// goes through SDL2_image's general loader under the image-load lock, one at a time, as some of
// those readers keep state between calls. The size in the file's header is checked before
// anything is decoded; every refusal is reported on the console with the file's name.
bool LoadFile(char const* path, unsigned char** pixels, int* w, int* h)
{
    if (!path) return false;
    StartPictureDecoders();
    // Taking the image-load lock always made sure the graphics lock exists and threads are
    // marked enabled; a decode that does not take the lock does the same.
    EnableThreadGraphics();
    String resolved = Common::FixPath(path);
    SDL_RWops* source = SDL_RWFromFile(resolved.c(), "rb");
    if (!source)
    {
        gConsole.Out("Picture \"%s\" could not be opened", resolved.c());
        return false;
    }
    long long headerWidth = 0, headerHeight = 0;
    if (HeaderSize(source, &headerWidth, &headerHeight) &&
        TooLarge(resolved.c(), headerWidth, headerHeight))
    {
        SDL_RWclose(source);
        return false;
    }
    PlatformGraphicsLink& watcher = PlatformGraphics();
    watcher.PictureDecoding(resolved.c(), true);
    char const* extension = Extension(resolved.c());
    // A ".tga" name makes SDL2_image try its reader of magic-less TGA files first: keep that.
    bool tga = extension && SDL_strcasecmp(extension, "tga") == 0;
    SDL_Surface* decoded = nullptr;
    PNGErrorText pngError;
    if (!tga && IMG_isPNG(source))
    {
        int direct = DecodeRGBA8PNG(source, pixels, w, h, &pngError);
        if (direct >= 0)
        {
            SDL_RWclose(source);
            if (direct == 0) ReportUndecodable(resolved.c(), pngError.text);
            watcher.PictureDecoding(resolved.c(), false);
            return direct == 1;
        }
        decoded = IMG_LoadPNG_RW(source);
        SDL_RWclose(source);
    }
    else if (!tga && IMG_isJPG(source))
    {
        decoded = IMG_LoadJPG_RW(source);
        SDL_RWclose(source);
    }
    else
    {
        ImageLoadThreadLock();
        decoded = IMG_LoadTyped_RW(source, 1, extension);
        ImageLoadThreadUnlock();
    }
    bool ok = false;
    if (!decoded)
        ReportUndecodable(resolved.c(), SDL_GetError());
    else if (!TooLarge(resolved.c(), decoded->w, decoded->h))
        ok = CopyOut(decoded, pixels, w, h);
    else
        SDL_FreeSurface(decoded);
    watcher.PictureDecoding(resolved.c(), false);
    return ok;
}

}  // namespace

bool LoadImage_PNG(char const* path, unsigned char** pixels, int* w, int* h)
{
    return LoadFile(path, pixels, w, h);
}

bool LoadImage_JPG(char const* path, unsigned char** pixels, int* w, int* h)
{
    return LoadFile(path, pixels, w, h);
}

bool LoadImage_GIF(char const* path, unsigned char** pixels, int* w, int* h)
{
    return LoadFile(path, pixels, w, h);
}

bool LoadImageMem_PNG(unsigned char const* data, int size, unsigned char** pixels, int* w, int* h)
{
    if (!data || size <= 0) return false;
    StartPictureDecoders();
    SDL_RWops* source = SDL_RWFromConstMem(data, size);
    if (!source) return false;
    return CopyOut(IMG_Load_RW(source, 1), pixels, w, h);
}

void SaveImage_PNG(char const* path, unsigned char const* rgba, int w, int h)
{
    if (!path || !rgba || w <= 0 || h <= 0 || w > INT_MAX / 4 / h) return;
    String resolved = Common::FixPath(path);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int y = 0; y < h; y++)
        std::memcpy(
            static_cast<unsigned char*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
            rgba + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Written beside the target and renamed into place, so a failed write leaves no file and
    // never a half-written one.
    String partial = resolved + ".part";
    bool written = IMG_SavePNG(surface, partial.c()) == 0;
    SDL_FreeSurface(surface);
    if (!written || std::rename(partial.c(), resolved.c()) != 0) std::remove(partial.c());
}

void StartPictureDecoders()
{
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

void ImageLoadThreadLock()
{
    EnableThreadGraphics();
    ImageLoadMutex().lock();
}
void ImageLoadThreadUnlock()
{
    ImageLoadMutex().unlock();
}

}  // namespace Graphics_Core
