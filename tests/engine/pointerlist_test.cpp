/*
 * Pins down the reference counting of SmartPointer and the rules of PointerList in small cases
 * with fixed expected values. Raw lists are filled with bare addresses, so that order, count and
 * capacity can be compared directly. Shared lists hold counted objects, and the tests compare a
 * live count taken at the start with the count after each step, often around an inner scope whose
 * end destroys the containers. The last tests place references and whole lists inside other
 * containers to check that growth, copying and popping treat them as values.
 */
#include "engine/zarn_array.h"
#include "engine/zarn_pointerlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Counts live instances so tests can see exactly when shared objects die.
struct Tracked
{
    static int sLive;
    int id;
    explicit Tracked(int i = 0) : id(i) { sLive++; }
    virtual ~Tracked() { sLive--; }
};
int Tracked::sLive = 0;

// Counts runs of the derived destructor separately, which tells whether deletion through a base
// pointer reached the child.
struct TrackedChild : Tracked
{
    static int sChildDeleted;
    using Tracked::Tracked;
    ~TrackedChild() override { sChildDeleted++; }
};
int TrackedChild::sChildDeleted = 0;

using Ref = SmartPointer<Tracked>;

// Copies the range from begin to end, which covers the counted entries and not the spare capacity.
std::vector<void*> Entries(PointerList<void*>& list)
{
    return std::vector<void*>(list.begin(), list.end());
}

// Distinct addresses to store in raw lists (never dereferenced).
struct Targets
{
    // The array elements supply 40 distinct addresses; the ints themselves are left uninitialised
    // because nothing reads them.
    int slot[40];
    void* operator[](int i) { return &slot[i]; }
};

// ---- SmartPointer ----

TEST(SmartPointer, LastReleaseDeletesOnce)
{
    int before = Tracked::sLive;
    Ref a(new Tracked(1));
    EXPECT_EQ(a.GetShareCount(), 1);
    {
        Ref b = a;
        Ref c;
        c = b;
        // Three references share one block: a, b and c. Leaving the scope drops two of them and
        // brings the count back to 1.
        EXPECT_EQ(a.GetShareCount(), 3);
        EXPECT_TRUE(c.IsSameBlock(a));
    }
    EXPECT_EQ(a.GetShareCount(), 1);
    EXPECT_EQ(Tracked::sLive, before + 1);
    a.Release();
    EXPECT_EQ(Tracked::sLive, before);
    EXPECT_FALSE(a.HasBlock());
    a.Release();  // releasing an empty reference does nothing
    EXPECT_EQ(Tracked::sLive, before);
}

TEST(SmartPointer, DeletesThroughVirtualDestructor)
{
    int before = TrackedChild::sChildDeleted;
    {
        Ref r(new TrackedChild(3));
        EXPECT_EQ(r->id, 3);
    }
    EXPECT_EQ(TrackedChild::sChildDeleted, before + 1);
}

TEST(SmartPointer, AssignmentReleasesTheOldReference)
{
    int before = Tracked::sLive;
    Ref a(new Tracked(1));
    Ref b(new Tracked(2));
    // Object 1 loses its only reference and dies here, so just object 2 remains, shared by a and
    // b.
    a = b;
    EXPECT_EQ(Tracked::sLive, before + 1);
    EXPECT_EQ(a->id, 2);
    EXPECT_EQ(b.GetShareCount(), 2);
}

TEST(SmartPointer, SelfAndSameBlockAssignmentKeepTheObject)
{
    int before = Tracked::sLive;
    Ref a(new Tracked(1));
    Ref& alias = a;
    // The object has a single reference. If assignment released the old one before taking the new
    // share, it would delete the object it is about to keep.
    a = alias;
    EXPECT_EQ(a.GetShareCount(), 1);
    Ref b = a;
    a = b;
    EXPECT_EQ(a.GetShareCount(), 2);
    EXPECT_EQ(Tracked::sLive, before + 1);
}

