// The word filter on lists written by the test, the project's own lists, and missing lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

    // The stream is a temporary, closed at the end of the statement, so the list is complete on
    // disk before LoadFilter reads it.
    void Write(char const* name, char const* lines) { std::ofstream(folder + name) << lines; }
    void WriteLists()
    {
        // The single letter x is listed to show that it has no effect: the text "x marks" comes
        // back unchanged.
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
    // In "wanker" the bad word is cut out alone, giving ***er, or with its whole word, giving ***.
    // "glass" survives because ass is listed for whole words only. "preshitake" is changed
    // although shitake is a good word, because the good list is compared with the entire word
    // around the match.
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
        // WasProfanity speaks of the latest call, so it is read before the next text is filtered.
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
    // The clean text has reset the answer that "ass" left as true.
    EXPECT_FALSE(WasProfanity());
}

// The filter as a series of deletions and insertions into the text, walking as the filter does:
// the model the one-pass filter must agree with.
std::string FilterByEditing(std::string text, std::string const& with, bool wholeWord,
                            std::vector<std::string> const& bad,
                            std::vector<std::string> const& badWhole,
                            std::vector<std::string> const& good, bool& found)
{
    found = false;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    auto same = [](std::string const& a, std::string const& b) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); k++)
            if (std::tolower(static_cast<unsigned char>(a[k])) !=
                std::tolower(static_cast<unsigned char>(b[k])))
                return false;
        return true;
    };
    auto listed = [&](std::vector<std::string> const& list, std::string const& w) {
        for (std::string const& entry : list)
            if (same(entry, w)) return true;
        return false;
    };
    // The first pass handles the whole-word list alone. A word runs from p to end; after a
    // replacement p also skips the character that ended the word, which cannot start another.
    size_t p = 0;
    while (p < text.size())
    {
        if (!word(text[p]))
        {
            p++;
            continue;
        }
        size_t end = p;
        while (end < text.size() && word(text[end])) end++;
        if (listed(badWhole, text.substr(p, end - p)))
        {
            text.replace(p, end - p, with);
            found = true;
            p += with.size() + 1;
        }
        else
        {
            p = end + 1;
        }
    }
    p = 0;
    while (p < text.size())
    {
        size_t a = 0;
        // Near the end of the text substr returns fewer characters, and same then fails on the
        // length, so no match reaches past the end. a stays 0 when nothing matches.
        for (std::string const& entry : bad)
            if (same(entry, text.substr(p, entry.size()))) a = entry.size();
        if (a == 0)
        {
            p++;
            continue;
        }
        if (!word(text[p]))
        {
            p += a + 1;
            continue;
        }
        // The surrounding word is measured in the text as edited so far. With "ab" as replacement,
        // "shitshit" becomes "abshit" after the first match, and the second match then belongs to
        // the word "abshit", not to "shit".
        size_t from = p, to = p;
        while (from > 0 && word(text[from - 1])) from--;
        while (to < text.size() && word(text[to])) to++;
        if (listed(good, text.substr(from, to - from)))
        {
            // A good word is passed by the length of the match plus one, not to its end: in
            // "shitake" the walk goes on at index 5.
            p += a + 1;
            continue;
        }
        found = true;
        size_t at = wholeWord ? from : p;
        text.replace(at, wholeWord ? to - from : a, with);
        // Going on behind the inserted text is what ends the loop: with "ab", itself a bad word,
        // the same place would otherwise match for ever.
        p = at + with.size();
    }
    return text;
}

TEST_F(WordFilterTest, AgreesWithReplacingInPlaceOnRandomTexts)
{
    // No list word begins with another's first two letters, so the first listed match is the
    // only one.
    Write("badwords.txt", "shit\nwank\nab\n");
    Write("badwholewords.txt", "ass\nnob\n");
    Write("goodwords.txt", "swank\nshitake\nabba\nxab\n");
    LoadFilter();
    std::vector<std::string> const bad = {"shit", "wank", "ab"}, badWhole = {"ass", "nob"},
                                   good = {"swank", "shitake", "abba", "xab"};
    std::vector<std::string> const pieces = {"shit", "wank", "ab", "ass", "nob", "swank", "shitake",
                                             "abba", "x",    "e",  " ",   "!",   "S",     "B"};
    std::mt19937 random(5);
    for (int round = 0; round < 3000; round++)
    {
        std::string text;
        int n = static_cast<int>(random() % 12);
        for (int k = 0; k < n; k++) text += pieces[random() % pieces.size()];
        // The three replacements act differently on their surroundings: an empty one joins the
        // neighbours, ## separates words, and ab is a bad word that the second pass meets again
        // after the first has inserted it.
        std::string const with = round % 3 == 0 ? "" : round % 3 == 1 ? "##" : "ab";
        for (bool wholeWord : {false, true})
        {
            SCOPED_TRACE("'" + text + "' with '" + with + "'" + (wholeWord ? " whole" : ""));
            bool found = false;
            std::string expected =
                FilterByEditing(text, with, wholeWord, bad, badWhole, good, found);
            EXPECT_EQ(Filter(text.c_str(), with.c_str(), wholeWord), expected);
            EXPECT_EQ(WasProfanity(), found);
        }
    }
}

TEST_F(WordFilterTest, AMegabyteOfBadWordsIsFilteredInOnePass)
{
    WriteLists();
    std::string glued, spaced;
    while (glued.size() < (1u << 20)) glued += "shit";
    while (spaced.size() < (1u << 20)) spaced += "wank ass ";
    std::string filtered = Filter(glued.c_str(), "*", false);
    EXPECT_EQ(filtered, std::string(glued.size() / 4, '*'));
    // The glued text has no separators and so is one single word, which whole-word mode replaces
    // once; above, each four letters gave one star.
    EXPECT_EQ(Filter(glued.c_str(), "*", true), "*");
    filtered = Filter(spaced.c_str(), "", false);
    // Each group of nine characters, "wank ass ", keeps just its two spaces. The text has 116509
    // groups, 1048581 characters, so 233018 remain.
    EXPECT_EQ(filtered.size(), spaced.size() / 9 * 2);
    EXPECT_TRUE(WasProfanity());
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
    // The list that IsProfanity has just found serves ProfanityFilter too, without another
    // LoadFilter.
    EXPECT_EQ(Filter("shit happens", "#", false), "# happens");
}

TEST_F(WordFilterTest, TheProjectsListsLoadAndJudge)
{
    Common::PopAlias("data://filter/");
    std::string lists = std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/filter/";
    Common::PushAlias("data://filter/", lists.c_str());
    LoadFilter();
    // The counts come first because with empty lists the clean texts below would pass without
    // testing anything.
    EXPECT_GT(gWordFilter->badWords.mWords.GetCount(), 0);
    EXPECT_GT(gWordFilter->badWholeWords.mWords.GetCount(), 0);
    EXPECT_GT(gWordFilter->goodWords.mWords.GetCount(), 0);
    EXPECT_FALSE(IsProfanity(String("A day out in Scunthorpe")));
    EXPECT_FALSE(IsProfanity(String("a swanky crapshoot")));
    EXPECT_TRUE(IsProfanity(String("what crap")));
    EXPECT_TRUE(IsProfanity(String("bullshit")));
}

}  // namespace
