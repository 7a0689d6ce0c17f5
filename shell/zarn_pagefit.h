// The page fit and the safe area.
//
// The game draws on a page measured in page units. After start-up the page is 320 units high
// and at least 569 wide; a window narrower than that aspect gets a 569-unit page whose surplus
// height is the letterbox margin (Graphics' reserved margins) above and below the play area.
// The safe area is the visible page less the reserved left and right edges of a notched screen.
#pragma once

#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

class CPU;

// True when the last fit made a 569-unit page for a window narrower than 569 by 320.
bool IsLetterboxDevice();
// Reserved screen edges in page units (set at start-up; 0 without a notch).
int ReserveLeft();
int ReserveRight();
// A reserved edge as the platform or VZD_NOTCH gives it, made safe: never negative and at most
// half the visible page width (when that is known; else at most kMaxReservedEdge), so that the
// two edges together never cover more than the page and their sum cannot overflow.
constexpr int kMaxReservedEdge = 4096;
int ClampReservedEdge(long long edge, float visibleWidth);

// The page size and letterbox margin for a resolution, as FitPage sets them.
struct PageFit
{
    int pageWidth = 0;
    int pageHeight = 0;
    float marginX = 0.0f;
    float marginY = 0.0f;
    bool letterbox = false;
};
PageFit ComputePageFit(int resolutionWidth, int resolutionHeight, bool smallScreen);

// Stretches a full-width CPU by delta and moves its right-hand children with the right edge;
// false (and nothing changed) when the CPU does not span the old width from the left.
bool FollowPage(CPU* cpu, float oldWidth, float delta);
// The visible page less the reserved edges.
ZarnRect SafeArea();
// Clamps the CPU's horizontal extent into the safe area (nothing without reserved edges).
void KeepInSafeArea(CPU* cpu);
// Sizes the rectangle around the whole page about the centre.
void FullscreenSmallScreen(ZarnRect* rect, ZarnPoint centre);
