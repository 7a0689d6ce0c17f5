// Utils' geometry helpers: quads to triangles, merged vertex lists, the pointer grid, line
// crossings and bits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/zarn_utils.h"

namespace
{

class UtilsGeometryTest : public ::testing::Test
{
protected:
    // The test framework calls SetUp before each TEST_F body, so gMath.Go() has run before any
    // helper is used.
    void SetUp() override { gMath.Go(); }
};

// The default colour has all bits set, and z, u and v stay as the constructor leaves them.
Vertex2D V(float x, float y, uint32_t color = 0xFFFFFFFFu)
{
    Vertex2D v;
    v.x = x, v.y = y, v.color = color;
    return v;
}

TEST_F(UtilsGeometryTest, QuadBecomesTwoTriangles)
{
    QuadT<ZarnPoint> corners({0, 0}, {1, 0}, {0, 1}, {1, 1});
    QuadT<ZarnPoint> uv({0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f});
    Array<Vertex2D> out;
    // A leftover vertex shows that the output is replaced: appending would give 7 entries, not 6.
    out.Add(V(9, 9));
    Utils::QuadsToVerts(corners, uv, out);
    ASSERT_EQ(out.Size(), 6);
    // Corners run row by row, so both triangles share the diagonal from corner 1 to corner 2. The
    // second one winds the opposite way to the first.
    int const expected[6] = {0, 1, 2, 1, 2, 3};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(out[k].x, corners[expected[k]].x);
        EXPECT_EQ(out[k].y, corners[expected[k]].y);
        EXPECT_EQ(out[k].u, uv[expected[k]].x);
        EXPECT_EQ(out[k].z, 1.0f);
        EXPECT_EQ(out[k].color, 0xFFFFFFFFu);
    }
}

TEST_F(UtilsGeometryTest, MergesSharedVertices)
{
    Vertex2D const in[6] = {V(0, 0), V(1, 0), V(0, 1), V(1, 0), V(0, 1), V(1, 1)};
    Array<Vertex2D> verts;
    Array<short> indices;
    ASSERT_TRUE(Utils::VertsToIndexedVerts(6, in, verts, indices));
    EXPECT_EQ(verts.Size(), 4);
    // Vertices are numbered in order of first appearance; (1, 1) is the fourth distinct one and
    // gets index 3.
    EXPECT_EQ(std::vector<short>(indices.begin(), indices.end()),
              (std::vector<short>{0, 1, 2, 1, 2, 3}));
}

TEST_F(UtilsGeometryTest, ToleranceAndExactMerging)
{
    // 2 to the power of -21, about 0.00000048: small enough to count as equal in
    // VertsToIndexedVerts, but a different value for the exact comparison of the volume variant.
    float const tiny = 1.0f / (1 << 21);
    Vertex2DMT a{}, b{};
    b.x = tiny;
    Vertex2DMT const in[2] = {a, b};
    Array<Vertex2DMT> verts;
    Array<short> indices;
    ASSERT_TRUE(Utils::VertsToIndexedVerts(2, in, verts, indices));
    EXPECT_EQ(verts.Size(), 1);
    ASSERT_TRUE(Utils::VertsToIndexedVertsInVolume(CubeT<float>(-1, -1, -1, 2, 2, 2), 2, in, verts,
                                                   indices));
    EXPECT_EQ(verts.Size(), 2);
    // Colours never merge when their bits differ.
    Vertex2D const colours[2] = {V(0, 0, 1), V(0, 0, 2)};
    Array<Vertex2D> cv;
    ASSERT_TRUE(Utils::VertsToIndexedVerts(2, colours, cv, indices));
    EXPECT_EQ(cv.Size(), 2);
    // Exact matches merge through the grid; a vertex outside the box is stored anew.
    Vertex2DMT far{};
    far.x = 50;
    Vertex2DMT const grid[4] = {a, a, far, far};
    ASSERT_TRUE(Utils::VertsToIndexedVertsInVolume(CubeT<float>(-1, -1, -1, 2, 2, 2), 4, grid,
                                                   verts, indices));
    EXPECT_EQ(verts.Size(), 3);
    // The two equal vertices inside the box share index 0. The two at x = 50 are equal as well,
    // but get 1 and 2 because no grid cell holds them for lookup.
    EXPECT_EQ(std::vector<short>(indices.begin(), indices.end()), (std::vector<short>{0, 0, 1, 2}));
}

