#include "engine/zarn_rectcomplex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_truncate.h"

namespace
{

// Outward diagonal components, ±0.707107.
constexpr float kDiag = std::bit_cast<float>(0x3F3504F7u);

// The step limit of one Subtract. Only steps that work on a piece overlapping the cut count: the
// walk over pieces the cut does not touch is bounded by the piece count anyway, and counting it
// would make every cut of a region of more than 5000 pieces stop unfinished.
constexpr int kMaxSubtractSteps = 5000;

// A rect's bounds truncated toward zero (x0, y0, x1, y1), the sums taken in float first.
struct Whole
{
    int32_t x0, y0, x1, y1;
};

Whole Truncated(float x, float y, float w, float h)
{
    return {TruncateToInt(x), TruncateToInt(y), TruncateToInt(x + w), TruncateToInt(y + h)};
}

// A rect from whole-unit bounds (the differences exact in 64 bits, then one rounding).
ZarnRect FromWhole(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return {static_cast<float>(x0), static_cast<float>(y0),
            static_cast<float>(static_cast<int64_t>(x1) - x0),
            static_cast<float>(static_cast<int64_t>(y1) - y0)};
}

template <class T>
void DeleteAll(PointerList<T*>& list)
{
    for (int i = list.GetCount() - 1; i >= 0; i--)
    {
        delete list.Get(i);
        list.Remove(i);
    }
}

bool SameColumn(ZarnRect const& a, ZarnRect const& b)
{
    return b.x == a.x && b.w == a.w &&
           ((a.y <= b.y && b.y <= a.y + a.h) || (b.y <= a.y && a.y <= b.y + b.h));
}

bool SameRow(ZarnRect const& a, ZarnRect const& b)
{
    return b.y == a.y && b.h == a.h &&
           ((a.x <= b.x && b.x <= a.x + a.w) || (b.x <= a.x && a.x <= b.x + b.w));
}

bool Overlaps(Whole const& p, Whole const& cut)
{
    return p.x0 < cut.x1 && cut.x0 < p.x1 && p.y0 < cut.y1 && cut.y0 < p.y1;
}

// Cuts one piece that overlaps the cut, walking its halves as the region's walk does (the lower
// half first in the list, the walk going on with the upper one). parts receives what is left,
// in list order. Returns true when the step limit stopped the walk (parts then holds the state
// at that moment).
bool CutPiece(ZarnRect const& piece, Whole const& cut, int& steps, std::vector<ZarnRect>& parts)
{
    parts.assign(1, piece);
    int i = 0;
    while (i >= 0)
    {
        ZarnRect const& current = parts[i];
        Whole p = Truncated(current.x, current.y, current.w, current.h);
        if (!Overlaps(p, cut))
        {
            i--;
            continue;
        }
        if (++steps > kMaxSubtractSteps) return true;
        // The first cut line through the piece's interior splits it in two.
        ZarnRect low;
        ZarnRect high;
        bool split = true;
        if (p.x0 < cut.x0)
        {
            low = FromWhole(p.x0, p.y0, cut.x0, p.y1);
            high = FromWhole(cut.x0, p.y0, p.x1, p.y1);
        }
        else if (cut.x1 < p.x1)
        {
            low = FromWhole(p.x0, p.y0, cut.x1, p.y1);
            high = FromWhole(cut.x1, p.y0, p.x1, p.y1);
        }
        else if (p.y0 < cut.y0)
        {
            low = FromWhole(p.x0, p.y0, p.x1, cut.y0);
            high = FromWhole(p.x0, cut.y0, p.x1, p.y1);
        }
        else if (cut.y1 < p.y1)
        {
            low = FromWhole(p.x0, p.y0, p.x1, cut.y1);
            high = FromWhole(p.x0, cut.y1, p.x1, p.y1);
        }
        else
        {
            split = false;  // the piece lies within the cut
        }
        parts.erase(parts.begin() + i);
        if (!split)
        {
            i--;
            continue;
        }
        // A piece narrower than a unit can truncate to zero width or height; such a half covers
        // nothing and is not kept.
        int inserted = 0;
        if (high.w != 0.0f && high.h != 0.0f)
        {
            parts.insert(parts.begin() + i, high);
            inserted++;
        }
        if (low.w != 0.0f && low.h != 0.0f)
        {
            parts.insert(parts.begin() + i, low);
            inserted++;
        }
        i = i + inserted - 1;
    }
    return false;
}

// --- The spatial index ---

// Regions with fewer pieces are walked directly.
constexpr int kIndexFrom = 48;
constexpr float kCell = 16.0f;
// A piece covering more cells than this per axis (or with coordinates out of the grid's reach)
// goes to the list of wide pieces that every query looks at.
constexpr int64_t kSpanLimit = 64;
// A query that would visit more cells than this walks the whole list instead.
constexpr int64_t kQueryLimit = 1024;
constexpr uint64_t kKeyStep = uint64_t(1) << 32;

// The cells covering lo..hi on one axis; false when out of the grid's reach (or NaN).
bool CellRange(float lo, float hi, int64_t& c0, int64_t& c1)
{
    if (!(lo >= -1e9f && hi <= 1e9f && lo <= hi)) return false;
    c0 = static_cast<int64_t>(std::floor(lo / kCell));
    c1 = static_cast<int64_t>(std::floor(hi / kCell));
    return true;
}

uint64_t CellKey(int64_t cx, int64_t cy)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

// A piece filed in the index, with its order key.
struct Entry
{
    uint64_t key;
    ZarnRect* piece;
};

void EraseOne(std::vector<Entry>& v, ZarnRect const* r)
{
    for (size_t i = 0; i < v.size(); i++)
    {
        if (v[i].piece != r) continue;
        v[i] = v.back();
        v.pop_back();
        return;
    }
}

}  // namespace

