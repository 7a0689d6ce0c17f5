// Picture file decoding and PNG writing through SDL2_image.
#include "platform/os_picture.h"

#include <SDL.h>
#include <SDL_image.h>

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

// Converts the decoded surface (freed here) to red, green, blue, alpha bytes and copies its rows
// packed into a new block.
bool CopyOut(SDL_Surface* decoded, unsigned char** pixels, int* w, int* h)
{
    if (!decoded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return false;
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

bool LoadFile(char const* path, unsigned char** pixels, int* w, int* h)
{
    if (!path) return false;
    StartPictureDecoders();
    String resolved = Common::FixPath(path);
    ImageLoadThreadLock();
    SDL_Surface* decoded = IMG_Load(resolved.c());
    ImageLoadThreadUnlock();
    return CopyOut(decoded, pixels, w, h);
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
