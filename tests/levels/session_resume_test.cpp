// Resuming a saved level: a level played through the game session, saved at several ticks of a
// scripted run and resumed each time, ends in the same state as the run that was never
// interrupted, in both physics versions; the world right after a resume equals the one saved.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "engine/zarn_savegame.h"
#include "game/game_state.h"
#include "game/text_world_support.h"
#include "game/world.h"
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
        "##########################################",
        "#........................................#",
        "#...r.........c.c.c...........b.......W..#",
        "#......####..........BBB.........#########",
        "#.R..........r...............r...........#",
        "####>>>>>>####----#####~~~~####<<<<<######",
        "##########################################",
    };
}

// Writes the fixture level in the form of the physics version into files.
void MakeFixtureLevel(int physics, MemoryFiles& files)
{
    TextWorld t(FixtureRows(), physics,
                {{'R', Made(kTypeRobot)}, {'r', Made(kTypeRedGuy)}, {'b', Made(kTypeBlueGuy)},
                 {'c', Made(kTypeCoin)}, {'W', Made(kTypeWumble)}});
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

constexpr int kTicks = 400;

// One play of the fixture level through the game session, saved and resumed at each of the
// ticks given; the state hash at the end. Checks that each resumed world equals the saved one.
uint64_t Play(int physics, std::vector<int> const& resumeAt)
{
    ResetGameGlobals();
    MemoryFiles files;
    MakeFixtureLevel(physics, files);
    apptest::TestApp app;
    gametest::ScriptedReplay replay;
    FakeShell shell;
    FakeRecorder recorder;
    InstallEnginePlatformLink(&files);
    InstallGameReplayLink(&replay);
    InstallLevelsShellLink(&shell);
    InstallLevelsReplayLink(&recorder);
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
            uint64_t saved = gametest::StateHash(*gWorld);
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
            EXPECT_EQ(gametest::StateHash(*gWorld), saved) << "resumed at tick " << i;
            EXPECT_STREQ(game->levelPath.c(), level);
        }
        replay.next = Bits(i);
        app.ThrottleUpdate();
    }
    uint64_t hash = gWorld ? gametest::StateHash(*gWorld) : 0;
    app.RemoveCPU(game);
    game->saveName = String();
    delete game;
    InstallGameLevelsLink(nullptr);
    InstallLevelsShellLink(nullptr);
    InstallLevelsReplayLink(nullptr);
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
