// MyApp: construction, the start-up hooks, the loading screen, the overlay over reserved screen
// edges and music switching.
#include "shell/zarn_myapp.h"

#include <cstdlib>

#include "app/zarn_assetloader.h"
#include "app/zarn_headless.h"
#include "engine/zarn_gamelog.h"
#include "graphics/zarn_assetloader_graphics.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_graphics_corelink.h"
#include "levels/levels_links.h"
#include "platform/os_core.h"
#include "shell/internal/zarn_loadingscreen.h"
#include "shell/zarn_pagefit.h"
#include "shell/internal/zarn_pagefit_state.h"
#include "shell/internal/zarn_shell_gamelink.h"
#include "shell/zarn_shell_links.h"
#include "shell/zarn_touchtest.h"
#include "app/zarn_social.h"

MyApp::MyApp()
{
    gBundle_FunDialog = &mBundleFunDialog;
    // The drawing interface and the asset loader's kinds: the default window goes into the
    // settings through the drawing interface, and App::Go makes the loader through its link.
    InstallGraphics(this);
    InstallAssetLoader(this);

    // The cache folder lies inside the sandbox folder ("cache/").
    OS_Core::Query("LEGACYSANDBOX", nullptr);
    mAppName = String("Brindlemark");
    mPublisher = String("Tindrel");
    mVersion = String("Alpha 0");
    gGraphicsPtr->SetDefaultResolution(736, 414, false);
    mUpdatesPerSecond = 50.0f;
    mPauseInBackground = false;

    // The local score boards, and the shell's side of the game's and the level layer's links.
    SetSocialLink(&gSocial);
    mGameShellLink = new ShellGameLink(*this);
    mLevelsShellLink = new ShellLevelsLink(*this);
    InstallGameShellInputLink(mGameShellLink);
    InstallGameShellMusicLink(mGameShellLink);
    InstallGameShellMenusLink(mGameShellLink);
    InstallGameShellScoresLink(mGameShellLink);
    InstallGameEffectsLink(mGameShellLink);
    InstallLevelsShellLink(mLevelsShellLink);
}

MyApp::~MyApp()
{
    // The final save belongs to Stop, while every service still runs; an application object
    // destroyed without having run saves nothing here.
    if (&GameShellInput() == mGameShellLink) InstallGameShellInputLink(nullptr);
    if (&GameShellMusic() == mGameShellLink) InstallGameShellMusicLink(nullptr);
    if (&GameShellMenus() == mGameShellLink) InstallGameShellMenusLink(nullptr);
    if (&GameShellScores() == mGameShellLink) InstallGameShellScoresLink(nullptr);
    if (&GameEffects() == mGameShellLink) InstallGameEffectsLink(nullptr);
    if (&LevelsShell() == mLevelsShellLink) InstallLevelsShellLink(nullptr);
    delete mGameShellLink;
    delete mLevelsShellLink;
    SetSocialLink(nullptr);
}

void MyApp::Initialize()
{
    OS_Core::SetWindowName("Brindlemark");
    // A headless run leaves no files behind: its storage is in memory, and so is its log.
    if (!mHeadless) StartGameLog();
    ShellOnline().StartBackend();

    char const* fast = std::getenv("QJT_FAST");
    if (fast && String(fast) != "0") mFastMode = true;
    ShellReplay().StartReplay();
    // The headless checks, after the replay verifier: the physics test harness's scenario
    // (QJT_GLITCHTEST) and the touch test (VZD_TOUCHTEST).
    ShellPhysicsCheck().StartGlitchTest();
    StartTouchTest();
    // The level preview tool starts after the other tool modes.
    ShellReplay().StartPreview();

    SetLoadingPageSize();

    // Every edge is clamped into the visible page: an absurd value (VZD_NOTCH=2147483647)
    // covers at most the whole page and never overflows the sum of the two.
    float visibleWidth = 0.0f;
    if (gGraphicsPtr)
        visibleWidth =
            static_cast<float>(gGraphicsPtr->GetPageWidth()) - gGraphicsPtr->GetReservedMargins().x;
    intptr_t top = OS_Core::Query("RESERVESCREEN_TOP", nullptr);
    if (top != 0) gReserveLeft = ClampReservedEdge(top, visibleWidth);
    intptr_t bottom = OS_Core::Query("RESERVESCREEN_BOTTOM", nullptr);
    if (bottom != 0) gReserveRight = ClampReservedEdge(bottom, visibleWidth);
    if (char const* notch = std::getenv("VZD_NOTCH"))
    {
        // Read as atoi does, but saturating: a value past the range of int stays huge (and is
        // clamped) instead of wrapping around.
        int edge = ClampReservedEdge(std::strtoll(notch, nullptr, 10), visibleWidth);
        gReserveLeft = edge;
        gReserveRight = edge;
    }

    OS_Core::Query("ENABLE_MULTITOUCH", nullptr);
    OverrideBackButton(true);
}

