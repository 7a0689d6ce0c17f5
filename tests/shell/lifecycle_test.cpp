// Starting and ending levels, going to the background, dropped files and the game's link.
#include <gtest/gtest.h>

#include <string>

#include "engine/zarn_files.h"
#include "game/game_links.h"
#include "game/world.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "levels/world_message.h"
#include "levels/levels_links.h"
#include "platform/os_core.h"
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
    GameShell().OpenInGameMenu(*world, false);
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
    app->DroppedFile(String(castle.c_str()));
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/Castle.old.zibble"), level);

    std::string noext = home + "/noext";
    OS_Core::WriteFile(noext.c_str(), level.data(), static_cast<int>(level.size()));
    app->DroppedFile(String(noext.c_str()));
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/noext.zibble"), level);

    // The same name again: the player's level stays, the new one goes beside it.
    OS_Core::WriteFile(castle.c_str(), other.data(), static_cast<int>(other.size()));
    console.clear();
    app->DroppedFile(String(castle.c_str()));
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/Castle.old.zibble"), level);
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/Castle.old (2).zibble"), other);
    EXPECT_TRUE(ConsoleHas(console, "Castle.old (2).zibble")) << console.size();

    // An unreadable file is reported and adds nothing.
    console.clear();
    app->DroppedFile(String((home + "/no such file.zibble").c_str()));
    EXPECT_TRUE(ConsoleHas(console, "could not be read"));
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://EXTRALEVELS64/no such file.zibble"));

    // Not a level file: the conversion of the online layer, which this build lacks, says so.
    std::string old = home + "/Older.wumble";
    OS_Core::WriteFile(old.c_str(), "WUMB", 4);
    console.clear();
    app->DroppedFile(String(old.c_str()));
    EXPECT_TRUE(ConsoleHas(console, "no level was added"));

    // A name is taken by a level of either form, in any letter case.
    OS_Core::WriteFile("sandbox://EXTRALEVELS64/Tower.wumble", "WUMB", 4);
    std::string tower = home + "/tower.zibble";
    OS_Core::WriteFile(tower.c_str(), level.data(), static_cast<int>(level.size()));
    app->DroppedFile(String(tower.c_str()));
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://EXTRALEVELS64/tower.zibble"));
    EXPECT_EQ(Read("sandbox://EXTRALEVELS64/tower (2).zibble"), level);
    // Paths use '/': nothing is named with a backslash.
    Array<String> files;
    EnumDirectoryFiles(String("sandbox://"), files);
    for (int i = 0; i < files.Size(); i++) EXPECT_EQ(std::string(files[i].c()).find('\\'), std::string::npos);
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
    for (int i = 0; i < kBuiltInLevels; i++) EXPECT_EQ(names[size_t(i)], kBuiltInLevelOrder[i].name) << i;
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
        app->DroppedFile(String(path.c_str()));
        EXPECT_TRUE(ConsoleHas(console, c.said)) << c.name;
        EXPECT_TRUE(ConsoleHas(console, "no level was added")) << c.name;
        Array<String> files;
        EnumDirectoryFiles(String(kPlayerLevelsFolder), files);
        EXPECT_EQ(files.Size(), 0) << c.name;
    }
}

TEST_F(LifecycleTest, TheGameAndLevelLinksAnswerFromTheApplication)
{
    EXPECT_EQ(GameShell().ControlKey(GameShellLink::kJump), 44);
    app->mKeyShoot = 9;
    EXPECT_EQ(GameShell().ControlKey(GameShellLink::kShoot), 9);
    EXPECT_EQ(GameShell().ControlKey(GameShellLink::kMap), 43);
    EXPECT_EQ(GameShell().ControlPadButton(GameShellLink::kLeft), -1);
    app->mCurrentLevelSlot = 7;
    EXPECT_EQ(GameShell().BuiltInLevel(), 7);
    EXPECT_EQ(LevelsShell().GameType(), 7);
    LevelsShell().SetGameType(4);
    EXPECT_EQ(app->mCurrentLevelSlot, 4);
    app->mJumpPosition = ZarnPoint(10, 20);
    EXPECT_EQ(GameShell().TouchButtonCentre(1), ZarnPoint(10, 20));
    GameShell().WinLevel(2);
    EXPECT_TRUE(app->mWon[2]);
    // The links go back to the null ones with the application.
    GameShellLink* installed = &GameShell();
    app.reset();
    EXPECT_NE(&GameShell(), installed);
    EXPECT_EQ(GameShell().ControlKey(GameShellLink::kJump), -1);
    app = std::make_unique<MyApp>();
}

}  // namespace
