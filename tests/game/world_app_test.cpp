// The world as a CPU in the application's tree: ticking at the application's fixed rate,
// initialising through the tree, taking the shell's sampled input when no replay supplies the
// bits, and drawing its object lists in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/world/game_state.h"
#include "shell_fake.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

class KeyShell : public gametest::ShellFake
{
public:
    // The input of the next update, as the shell would sample it.
    TickInput SampleTickInput() override { return input; }
    void PadLogLine(String const& line) override { padLog.push_back(line.c()); }
    void LoadLevelSongs(String const* songs) override { notes.push_back("songs"); }
    void FadeInMusicSlot(int slot, float seconds) override
    {
        notes.push_back("fade " + std::to_string(slot));
    }
    void KeepInSafeArea(CPU*) override { notes.push_back("safe"); }
    CPU* OpenInGameMenu(World&, bool mapMode) override
    {
        notes.push_back(mapMode ? "map" : "menu");
        return nullptr;
    }
    TickInput input;
    std::vector<std::string> notes;
    std::vector<std::string> padLog;
};

// A replay link that supplies nothing, so the keys are read.
class WorldAppNoReplay : public GameReplayLink
{
};

TEST(WorldApp, TheWorldTicksFiftyTimesASecondInTheApplicationsLoop)
{
    TextWorld t({"#R#"});
    t.app.mUpdatesPerSecond = 50.0f;
    t.app.RecoverTime();
    for (int frame = 0; frame < 10; frame++)  // one second in frames of 100 ms
    {
        t.app.platform.now += 100;
        t.app.FrameController();
    }
    EXPECT_EQ(t.world->updateCount, 50);
    EXPECT_EQ(t.world->tick, 50);
}

TEST(WorldApp, InitializeRunsOnceThroughTheTreeAndStartsTheMusic)
{
    KeyShell shell;
    gametest::InstallShellFake(&shell);
    {
        TextWorld t({"."});
        t.Tick();
        t.Tick();
        std::vector<std::string> expected = {"safe", "songs", "fade 1", "fade 1"};
        EXPECT_EQ(shell.notes, expected);
        EXPECT_EQ(t.world->musicTrack, 1);
    }
    gametest::InstallShellFake(nullptr);
}

TEST(WorldApp, WithoutAReplayTheSampledKeysGiveTheActionBits)
{
    KeyShell shell;
    WorldAppNoReplay none;
    gametest::InstallShellFake(&shell);
    {
        TextWorld t({"#R#"});
        InstallGameReplayLink(&none);
        t.robot->lockTicks = 0;
        shell.input.keyActions = World::kActionRight | World::kActionJump;
        shell.input.zoomOut = true;
        t.Tick();
        EXPECT_FALSE(t.robot->rightRequest);    // the test robot acts on it and clears it...
        EXPECT_GT(t.robot->position.x, 60.0f);  // ...by walking right
        EXPECT_FLOAT_EQ(t.world->zoom, 0.9f);   // the zoom key: -0.1, clamped at 0.8
        shell.input = TickInput();
        shell.input.map = true;
        t.Tick();
        EXPECT_TRUE(t.world->paused);
        EXPECT_EQ(t.world->mPauseCount, 1);
        EXPECT_EQ(shell.notes.back(), "map");
        shell.input = TickInput();
        int ticks = t.world->updateCount;
        t.Tick();  // a paused world is not updated by the tree
        EXPECT_EQ(t.world->updateCount, ticks);
        InstallGameReplayLink(&t.replay);
    }
    gametest::InstallShellFake(nullptr);
}

TEST(WorldApp, ThePadLogGetsEachNewControlLineOnce)
{
    KeyShell shell;
    WorldAppNoReplay none;
    gametest::InstallShellFake(&shell);
    {
        TextWorld t({"#R#"});
        InstallGameReplayLink(&none);
        TickInput& input = shell.input;
        input.padLog = true;
        input.keyActions = World::kActionRight | World::kActionJump;
        input.jumpHeld = true;
        t.Tick();  // RIGHT JUMP(pressed)
        input.keyActions = World::kActionRight;
        t.Tick();  // RIGHT JUMP(held)
        t.Tick();  // the same line again: not written
        input.jumpHeld = false;
        input.keyActions = World::kActionRight | World::kActionShoot;
        t.Tick();
        input.padLog = false;
        input.keyActions = 0;
        t.Tick();  // the log is off: nothing is written
        InstallGameReplayLink(&t.replay);
    }
    gametest::InstallShellFake(nullptr);
    std::vector<std::string> expected = {
        "GAME robot control sees: RIGHT JUMP(pressed)",
        "GAME robot control sees: RIGHT JUMP(held)",
        "GAME robot control sees: RIGHT SHOOT",
    };
    EXPECT_EQ(shell.padLog, expected);
}

class DrawNote : public Player
{
public:
    DrawNote(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void Draw() override { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
};

TEST(WorldApp, DrawingWalksTheListsInOrderAndCullsByTheDrawView)
{
    TextWorld t({"#R#"});
    t.Tick();
    std::vector<std::string> log;
    auto add = [&](ObjectManager& list, char const* name, ZarnPoint at) {
        DrawNote* d = new DrawNote(log, name);
        d->position = at;
        list.Add(d);
    };
    ZarnPoint here = t.robot->position;
    add(t.world->frontEffects, "front", here);
    add(t.world->objects, "object", here);
    add(t.world->objects, "far", here + ZarnPoint(5000, 0));
    add(t.world->midEffects, "mid", here);
    add(t.world->backEffects, "back", here);
    uint64_t before = gametest::StateHash(*t.world);
    t.app.ThrottleDraw();
    std::vector<std::string> expected = {"back", "mid", "object", "front"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(gametest::StateHash(*t.world), before);  // drawing changes no simulation state
}

}  // namespace
