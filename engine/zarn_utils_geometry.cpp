// Utils: quads to triangles, indexed vertex lists, the pointer grid, line crossings and bits.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/zarn_math.h"
#include "engine/zarn_utils.h"

namespace
{

// Indices are 16-bit signed: 0 .. 32767.
constexpr int kMaxIndexedVertices = 32768;

// The tolerance is inclusive, so a difference of exactly gPrettyCloseNumber still matches. A
// not-a-number coordinate makes the comparison false and so matches nothing, itself included.
bool Close(float a, float b)
{
    float d = a - b;
    return (d < 0.0f ? -d : d) <= gPrettyCloseNumber;
}

// The float fields of each vertex type (every float compared within the tolerance) and its
// colour (compared as bits; the normal vertex has none).
bool Match(Vertex2D const& a, Vertex2D const& b)
{
    return a.color == b.color && Close(a.x, b.x) && Close(a.y, b.y) && Close(a.z, b.z) &&
           Close(a.u, b.u) && Close(a.v, b.v);
}
bool Match(Vertex2DN const& a, Vertex2DN const& b)
{
    return Close(a.x, b.x) && Close(a.y, b.y) && Close(a.z, b.z) && Close(a.nx, b.nx) &&
           Close(a.ny, b.ny) && Close(a.nz, b.nz) && Close(a.u, b.u) && Close(a.v, b.v);
}
bool Match(Vertex2DMT const& a, Vertex2DMT const& b)
{
    return a.color == b.color && Close(a.x, b.x) && Close(a.y, b.y) && Close(a.z, b.z) &&
           Close(a.u, b.u) && Close(a.v, b.v) && Close(a.u2, b.u2) && Close(a.v2, b.v2);
}

// Every field equal exactly (floats by value, the colour by bits).
bool Same(Vertex2DMT const& a, Vertex2DMT const& b)
{
    // Plain float equality, so 0.0 and -0.0 count as equal while a not-a-number field never does.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.color == b.color && a.u == b.u &&
           a.v == b.v && a.u2 == b.u2 && a.v2 == b.v2;
}

// The merging loop shared by every form: find(vertex) gives the index of a stored match or -1;
// stored(vertex, index) records a vertex just stored.
template <class V, class Find, class Stored>
bool Index(int count, V const* verts, Array<V>& outVerts, Array<short>& outIndices, Find find,
           Stored stored)
{
    // Both outputs are emptied before the input is checked, so an empty or null input succeeds
    // with two empty arrays.
    outVerts.Reset();
    outIndices.Reset();
    if (count <= 0 || !verts) return true;
    outIndices.GuaranteeSize(count, false);
    int distinct = 0;
    for (int i = 0; i < count; ++i)
    {
        int k = find(verts[i], distinct);
        if (k < 0)
        {
            // Tested only when a new vertex is needed: with 32768 stored, repeats of those still
            // pass, and the next distinct one empties both outputs and returns false rather than
            // leaving half a result.
            if (distinct == kMaxIndexedVertices)
            {
                outVerts.Reset();
                outIndices.Reset();
                return false;
            }
            // Vertices are numbered in order of first appearance: input A, B, A, C stores A, B, C
            // and gives the indices 0, 1, 0, 2.
            k = distinct++;
            outVerts[k] = verts[i];
            stored(verts[i], k);
        }
        outIndices[i] = static_cast<short>(k);
    }
    return true;
}

// Scans all stored vertices for each input one, so the cost grows with count times distinct
// vertices. The earliest match wins and the stored vertex is never adjusted, so input order
// matters: with tolerance t, x values 0, 0.8t and 1.6t merge the second into the first but store
// the third.
template <class V>
bool IndexByTolerance(int count, V const* verts, Array<V>& outVerts, Array<short>& outIndices)
{
    return Index(
        count, verts, outVerts, outIndices,
        [&](V const& v, int distinct) {
            for (int k = 0; k < distinct; ++k)
                if (Match(outVerts[k], v)) return k;
            return -1;
        },
        [](V const&, int) {});
}

}  // namespace

void Utils::QuadsToVerts(QuadT<ZarnPoint> const& corners, QuadT<ZarnPoint> const& uv,
                         Array<Vertex2D>& out)
{
    // An array of six is overwritten in place; any other size is emptied first so that no old
    // elements remain past the six written here.
    if (out.Size() != 6) out.Reset();
    // The two triangles share the edge between corners 1 and 2.
    static constexpr int kCorner[6] = {0, 1, 2, 1, 2, 3};
    for (int k = 0; k < 6; ++k)
    {
        Vertex2D v;
        v.x = corners[kCorner[k]].x;
        v.y = corners[kCorner[k]].y;
        v.z = 1.0f;
        v.color = 0xFFFFFFFFu;
        v.u = uv[kCorner[k]].x;
        v.v = uv[kCorner[k]].y;
        out[k] = v;
    }
}

bool Utils::VertsToIndexedVerts(int count, Vertex2D const* verts, Array<Vertex2D>& outVerts,
                                Array<short>& outIndices)
{
    return IndexByTolerance(count, verts, outVerts, outIndices);
}

bool Utils::VertsToIndexedVerts(int count, Vertex2DN const* verts, Array<Vertex2DN>& outVerts,
                                Array<short>& outIndices)
{
    return IndexByTolerance(count, verts, outVerts, outIndices);
}

bool Utils::VertsToIndexedVerts(int count, Vertex2DMT const* verts, Array<Vertex2DMT>& outVerts,
                                Array<short>& outIndices)
{
    return IndexByTolerance(count, verts, outVerts, outIndices);
}

