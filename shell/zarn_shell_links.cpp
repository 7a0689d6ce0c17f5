#include "shell/zarn_shell_links.h"

#include "engine/zarn_console.h"

namespace
{

ShellReplayLink gNullReplay;
ShellWebMenuLink gNullWebMenu;
ShellOnlineLink gNullOnline;

ShellReplayLink* gReplayLink = &gNullReplay;
ShellWebMenuLink* gWebMenuLink = &gNullWebMenu;
ShellOnlineLink* gOnlineLink = &gNullOnline;

}  // namespace

bool ShellOnlineLink::RewriteWumble(String const& from, String const& to, String const&, int)
{
    gConsole.Out("No online layer: %s was not converted into %s", from.c(), to.c());
    return false;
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
