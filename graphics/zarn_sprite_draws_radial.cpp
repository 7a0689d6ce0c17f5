// Sprite: pies (the part of the sprite swept by an angle range around its centre), warped grid
// meshes and nudged quads. The pie and the warp write their vertices straight into the batch of
// Graphics; the tweak goes through DrawCore.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/zarn_math.h"
#include "graphics/zarn_sprite.h"
#include "graphics/internal/zarn_sprite_graphics.h"

namespace
{

// Where a direction of length 0.7 from the centre leaves the unit square (0, 0 top-left).
ZarnPoint EdgePoint(ZarnPoint d)
{
    // Two components of a vector of length 0.7 cannot both exceed 0.5, so at most one side
    // matches. For d = (0.6, 0.36) the point is (1, 0.5 + 0.5 * 0.6) = (1, 0.8).
    if (d.x > 0.5f) return ZarnPoint(1.0f, 0.5f + 0.5f * d.y / d.x);
    if (d.x < -0.5f) return ZarnPoint(0.0f, 0.5f - 0.5f * d.y / d.x);
    if (d.y > 0.5f) return ZarnPoint(0.5f + 0.5f * d.x / d.y, 1.0f);
    if (d.y < -0.5f) return ZarnPoint(0.5f - 0.5f * d.x / d.y, 0.0f);
    // Close to a diagonal both components are about 0.495, below the limit. The point is then used
    // as it is, at about 0.995, just short of the corner.
    return ZarnPoint(0.5f + d.x, 0.5f + d.y);
}

// Bypasses DrawCore, so the current translation is added here by hand. There is no room check: the
// caller must have flushed if the batch was too full.
void PutVertex(Graphics& g, ZarnPoint p, ZarnPoint uv, uint32_t colour)
{
    ZarnPoint t = g.GetTranslate();
    Vertex2D& v = *g.mCursor;
    v.x = p.x + t.x;
    v.y = p.y + t.y;
    v.z = g.mVertexZ;
    v.color = colour;
    // In fill mode the vertices share one texture coordinate, which replaces the one passed in.
    if (g.mFillFlag) uv = g.mFillUV;
    v.u = uv.x;
    v.v = uv.y;
    g.mCursor++;
    g.mVertexCount++;
}

// Angles whose octant number does not fit an int cannot be sliced.
bool SliceableAngle(float a)
{
    // 9.0e10 / 45 is 2.0e9, below the int limit of about 2.147e9, which leaves room for the extra
    // octant added at either end.
    return std::isfinite(a) && std::fabs(a) < 9.0e10f;
}

}  // namespace

void Sprite::DrawRadial(float x, float y, float from, float to)
{
    DrawRadialScaled(x, y, from, to, 1.0f);
}

void Sprite::DrawRadialScaled(float x, float y, float from, float to, float scale)
{
    if (!SliceableAngle(from) || !SliceableAngle(to)) return;
    // The cast truncates towards zero, so the loop starts one octant early and ends one late, and
    // the range test drops the surplus. From 30 to 100, k runs from -1 to 3 and the slices are 30
    // to 45, 45 to 90 and 90 to 100.
    int first = static_cast<int>(from / 45.0f) - 1;
    int last = static_cast<int>(to / 45.0f) + 1;
    for (int k = first; k <= last; k++)
    {
        float lo = 45.0f * static_cast<float>(k);
        float hi = lo + 45.0f;
        if (gMath.RangeIntersect(ZarnPoint(from, to), ZarnPoint(lo, hi)))
        {
            DrawPieSlice45Scaled(x, y, std::max(from, lo), std::min(to, hi), scale);
        }
    }
}

void Sprite::DrawPieSlice45(float x, float y, float from, float to)
{
    DrawPieSlice45Scaled(x, y, from, to, 1.0f);
}

// Draws one triangle from the middle of the quad to two points on its edge. The range must stay
// within one octant: across a corner of the quad, the straight side would cut that corner off.
void Sprite::DrawPieSlice45Scaled(float x, float y, float from, float to, float scale)
{
    if (!GoLive(true)) return;
    ZarnPoint fa = EdgePoint(gMath.AngleToVector(from) * 0.7f);
    ZarnPoint fb = EdgePoint(gMath.AngleToVector(to) * 0.7f);

    Graphics& g = SpriteGraphics();
    g.Translate(x, y);
    // Pending indexed shapes must go out before the mode changes to plain triangles, since a batch
    // has one mode.
    if (g.mBatchMode == Graphics::kBatchIndexed) g.FlushDrawBuffer();
    g.FreshenRenderMode();
    if (g.mVertexCount + 3 >= g.mMaxVertices) g.FlushDrawBuffer();
    g.mBatchMode = Graphics::kBatchTriangles;

    // Edge points are fractions of the quad, so the same fraction is applied to positions and
    // texture coordinates. Scaling acts around the sprite's origin.
    ZarnPoint p0 = mQuad[0] * scale;
    ZarnPoint s = (mQuad[3] - mQuad[0]) * scale;
    ZarnPoint u0 = mUV[0];
    ZarnPoint us = mUV[3] - mUV[0];
    uint32_t colour = g.GetPackedColor();
    PutVertex(g, p0 + s * 0.5f, u0 + us * 0.5f, colour);
    PutVertex(g, p0 + fa * s, u0 + fa * us, colour);
    PutVertex(g, p0 + fb * s, u0 + fb * us, colour);
    // The shape's index triple; in the plain-triangle mode it is never drawn.
    g.FinishShape(3, 0, 1, 2);
    g.Translate(-x, -y);
}

