// The application object: construction, Initialize's environment switches, the loading screen,
// the overlay over reserved edges and music switching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/zarn_assetloader.h"
#include "app/zarn_audio.h"
#include "graphics/zarn_bundle_fundialog.h"
#include "platform/graphics_core.h"
#include "platform/os_core.h"
#include "shell/internal/zarn_loadingscreen.h"
#include "shell/zarn_pagefit.h"
#include "shell/zarn_shell_links.h"
#include "shell_fixture.h"
#include "shell/internal/zarn_pagefit_state.h"
#include "shell/internal/zarn_keybindings.h"

namespace
{

using MyAppTest = ShellAppTest;

TEST_F(MyAppTest, ConstructionSetsTheIdentityAndTheDefaults)
{
    EXPECT_STREQ(app->mAppName.c(), "Brindlemark");
    EXPECT_STREQ(app->mPublisher.c(), "Tindrel");
    EXPECT_STREQ(app->mVersion.c(), "Alpha 0");
    EXPECT_EQ(app->mUpdatesPerSecond, 50.0f);
    EXPECT_FALSE(app->mPauseInBackground);
    // The constructor itself puts these two values into the store, so they are there before a
    // settings file is loaded.
    EXPECT_TRUE(Store().GetString(String("Graphics.Resolution"), String("")) == "736,414");
    EXPECT_TRUE(Store().GetString(String("Graphics.Fullscreen"), String("")) == "false");
    // The globals point at members of this one application object, so they are usable only while
    // it lives.
    EXPECT_EQ(gBundle_Play, &app->mBundlePlay);
    EXPECT_EQ(gBundle_Tiles, &app->mBundleTiles);
    EXPECT_EQ(gSounds, &app->mBundleSounds);
    EXPECT_EQ(gBundle_FunDialog, &app->mBundleFunDialog);
    EXPECT_EQ(gAudioPtr, &app->mAudioService);
    EXPECT_EQ(app->mTitleMusic, nullptr);
    // The music slots stay null until SetupMusic or LoadComplete fills them. The fade test further
    // down relies on this state.
    for (SoundStream* slot : app->mLevelMusic) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(app->mEraserMusic, nullptr);
    EXPECT_EQ(app->mCurrentLevelSlot, 0);
    EXPECT_TRUE(app->mRestartWindow);
    EXPECT_FALSE(app->mTouchControls);
    EXPECT_TRUE(app->mPickControls);
    EXPECT_TRUE(app->mUseController);
    EXPECT_FALSE(app->mPadInUse);
    // The constructor's key values must agree with the table that registration and FixKeyBindings
    // take their defaults from, or a key would change merely by being registered.
    for (KeyBinding const& binding : kKeyBindings)
        EXPECT_EQ(app.get()->*binding.member, binding.def) << binding.key;
    for (int i = 0; i < 11; i++)
        EXPECT_FALSE(app->mNoDying[i] || app->mKillEverything[i] || app->mGotEverything[i] ||
                     app->mWon[i]);
}

TEST_F(MyAppTest, FastModeFollowsQJT_FAST)
{
    // Only an unset variable and the exact text 0 leave fast mode off. The text is not read as a
    // number: 00 turns it on, and so does a variable that is set but empty.
    struct Case
    {
        char const* value;  // null: unset
        bool fast;
    } const cases[] = {{nullptr, false}, {"0", false}, {"00", true}, {"1", true}, {"", true}};
    for (Case const& c : cases)
    {
        if (c.value)
            setenv("QJT_FAST", c.value, 1);
        else
            unsetenv("QJT_FAST");
        // Cleared before each case, since a true left by the case 00 would hide a failure of the
        // two cases after it.
        app->mFastMode = false;
        app->Initialize();
        EXPECT_EQ(app->mFastMode, c.fast) << (c.value ? c.value : "(unset)");
    }
    // The environment belongs to the whole process, so a value left here would reach the tests
    // that run later.
    unsetenv("QJT_FAST");
}

TEST_F(MyAppTest, ReservedEdgesComeFromThePlatformOrVZD_NOTCH)
{
    // A phone preset with a notch reserves 44 pixels at the top and 34 at the bottom.
    Graphics_Core::QueryFake("fakephone:iPhoneX+notch");

    app->Initialize();
    // The page lies on its side, so the phone's top edge becomes the left one and its bottom edge
    // the right one.
    EXPECT_EQ(gReserveLeft, 44);
    EXPECT_EQ(gReserveRight, 34);

    // The variable wins over the fake device, which is still set, and its single number applies to
    // both edges.
    setenv("VZD_NOTCH", "30", 1);
    app->Initialize();
    EXPECT_EQ(gReserveLeft, 30);
    EXPECT_EQ(gReserveRight, 30);

    // Text that is not a number counts as 0, yet it still overrides the device: the edges become 0
    // and do not return to 44 and 34.
    setenv("VZD_NOTCH", "notch", 1);
    app->Initialize();
    EXPECT_EQ(gReserveLeft, 0);
    EXPECT_EQ(gReserveRight, 0);

    // With the variable and the fake device both gone, Initialize has no source for an edge and
    // must leave 0 on both sides.
    unsetenv("VZD_NOTCH");
    Graphics_Core::ClearFakeDevice();
    gReserveLeft = gReserveRight = 0;
    app->Initialize();
    EXPECT_EQ(gReserveLeft, 0);
    EXPECT_EQ(gReserveRight, 0);
}

TEST_F(MyAppTest, AbsurdReservedEdgesAreClampedIntoThePage)
{
    // Huge values used to overflow the sum of the two edges (and blacken the window).
    recorded->g.SetPageSize(736, 414);
    recorded->g.SetReservedMargins(0, 0);
    // An edge may take at most half of the page width, 736 / 2 = 368, so the two together never
    // exceed the page. 368 is kept, 369 is cut by one, and negative values become 0. The 20-digit
    // number is too large even for 64 bits and must still end at the limit.
    struct Case
    {
        char const* notch;
        int edge;
    } const cases[] = {{"2147483647", 368}, {"99999999999999999999", 368},
                       {"-2147483648", 0},  {"-40", 0},
                       {"368", 368},        {"369", 368},
                       {"30", 30}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.notch);
        setenv("VZD_NOTCH", c.notch, 1);
        app->Initialize();
        EXPECT_EQ(gReserveLeft, c.edge);
        EXPECT_EQ(gReserveRight, c.edge);
        EXPECT_EQ(ReserveLeft(), c.edge);
        EXPECT_GE(SafeArea().w, 0.0f);
        // The overlay draws nothing before loading is complete, so the flag is raised just for
        // this call to make the drawing code run with the clamped edges.
        app->mLoadComplete = true;
        app->DrawOverlay();
        app->mLoadComplete = false;
    }
    unsetenv("VZD_NOTCH");

