// The primitives: their vertices, colours, texture coordinates and indices as appended to the
// batch, and the direct draws that bypass it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/zarn_math.h"
#include "graphics_recorder.h"

namespace
{

// Corners run top-left, top-right, bottom-left, bottom-right, with y growing downwards; the vertex
// numbers in the checks below depend on this order.
QuadT<ZarnPoint> Square(float x, float y, float s)
{
    return QuadT<ZarnPoint>(ZarnPoint(x, y), ZarnPoint(x + s, y), ZarnPoint(x, y + s),
                            ZarnPoint(x + s, y + s));
}

// Reads the batch itself, so i counts from the last flush: after two quads without a flush, V(rg,
// 4) is the first vertex of the second one.
const Vertex2D& V(RecordedGraphics& rg, int i)
{
    return rg.g.mVertices[i];
}

TEST(GraphicsPrimitives, GradientVMultipliesByTheRequestedColour)
{
    RecordedGraphics rg;
    rg.g.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    // Packed colours hold alpha in the top byte, then blue, green and red. White times the red set
    // above gives 0xFF0000FF for the top pair of vertices, and black gives 0xFF000000 for the
    // bottom pair.
    rg.g.FillRectGradientV(0, 0, 10, 10, Color(1, 1, 1, 1), Color(0, 0, 0, 1));
    EXPECT_EQ(V(rg, 0).color, 0xFF0000FFu);
    EXPECT_EQ(V(rg, 1).color, 0xFF0000FFu);
    EXPECT_EQ(V(rg, 2).color, 0xFF000000u);
    EXPECT_EQ(V(rg, 3).color, 0xFF000000u);
}

TEST(GraphicsPrimitives, GradientColoursIgnoreTheClipColour)
{
    RecordedGraphics rg;
    rg.g.SetClipColor(0.5f, 0.5f, 0.5f, 0.5f);
    // The horizontal gradient gives its first colour to the left vertices, 0 and 2, and its second
    // to the right ones, 1 and 3. Full values appear even though the clip colour is 0.5.
    rg.g.FillRectGradientH(0, 0, 10, 10, Color(1, 1, 1, 1), Color(0, 0, 1, 1));
    EXPECT_EQ(V(rg, 0).color, 0xFFFFFFFFu);
    EXPECT_EQ(V(rg, 1).color, 0xFFFF0000u);
    EXPECT_EQ(V(rg, 2).color, 0xFFFFFFFFu);
    EXPECT_EQ(V(rg, 3).color, 0xFFFF0000u);
    // A plain fill uses the packed colour, which does include the clip colour.
    rg.g.FillRect(0, 0, 1, 1);
    // 0.5 * 255 = 127.5 is cut to 0x7F in all four bytes, alpha included.
    EXPECT_EQ(V(rg, 4).color, 0x7F7F7F7Fu);
}

TEST(GraphicsPrimitives, QuadWithCornerColours)
{
    RecordedGraphics rg;
    // The alpha set here multiplies that of every corner, so each expected colour starts with 0x7F
    // while the colour bytes keep their corner's own values.
    rg.g.SetColor(1, 1, 1, 0.5f);
    QuadT<ZarnPoint> q = Square(0, 0, 4);
    rg.g.FillQuad(q, Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 1, 1));
    EXPECT_EQ(V(rg, 0).color, 0x7F0000FFu);
    EXPECT_EQ(V(rg, 1).color, 0x7F00FF00u);
    EXPECT_EQ(V(rg, 2).color, 0x7FFF0000u);
    EXPECT_EQ(V(rg, 3).color, 0x7FFFFFFFu);
    EXPECT_EQ(V(rg, 3).x, 4.0f);
    EXPECT_EQ(V(rg, 3).y, 4.0f);
}

