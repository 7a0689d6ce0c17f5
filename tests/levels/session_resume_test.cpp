// Resuming a saved level: a level played through the game session, saved at several ticks of a
// scripted run and resumed each time, ends in the same state as the run that was never
// interrupted, in both physics versions; the world right after a resume equals the one saved.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "engine/zarn_random.h"
#include "engine/zarn_savegame.h"
#include "game/robot/robot.h"
#include "game/text_world_support.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "levels/levels_links.h"
#include "levels/world_message.h"
#include "session_test_support.h"

namespace
{

using gametest::TextWorld;
using sessiontest::FakeRecorder;
using sessiontest::FakeShell;
using sessiontest::MemoryFiles;

constexpr char kLevel2[] = "sandbox://EXTRALEVELS64\\fixture.zibble";
constexpr char kLevel1[] = "sandbox://EXTRALEVELS64\\fixture.wumble";
constexpr char kSaveName[] = "MLTEST-fixture.sav";

gametest::LegendEntry Made(int type)
{
    return {0, [type] { return World::CreatePlayerByID(type); }};
}

// The fixture level as a text world of real game objects: the robot, walking monsters, coins
// and the goal, on walls, belts, goo and bricks.
std::vector<std::string> FixtureRows()
{
    return {
        "##########################################", "#........................................#",
        "#...r.........c.c.c...........b.......W..#", "#......####..........BBB.........#########",
        "#.R..........r...............r...........#", "####>>>>>>####----#####~~~~####<<<<<######",
        "##########################################",
    };
}

// Writes the fixture level in the form of the physics version into files.
void MakeFixtureLevel(int physics, MemoryFiles& files)
{
    TextWorld t(FixtureRows(), physics,
                {{'R', Made(kTypeRobot)},
                 {'r', Made(kTypeRedGuy)},
                 {'b', Made(kTypeBlueGuy)},
                 {'c', Made(kTypeCoin)},
                 {'W', Made(kTypeWumble)}});
    t.world->goal = t.Placed('W');
    t.world->levelSeed = 777;
    InstallEnginePlatformLink(&files);
    if (physics >= 2)
    {
        LevelFileParts parts;
        parts.world = WriteWorld(*t.world, 777u, nullptr);
        files.files[kLevel2] = WriteLevelFile(parts);
    }
    else
    {
        SaveGame save;
        save.SetVersion(16);
        save.Saving(String(kLevel1));
        save.StartChunk();  // the header chunk, which the world does not read
        save.EndChunk();
        t.world->Sync(save);
        ASSERT_TRUE(save.Commit());
    }
    InstallEnginePlatformLink(nullptr);
}

// The scripted action bits of tick i.
uint32_t Bits(int i)
{
    uint32_t bits = 0;
    int phase = i / 50;
    if (phase % 3 == 0) bits |= World::kActionRight;
    if (phase % 3 == 1) bits |= World::kActionLeft;
    if (i % 40 == 0) bits |= World::kActionJump;
    if (i % 9 == 0) bits |= World::kActionShoot;
    return bits;
}

// The state hash of the world with the values set aside that no save message carries, so that
// a resumed world can be compared with the saved one and with the uninterrupted run: the start
// zoom and the fade of the camera (looks under physics 2, whose view does not depend on the
// zoom), and the robot's looks (wheel angle, jump pitch, bounce, gun timer, the last tick's
// start position) and its cell. A physics-1 save (the older form) carries no camera, update
// count, wake countdown, belt phase, rectangles or last touched cell either, nor the robot's
// facing, ground grace and tick start position: those are set aside too (the robot's are
// renewed by its next update), and the fixture level is small enough that every object stays inside
// the rectangles wherever the camera stands.
uint64_t ResumeHash(World& w)
{
    bool older = w.physicsVersion < 2;
    struct Camera
    {
        ZarnPoint camera;
        float rate, beltPhase;
        bool settled;
        int updateCount, wakeCountdown;
        ZarnRect view, active, wake;
        IPoint lastTouched;
    } cam{w.camera,        w.cameraRate, w.beltPhase,  w.cameraSettled, w.updateCount,
          w.wakeCountdown, w.viewRect,   w.activeRect, w.wakeRect,      w.lastTouchedCell};
    if (older)
    {
        w.camera = ZarnPoint();
        w.cameraRate = w.beltPhase = 0.0f;
        w.cameraSettled = false;
        w.updateCount = w.wakeCountdown = 0;
        w.viewRect = w.activeRect = w.wakeRect = ZarnRect();
        w.lastTouchedCell = IPoint();
    }
    Robot* r = w.robot;
    Robot looks;
    if (r && older)
    {
        looks.facing = r->facing;
        looks.groundGrace = r->groundGrace;
        looks.tickStartPosition = r->tickStartPosition;
        r->facing = 0;
        r->groundGrace = 0;
        r->tickStartPosition = ZarnPoint();
    }
    struct Kept
    {
        float zoom, zoomStep, fade, fadeRate;
        bool zoomAnimating;
    } kept{w.zoom, w.zoomStep, w.fade, w.fadeRate, w.zoomAnimating};
    w.zoom = w.zoomStep = w.fade = w.fadeRate = 0.0f;
    w.zoomAnimating = false;
    if (r)
    {
        std::swap(looks.wheelAngle, r->wheelAngle);
        std::swap(looks.jumpPitch, r->jumpPitch);
        std::swap(looks.bounceOffset, r->bounceOffset);
        std::swap(looks.bounceSpeed, r->bounceSpeed);
        std::swap(looks.gunTimer, r->gunTimer);
        std::swap(looks.previousTickStartPosition, r->previousTickStartPosition);
        std::swap(looks.cell, r->cell);
    }
    uint64_t hash = gametest::StateHash(w);
    if (r)
    {
        std::swap(looks.wheelAngle, r->wheelAngle);
        std::swap(looks.jumpPitch, r->jumpPitch);
        std::swap(looks.bounceOffset, r->bounceOffset);
        std::swap(looks.bounceSpeed, r->bounceSpeed);
        std::swap(looks.gunTimer, r->gunTimer);
        std::swap(looks.previousTickStartPosition, r->previousTickStartPosition);
        std::swap(looks.cell, r->cell);
    }
    w.zoom = kept.zoom;
    w.zoomStep = kept.zoomStep;
    w.fade = kept.fade;
    w.fadeRate = kept.fadeRate;
    w.zoomAnimating = kept.zoomAnimating;
    if (r && older)
    {
        r->facing = looks.facing;
        r->groundGrace = looks.groundGrace;
        r->tickStartPosition = looks.tickStartPosition;
    }
    if (older)
    {
        w.camera = cam.camera;
        w.cameraRate = cam.rate;
        w.beltPhase = cam.beltPhase;
        w.cameraSettled = cam.settled;
        w.updateCount = cam.updateCount;
        w.wakeCountdown = cam.wakeCountdown;
        w.viewRect = cam.view;
        w.activeRect = cam.active;
        w.wakeRect = cam.wake;
        w.lastTouchedCell = cam.lastTouched;
    }
    return hash;
}

constexpr int kTicks = 400;

// One play of the fixture level through the game session, saved and resumed at each of the
// ticks given; the state hash at the end. Checks that each resumed world equals the saved one.
uint64_t Play(int physics, std::vector<int> const& resumeAt)
{
    ResetGameGlobals();
    // The looks generator starts the same in every play, whatever ran before.
    gRandom.Seed(12345);
    MemoryFiles files;
    MakeFixtureLevel(physics, files);
    apptest::TestApp app;
    FakeShell shell;
    FakeRecorder recorder;
    InstallEnginePlatformLink(&files);
    InstallLevelsShellLink(&shell);
    InstallGameReplayLink(&recorder);
    InstallLevelsLinks();
    char const* level = physics >= 2 ? kLevel2 : kLevel1;

    Game* game = new Game;
    game->saveName = kSaveName;
    app.AddCPU(game);
    game->StartLevel(String(level));
    size_t next = 0;
    for (int i = 0; i < kTicks; i++)
    {
        if (next < resumeAt.size() && resumeAt[next] == i)
        {
            next++;
            EXPECT_TRUE(game->Save());
            uint64_t saved = ResumeHash(*gWorld);
            app.RemoveCPU(game);
            game->saveName = String();
            delete game;
            gTempSaveName = kSaveName;
            EXPECT_TRUE(ResumeSaveExists(String("sandbox://") + kSaveName));
            game = new Game;
            game->saveName = kSaveName;
            app.AddCPU(game);
            EXPECT_TRUE(game->Load()) << "tick " << i;
            gTempSaveName = String();
            if (!gWorld) break;
            // Under physics 1 only the first resume is compared at once: a world that was
            // itself resumed from an older-form save holds object values that the older form
            // does not carry, which differ right after the next resume and are renewed by the
            // following updates (the end state below is compared after every resume).
            if (physics >= 2 || next == 1)
                EXPECT_EQ(ResumeHash(*gWorld), saved) << "resumed at tick " << i;
            EXPECT_STREQ(game->levelPath.c(), level);
        }
        recorder.next = Bits(i);
        app.ThrottleUpdate();
    }
    uint64_t hash = gWorld ? ResumeHash(*gWorld) : 0;
    app.RemoveCPU(game);
    game->saveName = String();
    delete game;
    InstallGameLevelsLink(nullptr);
    InstallLevelsShellLink(nullptr);
    InstallGameReplayLink(nullptr);
    InstallEnginePlatformLink(nullptr);
    ResetGameGlobals();
    return hash;
}

class SessionResumeTest : public testing::TestWithParam<int>
{
};

TEST_P(SessionResumeTest, ASavedAndResumedRunEndsLikeTheUninterruptedOne)
{
    int physics = GetParam();
    uint64_t straight = Play(physics, {});
    ASSERT_NE(straight, 0u);
    EXPECT_EQ(Play(physics, {120, 121, 233, 350}), straight);
}

INSTANTIATE_TEST_SUITE_P(BothPhysics, SessionResumeTest, testing::Values(1, 2));

}  // namespace
