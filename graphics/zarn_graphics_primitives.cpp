// Graphics: rectangles, quads, lines and gradients appended to the batch; the direct draws and
// pumps that hand vertex lists straight to the core; the index helpers for outside writers.
#include <cmath>
#include <cstdarg>

#include "engine/zarn_math.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "graphics/internal/zarn_graphics_tables.h"

namespace
{

// Both triangles share the edge between corners 1 and 2, so corners must come row by row
// (top-left, top-right, bottom-left, bottom-right). Corners listed around the outline would make
// the triangles overlap and leave part of the quad uncovered. DirectQuad casts the const away
// because it hands the table over as a plain short pointer.
const short kDirectQuadIndices[6] = {0, 1, 2, 1, 2, 3};

}  // namespace

// The common steps of every batched primitive: unbind for untextured drawing, leave another
// batch mode, apply pending render state, make room for `reserve` vertices, start the shape.
void Graphics::BeginPrimitive(int reserve, bool untextured)
{
    // Textured callers pass false and draw with whatever texture is bound at that moment, so they
    // must bind it beforehand.
    if (untextured) SetTexture(-1, false);
    if (mBatchMode != kBatchIndexed) FlushDrawBuffer();
    FreshenRenderMode();
    // The test uses >=, so a shape that would exactly fill the buffer also starts a new batch:
    // with a limit of 1000 and 994 vertices held, a reserve of 6 flushes. The quad callers reserve
    // 6 although they write 4 vertices and 6 indices.
    if (mVertexCount + reserve >= mMaxVertices) FlushDrawBuffer();
    // Taken only after the possible flushes, so the base is the position where the next PutVertex
    // writes. The index helpers add it to shape-relative indices.
    mShapeBase = mVertexCount;
    mBatchMode = kBatchIndexed;
}

// Writes one vertex at the cursor and shifts x and y by mTranslate, while z goes in unchanged.
// There is no room check here: the caller must have reserved space through BeginPrimitive or the
// checks in DrawIndexedShape.
void Graphics::PutVertex(float x, float y, float z, uint32_t color, float u, float v)
{
    Vertex2D* p = mCursor;
    p->x = x + mTranslate.x;
    p->y = y + mTranslate.y;
    p->z = z;
    p->color = color;
    // While the fill flag is set, all vertices get the single point mFillUV and the u and v
    // arguments are ignored, even those of a textured quad. The whole shape then samples one spot
    // of the bound texture.
    if (mFillFlag)
    {
        p->u = mFillUV.x;
        p->v = mFillUV.y;
    }
    else
    {
        p->u = u;
        p->v = v;
    }
    // Count and cursor move together; the cursor must keep pointing at element mVertexCount, which
    // is how DrawIndexedShape rebuilds it after growing the array.
    mVertexCount++;
    mCursor++;
}

// Relies on four vertices having been written since mShapeBase was taken. With a base of 40, a
// table entry of 3 is stored as index 43.
void Graphics::PutQuadIndices()
{
    for (int i = 0; i < 6; i++)
        mIndices[mIndexCount++] = static_cast<short>(mShapeBase + Index4Array[i]);
}

// Four corners (top-left, top-right, bottom-left, bottom-right) at the vertex Z.
void Graphics::PutQuad(const ZarnPoint* corners, const uint32_t* colors, const ZarnPoint* uv)
{
    // A null uv puts (0, 0) on each corner, which the untextured callers use. All four corners
    // share mVertexZ, so shapes with a depth per corner call PutVertex themselves.
    for (int i = 0; i < 4; i++)
        PutVertex(corners[i].x, corners[i].y, mVertexZ, colors[i], uv ? uv[i].x : 0.0f,
                  uv ? uv[i].y : 0.0f);
    PutQuadIndices();
}

// Rectangles and quads
// ---------------------------------------------------------------------------------------------

void Graphics::FillRect(float x, float y, float w, float h)
{
    BeginPrimitive(6, true);
    ZarnPoint c[4] = {ZarnPoint(x, y), ZarnPoint(x + w, y), ZarnPoint(x, y + h),
                      ZarnPoint(x + w, y + h)};
    uint32_t col[4] = {mPackedColor, mPackedColor, mPackedColor, mPackedColor};
    PutQuad(c, col, nullptr);
}

