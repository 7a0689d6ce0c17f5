// How the shell's menus reach the game's application object: the running application when it
// is a MyApp, else null (a test program's own application, or none yet). The program's one
// MyApp (gApp) lives beside main, so library code asks through the framework's gAppPtr.
#pragma once

#include "app/zarn_app.h"
#include "shell/zarn_myapp.h"

inline MyApp* ShellApp()
{
    return dynamic_cast<MyApp*>(gAppPtr);
}
