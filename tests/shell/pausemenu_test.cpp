// The pause menu on a level made from text: opening from the menu key, fading in over 14
// updates, resuming in 10, restarting (with and without the confirmation), quitting in 20 to
// the first screen, the touch areas, the icon row and the map view's input.
#include <gtest/gtest.h>

#include "app/zarn_input.h"
#include "platform/os_core.h"
#include "game/robot/robot.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "shell/internal/zarn_menu_services.h"
#include "shell/zarn_messagebox.h"
#include "shell/zarn_lifecycle.h"
#include "shell/zarn_pausemenu.h"
#include "shell_level_fixture.h"

namespace
{

// Answers the open message box as a tap on its button would.
void AnswerBox(char const* answer)
{
    ASSERT_GT(gMsgBoxList.GetCount(), 0);
    static_cast<MsgBox*>(gMsgBoxList[gMsgBoxList.GetCount() - 1])->Click(String(answer));
}

class PauseMenuTest : public ShellLevelTest
{
protected:
    void SetUp() override
    {
        ShellLevelTest::SetUp();
        game = MakeLevel({"##########", "#........#", "#...R....#", "##########"});
        Step();
    }
    // Opens the menu the way the player does: the menu key during play.
    InGameMenu* Open()
    {
        Tap(app->mKeyMenu);
        return gInGameMenu;
    }
    Game* game = nullptr;
};

TEST_F(PauseMenuTest, TheMenuKeyOpensItAndItFadesInOverFourteenUpdates)
{
    InGameMenu* menu = Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(world->paused);
    EXPECT_EQ(world->menuHook, menu);
    EXPECT_EQ(menu->mParent, app.get());
    // Opened in the key's second update and updated in it, then once more in the third.
    EXPECT_FLOAT_EQ(menu->mFade, 0.15f);
    int updates = 2;
    while (menu->mFade < 1.0f && updates < 50)
    {
        Step();
        updates++;
    }
    EXPECT_EQ(updates, 14);
    EXPECT_EQ(menu->mFadeStep, 0.0f);
}

TEST_F(PauseMenuTest, ResumeClosesInTenUpdatesAndPlayGoesOn)
{
    InGameMenu* menu = Open();
    Step(20);
    menu->Choose(InGameMenu::kResume);
    for (int update = 1; update < 10; update++)
    {
        Step();
        EXPECT_FALSE(menu->IsKilled()) << update;
    }
    Step();
    EXPECT_TRUE(menu->IsKilled());
    EXPECT_FALSE(world->paused);
    Step(4);  // a killed screen is deleted a few updates later
    EXPECT_EQ(gInGameMenu, nullptr);
    EXPECT_EQ(world->menuHook, nullptr);
}

TEST_F(PauseMenuTest, TheMenuKeyAgainClosesIt)
{
    InGameMenu* menu = Open();
    Step(20);
    Tap(app->mKeyMenu);
    EXPECT_LT(menu->mFadeStep, 0.0f);
    EXPECT_EQ(menu->mLeave, 0);
}

TEST_F(PauseMenuTest, QuitLeavesInTwentyUpdatesForTheFirstScreen)
{
    InGameMenu* menu = Open();
    Step(20);
    menu->Choose(InGameMenu::kQuit);
    EXPECT_FALSE(world->controlsMusic);
    Step(19);
    EXPECT_FALSE(menu->IsKilled());
    Step();
    // Neither the replay viewer nor the web menu: the level ends and the first screen opens,
    // never a paused world with no way out.
    EXPECT_EQ(gGame, nullptr);
    EXPECT_EQ(gWorld, nullptr);
    ASSERT_NE(gFirstScreen, nullptr);
    Step(4);
    EXPECT_EQ(gInGameMenu, nullptr);
}

// SETUP, then DONE: the settings dialog wipes back to the menu and, once deleted, leaves no
// entry in the back-button list (the dialog takes the back button twice, in its constructor and
// when it starts); the menu, which asks that list whether a dialog holds the back button, goes on
// working and the menu key resumes play. A second Escape during the wipe starts no second wipe.
TEST_F(PauseMenuTest, SetupThenDoneComesBackToTheMenuAndLeavesNoDeadDialogBehind)
{
    InGameMenu* menu = Open();
    Step(20);
    int backEntries = app->mBackButtonList.GetCount();
    menu->Choose(InGameMenu::kSetup);
    Step(30);
    CPU* dialog = app->mSettingsDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mParent, app.get());
    EXPECT_TRUE(MenuDialogHoldsBack());

