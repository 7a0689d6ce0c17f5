// The batch, its flush rules, colour packing, render-state requests, the stacks, clipping and
// the frame bracket, against a recording graphics core.
#include <gtest/gtest.h>

#include "engine/zarn_console.h"
#include "graphics_recorder.h"

namespace
{

// Checks what reaches the graphics core, and in what order, when primitives are batched and state
// changes in between. Primitives collect in the vertex and index arrays, and a flush turns them
// into one recorded draw, so most tests compare the core's call log or the batch counters. The
// recurring rule is that a change which would affect pending primitives must flush them first. The
// colour tests add how colours are packed into vertices, using the table of this struct, and the
// later ones cover stacks, clipping and the frame bracket.
struct PackCase
{
    float r, g, b, a;
    uint32_t packed;
};

TEST(GraphicsColor, PackingTruncatesAndKeepsTheLowByte)
{
    // Red sits in the lowest byte, then green, blue and alpha. Channels are multiplied by 255 and
    // cut: 0.5 gives 127.5, so 0x7F, and 0.1, 0.2, 0.3, 0.4 give 25, 51, 76, 102, which is 0x19,
    // 0x33, 0x4C, 0x66.
    const PackCase cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
        {1.0f, 0.0f, 0.0f, 1.0f, 0xFF0000FFu},
        {0.0f, 1.0f, 0.0f, 1.0f, 0xFF00FF00u},
        {0.0f, 0.0f, 1.0f, 0.0f, 0x00FF0000u},
        {0.5f, 0.5f, 0.5f, 1.0f, 0xFF7F7F7Fu},
        {2.0f, 0.0f, 0.0f, 1.0f, 0xFF0000FEu},  // 510 keeps its low byte
        {0.999f, 0.0f, 0.0f, 1.0f, 0xFF0000FEu},
        {0.1f, 0.2f, 0.3f, 0.4f, 0x664C3319u},
    };
    for (const PackCase& c : cases)
        EXPECT_EQ(PackColor(c.r, c.g, c.b, c.a), c.packed) << c.r << "," << c.g << "," << c.b;
}

TEST(GraphicsColor, SetColorClampsAlphaOnly)
{
    RecordedGraphics rg;
    rg.g.SetColor(1.0f, 1.0f, 1.0f, 1.5f);
    EXPECT_EQ(rg.g.GetColor().a, 1.0f);
    EXPECT_EQ(rg.g.GetPackedColor(), 0xFFFFFFFFu);
    rg.g.SetColor(2.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(rg.g.GetColor().r, 2.0f);
    // The red of 2.0 is kept as given and wraps when packed: 510 is 0x1FE, whose low byte is 254,
    // slightly darker than full red.
    EXPECT_EQ(rg.g.GetPackedColor() & 0xFFu, 254u);
    rg.g.SetColor(1.0f, 1.0f, 1.0f, -3.0f);
    EXPECT_EQ(rg.g.GetColor().a, 0.0f);
}

TEST(GraphicsColor, ClipColourMultipliesAndPopReappliesTheCurrentOne)
{
    RecordedGraphics rg;
    rg.g.SetClipColor(0.5f, 0.5f, 0.5f, 1.0f);
    rg.g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(rg.g.GetPackedColor(), 0xFF7F7F7Fu);

    rg.g.PushColor();
    rg.g.SetColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The colour stack does not cover the clip colour, so the pop has to pack the restored colour
    // again with the one set here.
    rg.g.SetClipColor(1.0f, 0.0f, 1.0f, 1.0f);
    rg.g.PopColor();
    // The pushed colour (white) under the clip colour current at the pop.
    EXPECT_EQ(rg.g.GetPackedColor(), 0xFFFF00FFu);
}

TEST(GraphicsColor, WhiteModeSendsTheEffectiveColourOnEverySetColor)
{
    RecordedGraphics rg;
    rg.g.RenderWhite(true);
    EXPECT_EQ(rg.core.Log(), "SetRenderWhiteColor(1,1,1,1); RenderWhite(1)");
    rg.core.Clear();
    rg.g.FillRect(0, 0, 1, 1);
    rg.g.SetColor(0.5f, 0.25f, 1.0f, 1.0f);
    // The colour in white mode is core state and not part of the vertices, so the pending
    // rectangle has to be drawn before the new colour is sent.
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2); SetRenderWhiteColor(0.5,0.25,1,1)");
}

