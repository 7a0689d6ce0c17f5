// Array, CleanArray, ReadOnlyArray, Stack and QuadT: the engine's owning value containers.
//
// Array<T> is a growable sequence that owns its elements. Reading an index past the end grows
// the array to cover that index (new elements are default-constructed), so
//     Array<int> a; a[3] = 7;      // a.Size() == 4
// Three flags change its behaviour:
//     locked  the array no longer grows (set by GuaranteeSize(n, true), cleared by Reset)
//     wrap    every index is taken modulo the size; the array never grows through an index
//     clean   new elements are zero-filled (CleanArray sets it; meant for plain records)
// Every element copy (growth, Copy, operator=, InsertElement, DeleteElement, Swap) goes through
// the element type's assignment operator onto a default-constructed element, so Strings share
// their buffers and nested containers copy as their own operator= says.
//
// The reported size is always exactly the number of live elements. Internally the storage keeps
// geometric spare capacity (raw, unconstructed memory) so that appending one element at a time is
// amortised constant time; shrinking operations give the storage back.
//
// Indices that would fall outside the storage (a negative index without wrap, an index at or
// past the end of a locked array, any index into an empty wrapping array) never touch the
// storage. The container's own operations refuse them and leave the array as it was; a direct
// Element(i) with such an index returns a per-thread scratch element, reset to the default
// value each time it is handed out, so reads see a default element and writes are discarded.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

template <class T>
class Array
{
public:
    // Flag bits.
    static constexpr unsigned char kLocked = 1;
    static constexpr unsigned char kWrap = 2;
    static constexpr unsigned char kClean = 4;

    Array() = default;
    Array(const Array& other) { Copy(other); }
    virtual ~Array() { Release(); }

    // Appends: assigns the value to Element(Size()). In a wrapping array this writes element 0.
    // A locked array and an empty wrapping array refuse the value and stay unchanged.
    virtual void Add(T value)
    {
        if (Reachable(mSize)) Element(mSize) = value;
    }
    virtual void operator+=(T value) { Add(value); }

    Array& operator=(const Array& other)
    {
        Copy(other);
        return *this;
    }

    // Destroys every element, frees the storage, sets the size to 0 and clears the locked flag;
    // the wrap and clean flags stay.
    void Reset()
    {
        Release();
        mFlags &= static_cast<unsigned char>(~kLocked);
    }

    // Makes the size at least n. With lock true the array is locked once it has grown.
    // Nothing happens when n <= Size(), n <= 0 or the array is locked.
    void GuaranteeSize(int n, bool lock)
    {
        if (n <= mSize || n <= 0 || IsLocked()) return;
        if (lock) mFlags |= kLocked;
        GrowTo(n, lock);
    }

    // Element i under the index rule: wrap takes i modulo the size; otherwise an index at or past
    // the end grows the array to exactly i + 1 elements (unless locked).
    T& Element(int i)
    {
        if (IsWrap())
        {
            if (mSize == 0) return Scratch();
            return mArray[WrapIndex(i)];
        }
        if (i >= 0 && i < mSize) return mArray[i];
        if (i < 0 || IsLocked() || i == INT32_MAX) return Scratch();
        GrowTo(i + 1, false);
        return mArray[i];
    }
    T& operator[](int i) { return Element(i); }

    // Read-only access never grows: an index past the end reads as a default element.
    const T& Element(int i) const
    {
        if (IsWrap())
        {
            if (mSize == 0) return Scratch();
            return mArray[WrapIndex(i)];
        }
        if (i >= 0 && i < mSize) return mArray[i];
        return Scratch();
    }
    const T& operator[](int i) const { return Element(i); }

    // Inserts the value at index i, moving the elements from i up by one. The array grows by one
    // unless it is locked, in which case its last element falls off the end. An index past the
    // end grows the array to cover it. A negative index (without wrap) is refused, and so is an
    // index at or past the end of a locked array.
    void InsertElement(T value, int i)
    {
        if (!IsWrap())
        {
            if (i < 0) return;
            if (IsLocked() && i >= mSize) return;
        }
        if (!IsLocked() && mSize < INT32_MAX) GrowTo(mSize + 1, false);
        if (IsWrap())
        {
            if (mSize == 0) return;
            i = WrapIndex(i);
        }
        for (int j = mSize - 1; j > i; j--) Element(j) = Element(j - 1);
        Element(i) = value;
    }