void Graphics::FillRectGradientV(float x, float y, float w, float h, Color top, Color bottom)
{
    BeginPrimitive(6, true);
    ZarnPoint c[4] = {ZarnPoint(x, y), ZarnPoint(x + w, y), ZarnPoint(x, y + h),
                      ZarnPoint(x + w, y + h)};
    uint32_t t = PackTimesRequested(top);
    uint32_t b = PackTimesRequested(bottom);
    // Colours follow the corner order, so the first two entries tint the top edge and the last two
    // the bottom edge; interpolation across the triangles gives the vertical blend.
    uint32_t col[4] = {t, t, b, b};
    PutQuad(c, col, nullptr);
}

void Graphics::FillRectGradientH(float x, float y, float w, float h, Color left, Color right)
{
    BeginPrimitive(6, true);
    ZarnPoint c[4] = {ZarnPoint(x, y), ZarnPoint(x + w, y), ZarnPoint(x, y + h),
                      ZarnPoint(x + w, y + h)};
    uint32_t l = PackTimesRequested(left);
    uint32_t r = PackTimesRequested(right);
    // Corners 0 and 2 lie on the left edge and 1 and 3 on the right, hence the alternating pattern
    // for a horizontal blend.
    uint32_t col[4] = {l, r, l, r};
    PutQuad(c, col, nullptr);
}

// Draws a frame around the rectangle, not the rectangle itself: four bands run from the inner
// colour on its edge to the outer colour `burst` units outside. With x = 10, w = 20 and burst = 5,
// the inner edges are at 10 and 30 and the outer ones at 5 and 35. A caller that wants the middle
// filled draws it separately.
void Graphics::FillRectGradientBurst(float x, float y, float w, float h, Color inner, Color outer,
                                     float burst)
{
    BeginPrimitive(18, true);
    uint32_t in = PackTimesRequested(inner);
    uint32_t out = PackTimesRequested(outer);
    // The order of these eight vertices is tied to kBands: 0, 1, 4 and 6 are outer corners, 2, 3,
    // 5 and 7 inner ones. Moving a call means renumbering the table.
    PutVertex(x - burst, y - burst, mVertexZ, out, 0.0f, 0.0f);
    PutVertex(x + w + burst, y - burst, mVertexZ, out, 0.0f, 0.0f);
    PutVertex(x, y, mVertexZ, in, 0.0f, 0.0f);
    PutVertex(x + w, y, mVertexZ, in, 0.0f, 0.0f);
    PutVertex(x - burst, y + h + burst, mVertexZ, out, 0.0f, 0.0f);
    PutVertex(x, y + h, mVertexZ, in, 0.0f, 0.0f);
    PutVertex(x + w + burst, y + h + burst, mVertexZ, out, 0.0f, 0.0f);
    PutVertex(x + w, y + h, mVertexZ, in, 0.0f, 0.0f);
    // Each group of six is one band of two triangles, in the order top, left, bottom, right. No
    // triangle joins only inner corners, so the centre stays open.
    static const short kBands[24] = {0, 1, 2, 2, 1, 3, 0, 2, 4, 4, 2, 5,
                                     4, 5, 6, 5, 6, 7, 1, 3, 6, 6, 3, 7};
    for (short i : kBands) mIndices[mIndexCount++] = static_cast<short>(mShapeBase + i);
}

void Graphics::FillQuad(QuadT<ZarnPoint>& quad)
{
    BeginPrimitive(6, true);
    uint32_t col[4] = {mPackedColor, mPackedColor, mPackedColor, mPackedColor};
    PutQuad(quad.mCorner, col, nullptr);
}

// Takes z from each corner instead of mVertexZ, so it bypasses PutQuad. The translation still
// applies to x and y through PutVertex.
void Graphics::FillQuad(QuadT<Vector>& quad)
{
    BeginPrimitive(6, true);
    for (int i = 0; i < 4; i++)
        PutVertex(quad.mCorner[i].x, quad.mCorner[i].y, quad.mCorner[i].z, mPackedColor, 0.0f,
                  0.0f);
    PutQuadIndices();
}

