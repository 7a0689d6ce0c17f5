#include "assets/art/art_packer.h"

#include <algorithm>
#include <stdexcept>

namespace ArtPacker
{

bool TrimBox(Picture const& p, int& x, int& y, int& w, int& h)
{
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int py = 0; py < p.height; py++)
        for (int px = 0; px < p.width; px++)
            if (p.rgba[(static_cast<size_t>(py) * p.width + px) * 4 + 3] != 0)
            {
                x0 = std::min(x0, px);
                x1 = std::max(x1, px);
                y0 = std::min(y0, py);
                y1 = std::max(y1, py);
            }
    if (x1 < 0) return false;
    x = x0;
    y = y0;
    w = x1 - x0 + 1;
    h = y1 - y0 + 1;
    return true;
}

namespace
{

struct Item
{
    int index = 0;
    int tx = 0, ty = 0, tw = 0, th = 0;  // trimmed part of the picture
    int page = -1, x = 0, y = 0;         // where the piece (without padding) sits
    bool rotated = false;
};

// Skyline packing: the page's used area is a list of segments with the height
// each reaches; a piece goes where its top ends lowest (then furthest left).
class Skyline
{
public:
    explicit Skyline(int side) : mSide(side) { mSegments.push_back({0, side, 0}); }

    // Best place for a w x h box; false when none fits.
    bool Find(int w, int h, int& outX, int& outY, int& outWaste) const
    {
        bool found = false;
        int bestY = 0, bestX = 0, bestWaste = 0;
        for (size_t i = 0; i < mSegments.size(); i++)
        {
            int x = mSegments[i].x;
            if (x + w > mSide) break;
            int y = 0, waste = 0, covered = 0;
            for (size_t j = i; j < mSegments.size() && covered < w; j++)
            {
                y = std::max(y, mSegments[j].y);
                covered += mSegments[j].w;
            }
            if (y + h > mSide) continue;
            covered = 0;
            for (size_t j = i; j < mSegments.size() && covered < w; j++)
            {
                int span = std::min(mSegments[j].w, w - covered);
                waste += span * (y - mSegments[j].y);
                covered += mSegments[j].w;
            }
            if (!found || y < bestY || (y == bestY && waste < bestWaste))
            {
                found = true;
                bestY = y;
                bestX = x;
                bestWaste = waste;
            }
        }
        outX = bestX;
        outY = bestY;
        outWaste = bestWaste;
        return found;
    }

