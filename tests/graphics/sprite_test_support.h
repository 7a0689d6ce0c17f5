// Test helpers for sprites: a fixture that makes a Graphics over the recording core
// (graphics_recorder.h) the application's drawing interface, hand-built sprites and a writer of
// sprite records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_math.h"
#include "graphics/zarn_graphics.h"
#include "graphics/graphics_recorder.h"
#include "graphics/zarn_sprite.h"
#include "graphics/internal/zarn_sprite_graphics.h"

namespace spritetest
{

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
    std::vector<Vertex2D> Drawn()
    {
        graphics->FlushDrawBuffer();
        return core.Vertices();
    }
    int VertexCount() { return static_cast<int>(Drawn().size()); }
    Vertex2D V(int i)
    {
        std::vector<Vertex2D> v = Drawn();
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
