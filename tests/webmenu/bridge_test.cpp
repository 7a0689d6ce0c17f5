// The bridge headless through the null host: page messages in, exact replies and events out, and
// the menu states.
#include <gtest/gtest.h>

#include <set>

#include "app/app_test_support.h"
#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "game/game_links.h"
#include "engine/zarn_iobuffer.h"
#include "platform/os_core.h"
#include "platform/platform_test_home.h"
#include "shell/zarn_shell_links.h"
#include "webmenu/internal/webmenu_commands.h"
#include "webmenu/webmenu_program.h"
#include "webmenu/webmenu_test_support.h"

using namespace webmenutest;

namespace
{
class BridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        OS_Core::InstallEngineLink();
        unsetenv("QJT_HIDDEN");
        StartBridge(host, game, online);
    }
    void TearDown() override { StopBridge(); }

    std::vector<std::string> Send(std::vector<std::string> const& messages)
    {
        return SendToBridge(host, messages);
    }
    std::string Ask(std::string const& message) { return AskBridge(host, message); }
    std::vector<std::string> Events()
    {
        std::vector<std::string> events;
        for (auto const& s : host.sent)
            if (s.fn == "vzdEvent") events.push_back(s.text + (s.show ? " +show" : ""));
        return events;
    }
    void Update(int n)
    {
        for (int i = 0; i < n; ++i) gWebMenuBridge->Update();
    }

    RecordingHost host;
    FakeGame game;
    FakeOnline online;
};

TEST_F(BridgeTest, ProtocolVectors)
{
    EXPECT_EQ(Ask(R"({"cmd":"state","id":7})"), "{id:7,result:{game:false,viewing:false,state:0}}");
    EXPECT_TRUE(Send({R"({"cmd":"state"})"}).empty());
    EXPECT_EQ(Ask(R"({"cmd":"nope","id":"12"})"),
              "{id:12,result:null,error:\"unknown command nope\"}");
    EXPECT_EQ(Ask(R"({"cmd":"nope","id":"twelve"})"),
              "{id:0,result:null,error:\"unknown command nope\"}");
    EXPECT_EQ(Ask(R"({"id":3})"), "{id:3,result:null,error:\"unknown command \"}");
    EXPECT_TRUE(Send({R"({"cmd":"state","id":1)"}).empty());
    EXPECT_TRUE(Send({R"({"cmd":"nope"})"}).empty());
    // Names are compared exactly.
    EXPECT_EQ(Ask(R"({"cmd":"State","id":2})"),
              "{id:2,result:null,error:\"unknown command State\"}");
    EXPECT_EQ(Ask(R"({"cmd":"info","id":4})"),
              "{id:4,result:{platform:'mac',version:\"10.0\",release:\"v0.0.53\"}}");
    // Messages of one update are handled in arrival order.
    auto both = Send({R"({"cmd":"runs.waiting","id":1})", R"({"cmd":"mine.list","id":2})"});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], "{id:1,result:0}");
    EXPECT_EQ(both[1], "{id:2,result:[]}");
    // A reply never shows the page by itself.
    for (auto const& s : host.sent) EXPECT_FALSE(s.show);
}

TEST_F(BridgeTest, BuiltinListAndTimes)
{
    std::string fresh = "[";
    for (int i = 0; i < 11; ++i)
        fresh += std::string(i ? "," : "") + "{won:false,resume:false,times:[]}";
    fresh += "]";
    EXPECT_EQ(Ask(R"({"cmd":"builtin.list","id":1})"), "{id:1,result:" + fresh + "}");

    struct
    {
        int score;
        char const* text;
    } const times[] = {{3049, "1:00"},      {3050, "1:01"}, {179999, "59:59"},
                       {180000, "1:00:00"}, {50, "0:01"},   {183050, "1:01:01"}};
    for (auto const& t : times) EXPECT_EQ(WebMenuTimeText(t.score), t.text) << t.score;

    // Page index 1 is slot 2; page index 0 slot 0.
    game.won.insert(2);
    game.scores[2] = {3049, 180000, 4000, 5000};
    game.scores[0] = {30, 6000};
    game.resumeSaves.insert("sandbox://RESUME_EXPERTLEVEL.sav");
    std::string reply = Ask(R"({"cmd":"builtin.list","id":1})");
    EXPECT_NE(
        reply.find(
            "[{won:false,resume:false,times:[]},{won:true,resume:true,times:[\"1:00\",\"1:00:00\",\"1:20\"]},"),
        std::string::npos)
        << reply;
}

