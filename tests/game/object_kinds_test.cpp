// The rows of the object kinds: each row's factory makes the class the row names, with the row's
// type id, and the look-ups by kind number and type id find the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>

#include "game/world/block_codes.h"
#include "game/world/object_kinds.h"
#include "game/world/player.h"
#include "game/world/world.h"
#include "text_world_support.h"

namespace
{

// The class name of a row: its name up to the first space ("AcidBurner (done)").
std::string ClassOfRow(ObjectKind const& kind)
{
    std::string name = kind.name;
    return name.substr(0, name.find(' '));
}

TEST(ObjectKinds, EachRowMakesTheClassItNamesWithItsTypeId)
{
    gametest::TextWorld t({"."}, 2);  // physics 2: every class takes its own type id
    for (ObjectKind const& kind : ObjectKinds())
    {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Player> object(kind.make());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->typeId, kind.typeId);
        // The mangled name of a class in no namespace is its length and its name.
        std::string const cls = ClassOfRow(kind);
        EXPECT_EQ(std::string(typeid(*object).name()), std::to_string(cls.size()) + cls);
    }
}

TEST(ObjectKinds, TheLookUpsFindTheRows)
{
    int last = 0;
    for (ObjectKind const& kind : ObjectKinds())
    {
        SCOPED_TRACE(kind.name);
        last = std::max(last, kind.number);
        ObjectKind const* byType = KindOfTypeId(kind.typeId);
        ASSERT_NE(byType, nullptr);
        EXPECT_EQ(byType->typeId, kind.typeId);
        EXPECT_FALSE(byType->done) << "a type id's row is its class's own, not the done form";
        if (kind.number != 0)
        {
            EXPECT_EQ(KindOfNumber(kind.number), &kind);
        }
    }
    for (int bad : {-1, 0, 19, last + 1, 1000}) EXPECT_EQ(KindOfNumber(bad), nullptr) << bad;
    EXPECT_EQ(KindOfTypeId(-1), nullptr);
    EXPECT_EQ(KindOfTypeId(kTypeCount), nullptr);
    EXPECT_EQ(World::CreatePlayerByID(kTypeCount), nullptr);
}

}  // namespace