    app->System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
    Step(2);
    app->System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
    Step(40);
    EXPECT_EQ(app->mSettingsDialog, nullptr);
    EXPECT_LT(app->mBackButtonList.Find(dialog), 0);
    EXPECT_EQ(app->mBackButtonList.GetCount(), backEntries);
    EXPECT_FALSE(MenuDialogHoldsBack());
    ASSERT_EQ(gInGameMenu, menu);
    EXPECT_FALSE(menu->IsKilled());

    Tap(app->mKeyMenu);
    Step(12);
    EXPECT_EQ(gInGameMenu, nullptr);
    EXPECT_FALSE(world->paused);
}

// The keyboard drives the cross as the pad does: the menu holds the keyboard, the arrows move the
// frame and Return chooses; QUIT LEVEL reached this way leaves the level.
TEST_F(PauseMenuTest, TheArrowsAndReturnChooseAnEntry)
{
    InGameMenu* menu = Open();
    Step(20);
    EXPECT_EQ(app->mKeyboardFocus, menu);
    auto key = [this](int code) {
        app->System_ProcessMessage(OS_Core::kKeyDown, 0, code, 0, 0, nullptr);
    };
    key(79);  // right
    EXPECT_EQ(menu->mFocus, InGameMenu::kQuit);
    EXPECT_TRUE(menu->mKeyFocus);
    key(80);  // left, back to the middle
    EXPECT_EQ(menu->mFocus, InGameMenu::kResume);
    key(81);  // down
    EXPECT_EQ(menu->mFocus, InGameMenu::kSetup);
    key(82);
    key(79);
    EXPECT_EQ(menu->mFocus, InGameMenu::kQuit);
    key(13);
    EXPECT_EQ(menu->mLeave, 1);
    key(80);  // a closing menu takes no more keys
    EXPECT_EQ(menu->mFocus, InGameMenu::kQuit);
    Step(24);
    EXPECT_EQ(gGame, nullptr);
    ASSERT_NE(gFirstScreen, nullptr);
}

// Escape arrives as the back key: the menu, which holds the keyboard, takes it and resumes; with
// the restart question over it, the question takes it (the menu lets go of the keyboard).
TEST_F(PauseMenuTest, TheBackKeyResumesAndIsTheQuestionsWhileOneIsAsked)
{
    InGameMenu* menu = Open();
    Step(20);
    app->mRestartWindow = true;
    menu->Choose(InGameMenu::kRestart);
    ASSERT_GT(gMsgBoxList.GetCount(), 0);
    EXPECT_NE(app->mKeyboardFocus, menu);
    app->System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
    Step(30);
    EXPECT_EQ(gMsgBoxList.GetCount(), 0);
    EXPECT_EQ(menu->mFadeStep, 0.0f);
    EXPECT_EQ(app->mKeyboardFocus, menu);
    app->System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
    EXPECT_LT(menu->mFadeStep, 0.0f);
    EXPECT_EQ(menu->mLeave, 0);
}

TEST_F(PauseMenuTest, RestartAsksFirstAndOnlyYesRestarts)
{
    InGameMenu* menu = Open();
    Step(20);
    World* before = gWorld;
    menu->Choose(InGameMenu::kRestart);
    EXPECT_TRUE(MenuMessageBoxActive());
    EXPECT_EQ(gWorld, before);
    AnswerBox("NO");
    Step(4);
    EXPECT_EQ(gWorld, before);
    EXPECT_EQ(menu->mFadeStep, 0.0f);

    menu->Choose(InGameMenu::kRestart);
    AnswerBox("YES");
    EXPECT_NE(gWorld, before);
    EXPECT_FLOAT_EQ(menu->mFadeStep, -0.1f);
    EXPECT_EQ(menu->mLeave, 0);
    Step(14);
    EXPECT_EQ(gInGameMenu, nullptr);
}

TEST_F(PauseMenuTest, RestartWithoutTheConfirmationRestartsAtOnce)
{
    app->mRestartWindow = false;
    InGameMenu* menu = Open();
    Step(20);
    World* before = gWorld;
    menu->Choose(InGameMenu::kRestart);
    EXPECT_FALSE(MenuMessageBoxActive());
    EXPECT_NE(gWorld, before);
    EXPECT_FALSE(before->controlsMusic);
    Step(14);
    EXPECT_EQ(gInGameMenu, nullptr);
}