TEST_F(BridgeTest, PlayStartsAndHidesInTheSecondUpdate)
{
    EXPECT_EQ(Ask(R"({"cmd":"play","args":{"kind":"builtin","index":11},"id":1})"),
              "{id:1,result:true}");
    EXPECT_TRUE(game.started.empty());
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);

    auto replies = Send({R"({"cmd":"play","args":{"kind":"builtin","index":3},"id":1})",
                         R"({"cmd":"play","args":{"kind":"builtin","index":4},"id":2})"});
    EXPECT_EQ(replies, (std::vector<std::string>{"{id:1,result:true}", "{id:2,result:true}"}));
    ASSERT_EQ(game.started.size(), 1u);
    EXPECT_EQ(game.started[0], "data://ELECTRICMAYHEM.wumble|RESUME_ELECTRICMAYHEM.sav");
    EXPECT_EQ(game.builtinSlot, 5);
    EXPECT_EQ(gWebMenuBuiltin, 3);
    EXPECT_EQ(gWebMenuState, MenuState::kLevelStarting);
    EXPECT_TRUE(WebMenuPlaying());
    Update(1);
    EXPECT_EQ(gWebMenuState, MenuState::kLevelStarting);
    EXPECT_TRUE(Events().empty());
    Update(1);
    EXPECT_EQ(gWebMenuState, MenuState::kPlaying);
    EXPECT_EQ(Events(), (std::vector<std::string>{"{ev:'playing'}"}));
    EXPECT_FALSE(host.IsVisible());
    EXPECT_TRUE(host.textInput);
}

TEST_F(BridgeTest, PlayCommunityAndMine)
{
    std::string file = WebMenu_Base64Encode(std::string("VZDL\x01rest", 9));
    Ask(R"({"cmd":"play","args":{"kind":"community","id":42,"name":"N","author":"A","plazID":"p9","oneUp":true,"file":")" +
        file + R"(","resume":false},"id":1})");
    ASSERT_EQ(game.started.size(), 1u);
    EXPECT_EQ(game.started[0], "sandbox://downloaded.zibble|PZRESUME-42.sav");
    EXPECT_EQ(online.community, 42);
    ASSERT_EQ(online.remembered.size(), 4u);
    EXPECT_EQ(online.remembered[3].second, "9223372036854775808");
    EXPECT_EQ(online.remembered[2], (std::pair<std::string, std::string>("PLAZID", "p9")));
    IOBuffer written;
    written.SetFileSource("sandbox://downloaded.zibble");
    EXPECT_EQ(written.GetLength(), 9);

    ResetWebMenuForTests();
    StartWebMenu();
    game.started.clear();
    // "resume": false removes the save first.
    IOBuffer save;
    save.WriteRaw("x", 1);
    save.CommitFile("sandbox://MLTEST-My Level.sav");
    ASSERT_TRUE(DoesFileExist("sandbox://MLTEST-My Level.sav"));
    Ask(R"({"cmd":"play","args":{"kind":"mine","name":"My Level","resume":false},"id":1})");
    ASSERT_EQ(game.started.size(), 1u);
    EXPECT_EQ(game.started[0], "sandbox://EXTRALEVELS64/My Level.zibble|MLTEST-My Level.sav");
    EXPECT_EQ(online.testPlay, "My Level");
    EXPECT_FALSE(DoesFileExist("sandbox://MLTEST-My Level.sav"));

    // An unknown kind starts nothing, but the context was reset all the same.
    ResetWebMenuForTests();
    StartWebMenu();
    online.community = 9;
    EXPECT_EQ(Ask(R"({"cmd":"play","args":{"kind":"other"},"id":1})"), "{id:1,result:true}");
    EXPECT_EQ(online.community, -1);
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
}

