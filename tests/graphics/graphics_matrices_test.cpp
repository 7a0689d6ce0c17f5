// Matrices, their normalised copies and caches, the view zoom, manual transforms, depth and fog,
// and render targets against a recording core.
#include <gtest/gtest.h>

#include "engine/zarn_console.h"
#include "graphics_recorder.h"

namespace
{

// ProcessPoints rewrites the array it is given, so the local point p carries the result back to
// the caller.
ZarnPoint Through(Matrix& m, float x, float y)
{
    ZarnPoint p(x, y);
    m.ProcessPoints(&p, 1);
    return p;
}

TEST(GraphicsMatrices, ScaleViewAboutAPoint)
{
    RecordedGraphics rg;
    // Scaling by 2 about c maps p to c + 2 * (p - c). The centre (100, 50) stays put, and (0, 0)
    // lands on (-100, -50), which is also the matrix's translation.
    rg.g.ScaleView(2.0f, ZarnPoint(100, 50));
    Matrix& view = rg.g.GetViewMatrix();
    ZarnPoint a = Through(view, 100, 50);
    EXPECT_EQ(a.x, 100.0f);
    EXPECT_EQ(a.y, 50.0f);
    ZarnPoint b = Through(view, 0, 0);
    EXPECT_EQ(b.x, -100.0f);
    EXPECT_EQ(b.y, -50.0f);
    EXPECT_EQ(rg.core.Log(), "SetMatrix(1)");
    // The core received the same matrix.
    EXPECT_EQ(rg.core.matrices[1][12], -100.0f);
    EXPECT_EQ(rg.core.matrices[1][0], 2.0f);
}

TEST(GraphicsMatrices, RotateViewKeepsTheCentre)
{
    RecordedGraphics rg;
    rg.g.RotateView(90.0f, ZarnPoint(10, 10));
    ZarnPoint c = Through(rg.g.GetViewMatrix(), 10, 10);
    // The quarter turn goes through float trigonometry, so the centre is compared with a
    // tolerance, unlike the exact scale above.
    EXPECT_NEAR(c.x, 10.0f, 1e-4);
    EXPECT_NEAR(c.y, 10.0f, 1e-4);
}

TEST(GraphicsMatrices, NormalisedCopyDropsScaleAndTranslation)
{
    Matrix m;
    // The y scale of 0 gives a column of length 0, which cannot be divided by its own length. The
    // copy must hold 0 there, not a NaN.
    m.Scale(2.0f, 0.0f, 4.0f);
    m.SetTranslate(5, 6, 7);
    Matrix n;
    Graphics::Normalize(m, n);
    EXPECT_EQ(n.mData.m[0][0], 1.0f);
    EXPECT_EQ(n.mData.m[1][1], 0.0f);  // a zero column stays zero
    EXPECT_EQ(n.mData.m[2][2], 1.0f);
    EXPECT_EQ(n.mData.m[3][0], 0.0f);
    EXPECT_EQ(n.mData.m[3][3], 1.0f);

    RecordedGraphics rg;
    rg.g.SetWorldMatrix(m);
    // The N getter hands out the normalised copy, while the plain getter still returns the matrix
    // with its scale of 2.
    EXPECT_EQ(rg.g.GetWorldMatrixN().mData.m[0][0], 1.0f);
    EXPECT_EQ(rg.g.GetWorldMatrix().mData.m[0][0], 2.0f);
}

TEST(GraphicsMatrices, SettersFlushAndStaleMatricesAreReadBack)
{
    RecordedGraphics rg;
    // The waiting rectangle (4 vertices, 2 triangles) must be drawn under the old projection, so
    // its draw is logged ahead of SetMatrix.
    rg.g.FillRect(0, 0, 1, 1);
    Matrix m;
    rg.g.SetProjectionMatrix(m);
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2); SetMatrix(2)");
    // After a page camera change the projection is read back from the core.
    rg.core.matrices[2][0] = 0.25f;
    // The 0.25 was planted in the core only, so the getter can return it only by reading the
    // core's matrix again after the page change.
    rg.g.SetPageSize(400, 300);
    EXPECT_EQ(rg.g.GetProjectionMatrix().mData.m[0][0], 0.25f);
    // The draw matrix is world x view x projection.
    Matrix world;
    world.Scale(2, 2, 2);
    rg.g.SetWorldMatrix(world);
    // World 2 x identity view x projection 0.25 gives 0.5. The world-view product leaves the
    // projection out and stays at 2.
    EXPECT_EQ(rg.g.GetDrawMatrix().mData.m[0][0], 0.5f);
    EXPECT_EQ(rg.g.GetWorldViewMatrix().mData.m[0][0], 2.0f);
}

TEST(GraphicsMatrices, TextureMatricesUploadNullForIdentity)
{
    RecordedGraphics rg;
    Matrix m;
    m.Scale(3, 3, 1);
    rg.g.SetTextureMatrix(m);
    rg.g.SetMultiTextureMatrix();
    // The call without an argument leaves the second texture matrix at identity, which reaches the
    // core as a null pointer instead of a matrix.
    EXPECT_EQ(rg.core.Log(), "SetMatrix(3); SetMatrix(4,null)");
    EXPECT_EQ(rg.g.GetTextureMatrix().mData.m[0][0], 3.0f);
}