// Unlike the tolerance forms, this merges only exactly equal vertices. Equal positions fall into
// the same cell, so searching one cell is enough; a tolerance would also have to look in
// neighbouring cells. Vertices outside the box are not merged, because Add does not store them.
bool Utils::VertsToIndexedVertsInVolume(CubeT<float> const& box, int count, Vertex2DMT const* verts,
                                        Array<Vertex2DMT>& outVerts, Array<short>& outIndices)
{
    // The grid's entries point into a side table of (input vertex, stored index).
    struct Entry
    {
        Vertex2DMT const* vertex;
        int index;
    };
    PointerVolume volume;
    volume.Go(box, 2.0f, false);
    Array<Entry> table;
    // At most one entry is used per input vertex, so sizing the table up front keeps it from
    // growing while the volume holds pointers into it.
    if (count > 0) table.GuaranteeSize(count, false);
    int used = 0;
    return Index(
        count, verts, outVerts, outIndices,
        [&](Vertex2DMT const& v, int) {
            PointerList<void*>* list = volume.GetList(Vector(v.x, v.y, v.z));
            for (void* p : *list)
            {
                Entry const* e = static_cast<Entry const*>(p);
                if (Same(*e->vertex, v)) return e->index;
            }
            return -1;
        },
        [&](Vertex2DMT const& v, int k) {
            Entry& e = table[used++];
            e = {&v, k};
            volume.Add(Vector(v.x, v.y, v.z), &e);
        });
}

void Utils::GetLineIntersections(Array<ZarnLine>& lines, Array<ZarnPoint>& out)
{
    out.Reset();
    int n = lines.Size();
    int written = 0;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
        {
            // Each pair is tried in both orders, so a crossing found both ways is written twice.
            if (a == b) continue;
            ZarnPoint p;
            if (gMath.GetLineIntersection(lines[a].start, lines[a].end, lines[b].start,
                                          lines[b].end, &p))
                out[written++] = p;
        }
}

void Utils::GetLineIntersections(ZarnLine line, Array<ZarnLine>& lines, Array<ZarnPoint>& out)
{
    out.Reset();
    int written = 0;
    for (int i = 0; i < lines.Size(); ++i)
    {
        ZarnPoint p;
        // Lines without a crossing leave no gap, so a position in out does not tell which line it
        // came from.
        if (gMath.GetLineIntersection(lines[i].start, lines[i].end, line.start, line.end, &p))
            out[written++] = p;
    }
}

int Utils::GetBitShift(unsigned int value)
{
    return gMath.GetBitPos(value);
}

int Utils::GetBitLength(unsigned int value, int total)
{
    // Subtracts the number of set bits: value 0xFF with total 32 gives 24.
    return total - std::popcount(value);
}

// --- PointerVolume ---

void PointerVolume::Go(CubeT<float> const& box, float cellSize, bool unique)
{
    // Growing the box by 0.1 on each side keeps points on its faces inside, although CellIndex
    // excludes the upper bound.
    mBox[0] = box.x - 0.1f;
    mBox[1] = box.y - 0.1f;
    mBox[2] = box.z - 0.1f;
    mBox[3] = box.xsize + 0.2f;
    mBox[4] = box.ysize + 0.2f;
    mBox[5] = box.zsize + 0.2f;
    mCellSize = cellSize;
    mCells.Reset();
    mAcross = mDown = mDeep = 0;
    int* counts[3] = {&mAcross, &mDown, &mDeep};
    int64_t total = 1;
    for (int k = 0; k < 3; ++k)
    {
        float s = mBox[3 + k];
        // A partial last cell counts as a whole one: size 10 is widened to about 10.2, and with
        // cells of 2 that is 12.2 / 2, cut to 6.
        double cells = fmodf(s, cellSize) > 0.0f ? (s + cellSize) / cellSize : s / cellSize;
        // A box or cell size that is not a positive number, or a grid too large to hold, makes
        // no grid at all: every point is then outside.
        if (!(cellSize > 0.0f) || !(s > 0.0f) || !(cells < 16777216.0))
        {
            mAcross = mDown = mDeep = 0;
            return;
        }
        *counts[k] = static_cast<int>(cells);
        // Checked after each axis, so the product stays far within 64 bits before the next
        // multiplication.
        total *= *counts[k];
        if (total > 16777216)
        {
            mAcross = mDown = mDeep = 0;
            return;
        }
    }
    mCells.GuaranteeSize(static_cast<int>(total) + 1, false);
    if (unique)
        for (PointerList<void*>& cell : mCells) cell.SetUnique(true);
}

int PointerVolume::CellIndex(Vector p) const
{
    if (mAcross == 0) return -1;
    float const q[3] = {p.x, p.y, p.z};
    int c[3];
    for (int k = 0; k < 3; ++k)
    {
        // Written as a negated test so that a not-a-number coordinate is outside too. Passing it
        // also means the offset below is not negative, so the cast rounds down.
        if (!(mBox[k] <= q[k] && q[k] < mBox[k] + mBox[3 + k])) return -1;
        c[k] = static_cast<int>((q[k] - mBox[k]) / mCellSize);
    }
    // x varies fastest, then y, then z: in a grid 6 across and 5 down, cell (1, 2, 3) is 1 + (2 +
    // 15) * 6 = 103.
    return c[0] + (c[1] + c[2] * mDown) * mAcross;
}

// Never returns null: a point outside the grid gets the shared mOutside list, so callers can loop
// over the result unchecked.
PointerList<void*>* PointerVolume::GetList(Vector p)
{
    int i = CellIndex(p);
    return i < 0 ? &mOutside : &mCells[i];
}

void PointerVolume::Add(Vector p, void* item)
{
    // An item whose point is outside the grid is dropped, not put in mOutside.
    int i = CellIndex(p);
    if (i >= 0) mCells[i].Add(item);
}
