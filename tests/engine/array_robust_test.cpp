// Random operation sequences on Array and Stack, checked step by step against a plain model of
// their rules (index growth, wrap, lock, refusals). Run under AddressSanitizer as well.
#include "engine/zarn_array.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

// Reference for Array<T> built on std::vector. Each mutator below has to refuse, grow or unlock
// exactly when the Array call of the same purpose does, since ExpectSame compares size, lock and
// elements after every step.
template <class T>
struct ArrayModel
{
    std::vector<T> items;
    bool locked = false;
    bool wrap = false;

    int Size() const { return static_cast<int>(items.size()); }

    // Index of the element Element(i) reaches after any growth, or -1 when refused.
    int Reach(int i)
    {
        // In wrap mode the index never causes growth. C++ remainders keep the sign of the
        // dividend, so with five elements -6 % 5 is -1, and adding the size gives 4.
        if (wrap)
        {
            if (items.empty()) return -1;
            int r = i % Size();
            return r < 0 ? r + Size() : r;
        }
        if (i < 0) return -1;
        if (i < Size()) return i;
        if (locked) return -1;
        // vector::resize value-initialises the gap, so elements skipped over by a far index equal
        // T().
        items.resize(i + 1);
        return i;
    }

    // Appending is a write at index Size(). A wrapping array maps that to 0 and overwrites its
    // first element, a locked one refuses it, and an empty wrapping one has nowhere to put it.
    void Add(const T& v)
    {
        int k = Reach(Size());
        if (k >= 0) items[k] = v;
    }

    // The order matters: refuse first, then grow by one, and only then wrap the index, against the
    // grown size. With {1, 2, 3} and index 5, the size becomes 4 and the value goes to index 1.
    void Insert(const T& v, int i)
    {
        if (!wrap && (i < 0 || (locked && i >= Size()))) return;
        if (!locked) items.resize(items.size() + 1);
        if (wrap)
        {
            // Only a locked array can still be empty here, for instance after Force(0). Leaving
            // now avoids a remainder by zero.
            if (items.empty()) return;
            int r = i % Size();
            i = r < 0 ? r + Size() : r;
        }
        // A locked array did not grow, so this shift drops its last element. For an index past the
        // end the loop does nothing and Reach adds the missing elements.
        for (int j = Size() - 1; j > i; j--) items[j] = items[j - 1];
        int k = Reach(i);
        if (k >= 0) items[k] = v;
    }

    // Indices are not wrapped here, even in wrap mode: anything outside the current range is
    // ignored. Removing the final element also lifts the lock.
    void Delete(int i)
    {
        if (i < 0 || i >= Size()) return;
        items.erase(items.begin() + i);
        if (items.empty()) locked = false;
    }

    // Shrinking works on a locked array and growing does not. Unlike Delete, reaching size zero
    // this way leaves the lock in place.
    void Force(int n)
    {
        if (n < 0) return;
        if (n < Size())
            items.resize(n);
        else if (!locked)
            items.resize(n);
    }

    // The lock is taken only by a call that really grows the array, so a request for the current
    // size or less changes neither size nor lock.
    void Guarantee(int n, bool lock)
    {
        if (n <= Size() || n <= 0 || locked) return;
        locked = lock;
        items.resize(n);
    }

    void Swap(int a, int b)
    {
        // Both indices are judged before anything grows, so a refused swap has no side effect:
        // Swap(-1, 4) on two elements must leave the size at 2.
        bool wrapOk = wrap && !items.empty();
        auto reachable = [&](int i) {
            return wrapOk || (!wrap && i >= 0 && (i < Size() || !locked));
        };
        if (!reachable(a) || !reachable(b)) return;
        // Growing for the larger index first means both lookups below see the final size.
        Reach(a > b ? a : b);
        int ka = Reach(a), kb = Reach(b);
        std::swap(items[ka], items[kb]);
    }
};

// The size is asserted first because the loop indexes both sides up to it. Data() is read
// directly, as a[k] on a non-const array could grow it. A failed ASSERT leaves only this helper,
// so callers must test HasFatalFailure() themselves.
template <class T>
void ExpectSame(Array<T>& a, ArrayModel<T>& m)
{
    ASSERT_EQ(a.Size(), m.Size());
    ASSERT_EQ(a.IsLocked(), m.locked);
    for (int k = 0; k < m.Size(); k++) ASSERT_EQ(a.Data()[k], m.items[k]) << "element " << k;
}

