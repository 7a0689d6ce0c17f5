// The page fit, the resolution notice, the stretching of full-width screens and the safe area.
#include "shell/zarn_pagefit.h"

#include <algorithm>

#include "app/zarn_cpu.h"
#include "graphics/zarn_graphics.h"
#include "platform/os_window.h"
#include "shell/zarn_myapp.h"
#include "shell/internal/zarn_pagefit_state.h"

// Maps the window's pixels onto the page the game draws on and keeps the layout in step when the
// window changes. ComputePageFit does the arithmetic without touching shared state; FitPage feeds
// it the current resolution and stores the result in Graphics and in the letterbox flag here.
// SystemNotify measures the visible width before and after FitPage and hands the difference to
// FollowPage for each top-level child. The reserved edges sit beside the flag, and SafeArea and
// KeepInSafeArea read them.
bool gLetterboxDevice = false;
int gReserveLeft = 0;
int gReserveRight = 0;

namespace
{

// The page less the letterbox margin.
float VisibleWidth(Graphics& g)
{
    return static_cast<float>(g.GetPageWidth()) - g.GetReservedMargins().x;
}

float VisibleHeight(Graphics& g)
{
    return static_cast<float>(g.GetPageHeight()) - g.GetReservedMargins().y;
}

}  // namespace

bool IsLetterboxDevice()
{
    return gLetterboxDevice;
}

int ReserveLeft()
{
    return gReserveLeft;
}

int ReserveRight()
{
    return gReserveRight;
}

int ClampReservedEdge(long long edge, float visibleWidth)
{
    // The cut is made in long long, so an oversized edge is in range before it is narrowed to int.
    // With a visible width of 569 the limit is 284: an edge of 1000 becomes 284 and one of -5
    // becomes 0.
    long long limit = kMaxReservedEdge;
    if (visibleWidth > 0.0f) limit = std::min(limit, static_cast<long long>(visibleWidth / 2.0f));
    return static_cast<int>(std::clamp(edge, 0LL, limit));
}

// Both resolutions must be at least 1, as they serve as divisors; FitPage checks this before it
// calls.
PageFit ComputePageFit(int resolutionWidth, int resolutionHeight, bool smallScreen)
{
    PageFit fit;
    float s = 320.0f / static_cast<float>(resolutionHeight);
    if (smallScreen)
    {
        fit.letterbox = false;
        fit.pageWidth = static_cast<int>(s * static_cast<float>(resolutionWidth));
        fit.pageHeight = 320;
        return fit;
    }
    float w = s * static_cast<float>(resolutionWidth);
    // 1024 by 768 gives w = 426.67, so the page becomes 569 by 426 with a margin of 106. 1920 by
    // 1080 gives 568.89 and also counts as letterbox, though its page is 569 by 320 and its margin
    // 0.
    fit.letterbox = w < 569.0f;
    if (fit.letterbox)
    {
        fit.pageWidth = 569;
        fit.pageHeight = static_cast<int>(static_cast<float>(resolutionHeight) * 569.0f /
                                          static_cast<float>(resolutionWidth));
        // The height beyond 320 becomes the margin, so the visible height is 320 with a letterbox
        // too.
        fit.marginY = static_cast<float>(fit.pageHeight - 320);
    }
    else
    {
        fit.pageWidth = static_cast<int>(w);
        fit.pageHeight = 320;
    }
    return fit;
}

void MyApp::FitPage()
{
    if (!gGraphicsPtr) return;
    ::Graphics& g = *gGraphicsPtr;
    // A window without pixels (minimised on some window managers) has no aspect to fit: the
    // page stays as it is until the next resolution notice.
    if (g.GetResolutionWidth() < 1 || g.GetResolutionHeight() < 1) return;
    PageFit fit =
        ComputePageFit(g.GetResolutionWidth(), g.GetResolutionHeight(), g.IsSmallScreen());
    gLetterboxDevice = fit.letterbox;
    g.SetReservedMargins(fit.marginX, fit.marginY);
    g.SetPageSize(fit.pageWidth, fit.pageHeight);
}

void MyApp::SetLoadingPageSize()
{
    if (!gGraphicsPtr) return;
    ::Graphics& g = *gGraphicsPtr;
    float visibleWidth = VisibleWidth(g);
    float visibleHeight = VisibleHeight(g);
    // Before the window exists the page may be empty: keep the loading page 414 high then.
    int width = visibleHeight > 0.0f ? static_cast<int>(414.0f * visibleWidth / visibleHeight) : 0;
    g.SetPageSize(width, 414);
    mLoadingPageResolution = IPoint(g.GetResolutionWidth(), g.GetResolutionHeight());
}