    void Place(int x, int y, int w, int h)
    {
        std::vector<Segment> next;
        for (Segment const& s : mSegments)
        {
            if (s.x + s.w <= x)
                next.push_back(s);
            else if (s.x < x)
                next.push_back({s.x, x - s.x, s.y});
        }
        next.push_back({x, w, y + h});
        for (Segment const& s : mSegments)
        {
            if (s.x >= x + w)
                next.push_back(s);
            else if (s.x + s.w > x + w)
                next.push_back({x + w, s.x + s.w - (x + w), s.y});
        }
        // Merge neighbours of equal height.
        mSegments.clear();
        for (Segment const& s : next)
        {
            if (!mSegments.empty() && mSegments.back().y == s.y &&
                mSegments.back().x + mSegments.back().w == s.x)
                mSegments.back().w += s.w;
            else
                mSegments.push_back(s);
        }
    }

private:
    struct Segment
    {
        int x, w, y;
    };
    int mSide;
    std::vector<Segment> mSegments;
};

int Pow2(int v)
{
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

Result Pack(std::vector<Picture> const& pictures, Options const& options)
{
    int pad = options.padding;
    std::vector<Item> items(pictures.size());
    for (size_t i = 0; i < pictures.size(); i++)
    {
        Picture const& p = pictures[i];
        if (p.width < 1 || p.height < 1 ||
            p.rgba.size() != static_cast<size_t>(p.width) * p.height * 4)
            throw std::runtime_error("picture " + p.label + " has no pixels");
        Item& it = items[i];
        it.index = static_cast<int>(i);
        if (!TrimBox(p, it.tx, it.ty, it.tw, it.th))
        {
            if (p.keepWhole) throw std::runtime_error("picture " + p.label + " is empty");
            if (!p.mayBeEmpty) throw std::runtime_error("picture " + p.label + " is empty");
            it.tx = it.ty = 0;
            it.tw = it.th = 1;
        }
        if (p.keepWhole)
        {
            it.tx = it.ty = 0;
            it.tw = p.width;
            it.th = p.height;
        }
        if (it.tw + 2 * pad > options.maxPage || it.th + 2 * pad > options.maxPage)
            throw std::runtime_error("picture " + p.label + " is larger than a page");
    }

    // Largest first (by height, then width, then manifest order, so the result
    // is the same on every run).
    std::vector<Item*> order;
    for (Item& it : items) order.push_back(&it);
    std::stable_sort(order.begin(), order.end(), [](Item const* a, Item const* b) {
        int ha = std::max(a->tw, a->th), hb = std::max(b->tw, b->th);
        if (ha != hb) return ha > hb;
        return a->tw * a->th > b->tw * b->th;
    });

    // Places as many of the items as fit on one page of the given side;
    // answers those left over.
    auto fill = [&](std::vector<Item*> const& items, int side, int page) {
        Skyline sky(side);
        std::vector<Item*> rest;
        for (Item* it : items)
        {
            int w = it->tw + 2 * pad, h = it->th + 2 * pad;
            int x = 0, y = 0, waste = 0, rx = 0, ry = 0, rwaste = 0;
            bool plain = sky.Find(w, h, x, y, waste);
            bool turned = pictures[it->index].allowRotation && !pictures[it->index].keepWhole &&
                          w != h && sky.Find(h, w, rx, ry, rwaste);
            if (turned && (!plain || ry + w < y + h || (ry + w == y + h && rwaste < waste)))
            {
                sky.Place(rx, ry, h, w);
                it->rotated = true;
                it->page = page;
                it->x = rx + pad;
                it->y = ry + pad;
            }
            else if (plain)
            {
                sky.Place(x, y, w, h);
                it->rotated = false;
                it->page = page;
                it->x = x + pad;
                it->y = y + pad;
            }
            else
                rest.push_back(it);
        }
        return rest;
    };

    Result result;
    int page = 0;
    // A sheet that fits one page gets the smallest square page that holds it;
    // larger sheets fill pages of the largest size.
    bool single = false;
    for (int side = 64; side < options.maxPage && !single; side *= 2)
        single = fill(order, side, 0).empty();
    if (single)
        page = 1;
    else
    {
        std::vector<Item*> left = order;
        while (!left.empty())
        {
            std::vector<Item*> next = fill(left, options.maxPage, page);
            if (next.size() == left.size()) throw std::runtime_error("a picture fits no page");
            left = next;
            page++;
        }
    }

    // Page sizes: the used area rounded up to powers of two, except the height of pages of the
    // largest size, which is the used height rounded up to a multiple of 4. Each page costs its
    // whole area as a texture while the sheet is loaded, and a tall sheet that spills just past
    // half a large page would otherwise carry almost half a page of empty rows (the graphics
    // core takes textures of any size).
    result.pages.resize(page);
    for (int pg = 0; pg < page; pg++)
    {
        int w = 1, h = 1;
        for (Item const& it : items)
            if (it.page == pg)
            {
                int pw = it.rotated ? it.th : it.tw, ph = it.rotated ? it.tw : it.th;
                w = std::max(w, it.x + pw + pad);
                h = std::max(h, it.y + ph + pad);
            }
        result.pages[pg].width = Pow2(w);
        result.pages[pg].height = single ? Pow2(h) : (h + 3) / 4 * 4;
        // Transparent pixels carry the outline ink colour, as the pictures do.
        result.pages[pg].rgba.assign(
            static_cast<size_t>(result.pages[pg].width) * result.pages[pg].height * 4, 0);
        for (size_t i = 0; i < result.pages[pg].rgba.size(); i += 4)
        {
            result.pages[pg].rgba[i] = 0x1d;
            result.pages[pg].rgba[i + 1] = 0x1b;
            result.pages[pg].rgba[i + 2] = 0x2c;
        }
    }

    result.records.resize(items.size());
    for (Item const& it : items)
    {
        Picture const& p = pictures[it.index];
        Page& pg = result.pages[it.page];
        int pw = it.rotated ? it.th : it.tw, ph = it.rotated ? it.tw : it.th;
        // Source pixel of page pixel (px, py) of the piece; coordinates outside
        // the piece are clamped to its edge, which extrudes the border pixel
        // into the first ring of padding.
        auto source = [&](int px, int py) -> uint8_t const* {
            int dx, dy;
            if (it.rotated)
            {
                // Stored a quarter turn clockwise: the picture's left column
                // becomes the piece's top row, read from right to left.
                dx = py;
                dy = pw - 1 - px;
            }
            else
            {
                dx = px;
                dy = py;
            }
            return &p.rgba[(static_cast<size_t>(it.ty + dy) * p.width + it.tx + dx) * 4];
        };
        int ring = pad > 0 ? 1 : 0;
        for (int py = -ring; py < ph + ring; py++)
            for (int px = -ring; px < pw + ring; px++)
            {
                int cx = std::clamp(px, 0, pw - 1), cy = std::clamp(py, 0, ph - 1);
                uint8_t const* s = source(cx, cy);
                uint8_t* d = &pg.rgba[(static_cast<size_t>(it.y + py) * pg.width + it.x + px) * 4];
                std::copy(s, s + 4, d);
            }

        AssetRecords::SpriteRecordFields& r = result.records[it.index];
        r.page = it.page;
        r.srcX = static_cast<float>(it.x);
        r.srcY = static_cast<float>(it.y);
        r.srcW = static_cast<float>(pw);
        r.srcH = static_cast<float>(ph);
        r.width = p.width;
        r.height = p.height;
        r.drawW = static_cast<float>(pw);
        r.drawH = static_cast<float>(ph);
        // Centre of the drawn part relative to the picture's centre.
        float ox = it.tx + it.tw / 2.0f - p.width / 2.0f;
        float oy = it.ty + it.th / 2.0f - p.height / 2.0f;
        // A turned piece keeps its values in page orientation: the reader
        // takes the y offset from offsetX and the x offset from offsetY.
        r.offsetX = it.rotated ? oy : ox;
        r.offsetY = it.rotated ? ox : oy;
        r.rotated = it.rotated;
        r.points = p.points;
    }
    return result;
}

}  // namespace ArtPacker
