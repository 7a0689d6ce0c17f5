// The web menu in the running program: picks the host, puts the page's view into the
// application and starts the bridge.
//
// With QJT_HIDDEN set nothing starts (the null host stays and no bridge exists). Otherwise the
// WebKitGTK host is made for the window's size when GTK can run (else the null host stays), a
// full-page view CPU pumps it once per update, draws the page over the game, and forwards
// touches, keys and typed characters to the page while it is shown; then StartWebMenu.
// Called once after loading has completed, on the main thread.
#pragma once

void StartWebMenuInProgram();

// Installs the web menu's links to the layers below it (the shell's ShellWebMenuLink: whether
// the web menu is on, starting it, a watched replay left). The program calls it once at
// start-up, before the application runs.
void InstallWebMenuLinks();
// True when the menu page's index.html is in the page folder (data://WebMenu, or VZD_WEBMENU_DIR).
bool MenuPageInstalled();