void Graphics::FillQuad(QuadT<ZarnPoint>& quad, Color c0, Color c1, Color c2, Color c3)
{
    BeginPrimitive(6, true);
    uint32_t col[4] = {PackTimesRequested(c0), PackTimesRequested(c1), PackTimesRequested(c2),
                       PackTimesRequested(c3)};
    PutQuad(quad.mCorner, col, nullptr);
}

// Corner i takes texture coordinate i, so both quads must use the same row-by-row order. One
// current colour tints all four corners.
void Graphics::DrawTexturedQuad(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv)
{
    BeginPrimitive(6, false);
    uint32_t col[4] = {mPackedColor, mPackedColor, mPackedColor, mPackedColor};
    PutQuad(corners.mCorner, col, uv.mCorner);
}

void Graphics::DrawTexturedQuad(QuadT<Vector>& corners, QuadT<ZarnPoint>& uv)
{
    BeginPrimitive(6, false);
    for (int i = 0; i < 4; i++)
        PutVertex(corners.mCorner[i].x, corners.mCorner[i].y, corners.mCorner[i].z, mPackedColor,
                  uv.mCorner[i].x, uv.mCorner[i].y);
    PutQuadIndices();
}

// The four ints are already packed colours and their bits go into the vertices unchanged. The
// Color overload packs its arguments first and then ends up here.
void Graphics::DrawTexturedQuadGradient(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, int c0,
                                        int c1, int c2, int c3)
{
    BeginPrimitive(6, false);
    uint32_t col[4] = {static_cast<uint32_t>(c0), static_cast<uint32_t>(c1),
                       static_cast<uint32_t>(c2), static_cast<uint32_t>(c3)};
    PutQuad(corners.mCorner, col, uv.mCorner);
}

void Graphics::DrawTexturedQuadGradient(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, Color c0,
                                        Color c1, Color c2, Color c3)
{
    DrawTexturedQuadGradient(corners, uv, static_cast<int>(PackTimesRequested(c0)),
                             static_cast<int>(PackTimesRequested(c1)),
                             static_cast<int>(PackTimesRequested(c2)),
                             static_cast<int>(PackTimesRequested(c3)));
}

void Graphics::DrawTexturedQuadGradientV(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, Color top,
                                         Color bottom)
{
    BeginPrimitive(6, false);
    uint32_t t = PackTimesRequested(top);
    uint32_t b = PackTimesRequested(bottom);
    uint32_t col[4] = {t, t, b, b};
    PutQuad(corners.mCorner, col, uv.mCorner);
}

void Graphics::DrawTexturedQuadGradientH(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv,
                                         Color left, Color right)
{
    BeginPrimitive(6, false);
    uint32_t l = PackTimesRequested(left);
    uint32_t r = PackTimesRequested(right);
    uint32_t col[4] = {l, r, l, r};
    PutQuad(corners.mCorner, col, uv.mCorner);
}

// Lines
// ---------------------------------------------------------------------------------------------

namespace
{

// The half-width offset of a line from a to b: (d.y, -d.x) × (width / 2) / |d|, d = a - b.
ZarnPoint LineOffset(ZarnPoint a, ZarnPoint b, float width)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // Two equal points have no direction. The zero offset avoids a division by zero and collapses
    // the line's quad to a single point with no area.
    if (len == 0.0f) return ZarnPoint(0.0f, 0.0f);
    // For a = (0, 0), b = (10, 0) and width 4: d = (-10, 0), the length is 10 and k = 0.2, so the
    // offset is (0, 2) and the line covers y from -2 to 2.
    float k = (width / 2.0f) / len;
    return ZarnPoint(dy * k, -dx * k);
}

}  // namespace

void Graphics::DrawLine(ZarnPoint a, ZarnPoint b, float width)
{
    DrawLine(a, b, width, static_cast<int>(mPackedColor), static_cast<int>(mPackedColor));
}