void Sprite::MakeWarpArray(IPoint size, Array<ZarnPoint>& points, Array<ZarnPoint>& uvs)
{
    // At least two points a side keep the divisions by size - 1 valid. The size is a copy, so a
    // caller that passed less must use 2 as well when it draws the arrays.
    if (size.x < 2) size.x = 2;
    if (size.y < 2) size.y = 2;
    int64_t count = static_cast<int64_t>(size.x) * size.y;
    if (count > INT32_MAX) return;
    int n = static_cast<int>(count);
    points[n - 1];
    uvs[n - 1];
    ZarnPoint dp = mQuad[3] - mQuad[0];
    ZarnPoint du = mUV[3] - mUV[0];
    for (int j = 0; j < size.y; j++)
    {
        for (int i = 0; i < size.x; i++)
        {
            ZarnPoint f(static_cast<float>(i) / static_cast<float>(size.x - 1),
                        static_cast<float>(j) / static_cast<float>(size.y - 1));
            // Points are stored row by row, the layout DrawWarped reads. With three columns the
            // fractions across are 0, 0.5 and 1.
            points[j * size.x + i] = mQuad[0] + f * dp;
            uvs[j * size.x + i] = mUV[0] + f * du;
        }
    }
}

// Draws an nx by ny grid whose points are relative to the current translation. When colours is
// null the vertices take the current colour; otherwise it needs one entry per point.
void Sprite::DrawWarped(IPoint size, ZarnPoint* points, ZarnPoint* uvs, Color* colours)
{
    if (!GoLive(true)) return;
    int nx = size.x;
    int ny = size.y;
    Graphics& g = SpriteGraphics();
    if (g.mBatchMode != Graphics::kBatchIndexed) g.FlushDrawBuffer();
    g.FreshenRenderMode();
    int64_t cells = (nx > 1 && ny > 1) ? static_cast<int64_t>(nx - 1) * (ny - 1) : 0;
    if (g.mVertexCount + 6 * cells >= g.mMaxVertices) g.FlushDrawBuffer();
    // Grid indices count from 0, so the base is taken after the possible flush, where the first
    // grid vertex will land.
    g.mShapeBase = g.mVertexCount;
    g.mBatchMode = Graphics::kBatchIndexed;
    if (ny < 1 || nx < 1) return;

    // The grid must fit the batch: a larger one would write past the vertex array.
    int64_t vertices = static_cast<int64_t>(nx) * ny;
    // The test above counts cells, which is 0 for a single row or column, and a flush does not
    // help a grid bigger than the whole batch. Both cases are caught here.
    if (g.mVertexCount + vertices > g.mMaxVertices)
    {
        g.FlushDrawBuffer();
        g.mShapeBase = 0;
        if (vertices > g.mMaxVertices) return;
    }

    uint32_t packed = g.GetPackedColor();
    for (int j = 0; j < ny; j++)
    {
        for (int i = 0; i < nx; i++)
        {
            int k = j * nx + i;
            uint32_t colour = packed;
            if (colours)
            {
                Color c = colours[k];
                colour = PackColor(c.r, c.g, c.b, c.a);
            }
            PutVertex(g, points[k], uvs[k], colour);
        }
    }
    if (nx > 1 && ny > 1)
    {
        for (int j = 0; j < ny - 1; j++)
        {
            for (int i = 0; i < nx - 1; i++)
            {
                int k = j * nx + i;
                // Two triangles share the diagonal from k + 1 to k + nx. With nx = 3 the first
                // cell gives 0, 1, 3 and 1, 3, 4.
                g.FinishIndexedShape(6, k, k + 1, k + nx, k + 1, k + nx, k + nx + 1);
            }
        }
    }
}

// The sprite's origin lands on the given point, not its top-left. The offsets move a copy of the
// corners while the texture coordinates stay, so the picture is bent.
void Sprite::DrawTweaked(ZarnPoint at, ZarnPoint d0, ZarnPoint d1, ZarnPoint d2, ZarnPoint d3)
{
    if (!GoLive(true)) return;
    QuadT<ZarnPoint> corners(mQuad[0] + d0, mQuad[1] + d1, mQuad[2] + d2, mQuad[3] + d3);
    Graphics& g = SpriteGraphics();
    g.Translate(at.x, at.y);
    DrawCore(corners, mUV);
    g.Translate(-at.x, -at.y);
}
