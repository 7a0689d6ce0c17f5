// The debug draw list against the recording graphics core: what the add operations store, and
// the batches its records draw.
#include <gtest/gtest.h>

#include "graphics/graphics_recorder.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_rendertosprite.h"
#include "tools/zarn_gx.h"

namespace
{

// Checks the debug draw list by adding records to a GX, drawing them through a Graphics whose core
// records batches, and comparing the vertices, colours and batch kinds. The fixture points
// gGraphicsPtr at the recorder's Graphics before a test and puts the previous pointer back
// afterwards, since drawing code may look the graphics up there. What an add operation stored is
// read through the handle it returns or through mShapes; what it draws is read through DrawList.
class GXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = gGraphicsPtr;
        gGraphicsPtr = &rg.g;
    }
    void TearDown() override { gGraphicsPtr = previous; }

    // Draws the list and hands the batch to the core.
    std::vector<RecordedDraw> DrawList()
    {
        // Clearing first drops the draws of an earlier pass, so a test that calls DrawList twice
        // sees the second pass alone. The result is returned by value and outlives the next
        // clearing.
        rg.core.Clear();
        gx.Draw();
        rg.g.FlushDrawBuffer();
        return rg.core.draws;
    }

    RecordedGraphics rg;
    Graphics* previous = nullptr;
    GX gx;
};

Color const kRed(1, 0, 0, 1);

// GetGX hands out one shared list. The count of 0 holds only as long as nothing earlier in the
// process adds to that list, which is why the other tests use the fixture's own gx.
TEST_F(GXTest, TheOneListIsMadeOnce)
{
    GX* list = GetGX();
    EXPECT_EQ(list, GetGX());
    EXPECT_TRUE(list->mEnabled);
    EXPECT_EQ(list->mShapes.GetCount(), 0);
}

// Callers still get a usable record while the list is disabled. The box is added as well because
// it is made of several records, and none of its edges may slip into the list.
TEST_F(GXTest, WhileDisabledRecordsAreBuiltButNotListed)
{
    gx.mEnabled = false;
    SmartPointer<GXObj> handle = gx.AddLine(ZarnPoint(1, 2), ZarnPoint(3, 4), kRed, 2.0f);
    auto* line = dynamic_cast<GXLine*>(handle.GetPointer());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mEnd.y, 4.0f);
    EXPECT_EQ(line->mThickness, 2.0f);
    gx.AddCube(CubeT<float>(0, 0, 0, 1, 1, 1), kRed, 1.0f);
    EXPECT_EQ(gx.mShapes.GetCount(), 0);
    EXPECT_TRUE(DrawList().empty());
}

// Setting the offset back to zero before reading shows that it was added into the stored position,
// not applied later at drawing. The 2D point takes x and y only: 1 + 10 = 11 and 2 + 20 = 22, with
// z left at 0; the 3D point also gets 3 + 30 = 33.
TEST_F(GXTest, TheOffsetIsAddedWhenAShapeIsAdded)
{
    gx.mOffset = Vector(10, 20, 30);
    auto point = gx.AddPoint(ZarnPoint(1, 2), kRed, 1.0f);
    auto point3D = gx.AddPoint3D(Vector(1, 2, 3), kRed, 1.0f);
    gx.mOffset = Vector(0, 0, 0);
    Vector p = static_cast<GXPoint*>(point.GetPointer())->mPosition;
    Vector q = static_cast<GXPoint3D*>(point3D.GetPointer())->mPosition;
    EXPECT_EQ(p.x, 11.0f);
    EXPECT_EQ(p.y, 22.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(q.x, 11.0f);
    EXPECT_EQ(q.y, 22.0f);
    EXPECT_EQ(q.z, 33.0f);
}

// The texture and colour are set beforehand so that the draw has one state to replace and one to
// keep: texture and shader go to -1, while the green of 0.25 survives.
TEST_F(GXTest, DrawingAnEmptyListSelectsUntexturedDrawingAndKeepsTheColour)
{
    rg.g.SetTexture(3);
    rg.g.SetColor(0.5f, 0.25f, 1.0f, 1.0f);
    EXPECT_TRUE(DrawList().empty());
    EXPECT_NE(rg.core.Log().find("SetTexture(-1)"), std::string::npos) << rg.core.Log();
    EXPECT_NE(rg.core.Log().find("SetShader(-1)"), std::string::npos) << rg.core.Log();
    EXPECT_EQ(rg.g.GetColor().g, 0.25f);
}

// Size 4 reaches 2 to each side of (100, 50), so the corners run from (98, 48) to (102, 52).
// Packed colours hold red in the lowest byte and alpha in the highest, which makes opaque red
// 0xFF0000FF. The second pass shows that drawing does not use the record up.
TEST_F(GXTest, APointFillsItsSquareAndEveryDrawDrawsItAgain)
{
    SmartPointer<GXObj> handle = gx.AddPoint(ZarnPoint(100, 50), kRed, 4.0f);
    for (int pass = 0; pass < 2; pass++)
    {
        std::vector<RecordedDraw> draws = DrawList();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].vertices.size(), 4u);
        EXPECT_EQ(draws[0].vertices[0].x, 98.0f);
        EXPECT_EQ(draws[0].vertices[0].y, 48.0f);
        EXPECT_EQ(draws[0].vertices[3].x, 102.0f);
        EXPECT_EQ(draws[0].vertices[3].y, 52.0f);
        EXPECT_EQ(draws[0].vertices[0].color, 0xFF0000FFu);
    }
    // Removed from the list it is drawn no more; the handle keeps the record.
    EXPECT_TRUE(gx.mShapes.Remove(handle));
    EXPECT_TRUE(DrawList().empty());
    // The list has let go of its reference, so the handle is the record's sole owner.
    EXPECT_EQ(handle.GetShareCount(), 1);
    EXPECT_EQ(static_cast<GXPoint*>(handle.GetPointer())->mSize, 4.0f);
}

