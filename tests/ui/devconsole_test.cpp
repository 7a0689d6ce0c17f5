// The developer console: it shows the game log's lines live and reads nothing while hidden,
// keeps 150 lines, restores or replaces its saved window, moves and resizes by its frame and
// lets touches on the log text through.
#include <gtest/gtest.h>

#include <memory>

#include "engine/zarn_console.h"
#include "engine/zarn_gamelog.h"
#include "platform/platform_test_home.h"
#include "ui/ui_test_support.h"
#include "ui/zarn_devconsole.h"

namespace
{

using uitest::UIApp;

// Lies under the console and counts the touches that the console lets through.
class Below : public CPU
{
public:
    void TouchStart(int x, int y) override { touches++; }
    int touches = 0;
};

class DevConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<UIApp>();
        uitest::MakeFont(font);
        below = new Below;
        below->Resize(0, 0, 800, 600);
        app->AddCPU(below);
    }
    // The font is declared after the application and would be destroyed before it, while a console
    // still points at the font. Resetting the application here keeps the order right.
    void TearDown() override { app.reset(); }
    // Adds a console with the test font and runs one update before handing it back. The pointer is
    // only borrowed; the tests never delete it.
    DevConsole* Open()
    {
        DevConsole* console = new DevConsole;
        console->mLogFont = &font;
        app->AddCPU(console);
        app->Step();
        return console;
    }
    // Draws one frame and counts the quads with texture 40, taken as the font's. A glyph has four
    // vertices, so a draw of 12 vertices counts as three glyphs.
    int GlyphsDrawn()
    {
        app->DrawFrame();
        int n = 0;
        for (RecordedDraw const& d : app->rec.core.draws)
            if (d.texture == 40) n += static_cast<int>(d.vertices.size()) / 4;
        return n;
    }

    std::unique_ptr<UIApp> app;
    Font font;
    Below* below = nullptr;
};

TEST_F(DevConsoleTest, ItShowsTheGameLogLiveAndReadsNothingWhileHidden)
{
    DevConsole* console = Open();
    EXPECT_EQ(gDevConsole, console);
    gConsole.Out("Loaded %d levels", 11);
    LogLine("from the log itself");
    Log("from Log %s", "call");
    app->Step();
    // Line counts back from the newest line, so the first of the three messages is at 2.
    EXPECT_EQ(console->Line(2), String("Loaded 11 levels"));
    EXPECT_EQ(console->Line(1), String("from the log itself"));
    EXPECT_EQ(console->Line(0), String("from Log call"));
    app->Key(DevConsole::kToggleKey, true);
    app->Step();
    app->Key(DevConsole::kToggleKey, false);
    EXPECT_FALSE(console->IsVisible());
    EXPECT_FALSE(console->IsTouchable());
    // The read position is compared instead of the lines, since an unchanged position proves that
    // the log was not touched.
    uint64_t read = console->mLogRead;
    LogLine("while hidden");
    app->Step(3);
    EXPECT_EQ(console->mLogRead, read) << "a hidden console does not read the log";
    app->Key(DevConsole::kToggleKey, true);
    app->Step();
    EXPECT_TRUE(console->IsVisible());
    EXPECT_EQ(console->Line(0), String("while hidden")) << "shown again, it catches up";
}

TEST_F(DevConsoleTest, TheRingKeeps150LinesAndShowsAtMost149)
{
    DevConsole* console = Open();
    // Hidden first, so that no line of the game log slips in among the numbered ones.
    console->Hide(true);
    app->Step();
    console->Clear();
    // Starting at slot 0 makes the 151st line wrap round to that same slot.
    console->mNextLine = 0;
    console->Resize(0, 0, 700, 560);
    // The remainder keeps each line to one digit, so the glyphs drawn equal the lines shown.
    for (int i = 1; i <= 151; i++) console->Log(Sprintf("%d", i % 10));
    EXPECT_EQ(console->mLines[0], String("1")) << "the 151st line overwrote the first";
    EXPECT_EQ(console->Line(0), String("1"));
    EXPECT_EQ(console->Line(149), String("2"));
    console->Hide(false);
    // At 3 units a line, 149 lines need 447 units and fit the 560-unit window, so its height does
    // not limit the count.
    font.mLineHeight = 3.0f;
    // The frame rate in the title row draws two glyphs.
    EXPECT_EQ(GlyphsDrawn() - 2, 149);
}

TEST_F(DevConsoleTest, ASavedWindowIsKeptOnlyWhenItLiesOnThePage)
{
    struct Case
    {
        ZarnRect saved;
        ZarnRect want;
    };
    // The second window would end at x = 900, past the 800-unit page, and the third starts only 2
    // units from the left edge; both give way to the default window.
    Case const cases[] = {
        {ZarnRect(100, 50, 300, 200), ZarnRect(100, 50, 300, 200)},
        {ZarnRect(600, 50, 300, 200), ZarnRect(10, 10, 400, 300)},
        {ZarnRect(2, 50, 300, 200), ZarnRect(10, 10, 400, 300)},
    };
    for (Case const& c : cases)
    {
        app->mSettingsStore.SetRect(String("DevConsole::Size"), c.saved);
        DevConsole* console = Open();
        EXPECT_EQ(console->x, c.want.x);
        EXPECT_EQ(console->y, c.want.y);
        EXPECT_EQ(console->w, c.want.w);
        EXPECT_EQ(console->h, c.want.h);
        console->Resize(30, 40, 200, 100);
        console->Kill();
        // The window's last place is in the settings once the killed console is gone. The next
        // case overwrites it before opening another.
        app->Step(3);
        EXPECT_EQ(app->mSettingsStore.GetRect(String("DevConsole::Size"), ZarnRect()).x, 30.0f);
    }
}

TEST_F(DevConsoleTest, TheFrameResizesTheTitleRowMovesAndTheTextLetsTouchesThrough)
{
    DevConsole* console = Open();
    console->Resize(100, 100, 300, 200);
    app->DrawFrame();
    // The log text: the touch reaches the CPU below.
    app->Press(250, 200);
    app->Release(250, 200);
    EXPECT_EQ(below->touches, 1);
    // The title row (below the 10-unit frame) moves the window.
    app->Press(200, 111);
    app->Move(230, 131);
    app->Release(230, 131);
    EXPECT_EQ(console->x, 130.0f);
    EXPECT_EQ(console->y, 120.0f);
    EXPECT_EQ(console->w, 300.0f);
    // The bottom-right corner (430, 320) dragged past the top-left one (130, 120) flips the
    // window: the dragged corner becomes its origin.
    app->Press(428, 318);
    app->Move(100, 50);
    app->Release(100, 50);
    EXPECT_EQ(console->x, 102.0f);
    EXPECT_EQ(console->y, 52.0f);
    EXPECT_EQ(console->w, 28.0f);
    EXPECT_EQ(console->h, 68.0f);
    // Still the one touch from the log text: neither drag reached the CPU below.
    EXPECT_EQ(below->touches, 1);
}

}  // namespace
