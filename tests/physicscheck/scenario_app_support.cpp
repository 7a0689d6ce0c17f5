// The shell's application object as the scenario tests see it: storage only, never built. The
// tests drive the scenarios' steps directly and never reach the parts of the tests that start,
// leave or resume a game through the application.
#include "shell/zarn_myapp.h"

namespace
{
alignas(MyApp) unsigned char gUnbuiltApp[sizeof(MyApp)];
}

MyApp& gApp = *reinterpret_cast<MyApp*>(gUnbuiltApp);
