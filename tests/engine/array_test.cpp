/*
 * Pins down the rules of Array and its relatives CleanArray, ReadOnlyArray, Stack and QuadT with
 * small fixed cases. Non-const indexing may grow an array, while wrap and lock flags change which
 * indices can be reached. Tests usually fill an array through Make or Add, apply one operation and
 * compare the result through Contents, which does not grow it. Probe elements carry a tag and a
 * shared live count, so that copying, construction and destruction can be checked as well. Stack
 * keeps a top index apart from its storage size, and its tests watch both.
 */
#include "engine/zarn_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// An element that counts live instances and records how it was copied: a copy made by
// assignment carries the source's tag; copy construction is marked so the tests can tell.
struct Probe
{
    static int sLive;
    // A value of -1 marks an element that was default-constructed and never assigned.
    int tag = -1;
    bool copyConstructed = false;

    Probe() { sLive++; }
    explicit Probe(int t) : tag(t) { sLive++; }
    Probe(const Probe& o) : tag(o.tag), copyConstructed(true) { sLive++; }
    // copyConstructed is left alone on purpose of the checks: a default-constructed slot stays
    // false after assignment, even when the source was itself copy-constructed.
    Probe& operator=(const Probe& o)
    {
        tag = o.tag;
        return *this;
    }
    ~Probe() { sLive--; }
};
int Probe::sLive = 0;

// With no constructor or member initialisers, its fields are zero only if the array clears them,
// which the CleanArray test relies on.
struct PlainRecord
{
    int a;
    float b;
    char c;
};

// Iterates from begin() to end() instead of indexing, so reading cannot change the size. It also
// serves CleanArray<int> and Stack<int>.
std::vector<int> Contents(const Array<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

// Filling through Add leaves the array unlocked and not wrapping, with its size equal to the
// number of values.
Array<int> Make(std::initializer_list<int> values)
{
    Array<int> a;
    for (int v : values) a.Add(v);
    return a;
}

TEST(Array, StartsEmpty)
{
    Array<int> a;
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Flags(), 0);
}

TEST(Array, ReadingPastTheEndGrowsToCoverTheIndex)
{
    Array<int> a;
    a.Element(3);
    EXPECT_EQ(a.Size(), 4);
    a[1000] = 5;
    EXPECT_EQ(a.Size(), 1001);
    EXPECT_EQ(a[1000], 5);
}

TEST(Array, CleanArrayNewElementsAreZero)
{
    CleanArray<int> a;
    EXPECT_TRUE(a.IsClean());
    a.Element(3);
    EXPECT_EQ(Contents(a), (std::vector<int>{0, 0, 0, 0}));
    a[1] = 9;
    // Growth must clear only the new elements: the 9 written at index 1 has to survive.
    a.GuaranteeSize(8, false);
    EXPECT_EQ(Contents(a), (std::vector<int>{0, 9, 0, 0, 0, 0, 0, 0}));

    CleanArray<PlainRecord> r;
    r.Element(2);
    for (const PlainRecord& p : r)
    {
        EXPECT_EQ(p.a, 0);
        EXPECT_EQ(p.b, 0.0f);
        EXPECT_EQ(p.c, 0);
    }
}

TEST(Array, ElementsAfterShrinkAndRegrowAreFresh)
{
    CleanArray<int> a;
    for (int i = 1; i <= 6; i++) a.Add(i);
    // The values 3 to 6 are cut off here and must not reappear when the size goes back up.
    a.ForceSize(2);
    a.ForceSize(5);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 0, 0, 0}));

    Array<Probe> p;
    p[3].tag = 4;
    p.ForceSize(1);
    p.Element(3);
    // The tag of 4 set before the shrink is gone, because the regrown slot holds a newly
    // constructed Probe.
    EXPECT_EQ(p[3].tag, -1);
}

TEST(Array, AddAndPlusEqualsAppend)
{
    Array<int> a;
    a.Add(1);
    a += 2;
    a.Add(3);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3}));
}

TEST(Array, AddOfOwnElementIsSafeAcrossGrowth)
{
    Array<Probe> a;
    a.Add(Probe(7));
    // The argument refers into the array's own storage, which growth may replace. Add must still
    // copy the right value after such a move.
    for (int i = 0; i < 20; i++) a.Add(a[0]);
    ASSERT_EQ(a.Size(), 21);
    for (const Probe& p : a) EXPECT_EQ(p.tag, 7);
}

