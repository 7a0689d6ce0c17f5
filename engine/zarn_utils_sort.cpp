// Utils sorts: insertion sorts of pointer lists by a member key, the nearest-neighbour path,
// bubble sorts of point arrays, and the quicksorts of object lists and texts.
//
// The simulation may sort, so every sort here is fully determined by its input: the stable
// ones keep equal keys in order, and the quicksorts always take the first element of a range
// as the pivot.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/zarn_links.h"
#include "engine/zarn_utils.h"

namespace
{

// The value of type T at offset bytes into the element.
template <class T>
T ReadMember(void const* element, std::ptrdiff_t offset)
{
    T value;
    std::memcpy(&value, static_cast<char const*>(element) + offset, sizeof(T));
    return value;
}

std::ptrdiff_t OffsetOf(void const* sample, void const* member)
{
    return reinterpret_cast<char const*>(member) - reinterpret_cast<char const*>(sample);
}

// Insertion into a new order: each element goes before the first element already placed for
// which after(placed key, own key) holds, else at the end. Elements without a key (null
// entries) follow all keyed ones in their order. The list keeps its count and flags; its slots
// are rewritten in the new order.
template <class Key, class After>
void InsertionSort(PointerList<void*>& list, Key key, After after)
{
    using KeyType = decltype(key(nullptr));
    struct Placed
    {
        void* element;
        KeyType key;
    };
    std::vector<Placed> result;
    std::vector<void*> unkeyed;
    result.reserve(static_cast<size_t>(list.GetCount()));
    for (void* element : list)
    {
        if (!element)
        {
            unkeyed.push_back(element);
            continue;
        }
        KeyType own = key(element);
        size_t at = 0;
        while (at < result.size() && !after(result[at].key, own)) at++;
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(at), Placed{element, own});
    }
    int i = 0;
    for (Placed const& placed : result) list[i++] = placed.element;
    for (void* element : unkeyed) list[i++] = element;
}

// Single-precision distance: the square root of dx² + dy², 0 when that sum is not positive.
float Distance(ZarnPoint a, ZarnPoint b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float sum = dx * dx + dy * dy;
    return sum > 0.0f ? std::sqrt(sum) : 0.0f;
}

// The greedy path over the elements' points (pointOf gives an element's point).
template <class PointOf>
void ClosestPath(PointerList<void*>& list, ZarnPoint start, PointOf pointOf)
{
    int count = list.GetCount();
    std::vector<ZarnPoint> points(static_cast<size_t>(count));
    // An element is out once it is on the path or its point equals a point on the path. The
    // taken element itself is always put out, so a point that equals nothing (not a number)
    // cannot be taken twice.
    std::vector<char> out(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; i++)
    {
        if (list[i])
            points[i] = pointOf(list[i]);
        else
            out[i] = 1;
    }

    PointerList<void*> result;
    result.SetAllowNull(list.AllowsNull());
    ZarnPoint current = start;
    for (;;)
    {
        int best = -1;
        float bestDistance = 999999.0f;
        for (int i = 0; i < count; i++)
        {
            if (out[i]) continue;
            float d = Distance(current, points[i]);
            if (d < bestDistance)
            {
                bestDistance = d;
                best = i;
            }
        }
        if (best < 0) break;
        result.Add(list[best]);
        current = points[best];
        out[best] = 1;
        for (int i = 0; i < count; i++)
        {
            if (!out[i] && points[i].x == current.x && points[i].y == current.y) out[i] = 1;
        }
    }
    list = result;
}

// Bubble passes: whenever the next element's key is strictly less, swap; repeat until a pass
// makes no swap.
template <class Key>
void BubbleSort(Array<IPoint>& array, Key key)
{
    int count = array.Size();
    IPoint* items = array.Data();
    bool swapped = true;
    while (swapped)
    {
        swapped = false;
        for (int i = 0; i + 1 < count; i++)
        {
            if (key(items[i + 1]) < key(items[i]))
            {
                IPoint held = items[i];
                items[i] = items[i + 1];
                items[i + 1] = held;
                swapped = true;
            }
        }
    }
}

char const* TextOf(char const* text)
{
    return text ? text : "";
}