    // Removes element i; out-of-range indices change nothing. The locked flag does not prevent
    // it; removing the only element empties the array and clears the locked flag.
    void DeleteElement(int i)
    {
        if (i < 0 || i >= mSize) return;
        if (mSize == 1)
        {
            Reset();
            return;
        }
        T* fresh = Allocate(mSize - 1);
        ConstructDefault(fresh, mSize - 1);
        int to = 0;
        for (int from = 0; from < mSize; from++)
        {
            if (from != i) fresh[to++] = mArray[from];
        }
        int size = mSize - 1;
        Release();
        mArray = fresh;
        mSize = size;
        mCapacity = size;
    }

    // Sets the size to exactly n: a lower n keeps the first n elements (also when locked); a
    // larger n grows as GuaranteeSize(n, false) does. A negative n is ignored.
    void ForceSize(int n)
    {
        if (n < 0 || n == mSize) return;
        if (n > mSize)
        {
            GuaranteeSize(n, false);
            return;
        }
        T* fresh = nullptr;
        if (n > 0)
        {
            fresh = Allocate(n);
            ConstructDefault(fresh, n);
            for (int k = 0; k < n; k++) fresh[k] = mArray[k];
        }
        Release();
        mArray = fresh;
        mSize = n;
        mCapacity = n;
    }

    // Makes this array a copy of the other: clears the locked flag and assigns every element.
    // The own wrap and clean flags stay; the other's flags are not taken.
    void Copy(const Array& other)
    {
        if (&other == this) return;
        Release();
        mFlags &= static_cast<unsigned char>(~kLocked);
        if (other.mSize == 0) return;
        T* fresh = Allocate(other.mSize);
        ConstructDefault(fresh, other.mSize);
        if (IsClean()) ZeroFill(fresh, other.mSize);
        for (int k = 0; k < other.mSize; k++) fresh[k] = const_cast<T&>(other.mArray[k]);
        mArray = fresh;
        mSize = other.mSize;
        mCapacity = other.mSize;
    }

    // Exchanges elements a and b; an index past the end first grows the array. When either index
    // is outside what the array can hold, nothing changes.
    void Swap(int a, int b)
    {
        if (!Reachable(a) || !Reachable(b)) return;
        Element(a > b ? a : b);  // grow once, before taking any reference
        T held;
        held = Element(a);
        Element(a) = Element(b);
        Element(b) = held;
    }

    int Size() const { return mSize; }
    bool IsEmpty() const { return mSize == 0; }
    T* Data() { return mArray; }
    const T* Data() const { return mArray; }
    T* begin() { return mArray; }
    T* end() { return mArray + mSize; }
    const T* begin() const { return mArray; }
    const T* end() const { return mArray + mSize; }

    unsigned char Flags() const { return mFlags; }
    bool IsLocked() const { return (mFlags & kLocked) != 0; }
    bool IsWrap() const { return (mFlags & kWrap) != 0; }
    bool IsClean() const { return (mFlags & kClean) != 0; }
    void SetWrap(bool on) { SetFlag(kWrap, on); }
    void SetClean(bool on) { SetFlag(kClean, on); }

protected:
    // Whether Element(i) reaches real storage (possibly after growing).
    bool Reachable(int i) const
    {
        if (IsWrap()) return mSize > 0;
        if (i < 0) return false;
        if (i < mSize) return true;
        return !IsLocked() && i < INT32_MAX;
    }

    T* mArray = nullptr;
    int mSize = 0;
    unsigned char mFlags = 0;

private:
    int mCapacity = 0;  // elements the storage has room for; only [0, mSize) are constructed

    void SetFlag(unsigned char bit, bool on)
    {
        if (on)
            mFlags |= bit;
        else
            mFlags &= static_cast<unsigned char>(~bit);
    }

    int WrapIndex(int i) const
    {
        int r = i % mSize;
        return r < 0 ? r + mSize : r;
    }

    // A default element handed out for indices the array cannot hold. It is reset on every use,
    // so what a caller writes there is discarded.
    static T& Scratch()
    {
        static thread_local T scratch{};
        T fresh{};
        scratch = fresh;
        return scratch;
    }

