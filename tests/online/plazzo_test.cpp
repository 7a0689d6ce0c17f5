// The community-play context object and the recent-levels order ("LEVELORDER").
#include "online/plazzo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zarn_settings.h"
#include "engine/zarn_files.h"
#include "online/my_levels.h"
#include "online/online_test_support.h"

using namespace onlinetest;

namespace
{

// The recent-levels list is one comma-separated text in the settings. Order and SetOrder reach
// that raw text, while InOrder shows what the library makes of it together with the files in the
// folder.
class PlazzoTest : public ::testing::Test
{
protected:
    std::string Order() { return AppSettings()->GetString(String("LEVELORDER"), String("")).c(); }
    void SetOrder(char const* text)
    {
        AppSettings()->SetString(String("LEVELORDER"), String(text));
    }
    std::vector<std::string> InOrder()
    {
        Array<String> names;
        MyLevelFilesInOrder(names);
        std::vector<std::string> out;
        for (int i = 0; i < names.Size(); ++i) out.push_back(names[i].c());
        return out;
    }
    LibraryHome home;
};

TEST_F(PlazzoTest, TheOneInstanceAndItsTags)
{
    // The global pointer is set only while a Plazzo object lives, hence the inner scope and the
    // second null check after it.
    EXPECT_EQ(gPlazzo, nullptr);
    {
        Plazzo context;
        EXPECT_EQ(gPlazzo, &context);
        EXPECT_EQ(context.communityLevelID, -1);
        ASSERT_EQ(context.tags.Size(), 14);
        EXPECT_STREQ(context.tags[13].c(), "GLITCHY");
        EXPECT_STREQ(
            AppSettings()->GetString(String("TAGS"), String("")).c(),
            "KIDS|EASY|HARD|INSANE|TRICKY|SILLY|ARCADE|PRANK|UNFAIR|EVIL|RPG|TINY|HUGE|GLITCHY");
        // An empty text leaves the 14 standard tags in place, while in "ONE||TWO" the empty part
        // ends the list, so only ONE remains.
        context.FillTags(String(""));
        EXPECT_EQ(context.tags.Size(), 14);
        context.FillTags(String("ONE||TWO"));
        ASSERT_EQ(context.tags.Size(), 1);
        EXPECT_STREQ(context.tags[0].c(), "ONE");
    }
    EXPECT_EQ(gPlazzo, nullptr);
}

TEST_F(PlazzoTest, RecentLevelsAreKeptMostRecentFirst)
{
    Plazzo::SetMostRecentLevel(String("Alpha"));
    // A list of one entry carries a trailing comma, which is gone once there are two.
    EXPECT_EQ(Order(), "Alpha.wumble,");
    Plazzo::SetMostRecentLevel(String("Beta"));
    EXPECT_EQ(Order(), "Beta.wumble,Alpha.wumble");

    SetOrder("beta.wumble,Alpha.wumble");
    // Names match in any letter case and the stored spelling stays, so BETA finds beta.wumble,
    // which is already in front.
    Plazzo::SetMostRecentLevel(String("BETA"));
    EXPECT_EQ(Order(), "beta.wumble,Alpha.wumble");
    Plazzo::SetMostRecentLevel(String("Alpha"));
    EXPECT_EQ(Order(), "Alpha.wumble,beta.wumble");
    // A name with the extension and one without it mean the same entry, so x appears once.
    Plazzo::SetMostRecentLevel(String("x.wumble"));
    Plazzo::SetMostRecentLevel(String("x"));
    EXPECT_EQ(Order(), "x.wumble,Alpha.wumble,beta.wumble");
    Plazzo::RemoveFromRecentLevels(String("ghost"));
    EXPECT_EQ(Order(), "x.wumble,Alpha.wumble,beta.wumble");
    Plazzo::RemoveFromRecentLevels(String("ALPHA"));
    EXPECT_EQ(Order(), "x.wumble,beta.wumble");
}

TEST_F(PlazzoTest, NamesWithQuotesAndCommasSurviveTheList)
{
    MakeDirectory(String(kMyLevelsFolder));
    for (char const* file : {"Bob's.zibble", "one, two.wumble", "plain.zibble"})
        WriteFile((std::string(kMyLevelsFolder) + file).c_str(), "x");
    Plazzo::SetMostRecentLevel(String("plain"));
    Plazzo::SetMostRecentLevel(String("one, two"));
    Plazzo::SetMostRecentLevel(String("Bob's"));
    // An entry containing a comma is put in quotes, and entries carry the .wumble ending even
    // where the file is a .zibble.
    EXPECT_EQ(Order(), "Bob's.wumble,\"one, two.wumble\",plain.wumble");
    EXPECT_EQ(InOrder(), (std::vector<std::string>{"Bob's", "one, two", "plain"}));
    Plazzo::SetMostRecentLevel(String("one, two"));
    EXPECT_EQ(InOrder(), (std::vector<std::string>{"one, two", "Bob's", "plain"}));
    Plazzo::RemoveFromRecentLevels(String("one, two"));
    EXPECT_EQ(Order(), "Bob's.wumble,plain.wumble");

    // Inside quotes a doubled quote stands for one quote, and an empty part between commas is
    // kept, which makes four parts. Joining them gives the same text back.
    EXPECT_EQ(SplitLevelOrder("a,\"b,\"\"c\",,d"),
              (std::vector<std::string>{"a", "b,\"c", "", "d"}));
    EXPECT_EQ(JoinLevelOrder({"a", "b,\"c", "", "d"}), "a,\"b,\"\"c\",,d");
}

TEST_F(PlazzoTest, OwnLevelsInDisplayOrder)
{
    MakeDirectory(String(kMyLevelsFolder));
    for (char const* file : {"A.zibble", "A.wumble", "B.zibble", "notes.txt"})
        WriteFile((std::string(kMyLevelsFolder) + file).c_str(), "x");
    SetOrder("b.wumble,ghost.wumble");
    // The entry b.wumble matches B.zibble despite its case and ending, and the listed spelling is
    // returned. The ghost entry has no file and drops out, the unlisted A follows once for its two
    // files, and notes.txt is no level.
    EXPECT_EQ(InOrder(), (std::vector<std::string>{"b", "A"}));
    SetOrder("");
    std::vector<std::string> all = InOrder();
    // Only the count is checked here, since without a stored order the test does not rely on which
    // name comes first.
    EXPECT_EQ(all.size(), 2u);
}

}  // namespace
