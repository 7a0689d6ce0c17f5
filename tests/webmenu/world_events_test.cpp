// The game's events with a running world: the pause and win texts with the robot's and the
// world's counters, and the "pause" command pressing the world's own pause button.
#include <gtest/gtest.h>

#include "game/items/pickup.h"
#include "game/text_world_support.h"
#include "platform/os_core.h"
#include "platform/platform_test_home.h"
#include "webmenu/webmenu_test_support.h"

using namespace webmenutest;

namespace
{
// Checks the event texts the web menu sends about a live World, by running it against a recording
// host, a fake game and a fake online link. A test writes counters straight into a small world
// built from a text map, sets gWebMenuState, then drives the menu with queued JSON commands,
// Update calls or the world's own Win. The last event the host received is compared with the
// expected text. The menu's state is global, so it is reset before and after each test, and the
// fake game must be pointed at the new world whenever a test replaces it.
class WorldEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        OS_Core::InstallEngineLink();
        ResetWebMenuForTests();
        InstallWebMenuHost(&host);
        InstallWebMenuGame(&game);
        InstallWebMenuOnlineLink(&online);
        // The host, game and online link are installed before the menu starts, and after the reset
        // that clears the previous test's state.
        StartWebMenu();
        world = std::make_unique<gametest::TextWorld>(std::vector<std::string>{
            "#######",
            "#R....#",
            "#######",
        });
        game.world = world->world;
        // Drops whatever starting the menu sent, so LastEvent sees only what the test itself
        // causes.
        host.sent.clear();
    }
    void TearDown() override
    {
        // The world goes while the menu and the fakes are still installed; the fakes are members
        // of this fixture, so their pointers are then withdrawn before they die.
        world.reset();
        ResetWebMenuForTests();
        InstallWebMenuHost(nullptr);
        InstallWebMenuGame(nullptr);
        InstallWebMenuOnlineLink(nullptr);
    }
    std::string LastEvent()
    {
        // Searches from the newest call backwards, so later calls of another kind do not hide the
        // event. The show flag becomes a suffix, letting one comparison cover both; no event gives
        // an empty string.
        for (auto it = host.sent.rbegin(); it != host.sent.rend(); ++it)
            if (it->fn == "vzdEvent") return it->text + (it->show ? " +show" : "");
        return "";
    }

    RecordingHost host;
    FakeGame game;
    FakeOnline online;
    std::unique_ptr<gametest::TextWorld> world;
};

TEST_F(WorldEventsTest, PauseTextFromTheWorldAndItsIcons)
{
    World& w = *world->world;
    w.shownTime = 1234;
    // The expected timer is 1234, so the catch-up of 5 does not enter the text.
    w.timeCatchUp = 5;
    w.coinsTaken = 3;
    w.coinsTotal = 10;
    w.robot->goldKeys = 2;
    w.robot->lazorPower = 4;
    int tracks = Pickup::PowerupID(21);
    // The step loses its fraction, 48.9 giving 48, and ids 34 and 35 come out as 65 and 72 while
    // 42 stays 42.
    game.icons = {{57, 3, 48.9f}, {34, 1, 40}, {35, 2, 40}, {42, 2, 40}, {tracks, 1, 40}};

    // "pause" presses the world's pause button only while playing.
    host.Queue(R"({"cmd":"pause","id":1})");
    gWebMenuBridge->Update();
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    EXPECT_FALSE(w.paused);
    gWebMenuState = MenuState::kPlaying;
    host.Queue(R"({"cmd":"pause","id":1})");
    gWebMenuBridge->Update();
    EXPECT_EQ(gWebMenuState, MenuState::kPaused);
    EXPECT_TRUE(w.paused);
    EXPECT_EQ(LastEvent(),
              "{ev:'paused',timer:1234,halted:true,goldKeys:2,apps:[{id:57,count:3,step:48,coins:3,"
              "maxCoins:10},{id:65,count:1,step:40},{id:72,count:2,step:40,lazor:4},"
              "{id:42,count:2,step:40},{id:'tracks',count:1,step:40}],device:'keys'} +show");

    // "resume" lets the world run again.
    host.Queue(R"({"cmd":"resume","id":1})");
    gWebMenuBridge->Update();
    EXPECT_FALSE(w.paused);
    EXPECT_EQ(gWebMenuState, MenuState::kPlaying);
}