TEST(GraphicsBatch, FillRectAppendsTranslatedCornersAndQuadIndices)
{
    RecordedGraphics rg;
    rg.g.Translate(5.0f, 5.0f);
    // Gives the second rectangle a non-zero base, so an index that was not shifted would be
    // noticed.
    rg.g.FillRect(1, 1, 1, 1);  // shape base 0
    rg.g.FillRect(10, 20, 30, 40);
    ASSERT_EQ(rg.g.mVertexCount, 8);
    ASSERT_EQ(rg.g.mIndexCount, 12);
    // Corners run top left, top right, bottom left, bottom right. Origin plus translation gives 15
    // and 25; adding the size 30 x 40 gives 45 and 65.
    const float expected[4][2] = {{15, 25}, {45, 25}, {15, 65}, {45, 65}};
    for (int i = 0; i < 4; i++)
    {
        const Vertex2D& v = rg.g.mVertices[4 + i];
        EXPECT_EQ(v.x, expected[i][0]);
        EXPECT_EQ(v.y, expected[i][1]);
        EXPECT_EQ(v.z, 1.0f);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
    }
    // The quad pattern 0, 1, 2, 2, 1, 3 shifted by the four vertices already in the batch.
    const short indices[6] = {4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 6; i++) EXPECT_EQ(rg.g.mIndices[6 + i], indices[i]);
    EXPECT_EQ(rg.core.draws.size(), 0u);  // nothing flushed yet
}

TEST(GraphicsBatch, TwoThousandFiveHundredQuadsMakeTwoDraws)
{
    RecordedGraphics rg;
    // 2499 * 4 = 9996. The last of these quads starts at 9992, and 9992 + 6 is still below 10000.
    for (int i = 0; i < 2499; i++) rg.g.FillRect(static_cast<float>(i), 0, 1, 1);
    EXPECT_EQ(rg.g.mVertexCount, 9996);
    EXPECT_TRUE(rg.core.draws.empty());
    rg.g.FillRect(0, 0, 1, 1);  // 9996 + 6 >= 10000: flush first
    ASSERT_EQ(rg.core.draws.size(), 1u);
    EXPECT_EQ(rg.core.draws[0].vertices.size(), 9996u);
    EXPECT_EQ(rg.core.draws[0].triangles, 4998);
    EXPECT_EQ(rg.core.draws[0].stride, 24);
    // The quad that caused the flush is the first one in the new batch.
    EXPECT_EQ(rg.g.mVertexCount, 4);
    rg.g.EndRender();
    ASSERT_EQ(rg.core.draws.size(), 2u);
    EXPECT_EQ(rg.core.draws[1].vertices.size(), 4u);
    // The indices of the first draw stay relative to its own vertices.
    EXPECT_EQ(rg.core.draws[0].indices.back(), 9995);
}

TEST(GraphicsBatch, FlushOfAnEmptyBatchDrawsNothingAndResetsTheCursor)
{
    RecordedGraphics rg;
    rg.g.FlushDrawBuffer();
    EXPECT_TRUE(rg.core.draws.empty());
    rg.g.FillRect(0, 0, 1, 1);
    rg.g.FlushDrawBuffer();
    EXPECT_EQ(rg.core.draws.size(), 1u);
    EXPECT_EQ(rg.g.mCursor, &rg.g.mVertices[0]);
    EXPECT_EQ(rg.g.mIndexCount, 0);
}

