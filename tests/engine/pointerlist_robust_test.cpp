// Random operation sequences on raw and shared PointerLists, checked step by step against a plain
// model of the list rules (growth, shrinking, null and unique refusals). Run under
// AddressSanitizer as well, where it also proves that shared objects die exactly once.
#include "engine/zarn_pointerlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

// The live count goes up in the constructor and down in the destructor, so a leak leaves it above
// its starting value and a double delete takes it below.
struct Item
{
    static int sLive;
    int id;
    explicit Item(int i) : id(i) { sLive++; }
    ~Item() { sLive--; }
};
int Item::sLive = 0;

constexpr int kEmpty = -2;       // a slot never stored (an empty reference in shared lists)
constexpr int kNullObject = -1;  // a stored null (a block holding no object in shared lists)

// The list rules over item ids. `shared` selects the rules of SmartPointer lists.
struct ListModel
{
    bool shared = false;
    std::vector<int> slots;  // capacity entries
    int count = 0;
    bool unique = false, allowNull = false, growable = true, shrink = true;

    int Capacity() const { return static_cast<int>(slots.size()); }
    static bool IsNull(int id) { return id < 0; }

    // Growing marks the new slots as never stored; cutting drops the entries at the end.
    void Resize(int capacity) { slots.resize(capacity, kEmpty); }

    // Returns the first match or -1. In raw lists both null codes count as the same null, so a
    // search for null also finds a gap left by Set. Shared lists skip slots without a block.
    int Find(int id) const
    {
        for (int k = 0; k < count; k++)
        {
            if (shared && slots[k] == kEmpty) continue;
            if (slots[k] == id || (IsNull(slots[k]) && IsNull(id))) return k;
        }
        return -1;
    }

    bool Admits(int id) const
    {
        if (IsNull(id) && !allowNull) return false;
        return !(unique && Find(id) >= 0);
    }

    void Insert(int id, int i)
    {
        if (!Admits(id)) return;
        if (count >= Capacity())
        {
            if (!growable) return;
            // Half the old capacity plus one is added: a full list of 4 grows to 4 + 2 + 1 = 7.
            Resize(count + Capacity() / 2 + 1);
        }
        // An index outside the list is pulled to the nearest end, so Insert never leaves a gap,
        // unlike Set.
        int pos = std::clamp(i, 0, count);
        for (int k = count; k > pos; k--) slots[k] = slots[k - 1];
        slots[pos] = id;
        count++;
    }

    // Growing adds half the current capacity on top of the request: from 4 to 6 gives 6 + 2 = 8.
    // Shrinking is exact but keeps at least one slot.
    void SetSize(int n)
    {
        if (n == Capacity()) return;
        if (n > Capacity())
            Resize(n + Capacity() / 2);
        else
            Resize(std::max(n, 1));
    }

    void Set(int id, int i)
    {
        // Admission comes before any look at the index, so a refused value never grows the
        // storage. In a unique list even storing an entry over itself is refused.
        if (!Admits(id)) return;
        if (i >= Capacity())
        {
            if (!growable) return;
            SetSize(i + 1);
        }
        if (i < 0) return;
        slots[i] = id;
        // Storing past the end raises the count over the slots between: index 5 in an empty list
        // gives a count of 6 with five empty entries in front.
        count = std::max(count, i + 1);
    }

    bool Remove(int i)
    {
        if (i < 0 || i >= count) return false;
        int old = count;
        for (int k = i; k < old - 1; k++) slots[k] = slots[k + 1];
        slots[old - 1] = kEmpty;
        count--;
        if (shrink && old <= Capacity() / 2) SetSize(count);
        // The test uses the count from before the removal: with capacity 20, going from 10 entries
        // to 9 already shrinks the storage to 9.
        return true;
    }

    void AssignOne(int id)
    {
        // A shrinking list drops its storage. Otherwise a raw list clears its used slots, but a
        // shared list leaves the old references in place, where a later Set beyond the count can
        // bring them back into view.
        if (shrink)
            slots.clear();
        else if (!shared)
            std::fill(slots.begin(), slots.begin() + count, kEmpty);
        count = 0;
        // If the value is refused, for example a null that is not allowed, the list simply ends up
        // empty.
        Insert(id, count);
    }
};

// Holds one reference to each item for the whole run, so raw lists can borrow the pointers and
// shared lists can take further shares.
class Pool
{
public:
    explicit Pool(int n)
    {
        for (int i = 0; i < n; i++) mRefs.emplace_back(new Item(i));
    }
    Item* Raw(int id) { return id < 0 ? nullptr : mRefs[id].GetPointer(); }
    SmartPointer<Item> Shared(int id)
    {
        if (id == kEmpty) return SmartPointer<Item>();
        if (id == kNullObject) return SmartPointer<Item>(static_cast<Item*>(nullptr));
        return mRefs[id];
    }

private:
    std::vector<SmartPointer<Item>> mRefs;
};

int IdOf(Item* p)
{
    return p ? p->id : kNullObject;
}
int IdOf(SmartPointer<Item>& p)
{
    if (!p.HasBlock()) return kEmpty;
    return IdOf(p.GetPointer());
}