TEST(GraphicsPrimitives, TexturedQuadsKeepTheirUVAndDepth)
{
    RecordedGraphics rg;
    rg.g.SetTexture(2);
    QuadT<ZarnPoint> q = Square(10, 10, 2);
    QuadT<ZarnPoint> uv(ZarnPoint(0.25f, 0.5f), ZarnPoint(0.75f, 0.5f), ZarnPoint(0.25f, 1.0f),
                        ZarnPoint(0.75f, 1.0f));
    rg.g.DrawTexturedQuad(q, uv);
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(V(rg, i).u, uv[i].x);
        EXPECT_EQ(V(rg, i).v, uv[i].y);
        // A quad given as flat points gets depth 1; the quad of 3D vectors below keeps a depth for
        // each corner.
        EXPECT_EQ(V(rg, i).z, 1.0f);
    }
    QuadT<Vector> q3(Vector(0, 0, 5), Vector(1, 0, 6), Vector(0, 1, 7), Vector(1, 1, 8));
    rg.g.DrawTexturedQuad(q3, uv);
    EXPECT_EQ(V(rg, 4).z, 5.0f);
    EXPECT_EQ(V(rg, 7).z, 8.0f);
    EXPECT_EQ(rg.g.GetTexture(), 2);  // textured primitives keep the caller's texture
    rg.g.DrawTexturedQuadGradient(q, uv, 0x11223344, 0x55667788, 0x01020304, 0x0A0B0C0D);
    EXPECT_EQ(V(rg, 8).color, 0x11223344u);
    EXPECT_EQ(V(rg, 11).color, 0x0A0B0C0Du);
    // From here on the red part is halved, so white corners come out as 0xFFFFFF7F, with red in
    // the lowest byte.
    rg.g.SetColor(0.5f, 1, 1, 1);
    rg.g.DrawTexturedQuadGradient(q, uv, Color(1, 1, 1, 1), Color(0, 0, 0, 1), Color(1, 0, 0, 1),
                                  Color(1, 1, 1, 0));
    EXPECT_EQ(V(rg, 12).color, 0xFFFFFF7Fu);
    EXPECT_EQ(V(rg, 13).color, 0xFF000000u);
    EXPECT_EQ(V(rg, 14).color, 0xFF00007Fu);
    EXPECT_EQ(V(rg, 15).color, 0x00FFFF7Fu);
    // Sixteen vertices came before, so this quad is 16 to 19, with the first colour on its top
    // pair. The horizontal one is 20 to 23, with the first colour on 20 and 22.
    rg.g.DrawTexturedQuadGradientV(q, uv, Color(1, 1, 1, 1), Color(0, 0, 0, 1));
    EXPECT_EQ(V(rg, 17).color, 0xFFFFFF7Fu);
    EXPECT_EQ(V(rg, 18).color, 0xFF000000u);
    rg.g.DrawTexturedQuadGradientH(q, uv, Color(1, 1, 1, 1), Color(0, 0, 0, 1));
    EXPECT_EQ(V(rg, 21).color, 0xFF000000u);
    EXPECT_EQ(V(rg, 22).color, 0xFFFFFF7Fu);
}

TEST(GraphicsPrimitives, LineIsAQuadAroundTheSegment)
{
    RecordedGraphics rg;
    rg.g.DrawLine(ZarnPoint(0, 0), ZarnPoint(10, 0), 2.0f);
    // Width 2 puts one vertex 1 unit to each side of the segment, first the pair at the start
    // point and then the pair at the end point.
    const float expected[4][2] = {{0, -1}, {0, 1}, {10, -1}, {10, 1}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(V(rg, i).x, expected[i][0]) << i;
        EXPECT_EQ(V(rg, i).y, expected[i][1]) << i;
    }
    // Zero length: four vertices on the end points.
    rg.g.DrawLine(ZarnPoint(3, 3), ZarnPoint(3, 3), 2.0f);
    // A zero-length line has no direction to divide by. A NaN is unequal to everything, so these
    // checks would also catch a division by the zero length.
    for (int i = 4; i < 8; i++)
    {
        EXPECT_EQ(V(rg, i).x, 3.0f);
        EXPECT_EQ(V(rg, i).y, 3.0f);
    }
    // One packed colour for each end: the first goes to the pair at the start point, the second to
    // the pair at the end point.
    rg.g.DrawLine(ZarnPoint(0, 0), ZarnPoint(0, 4), 4.0f, 0x01010101, 0x02020202);
    EXPECT_EQ(V(rg, 8).color, 0x01010101u);
    EXPECT_EQ(V(rg, 9).color, 0x01010101u);
    EXPECT_EQ(V(rg, 10).color, 0x02020202u);
    EXPECT_EQ(V(rg, 8).x, 2.0f);  // d = (0, -4), p = (-4, 0) * 2 / 4
    EXPECT_EQ(V(rg, 9).x, -2.0f);
}