TEST(Array, WrapTakesIndicesModuloTheSize)
{
    Array<int> a = Make({10, 11, 12, 13, 14});
    a.SetWrap(true);
    // With five elements, 7 maps to 2, and both -1 and -6 map to 4.
    EXPECT_EQ(a[7], 12);
    EXPECT_EQ(a[-1], 14);
    EXPECT_EQ(a[-6], 14);
    // Add writes at index 5, which wraps to 0, so 10 is replaced and the size stays at 5.
    a.Add(99);
    EXPECT_EQ(a.Size(), 5);
    EXPECT_EQ(Contents(a), (std::vector<int>{99, 11, 12, 13, 14}));
}

TEST(Array, EmptyWrappingArrayRefusesEveryIndex)
{
    Array<int> a;
    a.SetWrap(true);
    // There is no size to wrap by, so even Add is refused and no storage is allocated.
    a.Add(5);
    a[3] = 1;
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a[0], 0);
}

TEST(Array, GuaranteeSizeWithLock)
{
    Array<int> a = Make({1, 2});
    a.GuaranteeSize(10, true);
    EXPECT_EQ(a.Size(), 10);
    EXPECT_TRUE(a.IsLocked());
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);

    // The lock turns this request down. Only after the Reset below does the same call succeed.
    a.GuaranteeSize(20, false);
    EXPECT_EQ(a.Size(), 10);

    a.Reset();
    EXPECT_FALSE(a.IsLocked());
    EXPECT_EQ(a.Size(), 0);
    a.GuaranteeSize(20, false);
    EXPECT_EQ(a.Size(), 20);
}

TEST(Array, GuaranteeSizeIgnoresSmallerAndNonPositiveSizes)
{
    // Each call asks for a lock, but none of them grows the array, so the lock must not be taken.
    Array<int> a = Make({1, 2, 3});
    a.GuaranteeSize(2, true);
    a.GuaranteeSize(0, true);
    a.GuaranteeSize(-4, true);
    EXPECT_EQ(a.Size(), 3);
    EXPECT_FALSE(a.IsLocked());
}

TEST(Array, LockedArrayRefusesToGrowAndStaysUnchanged)
{
    Array<int> a = Make({1, 2});
    a.GuaranteeSize(3, true);
    a[2] = 3;
    a.Add(4);
    // Refused writes must not leak into later refused reads: the read of a[7] below still gives 0,
    // not 5 or 6.
    a[3] = 5;
    a[-1] = 6;
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a[7], 0);  // a refused read sees a default element
    EXPECT_EQ(a.Size(), 3);
}

TEST(Array, NegativeIndexWithoutWrapIsRefused)
{
    Array<int> a = Make({1, 2});
    a[-1] = 9;
    EXPECT_EQ(a[-1], 0);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2}));
}

TEST(Array, ConstAccessNeverGrows)
{
    Array<int> a = Make({1, 2});
    // Access through a const reference returns a default value for an index out of range, where
    // the non-const form would grow the array for index 5.
    const Array<int>& c = a;
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(c[5], 0);
    EXPECT_EQ(c[-1], 0);
    EXPECT_EQ(a.Size(), 2);
}

TEST(Array, ResetKeepsWrapAndClean)
{
    CleanArray<int> a;
    a.SetWrap(true);
    a.SetWrap(false);
    a.SetWrap(true);
    a.GuaranteeSize(4, true);
    // Reset clears the lock set just above; the wrap and clean flags are settings that outlast the
    // elements.
    a.Reset();
    EXPECT_EQ(a.Flags(), Array<int>::kWrap | Array<int>::kClean);
    EXPECT_EQ(a.Data(), nullptr);
}

