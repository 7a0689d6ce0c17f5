// The world as a CPU in the application's tree: ticking at the application's fixed rate,
// initialising through the tree, reading the keys through the shell's bindings when no replay
// supplies the bits, and drawing its object lists in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/zarn_input.h"
#include "game/game_state.h"
#include "platform/gamepad_test_support.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

class KeyShell : public GameShellLink
{
public:
    int ControlKey(Control control) override { return 100 + control; }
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
    std::vector<std::string> notes;
};

// A replay link that supplies nothing, so the keys are read.
class NoReplay : public GameReplayLink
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
    InstallGameShellLink(&shell);
    {
        TextWorld t({"."});
        t.Tick();
        t.Tick();
        std::vector<std::string> expected = {"safe", "songs", "fade 1", "fade 1"};
        EXPECT_EQ(shell.notes, expected);
        EXPECT_EQ(t.world->musicTrack, 1);
    }
    InstallGameShellLink(nullptr);
}

TEST(WorldApp, WithoutAReplayTheKeysGiveTheActionBits)
{
    KeyShell shell;
    NoReplay none;
    InstallGameShellLink(&shell);
    {
        TextWorld t({"#R#"});
        InstallGameReplayLink(&none);
        class Keep : public gametest::TestRobot
        {
        public:
            void Update() override {}
        };
        Input& input = *gInputPtr;
        auto press = [&](GameShellLink::Control c, bool down) {
            input.keys[input.current][100 + c] = down ? 1 : 0;
        };
        auto next = [&] {  // the next update's snapshot starts from this one
            input.current = 1 - input.current;
            std::copy(std::begin(input.keys[1 - input.current]),
                      std::end(input.keys[1 - input.current]), std::begin(input.keys[input.current]));
        };
        t.robot->lockTicks = 0;
        press(GameShellLink::kRight, true);
        press(GameShellLink::kJump, true);
        press(GameShellLink::kZoomOut, true);
        t.Tick();
        EXPECT_FALSE(t.robot->rightRequest);  // the test robot acts on it and clears it...
        EXPECT_GT(t.robot->position.x, 60.0f);  // ...by walking right
        EXPECT_FLOAT_EQ(t.world->zoom, 0.9f);   // the zoom key: -0.1, clamped at 0.8
        next();
        t.Tick();
        EXPECT_FLOAT_EQ(t.world->zoom, 0.9f);  // held, not pressed again
        press(GameShellLink::kMap, true);
        next();
        input.keys[1 - input.current][100 + GameShellLink::kMap] = 0;
        t.Tick();
        EXPECT_TRUE(t.world->paused);
        EXPECT_EQ(t.world->mPauseCount, 1);
        EXPECT_EQ(shell.notes.back(), "map");
        int ticks = t.world->updateCount;
        t.Tick();  // a paused world is not updated by the tree
        EXPECT_EQ(t.world->updateCount, ticks);
        for (auto& row : input.keys) std::fill(std::begin(row), std::end(row), 0);
        InstallGameReplayLink(&t.replay);
    }
    InstallGameShellLink(nullptr);
}

TEST(WorldApp, ThePadLogGetsEachNewControlLineOnce)
{
    KeyShell shell;
    NoReplay none;
    std::string path = padtest::StartPadLog();
    InstallGameShellLink(&shell);
    {
        TextWorld t({"#R#"});
        InstallGameReplayLink(&none);
        Input& input = *gInputPtr;
        auto set = [&](GameShellLink::Control c, bool down) {
            input.keys[input.current][100 + c] = down ? 1 : 0;
        };
        auto next = [&] {
            input.current = 1 - input.current;
            std::copy(std::begin(input.keys[1 - input.current]),
                      std::end(input.keys[1 - input.current]), std::begin(input.keys[input.current]));
        };
        set(GameShellLink::kRight, true);
        set(GameShellLink::kJump, true);
        t.Tick();  // RIGHT JUMP(pressed)
        next();
        t.Tick();  // RIGHT JUMP(held)
        next();
        t.Tick();  // the same line again: not written
        set(GameShellLink::kJump, false);
        set(GameShellLink::kShoot, true);
        next();
        t.Tick();
        for (auto& row : input.keys) std::fill(std::begin(row), std::end(row), 0);
        InstallGameReplayLink(&t.replay);
    }
    InstallGameShellLink(nullptr);
    padtest::StopPadLog();
    std::vector<std::string> lines = padtest::PadLogLines(path, nullptr);
    std::remove(path.c_str());
    std::vector<std::string> expected = {
        "GAME robot control sees: RIGHT JUMP(pressed)",
        "GAME robot control sees: RIGHT JUMP(held)",
        "GAME robot control sees: RIGHT SHOOT",
    };
    EXPECT_EQ(lines, expected);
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