struct RectComplex::Index
{
    std::unordered_map<uint64_t, std::vector<Entry>> cells;
    std::vector<Entry> wide;
    // The pieces by order key, in list order. Keys are unique but for the parts of one cut that
    // ran out of room between two neighbours; the index is then dropped at the end of the cut.
    std::multimap<uint64_t, ZarnRect*> order;

    // The cells a piece is filed under; false for a wide piece.
    static bool Cells(ZarnRect const& r, int64_t& cx0, int64_t& cy0, int64_t& cx1, int64_t& cy1)
    {
        float ex = r.x + r.w;
        float ey = r.y + r.h;
        if (!CellRange(std::min(r.x, ex), std::max(r.x, ex), cx0, cx1)) return false;
        if (!CellRange(std::min(r.y, ey), std::max(r.y, ey), cy0, cy1)) return false;
        return cx1 - cx0 < kSpanLimit && cy1 - cy0 < kSpanLimit;
    }

    void Insert(ZarnRect* r, uint64_t key)
    {
        int64_t cx0, cy0, cx1, cy1;
        if (!Cells(*r, cx0, cy0, cx1, cy1))
        {
            wide.push_back({key, r});
            return;
        }
        for (int64_t cx = cx0; cx <= cx1; cx++)
            for (int64_t cy = cy0; cy <= cy1; cy++) cells[CellKey(cx, cy)].push_back({key, r});
    }

    void Erase(ZarnRect* r)
    {
        int64_t cx0, cy0, cx1, cy1;
        if (!Cells(*r, cx0, cy0, cx1, cy1))
        {
            EraseOne(wide, r);
            return;
        }
        for (int64_t cx = cx0; cx <= cx1; cx++)
            for (int64_t cy = cy0; cy <= cy1; cy++)
            {
                auto it = cells.find(CellKey(cx, cy));
                if (it == cells.end()) continue;
                EraseOne(it->second, r);
                if (it->second.empty()) cells.erase(it);
            }
    }
};

// --- PerimeterData ---

RectComplex::PerimeterData::~PerimeterData()
{
    DeleteAll(corners);
    DeleteAll(cornerPoints);
    DeleteAll(cornerNormals);
    DeleteAll(lineNormalPairs);
    DeleteAll(lines);
    DeleteAll(lineNormals);
}

// --- Construction ---

RectComplex::RectComplex() = default;

RectComplex::RectComplex(float x, float y, float w, float h)
{
    if (w != 0.0f && h != 0.0f) AppendRect(x, y, w, h);
}

RectComplex::RectComplex(ZarnRect r) : RectComplex(r.x, r.y, r.w, r.h) {}

RectComplex::RectComplex(RectComplex const& o)
{
    Add(o);
}

RectComplex& RectComplex::operator=(RectComplex const& o)
{
    if (&o == this) return *this;
    DeletePieces();
    delete mPerimeter;
    mPerimeter = nullptr;
    Add(o);
    return *this;
}

