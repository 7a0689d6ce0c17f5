/*
 * Keeps one current link for each of four subsystems: replay, web menu, online services and
 * physics check. Each pointer starts at a null link whose default answers stand for an absent
 * subsystem, and the install functions swap it. The accessors therefore return a usable reference
 * at any time, before an install as well as after a reset. In the other direction,
 * InstallShellLinks hands the markup layer a link that answers with the shell's safe-area code.
 */
#include "shell/zarn_shell_links.h"

#include "engine/zarn_console.h"
#include "markup/zarn_markup_links.h"
#include "shell/internal/zarn_shellapp.h"
#include "shell/zarn_pagefit.h"

namespace
{

ShellReplayLink gNullReplay;
ShellWebMenuLink gNullWebMenu;
ShellOnlineLink gNullOnline;
ShellPhysicsCheckLink gNullPhysicsCheck;

ShellReplayLink* gReplayLink = &gNullReplay;
ShellWebMenuLink* gWebMenuLink = &gNullWebMenu;
ShellOnlineLink* gOnlineLink = &gNullOnline;
ShellPhysicsCheckLink* gPhysicsCheckLink = &gNullPhysicsCheck;

// The browser screens keep to the safe area as the shell's own screens do.
class ShellMarkupLink : public MarkupShellLink
{
public:
    // The leading :: is needed: without it the name would find this member, which takes a
    // reference, and not the shell's function.
    void KeepInSafeArea(CPU& screen) override { ::KeepInSafeArea(&screen); }
};

ShellMarkupLink gShellMarkupLink;

}  // namespace

bool ShellOnlineLink::RewriteWumble(String const& from, String const& to, String const&, int)
{
    gConsole.Out("No online layer: %s was not converted into %s", from.c(), to.c());
    return false;
}

void ShellWebMenuLink::WebMenuControlsDone()
{
    gConsole.Out("No web menu layer: the settings dialog closes without a menu to return to");
    if (MyApp* app = ShellApp())
        if (app->mSettingsDialog) app->mSettingsDialog->Kill();
}

ShellReplayLink& ShellReplay()
{
    return *gReplayLink;
}

ShellWebMenuLink& ShellWebMenu()
{
    return *gWebMenuLink;
}

ShellOnlineLink& ShellOnline()
{
    return *gOnlineLink;
}

void InstallShellReplayLink(ShellReplayLink* link)
{
    // Falling back to the null link keeps the pointer non-null, which ShellReplay relies on when
    // it dereferences it.
    gReplayLink = link ? link : &gNullReplay;
}

void InstallShellWebMenuLink(ShellWebMenuLink* link)
{
    gWebMenuLink = link ? link : &gNullWebMenu;
}

void InstallShellOnlineLink(ShellOnlineLink* link)
{
    gOnlineLink = link ? link : &gNullOnline;
}

ShellPhysicsCheckLink& ShellPhysicsCheck()
{
    return *gPhysicsCheckLink;
}

void InstallShellPhysicsCheckLink(ShellPhysicsCheckLink* link)
{
    gPhysicsCheckLink = link ? link : &gNullPhysicsCheck;
}

void InstallShellLinks()
{
    InstallMarkupShellLink(&gShellMarkupLink);
}