TEST(SmartPointer, NullReferences)
{
    // There are two kinds of null: a reference without any block, and a block that holds a null
    // object. Both answer IsNull, and only HasBlock tells them apart.
    Ref empty;
    Ref nullObject(static_cast<Tracked*>(nullptr));
    EXPECT_TRUE(empty.IsNull());
    EXPECT_TRUE(nullObject.IsNull());
    EXPECT_FALSE(empty.HasBlock());
    EXPECT_TRUE(nullObject.HasBlock());
    EXPECT_FALSE(static_cast<bool>(nullObject));
    EXPECT_EQ(empty.GetPointer(), nullptr);
}

TEST(SmartPointer, ReleaseByAnObjectOwningTheSource)
{
    // A node whose only reference is replaced by its own successor.
    struct Node
    {
        SmartPointer<Node> next;
        int id = 0;
    };
    SmartPointer<Node> head(new Node);
    head->next = SmartPointer<Node>(new Node);
    head->next->id = 2;
    // The source lives inside the node being released, so the share of the second node must be
    // taken first. Afterwards the first node and its next are gone, which leaves head as the only
    // reference.
    head = head->next;  // releasing the old head destroys the source reference
    EXPECT_EQ(head->id, 2);
    EXPECT_EQ(head.GetShareCount(), 1);
}

// ---- PointerList growth and insertion ----

TEST(PointerList, CapacityGrowsByHalfPlusOne)
{
    Targets t;
    PointerList<void*> list;
    std::vector<int> capacities;
    for (int i = 0; i < 6; i++)
    {
        list.Add(t[i]);
        capacities.push_back(list.GetCapacity());
    }
    // A full list grows to capacity + capacity/2 + 1 with integer division: 0→1, 1→2, 2→4, 4→7,
    // then 7→11 and 11→17 below.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 7, 7}));
    for (int i = 6; i < 11; i++) list.Add(t[i]);
    EXPECT_EQ(list.GetCapacity(), 11);
    list.Add(t[11]);
    EXPECT_EQ(list.GetCapacity(), 17);
}

TEST(PointerList, InsertClampsThePosition)
{
    Targets t;
    PointerList<void*> list;
    list.Add(t[0]);
    list.Add(t[1]);
    list.Add(t[2]);
    // Positions below zero mean the front, and positions beyond the count mean the end.
    list.Insert(t[3], -5);
    EXPECT_EQ(Entries(list), (std::vector<void*>{t[3], t[0], t[1], t[2]}));
    list.Insert(t[4], 99);
    list.Insert(t[5], 2);
    EXPECT_EQ(Entries(list), (std::vector<void*>{t[3], t[0], t[5], t[1], t[2], t[4]}));
}

TEST(PointerList, NullAndUniqueRules)
{
    Targets t;
    PointerList<void*> list;
    list.Add(nullptr);
    // Set obeys the null rule as well, so it neither stores the null nor raises the count.
    list.Set(nullptr, 0);
    EXPECT_EQ(list.GetCount(), 0);
    list.SetAllowNull(true);
    list.Add(nullptr);
    EXPECT_EQ(list.GetCount(), 1);

    PointerList<void*> unique;
    unique.SetUnique(true);
    unique.Add(t[0]);
    unique.Add(t[0]);
    unique.Insert(t[0], 0);
    // The duplicate is refused before the index matters; otherwise index 3 would have stretched
    // the list to four entries.
    unique.Set(t[0], 3);
    EXPECT_EQ(Entries(unique), (std::vector<void*>{t[0]}));
}

