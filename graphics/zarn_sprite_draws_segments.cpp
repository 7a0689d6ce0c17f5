// Sprite: segments (rectangular parts of a sprite given as fractions of its size), telescoped
// bars and boxes (outer thirds at natural size, the middle third repeated whole and once
// partially), and tiled rows, columns and grids.
#include "graphics/zarn_sprite.h"
#include "graphics/internal/zarn_sprite_graphics.h"

namespace
{

constexpr float kThird = 1.0f / 3.0f;      // 0.33333334
constexpr float kTwoThirds = 2.0f / 3.0f;  // 0.6666667

// The segment rule applied to one quad (positions or texture coordinates).
QuadT<ZarnPoint> SegmentOf(QuadT<ZarnPoint> const& p, float l, float t, float r, float b)
{
    // Interpolates along the quad's sides. With x from -30 to 30, l = 1/3 and r = 2/3 give -10 to
    // 10. Fractions are not clamped, so values outside 0 to 1 reach beyond the quad.
    QuadT<ZarnPoint> q;
    q[0] = ZarnPoint(p[0].x + l * (p[1].x - p[0].x), p[0].y + t * (p[2].y - p[0].y));
    q[1] = ZarnPoint(p[0].x + r * (p[1].x - p[0].x), p[1].y + t * (p[3].y - p[1].y));
    q[2] = ZarnPoint(p[0].x + l * (p[3].x - p[2].x), p[0].y + b * (p[2].y - p[0].y));
    q[3] = ZarnPoint(p[2].x + r * (p[3].x - p[2].x), p[1].y + b * (p[3].y - p[1].y));
    return q;
}

Color Times(Color a, Color b)
{
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

}  // namespace

// The same fractions cut the positions and the texture, so a piece keeps its natural scale and its
// place within the sprite.
Sprite::Segment Sprite::GetSegment(float l, float t, float r, float b)
{
    Segment s;
    s.mCorners = SegmentOf(mQuad, l, t, r, b);
    s.mUV = SegmentOf(mUV, l, t, r, b);
    return s;
}

void Sprite::DrawSegment(float x, float y, QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv)
{
    if (!GoLive(true)) return;
    Graphics& g = SpriteGraphics();
    g.PushTranslate();
    // Integer halves of the logical size, as in the plain draw: a width of 25 moves by 12. x and y
    // locate the whole sprite's top-left, not the segment's.
    g.Translate(x + static_cast<float>(mWidth / 2), y + static_cast<float>(mHeight / 2));
    DrawCore(corners, uv);
    g.PopTranslate();
}

void Sprite::DrawSegment(float x, float y, float l, float t, float r, float b)
{
    Segment s = GetSegment(l, t, r, b);
    DrawSegment(x, y, s.mCorners, s.mUV);
}

void Sprite::DrawSegmentH(float x, float y, float from, float to)
{
    DrawSegment(x, y, from, 0.0f, to, 1.0f);
}

void Sprite::DrawSegmentV(float x, float y, float from, float to)
{
    DrawSegment(x, y, 0.0f, from, 1.0f, to);
}

// With mWidth 90 and width 200, a third is 30 and n is 140 / 30 = 4.67. Four whole middles cover
// 30 to 150, the partial one 150 to 170 and the right cap 170 to 200. The width should be at least
// two thirds of the sprite, or n turns negative.
void Sprite::DrawTelescopedH(float x, float y, float width)
{
    float third = static_cast<float>(mWidth) / 3.0f;
    float n = (width - 2.0f * third) / third;
    int whole = static_cast<int>(n);

    DrawSegmentH(x, y, 0.0f, kThird);
    Segment middle = GetSegment(kThird, 0.0f, kTwoThirds, 1.0f);
    for (int i = 0; i < whole; i++)
    {
        // The middle piece already lies one third into the sprite, so the first copy needs no
        // offset.
        DrawSegment(x + static_cast<float>(i) * third, y, middle.mCorners, middle.mUV);
    }
    // The leftover shows the left part of the middle third, cut and not squeezed, so the pattern
    // keeps its scale.
    DrawSegmentH(x + static_cast<float>(whole) * third, y, kThird,
                 (n - static_cast<float>(whole)) * kThird + kThird);
    // Positioned as if a whole sprite ended at x + width, which puts the right third flush with
    // the bar's end.
    DrawSegmentH(x + width - static_cast<float>(mWidth), y, kTwoThirds, 1.0f);
}

void Sprite::DrawTelescopedV(float x, float y, float height)
{
    float step = static_cast<float>(mHeight) / 3.0f;
    float n = (height - 2.0f * step) / step;
    int whole = static_cast<int>(n);
    // The cut lines move by the texel inset while the step stays an exact third, so with a
    // positive inset neighbouring pieces overlap slightly and leave no seam.
    float c = kThird + mTexelInset.y;

    DrawSegmentV(x, y, 0.0f, c);
    Segment middle = GetSegment(0.0f, c, 1.0f, 2.0f * c);
    for (int j = 0; j < whole; j++)
    {
        DrawSegment(x, y + static_cast<float>(j) * step, middle.mCorners, middle.mUV);
    }
    DrawSegmentV(x, y + static_cast<float>(whole) * step, c,
                 c + (n - static_cast<float>(whole)) * c);
    DrawSegmentV(x, y + height - static_cast<float>(mHeight), 2.0f * c, 1.0f);
}

// Applies the telescoped bar in both directions at once, as a four by four table of pieces: two
// outer bands, a repeated middle and a partial one per axis.
void Sprite::DrawTelescoped(float x, float y, float width, float height, bool hollow)
{
    float cu = kThird + mTexelInset.x;
    float cv = kThird + mTexelInset.y;
    float stepX = static_cast<float>(mWidth) / 3.0f;
    float stepY = static_cast<float>(mHeight) / 3.0f;
    float nx = (width - 2.0f * stepX) / stepX;
    float ny = (height - 2.0f * stepY) / stepY;
    int wholeX = static_cast<int>(nx);
    int wholeY = static_cast<int>(ny);
    float fx = nx - static_cast<float>(wholeX);
    float fy = ny - static_cast<float>(wholeY);

    // Column ranges left, middle, partial, right; row ranges top, middle, partial, bottom.
    float cols[4][2] = {{0.0f, cu}, {cu, 2.0f * cu}, {cu, cu + fx * cu}, {2.0f * cu, 1.0f}};
    float rows[4][2] = {{0.0f, cv}, {cv, 2.0f * cv}, {cv, cv + fy * cv}, {2.0f * cv, 1.0f}};
    // Every piece computed once: piece[row][column].
    Segment piece[4][4];
    for (int r = 0; r < 4; r++)
    {
        for (int c = 0; c < 4; c++)
        {
            piece[r][c] = GetSegment(cols[c][0], rows[r][0], cols[c][1], rows[r][1]);
        }
    }

    // Draws one row of the box at the given height. Without full, the inner columns are left out
    // and the left and right edges remain.
    auto drawRow = [&](int r, float rowY, bool full) {
        DrawSegment(x, rowY, piece[r][0].mCorners, piece[r][0].mUV);
        if (full)
        {
            for (int i = 0; i < wholeX; i++)
            {
                DrawSegment(x + static_cast<float>(i) * stepX, rowY, piece[r][1].mCorners,
                            piece[r][1].mUV);
            }
            DrawSegment(x + static_cast<float>(wholeX) * stepX, rowY, piece[r][2].mCorners,
                        piece[r][2].mUV);
        }
        DrawSegment(x + width - static_cast<float>(mWidth), rowY, piece[r][3].mCorners,
                    piece[r][3].mUV);
    };

    drawRow(0, y, true);
    // hollow affects the inner rows alone. The top and bottom rows stay complete, so the frame is
    // closed.
    for (int j = 0; j < wholeY; j++) drawRow(1, y + static_cast<float>(j) * stepY, !hollow);
    drawRow(2, y + static_cast<float>(wholeY) * stepY, !hollow);
    drawRow(3, y + height - static_cast<float>(mHeight), true);
}

// Paints the inside as one flat rectangle and then the hollow frame over it. The tint multiplies
// the current colour and is popped before the frame, which keeps the caller's colour.
void Sprite::DrawTelescopedWithFill(float x, float y, float width, float height, Color fill)
{
    Graphics& g = SpriteGraphics();
    g.PushColor();
    g.SetColor(Times(g.GetColor(), fill));
    int k = mWidth / 3;
    int m = mHeight / 3;
    // The rectangle reaches under the frame to hide gaps. For mWidth 90 and width 200 it spans 29
    // to 172, while the frame's inside spans 30 to 170.
    g.FillRect(x + static_cast<float>(k) - 1.0f, y + static_cast<float>(m) - 1.0f,
               width - static_cast<float>(2 * k) + 3.0f, height - static_cast<float>(2 * m) + 3.0f);
    g.PopColor();
    DrawTelescoped(x, y, width, height, true);
}

void Sprite::DrawTelescopedCorners(float x, float y, float width, float height, Color fill)
{
    Graphics& g = SpriteGraphics();
    g.PushColor();
    g.SetColor(Times(g.GetColor(), fill));
    int k = mWidth / 3;
    float fk = static_cast<float>(k);
    float fw = static_cast<float>(mWidth) / 3.0f;
    float fh = static_cast<float>(mHeight) / 3.0f;
    // The flat area is a cross: this rectangle has the full height between the corners, and the
    // next two fill the sides between the upper and lower corners.
    g.FillRect(x + fk - 1.0f, y, width - static_cast<float>(2 * k) + 3.0f, height);
    // Overlaps the corners by half a unit at both ends. With fh = 30 it runs from y + 29.5 to y +
    // height - 29.5.
    g.FillRect(x, y + fh - 0.5f, fk + 0.5f, height - 2.0f * fh + 1.0f);
    g.FillRect(x + width - (fw + 0.5f), y + fh - 0.5f, fk + 0.5f, height - 2.0f * fh + 1.0f);
    g.PopColor();

    float cu = kThird + mTexelInset.x;
    float cv = kThird + mTexelInset.y;
    // Offsets for a whole sprite ending at the box's right and bottom edges, so the corner
    // segments land flush there.
    float right = x + width - static_cast<float>(mWidth);
    float bottom = y + height - static_cast<float>(mHeight);
    DrawSegment(x, y, 0.0f, 0.0f, cu, cv);
    DrawSegment(right, y, 2.0f * cu, 0.0f, 1.0f, cv);
    DrawSegment(x, bottom, 0.0f, 2.0f * cv, cu, 1.0f);
    DrawSegment(right, bottom, 2.0f * cu, 2.0f * cv, 1.0f, 1.0f);
}

// Steps by the logical width, so a trimmed transparent border still separates the tiles. A tile
// that cannot go live leaves its place empty, and a count of zero or less draws nothing.
void Sprite::DrawTiledH(float x, float y, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (GoLive(true)) DrawPieceAt(x, y, mQuad, mUV);
        x += static_cast<float>(mWidth);
    }
}