TEST_F(WorldEventsTest, WonTextCountsWhatTheRobotHolds)
{
    World& w = *world->world;
    w.shownTime = 5000;
    w.hasDied = true;
    // The penalty of 2000 is reported as deaths:2, while the timer stays at 5000.
    w.timePenalty = 2000;
    w.coinsTaken = 7;
    Robot& r = *w.robot;
    r.apps[Robot::kAppJump] = true;
    r.apps[Robot::kAppRocket] = true;
    r.apps[Robot::kAppTracks] = true;
    r.apps[Robot::kAppBlueKeycard] = true;
    r.lazorPower = 2;
    r.goldKeys = 1;
    r.crystals = 4;
    r.hitPoints = 3;
    online.community = 77;
    online.highscore = "NEW BEST!";
    gWebMenuState = MenuState::kPlaying;
    w.Win();
    EXPECT_EQ(gWebMenuState, MenuState::kJustWon);
    // Win only reaches kJustWon; the won screen and the paused world follow within these 20
    // updates.
    for (int i = 0; i < 20; ++i) gWebMenuBridge->Update();
    EXPECT_EQ(gWebMenuState, MenuState::kWonScreen);
    EXPECT_TRUE(w.paused);
    EXPECT_EQ(LastEvent(),
              "{ev:'won',timer:5000,died:true,deaths:2,apps:{jump:1,gun_control:2,zoom:1,tracks:1,"
              "blue_keycard:1,gold_keycards:1,crystals:4,hearts:3,bitcoins:7},level:77,"
              "highscore:\"NEW BEST!\",unrecorded:false,device:'keys'} +show");

    // A run whose recording could not be written says so on the won screen.
    game.unrecorded = true;
    world = std::make_unique<gametest::TextWorld>(std::vector<std::string>{
        "#######",
        "#R....#",
        "#######",
    });
    game.world = world->world;
    gWebMenuState = MenuState::kPlaying;
    world->world->Win();
    for (int i = 0; i < 20; ++i) gWebMenuBridge->Update();
    EXPECT_NE(LastEvent().find("unrecorded:true"), std::string::npos) << LastEvent();
}
TEST_F(WorldEventsTest, ABuiltInLevelWonOnThePageEntersItsTimeAndSavesItWithTheWin)
{
    World& w = *world->world;
    w.shownTime = 1168;
    // A community level won on the page has no best list here.
    gWebMenuState = MenuState::kPlaying;
    // No "play" command has named a built-in level yet, so this win must leave the best times
    // empty.
    w.Win();
    EXPECT_TRUE(game.bestTimes.empty());

    world = std::make_unique<gametest::TextWorld>(std::vector<std::string>{
        "#######",
        "#R....#",
        "#######",
    });
    game.world = world->world;
    world->world->shownTime = 1168;
    gWebMenuState = MenuState::kMenu;
    host.Queue(R"({"cmd":"play","args":{"kind":"builtin","index":2},"id":1})");
    gWebMenuBridge->Update();
    gWebMenuState = MenuState::kPlaying;
    // Read after the "play" command, so the final check counts only the save made by the win.
    int saves = game.gameDataSaves;
    world->world->Win();
    ASSERT_EQ(game.wonLevels.size(), 1u);
    ASSERT_EQ(game.bestTimes.size(), 1u);
    EXPECT_EQ(game.bestTimes[0][0], game.wonLevels[0]);
    EXPECT_EQ(game.bestTimes[0][1], 1168);
    // The third value is the save count at the moment of entry; equality with the earlier count
    // proves the order.
    EXPECT_EQ(game.bestTimes[0][2], saves) << "the time is entered before the game data is saved";
    EXPECT_EQ(game.gameDataSaves, saves + 1);
}
}  // namespace