TEST(PointerList, AddNewAppendsAsAddDoesButKeepsTheNullRule)
{
    Targets t;
    PointerList<void*> list;
    list.SetUnique(true);
    // The null is turned away although nothing in the list could match it, because allowing nulls
    // is a separate flag that is off by default.
    list.AddNew(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    for (int i = 0; i < 6; i++) list.AddNew(t[i]);
    EXPECT_EQ(Entries(list), (std::vector<void*>{t[0], t[1], t[2], t[3], t[4], t[5]}));
    // Six entries take the capacity through 1, 2, 4 and 7.
    EXPECT_EQ(list.GetCapacity(), 7);  // grown as Add grows

    PointerList<void*> sized;
    sized.SetGrowable(false);
    // The list has no storage and may not grow, so the entry is dropped without an error.
    sized.AddNew(t[0]);
    EXPECT_EQ(sized.GetCount(), 0);
}

TEST(PointerList, SetGrowsAndFillsWithNull)
{
    Targets t;
    PointerList<void*> list;
    list.Set(t[0], 5);
    EXPECT_EQ(list.GetCount(), 6);
    // Set asks for index + 1 slots and adds half the old capacity. From an empty list that is 6 +
    // 0, not the step that Add takes.
    EXPECT_EQ(list.GetCapacity(), 6);
    for (int i = 0; i < 5; i++) EXPECT_EQ(list[i], nullptr);
    EXPECT_EQ(list[5], t[0]);
    list.Set(t[1], 2);
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list[2], t[1]);
    // A negative index is refused, whereas Insert would move it to the front.
    list.Set(t[2], -1);
    EXPECT_EQ(list.GetCount(), 6);
}

TEST(PointerList, ListThatCannotGrowRefuses)
{
    Targets t;
    PointerList<void*> list;
    list.SetGrowable(false);
    list.Add(t[0]);
    list.Set(t[0], 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), 0);

    PointerList<void*> sized;
    // Storage is reserved while growing is still allowed. After that the two slots can be filled,
    // but the third entry is turned away.
    sized.GuaranteeSize(2);
    sized.SetGrowable(false);
    sized.Add(t[0]);
    sized.Add(t[1]);
    sized.Add(t[2]);
    // Index 2 is the first one beyond the capacity, so storing there would need growth and is
    // refused too.
    sized.Set(t[3], 2);
    EXPECT_EQ(Entries(sized), (std::vector<void*>{t[0], t[1]}));
}

// ---- Removal and shrinking ----

TEST(PointerList, RemoveByIndex)
{
    Targets t;
    PointerList<void*> list;
    for (int i = 0; i < 4; i++) list.Add(t[i]);
    // Valid indexes run from 0 to count - 1; anything else returns false and leaves the list
    // unchanged.
    EXPECT_FALSE(list.Remove(-1));
    EXPECT_FALSE(list.Remove(4));
    EXPECT_TRUE(list.Remove(1));
    EXPECT_EQ(Entries(list), (std::vector<void*>{t[0], t[2], t[3]}));
}

TEST(PointerList, RemovalShrinksStorageWhenHalfEmpty)
{
    Targets t;
    for (bool shrink : {true, false})
    {
        SCOPED_TRACE(shrink);
        PointerList<void*> list;
        list.SetShrink(shrink);
        list.GuaranteeSize(20);
        for (int i = 0; i < 10; i++) list.Add(t[i]);
        ASSERT_EQ(list.GetCapacity(), 20);
        list.Remove(0);
        // Ten entries fill exactly half of 20 slots before the removal, which is enough to trigger
        // shrinking to the nine that remain.
        EXPECT_EQ(list.GetCapacity(), shrink ? 9 : 20);
        EXPECT_EQ(list.GetCount(), 9);
        // The remaining entries must have moved down by one and, in the shrinking case, also
        // survived the change of storage.
        EXPECT_EQ(list[0], t[1]);
        EXPECT_EQ(list[8], t[9]);
    }
}

TEST(PointerList, RemovingTheLastEntryKeepsOneSlot)
{
    Targets t;
    PointerList<void*> list;
    list.Add(t[0]);
    list.Add(t[1]);
    list.Remove(0);
    list.Remove(0);
    EXPECT_EQ(list.GetCount(), 0);
    // The first removal starts with 2 entries in 2 slots and does not shrink. The second starts
    // with 1 in 2 and does, but the storage stops at one slot rather than zero.
    EXPECT_EQ(list.GetCapacity(), 1);
}