    // The platform's answers go through the same clamp.
    EXPECT_EQ(ClampReservedEdge(1LL << 30, 736.0f), 368);
    EXPECT_EQ(ClampReservedEdge(-7, 736.0f), 0);
    // With a page width of 0 half the page would be 0 as well, so a fixed limit applies instead.
    // The value 1LL << 40 does not fit into 32 bits, so the clamp must compare before it narrows.
    EXPECT_EQ(ClampReservedEdge(1LL << 40, 0.0f), kMaxReservedEdge);  // no page known yet
}

// Reports the recorded Graphics' page to the application and draws nothing itself.
class PageOnlyLink : public AppGraphicsLink
{
public:
    // Only a reference is kept, so the Graphics object must outlive the link.
    explicit PageOnlyLink(Graphics& g) : mG(g) {}
    int PageWidth() override { return mG.GetPageWidth(); }
    int PageHeight() override { return mG.GetPageHeight(); }
    Graphics& mG;
};

TEST_F(MyAppTest, TheLoadingPageFollowsTheWindowBeforeAFrameIsDrawn)
{
    Graphics& g = recorded->g;
    g.SetResolution(736, 414, false);
    g.SetPageSize(736, 414);
    g.SetReservedMargins(0, 0);
    PageOnlyLink link(g);
    app->SetGraphicsLink(&link);
    app->Initialize();
    app->Resize(0, 0, 736, 414);
    // The window system's answer to the new window comes after the loading page was set.
    g.SetResolution(1000, 500, false);
    // Changing the window alone does not touch the page. It is the next ThrottleDraw that notices
    // the difference.
    EXPECT_EQ(g.GetPageWidth(), 736);
    app->ThrottleDraw();
    // The page keeps its height of 414 and takes the window's proportions: 414 x 1000 / 500 = 828.
    // The application's own size has to follow, as checked below.
    EXPECT_EQ(g.GetPageWidth(), 828);
    EXPECT_EQ(g.GetPageHeight(), 414);
    EXPECT_EQ(app->w, 828.0f);
    EXPECT_EQ(app->h, 414.0f);
    // An unchanged window leaves the page alone; once loaded, the page fit owns the page.
    g.SetPageSize(700, 414);
    // The width of 700 was set by hand as a marker. A page worked out again from the same window
    // would be 828, so 700 shows that nothing was recomputed.
    app->ThrottleDraw();
    EXPECT_EQ(g.GetPageWidth(), 700);
    app->mLoadComplete = true;
    // A square window would give a loading page 414 wide. The marker of 700 has to stay, because
    // the loading is over.
    g.SetResolution(600, 600, false);
    app->ThrottleDraw();
    EXPECT_EQ(g.GetPageWidth(), 700);
    // The link is a local of this test, so the application must let go of it before it is
    // destroyed.
    app->SetGraphicsLink(nullptr);
}