// The page's translation reaches these vertices too: 10 + 5 = 15 and 10 + 7 = 17. The point that
// follows needs indexed quads, so the triangle batch ends and a second draw starts, in the order
// of adding. The thickness of 9 adds no vertices to a filled triangle.
TEST_F(GXTest, FilledTrianglesGoIntoAPlainTriangleBatch)
{
    rg.g.Translate(5, 7);
    gx.AddFilledTri(ZarnPoint(0, 0), ZarnPoint(10, 0), ZarnPoint(0, 10), Color(0, 1, 0, 1), 9.0f);
    gx.AddPoint(ZarnPoint(100, 100), kRed, 2.0f);
    std::vector<RecordedDraw> draws = DrawList();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].kind, "triangles");
    ASSERT_EQ(draws[0].vertices.size(), 3u);
    EXPECT_EQ(draws[0].vertices[1].x, 15.0f);
    EXPECT_EQ(draws[0].vertices[2].y, 17.0f);
    EXPECT_EQ(draws[0].vertices[0].z, rg.g.mVertexZ);
    EXPECT_EQ(draws[0].vertices[0].color, 0xFF00FF00u);
    EXPECT_EQ(draws[1].kind, "indexed");
}

// The triangle's three edges take vertices 0 to 11, so vertex 12 is the first corner of the
// separate line, at 50 - 4 / 2 = 48.
TEST_F(GXTest, TrianglesAndLinesAreLinesOfTheirThickness)
{
    gx.AddTri(ZarnPoint(0, 0), ZarnPoint(10, 0), ZarnPoint(0, 10), kRed, 2.0f);
    gx.AddLine(ZarnPoint(0, 50), ZarnPoint(10, 50), kRed, 4.0f);
    std::vector<RecordedDraw> draws = DrawList();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices.size(), 16u);   // four lines, four corners each
    EXPECT_EQ(draws[0].vertices[12].y, 48.0f);  // the line's half thickness above it
}

// Vertex 0 lies at the start and vertex 3 at the end. The end alpha of 0.5 gives 127.5, cut down
// to 0x7F.
TEST_F(GXTest, ADirectionLineIsShadedFromItsStartColourToItsEndColour)
{
    gx.AddDirLine3D(Vector(0, 0, 0), Vector(1, 0, 0), Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f), 2);
    std::vector<RecordedDraw> draws = DrawList();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    EXPECT_EQ(draws[0].vertices[0].color, 0xFF0000FFu);
    EXPECT_EQ(draws[0].vertices[3].color, 0x7FFF0000u);
}

// The box is the measured text plus 10 in each direction. It has to be the first thing drawn, or
// it would cover its own text.
TEST_F(GXTest, ALabelsBoxIsCentredOnItsPosition)
{
    auto handle = gx.AddText(ZarnPoint(200, 100), String("label"), kRed, Color(0, 0, 0, 1));
    auto* text = static_cast<GXText*>(handle.GetPointer());
    ZarnRect measured = rg.g.TempFont().GetBoundingRect(StringUTF8(String("label")), 0, 0, 1);
    EXPECT_EQ(text->mBox.w, measured.w + 10.0f);
    EXPECT_EQ(text->mBox.h, measured.h + 10.0f);
    EXPECT_EQ(text->mBox.x + text->mBox.w / 2, 200.0f);
    EXPECT_EQ(text->mBox.y + text->mBox.h / 2, 100.0f);
    std::vector<RecordedDraw> draws = DrawList();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].vertices[0].x, text->mBox.x);
    EXPECT_EQ(draws[0].vertices[0].color, 0xFF000000u);  // the back colour
}

