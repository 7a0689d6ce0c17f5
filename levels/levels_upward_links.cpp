#include "levels/levels_links.h"

namespace
{

LevelsShellLink gNullShell;
LevelsShellLink* gShellLink = &gNullShell;

}  // namespace

LevelsShellLink& LevelsShell()
{
    return *gShellLink;
}

void InstallLevelsShellLink(LevelsShellLink* link)
{
    gShellLink = link ? link : &gNullShell;
}