void Sprite::DrawTiledV(float x, float y, int count)
{
    for (int j = 0; j < count; j++)
    {
        if (GoLive(true)) DrawPieceAt(x, y, mQuad, mUV);
        y += static_cast<float>(mHeight);
    }
}

void Sprite::DrawTiled(float x, float y, int columns, int rows)
{
    if (columns < 1 || rows < 1) return;
    for (int i = 0; i < columns; i++)
    {
        for (int j = 0; j < rows; j++)
        {
            if (!GoLive(true)) continue;
            // Positions are computed from the indices and not summed up, so rounding does not
            // build up over a long row.
            DrawPieceAt(x + static_cast<float>(i) * static_cast<float>(mWidth),
                        y + static_cast<float>(j) * static_cast<float>(mHeight), mQuad, mUV);
        }
    }
}

void Sprite::DrawTiledScaled(float x, float y, int columns, int rows, float scale)
{
    Graphics& g = SpriteGraphics();
    g.PushTranslate();
    // Corners are relative to the sprite's centre, so half a scaled tile is added once here to
    // make x and y the top-left of the grid.
    g.Translate(scale * static_cast<float>(mWidth) * 0.5f,
                scale * static_cast<float>(mHeight) * 0.5f);
    if (columns > 0 && rows > 0)
    {
        for (int i = 0; i < columns; i++)
        {
            for (int j = 0; j < rows; j++)
            {
                if (!GoLive(true)) continue;
                Matrix m;
                m.Scale(scale, scale, scale);
                // The offset is set after the scale, so it has to carry the factor itself: mWidth
                // 10, scale 2 and i = 3 give x + 60.
                m.mData.m[3][0] += x + static_cast<float>(i * mWidth) * scale;
                m.mData.m[3][1] += y + static_cast<float>(j * mHeight) * scale;
                // Transforms a copy, so the sprite's own quad is unchanged for the next tile.
                QuadT<ZarnPoint> corners = mQuad;
                m.ProcessPoints(corners.mCorner, 4);
                DrawCore(corners, mUV);
            }
        }
    }
    // The size test wraps the loops instead of returning early, so this pop matches the push for
    // an empty grid too.
    g.PopTranslate();
}