TEST(GraphicsPrimitives, LineIn3DUsesTheSideVector)
{
    RecordedGraphics rg;
    // Only the direction of the side vector counts, not its length of 5. Half the width, 2, is
    // added and subtracted along z: 1 gives -1 and 3 at the start, 3 gives 1 and 5 at the end.
    rg.g.DrawLine(Vector(0, 0, 1), Vector(10, 0, 3), Vector(0, 0, 5), 4.0f);
    EXPECT_EQ(V(rg, 0).z, -1.0f);
    EXPECT_EQ(V(rg, 1).z, 3.0f);
    EXPECT_EQ(V(rg, 2).z, 1.0f);
    EXPECT_EQ(V(rg, 3).z, 5.0f);
}

TEST(GraphicsPrimitives, TexturedLineTakesTheUVCornersAndEndColours)
{
    RecordedGraphics rg;
    QuadT<ZarnPoint> uv(ZarnPoint(0, 0), ZarnPoint(1, 0), ZarnPoint(0, 1), ZarnPoint(1, 1));
    // The first colour goes to the two start vertices and the second to the two end vertices,
    // while texture corners are taken in index order.
    rg.g.DrawTexturedLine(ZarnPoint(0, 0), ZarnPoint(10, 0), uv, Color(1, 0, 0, 1),
                          Color(0, 1, 0, 1), 2.0f);
    EXPECT_EQ(V(rg, 0).color, 0xFF0000FFu);
    EXPECT_EQ(V(rg, 2).color, 0xFF00FF00u);
    EXPECT_EQ(V(rg, 3).u, 1.0f);
    EXPECT_EQ(V(rg, 3).v, 1.0f);
}

TEST(GraphicsPrimitives, CircleIsSeventyTwoSegmentsFromTheTop)
{
    RecordedGraphics rg;
    rg.g.DrawCircle(ZarnPoint(50, 50), 10.0f, 1.0f);
    // 72 segments of 4 vertices and 6 indices give 288 and 432.
    EXPECT_EQ(rg.g.mVertexCount, 288);
    EXPECT_EQ(rg.g.mIndexCount, 432);
    // The first segment starts straight above the centre: its first two vertices straddle
    // (50, 40) horizontally-ish.
    float midX = (V(rg, 0).x + V(rg, 1).x) * 0.5f;
    // Averaging the two start vertices cancels the line's width and leaves the point on the
    // circle, 10 above the centre.
    float midY = (V(rg, 0).y + V(rg, 1).y) * 0.5f;
    EXPECT_NEAR(midX, 50.0f, 1e-4);
    EXPECT_NEAR(midY, 40.0f, 1e-4);
    // The last segment ends where the first began.
    float endX = (V(rg, 286).x + V(rg, 287).x) * 0.5f;
    // Segment 72 holds vertices 284 to 287, and the last two are its end pair. If the angle steps
    // did not add up to a full turn, the ring would not close here.
    float endY = (V(rg, 286).y + V(rg, 287).y) * 0.5f;
    EXPECT_NEAR(endX, 50.0f, 1e-4);
    EXPECT_NEAR(endY, 40.0f, 1e-4);
}

