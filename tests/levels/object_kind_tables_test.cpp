// Each object kind's field table, walked: an object with every field of its table filled from
// a seed comes back field for field through its kind message and through the older form, in
// both physics versions; the fields a form does not carry keep the constructor's values, and
// writing the read object gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/zarn_random.h"
#include "game/kind_field_values.h"
#include "game/world/acid_burner.h"
#include "game/world/game_state.h"
#include "game/world/kind_fields.h"
#include "game/world/object_kinds.h"
#include "game/world/world.h"
#include "level_world_support.h"
#include "levels/object_messages.h"

namespace
{

using kindtest::FieldDifferences;
using kindtest::LoadOlderForm;
using kindtest::SaveOlderForm;

// The kind numbers of the rows, in order.
std::vector<int> KindNumbers()
{
    std::vector<int> numbers;
    for (ObjectKind const& kind : ObjectKinds())
        if (kind.number != 0) numbers.push_back(kind.number);
    return numbers;
}

bool IsDoneBurner(int kind)
{
    return KindOfNumber(kind)->done;
}

// A new object of the kind, built with the generators at the same state every time (some
// constructors draw from them).
std::unique_ptr<Player> Fresh(int kind)
{
    gRandom.Seed(11);
    gPhysicsRand.Seed(11);
    std::unique_ptr<Player> p(KindOfNumber(kind)->make());
    if (IsDoneBurner(kind)) static_cast<AcidBurner*>(p.get())->done = true;
    return p;
}

// A fresh object with every field of its table filled.
std::unique_ptr<Player> Filled(int kind, uint32_t seed)
{
    std::unique_ptr<Player> p = Fresh(kind);
    kindtest::FillFields(p.get(), seed);
    if (auto* burner = dynamic_cast<AcidBurner*>(p.get())) burner->done = IsDoneBurner(kind);
    return p;
}

// One case per kind's table and physics version.
class ObjectKindTableTest : public ::testing::TestWithParam<std::tuple<int, int>>
{
protected:
    ObjectKindTableTest()
        : kind(std::get<0>(GetParam())), physics(std::get<1>(GetParam())), world(physics)
    {
        world->physicsVersion = physics;
    }
    int const kind;
    int const physics;
    levelstest::FreshWorld world;
};

TEST_P(ObjectKindTableTest, ItsTableRoundTripsInTheKindMessage)
{
    for (uint32_t seed = 1; seed <= 4; seed++)
    {
        std::unique_ptr<Player> a = Filled(kind, seed * 100 + static_cast<uint32_t>(kind));
        // An energy bolt of a physics-1 world is a plain Player, which no message carries.
        if (a->typeId != TypeOfKind(kind)) continue;
        std::string message;
        WriteObjectMessage(message, *world, a.get(), false, ObjectIndices());

        gRandom.Seed(11);
        gPhysicsRand.Seed(11);
        ReadObject record;
        std::string error;
        bool read = ReadObjectMessage(message, record, world.world, &error);
        std::unique_ptr<Player> b(record.object);
        ASSERT_TRUE(read) << error;
        // A finished burner's message carries nothing of its own.
        auto carried = [done = IsDoneBurner(kind)](KindField const& f) {
            return !done && kindtest::MessageCarries(f);
        };
        EXPECT_EQ(FieldDifferences(a.get(), b.get(), carried), "");

        // What the message does not carry is the constructor's; the object message's cell
        // is a burner's current cell.
        std::unique_ptr<Player> fresh = Fresh(kind);
        if (auto* burner = dynamic_cast<AcidBurner*>(fresh.get()))
            burner->currentCell = static_cast<AcidBurner*>(a.get())->currentCell;
        auto notCarried = [done = IsDoneBurner(kind)](KindField const& f) {
            return done || f.number == 0;
        };
        EXPECT_EQ(FieldDifferences(fresh.get(), b.get(), notCarried), "");

        std::string again;
        WriteObjectMessage(again, *world, b.get(), false, ObjectIndices());
        EXPECT_TRUE(again == message);
    }
}

TEST_P(ObjectKindTableTest, ItsTableRoundTripsInTheOlderForm)
{
    bool physics2 = physics >= 2;
    auto stored = [physics2](KindField const& f) {
        return f.older != 0 && (physics2 || !f.physics2);
    };
    for (uint32_t seed = 1; seed <= 4; seed++)
    {
        std::unique_ptr<Player> a = Filled(kind, seed * 100 + static_cast<uint32_t>(kind));
        std::string bytes = SaveOlderForm(*a);
        std::unique_ptr<Player> b = Fresh(kind);
        ASSERT_TRUE(LoadOlderForm(*b, bytes));
        EXPECT_EQ(FieldDifferences(a.get(), b.get(), stored), "");
        std::unique_ptr<Player> fresh = Fresh(kind);
        EXPECT_EQ(
            FieldDifferences(fresh.get(), b.get(), [&](KindField const& f) { return !stored(f); }),
            "");
        EXPECT_TRUE(SaveOlderForm(*b) == bytes);
    }
}

std::string CaseName(::testing::TestParamInfo<std::tuple<int, int>> const& info)
{
    std::string name = KindName(std::get<0>(info.param));
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }),
               name.end());
    return name + "_physics" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ObjectKindTableTest,
                         ::testing::Combine(::testing::ValuesIn(KindNumbers()),
                                            ::testing::Values(1, 2)),
                         CaseName);

// The checks the tables give: a pickup's kind and a crate's belt code are refused outside what
// the check allows, and a pickup message without its kind is refused.
TEST(ObjectKindTableChecks, CheckedFieldsRefuseWhatTheirCheckDoesNotAllow)
{
    levelstest::FreshWorld world;
    struct Case
    {
        int kind;
        std::string body;
        bool reads;
    };
    using levelstest::VarintField;
    Case const cases[] = {
        {20, VarintField(1, 1), true},
        {20, VarintField(1, 36), true},
        {20, VarintField(1, 0), false},
        {20, VarintField(1, 37), false},
        {20, "", false},
        {46, VarintField(6, 59), true},
        {46, VarintField(6, 60), true},
        {46, VarintField(6, 58), false},
        {46, VarintField(6, 61), false},
        {46, VarintField(6, -1), false},
        {46, "", true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " body size " +
                     std::to_string(c.body.size()));
        ReadObject record;
        std::string error;
        bool read =
            ReadObjectMessage(levelstest::BytesField(c.kind, c.body), record, world.world, &error);
        std::unique_ptr<Player> object(record.object);
        EXPECT_EQ(read, c.reads);
        if (!c.reads)
        {
            EXPECT_EQ(error, "an object's fields are wrong");
        }
    }
}

}  // namespace
