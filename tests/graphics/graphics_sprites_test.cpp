// What the drawing interface does with sprites: fill-rectangle sprites that keep untextured
// fills inside a textured batch, and drawing into a render-target sprite.
#include <gtest/gtest.h>

#include "graphics/zarn_rendertosprite.h"
#include "graphics/zarn_sprite.h"
#include "graphics_recorder.h"

namespace
{

// A solid-white patch registered on texture 3, its texture coordinates centred on (0.5, 0.25).
void MakeFill(Sprite& fill, int texture)
{
    fill.mTexture = texture;
    fill.mLoaded = true;
    fill.mUV = QuadT<ZarnPoint>(ZarnPoint(0.45f, 0.2f), ZarnPoint(0.55f, 0.2f),
                                ZarnPoint(0.45f, 0.3f), ZarnPoint(0.55f, 0.3f));
}

QuadT<ZarnPoint> Unit()
{
    return QuadT<ZarnPoint>(ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(0, 1), ZarnPoint(1, 1));
}

TEST(GraphicsFillSprites, FillsStayInTheTexturedBatch)
{
    RecordedGraphics rg;
    Sprite fill;
    MakeFill(fill, 3);
    rg.g.RegisterFillrect(&fill);
    rg.g.SetTexture(3);
    QuadT<ZarnPoint> q = Unit();
    rg.g.DrawTexturedQuad(q, q);
    rg.g.FillRect(10, 10, 5, 5);
    EXPECT_EQ(rg.core.Log(), "SetTexture(3)");  // no flush, no unbind
    EXPECT_EQ(rg.g.mVertexCount, 8);
    for (int i = 4; i < 8; i++)
    {
        EXPECT_FLOAT_EQ(rg.g.mVertices[i].u, 0.5f);
        EXPECT_FLOAT_EQ(rg.g.mVertices[i].v, 0.25f);
    }
    EXPECT_EQ(rg.g.GetTexture(), 3);
    // A textured quad drawn while the fill flag is set takes the fill UV at every corner.
    rg.g.DrawTexturedQuad(q, q);
    EXPECT_FLOAT_EQ(rg.g.mVertices[11].u, 0.5f);
    // Selecting the page again clears the flag without a flush; quads keep their own UV.
    rg.g.SetTexture(3);
    rg.g.DrawTexturedQuad(q, q);
    EXPECT_EQ(rg.g.mVertices[15].u, 1.0f);
    EXPECT_EQ(rg.core.Log(), "SetTexture(3)");
    rg.g.EndRender();
    ASSERT_EQ(rg.core.draws.size(), 1u);
    EXPECT_EQ(rg.core.draws[0].vertices.size(), 16u);
}

TEST(GraphicsFillSprites, ForcedUnbindAndUnloadLeaveTheBatch)
{
    RecordedGraphics rg;
    Sprite fill;
    MakeFill(fill, 3);
    rg.g.RegisterFillrect(&fill);
    rg.g.SetTexture(3);
    rg.g.SetTexture(-1, true);  // forced: really unbinds
    EXPECT_EQ(rg.core.Log(), "SetTexture(3); SetTexture(-1)");
    rg.g.UnloadTexture(3);
    EXPECT_EQ(rg.g.mFillSprites[3], nullptr);
    rg.core.Clear();
    rg.g.SetTexture(3);
    rg.g.FillRect(0, 0, 1, 1);  // the fill sprite is gone: the page is unbound
    EXPECT_EQ(rg.core.Log(), "SetTexture(3); SetTexture(-1)");
    // A sprite without a texture is not registered.
    Sprite none;
    rg.g.RegisterFillrect(&none);
    rg.g.RegisterFillrect(nullptr);
    EXPECT_EQ(rg.g.mFillSprites.Size(), 4);
}

TEST(GraphicsRenderTo, TargetDrawsWithoutMarginsAndRestoresThem)
{
    RecordedGraphics rg;
    rg.g.SetReservedMargins(60, 0);
    rg.g.BeginRender();
    RenderToSprite target;
    target.mTexture = rg.g.CreateRenderer(64, 32, true, true);
    target.mLoaded = true;
    rg.core.Clear();
    rg.g.FillRect(0, 0, 1, 1);
    rg.g.RenderTo(target);
    EXPECT_TRUE(rg.g.IsRenderingToTexture());
    EXPECT_EQ(rg.g.GetTranslate().x, 0.0f);
    EXPECT_EQ(rg.g.GetReservedMargins().x, 0.0f);
    EXPECT_EQ(rg.g.GetRenderTargetSize().x, 64);
    EXPECT_EQ(rg.core.Log(),
              "DrawIndexedShape(4,2); SetTexture(-1); SetShader(-1); EndRender; "
              "SetRenderTarget(0); Set2DRenderToCamera(64,32,64,32); BeginRender; "
              "SetTexture(-1)");
    rg.g.FillRect(0, 0, 4, 4);
    rg.core.Clear();
    EXPECT_EQ(rg.g.GetRenderToPixels(), rg.core.readPixels.data());
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2); GetRenderTargetPixels");
    rg.core.Clear();
    rg.g.RenderTo();
    EXPECT_FALSE(rg.g.IsRenderingToTexture());
    EXPECT_EQ(rg.g.GetTranslate().x, 30.0f);
    EXPECT_EQ(rg.g.GetReservedMargins().x, 60.0f);
    EXPECT_EQ(rg.core.Log(),
              "SetTexture(-1); SetShader(-1); EndRender; SetRenderTarget(-1); "
              "Set2DCamera(800,600); BeginRender");
    target.mLoaded = false;  // the recorder's target: nothing to release
}

}  // namespace
