// The built-in levels' radio texts and song markers, read from the sources. A radio says at most
// 60 characters in the game's own words, with one spelling of each thing across the set (the
// table below names the words a radio must not use and the word to use instead); every level
// has its three `song` lines and places music2 and music3 markers, so all three of its songs
// play; and no mood opens more than two levels. Where a radio stands relative to the mechanic it
// explains is checked by playing the levels, not here. BRINDLEMARK_LEVEL_SOURCES, when set,
// names another folder of sources to check.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "assets/levels/level_source.h"
#include "game/world/block_codes.h"

namespace
{

// The built-in levels in page order.
std::vector<std::string> const kBuiltInLevels = {
    "NOVICELEVEL", "EXPERTLEVEL", "SHORTBOSSY",   "ELECTRICMAYHEM", "MASTERLEVEL", "FLASHLEVEL",
    "DISARMED",    "GIRDERLAND",  "LOVENROCKETS", "TELEFORT",       "SOCLOSE"};

constexpr size_t kMaxRadioLength = 60;
constexpr int kMaxLevelsPerOpeningMood = 2;

// Words a radio must not use, and the word the game uses for the thing. An entry matches at the
// start of a word, with any ending ("BITCOIN" also finds "BITCOINS").
struct BannedWord
{
    char const* word;
    char const* instead;
};
BannedWord const kBannedWords[] = {
    {"GOAL ITEM", "ZIBBLE"},      {"GOAL", "ZIBBLE"},      {"COMPUTRON", "CHECKPOINT"},
    {"TELEMATIC", "TELEPORTER"},  {"BITCOIN", "COIN"},     {"LAZORZ", "LAZOR"},
    {"LAZORS", "LAZOR"},          {"REDGUY", "RED GUY"},   {"BLUEGUY", "BLUE GUY"},
    {"GREENGUY", "GREEN GUY"},    {"REDBOSS", "RED BOSS"}, {"BLUEBOSS", "BLUE BOSS"},
    {"DRIPBOSS", "DRIP BOSS"},    {"MID AIR", "MID-AIR"},  {"KEY CARD", "KEYCARD"},
    {"CHECK POINT", "CHECKPOINT"}};

std::string SourcesFolder()
{
    char const* other = std::getenv("BRINDLEMARK_LEVEL_SOURCES");
    if (other && *other) return other;
    std::string folder = BRINDLEMARK_SOURCE_DIR;
    folder += "/assets/levels/src";
    return folder;
}

// The first banned word text uses (nullptr when none).
BannedWord const* BannedWordIn(std::string const& text)
{
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (BannedWord const& banned : kBannedWords)
    {
        std::string word = banned.word;
        for (size_t at = upper.find(word); at != std::string::npos; at = upper.find(word, at + 1))
            if (at == 0 || !std::isalpha(static_cast<unsigned char>(upper[at - 1]))) return &banned;
    }
    return nullptr;
}

class LevelTexts : public testing::TestWithParam<std::string>
{
};

}  // namespace

TEST_P(LevelTexts, RadiosAreShortAndInTheGamesWords)
{
    std::string const& name = GetParam();
    LevelSource source = ReadLevelSourceFile(SourcesFolder() + "/" + name + ".level");
    for (auto const& [c, entry] : source.legend)
    {
        if (entry.kind != LevelLegendEntry::Kind::kRadio) continue;
        EXPECT_LE(entry.text.size(), kMaxRadioLength)
            << name << ": radio '" << c << "' says " << entry.text.size()
            << " characters: " << entry.text;
        if (BannedWord const* banned = BannedWordIn(entry.text))
            ADD_FAILURE() << name << ": radio '" << c << "' says \"" << banned->word << "\" (say \""
                          << banned->instead << "\"): " << entry.text;
    }
}

TEST_P(LevelTexts, AllThreeSongsHaveSettingsAndMarkers)
{
    std::string const& name = GetParam();
    LevelSource source = ReadLevelSourceFile(SourcesFolder() + "/" + name + ".level");
    for (int number = 1; number <= 3; number++)
    {
        bool set = false;
        for (LevelSongSettings const& song : source.songs) set = set || song.number == number;
        EXPECT_TRUE(set) << name << " has no `song " << number << "` line";
    }
    std::map<int, int> markers;
    for (uint32_t word : LevelCellWords(source))
        markers[static_cast<int>(word & Cell::kBlockCode)]++;
    EXPECT_GT(markers[LevelBlockCodeOfName("music2")], 0) << name << " never plays its second song";
    EXPECT_GT(markers[LevelBlockCodeOfName("music3")], 0) << name << " never plays its third song";
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, LevelTexts, testing::ValuesIn(kBuiltInLevels),
                         [](testing::TestParamInfo<std::string> const& info) {
                             return info.param;
                         });

TEST(LevelTexts, NoOpeningMoodIsSharedByMoreThanTwoLevels)
{
    std::map<std::string, std::vector<std::string>> levelsByMood;
    for (std::string const& name : kBuiltInLevels)
    {
        LevelSource source = ReadLevelSourceFile(SourcesFolder() + "/" + name + ".level");
        for (LevelSongSettings const& song : source.songs)
            if (song.number == 1) levelsByMood[song.mood].push_back(name);
    }
    for (auto const& [mood, levels] : levelsByMood)
    {
        std::string names;
        for (std::string const& n : levels) names += " " + n;
        EXPECT_LE(static_cast<int>(levels.size()), kMaxLevelsPerOpeningMood)
            << "the mood " << mood << " opens" << names;
    }
}

TEST(LevelTexts, TheBannedWordsAreFoundAtTheStartOfAWord)
{
    EXPECT_STREQ(BannedWordIn("TAKE EVERY BITCOIN!")->instead, "COIN");
    EXPECT_STREQ(BannedWordIn("fire lazorz")->instead, "LAZOR");
    EXPECT_STREQ(BannedWordIn("THE GOAL ITEM IS YOURS")->instead, "ZIBBLE");
    EXPECT_EQ(BannedWordIn("FIRE YOUR LAZOR AT THE RED GUY. GRAB THE ZIBBLE!"), nullptr);
    EXPECT_EQ(BannedWordIn("A CHECKPOINT KEEPS YOUR PLACE"), nullptr);
}