void MyApp::Load()
{
    SetLoadingPageSize();
    // Nothing is drawn or heard without a display.
    if (mHeadless) return;
    // Escape leaves while the game loads.
    StartLoadingScreenInput();
    if (AssetLoader* loader = dynamic_cast<AssetLoader*>(mAssetLoader))
    {
        loader->Add(&mBundlePlay);
        loader->Add(&mBundleTiles);
    }
    mBundleSounds.Load(String("Loading sounds..."));
}

void MyApp::Update()
{
    // Once the loading screen stands in the window, the menu page's engine and page start
    // beside the asset loading instead of after it.
    if (!mLoadComplete && !mWebMenuPrepared && mDrawCount > 0 && !mHeadless)
    {
        mWebMenuPrepared = true;
        if (ShellWebMenu().WebMenuOn() && !ShellReplay().DrawsUnseen())
            ShellWebMenu().PrepareWebMenu();
    }
    mHissAmbience.Update();
    mThrobAmbience.Update();
}

void MyApp::Render()
{
    App::Render();
}

void MyApp::ThrottleDraw()
{
    if (!mLoadComplete)
    {
        if (!LoadingFrameFitsWindow()) return;
        FitLoadingPageToWindow();
    }
    App::ThrottleDraw();
}

void MyApp::DrawLoadingScreen(int)
{
    if (!gGraphicsPtr || mHeadless) return;
    ::Graphics& g = *gGraphicsPtr;
    Bundle_Loader& sheet = GetBundleLoader();
    g.Clear(0.0f, 0.0f, 0.32f, 1.0f);
    float cx = w / 2.0f;
    float cy = h / 2.0f;
    sheet.mLoadPicture.Center(cx, cy - 45.0f);
    float progress = GetLoadComplete();
    sheet.mLoadBarBack.DrawRotated(cx, cy + 125.0f, 90.0f);
    int barWidth = sheet.mLoadBar.mWidth;
    int barHeight = sheet.mLoadBar.mHeight;
    g.Clip(cx - static_cast<float>(barHeight / 2), cy + 125.0f - static_cast<float>(barWidth / 2),
           progress * 192.0f, 320.0f);
    sheet.mLoadBar.DrawRotated(cx, cy + 126.0f, 90.0f);
    g.Clip();
}

void MyApp::DrawOverlay()
{
    if ((gReserveLeft == 0 && gReserveRight == 0) || !mLoadComplete || !gGraphicsPtr) return;
    ::Graphics& g = *gGraphicsPtr;
    ZarnPoint margin = g.GetReservedMargins();
    ZarnPoint base = g.GetBaseTranslate();
    g.SetTranslate(ZarnPoint(base.x + margin.x * 0.5f, base.y + margin.y * 0.5f));
    float visibleWidth = static_cast<float>(g.GetPageWidth()) - margin.x;
    float visibleHeight = static_cast<float>(g.GetPageHeight()) - margin.y;
    g.SetColor(0.0f, 0.0f, 0.0f, 1.0f);
    g.FillRect(0.0f, 0.0f, static_cast<float>(gReserveLeft), visibleHeight);
    g.FillRect(visibleWidth - static_cast<float>(gReserveRight), 0.0f,
               static_cast<float>(gReserveRight), visibleHeight);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void MyApp::FadeAllMusicExcept(SoundStream* keep, float seconds)
{
    SoundStream* streams[6] = {mTitleMusic,    mEraserMusic,   mLevelMusic[0],
                               mLevelMusic[1], mLevelMusic[2], mLevelMusic[3]};
    for (SoundStream* stream : streams)
        if (stream && stream != keep) stream->FadeOut(seconds);
}

void MyApp::FadeInMusic(SoundStream* stream, float seconds)
{
    FadeAllMusicExcept(stream, seconds);
    if (stream) stream->FadeIn(seconds);
}
