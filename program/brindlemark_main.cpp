// The program's entry point and its one application object.
#include <cstdlib>
#include <new>

#include "platform/os_core.h"
#include "platform/os_heap.h"
#include "platform/os_window.h"
#include "program/program_links.h"
#include "shell/zarn_commandline.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_myapp_install.h"
#include "shell/zarn_shell_links.h"

namespace
{

// The application object lives in this storage. It is built as the first thing main does and
// destroyed by an exit handler registered right after, not by a static initialiser and the
// static destructors: the engine's own statics (the thread-lock table, the path aliases, the OS
// message queue) are initialised after this file's, so an application object built before them
// would have its locks and hooks wiped, and destroyed after them its saving would use freed
// path tables. Built first in main and destroyed first at exit, it sees every static alive.
alignas(MyApp) unsigned char gAppStorage[sizeof(MyApp)];

void DestroyApp()
{
    gApp.~MyApp();
}

}  // namespace

MyApp& gApp = *reinterpret_cast<MyApp*>(gAppStorage);

void AppThread(void*)
{
    gApp.Go(true);
}

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread shares the allocator's two heaps.
    OS_Heap::Tune();
    ::new (gAppStorage) MyApp;
    std::atexit(DestroyApp);
    // Every layer's links, before the application starts. The tool modes that only simulate run
    // without a display, window, audio device, menu page or network: headless.
    bool const headless = InstallProgramLinks();

    String line = JoinCommandLine(argc, argv);
    if (headless)
    {
        OS_Core::StartupHeadless();
        gApp.MakeHeadless();
    }
    else
    {
        // The level preview tool draws its pictures offscreen when there is no display.
        if (ShellReplay().DrawsUnseen()) OS_Core::DrawOffscreenWithoutDisplay();
        // Without a display there is no window to run in: the platform has said so; end with
        // a failure instead of running unseen.
        if (!OS_Core::Startup()) return 1;
    }
    // The platform takes the program's folder as the package folder; an installed program
    // keeps its data in the prefix's share/brindlemark/ instead.
    char folder[4096] = {};
    OS_Core::GetPackageFolder(folder);
    OS_Core::SetPackageFolder(FindDataFolder(folder).c_str());
    OS_Core::SetCommandLine(line.c());
    if (WantsPortableMode(line)) gApp.SetPortableApp(true);
    gApp.Go(true);
    if (!headless) OS_Core::Shutdown();
    return 0;
}