TEST(PointerList, RemoveByValue)
{
    Targets t;
    PointerList<void*> list;
    list.Add(t[0]);
    list.Add(t[1]);
    list.Add(t[0]);
    // Removes only the first match: from t0, t1, t0 the later t0 stays.
    EXPECT_TRUE(list.Remove(t[0]));
    EXPECT_EQ(Entries(list), (std::vector<void*>{t[1], t[0]}));
    EXPECT_FALSE(list.Remove(t[2]));
    EXPECT_FALSE(list.Remove(static_cast<void*>(nullptr)));
}

TEST(PointerList, FindAndFindPtr)
{
    Targets t;
    PointerList<void*> list;
    EXPECT_EQ(list.Find(t[0]), -1);
    list.Add(t[0]);
    list.Add(t[1]);
    EXPECT_EQ(list.Find(t[1]), 1);
    EXPECT_EQ(list.FindPtr(t[1]), 1);
    EXPECT_EQ(list.Find(t[2]), -1);
}

TEST(PointerList, AssignOneEntry)
{
    Targets t;
    for (bool shrink : {true, false})
    {
        PointerList<void*> list;
        list.SetShrink(shrink);
        for (int i = 0; i < 5; i++) list.Add(t[i]);
        list = t[9];
        EXPECT_EQ(Entries(list), (std::vector<void*>{t[9]}));
        // A shrinking list discards its storage and grows again from nothing to one slot. The
        // other keeps the 7 slots reached by five additions.
        EXPECT_EQ(list.GetCapacity(), shrink ? 1 : 7);
        EXPECT_EQ(list[1], nullptr);  // past the count
    }
}

TEST(PointerList, NeverDeletesRawPointees)
{
    // The starting count is taken before a and b exist, so both must still be counted at the end,
    // after removal, assignment and the list's destruction.
    int before = Tracked::sLive;
    Tracked a(1), b(2);
    {
        PointerList<Tracked*> list;
        list.Add(&a);
        list.Add(&b);
        list.Remove(0);
        // Replaces the contents with an object the list already held, which must not destroy
        // either object.
        list = &a;
    }
    EXPECT_EQ(Tracked::sLive, before + 2);
}

TEST(PointerList, CopyAndAssignmentTakeEntriesNotFlags)
{
    Targets t;
    PointerList<void*> src;
    src.SetAllowNull(true);
    src.Add(t[0]);
    src.Add(nullptr);
    src.Add(t[0]);

    PointerList<void*> unique;
    unique.SetUnique(true);
    unique.Add(t[5]);
    unique = src;
    // The entries are added under the target's own rules: its old t5 goes, the null is refused,
    // and the second t0 is a duplicate.
    EXPECT_EQ(Entries(unique), (std::vector<void*>{t[0]}));
    EXPECT_TRUE(unique.IsUnique());

    PointerList<void*> copy(src);
    // The copy starts with default flags instead of the source's, so it refuses the null but
    // accepts both t0 entries.
    EXPECT_EQ(Entries(copy), (std::vector<void*>{t[0], t[0]}));
    // Self-assignment must not clear the list before reading from it.
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 2);
}

TEST(PointerList, AddListOfItselfDoublesOnce)
{
    Targets t;
    PointerList<void*> list;
    list.Add(t[0]);
    list.Add(t[1]);
    // The number of entries to add has to be fixed before the first one is appended. A loop that
    // followed the rising count would never reach the end, and the storage also grows from 2 to 4
    // slots while it is being read.
    list.AddList(list);
    EXPECT_EQ(Entries(list), (std::vector<void*>{t[0], t[1], t[0], t[1]}));
}