RectComplex::~RectComplex()
{
    DeletePieces();
    delete mPerimeter;
}

void RectComplex::Reset()
{
    DeletePieces();
    delete mPerimeter;
    mPerimeter = nullptr;
}

void RectComplex::DeletePieces()
{
    DropIndex();
    DeleteAll(mPieces);
}

int RectComplex::GetCount() const
{
    return mIndex ? static_cast<int>(mIndex->order.size()) : mPieces.GetCount();
}

PointerList<ZarnRect*>& RectComplex::Pieces() const
{
    if (!mListStale) return mPieces;
    mListStale = false;
    std::multimap<uint64_t, ZarnRect*> const& order = mIndex->order;
    while (!mPieces.IsEmpty()) mPieces.Remove(mPieces.GetCount() - 1);
    if (order.empty()) return mPieces;
    mPieces.GuaranteeSize(static_cast<int>(order.size()));
    for (auto const& [key, piece] : order) mPieces.Add(piece);
    return mPieces;
}

void RectComplex::RemovePiece(int i)
{
    DropIndex();
    delete mPieces.Get(i);
    mPieces.Remove(i);
}

// --- The spatial index ---

void RectComplex::DropIndex() const
{
    Pieces();
    mIndex.reset();
}

RectComplex::Index* RectComplex::UseIndex() const
{
    if (GetCount() < kIndexFrom)
    {
        DropIndex();
        return nullptr;
    }
    if (!mIndex)
    {
        mIndex = std::make_unique<Index>();
        uint64_t key = 0;
        for (ZarnRect* r : mPieces)
        {
            key += kKeyStep;
            mIndex->order.emplace_hint(mIndex->order.end(), key, r);
            mIndex->Insert(r, key);
        }
    }
    return mIndex.get();
}

void RectComplex::AppendPiece(ZarnRect* piece)
{
    if (!mListStale) mPieces.Add(piece);
    if (mIndex)
    {
        std::multimap<uint64_t, ZarnRect*>& order = mIndex->order;
        uint64_t key = (order.empty() ? 0 : order.rbegin()->first) + kKeyStep;
        order.emplace_hint(order.end(), key, piece);
        mIndex->Insert(piece, key);
    }
}

void RectComplex::Candidates(float x0, float y0, float x1, float y1, std::vector<Hit>& out) const
{
    out.clear();
    Index* index = UseIndex();
    int64_t cx0, cy0, cx1, cy1;
    if (!index)
    {
        for (int i = mPieces.GetCount() - 1; i >= 0; i--) out.push_back({i, mPieces.Get(i), 0});
        return;
    }
    if (!CellRange(x0, x1, cx0, cx1) || !CellRange(y0, y1, cy0, cy1) ||
        (cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kQueryLimit)
    {
        for (auto it = index->order.rbegin(); it != index->order.rend(); ++it)
            out.push_back({-1, it->second, it->first});
        return;
    }
    for (Entry const& e : index->wide) out.push_back({-1, e.piece, e.key});
    for (int64_t cx = cx0; cx <= cx1; cx++)
        for (int64_t cy = cy0; cy <= cy1; cy++)
        {
            auto it = index->cells.find(CellKey(cx, cy));
            if (it == index->cells.end()) continue;
            for (Entry const& e : it->second) out.push_back({-1, e.piece, e.key});
        }
    std::sort(out.begin(), out.end(), [](Hit const& a, Hit const& b) { return a.key > b.key; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](Hit const& a, Hit const& b) { return a.key == b.key; }),
              out.end());
}

// --- Editing ---

void RectComplex::AppendRect(float x, float y, float w, float h)
{
    AppendPiece(new ZarnRect(x, y, w, h));
}

void RectComplex::Add(float x, float y, float w, float h)
{
    if (w == 0.0f || h == 0.0f) return;
    if (IsEmpty())
    {
        AppendRect(x, y, w, h);
        return;
    }
    RectComplex rest(x, y, w, h);
    float ex = x + w;
    float ey = y + h;
    // The stored pieces that overlap the rect, from the last to the first, are cut out of it.
    std::vector<Hit> hits;
    Candidates(std::min(x, ex), std::min(y, ey), std::max(x, ex), std::max(y, ey), hits);
    for (Hit const& hit : hits)
    {
        ZarnRect const& p = *hit.piece;
        if (p.x < ex && x < p.x + p.w && y < p.y + p.h && p.y < ey)
        {
            rest.Subtract(p.x, p.y, p.w, p.h);
            if (rest.IsEmpty()) return;
        }
    }
    // The uncovered parts move over, last first.
    rest.DropIndex();
    for (int i = rest.mPieces.GetCount() - 1; i >= 0; i--)
    {
        AppendPiece(rest.mPieces.Get(i));
        rest.mPieces.Remove(i);
    }
}

