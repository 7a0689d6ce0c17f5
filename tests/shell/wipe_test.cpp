// The wipe: its tiles, the switch on the 14th update and the end on the 28th, the tint hash and
// the generators it draws from.
#include <gtest/gtest.h>

#include "engine/zarn_random.h"
#include "shell/zarn_wipe.h"
#include "shell_level_fixture.h"

namespace
{

using WipeTest = ShellLevelTest;

// Reports its own deletion through a flag. The pointer has to be set before the object goes,
// because the destructor writes through it unchecked, and the flag has to live longer than the
// object.
class MarkCPU : public CPU
{
public:
    ~MarkCPU() override { *gone = true; }
    bool* gone = nullptr;
};

TEST_F(WipeTest, TilesSwitchAndEndOnTheirUpdates)
{
    // A fixed seed makes the run repeatable.
    gRandom.Seed(1234);
    bool oldGone = false;
    MarkCPU* from = new MarkCPU;
    from->gone = &oldGone;
    app->AddCPU(from);
    CPU* to = new CPU;
    Transition* wipe = new Transition(from, to);
    EXPECT_EQ(wipe->mTiles.size(), 1881u);
    EXPECT_EQ(wipe->mParent, app.get());

    for (int update = 1; update <= 13; update++)
    {
        Step();
        EXPECT_EQ(to->mParent, nullptr) << update;
        EXPECT_FALSE(from->IsKilled()) << update;
    }
    Step();  // the 14th: full cover
    // 1.05 after 14 updates averages 0.075 an update, against the 0.01 that the next one adds.
    EXPECT_FLOAT_EQ(wipe->mProgress, 1.05f);
    // The old screen may already be deleted here, so the flag is tested first and a true flag
    // keeps from being read.
    EXPECT_TRUE(oldGone || from->IsKilled());
    EXPECT_EQ(to->mParent, app.get());
    // The wipe is drawn over the new screen.
    EXPECT_EQ(app->mChildren->GetCPU(app->mChildren->GetCount() - 1), wipe);
    Step();  // one slow step
    EXPECT_FLOAT_EQ(wipe->mProgress, 1.06f);
    // Updates 14 and 15 were stepped singly above, so the count goes on at 16; the wipe lives
    // through the 27th and ends on the 28th.
    for (int update = 16; update <= 27; update++)
    {
        Step();
        EXPECT_FALSE(wipe->IsKilled()) << update;
    }
    Step();
    EXPECT_FLOAT_EQ(wipe->mProgress, 2.0f);
    EXPECT_TRUE(wipe->IsKilled());
}

TEST_F(WipeTest, TintHashValues)
{
    EXPECT_NEAR(WipeTint(1), 0.223615f, 1e-6f);
    EXPECT_NEAR(WipeTint(2), 0.44723f, 1e-6f);
    EXPECT_NEAR(WipeTint(3), 0.929021f, 1e-6f);
    EXPECT_NEAR(WipeTint(1025), 0.067265f, 1e-6f);
    // The keys include the tile count 1881, the largest int and a negative number; the tint has to
    // stay in [0, 1) for them and repeat on a second call.
    for (int k : {1, 2, 1881, 2147483647, -1})
    {
        EXPECT_GE(WipeTint(k), 0.0f);
        EXPECT_LT(WipeTint(k), 1.0f);
        EXPECT_EQ(WipeTint(k), WipeTint(k));
    }
}

TEST_F(WipeTest, TheShuffleDrawsFromTheGlobalGeneratorOnly)
{
    gPhysicsRand.Seed(77);
    // A copy taken before the wipes are made: the draws compared at the end match if both
    // generators are still at the same point.
    ZarnRandom before = gPhysicsRand;
    gRandom.Seed(5);
    Transition* a = new Transition(nullptr, nullptr);
    // The same seed again, so both wipes have to shuffle their tiles into the same order.
    gRandom.Seed(5);
    Transition* b = new Transition(nullptr, nullptr);
    EXPECT_EQ(a->mTiles.size(), b->mTiles.size());
    bool same = true;
    // Gathered into one flag, so a mismatch is reported once and not for each tile.
    for (size_t i = 0; i < a->mTiles.size(); i++) same = same && a->mTiles[i] == b->mTiles[i];
    EXPECT_TRUE(same);
    EXPECT_EQ(gPhysicsRand.Get(1000000), before.Get(1000000));
}

TEST_F(WipeTest, WithoutScreensOnlyTheWipeRuns)
{
    gRandom.Seed(9);
    Transition* wipe = new Transition(nullptr, nullptr);
    // The timing is the same with no screens to switch: alive after 27 updates, killed on the
    // 28th.
    Step(27);
    EXPECT_FALSE(wipe->IsKilled());
    Step();
    EXPECT_TRUE(wipe->IsKilled());
}

}  // namespace
