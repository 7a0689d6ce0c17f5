// Picture file decoding and PNG writing through SDL2_image.
#include "platform/os_picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/graphics_core.h"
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

std::atomic<PictureDecodeHook> gDecodeHook{nullptr};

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

// The file's extension for SDL2_image's typed load (it only matters for formats without a
// magic number); null when the path has none.
char const* Extension(char const* path)
{
    char const* dot = std::strrchr(path, '.');
    char const* slash = std::strrchr(path, '/');
    if (!dot || (slash && slash > dot)) return nullptr;
    return dot + 1;
}

// Decodes a file. PNG and JPEG files (recognised by their content) decode on the calling thread
// without the image-load lock: each decode has its own reader and its own libpng or libjpeg
// state, and the decoders' libraries were started once before any decode
// (StartPictureDecoders), so decodes on several threads run side by side. Every other format
// goes through SDL2_image's general loader under the image-load lock, one at a time, as some of
// those readers keep state between calls.
bool LoadFile(char const* path, unsigned char** pixels, int* w, int* h)
{
    if (!path) return false;
    StartPictureDecoders();
    // Taking the image-load lock always made sure the graphics lock exists and threads are
    // marked enabled; a decode that does not take the lock does the same.
    EnableThreadGraphics();
    String resolved = Common::FixPath(path);
    SDL_RWops* source = SDL_RWFromFile(resolved.c(), "rb");
    if (!source) return false;
    PictureDecodeHook hook = gDecodeHook.load();
    if (hook) hook(resolved.c(), true);
    char const* extension = Extension(resolved.c());
    // A ".tga" name makes SDL2_image try its reader of magic-less TGA files first: keep that.
    bool tga = extension && SDL_strcasecmp(extension, "tga") == 0;
    SDL_Surface* decoded = nullptr;
    if (!tga && IMG_isPNG(source))
    {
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
    bool ok = CopyOut(decoded, pixels, w, h);
    if (hook) hook(resolved.c(), false);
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

void SetPictureDecodeHook(PictureDecodeHook hook)
{
    gDecodeHook.store(hook);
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
