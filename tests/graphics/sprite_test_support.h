// Test helpers for sprites: a graphics core that records what Graphics hands it (textures with
// their sizes, releases, bindings, draws, render targets), a fixture that makes it the
// application's drawing interface, hand-built sprites and a writer of sprite records.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_math.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "graphics/zarn_sprite.h"
#include "graphics/internal/zarn_sprite_graphics.h"

namespace spritetest
{

class RecordingCore : public GraphicsCoreLink
{
public:
    struct Texture
    {
        int w = 0;
        int h = 0;
        int format = 0;
        bool renderer = false;
        bool alpha = false;
        bool readback = false;
        std::vector<unsigned char> pixels;  // RGBA8 as uploaded
    };

    int LoadTexture(int w, int h, unsigned char* rgba, int format) override
    {
        if (w < 1 || h < 1 || !rgba) return -1;
        Texture t;
        t.w = w;
        t.h = h;
        t.format = format;
        if (rgba) t.pixels.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
        textures[nextId] = t;
        return nextId++;
    }
    int CreateRenderer(int w, int h, bool alpha, bool readback) override
    {
        Texture t;
        t.w = w;
        t.h = h;
        t.renderer = true;
        t.alpha = alpha;
        t.readback = readback;
        textures[nextId] = t;
        created.push_back(nextId);
        return nextId++;
    }
    void UnloadTexture(int texture) override
    {
        unloaded.push_back(texture);
        textures.erase(texture);
    }
    void GetTextureDimensions(int texture, int* w, int* h) override
    {
        auto it = textures.find(texture);
        if (it == textures.end()) return;
        *w = it->second.w;
        *h = it->second.h;
    }
    // The graphics lock, as the platform's core has it: Graphics creates textures under it, so
    // that the pages of a sheet loading on several threads reach this core one at a time.
    void ThreadLock() override
    {
        lock.lock();
        LockDepth()++;
    }
    void ThreadUnlock() override
    {
        if (LockDepth() <= 0) return;  // only a thread that holds the lock releases it
        LockDepth()--;
        lock.unlock();
    }
    void SetTexture(int texture, char*) override { bound.push_back(texture); }
    void SetRenderTarget(int texture) override { targets.push_back(texture); }
    unsigned char* GetRenderTargetPixels() override
    {
        return readPixels.empty() ? nullptr : readPixels.data();
    }
    void Clear(float r, float g, float b, float a) override { clears++; }
    void DrawIndexedShape(void* vertices, void* indices, int vertexCount, int triangles,
                          int stride) override
    {
        drawnIndexed += triangles;
        Vertex2D* v = static_cast<Vertex2D*>(vertices);
        this->vertices.insert(this->vertices.end(), v, v + vertexCount);
    }
    void DrawShape(void* vertices, int triangles, int stride) override
    {
        drawnPlain += triangles;
        Vertex2D* v = static_cast<Vertex2D*>(vertices);
        this->vertices.insert(this->vertices.end(), v, v + triangles * 3);
    }

    // A texture of the given size, as if a page had been loaded.
    int AddTexture(int w, int h)
    {
        Texture t;
        t.w = w;
        t.h = h;
        textures[nextId] = t;
        return nextId++;
    }
    bool Alive(int id) const { return textures.count(id) != 0; }

    static int& LockDepth()
    {
        static thread_local int depth = 0;
        return depth;
    }

