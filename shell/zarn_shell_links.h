// The shell's links to the layers above it (docs/seams.md): the web menu host asks nothing of
// the shell this way; the shell asks the web menu host through ShellWebMenuLink, which the web
// menu layer installs at start-up. Each null body stands for "no web menu layer".
#pragma once

class ShellWebMenuLink
{
public:
    virtual ~ShellWebMenuLink() = default;
    // The settings dialog opened by the web menu is done: close it and show the web menu
    // again. Without a web menu layer the open settings dialog is only closed (so the player
    // is never left in a dialog that cannot close), and the console says so.
    virtual void WebMenuControlsDone();
};

// The installed link, or the null one.
ShellWebMenuLink& ShellWebMenu();
// Installs the link (nullptr puts the null link back); the caller keeps ownership.
void InstallShellWebMenuLink(ShellWebMenuLink* link);
