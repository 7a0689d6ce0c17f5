// The online layer's links to the layers below it, installed once at start-up.
#pragma once

// Installs the shell's online link (the level-sharing client's start-up).
void InstallOnlineLinks();
