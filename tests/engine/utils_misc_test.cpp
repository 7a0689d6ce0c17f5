#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/zarn_appclock.h"
#include "engine/zarn_links.h"
#include "engine/zarn_utils.h"
#include "engine/internal/utils_state.h"

namespace
{

TEST(UtilsHashTest, AdlerOverSignedWords)
{
    const unsigned char zeros[4] = {0, 0, 0, 0};
    EXPECT_EQ(Utils::Hash(zeros, 0), 1);
    EXPECT_EQ(Utils::Hash(zeros, -3), 1);
    EXPECT_EQ(Utils::Hash(zeros, 4), (int64_t{1} << 16) | 1);

    // One word 0x04030201 = 67305985: s1 = 67305986 rem 65521 = 15919, s2 = 15919.
    const unsigned char word[4] = {1, 2, 3, 4};
    EXPECT_EQ(Utils::Hash(word, 4), (int64_t{15919} << 16) | 15919);
    // A partial word is completed with zero bytes: {1, 2} is the word 0x0201 = 513.
    EXPECT_EQ(Utils::Hash(word, 2), (int64_t{514} << 16) | 514);

    // A negative word makes both sums negative: -1 gives s1 = 0, s2 = 0; -2 gives -1, -1.
    const unsigned char minusTwo[4] = {0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Utils::Hash(minusTwo, 4), static_cast<int64_t>((uint64_t(-1) << 16) | uint64_t(-1)));
    EXPECT_EQ(Utils::Hash(minusTwo, 4), -1);
}

TEST(UtilsPulseTest, FlickerAndGlint)
{
    EXPECT_FLOAT_EQ(Utils::GetFlicker(10, 10, 15), 1.0f);
    EXPECT_EQ(Utils::GetFlicker(10, 10, 5), 0.0f);
    EXPECT_EQ(Utils::GetFlicker(10, 10, 20), 0.0f);
    EXPECT_EQ(Utils::GetFlicker(10, 10, 10), 0.0f);
    EXPECT_GT(Utils::GetFlicker(10, 10, 12), 0.0f);
    EXPECT_EQ(Utils::GetFlicker(10, 10, 32), Utils::GetFlicker(10, 10, 12));
    EXPECT_EQ(Utils::GetFlicker(0, 0, 5), 0.0f);  // no cycle at all
    // Extreme arguments neither overflow nor trap: INT_MIN rem -1 is 0, so this is 1 tick into
    // a rise of 0 ticks, whose sine is not a number.
    EXPECT_TRUE(std::isnan(Utils::GetFlicker(-1, 0, std::numeric_limits<int>::min())));
    EXPECT_EQ(Utils::GetFlicker(std::numeric_limits<int>::max(), 1, 5), 0.0f);

    EXPECT_FLOAT_EQ(GetGlint(95, 100, 10), 1.0f);
    EXPECT_EQ(GetGlint(90, 100, 10), 0.0f);
    EXPECT_EQ(GetGlint(50, 100, 10), 0.0f);
    EXPECT_GT(GetGlint(199, 100, 10), 0.0f);
    EXPECT_EQ(GetGlint(5, 0, 10), 0.0f);
    EXPECT_NEAR(GetGlint(std::numeric_limits<int>::min(), -1, 1), 0.0f, 1e-6f);  // sin(2 pi)
}

// An application that has run 15 updates.
class FifteenUpdates : public EngineAppLink
{
public:
    int32_t UpdateCount() override { return 15; }
};

TEST(UtilsPulseTest, FlickerOfTimeMinusOneReadsTheUpdateCount)
{
    FifteenUpdates app;
    InstallEngineAppLink(&app);
    EXPECT_FLOAT_EQ(Utils::GetFlicker(10, 10, -1), 1.0f);
    InstallEngineAppLink(nullptr);
    EXPECT_EQ(Utils::GetFlicker(10, 10, -1), 0.0f);
}

TEST(UtilsGlobalsTest, StartEmpty)
{
    EXPECT_EQ(gDebugTimerTick, 0);
    EXPECT_EQ(gDebugTimerString.Len(), 0);
}

}  // namespace
