/*
 * Installs the layers' links, asking whether the run is headless only once the replay and
 * physics-check links are in; a yes skips the last two installers.
 */
#include "program/program_links.h"

#include "levels/levels_links.h"
#include "online/online_links.h"
#include "physicscheck/physicscheck_links.h"
#include "replay/recorder.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_shell_links.h"
#include "webmenu/webmenu_program.h"

bool InstallProgramLinks()
{
    InstallLevelsLinks();
    InstallShellLinks();
    InstallReplayLinks();
    InstallPhysicsCheckLinks();
    if (MyApp::WantsHeadless()) return true;
    InstallWebMenuLinks();
    InstallOnlineLinks();
    return false;
}