TEST_F(MyAppTest, InitializeAndLoadSetTheLoadingPage)
{
    recorded->g.SetPageSize(736, 414);
    recorded->g.SetReservedMargins(0, 0);
    app->Initialize();
    EXPECT_EQ(recorded->g.GetPageHeight(), 414);
    // Without margins the page already has the right proportions: 414 x 736 / 414 = 736.
    EXPECT_EQ(recorded->g.GetPageWidth(), 736);
    // The visible part decides the width: 800 x 600 less a 0 x 100 margin.
    recorded->g.SetPageSize(800, 600);
    recorded->g.SetReservedMargins(0, 100);
    app->Initialize();
    EXPECT_EQ(recorded->g.GetPageWidth(), 662);  // 414 x 800 / 500 = 662.4
    EXPECT_EQ(recorded->g.GetPageHeight(), 414);
    recorded->g.SetReservedMargins(0, 0);
}

TEST_F(MyAppTest, LoadQueuesThePlayAndTileSheetsThenEverySound)
{
    AssetLoader loader;
    app->mAssetLoader = &loader;
    app->Load();
    // The loader is a local, so it is detached before the first assertion that can leave the test
    // early.
    app->mAssetLoader = nullptr;
    // Guards the direct use of entries 0 and 1 below, and the loop that starts at 2.
    ASSERT_GE(loader.mAssets.size(), 2u);
    EXPECT_EQ(loader.mAssets[0]->mKind, AssetLoader::kBundle);
    EXPECT_EQ(loader.mAssets[0]->mTarget, static_cast<void*>(&app->mBundlePlay));
    EXPECT_EQ(loader.mAssets[1]->mKind, AssetLoader::kBundle);
    EXPECT_EQ(loader.mAssets[1]->mTarget, static_cast<void*>(&app->mBundleTiles));
    // One stage: both sheets load side by side.
    EXPECT_EQ(loader.mAssets[1]->mOrder, loader.mAssets[0]->mOrder);
    int sounds = 0, streams = 0, loops = 0;
    for (size_t i = 2; i < loader.mAssets.size(); i++)
    {
        unsigned char kind = loader.mAssets[i]->mKind;
        // Each comparison adds 0 or 1, so one pass counts all three kinds. An entry of another
        // kind would go uncounted here.
        sounds += kind == AssetLoader::kSound;
        streams += kind == AssetLoader::kStream;
        loops += kind == AssetLoader::kLoop;
    }
    EXPECT_EQ(sounds, 54);
    EXPECT_EQ(streams, 6);
    EXPECT_EQ(loops, 3);
}

// The clip rectangles handed to the core while the loading screen was drawn.
std::vector<std::string> Clips(RecordingCore const& core)
{
    std::vector<std::string> clips;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: it takes calls with and without a rectangle and skips names that merely contain the
    // word.
    for (std::string const& call : core.calls)
        if (call.rfind("Clip", 0) == 0) clips.push_back(call);
    return clips;
}

