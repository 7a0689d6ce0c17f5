// The replay viewer's headless pieces: planning a recording's stretches into one straight path,
// counting the play bar's length, the next save, the bar's texts, the run id of a command line,
// and the preview tool's crop, scaling and size parsing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/zarn_image.h"
#include "replay/internal/replay_state.h"
#include "replay/level_preview.h"
#include "replay/replay_viewer.h"
#include "replay/solution_player.h"

namespace
{

// The largest index, used as the end of a stretch that is played out instead of being cut at a
// save.
constexpr uint64_t kAll = ~uint64_t{0};

// Records from a compact script: "S", "T", "X", "R3" (restore save 3), "D", "W" (win event),
// "B2" (save 2 made between updates), "I2" (save 2 made inside an update).
void LoadScript(std::vector<std::string> const& script)
{
    // The records are global and are appended to below, so those of the previous script must go
    // first.
    ReplayResetState();
    gReplayName = "run.vzdrec";
    for (std::string const& word : script)
    {
        ReplayRecord r;
        r.kind = word[0];
        // The number is everything after the letter; stoi throws on a bare R.
        if (word[0] == 'R') r.saveNumber = std::stoi(word.substr(1));
        if (word[0] == 'D') r.SetName("LR");
        if (word[0] == 'W')
        {
            // Wins and saves are all events, told apart by name, so the letter of the script is
            // replaced by E.
            r.kind = 'E';
            r.SetName("win");
        }
        if (word[0] == 'B' || word[0] == 'I')
        {
            r.kind = 'E';
            r.SetName("save");
            r.saveNumber = std::stoi(word.substr(1));
            r.SetWhere(word[0] == 'B' ? "between" : "inside");
        }
        gReplayRecords.push_back(r);
    }
}

std::vector<std::pair<uint64_t, uint64_t>> Plan()
{
    // Each pair holds indexes into gReplayRecords. The last one is included: a stretch cut at a
    // save ends on the save's own record.
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (ViewerStep const& step : gViewerPath) out.push_back({step.first, step.last});
    return out;
}

TEST(ViewerPlan, StretchesSavesAndRestoresBecomeOneStraightPath)
{
    struct Case
    {
        char const* what;
        std::vector<std::string> script;
        std::vector<std::pair<uint64_t, uint64_t>> plan;
        int32_t length;
    };
    // The length counts T records along the path. An event stands before the T that closes its
    // update, so in "S T W T ..." the win belongs to the second T and the count is 2. In the
    // inside-save case the path is cut at record 2, yet the T after it still counts: 1 + 1 + 1 =
    // 3.
    std::vector<Case> const cases = {
        {"one stretch", {"S", "T", "T", "T", "X"}, {{0, kAll}}, 3},
        {"a win ends the count after its update",
         {"S", "T", "W", "T", "T", "T", "X"},
         {{0, kAll}},
         2},
        // Stretch 0 saves 1 at record 3 and plays on; stretch 1 restores 1 and wins.
        {"a restored save cuts the earlier stretch",
         {"S", "T", "T", "B1", "T", "T", "X", "R1", "D", "S", "T", "T", "X"},
         {{0, 3}, {7, kAll}},
         4},
        {"a save inside an update counts that update",
         {"S", "T", "I1", "T", "T", "X", "R1", "S", "T", "X"},
         {{0, 2}, {6, kAll}},
         3},
        {"a chain of restores",
         {"S", "T", "B1", "T", "X", "R1", "S", "T", "B2", "T", "X", "R2", "S", "T", "X"},
         {{0, 2}, {5, 8}, {11, kAll}},
         3},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoadScript(c.script);
        // The plan must be made first, as Plan and CountPlanUpdates read what it leaves behind.
        ASSERT_TRUE(PlanViewerSteps());
        EXPECT_EQ(Plan(), c.plan);
        EXPECT_EQ(CountPlanUpdates(), c.length);
    }
}

TEST(ViewerPlan, ARestoreOfASaveNotMadeBeforeIsRefused)
{
    struct Case
    {
        char const* what;
        std::vector<std::string> script;
    };
    std::vector<Case> const cases = {
        {"never made", {"S", "T", "X", "R4", "S", "T", "X"}},
        {"made only later", {"S", "T", "X", "R1", "S", "T", "B1", "T", "X"}},
        // Save 1 is made twice; the map keeps the later one, which is not before the restore.
        {"made again after", {"S", "T", "B1", "T", "X", "R1", "S", "T", "B1", "X"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoadScript(c.script);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(PlanViewerSteps());
        // The reason for a refusal goes to standard output, so it is captured around the call.
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("REPLAY run.vzdrec: save "), std::string::npos) << out;
        EXPECT_NE(out.find(" is restored, but not made before\n"), std::string::npos) << out;
    }
    // A recording without any records has nothing to play and is refused as well.
    LoadScript({});
    EXPECT_FALSE(PlanViewerSteps());
}

TEST(ViewerPlan, NextSaveLooksOnlyWithinTheStretch)
{
    LoadScript({"S", "T", "T", "B2", "T", "X", "R2", "S", "T", "I5", "T", "X"});
    gReplayNext = 1;
    // The result is the number of the save, not its index: from record 1 the search meets B2 at
    // record 3.
    EXPECT_EQ(ReplayViewerNextSave(), 2);
    gReplayNext = 4;
    // From record 4 the X at record 5 ends the search, so save 5 further on is not found; 0 means
    // no save.
    EXPECT_EQ(ReplayViewerNextSave(), 0);
    gReplayNext = 8;
    EXPECT_EQ(ReplayViewerNextSave(), 5);
}

TEST(ViewerPlayBar, TimeAndSpeedTexts)
{
    // The argument is a count of updates at 50 a second, rounded down: 3049 / 50 gives 60 seconds.
    // Adding 49 to a remaining count therefore rounds it up.
    EXPECT_EQ(ViewerTimeText(3049), "1:00");
    EXPECT_EQ(ViewerTimeText(180000), "1:00:00");
    EXPECT_EQ(ViewerTimeText(1 + 49), "0:01");  // one remaining update counts a whole second
    EXPECT_EQ(ViewerTimeText(0 + 49), "0:00");
    EXPECT_EQ(ViewerTimeText(3000 * 75), "1:15:00");
    std::vector<std::string> cycle;
    // Starting at index 1 and wrapping at 4 visits 1, 2, 3, 0, 1, which puts 0.5X at index 0 and
    // normal speed at 1.
    for (int i = 1, n = 0; n < 5; i = (i + 1) % 4, n++) cycle.push_back(ViewerSpeedText(i));
    EXPECT_EQ(cycle, (std::vector<std::string>{"1X", "2X", "4X", "0.5X", "1X"}));
}

TEST(ViewerStart, TheRunIdOfACommandLine)
{
    EXPECT_EQ(RunIdFromCommandLine("brindlemark run=abc-123 --x"), "abc-123");
    EXPECT_EQ(RunIdFromCommandLine("brindlemark RUN=Abc"), "Abc");
    // The key is matched in any case while the value keeps its own. The first match wins, and an
    // empty value reads the same as none.
    EXPECT_EQ(RunIdFromCommandLine("brindlemark Run=one run=two"), "one");
    EXPECT_EQ(RunIdFromCommandLine("brindlemark"), "");
    EXPECT_EQ(RunIdFromCommandLine("run="), "");
}

TEST(ViewerStart, ARunIdEndingInVzdrecNamesARecordingFile)
{
    EXPECT_TRUE(NamesRecordingFile("/home/me/recordings/20260101-000000-000_NOVICELEVEL.vzdrec"));
    EXPECT_TRUE(NamesRecordingFile("run.VZDREC"));
    EXPECT_FALSE(NamesRecordingFile("abc-123"));
    // There must be a name in front of the extension, and the extension must come last.
    EXPECT_FALSE(NamesRecordingFile(".vzdrec"));
    EXPECT_FALSE(NamesRecordingFile("a.vzdrec.txt"));
}

TEST(SolutionPlayer, TwoJumpTicksInARowAreFound)
{
    EXPECT_EQ(FirstHeldJump({2, 6, 2, 6, 2}), -1);
    // The result is the index of the second of two neighbouring ticks that share the jump bit 4:
    // here 6 at index 1 and 4 at index 2. A tick without it in between, as in the case above,
    // breaks the run.
    EXPECT_EQ(FirstHeldJump({2, 6, 4, 2}), 2);
    EXPECT_EQ(FirstHeldJump({}), -1);
}

TEST(SolutionPlayer, TheSolutionOfALevelIsNamedAfterItsFile)
{
    struct Case
    {
        char const* level;
        char const* solution;
    };
    // The name starts after the last slash of either kind and loses its extension. The a.b folder
    // checks that a dot in a folder name is not taken for the extension.
    Case const cases[] = {
        {"data://NOVICELEVEL.wumble", "NOVICELEVEL.solution"},
        {"sandbox://EXTRALEVELS64/My level 1.zibble", "My level 1.solution"},
        {"sandbox://EXTRALEVELS64\\My level 1.zibble", "My level 1.solution"},
        {"/tmp/a.b/Castle (2).zibble", "Castle (2).solution"},
        {"plain", "plain.solution"},
    };
    for (Case const& c : cases) EXPECT_EQ(SolutionFileName(c.level), c.solution) << c.level;
}

TEST(Preview, SizesCropsAndScaling)
{
    int w = 0;
    int h = 0;
    // A zero, text, a missing height and a negative number are all refused.
    for (char const* bad : {"0x100", "abc", "100", "-3x4"})
        EXPECT_FALSE(ParsePreviewSize(bad, w, h)) << bad;
    EXPECT_TRUE(ParsePreviewSize("240x160", w, h));
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 160);

    struct Crop
    {
        int w, h, x, y, cw, ch;
    };
    // The crop is the largest centred part of a 480 x 320 picture with the wanted shape. A square
    // takes 320 x 320 at x = (480 - 320) / 2 = 80; 480 x 100 keeps the width and starts at y =
    // (320 - 100) / 2 = 110.
    for (Crop c : {Crop{240, 160, 0, 0, 480, 320}, Crop{320, 320, 80, 0, 320, 320},
                   Crop{480, 100, 0, 110, 480, 100}})
    {
        int x, y, cw, ch;
        PreviewCrop(c.w, c.h, x, y, cw, ch);
        EXPECT_EQ(std::vector<int>({x, y, cw, ch}), std::vector<int>({c.x, c.y, c.cw, c.ch}))
            << c.w << "x" << c.h;
    }

    // Halving averages each 2 x 2 block, rounding to nearest.
    Image image;
    image.MakeBlank(4, 2);
    unsigned char const values[8] = {0, 10, 100, 101, 20, 30, 200, 255};
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < 4; k++) image.mPixels[i * 4 + k] = values[i];
    ScaleDown(image, 2, 1);
    ASSERT_EQ(image.mWidth, 2);
    ASSERT_EQ(image.mHeight, 1);
    EXPECT_EQ(image.mPixels[0], 15);   // (0 + 10 + 20 + 30) / 4
    EXPECT_EQ(image.mPixels[4], 164);  // (100 + 101 + 200 + 255) / 4 = 164
}

}  // namespace