void RectComplex::Add(RectComplex const& o)
{
    // A region added to itself covers nothing new; walking a copy keeps the walk finite.
    if (&o == this) return;
    for (ZarnRect const* r : o.Pieces()) Add(r->x, r->y, r->w, r->h);
}

void RectComplex::Subtract(float x, float y, float w, float h)
{
    if (w == 0.0f || h == 0.0f || IsEmpty()) return;
    Whole cut = Truncated(x, y, w, h);

    // The walk goes from the last piece to the first and splits each piece that overlaps the
    // cut in place; pieces the cut does not touch stay as they are. So each overlapping piece
    // is replaced, where it stands, by what is left of it.
    struct Replacement
    {
        Hit at;
        std::vector<ZarnRect> parts;
    };
    std::vector<Replacement> replacements;
    std::vector<Hit> hits;
    // Truncation moves a bound by less than one unit: the candidates are taken a little wider.
    Candidates(static_cast<float>(std::min(cut.x0, cut.x1)) - 2.0f,
               static_cast<float>(std::min(cut.y0, cut.y1)) - 2.0f,
               static_cast<float>(std::max(cut.x0, cut.x1)) + 2.0f,
               static_cast<float>(std::max(cut.y0, cut.y1)) + 2.0f, hits);
    int steps = 0;
    bool stopped = false;
    for (Hit const& hit : hits)
    {
        ZarnRect const& piece = *hit.piece;
        if (!Overlaps(Truncated(piece.x, piece.y, piece.w, piece.h), cut)) continue;
        replacements.push_back({hit, {}});
        stopped = CutPiece(piece, cut, steps, replacements.back().parts);
        if (stopped) break;
    }

    Index* index = mIndex.get();
    bool relabel = false;
    if (index)
    {
        // Each piece gives way to its parts under order keys between its own and the next
        // piece's; the list is brought up to date when it is next read.
        std::multimap<uint64_t, ZarnRect*>& order = index->order;
        for (Replacement const& r : replacements)
        {
            auto at = order.find(r.at.key);
            auto next = std::next(at);
            uint64_t key = r.at.key;
            uint64_t end = next != order.end() ? next->first : key + kKeyStep;
            int m = static_cast<int>(r.parts.size());
            uint64_t gap = m > 0 ? (end - key) / static_cast<uint64_t>(m) : 0;
            if (m > 1 && gap == 0) relabel = true;
            index->Erase(at->second);
            delete at->second;
            order.erase(at);
            for (int k = 0; k < m; k++)
            {
                ZarnRect* part = new ZarnRect(r.parts[k]);
                uint64_t partKey = key + static_cast<uint64_t>(k) * gap;
                order.emplace_hint(next, partKey, part);
                index->Insert(part, partKey);
            }
        }
        if (!replacements.empty()) mListStale = true;
    }
    // Without the index, the pieces are replaced where they stand, from the last position to
    // the first, so that the positions still to come do not move.
    for (Replacement const& r : replacements)
    {
        if (index) break;
        int i = r.at.index;
        int count = mPieces.GetCount();
        int m = static_cast<int>(r.parts.size());
        delete mPieces.Get(i);
        int tail = count - i - 1;
        if (m > 1)
        {
            for (int k = 1; k < m; k++) mPieces.Add(mPieces.Get(0));  // room, filled below
            ZarnRect** slots = mPieces.begin();
            std::memmove(slots + i + m, slots + i + 1,
                         static_cast<size_t>(tail) * sizeof(ZarnRect*));
        }
        else if (m == 0)
        {
            ZarnRect** slots = mPieces.begin();
            std::memmove(slots + i, slots + i + 1, static_cast<size_t>(tail) * sizeof(ZarnRect*));
            slots[count - 1] = mPieces.Get(0);  // a live entry for the removal to clear
            mPieces.Remove(count - 1);
        }
        ZarnRect** slots = mPieces.begin();
        for (int k = 0; k < m; k++) slots[i + k] = new ZarnRect(r.parts[k]);
    }
    // Keys that ran out of room between two neighbours: the index is built afresh.
    if (relabel) DropIndex();
    if (stopped) gConsole.Out("Too many rectangles? (5000+)");
}

