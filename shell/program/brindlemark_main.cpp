// The program's entry point and its one application object.
#include <new>

#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "platform/os_window.h"
#include "shell/zarn_commandline.h"
#include "shell/zarn_myapp.h"

namespace
{

// The application object is built by the static initialiser below, before main runs. It is
// destroyed at the end of main rather than among the static destructors: its destructor saves
// the settings, which needs the platform's path resolver, and that resolver's own statics would
// be gone by then (the application object's file is initialised first, so it is destroyed last).
alignas(MyApp) unsigned char gAppStorage[sizeof(MyApp)];

}  // namespace

MyApp& gApp = *::new (gAppStorage) MyApp;

void AppThread(void*)
{
    gApp.Go(true);
}

int main(int argc, char** argv)
{
    String line = JoinCommandLine(argc, argv);
    // The window's OpenGL attributes come from the graphics core.
    Graphics_Core::InstallPlatformHooks();
    OS_Core::Startup();
    OS_Core::SetCommandLine(line.c());
    if (WantsPortableMode(line)) gApp.SetPortableApp(true);
    gApp.Go(true);
    OS_Core::Shutdown();
    gApp.~MyApp();
    return 0;
}