TEST(GraphicsBatch, PlainTriangleModeFlushesAsTrianglesAndIndexedPrimitivesLeaveIt)
{
    RecordedGraphics rg;
    rg.g.mBatchMode = Graphics::kBatchTriangles;
    for (int i = 0; i < 6; i++)
    {
        // Code that writes vertices directly must advance the cursor and the count together.
        rg.g.mCursor->x = static_cast<float>(i);
        rg.g.mCursor++;
        rg.g.mVertexCount++;
    }
    // The six plain vertices have no indices, so they go out as 6 / 3 = 2 triangles before the
    // rectangle switches the batch back to indexed mode.
    rg.g.FillRect(0, 0, 1, 1);
    ASSERT_EQ(rg.core.draws.size(), 1u);
    EXPECT_EQ(rg.core.draws[0].kind, "triangles");
    EXPECT_EQ(rg.core.draws[0].triangles, 2);
    EXPECT_EQ(rg.g.mBatchMode, Graphics::kBatchIndexed);
}

TEST(GraphicsBatch, DirectDrawModeMakesTheNextPrimitiveFlush)
{
    RecordedGraphics rg;
    Vertex2D v[3];
    short i[3] = {0, 1, 2};
    rg.g.FillRect(0, 0, 1, 1);
    // This call draws at once instead of batching. The waiting rectangle goes first to keep the
    // drawing order, and two such calls give two separate draws.
    rg.g.DrawIndexedShapeTranslated(1, 3, 3, v, i);
    rg.g.DrawIndexedShapeTranslated(1, 3, 3, v, i);
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2); DrawIndexedShape(3,1); DrawIndexedShape(3,1)");
    rg.g.FillRect(0, 0, 1, 1);
    EXPECT_EQ(rg.g.mBatchMode, Graphics::kBatchIndexed);
    // Vertices from the direct draws are not left in the count.
    EXPECT_EQ(rg.g.mVertexCount, 4);
}

TEST(GraphicsBatch, IndexedMeshWithMoreVerticesThanItsTrianglesReserveStaysInside)
{
    RecordedGraphics rg;
    rg.g.mVertexCount = 0;
    for (int i = 0; i < 2400; i++) rg.g.FillRect(0, 0, 1, 1);  // 9600 vertices
    std::vector<Vertex2D> mesh(900);
    short idx[3] = {0, 1, 899};
    // One triangle alone would suggest room for 3 vertices, which fits, but the mesh copies all
    // 900 and 9600 + 900 exceeds 10000. The space check must use the larger need.
    rg.g.DrawIndexedShape(1, 900, 3, mesh.data(), idx);
    // The mesh did not fit behind the 9600 vertices: the batch was flushed first.
    ASSERT_EQ(rg.core.draws.size(), 1u);
    EXPECT_EQ(rg.g.mVertexCount, 900);
    EXPECT_EQ(rg.g.mIndices[2], 899);
}

TEST(GraphicsRenderState, AppliedLazilyInOrderWithAFlushBeforeEachChange)
{
    RecordedGraphics rg;
    rg.g.FillRect(0, 0, 1, 1);
    rg.g.RenderNormal();  // already applied: nothing
    EXPECT_EQ(rg.core.Log(), "");
    rg.g.ClampTextures();
    rg.g.SetSaturation(0.5f);
    rg.g.SetBlur(2.0f);
    rg.g.RenderAdditive();
    // RenderAdditive was called last but arrives before saturation and blur, so the core does not
    // see the call order. One flush is enough, as the batch is empty after it.
    EXPECT_EQ(rg.core.Log(),
              "DrawIndexedShape(4,2); Clamp; RenderAdditive; RenderSaturation(0.5); "
              "RenderBlurred(2)");
    rg.core.Clear();
    rg.g.RenderMultiply();
    rg.g.RenderMultiply();
    // The second request equals the applied state and sends nothing.
    EXPECT_EQ(rg.core.Log(), "RenderMultiply");
}