void MyApp::FitLoadingPageToWindow()
{
    if (!gGraphicsPtr) return;
    ::Graphics& g = *gGraphicsPtr;
    IPoint resolution(g.GetResolutionWidth(), g.GetResolutionHeight());
    if (resolution.x < 1 || resolution.y < 1) return;
    if (resolution.x == mLoadingPageResolution.x && resolution.y == mLoadingPageResolution.y)
        return;
    // The loading page takes the window's aspect, as it does from the page at start-up.
    g.SetPageSize(static_cast<int>(414.0f * static_cast<float>(resolution.x) /
                                   static_cast<float>(resolution.y)),
                  414);
    mLoadingPageResolution = resolution;
    CPU::Resize(0.0f, 0.0f, UsableWidth(), UsableHeight());
}

bool MyApp::LoadingFrameFitsWindow()
{
    if (mHeadless || OS_Core::WindowHasItsSize() ||
        mLoadingFramesWaited >= kMostLoadingFramesWaited)
        return true;
    // Counts the refusals, so a window that does not get its size holds loading back for a limited
    // number of calls.
    mLoadingFramesWaited++;
    return false;
}

void MyApp::SystemNotify(String notice)
{
    if (!(notice == "SYSTEMNOTIFY_RESOLUTION") || !mLoadComplete || !gGraphicsPtr) return;
    ::Graphics& g = *gGraphicsPtr;
    // Must be read before FitPage replaces the page size, or there is nothing left to form the
    // delta from.
    float old = VisibleWidth(g);
    FitPage();
    float delta = VisibleWidth(g) - old;
    if (delta == 0.0f || !mChildren) return;
    for (int i = 0; i < mChildren->GetCount(); i++) FollowPage(mChildren->GetCPU(i), old, delta);
}

bool FollowPage(CPU* cpu, float oldWidth, float delta)
{
    if (!cpu) return false;
    if (cpu->x > 1.0f || oldWidth - 1.0f > cpu->x + cpu->w) return false;
    cpu->Resize(cpu->x, cpu->y, cpu->w + delta, cpu->h);
    if (cpu->mChildren)
    {
        for (int i = 0; i < cpu->mChildren->GetCount(); i++)
        {
            CPU* child = cpu->mChildren->GetCPU(i);
            // A child that spans the old page is stretched by the recursive call. Another one
            // moves whole if its centre lies right of the old middle: from 569 to 711, a child at
            // 500 and 40 wide has its centre at 520 and goes to 642.
            if (!FollowPage(child, oldWidth, delta) && child->x + child->w / 2.0f > oldWidth / 2.0f)
                child->Resize(child->x + delta, child->y, child->w, child->h);
        }
    }
    return true;
}

ZarnRect SafeArea()
{
    if (!gGraphicsPtr) return ZarnRect();
    ::Graphics& g = *gGraphicsPtr;
    return ZarnRect(
        static_cast<float>(gReserveLeft), 0.0f,
        VisibleWidth(g) - static_cast<float>(gReserveLeft) - static_cast<float>(gReserveRight),
        VisibleHeight(g));
}

void KeepInSafeArea(CPU* cpu)
{
    if (!cpu || (gReserveLeft == 0 && gReserveRight == 0)) return;
    ZarnRect a = SafeArea();
    float left = std::max(cpu->x, a.x);
    float right = std::min(cpu->x + cpu->w, a.x + a.w);
    cpu->x = left;
    cpu->w = right - left;
}

void FullscreenSmallScreen(ZarnRect* rect, ZarnPoint centre)
{
    if (!rect || !gGraphicsPtr) return;
    ::Graphics& g = *gGraphicsPtr;
    float top = 20.0f;
    float bottom = 9.0f;
    if (gLetterboxDevice)
    {
        // The page includes the margin, so half of it comes off each end. A margin of 106 gives
        // top -33 and bottom -44, and a 426-unit page yields a height of 349: the visible 320 plus
        // 29, as without a letterbox.
        float half = g.GetReservedMargins().y / 2.0f;
        top -= half;
        bottom -= half;
    }
    int pageWidth = g.GetPageWidth();
    int pageHeight = g.GetPageHeight();
    rect->x = centre.x - static_cast<float>(pageWidth / 2) - 13.0f;
    rect->y = centre.y - static_cast<float>(pageHeight / 2) - top;
    // Of the 23 extra units, 13 stick out on the left and 10 on the right.
    rect->w = static_cast<float>(pageWidth + 23);
    rect->h = static_cast<float>(pageHeight) + top + bottom;
}
