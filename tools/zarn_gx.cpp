// The debug draw list: the records' drawing, the add operations and GX::Draw.
#include "tools/zarn_gx.h"

#include <cmath>

#include "engine/zarn_matrix.h"
#include "engine/zarn_string_utf8.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"

namespace
{

// Page x and y of a world point with the camera of the last Go3D, and its depth.
Vector Project(Graphics& g, Vector world)
{
    return g.Project3D(world);
}

// Keeps only the page position. Triangles filled from such points take the batch's mVertexZ as
// their depth, while FillQuad is handed the projected depth of each corner.
ZarnPoint OnPage(Graphics& g, Vector world)
{
    return ZarnPoint(Project(g, world));
}

void Line(Graphics& g, ZarnPoint a, ZarnPoint b, float thickness)
{
    g.DrawLine(a, b, thickness);
}

void Triangle(Graphics& g, ZarnPoint a, ZarnPoint b, ZarnPoint c, float thickness)
{
    g.DrawLine(a, b, thickness);
    g.DrawLine(b, c, thickness);
    g.DrawLine(c, a, thickness);
}

// One vertex appended to the batch: translated, in the current packed colour, with the
// fill-rect sprite's texture coordinates when one is registered.
void PutVertex(Graphics& g, float x, float y, float z)
{
    Vertex2D* v = g.mCursor;
    ZarnPoint t = g.GetTranslate();
    v->x = x + t.x;
    v->y = y + t.y;
    v->z = z;
    v->color = g.GetPackedColor();
    v->u = g.mFillFlag ? g.mFillUV.x : 0.0f;
    v->v = g.mFillFlag ? g.mFillUV.y : 0.0f;
    // The cursor and the count must move together. Nothing here checks for room, so callers flush
    // beforehand when the batch is nearly full.
    g.mCursor++;
    g.mVertexCount++;
}

// A filled triangle in the batch's plain-triangle mode.
void FillTriangle(Graphics& g, ZarnPoint a, ZarnPoint b, ZarnPoint c)
{
    // Vertices already in the batch belong to the old mode, so they are flushed before the mode
    // changes.
    if (g.mBatchMode != Graphics::kBatchTriangles)
    {
        g.FlushDrawBuffer();
        g.mBatchMode = Graphics::kBatchTriangles;
    }
    g.FreshenRenderMode();
    // Flushes even when the triangle would fit exactly: with 97 vertices of 100, 97 + 3 reaches
    // the limit.
    if (g.mVertexCount + 3 >= g.mMaxVertices) g.FlushDrawBuffer();
    PutVertex(g, a.x, a.y, g.mVertexZ);
    PutVertex(g, b.x, b.y, g.mVertexZ);
    PutVertex(g, c.x, c.y, g.mVertexZ);
}

// A quad of four projected corners (c0 c1 on one side, c2 c3 on the other) in indexed mode.
void FillQuad(Graphics& g, Vector const* corners)
{
    if (g.mBatchMode != Graphics::kBatchIndexed)
    {
        g.FlushDrawBuffer();
        g.mBatchMode = Graphics::kBatchIndexed;
    }
    g.FreshenRenderMode();
    // Goes on without a flush only if more than six vertex places are free; the quad itself takes
    // four vertices and six indices.
    if (g.mVertexCount + 6 >= g.mMaxVertices) g.FlushDrawBuffer();
    // Read after the possible flush, so the indices count from where these four vertices really
    // land.
    int base = g.mVertexCount;
    for (int i = 0; i < 4; i++) PutVertex(g, corners[i].x, corners[i].y, corners[i].z);
    // Two triangles share the diagonal from corner 1 to corner 2. With base 8 the indices are 8,
    // 9, 10 and 10, 9, 11.
    static int const kOrder[6] = {0, 1, 2, 2, 1, 3};
    for (int i : kOrder) g.mIndices[g.mIndexCount++] = static_cast<short>(base + i);
}

// A label's box and its text, centred on x, y with the temporary font.
void Label(Graphics& g, ZarnRect box, String const& text, Color textColor, Color backColor, float x,
           float y)
{
    // The box is drawn first so that the text lies over it.
    g.SetColor(backColor);
    g.FillRect(box);
    g.SetColor(textColor);
    Font& font = g.TempFont();
    // The temporary font belongs to Graphics and has other users, so its justification is put back
    // after drawing.
    int justification = font.mJustification;
    font.mJustification = 0;
    font.Draw(StringUTF8(text), x, y);
    font.mJustification = justification;
}

// Multiplies channel by channel before packing, so white leaves the colour unchanged.
uint32_t PackTimes(Color c, Color by)
{
    return PackColor(c.r * by.r, c.g * by.g, c.b * by.b, c.a * by.a);
}

}  // namespace