TEST(GraphicsRenderState, BeginRenderRequestsWrappingNormalBlendAndFullColour)
{
    RecordingCore core;
    MemorySettings settings;
    // Built by hand so that the log can be cleared just before BeginRender.
    Graphics g(&core, &settings);
    g.SetPageSize(640, 480);
    core.Clear();
    g.BeginRender();
    // Only the first frame of the process calls Initialize.
    std::string log = core.Log();
    // The prefix is 12 characters long. Cutting it off makes the result independent of which tests
    // ran earlier in the process.
    if (log.rfind("Initialize; ", 0) == 0) log = log.substr(12);
    EXPECT_EQ(log,
              "DisableZBuffer; Set2DCamera(640,480); BeginRender; SetTexture(-1); "
              "SetMultiTexture(1,-1); SetMultiTexture(2,-1); SetMultiTexture(3,-1); "
              "SetMultiTexture(4,-1); Filter(1); SetMatrix(1); SetMatrix(0); "
              "SetMatrix(3,null); SetMatrix(4,null); Clip(); Wrap; RenderNormal; CullNone");
}

TEST(GraphicsTexture, SwitchingTexturesFlushesAndSameTextureDoesNot)
{
    RecordedGraphics rg;
    QuadT<ZarnPoint> q(ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(0, 1), ZarnPoint(1, 1));
    QuadT<ZarnPoint> uv(ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(0, 1), ZarnPoint(1, 1));
    rg.g.SetTexture(3);
    rg.g.DrawTexturedQuad(q, uv);
    rg.g.SetTexture(3);
    rg.g.DrawTexturedQuad(q, uv);
    EXPECT_EQ(rg.core.Log(), "SetTexture(3)");
    // The second argument forces a bind even of the current texture, so the two waiting quads, 8
    // vertices and 4 triangles, are drawn first.
    rg.g.SetTexture(3, true);
    EXPECT_EQ(rg.core.Log(), "SetTexture(3); DrawIndexedShape(8,4); SetTexture(3)");
    rg.core.Clear();
    // A fill on a page without a registered fill sprite unbinds the page.
    rg.g.DrawTexturedQuad(q, uv);
    // The textured quad must be drawn while its page is still bound. The fill itself stays in the
    // batch, so the log shows no second draw.
    rg.g.FillRect(0, 0, 1, 1);
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2); SetTexture(-1)");
    EXPECT_EQ(rg.g.GetTexture(), -1);
}

TEST(GraphicsTexture, UnloadingTheBoundTextureForcesTheNextBind)
{
    RecordedGraphics rg;
    rg.g.SetTexture(5);
    rg.g.UnloadTexture(7);  // not bound: the binding stays
    EXPECT_EQ(rg.g.GetTexture(), 5);
    rg.g.UnloadTexture(5);
    // -2 equals neither a real texture nor the -1 for none. With -1 here, the SetTexture(-1,
    // false) below would look like no change and would never reach the core.
    EXPECT_EQ(rg.g.GetTexture(), -2);
    rg.core.Clear();
    rg.g.SetTexture(-1, false);
    EXPECT_EQ(rg.core.Log(), "SetTexture(-1)");
    rg.core.Clear();
    rg.g.UnloadTexture(-1);
    EXPECT_EQ(rg.core.Log(), "");
}

TEST(GraphicsStacks, PopOfAnEmptyStackRestoresDepthZero)
{
    RecordedGraphics rg;
    rg.g.PushTranslate();
    rg.g.Translate(10, 10);
    rg.g.PopTranslate();
    // Depth stays at 0 and the first pushed translation, (0, 0), is read once more.
    rg.g.PopTranslate();  // empty: element 0 again
    EXPECT_EQ(rg.g.GetTranslate().x, 0.0f);
    RecordingCore core;
    Graphics fresh(&core, nullptr);
    fresh.Translate(3, 4);
    fresh.PopTranslate();  // never pushed: a default element
    EXPECT_EQ(fresh.GetTranslate().x, 0.0f);
    EXPECT_EQ(fresh.GetTranslate().y, 0.0f);
}

