// Building the teleporter networks of a large level: a 256 x 256 cell world crossed by a maze
// of solid ducts (tubes run only through non-empty cells) with 200 teleporter machines (20 hubs,
// 60 slots, 120 pads) standing in the open cells beside the ducts. Each iteration builds a fresh
// world (not timed) and then the networks: BM_ConnectTeleporters1 with the physics-1 builder
// (every route on its own), BM_ConnectTeleporters2 with the physics-2 builder (routes committed
// shortest first, re-routed around other systems, read back and verified). The argument is the
// share of duct cells knocked out, in percent: 0 links every machine (the heaviest case), 10
// about half, 25 almost none (the routes fail, mostly before any search).
// The counters: machines linked to a hub, cells carrying tube.
// Goal: under 5 ms per build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_math.h"
#include "engine/zarn_random.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_slot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/world/block_codes.h"
#include "game/text_world_support.h"  // tests/game

namespace
{

constexpr int kSize = 256;
constexpr int kHubs = 20;
constexpr int kSlots = 60;
constexpr int kPads = 120;

// The tube maze: solid ducts on every third row and column (tubes run only through non-empty
// cells), open 2 x 2 rooms between them; a share of the duct cells between crossings (the
// argument, in percent) is knocked out, so routes must wind around the gaps. Every machine
// stands on an open cell next to a duct, apart from the others.
std::vector<std::string> MazeRows(int gapPercent)
{
    std::vector<std::string> rows(kSize, std::string(kSize, '.'));
    ZarnRandom random;
    random.Seed(20261216);
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++)
        {
            bool duct = x % 3 == 0 || y % 3 == 0 || x == kSize - 1 || y == kSize - 1;
            bool crossing = x % 3 == 0 && y % 3 == 0;
            if (duct && (crossing || random.Get(100) >= gapPercent)) rows[y][x] = '#';
        }
    auto place = [&](char what) {
        for (;;)
        {
            int x = 1 + random.Get(kSize - 2);
            int y = 1 + random.Get(kSize - 2);
            if (rows[y][x] != '.') continue;
            bool wall = rows[y - 1][x] == '#' || rows[y + 1][x] == '#' || rows[y][x - 1] == '#' ||
                        rows[y][x + 1] == '#';
            bool crowded = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                {
                    char c = rows[y + dy][x + dx];
                    if (c == 'H' || c == 'S' || c == 'D') crowded = true;
                }
            if (!wall || crowded) continue;
            rows[y][x] = what;
            return;
        }
    };
    for (int i = 0; i < kHubs; i++) place('H');
    for (int i = 0; i < kSlots; i++) place('S');
    for (int i = 0; i < kPads; i++) place('D');
    return rows;
}

gametest::Legend Machines()
{
    gametest::Legend legend;
    legend['H'] = {38, [] { return new Telematic; }};
    legend['S'] = {39, [] { return new Telematic_Slot; }};
    legend['D'] = {0, [] { return new Telepad; }};
    return legend;
}

void Connect(benchmark::State& state, int physics)
{
    std::vector<std::string> const rows = MazeRows(static_cast<int>(state.range(0)));
    gMath.Go();
    int linked = 0;
    int tubeCells = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<gametest::TextWorld>(rows, physics, Machines());
        gametest::TextWorld& t = *world;
        state.ResumeTiming();
        t.world->ConnectTeleporters();
        state.PauseTiming();
        linked = 0;
        for (int i = 0; i < t.world->objects.GetCount(); i++)
        {
            auto* p = static_cast<Player*>(t.world->objects[i]);
            if (p->typeId == kTypeTelepad && (static_cast<Telepad*>(p)->hubCell.x != 0)) linked++;
            if (p->typeId == kTypeTelematicSlot &&
                (static_cast<Telematic_Slot*>(p)->hubCell.x != 0))
                linked++;
        }
        tubeCells = 0;
        for (int8_t b : t.world->tubes) tubeCells += b != 0;
        world.reset();
        state.ResumeTiming();
    }
    state.counters["linked"] = linked;
    state.counters["tube_cells"] = tubeCells;
}

void BM_ConnectTeleporters1(benchmark::State& state)
{
    Connect(state, 1);
}

void BM_ConnectTeleporters2(benchmark::State& state)
{
    Connect(state, 2);
}

BENCHMARK(BM_ConnectTeleporters1)->Arg(0)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectTeleporters2)->Arg(0)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace
