// Loading the page's engine module (see webmenu_engine.h).
#include "webmenu/webmenu_engine.h"

#include <dlfcn.h>

#include "engine/zarn_console.h"
#include "platform/os_core.h"

// Opens the engine's shared module on the first call and keeps its entry point in a function-local
// static, so a failed load is kept as null and not tried again; later calls go straight to
// creating another engine through the kept pointer.
PageEngine* LoadPageEngine(PageEngine::Options const& options)
{
    static NewPageEngineFunction create = []() -> NewPageEngineFunction {
        char folder[4096] = {};
        OS_Core::GetPackageFolder(folder);
        std::string path = std::string(folder) + "libbrindlemark_page.so";
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
        {
            // dlerror may return null, and the path is then printed instead.
            char const* error = dlerror();
            gConsole.Out("The menu page's engine could not be loaded: %s",
                         error ? error : path.c_str());
            return nullptr;
        }
        auto entry =
            reinterpret_cast<NewPageEngineFunction>(dlsym(module, "BrindlemarkNewPageEngine"));
        if (!entry)
            gConsole.Out("The menu page's engine module %s has no entry point", path.c_str());
        return entry;
    }();
    return create ? create(&options) : nullptr;
}