// Builds the line as a quad whose first two corners straddle a and last two straddle b. Each end
// has one packed colour, so a difference between them blends along the length, not across the
// width.
void Graphics::DrawLine(ZarnPoint a, ZarnPoint b, float width, int colorA, int colorB)
{
    BeginPrimitive(6, true);
    ZarnPoint p = LineOffset(a, b, width);
    ZarnPoint c[4] = {ZarnPoint(a.x - p.x, a.y - p.y), ZarnPoint(a.x + p.x, a.y + p.y),
                      ZarnPoint(b.x - p.x, b.y - p.y), ZarnPoint(b.x + p.x, b.y + p.y)};
    uint32_t col[4] = {static_cast<uint32_t>(colorA), static_cast<uint32_t>(colorA),
                       static_cast<uint32_t>(colorB), static_cast<uint32_t>(colorB)};
    PutQuad(c, col, nullptr);
}

// The caller chooses the direction in which the line is widened; only the direction of `side`
// counts, as its length is divided out. With side = (0, 0, 4) and width 2, k is 0.25 and the ends
// are moved by 1 along z.
void Graphics::DrawLine(Vector a, Vector b, Vector side, float width)
{
    BeginPrimitive(6, true);
    float len = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
    Vector p(0.0f, 0.0f, 0.0f);
    // A zero `side` keeps the offset at zero, which gives a quad without area instead of a
    // division by zero.
    if (len > 0.0f)
    {
        float k = (width / 2.0f) / len;
        p = Vector(side.x * k, side.y * k, side.z * k);
    }
    PutVertex(a.x - p.x, a.y - p.y, a.z - p.z, mPackedColor, 0.0f, 0.0f);
    PutVertex(a.x + p.x, a.y + p.y, a.z + p.z, mPackedColor, 0.0f, 0.0f);
    PutVertex(b.x - p.x, b.y - p.y, b.z - p.z, mPackedColor, 0.0f, 0.0f);
    PutVertex(b.x + p.x, b.y + p.y, b.z + p.z, mPackedColor, 0.0f, 0.0f);
    PutQuadIndices();
}

// Texture corners 0 and 1 land on the two sides of a, and 2 and 3 on the two sides of b, so the
// top edge of the texture lies across the start of the line.
void Graphics::DrawTexturedLine(ZarnPoint a, ZarnPoint b, QuadT<ZarnPoint>& uv, float width)
{
    BeginPrimitive(6, false);
    ZarnPoint p = LineOffset(a, b, width);
    ZarnPoint c[4] = {ZarnPoint(a.x - p.x, a.y - p.y), ZarnPoint(a.x + p.x, a.y + p.y),
                      ZarnPoint(b.x - p.x, b.y - p.y), ZarnPoint(b.x + p.x, b.y + p.y)};
    uint32_t col[4] = {mPackedColor, mPackedColor, mPackedColor, mPackedColor};
    PutQuad(c, col, uv.mCorner);
}

void Graphics::DrawTexturedLine(ZarnPoint a, ZarnPoint b, QuadT<ZarnPoint>& uv, Color colorA,
                                Color colorB, float width)
{
    BeginPrimitive(6, false);
    ZarnPoint p = LineOffset(a, b, width);
    ZarnPoint c[4] = {ZarnPoint(a.x - p.x, a.y - p.y), ZarnPoint(a.x + p.x, a.y + p.y),
                      ZarnPoint(b.x - p.x, b.y - p.y), ZarnPoint(b.x + p.x, b.y + p.y)};
    uint32_t ca = PackTimesRequested(colorA);
    uint32_t cb = PackTimesRequested(colorB);
    uint32_t col[4] = {ca, ca, cb, cb};
    PutQuad(c, col, uv.mCorner);
}

// Approximates the circle with 72 chords in the current colour. Each chord is a separate DrawLine,
// so one circle adds 288 vertices and 432 indices, and the batch may be flushed between chords.
void Graphics::DrawCircle(ZarnPoint centre, float radius, float width)
{
    for (int step = 0; step < 72; step++)
    {
        // The last step starts at 71 × 5 = 355 and ends at 360, where the first chord began, which
        // closes the ring.
        float angle = static_cast<float>(step * 5);
        ZarnPoint from = gMath.AngleToVector(angle);
        ZarnPoint to = gMath.AngleToVector(angle + 5.0f);
        DrawLine(ZarnPoint(centre.x + radius * from.x, centre.y + radius * from.y),
                 ZarnPoint(centre.x + radius * to.x, centre.y + radius * to.y), width);
    }
}