TEST(PointerList, SwapAndOutOfRangeAccess)
{
    Targets t;
    PointerList<void*> list;
    list.Add(t[0]);
    list.Add(t[1]);
    list.Swap(0, 1);
    // One index is outside the list, so nothing is swapped.
    list.Swap(0, 5);
    EXPECT_EQ(Entries(list), (std::vector<void*>{t[1], t[0]}));
    list[7] = t[3];  // outside the list: discarded
    // Reading the same outside index again must give null: the value written just before may not
    // show up in later outside accesses.
    EXPECT_EQ(list[7], nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
}

// ---- Lists of shared references ----

TEST(SharedPointerList, HoldsAndReleasesReferences)
{
    int before = Tracked::sLive;
    {
        PointerList<Ref> list;
        Ref a(new Tracked(1));
        list.Add(a);
        list.Add(Ref(new Tracked(2)));
        EXPECT_EQ(a.GetShareCount(), 2);
        EXPECT_EQ(Tracked::sLive, before + 2);
        // The list held the only reference to object 2, so it dies at once.
        list.Remove(1);
        EXPECT_EQ(Tracked::sLive, before + 1);
        for (int i = 0; i < 20; i++) list.Add(a);  // growth shares, never duplicates counts
        // 22 is the local reference, the entry added first and the 20 new ones. Growth on the way
        // must not change the count.
        EXPECT_EQ(a.GetShareCount(), 22);
        // Removal by value takes out one matching entry, so the count falls by one even though 21
        // entries match.
        list.Remove(a);
        EXPECT_EQ(a.GetShareCount(), 21);
    }
    EXPECT_EQ(Tracked::sLive, before);
}

// An object that several independent blocks may "own": deleting it does nothing, so two blocks
// around the same object are safe to release.
struct Unowned
{
    int id = 0;
    // SmartPointer deletes its object when the last reference goes. This class-specific operator
    // turns the freeing into a no-op, which lets the object live on the stack.
    static void operator delete(void*) {}
};

TEST(SharedPointerList, UniqueComparesObjectsNotBlocks)
{
    Unowned object;
    SmartPointer<Unowned> a(&object);
    SmartPointer<Unowned> sameBlock = a;
    PointerList<SmartPointer<Unowned>> list;
    list.SetUnique(true);
    list.Add(a);
    // The same block is a duplicate and is refused.
    list.Add(sameBlock);
    EXPECT_EQ(list.GetCount(), 1);

    // A second block around the same object is still the same object.
    SmartPointer<Unowned> otherBlock(&object);
    list.Add(otherBlock);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Find(otherBlock), 0);
    EXPECT_EQ(list.FindPtr(&object), 0);
    // Removal matches by object as well: the entry stored through a is removed by way of the other
    // block.
    EXPECT_TRUE(list.Remove(otherBlock));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(SharedPointerList, NullEntries)
{
    PointerList<Ref> list;
    // Neither kind of null is accepted while nulls are not allowed.
    list.Add(Ref());
    list.Add(Ref(static_cast<Tracked*>(nullptr)));
    EXPECT_EQ(list.GetCount(), 0);

    list.SetAllowNull(true);
    list.Add(Ref());                                // empty block
    list.Add(Ref(static_cast<Tracked*>(nullptr)));  // block holding no object
    ASSERT_EQ(list.GetCount(), 2);
    // Find never matches an entry without a block; a null-object block matches a null p.
    EXPECT_EQ(list.Find(Ref()), 1);
    // FindPtr counts an empty reference as null.
    EXPECT_EQ(list.FindPtr(nullptr), 0);
}

TEST(SharedPointerList, SetLeavesNullReferencesBetween)
{
    int before = Tracked::sLive;
    {
        PointerList<Ref> list;
        // The list may not contain nulls, yet the gap before index 3 is filled with empty
        // references; the null rule covers stored values, not skipped slots.
        list.Set(Ref(new Tracked(1)), 3);
        EXPECT_EQ(list.GetCount(), 4);
        for (int i = 0; i < 3; i++) EXPECT_FALSE(list[i].HasBlock());
        // The temporary's reference ends with this statement, which leaves the list as the sole
        // owner of object 2.
        list.Set(Ref(new Tracked(2)), 3);  // stores over: the first object dies
        EXPECT_EQ(Tracked::sLive, before + 1);
    }
    EXPECT_EQ(Tracked::sLive, before);
}

TEST(SharedPointerList, AssignWithoutShrinkKeepsReferencesUntilStoredOver)
{
    int before = Tracked::sLive;
    {
        PointerList<Ref> list;
        list.SetShrink(false);
        list.Add(Ref(new Tracked(1)));
        list.Add(Ref(new Tracked(2)));
        // Object 3 goes into slot 0 and releases object 1. The count drops to one, but nothing
        // clears slot 1.
        list = Ref(new Tracked(3));
        EXPECT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list[0]->id, 3);
        EXPECT_EQ(Tracked::sLive, before + 2);  // the second slot still holds object 2
    }
    EXPECT_EQ(Tracked::sLive, before);

    PointerList<Ref> shrinking;
    shrinking.Add(Ref(new Tracked(1)));
    shrinking.Add(Ref(new Tracked(2)));
    shrinking = Ref(new Tracked(3));
    // A shrinking list throws its storage away first, so objects 1 and 2 both die and only object
    // 3 is left.
    EXPECT_EQ(Tracked::sLive, before + 1);
}