TEST(Array, InsertElement)
{
    struct Case
    {
        const char* name;
        std::vector<int> start;
        int lockAt;  // 0: not locked, else GuaranteeSize(lockAt, true) first
        int index;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"front", {1, 2, 3}, 0, 0, {9, 1, 2, 3}},
        {"middle", {1, 2, 3}, 0, 1, {1, 9, 2, 3}},
        {"end", {1, 2, 3}, 0, 3, {1, 2, 3, 9}},
        {"past the end", {1, 2}, 0, 4, {1, 2, 0, 0, 9}},
        {"into empty", {}, 0, 0, {9}},
        {"negative refused", {1, 2}, 0, -1, {1, 2}},
        {"locked loses last", {1, 2}, 3, 1, {1, 9, 2}},
        {"locked at last", {1, 2}, 3, 2, {1, 2, 9}},
        {"locked past the end refused", {1, 2}, 3, 3, {1, 2, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Array<int> a;
        for (int v : c.start) a.Add(v);
        // lockAt has to exceed the starting size, because GuaranteeSize locks only when it grows.
        // For {1, 2} locked at 3 the array is {1, 2, 0} before the insertion, so inserting at 1
        // pushes out the final 0.
        if (c.lockAt) a.GuaranteeSize(c.lockAt, true);
        a.InsertElement(9, c.index);
        EXPECT_EQ(Contents(a), c.expected);
    }
}

TEST(Array, InsertElementInWrappingArray)
{
    Array<int> a = Make({1, 2, 3});
    a.SetWrap(true);
    a.InsertElement(9, 5);  // after growing to 4, index 5 is index 1
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 9, 2, 3}));
    a.InsertElement(8, -1);  // the last index
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 9, 2, 3, 8}));
}

TEST(Array, DeleteElement)
{
    Array<int> a = Make({1, 2, 3});
    a.DeleteElement(5);
    a.DeleteElement(-1);
    // Index 3 is one past the last element; unlike Element, deletion never grows the array to
    // reach it.
    a.DeleteElement(3);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3}));
    a.DeleteElement(1);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 3}));
    a.DeleteElement(0);
    EXPECT_EQ(Contents(a), (std::vector<int>{3}));
}

TEST(Array, DeletingTheOnlyElementFreesStorageAndUnlocks)
{
    Array<int> a;
    a.GuaranteeSize(1, true);
    ASSERT_TRUE(a.IsLocked());
    // Emptying the array by deletion acts like a Reset on storage and lock, whereas deleting from
    // a longer locked array keeps the lock.
    a.DeleteElement(0);
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_FALSE(a.IsLocked());
}

TEST(Array, DeleteElementWorksOnLockedArray)
{
    Array<int> a = Make({1, 2, 3});
    // Growing to 4 appends a zero, which is why the result after the deletion ends in 0.
    a.GuaranteeSize(4, true);
    a.DeleteElement(0);
    EXPECT_EQ(Contents(a), (std::vector<int>{2, 3, 0}));
    EXPECT_TRUE(a.IsLocked());
}

TEST(Array, ForceSize)
{
    Array<int> a = Make({1, 2, 3, 4, 5});
    a.ForceSize(2);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2}));
    // A negative size is ignored and not treated as zero.
    a.ForceSize(-3);
    EXPECT_EQ(a.Size(), 2);
    a.ForceSize(4);
    EXPECT_EQ(a.Size(), 4);
    EXPECT_EQ(a[1], 2);
    a.ForceSize(0);
    EXPECT_EQ(a.Size(), 0);
}

TEST(Array, ForceSizeShrinksButDoesNotGrowLockedArray)
{
    Array<int> a = Make({1, 2, 3});
    a.GuaranteeSize(5, true);
    // The lock blocks growth only, and it survives the shrink, so the request for 6 below is
    // refused although the array once held 5.
    a.ForceSize(2);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2}));
    EXPECT_TRUE(a.IsLocked());
    a.ForceSize(6);
    EXPECT_EQ(a.Size(), 2);
}

TEST(Array, CopyAssignsElementsAndKeepsOwnFlags)
{
    Array<int> src = Make({4, 5, 6});
    src.SetWrap(true);

    CleanArray<int> dst;
    dst.GuaranteeSize(10, true);
    dst = src;
    EXPECT_EQ(Contents(dst), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(dst.Flags(), Array<int>::kClean);  // locked cleared, wrap not taken

    Array<int> other;
    other.Copy(dst);
    // Changing the source after the copy shows that the two arrays do not share storage.
    dst[0] = 40;
    EXPECT_EQ(other[0], 4);
}

TEST(Array, CopyFromEmptyEmpties)
{
    Array<int> a = Make({1, 2});
    Array<int> empty;
    a = empty;
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a.Data(), nullptr);
}

TEST(Array, SelfAssignmentChangesNothing)
{
    Array<int> a = Make({1, 2, 3});
    a.GuaranteeSize(4, true);
    Array<int>& alias = a;
    // An ordinary assignment would clear the lock, so the array still being locked at the end
    // shows that copying onto itself did nothing.
    a = alias;
    a.Copy(alias);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_TRUE(a.IsLocked());
}

