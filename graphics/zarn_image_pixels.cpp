// Image pixel operations: plotting and filling, compositing, keying, bounds, rotation,
// mirroring and tiling borders. Every position outside the picture reads and writes gNullPixel.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/zarn_truncate.h"
#include "graphics/zarn_image.h"

namespace
{

// A colour component as an int: component * 255 truncated toward zero.
int ComponentInt(float v)
{
    // Nothing is clamped here: 0.5 gives 127, and 2.0 gives 510, which callers then mask, clamp or
    // compare as it stands.
    return TruncateToInt(v * 255.0f);
}

// The same kept to its low 8 bits.
unsigned char ComponentByte(float v)
{
    // Masking wraps instead of saturating: 2.0 gives 510 and comes out as 254, and -0.01 gives -2
    // and also comes out as 254.
    return static_cast<unsigned char>(ComponentInt(v) & 255);
}

// One blended colour byte: s * f + 0.5 plus d * (1 - f) + 0.5, truncated, at most 255.
unsigned char BlendByte(float s, float f, unsigned char d)
{
    // The two halves add a whole 1 to the plain blend: s 100 over d 50 at f 0.5 gives 50.5 + 25.5
    // = 76. The cap is needed because 255 over 255 sums to 256, which would wrap to 0 in a byte.
    float sum = (s * f + 0.5f) + (d * (1.0f - f) + 0.5f);
    if (sum > 255.0f) return 255;
    return static_cast<unsigned char>(static_cast<int>(sum));
}

}  // namespace

void Image::Clear(float r, float g, float b, float a)
{
    if (!mPixels) return;
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    if (r == g && g == b && b == a)
    {
        // Equal components make all the bytes of the picture equal, so one memset can replace the
        // pixel-by-pixel copy.
        std::memset(mPixels, ComponentByte(r), count * 4);
        return;
    }
    unsigned char bytes[4] = {ComponentByte(r), ComponentByte(g), ComponentByte(b),
                              ComponentByte(a)};
    for (size_t i = 0; i < count; i++) std::memcpy(mPixels + i * 4, bytes, 4);
}