TEST_F(BridgeTest, PauseResumeQuitAndStates)
{
    Ask(R"({"cmd":"play","args":{"kind":"builtin","index":0},"id":1})");
    Update(2);
    ASSERT_EQ(gWebMenuState, MenuState::kPlaying);
    host.sent.clear();

    WebMenuPause();
    EXPECT_EQ(gWebMenuState, MenuState::kPaused);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{
                  "{ev:'paused',timer:0,halted:false,goldKeys:0,apps:[],device:'keys'} +show"}));
    // Commands that do not fit the state answer true and do nothing.
    EXPECT_EQ(Ask(R"({"cmd":"pause","id":1})"), "{id:1,result:true}");
    EXPECT_EQ(Ask(R"({"cmd":"resume","id":1})"), "{id:1,result:true}");
    EXPECT_EQ(gWebMenuState, MenuState::kPlaying);
    EXPECT_FALSE(host.IsVisible());
    EXPECT_EQ(game.touchRefreshes, 1);
    EXPECT_EQ(Ask(R"({"cmd":"resume","id":1})"), "{id:1,result:true}");
    EXPECT_EQ(game.touchRefreshes, 1);

    // "quit" while the page is hidden shows it again and leaves the level.
    host.shows.clear();
    Ask(R"({"cmd":"quit","id":1})");
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    ASSERT_FALSE(host.shows.empty());
    EXPECT_TRUE(host.shows.back());
    EXPECT_EQ(game.cleanups, 1);
    EXPECT_EQ(gWebMenuBuiltin, -1);
    EXPECT_EQ(game.music.back(), "in:title/1.000000");

    // "quit" in states 0, 1 and 5 does nothing.
    Ask(R"({"cmd":"quit","id":1})");
    EXPECT_EQ(game.cleanups, 1);
}

// The pause screen names the device that paused: the mouse after a click (the round pause
// button), the keys after a key (Escape), so that the page's hints speak of it.
TEST_F(BridgeTest, ThePauseEventNamesTheDeviceUsedLast)
{
    apptest::TestApp app;
    Ask(R"({"cmd":"play","args":{"kind":"builtin","index":0},"id":1})");
    Update(2);
    ASSERT_EQ(gWebMenuState, MenuState::kPlaying);
    struct Case
    {
        int message;
        char const* device;
    };
    for (Case c : {Case{OS_Core::kTouchStart, "mouse"}, Case{OS_Core::kKeyDown, "keys"},
                   Case{OS_Core::kTouchStart, "mouse"}, Case{OS_Core::kBack, "keys"}})
    {
        app.System_ProcessMessage(c.message, 0, 41, 0, 0, nullptr);
        if (c.message == OS_Core::kTouchStart)
            app.System_ProcessMessage(OS_Core::kTouchEnd, 0, 0, 0, 0, nullptr);
        host.sent.clear();
        WebMenuPause();
        std::vector<std::string> events = Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_NE(events[0].find(std::string(",device:'") + c.device + "'}"), std::string::npos)
            << events[0];
        Ask(R"({"cmd":"resume","id":1})");
        ASSERT_EQ(gWebMenuState, MenuState::kPlaying);
    }
}

