/*
 * Checks how a Dictionary loads word files, indexes the words by their first two letters and
 * answers lookups for whole words and for words at the start of a text. The fixture routes the
 * engine's file access to an in-memory map and its console output to a list of lines. A test
 * therefore puts its file text into the map before calling Load, and reads messages back from the
 * list. Both are globals that SetUp clears.
 */
#include "engine/zarn_dictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_links_support.h"
#include "engine/zarn_console.h"
#include "engine/zarn_links.h"

namespace
{

// In-memory files served through the platform link.
enginetest::MemoryPlatformLink gMemory;
std::map<std::string, std::string>& gFiles = gMemory.files;

std::vector<std::string> gLines;
void CaptureLine(char const* text)
{
    gLines.push_back(text);
}

class DictionaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallEnginePlatformLink(&gMemory);
        gFiles.clear();
        gLines.clear();
        mSavedSink = gConsoleSink;
        gConsoleSink = CaptureLine;
    }
    // The sink and the platform link are global to the process, so both are reset here to keep
    // later tests from using this fixture's versions.
    void TearDown() override
    {
        gConsoleSink = mSavedSink;
        InstallEnginePlatformLink(nullptr);
    }
    ConsoleSink mSavedSink = nullptr;
};

TEST_F(DictionaryTest, WordsAndLookups)
{
    // The one-letter word is dropped, the rest are stored in upper case without line endings, and
    // file order is kept, not alphabetical order.
    gFiles["words.txt"] = "cat\r\na\r\nCar\r\ndog\r\n";
    Dictionary d;
    d.Load("words.txt");
    EXPECT_TRUE(gLines.empty());
    ASSERT_TRUE(d.mLoaded);
    ASSERT_EQ(d.mWords.GetCount(), 3);
    EXPECT_STREQ(d.mWords[0]->c(), "CAT");
    EXPECT_STREQ(d.mWords[1]->c(), "CAR");
    EXPECT_STREQ(d.mWords[2]->c(), "DOG");
    // Each base is one below the lowest letter in use, so C lands in row 1 and row 0 stays spare,
    // which gives the index 3 rows for C to D.
    EXPECT_EQ(d.mFirstBase, 'C' - 1);
    EXPECT_EQ(d.mSecondBase, 'A' - 1);
    EXPECT_EQ(d.mIndex.Size(), 'D' - 'C' + 2);
    EXPECT_EQ(d.mIndex[1][1], IPoint(0, 1));  // CA: CAT and CAR

    EXPECT_TRUE(d.Exists(String("car")));
    EXPECT_TRUE(d.Exists(String("Dog")));
    EXPECT_FALSE(d.Exists(String("ca")));
    EXPECT_FALSE(d.Exists(String("cow")));
    EXPECT_FALSE(d.Exists(String("c")));
    EXPECT_FALSE(d.Exists(String("zebra")));
    EXPECT_FALSE(d.Exists(String("aa")));
    String exact("car");
    exact.SetCaseSensitive(true);
    EXPECT_FALSE(d.Exists(exact));  // listed words are upper case
    exact = "CAR";
    exact.SetCaseSensitive(true);
    EXPECT_TRUE(d.Exists(exact));

    // Returns the length of the listed word found, or 0. With -1 any listed word at the start of
    // the text counts; with a positive length exactly that many letters must form a word, so
    // "dogho" fails.
    EXPECT_EQ(d.Exists("CATALOG", -1), 3);
    EXPECT_EQ(d.Exists("carpet", 3), 3);
    EXPECT_EQ(d.Exists("CA", 3), 0);
    EXPECT_EQ(d.Exists("CA", -1), 0);
    EXPECT_EQ(d.Exists("", -1), 0);
    EXPECT_EQ(d.Exists("C", -1), 0);
    EXPECT_EQ(d.Exists(nullptr, -1), 0);
    EXPECT_EQ(d.Exists("doghouse", 5), 0);
}

TEST_F(DictionaryTest, MissingFileAndUnloaded)
{
    Dictionary unloaded;
    EXPECT_FALSE(unloaded.Exists(String("cat")));
    EXPECT_EQ(unloaded.Exists("cat", -1), 0);

    Dictionary d;
    d.Load("missing.txt");
    // A failed load still sets mLoaded and reports to the console; lookups then find nothing.
    EXPECT_TRUE(d.mLoaded);
    ASSERT_FALSE(gLines.empty());
    bool found = false;
    for (std::string const& line : gLines)
        if (line.find("!! Failed to load dictionary [missing.txt]") != std::string::npos)
            found = true;
    EXPECT_TRUE(found);
    EXPECT_FALSE(d.Exists(String("cat")));
    EXPECT_EQ(d.Exists("cat", -1), 0);
}

TEST_F(DictionaryTest, ASecondFileIsIndexedWithTheFirst)
{
    gFiles["one.txt"] = "zoo\nzip\n";
    gFiles["two.txt"] = "ant\nbee\n";
    Dictionary d;
    d.Load("one.txt");
    // The new words start below the first file's only initial, Z, so the index has to be rebuilt
    // over all four words.
    d.Load("two.txt");
    EXPECT_EQ(d.mWords.GetCount(), 4);
    EXPECT_TRUE(d.Exists(String("zoo")));
    EXPECT_TRUE(d.Exists(String("bee")));
    EXPECT_EQ(d.Exists("zipper", -1), 3);
}

TEST_F(DictionaryTest, BytesOutsideTheLettersStayInsideTheIndex)
{
    gFiles["odd.txt"] = std::string("\xC3\xA9t\xC3\xA9\n~~\n!!\n");
    Dictionary d;
    d.Load("odd.txt");
    EXPECT_TRUE(d.Exists(String("~~")));
    EXPECT_TRUE(d.Exists(String("!!")));
    // The result is ignored on purpose: the call only has to stay inside the index for bytes above
    // 127.
    d.Exists(String("\xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(d.Exists(String("\x7F\x7F")));
    EXPECT_EQ(d.Exists("\x01\x01", -1), 0);
}

}  // namespace
