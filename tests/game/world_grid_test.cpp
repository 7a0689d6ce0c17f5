// The world's grid: coordinates, cell words, the super grid, block codes and type ids, and the
// services other subsystems ask of the world.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/zarn_random.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "text_world_support.h"

namespace
{

using gametest::TextWorld;

TEST(WorldGrid, WorldToGridFloorsWithNegativeMultiplesOfFortyOneCellLower)
{
    struct Case
    {
        float x, y;
        int col, row;
    };
    // A negative value has 40 taken off before the division is truncated. So -39.5 becomes -79.5 /
    // 40 and gives -1, but -40 becomes -80 / 40 and gives -2, where a true floor would give -1.
    // The last row leaves the int range, and both signs give INT_MIN.
    Case const cases[] = {
        {-40.0f, 0.0f, -2, 0},
        {-39.5f, 0.0f, -1, 0},
        {-0.5f, 0.0f, -1, 0},
        {0.0f, 0.0f, 0, 0},
        {39.99f, 80.0f, 0, 2},
        {40.0f, -80.0f, 1, -3},
        {1e12f, -1e12f, INT_MIN, INT_MIN},
    };
    for (Case const& c : cases)
    {
        IPoint cell = World::WorldToGrid(c.x, c.y);
        EXPECT_EQ(cell.x, c.col) << c.x;
        EXPECT_EQ(cell.y, c.row) << c.y;
    }
}

TEST(WorldGrid, GridAxisTruncatesTheQuotientAndGivesIntMinOutsideTheIntRange)
{
    // Plain C++ arithmetic for one axis: a negative value one cell lower, the quotient by 40
    // truncated where it fits in an int.
    auto expected = [](float v) {
        if (v < 0.0f) v -= 40.0f;
        float q = v / 40.0f;
        // Written as a negated range test so that NaN, for which both comparisons are false, also
        // ends up at INT_MIN. The check must come before the cast, since converting a float
        // outside the int range is undefined.
        if (!(q > -2147483648.0f && q < 2147483648.0f)) return INT_MIN;
        return static_cast<int>(q);
    };
    // A spread of bit patterns over every exponent, both signs, NaNs and infinities, and the
    // values around the int range's ends and around cell edges.
    std::vector<float> values;
    // The counter has 64 bits because the last step lands exactly on 0xffffffff; a 32-bit counter
    // would wrap and never end the loop. Step n puts n in both the upper and the lower 16 bits, so
    // each upper half, with its sign and exponent, occurs once.
    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 65537u)
    {
        uint32_t b = static_cast<uint32_t>(bits);
        float v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
    }
    // 85899345920 is 2147483648 * 40, the point where the quotient leaves the int range.
    for (float edge : {85899345920.0f, -85899345920.0f, 40.0f, -40.0f, 0.0f, 83886080.0f})
    {
        float v = edge;
        // Goes 40 representable floats below the edge. The next loop then collects 80 values
        // upwards: the 40 below, the edge itself and 39 above it.
        for (int k = 0; k < 40; k++) v = std::nextafter(v, -INFINITY);
        for (int k = 0; k < 80; k++, v = std::nextafter(v, INFINITY)) values.push_back(v);
    }
    for (float v : values)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Stops at the first mismatch and prints the bit pattern too, as the decimal text cannot
        // tell one NaN from another.
        ASSERT_EQ(World::GridAxis(v), expected(v)) << v << " (bits " << std::hex << bits << ")";
    }
}

TEST(WorldGrid, CellCentresAndSquares)
{
    TextWorld t({"..", ".."});
    EXPECT_EQ(t.world->GridToWorld(0, 0), ZarnPoint(20, 20));
    // Column 3 gives 3 * 40 + 20 = 140. The cell lies outside this 2 x 2 map, so the conversion
    // does not depend on the grid's size.
    EXPECT_EQ(t.world->GridToWorld(3, 1), ZarnPoint(140, 60));
    EXPECT_EQ(World::GridToWorldRect(0, 0), ZarnRect(0, 0, 40, 40));
    // The last two numbers are width and height, not the right and bottom edges, and negative
    // cells are converted like the others.
    EXPECT_EQ(World::GridToWorldRect(-1, 2), ZarnRect(-40, 80, 40, 40));
}