// Copies the mesh into the batch, so the caller's arrays are not needed after the return. Indices
// count from the caller's first vertex and are rebased here. The bound texture is kept, and
// PutVertex applies the translation and the fill coordinates as for other shapes.
void Graphics::DrawIndexedShape(int triangles, int vertexCount, int indexCount, Vertex2D* vertices,
                                short* indices)
{
    if (mBatchMode != kBatchIndexed) FlushDrawBuffer();
    FreshenRenderMode();
    // Negative counts are treated as zero, so they cannot reduce the reserve and the copy loops
    // simply do nothing.
    if (vertexCount < 0) vertexCount = 0;
    if (indexCount < 0) indexCount = 0;
    // The check reserves 3 × the triangle count; a mesh with more vertices than that is given the
    // room it needs, so it can never write past the vertex array.
    int reserve = 3 * triangles;
    // Two triangles reserve 6, but a mesh that brings 10 vertices raises the reserve to 10.
    if (reserve < vertexCount) reserve = vertexCount;
    if (mVertexCount + reserve >= mMaxVertices) FlushDrawBuffer();
    // A mesh can be too large even for a freshly flushed buffer, so the array grows. Growth may
    // move the storage, and the old cursor would then point at the former block; it is therefore
    // recomputed from the vertex count.
    if (mVertexCount + vertexCount > mVertices.Size())
    {
        mVertices.GuaranteeSize(mVertexCount + vertexCount, false);
        mCursor = &mVertices[0] + mVertexCount;
    }
    mShapeBase = mVertexCount;
    mBatchMode = kBatchIndexed;
    for (int i = 0; i < vertexCount; i++)
        PutVertex(vertices[i].x, vertices[i].y, vertices[i].z, vertices[i].color, vertices[i].u,
                  vertices[i].v);
    for (int i = 0; i < indexCount; i++)
        mIndices[mIndexCount++] = static_cast<short>(mShapeBase + indices[i]);
}

// Direct draws
// ---------------------------------------------------------------------------------------------

void Graphics::DrawLine(Vector a, Vector b)
{
    // This line goes to the core from a local array instead of through the batch, so PutVertex
    // never sees it and mTranslate is not added here. The count of 1 is in segments, not vertices.
    SetTexture(-1, false);
    Vertex2D v[2];
    v[0] = MakeVertex2D(a, static_cast<int>(mPackedColor), ZarnPoint());
    v[1] = MakeVertex2D(b, static_cast<int>(mPackedColor), ZarnPoint());
    mCore->DrawLine(v, 1, sizeof(Vertex2D));
}

void Graphics::DrawLine(Vector a, Vector b, Color colorA, Color colorB)
{
    SetTexture(-1, false);
    Vertex2D v[2];
    // Packs the colour's own four components with PackColor, whereas the batched gradients use
    // PackTimesRequested.
    v[0] = MakeVertex2D(a, static_cast<int>(PackColor(colorA.r, colorA.g, colorA.b, colorA.a)),
                        ZarnPoint());
    v[1] = MakeVertex2D(b, static_cast<int>(PackColor(colorB.r, colorB.g, colorB.b, colorB.a)),
                        ZarnPoint());
    mCore->DrawLine(v, 1, sizeof(Vertex2D));
}

// Flushes the application's batch, applies the render state and draws four vertices as the
// triangles (0, 1, 2) and (1, 2, 3).
void Graphics::DirectQuad(Vertex2D* vertices)
{
    // Shapes already batched must reach the core before this quad, otherwise they would be drawn
    // on top of it instead of beneath it.
    FlushDrawBuffer();
    FreshenRenderMode();
    mCore->DrawIndexedShape(vertices, const_cast<short*>(kDirectQuadIndices), 4, 2,
                            sizeof(Vertex2D));
}