// Every command of the table sent in each state it is not allowed in: the entry's refused
// result, and the state, the page and the game are left as they were.
TEST_F(BridgeTest, CommandsOutsideTheirStatesAnswerTheirRefusedResult)
{
    std::set<std::string> names;
    for (webmenu::BridgeCommand const& command : webmenu::BridgeCommands())
    {
        EXPECT_TRUE(names.insert(command.name).second) << "twice in the table: " << command.name;
        EXPECT_EQ(webmenu::FindBridgeCommand(command.name), &command);
        for (int state = MenuState::kMenu; state < MenuState::kCount; ++state)
        {
            if (command.states & webmenu::StateBit(state)) continue;
            gWebMenuState = state;
            gWebMenuBridge->updateCount = 0;  // the level start and the win wait their updates
            bool const visible = host.IsVisible();
            int const cleanups = game.cleanups;
            EXPECT_EQ(Ask(std::string(R"({"cmd":")") + command.name + R"(","id":1})"),
                      std::string("{id:1,result:") + command.refused + "}")
                << command.name << " in state " << state;
            EXPECT_EQ(gWebMenuState, state) << command.name;
            EXPECT_EQ(host.IsVisible(), visible) << command.name;
            EXPECT_EQ(game.cleanups, cleanups) << command.name;
        }
    }
    gWebMenuState = MenuState::kMenu;
    EXPECT_EQ(webmenu::FindBridgeCommand(std::string("state\0x", 7)), nullptr)
        << "the whole name counts";
}

TEST_F(BridgeTest, WonScreenComesOnTheTwentiethUpdate)
{
    Ask(R"({"cmd":"play","args":{"kind":"builtin","index":2},"id":1})");
    Update(2);
    IOBuffer save;
    save.WriteRaw("x", 1);
    save.CommitFile("sandbox://RESUME_SHORTBOSSY.sav");
    online.highscore = "NEW BEST \xff";
    host.sent.clear();
    WebMenuLevelWon(nullptr);
    EXPECT_EQ(gWebMenuState, MenuState::kJustWon);
    EXPECT_FALSE(WebMenuPlaying());
    EXPECT_EQ(game.wonLevels, (std::vector<int>{4}));
    EXPECT_EQ(game.gameDataSaves, 1);
    EXPECT_EQ(game.saveNameCleared, 1);
    EXPECT_FALSE(DoesFileExist("sandbox://RESUME_SHORTBOSSY.sav"));
    Update(19);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(gWebMenuState, MenuState::kJustWon);
    Update(1);
    EXPECT_EQ(gWebMenuState, MenuState::kWonScreen);
    // Invalid UTF-8 is replaced, so the reply is never lost.
    EXPECT_EQ(Events(),
              (std::vector<std::string>{
                  "{ev:'won',timer:0,died:false,deaths:0,apps:{},level:-1,"
                  "highscore:\"NEW BEST \xEF\xBF\xBD\",unrecorded:false,device:'keys'} +show"}));
    EXPECT_EQ(game.sounds.back(), "win@1.000000");

    // "quit" in state 6 leaves the level and shows the page, which would else stay hidden over
    // an empty window.
    WebMenuLevelWon(nullptr);
    host.shows.clear();
    Ask(R"({"cmd":"quit","id":1})");
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    ASSERT_FALSE(host.shows.empty());
    EXPECT_TRUE(host.shows.back());
}

// The world's pause (menu key, back key, pause button) asks the game's web menu link: a level the
// page started is the page's until it is left, so a second pause while the page shows its pause
// or won screen neither opens the engine's own pause menu nor sends another event.
TEST_F(BridgeTest, TheWorldsPauseBelongsToThePageWhileItRunsALevel)
{
    EXPECT_FALSE(GameWebMenu().Playing());
    Ask(R"({"cmd":"play","args":{"kind":"builtin","index":0},"id":1})");
    EXPECT_TRUE(GameWebMenu().Playing());
    Update(2);
    ASSERT_EQ(gWebMenuState, MenuState::kPlaying);
    host.sent.clear();
    GameWebMenu().Pause();
    EXPECT_EQ(gWebMenuState, MenuState::kPaused);
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_TRUE(GameWebMenu().Playing());
    GameWebMenu().Pause();
    EXPECT_EQ(gWebMenuState, MenuState::kPaused);
    EXPECT_EQ(Events().size(), 1u);

    Ask(R"({"cmd":"resume","id":1})");
    WebMenuLevelWon(nullptr);
    EXPECT_TRUE(GameWebMenu().Playing());
    GameWebMenu().Pause();
    EXPECT_EQ(gWebMenuState, MenuState::kJustWon);
    Update(20);
    EXPECT_EQ(gWebMenuState, MenuState::kWonScreen);
    EXPECT_TRUE(GameWebMenu().Playing());
    GameWebMenu().Pause();
    EXPECT_EQ(gWebMenuState, MenuState::kWonScreen);

    Ask(R"({"cmd":"quit","id":1})");
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    EXPECT_FALSE(GameWebMenu().Playing());
}

TEST_F(BridgeTest, ReplaysAndEvents)
{
    game.viewerBusy = true;
    EXPECT_EQ(Ask(R"({"cmd":"watch","args":{"run":"r1"},"id":1})"), "{id:1,result:false}");
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    game.viewerBusy = false;
    EXPECT_EQ(Ask(R"({"cmd":"watch","args":{"run":"r1"},"id":1})"), "{id:1,result:true}");
    EXPECT_EQ(gWebMenuState, MenuState::kWatchingReplay);
    EXPECT_EQ(game.watched, (std::vector<std::string>{"r1"}));
    EXPECT_FALSE(host.IsVisible());
    host.sent.clear();
    WebMenuLeftLevel();
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    EXPECT_EQ(Events(), (std::vector<std::string>{"{ev:'left'} +show"}));
    host.sent.clear();
    WebMenuLeftLevel();
    EXPECT_TRUE(host.sent.empty());

    // A viewer that cannot be made keeps the menu in front.
    game.watchWorks = false;
    EXPECT_EQ(Ask(R"({"cmd":"watch","args":{"run":"r2"},"id":1})"), "{id:1,result:false}");
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    EXPECT_TRUE(host.IsVisible());

    host.sent.clear();
    gWebMenuState = MenuState::kPlaying;
    WebMenuWatchFailed("bad \"run\"");
    WebMenuTell("hi\n");
    WebMenuMyLevelsChanged();
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"{ev:'watchFailed',text:\"bad \\\"run\\\"\"} +show",
                                        "{ev:'tell',text:\"hi\\u000a\"}", "{ev:'tested'}"}));
}