TEST(GraphicsPrimitives, GradientBurstFrameBands)
{
    RecordedGraphics rg;
    rg.g.FillRect(0, 0, 1, 1);  // base 4 for the burst
    rg.g.FillRectGradientBurst(10, 20, 30, 40, Color(1, 1, 1, 1), Color(0, 0, 0, 0), 5);
    EXPECT_EQ(rg.g.mVertexCount, 12);
    EXPECT_EQ(rg.g.mIndexCount, 30);
    // The inner corners are those of the rectangle, x 10 to 40 and y 20 to 60, and the outer ones
    // lie 5 further out. The lower four vertices alternate outer and inner, unlike the upper four.
    const float pos[8][2] = {{5, 15}, {45, 15}, {10, 20}, {40, 20},
                             {5, 65}, {10, 60}, {45, 65}, {40, 60}};
    const bool inner[8] = {false, false, true, true, false, true, false, true};
    for (int i = 0; i < 8; i++)
    {
        EXPECT_EQ(V(rg, 4 + i).x, pos[i][0]) << i;
        EXPECT_EQ(V(rg, 4 + i).y, pos[i][1]) << i;
        EXPECT_EQ(V(rg, 4 + i).color, inner[i] ? 0xFFFFFFFFu : 0u) << i;
    }
    // Two triangles for each side, in the order top, left, bottom, right. None covers the
    // rectangle itself, so the middle stays unpainted.
    const short bands[24] = {0, 1, 2, 2, 1, 3, 0, 2, 4, 4, 2, 5,
                             4, 5, 6, 5, 6, 7, 1, 3, 6, 6, 3, 7};
    // The first 6 indices belong to the plain rectangle, and the frame's own are raised by its 4
    // vertices.
    for (int i = 0; i < 24; i++) EXPECT_EQ(rg.g.mIndices[6 + i], 4 + bands[i]);
}

TEST(GraphicsPrimitives, GradientBurstReservesEighteen)
{
    RecordedGraphics rg;
    for (int i = 0; i < 2496; i++) rg.g.FillRect(0, 0, 1, 1);     // 9984 vertices
    rg.g.FillRectGradientBurst(0, 0, 1, 1, Color(), Color(), 1);  // 9984 + 18 >= 10000
    // The frame adds only 8 vertices, and 9984 + 8 = 9992 would still fit. The draw shows that
    // space is reserved for 18, and the 8 left are the frame alone in an emptied batch.
    EXPECT_EQ(rg.core.draws.size(), 1u);
    EXPECT_EQ(rg.g.mVertexCount, 8);
}

TEST(GraphicsPrimitives, IndexedShapeCopiesWithTranslationAndRebasedIndices)
{
    RecordedGraphics rg;
    rg.g.Translate(100, 200);
    rg.g.FillRect(0, 0, 1, 1);
    Vertex2D mesh[3];
    for (int i = 0; i < 3; i++)
    {
        mesh[i].x = static_cast<float>(i);
        mesh[i].y = 1.0f;
        mesh[i].z = 7.0f;
        mesh[i].color = 0x12345678u;
        mesh[i].u = 0.5f;
    }
    // The order is reversed so that copying the indices can be told from numbering them afresh: 2,
    // 1, 0 must become 6, 5, 4 behind the rectangle's 4 vertices.
    short idx[3] = {2, 1, 0};
    rg.g.DrawIndexedShape(1, 3, 3, mesh, idx);
    // Vertex 6 is mesh[2], moved from (2, 1) by (100, 200). Its depth, colour and texture
    // coordinate are copied unchanged.
    EXPECT_EQ(V(rg, 6).x, 102.0f);
    EXPECT_EQ(V(rg, 6).y, 201.0f);
    EXPECT_EQ(V(rg, 6).z, 7.0f);
    EXPECT_EQ(V(rg, 6).color, 0x12345678u);
    EXPECT_EQ(V(rg, 6).u, 0.5f);
    EXPECT_EQ(rg.g.mIndices[6], 6);
    EXPECT_EQ(rg.g.mIndices[8], 4);
}