void RectComplex::Subtract(RectComplex const& o)
{
    if (&o == this)
    {
        RectComplex copy(o);
        Subtract(copy);
        return;
    }
    for (ZarnRect const* r : o.Pieces()) Subtract(r->x, r->y, r->w, r->h);
}

int RectComplex::Consolidate()
{
    DropIndex();
    // Pass 1: blocks of four. After a merge the walk goes on with the piece after r.
    for (int i = 0; i < mPieces.GetCount(); i++)
    {
        ZarnRect* r = mPieces.Get(i);
        bool merged = false;
        for (int j = 0; j < mPieces.GetCount() && !merged; j++)
        {
            ZarnRect* s = mPieces.Get(j);
            if (s == r || !SameColumn(*r, *s)) continue;
            for (int k = 0; k < mPieces.GetCount() && !merged; k++)
            {
                ZarnRect* t = mPieces.Get(k);
                if (t == r || t == s || !SameRow(*r, *t)) continue;
                ZarnRect u = r->Union(*s).Union(*t);
                for (int m = 0; m < mPieces.GetCount(); m++)
                {
                    ZarnRect* d = mPieces.Get(m);
                    if (d == r || d == s || d == t) continue;
                    if (d->x + d->w == u.x + u.w && d->y + d->h == u.y + u.h)
                    {
                        *r = u;
                        RemovePiece(mPieces.Find(s));
                        RemovePiece(mPieces.Find(t));
                        RemovePiece(mPieces.Find(d));
                        merged = true;
                        break;
                    }
                }
            }
        }
        if (merged) i = mPieces.Find(r);
    }

    // Pass 2: pairs in one column or one row, until a sweep merges nothing.
    bool again = true;
    while (again)
    {
        again = false;
        for (int i = 0; i < mPieces.GetCount(); i++)
        {
            ZarnRect* q = mPieces.Get(i);
            for (int j = 0; j < mPieces.GetCount(); j++)
            {
                ZarnRect* o = mPieces.Get(j);
                if (o == q) continue;
                if (SameColumn(*q, *o) || SameRow(*q, *o))
                {
                    *q = q->Union(*o);
                    RemovePiece(j);
                    again = true;
                }
            }
        }
    }

    // Pass 3: pieces lying inside another.
    for (int i = 0; i < mPieces.GetCount(); i++)
    {
        ZarnRect* q = mPieces.Get(i);
        for (int j = 0; j < mPieces.GetCount(); j++)
        {
            ZarnRect* r = mPieces.Get(j);
            if (r == q) continue;
            if (r->GetClipInto(*q) == *r) RemovePiece(j);
        }
    }
    return mPieces.GetCount();
}

void RectComplex::Move(float dx, float dy)
{
    DropIndex();
    for (ZarnRect* r : mPieces)
    {
        r->x += dx;
        r->y += dy;
    }
}

// --- Queries ---

bool RectComplex::ContainsPoint(float px, float py) const
{
    Index* index = UseIndex();
    int64_t cx, cy, unused;
    if (index && CellRange(px, px, cx, unused) && CellRange(py, py, cy, unused))
    {
        for (Entry const& e : index->wide)
            if (e.piece->ContainsPoint(px, py)) return true;
        auto it = index->cells.find(CellKey(cx, cy));
        if (it == index->cells.end()) return false;
        for (Entry const& e : it->second)
            if (e.piece->ContainsPoint(px, py)) return true;
        return false;
    }
    for (ZarnRect const* r : Pieces())
        if (r->ContainsPoint(px, py)) return true;
    return false;
}

bool RectComplex::Intersects(ZarnRect r) const
{
    float ex = r.x + r.w;
    float ey = r.y + r.h;
    std::vector<Hit> hits;
    Candidates(std::min(r.x, ex), std::min(r.y, ey), std::max(r.x, ex), std::max(r.y, ey), hits);
    for (Hit const& hit : hits)
        if (hit.piece->Intersects(r)) return true;
    return false;
}

bool RectComplex::Intersects(RectComplex const& o) const
{
    for (ZarnRect const* q : o.Pieces())
        if (Intersects(*q)) return true;
    return false;
}