TEST_F(UtilsGeometryTest, RefusesMoreVerticesThanSixteenBitsName)
{
    // A signed short reaches 32767, so indices 0 to 32767 name 32768 vertices and this is one too
    // many. Each x differs, so merging can't bring the number down.
    std::vector<Vertex2DN> many(32769);
    for (size_t i = 0; i < many.size(); ++i) many[i].x = float(i);
    Array<Vertex2DN> verts;
    Array<short> indices;
    EXPECT_FALSE(Utils::VertsToIndexedVerts(int(many.size()), many.data(), verts, indices));
    // A refusal leaves both outputs empty, not partly filled.
    EXPECT_EQ(verts.Size(), 0);
    EXPECT_EQ(indices.Size(), 0);
    EXPECT_TRUE(Utils::VertsToIndexedVerts(32768, many.data(), verts, indices));
    EXPECT_EQ(indices[32767], 32767);
}

TEST_F(UtilsGeometryTest, PointerVolumeGrid)
{
    PointerVolume v;
    v.Go(CubeT<float>(0, 0, 0, 10, 10, 10), 2, false);
    // 10 / 2 = 5 cells, plus one, gives 6 along each axis.
    EXPECT_EQ(v.mAcross, 6);
    EXPECT_EQ(v.mDown, 6);
    EXPECT_EQ(v.mDeep, 6);
    int item = 0;
    v.Add(Vector(-0.05f, 0, 0), &item);
    EXPECT_EQ(v.GetList(Vector(0, 0, 0))->GetCount(), 1);  // the same cell 0
    EXPECT_EQ(&v.mCells[0], v.GetList(Vector(-0.05f, 0, 0)));
    // A point outside yields the shared mOutside list instead of null. 10.5 / 2 would truncate to
    // 5, a valid cell number, so the cell number alone does not decide this.
    EXPECT_EQ(v.GetList(Vector(10.5f, 0, 0)), &v.mOutside);
    // Adding outside the grid drops the item; mOutside stays empty.
    v.Add(Vector(10.5f, 0, 0), &item);
    EXPECT_EQ(v.mOutside.GetCount(), 0);
    PointerVolume unique;
    // With the last argument true, adding the same pointer to a cell again has no effect.
    unique.Go(CubeT<float>(0, 0, 0, 10, 10, 10), 2, true);
    unique.Add(Vector(1, 1, 1), &item);
    unique.Add(Vector(1, 1, 1), &item);
    EXPECT_EQ(unique.GetList(Vector(1, 1, 1))->GetCount(), 1);
    // A grid too large to hold, or no cell size, makes no grid: everything is outside.
    PointerVolume huge;
    // 1000000 / 0.5 is two million cells per axis, about 8e18 in total, far more than an int can
    // count.
    huge.Go(CubeT<float>(0, 0, 0, 1e6f, 1e6f, 1e6f), 0.5f, false);
    EXPECT_EQ(huge.GetList(Vector(1, 1, 1)), &huge.mOutside);
    PointerVolume none;
    none.Go(CubeT<float>(0, 0, 0, 10, 10, 10), 0, false);
    EXPECT_EQ(none.GetList(Vector(1, 1, 1)), &none.mOutside);
}

TEST_F(UtilsGeometryTest, LineCrossings)
{
    Array<ZarnLine> lines;
    lines.Add(ZarnLine(0, 0, 2, 2));
    lines.Add(ZarnLine(0, 2, 2, 0));
    Array<ZarnPoint> out;
    Utils::GetLineIntersections(lines, out);
    // Each crossing is reported once for each of the two lines, hence the same point twice.
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(out[0], ZarnPoint(1, 1));
    EXPECT_EQ(out[1], ZarnPoint(1, 1));
    Array<ZarnLine> parallel;
    parallel.Add(ZarnLine(0, 0, 2, 0));
    parallel.Add(ZarnLine(0, 1, 2, 1));
    Utils::GetLineIntersections(parallel, out);
    // The two points from the previous call are gone, so the output is cleared even when nothing
    // crosses.
    EXPECT_EQ(out.Size(), 0);
    // A single line against a list reports one point per line crossed, in list order: (1, 0), then
    // (1, 1).
    Utils::GetLineIntersections(ZarnLine(1, -1, 1, 5), parallel, out);
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(out[1], ZarnPoint(1, 1));
}

TEST_F(UtilsGeometryTest, Bits)
{
    // 8 is 1 shifted left by 3. Zero has no set bit, and -1 reports that.
    EXPECT_EQ(Utils::GetBitShift(8), 3);
    EXPECT_EQ(Utils::GetBitShift(0), -1);
    EXPECT_EQ(Utils::GetBitLength(11, 8), 5);
}

}  // namespace