TEST(GraphicsPrimitives, FinishIndexedShapeAppendsRelativeToTheShapeBase)
{
    RecordedGraphics rg;
    rg.g.FillRect(0, 0, 1, 1);
    // Indices passed to the finishing calls count from this base, so with the rectangle's 4
    // vertices ahead, index 2 is stored as 6.
    rg.g.mShapeBase = rg.g.mVertexCount;
    // The first argument is the number of indices that follow; the array overload below takes its
    // count from the array.
    rg.g.FinishIndexedShape(3, 0, 1, 2);
    Array<int> more;
    more.Add(2);
    more.Add(0);
    rg.g.FinishIndexedShape(more);
    EXPECT_EQ(rg.g.mIndexCount, 11);
    EXPECT_EQ(rg.g.mIndices[6], 4);
    EXPECT_EQ(rg.g.mIndices[8], 6);
    EXPECT_EQ(rg.g.mIndices[9], 6);
    EXPECT_EQ(rg.g.mIndices[10], 4);
    // FinishShape is the same helper under the name the pie slices use.
    rg.g.FinishShape(2, 1, 3);
    // Two more indices after 11 give 13, and 1 and 3 are stored as 5 and 7 from the same base of
    // 4.
    EXPECT_EQ(rg.g.mIndexCount, 13);
    EXPECT_EQ(rg.g.mIndices[11], 5);
    EXPECT_EQ(rg.g.mIndices[12], 7);
}

TEST(GraphicsPrimitives, DirectDrawsFlushAndPumpTheirOwnLists)
{
    RecordedGraphics rg;
    rg.g.Translate(10, 10);
    rg.g.FillRect(0, 0, 1, 1);
    rg.g.Draw2DZLine(Vector(0, 0, 2), Vector(10, 0, 4), 2.0f, -1.0f);
    // The batched rectangle must be drawn first to keep the drawing order, so the direct line is
    // the second draw.
    ASSERT_EQ(rg.core.draws.size(), 2u);
    EXPECT_EQ(rg.core.draws[0].vertices.size(), 4u);  // the batch
    // The reference points into the core's list of draws, so it is read before the next draw adds
    // to that list.
    const RecordedDraw& line = rg.core.draws[1];
    ASSERT_EQ(line.vertices.size(), 4u);
    EXPECT_EQ(line.vertices[0].y, -1.0f);  // no translation
    EXPECT_EQ(line.vertices[1].y, 1.0f);
    EXPECT_EQ(line.vertices[2].z, 4.0f);
    EXPECT_EQ(line.indices, (std::vector<short>{0, 1, 2, 1, 2, 3}));

    QuadT<ZarnPoint> q = Square(0, 0, 1);
    // The same unit square serves as position and texture coordinates, so the last corner has u =
    // 1, while its position is moved by the translation.
    rg.g.DrawTexturedZQuad(q, q, 9.0f);
    const RecordedDraw& zq = rg.core.draws.back();
    EXPECT_EQ(zq.vertices[0].x, 10.0f);  // translated
    EXPECT_EQ(zq.vertices[3].z, 9.0f);
    EXPECT_EQ(zq.vertices[3].u, 1.0f);

    Vertex2D tri[6];
    rg.core.Clear();
    rg.g.PumpShape(tri, 2);
    EXPECT_EQ(rg.core.Log(), "DrawShape(2)");
    Array<Vertex2D> verts;
    verts.GuaranteeSize(4, false);
    Array<short> indices;
    // Seven indices make two whole triangles with one index left over.
    for (int i = 0; i < 7; i++) indices.Add(0);
    rg.core.Clear();
    rg.g.PumpIndexedShape(verts, indices);
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2)");  // a trailing partial triangle dropped
    rg.core.Clear();
    rg.g.PumpIndexedShape(verts, 100, indices, 100);  // counts cut to the arrays
    EXPECT_EQ(rg.core.Log(), "DrawIndexedShape(4,2)");
}

}  // namespace
