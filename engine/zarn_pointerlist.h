// SmartPointer and PointerList: counted shared references, and growable lists of references.
//
// SmartPointer<T> shares one heap object through a separately allocated block {object, count}:
//     SmartPointer<Foo> a(new Foo);   // block {foo, 1}
//     SmartPointer<Foo> b = a;        // same block, count 2
//     a.Release(); b.Release();       // the last release deletes foo, then the block
// Counts change without atomics: a reference and every copy of it belong to one thread at a time.
//
// PointerList<T> holds raw pointers (T = Foo*), which it never deletes, or shared references
// (T = SmartPointer<Foo>), which it keeps counted. It keeps spare capacity, grows by half its
// capacity plus one, gives storage back on removal when its shrink flag is set, and can refuse
// null entries and duplicates. Refusals are silent and leave the list unchanged. The editing
// operations are virtual so that managers built on a list can extend them.
#pragma once

#include <cstdint>
#include <type_traits>

template <class T>
class SmartPointer
{
public:
    // The shared block: the object and the number of references to this block.
    struct ShareBlock
    {
        T* mObject;
        int32_t mCount;
    };

    SmartPointer() = default;
    // Takes ownership: allocates a block {object, 1}. A null object still gets a block.
    explicit SmartPointer(T* object) : mBlock(new ShareBlock{object, 1}) {}
    SmartPointer(const SmartPointer& other) : mBlock(other.mBlock)
    {
        if (mBlock) mBlock->mCount++;
    }
    ~SmartPointer() { Release(); }

    // Releases the old reference and shares the other's block.
    SmartPointer& operator=(const SmartPointer& other)
    {
        // Take the new reference before letting go of the old one: releasing may delete an
        // object that owns `other`.
        ShareBlock* block = other.mBlock;
        if (block) block->mCount++;
        Release();
        mBlock = block;
        return *this;
    }

    // Lets go of this reference; the last reference to a block deletes the object and then the
    // block. The reference is empty afterwards.
    void Release()
    {
        ShareBlock* block = mBlock;
        if (!block) return;
        mBlock = nullptr;
        block->mCount--;
        if (block->mCount == 0) Destroy(block);
    }

    // The object, or null for an empty reference or a block holding no object.
    T* GetPointer() const { return mBlock ? mBlock->mObject : nullptr; }
    T* operator->() const { return GetPointer(); }
    T& operator*() const { return *GetPointer(); }
    explicit operator bool() const { return !IsNull(); }

    bool IsNull() const { return !mBlock || !mBlock->mObject; }
    bool HasBlock() const { return mBlock != nullptr; }
    // Number of references sharing the block; 0 for an empty reference.
    int GetShareCount() const { return mBlock ? mBlock->mCount : 0; }
    bool IsSameBlock(const SmartPointer& other) const { return mBlock == other.mBlock; }

private:
    ShareBlock* mBlock = nullptr;

    // Kept out of line: the last release is rare, and inlining the deletes into every copy and
    // release lets the compiler lose track of the counts and warn about uses after free.
    [[gnu::noinline]] static void Destroy(ShareBlock* block)
    {
        delete block->mObject;
        delete block;
    }
};

template <class T>
struct IsSmartPointer : std::false_type
{
};
template <class T>
struct IsSmartPointer<SmartPointer<T>> : std::true_type
{
};

template <class T>
class PointerList
{
    static constexpr bool kShared = IsSmartPointer<T>::value;
    static_assert(kShared || std::is_pointer_v<T>,
                  "PointerList holds raw pointers or SmartPointer references");

public:
    PointerList() = default;
    // A copy holds the same entries (shared references are shared, raw pointers copied) under
    // the default flags, added through Add as assignment does.
    PointerList(const PointerList& other) { AddList(const_cast<PointerList&>(other)); }
    // Assignment empties this list and adds the other's entries; this list keeps its own flags,
    // so its null and unique rules apply to what is added.
    PointerList& operator=(const PointerList& other)
    {
        if (&other == this) return *this;
        Empty();
        AddList(const_cast<PointerList&>(other));
        return *this;
    }

