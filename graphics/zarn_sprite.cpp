// Sprite: construction, copies, loading from pages and pictures, UV arithmetic and the basic
// draws.
#include "graphics/zarn_sprite.h"

#include <algorithm>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_image.h"
#include "graphics/internal/zarn_sprite_graphics.h"

// Turns a picture, or one record of a sheet page, into a textured quad around the sprite's own
// origin, then draws that quad moved, scaled, turned or stretched. Loading fills corners, texture
// coordinates, bounds and frame together, and the draws work from them. mOwnsTexture decides who
// frees the texture: the sprite that made it from a picture, or the one it was handed to by
// assignment; page sprites and other copies are views. A draw first goes through GoLive, which
// binds the texture and ends the draw when the sprite is not loaded.
thread_local IPoint gOverrideTextureSize;

namespace
{

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and copies
// ---------------------------------------------------------------------------------------------

Sprite::Sprite() = default;

Sprite::~Sprite()
{
    Unload();
    mPoints.Reset();
}

namespace
{

// Releases a texture the sprite made itself before the sprite takes another one (or none).
void ReleaseOwned(Sprite& sprite, int keep)
{
    // When the sprite owns the very id it is about to take (keep), the texture must survive, so it
    // is not unloaded. Passing -1 keeps nothing. Ownership is cleared in every case, so a caller
    // that ends up owning its new texture must set mOwnsTexture afterwards.
    if (sprite.mOwnsTexture && sprite.mTexture >= 0 && sprite.mTexture != keep && gAppPtr &&
        gGraphicsPtr)
    {
        SpriteGraphics().UnloadTexture(sprite.mTexture);
    }
    sprite.mOwnsTexture = false;
}

// Leaves mOwnsTexture out on purpose of its callers: each sets it itself, because two sprites
// owning one id would free it twice.
void CopyFields(Sprite& to, Sprite const& from)
{
    to.mLoaded = from.mLoaded;
    to.mTexture = from.mTexture;
    to.mQuad = from.mQuad;
    to.mUV = from.mUV;
    to.mCenter = from.mCenter;
    to.mBounds = from.mBounds;
    to.mFrame = from.mFrame;
    to.mWidth = from.mWidth;
    to.mHeight = from.mHeight;
    to.mQuadSize = from.mQuadSize;
    to.mPoints.Copy(from.mPoints);
    to.mTexelSize = from.mTexelSize;
    to.mTexelInset = from.mTexelInset;
}

}  // namespace

// Overload resolution picks this one for a source that is not const, and it moves ownership; a
// const source takes the overload below and yields a view. The source's fields change here, which
// is why the parameter cannot be const.
Sprite& Sprite::operator=(Sprite& other)
{
    if (&other == this) return *this;
    ReleaseOwned(*this, other.mTexture);
    bool owns = other.mOwnsTexture;
    CopyFields(*this, other);
    mOwnsTexture = owns;
    // The texture now belongs to the copy: the source may still draw with it but will not
    // release it.
    other.mOwnsTexture = false;
    return *this;
}

Sprite& Sprite::operator=(Sprite const& other)
{
    if (&other == this) return *this;
    ReleaseOwned(*this, other.mTexture);
    CopyFields(*this, other);
    mOwnsTexture = false;
    return *this;
}

// The parameter is const, so the assignment here is the one that makes a view: "Sprite b = a;"
// leaves the texture with a, while a later "b = a;" on a non-const a hands it to b. Delegating to
// Sprite() gives the fields their defaults before ReleaseOwned reads them.
Sprite::Sprite(Sprite const& other) : Sprite()
{
    *this = other;
}

// Marks this sprite loaded whatever the state of the other. Called with itself it only sets
// mLoaded and keeps the texture and its ownership.
void Sprite::ManualLoad(Sprite& other)
{
    if (&other != this)
    {
        // This sprite becomes a view of a texture it did not make.
        ReleaseOwned(*this, other.mTexture);
    }
    mLoaded = true;
    mTexture = other.mTexture;
    if (&other != this)
    {
        mQuad = other.mQuad;
        mUV = other.mUV;
        mCenter = other.mCenter;
        mBounds = other.mBounds;
        mWidth = other.mWidth;
        mHeight = other.mHeight;
        mTexelSize = other.mTexelSize;
        mTexelInset = other.mTexelInset;
        mPoints.Copy(other.mPoints);
    }
    mQuadSize = other.mQuadSize;
}

// Makes a view even of a source that is not const, unlike plain assignment, and takes over the
// source's loaded state. Null and the sprite itself are ignored. The owner must keep the texture
// alive for as long as the view draws.
void Sprite::Copy(Sprite* other)
{
    if (!other || other == this) return;
    ReleaseOwned(*this, other->mTexture);
    CopyFields(*this, *other);
    mOwnsTexture = false;
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

ZarnRect Sprite::QuadBounds() const
{
    // Minimum and maximum over all four corners, so the result does not depend on which corner is
    // leftmost or topmost.
    float minX = mQuad[0].x, maxX = mQuad[0].x, minY = mQuad[0].y, maxY = mQuad[0].y;
    for (int i = 1; i < 4; i++)
    {
        minX = std::min(minX, mQuad[i].x);
        maxX = std::max(maxX, mQuad[i].x);
        minY = std::min(minY, mQuad[i].y);
        maxY = std::max(maxY, mQuad[i].y);
    }
    return ZarnRect(minX, minY, maxX - minX, maxY - minY);
}

// Must run after each change of mQuad, and before mFrame is worked out, which needs mCenter.
// Corners run top left, top right, bottom left, bottom right, so 0 to 1 gives the width and 1 to 3
// the height.
void Sprite::ComputeQuadMetrics()
{
    mQuadSize = ZarnPoint(mQuad[1].x - mQuad[0].x, mQuad[3].y - mQuad[1].y);
    mBounds = QuadBounds();
    mCenter = ZarnPoint(mBounds.x + mBounds.w * 0.5f, mBounds.y + mBounds.h * 0.5f);
}

void Sprite::ManualLoad(int texture, ZarnRect rect, int width, int height, float drawW, float drawH,
                        float offsetX, float offsetY, bool rotated)
{
    // A size below 1 leaves the whole sprite as it was, its old texture included. Records read
    // past the end of a stream come out as zeros and stop here.
    if (width < 1 || height < 1) return;

    // An override of 0 x 0 means none is set, and the texture itself is asked. The variable is per
    // thread, so an override set on one thread does not reach loads on another.
    IPoint size = gOverrideTextureSize;
    if (size.x == 0 && size.y == 0) size = SpriteGraphics().GetTextureDimensions(texture);
    float tw = static_cast<float>(size.x);
    float th = static_cast<float>(size.y);

    mTexelSize = ZarnPoint(1.0f / tw, 1.0f / th);
    float k = SpriteGraphics().KludgeTexels();
    mTexelInset = ZarnPoint(k / tw, k / th);
    // A page sprite names its bundle's page; a texture it made before is given back.
    ReleaseOwned(*this, texture);
    mTexture = texture;

    rect.y += k;
    rect.x += k;
    rect.w -= k * 0.5f;
    rect.h -= k * 0.5f;

    mWidth = width;
    mHeight = height;

    float u0 = rect.x / tw;
    float u1 = (rect.x + rect.w) / tw;
    float v0 = rect.y / th;
    float v1 = (rect.y + rect.h) / th;
    if (!rotated)
    {
        // The offset is the centre of the drawn piece relative to the sprite's origin: drawW 40
        // with offsetX 5 spans -15 to 25.
        float left = offsetX - drawW / 2.0f;
        float right = offsetX + drawW / 2.0f;
        float top = offsetY - drawH / 2.0f;
        float bottom = offsetY + drawH / 2.0f;
        mQuad = QuadT<ZarnPoint>(ZarnPoint(left, top), ZarnPoint(right, top),
                                 ZarnPoint(left, bottom), ZarnPoint(right, bottom));
        mUV = QuadT<ZarnPoint>(ZarnPoint(u0, v0), ZarnPoint(u1, v0), ZarnPoint(u0, v1),
                               ZarnPoint(u1, v1));
    }
    else
    {
        float p = SpriteGraphics().KludgePixels();
        // A rotated piece lies on its side in the page, so drawW and drawH change places: 30 by 10
        // in the page becomes a quad 10 wide and 30 tall. The offsets swap axes in the same way.
        float hw = drawH / 2.0f;
        float hh = drawW / 2.0f;
        ZarnPoint move(offsetY, offsetX - p);
        mQuad = QuadT<ZarnPoint>(ZarnPoint(-hw, -hh) + move, ZarnPoint(hw, -hh) + move,
                                 ZarnPoint(-hw, hh) + move, ZarnPoint(hw, hh) + move);
        // The page rectangle's right edge (u1) becomes the top of the quad and its top edge (v0)
        // the left side, a quarter turn counter-clockwise. The order must match the corner order
        // of mQuad.
        mUV = QuadT<ZarnPoint>(ZarnPoint(u1, v0), ZarnPoint(u1, v1), ZarnPoint(u0, v0),
                               ZarnPoint(u0, v1));
    }

    ComputeQuadMetrics();
    // The full width x height area, of which the quad may cover only a part. Without rotation
    // mCenter equals the offset, the two cancel, and the frame is centred on the origin: width 100
    // runs from -50 to 50. ConvertUVCoordinate relies on this.
    mFrame = ZarnRect(mCenter.x - offsetX - static_cast<float>(width) / 2.0f,
                      mCenter.y - offsetY - static_cast<float>(height) / 2.0f,
                      static_cast<float>(width), static_cast<float>(height));
    mLoaded = true;
}

namespace
{

// The fields of one sprite record after its page byte, and its anchor points.
struct SpriteRecord
{
    ZarnRect rect;
    int width = 0;
    int height = 0;
    float drawW = 0.0f;
    float drawH = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool rotated = false;
    int count = 0;

    // Reads up to the point count. False when that count cannot be right for the bytes left:
    // each anchor point is two floats, and a count the stream cannot hold must not make a point
    // list grow to it.
    bool ReadHead(IOBuffer& data)
    {
        // The order of these reads is the record's layout; the page byte has been read by the
        // caller.
        rect.x = data.ReadFloat();
        rect.y = data.ReadFloat();
        rect.w = data.ReadFloat();
        rect.h = data.ReadFloat();
        width = data.ReadInt();
        height = data.ReadInt();
        drawW = data.ReadFloat();
        drawH = data.ReadFloat();
        offsetX = data.ReadFloat();
        offsetY = data.ReadFloat();
        rotated = data.ReadBool();
        count = data.ReadInt();
        // Eight bytes per point: with 20 bytes left a count of 2 passes and 3 is refused. Dividing
        // the bytes left, rather than multiplying the count, cannot overflow.
        return count >= 0 && count <= data.GetBytesLeft() / 8;
    }
};

}  // namespace

bool Sprite::ManualLoad(int texture, IOBuffer& data)
{
    SpriteRecord r;
    // A refused head leaves the sprite untouched, but the stream already stands behind the head.
    if (!r.ReadHead(data)) return false;
    ManualLoad(texture, r.rect, r.width, r.height, r.drawW, r.drawH, r.offsetX, r.offsetY,
               r.rotated);
    // The points are read even when the call above turned the size down, so the cursor ends at the
    // next record. True therefore means that the record was consumed, not that the sprite is
    // loaded.
    for (int i = 0; i < r.count; i++)
    {
        ZarnPoint p;
        p.x = data.ReadFloat();
        p.y = data.ReadFloat();
        mPoints[i] = p;
    }
    return true;
}

void Sprite::BundleLoad(short skip, Array<int>& pages, IOBuffer& data)
{
    // A skipped sprite reads nothing: the cursor stays where it is.
    if (skip != 0) return;
    // Taken before the first read, so that once a bad record has sent the stream to its end, the
    // records after it do not each print a line.
    bool wasReadable = !data.IsAtEnd() && !data.IsError();
    int start = data.GetCursor();
    int page = data.ReadChar();
    if (page >= 0 && page < pages.Size())
    {
        int texture = pages[page];
        if (texture >= 0)
        {
            if (ManualLoad(texture, data)) return;
        }
        else
        {
            // A page that failed to load: the record is passed over and the sprite stays as it
            // was.
            SpriteRecord r;
            if (r.ReadHead(data))
            {
                // ReadHead has limited the count to the bytes left, so this product neither
                // overflows nor passes the end.
                data.FastForward(r.count * 8);
                return;
            }
        }
        // Reached when ReadHead refused the point count, whether the page has a texture or not.
        if (wasReadable)
        {
            gConsole.Out(
                "Sheet data \"%s\": sprite record at byte %d has an impossible point count: the "
                "rest of the stream is refused",
                RecordStreamName(data), start);
        }
    }
    else if (wasReadable)
    {
        gConsole.Out(
            "Sheet data \"%s\": sprite record at byte %d names page %d of %d: the rest of the "
            "stream is refused",
            RecordStreamName(data), start, page, pages.Size());
    }
    // Later records read as zeros (width 0) and leave their sprites as they are.
    data.SeekEnd();
}

void Sprite::Load(Image& image, int format, bool setLoaded)
{
    mLoaded = false;
    // Read before MakePow2, which may enlarge the caller's picture. Quad and frame use this
    // original size, while the texture coordinates divide it by the new one: 100 x 60 in a 128 x
    // 64 texture ends near u 0.78 and v 0.94.
    int w = image.mWidth;
    int h = image.mHeight;
    mWidth = w;
    mHeight = h;

    Graphics& g = SpriteGraphics();
    if (g.MustPow2Textures()) image.MakePow2(true);
    float tw = static_cast<float>(image.mWidth);
    float th = static_cast<float>(image.mHeight);

    // With another format no texture is made: the sprite keeps its present one, with its
    // ownership, and only the geometry is worked out anew.
    if (format == 565 || format == 4444 || format == 8888)
    {
        // The sprite owns exactly the texture it makes here; one it made before goes first.
        ReleaseOwned(*this, -1);
        int texture = -1;
        if (format == 565)
            texture = g.LoadTexture565(image);
        else if (format == 4444)
            texture = g.LoadTexture4444(image);
        else
            texture = g.LoadTexture(image);
        mTexture = texture;
        // A failed load gives a negative id, which must not count as owned.
        mOwnsTexture = texture >= 0;
    }

    float fw = static_cast<float>(w);
    float fh = static_cast<float>(h);
    mQuad = QuadT<ZarnPoint>(ZarnPoint(-fw / 2.0f, -fh / 2.0f), ZarnPoint(fw / 2.0f, -fh / 2.0f),
                             ZarnPoint(-fw / 2.0f, fh / 2.0f), ZarnPoint(fw / 2.0f, fh / 2.0f));
    float k = g.KludgeTexels() / fw;
    mUV = QuadT<ZarnPoint>(ZarnPoint(k, k), ZarnPoint(fw / tw - k, k), ZarnPoint(k, fh / th - k),
                           ZarnPoint(fw / tw - k, fh / th - k));
    ComputeQuadMetrics();
    mFrame = ZarnRect(mCenter.x - fw / 2.0f, mCenter.y - fh / 2.0f, fw, fh);
    // With setLoaded false everything is prepared, but GoLive keeps refusing to draw.
    mLoaded = setLoaded;
}

// The unnamed format argument is ignored: the texture is made as 8888. The result tells whether
// there is a texture, independent of setLoaded.
bool Sprite::Load(String name, int, bool setLoaded)
{
    Image image;
    // Empty pictures are turned away here because the load below divides by the picture's size.
    if (!image.Load(name) || image.mWidth < 1 || image.mHeight < 1)
    {
        // No picture: no texture is made and the sprite does not count as loaded.
        mLoaded = false;
        return false;
    }
    Load(image, 8888, setLoaded);
    return mTexture >= 0;
}

void Sprite::Unload()
{
    // Without the application nothing is touched, not even the fields.
    if (!gAppPtr) return;
    mLoaded = false;
    if (mTexture >= 0)
    {
        // Without the drawing interface (gone before the sprite) its textures went with it.
        if (mOwnsTexture && gGraphicsPtr) SpriteGraphics().UnloadTexture(mTexture);
        // Forgetting the id makes a second call harmless, such as the destructor's after an
        // explicit Unload. A view only drops its id here; the texture stays with its owner.
        mTexture = -1;
        mOwnsTexture = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Binding and the primitive draws
// ---------------------------------------------------------------------------------------------

bool Sprite::GoLive(bool)
{
    // False lets the graphics object pass over a texture that is bound already; RenderToSprite
    // overrides this method to force the binding.
    if (mLoaded) SpriteGraphics().SetTexture(mTexture, false);
    return mLoaded;
}

// Draws with whatever texture is bound, so GoLive must have succeeded first.
void Sprite::DrawCore(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv)
{
    SpriteGraphics().DrawTexturedQuad(corners, uv);
}

void Sprite::DrawCore(QuadT<Vector>& corners, QuadT<ZarnPoint>& uv)
{
    SpriteGraphics().DrawTexturedQuad(corners, uv);
}

// ---------------------------------------------------------------------------------------------
// Basic draws
// ---------------------------------------------------------------------------------------------

namespace
{

ZarnPoint QuadAverage(QuadT<ZarnPoint> const& q)
{
    return ZarnPoint((((q[0].x + q[1].x) + q[2].x) + q[3].x) / 4.0f,
                     (((q[0].y + q[1].y) + q[2].y) + q[3].y) / 4.0f);
}

// Adds to the matrix's translation directly. The draws below call it last, so x and y are not
// scaled or turned.
void Place(Matrix& m, float x, float y)
{
    m.mData.m[3][0] += x;
    m.mData.m[3][1] += y;
}

}  // namespace

void Sprite::DrawPieceAt(float x, float y, QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv)
{
    Graphics& g = SpriteGraphics();
    // Here x and y name the top left of the full picture, while the quad lies around the origin,
    // hence the shift by half the size. The division is in whole numbers, which keeps odd sizes on
    // whole pixels: width 101 at x 10 shifts by 60.
    float tx = x + static_cast<float>(mWidth / 2);
    float ty = y + static_cast<float>(mHeight / 2);
    g.Translate(tx, ty);
    DrawCore(corners, uv);
    g.Translate(-tx, -ty);
}

void Sprite::Draw(float x, float y)
{
    if (!GoLive(true)) return;
    DrawPieceAt(x, y, mQuad, mUV);
}

// Puts the sprite's origin at x, y, so the offset of a trimmed piece still counts: a quad from -15
// to 25 drawn at 100 covers 85 to 125.
void Sprite::Center(float x, float y)
{
    if (!GoLive(true)) return;
    Graphics& g = SpriteGraphics();
    g.Translate(x, y);
    DrawCore(mQuad, mUV);
    g.Translate(-x, -y);
}

void Sprite::Center(Vector v)
{
    if (!GoLive(true)) return;
    // Subtracting the corner average drops the piece's offset, so the drawn quad itself is centred
    // on v: -15 to 25 at 100 covers 80 to 120.
    ZarnPoint a = QuadAverage(mQuad);
    QuadT<Vector> corners;
    for (int i = 0; i < 4; i++)
    {
        corners[i] = Vector((mQuad[i].x - a.x) + v.x, (mQuad[i].y - a.y) + v.y, v.z);
    }
    DrawCore(corners, mUV);
}

void Sprite::DrawScaled(Vector v, float s)
{
    if (!GoLive(true)) return;
    ZarnPoint a = QuadAverage(mQuad);
    QuadT<Vector> corners;
    for (int i = 0; i < 4; i++)
    {
        // Scales about the quad's own middle. The x, y overloads scale about the sprite's origin
        // instead, so there the offset grows with the size.
        corners[i] = Vector((mQuad[i].x - a.x) * s + v.x, (mQuad[i].y - a.y) * s + v.y, v.z);
    }
    DrawCore(corners, mUV);
}

void Sprite::DrawScaled(float x, float y, float s)
{
    Matrix m;
    m.Scale(s, s, s);
    Place(m, x, y);
    Draw(m);
}

void Sprite::DrawScaled(float x, float y, ZarnPoint s)
{
    Matrix m;
    m.Scale(s.x, s.y, 1.0f);
    Place(m, x, y);
    Draw(m);
}

void Sprite::DrawFlipped(float x, float y, float sx, float sy)
{
    // A negative factor mirrors about the sprite's origin, offset included: -15 to 25 at x 100
    // with sx -1 covers 75 to 115.
    Matrix m;
    m.Scale(sx, sy, 1.0f);
    Place(m, x, y);
    Draw(m);
}

void Sprite::DrawRotated(float x, float y, float angle)
{
    Matrix m;
    m.RotateZ(angle);
    Place(m, x, y);
    Draw(m);
}

void Sprite::DrawRotatedScaled(float x, float y, float angle, float s)
{
    Matrix m;
    m.RotateZ(angle);
    m.Scale(s, s, s);
    Place(m, x, y);
    Draw(m);
}

void Sprite::DrawRotatedScaled(float x, float y, float angle, ZarnPoint s)
{
    Matrix m;
    // Keep turn and scale in this order: with s.x and s.y unequal, swapping them generally gives
    // another shape.
    m.RotateZ(angle);
    m.Scale(s.x, s.y, 1.0f);
    Place(m, x, y);
    Draw(m);
}

void Sprite::Draw(Matrix& m)
{
    if (!GoLive(true)) return;
    // The matrix works on a copy, since mQuad must stay as loaded for the next draw.
    QuadT<ZarnPoint> corners = mQuad;
    m.ProcessPoints(corners.mCorner, 4);
    DrawCore(corners, mUV);
}

void Sprite::Draw(Matrix& m, Matrix& t)
{
    if (!GoLive(true)) return;
    QuadT<ZarnPoint> corners = mQuad;
    m.ProcessPoints(corners.mCorner, 4);
    QuadT<ZarnPoint> uv = mUV;
    ZarnPoint a = QuadAverage(mUV);
    // Moves the middle of the texture coordinates to zero and back, so that t turns and scales
    // about the sprite's middle and not about the texture's corner. t works in texture fractions,
    // so a shift of 0.5 is half the texture.
    for (int i = 0; i < 4; i++) uv[i] -= a;
    t.ProcessPoints(uv.mCorner, 4);
    for (int i = 0; i < 4; i++) uv[i] += a;
    DrawCore(corners, uv);
}

void Sprite::Draw(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv)
{
    if (!GoLive(true)) return;
    DrawCore(corners, uv);
}

void Sprite::Draw(QuadT<Vector>& corners)
{
    if (!GoLive(true)) return;
    SpriteGraphics().DrawTexturedQuad(corners, mUV);
}

void Sprite::Draw(QuadT<ZarnPoint>& corners, QuadT<ZarnPoint>& uv, Color c0, Color c1, Color c2,
                  Color c3)
{
    if (!GoLive(true)) return;
    SpriteGraphics().DrawTexturedQuadGradient(corners, uv, c0, c1, c2, c3);
}

void Sprite::Draw(ZarnRect r)
{
    if (!GoLive(true)) return;
    // One scratch quad for every stretched draw (main thread only).
    static QuadT<ZarnPoint> aScratch;
    // The rectangle replaces mQuad entirely: the drawn piece fills r, whatever its offset or
    // frame.
    aScratch[0] = ZarnPoint(r.x, r.y);
    aScratch[1] = ZarnPoint(r.x + r.w, r.y);
    aScratch[2] = ZarnPoint(r.x, r.y + r.h);
    aScratch[3] = ZarnPoint(r.x + r.w, r.y + r.h);
    DrawCore(aScratch, mUV);
}

void Sprite::FillRect(float x, float y, float w, float h, float s)
{
    // The tile step is the full scaled size, not the size of the trimmed quad, so gaps trimmed
    // from the picture stay in the pattern.
    float tw = static_cast<float>(mWidth) * s;
    float th = static_cast<float>(mHeight) * s;
    // A tile without extent would never reach the rectangle's far edge.
    if (!(tw > 0.0f) || !(th > 0.0f)) return;
    Graphics& g = SpriteGraphics();
    g.PushClip();
    // The loops run past the right and bottom edges, and this cuts the excess: tiles 40 wide over
    // 100 from x 0 are centred at 20, 60 and 100 and reach 120.
    g.Clip(x, y, w, h);
    // A step too small to move a coordinate that large ends the row or column: the loop
    // always ends.
    for (float cx = x + tw / 2.0f; cx < x + w + tw; cx += tw)
    {
        for (float cy = y + th / 2.0f; cy < y + h + th; cy += th)
        {
            Matrix m;
            m.Scale(s, s, s);
            Place(m, cx, cy);
            Draw(m);
            if (cy + th == cy) break;
        }
        if (cx + tw == cx) break;
    }
    g.PopClip();
}

void Sprite::ConvertUVCoordinate(float& u, float& v)
{
    ZarnRect b = QuadBounds();
    // A quad as large as the frame has nothing trimmed, so the fractions already agree.
    if (b.w == mFrame.w && b.h == mFrame.h) return;
    float w = static_cast<float>(mWidth);
    float h = static_cast<float>(mHeight);
    u = (u - (b.x - mFrame.x) / w) / (b.w / w);
    v = (v - (b.y - mFrame.y) / h) / (b.h / h);
}