    static T* Allocate(int n) { return std::allocator<T>().allocate(static_cast<size_t>(n)); }

    static void ConstructDefault(T* p, int n)
    {
        for (int k = 0; k < n; k++) ::new (static_cast<void*>(p + k)) T();
    }

    // Zero-fills elements of plain types. Types with constructors or virtual operations are
    // never byte-filled: their default construction already gives a valid empty element.
    static void ZeroFill(T* p, int n)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::memset(static_cast<void*>(p), 0, sizeof(T) * static_cast<size_t>(n));
        }
    }

    // Grows the size to n (> mSize). Reallocates when the storage is too small: geometrically for
    // ordinary growth, exactly when the array is being locked at this size.
    void GrowTo(int n, bool exact)
    {
        if (n > mCapacity)
        {
            int64_t want = exact ? n : static_cast<int64_t>(mCapacity) + mCapacity / 2 + 1;
            if (want < n) want = n;
            if (want > INT32_MAX) want = INT32_MAX;
            int capacity = static_cast<int>(want);
            T* fresh = Allocate(capacity);
            ConstructDefault(fresh, mSize);
            for (int k = 0; k < mSize; k++) fresh[k] = mArray[k];
            int size = mSize;
            Release();
            mArray = fresh;
            mSize = size;
            mCapacity = capacity;
        }
        ConstructDefault(mArray + mSize, n - mSize);
        if (IsClean()) ZeroFill(mArray + mSize, n - mSize);
        mSize = n;
    }

    // Destroys every element and frees the storage; flags are left alone.
    void Release()
    {
        if (mArray)
        {
            std::destroy(mArray, mArray + mSize);
            std::allocator<T>().deallocate(mArray, static_cast<size_t>(mCapacity));
        }
        mArray = nullptr;
        mSize = 0;
        mCapacity = 0;
    }
};

// An Array whose new elements start zeroed.
template <class T>
class CleanArray : public Array<T>
{
public:
    CleanArray() { this->mFlags = Array<T>::kClean; }
    CleanArray(const CleanArray& other) : Array<T>()
    {
        this->mFlags = Array<T>::kClean;
        this->Copy(other);
    }
    CleanArray& operator=(const CleanArray& other)
    {
        this->Copy(other);
        return *this;
    }
    using Array<T>::operator=;
};

// An Array that its owner fills once and then only reads.
template <class T>
class ReadOnlyArray : public Array<T>
{
public:
    using Array<T>::Array;
    using Array<T>::operator=;
};

// An Array with a count of pushed elements. Pushing writes Element(top) and counts up; popping
// counts down (never below 0) and reads the element at the new top, so popping an empty stack
// reads element 0. The storage never shrinks.
template <class T>
class Stack : public Array<T>
{
public:
    using Array<T>::operator=;

    // A push that the storage cannot take (a locked stack that is full, an empty wrapping stack)
    // is refused and leaves the stack unchanged.
    void Push(T value)
    {
        if (!this->Reachable(mTop)) return;
        this->Element(mTop) = value;
        mTop++;
    }

    T& Pop()
    {
        mTop = (mTop > 1 ? mTop : 1) - 1;
        return this->Element(mTop);
    }

    // The most recently pushed element (element 0 of an empty stack).
    T& Peek() { return this->Element(mTop > 0 ? mTop - 1 : 0); }

    int GetTop() const { return mTop; }
    void SetTop(int top) { mTop = top < 0 ? 0 : top; }
    bool IsStackEmpty() const { return mTop == 0; }

private:
    int mTop = 0;
};

// The four corners of a quadrilateral (2D corners or texture coordinates of a textured quad).
template <class T>
class QuadT
{
public:
    QuadT() = default;
    QuadT(const T& c0, const T& c1, const T& c2, const T& c3) : mCorner{c0, c1, c2, c3} {}
    virtual ~QuadT() = default;

    // Corner i; the index is taken modulo 4, so every index names a corner.
    virtual T& operator[](int i) { return mCorner[i & 3]; }
    const T& operator[](int i) const { return mCorner[i & 3]; }

    T mCorner[4] = {};
};
