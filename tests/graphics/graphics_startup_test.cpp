// Start-up, resolution, page size and the window settings, against a recording core and an
// in-memory settings store.
#include <gtest/gtest.h>

#include "graphics_recorder.h"

namespace
{

// A Graphics with no page size set and no frame begun, unlike RecordedGraphics, so the log holds
// the start-up calls themselves. g comes last because it is given pointers to the other two: it is
// built after them and destroyed before them.
struct Fresh
{
    RecordingCore core;
    MemorySettings settings;
    Graphics g{&core, &settings};
};

TEST(GraphicsStartup, NoStoredWindowOpensTenTwentyFourBySevenSixtyEight)
{
    Fresh f;
    f.g.Go();
    EXPECT_EQ(f.g.GetResolutionWidth(), 1024);
    EXPECT_EQ(f.g.GetResolutionHeight(), 768);
    EXPECT_FALSE(f.g.IsFullscreen());
    EXPECT_EQ(f.settings.values["Graphics.Resolution"], "1024,768");
    // Uses count because operator[] would insert the missing key. Only the resolution is stored on
    // a first start, not the fullscreen flag.
    EXPECT_EQ(f.settings.values.count("Graphics.Fullscreen"), 0u);
    // The page follows the resolution while auto page size is on.
    EXPECT_EQ(f.g.GetPageWidth(), 1024);
    EXPECT_EQ(f.g.GetPageHeight(), 768);
    // The resolution is applied both before and after Startup, each time followed by the camera
    // for the page, and the capability queries come last. Log compares the whole sequence, so one
    // extra call fails the test.
    EXPECT_EQ(f.core.Log(),
              "OS_SetResolution(1024,768,0); SetResolution(1024,768,0); Set2DCamera(1024,768); "
              "Startup; OS_SetResolution(1024,768,0); SetResolution(1024,768,0); "
              "Set2DCamera(1024,768); Query(maxtexturesize); Query(NoShaders)");
    EXPECT_EQ(f.settings.registered.count("Graphics.SaveVideoMemory"), 1u);
}

// A stored 0,0 asks for a size chosen from the core's modes. 1280 x 1024 is ruled out as well,
// since 1024 > 980, which leaves 1600 x 900 as the largest that fits.
TEST(GraphicsStartup, ZeroSizePicksTheLargestWindowedMode)
{
    Fresh f;
    f.settings.values["Graphics.Resolution"] = "0,0";
    f.core.modes = {IPoint(640, 480), IPoint(1920, 1080), IPoint(1600, 900), IPoint(1280, 1024)};
    f.g.Go();
    // 1920 x 1080 is too big for a window on a 1920 x 1080 desktop (1080 > 980).
    EXPECT_EQ(f.g.GetResolutionWidth(), 1600);
    EXPECT_EQ(f.g.GetResolutionHeight(), 900);

    // With nothing but 640 x 480 on offer the result is 800 x 600, a size that is not in the list.
    Fresh none;
    none.settings.values["Graphics.Resolution"] = "0,0";
    none.core.modes = {IPoint(640, 480)};
    none.g.Go();
    EXPECT_EQ(none.g.GetResolutionWidth(), 800);
    EXPECT_EQ(none.g.GetResolutionHeight(), 600);
}

TEST(GraphicsStartup, StoredWindowAndFullscreenAreUsed)
{
    Fresh f;
    f.settings.values["Graphics.Resolution"] = "736,414";
    f.settings.values["Graphics.Fullscreen"] = "true";
    f.g.Go();
    EXPECT_EQ(f.core.Count("OS_SetResolution(736,414,1)"), 1);
    EXPECT_TRUE(f.g.IsFullscreen());
    // The values were put straight into the map, which adds nothing to writes, so an entry here
    // would mean that Go stored back what it had just read.
    EXPECT_TRUE(f.settings.writes.empty());
}

TEST(GraphicsStartup, DefaultResolutionWritesOnlyMissingKeys)
{
    Fresh f;
    f.g.SetDefaultResolution(736, 414, false);
    EXPECT_EQ(f.settings.values["Graphics.Resolution"], "736,414");
    EXPECT_EQ(f.settings.values["Graphics.Fullscreen"], "false");
    // Both keys exist by now, so asking for fullscreen changes neither of them.
    f.g.SetDefaultResolution(true);
    EXPECT_EQ(f.settings.values["Graphics.Resolution"], "736,414");
    EXPECT_EQ(f.settings.values["Graphics.Fullscreen"], "false");

    Fresh g2;
    g2.g.SetDefaultResolution(true);
    EXPECT_EQ(g2.settings.values["Graphics.Resolution"], "-1,-1");
    g2.g.Go();  // -1 asks for 1024 x 768
    EXPECT_EQ(g2.g.GetResolutionWidth(), 1024);
}

TEST(GraphicsStartup, SetResolutionStoresTheRequestedSizeNotTheOneReadBack)
{
    Fresh f;
    // Stands for a system that grants less than was asked: whatever size is set, reading it back
    // gives 1000 x 700.
    struct Shrinking : RecordingCore
    {
        void OS_GetResolution(int* w, int* h) override
        {
            *w = 1000;
            *h = 700;
        }
    } core;
    // A second Graphics on the shrinking core; f only lends its settings store.
    Graphics g(&core, &f.settings);
    g.SetResolution(1200, 800, false);
    EXPECT_EQ(g.GetResolutionWidth(), 1000);
    // The store keeps the request of 1200 x 800, while the resolution and the page follow the 1000
    // that was read back.
    EXPECT_EQ(f.settings.values["Graphics.Resolution"], "1200,800");
    EXPECT_EQ(g.GetPageWidth(), 1000);
}

// One row of the table: the resolution to set, the multipliers to register beforehand in order,
// and the page size expected.
struct AutoPageCase
{
    int width, height;
    std::vector<std::pair<const char*, float> > rows;
    int pageWidth, pageHeight;
};

TEST(GraphicsStartup, AutoPageSizeTable)
{
    // The page is the resolution divided by the matching multiplier: 1920 / 2 = 960. Both
    // spellings of a size match, and the later match wins, so 2 then 3 gives 1920 / 3 = 640.
    // Fractions are cut off, 1001 / 2 = 500.5 becoming 500, and a row for another resolution has
    // no effect.
    const AutoPageCase cases[] = {
        {1920, 1080, {}, 1920, 1080},
        {1920, 1080, {{"1920,1080", 2.0f}}, 960, 540},
        {1920, 1080, {{"1920,1080", 2.0f}, {"1920 x 1080", 3.0f}}, 640, 360},
        {1920, 1080, {{"1920,1080", 3.0f}, {"1024,768", 2.0f}}, 640, 360},
        {1001, 601, {{"1001,601", 2.0f}}, 500, 300},
        {800, 600, {{"1920,1080", 2.0f}}, 800, 600},
    };
    for (const AutoPageCase& c : cases)
    {
        // A new Graphics for each case, since multipliers registered for one case would otherwise
        // carry over to the next.
        Fresh f;
        for (auto& row : c.rows) f.g.SetAutoPageSizeMultiplier(String(row.first), row.second);
        f.g.SetResolution(c.width, c.height, false);
        EXPECT_EQ(f.g.GetPageWidth(), c.pageWidth) << c.width << " rows " << c.rows.size();
        EXPECT_EQ(f.g.GetPageHeight(), c.pageHeight) << c.width << " rows " << c.rows.size();
    }
}

TEST(GraphicsStartup, MaximumPageHeightKeepsTheAspect)
{
    Fresh f;
    // The height of 800 is cut to 400, and the width is scaled by the same half, from 1600 to 800.
    f.g.mMaxPageHeight = 400;
    f.g.SetResolution(1600, 800, false);
    EXPECT_EQ(f.g.GetPageWidth(), 800);
    EXPECT_EQ(f.g.GetPageHeight(), 400);
}

TEST(GraphicsStartup, SetPageSizeTurnsAutoPageSizeOff)
{
    Fresh f;
    f.g.SetPageSize(736, 414);
    // Drops the calls made by SetPageSize, so the count below covers the resolution change alone.
    f.core.Clear();
    f.g.SetResolution(1920, 1080, false);
    EXPECT_EQ(f.g.GetPageWidth(), 736);
    EXPECT_EQ(f.g.GetPageHeight(), 414);
    EXPECT_EQ(f.core.Count("Set2DCamera"), 0);
}

TEST(GraphicsStartup, SystemNotifyFollowsTheWindow)
{
    Fresh f;
    f.settings.values["Graphics.Resolution"] = "800,600";
    // The record holds width, height and a fullscreen flag, in that order, as the core's window
    // query returns them.
    f.core.windowRecord[0] = 1280;
    f.core.windowRecord[1] = 720;
    f.core.windowRecord[2] = 0;
    f.g.SystemNotify(String("systemnotify_resolution"));
    EXPECT_EQ(f.settings.values["Graphics.Resolution"], "1280,720");
    EXPECT_EQ(f.settings.values.count("Graphics.Fullscreen"), 0u);

    // Fullscreen: only the flag is stored.
    f.core.windowRecord[0] = 1920;
    f.core.windowRecord[1] = 1080;
    f.core.windowRecord[2] = 1;
    // The notice was in lower case above and is in upper case here; both must be recognised.
    f.g.SystemNotify(String("SYSTEMNOTIFY_RESOLUTION"));
    EXPECT_EQ(f.settings.values["Graphics.Resolution"], "1280,720");
    EXPECT_EQ(f.settings.values["Graphics.Fullscreen"], "true");
    EXPECT_TRUE(f.g.IsFullscreen());

    // A failed query leaves the settings alone; other notices are ignored.
    f.settings.writes.clear();
    f.core.windowQueryWorks = false;
    f.g.SystemNotify(String("SYSTEMNOTIFY_RESOLUTION"));
    f.core.windowQueryWorks = true;
    // The window now differs from the stored fullscreen state and the query works again, so
    // handling this notice by mistake would cause a write and fail the check.
    f.core.windowRecord[2] = 0;
    f.g.SystemNotify(String("SOMETHING_ELSE"));
    EXPECT_TRUE(f.settings.writes.empty());
}

TEST(GraphicsStartup, AvailableResolutionsAndPlatformAnswers)
{
    Fresh f;
    f.core.modes = {IPoint(1920, 1080), IPoint(1280, 720)};
    Array<IPoint> list;
    // A stale entry: the recorder only appends, so a size of 2 shows that Graphics empties the
    // list first.
    list.Add(IPoint(1, 1));
    f.g.GetAvailableResolutions(list);
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list[1].x, 1280);
    EXPECT_TRUE(f.g.CanDoWindowed());
    EXPECT_EQ(f.g.KludgeTexels(), 0.5f);
    EXPECT_EQ(f.g.KludgePixels(), 0.0f);
    EXPECT_FALSE(f.g.MustPow2Textures());
    EXPECT_TRUE(f.g.GetRGBOrder() == "bgra");
    f.g.Stop();
    // The questions above reach the core without leaving a log entry; Stop unbinds the texture
    // before it shuts the core down.
    EXPECT_EQ(f.core.Log(), "SetTexture(-1); Shutdown");
}

}  // namespace
