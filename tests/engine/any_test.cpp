/*
 * Checks the reference counting of Any handles over AnyObject: copies share one holder, Count()
 * follows the live handles, and the object's Release() runs once, when the last handle lets go.
 */
#include "engine/zarn_any.h"

#include <gtest/gtest.h>

namespace
{

struct Counted : AnyObject
{
    explicit Counted(int* releases) : mReleases(releases) {}
    void Release() override
    {
        // Release() deletes the object, so the tally must live outside it and the object must come
        // from new.
        ++*mReleases;
        delete this;
    }
    int* mReleases;
};

TEST(AnyTest, EmptyHandles)
{
    EXPECT_TRUE(NullAny.IsEmpty());
    EXPECT_EQ(NullAny.Count(), 0);
    Any a;
    Any b = a;
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.Get(), nullptr);
}

TEST(AnyTest, TheLastHandleReleasesTheObjectOnce)
{
    int releases = 0;
    {
        Any a(new Counted(&releases));
        EXPECT_EQ(a.Count(), 1);
        {
            Any b = a;
            Any c;
            c = b;
            EXPECT_EQ(a.Count(), 3);
            EXPECT_EQ(c.Get(), a.Get());
            c = c;  // self-assignment keeps the holder
            EXPECT_EQ(a.Count(), 3);
        }
        EXPECT_EQ(a.Count(), 1);
        EXPECT_EQ(releases, 0);
        // Handles b and c are already gone, so dropping a's reference brings the count to zero.
        a = NullAny;
        EXPECT_EQ(releases, 1);
        EXPECT_TRUE(a.IsEmpty());
    }
    EXPECT_EQ(releases, 1);
}

TEST(AnyTest, AHolderWithoutObject)
{
    Any a(nullptr);
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(a.Count(), 1);
}

}  // namespace
