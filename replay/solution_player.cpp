#include "replay/solution_player.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/zarn_app.h"
#include "app/zarn_app_links.h"
#include "app/zarn_input.h"
#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "levels/solution_text.h"
#include "replay/internal/replay_state.h"
#include "replay/recorder.h"
#include "replay/recording_writer.h"
#include "shell/zarn_lifecycle.h"
#include "shell/zarn_myapp.h"

namespace
{

// Ticks the level may run past the solution's end before the win must have come.
constexpr int kGrace = 300;

[[noreturn]] void Finish(bool passed, std::string const& text)
{
    std::printf("SOLUTION %s %s\n", passed ? "RECORDED" : "FAILED", text.c_str());
    std::fflush(stdout);
    _exit(passed ? 0 : 1);
}

class SolutionPlayer : public CPU, public AppKeyInjectLink
{
public:
    void Update() override;
    void InjectKeys(char* keys) override;

    std::vector<uint32_t> ticks;
    String level;
    int frames = 0;
    int wonFor = -1;
};

// Lends a solution's keys to whichever level runs (BRINDLEMARK_SOLUTION_KEYS). The keys go on
// top of what the hook it stands in front of gives (the pad's buttons as keys, a replay's keys),
// so the pad still drives the menus and the levels without a solution.
class KeyLender : public CPU, public AppKeyInjectLink
{
public:
    void Update() override;
    void InjectKeys(char* keys) override;

    AppKeyInjectLink* behind = nullptr;  // the hook that was installed before this one
    std::string folder;
    std::vector<uint32_t> ticks;
    World const* seen = nullptr;  // the world the solution was read for
    int seenCount = 0;            // its update count at the last look
    bool lending = false;
};

// The action bits of the coming world update.
uint32_t BitsAt(std::vector<uint32_t> const& ticks, int index)
{
    return index >= 0 && static_cast<size_t>(index) < ticks.size()
               ? ticks[static_cast<size_t>(index)]
               : 0;
}

void SolutionPlayer::InjectKeys(char* keys)
{
    // Background objects run before the world: its update count is the index of the tick about
    // to be played.
    uint32_t bits = gWorld ? BitsAt(ticks, gWorld->updateCount) : 0;
    SolutionKeys(bits, keys);
}

void KeyLender::InjectKeys(char* keys)
{
    if (behind) behind->InjectKeys(keys);
    // Outside the level (menus, the won screen) and once the solution's keys have run out, the
    // player's own keys stay as they are: a solution cut short hands the robot over mid-level.
    if (!lending || !gWorld || gWorld->won) return;
    if (gWorld->updateCount < 0 || static_cast<size_t>(gWorld->updateCount) >= ticks.size()) return;
    SolutionKeys(BitsAt(ticks, gWorld->updateCount), keys);
}

void KeyLender::Update()
{
    if (gInputPtr && gInputPtr->GetKeyInjectLink() != this)
    {
        behind = gInputPtr->GetKeyInjectLink();
        gInputPtr->SetKeyInjectLink(this);
    }
    if (!gWorld || !gGame)
    {
        seen = nullptr;
        lending = false;
        return;
    }
    // A world at the address of the one before, or a restarted one, counts from 0 again.
    bool same = seen == gWorld && gWorld->updateCount >= seenCount;
    seenCount = gWorld->updateCount;
    if (same) return;
    seen = gWorld;
    ticks.clear();
    std::string level = gGame->levelPath.c();
    std::string text = ReadWholeFile(FromStdString(folder + "/" + SolutionFileName(level)));
    std::string error;
    lending = !text.empty() && ReadSolutionText(text, ticks, error) && FirstHeldJump(ticks) < 0;
    std::printf("SOLUTION %s %s\n", lending ? "KEYS" : "NONE", level.c_str());
    std::fflush(stdout);
}

void SolutionPlayer::Update()
{
    if (!gAppPtr || !gAppPtr->mLoadComplete) return;
    frames += 1;
    // Whatever start-up opened goes: the level list would take the jump key as "play".
    if (gFirstScreen && frames <= 50)
    {
        gFirstScreen->Kill();
        gFirstScreen = nullptr;
    }
    if (frames == 30)
    {
        if (MyApp* app = TheApp()) app->GoIdle();
        return;
    }
    if (frames == 50)
    {
        if (gInputPtr) gInputPtr->SetKeyInjectLink(this);
        Game* game = new Game();
        game->levelPath = level;
        game->saveName = String("");
        game->StartLevel(level);
        gAppPtr->AddCPU(game);
        return;
    }
    if (frames < 50) return;
    if (wonFor >= 0)
    {
        // End the level so that the recording's segment is written, then report it once the
        // world is gone.
        wonFor += 1;
        if (wonFor == 10)
            if (MyApp* app = TheApp()) app->GoIdle();
        // The world is deleted a pass after it was killed; its end finishes the recording.
        std::string finished = Rec3LastFinished().c();
        if (wonFor > 10 && !gWorld && !finished.empty()) Finish(true, finished);
        if (wonFor > 200) Finish(false, "the won level did not end");
        return;
    }
    if (!gWorld) return;
    World& world = *gWorld;
    if (world.refused) Finish(false, "the level was refused");
    if (world.won)
    {
        wonFor = 0;
        return;
    }
    if (world.updateCount > static_cast<int>(ticks.size()) + kGrace)
        Finish(false, "the level was not won by tick " + std::to_string(world.updateCount));
}

}  // namespace

void SolutionKeys(uint32_t bits, char* keys)
{
    int const inputs[6] = {0, 1, 4, 5, 6, 7};  // left, right, jump, shoot, rocket, rocket up
    uint32_t const masks[6] = {1, 2, 4, 8, 0x10, 0x20};
    for (int i = 0; i < 6; i++)
    {
        int key = RecorderInputKey(inputs[i]);
        if (key >= 0 && key < 512) keys[key] = (bits & masks[i]) ? 1 : 0;
    }
}

int FirstHeldJump(std::vector<uint32_t> const& ticks)
{
    for (size_t i = 1; i < ticks.size(); i++)
        if ((ticks[i] & 4u) && (ticks[i - 1] & 4u)) return static_cast<int>(i);
    return -1;
}

std::string SolutionFileName(std::string const& levelPath)
{
    size_t start = levelPath.find_last_of("/\\:");
    std::string name = levelPath.substr(start == std::string::npos ? 0 : start + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name + ".solution";
}

void StartSolutionPlayer()
{
    char const* keys = std::getenv("BRINDLEMARK_SOLUTION_KEYS");
    if (keys && *keys)
    {
        KeyLender* lender = new KeyLender();
        lender->folder = keys;
        if (gAppPtr) gAppPtr->mBackgroundObjects.Add(lender);
        return;
    }
    char const* path = std::getenv("BRINDLEMARK_SOLUTION");
    if (!path || !*path) return;
    char const* level = std::getenv("BRINDLEMARK_SOLUTION_LEVEL");
    if (!level || !*level) Finish(false, "BRINDLEMARK_SOLUTION_LEVEL names no level");
    std::string text = ReadWholeFile(String(path));
    if (text.empty()) Finish(false, std::string(path) + " can't be read");
    SolutionPlayer* player = new SolutionPlayer();
    std::string error;
    if (!ReadSolutionText(text, player->ticks, error))
        Finish(false, std::string(path) + ": " + error);
    int held = FirstHeldJump(player->ticks);
    if (held >= 0)
        Finish(false,
               "tick " + std::to_string(held) + " holds the jump of the tick before; a key can't");
    player->level = String(level);
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(player);
}