TEST_F(MyAppTest, TheLoadingBarIsEmptyAtTheStartAndFullWhenLoaded)
{
    RecordedGraphics& r = *recorded;
    r.g.SetPageSize(736, 414);
    app->Resize(0, 0, 736, 414);

    app->mLoadComplete = false;  // no loader: progress 0
    app->DrawLoadingScreen(1);
    // Fetched after the first drawing, and its size is checked before use, because the expected
    // positions below are worked out from the sheet's picture.
    Bundle_Loader& sheet = GetBundleLoader();
    ASSERT_GT(sheet.mLoadBar.mWidth, 0) << "the Loader sheet did not load";
    EXPECT_EQ(r.core.Count("Clear(0,0,0.32,1)"), 1);
    std::vector<std::string> empty = Clips(r.core);
    // The recording is emptied between the two drawings, after the clips were copied out.
    // Otherwise the second list would also hold the first drawing's calls.
    r.core.Clear();

    app->mLoadComplete = true;  // progress 1
    app->DrawLoadingScreen(1);
    std::vector<std::string> full = Clips(r.core);

    // The bar's centre lies at half the page width, 368, and 125 below half the height, 207. The
    // picture's height counts along x and its width along y. The halves are integer divisions made
    // before the cast, so an odd size rounds down.
    float x = 368.0f - static_cast<float>(sheet.mLoadBar.mHeight / 2);
    float y = 207.0f + 125.0f - static_cast<float>(sheet.mLoadBar.mWidth / 2);
    // Empty: a clip of no width; full: 192 units wide, 320 high.
    ASSERT_EQ(empty.size(), 2u);
    // At progress 0 the left and right sides of the clip are both x. At progress 1 the right side
    // is x + 192, while the top and bottom stay the same.
    EXPECT_EQ(empty[0], "Clip(" + Num(x) + "," + Num(y) + "," + Num(x) + "," + Num(y + 320) + ")");
    // Both drawings finish with a clip call without a rectangle, so the bar's clip does not
    // outlast the bar.
    EXPECT_EQ(empty[1], "Clip()");
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0],
              "Clip(" + Num(x) + "," + Num(y) + "," + Num(x + 192) + "," + Num(y + 320) + ")");
    EXPECT_EQ(full[1], "Clip()");
}

TEST_F(MyAppTest, TheLoadingScreenSheetIsKeptWhileDrawnAndLetGoAfterwards)
{
    app->Resize(0, 0, 736, 414);
    app->mDrawCount = 10;
    app->DrawLoadingScreen(1);
    LoadingScreenBundle* keeper = gLoadingScreenBundle;
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->mLastDrawn, 10);
    // Find gives an index, so 0 or more means that the manager holds the keeper and will update
    // and delete it.
    EXPECT_GE(app->mBackgroundObjects.Find(keeper), 0);
    // Drawn again: the same keeper, stamped anew.
    app->mDrawCount = 12;
    app->DrawLoadingScreen(1);
    EXPECT_EQ(gLoadingScreenBundle, keeper);
    EXPECT_EQ(keeper->mLastDrawn, 12);
    // Three more frames without the loading screen: kept; the fourth: killed.
    app->mDrawCount = 15;
    // The last stamp is 12, so the distance is 15 - 12 = 3 and the keeper stays. At 16 it is 4,
    // which is one too many.
    keeper->Update();
    EXPECT_FALSE(keeper->IsKilled());
    app->mDrawCount = 16;
    keeper->Update();
    EXPECT_TRUE(keeper->IsKilled());
    // Its manager deletes it, which clears the global.
    for (int i = 0; i < 3 && gLoadingScreenBundle; i++) app->mBackgroundObjects.Update();
    // Only the global may be looked at here, since the keeper pointer refers to a deleted object
    // by now.
    EXPECT_EQ(gLoadingScreenBundle, nullptr);
}

TEST_F(MyAppTest, TheOverlayDrawsNothingWithoutReservedEdges)
{
    RecordedGraphics& r = *recorded;
    // The test sets no reserved edge itself, so it depends on both globals being 0 when it starts.
    r.g.SetPageSize(569, 320);
    app->mLoadComplete = true;
    app->DrawOverlay();
    // Drawing is collected in a buffer, so without this flush an empty list would prove nothing.
    r.g.FlushDrawBuffer();
    EXPECT_TRUE(r.core.draws.empty());
    EXPECT_EQ(r.g.GetTranslate().x, 0.0f);
}

