// Any: a counted handle to an object of any class derived from AnyObject.
//
// Copies share one holder (the object pointer and a 32-bit count); when the last handle lets
// go, the object's Release is called (AnyObject's deletes it) and the holder is freed. One
// thread at a time per holder: the count is a plain integer.
#pragma once

#include <cstdint>

// Base of what an Any holds. The slot after the two destructor slots is Release, which the last
// handle calls.
class AnyObject
{
public:
    virtual ~AnyObject() = default;
    virtual void Release() { delete this; }
};

class Any
{
public:
    // An empty handle.
    Any() = default;
    // Takes the object (which may be null) with a count of 1.
    explicit Any(AnyObject* object);
    Any(Any const& other);
    Any& operator=(Any const& other);
    // Drops this handle's reference; see the top of the file.
    ~Any();

    bool IsEmpty() const { return mHolder == nullptr; }
    AnyObject* Get() const { return mHolder ? mHolder->object : nullptr; }
    // Handles sharing the holder; 0 when empty.
    int32_t Count() const { return mHolder ? mHolder->count : 0; }

private:
    struct Holder
    {
        AnyObject* object;
        int32_t count;
    };
    void Drop();

    Holder* mHolder = nullptr;
};

// The empty handle.
extern Any NullAny;
