// Sprite: the engine's picture on screen, a textured quad cut from a texture page or made from a
// whole picture.
//
// Geometry is held around the sprite's own origin (its centre, y down): mQuad gives the corners
// top-left, top-right, bottom-left, bottom-right and mUV their texture coordinates (0..1 over the
// whole texture). mWidth and mHeight are the logical size before the page packer trimmed the
// transparent border; mFrame is that untrimmed frame. Drawing at a point translates the drawing
// origin (or builds a local matrix) and never changes the sprite.
//
// Texture ownership: a sprite releases its texture on Unload only when it made that texture
// itself (the picture loads). Page sprites only name a page texture that their bundle owns.
// Assigning a sprite (operator=, which is also how Array<Sprite> moves its elements when it
// grows) hands ownership over to the target: the source keeps its texture id but no longer
// releases it, so one texture is never released twice.
//
// Every draw first calls GoLive(true) and draws nothing when the sprite is not loaded. Loads run
// on the calling thread (page loads on asset-loader workers); draws run on the main thread.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_color.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"

class IOBuffer;
class Image;

class Sprite
{
public:
    Sprite();
    virtual ~Sprite();

    // Copies every field and gives the target its own copy of the points. Ownership of the
    // texture moves to the target (see the header comment); a texture the target owned before
    // is released first unless it is the same one.
    Sprite& operator=(Sprite& other);
    // A copy from a sprite that cannot give its texture up never owns that texture.
    Sprite& operator=(Sprite const& other);
    Sprite(Sprite const& other);

    // A second view of another sprite's texture (font glyph copies).
    void ManualLoad(Sprite& other);
    // Like operator=, but the copy never owns the texture.
    void Copy(Sprite* other);

    // --- Loading ---
    // A piece of a texture page (see the .cpp for the arithmetic). A width or height below 1
    // leaves the sprite unchanged.
    void ManualLoad(int texture, ZarnRect rect, int width, int height, float drawW, float drawH,
                    float offsetX, float offsetY, bool rotated);
    // One sprite record without its page byte, then its anchor points. Returns false when the
    // record's point count cannot be right for the bytes left (the record is refused; see
    // BundleLoad).
    bool ManualLoad(int texture, IOBuffer& data);
    // One sprite record with its page byte. Nothing is read when skip is non-zero. A page byte
    // that names no page of the list, or a point count the stream cannot hold, refuses the rest
    // of the stream: the cursor moves to its end (later records read as zeros and load nothing)
    // and the sprite keeps its previous state.
    void BundleLoad(short skip, Array<int>& pages, IOBuffer& data);

    // The whole picture with a texture of its own; format 565, 4444 or 8888.
    virtual bool Load(String name, int unused, bool setLoaded);
    virtual void Load(Image& image, int format, bool setLoaded);
    virtual void Unload();

    // --- Binding and the primitive draws ---
    virtual bool GoLive(bool unused);
    virtual void DrawCore(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv);
    virtual void DrawCore(QuadT<Vector>& corners, QuadT<ZarnPoint>& uv);

    // --- Basic draws ---
    void Draw(float x, float y);
    void Center(float x, float y);
    void Center(Vector v);
    void DrawScaled(Vector v, float s);
    void DrawScaled(float x, float y, float s);
    void DrawScaled(float x, float y, ZarnPoint s);
    void DrawFlipped(float x, float y, float sx, float sy);
    void DrawRotated(float x, float y, float angle);
    void DrawRotatedScaled(float x, float y, float angle, float s);
    void DrawRotatedScaled(float x, float y, float angle, ZarnPoint s);
    void Draw(Matrix& m);
    void Draw(Matrix& m, Matrix& t);
    void Draw(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv);
    void Draw(QuadT<Vector>& corners);
    void Draw(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, Color c0, Color c1, Color c2,
              Color c3);
    void Draw(ZarnRect r);
    void FillRect(float x, float y, float w, float h, float s);

