// Starting and ending levels, going to the background, dropped files and the game's link.
#include <gtest/gtest.h>

#include <string>

#include "app/zarn_input.h"
#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "levels/world_message.h"
#include "levels/levels_links.h"
#include "platform/os_core.h"
#include "shell/internal/zarn_keybindings.h"
#include "shell/internal/zarn_loadingscreen.h"
#include "shell/zarn_gamedata.h"
#include "shell/zarn_lifecycle.h"
#include "shell/zarn_pausemenu.h"
#include "shell/zarn_wonoverlay.h"
#include "shell_level_fixture.h"

namespace
{

using LifecycleTest = ShellLevelTest;

bool ConsoleHas(std::vector<std::string> const& lines, char const* part)
{
    for (std::string const& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

std::string Read(char const* path)
{
    int size = 0;
    char* bytes = OS_Core::ReadFile(path, &size);
    std::string text = bytes ? std::string(bytes, size_t(size)) : std::string();
    delete[] bytes;
    return text;
}

TEST_F(LifecycleTest, GoIdleWithoutALevelChangesNothing)
{
    int children = app->mChildren ? app->mChildren->GetCount() : 0;
    app->GoIdle();
    EXPECT_EQ(app->mChildren ? app->mChildren->GetCount() : 0, children);
    EXPECT_EQ(gGame, nullptr);
}

TEST_F(LifecycleTest, CleanupEndsTheLevelAndItsScreens)
{
    Game* game = MakeLevel({"####", "#R.#", "####"});
    Step();
    GameShellMenus().OpenInGameMenu(*world, false);
    InGameMenu* menu = gInGameMenu;
    WinGame* won = new WinGame();
    app->AddCPU(won);
    app->Cleanup();
    EXPECT_EQ(gGame, nullptr);
    EXPECT_EQ(gWorld, nullptr);
    EXPECT_EQ(gInGameMenu, nullptr);
    EXPECT_EQ(gWin, nullptr);
    EXPECT_TRUE(game->IsKilled());
    EXPECT_TRUE(menu->IsKilled());
    EXPECT_TRUE(won->IsKilled());
    Step(3);  // everything goes without touching the freed world's menu slot
}

TEST_F(LifecycleTest, GoNewGameWithoutTheNamedSaveStartsTheLevel)
{
    gTempSaveName = String("RESUME_nothing.sav");
    Game* game = app->GoNewGame(String("sandbox://missing.zibble"));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(gGame, game);
    EXPECT_STREQ(game->saveName.c(), "RESUME_nothing.sav");
    EXPECT_STREQ(game->levelPath.c(), "sandbox://missing.zibble");
    app->AddCPU(game);
    gTempSaveName = String("");
}

TEST_F(LifecycleTest, GoingToTheBackgroundSavesTheGameAndTheSettings)
{
    Game* game = MakeLevel({"####", "#R.#", "####"});
    game->levelPath = String("sandbox://fixture.zibble");
    game->saveName = String("RESUME_fixture.sav");
    Store().Load(String("sandbox://settings.txt"));
    Step();
    app->Multitasking(false);
    EXPECT_TRUE(OS_Core::DoesFileExist("sandbox://RESUME_fixture.sav"));
    EXPECT_TRUE(OS_Core::DoesFileExist("sandbox://settings.txt"));
}

TEST_F(LifecycleTest, DroppedFilesBecomeThePlayersLevelsWithoutOverwritingOne)
{
    // Two level files of one small world, told apart by their level names.
    MakeLevel({"####", "#R.#", "####"});
    LevelFileParts parts;
    parts.world = WriteWorld(*gWorld, static_cast<uint32_t>(gWorld->levelSeed));
    parts.name = "Castle";
    std::string const level = WriteLevelFile(parts);
    parts.name = "Another castle";
    std::string const other = WriteLevelFile(parts);
    std::string home = std::string(getenv("HOME"));
    std::string castle = home + "/Castle.old.zibble";
    OS_Core::WriteFile(castle.c_str(), level.data(), static_cast<int>(level.size()));
    app->DroppedFile(FromStdString(castle));
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/Castle.old.zibble"), level);

    std::string noext = home + "/noext";
    OS_Core::WriteFile(noext.c_str(), level.data(), static_cast<int>(level.size()));
    app->DroppedFile(FromStdString(noext));
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/noext.zibble"), level);

    // The same name again: the player's level stays, the new one goes beside it.
    OS_Core::WriteFile(castle.c_str(), other.data(), static_cast<int>(other.size()));
    console.clear();
    app->DroppedFile(FromStdString(castle));
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/Castle.old.zibble"), level);
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/Castle.old (2).zibble"), other);
    EXPECT_TRUE(ConsoleHas(console, "Castle.old (2).zibble")) << console.size();

    // An unreadable file is reported and adds nothing.
    console.clear();
    app->DroppedFile(FromStdString(home + "/no such file.zibble"));
    EXPECT_TRUE(ConsoleHas(console, "could not be read"));
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://EXTRALEVELS64/no such file.zibble"));

    // Not a level file: the conversion of the online layer, which this build lacks, says so.
    std::string old = home + "/Older.wumble";
    OS_Core::WriteFile(old.c_str(), "WUMB", 4);
    console.clear();
    app->DroppedFile(FromStdString(old));
    EXPECT_TRUE(ConsoleHas(console, "no level was added"));

    // A name is taken by a level of either form, in any letter case.
    OS_Core::WriteFile("sandbox://EXTRALEVELS64/Tower.wumble", "WUMB", 4);
    std::string tower = home + "/tower.zibble";
    OS_Core::WriteFile(tower.c_str(), level.data(), static_cast<int>(level.size()));
    app->DroppedFile(FromStdString(tower));
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://EXTRALEVELS64/tower.zibble"));
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/tower (2).zibble"), level);
    // Paths use '/': nothing is named with a backslash.
    Array<String> files;
    EnumDirectoryFiles(String("sandbox://"), files);
    for (int i = 0; i < files.Size(); i++)
        EXPECT_EQ(std::string(files[i].c()).find('\\'), std::string::npos);
}

// The shell's own level list (a build without the menu page) shows the built-in levels in the
// order the player meets them, so Return on the first row starts the first level; the data
// folder's new-level template is no level.
TEST_F(LifecycleTest, TheFirstScreenListsTheBuiltInLevelsInTheirPlayingOrder)
{
    FirstScreen* screen = new FirstScreen();
    app->AddCPU(screen);
    std::vector<std::string> names;
    for (String const& name : screen->mNames) names.push_back(name.c());
    ASSERT_GE(names.size(), size_t(kBuiltInLevels));
    for (int i = 0; i < kBuiltInLevels; i++)
        EXPECT_EQ(names[size_t(i)], kBuiltInLevelOrder[i].name) << i;
    EXPECT_EQ(std::string(screen->mPaths[0].c()), "data://NOVICELEVEL.wumble");
    for (std::string const& name : names) EXPECT_NE(name, "NEW_LEVEL");
}

// The first screen holds the keyboard: presses too short to be seen held (a key event alone)
// move and start; a press that is both an event and seen held counts once.
TEST_F(LifecycleTest, TheFirstScreenTakesKeyEventsAndCountsAPressOnce)
{
    FirstScreen* screen = new FirstScreen();
    app->AddCPU(screen);
    Step();
    EXPECT_EQ(app->mKeyboardFocus, screen);
    app->System_ProcessMessage(OS_Core::kKeyDown, 0, 81, 0, 0, nullptr);
    EXPECT_EQ(screen->mSelected, 1);
    Tap(81);  // the same press, seen held
    EXPECT_EQ(screen->mSelected, 1);
    Step(4);
    Tap(81);  // a later press held long enough
    EXPECT_EQ(screen->mSelected, 2);
    app->System_ProcessMessage(OS_Core::kKeyDown, 0, 82, 0, 0, nullptr);
    EXPECT_EQ(screen->mSelected, 1);
    app->System_ProcessMessage(OS_Core::kKeyDown, 0, 13, 0, 0, nullptr);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(std::string(gGame->levelPath.c()), std::string(screen->mPaths[1].c()));
}

// While the game loads (the loading screen, then the first-start question) Escape leaves at
// once, asking nothing, as closing the window does; every other key is taken there and does
// nothing, so no press made while loading reaches the screen that follows. That screen (here
// the game's own first screen) takes the keys over when the start-up goes on.
TEST_F(LifecycleTest, EscapeLeavesWhileTheGameLoadsAndNoOtherPressReachesTheNextScreen)
{
    StartLoadingScreenInput();
    Step();
    LoadingScreenInput* input = CurrentLoadingScreenInput();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(app->mKeyboardFocus, input);
    for (int key : {13, 81, 82})
        app->System_ProcessMessage(OS_Core::kKeyDown, 0, key, 0, 0, nullptr);
    app->System_ProcessMessage(OS_Core::kChar, 0, ' ', 0, 0, nullptr);
    EXPECT_FALSE(app->IsQuit());
    app->StartRunning();
    Step(3);
    EXPECT_EQ(CurrentLoadingScreenInput(), nullptr) << "the first screen takes over";
    ASSERT_NE(gFirstScreen, nullptr);
    EXPECT_EQ(gFirstScreen->mSelected, 0);
    EXPECT_EQ(gGame, nullptr) << "a Return made while loading started a level";
    EXPECT_EQ(app->mKeyboardFocus, gFirstScreen);
    app->System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(app->IsQuit()) << "the first screen's own Escape";
}

TEST_F(LifecycleTest, EscapeOnTheLoadingScreenQuits)
{
    StartLoadingScreenInput();
    Step();
    EXPECT_FALSE(app->IsQuit());
    app->System_ProcessMessage(OS_Core::kBack, 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(app->IsQuit());
}

// The list shows seven rows around the choice. The mouse wheel moves the choice as Up and Down
// do, one row a step, so that the mouse alone reaches every level: a click then plays the row it
// lands on in the scrolled list (the first shown row is the choice less three).
TEST_F(LifecycleTest, TheMouseWheelReachesEveryLevelOfTheFirstScreen)
{
    FirstScreen* screen = new FirstScreen();
    app->AddCPU(screen);
    Step();
    int last = static_cast<int>(screen->mPaths.size()) - 1;
    ASSERT_GE(last, kBuiltInLevels - 1);
    for (int i = 0; i < last + 3; i++)
        app->System_ProcessMessage(OS_Core::kSpin, 0, -1, 0, 0, nullptr);
    EXPECT_EQ(screen->mSelected, last);
    app->System_ProcessMessage(OS_Core::kSpin, 0, 1, 0, 0, nullptr);
    app->System_ProcessMessage(OS_Core::kSpin, 0, 1, 0, 0, nullptr);
    EXPECT_EQ(screen->mSelected, last - 2);
    // The first shown row, clicked.
    screen->TouchStart(100, 110);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(std::string(gGame->levelPath.c()), std::string(screen->mPaths[size_t(last - 5)].c()));
}

// A dropped file that is no level the game can play adds nothing and says why; one larger than
// any level is refused by its size alone.
TEST_F(LifecycleTest, DroppedFilesThatAreNoLevelAreRefused)
{
    std::string home = std::string(getenv("HOME"));
    struct
    {
        char const* name;
        std::string bytes;
        char const* said;
    } const cases[] = {
        {"Garbage.zibble", std::string("VZDL\x01garbage"), "the file's compressed data is damaged"},
        {"Empty.zibble", WriteLevelFile(LevelFileParts()), "a level format this game doesn't know"},
        {"Version.wumble", std::string("\x10\0\0\0", 4), "the level has no grid"},
        {"Huge.zibble", std::string(kLevelFileMaxBytes + 1, 'x'), "too large to be a level"},
    };
    for (auto const& c : cases)
    {
        std::string path = home + "/" + c.name;
        OS_Core::WriteFile(path.c_str(), c.bytes.data(), static_cast<int>(c.bytes.size()));
        console.clear();
        app->DroppedFile(FromStdString(path));
        EXPECT_TRUE(ConsoleHas(console, c.said)) << c.name;
        EXPECT_TRUE(ConsoleHas(console, "no level was added")) << c.name;
        Array<String> files;
        EnumDirectoryFiles(String(kPlayerLevelsFolder), files);
        EXPECT_EQ(files.Size(), 0) << c.name;
    }
}

TEST_F(LifecycleTest, TheGameAndLevelLinksAnswerFromTheApplication)
{
    GameShellInputLink& input = GameShellInput();
    EXPECT_EQ(input.ControlKey(GameShellInputLink::kJump), 44);
    app->mKeyShoot = 9;
    EXPECT_EQ(input.ControlKey(GameShellInputLink::kShoot), 9);
    EXPECT_EQ(input.ControlKey(GameShellInputLink::kMap), 43);
    EXPECT_EQ(input.ControlPadButton(GameShellInputLink::kLeft), -1);
    app->mCurrentLevelSlot = 7;
    EXPECT_EQ(GameShellScores().BuiltInLevel(), 7);
    EXPECT_EQ(LevelsShell().GameType(), 7);
    LevelsShell().SetGameType(4);
    EXPECT_EQ(app->mCurrentLevelSlot, 4);
    app->mJumpPosition = ZarnPoint(10, 20);
    EXPECT_EQ(input.TouchButtonCentre(1), ZarnPoint(10, 20));
    GameShellScores().WinLevel(2);
    EXPECT_TRUE(app->mWon[2]);
    // One application object answers as each of the game's shell links and its effects link.
    void const* links[] = {&GameShellMusic(), &GameShellMenus(), &GameShellScores(),
                           &GameEffects()};
    for (void const* link : links) EXPECT_NE(link, nullptr);
    // The links go back to the null ones with the application.
    GameShellInputLink* installed = &GameShellInput();
    GameEffectsLink* effects = &GameEffects();
    app.reset();
    EXPECT_NE(&GameShellInput(), installed);
    EXPECT_NE(&GameEffects(), effects);
    EXPECT_EQ(GameShellInput().ControlKey(GameShellInputLink::kJump), -1);
    app = std::make_unique<MyApp>();
}

// Every key setting reaches the game through the input link as the key it is bound to now:
// the play controls through ControlKey, Up and Down (the replay viewer's slower and faster, the
// recorder's inputs 2 and 3) through UpDownKey.
TEST_F(LifecycleTest, EveryKeyBindingIsAnsweredByTheInputLink)
{
    using Link = GameShellInputLink;
    struct Asked
    {
        char const* setting;
        int (*ask)(Link&);
    };
    Asked const asked[] = {
        {"Controls.ZoomIn", [](Link& l) { return l.ControlKey(Link::kZoomIn); }},
        {"Controls.ZoomOut", [](Link& l) { return l.ControlKey(Link::kZoomOut); }},
        {"Controls.Left", [](Link& l) { return l.ControlKey(Link::kLeft); }},
        {"Controls.Right", [](Link& l) { return l.ControlKey(Link::kRight); }},
        {"Controls.Up", [](Link& l) { return l.UpDownKey(false); }},
        {"Controls.Down", [](Link& l) { return l.UpDownKey(true); }},
        {"Controls.Jump", [](Link& l) { return l.ControlKey(Link::kJump); }},
        {"Controls.Shoot", [](Link& l) { return l.ControlKey(Link::kShoot); }},
        {"Controls.Rocket", [](Link& l) { return l.ControlKey(Link::kRocket); }},
        {"Controls.RocketUp", [](Link& l) { return l.ControlKey(Link::kRocketUp); }},
        {"Controls.Menu", [](Link& l) { return l.ControlKey(Link::kMenu); }},
        {"Controls.Map", [](Link& l) { return l.ControlKey(Link::kMap); }},
    };
    Link& link = GameShellInput();
    // Twice over: the defaults, then every binding moved to a key of its own.
    for (bool moved : {false, true})
    {
        int code = 100;
        for (KeyBinding const& binding : kKeyBindings)
            app.get()->*binding.member = moved ? code++ : binding.def;
        for (KeyBinding const& binding : kKeyBindings)
        {
            Asked const* found = nullptr;
            for (Asked const& a : asked)
                if (std::string(a.setting) == binding.key) found = &a;
            ASSERT_NE(found, nullptr) << binding.key << " is not asked of the link";
            EXPECT_EQ(found->ask(link), app.get()->*binding.member) << binding.key;
        }
    }
}

// The shell samples the keys through the player's bindings into the tick's input: held keys
// for the moves, SHOOT and the rockets, the press edge for JUMP, the zooms, the menu and the map.
TEST_F(LifecycleTest, TheTicksInputIsSampledThroughTheBindings)
{
    ASSERT_NE(gInputPtr, nullptr);
    Input& keys = *gInputPtr;
    auto clear = [&] {
        for (auto& row : keys.keys) std::fill(std::begin(row), std::end(row), 0);
    };
    clear();
    app->mKeyLeft = 30;
    app->mKeyJump = 31;
    app->mKeyShoot = 32;
    app->mKeyMap = 33;
    app->mKeyMenu = 34;
    app->mKeyZoomIn = 35;
    app->mTouchControls = false;
    int now = keys.current;
    for (int key : {30, 31, 32, 33, 34, 35}) keys.keys[now][key] = 1;
    keys.keys[1 - now][31] = 1;  // JUMP was already down: held, not pressed
    keys.keys[1 - now][33] = 1;  // so was the map key
    TickInput sampled = GameShellInput().SampleTickInput();
    EXPECT_EQ(sampled.keyActions, World::kActionLeft | World::kActionShoot);
    EXPECT_TRUE(sampled.jumpHeld);
    EXPECT_FALSE(sampled.map);
    EXPECT_TRUE(sampled.menu);
    EXPECT_TRUE(sampled.zoomIn);
    EXPECT_FALSE(sampled.zoomOut);
    EXPECT_FALSE(sampled.touchControls);
    keys.keys[1 - now][31] = 0;
    app->mTouchControls = true;
    sampled = GameShellInput().SampleTickInput();
    EXPECT_EQ(sampled.keyActions, World::kActionLeft | World::kActionJump | World::kActionShoot);
    EXPECT_TRUE(sampled.touchControls);
    clear();
}

// The menu key reaches the tick as a request, and the shell's side opens the in-game menu over
// the world after the tick, pausing it.
TEST_F(LifecycleTest, TheMenuKeysRequestOpensTheInGameMenuAfterTheTick)
{
    MakeLevel({"####", "#R.#", "####"});
    Step();
    ASSERT_NE(world, nullptr);
    app->mTouchControls = false;
    TickInput input;
    input.menu = true;
    int ticks = world->updateCount;
    TickRequests requests = world->Tick(input);
    EXPECT_EQ(world->updateCount, ticks + 1);
    EXPECT_TRUE(requests.back);
    EXPECT_FALSE(requests.openMap);
    EXPECT_EQ(gInGameMenu, nullptr);  // the tick itself opens nothing
    EXPECT_FALSE(world->paused);
    world->CarryOut(requests);
    EXPECT_NE(gInGameMenu, nullptr);
    EXPECT_EQ(world->menuHook, static_cast<CPU*>(gInGameMenu));
    EXPECT_TRUE(world->paused);
    // On touch controls the keys give no request.
    input.touchControls = true;
    world->paused = false;
    EXPECT_FALSE(world->Tick(input).Any());
}

}  // namespace
