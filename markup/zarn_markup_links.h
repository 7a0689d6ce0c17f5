// The markup layer's link to the shell above it: what the browser screens ask of the play
// screen. The base class is the null link ("there is no shell"); the shell installs its own once
// at start-up (InstallShellLinks, called by the program), and a test installs a fake the same way
// and puts the null link back with nullptr when done.
//
// Main thread only.
#pragma once

class CPU;

class MarkupShellLink
{
public:
    virtual ~MarkupShellLink() = default;
    // Clamps a screen's horizontal extent into the play screen's safe area: the visible page
    // less the edges a notched screen reserves. Without a shell no edge is reserved and the
    // screen keeps its extent.
    virtual void KeepInSafeArea(CPU& screen) {}
};

// The installed shell link, or the null one.
MarkupShellLink& MarkupShell();
// Installs the link (nullptr puts the null link back); the caller keeps ownership.
void InstallMarkupShellLink(MarkupShellLink* link);
