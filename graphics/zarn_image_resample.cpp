// Image resampling and filters: the fixed-point area/linear resampler, the disc-averaging
// resampler, the separable Gaussian blur, the colour bleed and the edge-distance mask.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/zarn_point.h"
#include "graphics/zarn_image.h"

namespace
{

// One axis of Resize: spreads `count` source lines over `size` output lines with the weight
// scale `scale` (257 across, 256 down). Calls add(source line, accumulator line, weight); an
// accumulator line k belongs to output line k - 1 when shrinking and to line k when growing.
template <class Add>
void ResizeAxis(int count, int size, int scale, bool& shifted, Add add)
{
    if (count >= size)
    {
        // Shrinking: source line i covers positions t .. t + m of the output.
        shifted = true;
        // At most 1 here, so a source line touches no more than two neighbouring output lines.
        float m = static_cast<float>(size) / static_cast<float>(count);
        for (int i = 0; i < count; i++)
        {
            float t = 1.0f + static_cast<float>(i) * m;
            int u = static_cast<int>(t);
            int v = static_cast<int>(t + m);
            if (u == v)
            {
                add(i, u, static_cast<int>(static_cast<float>(scale) * m));
            }
            else
            {
                // The line straddles the boundary at v, and its weight is split by how much lies
                // on each side. With t = 1.75 and m = 0.5, half goes to output position 1 and half
                // to 2.
                add(i, u,
                    static_cast<int>((static_cast<float>(v) - t) * static_cast<float>(scale)));
                add(i, v,
                    static_cast<int>((t + m - static_cast<float>(v)) * static_cast<float>(scale)));
            }
        }
    }
    else
    {
        // Growing: output line X samples o between its two nearest source lines. A single output
        // line samples the first source line (no division by size - 1 = 0).
        shifted = false;
        // Maps the first and last output lines exactly onto the first and last source lines.
        // Growing 2 to 4 gives a ratio of 1/3, so the samples fall at 0, 1/3, 2/3 and 1.
        float ratio =
            size > 1 ? static_cast<float>(count - 1) / static_cast<float>(size - 1) : 0.0f;
        for (int X = 0; X < size; X++)
        {
            float o = static_cast<float>(X) * ratio;
            int i = static_cast<int>(o);
            int left =
                static_cast<int>((static_cast<float>(i) - o + 1.0f) * static_cast<float>(scale));
            // The last sample has no line to its right, so it uses the same line twice.
            int right = i + 1 < count ? i + 1 : count - 1;
            add(i, X, left);
            // Taking the remainder makes the two weights sum exactly to scale despite the
            // truncation: at o = 1/3 and scale 257 they are 171 and 86.
            add(right, X, scale - left);
        }
    }
}

// Where the result of a resampler goes: the target when given (its old pixels freed), else the
// picture itself.
void Deliver(Image& self, Image* target, unsigned char* pixels, int w, int h)
{
    Image& into = target ? *target : self;
    // The result was computed in a buffer of its own, so the old pixels can go now, even when the
    // target is the source picture itself.
    into.Reset();
    into.mPixels = pixels;
    into.mWidth = w;
    into.mHeight = h;
}

}  // namespace