TEST(GraphicsStacks, NestedPushesRestoreInReverseOrder)
{
    RecordedGraphics rg;
    rg.g.SetColor(1, 0, 0, 1);
    rg.g.PushColor();
    rg.g.PushTranslate();
    rg.g.Translate(5, 6);
    rg.g.SetColor(0, 1, 0, 1);
    rg.g.PushColor();
    rg.g.PushTranslate();
    rg.g.Translate(1, 1);
    rg.g.SetColor(0, 0, 1, 1);
    // Colours and translations live on separate stacks. This pop brings back green and the next
    // one takes x from 6 to 5; the second pair restores red and x = 0.
    rg.g.PopColor();
    rg.g.PopTranslate();
    EXPECT_EQ(rg.g.GetPackedColor(), 0xFF00FF00u);
    EXPECT_EQ(rg.g.GetTranslate().x, 5.0f);
    rg.g.PopColor();
    rg.g.PopTranslate();
    EXPECT_EQ(rg.g.GetPackedColor(), 0xFF0000FFu);
    EXPECT_EQ(rg.g.GetTranslate().x, 0.0f);
}

TEST(GraphicsClip, NegativeSizeTurnsTheScissorOffAndZeroClipsEverything)
{
    RecordedGraphics rg;
    rg.g.FillRect(0, 0, 1, 1);
    // One negative dimension is enough to mean no clip, reported as a width of -1.
    rg.g.Clip(10, 10, -1, 5);
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2); Clip()");
    EXPECT_EQ(rg.g.GetClipRect().w, -1.0f);
    rg.core.Clear();
    rg.g.Clip(10, 10, 0, 5);
    // The core receives corners, not a size: left and right are both 10, so nothing passes.
    EXPECT_EQ(rg.core.Log(), "Clip(10,10,10,15)");
    EXPECT_EQ(rg.g.GetClipRect().w, 0.0f);
}

TEST(GraphicsClip, PushClipPopClipRestoresUnderTheSameTranslation)
{
    RecordedGraphics rg;
    rg.g.Translate(100, 50);
    rg.g.Clip(-10, -10, 500, 300);
    ZarnRect before = rg.g.GetClipRect();
    rg.g.PushClip();
    rg.g.Clip(0, 0, 20, 20);
    ZarnRect r = rg.g.GetClipRect();
    // GetClipRect includes the translation of (100, 50).
    EXPECT_EQ(r.x, 100.0f);
    EXPECT_EQ(r.y, 50.0f);
    EXPECT_EQ(r.w, 20.0f);
    EXPECT_EQ(r.h, 20.0f);
    // The saved rectangle is already translated, 90 for x here. Adding the translation again on
    // restore would give 190.
    rg.g.PopClip();
    ZarnRect after = rg.g.GetClipRect();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);

    // A pushed "no clip" pops back to the scissor off.
    rg.g.Clip();
    rg.g.PushClip();
    rg.g.Clip(0, 0, 5, 5);
    rg.core.Clear();
    rg.g.PopClip();
    EXPECT_EQ(rg.core.Log(), "Clip()");
}

TEST(GraphicsClip, FrozenClipCutsLaterClips)
{
    RecordedGraphics rg;
    rg.g.FreezeClip(0, 0, 100, 100);
    rg.g.Clip(50, 50, 100, 100);
    ZarnRect r = rg.g.GetClipRect();
    // The request spans 50 to 150, the frozen rectangle ends at 100, and 50 units remain.
    EXPECT_EQ(r.x, 50.0f);
    EXPECT_EQ(r.y, 50.0f);
    EXPECT_EQ(r.w, 50.0f);
    EXPECT_EQ(r.h, 50.0f);
    // Removing the clip inside a frozen one keeps the frozen rectangle.
    rg.g.Clip();
    EXPECT_EQ(rg.g.GetClipRect().w, 100.0f);
    rg.g.UnfreezeClip();
    EXPECT_FALSE(rg.g.IsClipFrozen());
    // The frozen rectangle is not left behind as an ordinary clip: -1 means no clip.
    EXPECT_EQ(rg.g.GetClipRect().w, -1.0f);
}

