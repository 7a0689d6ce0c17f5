// Every game object's older-form save state: a class's state read from a pattern of stored
// values, written back and read into a fresh object, comes back field for field; the layouts
// the formats fix (chunks, widths, the physics-2 values) hold byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"
#include "engine/zarn_savegame.h"
#include "game/bosses/blue_boss.h"
#include "game/bosses/red_boss.h"
#include "game/devices/crate.h"
#include "game/monsters/buzzoid.h"
#include "game/monsters/drip.h"
#include "game/monsters/monster_energy.h"
#include "game/monsters/phage.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "kind_field_values.h"
#include "text_world_support.h"

namespace
{

using kindtest::LoadOlderForm;
using kindtest::SaveOlderForm;

// A base chunk and a class chunk full of distinct small bytes: ints, floats (finite, never
// NaN) and bools all come out different from the constructors' values.
std::string Pattern()
{
    SaveGame save;
    save.Saving(String());
    int salt = 0;
    for (int chunk = 0; chunk < 2; chunk++)
    {
        std::vector<char> values(chunk == 0 ? 64 : 1200);
        for (char& v : values) v = static_cast<char>(1 + (salt++ * 7) % 60);
        save.StartChunk();
        save.Sync(values.data(), static_cast<int>(values.size()));
        save.EndChunk();
    }
    IOBuffer data;
    save.Commit(data);
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

// A fresh object of the type, built with the generators at the same state every time (some
// constructors draw from them).
std::unique_ptr<Player> Fresh(int type)
{
    gRandom.Seed(7);
    gPhysicsRand.Seed(7);
    return std::unique_ptr<Player>(World::CreatePlayerByID(type));
}

class ObjectSyncTest : public ::testing::TestWithParam<int>
{
};

TEST_P(ObjectSyncTest, EveryClassRoundTripsFieldByField)
{
    gametest::TextWorld t({"...", "..."}, GetParam());
    for (int type = 0; type < kTypeCount; type++)
    {
        SCOPED_TRACE("type " + std::to_string(type));
        std::unique_ptr<Player> constructed = Fresh(type);
        ASSERT_NE(constructed, nullptr);
        std::unique_ptr<Player> a = Fresh(type);
        ASSERT_TRUE(LoadOlderForm(*a, Pattern()));
        a->typeId = constructed->typeId;  // the pattern's type id would be no type at all
        EXPECT_NE(gametest::ObjectHash(a.get()), gametest::ObjectHash(constructed.get()));

        std::string stored = SaveOlderForm(*a);
        std::unique_ptr<Player> b = Fresh(type);
        ASSERT_TRUE(LoadOlderForm(*b, stored));
        EXPECT_EQ(gametest::ObjectHash(a.get()), gametest::ObjectHash(b.get()));
        EXPECT_EQ(SaveOlderForm(*b), stored);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPhysics, ObjectSyncTest, ::testing::Values(1, 2));

// The chunk layout of one object: (values of the base chunk, values of the class chunk).
std::pair<size_t, size_t> ChunkSizes(Player& object)
{
    SaveGame save;
    save.Saving(String());
    object.Sync(save);
    SaveGame::Chunk* root = save.GetRoot();
    EXPECT_GE(root->mChildren.GetCount(), 1);
    size_t base = static_cast<size_t>(root->mChildren[0]->mValues.GetLength());
    size_t own = root->mChildren.GetCount() > 1
                     ? static_cast<size_t>(root->mChildren[1]->mValues.GetLength())
                     : 0;
    return {base, own};
}

TEST(ObjectSyncLayoutTest, ChunkWidthsOfEachClassUnderBothPhysics)
{
    // Class chunk bytes under physics 1 and 2 (0 and a single chunk for the classes without
    // their own state).
    struct Row
    {
        int type;
        size_t physics1;
        size_t physics2;
    };
    Row const rows[] = {
        {kTypePlayer, 0, 0},
        {kTypeLazor, 21, 22},
        {kTypeWumble, 15, 15},
        {kTypePickup, 13, 13},
        {kTypeComputron, 33, 33},
        {kTypeRedGuy, 35, 44},
        {kTypeBlueGuy, 41, 41},
        {kTypeDrip, 21, 29},
        {kTypeAcid, 8, 8},
        {kTypeBoss, 25, 25 + 17 + 88},
        {kTypeComputer, 17, 17},
        {kTypeRedBoss, 8, 8 + 44},
        {kTypeRedBaby, 24, 28},
        {kTypeTelematic, 54, 54},
        {kTypeTelematicSlot, 14, 14},
        {kTypeTelepad, 29, 29},
        {kTypeDripBoss, 41, 41 + 20 + 56},
        {kTypeAcidBurner, 43, 43},
        {kTypeGunTarget, 17, 17},
        {kTypeGreenguy, 16, 16 + 10 + 320},
        {kTypeBuzzoid, 25, 30},
        {kTypeCoin, 8, 12},
        {kTypeLever, 2, 2},
        {kTypeMonsterEnergy, 0, 0},
        {kTypeCrate, 0, 0},
        {kTypeCrateButton, 0, 0},
        {kTypePhage, 41, 41},
        {kTypeEnergyBolt, 16, 16},
    };
    for (int physics : {1, 2})
    {
        gametest::TextWorld t({"..."}, physics);
        for (Row const& row : rows)
        {
            SCOPED_TRACE("type " + std::to_string(row.type) + " physics " +
                         std::to_string(physics));
            std::unique_ptr<Player> o = Fresh(row.type);
            auto [base, own] = ChunkSizes(*o);
            EXPECT_EQ(base, 4u + 8 + 4 + 1 + 8 + 16 + 4 + 1);
            EXPECT_EQ(own, physics == 1 ? row.physics1 : row.physics2);
        }
    }
}

TEST(ObjectSyncLayoutTest, BaseOnlyClassesRestorePositionCellAndEnergy)
{
    gametest::TextWorld t({"..."}, 2);
    for (int type : {static_cast<int>(kTypeCrate), static_cast<int>(kTypeMonsterEnergy)})
    {
        std::unique_ptr<Player> a = Fresh(type);
        a->position = ZarnPoint(123.5f, -7.25f);
        a->cell = IPoint(3, 9);
        a->energyLevel = -2;
        std::string stored = SaveOlderForm(*a);
        std::unique_ptr<Player> b = Fresh(type);
        ASSERT_TRUE(LoadOlderForm(*b, stored));
        EXPECT_EQ(b->position.x, 123.5f);
        EXPECT_EQ(b->position.y, -7.25f);
        EXPECT_EQ(b->cell.x, 3);
        EXPECT_EQ(b->cell.y, 9);
        EXPECT_EQ(b->energyLevel, -2);
    }
}

TEST(ObjectSyncLayoutTest, RobotGravityFactorOfZeroOrMissingReadsAsOne)
{
    gametest::TextWorld t({"..."}, 1);
    Robot robot;
    robot.gravityFactor = 0.0f;
    Robot loaded;
    loaded.gravityFactor = 0.25f;
    ASSERT_TRUE(LoadOlderForm(loaded, SaveOlderForm(robot)));
    EXPECT_EQ(loaded.gravityFactor, 1.0f);

    // A class chunk that ends before the factor.
    SaveGame save;
    save.Saving(String());
    save.StartChunk();
    save.EndChunk();
    save.StartChunk();
    float walk = 2.0f;
    save.Sync(&walk);
    save.EndChunk();
    IOBuffer data;
    save.Commit(data);
    Robot shortOne;
    shortOne.gravityFactor = 0.25f;
    std::string shortBytes(data.GetData(), static_cast<size_t>(data.GetLength()));
    ASSERT_TRUE(LoadOlderForm(shortOne, shortBytes));
    EXPECT_EQ(shortOne.walkSpeed, 2.0f);
    EXPECT_EQ(shortOne.gravityFactor, 1.0f);
}

TEST(ObjectSyncLayoutTest, RobotPowerupCountBeyondTheChunkReadsOnlyWhatIsThere)
{
    gametest::TextWorld t({"..."}, 1);
    Robot robot;
    robot.collectedPowerups = {5, 9, 2};
    std::string stored = SaveOlderForm(robot);
    Robot again;
    ASSERT_TRUE(LoadOlderForm(again, stored));
    EXPECT_EQ(again.collectedPowerups, (std::vector<int32_t>{5, 9, 2}));

    // A count of two billion in a chunk of a few bytes allocates nothing large.
    std::string hostile = stored;
    int32_t three = 3;
    size_t at = hostile.find(std::string(reinterpret_cast<char*>(&three), 4) +
                             std::string("\x05\0\0\0", 4));
    ASSERT_NE(at, std::string::npos);
    int32_t huge = 2000000000;
    std::memcpy(&hostile[at], &huge, 4);
    Robot bad;
    ASSERT_TRUE(LoadOlderForm(bad, hostile));
    EXPECT_LT(bad.collectedPowerups.size(), 100u);
}

TEST(ObjectSyncLayoutTest, RedBossOfPhysicsOneKeepsItsRedGuyFieldsAsConstructed)
{
    gametest::TextWorld t({"..."}, 1);
    RedBoss boss;
    boss.eggTimer = 12;
    boss.eggPause = 34;
    boss.bobPhase = 9.0f;
    RedBoss loaded;
    float constructedBob = loaded.bobPhase;
    ASSERT_TRUE(LoadOlderForm(loaded, SaveOlderForm(boss)));
    EXPECT_EQ(loaded.eggTimer, 12);
    EXPECT_EQ(loaded.eggPause, 34);
    EXPECT_EQ(loaded.bobPhase, constructedBob);
}

TEST(ObjectSyncLayoutTest, BuzzoidStoresItsDirectionTwice)
{
    gametest::TextWorld t({"..."}, 1);
    Buzzoid b;
    b.direction = 135.0f;
    std::string stored = SaveOlderForm(b);
    // The class chunk opens with the float twice.
    SaveGame save;
    save.Saving(String());
    b.Sync(save);
    IOBuffer& values = save.GetRoot()->mChildren[1]->mValues;
    values.SeekBeginning();
    EXPECT_EQ(values.ReadFloat(), 135.0f);
    EXPECT_EQ(values.ReadFloat(), 135.0f);
}

TEST(ObjectSyncLayoutTest, DripVirtualDropsOfPhysicsTwoRoundTripInOrder)
{
    gametest::TextWorld t({"..."}, 2);
    Drip drip;
    drip.virtualDrops = {{10, 0}, {25, 1}, {40, 3}};
    SaveGame save;
    save.Saving(String());
    drip.Sync(save);
    IOBuffer& values = save.GetRoot()->mChildren[1]->mValues;
    values.Seek(21);
    EXPECT_EQ(values.ReadInt(), 3);
    Drip loaded;
    ASSERT_TRUE(LoadOlderForm(loaded, SaveOlderForm(drip)));
    ASSERT_EQ(loaded.virtualDrops.size(), 3u);
    EXPECT_EQ(loaded.virtualDrops[1].birthTick, 25);
    EXPECT_EQ(loaded.virtualDrops[2].energyLevel, 3);
}

}  // namespace