// Draws a line that can taper, with a depth per end. The perpendicular comes from x and y alone,
// so both corners at an end keep that end's z.
void Graphics::Draw2DZLine(Vector a, Vector b, float widthA, float widthB)
{
    SetTexture(-1, false);
    // A second width of -1 stands for "same as the first" and gives a line of constant width.
    if (widthB == -1.0f) widthB = widthA;
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float len = std::sqrt(dx * dx + dy * dy);
    ZarnPoint p(0.0f, 0.0f);
    // Kept at unit length because each end scales it by its own half width: widths 4 and 2 move
    // the corners by 2 at a and by 1 at b.
    if (len > 0.0f) p = ZarnPoint(dy / len, -dx / len);
    float ha = widthA / 2.0f;
    float hb = widthB / 2.0f;
    // The array persists between calls, so its storage is reused. Its four entries are overwritten
    // each time, and callers on different threads would share them.
    static Array<Vertex2D> aV;
    aV.GuaranteeSize(4, false);
    aV[0] = MakeVertex2D(Vector(a.x - p.x * ha, a.y - p.y * ha, a.z),
                         static_cast<int>(mPackedColor), ZarnPoint());
    aV[1] = MakeVertex2D(Vector(a.x + p.x * ha, a.y + p.y * ha, a.z),
                         static_cast<int>(mPackedColor), ZarnPoint());
    aV[2] = MakeVertex2D(Vector(b.x - p.x * hb, b.y - p.y * hb, b.z),
                         static_cast<int>(mPackedColor), ZarnPoint());
    aV[3] = MakeVertex2D(Vector(b.x + p.x * hb, b.y + p.y * hb, b.z),
                         static_cast<int>(mPackedColor), ZarnPoint());
    DirectQuad(&aV[0]);
}

// Gives all four corners the depth passed in instead of mVertexZ. The translation is added by hand
// because these vertices do not pass through PutVertex.
void Graphics::DrawTexturedZQuad(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, float z)
{
    static Array<Vertex2D> aV;
    aV.GuaranteeSize(4, false);
    for (int i = 0; i < 4; i++)
        aV[i] = MakeVertex2D(
            Vector(corners.mCorner[i].x + mTranslate.x, corners.mCorner[i].y + mTranslate.y, z),
            static_cast<int>(mPackedColor), uv.mCorner[i]);
    DirectQuad(&aV[0]);
}

void Graphics::DrawIndexedShapeTranslated(int triangles, int vertexCount, int indexCount,
                                          Vertex2D* vertices, short* indices)
{
    // Only the first call in a run of direct draws flushes; while the mode stays direct, later
    // calls go straight to the core. The next batched primitive sees the different mode and
    // flushes in turn. Vertices are handed over as given, with no translation added here.
    if (mBatchMode != kBatchDirect) FlushDrawBuffer();
    mCore->DrawIndexedShape(vertices, indices, vertexCount, triangles, sizeof(Vertex2D));
    mBatchMode = kBatchDirect;
}

void Graphics::PumpShape(Vertex2D* vertices, int triangles)
{
    // Flushing first keeps the drawing order, and the pending render state must be applied before
    // the core draws, since this call bypasses BeginPrimitive.
    FlushDrawBuffer();
    FreshenRenderMode();
    mCore->DrawShape(vertices, triangles, sizeof(Vertex2D));
}

void Graphics::PumpShape(Vertex2DMT* vertices, int triangles)
{
    FlushDrawBuffer();
    FreshenRenderMode();
    mCore->DrawShapeMT(vertices, triangles, sizeof(Vertex2DMT));
}

void Graphics::PumpShape(Vertex2DN* vertices, int triangles)
{
    FlushDrawBuffer();
    FreshenRenderMode();
}

void Graphics::PumpIndexedShape(Array<Vertex2D>& vertices, Array<short>& indices)
{
    PumpIndexedShape(vertices, vertices.Size(), indices, indices.Size());
}

void Graphics::PumpIndexedShape(Vertex2D* vertices, int vertexCount, short* indices, int indexCount)
{
    FlushDrawBuffer();
    FreshenRenderMode();
    // The core takes a triangle count, so the index count is divided by three and an incomplete
    // last triangle is dropped: 8 indices draw 2 triangles.
    mCore->DrawIndexedShape(vertices, indices, vertexCount, indexCount / 3, sizeof(Vertex2D));
}