TEST_F(MyAppTest, TheOverlayCoversTheReservedEdgesOnceLoaded)
{
    RecordedGraphics& r = *recorded;
    // The page is 455 high with a margin of 135, which leaves 320 visible. Half of the margin,
    // 67.5, lies above the visible part.
    r.g.SetPageSize(569, 455);
    r.g.SetReservedMargins(0, 135);
    gReserveLeft = 30;
    gReserveRight = 40;
    app->mLoadComplete = false;
    app->DrawOverlay();
    r.g.FlushDrawBuffer();
    EXPECT_TRUE(r.core.draws.empty());

    app->mLoadComplete = true;
    app->DrawOverlay();
    EXPECT_EQ(r.g.GetTranslate().x, 0.0f);
    // The overlay leaves the origin at the top of the visible part and the colour at white,
    // although the bars themselves are black. Whatever is drawn next starts from this state.
    EXPECT_EQ(r.g.GetTranslate().y, 67.5f);
    Color c = r.g.GetColor();
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 1.0f);
    r.g.FlushDrawBuffer();
    ASSERT_EQ(r.core.draws.size(), 1u);
    // Both bars arrive in a single draw of eight vertices, four for each bar.
    std::vector<Vertex2D> const& v = r.core.draws[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    float minX[2] = {1e9f, 1e9f}, maxX[2] = {-1e9f, -1e9f}, maxY = -1e9f, minY = 1e9f;
    for (size_t i = 0; i < 8; i++)
    {
        // Vertices 0 to 3 give bar 0, the left one, and 4 to 7 give bar 1, the right one. The
        // order of the corners within a bar does not matter, as only the extremes are kept.
        int bar = static_cast<int>(i / 4);
        minX[bar] = std::min(minX[bar], v[i].x);
        maxX[bar] = std::max(maxX[bar], v[i].x);
        minY = std::min(minY, v[i].y);
        maxY = std::max(maxY, v[i].y);
        EXPECT_EQ(v[i].color, 0xff000000u);
    }
    EXPECT_EQ(minX[0], 0.0f);
    EXPECT_EQ(maxX[0], 30.0f);
    // The right bar starts at 569 - 40 = 529 and ends at the page's edge.
    EXPECT_EQ(minX[1], 529.0f);
    EXPECT_EQ(maxX[1], 569.0f);
    // The recorded vertices already include the translation, so the bars run from 67.5 to 387.5
    // and cover just the visible height.
    EXPECT_EQ(minY, 67.5f);
    EXPECT_EQ(maxY, 67.5f + 320.0f);
    r.g.SetReservedMargins(0, 0);
}

// The live stream faders of the audio service: stream and step.
std::vector<SoundStreamFader*> LiveFaders(Audio& audio)
{
    std::vector<SoundStreamFader*> faders;
    // The effects list can hold other kinds, which the cast filters out, and faders that are
    // killed but not yet removed. The pointers returned still belong to the audio service.
    for (int i = 0; i < audio.mEffects.GetCount(); i++)
        if (auto* f = dynamic_cast<SoundStreamFader*>(audio.mEffects[i]))
            if (!f->IsKilled()) faders.push_back(f);
    return faders;
}

TEST_F(MyAppTest, FadeInMusicOfNothingFadesEveryMusicStreamOut)
{
    app->SetupMusic();
    app->FadeInMusic(nullptr, 1.0f);
    std::vector<SoundStreamFader*> faders = LiveFaders(app->mAudioService);
    // Title, eraser and the three distinct level streams (slots 0 and 1 share one).
    ASSERT_EQ(faders.size(), 5u);
    // The sign of the step gives the direction: negative fades out, positive fades in.
    for (SoundStreamFader* f : faders) EXPECT_LT(f->mStep, 0.0f);
    std::vector<SoundStream*> faded;
    for (SoundStreamFader* f : faders) faded.push_back(f->mStream);
    // Five faders and five different streams that are each found mean that each stream has exactly
    // one fader.
    for (SoundStream* s : {app->mTitleMusic, app->mEraserMusic, app->mLevelMusic[0],
                           app->mLevelMusic[2], app->mLevelMusic[3]})
        EXPECT_NE(std::find(faded.begin(), faded.end(), s), faded.end());
}