TEST(WorldGrid, SuperGridHasOneBlockPerThirtyByTwentyFiveCellsPlusOne)
{
    struct Case
    {
        int w, h, sw, sh;
    };
    // The size is the whole quotient plus one: 512 / 30 is 17, giving 18, and 128 / 25 is 5,
    // giving 6. An exact multiple such as 60 x 50 still gets the additional block.
    Case const cases[] = {{61, 51, 3, 3}, {60, 50, 3, 3}, {29, 24, 1, 1}, {512, 128, 18, 6}};
    for (Case const& c : cases)
    {
        World world;
        world.InitializeGrid(c.w, c.h);
        EXPECT_EQ(world.superWidth, c.sw) << c.w;
        EXPECT_EQ(world.superHeight, c.sh) << c.h;
        EXPECT_NE(world.GetSuperGrid(c.sw - 1, c.sh - 1), nullptr);
        EXPECT_EQ(world.GetSuperGrid(c.sw, 0), nullptr);
        EXPECT_EQ(world.GetSuperGrid(0, -1), nullptr);
    }
}

TEST(WorldGrid, SetGridChangesOnlyTheBlockCode)
{
    TextWorld t({"#."});
    uint32_t* word = t.world->GetGridPtr(0, 0);
    ASSERT_NE(word, nullptr);
    *word = Cell::kPaintedBit | Cell::kSurfaceBit | (300u << Cell::kTileIndexShift) | 59u;
    // The pointer goes straight to the stored word, so the next check sees this write. Code 59
    // must vanish while the tile index and both flag bits stay.
    t.world->SetGrid(0, 0, 0);
    EXPECT_EQ(*word, Cell::kPaintedBit | Cell::kSurfaceBit | (300u << Cell::kTileIndexShift));
    // Without the mask, the eighth bit of 0xff would spill into the part of the word above the
    // block code.
    t.world->SetGrid(0, 0, 0xff);  // only 7 bits are kept
    EXPECT_EQ(t.world->GetGrid(0, 0), 0x7f);
    // Outside the grid: reads answer 0 or null, writes do nothing.
    t.world->SetGrid(2, 0, 1);
    t.world->SetGrid(-1, 0, 1);
    EXPECT_EQ(t.world->GetGrid(2, 0), 0);
    EXPECT_EQ(t.world->GetGridPtr(0, 1), nullptr);
    // The extreme coordinates must be rejected by the bounds check before an index is computed
    // from them, as that arithmetic would overflow.
    EXPECT_EQ(t.world->GetGridPtr(INT_MIN, INT_MIN), nullptr);
}

TEST(WorldGrid, ALoadedTextWorldSetsTheSurfaceBitOnItsCodes)
{
    TextWorld t({"[]><-#~E"});
    bool const expected[] = {true, true, true, true, true, false, false, false};
    for (int col = 0; col < 8; col++)
        EXPECT_EQ((*t.world->GetGridPtr(col, 0) & Cell::kSurfaceBit) != 0, expected[col]) << col;
}

TEST(WorldGrid, ConstructionMakesTheWorldCurrentAndTakesThePhysicsOverride)
{
    // The override is a global, so a value left by another test would decide the physics version
    // checked below.
    ResetGameGlobals();
    {
        World world;
        EXPECT_EQ(gWorld, &world);
        EXPECT_EQ(world.physicsVersion, 1);
        EXPECT_EQ(world.mID, World::kObjectID);
    }
    // Destroying the world also clears the global pointer, so it does not dangle between worlds.
    EXPECT_EQ(gWorld, nullptr);
    // The override has to be set before construction, which is when the world reads it.
    gPhysicsVersionOverride = 2;
    {
        World world;
        EXPECT_EQ(world.physicsVersion, 2);
    }
    ResetGameGlobals();
    EXPECT_EQ(gPhysicsVersionOverride, 0);
}

TEST(WorldGrid, CameraWidthIsFixedUnderPhysicsTwo)
{
    class WideReplay : public GameReplayLink
    {
    public:
        float ReplayCameraWidth() override { return width; }
        float width = 0.0f;
    } replay;
    TextWorld t({"."}, 1);
    InstallGameReplayLink(&replay);
    // The following steps add one influence at a time. The margin takes 800 down to 700, a replay
    // width other than 0 replaces that with 640, and physics 2 gives 569 whatever the others say.
    EXPECT_EQ(t.world->CameraWidth(), 800.0f);  // the test page
    t.app.graphics.marginX = 100.0f;
    EXPECT_EQ(t.world->CameraWidth(), 700.0f);
    replay.width = 640.0f;
    EXPECT_EQ(t.world->CameraWidth(), 640.0f);
    t.world->physicsVersion = 2;
    EXPECT_EQ(t.world->CameraWidth(), 569.0f);
    // The local replay ends with this test, so the global link is handed back to the one that
    // belongs to the test world.
    InstallGameReplayLink(&t.replay);
    t.app.graphics.marginX = 0.0f;
}

