// The null bodies of the shell's links and their installation.
#include "shell/zarn_shell_links.h"

#include "engine/zarn_console.h"
#include "shell/internal/zarn_shellapp.h"

namespace
{

ShellWebMenuLink gNullWebMenuLink;
ShellWebMenuLink* gWebMenuLink = &gNullWebMenuLink;

}  // namespace

void ShellWebMenuLink::WebMenuControlsDone()
{
    gConsole.Out("No web menu layer: the settings dialog closes without a menu to return to");
    if (MyApp* app = ShellApp())
        if (app->mSettingsDialog) app->mSettingsDialog->Kill();
}

ShellWebMenuLink& ShellWebMenu()
{
    return *gWebMenuLink;
}

void InstallShellWebMenuLink(ShellWebMenuLink* link)
{
    gWebMenuLink = link ? link : &gNullWebMenuLink;
}