TEST_F(MyAppTest, FadeInMusicFadesTheOthersOutAndTheStreamIn)
{
    app->SetupMusic();
    app->FadeInMusic(app->mLevelMusic[2], 2.0f);
    int in = 0, out = 0;
    for (SoundStreamFader* f : LiveFaders(app->mAudioService))
    {
        if (f->mStream == app->mLevelMusic[2])
        {
            EXPECT_GT(f->mStep, 0.0f);
            in++;
        }
        else
        {
            EXPECT_LT(f->mStep, 0.0f);
            out++;
        }
    }
    EXPECT_EQ(in, 1);
    // Title, eraser and the two other level streams fade out. Slots 0 and 1 share a stream, so it
    // counts once.
    EXPECT_EQ(out, 4);
}

TEST_F(MyAppTest, FadingBeforeTheMusicIsSetUpTouchesNothing)
{
    // SetupMusic has not run, so the title, eraser and level pointers are still null and must be
    // skipped without making a fader.
    app->FadeInMusic(nullptr, 1.0f);
    EXPECT_TRUE(LiveFaders(app->mAudioService).empty());
}

TEST_F(MyAppTest, EveryUpdateRunsBothAmbiences)
{
    // Bound by hand, because LoadComplete, which normally does it, is not run here.
    app->mHissAmbience.mLoop = &app->mBundleSounds.mLoopHiss;
    app->mThrobAmbience.mLoop = &app->mBundleSounds.mLoopThrob;
    app->mHissAmbience.Want(0.8f);
    app->mThrobAmbience.Want(0.5f);
    app->Update();
    // One update plays the wanted volume and then halves the wish: 0.8 is heard and 0.4 is left
    // for the next update, unless someone asks again. Halving a float is exact here, so plain
    // equality holds.
    EXPECT_EQ(app->mHissAmbience.mPreviousVolume, 0.8f);
    EXPECT_EQ(app->mHissAmbience.mWantVolume, 0.4f);
    EXPECT_EQ(app->mBundleSounds.mLoopHiss.mVolume, 0.8f);
    EXPECT_EQ(app->mThrobAmbience.mPreviousVolume, 0.5f);
    EXPECT_EQ(app->mThrobAmbience.mWantVolume, 0.25f);
    EXPECT_EQ(app->mBundleSounds.mLoopThrob.mVolume, 0.5f);
}

// The menu page's engine starts while the assets load, once the loading screen stands in the
// window (its start holds the main thread a moment), once, and never in a run without a window.
TEST_F(MyAppTest, TheMenuPageStartsWhileTheAssetsLoadOnceAFrameIsDrawn)
{
    struct PreparedWebMenu : ShellWebMenuLink
    {
        bool WebMenuOn() override { return true; }
        void PrepareWebMenu() override { prepared++; }
        int prepared = 0;
    } web;
    InstallShellWebMenuLink(&web);
    app->mLoadComplete = false;
    app->mDrawCount = 0;
    app->Update();
    EXPECT_EQ(web.prepared, 0) << "nothing before the loading screen is drawn";
    app->mDrawCount = 1;
    app->Update();
    // The second update must not prepare the page again, so the count stays at 1.
    app->Update();
    EXPECT_EQ(web.prepared, 1);

    PreparedWebMenu late;
    InstallShellWebMenuLink(&late);
    // The mark that the page was prepared is taken back. Otherwise it alone would stop the call,
    // and the two checks below would pass for the wrong reason.
    app->mWebMenuPrepared = false;
    app->mLoadComplete = true;
    app->Update();
    EXPECT_EQ(late.prepared, 0) << "after the loading StartWebMenu makes the engine itself";
    // Loading is open again and a frame has been drawn, so the run without a window is the only
    // reason left for not preparing the page.
    app->mLoadComplete = false;
    app->mHeadless = true;
    app->Update();
    EXPECT_EQ(late.prepared, 0) << "a run without a window shows no page";
    app->mHeadless = false;
    // Both links are locals of this test, so the global pointer has to be cleared before they go.
    InstallShellWebMenuLink(nullptr);
}

TEST_F(MyAppTest, TheDialogSheetClicksWithTheSoundListsClick)
{
    Bundle_FunDialog& dialog = app->mBundleFunDialog;
    EXPECT_EQ(dialog.mClickSound, nullptr);
    dialog.Load();
    // The sheet only points at the click in the application's sound list, so that list must
    // outlive its use. The pointer is null until Load sets it.
    EXPECT_EQ(dialog.mClickSound, &app->mBundleSounds.mSndClick);
    dialog.Unload(false);
}

}  // namespace
