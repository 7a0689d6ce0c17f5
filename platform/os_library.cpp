// Loading a system library when it is first needed (internal/os_library.h).
#include "platform/internal/os_library.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/zarn_console.h"

namespace OS_Core::Private
{

namespace
{

std::mutex& LoadLock()
{
    static std::mutex* lock = new std::mutex;  // used until the last exit handler
    return *lock;
}

}  // namespace

bool LazyLibrary::Load()
{
    std::lock_guard<std::mutex> hold(LoadLock());
    if (mState == 0)
    {
        mHandle = dlopen(mName, RTLD_NOW | RTLD_LOCAL);
        __atomic_store_n(&mState, mHandle ? 1 : -1, __ATOMIC_RELEASE);
        if (!mHandle)
        {
            char const* error = dlerror();
            gConsole.Out("The library %s could not be loaded: %s", mName, error ? error : "");
        }
    }
    return mState == 1;
}

void* LazyLibrary::Symbol(char const* name)
{
    if (!Load()) return nullptr;
    void* symbol = dlsym(mHandle, name);
    if (!symbol) gConsole.Out("The library %s has no %s", mName, name);
    return symbol;
}

}  // namespace OS_Core::Private
