// Level scripts through the world message: written and read back, every script keeps its source
// exactly as its maker wrote it (comments included), also one that does not compile, and the
// read world runs the scripts that compiled when their key fires.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "level_world_support.h"
#include "levels/script.h"
#include "levels/script_world.h"
#include "levels/world_message.h"
#include "levels/world_reading.h"

namespace
{

void Bind(World& world, int key, std::string const& source)
{
    World::Entity entity;
    entity.key = static_cast<uint8_t>(key);
    entity.source = source;
    entity.program = std::make_shared<Script::Program>(Script::Compile(source));
    world.entities.push_back(entity);
}

TEST(ScriptSavedTest, ScriptsSurviveWritingAndReadingAndRunAfterwards)
{
    std::string const sources[] = {
        "# key 1: a wall\nbase_block(1, @(3,2)..@(5,2))  # three cells\n",
        "base_blok(1, @(3,3))",
        "\n\n;# nothing but remarks\n",
    };
    std::string written;
    {
        levelstest::FreshWorld a(2);
        levelstest::FillEveryKind(*a);
        a->entities.clear();
        Bind(*a, 1, sources[0]);
        Bind(*a, 1, sources[1]);
        Bind(*a, 200, sources[2]);
        written = WriteWorld(*a, 7);
    }
    levelstest::FreshWorld b(2);
    std::string error;
    ASSERT_TRUE(ReadWorld(*b, written, &error)) << error;
    ASSERT_EQ(b->entities.size(), 3u);
    int keys[] = {1, 1, 200};
    for (size_t i = 0; i < 3; i++)
    {
        World::Entity const& e = b->entities[i];
        EXPECT_EQ(e.key, keys[i]);
        EXPECT_EQ(e.value, 0);
        EXPECT_EQ(e.source, sources[i]);
        ASSERT_TRUE(e.program);
        EXPECT_EQ(Script::Canonical(*e.program), Script::Canonical(Script::Compile(sources[i])));
    }
    EXPECT_FALSE(b->entities[1].program->ok);
    EXPECT_EQ(b->entities[1].program->errorMessage, "no such command");

    int before = b->GetGrid(3, 3);
    for (int x = 3; x <= 5; x++) ScriptSetLayout(*b, x, 2, kBlockEmpty);
    ScriptsFor(*b, 1);
    EXPECT_EQ(b->scriptsDue.size(), 2u) << "both scripts of key 1, the broken one too";
    RunScriptsDue(*b);
    for (int x = 3; x <= 5; x++) EXPECT_EQ(b->GetGrid(x, 2), kBlockSolid);
    EXPECT_EQ(b->GetGrid(3, 3), before) << "the script that does not compile did nothing";
}

}  // namespace
