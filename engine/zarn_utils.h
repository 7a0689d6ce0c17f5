// Utils: class-level helpers over the engine's lists, arrays and texts.
//
// This file groups them by what they work on. Every operation is static; none of them locks,
// and only NumberStringToRandomInt touches shared state (it draws from gRandom).
#pragma once

#include <cstdint>

#include "engine/zarn_array.h"
#include "engine/zarn_cube.h"
#include "engine/zarn_line.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"
#include "engine/zarn_vertex.h"

class Utils
{
public:
    // --- Lists, sorting and CSV (zarn_utils_sort.cpp, zarn_utils_lists.cpp) ---

    // Sorting. Lists are sorted in place by rearranging their pointers; nothing is copied or
    // deleted. A stable sort keeps elements with equal keys in their order.
    //
    // The member sorts read a key at a fixed offset inside every element: the offset is the
    // distance from sample to member, so sample is any element (or a record of the same
    // layout) and member points at the key inside it. For a point member the X sort reads x and
    // the Y sort the float after it. Insertion sorts: an element goes before the first element
    // already placed whose key is greater, so equal keys keep their order and a key that is not
    // a number goes to the end. Null entries (in lists that allow them) have no key and also go
    // to the end, in their order.
    static void SortPointListByX(PointerList<void*>& list, void* sample, ZarnPoint* member);
    static void SortPointListByY(PointerList<void*>& list, void* sample, ZarnPoint* member);
    static void SortListByZ(PointerList<void*>& list, void* sample, float* member);
    static void SortListByZ(PointerList<void*>& list, void* sample, int* member);
    // Object sort key, descending and stable.
    static void SortListOfObjects(PointerList<void*>& list);

    // The greedy nearest-neighbour path from start: repeatedly takes the nearest remaining
    // element (single-precision distance; ties go to the earlier element; 999999 or further is
    // never taken). An element whose point equals a point already on the path, and any element
    // never taken, drops out of the list (it is not deleted). The first form's elements are
    // ZarnPoint pointers; the second reads the point at the member offset.
    static void SortPointListByClosest(PointerList<void*>& list, ZarnPoint start);
    static void SortPointListByClosest(PointerList<void*>& list, void* sample, ZarnPoint* member,
                                       ZarnPoint start);

    // Bubble sorts by x or by y, ascending and stable.
    static void SortIPointArrayByX(Array<IPoint>& array);
    static void SortIPointArrayByY(Array<IPoint>& array);

    // Quicksorts of the half-open range [lo, hi) (hi = -1 means the element count; the range is
    // clamped to the elements there are). Not stable, but deterministic: the pivot is always
    // the first element of the range. The object sorts order by the Object sort key; the
    // Alphabetize forms by strcasecmp as the C locale defines it, whatever the process locale
    // (A to Z folded to lower case, bytes compared unsigned; a missing text counts as empty).
    static void QuicksortObjects(PointerList<void*>& list, int lo, int hi);
    static void QuicksortObjectsReverse(PointerList<void*>& list, int lo, int hi);
    template <class O>
    static void QuicksortObjects(PointerList<SmartPointer<O>>* list, int lo, int hi);
    template <class O>
    static void QuicksortObjectsReverse(PointerList<SmartPointer<O>>* list, int lo, int hi);
    static void Alphabetize(Array<char*>& array, int lo, int hi);
    static void Alphabetize(Array<String>& array, int lo, int hi);

    // The Object sort key lives with Object, above the engine: it is asked of the application
    // (EngineAppLink::ObjectSortKey, engine/zarn_links.h). Without one (and for a null object)
    // every key reads as 0, which leaves the object sorts' order unchanged.
    static int GetObjectSortKey(void const* object);

    // CSV texts: fields separated by one separator byte; nothing is quoted on output.
    // The readers append to out. The text form reads fields with the quote-aware walk (a
    // separator inside '...' or "..." does not split; the quotes stay); the number forms with
    // the plain walk and atoi in the C locale. A field is taken when it is not empty or when
    // more text follows its separator, so "a,,b" gives a, "", b while "a,," gives only a, and
    // an empty text gives nothing.
    static void CSVToArray(String text, Array<String>& out, char separator);
    static void CSVToArray(String text, Array<int>& out, char separator);
    static void CSVToArray(String text, Array<char>& out, char separator);  // low 8 bits
    static void CSVToArray(String text, Array<bool>& out, char separator);  // not 0
    // The elements with the separator between them; numbers as "%d"; "" for none.
    static String ArrayToCSV(Array<String>& in, char separator);
    static String ArrayToCSV(Array<int>& in, char separator);
    static String ArrayToCSV(Array<short>& in, char separator);
    static String ArrayToCSV(Array<char>& in, char separator);
    static String ArrayToCSV(Array<bool>& in, char separator);
    // Plain walk (no quote handling); the first field is always taken, so an empty text gives
    // one empty element. Each field becomes a new shared String.
    static void CSVToSmartList(String text, PointerList<SmartPointer<String>>& out, char separator);
    static String SmartListToCSV(PointerList<SmartPointer<String>>& in, char separator);

