// XPointer: a value held through a pointer, with a flag that says whether the holder owns it.
//
// Controls keep their state in one (a Button's pressed state, a Slider's value) so that an owner
// can point the control at a variable of its own instead; the value is deleted with the holder
// only while it is owned.
#pragma once

template <class T>
class XPointer
{
public:
    // Owns a new value-initialised T (false, 0).
    XPointer() : mPointer(new T()), mOwns(true) {}
    ~XPointer() { Release(); }
    XPointer(XPointer const&) = delete;
    XPointer& operator=(XPointer const&) = delete;

    // Points at a value someone else keeps; the owned one, if any, is deleted first.
    void Point(T* value)
    {
        if (value == mPointer) return;
        Release();
        mPointer = value;
        mOwns = false;
    }
    // Takes a heap value over; it is deleted with the holder.
    void Own(T* value)
    {
        if (value == mPointer)
        {
            mOwns = true;
            return;
        }
        Release();
        mPointer = value;
        mOwns = true;
    }

    T* Get() const { return mPointer; }
    bool Owns() const { return mOwns; }
    T& operator*() const { return *mPointer; }
    T* operator->() const { return mPointer; }

private:
    void Release()
    {
        if (mOwns) delete mPointer;
        mPointer = nullptr;
        mOwns = false;
    }

    T* mPointer;
    bool mOwns;
};