template <class List>
void ExpectSame(List& list, const ListModel& m)
{
    ASSERT_EQ(list.GetCount(), m.count);
    ASSERT_EQ(list.GetCapacity(), m.Capacity());
    for (int k = 0; k < m.count; k++)
    {
        int expected = m.slots[k];
        int actual = IdOf(list[k]);
        // A raw list stores both a gap and a stored null as a null pointer, so the two codes are
        // merged before comparing.
        if (!m.shared && expected == kEmpty) expected = kNullObject;
        ASSERT_EQ(actual, expected) << "entry " << k;
    }
}

template <class List, class MakeEntry>
void RunRandomOperations(unsigned seed, bool shared, MakeEntry make)
{
    // The same seed repeats the same sequence with a given standard library; the distribution's
    // algorithm is left to the implementation and may differ between libraries.
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    List list;
    ListModel m;
    m.shared = shared;
    for (int step = 0; step < 4000; step++)
    {
        // Only 16 ids are in use, so duplicates are frequent and the unique rule is really
        // exercised. About one value in 13 is null.
        int id = pick(0, 12) == 0 ? kNullObject : pick(0, 15);
        // Indexes mostly lie just inside or around the list's ends; the rare wide range reaches
        // far outside it.
        int index = pick(0, 12) == 0 ? pick(-10, 60) : pick(-2, m.count + 2);
        switch (pick(0, 10))
        {
        case 0:
        case 1:
        case 2:
            list.Add(make(id));
            m.Insert(id, m.count);
            break;
        case 3:
            list.Insert(make(id), index);
            m.Insert(id, index);
            break;
        case 4:
            list.Set(make(id), index);
            m.Set(id, index);
            break;
        case 5:
        case 6: ASSERT_EQ(list.Remove(index), m.Remove(index)); break;
        case 7:
        {
            bool expected = false;
            // Removing null by value fails when nulls are not allowed, even if Set has left null
            // gaps in the list.
            if (!(ListModel::IsNull(id) && !m.allowNull))
            {
                int k = m.Find(id);
                if (k >= 0) expected = m.Remove(k);
            }
            ASSERT_EQ(list.Remove(make(id)), expected);
            break;
        }
        case 8:
            // Assignment empties the list, so it is kept rare to let the list grow long in
            // between.
            if (pick(0, 6) == 0)
            {
                list = make(id);
                m.AssignOne(id);
            }
            break;
        case 9: ASSERT_EQ(list.Find(make(id)), m.Find(id)); break;
        default:
            // Each flag flips in model and list together. Entries already stored stay as they are,
            // so turning on the unique rule may leave duplicates behind.
            switch (pick(0, 7))
            {
            case 0:
                m.unique = !m.unique;
                list.SetUnique(m.unique);
                break;
            case 1:
                m.allowNull = !m.allowNull;
                list.SetAllowNull(m.allowNull);
                break;
            case 2:
                m.growable = !m.growable;
                list.SetGrowable(m.growable);
                break;
            case 3:
                m.shrink = !m.shrink;
                list.SetShrink(m.shrink);
                break;
            default: break;
            }
            break;
        }
        ExpectSame(list, m);
        // A failed ASSERT inside a helper returns from that helper only. Without this check the
        // run would go on with list and model already out of step.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace

TEST(PointerListRobust, RawListMatchesModel)
{
    Pool pool(16);
    for (unsigned seed = 1; seed <= 8; seed++)
    {
        SCOPED_TRACE(seed);
        RunRandomOperations<PointerList<Item*>>(seed, false, [&](int id) { return pool.Raw(id); });
    }
}

TEST(PointerListRobust, SharedListMatchesModelAndReleasesEverything)
{
    int before = Item::sLive;
    {
        // The pool must be gone before the final count, since it holds a reference to each of its
        // items.
        Pool pool(16);
        for (unsigned seed = 1; seed <= 8; seed++)
        {
            SCOPED_TRACE(seed);
            RunRandomOperations<PointerList<SmartPointer<Item>>>(
                seed, true, [&](int id) { return pool.Shared(id); });
        }
    }
    EXPECT_EQ(Item::sLive, before);
}

// No pool here: the two lists are the only lasting owners, so each object must die with its last
// list entry.
TEST(PointerListRobust, ObjectsDieWhenTheirLastReferenceLeaves)
{
    std::mt19937 rng(3);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int before = Item::sLive;
    {
        PointerList<SmartPointer<Item>> a, b;
        b.SetShrink(false);
        for (int step = 0; step < 3000; step++)
        {
            PointerList<SmartPointer<Item>>& list = pick(0, 1) ? a : b;
            switch (pick(0, 4))
            {
            case 0:
            case 1: list.Add(SmartPointer<Item>(new Item(step))); break;
            case 2:
                // Shares an entry of one list with the other, so neither list may delete the
                // object while the other still holds it.
                if (a.GetCount() > 0) b.Add(a[pick(0, a.GetCount() - 1)]);
                break;
            // The upper bound is the count itself, so some removals aim one past the end and must
            // be refused.
            case 3: list.Remove(pick(0, list.GetCount())); break;
            default:
                if (pick(0, 10) == 0) list = SmartPointer<Item>(new Item(step));
                break;
            }
        }
        EXPECT_GT(Item::sLive, before);
    }
    EXPECT_EQ(Item::sLive, before);
}
