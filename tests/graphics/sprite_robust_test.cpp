// Hostile sprite record streams: page bytes that name no page, point counts the stream cannot
// hold, pages that failed to load, and random bytes.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "engine/zarn_iobuffer.h"
#include "graphics/sprite_test_support.h"
#include "graphics/zarn_sprite.h"

using spritetest::MakeSprite;
using spritetest::Piece;
using spritetest::Record;
using spritetest::WriteRecord;

namespace
{

class SpriteRobustTest : public spritetest::SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        pages[0] = core.AddTexture(64, 64);
        pages[1] = core.AddTexture(64, 64);
    }
    Array<int> pages;
};

TEST_F(SpriteRobustTest, PageOutOfRangeRefusesTheRestOfTheStream)
{
    for (signed char page : {static_cast<signed char>(2), static_cast<signed char>(127),
                             static_cast<signed char>(-1), static_cast<signed char>(-128)})
    {
        IOBuffer data;
        WriteRecord(data, Piece(0, 0, 0, 4, 4));
        WriteRecord(data, Piece(page, 0, 0, 8, 8));
        WriteRecord(data, Piece(1, 0, 0, 6, 6));
        data.SeekBeginning();
        Sprite a, b, c;
        MakeSprite(b, pages[0], 3, 3, 0, 0, 1, 1);
        a.BundleLoad(0, pages, data);
        b.BundleLoad(0, pages, data);
        c.BundleLoad(0, pages, data);
        EXPECT_TRUE(a.mLoaded);
        EXPECT_EQ(b.mWidth, 3) << int(page);  // left as it was
        EXPECT_FALSE(c.mLoaded) << int(page);
        EXPECT_TRUE(data.IsAtEnd());
        EXPECT_EQ(pages.Size(), 2);  // the page list never grows through a record
    }
}

TEST_F(SpriteRobustTest, ImpossiblePointCountsAreRefused)
{
    for (int count : {INT_MAX, -1, INT_MIN, 1000, 3})
    {
        IOBuffer data;
        Record r = Piece(0, 0, 0, 5, 5);
        WriteRecord(data, r);
        // Overwrite the count (the last four bytes of a record without points).
        data.Seek(42);
        data.WriteInt(count);
        data.WriteFloat(1.0f);  // one point's x only: not enough for a whole point
        data.SeekBeginning();
        Sprite s;
        s.BundleLoad(0, pages, data);
        EXPECT_FALSE(s.mLoaded) << count;
        EXPECT_EQ(s.mPoints.Size(), 0) << count;
        EXPECT_TRUE(data.IsAtEnd());
    }
}

TEST_F(SpriteRobustTest, RecordOfAPageThatFailedToLoadIsPassedOver)
{
    pages[1] = -1;
    IOBuffer data;
    Record r = Piece(1, 0, 0, 8, 8);
    r.points = {ZarnPoint(1, 1), ZarnPoint(2, 2)};
    WriteRecord(data, r);
    WriteRecord(data, Piece(0, 0, 0, 6, 6));
    data.SeekBeginning();
    Sprite a, b;
    a.BundleLoad(0, pages, data);
    b.BundleLoad(0, pages, data);
    EXPECT_FALSE(a.mLoaded);
    EXPECT_TRUE(b.mLoaded);
    EXPECT_EQ(b.mWidth, 6);
}

TEST_F(SpriteRobustTest, RandomStreamsStayInside)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; round++)
    {
        IOBuffer data;
        int n = static_cast<int>(rng() % 400);
        for (int i = 0; i < n; i++) data.WriteUChar(static_cast<unsigned char>(rng()));
        // Mostly a page byte that names a page, so the rest of the record is what is random.
        if (n > 0 && round % 4 != 0)
        {
            data.SeekBeginning();
            data.WriteChar(static_cast<char>(round % 2));
        }
        data.SeekBeginning();
        Sprite sprites[12];
        for (Sprite& s : sprites)
        {
            int before = data.GetCursor();
            s.BundleLoad(0, pages, data);
            EXPECT_GE(data.GetCursor(), before);
            EXPECT_LE(data.GetCursor(), data.GetLength());
            EXPECT_LE(s.mPoints.Size(), data.GetLength() / 8 + 1);
            if (s.mLoaded)
            {
                EXPECT_TRUE(s.mTexture == pages[0] || s.mTexture == pages[1]);
            }
        }
        EXPECT_EQ(pages.Size(), 2);
    }
}

}  // namespace
