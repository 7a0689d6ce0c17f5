// A whole run through the real level loading and game session: a level file is written from a
// text world, played and recorded through LoadLevelInto with its level copy beside the
// recording, then verified by the replay driver, which starts it in a Game of its own from the
// copy it writes to its fixed sandbox file.
#include <gtest/gtest.h>

#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "game/world/game_state.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "levels/levels_links.h"
#include "levels/world_message.h"
#include "replay/replay_driver.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace
{

constexpr char const* kLevel = "sandbox://levels_src/E2E.zibble";

// Writes the level file of a small text level.
void WriteLevel()
{
    std::string message;
    {
        gametest::TextWorld t(
            {"##########", "#R.......#", "#..###...#", "##>>##<<##", "##########"}, 2);
        t.world->levelSeed = 424242;
        message = WriteWorld(*t.world, 424242);
    }
    LevelFileParts parts;
    parts.world = message;
    std::string bytes = WriteLevelFile(parts);
    IOBuffer file;
    file.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    MakeDirectory(String("sandbox://levels_src/"));
    ASSERT_TRUE(file.CommitFile(kLevel));
}

}  // namespace

TEST(ReplayLevelFileTest, ARecordedLevelVerifiesThroughTheDriver)
{
    Home home;
    WriteLevel();
    std::string recording;
    {
        ResetGameGlobals();
        apptest::TestApp app;
        InstallLevelsLinks();
        InstallRecorder();
        ScriptBot bot(WalkScript(640));
        RecorderSetBot(&bot);
        World* world = new World();
        app.AddCPU(world);
        LoadLevelInto(*world, String(kLevel), false);
        ASSERT_EQ(std::string(Rec3OpenName().c()).empty(), false);
        for (int i = 0; i < 640; i++) app.ThrottleUpdate();
        app.RemoveCPU(world);
        delete world;
        RecorderSetBot(nullptr);
        recording = home.folder + "/" + Rec3LastFinished().c();
        InstallGameReplayLink(nullptr);
        InstallGameLevelsLink(nullptr);
    }
    std::vector<Field> header = Fields(One(Fields(ReadFile(recording)), 2)->bytes);
    char copy[64];
    std::snprintf(copy, sizeof copy, "/levels/%08x.zibble",
                  static_cast<uint32_t>(One(header, 3)->value));
    EXPECT_EQ(One(header, 3)->value, static_cast<uint64_t>(HashLevelContent(String(kLevel))));
    EXPECT_FALSE(ReadFile(home.folder + copy).empty()) << copy;

    // The verifier: the driver idles at 30, starts the level at 90 and plays it from 91 on.
    unsetenv("VZD_RECORDINGS");
    ReplayResetState();
    ResetGameGlobals();
    gReplayNoExit = true;
    {
        apptest::TestApp app;
        app.mLoadComplete = true;
        InstallLevelsLinks();
        InstallRecorder();
        setenv("QJT_REPLAY", recording.c_str(), 1);
        StartReplay();
        unsetenv("QJT_REPLAY");
        for (int i = 0; i < 90 + 700 && !gViewerDone && gViewerStopped.empty(); i++)
            app.ThrottleUpdate();
        EXPECT_TRUE(gViewerDone) << gReplayOutcome << gViewerStopped;
        EXPECT_NE(gReplayOutcome.find("REPLAY   640 updates matched in 1 segment(s)\n"),
                  std::string::npos)
            << gReplayOutcome;
        EXPECT_EQ(std::string(FileToString(String(kReplayLevelPath)).c()).size() > 0, true);
        if (gGame)
        {
            Game* game = gGame;
            game->saveName = String("");
            app.RemoveCPU(game);
            delete game;
        }
        InstallGameReplayLink(nullptr);
        InstallGameLevelsLink(nullptr);
    }
    ResetGameGlobals();
}
