// Winning a level, pausing the world for the menus, and the back button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/zarn_cpu.h"
#include "game/world/block_codes.h"
#include "text_world_support.h"
#include "shell_fake.h"

namespace
{

using gametest::TextWorld;

// The shell's side of the end of a level and of the menus, noted in order.
class NotingShell : public gametest::ShellFake
{
public:
    void FadeOutAllMusic(float seconds) override { Note("fade out " + std::to_string(seconds)); }
    CPU* OpenInGameMenu(World&, bool mapMode) override
    {
        Note(mapMode ? "open map" : "open menu");
        return &menu;
    }
    void CloseInGameMenu(CPU* open) override { Note(open == &menu ? "close menu" : "close other"); }
    void OpenWonOverlay(World&) override { Note("overlay"); }
    void PublishingTestWon(World&) override { Note("publishing"); }
    void HighscoreWon(World&) override { Note("highscore"); }
    bool CommunityPlay(int& id) override
    {
        id = communityLevel;
        return community;
    }
    int BuiltInLevel() override { return 7; }
    void AddBestTime(int level, int time) override
    {
        Note("best " + std::to_string(level) + " " + std::to_string(time));
    }
    void SubmitHighScore(String const& board, String const& text, int score) override
    {
        Note(std::string("submit ") + board.c() + " " + text.c() + " " + std::to_string(score));
    }
    void WinLevel(int level) override { Note("win " + std::to_string(level)); }
    void WinLevelNoDying(int level) override { Note("no dying " + std::to_string(level)); }
    void WinLevelGotEverything(int level) override { Note("everything " + std::to_string(level)); }
    void WinLevelKillEverything(int level) override { Note("killed all " + std::to_string(level)); }
    void SaveGameData() override { Note("save data"); }

    void Note(std::string const& line) { notes.push_back(line); }

