// Hostile settings files: whatever bytes a file holds, a saved store reads back as the same
// entries, and no value written by the program adds a line.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/settings_test_support.h"
#include "app/zarn_app.h"
#include "app/zarn_settings.h"
#include "engine/zarn_string_std.h"
#include "platform/platform_test_home.h"

namespace
{

using settingstest::LoadText;
using settingstest::SaveText;

// Pushes generated byte strings through the in-memory load and save helpers and compares the
// results. One test loads arbitrary text and requires its first save to be a fixed point; the
// other hands arbitrary values to SetString and bounds how many entries come back. Both generators
// have fixed seeds, so a failing round number repeats exactly.
class SettingsRobustTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        settingstest::CaptureConsole();
    }
    void TearDown() override { settingstest::ReleaseConsole(); }
    App app;
};

std::string RandomText(std::mt19937& rng, int length)
{
    // Mostly the bytes that matter to the line rules.
    static char const kBytes[] = {'a',  'B', '=',    '=',    '/',    ' ',    '\r',   '\n', '\n',
                                  '\t', ',', '\x00', '\x7f', '\x80', '\xe9', '\xff', '1',  '-'};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(kBytes)) - 1);
    std::uniform_int_distribution<int> any(0, 255);
    std::string text;
    // Positions 3, 10, 17 and so on take a byte from the full range, so bytes outside the table
    // turn up too.
    for (int i = 0; i < length; i++)
        text.push_back(i % 7 == 3 ? static_cast<char>(any(rng)) : kBytes[pick(rng)]);
    return text;
}

TEST_F(SettingsRobustTest, ASavedFileReadsBackAsTheSameEntries)
{
    std::mt19937 rng(20261216);
    for (int round = 0; round < 2000; round++)
    {
        // Lengths run from 1 to 120 and start over at round 120.
        std::string text = RandomText(rng, 1 + round % 120);
        Settings first;
        LoadText(first, text);
        std::string saved = SaveText(first);
        Settings second;
        LoadText(second, saved);
        // Compared with the first save, not with the input, because loading may drop or merge
        // lines.
        ASSERT_EQ(SaveText(second), saved) << "round " << round;
        ASSERT_EQ(second.mEntries.GetCount(), first.mEntries.GetCount()) << "round " << round;
    }
}

TEST_F(SettingsRobustTest, ProgramValuesNeverAddLines)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; round++)
    {
        Settings store;
        std::string value = RandomText(rng, 1 + round % 40);
        store.SetString("key", FromStdString(value));
        std::string saved = SaveText(store);
        Settings back;
        LoadText(back, saved);
        // Zero entries are allowed, since the setter may refuse the value outright.
        ASSERT_LE(back.mEntries.GetCount(), 1) << "round " << round;
    }
}

}  // namespace