TEST_F(BridgeTest, DefaultGameWithoutAnApplication)
{
    // The real layers' calls with no application object: no session, nothing starts, the menu
    // stays in front.
    InstallWebMenuGame(nullptr);
    EXPECT_EQ(Ask(R"({"cmd":"state","id":7})"), "{id:7,result:{game:false,viewing:false,state:0}}");
    EXPECT_EQ(Ask(R"({"cmd":"play","args":{"kind":"builtin","index":0},"id":1})"),
              "{id:1,result:true}");
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    Update(3);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Ask(R"({"cmd":"builtin.list","id":1})").substr(0, 50),
              "{id:1,result:[{won:false,resume:false,times:[]},{w");
    EXPECT_EQ(Ask(R"({"cmd":"watch","args":{"run":"x"},"id":1})"), "{id:1,result:false}");
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
}

TEST_F(BridgeTest, StartupRunHidesThePage)
{
    ResetWebMenuForTests();
    game.startupRun = true;
    StartWebMenu();
    EXPECT_EQ(gWebMenuState, MenuState::kWatchingReplay);
    EXPECT_FALSE(host.IsVisible());
}

TEST_F(BridgeTest, WebMenuOffWithHidden)
{
    setenv("QJT_HIDDEN", "", 1);
    EXPECT_FALSE(WebMenuOn());
    EXPECT_FALSE(WebMenuOpened("sandbox://x.zibble"));
    unsetenv("QJT_HIDDEN");
    EXPECT_TRUE(WebMenuOn());
}