TEST(GraphicsClip, ClipCornersGoThroughTheViewMatrix)
{
    RecordedGraphics rg;
    rg.g.ScaleView(2.0f, ZarnPoint(0, 0));
    rg.core.Clear();
    rg.g.Clip(10, 20, 30, 40);
    // The corners (10, 20) and (40, 60) are doubled by the view, and the reported size follows
    // from the results: 80 - 20 = 60 and 120 - 40 = 80.
    EXPECT_EQ(rg.core.Log(), "Clip(20,40,80,120)");
    ZarnRect r = rg.g.GetClipRect();
    EXPECT_EQ(r.w, 60.0f);
    EXPECT_EQ(r.h, 80.0f);
}

TEST(GraphicsClip, ClipIntoCutsToTheCurrentClip)
{
    RecordedGraphics rg;
    rg.g.ClipInto(0, 0, 50, 50);  // no clip yet: a plain clip
    EXPECT_EQ(rg.g.GetClipRect().w, 50.0f);
    rg.g.ClipInto(25, 25, 100, 100);
    ZarnRect r = rg.g.GetClipRect();
    // 25 to 125 cut by 0 to 50 leaves 25 to 50.
    EXPECT_EQ(r.x, 25.0f);
    EXPECT_EQ(r.w, 25.0f);
    // Unlike Clip, where a zero width hides everything, an empty request is ignored here.
    rg.g.ClipInto(0, 0, 0, 10);  // empty: unchanged
    EXPECT_EQ(rg.g.GetClipRect().w, 25.0f);
}

TEST(GraphicsFrame, BeginRenderAfterAFrozenFrameKeepsTheRectButNotTheScissor)
{
    RecordedGraphics rg;
    rg.g.FreezeClip(10, 10, 40, 40);
    rg.g.EndRender();
    rg.core.Clear();
    rg.g.BeginRender();
    // Both counts being 1 means the only clip call is the one that turns the scissor off.
    // GetClipRect still reports the old rectangle, so after BeginRender it does not describe the
    // core's scissor.
    EXPECT_EQ(rg.core.Count("Clip()"), 1);
    EXPECT_EQ(rg.core.Count("Clip("), 1);
    EXPECT_FALSE(rg.g.IsClipFrozen());
    ZarnRect r = rg.g.GetClipRect();
    EXPECT_EQ(r.x, 10.0f);
    EXPECT_EQ(r.w, 40.0f);
}

TEST(GraphicsFrame, ShowPaintsTheLetterboxBars)
{
    RecordedGraphics rg;
    rg.g.SetReservedMargins(0.0f, 40.0f);
    rg.g.EndRender();
    rg.core.Clear();
    rg.g.Show();
    ASSERT_EQ(rg.core.draws.size(), 1u);
    const std::vector<Vertex2D>& v = rg.core.draws[0].vertices;
    // Two quads of four vertices. A margin of 40 is split into 20 at each end of the 600 high
    // page, and the second bar starts one unit early: 600 - 20 - 1 = 579.
    ASSERT_EQ(v.size(), 8u);
    // Top bar: 20 units; bottom bar: 21 units from 579 to 600.
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_EQ(v[2].y, 20.0f);
    EXPECT_EQ(v[4].y, 579.0f);
    EXPECT_EQ(v[6].y, 600.0f);
    EXPECT_EQ(v[1].x, 800.0f);
    for (const Vertex2D& vx : v) EXPECT_EQ(vx.color, 0xFF000000u);
    // The bars must be drawn before the frame is presented.
    EXPECT_EQ(rg.core.calls.back(), "Show");
    // The drawing origin is back at half the margins.
    EXPECT_EQ(rg.g.GetTranslate().y, 20.0f);

    // Side bars with a horizontal margin.
    rg.g.SetReservedMargins(60.0f, 0.0f);
    rg.core.Clear();
    rg.g.Show();
    ASSERT_EQ(rg.core.draws.size(), 1u);
    const std::vector<Vertex2D>& s = rg.core.draws[0].vertices;
    // 60 / 2 = 30 for the left bar; the right one starts at 800 - 30 - 1 = 769.
    EXPECT_EQ(s[1].x, 30.0f);
    EXPECT_EQ(s[4].x, 769.0f);
    EXPECT_EQ(s[5].x, 800.0f);
}