void Image::SetPixel(int x, int y, Color c)
{
    // BresenhamLine depends on this test: it passes positions outside the picture and leaves the
    // clipping to be done pixel by pixel.
    if (!mPixels || x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    unsigned char* d = GetPixelPtr(x, y);
    unsigned char s0 = ComponentByte(c.b), s1 = ComponentByte(c.g), s2 = ComponentByte(c.r);
    unsigned char sa = ComponentByte(c.a);
    float m = c.a;
    // A pixel of alpha 0 has no colour worth mixing in, so it takes the new one whole. Otherwise
    // the product decides: c.a of 1 gives 255 and overwrites, c.a of 0.5 gives 0.5 * 127 = 63.5
    // and blends.
    if (m * sa >= 250.0f || d[3] == 0)
    {
        d[0] = s0;
        d[1] = s1;
        d[2] = s2;
        d[3] = sa;
        return;
    }
    float f = sa / 255.0f * m;
    d[0] = BlendByte(s0 * c.b, f, d[0]);
    d[1] = BlendByte(s1 * c.g, f, d[1]);
    d[2] = BlendByte(s2 * c.r, f, d[2]);
    // Blending can raise the alpha but not lower it, so drawing a translucent colour on an opaque
    // pixel leaves it opaque.
    if (sa > d[3]) d[3] = sa;
}

// Overwrites the four bytes of each covered pixel, alpha included; unlike SetPixel it does no
// blending, so a colour of alpha 0 cuts a transparent hole.
void Image::FillRect(int x, int y, int w, int h, Color c)
{
    if (w <= 0 || h <= 0) return;
    unsigned char bytes[4] = {ComponentByte(c.b), ComponentByte(c.g), ComponentByte(c.r),
                              ComponentByte(c.a)};
    // The counters are 64-bit so that y + h cannot overflow an int. Rows above the picture are
    // skipped, and the first row below it ends the loop; columns work the same way.
    for (long long yy = y; yy < static_cast<long long>(y) + h; yy++)
    {
        if (yy < 0) continue;
        if (yy >= mHeight) break;
        for (long long xx = x; xx < static_cast<long long>(x) + w; xx++)
        {
            if (xx < 0) continue;
            if (xx >= mWidth) break;
            std::memcpy(GetPixelPtr(static_cast<int>(xx), static_cast<int>(yy)), bytes, 4);
        }
    }
}

// Steps one pixel at a time along the longer axis and lets err decide when the shorter axis moves,
// so the line has no gaps and both ends are plotted. Equal end points take the flat branch and
// plot one pixel.
void Image::BresenhamLine(int x1, int y1, int x2, int y2, Color c)
{
    int dx = std::abs(x2 - x1);
    int dy = std::abs(y2 - y1);
    if (dy > dx)
    {
        // Both coordinates are swapped together, which keeps the same line but lets the loop below
        // count upward.
        if (y1 > y2)
        {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        int step = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
        int err = 2 * dx - dy;
        int x = x1;
        SetPixel(x, y1, c);
        for (int y = y1 + 1; y <= y2; y++)
        {
            // A tie at err 0 stays in its column here, while the flat branch steps on a tie. So
            // (0,0)-(2,4) plots x as 0, 0, 1, 1, 2, but (0,0)-(4,2) plots y as 0, 1, 1, 2, 2.
            if (err > 0)
            {
                x += step;
                err += 2 * (dx - dy);
            }
            else
            {
                err += 2 * dx;
            }
            SetPixel(x, y, c);
        }
    }
    else
    {
        if (x1 > x2)
        {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        int step = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
        // For (0,0)-(4,2) err starts at 2 * 2 - 4 = 0; the first step moves y and adds 2 * (2 -
        // 4), giving -4, and the next keeps y and adds 4, returning to 0.
        int err = 2 * dy - dx;
        int y = y1;
        SetPixel(x1, y, c);
        for (int x = x1 + 1; x <= x2; x++)
        {
            if (err >= 0)
            {
                y += step;
                err += 2 * (dy - dx);
            }
            else
            {
                err += 2 * dy;
            }
            SetPixel(x, y, c);
        }
    }
}

void Image::FloodFill(int x, int y, Color c)
{
    // An explicit stack of positions and a visited map: the region may be as large as the
    // picture, and a colour of alpha 0 leaves filled pixels looking unfilled, so the visited map
    // (not the pixels) is what ends the fill.
    if (!mPixels || x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    std::vector<unsigned char> visited(static_cast<size_t>(mWidth) * mHeight, 0);
    std::vector<std::pair<int, int>> stack;
    // Positions are pushed unchecked and tested when popped, so neighbours outside the picture or
    // pushed by several pixels are simply dropped there.
    stack.emplace_back(x, y);
    while (!stack.empty())
    {
        auto [px, py] = stack.back();
        stack.pop_back();
        if (px < 0 || py < 0 || px >= mWidth || py >= mHeight) continue;
        size_t index = static_cast<size_t>(py) * mWidth + px;
        // The region is the four-connected set of pixels of alpha 0. Starting on a pixel with
        // other alpha therefore fills nothing.
        if (visited[index] || mPixels[index * 4 + 3] != 0) continue;
        visited[index] = 1;
        // The pixel still has alpha 0 at this point, so SetPixel stores the colour unblended.
        SetPixel(px, py, c);
        stack.emplace_back(px, py + 1);
        stack.emplace_back(px, py - 1);
        stack.emplace_back(px + 1, py);
        stack.emplace_back(px - 1, py);
    }
}

void Image::StampImage(Image& src, int x, int y, ZarnRect part, Color tint)
{
    // The sums are widened so a large x or y cannot overflow. Writing the height test as a
    // negation also turns away a height that is not a number.
    if (static_cast<long long>(x) + src.mWidth < 0 || static_cast<long long>(y) + src.mHeight < 0 ||
        x >= mWidth || y >= mHeight || !(part.h > 0.0f))
        return;
    if (!mPixels || !src.mPixels) return;
    bool plain = tint.r == 1.0f && tint.g == 1.0f && tint.b == 1.0f && tint.a == 1.0f;
    float m = plain ? 1.0f : tint.a;

    int sy0 = static_cast<int>(part.y), sy1 = static_cast<int>(part.y + part.h);
    int sx0 = static_cast<int>(part.x), sx1 = static_cast<int>(part.x + part.w);
    // Source and target positions advance together, even over skipped rows and columns, so a stamp
    // hanging off the top or left edge keeps its alignment: at y = -3 the first row drawn is the
    // fourth of the part.
    for (int sy = sy0, dy = y; sy < sy1; sy++, dy++)
    {
        if (sy >= src.mHeight || dy >= mHeight) break;
        if (sy < 0 || dy < 0) continue;
        for (int sx = sx0, dx = x; sx < sx1; sx++, dx++)
        {
            if (sx >= src.mWidth || dx >= mWidth) break;
            if (sx < 0 || dx < 0) continue;
            unsigned char* s = src.mPixels + (static_cast<size_t>(sy) * src.mWidth + sx) * 4;
            unsigned char* d = mPixels + (static_cast<size_t>(dy) * mWidth + dx) * 4;
            unsigned char sa = s[3];
            // Nearly invisible source pixels are left out before tinting, so they change neither
            // colour nor alpha in the target.
            if (sa <= 2) continue;
            if (plain)
            {
                // An opaque source hides the target and an alpha 0 target has nothing to show
                // through, so in both cases the four bytes are copied exactly, without BlendByte's
                // rounding.
                if (sa == 255 || d[3] == 0)
                {
                    std::memcpy(d, s, 4);
                    continue;
                }
                float f = sa / 255.0f;
                for (int k = 0; k < 3; k++) d[k] = BlendByte(s[k], f, d[k]);
            }
            else
            {
                // Pixel bytes run blue, green, red, alpha, so the tint components are paired in
                // that order.
                float p0 = s[0] * tint.b, p1 = s[1] * tint.g, p2 = s[2] * tint.r;
                // The tint's alpha scales the source alpha for this choice: an opaque source pixel
                // with tint alpha 0.5 gives 127.5 and is blended, unless the target has alpha 0.
                if (m * sa >= 250.0f || d[3] == 0)
                {
                    d[0] = static_cast<unsigned char>(static_cast<int>(p0));
                    d[1] = static_cast<unsigned char>(static_cast<int>(p1));
                    d[2] = static_cast<unsigned char>(static_cast<int>(p2));
                    d[3] = static_cast<unsigned char>(static_cast<int>(sa * tint.a));
                    continue;
                }
                float f = sa / 255.0f * m;
                d[0] = BlendByte(p0, f, d[0]);
                d[1] = BlendByte(p1, f, d[1]);
                d[2] = BlendByte(p2, f, d[2]);
            }
            if (sa > d[3]) d[3] = sa;
        }
    }
}

void Image::AddBorder(int n)
{
    if (n < 0) return;  // a negative border has no meaning; the picture stays as it is
    // The new size is worked out in 64 bits and compared with the int limit before it is narrowed;
    // a border too large leaves the picture as it was.
    long long w = static_cast<long long>(mWidth) + 2LL * n,
              h = static_cast<long long>(mHeight) + 2LL * n;
    if (w > 0x7fffffff || h > 0x7fffffff) return;
    unsigned char* pixels = AllocatePixels(static_cast<int>(w), static_cast<int>(h));
    if (!pixels) return;
    // StampImage reads the target's alpha. Zeroed pixels make it copy source bytes unchanged, and
    // they also form the transparent border. Source pixels of alpha 2 or less are skipped there
    // and so end up as zeros.
    std::memset(pixels, 0, static_cast<size_t>(w) * h * 4);
    Image bigger;
    bigger.mPixels = pixels;
    bigger.mWidth = static_cast<int>(w);
    bigger.mHeight = static_cast<int>(h);
    bigger.StampImage(*this, n, n,
                      ZarnRect(0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight)),
                      Color(1.0f, 1.0f, 1.0f, 1.0f));
    Adopt(bigger.mPixels, bigger.mWidth, bigger.mHeight);
    // Adopt has handed the buffer to this picture, so the temporary must drop its pointer before
    // it is destroyed.
    bigger.mPixels = nullptr;
}

void Image::MakeTilingBorder()
{
    AddBorder(1);
    // The size is read after AddBorder so that it includes the new frame. A 2 by 2 picture is now
    // 4 by 4, with its own pixels at 1 and 2, which is W - 2.
    int W = mWidth, H = mHeight;
    if (!mPixels || W < 3 || H < 3) return;
    for (int x = 1; x <= W - 2; x++)
    {
        std::memcpy(GetPixelPtr(x, 0), GetPixelPtr(x, 1), 4);
        std::memcpy(GetPixelPtr(x, H - 1), GetPixelPtr(x, H - 2), 4);
    }
    for (int y = 1; y <= H - 2; y++)
    {
        std::memcpy(GetPixelPtr(0, y), GetPixelPtr(1, y), 4);
        std::memcpy(GetPixelPtr(W - 1, y), GetPixelPtr(W - 2, y), 4);
    }
    // The loops above leave out the corners; each takes the nearest pixel of the original picture,
    // one step inward on the diagonal.
    std::memcpy(GetPixelPtr(0, 0), GetPixelPtr(1, 1), 4);
    std::memcpy(GetPixelPtr(W - 1, 0), GetPixelPtr(W - 2, 1), 4);
    std::memcpy(GetPixelPtr(0, H - 1), GetPixelPtr(1, H - 2), 4);
    std::memcpy(GetPixelPtr(W - 1, H - 1), GetPixelPtr(W - 2, H - 2), 4);
}

void Image::MakeTileSafe(ZarnRect r)
{
    if (!mPixels) return;
    // The frame lies one pixel outside the rectangle: with r.x 10 and r.w 8, left is 9 and w is
    // 10, so columns 9 and 18 are written from columns 10 and 17.
    long long left = static_cast<long long>(r.x - 0.5f), top = static_cast<long long>(r.y - 0.5f);
    long long w = static_cast<long long>(r.w) + 2, h = static_cast<long long>(r.h) + 2;
    auto inside = [this](long long x, long long y) {
        return x >= 0 && y >= 0 && x < mWidth && y < mHeight;
    };
    auto copy = [&](long long tx, long long ty, long long fx, long long fy) {
        // Both ends must lie in the picture, so the parts of the frame that fall outside it are
        // left out.
        if (inside(tx, ty) && inside(fx, fy))
            std::memcpy(GetPixelPtr(static_cast<int>(tx), static_cast<int>(ty)),
                        GetPixelPtr(static_cast<int>(fx), static_cast<int>(fy)), 4);
    };
    long long x0 = left < 0 ? 0 : left, x1 = left + w < mWidth ? left + w : mWidth;
    long long y0 = top < 0 ? 0 : top, y1 = top + h < mHeight ? top + h : mHeight;
    for (long long x = x0; x < x1; x++)
    {
        copy(x, top, x, top + 1);
        copy(x, top + h - 1, x, top + h - 2);
    }
    // This loop has to follow the one over the rows, because it also covers the corners: (left,
    // top) is copied from (left + 1, top), which that loop has just filled from the tile's own
    // corner.
    for (long long y = y0; y < y1; y++)
    {
        copy(left, y, left + 1, y);
        copy(left + w - 1, y, left + w - 2, y);
    }
}

namespace
{

template <class Qualifies>
ZarnRect BoundsOf(Image& image, Qualifies qualifies)
{
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (int y = 0; y < image.mHeight && image.mPixels; y++)
        for (int x = 0; x < image.mWidth; x++)
        {
            if (!qualifies(image.mPixels + (static_cast<size_t>(y) * image.mWidth + x) * 4))
                continue;
            if (!any || x < minX) minX = x;
            if (!any || x > maxX) maxX = x;
            if (!any || y < minY) minY = y;
            if (!any || y > maxY) maxY = y;
            any = true;
        }
    // No match, or no pixels at all, gives a 1 by 1 rectangle at the origin, which a caller cannot
    // tell from a single match at (0, 0).
    if (!any) return ZarnRect(0.0f, 0.0f, 1.0f, 1.0f);
    // The extremes are inclusive, hence the + 1: columns 3 to 7 give a width of 5.
    return ZarnRect(static_cast<float>(minX), static_cast<float>(minY),
                    static_cast<float>(maxX - minX + 1), static_cast<float>(maxY - minY + 1));
}

}  // namespace

ZarnRect Image::GetBounds()
{
    return BoundsOf(*this, [](unsigned char const* p) { return p[3] != 0; });
}

ZarnRect Image::GetBoundsFromColor(Color c)
{
    // Kept as ints, not wrapped to bytes as in EraseColor: a component of 2.0 becomes 510, which
    // no byte equals, so every pixel then counts as different. Alpha plays no part in the match.
    int r = ComponentInt(c.r), g = ComponentInt(c.g), b = ComponentInt(c.b);
    return BoundsOf(*this,
                    [=](unsigned char const* p) { return p[2] != r || p[1] != g || p[0] != b; });
}

void Image::EraseColor(Color c)
{
    if (!mPixels) return;
    unsigned char r = ComponentByte(c.r), g = ComponentByte(c.g), b = ComponentByte(c.b);
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; i++)
    {
        unsigned char* p = mPixels + i * 4;
        // The match must be exact in all three bytes. Only alpha is cleared, so the colour remains
        // in the pixel.
        if (p[2] == r && p[1] == g && p[0] == b) p[3] = 0;
    }
}

void Image::ImageToAlpha(Image& mask, bool clearColour)
{
    if (!mPixels || !mask.mPixels || mask.mWidth != mWidth || mask.mHeight != mHeight) return;
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; i++)
    {
        unsigned char* p = mPixels + i * 4;
        // The mask's red byte becomes the alpha; its own alpha, green and blue are ignored.
        p[3] = mask.mPixels[i * 4 + 2];
        if (clearColour && p[3] == 0) p[0] = p[1] = p[2] = 0;
    }
}

void Image::ImageToAlpha(Image& mask, ZarnRect area, bool clearColour)
{
    if (clearColour) return;
    if (!mPixels || !mask.mPixels || mask.mWidth != mWidth || mask.mHeight != mHeight) return;
    int y0 = static_cast<int>(area.y), y1 = static_cast<int>(area.y + area.h);
    int x0 = static_cast<int>(area.x), x1 = static_cast<int>(area.x + area.w);
    // The area is clipped to the picture, and the same index is used for both images, so it
    // selects the same positions in the mask.
    for (int y = y0 < 0 ? 0 : y0; y < y1 && y < mHeight; y++)
        for (int x = x0 < 0 ? 0 : x0; x < x1 && x < mWidth; x++)
        {
            size_t i = static_cast<size_t>(y) * mWidth + x;
            mPixels[i * 4 + 3] = mask.mPixels[i * 4 + 2];
        }
}

void Image::SetNullPixelColor(Color c)
{
    // Clamped, where ComponentByte wraps: 2.0 is stored as 255, not 254. The bytes are shared by
    // all images, and GuassianBlur mixes them in near the borders.
    gNullPixel[0] = static_cast<unsigned char>(std::clamp(ComponentInt(c.b), 0, 255));
    gNullPixel[1] = static_cast<unsigned char>(std::clamp(ComponentInt(c.g), 0, 255));
    gNullPixel[2] = static_cast<unsigned char>(std::clamp(ComponentInt(c.r), 0, 255));
    gNullPixel[3] = static_cast<unsigned char>(std::clamp(ComponentInt(c.a), 0, 255));
}

// The result points into the current buffer, so it must be fetched again after a call that
// replaces the pixels, such as RotateCW, FlipH or AddBorder.
unsigned char* Image::GetR(int x, int y)
{
    return GetPixelPtr(x, y) + 2;
}
unsigned char* Image::GetG(int x, int y)
{
    return GetPixelPtr(x, y) + 1;
}
unsigned char* Image::GetB(int x, int y)
{
    return GetPixelPtr(x, y) + 0;
}
unsigned char* Image::GetA(int x, int y)
{
    return GetPixelPtr(x, y) + 3;
}

void Image::RotateCW()
{
    if (!mPixels) return;
    int w = mHeight, h = mWidth;
    unsigned char* pixels = AllocatePixels(w, h);
    if (!pixels) return;
    for (int y = 0; y < mHeight; y++)
        for (int x = 0; x < mWidth; x++)
            std::memcpy(pixels + (static_cast<size_t>(x) * w + (mHeight - 1 - y)) * 4,
                        mPixels + (static_cast<size_t>(y) * mWidth + x) * 4, 4);
    // Adopted last, because the loops still read the old pixels and the old size.
    Adopt(pixels, w, h);
}

void Image::FlipH()
{
    if (!mPixels) return;
    unsigned char* pixels = AllocatePixels(mWidth, mHeight);
    for (int y = 0; y < mHeight; y++)
        for (int x = 0; x < mWidth; x++)
            std::memcpy(pixels + (static_cast<size_t>(y) * mWidth + (mWidth - 1 - x)) * 4,
                        mPixels + (static_cast<size_t>(y) * mWidth + x) * 4, 4);
    Adopt(pixels, mWidth, mHeight);
}

void Image::FlipV()
{
    if (!mPixels) return;
    unsigned char* pixels = AllocatePixels(mWidth, mHeight);
    for (int y = 0; y < mHeight; y++)
        std::memcpy(pixels + static_cast<size_t>(mHeight - 1 - y) * mWidth * 4,
                    mPixels + static_cast<size_t>(y) * mWidth * 4, static_cast<size_t>(mWidth) * 4);
    Adopt(pixels, mWidth, mHeight);
}