    // Frees the slot storage; raw pointees are never deleted, shared references are released.
    virtual ~PointerList() { delete[] mSlots; }

    // Appends p (subject to the null and unique rules).
    virtual void Add(T p) { Insert(p, mCount); }

    // Inserts p at index i clamped to 0 .. count, moving later entries up. Refused when p is null
    // and nulls are not allowed, when the list is unique and already holds p, or when the list
    // is full and cannot grow.
    virtual void Insert(T p, int i)
    {
        if (!Admits(p)) return;
        Place(p, i);
    }

    // Appends p, which the caller has just made, so that it cannot be in the list yet: Add
    // without the unique rule's search through every entry (the null rule still applies).
    void AddNew(T p)
    {
        if (IsNullEntry(p) && !mAllowNull) return;
        Place(p, mCount);
    }

    // Stores p in slot i, growing to i + 1 + capacity / 2 slots when needed; the count becomes
    // at least i + 1. Slots between the old count and i that were never stored hold null.
    virtual void Set(T p, int i)
    {
        if (!Admits(p)) return;
        if (i >= mCapacity)
        {
            if (!mGrowable || i == INT32_MAX) return;
            SetSize(i + 1);
        }
        if (i < 0) return;
        mSlots[i] = p;
        if (mCount < i + 1) mCount = i + 1;
    }

    virtual void operator+=(T p) { Add(p); }

    // Adds each of the other list's entries in order, each subject to the null and unique rules.
    virtual void AddList(PointerList& other)
    {
        int n = other.mCount;  // a list added to itself adds its original entries once
        for (int k = 0; k < n && k < other.mCount; k++) Add(other.mSlots[k]);
    }

    // Empties the list and adds p, leaving a list of that one entry (or none, if p is refused).
    virtual void operator=(T p)
    {
        Empty();
        Add(p);
    }

    // Removes entry i, moving later entries down. False for an index outside 0 .. count - 1.
    virtual bool Remove(int i)
    {
        if (i < 0 || i >= mCount) return false;
        Clear(mSlots[i]);
        int oldCount = mCount;
        for (int k = i; k < oldCount - 1; k++) mSlots[k] = mSlots[k + 1];
        Clear(mSlots[oldCount - 1]);
        mCount = oldCount - 1;
        if (mShrink && oldCount <= mCapacity / 2) SetSize(mCount);
        return true;
    }

    // Removes the first entry equal to p (as Find compares). True when an entry was removed.
    virtual bool Remove(T p)
    {
        if (IsNullEntry(p) && !mAllowNull) return false;
        int index = Find(p);
        if (index < 0) return false;
        return Remove(index);
    }

    // Index of the first entry equal to p, or -1. Raw lists compare the pointers; shared lists
    // compare the objects referred to (an entry with no block never matches; an entry whose block
    // holds no object matches a null p).
    virtual int Find(T p)
    {
        const void* object = ObjectOf(p);
        for (int k = 0; k < mCount; k++)
        {
            if constexpr (kShared)
            {
                if (!mSlots[k].HasBlock()) continue;
            }
            if (ObjectOf(mSlots[k]) == object) return k;
        }
        return -1;
    }

    // Index of the first entry whose object is p, or -1 (an empty reference counts as null).
    virtual int FindPtr(void* p)
    {
        for (int k = 0; k < mCount; k++)
        {
            if (ObjectOf(mSlots[k]) == p) return k;
        }
        return -1;
    }

    // Makes room for at least n slots: below that, grows to n + capacity / 2 slots.
    void GuaranteeSize(int n)
    {
        if (mCapacity < n) Reallocate(Clamp(static_cast<int64_t>(n) + mCapacity / 2));
    }

    // Sets the capacity: above the current one, grows to n + capacity / 2; below it, shrinks to
    // max(n, 1) slots, releasing the rest. Live entries are never dropped: n below the count is
    // taken as the count.
    void SetSize(int n)
    {
        if (n == mCapacity) return;
        if (n > mCapacity)
        {
            GuaranteeSize(n);
            return;
        }
        if (n < mCount) n = mCount;
        Reallocate(n < 1 ? 1 : n);
    }

