// Graphics: start-up, the window resolution, the page size and the settings that remember the
// player's window.
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"

#include "app/zarn_app.h"

namespace
{

// These names are what the settings are stored under, so changing one makes values saved earlier
// unreachable.
const char* const kResolutionKey = "Graphics.Resolution";
const char* const kFullscreenKey = "Graphics.Fullscreen";
const char* const kSaveVideoMemoryKey = "Graphics.SaveVideoMemory";

}  // namespace

void Graphics::Go()
{
    IPoint size(-1, -1);
    if (mSettings->Exists(kResolutionKey)) size = mSettings->GetIPoint(kResolutionKey, size);
    // Read before the fallback below, because SetResolution(1024, 768, false) also stores
    // fullscreen as false. The local copy lets the second SetResolution apply and store the
    // earlier choice again.
    bool fullscreen = mSettings->GetBool(kFullscreenKey, false);
    // -1 means that no size was chosen: either the key is missing or SetDefaultResolution(bool)
    // stored -1 for both sides.
    if (size.x == -1 || size.y == -1)
    {
        SetResolution(1024, 768, false);
        size = IPoint(1024, 768);
    }
    mCore->Startup();
    // Catches other unusable sizes, such as a stored width of 0. This runs after Startup, once the
    // core is up to be asked for its resolutions.
    if (size.x < 1 || size.y < 1) size = GetHighestResolution(true);
    SetResolution(size.x, size.y, fullscreen);
    mMaxTextureSize = mCore->Query("maxtexturesize") ? 1 : 0;
    mSettings->RegisterBool(kSaveVideoMemoryKey, &mSaveVideoMemory, false);
    if (mCore->Query("NoShaders")) mNoShaders = true;
}

void Graphics::SetResolution(int width, int height, bool fullscreen)
{
    mFullscreen = fullscreen;
    mCore->OS_SetResolution(width, height, fullscreen);
    mCore->SetResolution(width, height, fullscreen);
    // The size actually obtained may differ from the one requested. The page is computed from the
    // actual size, while the settings keep the request.
    mCore->OS_GetResolution(&mResolutionWidth, &mResolutionHeight);

    // Settings are written only when the value changes; a missing key reads as (0, 0), so a real
    // size is then stored.
    if (mSettings->GetIPoint(kResolutionKey, IPoint(0, 0)) != IPoint(width, height))
        mSettings->SetIPoint(kResolutionKey, IPoint(width, height));
    if (mSettings->GetBool(kFullscreenKey, false) != fullscreen)
        mSettings->SetBool(kFullscreenKey, fullscreen);

    mPageMultiplier = 1.0f;
    if (mAutoPageSize)
    {
        float multiplier = 1.0f;
        for (int i = 0; i < mAutoPageTable.Size(); i++)
        {
            // No early exit: if several rows match the resolution, the last one added wins, and
            // with no match the multiplier stays 1.
            AutoPageSize& row = mAutoPageTable[i];
            if (row.mResolutionWidth == mResolutionWidth &&
                row.mResolutionHeight == mResolutionHeight)
                multiplier = row.mMultiplier;
        }
        mPageMultiplier = multiplier;
        float pw = static_cast<float>(mResolutionWidth) / multiplier;
        float ph = static_cast<float>(mResolutionHeight) / multiplier;
        // Too tall a page is cut to the maximum height and its width recomputed to keep the aspect
        // ratio. At 1920 × 1080 with multiplier 1 and a maximum of 768, the page becomes 1365 ×
        // 768.
        if (mMaxPageHeight != 0 && ph > static_cast<float>(mMaxPageHeight))
        {
            pw = static_cast<float>(mResolutionWidth) / static_cast<float>(mResolutionHeight) *
                 static_cast<float>(mMaxPageHeight);
            ph = static_cast<float>(mMaxPageHeight);
        }
        mPageWidth = static_cast<int>(pw);
        mPageHeight = static_cast<int>(ph);
        mAutoPageSize = false;
        mCore->Set2DCamera(mPageWidth, mPageHeight);
        mAutoPageSize = true;
        MatricesStale();
    }
}

// Picks the largest area among modes not too big for a window; the bool argument is ignored. 800 ×
// 600 (480000 pixels) is the floor, returned when nothing larger qualifies. On equal areas the
// earlier mode stays.
IPoint Graphics::GetHighestResolution(bool)
{
    IPoint best(800, 600);
    long long bestArea = 480000;
    Array<IPoint> list;
    mCore->GetAvailableResolutions(list);
    for (int i = 0; i < list.Size(); i++)
    {
        IPoint r = list[i];
        if (mCore->IsTooBigForWindowed(r.x, r.y)) continue;
        long long area = static_cast<long long>(r.x) * static_cast<long long>(r.y);
        if (area > bestArea)
        {
            best = r;
            bestArea = area;
        }
    }
    return best;
}