TEST(GraphicsFrame, ShowWithoutMarginsOnlyPresents)
{
    RecordedGraphics rg;
    rg.g.EndRender();
    rg.core.Clear();
    rg.g.Show();
    EXPECT_EQ(rg.core.Log(), "Show");
}

TEST(GraphicsFrame, EndRenderFlushesUnbindsAndDropsTheShader)
{
    RecordedGraphics rg;
    rg.g.SetTexture(4);
    QuadT<ZarnPoint> q;
    rg.g.DrawTexturedQuad(q, q);
    rg.core.Clear();
    rg.g.EndRender();
    // The quad is drawn before the texture is released, otherwise it would lose its image.
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2); SetTexture(-1); SetShader(-1); EndRender");
}

TEST(GraphicsFrame, ClearFlushesFirst)
{
    RecordedGraphics rg;
    rg.g.FillRect(0, 0, 1, 1);
    rg.g.Clear(0.25f, 0, 0, 1);
    // A rectangle still waiting in the batch would otherwise be drawn after the clear and survive
    // it.
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2); Clear(0.25,0,0,1)");
}

TEST(GraphicsFrame, RequestMaxVerticesOnlyGrows)
{
    RecordedGraphics rg;
    rg.g.RequestMaxVertices(20000, -1);
    EXPECT_EQ(rg.g.mMaxVertices, 20000);
    EXPECT_GE(rg.g.mVertices.Size(), 20000);
    // Four indices per vertex here: 20000 * 4 = 80000.
    EXPECT_GE(rg.g.mIndices.Size(), 80000);
    rg.g.RequestMaxVertices(100, 50);
    // The limit itself does go down; the arrays keep their size.
    EXPECT_EQ(rg.g.mMaxVertices, 100);
    EXPECT_GE(rg.g.mVertices.Size(), 20000);
    for (int i = 0; i < 30; i++) rg.g.FillRect(0, 0, 1, 1);
    // A quad flushes once count + 6 reaches 100. 92 + 6 still fits and gives 96, while 96 + 6
    // flushes, so 96 is the peak; the 30 quads end with 6 * 4 = 24 vertices waiting.
    EXPECT_LE(rg.g.mVertexCount, 96);
}

TEST(GraphicsTexture, GetRenderToPixelsOutsideATargetPrintsAndDoesNotFlush)
{
    RecordedGraphics rg;
    // Static storage lets the lambda below use the string without a capture. It is cleared because
    // it would keep its text if the test is repeated.
    static std::string printed;
    printed.clear();
    ConsoleSink old = gConsoleSink;
    gConsoleSink = [](char const* text) { printed += text; };
    rg.g.FillRect(0, 0, 1, 1);
    EXPECT_EQ(rg.g.GetRenderToPixels(), nullptr);
    // Restored before the checks, so that later output goes to the previous sink again.
    gConsoleSink = old;
    EXPECT_NE(printed.find("GetRenderToPixels must be used WHILE still rendering to texture!"),
              std::string::npos);
    EXPECT_EQ(rg.g.mVertexCount, 4);
    EXPECT_TRUE(rg.core.draws.empty());
}

}  // namespace
