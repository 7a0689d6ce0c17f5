// Sprite: magic borders. A frame, bar or box of any size drawn from one sprite: the corner art at
// natural size, a thin strip of the texture stretched along the edges and over the middle.
//
// The family reads the sprite's texture rectangle uL..uR across and vT..vB down from mUV (corner
// 0 gives uL and vT, corner 1 uR, corner 2 vB), so it is meant for sprites stored upright in
// their page.
#include "graphics/zarn_sprite.h"
#include "graphics/internal/zarn_sprite_graphics.h"

namespace
{

// The strip fraction: the last 5 per cent of the texture towards the right and bottom edges.
constexpr float kStrip = 0.95f;

// Named edges of the sprite's texture rectangle, so the border draws can pick strips by name. uM
// and vM are the middle lines, uS and vS the start of the last 5 per cent: with uL 0.2 and uR 0.6,
// uM is 0.4 and uS is 0.58.
struct TextureRect
{
    float uL, uR, vT, vB, uM, vM, uS, vS;
};

// Corner 3 is not read. The rectangle is rebuilt from the other three, which holds while the
// texture quad's sides run along u and v.
TextureRect TextureRectOf(QuadT<ZarnPoint> const& uv)
{
    TextureRect t;
    t.uL = uv[0].x;
    t.vT = uv[0].y;
    t.uR = uv[1].x;
    t.vB = uv[2].y;
    t.uM = (t.uL + t.uR) / 2.0f;
    t.vM = (t.vT + t.vB) / 2.0f;
    t.uS = t.uL + kStrip * (t.uR - t.uL);
    t.vS = t.vT + kStrip * (t.vB - t.vT);
    return t;
}

}  // namespace

// Places the piece in the current drawing space, with no shift by the sprite's origin. The texture
// range may run backwards: passing v0 greater than v1 turns the art upside down and u0 greater
// than u1 mirrors it, which the callers use for opposite edges.
void Sprite::DrawBorderPiece(float left, float top, float right, float bottom, float u0, float v0,
                             float u1, float v1)
{
    if (!GoLive(true)) return;
    QuadT<ZarnPoint> corners(ZarnPoint(left, top), ZarnPoint(right, top), ZarnPoint(left, bottom),
                             ZarnPoint(right, bottom));
    QuadT<ZarnPoint> uv(ZarnPoint(u0, v0), ZarnPoint(u1, v0), ZarnPoint(u0, v1), ZarnPoint(u1, v1));
    DrawCore(corners, uv);
}

// mQuad lies around the sprite's centre, so the origin moves by half the logical size. The halves
// are floats, matching the fw * 0.5 and fh * 0.5 of the mirrored corners: a width of 25 shifts by
// 12.5, where an integer half would give 12 and break the symmetry.
void Sprite::DrawBorderCorner(float x, float y)
{
    if (!GoLive(true)) return;
    Graphics& g = SpriteGraphics();
    float tx = x + static_cast<float>(mWidth) * 0.5f;
    float ty = y + static_cast<float>(mHeight) * 0.5f;
    g.Translate(tx, ty);
    DrawCore(mQuad, mUV);
    g.Translate(-tx, -ty);
}

namespace
{

// The sprite itself, mirrored by (sx, sy), its origin at (x, y).
void MirroredCorner(Sprite& s, float sx, float sy, float x, float y)
{
    Matrix m;
    m.Scale(sx, sy, 1.0f);
    // The position is added after the scale, straight into the translation row, so the mirroring
    // flips the art about its own origin and leaves the position alone.
    m.mData.m[3][0] += x;
    m.mData.m[3][1] += y;
    s.Draw(m);
}

}  // namespace

