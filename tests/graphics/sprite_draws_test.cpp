// Sprite: segment, telescoped, tiled, radial, warped, tweaked and magic-border draws, checked
// vertex by vertex against a recording graphics core.
#include <gtest/gtest.h>

#include <limits>

#include "graphics/zarn_sprite.h"
#include "sprite_test_support.h"

using spritetest::MakeSprite;

namespace
{

// Gives each test a loaded sprite of known size and texture area, with helpers that read the
// recorded vertices back as quads. Quads are numbered in the order drawn, so the tests fix the
// drawing order as well as the shapes.
class SpriteDrawsTest : public spritetest::SpriteFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the next step adds a texture to the core.
        SpriteFixture::SetUp();
        // 40 x 30 with UVs (0.1, 0.2) .. (0.5, 0.6), as in the worked examples.
        MakeSprite(s, core.AddTexture(256, 256), 40, 30, 0.1f, 0.2f, 0.5f, 0.6f);
    }

    // Quad q of the drawn vertices as (left, top, right, bottom).
    ZarnRect QuadRect(int q)
    {
        Vertex2D a = V(q * 4);
        Vertex2D d = V(q * 4 + 3);
        return ZarnRect(a.x, a.y, d.x - a.x, d.y - a.y);
    }
    // Compares a quad's first and last vertices, its top-left and bottom-right corners. Left may
    // be greater than right, which is how mirrored and reversed pieces are described further down.
    void ExpectQuad(int q, float l, float t, float r, float b, float tol = 1e-4f)
    {
        Vertex2D a = V(q * 4);
        Vertex2D d = V(q * 4 + 3);
        EXPECT_NEAR(a.x, l, tol) << "quad " << q;
        EXPECT_NEAR(a.y, t, tol) << "quad " << q;
        EXPECT_NEAR(d.x, r, tol) << "quad " << q;
        EXPECT_NEAR(d.y, b, tol) << "quad " << q;
    }
    // Reads the same two corners, so a flipped texture shows up as a first value larger than the
    // second.
    void ExpectQuadUV(int q, float u0, float v0, float u1, float v1, float tol = 1e-5f)
    {
        Vertex2D a = V(q * 4);
        Vertex2D d = V(q * 4 + 3);
        EXPECT_NEAR(a.u, u0, tol) << "quad " << q;
        EXPECT_NEAR(a.v, v0, tol) << "quad " << q;
        EXPECT_NEAR(d.u, u1, tol) << "quad " << q;
        EXPECT_NEAR(d.v, v1, tol) << "quad " << q;
    }

    // The test framework builds a new fixture for each test, so changes to the sprite do not carry
    // over.
    Sprite s;
};

// --- Segments ---

