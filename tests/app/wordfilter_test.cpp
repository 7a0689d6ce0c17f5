// The word filter on lists written by the test, the project's own lists, and missing lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/zarn_app.h"
#include "app/zarn_wordfilter.h"
#include "platform/os_paths.h"
#include "platform/platform_test_home.h"

namespace
{

class WordFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string home = testhome::Enter();
        app = std::make_unique<App>();  // reads files for the engine
        folder = home + "/filter-lists/";
        std::string made = "mkdir -p '" + folder + "' && rm -f '" + folder + "'*.txt";
        ASSERT_EQ(std::system(made.c_str()), 0);
        Common::PushAlias("data://filter/", folder.c_str());
    }
    void TearDown() override
    {
        Common::PopAlias("data://filter/");
        app.reset();
    }

    void Write(char const* name, char const* lines) { std::ofstream(folder + name) << lines; }
    void WriteLists()
    {
        Write("badwords.txt", "shit\nwank\nx\n");
        Write("badwholewords.txt", "ass\n");
        Write("goodwords.txt", "swank\nshitake\n");
        LoadFilter();
    }
    static std::string Filter(char const* text, char const* replacement, bool wholeWord)
    {
        return ProfanityFilter(String(text), String(replacement), wholeWord).c();
    }

    std::unique_ptr<App> app;
    std::string folder;
};

TEST_F(WordFilterTest, ReplacesAsTheListsSay)
{
    WriteLists();
    struct Case
    {
        char const* text;
        bool wholeWord;
        char const* filtered;
        bool profane;
    } const cases[] = {
        {"", false, "", false},
        {"what an ass!", false, "what an ***!", true},
        {"ass, ass", false, "***, ***", true},
        {"glass bass sass", false, "glass bass sass", false},
        {"so swank", false, "so swank", false},
        {"SWANK shitake", true, "SWANK shitake", false},
        {"wanker", false, "***er", true},
        {"wanker", true, "***", true},
        {"bullshit and wankery", true, "*** and ***", true},
        {"preshitake", false, "pre***ake", true},
        {"x marks", false, "x marks", false},
        {"shitshit", false, "******", true},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(Filter(c.text, "***", c.wholeWord), c.filtered) << c.text;
        EXPECT_EQ(WasProfanity(), c.profane) << c.text;
    }
}

TEST_F(WordFilterTest, ReportsWithoutChanging)
{
    WriteLists();
    struct Case
    {
        char const* text;
        bool profane;
    } const cases[] = {
        {"", false},
        {"an ass", true},
        {"glass", false},
        {"swank", false},
        {"wanker", true},
        {"Shitake", false},
        {"shitakes", true},
        {"bullshit", true},
        // The part from the bad word to the end of the word is a good word: not profane here,
        // although ProfanityFilter replaces it (it asks about the whole word).
        {"preshitake", false},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(IsProfanity(String(c.text)), c.profane) << c.text;
        EXPECT_EQ(WasProfanity(), c.profane) << c.text;
    }
    EXPECT_TRUE(IsProfanity(String("ass")));
    EXPECT_FALSE(IsProfanity(String("clean words")));
    EXPECT_FALSE(WasProfanity());
}

TEST_F(WordFilterTest, MissingListsLeaveTextAloneUntilTheyAppear)
{
    LoadFilter();
    EXPECT_EQ(Filter("shit happens", "#", false), "shit happens");
    EXPECT_FALSE(WasProfanity());
    EXPECT_FALSE(IsProfanity(String("shit happens")));
    // IsProfanity looks for the missing bad-words list again on every call.
    Write("badwords.txt", "shit\n");
    EXPECT_TRUE(IsProfanity(String("shit happens")));
    EXPECT_EQ(Filter("shit happens", "#", false), "# happens");
}

TEST_F(WordFilterTest, TheProjectsListsLoadAndJudge)
{
    Common::PopAlias("data://filter/");
    std::string lists = std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/filter/";
    Common::PushAlias("data://filter/", lists.c_str());
    LoadFilter();
    EXPECT_GT(gWordFilter->badWords.mWords.GetCount(), 0);
    EXPECT_GT(gWordFilter->badWholeWords.mWords.GetCount(), 0);
    EXPECT_GT(gWordFilter->goodWords.mWords.GetCount(), 0);
    EXPECT_FALSE(IsProfanity(String("A day out in Scunthorpe")));
    EXPECT_FALSE(IsProfanity(String("a swanky crapshoot")));
    EXPECT_TRUE(IsProfanity(String("what crap")));
    EXPECT_TRUE(IsProfanity(String("bullshit")));
}

}  // namespace
