// The goal-word swap: whole words only, the case rule, and bytes that are not ASCII letters.
#include <gtest/gtest.h>

#include <string>

#include "levels/zibble_words.h"

namespace
{

// Pairs an input with the exact text ZibbleWords must return for it. The first test walks a table
// of such pairs, and the second builds its inputs in code because they hold a zero byte or run to
// thousands of characters.
struct SwapCase
{
    char const* in;
    char const* out;
};

TEST(ZibbleWordsTest, SwapsWholeWordsKeepingCase)
{
    SwapCase const cases[] = {
        {"My cat and my CATS", "My zibble and my ZIBBLES"},
        {"Wumblies!", "Zibbles!"},
        {"Pussycat,", "Zibble,"},
        {"concatenate", "concatenate"},
        {"cathedral", "cathedral"},
        {"catalogue wumbleX", "catalogue wumbleX"},
        {"3cats", "3zibbles"},
        {"cat's", "zibble's"},
        {"cAT", "zibble"},
        {"CaT", "Zibble"},
        {"WUMCAT wumcat Wumcat", "ZIBBLE zibble Zibble"},
        {"kitten kittens kitteh kittehs", "zibble zibbles zibble zibbles"},
        {"wumble wumblie wumbles wumblecat wumblecats wumblekat wumblekats pussycats",
         "zibble zibble zibbles zibble zibbles zibble zibbles zibbles"},
        // The two bytes of an accented letter end the runs on both sides.
        {"caf\xc3\xa9"
         "cat",
         "caf\xc3\xa9zibble"},
        {"cat\xc3\xa9", "zibble\xc3\xa9"},
        {"", ""},
        {"12 -- !?", "12 -- !?"},
        {"the cat_sat", "the zibble_sat"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed input tells which row
    // failed.
    for (SwapCase const& c : cases) EXPECT_EQ(ZibbleWords(c.in), c.out) << c.in;
}

TEST(ZibbleWordsTest, KeepsZeroBytesAndLongTexts)
{
    // The explicit length 7 (3 + 1 + 3) carries the text past its zero byte, where a plain C
    // string would end; the result has 6 + 1 + 6 = 13.
    std::string in("cat\0cat", 7);
    EXPECT_EQ(ZibbleWords(in), std::string("zibble\0zibble", 13));
    std::string many;
    std::string expected;
    for (int i = 0; i < 1000; i++)
    {
        many += "Cat ";
        expected += "Zibble ";
    }
    EXPECT_EQ(ZibbleWords(many), expected);
}

}  // namespace
