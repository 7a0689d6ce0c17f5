// The page's view in the application: in front of a running level and at the keyboard whenever
// the page is shown, the keyboard given back when it is hidden.
#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "webmenu/webmenu_program.h"

namespace
{
using apptest::LogCPU;

class PageInFrontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        apptest::Log().clear();
        view = new LogCPU("page", 0, 0, 800, 600);
        app.AddCPU(view);
        level = new LogCPU("level", 0, 0, 800, 600);
        app.AddCPU(level);
        menu = new LogCPU("menu", 0, 0, 800, 600);
        app.AddCPU(menu);
    }
    std::vector<CPU*> Children()
    {
        std::vector<CPU*> list;
        for (int i = 0; i < app.mChildren->GetCount(); ++i)
            list.push_back(app.mChildren->GetCPU(i));
        return list;
    }

    apptest::TestApp app;
    LogCPU* view = nullptr;
    LogCPU* level = nullptr;
    LogCPU* menu = nullptr;
};

TEST_F(PageInFrontTest, AShownPageIsOnTopAndHasTheKeyboard)
{
    KeepPageInFront(*view, true, false);
    EXPECT_EQ(Children(), (std::vector<CPU*>{level, menu, view}));
    EXPECT_EQ(app.mKeyboardFocus, view);
    // Keys, typed characters and the back key (Escape) reach the page, also with a level that
    // holds the back key under it.
    level->FocusBackButton(true);
    KeepPageInFront(*view, false, true);
    KeepPageInFront(*view, true, false);
    apptest::Log().clear();
    app.System_KeyDown(13);
    app.System_Char('a');
    app.System_Back();
    EXPECT_EQ(apptest::Log(),
              (std::vector<std::string>{"page:keydown 13", "page:char 97", "page:back"}));

    // A screen that takes the keyboard over a shown page keeps it; when it lets go the page takes
    // it again.
    menu->FocusKeyboard(true);
    KeepPageInFront(*view, true, true);
    EXPECT_EQ(app.mKeyboardFocus, menu);
    menu->FocusKeyboard(false);
    KeepPageInFront(*view, true, true);
    EXPECT_EQ(app.mKeyboardFocus, view);
}

TEST_F(PageInFrontTest, AHiddenPageGivesTheKeyboardBack)
{
    KeepPageInFront(*view, true, false);
    level->FocusBackButton(true);
    KeepPageInFront(*view, false, true);
    EXPECT_EQ(app.mKeyboardFocus, nullptr);
    apptest::Log().clear();
    app.System_Back();
    EXPECT_EQ(apptest::Log(), (std::vector<std::string>{"level:back"}));
    // A hidden page never takes the keyboard from the level or moves.
    level->FocusKeyboard(true);
    KeepPageInFront(*view, false, false);
    EXPECT_EQ(app.mKeyboardFocus, level);
    EXPECT_EQ(Children(), (std::vector<CPU*>{level, menu, view}));
}

TEST_F(PageInFrontTest, ShownAgainOverALevelStartedMeanwhileItComesBackOnTop)
{
    KeepPageInFront(*view, true, false);
    KeepPageInFront(*view, false, true);
    auto* later = new LogCPU("later", 0, 0, 800, 600);
    app.AddCPU(later);
    KeepPageInFront(*view, true, false);
    EXPECT_EQ(Children(), (std::vector<CPU*>{level, menu, later, view}));
    EXPECT_EQ(app.mChildren->Pick(10, 10), view);
}
// A view that is no longer one of the application's screens (deleted with them when the
// program stops) is never touched or given the keyboard.
TEST_F(PageInFrontTest, AViewThatIsGoneTakesNothing)
{
    KeepPageInFront(*view, true, false);
    app.mChildren->Remove(view);
    app.FocusKeyboard(nullptr);
    KeepPageInFront(*view, true, true);
    KeepPageInFront(*view, true, false);
    EXPECT_EQ(app.mKeyboardFocus, nullptr);
    delete view;
}
}  // namespace