// The sprite is the top-left corner and the other three are mirrored copies. The box should be at
// least two corners wide and high, as nothing here clamps the edge pieces. For a 20 by 20 sprite
// and w = 100, the right corners have their origin at x + 90 and the top edge fills x + 20 to x +
// 80.
void Sprite::DrawMagicBorder(float x, float y, float w, float h, bool fill)
{
    float fw = static_cast<float>(mWidth);
    float fh = static_cast<float>(mHeight);
    DrawBorderCorner(x, y);
    MirroredCorner(*this, -1.0f, 1.0f, x + w - fw * 0.5f, y + fh * 0.5f);
    MirroredCorner(*this, 1.0f, -1.0f, x + fw * 0.5f, y + h - fh * 0.5f);
    MirroredCorner(*this, -1.0f, -1.0f, x + w - fw * 0.5f, y + h - fh * 0.5f);

    TextureRect t = TextureRectOf(mUV);
    // The top edge stretches the narrow strip beside the corner's right side, at full texture
    // height, so the art there should not vary across u.
    DrawBorderPiece(x + fw, y, x + w - fw, y + fh, t.uS, t.vT, t.uR, t.vB);
    // vB and vT are swapped so that the bottom edge is flipped like the corners it joins.
    DrawBorderPiece(x + fw, y + h - fh, x + w - fw, y + h, t.uS, t.vB, t.uR, t.vT);
    DrawBorderPiece(x, y + fh, x + fw, y + h - fh, t.uL, t.vS, t.uR, t.vB);
    DrawBorderPiece(x + w - fw, y + fh, x + w, y + h - fh, t.uR, t.vS, t.uL, t.vB);
    // The middle stretches the small patch at the texture's bottom-right, the part of the corner
    // art that faces the inside of the box.
    if (fill) DrawBorderPiece(x + fw, y + fh, x + w - fw, y + h - fh, t.uS, t.vS, t.uR, t.vB);
}

void Sprite::DrawMagicBorderH(float x, float y, float w)
{
    float fw = static_cast<float>(mWidth);
    float fh = static_cast<float>(mHeight);
    DrawBorderCorner(x, y);
    MirroredCorner(*this, -1.0f, 1.0f, x + w - fw * 0.5f, y + fh * 0.5f);
    TextureRect t = TextureRectOf(mUV);
    DrawBorderPiece(x + fw, y, x + w - fw, y + fh, t.uS, t.vT, t.uR, t.vB);
}

// Sizes come from mQuadSize, the quad as drawn, so a trimmed transparent border takes no room and
// y is the top of the visible art. The lower cap is the upper one flipped, by swapping vT and vB.
void Sprite::DrawMagicBorderV(float x, float y, float h)
{
    float qw = mQuadSize.x;
    float qh = mQuadSize.y;
    TextureRect t = TextureRectOf(mUV);
    DrawBorderPiece(x, y, x + qw, y + qh, t.uL, t.vT, t.uR, t.vB);
    DrawBorderPiece(x, y + h - qh, x + qw, y + h, t.uL, t.vB, t.uR, t.vT);
    DrawBorderPiece(x, y + qh, x + qw, y + h - qh, t.uL, t.vS, t.uR, t.vB);
}

// Keeps both halves of the sprite unmirrored and pulls them apart. With a quad 40 wide and w =
// 100, the halves cover 0 to 20 and 80 to 100.
void Sprite::DrawMagicBorderH2(float x, float y, float w)
{
    float hw = mQuadSize.x / 2.0f;
    float qh = mQuadSize.y;
    TextureRect t = TextureRectOf(mUV);
    DrawBorderPiece(x, y, x + hw, y + qh, t.uL, t.vT, t.uM, t.vB);
    DrawBorderPiece(x + w - hw, y, x + w, y + qh, t.uM, t.vT, t.uR, t.vB);
    // Both u values are uM, so the single middle column of the texture is smeared over the gap.
    DrawBorderPiece(x + hw, y, x + w - hw, y + qh, t.uM, t.vT, t.uM, t.vB);
}

void Sprite::DrawMagicBorderEX_LeftRight(float x, float y, float w, float, bool)
{
    float hw = mQuadSize.x / 2.0f;
    float qh = mQuadSize.y;
    TextureRect t = TextureRectOf(mUV);
    // The same split as DrawMagicBorderH2 with vB at the top, so the picture stands upside down.
    DrawBorderPiece(x, y, x + hw, y + qh, t.uL, t.vB, t.uM, t.vT);
    DrawBorderPiece(x + w - hw, y, x + w, y + qh, t.uM, t.vB, t.uR, t.vT);
    DrawBorderPiece(x + hw, y, x + w - hw, y + qh, t.uM, t.vB, t.uM, t.vT);
}

