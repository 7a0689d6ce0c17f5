// The application's one Graphics: installed on the application object, reached through its
// drawing link, and keeping its window settings in the application's settings store.
#include <gtest/gtest.h>

#include "app/zarn_app.h"
#include "app/zarn_settings.h"
#include "graphics_recorder.h"
#include "platform/platform_test_home.h"

namespace
{

TEST(GraphicsApp, InstalledGraphicsAnswersTheApplicationsDrawingLink)
{
    testhome::Enter();
    App app;
    Graphics& g = InstallGraphics(&app);
    EXPECT_EQ(gGraphicsPtr, &g);
    EXPECT_EQ(&InstallGraphics(&app), &g);  // one Graphics per process
    g.SetReservedMargins(40, 20);
    g.SetPageSize(736, 414);
    AppGraphicsLink& link = app.Graphics();
    EXPECT_EQ(link.PageWidth(), 736);
    EXPECT_EQ(link.PageHeight(), 414);
    EXPECT_EQ(link.ReservedMarginX(), 40.0f);
    link.Translate(5, 6);
    link.PushTranslate();
    link.Translate(1, 1);
    link.PopTranslate();
    EXPECT_EQ(g.GetTranslate().x, 5.0f);
    EXPECT_EQ(link.GetTranslate().y, 6.0f);
    link.SetBaseTranslate(ZarnPoint(0, 12));
    EXPECT_EQ(g.GetBaseTranslate().y, 12.0f);
    EXPECT_EQ(app.UsableWidth(), 696.0f);
    // Matrices read the drawing layer's depth range.
    EXPECT_EQ(g.ZDepth(), 0.0f);
    app.SetGraphicsLink(nullptr);
    g.SetReservedMargins(0, 0);
    g.SetTranslate(ZarnPoint(0, 0));
    g.SetBaseTranslate(ZarnPoint(0, 0));
}

TEST(GraphicsApp, WindowSettingsGoToTheApplicationsStore)
{
    testhome::Enter();
    App app;
    RecordingCore core;
    Graphics g(&core);  // the default settings link: the application's store
    g.SetDefaultResolution(736, 414, false);
    Settings* store = AppSettings();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->GetString(String("Graphics.Resolution"), String("")) == "736,414");
    EXPECT_TRUE(store->GetString(String("Graphics.Fullscreen"), String("")) == "false");
    g.Go();
    EXPECT_EQ(core.Count("OS_SetResolution(736,414,0)"), 1);
    // The registered variable takes the stored value at start-up.
    store->SetBool(String("Graphics.SaveVideoMemory"), true);
    Graphics other(&core);
    other.Go();
    EXPECT_TRUE(other.mSaveVideoMemory);
}

}  // namespace
