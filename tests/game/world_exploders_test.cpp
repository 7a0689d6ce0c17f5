// The explosion queue and the ambient housekeeping of the tick, tick by tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "game/world/acid_burner.h"
#include "game/world/block_codes.h"
#include "game/devices/crate.h"
#include "text_world_support.h"
#include "shell_fake.h"

namespace
{

using gametest::TextWorld;

// The extra letters that the maps below share. R, B, # and . are not listed, so they take their
// meaning from TextWorld itself.
gametest::Legend BlastLegend()
{
    return {{'x', {kBlockExplosive, nullptr}}, {'y', {kBlockExplosive2, nullptr}},
            {'X', {kBlockMeltable, nullptr}},  {'K', {kBlockBoss, nullptr}},
            {'G', {kBlockCoinGate, nullptr}},  {'2', {kBlockMusic2, nullptr}},
            {'3', {kBlockMusic3, nullptr}}};
}

// An explosion queued between ticks goes off on the tick its countdown runs out.
TEST(WorldExploders, AnExplosionGoesOffWhenItsCountdownRunsOut)
{
    struct Case
    {
        int countdown;
        int ticks;  // ticks until the cell is empty
    };
    // A countdown of 0 or -3 behaves like 1: the blast comes on the next tick, neither inside
    // Explode nor never. For these cases t.Run(c.ticks - 1) runs no tick at all, so the check
    // after it proves that Explode alone leaves the block standing.
    Case const cases[] = {{1, 1}, {0, 1}, {-3, 1}, {3, 3}, {12, 12}};
    for (int physics : {1, 2})
        for (Case const& c : cases)
        {
            TextWorld t({"R.#.", "...."}, physics);
            World& w = *t.world;
            *w.GetGridPtr(2, 0) |= (300u << Cell::kTileIndexShift) | Cell::kPaintedBit;
            w.Explode(2, 0, c.countdown);
            t.Run(c.ticks - 1);
            EXPECT_EQ(w.GetGrid(2, 0), kBlockSolid) << c.countdown;
            EXPECT_EQ(w.exploders.GetCount(), 1);
            t.Tick();
            EXPECT_EQ(w.GetGrid(2, 0), 0) << c.countdown;
            EXPECT_EQ(w.cells[w.CellIndex(2, 0)],
                      (300u << Cell::kTileIndexShift) | Cell::kPaintedBit);  // the rest stays
            EXPECT_EQ(w.exploders.GetCount(), 0);
            // Flash and shake are read right after the tick of the blast, before a further tick
            // can change them, so exact values can be compared.
            EXPECT_EQ(w.flash, 0.75f);
            EXPECT_EQ(w.shake, 20.0f);
            if (physics == 1) EXPECT_EQ(w.mapBytes[w.CellIndex(2, 0)], 99);
        }
}

TEST(WorldExploders, ExplosiveBlocksBurnInAChainAtTheirDrawnDelays)
{
    // The blast at (1, 0) reaches the x in column 2, and from there the fire passes one column at
    // a time to column 6. Column 4 holds the second kind of explosive, which must carry the chain
    // on like the first.
    TextWorld t({"R.xxyxx.", "........"}, 2, BlastLegend());
    World& w = *t.world;
    // The fixed seed makes the run repeatable. The checks do not depend on the particular draws,
    // because each wait is read back from the queue.
    gPhysicsRand.Seed(99);
    w.Explode(1, 0, 1);
    t.Tick();
    for (int col = 2; col <= 6; col++)
    {
        // The block was queued on the tick its neighbour went off, and that tick's walk already
        // counted its delay of 10-14 down by one.
        ASSERT_EQ(w.exploders.GetCount(), 1) << col;
        EXPECT_EQ(w.exploders[0]->cell, IPoint(col, 0));
        int wait = w.exploders[0]->countdown;
        EXPECT_GE(wait, 9);
        EXPECT_LE(wait, 13);
        // Stops one tick short of the blast. With a wait of 9, eight ticks leave the block in
        // place and the ninth removes it.
        t.Run(wait - 1);
        EXPECT_EQ(w.GetGrid(col, 0), col == 4 ? kBlockExplosive2 : kBlockExplosive) << col;
        t.Tick();
        EXPECT_EQ(w.GetGrid(col, 0), 0) << col;
    }
    EXPECT_EQ(w.exploders.GetCount(), 0);
}

TEST(WorldExploders, ABlockBetweenTwoBlastsIsQueuedOnce)
{
    TextWorld t({"R..x..", "......"}, 2, BlastLegend());
    World& w = *t.world;
    // Cell (3, 0) lies beside (2, 0) and diagonally next to (4, 1). Both blasts go off on the same
    // tick, so the second finds the block already waiting and must not add another entry.
    w.Explode(2, 0, 1);
    w.Explode(4, 1, 1);
    t.Tick();
    ASSERT_EQ(w.exploders.GetCount(), 1);
    EXPECT_EQ(w.exploders[0]->cell, IPoint(3, 0));
}

TEST(WorldExploders, BlastsSmashBricksAndStartAcidOnMeltableBlocks)
{
    TextWorld t({"R.BX.XB", "......."}, 2, BlastLegend());
    World& w = *t.world;
    w.Melt(5, 0);  // a burner already sits on (5, 0)
    // Taken after Melt, so the first burner is included. The blasts may then add one burner, for
    // (3, 0), and none for (5, 0).
    int objects = w.objects.GetCount();
    w.Explode(3, 1, 1);  // next to the brick (2, 0) and the meltable (3, 0)
    w.Explode(5, 1, 1);  // next to the meltable (5, 0) and the brick (6, 0)
    t.Tick();
    EXPECT_EQ(w.GetGrid(2, 0), 0);
    EXPECT_EQ(w.GetGrid(6, 0), 0);
    int burners = 0;
    // The cast relies on the entries of this list being Player objects; typeId then picks out the
    // burners.
    for (int i = 0; i < w.objects.GetCount(); i++)
        if (static_cast<Player*>(w.objects[i])->typeId == kTypeAcidBurner) burners++;
    EXPECT_EQ(burners, 2);
    EXPECT_EQ(w.objects.GetCount(), objects + 1);
}

TEST(WorldExploders, BlastsBreakTheCratesInTheirThreeByThreeCells)
{
    TextWorld t({"R......", ".......", ".......", ".......", ".......", "#######"}, 2);
    World& w = *t.world;
    Crate* touching = w.AddCrate(ZarnPoint(180, 100));  // square 160..200: meets x = 160 only
    Crate* inside = w.AddCrate(ZarnPoint(60, 120));     // square 40..80 x 100..140
    Crate* below = w.AddCrate(ZarnPoint(100, 180));     // square 160..200 in y: touches y = 160
    // Cell (2, 2) spans 80..120 on both axes, and one cell more on each side gives 40..160. A
    // crate that only shares an edge with that rectangle survives.
    w.Explode(2, 2, 1);                                 // the rectangle 40..160 x 40..160
    t.Tick();
    EXPECT_FALSE(touching->IsKilled());
    // Reading this pointer needs a killed crate to stay allocated through the tick that kills it.
    EXPECT_TRUE(inside->IsKilled());
    EXPECT_FALSE(below->IsKilled());
}

TEST(WorldExploders, TwoBossesKilledOnOneTickRemoveTheirBlocksOneTickApart)
{
    // Two separate patches: (1, 0), (2, 0), (0, 1) and (1, 1) on the left, (10, 0), (11, 0) and
    // (10, 1) on the right.
    TextWorld t({"RKK.......KK", "KK........K."}, 2, BlastLegend());
    World& w = *t.world;
    // The list of boss blocks is filled by hand from the map. The points are allocated here and
    // handed to the list; the test does not delete them.
    for (int row = 0; row < 2; row++)
        for (int col = 0; col < 12; col++)
            if (w.GetGrid(col, row) == kBlockBoss) w.bossBlocks.Add(new IPoint(col, row));
    // Both kills come before the same tick and share one countdown. The left patch goes on tick 75
    // and the right one on tick 76, without a second wait of 75.
    w.KilledBoss(IPoint(3, 0), 0);
    w.KilledBoss(IPoint(9, 1), 0);
    EXPECT_EQ(w.bossBlockCountdown, 75);
    t.Run(74);
    EXPECT_EQ(w.GetGrid(1, 0), kBlockBoss);
    t.Tick();
    EXPECT_EQ(w.GetGrid(1, 0), 0);  // the patch nearest to (3, 0) went as a whole
    // (0, 1) is not the boss block closest to (3, 0), but it is joined to (2, 0) through its
    // neighbours, so it goes with them.
    EXPECT_EQ(w.GetGrid(0, 1), 0);
    EXPECT_EQ(w.GetGrid(10, 0), kBlockBoss);
    t.Tick();
    EXPECT_EQ(w.GetGrid(10, 0), 0);
    EXPECT_EQ(w.GetGrid(10, 1), 0);
    EXPECT_EQ(w.bossBlocks.GetCount(), 0);
    EXPECT_EQ(w.bossBlockQueue.Size(), 0);
}

// The music slots the world asks for.
class MusicShell : public gametest::ShellFake
{
public:
    void FadeInMusicSlot(int slot, float) override
    {
        notes.push_back("slot " + std::to_string(slot));
    }
    void FadeOutAllMusic(float seconds) override
    {
        // std::to_string writes six decimals, so a fade of one second is noted as "all out
        // 1.000000".
        notes.push_back("all out " + std::to_string(seconds));
    }
    // Kept in call order, so a test can compare the whole sequence and notice an extra or repeated
    // request.
    std::vector<std::string> notes;
};

TEST(WorldExploders, TheMusicChangesAtMostOnceInTwoHundredFiftyTicks)
{
    TextWorld t({"R23."}, 2, BlastLegend());
    MusicShell shell;
    gametest::InstallShellFake(&shell);
    World& w = *t.world;
    t.Tick();  // the world starts its music
    shell.notes.clear();
    // Touch only asks for the change; the track is checked after the next tick, which carries it
    // out.
    w.Touch(IPoint(1, 0));
    t.Tick();
    EXPECT_EQ(w.musicTrack, 2);
    EXPECT_EQ(shell.notes, (std::vector<std::string>{"slot 2"}));
    w.Touch(IPoint(2, 0));
    // The change to track 2 starts the wait. After 249 more ticks track 3 is still pending, and
    // the 250th tick plays it.
    t.Run(249);
    EXPECT_EQ(w.musicTrack, 2);
    EXPECT_TRUE(w.musicChangePending);
    t.Tick();
    EXPECT_EQ(w.musicTrack, 3);
    EXPECT_EQ(shell.notes, (std::vector<std::string>{"slot 2", "slot 3"}));

    // Without the music in the world's hands a change fades all music out.
    w.controlsMusic = false;
    w.Touch(IPoint(1, 0));
    // Track 3 has only just started, so the full 250 ticks must pass again. The track number still
    // changes, though no slot is faded in.
    t.Run(250);
    EXPECT_EQ(w.musicTrack, 2);
    EXPECT_EQ(shell.notes.back(), "all out 1.000000");
    // The shell is a local object, so the global link must let go of it before the test returns.
    gametest::InstallShellFake(nullptr);
}

// Counts its updates.
class Emitter : public Object
{
public:
    void Update() override { updates++; }
    int updates = 0;
};

TEST(WorldExploders, OnlyTheBubblersAroundTheCamerasBlockEmit)
{
    std::vector<std::string> rows(75, std::string(120, '.'));
    // Super-grid blocks are 30 cells wide and 25 high: column 45 / 30 and row 30 / 25 both give 1.
    rows[30][45] = 'R';  // super-grid block (1, 1)
    TextWorld t(rows);
    World& w = *t.world;
    Emitter* here = new Emitter;
    Emitter* next = new Emitter;
    Emitter* far = new Emitter;
    w.GetSuperGrid(1, 1)->Add(here);
    // Block (2, 2) touches (1, 1) only at a corner and still counts as near, while (3, 1) is two
    // columns away and stays idle.
    w.GetSuperGrid(2, 2)->Add(next);
    w.GetSuperGrid(3, 1)->Add(far);
    t.Run(3);
    EXPECT_EQ(here->updates, 3);
    EXPECT_EQ(next->updates, 3);
    EXPECT_EQ(far->updates, 0);
}

TEST(WorldExploders, CoinGatesOpenWhenTheCoinCountdownEnds)
{
    TextWorld t({"R.G.G"}, 2, BlastLegend());
    World& w = *t.world;
    // The gates are listed by hand, and the countdown is set directly instead of by collecting
    // coins. Both gates must open on the tick that brings it from 1 to 0.
    w.coinGates.Add(new IPoint(2, 0));
    w.coinGates.Add(new IPoint(4, 0));
    w.coinCheckCountdown = 50;
    t.Run(49);
    EXPECT_EQ(w.GetGrid(2, 0), kBlockCoinGate);
    t.Tick();
    EXPECT_EQ(w.GetGrid(2, 0), 0);
    EXPECT_EQ(w.GetGrid(4, 0), 0);
    EXPECT_EQ(w.coinCheckCountdown, 0);
}

}  // namespace