    // Number lists: comma-separated items, each an integer or a range "low-high" (every value
    // from low to high; none when low > high); leading blanks of an item are ignored; the list
    // ends at the first empty item. "1, 3-5,-2,7-6,9" gives 1 3 4 5 -2 9. The short form keeps
    // the low 16 bits of each value.
    static void NumberStringToIntArray(String text, Array<int>& out);
    static void NumberStringToShortArray(String text, Array<short>& out);
    // One value of the expanded list chosen with gRandom; 0 when the list is empty.
    static int NumberStringToRandomInt(String text);

    // Pick strings "Easy|Normal|Hard" or "Low[10]|High[25]": the value in brackets of the entry
    // named key, or the entry's index when it has no brackets; fallback when no entry matches.
    // Names compare exactly when the key is case-sensitive, else ignoring the case of A to Z.
    static int PickStringToInt(String const& key, String picks, int fallback);

    // A day number: the difference of two is the number of days between the dates (Gregorian).
    // A month outside 1 .. 12 is taken as the nearest of them.
    static int DateToInt(int month, int day, int year);

    // Point arrays and lists; points are equal when x equals x and y equals y.
    // Appends a new heap copy of p, which the caller owns, unless an element equals p.
    static void AddUniquePointToList(PointerList<void*>& list, ZarnPoint p);
    // Appends p unless an element lies closer than distance (a point exactly distance away is
    // appended).
    static void AddUniquePointToArray(Array<ZarnPoint>& array, ZarnPoint p, float distance);
    static void AddUniqueIPointToArray(Array<IPoint>& array, IPoint p);
    static void RemovePointFromArray(Array<ZarnPoint>& array, ZarnPoint p);  // every equal one
    static void RemoveIPointFromArray(Array<IPoint>& array, IPoint p);
    static bool IsPointInArray(Array<ZarnPoint>& array, ZarnPoint p);
    static bool IsIPointInArray(Array<IPoint>& array, IPoint p);
    // --- end lists, sorting and CSV ---

    // --- Geometry, vertices and masks (zarn_utils_geometry.cpp) ---
    // out becomes the six vertices of two triangles over the quad's corners (0, 1, 2) and
    // (1, 2, 3), with the texture corners of uv, z 1 and opaque white.
    static void QuadsToVerts(QuadT<ZarnPoint> const& corners, QuadT<ZarnPoint> const& uv,
                             Array<Vertex2D>& out);
    // Merges equal vertices: outVerts gets each distinct vertex once, in first-seen order, and
    // outIndices one index per input vertex. Float fields match within gPrettyCloseNumber
    // (NaN never matches), colours exactly. Indices are 16-bit signed: input needing more than
    // 32768 distinct vertices is refused, leaving both outputs empty and answering false.
    static bool VertsToIndexedVerts(int count, Vertex2D const* verts, Array<Vertex2D>& outVerts,
                                    Array<short>& outIndices);
    static bool VertsToIndexedVerts(int count, Vertex2DN const* verts, Array<Vertex2DN>& outVerts,
                                    Array<short>& outIndices);
    static bool VertsToIndexedVerts(int count, Vertex2DMT const* verts, Array<Vertex2DMT>& outVerts,
                                    Array<short>& outIndices);
    // The same with exact matching, searched through a PointerVolume of 2-unit cells over box;
    // vertices outside the box are never merged.
    static bool VertsToIndexedVertsInVolume(CubeT<float> const& box, int count,
                                            Vertex2DMT const* verts, Array<Vertex2DMT>& outVerts,
                                            Array<short>& outIndices);
    // out becomes every crossing (Math::GetLineIntersection) of every ordered pair of different
    // lines (so each crossing twice), or of each element of lines with line.
    static void GetLineIntersections(Array<ZarnLine>& lines, Array<ZarnPoint>& out);
    static void GetLineIntersections(ZarnLine line, Array<ZarnLine>& lines, Array<ZarnPoint>& out);
    // Index of the lowest set bit; -1 for 0.
    static int GetBitShift(unsigned int value);
    // total minus the number of set bits.
    static int GetBitLength(unsigned int value, int total);
    // --- end geometry, vertices and masks ---