TEST_F(BridgeTest, SettingsAndSession)
{
    game.soundVolume = 0.5f;
    game.tagFilter = "EASY\"";
    game.flags["RestartWindow"] = true;
    EXPECT_EQ(Ask(R"({"cmd":"settings.get","id":1})"),
              "{id:1,result:{sound:0.500000,music:0.750000,tagFilter:\"EASY\\\"\",noFlashes:false,"
              "restartConfirm:true,touch:false,fullscreen:false}}");
    Ask(R"({"cmd":"settings.set","args":{"fullscreen":"yes"},"id":1})");
    EXPECT_TRUE(game.fullscreenAsked.empty());
    EXPECT_EQ(game.settingsSaves, 1);
    Ask(R"({"cmd":"settings.set","args":{"noFlashes":"true","restartConfirm":1,"fullscreen":true,"music":"0.25"},"id":1})");
    EXPECT_TRUE(game.flags["NoFlashes"]);
    EXPECT_FALSE(game.flags["RestartWindow"]);
    EXPECT_EQ(game.fullscreenAsked, (std::vector<bool>{true}));
    EXPECT_FLOAT_EQ(game.musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(game.soundVolume, 0.5f);

    Ask(R"({"cmd":"session.set","args":{"token":"t\u00e9","name":"Ann"},"id":1})");
    EXPECT_EQ(Ask(R"({"cmd":"session.get","id":2})"),
              "{id:2,result:{token:\"t\xC3\xA9\",name:\"Ann\"}}");
}

// Volumes from the page are numbers from 0 to 1: clamped when outside, ignored when no number.
TEST_F(BridgeTest, VolumesFromThePageAreChecked)
{
    struct
    {
        char const* sent;
        float stored;
    } const cases[] = {
        {R"("0.25")", 0.25f}, {"0.75", 0.75f},     {"1.5", 1.0f},
        {"-2", 0.0f},         {R"("nan")", 0.4f},  {R"("inf")", 0.4f},
        {"1e999", 0.4f},      {R"("-inf")", 0.4f}, {R"("NaN")", 0.4f},
    };
    for (auto const& c : cases)
    {
        game.soundVolume = 0.4f;
        game.musicVolume = 0.4f;
        Ask(std::string(R"({"cmd":"settings.set","args":{"sound":)") + c.sent +
            ",\"music\":" + c.sent + R"(},"id":1})");
        EXPECT_FLOAT_EQ(game.soundVolume, c.stored) << c.sent;
        EXPECT_FLOAT_EQ(game.musicVolume, c.stored) << c.sent;
    }
}

std::vector<std::string>* gSunk = nullptr;
void Sink(char const* line)
{
    if (gSunk) gSunk->push_back(line);
}

// A page's "log" text is cut to its most; a message larger than any command needs is not read.
TEST_F(BridgeTest, PageMessagesAreBounded)
{
    std::vector<std::string> lines;
    gSunk = &lines;
    ConsoleSink before = gConsoleSink;
    gConsoleSink = Sink;
    Ask(R"({"cmd":"log","args":{"text":")" + std::string(WebMenuBridge::kMaxLogTextBytes, 'a') +
        R"("}})");
    Ask(R"({"cmd":"log","args":{"text":")" + std::string(1 << 20, 'b') + R"("}})");
    std::string huge = R"({"cmd":"settings.set","args":{"music":"0.125","tagFilter":")" +
                       std::string(WebMenuBridge::kMaxMessageBytes, 'c') + R"("},"id":1})";
    EXPECT_EQ(Ask(huge), "<0 replies>");
    gConsoleSink = before;
    gSunk = nullptr;

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Web menus: " + std::string(WebMenuBridge::kMaxLogTextBytes, 'a'));
    EXPECT_EQ(lines[1], "Web menus: " + std::string(WebMenuBridge::kMaxLogTextBytes, 'b') +
                            " ... (" + std::to_string((1 << 20) - WebMenuBridge::kMaxLogTextBytes) +
                            " more bytes cut)");
    EXPECT_NE(lines[2].find("is refused"), std::string::npos) << lines[2];
    EXPECT_FLOAT_EQ(game.musicVolume, 0.75f);
}

// Each command reads a message only up to what it carries, looked at before it is parsed: a
// setting is refused at once where a level's bytes pass, and a long list of tiny values is
// refused whatever the command.
TEST_F(BridgeTest, EachCommandHasItsOwnMessageBound)
{
    std::vector<std::string> lines;
    gSunk = &lines;
    ConsoleSink before = gConsoleSink;
    gConsoleSink = Sink;
    std::string setting = R"({"cmd":"settings.set","id":7,"args":{"music":"0.125","tagFilter":")" +
                          std::string(200 << 10, 'c') + R"("}})";
    EXPECT_EQ(Ask(setting), R"({id:7,result:null,error:"the message is too large"})");
    EXPECT_FLOAT_EQ(game.musicVolume, 0.75f);
    std::string list = R"({"cmd":"mine.write","args":{"name":"x","file":[)";
    for (int i = 0; i < 100000; i++) list += "0,";
    list += R"(0]},"id":8})";
    EXPECT_EQ(Ask(list), R"({id:8,result:null,error:"the message is too large"})");
    // Without an id there is nothing to answer.
    EXPECT_EQ(Ask(R"({"cmd":"state","args":")" + std::string(100 << 10, 'd') + R"("})"),
              "<0 replies>");
    gConsoleSink = before;
    gSunk = nullptr;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"settings.set\" of"), std::string::npos) << lines[0];
    // A name written with escapes is no command's: the smallest bound holds.
    webmenu::MessageOutline outline =
        webmenu::OutlineMessage(R"({"args":{"cmd":"no","id":1},"cmd":"mine.w\u0072ite","id":-12})");
    EXPECT_EQ(outline.cmd, "");
    EXPECT_EQ(outline.id, "-12");
    outline =
        webmenu::OutlineMessage(R"( { "id" : 3 , "cmd" : "log" , "args" : [1,2,{"a":"]"}] } )");
    EXPECT_EQ(outline.cmd, "log");
    EXPECT_EQ(outline.id, "3");
    EXPECT_EQ(outline.values, 13u);
}

