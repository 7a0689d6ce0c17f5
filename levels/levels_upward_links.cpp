/*
 * Keeps one current link each for shell and replay, starting at a static null object, so callers
 * never have to test for a null pointer.
 */
#include "levels/levels_links.h"

namespace
{

LevelsShellLink gNullShell;
LevelsReplayLink gNullReplay;

LevelsShellLink* gShellLink = &gNullShell;
LevelsReplayLink* gReplayLink = &gNullReplay;

}  // namespace

LevelsShellLink& LevelsShell()
{
    return *gShellLink;
}

LevelsReplayLink& LevelsReplay()
{
    return *gReplayLink;
}

void InstallLevelsShellLink(LevelsShellLink* link)
{
    gShellLink = link ? link : &gNullShell;
}

void InstallLevelsReplayLink(LevelsReplayLink* link)
{
    gReplayLink = link ? link : &gNullReplay;
}
