#include "engine/zarn_any.h"

Any NullAny;

Any::Any(AnyObject* object) : mHolder(new Holder{object, 1}) {}

Any::Any(Any const& other) : mHolder(other.mHolder)
{
    if (mHolder) ++mHolder->count;
}

Any& Any::operator=(Any const& other)
{
    // Counted up before this handle lets go, so assigning a handle to itself keeps the holder.
    Holder* holder = other.mHolder;
    if (holder) ++holder->count;
    Drop();
    mHolder = holder;
    return *this;
}

Any::~Any()
{
    Drop();
}

void Any::Drop()
{
    Holder* holder = mHolder;
    mHolder = nullptr;
    if (!holder) return;
    if (--holder->count > 0) return;
    if (holder->object) holder->object->Release();
    delete holder;
}