TEST(WorldGrid, VolumeFallsFromOneAt240UnitsToZeroAt540)
{
    TextWorld t({"."});
    t.world->camera = ZarnPoint(100, 100);
    struct Case
    {
        float distance, volume;
    };
    // The fall is linear over 300 units: at 390 the volume is 1 - (390 - 240) / 300 = 0.5. Nearer
    // than 240 it stays at 1, and beyond 540 it stays at 0 instead of going negative.
    Case const cases[] = {{0, 1}, {240, 1}, {390, 0.5f}, {540, 0}, {900, 0}};
    for (Case const& c : cases)
        EXPECT_FLOAT_EQ(t.world->GetVolume(ZarnPoint(100 + c.distance, 100)), c.volume)
            << c.distance;
}

TEST(WorldGrid, ResetPhysicsRandomKeepsOnlyTheResolution)
{
    // Seeding and drawing first puts the generator into a used state, so the zeros below come from
    // the reset and not from a fresh start.
    gPhysicsRand.Seed(99);
    gPhysicsRand.Get(10);
    World::ResetPhysicsRandom();
    EXPECT_EQ(gPhysicsRand.seed, 0);
    EXPECT_EQ(gPhysicsRand.j, 0);
    EXPECT_EQ(gPhysicsRand.k, 0);
    for (uint32_t word : gPhysicsRand.table) EXPECT_EQ(word, 0u);
    EXPECT_EQ(gPhysicsRand.resolution, 100000);
}

TEST(WorldBlocks, CreatePlayerByIDMakesTheBuiltClassesAndNothingOutsideTheTable)
{
    ResetGameGlobals();
    for (int id : {kTypePlayer, kTypeRobot})
    {
        Player* p = World::CreatePlayerByID(id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->typeId, id);
        EXPECT_TRUE(p->IsHeapOwned());
        EXPECT_TRUE(p->IsInitialized());  // game objects are never initialised
        // The caller owns what CreatePlayerByID returns and has to delete it.
        delete p;
    }
    EXPECT_EQ(World::CreatePlayerByID(30), nullptr);
    EXPECT_EQ(World::CreatePlayerByID(-1), nullptr);
}

TEST(WorldBlocks, ObjectOfBlockSetsTheListFlagsOfEachCode)
{
    struct Case
    {
        int code;
        bool keep, first, last;
    };
    // The caller's defaults are keep false, first true, last false.
    Case const cases[] = {
        {4, false, true, false},   {20, false, true, false},   {21, false, false, false},
        {38, true, false, false},  {39, true, false, false},   {40, false, true, true},
        {43, true, false, false},  {48, true, true, false},    {57, false, false, false},
        {73, true, true, false},   {100, false, false, false}, {101, false, false, false},
        {116, false, true, false}, {1, false, true, false},    {117, false, true, false},
    };
    TextWorld t({"."}, 2);
    for (Case const& c : cases)
    {
        // The flags are passed by reference and some codes leave them alone, so they are set to
        // the defaults again for each case; otherwise one code's result would leak into the next.
        bool keep = false, first = true, last = false;
        // The returned object belongs to the caller. Deleting is also fine for a code that yields
        // no object, since delete accepts null.
        delete t.world->ObjectOfBlock(c.code, 0, 0, keep, first, last);
        EXPECT_EQ(keep, c.keep) << c.code;
        EXPECT_EQ(first, c.first) << c.code;
        EXPECT_EQ(last, c.last) << c.code;
    }
}

TEST(WorldBlocks, CoinBlocksCountTheLevelsCoinsAndPhysicsOneIgnoresCodesFromHundred)
{
    TextWorld t({"."}, 1);
    bool keep = false, first = true, last = false;
    // The count rises with each call, even for the same cell, and deleting the object does not
    // lower it. Building a coin twice would therefore raise the level's total.
    for (int i = 0; i < 3; i++) delete t.world->ObjectOfBlock(57, 0, 0, keep, first, last);
    EXPECT_EQ(t.world->coinsTotal, 3);
    // Code 57 has just set this flag to false, so it must be true again before the next call can
    // show that code 101 leaves it alone. Under physics 2 the same code clears it.
    first = true;
    EXPECT_EQ(t.world->ObjectOfBlock(101, 0, 0, keep, first, last), nullptr);
    EXPECT_TRUE(first);  // untouched: the block stays a solid block
}

}  // namespace