    std::recursive_mutex lock;
    std::map<int, Texture> textures;
    int nextId = 1;
    std::vector<int> unloaded;
    std::vector<int> created;
    std::vector<int> bound;
    std::vector<int> targets;
    std::vector<unsigned char> readPixels;
    int clears = 0;
    int drawnIndexed = 0;
    int drawnPlain = 0;
    // Every vertex handed over by the flushes, in order.
    std::vector<Vertex2D> vertices;
};

// Makes a Graphics over a recording core the application's drawing interface, with an
// application object so that sprites release their own textures.
class SpriteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gMath.Go();
        gOverrideTextureSize = IPoint(0, 0);
        app = std::make_unique<App>();
        graphics = std::make_unique<Graphics>(&core, &settings);
        previous = gGraphicsPtr;
        gGraphicsPtr = graphics.get();
    }
    void TearDown() override
    {
        gOverrideTextureSize = IPoint(0, 0);
        gGraphicsPtr = previous;
    }

    Graphics& G() { return *graphics; }
    // Every vertex drawn so far (the batch is flushed first).
    std::vector<Vertex2D>& Drawn()
    {
        graphics->FlushDrawBuffer();
        return core.vertices;
    }
    int VertexCount() { return static_cast<int>(Drawn().size()); }
    Vertex2D V(int i)
    {
        std::vector<Vertex2D>& v = Drawn();
        if (i < 0 || i >= static_cast<int>(v.size()))
        {
            ADD_FAILURE() << "no vertex " << i << " of " << v.size();
            return Vertex2D();
        }
        return v[static_cast<size_t>(i)];
    }
    int Quads() { return VertexCount() / 4; }

    RecordingCore core;
    GraphicsSettingsLink settings;
    std::unique_ptr<App> app;
    std::unique_ptr<Graphics> graphics;
    Graphics* previous = nullptr;
};

// A loaded sprite with the given logical size, its quad centred (w x h) and the texture
// rectangle (u0, v0) .. (u1, v1).
inline void MakeSprite(Sprite& s, int texture, int w, int h, float u0, float v0, float u1, float v1)
{
    s.mLoaded = true;
    s.mTexture = texture;
    s.mWidth = w;
    s.mHeight = h;
    float hw = static_cast<float>(w) / 2.0f;
    float hh = static_cast<float>(h) / 2.0f;
    s.mQuad = QuadT<ZarnPoint>(ZarnPoint(-hw, -hh), ZarnPoint(hw, -hh), ZarnPoint(-hw, hh),
                               ZarnPoint(hw, hh));
    s.mUV = QuadT<ZarnPoint>(ZarnPoint(u0, v0), ZarnPoint(u1, v0), ZarnPoint(u0, v1),
                             ZarnPoint(u1, v1));
    s.mQuadSize = ZarnPoint(static_cast<float>(w), static_cast<float>(h));
    s.mFrame = ZarnRect(-hw, -hh, static_cast<float>(w), static_cast<float>(h));
}

// The fields of one sprite record, written in the stream's byte layout.
struct Record
{
    signed char page = 0;
    float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int width = 0, height = 0;
    float drawW = 0, drawH = 0, offsetX = 0, offsetY = 0;
    unsigned char rotated = 0;
    std::vector<ZarnPoint> points;
};

inline void WriteRecord(IOBuffer& out, Record const& r, bool withPage = true)
{
    if (withPage) out.WriteChar(r.page);
    out.WriteFloat(r.srcX);
    out.WriteFloat(r.srcY);
    out.WriteFloat(r.srcW);
    out.WriteFloat(r.srcH);
    out.WriteInt(r.width);
    out.WriteInt(r.height);
    out.WriteFloat(r.drawW);
    out.WriteFloat(r.drawH);
    out.WriteFloat(r.offsetX);
    out.WriteFloat(r.offsetY);
    out.WriteUChar(r.rotated);
    out.WriteInt(static_cast<int>(r.points.size()));
    for (ZarnPoint p : r.points)
    {
        out.WriteFloat(p.x);
        out.WriteFloat(p.y);
    }
}

// A plain record: a w x h piece at (x, y) of its page, untrimmed.
inline Record Piece(signed char page, float x, float y, int w, int h)
{
    Record r;
    r.page = page;
    r.srcX = x;
    r.srcY = y;
    r.srcW = static_cast<float>(w);
    r.srcH = static_cast<float>(h);
    r.width = w;
    r.height = h;
    r.drawW = static_cast<float>(w);
    r.drawH = static_cast<float>(h);
    return r;
}

}  // namespace spritetest