template <class T, class MakeValue>
void RunRandomOperations(unsigned seed, MakeValue make)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Array<T> a;
    ArrayModel<T> m;
    for (int step = 0; step < 3000; step++)
    {
        int size = m.Size();
        // About one index in ten ranges widely, from -20 to 300, to force big growth or far
        // wrapping. The rest stay near the ends of the array, where the refusal rules change.
        int index = pick(0, 9) == 0 ? pick(-20, 300) : pick(-2, size + 3);
        T value = make(pick(0, 1000));
        switch (pick(0, 11))
        {
        case 0:
        case 1:
            a.Add(value);
            m.Add(value);
            break;
        case 2:
        {
            // Reach grows the model just as Element grows the array. When it returns -1, the
            // array's write must leave every element unchanged.
            int k = m.Reach(index);
            a.Element(index) = value;
            if (k >= 0) m.items[k] = value;
            break;
        }
        case 3:
            a.InsertElement(value, index);
            m.Insert(value, index);
            break;
        case 4:
            a.DeleteElement(index);
            m.Delete(index);
            break;
        case 5:
            a.ForceSize(index);
            m.Force(index);
            break;
        case 6:
        {
            bool lock = pick(0, 3) == 0;
            a.GuaranteeSize(index, lock);
            m.Guarantee(index, lock);
            break;
        }
        case 7:
        {
            int other = pick(-2, size + 3);
            a.Swap(index, other);
            m.Swap(index, other);
            break;
        }
        case 8:
            if (pick(0, 20) == 0)
            {
                // Reset drops elements and lock but keeps the wrap flag, so m.wrap stays as it is.
                a.Reset();
                m.items.clear();
                m.locked = false;
            }
            break;
        case 9:
            if (pick(0, 8) == 0)
            {
                a.SetWrap(!a.IsWrap());
                m.wrap = !m.wrap;
            }
            break;
        case 10:
        {
            // The intermediate copy has wrap off. Assigning it back must restore the same
            // elements, clear the lock and leave a's own wrap flag alone.
            Array<T> copy;
            copy = a;
            a = copy;
            m.locked = false;
            break;
        }
        default:
        {
            // A const read must not grow the array, so the expected index is worked out by hand
            // here; Reach would resize the model.
            const Array<T>& c = a;
            int k = index;
            if (m.wrap && !m.items.empty())
            {
                int r = k % m.Size();
                k = r < 0 ? r + m.Size() : r;
            }
            if (k >= 0 && k < m.Size())
                ASSERT_EQ(c[index], m.items[k]);
            else
                ASSERT_EQ(c[index], T());
            break;
        }
        }
        ExpectSame(a, m);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A mix weighted towards swaps, deletions and locking, where growth and refusals interleave.
template <class T, class MakeValue>
void RunRandomSwaps(unsigned seed, MakeValue make)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Array<T> a;
    ArrayModel<T> m;
    for (int step = 0; step < 2000; step++)
    {
        int size = m.Size();
        int x = pick(-2, size + 3), y = pick(-2, size + 3);
        switch (pick(0, 4))
        {
        case 0:
            a.Swap(x, y);
            m.Swap(x, y);
            break;
        case 1:
        {
            T v = make(pick(0, 1000));
            a.Add(v);
            m.Add(v);
            break;
        }
        case 2:
            a.DeleteElement(x);
            m.Delete(x);
            break;
        case 3:
        {
            // There is no Reset in this mix, so once locked the array stays so until deletions
            // empty it.
            bool lock = pick(0, 5) == 0;
            a.GuaranteeSize(x, lock);
            m.Guarantee(x, lock);
            break;
        }
        default:
            if (pick(0, 10) == 0)
            {
                a.SetWrap(!a.IsWrap());
                m.wrap = !m.wrap;
            }
            break;
        }
        ExpectSame(a, m);
        if (::testing::Test::HasFatalFailure()) return;
    }
}
}  // namespace

TEST(ArrayRobust, RandomOperationsOnInts)
{
    for (unsigned seed = 1; seed <= 6; seed++)
    {
        SCOPED_TRACE(seed);
        RunRandomOperations<int>(seed, [](int v) { return v; });
        RunRandomSwaps<int>(seed, [](int v) { return v; });
    }
}

TEST(ArrayRobust, RandomOperationsOnOwningElements)
{
    // Length and letter both come from v: 45 gives five times 't', and multiples of 40 give empty
    // strings.
    auto text = [](int v) { return std::string(static_cast<size_t>(v % 40), 'a' + v % 26); };
    for (unsigned seed = 1; seed <= 4; seed++)
    {
        SCOPED_TRACE(seed);
        RunRandomOperations<std::string>(seed, text);
        RunRandomSwaps<std::string>(seed, text);
    }
}

// Popping lowers only the top index; the storage keeps its size and old values, so the model's
// vector never shrinks.
TEST(ArrayRobust, StackPushPopMatchesModel)
{
    std::mt19937 rng(7);
    Stack<std::string> s;
    std::vector<std::string> storage;
    int top = 0;
    for (int step = 0; step < 5000; step++)
    {
        if (std::uniform_int_distribution<int>(0, 2)(rng) == 0)
        {
            // The top is held at zero, so popping an empty stack reads element 0 again, and
            // creates it first if nothing was ever pushed.
            top = (top > 1 ? top : 1) - 1;
            if (storage.size() <= static_cast<size_t>(top)) storage.resize(top + 1);
            ASSERT_EQ(s.Pop(), storage[top]);
        }
        else
        {
            std::string v = std::to_string(step);
            s.Push(v);
            if (storage.size() <= static_cast<size_t>(top)) storage.resize(top + 1);
            storage[top++] = v;
        }
        ASSERT_EQ(s.GetTop(), top);
        ASSERT_EQ(s.Size(), static_cast<int>(storage.size()));
    }
}