TEST_F(SpriteDrawsTest, SegmentWorkedExample)
{
    // Corners are measured from the sprite's centre: 0.25 of 40 less 20 is -10, and 0.5 of 30 less
    // 15 is 0. The UVs are the same fractions of the texture area: 0.1 + 0.25 * 0.4 = 0.2.
    Sprite::Segment seg = s.GetSegment(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_FLOAT_EQ(seg.mCorners[0].x, -10);
    EXPECT_FLOAT_EQ(seg.mCorners[0].y, 0);
    EXPECT_FLOAT_EQ(seg.mCorners[3].x, 10);
    EXPECT_FLOAT_EQ(seg.mCorners[3].y, 15);
    EXPECT_FLOAT_EQ(seg.mUV[0].x, 0.2f);
    EXPECT_FLOAT_EQ(seg.mUV[0].y, 0.4f);
    EXPECT_FLOAT_EQ(seg.mUV[3].x, 0.4f);
    EXPECT_FLOAT_EQ(seg.mUV[3].y, 0.6f);

    s.DrawSegment(5, 7, 0.25f, 0.5f, 0.75f, 1.0f);
    // Translated by (5 + 20, 7 + 15).
    ExpectQuad(0, 15, 22, 35, 37);
    ExpectQuadUV(0, 0.2f, 0.4f, 0.4f, 0.6f);
    // The translation used for the draw must be undone afterwards, or later draws would shift.
    EXPECT_FLOAT_EQ(G().GetTranslate().x, 0);
}

TEST_F(SpriteDrawsTest, SegmentStripsAndBands)
{
    // The H form cuts across the width and keeps the full height; the V form cuts the height and
    // keeps the full width.
    s.DrawSegmentH(0, 0, 0.5f, 1.0f);
    s.DrawSegmentV(0, 0, 0.0f, 0.5f);
    ExpectQuad(0, 20, 0, 40, 30);
    ExpectQuad(1, 0, 0, 40, 15);
}

// --- Telescoped ---

TEST_F(SpriteDrawsTest, TelescopedHOfTheSpritesOwnWidth)
{
    // The end pieces take 13.33 each, which leaves 13.33 for the middle: exactly one whole piece.
    // The partial piece is still drawn, with no width, so the count is the whole pieces plus
    // three.
    s.DrawTelescopedH(10, 0, 40);
    // Left third, one middle third, an empty partial piece, the right third.
    ASSERT_EQ(Quads(), 4);
    ExpectQuad(0, 10, 0, 23.3333f, 30);
    ExpectQuad(1, 23.3333f, 0, 36.6667f, 30);
    ExpectQuad(2, 36.6667f, 0, 36.6667f, 30);
    ExpectQuad(3, 36.6667f, 0, 50, 30);
}

TEST_F(SpriteDrawsTest, TelescopedHWidth100)
{
    // The middle has 100 - 26.67 = 73.33 to fill, or 5.5 pieces of 13.33. That makes five whole
    // ones, a half and the two ends, eight in all.
    s.DrawTelescopedH(0, 0, 100);
    ASSERT_EQ(Quads(), 8);
    ExpectQuad(0, 0, 0, 13.3333f, 30);
    for (int i = 0; i < 5; i++)
    {
        ExpectQuad(1 + i, 13.3333f * (i + 1), 0, 13.3333f * (i + 2), 30, 1e-3f);
    }
    ExpectQuad(6, 80, 0, 86.6667f, 30, 1e-3f);
    ExpectQuad(7, 86.6667f, 0, 100, 30, 1e-3f);
    // The partial piece shows half a middle third of the texture.
    EXPECT_NEAR(V(24).u, 0.1f + 0.4f / 3, 1e-5);
    EXPECT_NEAR(V(27).u, 0.1f + 0.4f * 0.5f, 1e-5);
}

TEST_F(SpriteDrawsTest, NarrowTelescopedHIsNotClamped)
{
    s.DrawTelescopedH(0, 0, 20);
    // n = (20 - 26.67) / 13.33 = -0.5: no whole middle piece, a reversed partial piece.
    ASSERT_EQ(Quads(), 3);
    Vertex2D a = V(4);
    Vertex2D d = V(7);
    // The partial piece runs backwards from 13.33 to 6.67, where the right piece begins. A width
    // below two thirds of the sprite is thus drawn overlapping, not widened.
    EXPECT_LT(d.x, a.x);
    ExpectQuad(2, 6.6667f, 0, 20, 30, 1e-3f);
}

TEST_F(SpriteDrawsTest, TelescopedBoxPieceCounts)
{
    // 100 across gives 8 columns, and 70 down gives 8 rows: two ends, five whole pieces of 10 and
    // an empty partial one. With true just the outer ring is drawn, 64 - 36 = 28 pieces; with
    // false the full 8 by 8.
    s.DrawTelescoped(0, 0, 100, 70, true);
    EXPECT_EQ(Quads(), 28);
    core.Clear();
    s.DrawTelescoped(0, 0, 100, 70, false);
    EXPECT_EQ(Quads(), 64);
}

TEST_F(SpriteDrawsTest, TelescopedCutsUseTheTexelInset)
{
    MakeSprite(s, s.mTexture, 40, 30, 0, 0, 1, 1);
    // The inset is added to a third to give the cut: 1/3 + 0.02 = 0.35333 across and 1/3 + 0.01 =
    // 0.34333 down.
    s.mTexelInset = ZarnPoint(0.02f, 0.01f);
    s.DrawTelescoped(0, 0, 100, 70, true);
    // Top row: the left piece ends at the cut 0.35333 across and 0.34333 down.
    ExpectQuadUV(0, 0, 0, 0.35333333f, 0.34333333f);
    // The first middle piece runs from the cut to twice the cut.
    ExpectQuadUV(1, 0.35333333f, 0, 0.70666667f, 0.34333333f);
    // The right piece starts at twice the cut; the bottom row at 0.68667 down.
    ExpectQuadUV(7, 0.70666667f, 0, 1, 0.34333333f);
    // Quad 27 is the last of the ring's 28, the bottom-right corner.
    ExpectQuadUV(27, 0.70666667f, 0.68666667f, 1, 1);

    core.Clear();
    // The horizontal bar does not use the inset and cuts at exactly a third.
    s.DrawTelescopedH(0, 0, 100);
    ExpectQuadUV(0, 0, 0, 1.0f / 3, 1);
}

TEST_F(SpriteDrawsTest, TelescopedVOverlapsByTheInset)
{
    MakeSprite(s, s.mTexture, 40, 30, 0, 0, 1, 1);
    s.mTexelInset = ZarnPoint(0, 0.01f);
    // With the inset each piece is 30 * 0.34333 = 10.3 high, but the pieces advance by 10.
    // Neighbouring middles therefore overlap by 0.3: the first ends at 20.6 and the second starts
    // at 20.3.
    s.DrawTelescopedV(0, 0, 50);
    // step 10, n = 3: top, three middles, an empty partial, bottom.
    ASSERT_EQ(Quads(), 6);
    ExpectQuad(0, 0, 0, 40, 30 * 0.34333333f, 1e-3f);
    ExpectQuad(1, 0, 30 * 0.34333333f, 40, 30 * 0.68666667f, 1e-3f);
    ExpectQuad(2, 0, 10 + 30 * 0.34333333f, 40, 10 + 30 * 0.68666667f, 1e-3f);
    ExpectQuad(5, 0, 20 + 30 * 0.68666667f, 40, 50, 1e-3f);
}

TEST_F(SpriteDrawsTest, TelescopedWithFillRectangle)
{
    G().SetColor(1, 1, 1, 1);
    s.DrawTelescopedWithFill(0, 0, 100, 70, Color(0.5f, 0.5f, 0.5f, 1));
    // The fill is drawn first, so the frame's pieces lie on top of it.
    ExpectQuad(0, 12, 9, 89, 62);
    // Half of 255 is 127.5, which is cut down to 127, or 7F in each colour byte.
    EXPECT_EQ(V(0).color, 0xFF7F7F7Fu);
    EXPECT_EQ(Quads(), 1 + 28);
    EXPECT_EQ(V(4).color, 0xFFFFFFFFu);  // the colour is back for the pieces
    // The caller's colour must also be in force after the call.
    EXPECT_EQ(G().GetColor().r, 1.0f);
}

TEST_F(SpriteDrawsTest, TelescopedCornersRectangles)
{
    s.DrawTelescopedCorners(0, 0, 100, 70, Color(1, 1, 1, 1));
    // Three filled rectangles come first, then the four corners over them. Each corner is a third
    // of the sprite, 13.33 by 10.
    ASSERT_EQ(Quads(), 7);
    ExpectQuad(0, 12, 0, 89, 70);
    ExpectQuad(1, 0, 9.5f, 13.5f, 60.5f);
    ExpectQuad(2, 86.1667f, 9.5f, 99.6667f, 60.5f, 1e-3f);
    // Corners: top-left, top-right, bottom-left, bottom-right.
    ExpectQuad(3, 0, 0, 40.0f / 3, 10);
    ExpectQuad(4, 86.6667f, 0, 100, 10, 1e-3f);
    ExpectQuad(5, 0, 60, 40.0f / 3, 70, 1e-3f);
    ExpectQuad(6, 86.6667f, 60, 100, 70, 1e-3f);
}

// An unloaded sprite has no texture pieces to draw, but the fill does not need them, so the
// background still appears as one quad.
TEST_F(SpriteDrawsTest, UnloadedTelescopedDrawsOnlyItsColour)
{
    s.mLoaded = false;
    s.DrawTelescopedH(0, 0, 100);
    s.DrawTelescoped(0, 0, 100, 70, false);
    EXPECT_EQ(Quads(), 0);
    s.DrawTelescopedWithFill(0, 0, 100, 70, Color(1, 1, 1, 1));
    EXPECT_EQ(Quads(), 1);
    EXPECT_FLOAT_EQ(G().GetTranslate().x, 0);
}

// --- Tiles ---

TEST_F(SpriteDrawsTest, TiledGridOrder)
{
    // The tiles go down each column before moving right: x stays at 5 for three tiles, 30 apart,
    // then moves on by 40.
    s.DrawTiled(5, 7, 2, 3);
    ASSERT_EQ(Quads(), 6);
    float expect[6][2] = {{5, 7}, {5, 37}, {5, 67}, {45, 7}, {45, 37}, {45, 67}};
    for (int q = 0; q < 6; q++)
        ExpectQuad(q, expect[q][0], expect[q][1], expect[q][0] + 40, expect[q][1] + 30);
    core.Clear();
    // A count of zero or below in either direction means no tiles.
    s.DrawTiled(5, 7, 0, 3);
    s.DrawTiledH(0, 0, 0);
    s.DrawTiledV(0, 0, -2);
    EXPECT_EQ(Quads(), 0);
}

TEST_F(SpriteDrawsTest, TiledRowsAndColumns)
{
    s.DrawTiledH(1, 2, 3);
    s.DrawTiledV(1, 2, 2);
    ASSERT_EQ(Quads(), 5);
    // Quad 2 is the third tile of the row, at 1 + 2 * 40 = 81. Quad 4 is the second tile of the
    // column, since the row took the first three numbers.
    ExpectQuad(2, 81, 2, 121, 32);
    ExpectQuad(4, 1, 32, 41, 62);
}

TEST_F(SpriteDrawsTest, TiledScaled)
{
    // The scale applies to the spacing as well as the size, so the second tile starts at 60, where
    // the first ends.
    s.DrawTiledScaled(0, 0, 1, 2, 2);
    ASSERT_EQ(Quads(), 2);
    ExpectQuad(0, 0, 0, 80, 60);
    ExpectQuad(1, 0, 60, 80, 120);
    EXPECT_FLOAT_EQ(G().GetTranslate().x, 0);
    EXPECT_FLOAT_EQ(G().GetTranslate().y, 0);
}

// --- Pies, warps and tweaks ---

TEST_F(SpriteDrawsTest, PieSliceOfTheFirstOctant)
{
    // Angles start straight up and turn clockwise. The triangle goes from the centre to the point
    // at the first angle, then to the point at the second: 0 degrees lands on the middle of the
    // top edge, 15 above the centre, and 45 just short of the corner at (120, 35).
    s.DrawPieSlice45(100, 50, 0, 45);
    EXPECT_EQ(G().mBatchMode, Graphics::kBatchTriangles);
    ASSERT_EQ(VertexCount(), 3);
    EXPECT_FLOAT_EQ(V(0).x, 100);
    EXPECT_FLOAT_EQ(V(0).y, 50);
    EXPECT_NEAR(V(0).u, 0.3f, 1e-6);
    EXPECT_NEAR(V(0).v, 0.4f, 1e-6);
    EXPECT_NEAR(V(1).x, 100, 1e-4);
    EXPECT_NEAR(V(1).y, 35, 1e-4);
    EXPECT_NEAR(V(1).u, 0.3f, 1e-6);
    EXPECT_NEAR(V(1).v, 0.2f, 1e-6);
    EXPECT_NEAR(V(2).x, 119.799f, 1e-3);
    EXPECT_NEAR(V(2).y, 35.151f, 1e-3);
    EXPECT_NEAR(V(2).u, 0.49799f, 1e-5);
    EXPECT_NEAR(V(2).v, 0.20201f, 1e-5);
    EXPECT_EQ(core.Triangles("triangles"), 1);
    EXPECT_FLOAT_EQ(G().GetTranslate().x, 0);
}

TEST_F(SpriteDrawsTest, PieSliceOnTheTopEdge)
{
    // Between the corners the slice is cut off by the sprite's edge, not by a circle. The distance
    // along the top is half the width times the tangent: 20 * tan 10 = 3.53 and 20 * tan 30 =
    // 11.55.
    s.DrawPieSlice45(100, 50, 10, 30);
    EXPECT_NEAR(V(1).x, 103.53f, 1e-2);
    EXPECT_NEAR(V(1).y, 35, 1e-4);
    EXPECT_NEAR(V(2).x, 111.55f, 1e-2);
    EXPECT_NEAR(V(2).y, 35, 1e-4);
}

TEST_F(SpriteDrawsTest, ScaledPieSlice)
{
    // The scale works about the centre, which stays put. The offsets double, so 3.53 becomes 7.05
    // and the top edge moves from 15 to 30 above.
    s.DrawPieSlice45Scaled(100, 50, 10, 30, 2);
    EXPECT_NEAR(V(0).x, 100, 1e-4);
    EXPECT_NEAR(V(0).y, 50, 1e-4);
    EXPECT_NEAR(V(1).x, 107.05f, 1e-2);
    EXPECT_NEAR(V(1).y, 20, 1e-4);
    EXPECT_NEAR(V(2).x, 123.09f, 1e-2);
    EXPECT_NEAR(V(2).y, 20, 1e-4);
}

TEST_F(SpriteDrawsTest, RadialSlicesByOctant)
{
    struct Case
    {
        float from, to;
        int slices;
    };
    // The range is split at multiples of 45 degrees: 10..100 gives 10..45, 45..90 and 90..100.
    // Limits that themselves fall on a multiple add slices, so 0..360 gives 10 and not 8, and the
    // empty range 0..0 still gives 2.
    for (Case c : {Case{10, 100, 3}, Case{-30, 30, 2}, Case{0, 360, 10}, Case{0, 0, 2}})
    {
        core.Clear();
        s.DrawRadial(100, 50, c.from, c.to);
        EXPECT_EQ(VertexCount(), c.slices * 3) << c.from << ".." << c.to;
    }
    // The slices of 10..100 end at 45 and 90: the second slice's first edge is the first
    // slice's last.
    core.Clear();
    s.DrawRadial(100, 50, 10, 100);
    // Each slice has its centre first, so vertex 2 ends the first slice and vertex 4 begins the
    // second. They must coincide or a crack would show.
    EXPECT_FLOAT_EQ(V(2).x, V(4).x);
    EXPECT_FLOAT_EQ(V(2).y, V(4).y);
}

// Angles that are huge, infinite or not a number cannot be turned into a sensible count of slices,
// so the draw has to be given up before any vertex is written.
TEST_F(SpriteDrawsTest, RadialWithImpossibleAnglesDrawsNothing)
{
    s.DrawRadial(0, 0, -1e30f, 1e30f);
    s.DrawRadial(0, 0, 0, std::numeric_limits<float>::quiet_NaN());
    s.DrawRadialScaled(0, 0, std::numeric_limits<float>::infinity(), 10, 2);
    EXPECT_EQ(VertexCount(), 0);
}

TEST_F(SpriteDrawsTest, PieThenQuadSwitchesBatchModes)
{
    s.DrawPieSlice45(0, 0, 0, 10);
    s.DrawPieSlice45(0, 0, 10, 20);
    EXPECT_EQ(G().mVertexCount, 6);  // consecutive slices share one batch
    s.Draw(0, 0);
    // Triangles and indexed quads cannot share a batch, so drawing the quad first sends the two
    // waiting slices to the core and then changes the mode.
    EXPECT_EQ(core.Triangles("triangles"), 2);
    EXPECT_EQ(G().mBatchMode, Graphics::kBatchIndexed);
}

TEST_F(SpriteDrawsTest, WarpArray)
{
    Array<ZarnPoint> points, uvs;
    // The points go row by row, centred on the sprite. Three columns over a width of 40 stand at
    // -20, 0 and 20, and two rows at -15 and 15.
    s.MakeWarpArray(IPoint(3, 2), points, uvs);
    ASSERT_EQ(points.Size(), 6);
    float expect[6][2] = {{-20, -15}, {0, -15}, {20, -15}, {-20, 15}, {0, 15}, {20, 15}};
    for (int i = 0; i < 6; i++)
    {
        EXPECT_FLOAT_EQ(points[i].x, expect[i][0]);
        EXPECT_FLOAT_EQ(points[i].y, expect[i][1]);
    }
    EXPECT_FLOAT_EQ(uvs[1].x, 0.3f);
    EXPECT_FLOAT_EQ(uvs[5].y, 0.6f);

    Array<ZarnPoint> p2, u2;
    IPoint small(1, 0);
    s.MakeWarpArray(small, p2, u2);
    // A grid needs two points each way to have a cell, so the size of 1 by 0 is raised to 2 by 2.
    EXPECT_EQ(p2.Size(), 4);
    EXPECT_EQ(small.x, 1);  // the caller's size is not changed
}

TEST_F(SpriteDrawsTest, WarpedGridIndicesAndColours)
{
    Array<ZarnPoint> points, uvs;
    s.MakeWarpArray(IPoint(3, 2), points, uvs);
    Color colours[6];
    // Changes one point with four different channel values; the others keep the default colour,
    // which packs as opaque white.
    colours[4] = Color(0.5f, 1, 0.25f, 1);
    s.DrawWarped(IPoint(3, 2), points.Data(), uvs.Data(), colours);
    ASSERT_EQ(G().mVertexCount, 6);
    ASSERT_EQ(G().mIndexCount, 12);
    // Each cell becomes two triangles that share a diagonal: 0 1 3 and 1 3 4 for the first, with 3
    // being the point below 0. Two cells make 12 indices.
    short expect[12] = {0, 1, 3, 1, 3, 4, 1, 2, 4, 2, 4, 5};
    for (int i = 0; i < 12; i++) EXPECT_EQ(G().mIndices[i], expect[i]) << i;
    // Red is in the lowest byte and alpha in the highest: 0.5 gives 7F, 1 gives FF, 0.25 gives 3F.
    EXPECT_EQ(G().mVertices[4].color, 0xFF3FFF7Fu);
    EXPECT_EQ(G().mVertices[0].color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(G().mVertices[5].x, 20);
}

TEST_F(SpriteDrawsTest, WarpedGridLargerThanTheBatchIsRefused)
{
    int n = G().BatchCapacity() + 1;
    std::vector<ZarnPoint> points(static_cast<size_t>(n)), uvs(static_cast<size_t>(n));
    // The grid has one vertex more than a batch can hold. It is refused whole, with nothing
    // written, and a grid with no columns is treated the same way.
    s.DrawWarped(IPoint(1, n), points.data(), uvs.data(), nullptr);
    EXPECT_EQ(G().mVertexCount, 0);
    s.DrawWarped(IPoint(0, 5), points.data(), uvs.data(), nullptr);
    EXPECT_EQ(G().mVertexCount, 0);
}

TEST_F(SpriteDrawsTest, Tweaked)
{
    // Each offset moves one corner of the centred sprite. The first goes from (80, 85) to (81,
    // 87), the last from (120, 115) to (117, 111); the two middle corners stay.
    s.DrawTweaked(ZarnPoint(100, 100), ZarnPoint(1, 2), ZarnPoint(0, 0), ZarnPoint(0, 0),
                  ZarnPoint(-3, -4));
    EXPECT_FLOAT_EQ(V(0).x, 81);
    EXPECT_FLOAT_EQ(V(0).y, 87);
    EXPECT_FLOAT_EQ(V(3).x, 117);
    EXPECT_FLOAT_EQ(V(3).y, 111);
    EXPECT_FLOAT_EQ(G().GetTranslate().x, 0);
}

TEST_F(SpriteDrawsTest, UnloadedShapesDrawNothing)
{
    s.mLoaded = false;
    Array<ZarnPoint> points, uvs;
    s.MakeWarpArray(IPoint(3, 2), points, uvs);
    // Kept to show that a draw which does nothing also leaves the batch mode alone, since a
    // needless switch could split a batch.
    unsigned char mode = G().mBatchMode;
    s.DrawRadial(0, 0, 0, 360);
    s.DrawWarped(IPoint(3, 2), points.Data(), uvs.Data(), nullptr);
    s.DrawTweaked(ZarnPoint(), ZarnPoint(), ZarnPoint(), ZarnPoint(), ZarnPoint());
    EXPECT_EQ(VertexCount(), 0);
    EXPECT_EQ(G().mBatchMode, mode);
}

// --- Magic borders ---

class MagicBorderTest : public SpriteDrawsTest
{
protected:
    void SetUp() override
    {
        SpriteDrawsTest::SetUp();
        // The texture area becomes 0 to 1, so the UVs in these tests read directly as fractions of
        // the sprite.
        MakeSprite(s, s.mTexture, 40, 30, 0, 0, 1, 1);
    }
};

TEST_F(MagicBorderTest, FrameWithFill)
{
    // The whole sprite serves as the top-left corner and is mirrored for the other three. Four
    // edges and the fill follow, which makes nine.
    s.DrawMagicBorder(0, 0, 200, 100, true);
    ASSERT_EQ(Quads(), 9);
    ExpectQuad(0, 0, 0, 40, 30);
    // The mirrored corners: their first vertex is the mirrored top-left.
    ExpectQuad(1, 200, 0, 160, 30);
    ExpectQuad(2, 0, 100, 40, 70);
    ExpectQuad(3, 200, 100, 160, 70);
    ExpectQuad(4, 40, 0, 160, 30);
    // Edges stretch the last twentieth of the sprite along their length, from 0.95 to 1. The top
    // edge spans what the two corners leave, 40 to 160.
    ExpectQuadUV(4, 0.95f, 0, 1, 1);
    ExpectQuad(5, 40, 70, 160, 100);
    // The bottom edge is turned over through its UVs, running from 1 to 0, while its position
    // stays the right way up.
    ExpectQuadUV(5, 0.95f, 1, 1, 0);
    ExpectQuad(6, 0, 30, 40, 70);
    ExpectQuadUV(6, 0, 0.95f, 1, 1);
    ExpectQuad(7, 160, 30, 200, 70);
    ExpectQuadUV(7, 1, 0.95f, 0, 1);
    ExpectQuad(8, 40, 30, 160, 70);
    // The fill stretches the twentieth at the sprite's inner corner in both directions.
    ExpectQuadUV(8, 0.95f, 0.95f, 1, 1);

    core.Clear();
    s.DrawMagicBorder(0, 0, 200, 100, false);
    EXPECT_EQ(Quads(), 8);
}

TEST_F(MagicBorderTest, OddWidthCornerUsesFloatHalves)
{
    // Half of 41 is 20.5. Rounding it to a whole number would move the corner off 10 and 51 by
    // half a pixel.
    MakeSprite(s, s.mTexture, 41, 30, 0, 0, 1, 1);
    s.DrawMagicBorder(10, 0, 200, 100, false);
    ExpectQuad(0, 10, 0, 51, 30);
}

TEST_F(MagicBorderTest, BarsAndColumns)
{
    s.DrawMagicBorderH(0, 0, 100);
    ASSERT_EQ(Quads(), 3);
    // The right cap is mirrored by its position, from 100 back to 60.
    ExpectQuad(1, 100, 0, 60, 30);
    ExpectQuad(2, 40, 0, 60, 30);
    ExpectQuadUV(2, 0.95f, 0, 1, 1);

    core.Clear();
    s.DrawMagicBorderV(0, 0, 100);
    ASSERT_EQ(Quads(), 3);
    ExpectQuad(0, 0, 0, 40, 30);
    ExpectQuad(1, 0, 70, 40, 100);
    // In the column the lower cap is flipped through its UVs instead, so its position reads
    // normally.
    ExpectQuadUV(1, 0, 1, 1, 0);
    ExpectQuad(2, 0, 30, 40, 70);
    ExpectQuadUV(2, 0, 0.95f, 1, 1);
}

TEST_F(MagicBorderTest, HalvesBar)
{
    // The sprite is split down the middle: its left half is one cap and its right half the other,
    // each 20 wide. The 10 left between them stretch the single column at 0.5.
    s.DrawMagicBorderH2(0, 0, 50);
    ASSERT_EQ(Quads(), 3);
    ExpectQuad(0, 0, 0, 20, 30);
    ExpectQuadUV(0, 0, 0, 0.5f, 1);
    ExpectQuad(1, 30, 0, 50, 30);
    ExpectQuadUV(1, 0.5f, 0, 1, 1);
    ExpectQuad(2, 20, 0, 30, 30);
    ExpectQuadUV(2, 0.5f, 0, 0.5f, 1);
}

TEST_F(MagicBorderTest, LeftRightIsTheHalvesBarUpsideDown)
{
    // The bar keeps the sprite's own height of 30 although 70 is passed, and asking for a fill
    // adds no quad.
    s.DrawMagicBorderEX_LeftRight(0, 0, 100, 70, true);
    ASSERT_EQ(Quads(), 3);
    ExpectQuad(0, 0, 0, 20, 30);
    ExpectQuadUV(0, 0, 1, 0.5f, 0);
    ExpectQuad(1, 80, 0, 100, 30);
    ExpectQuad(2, 20, 0, 80, 30);
    ExpectQuadUV(2, 0.5f, 1, 0.5f, 0);
}

TEST_F(MagicBorderTest, TopOnlyAndBottomOnly)
{
    s.DrawMagicBorderEX_LeftRight_TopOnly(0, 0, 100, 70, true);
    ASSERT_EQ(Quads(), 6);
    ExpectQuad(3, 0, 30, 20, 70);
    // The part below the bar repeats one row of the texture, v = 1 at both ends, so the sides can
    // stretch down from 30 to 70.
    ExpectQuadUV(3, 0, 1, 0.5f, 1);
    ExpectQuad(4, 80, 30, 100, 70);
    ExpectQuad(5, 20, 30, 80, 70);
    ExpectQuadUV(5, 0.5f, 1, 0.5f, 1);

    core.Clear();
    s.DrawMagicBorderEX_LeftRight_BottomOnly(0, 0, 100, 70, false);
    // Without the fill the middle piece is left out, which gives five and not six. The bar now
    // sits at the bottom, from 70 - 30 = 40, and the sides stretch above it.
    ASSERT_EQ(Quads(), 5);
    ExpectQuad(0, 0, 40, 20, 70);
    ExpectQuadUV(0, 0, 1, 0.5f, 0);
    ExpectQuad(3, 0, 0, 20, 40);
    ExpectQuadUV(3, 0, 1, 0.5f, 1);
}

TEST_F(MagicBorderTest, AllCorners)
{
    s.DrawMagicBorderEX_AllCorners(0, 0, 100, 70, false);
    ASSERT_EQ(Quads(), 8);
    // Each corner is a quarter of the sprite, 20 by 15, placed the right way round with no
    // mirroring. Four corners and four edges make eight.
    ExpectQuad(0, 0, 0, 20, 15);
    ExpectQuadUV(0, 0, 0, 0.5f, 0.5f);
    ExpectQuad(3, 80, 55, 100, 70);
    ExpectQuadUV(3, 0.5f, 0.5f, 1, 1);
    ExpectQuad(4, 20, 0, 80, 15);
    // The side edges are handed over column by column: corner 1 is the bottom-left.
    Vertex2D leftTop = V(24), leftBottom = V(25), rightTop = V(26);
    // The corners are checked one by one here because ExpectQuad looks at the first and last
    // vertices alone, and those are the same in either vertex order.
    EXPECT_FLOAT_EQ(leftTop.x, 0);
    EXPECT_FLOAT_EQ(leftTop.y, 15);
    EXPECT_FLOAT_EQ(leftBottom.x, 0);
    EXPECT_FLOAT_EQ(leftBottom.y, 55);
    EXPECT_FLOAT_EQ(rightTop.x, 20);
    EXPECT_FLOAT_EQ(leftTop.u, 0);
    EXPECT_FLOAT_EQ(rightTop.u, 0.5f);
    EXPECT_FLOAT_EQ(leftTop.v, 0.5f);

    core.Clear();
    s.DrawMagicBorderEX_AllCorners(0, 0, 100, 70, true);
    ASSERT_EQ(Quads(), 9);
    ExpectQuad(8, 20, 15, 80, 55);
    // The fill takes its colour from the sprite's exact centre, one point stretched over the whole
    // middle.
    ExpectQuadUV(8, 0.5f, 0.5f, 0.5f, 0.5f);
}

TEST_F(MagicBorderTest, NarrowFrameIsNotClamped)
{
    // Two corners of 40 do not fit into 60, so they overlap and the edge between them gets a width
    // of -20. The number of pieces stays the same.
    s.DrawMagicBorder(0, 0, 60, 50, true);
    ASSERT_EQ(Quads(), 9);
    // The top edge runs from 40 back to 20.
    ExpectQuad(4, 40, 0, 20, 30);
}

TEST_F(MagicBorderTest, UnloadedBorderDrawsNothing)
{
    // Each kind of border has to check this for itself before it writes any vertex, so several are
    // called on the same unloaded sprite.
    s.mLoaded = false;
    s.DrawMagicBorder(0, 0, 200, 100, true);
    s.DrawMagicBorderH(0, 0, 100);
    s.DrawMagicBorderV(0, 0, 100);
    s.DrawMagicBorderEX_AllCorners(0, 0, 100, 70, true);
    EXPECT_EQ(VertexCount(), 0);
}

}  // namespace