TEST(Array, ElementCopiesGoThroughAssignment)
{
    Array<Probe> a;
    for (int i = 0; i < 50; i++) a.Add(Probe(i));
    Array<Probe> b = a;
    // The insertion gives tags 0 1 2 100 3, the deletion 1 2 100 3, and the swap 1 100 2 3. One
    // added and one removed leaves the size at 50.
    b.InsertElement(Probe(100), 3);
    b.DeleteElement(0);
    b.Swap(1, 2);
    for (const Array<Probe>* arr : {&a, &b})
    {
        // Passes only if slots are default-constructed and then assigned, including when storage
        // moves during growth.
        for (const Probe& p : *arr) EXPECT_FALSE(p.copyConstructed);
    }
    EXPECT_EQ(b[1].tag, 100);
    EXPECT_EQ(b[2].tag, 2);
    EXPECT_EQ(b.Size(), 50);
}

TEST(Array, EveryElementIsDestroyedExactlyOnce)
{
    int before = Probe::sLive;
    {
        Array<Probe> a;
        for (int i = 0; i < 100; i++) a.Add(Probe(i));
        a.DeleteElement(4);
        a.ForceSize(30);
        a.InsertElement(Probe(1), 7);
        // Index 40 is past the 31 elements, so this grows the array and constructs new ones that
        // must be destroyed too.
        a.Swap(0, 40);
        CleanArray<Probe> c;
        c = a;
        c.Element(60);
        Stack<Probe> s;
        s.Push(Probe(3));
        s.Pop();
        EXPECT_GT(Probe::sLive, before);
    }
    // Every array, stack and temporary has gone out of scope, so any difference is a leaked
    // element or one destroyed twice.
    EXPECT_EQ(Probe::sLive, before);
}

TEST(Array, CleanFlagLeavesElementsWithConstructorsIntact)
{
    CleanArray<Probe> c;
    c.Element(3);
    // Zeroing the memory of constructed elements would turn their tags from -1 into 0, so the
    // clean flag must not do so for this type.
    for (Probe& p : c) EXPECT_EQ(p.tag, -1);
    c[1].tag = 5;
    Array<Probe> copy = c;
    EXPECT_EQ(copy[1].tag, 5);
}

// Some element types (sprites) assign only from a non-const reference.
struct MutableSourceAssign
{
    int v = 0;
    // Declaring this form leaves the type without assignment from a const source or a temporary.
    // Any step of Array or Stack that assigns elements in such a way would stop compiling.
    MutableSourceAssign& operator=(MutableSourceAssign& o)
    {
        v = o.v;
        return *this;
    }
};

TEST(Array, ElementTypesAssigningFromNonConstReferences)
{
    Array<MutableSourceAssign> a;
    MutableSourceAssign one;
    one.v = 1;
    a.Add(one);
    a.InsertElement(one, 0);
    // Writing index 4 grows {1, 1} to {1, 1, 0, 0, 4}. After the swap and deletion it is {4, 1, 0,
    // 1}, and the forced size cuts that to {4, 1, 0}.
    a[4].v = 4;
    a.Swap(0, 4);  // 4 1 0 0 1
    a.DeleteElement(2);
    a.ForceSize(3);
    Array<MutableSourceAssign> copy = a;
    copy = a;
    Stack<MutableSourceAssign> s;
    s.Push(one);
    EXPECT_EQ(copy.Size(), 3);
    EXPECT_EQ(copy[0].v, 4);
    EXPECT_EQ(copy[1].v, 1);
    EXPECT_EQ(s.Pop().v, 1);
}

TEST(Array, NestedArraysCopyDeeply)
{
    Array<Array<int>> outer;
    // Indexing the outer array at 2 creates three inner arrays, so the Add further down lands at
    // index 3.
    outer[2].Add(7);
    outer[0].Add(1);
    Array<Array<int>> copy = outer;
    outer[2][0] = 70;
    outer.Add(Make({3}));
    EXPECT_EQ(copy.Size(), 3);
    EXPECT_EQ(copy[2][0], 7);
    EXPECT_EQ(copy[0][0], 1);
    EXPECT_EQ(outer[3][0], 3);
}

TEST(Array, SwapGrowsForAnIndexPastTheEnd)
{
    Array<int> a = Make({1, 2});
    // The array first grows to {1, 2, 0, 0, 0}, then exchanges its ends.
    a.Swap(0, 4);
    EXPECT_EQ(Contents(a), (std::vector<int>{0, 2, 0, 0, 1}));
    a.Swap(1, 3);
    EXPECT_EQ(Contents(a), (std::vector<int>{0, 0, 0, 2, 1}));
}