// The normal (0, 0, 2) is stored at unit length. The foot of (1, 1, 1) on the plane z = 0 is (1,
// 1, 0), which at unit length gives 0.7071 for x and y.
TEST_F(GXTest, APlaneAndItsAxes)
{
    auto handle = gx.AddPlane3D(Vector(0, 0, 0), Vector(0, 0, 2), Color(0, 0, 1, 1), 1.0f);
    auto* plane = static_cast<GXPlane3D*>(handle.GetPointer());
    EXPECT_EQ(plane->mPlane.normal.z, 1.0f);
    EXPECT_EQ(plane->mPlane.d, 0.0f);
    // u points from the point to the foot of (1, 1, 1) on the plane; v is u turned about the
    // normal.
    EXPECT_NEAR(plane->mU.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(plane->mU.y, 0.70710678f, 1e-6f);
    EXPECT_NEAR(plane->mU.Dot(plane->mV), 0.0f, 1e-6f);
    EXPECT_NEAR(plane->mV.Length(), 1.0f, 1e-6f);
    // A normal parallel to (1, 1, 1) leaves both axes zero.
    auto flat = gx.AddPlane3D(Vector(5, 5, 5), Vector(1, 1, 1), kRed, 1.0f);
    auto* collapsed = static_cast<GXPlane3D*>(flat.GetPointer());
    // Here the foot is (5, 5, 5) itself, so there is no direction to take. Expecting exactly 0
    // also rules out a NaN from dividing by a zero length.
    EXPECT_EQ(collapsed->mU.LengthSquared(), 0.0f);
    EXPECT_EQ(collapsed->mV.LengthSquared(), 0.0f);
}

// The normal line keeps the record's alpha, 0.2 * 255 = 51 = 0x33. The square and its edges use
// 0.5 in place of that alpha, not multiplied by it, hence 0x7F from vertex 4 to vertex 23.
TEST_F(GXTest, APlanesSquareIsDrawnAtHalfAlphaAndItsNormalInItsColour)
{
    gx.AddPlane3D(Vector(0, 0, 0), Vector(0, 0, 1), Color(0, 0, 1, 0.2f), 1.0f);
    rg.g.SetColor(0.5f, 0.5f, 0.5f, 1.0f);
    std::vector<RecordedDraw> draws = DrawList();
    ASSERT_EQ(draws.size(), 1u);
    // The normal line, the square's four corners, its four edges.
    ASSERT_EQ(draws[0].vertices.size(), 4u + 4u + 16u);
    EXPECT_EQ(draws[0].vertices[0].color, 0x33FF0000u);
    EXPECT_EQ(draws[0].vertices[4].color, 0x7FFF0000u);
    EXPECT_EQ(draws[0].vertices[23].color, 0x7FFF0000u);
    EXPECT_EQ(rg.g.GetColor().r, 0.5f);  // restored after the list
}

TEST_F(GXTest, WorldPointsAreProjectedAtEveryDrawYFlippedOnlyOnTheScreen)
{
    // An identity camera: x and y in -1..1 span the 800 x 600 page.
    Matrix identity;
    rg.g.SetProjectionMatrix(identity);
    rg.g.Go3D(Vector(0, 0, -1), Vector(0, 0, 0), Vector(0, 1, 0), 60.0f);
    gx.AddPoint3D(Vector(0.5f, 0.5f, 0), kRed, 2.0f);
    std::vector<RecordedDraw> draws = DrawList();
    ASSERT_EQ(draws.size(), 1u);
    // On the screen x is (0.5 + 1) / 2 * 800 = 600 and y is (1 - 0.5) / 2 * 600 = 150, each less
    // half the point's size of 2.
    EXPECT_EQ(draws[0].vertices[0].x, 599.0f);
    EXPECT_EQ(draws[0].vertices[0].y, 149.0f);
    RenderToSprite target;
    target.mTexture = rg.g.CreateRenderer(64, 32, true, true);
    target.mLoaded = true;
    rg.g.RenderTo(target);
    draws = DrawList();
    rg.g.RenderTo();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices[0].x, 599.0f);
    // The same record drawn into a sprite has y = (1 + 0.5) / 2 * 600 = 450, less 1. The page
    // stays 800 x 600 although the target is 64 x 32.
    EXPECT_EQ(draws[0].vertices[0].y, 449.0f);
}

// The corner (1, 2, 3) and the sizes 10, 20, 30 put the far corner at (11, 22, 33). The ninth and
// last records are edges along z, so both end at z = 33.
TEST_F(GXTest, ABoxIsItsTwelveEdges)
{
    gx.AddCube(CubeT<float>(1, 2, 3, 10, 20, 30), kRed, 1.0f);
    ASSERT_EQ(gx.mShapes.GetCount(), 12);
    auto* first = static_cast<GXLine3D*>(gx.mShapes[0].GetPointer());
    auto* ninth = static_cast<GXLine3D*>(gx.mShapes[8].GetPointer());
    auto* last = static_cast<GXLine3D*>(gx.mShapes[11].GetPointer());
    EXPECT_EQ(first->mEnd.x, 11.0f);
    EXPECT_EQ(ninth->mStart.z, 3.0f);
    EXPECT_EQ(ninth->mEnd.z, 33.0f);
    EXPECT_EQ(last->mStart.x, 11.0f);
    EXPECT_EQ(last->mStart.y, 22.0f);
    EXPECT_EQ(last->mEnd.z, 33.0f);
}

}  // namespace