TEST_F(PauseMenuTest, TouchAreasPickTheEntries)
{
    struct Case
    {
        int x, y;
        bool map;
        float step;
        int leave;
    } const cases[] = {
        // The column starts (569 - 480) / 2 = 44 units in.
        {44 + 240, 170, false, -0.1f, 0},   // resume
        {44 + 240, 60, true, 0.0f, 0},      // map
        {44 + 400, 150, false, -0.05f, 1},  // quit
        {44 + 10, 2, false, 0.0f, 0},       // nothing there
    };
    for (Case const& c : cases)
    {
        InGameMenu menu;
        menu.Resize(0, 0, 569, 320);
        menu.mFadeStep = 0.0f;
        menu.TouchStart(c.x, c.y);
        EXPECT_EQ(menu.mMapMode, c.map) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(menu.mFadeStep, c.step) << c.x << "," << c.y;
        EXPECT_EQ(menu.mLeave, c.leave) << c.x << "," << c.y;
    }
}

TEST_F(PauseMenuTest, IconRowEntriesAndCentring)
{
    robot->collectedPowerups = {6, 6, 8};
    robot->maxHearts = 3;
    robot->crystals = 2;
    robot->apps[Robot::kAppGreenKeycard] = true;
    PointerList<void*> entries;
    InGameMenu::FillPowerups(entries);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < entries.GetCount(); i++)
    {
        PowerupEntry* e = static_cast<PowerupEntry*>(entries[i]);
        got.push_back({e->id, e->count});
        delete e;
    }
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[got.size() - 3], std::make_pair(42, 2));
    EXPECT_EQ(got[got.size() - 2], std::make_pair(28, 2));
    EXPECT_EQ(got[got.size() - 1], std::make_pair(12, 0));
    // A repeated power-up gives one icon.
    int sixes = 0;
    for (auto const& g : got) sixes += g.first == 6;
    EXPECT_LE(sixes, 1);

    // A single entry of step 40 sits on the middle of the visible page.
    robot->collectedPowerups.clear();
    robot->maxHearts = 2;
    robot->crystals = 0;
    robot->apps[Robot::kAppGreenKeycard] = false;
    InGameMenu menu;
    ASSERT_EQ(menu.mEntries.GetCount(), 1);
    EXPECT_FLOAT_EQ(menu.mRowStart, 569.0f / 2.0f);
}

TEST_F(PauseMenuTest, MapViewDragsAndATapCloses)
{
    app->mKeyMap = 43;
    Tap(43);  // the map key opens the menu on its map
    InGameMenu* menu = gInGameMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->mMapMode);
    Step(20);
    menu->MapTouchStart(100, 100);
    menu->MapTouchMove(130, 140);
    EXPECT_EQ(menu->mMapScroll, ZarnPoint(30.0f, 40.0f));
    EXPECT_FLOAT_EQ(gScrollAccum, 50.0f);
    menu->MapTouchEnd(130, 140);
    EXPECT_TRUE(menu->mMapMode);
    EXPECT_FALSE(gScrolling);
    menu->MapTouchStart(10, 10);
    menu->MapTouchMove(13, 14);
    menu->MapTouchEnd(13, 14);
    EXPECT_FALSE(menu->mMapMode);
    EXPECT_EQ(menu->mFadeStep, -1.0f);
    Step();
    EXPECT_TRUE(menu->IsKilled());
    EXPECT_FALSE(world->paused);
}

TEST_F(PauseMenuTest, TheMapKeyClosesTheMapUnlessTouchControlsAreOn)
{
    Tap(43);
    InGameMenu* menu = gInGameMenu;
    ASSERT_NE(menu, nullptr);
    Step(20);
    app->mTouchControls = true;
    Tap(43);
    EXPECT_EQ(menu->mFadeStep, 0.0f);
    EXPECT_FALSE(menu->IsKilled());
    app->mTouchControls = false;
    Tap(43);  // closes at once: the menu is gone within the key's updates
    EXPECT_TRUE(menu->IsKilled());
    EXPECT_FALSE(world->paused);
}

// A level of the menu page: its pause screen is the page's.
class PageLevel : public GameWebMenuLink
{
public:
    bool Playing() override { return true; }
    void Pause() override { pauses++; }
    int pauses = 0;
};