TEST(GraphicsMatrices, ManualTransformOfTheProjectedOrigin)
{
    RecordedGraphics rg;
    rg.g.RequestZ(100.0f);
    // With identity matrices, (0, 0, 0) projects to the middle of the page at half the depth.
    Matrix identity;
    rg.g.SetProjectionMatrix(identity);
    // The range -1 to 1 is mapped onto the 800 x 600 page and the requested depth of 100, so 0
    // becomes 400, 300 and 50.
    Vector p = rg.g.ManualTransform(Vector(0, 0, 0));
    EXPECT_EQ(p.x, 400.0f);
    EXPECT_EQ(p.y, 300.0f);
    EXPECT_EQ(p.z, 50.0f);
    Vector q = rg.g.ManualTransform(Vector(1, 1, 1));
    EXPECT_EQ(q.x, 800.0f);
    EXPECT_EQ(q.y, 0.0f);  // y runs down the page
    Graphics::Viewport viewport;
    viewport.w = 200;
    viewport.h = 100;
    // The explicit viewport replaces the page: x = -1 is its left edge at 0, and y = -1 is its
    // bottom edge at 100.
    Vector r = rg.g.ManualTransform(Vector(-1, -1, 0), identity, viewport);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 100.0f);
}

TEST(GraphicsMatrices, ViewportIsThePageLessTheMargins)
{
    RecordedGraphics rg;
    rg.g.SetReservedMargins(40, 20);
    // Marking the matrices stale before the read gives a viewport that follows the new margins:
    // 800 - 40 = 760 and 600 - 20 = 580.
    rg.g.MatricesStale();
    Graphics::Viewport& v = rg.g.GetViewport();
    EXPECT_EQ(v.w, 760.0f);
    EXPECT_EQ(v.h, 580.0f);
    EXPECT_EQ(v.mFar, 1.0f);
}

TEST(GraphicsDepth, ZEnableWithoutARequestedDepthWarns)
{
    RecordedGraphics rg;
    // The sink lambda captures nothing, so the string it appends to needs static storage. Clearing
    // it drops text from an earlier run in the same process.
    static std::string printed;
    printed.clear();
    ConsoleSink old = gConsoleSink;
    gConsoleSink = [](char const* text) { printed += text; };
    rg.g.ZEnable();
    // The sink is global, so it is put back before the checks and later output no longer lands in
    // this string.
    gConsoleSink = old;
    EXPECT_NE(printed.find("Warning: You called Graphics::EnableZBuffer without requesting a "
                           "ZBuffer before startup!"),
              std::string::npos);
    EXPECT_EQ(rg.core.Count("EnableZBuffer"), 0);

    // With a depth present in the core, the same call now goes through and also sets the default
    // order, 0.
    rg.core.zDepth = 100.0f;
    rg.core.Clear();
    rg.g.ZEnable();
    EXPECT_EQ(rg.core.Log(), "EnableZBuffer; SetZOrder(0)");
    rg.core.Clear();
    rg.g.ZReverse();
    rg.g.ZLessEqual();
    rg.g.ZDisable();
    EXPECT_EQ(rg.core.Log(), "SetZOrder(1); SetZOrder(5); DisableZBuffer; DisableFog");
}

TEST(GraphicsDepth, RequestZRecordsWithoutFlushing)
{
    RecordedGraphics rg;
    rg.g.FillRect(0, 0, 1, 1);
    rg.g.RequestZ(500.0f);
    EXPECT_EQ(rg.core.Log(), "WantZBuffer(1,500)");
    // The 4 vertices are still in the batch, so the request did not force a draw.
    EXPECT_EQ(rg.g.mVertexCount, 4);
}

TEST(GraphicsDepth, ZBiasAndAlphaThresholdOnlyOnChange)
{
    RecordedGraphics rg;
    // 1.0 and 0.001 are the values already in force, so neither call reaches the core.
    rg.g.SetZBias(1.0f);
    rg.g.SetAlphaThreshold(0.001f);
    EXPECT_EQ(rg.core.Log(), "");
    rg.g.SetZBias(2.0f);
    rg.g.BeginRender();  // back to 1.0
    rg.core.Clear();
    rg.g.SetZBias(1.0f);
    EXPECT_EQ(rg.core.Log(), "");
}

TEST(GraphicsTargets, MarginsShiftTheOriginAndTargetsComeFromTheCore)
{
    RecordedGraphics rg;
    rg.g.SetReservedMargins(60, 0);
    rg.g.BeginRender();
    // The origin moves by half the reserved width, 60 / 2 = 30, which splits the margin evenly
    // between both sides.
    EXPECT_EQ(rg.g.GetTranslate().x, 30.0f);
    int target = rg.g.CreateRenderer(320, 200, true, true);
    EXPECT_EQ(rg.g.GetTextureDimensions(target).x, 320);
    rg.core.Clear();
    // A null shader reaches the core as the handle -1.
    rg.g.SetShader(nullptr);
    EXPECT_EQ(rg.core.Log(), "SetShader(-1)");
}

}  // namespace