    // Exchanges entries i and j; nothing when either is outside 0 .. count - 1.
    void Swap(int i, int j)
    {
        if (i < 0 || j < 0 || i >= mCount || j >= mCount || i == j) return;
        T held = mSlots[i];
        mSlots[i] = mSlots[j];
        mSlots[j] = held;
    }

    // Entry i. An index outside 0 .. count - 1 gives a null entry that is not in the list.
    T& operator[](int i)
    {
        if (i >= 0 && i < mCount) return mSlots[i];
        return Scratch();
    }
    T Get(int i) const { return (i >= 0 && i < mCount) ? mSlots[i] : T(); }

    int GetCount() const { return mCount; }
    int GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mCount == 0; }
    T* begin() { return mSlots; }
    T* end() { return mSlots + mCount; }
    const T* begin() const { return mSlots; }
    const T* end() const { return mSlots + mCount; }

    bool IsUnique() const { return mUnique; }
    bool AllowsNull() const { return mAllowNull; }
    bool IsGrowable() const { return mGrowable; }
    bool Shrinks() const { return mShrink; }
    void SetUnique(bool on) { mUnique = on; }
    void SetAllowNull(bool on) { mAllowNull = on; }
    void SetGrowable(bool on) { mGrowable = on; }
    void SetShrink(bool on) { mShrink = on; }

protected:
    bool mUnique = false;
    bool mAllowNull = false;
    int mCount = 0;
    int mCapacity = 0;
    bool mGrowable = true;
    bool mShrink = true;
    T* mSlots = nullptr;

    // Empties the list. With the shrink flag every slot is released and the storage freed;
    // without it only the count drops: shared slots keep their references until they are stored
    // over or the list is destroyed, and raw slots are cleared.
    void Empty()
    {
        if (mShrink)
        {
            delete[] mSlots;
            mSlots = nullptr;
            mCapacity = 0;
        }
        else if constexpr (!kShared)
        {
            for (int k = 0; k < mCount; k++) mSlots[k] = nullptr;
        }
        mCount = 0;
    }

private:
    static int Clamp(int64_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int>(n); }

    // Insert once p is admitted: grows when full (refused when the list cannot grow), then moves
    // the later entries up.
    void Place(T p, int i)
    {
        if (mCount >= mCapacity)
        {
            if (!mGrowable || mCount == INT32_MAX) return;
            Reallocate(Clamp(static_cast<int64_t>(mCount) + mCapacity / 2 + 1));
        }
        int pos = i < 0 ? 0 : (i > mCount ? mCount : i);
        for (int k = mCount; k > pos; k--) mSlots[k] = mSlots[k - 1];
        mSlots[pos] = p;
        mCount++;
    }

    // Moves the first min(capacity, new capacity) slots into new storage of exactly `capacity`
    // slots (the rest null) and frees the old storage, releasing what it still held.
    void Reallocate(int capacity)
    {
        T* fresh = new T[capacity]();
        int keep = capacity < mCapacity ? capacity : mCapacity;
        for (int k = 0; k < keep; k++) fresh[k] = mSlots[k];
        delete[] mSlots;
        mSlots = fresh;
        mCapacity = capacity;
    }

    bool Admits(const T& p)
    {
        if (IsNullEntry(p) && !mAllowNull) return false;
        if (mUnique && Find(p) >= 0) return false;
        return true;
    }

    static bool IsNullEntry(const T& p)
    {
        if constexpr (kShared)
            return p.IsNull();
        else
            return p == nullptr;
    }

    static const void* ObjectOf(const T& p)
    {
        if constexpr (kShared)
            return p.GetPointer();
        else
            return p;
    }

    static void Clear(T& slot)
    {
        if constexpr (kShared)
            slot.Release();
        else
            slot = nullptr;
    }

    // A null entry handed out for indices outside the list; reset each time so that writes to
    // it are discarded.
    static T& Scratch()
    {
        static thread_local T scratch{};
        Clear(scratch);
        return scratch;
    }
};
