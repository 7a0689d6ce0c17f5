/*
 * Keeps the current shell link, which is never null: a do-nothing link stands in by default.
 */
#include "markup/zarn_markup_links.h"

namespace
{

MarkupShellLink gNullMarkupShell;
MarkupShellLink* gMarkupShellLink = &gNullMarkupShell;

}  // namespace

MarkupShellLink& MarkupShell()
{
    return *gMarkupShellLink;
}

void InstallMarkupShellLink(MarkupShellLink* link)
{
    gMarkupShellLink = link ? link : &gNullMarkupShell;
}
