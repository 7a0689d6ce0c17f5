// The page engine module's entry point (webmenu_engine.h): the WebKitGTK host.
#include "webmenu/page_engine/webmenu_gtk.h"

extern "C" PageEngine* BrindlemarkNewPageEngine(PageEngine::Options const* options)
{
    if (!options || !WebKitMenuHost::Available()) return nullptr;
    return new WebKitMenuHost(*options);
}
