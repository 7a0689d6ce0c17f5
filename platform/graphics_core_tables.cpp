// Graphics_Core texture and shape tables, lazy creation of their OpenGL objects, render targets
// and the graphics lock.
#include <SDL2/SDL.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/graphics_core.h"
#include "platform/internal/graphics_core_state.h"
#include "platform/internal/render.h"
#include "platform/os_window.h"

namespace Graphics_Core
{

Array<TextureStruct> gTextureList;
Array<ShapeStruct> gShapeList;
int gCurrentTexture[2] = {-1, -1};
bool gFilter = true;
bool gRecoverGL = false;
bool gIsRenderToTexture = false;
int gRenderToTextureNumber = -1;
bool gThreadsEnabled = false;

namespace
{

// The window viewport in force when drawing was first redirected into a target.
int gSavedViewport[4] = {0, 0, 0, 0};

// OpenGL names released on threads without the context, deleted by the drawing thread.
struct QueuedNames
{
    std::mutex lock;
    std::vector<unsigned> textures;
    std::vector<unsigned> framebuffers;
    std::vector<unsigned> buffers;
};
QueuedNames& Queue()
{
    static QueuedNames* queue = new QueuedNames;  // never destroyed: used until exit
    return *queue;
}

// The graphics lock, created on first need and never destroyed.
std::recursive_mutex* gThreadLock = nullptr;
std::once_flag gThreadLockOnce;
thread_local int tThreadLockDepth = 0;

void MakeThreadLock()
{
    std::call_once(gThreadLockOnce, [] { gThreadLock = new std::recursive_mutex; });
}

// True when OpenGL may be called on this thread: the window's context exists and is current
// here, and the renderer has started.
bool CanCallGL()
{
    void* context = OS_Core::GetGLContext();
    return context && Render::gProgram && SDL_GL_GetCurrentContext() == context;
}

// Deletes names at once when this thread holds the context, else queues them.
void ReleaseTexture(int texture, int framebuffer)
{
    if (texture <= 0 && framebuffer <= 0) return;
    if (CanCallGL())
    {
        if (texture > 0) Render::DeleteTexture(static_cast<unsigned>(texture));
        if (framebuffer > 0) Render::DeleteFramebuffer(static_cast<unsigned>(framebuffer));
        return;
    }
    QueuedNames& queue = Queue();
    std::lock_guard<std::mutex> hold(queue.lock);
    if (texture > 0) queue.textures.push_back(static_cast<unsigned>(texture));
    if (framebuffer > 0) queue.framebuffers.push_back(static_cast<unsigned>(framebuffer));
}

void ReleaseBuffers(int vertexBuffer, int indexBuffer)
{
    if (CanCallGL())
    {
        Render::DeleteShape(static_cast<unsigned>(vertexBuffer > 0 ? vertexBuffer : 0),
                            static_cast<unsigned>(indexBuffer > 0 ? indexBuffer : 0));
        return;
    }
    QueuedNames& queue = Queue();
    std::lock_guard<std::mutex> hold(queue.lock);
    if (vertexBuffer > 0) queue.buffers.push_back(static_cast<unsigned>(vertexBuffer));
    if (indexBuffer > 0) queue.buffers.push_back(static_cast<unsigned>(indexBuffer));
}

template <class Slot>
int TakeSlot(Array<Slot>& table)
{
    for (int i = 0; i < table.Size(); i++)
        if (table[i].flags == 0) return i;
    int slot = table.Size();
    table[slot];  // reading past the end appends a default slot
    return slot;
}

// Bytes for w x h pixels of 2 or 4 bytes; 0 for sizes that are negative or too large.
size_t PixelBytes(int w, int h, int bytesPerPixel)
{
    if (w <= 0 || h <= 0) return 0;
    return static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bytesPerPixel);
}

int StoreTexture(int w, int h, int format, unsigned char* pixels)
{
    int slot = TakeSlot(gTextureList);
    TextureStruct& t = gTextureList[slot];
    t.texture = -1;
    t.flags |= SLOT_PENDING;
    t.width = w;
    t.height = h;
    t.format = format;
    t.pixels = pixels;
    return slot;
}

// Binds a slot on unit 0 or 1 (the shared steps of SetTexture and SetMultiTexture).
void Bind(int unit, int handle)
{
    if (handle < -1) return;  // not a texture handle
    gCurrentTexture[unit] = handle;
    if (!CanCallGL()) return;
    DeleteQueuedObjects();
    if (handle == -1)
    {
        Render::BindTexture(unit, 0, gFilter);
        return;
    }
    TextureStruct& t = gTextureList[handle];
    if (!t.MakeLive()) return;
    Render::BindTexture(unit, static_cast<unsigned>(t.texture > 0 ? t.texture : 0), gFilter);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------

int CreateTexture(int w, int h, int format)
{
    size_t bytes = PixelBytes(w, h, Render::BytesPerPixel(format));
    unsigned char* pixels = new unsigned char[bytes ? bytes : 1];
    std::memset(pixels, 0, bytes ? bytes : 1);
    return StoreTexture(w, h, format, pixels);
}

int LoadTexture(int w, int h, unsigned char* rgba, int format)
{
    size_t count = PixelBytes(w, h, 1);
    int bytesPerPixel = Render::BytesPerPixel(format);
    unsigned char* pixels = new unsigned char[count ? count * bytesPerPixel : 1];
    if (rgba)
    {
        switch (format)
        {
        case 0:
        case 8888: std::memcpy(pixels, rgba, count * 4); break;
        case 1:
        case 565:
            for (size_t i = 0; i < count; i++)
            {
                // Red in the top five bits, as OpenGL reads a 5-6-5 word: the source
                // pixels are red, green, blue, alpha.
                unsigned char const* p = rgba + i * 4;
                unsigned word = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
                pixels[i * 2] = static_cast<unsigned char>(word & 0xFF);
                pixels[i * 2 + 1] = static_cast<unsigned char>(word >> 8);
            }
            break;
        case 2:
        case 4444:
            for (size_t i = 0; i < count; i++)
            {
                // Little-endian word: red in bits 12-15, green 8-11, blue 4-7, alpha 0-3.
                unsigned char const* p = rgba + i * 4;
                pixels[i * 2] = static_cast<unsigned char>((p[2] & 0xF0) | (p[3] >> 4));
                pixels[i * 2 + 1] = static_cast<unsigned char>((p[0] & 0xF0) | (p[1] >> 4));
            }
            break;
        default: break;  // a format outside the table: the buffer stays unfilled
        }
    }
    return StoreTexture(w, h, format, pixels);
}

int AdoptTexture(int w, int h, unsigned char* rgba)
{
    // No block to take: the same slot LoadTexture makes without pixels.
    if (!rgba) return LoadTexture(w, h, nullptr, 0);
    // The slot frees its pixels with delete[], which is how the block was allocated.
    return StoreTexture(w, h, 0, rgba);
}

int CreateRenderer(int w, int h, bool alpha, bool readback)
{
    int handle = CreateTexture(w, h, alpha ? 0 : 1);
    TextureStruct& t = gTextureList[handle];
    t.flags |= SLOT_RENDER_TARGET;
    if (readback)
    {
        size_t bytes = PixelBytes(w, h, alpha ? 4 : 2);
        t.readback = new unsigned char[bytes ? bytes : 1];
        std::memset(t.readback, 0, bytes ? bytes : 1);
    }
    return handle;
}

bool TextureStruct::MakeLive()
{
    if (flags & SLOT_LIVE) return true;
    if (!pixels) return false;
    // No OpenGL call without the context: the slot stays pending for the drawing thread.
    if (!CanCallGL()) return false;
    if (gRecoverGL)
    {
        if (texture > 0) Render::DeleteTexture(static_cast<unsigned>(texture));
        if (framebuffer > 0) Render::DeleteFramebuffer(static_cast<unsigned>(framebuffer));
        texture = -1;
        framebuffer = -1;
    }
    texture = static_cast<int>(Render::CreateTexture(width, height, format, pixels));
    Render::Flush();
    if (flags & SLOT_RENDER_TARGET)
        framebuffer = static_cast<int>(Render::CreateFramebuffer(static_cast<unsigned>(texture)));
    flags &= static_cast<unsigned char>(~(SLOT_PENDING | SLOT_LIVE));
    flags |= SLOT_LIVE;
    if (!gRecoverGL)
    {
        delete[] pixels;
        pixels = nullptr;
    }
    return true;
}

void UnloadTexture(int handle)
{
    if (handle < 0) return;
    TextureStruct& t = gTextureList[handle];
    ReleaseTexture(t.texture, t.framebuffer);
    t.texture = 0;
    t.framebuffer = 0;
    delete[] t.pixels;
    t.pixels = nullptr;
    delete[] t.readback;
    t.readback = nullptr;
    t.flags = 0;
    bool canCall = CanCallGL();
    if (handle == gCurrentTexture[0])
    {
        gCurrentTexture[0] = -1;
        if (canCall) Render::BindTexture(0, 0, gFilter);
    }
    if (handle == gCurrentTexture[1])
    {
        gCurrentTexture[1] = -1;
        if (canCall) Render::BindTexture(1, 0, gFilter);
    }
}

bool UpdateTexture(int handle, int x, int y, int w, int h, unsigned char const* rgba, int rowBytes)
{
    if (handle < 0 || handle >= gTextureList.Size() || !rgba || w <= 0 || h <= 0) return false;
    TextureStruct& t = gTextureList[handle];
    if (t.flags == 0 || (t.format != 0 && t.format != 8888)) return false;
    if (x < 0 || y < 0 || x > t.width - w || y > t.height - h) return false;
    if (rowBytes < w * 4 || rowBytes % 4 != 0) return false;
    bool live = (t.flags & SLOT_LIVE) != 0 && t.texture > 0;
    if (live && !CanCallGL()) return false;
    // The waiting pixels (a slot not uploaded yet, or the copy kept for a context loss).
    if (t.pixels)
        for (int row = 0; row < h; row++)
            std::memcpy(t.pixels + (static_cast<size_t>(y + row) * t.width + x) * 4,
                        rgba + static_cast<size_t>(row) * rowBytes, static_cast<size_t>(w) * 4);
    if (live)
        Render::UpdateTexture(static_cast<unsigned>(t.texture), x, y, w, h, rgba, rowBytes / 4);
    return live || t.pixels;
}

void GetTextureDimensions(int handle, int* w, int* h)
{
    if (handle < 0) return;
    TextureStruct& t = gTextureList[handle];
    if (w) *w = t.width;
    if (h) *h = t.height;
}

void SetTexture(int handle, char const*)
{
    Bind(0, handle);
}

void SetMultiTexture(int, int handle, char const*)
{
    Bind(1, handle);
}

void Filter(bool linear)
{
    gFilter = linear;
    if (gCurrentTexture[0] >= 0) SetTexture(gCurrentTexture[0], nullptr);
    if (gCurrentTexture[1] >= 0) SetMultiTexture(1, gCurrentTexture[1], nullptr);
}

void Clamp()
{
    if (CanCallGL()) Render::WrapTexture(false);
}

void Wrap()
{
    if (CanCallGL()) Render::WrapTexture(true);
}

void SetRenderTarget(int handle)
{
    if (handle < -1) return;
    if (!CanCallGL()) return;
    if (handle == -1)
    {
        Render::BindFramebuffer(0);
        if (gIsRenderToTexture)
            Render::SetViewport(gSavedViewport[0], gSavedViewport[1], gSavedViewport[2],
                                gSavedViewport[3]);
        gIsRenderToTexture = false;
        Render::SetBlend(Render::BLEND_NORMAL);
        return;
    }
    TextureStruct& t = gTextureList[handle];
    // A target that is not live (or a plain texture) has no framebuffer: nothing changes, so
    // drawing never lands in the window with a target's viewport and blend.
    if (!(t.flags & SLOT_LIVE) || t.framebuffer <= 0) return;
    if (!gIsRenderToTexture) Render::GetViewport(gSavedViewport, nullptr);
    Render::BindFramebuffer(static_cast<unsigned>(t.framebuffer));
    Render::SetViewport(0, 0, t.width, t.height);
    gIsRenderToTexture = true;
    gRenderToTextureNumber = handle;
    Render::SetBlend(Render::BLEND_NORMAL_TARGET);
}

unsigned char* GetRenderTargetPixels()
{
    if (!gIsRenderToTexture || gRenderToTextureNumber < 0) return nullptr;
    TextureStruct& t = gTextureList[gRenderToTextureNumber];
    if (!t.readback) return nullptr;
    if (CanCallGL()) Render::ReadPixels(t.width, t.height, t.format, t.readback);
    return t.readback;
}

void Multitasking(bool)
{
    ReloadEverything();
}

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

int CreateShape(void* vertices, int vertexCount, short* indices, int indexCount, int stride)
{
    if (gPaused) return -1;
    int slot = TakeSlot(gShapeList);
    ShapeStruct& s = gShapeList[slot];
    size_t vertexBytes = (vertices && vertexCount > 0 && stride > 0)
                             ? static_cast<size_t>(vertexCount) * static_cast<size_t>(stride)
                             : 0;
    size_t indexCountKept = (indices && indexCount > 0) ? static_cast<size_t>(indexCount) : 0;
    s.vertexCopy = new unsigned char[vertexBytes ? vertexBytes : 1];
    if (vertexBytes) std::memcpy(s.vertexCopy, vertices, vertexBytes);
    s.indexCopy = new short[indexCountKept ? indexCountKept : 1];
    if (indexCountKept) std::memcpy(s.indexCopy, indices, indexCountKept * sizeof(short));
    s.vertexCount = vertexBytes ? vertexCount : 0;
    s.indexCount = static_cast<int>(indexCountKept);
    s.stride = stride;
    s.flags = SLOT_PENDING;
    return slot;
}

bool ShapeStruct::MakeLive()
{
    if (flags & SLOT_LIVE) return true;
    if (!vertexCopy) return false;
    if (!CanCallGL()) return false;
    unsigned vertexName = 0, indexName = 0;
    Render::CreateShape(vertexCopy, vertexCount * stride, indexCopy, indexCount * 2, &vertexName,
                        &indexName);
    vertexBuffer = static_cast<int>(vertexName);
    indexBuffer = static_cast<int>(indexName);
    flags &= static_cast<unsigned char>(~(SLOT_PENDING | SLOT_LIVE));
    flags |= SLOT_LIVE;
    if (!gRecoverGL)
    {
        delete[] vertexCopy;
        vertexCopy = nullptr;
        delete[] indexCopy;
        indexCopy = nullptr;
    }
    return true;
}

void DrawShape(int handle)
{
    if (handle < 0 || handle >= gShapeList.Size()) return;
    ShapeStruct& s = gShapeList[handle];
    if (!(s.flags & SLOT_LIVE) && !s.MakeLive()) return;
    Render::DrawShape(static_cast<unsigned>(s.vertexBuffer), static_cast<unsigned>(s.indexBuffer),
                      s.stride, s.indexCount);
}

void UnloadShape(int handle)
{
    if (handle < 0 || handle >= gShapeList.Size()) return;
    ShapeStruct& s = gShapeList[handle];
    if (s.flags & SLOT_LIVE) ReleaseBuffers(s.vertexBuffer, s.indexBuffer);
    s.vertexBuffer = 0;
    s.indexBuffer = 0;
    delete[] s.vertexCopy;
    s.vertexCopy = nullptr;
    delete[] s.indexCopy;
    s.indexCopy = nullptr;
    s.flags = 0;
}

// ---------------------------------------------------------------------------------------------
// The graphics lock and the deletion queue
// ---------------------------------------------------------------------------------------------

void EnableThreadGraphics()
{
    MakeThreadLock();
    gThreadsEnabled = true;
}

void ThreadLock()
{
    MakeThreadLock();
    gThreadLock->lock();
    ++tThreadLockDepth;
}

void ThreadUnlock()
{
    // Only a thread that holds the lock releases it, so lock and unlock always pair up.
    if (tThreadLockDepth <= 0) return;
    --tThreadLockDepth;
    gThreadLock->unlock();
}

void DeleteQueuedObjects()
{
    if (!CanCallGL()) return;
    QueuedNames& queue = Queue();
    std::vector<unsigned> textures, framebuffers, buffers;
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        textures.swap(queue.textures);
        framebuffers.swap(queue.framebuffers);
        buffers.swap(queue.buffers);
    }
    for (unsigned name : framebuffers) Render::DeleteFramebuffer(name);
    for (unsigned name : textures)
    {
        // A texture still bound on a unit is unbound first, so that unit's has-texture flag
        // drops with it.
        for (int unit = 0; unit < 2; unit++)
            if (Render::gBoundTexture[unit] == name) Render::BindTexture(unit, 0, gFilter);
        Render::DeleteTexture(name);
    }
    for (size_t i = 0; i < buffers.size(); i++) Render::DeleteShape(buffers[i], 0);
}

}  // namespace Graphics_Core

void ReloadEverything()
{
    using namespace Graphics_Core;
    if (!gRecoverGL) return;
    if (CanCallGL()) Render::Flush();
    for (int i = 0; i < gTextureList.Size(); i++)
    {
        TextureStruct& t = gTextureList[i];
        if (t.flags & SLOT_LIVE)
        {
            t.flags &= static_cast<unsigned char>(~SLOT_LIVE);
            t.flags |= SLOT_PENDING;
        }
    }
    for (int i = 0; i < gShapeList.Size(); i++)
    {
        ShapeStruct& s = gShapeList[i];
        if (s.flags & SLOT_LIVE)
        {
            s.flags &= static_cast<unsigned char>(~SLOT_LIVE);
            s.flags |= SLOT_PENDING;
        }
    }
}