TEST(Array, SwapWithUnreachableIndexChangesNothing)
{
    Array<int> a = Make({1, 2});
    a.Swap(-1, 0);
    a.GuaranteeSize(2, true);  // already at size 2: not locked by this
    a.GuaranteeSize(3, true);
    // Index 3 is one past the locked size. The swap must be dropped whole, not leave element 0
    // changed.
    a.Swap(0, 3);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 0}));
}

TEST(Array, GrowingOneAtATimeToManyElements)
{
    Array<int> a;
    for (int i = 0; i < 200000; i++) a.Add(i);
    ASSERT_EQ(a.Size(), 200000);
    // Sampling every 997th element keeps the check short, and the last one is tested separately
    // because the stride misses it.
    for (int i = 0; i < 200000; i += 997) ASSERT_EQ(a[i], i);
    EXPECT_EQ(a[199999], 199999);
}

TEST(ReadOnlyArray, BehavesAsArray)
{
    ReadOnlyArray<ReadOnlyArray<int>> table;
    table[1][2] = 5;
    ReadOnlyArray<ReadOnlyArray<int>> copy = table;
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_EQ(copy[1].Size(), 3);
    EXPECT_EQ(copy[1][2], 5);
}

TEST(Stack, PushReusesExistingElements)
{
    Stack<int> s;
    s.Push(1);
    s.Push(2);
    s.Push(3);
    s.Pop();
    s.Pop();
    EXPECT_EQ(s.GetTop(), 1);
    EXPECT_EQ(s.Size(), 3);
    // With the top at 1, this overwrites the old 2 in place, and the storage stays at three
    // elements.
    s.Push(7);
    EXPECT_EQ(s.Size(), 3);
    EXPECT_EQ(s[1], 7);
    EXPECT_EQ(s.Peek(), 7);
}

TEST(Stack, PoppingPastTheBottomReadsElementZero)
{
    Stack<int> s;
    s.Push(10);
    s.Push(11);
    EXPECT_EQ(s.Pop(), 11);
    EXPECT_EQ(s.Pop(), 10);
    // The top is already 0 and stays there, so element 0 is read a second time.
    EXPECT_EQ(s.Pop(), 10);
    EXPECT_EQ(s.GetTop(), 0);
    EXPECT_TRUE(s.IsStackEmpty());
    EXPECT_EQ(s.Size(), 2);
}

TEST(Stack, PopOfNeverPushedStackGrowsToOneDefault)
{
    Stack<float> s;
    EXPECT_EQ(s.Pop(), 0.0f);
    EXPECT_EQ(s.GetTop(), 0);
    EXPECT_EQ(s.Size(), 1);
}

TEST(Stack, WrappingStackCyclesThroughItsStorage)
{
    Stack<int> s;
    s.GuaranteeSize(3, false);
    s.SetWrap(true);
    // Pushes 4 and 5 go to indices 3 and 4, which wrap to 0 and 1. The top keeps counting to 5,
    // beyond the storage size.
    for (int i = 1; i <= 5; i++) s.Push(i);
    EXPECT_EQ(s.Size(), 3);
    EXPECT_EQ(s.GetTop(), 5);
    EXPECT_EQ(s[0], 4);
    EXPECT_EQ(s[1], 5);
    EXPECT_EQ(s[2], 3);
}

TEST(Stack, FullLockedStackRefusesPush)
{
    Stack<int> s;
    s.GuaranteeSize(2, true);
    s.Push(1);
    s.Push(2);
    // A refused push must leave the top at 2, or later pops would read the wrong elements.
    s.Push(3);
    EXPECT_EQ(s.GetTop(), 2);
    EXPECT_EQ(Contents(s), (std::vector<int>{1, 2}));
}

TEST(QuadT, CornersByIndex)
{
    struct Point
    {
        float x = 0, y = 0;
    };
    QuadT<Point> q;
    for (int i = 0; i < 4; i++) EXPECT_EQ(q[i].x, 0.0f);
    q[2].x = 5;
    EXPECT_EQ(q.mCorner[2].x, 5.0f);
    EXPECT_EQ(q[6].x, 5.0f);  // indices are taken modulo 4
    EXPECT_EQ(q[-2].x, 5.0f);
    QuadT<int> n(1, 2, 3, 4);
    EXPECT_EQ(n[3], 4);
}

}  // namespace