// Drawing of the records
// ---------------------------------------------------------------------------------------------

void GXPoint::Draw()
{
    // The pointer is used unchecked here and in the other records. GX::Draw returns early without
    // a Graphics; a direct call to a record's Draw needs one to exist.
    Graphics& g = *gGraphicsPtr;
    g.SetColor(mColor);
    g.FillRect(mPosition.x - mSize / 2, mPosition.y - mSize / 2, mSize, mSize);
}

void GXPoint3D::Draw()
{
    Graphics& g = *gGraphicsPtr;
    g.SetColor(mColor);
    ZarnPoint p = OnPage(g, mPosition);
    // The size is applied after projection, so the square keeps its page size at any distance from
    // the camera.
    g.FillRect(p.x - mSize / 2, p.y - mSize / 2, mSize, mSize);
}

namespace
{

// A record's point on the page: 2D points as they are, world points projected.
ZarnPoint Page(Graphics&, ZarnPoint p)
{
    return p;
}

ZarnPoint Page(Graphics& g, Vector world)
{
    return OnPage(g, world);
}

// The 2D and world records of a shape draw alike once their points are on the page.
template <class Record>
void DrawLineRecord(Record& r)
{
    Graphics& g = *gGraphicsPtr;
    g.SetColor(r.mColor);
    // The record's point type selects the Page overload, which lets one template serve both the 2D
    // and the world record.
    Line(g, Page(g, r.mStart), Page(g, r.mEnd), r.mThickness);
}

template <class Record>
void DrawTriangleRecord(Record& r)
{
    Graphics& g = *gGraphicsPtr;
    g.SetColor(r.mColor);
    Triangle(g, Page(g, r.mA), Page(g, r.mB), Page(g, r.mC), r.mThickness);
}

template <class Record>
void DrawFilledTriangleRecord(Record& r)
{
    Graphics& g = *gGraphicsPtr;
    g.SetColor(r.mColor);
    FillTriangle(g, Page(g, r.mA), Page(g, r.mB), Page(g, r.mC));
}

}  // namespace

void GXLine::Draw()
{
    DrawLineRecord(*this);
}

void GXLine3D::Draw()
{
    DrawLineRecord(*this);
}

void GXDirLine3D::Draw()
{
    Graphics& g = *gGraphicsPtr;
    // Starts from white so that a colour left by the previous record does not tint the line; the
    // colour read back then scales both end colours.
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    Color current = g.GetColor();
    g.DrawLine(OnPage(g, mStart), OnPage(g, mEnd), mThickness,
               static_cast<int>(PackTimes(mStartColor, current)),
               static_cast<int>(PackTimes(mEndColor, current)));
}

void GXTri::Draw()
{
    DrawTriangleRecord(*this);
}

void GXTri3D::Draw()
{
    DrawTriangleRecord(*this);
}

void GXFilledTri::Draw()
{
    DrawFilledTriangleRecord(*this);
}

void GXFilledTri3D::Draw()
{
    DrawFilledTriangleRecord(*this);
}

void GXText::Draw()
{
    Graphics& g = *gGraphicsPtr;
    Label(g, mBox, mText, mTextColor, mBackColor, mPosition.x, mPosition.y);
}