float RectComplex::GetArea() const
{
    float area = 0.0f;
    for (ZarnRect const* r : Pieces()) area += r->w * r->h;
    return area;
}

float RectComplex::GetMinX() const
{
    if (Pieces().IsEmpty()) return 0.0f;
    float v = Pieces().Get(0)->x;
    for (ZarnRect const* r : Pieces())
        if (r->x < v) v = r->x;
    return v;
}

float RectComplex::GetMinY() const
{
    if (Pieces().IsEmpty()) return 0.0f;
    float v = Pieces().Get(0)->y;
    for (ZarnRect const* r : Pieces())
        if (r->y < v) v = r->y;
    return v;
}

float RectComplex::GetMaxX() const
{
    if (Pieces().IsEmpty()) return 0.0f;
    ZarnRect const* first = Pieces().Get(0);
    float v = first->x + first->w;
    for (ZarnRect const* r : Pieces())
        if (r->x + r->w > v) v = r->x + r->w;
    return v;
}

float RectComplex::GetMaxY() const
{
    if (Pieces().IsEmpty()) return 0.0f;
    ZarnRect const* first = Pieces().Get(0);
    float v = first->y + first->h;
    for (ZarnRect const* r : Pieces())
        if (r->y + r->h > v) v = r->y + r->h;
    return v;
}

// --- Perimeter ---

void RectComplex::BuildPerimeterCorner(PointerList<Corner*>* corners,
                                       PointerList<ZarnPoint*>* points,
                                       PointerList<ZarnPoint*>* normals, ZarnPoint p, float probe)
{
    ZarnPoint probes[4] = {
        {p.x + probe, p.y - probe},  // A: up right
        {p.x + probe, p.y + probe},  // B: down right
        {p.x - probe, p.y + probe},  // C: down left
        {p.x - probe, p.y - probe},  // D: up left
    };
    bool inside[4] = {};
    int found = 0;
    for (ZarnRect const* r : Pieces())
    {
        for (int k = 0; k < 4; k++)
        {
            if (!inside[k] && r->ContainsPoint(probes[k].x, probes[k].y))
            {
                inside[k] = true;
                found++;
            }
        }
        if (found == 4) break;
    }
    if (found != 1 && found != 3) return;
    for (Corner const* c : *corners)
        if (c->point.x == p.x && c->point.y == p.y) return;

    Corner* corner = new Corner;
    corner->point = p;
    ZarnPoint normal;
    if (found == 1)
    {
        if (inside[0])
        {
            corner->up = corner->right = true;
            normal = {-kDiag, kDiag};
        }
        else if (inside[1])
        {
            corner->down = corner->right = true;
            normal = {-kDiag, -kDiag};
        }
        else if (inside[2])
        {
            corner->down = corner->left = true;
            normal = {kDiag, -kDiag};
        }
        else
        {
            corner->up = corner->left = true;
            normal = {kDiag, kDiag};
        }
    }
    else
    {
        corner->inner = true;
        if (!inside[0])
        {
            corner->up = corner->right = true;
            normal = {kDiag, -kDiag};
        }
        else if (!inside[1])
        {
            corner->down = corner->right = true;
            normal = {kDiag, kDiag};
        }
        else if (!inside[2])
        {
            corner->down = corner->left = true;
            normal = {-kDiag, kDiag};
        }
        else
        {
            corner->up = corner->left = true;
            normal = {-kDiag, -kDiag};
        }
    }
    corners->Insert(corner, 0);
    normals->Insert(new ZarnPoint(normal), 0);
    points->Insert(new ZarnPoint(p), 0);
}