TEST_F(BridgeTest, SoundsMusicAndLog)
{
    Send({R"({"cmd":"sound","args":{"name":"click"}})", R"({"cmd":"sound","args":{"name":"x"}})",
          R"({"cmd":"music","args":{"name":"erase"}})", R"({"cmd":"music","args":{"name":"?"}})"});
    EXPECT_EQ(game.sounds, (std::vector<std::string>{"click@1.000000", "select@1.250000"}));
    ASSERT_GE(game.music.size(), 2u);
    EXPECT_EQ(game.music[game.music.size() - 2], "in:erase/0.500000");
    EXPECT_EQ(game.music.back(), "in:/0.500000");
}

TEST_F(BridgeTest, PicturesAndPageDocument)
{
    // The null host delivers an empty picture later.
    EXPECT_TRUE(Send({R"({"cmd":"issue.screen","id":"5x"})"}).empty());
    WebMenu_Pump();
    ASSERT_FALSE(host.sent.empty());
    EXPECT_EQ(host.sent.back().text, "{id:5,result:null}");
    Send({R"({"cmd":"issue.screen"})"});
    WebMenu_Pump();
    EXPECT_EQ(host.sent.back().text, "{id:0,result:null}");

    unsetenv("VZD_TOUR_DIR");
    EXPECT_EQ(Ask(R"({"cmd":"tour.shot","args":{"name":"a"},"id":1})"), "{id:1,result:false}");
    setenv("VZD_TOUR_DIR", "/tmp", 1);
    EXPECT_EQ(Ask(R"({"cmd":"tour.shot","args":{"name":"Abc"},"id":1})"), "{id:1,result:false}");
    EXPECT_TRUE(Send({R"({"cmd":"tour.shot","args":{"name":"a-1"},"id":2})"}).empty());
    WebMenu_Pump();
    EXPECT_EQ(host.sent.back().text, "{id:2,result:false}");
    unsetenv("VZD_TOUR_DIR");

    EXPECT_EQ(Ask(R"({"cmd":"issue.level","id":1})"), "{id:1,result:null}");
    gLevelShot = std::string(640 * 320 * 4, '\0');
    gLevelShotWidth = 640;
    EXPECT_EQ(Ask(R"({"cmd":"issue.level","id":1})").substr(0, 44),
              "{id:1,result:{width:640,height:320,pixels:\"A");

    EXPECT_EQ(Ask(R"({"cmd":"wins.get","id":1})"), "{id:1,result:null}");
    Ask(R"({"cmd":"wins.set","args":{"text":"{\"a\": [1, 2.5e3, \"x<\/script>\"], \"b\":true}"},"id":1})");
    EXPECT_EQ(Ask(R"({"cmd":"wins.get","id":1})"),
              "{id:1,result:{\"a\":[1,2.5e3,\"x</script>\"],\"b\":true}}");
    // The file's own text never reaches the page: a bare word is not passed on.
    Ask(R"({"cmd":"wins.set","args":{"text":"{\"a\":alert}"},"id":1})");
    std::string reply = Ask(R"({"cmd":"wins.get","id":1})");
    EXPECT_EQ(reply.find("alert"), std::string::npos) << reply;
    Ask(R"({"cmd":"wins.set","args":{"text":"{"},"id":1})");
    EXPECT_EQ(Ask(R"({"cmd":"wins.get","id":1})"), "{id:1,result:null}");
}

