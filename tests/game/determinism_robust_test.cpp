// The pinned scripted run gives the same state hash in every build, the sanitizer build
// included: nothing in the tick depends on uninitialised memory, undefined behaviour or the
// build's flags.
#include <gtest/gtest.h>

#include "text_world_support.h"

namespace
{

TEST(GameDeterminismRobust, TheScriptedRunGivesThePinnedHashInThisBuild)
{
    EXPECT_EQ(gametest::ScriptedRunHash(), gametest::kPinnedScriptedRunHash);
}

}  // namespace