void Image::Resize(int w, int h, Image* target)
{
    if (!mPixels || w <= 0 || h <= 0) return;
    unsigned char* pixels = AllocatePixels(w, h);
    if (!pixels) return;
    int oldW = mWidth, oldH = mHeight;

    // Horizontal pass into rows of w (+ 2 spare) accumulators of four ints.
    int rowW = w + 2;
    // The horizontal pass runs first and keeps the old height, so there is one accumulator row for
    // each source row.
    std::vector<int> across(static_cast<size_t>(rowW) * oldH * 4, 0);
    bool shiftX = false;
    ResizeAxis(oldW, w, 257, shiftX, [&](int src, int acc, int weight) {
        // An index beyond the spare columns is dropped, as it would otherwise write into the next
        // row.
        if (acc < 0 || acc >= rowW) return;
        for (int y = 0; y < oldH; y++)
        {
            unsigned char const* p = mPixels + (static_cast<size_t>(y) * oldW + src) * 4;
            int* a = &across[(static_cast<size_t>(y) * rowW + acc) * 4];
            for (int k = 0; k < 4; k++) a[k] += p[k] * weight;
        }
    });
    // Shrinking fills from accumulator 1 and growing from 0. Each axis has its own offset because
    // one may shrink while the other grows.
    int offX = shiftX ? 1 : 0;

    // Vertical pass over the intermediate rows.
    int rows = h + 2;
    std::vector<int> down(static_cast<size_t>(w) * rows * 4, 0);
    bool shiftY = false;
    ResizeAxis(oldH, h, 256, shiftY, [&](int src, int acc, int weight) {
        if (acc < 0 || acc >= rows) return;
        for (int x = 0; x < w; x++)
        {
            // Adding offX here removes the spare columns, so the vertical accumulators are exactly
            // w wide.
            int const* p = &across[(static_cast<size_t>(src) * rowW + x + offX) * 4];
            int* a = &down[(static_cast<size_t>(acc) * w + x) * 4];
            for (int k = 0; k < 4; k++) a[k] += p[k] * weight;
        }
    });
    int offY = shiftY ? 1 : 0;

    for (int Y = 0; Y < h; Y++)
        for (int X = 0; X < w; X++)
        {
            int const* a = &down[(static_cast<size_t>(Y + offY) * w + X) * 4];
            unsigned char* d = pixels + (static_cast<size_t>(Y) * w + X) * 4;
            for (int k = 0; k < 4; k++)
            {
                // Undoes both weight scales. At unchanged size a byte of 255 becomes 255 * 257 *
                // 256 / 65536 = 255.99, which truncates back to 255.
                int v = a[k] / 65536;
                d[k] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    Deliver(*this, target, pixels, w, h);
}

void Image::Resize_Lancoz(int w, int h, Image* target)
{
    if (!mPixels || w <= 0 || h <= 0) return;
    unsigned char* pixels = AllocatePixels(w, h);
    if (!pixels) return;
    int oldW = mWidth, oldH = mHeight;
    float sx = static_cast<float>(oldW) / static_cast<float>(w);
    float sy = static_cast<float>(oldH) / static_cast<float>(h);
    // When shrinking this is below 1 and widens the disc in source pixels; when growing it stays
    // at 1, a radius of one source pixel.
    float cx = std::min(1.0f, static_cast<float>(w) / static_cast<float>(oldW));
    float cy = std::min(1.0f, static_cast<float>(h) / static_cast<float>(oldH));
    for (int Y = 0; Y < h; Y++)
        for (int X = 0; X < w; X++)
        {
            // The centre of the output pixel in source coordinates: going from 4 to 2 wide, X = 0
            // gives 1.0 and X = 1 gives 3.0.
            float px = (static_cast<float>(X) + 0.5f) * sx;
            float py = (static_cast<float>(Y) + 0.5f) * sy;
            // Candidates reach about one source pixel either side of the centre, clipped to the
            // picture, whatever the disc's own size.
            int i0 = std::max(0, static_cast<int>(px - 1.0f));
            int i1 = std::min(static_cast<int>(std::ceil(px + 1.0f)), oldW - 1);
            int j0 = std::max(0, static_cast<int>(py - 1.0f));
            int j1 = std::min(static_cast<int>(std::ceil(py + 1.0f)), oldH - 1);
            float fx = static_cast<float>(X) / static_cast<float>(w);
            float fy = static_cast<float>(Y) / static_cast<float>(h);
            auto takesPart = [&](int i, int j) {
                float a = (static_cast<float>(i) + fx - px) * cx;
                float b = (static_cast<float>(j) + fy - py) * cy;
                return a * a + b * b < 1.0f;
            };
            // The samples are counted first because each one is divided by the count as it is
            // added. Halving a 4 by 4 picture, output (0, 0) has candidates 0 to 2 on both axes,
            // and all nine fall within the disc.
            int count = 0;
            for (int j = j0; j <= j1; j++)
                for (int i = i0; i <= i1; i++)
                    if (takesPart(i, j)) count++;
            int sum[4] = {0, 0, 0, 0};
            // With no sample in the disc, the sums stay 0 and the output pixel is transparent
            // black; the test also avoids dividing by zero.
            if (count > 0)
                for (int j = j0; j <= j1; j++)
                    for (int i = i0; i <= i1; i++)
                        if (takesPart(i, j))
                        {
                            unsigned char const* p =
                                mPixels + (static_cast<size_t>(j) * oldW + i) * 4;
                            // Each share is truncated by itself, so nine samples of 255 give 9 *
                            // 28 = 252.
                            for (int k = 0; k < 4; k++) sum[k] += p[k] / count;
                        }
            unsigned char* d = pixels + (static_cast<size_t>(Y) * w + X) * 4;
            for (int k = 0; k < 4; k++)
                d[k] = static_cast<unsigned char>(sum[k] > 255 ? 255 : sum[k]);
        }
    Deliver(*this, target, pixels, w, h);
}

void Image::GuassianBlur(int radius, bool)
{
    if (!mPixels) return;
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    if (radius < 1)
    {
        std::memset(mPixels, 0, count * 4);
        return;
    }
    // The kernel ends three standard deviations out, where the weight is exp(-4.5), about 0.011 of
    // the centre's.
    float sigma = static_cast<float>(radius) / 3.0f;
    std::vector<float> kernel(static_cast<size_t>(radius) * 2 + 1);
    float total = 0.0f;
    for (int k = -radius; k <= radius; k++)
    {
        float weight = std::exp(-static_cast<float>(k * k) / (2.0f * sigma * sigma));
        kernel[k + radius] = weight;
        total += weight;
    }
    // Scales the weights to a sum of 1, so that the blur spreads brightness without multiplying
    // it.
    for (float& weight : kernel) weight /= total;

    // The horizontal result needs its own buffer, since later pixels in the row still read the
    // unblurred values of earlier ones.
    unsigned char* across = AllocatePixels(mWidth, mHeight);
    for (int y = 0; y < mHeight; y++)
        for (int x = 0; x < mWidth; x++)
            for (int b = 0; b < 4; b++)
            {
                int acc = 0;
                for (int k = -radius; k <= radius; k++)
                    acc = static_cast<int>(static_cast<float>(acc) +
                                           static_cast<float>(GetPixelPtr(x + k, y)[b]) *
                                               kernel[k + radius]);
                across[(static_cast<size_t>(y) * mWidth + x) * 4 + b] =
                    static_cast<unsigned char>(acc);
            }
    unsigned char* result = AllocatePixels(mWidth, mHeight);
    // Gives the intermediate buffer the same outside rule as GetPixelPtr, which can read only
    // mPixels. The colour set by SetNullPixelColor therefore seeps in at all four borders.
    auto read = [&](int x, int y) -> unsigned char const* {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return gNullPixel;
        return across + (static_cast<size_t>(y) * mWidth + x) * 4;
    };
    for (int y = 0; y < mHeight; y++)
        for (int x = 0; x < mWidth; x++)
            for (int b = 0; b < 4; b++)
            {
                int acc = 0;
                for (int k = -radius; k <= radius; k++)
                    acc = static_cast<int>(static_cast<float>(acc) +
                                           static_cast<float>(read(x, y + k)[b]) *
                                               kernel[k + radius]);
                result[(static_cast<size_t>(y) * mWidth + x) * 4 + b] =
                    static_cast<unsigned char>(acc);
            }
    // The intermediate buffer belongs to this method and is freed here, while the result passes to
    // the picture through Adopt.
    delete[] across;
    Adopt(result, mWidth, mHeight);
}

void Image::Bleed(int radius, char alpha)
{
    if (!mPixels) return;
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    // A negative radius spreads nothing: it only blackens the colour hidden under pixels of alpha
    // 0.
    if (radius < 0)
    {
        for (size_t i = 0; i < count; i++)
            if (mPixels[i * 4 + 3] == 0)
                mPixels[i * 4] = mPixels[i * 4 + 1] = mPixels[i * 4 + 2] = 0;
        return;
    }
    // Neighbours are read from this copy, so a pixel filled by this call does not feed the ones
    // after it and the colour travels no further than radius.
    std::vector<unsigned char> before(mPixels, mPixels + count * 4);
    struct Noted
    {
        size_t index;
        unsigned char colour[3];
    };
    std::vector<Noted> noted;
    for (int y = 0; y < mHeight; y++)
        for (int x = 0; x < mWidth; x++)
        {
            size_t i = static_cast<size_t>(y) * mWidth + x;
            if (before[i * 4 + 3] != 0) continue;
            long long sum[3] = {0, 0, 0};
            long long found = 0;
            int ya = std::max(0, y - radius), yb = std::min(mHeight - 1, y + radius);
            int xa = std::max(0, x - radius), xb = std::min(mWidth - 1, x + radius);
            for (int yy = ya; yy <= yb; yy++)
                for (int xx = xa; xx <= xb; xx++)
                {
                    unsigned char const* p = &before[(static_cast<size_t>(yy) * mWidth + xx) * 4];
                    // Every pixel with some alpha counts equally, however faint: blue bytes of 100
                    // and 201 average to 150.
                    if (p[3] == 0) continue;
                    for (int k = 0; k < 3; k++) sum[k] += p[k];
                    found++;
                }
            // A transparent pixel with no visible neighbour in the square ends up black with alpha
            // 0. With radius 0 that is the fate of all of them.
            mPixels[i * 4] = mPixels[i * 4 + 1] = mPixels[i * 4 + 2] = 0;
            if (found)
                noted.push_back({i,
                                 {static_cast<unsigned char>(sum[0] / found),
                                  static_cast<unsigned char>(sum[1] / found),
                                  static_cast<unsigned char>(sum[2] / found)}});
        }
    for (Noted const& n : noted)
    {
        std::memcpy(mPixels + n.index * 4, n.colour, 3);
        // The cast lets a plain char carry the full range: where char is signed, -1 is stored as
        // 255.
        mPixels[n.index * 4 + 3] = static_cast<unsigned char>(alpha);
    }
}

void Image::MakeEdgeMask(Image& out, float radius, float threshold)
{
    // At least 1, so that a threshold of 0 does not count fully transparent pixels as solid.
    int T = std::max(1, static_cast<int>(threshold * 255.0f));
    out.MakeBlank(mWidth, mHeight);
    if (!out.mPixels) return;
    // The background is opaque black, which is also the whole result when this picture has no
    // pixels.
    out.Clear(0.0f, 0.0f, 0.0f, 1.0f);
    if (!mPixels) return;

    auto alphaAt = [this](int x, int y) -> int {
        // Outside counts as transparent, but only positions inside are collected as edge points,
        // so a shape touching the picture's border has no edge there.
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
        return mPixels[(static_cast<size_t>(y) * mWidth + x) * 4 + 3];
    };
    std::vector<IPoint> edges;
    for (int y = 0; y < mHeight; y++)
        for (int x = 0; x < mWidth; x++)
        {
            if (alphaAt(x, y) >= T) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; dy++)
                for (int dx = -1; dx <= 1 && !edge; dx++)
                    if ((dx || dy) && alphaAt(x + dx, y + dy) >= T) edge = true;
            if (edge) edges.emplace_back(x, y);
        }

    for (int y = 0; y < mHeight; y++)
        for (int x = 0; x < mWidth; x++)
        {
            if (alphaAt(x, y) <= T) continue;
            // The area is no smaller than any distance inside the picture, so it serves as the
            // starting maximum, and it remains when there are no edge points.
            float D = static_cast<float>(mWidth) * static_cast<float>(mHeight);
            for (IPoint const& e : edges)
            {
                float dx = static_cast<float>(e.x - x), dy = static_cast<float>(e.y - y);
                float d = std::sqrt(dx * dx + dy * dy);
                if (d < D) D = d;
                if (D == 0.0f) break;
            }
            unsigned char* p = out.mPixels + (static_cast<size_t>(y) * mWidth + x) * 4;
            p[0] = p[1] = p[2] = 255;
            // Alpha climbs with the distance to the nearest edge point and levels off at radius.
            // With radius 4, distance 1 gives 63.75, stored as 63, and distance 4 or more gives
            // 255.
            p[3] = static_cast<unsigned char>(
                static_cast<int>(std::min(255.0f, std::min(radius, D) / radius * 255.0f)));
        }
}