void RectComplex::CalculatePerimeter(float probe)
{
    delete mPerimeter;
    mPerimeter = new PerimeterData;
    PerimeterData& pd = *mPerimeter;

    // Candidate corners: every piece's four corners, and the points where another piece's top
    // or bottom edge meets this piece's left or right side.
    for (int i = 0; i < Pieces().GetCount(); i++)
    {
        ZarnRect const r = *Pieces().Get(i);
        float ex = r.x + r.w;
        float ey = r.y + r.h;
        BuildPerimeterCorner(&pd.corners, &pd.cornerPoints, &pd.cornerNormals, {r.x, r.y}, probe);
        BuildPerimeterCorner(&pd.corners, &pd.cornerPoints, &pd.cornerNormals, {ex, r.y}, probe);
        BuildPerimeterCorner(&pd.corners, &pd.cornerPoints, &pd.cornerNormals, {ex, ey}, probe);
        BuildPerimeterCorner(&pd.corners, &pd.cornerPoints, &pd.cornerNormals, {r.x, ey}, probe);
        for (int j = 0; j < Pieces().GetCount(); j++)
        {
            if (j == i) continue;
            ZarnRect const o = *Pieces().Get(j);
            float oex = o.x + o.w;
            float values[2] = {o.y + o.h, o.y};
            if (o.x <= r.x && r.x <= oex)
                for (float v : values)
                    if (r.y < v && v < ey)
                        BuildPerimeterCorner(&pd.corners, &pd.cornerPoints, &pd.cornerNormals,
                                             {r.x, v}, probe);
            if (o.x < ex && ex < oex)
                for (float v : values)
                    if (r.y < v && v < ey)
                        BuildPerimeterCorner(&pd.corners, &pd.cornerPoints, &pd.cornerNormals,
                                             {ex, v}, probe);
        }
    }

    // Linking: each corner to its nearest partner to the right and above.
    int count = pd.corners.GetCount();
    for (int ci = count - 1; ci >= 0; ci--)
    {
        Corner* c = pd.corners.Get(ci);
        int rowPartner = -1;
        int columnPartner = -1;
        float rowBest = 1e16f;
        float columnBest = 1e16f;
        for (int ki = 0; ki < count; ki++)
        {
            if (ki == ci) continue;
            Corner const* k = pd.corners.Get(ki);
            if (k->point.y == c->point.y && c->right && k->left && c->point.x < k->point.x &&
                k->point.x - c->point.x < rowBest)
            {
                rowBest = k->point.x - c->point.x;
                rowPartner = ki;
            }
            if (k->point.x == c->point.x && k->point.y < c->point.y && c->up && k->down &&
                c->point.y - k->point.y < columnBest)
            {
                columnBest = c->point.y - k->point.y;
                columnPartner = ki;
            }
        }
        for (int ki : {rowPartner, columnPartner})
        {
            if (ki < 0) continue;
            Corner* k = pd.corners.Get(ki);
            if (ki == rowPartner)
            {
                c->right = false;
                k->left = false;
            }
            else
            {
                c->up = false;
                k->down = false;
            }
            pd.lines.Insert(new PointPair{c->point, k->point}, 0);
            pd.lineNormalPairs.Insert(
                new PointPair{*pd.cornerNormals.Get(ci), *pd.cornerNormals.Get(ki)}, 0);
        }
    }

    // Line normals, probing beside each line's midpoint.
    for (int li = pd.lines.GetCount() - 1; li >= 0; li--)
    {
        PointPair const& line = *pd.lines.Get(li);
        ZarnPoint m = (line.first + line.second) * 0.5f;
        ZarnPoint normal;
        if (line.first.x != line.second.x)
            normal =
                ContainsPoint(m.x, m.y + probe) ? ZarnPoint(0.0f, -1.0f) : ZarnPoint(0.0f, 1.0f);
        else
            normal =
                ContainsPoint(m.x + probe, m.y) ? ZarnPoint(-1.0f, 0.0f) : ZarnPoint(1.0f, 0.0f);
        pd.lineNormals.Insert(new ZarnPoint(normal), 0);
    }
}

bool RectComplex::IsInnerCorner(int i) const
{
    if (!mPerimeter || i < 0 || i >= mPerimeter->corners.GetCount()) return false;
    return mPerimeter->corners.Get(i)->inner;
}

bool RectComplex::IsInnerLine(int i) const
{
    if (!mPerimeter || mPerimeter->corners.IsEmpty()) return false;
    if (i < 0 || i >= mPerimeter->lines.GetCount()) return false;
    PointPair const& line = *mPerimeter->lines.Get(i);
    Corner const* first = nullptr;
    Corner const* second = nullptr;
    for (Corner const* c : mPerimeter->corners)
    {
        bool atEnd = (c->point.x == line.first.x && c->point.y == line.first.y) ||
                     (c->point.x == line.second.x && c->point.y == line.second.y);
        if (!atEnd) continue;
        if (!first)
            first = c;
        else
        {
            second = c;
            break;
        }
    }
    if (!first || !second) return false;
    if (!first->inner) return true;
    return !second->inner;
}