void Graphics::PumpIndexedShape(Array<Vertex2D>& vertices, int vertexCount, Array<short>& indices,
                                int indexCount)
{
    // Counts beyond what the arrays hold would read past them; they are cut to the arrays.
    if (vertexCount > vertices.Size()) vertexCount = vertices.Size();
    if (indexCount > indices.Size()) indexCount = indices.Size();
    // An empty array has no element 0 to take the address of, so null is passed; its count has
    // already been cut to 0 above.
    PumpIndexedShape(vertices.Size() ? &vertices[0] : nullptr, vertexCount,
                     indices.Size() ? &indices[0] : nullptr, indexCount);
}

void Graphics::PumpIndexedShape(Array<Vertex2DN>& vertices, Array<short>& indices)
{
    PumpIndexedShape(vertices, vertices.Size(), indices, indices.Size());
}

void Graphics::PumpIndexedShape(Vertex2DN* vertices, int vertexCount, short* indices,
                                int indexCount)
{
    FlushDrawBuffer();
    FreshenRenderMode();
    // Each vertex type has its own core entry point, and the stride must be the size of that same
    // type or the core would step through the vertices wrongly.
    mCore->DrawIndexedShapeN(vertices, indices, vertexCount, indexCount / 3, sizeof(Vertex2DN));
}

void Graphics::PumpIndexedShape(Array<Vertex2DN>& vertices, int vertexCount, Array<short>& indices,
                                int indexCount)
{
    if (vertexCount > vertices.Size()) vertexCount = vertices.Size();
    if (indexCount > indices.Size()) indexCount = indices.Size();
    PumpIndexedShape(vertices.Size() ? &vertices[0] : nullptr, vertexCount,
                     indices.Size() ? &indices[0] : nullptr, indexCount);
}

void Graphics::PumpIndexedShape(Array<Vertex2DMT>& vertices, Array<short>& indices)
{
    PumpIndexedShape(vertices, vertices.Size(), indices, indices.Size());
}

void Graphics::PumpIndexedShape(Vertex2DMT* vertices, int vertexCount, short* indices,
                                int indexCount)
{
    FlushDrawBuffer();
    FreshenRenderMode();
    mCore->DrawIndexedShapeMT(vertices, indices, vertexCount, indexCount / 3, sizeof(Vertex2DMT));
}

void Graphics::PumpIndexedShape(Array<Vertex2DMT>& vertices, int vertexCount, Array<short>& indices,
                                int indexCount)
{
    if (vertexCount > vertices.Size()) vertexCount = vertices.Size();
    if (indexCount > indices.Size()) indexCount = indices.Size();
    PumpIndexedShape(vertices.Size() ? &vertices[0] : nullptr, vertexCount,
                     indices.Size() ? &indices[0] : nullptr, indexCount);
}

// The vertex layout is known only to the caller, so stride and vertex count are passed on
// unchecked. The whole index array is used.
void Graphics::PumpCustomShape(void* vertices, int vertexCount, int stride, Array<short>& indices)
{
    FlushDrawBuffer();
    FreshenRenderMode();
    mCore->DrawIndexedShape(vertices, indices.Size() ? &indices[0] : nullptr, vertexCount,
                            indices.Size() / 3, stride);
}

// Index helpers
// ---------------------------------------------------------------------------------------------

void Graphics::FinishIndexedShape(int n, ...)
{
    // The list is started and ended in this function because va_end must be called where va_start
    // was. The loop itself lives in the va_list overload, which FinishShape shares.
    va_list args;
    va_start(args, n);
    FinishIndexedShape(n, args);
    va_end(args);
}

void Graphics::FinishIndexedShape(int n, va_list& args)
{
    // Each argument is read as an int, and at least n of them must have been passed. Values are
    // relative to the shape base: with a base of 40, the arguments 0, 1, 2 append 40, 41, 42.
    for (int i = 0; i < n; i++)
        mIndices[mIndexCount++] = static_cast<short>(mShapeBase + va_arg(args, int));
}

void Graphics::FinishShape(int n, ...)
{
    va_list args;
    va_start(args, n);
    FinishIndexedShape(n, args);
    va_end(args);
}

// Same rebasing for indices held in an array; an empty array appends nothing.
void Graphics::FinishIndexedShape(Array<int>& indices)
{
    for (int i = 0; i < indices.Size(); i++)
        mIndices[mIndexCount++] = static_cast<short>(mShapeBase + indices[i]);
}