// strcasecmp as the C locale defines it (A to Z folded to lower case, bytes compared unsigned),
// whatever locale the process has set, so that texts sort the same everywhere.
int CompareTextI(char const* a, char const* b)
{
    auto fold = [](char c) { return static_cast<int>(static_cast<unsigned char>(FoldAZ(c))); };
    for (;; a++, b++)
    {
        int ca = fold(*a);
        int cb = fold(*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}
}  // namespace

// --- Object sort key ---

int Utils::GetObjectSortKey(void const* object)
{
    return object ? EngineApp().ObjectSortKey(object) : 0;
}

// --- Insertion sorts ---

void Utils::SortPointListByX(PointerList<void*>& list, void* sample, ZarnPoint* member)
{
    std::ptrdiff_t offset = OffsetOf(sample, member);
    InsertionSort(
        list, [offset](void const* e) { return ReadMember<float>(e, offset); },
        [](float placed, float own) { return placed > own; });
}

void Utils::SortPointListByY(PointerList<void*>& list, void* sample, ZarnPoint* member)
{
    std::ptrdiff_t offset = OffsetOf(sample, member) + static_cast<std::ptrdiff_t>(sizeof(float));
    InsertionSort(
        list, [offset](void const* e) { return ReadMember<float>(e, offset); },
        [](float placed, float own) { return placed > own; });
}

void Utils::SortListByZ(PointerList<void*>& list, void* sample, float* member)
{
    std::ptrdiff_t offset = OffsetOf(sample, member);
    InsertionSort(
        list, [offset](void const* e) { return ReadMember<float>(e, offset); },
        [](float placed, float own) { return placed > own; });
}

void Utils::SortListByZ(PointerList<void*>& list, void* sample, int* member)
{
    std::ptrdiff_t offset = OffsetOf(sample, member);
    InsertionSort(
        list, [offset](void const* e) { return ReadMember<int32_t>(e, offset); },
        [](int32_t placed, int32_t own) { return placed > own; });
}

void Utils::SortListOfObjects(PointerList<void*>& list)
{
    InsertionSort(
        list, [](void const* e) { return GetObjectSortKey(e); },
        [](int placed, int own) { return placed < own; });
}

// --- Nearest-neighbour path ---

void Utils::SortPointListByClosest(PointerList<void*>& list, ZarnPoint start)
{
    ClosestPath(list, start, [](void const* e) { return ReadMember<ZarnPoint>(e, 0); });
}

void Utils::SortPointListByClosest(PointerList<void*>& list, void* sample, ZarnPoint* member,
                                   ZarnPoint start)
{
    std::ptrdiff_t offset = OffsetOf(sample, member);
    ClosestPath(list, start, [offset](void const* e) { return ReadMember<ZarnPoint>(e, offset); });
}

// --- Point arrays ---

void Utils::SortIPointArrayByX(Array<IPoint>& array)
{
    BubbleSort(array, [](IPoint const& p) { return p.x; });
}

void Utils::SortIPointArrayByY(Array<IPoint>& array)
{
    BubbleSort(array, [](IPoint const& p) { return p.y; });
}

// --- Quicksorts ---

namespace
{
int QuicksortPartitionObjects(PointerList<void*>& list, int lo, int hi)
{
    int pivot = Utils::GetObjectSortKey(list[lo]);
    int store = lo;
    for (int i = lo + 1; i < hi; i++)
    {
        if (Utils::GetObjectSortKey(list[i]) < pivot) list.Swap(++store, i);
    }
    list.Swap(store, lo);
    return store;
}

int QuicksortPartitionObjectsReverse(PointerList<void*>& list, int lo, int hi)
{
    int pivot = Utils::GetObjectSortKey(list[lo]);
    int store = lo;
    for (int i = lo + 1; i < hi; i++)
    {
        if (Utils::GetObjectSortKey(list[i]) > pivot) list.Swap(++store, i);
    }
    list.Swap(store, lo);
    return store;
}

int AlphabetizePartition(Array<char*>& array, int lo, int hi)
{
    char const* pivot = TextOf(array[lo]);
    int store = lo;
    for (int i = lo + 1; i < hi; i++)
    {
        if (CompareTextI(TextOf(array[i]), pivot) < 0) array.Swap(++store, i);
    }
    array.Swap(store, lo);
    return store;
}

int AlphabetizePartition(Array<String>& array, int lo, int hi)
{
    String pivot = array[lo];  // shares the text, so swaps cannot release it
    int store = lo;
    for (int i = lo + 1; i < hi; i++)
    {
        if (CompareTextI(array[i].c(), pivot.c()) < 0) array.Swap(++store, i);
    }
    array.Swap(store, lo);
    return store;
}
}  // namespace

void Utils::QuicksortObjects(PointerList<void*>& list, int lo, int hi)
{
    zarn_utils_detail::ClampRange(list.GetCount(), lo, hi);
    zarn_utils_detail::Quicksort(
        lo, hi, [&list](int l, int h) { return QuicksortPartitionObjects(list, l, h); });
}

void Utils::QuicksortObjectsReverse(PointerList<void*>& list, int lo, int hi)
{
    zarn_utils_detail::ClampRange(list.GetCount(), lo, hi);
    zarn_utils_detail::Quicksort(
        lo, hi, [&list](int l, int h) { return QuicksortPartitionObjectsReverse(list, l, h); });
}

void Utils::Alphabetize(Array<char*>& array, int lo, int hi)
{
    zarn_utils_detail::ClampRange(array.Size(), lo, hi);
    zarn_utils_detail::Quicksort(
        lo, hi, [&array](int l, int h) { return AlphabetizePartition(array, l, h); });
}

void Utils::Alphabetize(Array<String>& array, int lo, int hi)
{
    zarn_utils_detail::ClampRange(array.Size(), lo, hi);
    zarn_utils_detail::Quicksort(
        lo, hi, [&array](int l, int h) { return AlphabetizePartition(array, l, h); });
}