void Graphics::GetAvailableResolutions(Array<IPoint>& out)
{
    out.Reset();
    Array<IPoint> list;
    mCore->GetAvailableResolutions(list);
    for (int i = 0; i < list.Size(); i++) out.Add(list[i]);
}

// Fills in only the keys that are missing, so a choice already saved wins. It must run before Go
// to affect the first window.
void Graphics::SetDefaultResolution(int width, int height, bool fullscreen)
{
    if (!mSettings->Exists(kResolutionKey))
        mSettings->SetIPoint(kResolutionKey, IPoint(width, height));
    if (!mSettings->Exists(kFullscreenKey)) mSettings->SetBool(kFullscreenKey, fullscreen);
}

void Graphics::SetDefaultResolution(bool fullscreen)
{
    SetDefaultResolution(-1, -1, fullscreen);
}

void Graphics::SetPageSize(int width, int height)
{
    // A fixed page size switches automatic sizing off; otherwise the next SetResolution would
    // replace it.
    mAutoPageSize = false;
    mPageWidth = width;
    mPageHeight = height;
    mCore->Set2DCamera(width, height);
    MatricesStale();
}

void Graphics::ForcePageSizeByWidth(int width)
{
    static float aRatio =
        static_cast<float>(mResolutionHeight) / static_cast<float>(mResolutionWidth);
    mAutoPageSize = false;
    mPageWidth = width;
    mPageHeight = static_cast<int>(static_cast<float>(width) * aRatio);
    mCore->Set2DCamera(mPageWidth, mPageHeight);
    MatricesStale();
}

void Graphics::ForcePageSizeByHeight(int height)
{
    static float aRatio =
        static_cast<float>(mResolutionWidth) / static_cast<float>(mResolutionHeight);
    mAutoPageSize = false;
    mPageWidth = static_cast<int>(static_cast<float>(height) * aRatio);
    mPageHeight = height;
    mCore->Set2DCamera(mPageWidth, mPageHeight);
    MatricesStale();
}

void Graphics::SetAutoPageSizeMultiplier(String resolution, float multiplier)
{
    float x = 0.0f;
    float y = 0.0f;
    resolution.ToPoint(x, y);
    AutoPageSize row;
    row.mResolutionWidth = static_cast<int>(x);
    row.mResolutionHeight = static_cast<int>(y);
    row.mMultiplier = multiplier;
    // The row takes effect at the next SetResolution that runs with automatic page sizing on.
    mAutoPageTable.Add(row);
}

void Graphics::SystemNotify(String text)
{
    if (text != "SYSTEMNOTIFY_RESOLUTION") return;
    mCore->OS_GetResolution(&mResolutionWidth, &mResolutionHeight);
    // The first two entries receive the window's width and height, the third is nonzero for
    // fullscreen.
    int record[3] = {0, 0, 0};
    if (!mCore->OS_QueryWindow(record)) return;
    mFullscreen = record[2] != 0;
    if (mSettings->GetBool(kFullscreenKey, false) != mFullscreen)
        mSettings->SetBool(kFullscreenKey, mFullscreen);
    // In fullscreen, or when the window reports no size, the stored resolution is left alone so
    // the last usable window size survives.
    if (mFullscreen || record[0] <= 0 || record[1] <= 0) return;
    IPoint window(record[0], record[1]);
    if (mSettings->GetIPoint(kResolutionKey, IPoint(0, 0)) != window)
        mSettings->SetIPoint(kResolutionKey, window);
}

void Graphics::Multitasking(bool active)
{
    mCore->Multitasking(active);
}

void Graphics::Stop()
{
    mCore->SetTexture(-1, nullptr);
    mCore->Shutdown();
}

int Graphics::Time()
{
    // Counts application updates, not clock time, and is 0 while there is no application object.
    return gAppPtr ? gAppPtr->mUpdateCount : 0;
}

bool Graphics::SuggestSaveVideoMemory(unsigned int bytes)
{
    return mCore->GetVRAM() <= static_cast<long long>(bytes);
}

bool Graphics::IsSmallScreen()
{
    return mCore->IsSmallScreen();
}
