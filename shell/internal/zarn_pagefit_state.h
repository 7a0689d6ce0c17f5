// The page fit's module state, shared by the shell's own sources (and their tests). Other
// subsystems read it through the functions of shell/zarn_pagefit.h.
#pragma once

// True when the last fit made a 569-unit page for a window narrower than 569 by 320.
extern bool gLetterboxDevice;
// Reserved screen edges in page units (set at start-up, never negative, each at most half the
// visible page).
extern int gReserveLeft;
extern int gReserveRight;
