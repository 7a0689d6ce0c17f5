// A system library that the platform loads only when it is first needed (dlopen), so that a run
// that never needs it (a headless tool mode never makes an HTTP transfer or asks the desktop's
// keyring) does not pay for loading it and everything under it at start-up. Its functions are
// looked up by name; the declarations come from the library's own headers, so that a function
// pointer has exactly the library's type:
//
//   LazyFunction<decltype(curl_easy_init)> easyInit;
//   if (library.Load() && library.Find(easyInit, "curl_easy_init")) easyInit()...
#pragma once

namespace OS_Core::Private
{

class LazyLibrary
{
public:
    // The library's file name as the dynamic loader finds it ("libcurl.so.4").
    constexpr explicit LazyLibrary(char const* soname) : mName(soname) {}
    // Loads it once (later calls answer the first one's outcome); false, with a console line
    // naming the library, when it cannot be loaded. Thread-safe.
    bool Load();
    // The function of that name, or null (with a console line) when the library has none.
    void* Symbol(char const* name);
    char const* Name() const { return mName; }
    // Whether the library has been loaded.
    bool Loaded() const { return __atomic_load_n(&mState, __ATOMIC_ACQUIRE) == 1; }
    template <class Function>
    bool Find(Function*& function, char const* name)
    {
        function = reinterpret_cast<Function*>(Symbol(name));
        return function != nullptr;
    }

private:
    char const* mName;
    void* mHandle = nullptr;
    int mState = 0;  // 0 not tried, 1 loaded, -1 failed
};

// Whether SDL2 has been loaded (os_lazy_imports.cpp): until it is, nothing has started it.
bool SDLLoaded();

}  // namespace OS_Core::Private