TEST(SharedPointerList, SwapSharesEntries)
{
    PointerList<Ref> list;
    Ref a(new Tracked(1));
    Ref b(new Tracked(2));
    list.Add(a);
    list.Add(b);
    list.Swap(0, 1);
    EXPECT_EQ(list[0]->id, 2);
    EXPECT_EQ(list[1]->id, 1);
    // Each object has its local reference and one list entry; an exchange that lost or duplicated
    // a share would show up here.
    EXPECT_EQ(a.GetShareCount(), 2);
    EXPECT_EQ(b.GetShareCount(), 2);
}

// ---- Containers of references ----

TEST(ArrayOfSmartPointers, ElementsShareAndReleaseAtTheEnd)
{
    int before = Tracked::sLive;
    Ref a(new Tracked(1));
    {
        Array<Ref> arr;
        for (int i = 0; i < 30; i++) arr.Add(a);
        // 30 elements plus the local reference. Array growth copies elements along the way and
        // must release the old copies.
        EXPECT_EQ(a.GetShareCount(), 31);
        arr.DeleteElement(3);
        EXPECT_EQ(a.GetShareCount(), 30);
        Stack<Ref> stack;
        stack.Push(a);
        stack.Push(Ref(new Tracked(2)));
        // Pop only lowers the stack's count; the slot keeps its reference, so object 2 stays alive
        // until the next Push stores over it.
        stack.Pop();
        EXPECT_EQ(Tracked::sLive, before + 2);  // popping does not release
        stack.Push(a);
        EXPECT_EQ(Tracked::sLive, before + 1);  // pushing over the slot does
    }
    // Leaving the scope destroys both containers, which must give back the shares in the array and
    // in the stack's slots.
    EXPECT_EQ(a.GetShareCount(), 1);
    a.Release();
    EXPECT_EQ(Tracked::sLive, before);
}

TEST(ArrayOfPointerLists, ElementsCopyEntries)
{
    Targets t;
    Array<PointerList<void*>> arr;
    // Indexing the empty array at 1 creates the elements it needs, so the list can be filled in
    // place.
    arr[1].Add(t[0]);
    arr[1].Add(t[1]);
    arr.Element(10);  // growth moves the lists by assignment
    ASSERT_EQ(arr[1].GetCount(), 2);
    EXPECT_EQ(arr[1][1], t[1]);
    Array<PointerList<void*>> copy = arr;
    // Copying the array copies each list's entries into storage of its own, so removing from one
    // side leaves the other intact. The stored pointers still lead to the same targets.
    arr[1].Remove(0);
    EXPECT_EQ(copy[1].GetCount(), 2);
    EXPECT_EQ(copy[1][0], t[0]);
}

}  // namespace