void Sprite::DrawMagicBorderEX_LeftRight_TopOnly(float x, float y, float w, float h, bool fill)
{
    float hw = mQuadSize.x / 2.0f;
    float qh = mQuadSize.y;
    TextureRect t = TextureRectOf(mUV);
    DrawMagicBorderH2(x, y, w);
    // Below the cap v stays at vB, so the sprite's bottom row is drawn out down to y + h and
    // continues the cap without a step.
    DrawBorderPiece(x, y + qh, x + hw, y + h, t.uL, t.vB, t.uM, t.vB);
    DrawBorderPiece(x + w - hw, y + qh, x + w, y + h, t.uM, t.vB, t.uR, t.vB);
    if (fill) DrawBorderPiece(x + hw, y + qh, x + w - hw, y + h, t.uM, t.vB, t.uM, t.vB);
}

void Sprite::DrawMagicBorderEX_LeftRight_BottomOnly(float x, float y, float w, float h, bool fill)
{
    float hw = mQuadSize.x / 2.0f;
    float qh = mQuadSize.y;
    TextureRect t = TextureRectOf(mUV);
    // The flipped cap sits at the bottom. Its upper edge samples vB, the same row the body above
    // it is stretched from, so the two meet in matching colours.
    float top = y + h - qh;
    DrawBorderPiece(x, top, x + hw, y + h, t.uL, t.vB, t.uM, t.vT);
    DrawBorderPiece(x + w - hw, top, x + w, y + h, t.uM, t.vB, t.uR, t.vT);
    DrawBorderPiece(x + hw, top, x + w - hw, y + h, t.uM, t.vB, t.uM, t.vT);
    DrawBorderPiece(x, y, x + hw, top, t.uL, t.vB, t.uM, t.vB);
    DrawBorderPiece(x + w - hw, y, x + w, top, t.uM, t.vB, t.uR, t.vB);
    if (fill) DrawBorderPiece(x + hw, y, x + w - hw, top, t.uM, t.vB, t.uM, t.vB);
}

// Cuts the sprite into four quarters and moves them to the corners without mirroring, so the art
// may differ from corner to corner. The gaps are filled from the middle lines uM and vM.
void Sprite::DrawMagicBorderEX_AllCorners(float x, float y, float w, float h, bool fill)
{
    float hw = mQuadSize.x / 2.0f;
    float hh = mQuadSize.y / 2.0f;
    TextureRect t = TextureRectOf(mUV);
    DrawBorderPiece(x, y, x + hw, y + hh, t.uL, t.vT, t.uM, t.vM);
    DrawBorderPiece(x + w - hw, y, x + w, y + hh, t.uM, t.vT, t.uR, t.vM);
    DrawBorderPiece(x, y + h - hh, x + hw, y + h, t.uL, t.vM, t.uM, t.vB);
    DrawBorderPiece(x + w - hw, y + h - hh, x + w, y + h, t.uM, t.vM, t.uR, t.vB);
    DrawBorderPiece(x + hw, y, x + w - hw, y + hh, t.uM, t.vT, t.uM, t.vM);
    DrawBorderPiece(x + hw, y + h - hh, x + w - hw, y + h, t.uM, t.vM, t.uM, t.vB);

    // The side edges go to DrawCore column by column, (left, top), (left, bottom), (right, top),
    // (right, bottom), so that u runs across the edge.
    auto side = [&](float left, float right, float u0, float u1) {
        // This piece bypasses DrawBorderPiece, so it has to bind the texture itself.
        if (!GoLive(true)) return;
        float top = y + hh;
        float bottom = y + h - hh;
        QuadT<ZarnPoint> corners(ZarnPoint(left, top), ZarnPoint(left, bottom),
                                 ZarnPoint(right, top), ZarnPoint(right, bottom));
        QuadT<ZarnPoint> uv(ZarnPoint(u0, t.vM), ZarnPoint(u0, t.vM), ZarnPoint(u1, t.vM),
                            ZarnPoint(u1, t.vM));
        DrawCore(corners, uv);
    };
    side(x, x + hw, t.uL, t.uM);
    side(x + w - hw, x + w, t.uM, t.uR);
    // Both ranges are a single point, so the inside takes one flat colour from the centre of the
    // texture.
    if (fill) DrawBorderPiece(x + hw, y + hh, x + w - hw, y + h - hh, t.uM, t.vM, t.uM, t.vM);
}