void GXText3D::Draw()
{
    Graphics& g = *gGraphicsPtr;
    ZarnPoint p = OnPage(g, mPosition);
    // Only the width and height of mBox count here, since its x and y were worked out from world
    // coordinates. A 60 by 30 box at page point (200, 100) starts at (170, 85).
    ZarnRect box(p.x - mBox.w / 2, p.y - mBox.h / 2, mBox.w, mBox.h);
    Label(g, box, mText, mTextColor, mBackColor, p.x, p.y + 5.0f);
}

void GXPlane3D::Draw()
{
    Graphics& g = *gGraphicsPtr;
    Vector point = mPlane.point;
    g.SetColor(mColor);
    Line(g, OnPage(g, point), OnPage(g, point + mPlane.normal), mThickness);

    Vector halfU = mU * 0.5f;
    Vector halfV = mV * 0.5f;
    // Corners 0 and 1 lie along u on the low v side, 2 and 3 on the high v side, which is the
    // order FillQuad expects.
    Vector corners[4] = {Project(g, point - halfU - halfV), Project(g, point + halfU - halfV),
                         Project(g, point - halfU + halfV), Project(g, point + halfU + halfV)};
    // The fixed 0.5 replaces the colour's own alpha for the fill and the outline; the normal line
    // above was drawn with the full mColor.
    g.SetColor(mColor.r, mColor.g, mColor.b, 0.5f);
    FillQuad(g, corners);
    ZarnPoint c[4] = {ZarnPoint(corners[0]), ZarnPoint(corners[1]), ZarnPoint(corners[2]),
                      ZarnPoint(corners[3])};
    // The four sides are 0-1, 0-2, 2-3 and 1-3; 1-2 is the fill's diagonal and is not drawn.
    Line(g, c[0], c[1], mThickness);
    Line(g, c[0], c[2], mThickness);
    Line(g, c[2], c[3], mThickness);
    Line(g, c[1], c[3], mThickness);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// The list
// ---------------------------------------------------------------------------------------------

GX::GX()
{
    mShapes.SetUnique(false);
    mShapes.SetAllowNull(false);
    mShapes.SetGrowable(true);
    mShapes.SetShrink(true);
}

GX* GetGX()
{
    // The language makes this initialisation happen once even if threads race to the first call;
    // uses of the object afterwards have no such protection.
    static GX* aGX = new GX;
    return aGX;
}

SmartPointer<GXObj> GX::Keep(GXObj* record)
{
    // Takes the raw record from its maker and gives the list and the caller the same handle. While
    // disabled, the returned handle is the only one.
    SmartPointer<GXObj> handle(record);
    if (mEnabled) mShapes.Add(handle);
    return handle;
}

namespace
{

// A label's box: the text measured with the temporary font at 0, 0, left-justified, grown by 5
// on every side and centred on x, y.
ZarnRect LabelBox(String const& text, float x, float y)
{
    // Without a Graphics there is no font to measure with, so a default rectangle is used and text
    // can still be added.
    ZarnRect r = gGraphicsPtr ? gGraphicsPtr->TempFont().GetBoundingRect(StringUTF8(text), 0, 0, 1)
                              : ZarnRect();
    // A text of 50 by 20 centred on (100, 100) gives a 60 by 30 box starting at (70, 85).
    float w = r.w + 10.0f;
    float h = r.h + 10.0f;
    return ZarnRect(x - w / 2, y - h / 2, w, h);
}

}  // namespace

namespace
{

// A point with the list's offset: 2D points take its x and y, world points all three.
ZarnPoint Shifted(ZarnPoint p, Vector const& offset)
{
    return ZarnPoint(p.x + offset.x, p.y + offset.y);
}

Vector Shifted(Vector p, Vector const& offset)
{
    return p + offset;
}

// The records of one shape in 2D and in the world differ only in their point type.
template <class Record>
GXObj* MakePoint(Vector position, Color color, float size)
{
    // The position arrives with the offset already added, unlike in MakeLine and MakeTriangle,
    // which shift their points themselves. Adding it here would count it twice.
    Record* r = new Record;
    r->mPosition = position;
    r->mColor = color;
    r->mSize = size;
    return r;
}

// P is the point type and selects the matching Shifted overload, so it must agree with the type of
// the record's mStart and mEnd.
template <class Record, class P>
GXObj* MakeLine(P start, P end, Color color, float thickness, Vector const& offset)
{
    Record* r = new Record;
    r->mStart = Shifted(start, offset);
    r->mEnd = Shifted(end, offset);
    r->mColor = color;
    r->mThickness = thickness;
    return r;
}

template <class Record, class P>
GXObj* MakeTriangle(P a, P b, P c, Color color, float thickness, Vector const& offset)
{
    Record* r = new Record;
    r->mA = Shifted(a, offset);
    r->mB = Shifted(b, offset);
    r->mC = Shifted(c, offset);
    r->mColor = color;
    r->mThickness = thickness;
    return r;
}

template <class Record>
GXObj* MakeText(Vector position, String const& text, Color textColor, Color backColor)
{
    Record* r = new Record;
    r->mPosition = position;
    r->mTextColor = textColor;
    r->mBackColor = backColor;
    r->mText = text;
    // Measured once, from the shifted position. Changing mText or mPosition on the record later
    // does not update the box.
    r->mBox = LabelBox(text, position.x, position.y);
    return r;
}

// A 2D position as the records keep it: z is 0.
Vector Position2D(ZarnPoint p, Vector const& offset)
{
    ZarnPoint q = Shifted(p, offset);
    return Vector(q.x, q.y, 0.0f);
}

}  // namespace

SmartPointer<GXObj> GX::AddPoint(ZarnPoint position, Color color, float size)
{
    return Keep(MakePoint<GXPoint>(Position2D(position, mOffset), color, size));
}

SmartPointer<GXObj> GX::AddPoint3D(Vector position, Color color, float size)
{
    return Keep(MakePoint<GXPoint3D>(position + mOffset, color, size));
}

SmartPointer<GXObj> GX::AddLine(ZarnPoint start, ZarnPoint end, Color color, float thickness)
{
    return Keep(MakeLine<GXLine>(start, end, color, thickness, mOffset));
}

SmartPointer<GXObj> GX::AddLine3D(Vector start, Vector end, Color color, float thickness)
{
    return Keep(MakeLine<GXLine3D>(start, end, color, thickness, mOffset));
}

SmartPointer<GXObj> GX::AddDirLine3D(Vector start, Vector end, Color startColor, Color endColor,
                                     float thickness)
{
    // Built by hand because MakeLine sets a single mColor, while this record has one colour for
    // each end.
    GXDirLine3D* r = new GXDirLine3D;
    r->mStart = start + mOffset;
    r->mEnd = end + mOffset;
    r->mStartColor = startColor;
    r->mEndColor = endColor;
    r->mThickness = thickness;
    return Keep(r);
}

SmartPointer<GXObj> GX::AddTri(ZarnPoint a, ZarnPoint b, ZarnPoint c, Color color, float thickness)
{
    return Keep(MakeTriangle<GXTri>(a, b, c, color, thickness, mOffset));
}

SmartPointer<GXObj> GX::AddTri3D(Vector a, Vector b, Vector c, Color color, float thickness)
{
    return Keep(MakeTriangle<GXTri3D>(a, b, c, color, thickness, mOffset));
}

SmartPointer<GXObj> GX::AddFilledTri(ZarnPoint a, ZarnPoint b, ZarnPoint c, Color color,
                                     float thickness)
{
    return Keep(MakeTriangle<GXFilledTri>(a, b, c, color, thickness, mOffset));
}

SmartPointer<GXObj> GX::AddFilledTri3D(Vector a, Vector b, Vector c, Color color, float thickness)
{
    return Keep(MakeTriangle<GXFilledTri3D>(a, b, c, color, thickness, mOffset));
}

SmartPointer<GXObj> GX::AddText(ZarnPoint position, String text, Color textColor, Color backColor)
{
    return Keep(MakeText<GXText>(Position2D(position, mOffset), text, textColor, backColor));
}

SmartPointer<GXObj> GX::AddText3D(Vector position, String text, Color textColor, Color backColor)
{
    return Keep(MakeText<GXText3D>(position + mOffset, text, textColor, backColor));
}

SmartPointer<GXObj> GX::AddPlane3D(Vector point, Vector normal, Color color, float thickness)
{
    GXPlane3D* r = new GXPlane3D;
    // The offset moves the point only; the normal is a direction and must not be shifted.
    point = point + mOffset;
    Vector n = normal.GetNormal();
    r->mPlane.point = point;
    r->mPlane.normal = n;
    // Points p on the plane satisfy n.Dot(p) + d = 0. Point (0, 0, 2) with normal (0, 0, 5) gives
    // n = (0, 0, 1) and d = -2.
    r->mPlane.d = -n.Dot(point);
    // The axes: u towards the foot of point + (1, 1, 1) on the plane, v a quarter turn from u
    // about the normal.
    Vector q = point + Vector(1.0f, 1.0f, 1.0f);
    Vector foot;
    // Follows the normal from q to the plane. For point (0, 0, 2) and a normal along z, q is (1,
    // 1, 3) and the foot (1, 1, 2), so u is about (0.71, 0.71, 0).
    if (!gMath.DoesInfiniteLineIntersectPlane(q, q + normal, r->mPlane, &foot)) foot = Vector();
    r->mU = (foot - point).GetNormal();
    Matrix turn;
    turn.RotateAroundAxis3D(normal, 90.0f);
    // ProcessPoints works in place, so it turns a copy and leaves mU as it was.
    Vector v = r->mU;
    turn.ProcessPoints(&v, 1);
    r->mV = v;
    r->mColor = color;
    r->mThickness = thickness;
    return Keep(r);
}

void GX::AddCube(CubeT<float> box, Color color, float thickness)
{
    // AddLine3D would keep the edges out of the list anyway; returning here avoids building twelve
    // records that nobody receives.
    if (!mEnabled) return;
    float x = box.x, y = box.y, z = box.z;
    float x1 = x + box.xsize, y1 = y + box.ysize, z1 = z + box.zsize;
    // Four edges lie at z, four at z1, and the last four join the two faces.
    Vector const edges[12][2] = {
        {{x, y, z}, {x1, y, z}},     {{x, y, z}, {x, y1, z}},     {{x1, y, z}, {x1, y1, z}},
        {{x, y1, z}, {x1, y1, z}},   {{x, y, z1}, {x1, y, z1}},   {{x, y, z1}, {x, y1, z1}},
        {{x1, y, z1}, {x1, y1, z1}}, {{x, y1, z1}, {x1, y1, z1}}, {{x, y, z}, {x, y, z1}},
        {{x1, y, z}, {x1, y, z1}},   {{x, y1, z}, {x, y1, z1}},   {{x1, y1, z}, {x1, y1, z1}},
    };
    // The corners go in unshifted because AddLine3D adds the offset. The handles are dropped, so
    // an edge can later be reached only through mShapes.
    for (auto const& edge : edges) AddLine3D(edge[0], edge[1], color, thickness);
}

void GX::Draw()
{
    Graphics* g = gGraphicsPtr;
    if (!g) return;
    // Texture and shader are set once for the whole list; the shape records set only their
    // colours.
    g->SetTexture(-1, false);
    g->SetShader(nullptr);
    g->PushColor();
    for (int i = 0; i < mShapes.GetCount(); i++)
    {
        // Holding a handle of its own keeps the record alive while its Draw runs, even if the list
        // changes meanwhile.
        SmartPointer<GXObj> keep = mShapes[i];
        keep->Draw();
    }
    g->PopColor();
}