    std::vector<std::string> notes;
    bool community = false;
    int communityLevel = -1;
    CPU menu;
};

class NotingWebMenu : public GameWebMenuLink
{
public:
    bool Playing() override { return playing; }
    void Pause() override { shell->Note("web pause"); }
    void LevelWon(World&) override { shell->Note("web won"); }
    bool playing = false;
    NotingShell* shell = nullptr;
};

class WinNotingLevels : public GameLevelsLink
{
public:
    void SaveRunningGame(World&) override { shell->Note("save game"); }
    NotingShell* shell = nullptr;
};

// A replay link that supplies no bits, notes the win event and may be viewing a replay.
class ViewingReplay : public gametest::ScriptedReplay
{
public:
    void RecorderEvent(World&, char const* kind) override
    {
        shell->Note(std::string("event ") + kind);
    }
    bool ReplayViewing() override { return viewing; }
    bool viewing = false;
    NotingShell* shell = nullptr;
};

// The links installed for one test, put back when it ends.
struct Links
{
    Links()
    {
        web.shell = &shell;
        levels.shell = &shell;
        replay.shell = &shell;
        gametest::InstallShellFake(&shell);
        InstallGameWebMenuLink(&web);
        InstallGameLevelsLink(&levels);
        InstallGameReplayLink(&replay);
    }
    ~Links()
    {
        gametest::InstallShellFake(nullptr);
        InstallGameWebMenuLink(nullptr);
        InstallGameLevelsLink(nullptr);
        InstallGameReplayLink(nullptr);
    }
    NotingShell shell;
    NotingWebMenu web;
    WinNotingLevels levels;
    ViewingReplay replay;
};

Player* AddObject(World& world, int typeId, bool parked = false)
{
    Player* object = new Player;
    object->typeId = typeId;
    if (parked)
        world.pausedObjects.Add(object);
    else
        world.objects.Add(object);
    return object;
}

TEST(WorldWinning, ABuiltInLevelHandsItsRecordsOverInOrderOnce)
{
    TextWorld t({"R..."});
    Links links;
    World& w = *t.world;
    w.rawTime = 900;
    w.timePenalty = 100;
    w.timeBonus = 500;
    w.shownTime = 600;  // ahead of the real time (500): it stays
    w.timeCatchUp = 8;
    w.Win();
    EXPECT_TRUE(w.won);
    EXPECT_EQ(w.flash, 1.0f);
    EXPECT_EQ(w.shownTime, 600);
    EXPECT_EQ(w.timeCatchUp, 0);
    std::vector<std::string> const expected = {
        "event win",  "fade out 0.500000", "publishing",           "highscore",
        "overlay",    "best 7 600",        "submit 7 MY*NAME 600", "win 7",
        "no dying 7", "everything 7",      "killed all 7",         "save data",
    };
    EXPECT_EQ(links.shell.notes, expected);
    // The world takes no more touches.
    EXPECT_FALSE(w.IsTouchable());
    EXPECT_EQ(w.mCPUFlags & CPU::kHitChildrenOutside, 0);

    links.shell.notes.clear();
    w.Win();
    t.Tick();
    w.Win();
    EXPECT_TRUE(links.shell.notes.empty());
}

TEST(WorldWinning, DeathsPickupsAndMonstersLeftWithholdTheirRecords)
{
    struct Case
    {
        bool died;
        int objectType;  // -1 none
        bool parked;
        std::vector<std::string> records;
    };
    Case const cases[] = {
        {true, -1, false, {"win 7", "everything 7", "killed all 7"}},
        {false, kTypePickup, false, {"win 7", "no dying 7", "killed all 7"}},
        {false, kTypePickup, true, {"win 7", "no dying 7", "everything 7", "killed all 7"}},
        {false, kTypeBlueGuy, true, {"win 7", "no dying 7", "everything 7"}},
        {false, kTypeDripBoss, false, {"win 7", "no dying 7", "everything 7"}},
        {false, kTypeGreenguy, false, {"win 7", "no dying 7", "everything 7", "killed all 7"}},
    };
    for (Case const& c : cases)
    {
        TextWorld t({"R..."});
        Links links;
        t.world->hasDied = c.died;
        if (c.objectType >= 0) AddObject(*t.world, c.objectType, c.parked);
        t.world->Win();
        std::vector<std::string> records;
        for (std::string const& note : links.shell.notes)
            if (note.rfind("win ", 0) == 0 || note.rfind("no dying", 0) == 0 ||
                note.rfind("everything", 0) == 0 || note.rfind("killed all", 0) == 0)
                records.push_back(note);
        EXPECT_EQ(records, c.records) << c.objectType << (c.parked ? " parked" : "");
    }
}

TEST(WorldWinning, ReplaysWebMenuLevelsAndCommunityLevelsEndTheirOwnWay)
{
    {
        // A viewed replay: the won state and the final time, nothing else.
        TextWorld t({"R..."});
        Links links;
        links.replay.viewing = true;
        t.world->rawTime = 300;
        t.world->Win();
        EXPECT_TRUE(t.world->won);
        EXPECT_EQ(t.world->flash, 1.0f);
        EXPECT_EQ(t.world->shownTime, 300);
        EXPECT_EQ(links.shell.notes, (std::vector<std::string>{"event win"}));
        EXPECT_TRUE(t.world->IsTouchable());
    }
    {
        // A web-menu level: the web menu's won screen takes over.
        TextWorld t({"R..."});
        Links links;
        links.web.playing = true;
        t.world->Win();
        EXPECT_EQ(links.shell.notes,
                  (std::vector<std::string>{"event win", "fade out 0.500000", "publishing",
                                            "highscore", "web won"}));
    }
    {
        // A community level with an id: the running game saves; no built-in records.
        TextWorld t({"R..."});
        Links links;
        links.shell.community = true;
        links.shell.communityLevel = 12;
        t.world->Win();
        EXPECT_EQ(links.shell.notes,
                  (std::vector<std::string>{"event win", "fade out 0.500000", "publishing",
                                            "highscore", "save game", "overlay"}));
    }
    {
        // A community context without a current level: no save.
        TextWorld t({"R..."});
        Links links;
        links.shell.community = true;
        t.world->Win();
        EXPECT_EQ(links.shell.notes.back(), "overlay");
        EXPECT_EQ(std::count(links.shell.notes.begin(), links.shell.notes.end(), "save game"), 0);
    }
}

TEST(WorldWinning, AWonWorldStandsStillThenZoomsInAndFades)
{
    TextWorld t({"####", "R...", "####"});
    Links links;
    World& w = *t.world;
    t.Run(12);  // the start fade is over
    ASSERT_EQ(w.fade, 0.0f);
    int rawTime = w.rawTime;
    int tick = w.tick;
    float zoom = w.zoom;
    ZarnPoint robot = t.robot->position;
    w.Win();
    for (int i = 1; i <= 9; i++)
    {
        t.Tick(World::kActionRight);
        // The flash decays first; only then the zoom and fade begin.
        EXPECT_EQ(w.zoom, zoom) << i;
        EXPECT_EQ(w.fade, 0.0f) << i;
    }
    t.Tick(World::kActionRight);  // the tenth tick ends the flash
    EXPECT_EQ(w.flash, 0.0f);
    EXPECT_EQ(w.zoom, zoom * 1.1f);
    EXPECT_EQ(w.fade, 0.05f);
    t.Run(100);
    EXPECT_EQ(w.zoom, 8.0f);
    EXPECT_EQ(w.fade, 1.0f);
    EXPECT_EQ(w.rawTime, rawTime);
    EXPECT_EQ(w.tick, tick);
    EXPECT_EQ(t.robot->position, robot);
}

TEST(WorldWinning, TheBackButtonOpensAndClosesTheMenuOrPausesTheWebMenu)
{
    TextWorld t({"R..."});
    Links links;
    World& w = *t.world;
    CPU otherButton;
    w.Notify(&otherButton);  // not the back button: ignored
    EXPECT_TRUE(links.shell.notes.empty());

    w.Back();
    EXPECT_EQ(w.menuHook, &links.shell.menu);
    EXPECT_TRUE(w.paused);
    EXPECT_EQ(w.mPauseCount, 1);
    w.Notify(w.backButton);  // the menu is open: it is asked to close
    EXPECT_EQ(links.shell.notes, (std::vector<std::string>{"open menu", "close menu"}));
    EXPECT_EQ(w.mPauseCount, 1);  // the menu resumes the world once it has closed
    w.Pause(false);
    EXPECT_FALSE(w.paused);
    EXPECT_EQ(w.mPauseCount, 0);

    // A web-menu level pauses through the web menu while no in-game menu is open.
    w.menuHook = nullptr;
    links.shell.notes.clear();
    links.web.playing = true;
    w.Back();
    EXPECT_EQ(links.shell.notes, (std::vector<std::string>{"web pause"}));
    EXPECT_EQ(w.menuHook, nullptr);
    w.menuHook = &links.shell.menu;
    w.Back();
    EXPECT_EQ(links.shell.notes.back(), "close menu");
}

// The round pause button at the top-left corner answers a click or a touch through the
// application's touch routing: in play, in the replay viewer and in a level of the web menu.
TEST(WorldWinning, ThePauseButtonAnswersAClickWhereverTheWorldIsShown)
{
    struct Case
    {
        char const* what;
        bool viewing;
        bool web;
        IPoint down, up;
        int held;  // updates between press and release
        std::vector<std::string> notes;
    };
    // clang-format off
    std::vector<Case> const cases = {
        {"a quick click",           false, false, {15, 16}, {15, 16},  0, {"open menu"}},
        {"a held click",            false, false, {4, 4},   {28, 30}, 25, {"open menu"}},
        {"in the replay viewer",    true,  false, {15, 16}, {15, 16},  0, {"open menu"}},
        {"in a web-menu level",     false, true,  {15, 16}, {15, 16},  0, {"web pause"}},
        {"slid off and let go",     false, false, {15, 16}, {200, 150}, 3, {}},
        {"pressed beside it",       false, false, {200, 150}, {15, 16}, 0, {}},
    };
    // clang-format on
    for (Case const& c : cases)
    {
        TextWorld t({"R..."});
        Links links;
        links.replay.viewing = c.viewing;
        links.web.playing = c.web;
        World& w = *t.world;
        t.Tick();  // the world initialises in the tree and makes its button
        ASSERT_NE(w.backButton, nullptr) << c.what;
        links.shell.notes.clear();
        t.app.System_TouchStart(c.down.x, c.down.y);
        for (int i = 0; i < c.held; i++) t.Tick();
        if (c.held > 0 && c.notes.size() == 1) EXPECT_TRUE(w.backButtonPressed) << c.what;
        t.app.System_TouchEnd(c.up.x, c.up.y);
        EXPECT_FALSE(w.backButtonPressed) << c.what;
        std::vector<std::string> notes;
        for (std::string const& note : links.shell.notes)
            if (note.rfind("event", 0) != 0) notes.push_back(note);
        EXPECT_EQ(notes, c.notes) << c.what;
    }
}

TEST(WorldWinning, PausingHoldsTheTicksAndResumingPlacesTheButtons)
{
    TextWorld t({"R..."});
    World& w = *t.world;
    t.Tick();
    int updates = w.updateCount;
    w.Pause(true);
    w.Pause(true);
    EXPECT_EQ(w.mPauseCount, 2);
    t.Run(3);
    EXPECT_EQ(w.updateCount, updates);
    t.robot->apps[Robot::kAppJump] = true;  // gained meanwhile
    w.Pause(false);
    EXPECT_EQ(w.mPauseCount, 0);
    bool jumpEnabled = false;
    for (int i = 0; i < w.touchButtons.buttons.GetCount(); i++)
        if (w.touchButtons.buttons[i]->id == 1) jumpEnabled = !w.touchButtons.buttons[i]->disabled;
    EXPECT_TRUE(jumpEnabled);
    t.Tick();
    EXPECT_EQ(w.updateCount, updates + 1);
}

}  // namespace
