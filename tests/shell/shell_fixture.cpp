#include "shell_fixture.h"

#include <cstdlib>

#include "levels/levels_links.h"
#include "platform/os_core.h"
#include "platform/os_credentials.h"
#include "platform/platform_test_home.h"
#include "shell/internal/zarn_loadingscreen.h"
#include "shell/zarn_pagefit.h"
#include "shell/internal/zarn_pagefit_state.h"

void ShellAppTest::SetUp()
{
    testhome::Enter();
    // Secrets stay in memory: no session bus is named, so no desktop keyring is asked.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    OS_Credentials::ResetForTesting();
    unsetenv("QJT_FAST");
    unsetenv("VZD_NOTCH");
    OS_Core::GetPackageFolder(savedPackage);
    OS_Core::SetPackageFolder(BRINDLEMARK_PACKAGE_DIR);
    gReserveLeft = 0;
    gReserveRight = 0;
    gLetterboxDevice = false;
    // The level layer's link, as the program's composition root installs it.
    InstallLevelsLinks();
    app = std::make_unique<MyApp>();
    installed = gGraphicsPtr;
    recorded = std::make_unique<RecordedGraphics>();
    gGraphicsPtr = &recorded->g;
}

void ShellAppTest::TearDown()
{
    // The loading screen's keeper releases its textures through the recorder.
    app->mBackgroundObjects.Free();
    gGraphicsPtr = installed;
    app.reset();
    recorded.reset();
    gReserveLeft = 0;
    gReserveRight = 0;
    gLetterboxDevice = false;
    OS_Core::SetPackageFolder(savedPackage);
}