    // --- Checksum and pulse curves (zarn_utils_misc.cpp) ---
    // Adler-32 over little-endian signed 32-bit words instead of bytes (a final partial word is
    // completed with zero bytes; remainders of truncating division, so negative words can make
    // the sums negative): (s2 << 16) | s1. A length of 0 or less gives 1.
    static int64_t Hash(void const* data, int length);
    // A flicker in 0..1: each cycle of offTime + onTime ticks is 0 for offTime ticks, then a
    // half sine over onTime ticks. A time of -1 means the application's update count. A cycle
    // of length 0 gives 0.
    static float GetFlicker(int offTime, int onTime, int time);
    // --- end checksum and pulse curves ---
};

// A uniform grid of pointer lists over a box (grown by 0.1 on every side) in cubic cells. The
// lists hold raw pointers and never delete them. A point outside the box gets the outside list,
// to which nothing is ever added. A grid that would need more than 2^24 cells (or a box or cell
// size that is not a positive number) is not made: every point then counts as outside.
class PointerVolume
{
public:
    // x, y, z, width, height, depth of the covered box.
    float mBox[6] = {0, 0, 0, 0, 0, 0};
    float mCellSize = 0.0f;
    int mAcross = 0;
    int mDown = 0;
    int mDeep = 0;
    Array<PointerList<void*>> mCells;
    PointerList<void*> mOutside;

    // With unique, a pointer is appended to a cell at most once.
    void Go(CubeT<float> const& box, float cellSize, bool unique);
    PointerList<void*>* GetList(Vector p);
    void Add(Vector p, void* item);

private:
    // The cell index of p, or -1 outside the box.
    int CellIndex(Vector p) const;
};

// A glint in 0..1: a half sine over the last length ticks of each period, 0 before them. A
// period of 0 gives 0.
float GetGlint(int time, int period, int length);

// ---------------------------------------------------------------------------------------------
// Quicksorts of shared-object lists. They are templates so that the list's element type only
// has to be complete where a caller sorts it (Object belongs to the application framework).
// ---------------------------------------------------------------------------------------------

// Partitions [lo, hi) around the element at lo and returns the pivot's final index: every
// element that comes strictly before the pivot (key less than the pivot's, or greater when
// reverse) is moved below it by swapping.
template <class O>
int QuicksortPartitionObjects(PointerList<SmartPointer<O>>* list, int lo, int hi)
{
    int pivot = Utils::GetObjectSortKey((*list)[lo].GetPointer());
    int store = lo;
    for (int i = lo + 1; i < hi; i++)
    {
        if (Utils::GetObjectSortKey((*list)[i].GetPointer()) < pivot) list->Swap(++store, i);
    }
    list->Swap(store, lo);
    return store;
}

template <class O>
int QuicksortPartitionObjectsReverse(PointerList<SmartPointer<O>>* list, int lo, int hi)
{
    int pivot = Utils::GetObjectSortKey((*list)[lo].GetPointer());
    int store = lo;
    for (int i = lo + 1; i < hi; i++)
    {
        if (Utils::GetObjectSortKey((*list)[i].GetPointer()) > pivot) list->Swap(++store, i);
    }
    list->Swap(store, lo);
    return store;
}

namespace zarn_utils_detail
{
// Clamps a quicksort range to [0, count]; hi = -1 means count.
inline void ClampRange(int count, int& lo, int& hi)
{
    if (hi == -1 || hi > count) hi = count;
    if (lo < 0) lo = 0;
}

// The shared quicksort scheme: partition, sort the part below the pivot, go on above it. The
// smaller side is sorted by recursion and the larger one by the loop, which keeps the stack
// depth logarithmic; the two sides are disjoint, so the order in which they are sorted does not
// change the result.
template <class Partition>
void Quicksort(int lo, int hi, Partition partition)
{
    while (lo < hi)
    {
        int store = partition(lo, hi);
        if (store - lo < hi - store - 1)
        {
            Quicksort(lo, store, partition);
            lo = store + 1;
        }
        else
        {
            Quicksort(store + 1, hi, partition);
            hi = store;
        }
    }
}
}  // namespace zarn_utils_detail

template <class O>
void Utils::QuicksortObjects(PointerList<SmartPointer<O>>* list, int lo, int hi)
{
    if (!list) return;
    zarn_utils_detail::ClampRange(list->GetCount(), lo, hi);
    zarn_utils_detail::Quicksort(
        lo, hi, [list](int l, int h) { return QuicksortPartitionObjects(list, l, h); });
}

template <class O>
void Utils::QuicksortObjectsReverse(PointerList<SmartPointer<O>>* list, int lo, int hi)
{
    if (!list) return;
    zarn_utils_detail::ClampRange(list->GetCount(), lo, hi);
    zarn_utils_detail::Quicksort(
        lo, hi, [list](int l, int h) { return QuicksortPartitionObjectsReverse(list, l, h); });
}