    // A position given as a fraction of the untrimmed frame, as a fraction of the drawn quad.
    void ConvertUVCoordinate(float& u, float& v);

    // --- Segment, telescoped and tiled draws (zarn_sprite_draws_segments.cpp) ---
    struct Segment
    {
        QuadT<ZarnPoint> mCorners;
        QuadT<ZarnPoint> mUV;
    };
    Segment GetSegment(float l, float t, float r, float b);
    void DrawSegment(float x, float y, QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv);
    void DrawSegment(float x, float y, float l, float t, float r, float b);
    void DrawSegmentH(float x, float y, float from, float to);
    void DrawSegmentV(float x, float y, float from, float to);
    void DrawTelescopedH(float x, float y, float width);
    void DrawTelescopedV(float x, float y, float height);
    void DrawTelescoped(float x, float y, float width, float height, bool hollow);
    void DrawTelescopedWithFill(float x, float y, float width, float height, Color fill);
    void DrawTelescopedCorners(float x, float y, float width, float height, Color fill);
    void DrawTiledH(float x, float y, int count);
    void DrawTiledV(float x, float y, int count);
    void DrawTiled(float x, float y, int columns, int rows);
    void DrawTiledScaled(float x, float y, int columns, int rows, float scale);

    // --- Radial, warped and tweaked draws (zarn_sprite_draws_radial.cpp) ---
    void DrawRadial(float x, float y, float from, float to);
    void DrawRadialScaled(float x, float y, float from, float to, float scale);
    void DrawPieSlice45(float x, float y, float from, float to);
    void DrawPieSlice45Scaled(float x, float y, float from, float to, float scale);
    void MakeWarpArray(IPoint size, Array<ZarnPoint>& points, Array<ZarnPoint>& uvs);
    void DrawWarped(IPoint size, ZarnPoint* points, ZarnPoint* uvs, Color* colours);
    void DrawTweaked(ZarnPoint at, ZarnPoint d0, ZarnPoint d1, ZarnPoint d2, ZarnPoint d3);

    // --- Magic borders (zarn_sprite_draws_borders.cpp) ---
    void DrawMagicBorder(float x, float y, float w, float h, bool fill);
    void DrawMagicBorderH(float x, float y, float w);
    void DrawMagicBorderV(float x, float y, float h);
    void DrawMagicBorderH2(float x, float y, float w);
    void DrawMagicBorderEX_LeftRight(float x, float y, float w, float h, bool fill);
    void DrawMagicBorderEX_LeftRight_TopOnly(float x, float y, float w, float h, bool fill);
    void DrawMagicBorderEX_LeftRight_BottomOnly(float x, float y, float w, float h, bool fill);
    void DrawMagicBorderEX_AllCorners(float x, float y, float w, float h, bool fill);

    // --- The record ---
    bool mLoaded = false;
    int mTexture = -1;
    bool mOwnsTexture = false;
    QuadT<ZarnPoint> mQuad;
    QuadT<ZarnPoint> mUV;
    ZarnPoint mCenter;
    ZarnRect mBounds;
    ZarnRect mFrame;
    int mWidth = 0;
    int mHeight = 0;
    ZarnPoint mQuadSize;
    Array<ZarnPoint> mPoints;
    ZarnPoint mTexelSize;
    ZarnPoint mTexelInset;

protected:
    // mQuadSize, mBounds and mCenter from mQuad.
    void ComputeQuadMetrics();
    // Draws mQuad placed with its untrimmed top-left at (x, y): translation by the integer
    // halves of the logical size, as Draw(x, y) does.
    void DrawPieceAt(float x, float y, QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv);
    // One magic-border piece: the screen rectangle with its texture range, through DrawCore.
    void DrawBorderPiece(float left, float top, float right, float bottom, float u0, float v0,
                         float u1, float v1);
    // The top-left corner of a magic border: the sprite as it is, its top-left at (x, y).
    void DrawBorderCorner(float x, float y);
    // The rectangle mQuad spans.
    ZarnRect QuadBounds() const;
};