TEST_F(PauseMenuTest, TheArrowKeysPanTheMapAndItsWordsFollowTheDevice)
{
    Tap(43);
    InGameMenu* menu = gInGameMenu;
    ASSERT_NE(menu, nullptr);
    Step(20);
    EXPECT_EQ(menu->mMapDevice, InGameMenu::kMapKeys);
    // Left held: the map moves right under the view (as the stick to the left does), faster the
    // longer it is held.
    Key(80, true);
    Step(3);
    float afterThree = menu->mMapScroll.x;
    EXPECT_GT(afterThree, 0.0f);
    Step(3);
    EXPECT_GT(menu->mMapScroll.x - afterThree, afterThree);
    Key(80, false);
    Step();
    float still = menu->mMapScroll.x;
    Key(82, true);  // up
    Step(2);
    Key(82, false);
    Step();
    EXPECT_EQ(menu->mMapScroll.x, still);
    EXPECT_GT(menu->mMapScroll.y, 0.0f);
    // The mouse moved over the map: its words; a key again: the keyboard's.
    Move(200, 100);
    EXPECT_EQ(menu->mMapDevice, InGameMenu::kMapMouse);
    menu->KeyDown(81);
    EXPECT_EQ(menu->mMapDevice, InGameMenu::kMapKeys);
    EXPECT_TRUE(menu->mMapMode);
    EXPECT_FALSE(menu->IsKilled());
}

// A map opened after a click (the page's Map button) speaks of the mouse from the start; after a
// key, of the keys.
TEST_F(PauseMenuTest, TheMapStartsWithTheWordsOfTheLastPress)
{
    Press(300, 150);
    Release(300, 150);
    Tap(43);
    ASSERT_NE(gInGameMenu, nullptr);
    EXPECT_EQ(gInGameMenu->mMapDevice, InGameMenu::kMapMouse);
    Step(20);
    Tap(43);  // closes it
    Step(5);
    app->System_ProcessMessage(OS_Core::kKeyDown, 0, 13, 0, 0, nullptr);
    Tap(43);
    ASSERT_NE(gInGameMenu, nullptr);
    EXPECT_EQ(gInGameMenu->mMapDevice, InGameMenu::kMapKeys);
}

TEST_F(PauseMenuTest, BackFromTheMapGoesToThePauseScreenAndTheSamePressDoesNotResume)
{
    Tap(43);
    InGameMenu* menu = gInGameMenu;
    ASSERT_NE(menu, nullptr);
    Step(20);
    // Escape arrives both as the back key and in the key snapshots.
    menu->Back();
    Tap(41);
    Step(20);
    EXPECT_FALSE(menu->IsKilled());
    EXPECT_FALSE(menu->mMapMode);
    EXPECT_EQ(menu->mFocus, InGameMenu::kMap);
    EXPECT_TRUE(world->paused);
    // A new press of Escape resumes from the pause screen.
    Key(41, true);
    Step(3);
    Key(41, false);
    Step(12);
    EXPECT_EQ(gInGameMenu, nullptr);  // closed and deleted
    EXPECT_FALSE(world->paused);
}

TEST_F(PauseMenuTest, BackFromTheMapOfAPageLevelShowsThePagesPauseScreen)
{
    PageLevel page;
    InstallGameWebMenuLink(&page);
    Tap(43);
    InGameMenu* menu = gInGameMenu;
    ASSERT_NE(menu, nullptr);
    Step(20);
    Tap(41);
    EXPECT_EQ(page.pauses, 1);
    EXPECT_TRUE(gInGameMenu == nullptr || gInGameMenu->IsKilled());
    EXPECT_TRUE(world->paused);
    InstallGameWebMenuLink(nullptr);
}

}  // namespace

TEST(PauseMapHelp, SpeaksOfTheDeviceLastUsed)
{
    struct Case
    {
        int device;
        bool touch;
        char const* move;
        char const* resume;
    };
    // clang-format off
    Case const cases[] = {
        {InGameMenu::kMapKeys,  false, "ARROWS TO MOVE MAP", "TAB TO RESUME GAME   ESCAPE TO GO BACK"},
        {InGameMenu::kMapKeys,  true,  "ARROWS TO MOVE MAP", "TAB TO RESUME GAME   ESCAPE TO GO BACK"},
        {InGameMenu::kMapMouse, false, "DRAG TO MOVE MAP",   "CLICK TO RESUME GAME"},
        {InGameMenu::kMapMouse, true,  "SWIPE TO MOVE MAP",  "TAP TO RESUME GAME"},
        {InGameMenu::kMapPad,   false, "STICK TO MOVE MAP",  "A TO RESUME GAME   B TO GO BACK"},
    };
    // clang-format on
    for (Case const& c : cases)
    {
        MapHelp help = MapHelpTexts(c.device, c.touch, String("Tab"), String("Escape"));
        EXPECT_STREQ(help.move.c(), c.move) << c.device << c.touch;
        EXPECT_STREQ(help.resume.c(), c.resume) << c.device << c.touch;
    }
}