TEST_F(BridgeTest, OpenedLevels)
{
    EXPECT_EQ(Ask(R"({"cmd":"opened.take","args":{"add":true},"id":1})"), "{id:1,result:0}");
    EXPECT_EQ(Ask(R"({"cmd":"opened.next","id":1})"), "{id:1,result:null}");
    IOBuffer file;
    file.WriteRaw("VZDL\x00", 5);
    file.CommitFile("sandbox://drop/My.level.zibble");
    host.sent.clear();
    EXPECT_TRUE(WebMenuOpened("sandbox://drop/My.level.zibble"));
    EXPECT_EQ(Events(), (std::vector<std::string>{"{ev:'opened'}"}));
    EXPECT_EQ(
        Ask(R"({"cmd":"opened.next","id":1})"),
        "{id:1,result:{file:\"sandbox://drop/My.level.zibble\",name:\"My.level\",existing:\"\",check:-1}}");
    // While the editor holds a level nothing is offered.
    host.sent.clear();
    Ask(R"({"cmd":"editor.open","args":{"name":"Lvl"},"id":1})");
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Ask(R"({"cmd":"opened.next","id":1})"), "{id:1,result:null}");
    EXPECT_TRUE(WebMenuEditing("LVL"));
    Ask(R"({"cmd":"editor.open","args":{"name":""},"id":1})");
    EXPECT_EQ(Events(), (std::vector<std::string>{"{ev:'opened'}"}));
    EXPECT_EQ(Ask(R"({"cmd":"opened.take","args":{"add":false},"id":1})"), "{id:1,result:0}");
    EXPECT_TRUE(gOpenedLevels.empty());
}

TEST_F(BridgeTest, GamepadAndTouches)
{
    game.padActive = true;
    game.padPressed = {0};
    game.padDirection = 3;
    Update(1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"{ev:'pad',button:'confirm'}"}));
    EXPECT_EQ(game.padDirection, 0);
    host.sent.clear();
    game.padPressed = {1};
    Update(1);
    game.padPressed.clear();
    game.padDirection = 2;
    Update(1);
    Update(1);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"{ev:'pad',button:'back'}", "{ev:'pad',button:'right'}"}));

    game.touchDown = true;
    Update(1);
    EXPECT_EQ(game.touchEnds, 1);
    // A press on the page itself is the page's (a drag painting the editor's grid): it stays.
    game.touchDown = true;
    game.touchOnPage = true;
    Update(1);
    Update(1);
    EXPECT_EQ(game.touchEnds, 1);
    EXPECT_TRUE(game.touchDown);
    game.touchOnPage = false;
    Update(1);
    EXPECT_EQ(game.touchEnds, 2);
    // Not while a level runs.
    Ask(R"({"cmd":"play","args":{"kind":"builtin","index":0},"id":1})");
    Update(2);
    host.sent.clear();
    game.touchDown = true;
    game.padPressed = {0};
    Update(1);
    EXPECT_EQ(game.touchEnds, 2);
    EXPECT_TRUE(Events().empty());
}

// The application deletes its background objects, the bridge among them, when it stops: the
// events after that find no bridge instead of a deleted one.
TEST_F(BridgeTest, ADeletedBridgeIsNoLongerReachable)
{
    delete gWebMenuBridge;
    EXPECT_EQ(gWebMenuBridge, nullptr);
    host.sent.clear();
    WebMenuTell(String("late"));
    WebMenuMyLevelsChanged();
    EXPECT_TRUE(host.sent.empty());
    EXPECT_FALSE(GameWebMenu().Playing());
}

// The engine's own screens leaving a level the page started (its pause menu's quit) hand it back
// to the page, which is shown again; with no level of the page running nothing happens.
TEST_F(BridgeTest, ALevelLeftThroughTheEnginesScreensReturnsToThePage)
{
    Ask(R"({"cmd":"play","args":{"kind":"builtin","index":0},"id":1})");
    Update(2);
    host.sent.clear();
    host.shows.clear();
    WebMenuLeftLevel();
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    EXPECT_EQ(game.cleanups, 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"{ev:'levelLeft'} +show"}));
    host.sent.clear();
    WebMenuLeftLevel();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(game.cleanups, 1);
}

TEST_F(BridgeTest, ControlsDialog)
{
    game.dialogOpens = true;
    Ask(R"({"cmd":"controls","id":1})");
    EXPECT_FALSE(host.IsVisible());
    WebMenuControlsDone();
    EXPECT_TRUE(host.IsVisible());
    EXPECT_EQ(game.dialogCloses, 1);

    // The dialog's DONE reaches the web menu through the shell's link, which the program
    // installs: the page comes back (not a closed dialog over a hidden page).
    InstallWebMenuLinks();
    Ask(R"({"cmd":"controls","id":1})");
    EXPECT_FALSE(host.IsVisible());
    ShellWebMenu().WebMenuControlsDone();
    InstallShellWebMenuLink(nullptr);
    EXPECT_TRUE(host.IsVisible());
    EXPECT_EQ(game.dialogCloses, 2);
}
}  // namespace
