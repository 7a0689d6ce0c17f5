// Sprite records written by the data makers' record writer and read back by Sprite::BundleLoad:
// the two sides of the ".bundle" stream agree field by field.
#include <gtest/gtest.h>

#include <vector>

#include "assets/common/asset_records.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_sprite.h"
#include "sprite_test_support.h"

namespace
{

// Adds nothing to the shared fixture, whose core makes the textures used as pages; it only gives
// these tests a suite name of their own.
class SpriteRecordsTest : public spritetest::SpriteFixture
{
};

// Arguments are positional and mostly plain numbers, so two swapped neighbours would still
// compile; keep the order page, source rectangle, size, drawn size, offset.
AssetRecords::SpriteRecordFields Fields(int page, float x, float y, float w, float h, int width,
                                        int height, float drawW, float drawH, float offsetX,
                                        float offsetY, bool rotated,
                                        std::vector<AssetRecords::AnchorPoint> points)
{
    AssetRecords::SpriteRecordFields f;
    f.page = page;
    f.srcX = x;
    f.srcY = y;
    f.srcW = w;
    f.srcH = h;
    f.width = width;
    f.height = height;
    f.drawW = drawW;
    f.drawH = drawH;
    f.offsetX = offsetX;
    f.offsetY = offsetY;
    f.rotated = rotated;
    f.points = points;
    return f;
}

TEST_F(SpriteRecordsTest, WrittenRecordsReadBackExactly)
{
    Array<int> pages;
    // The pages differ in size and shape, so a record resolved against the wrong page gives other
    // texture coordinates.
    pages[0] = core.AddTexture(256, 256);
    pages[1] = core.AddTexture(512, 128);

    // The second record is rotated: its 10 x 20 source is drawn as 20 x 10. The third has a
    // negative offset and a single point at the origin, which must still count as a point.
    std::vector<AssetRecords::SpriteRecordFields> written = {
        Fields(0, 0, 0, 32, 32, 32, 32, 32, 32, 0, 0, false, {}),
        Fields(1, 100, 20, 10, 20, 24, 16, 20, 10, 2, 3, true, {{1.5f, -2}, {7, 8.25f}}),
        Fields(0, 40, 60, 12, 9, 14, 11, 12, 9, -1, 1, false, {{0, 0}}),
    };
    IOBuffer stream;
    for (auto const& f : written) AssetRecords::AppendSpriteRecord(stream, f);
    EXPECT_EQ(stream.GetLength(), static_cast<int>(AssetRecords::SpriteRecordSize(0) +
                                                   AssetRecords::SpriteRecordSize(2) +
                                                   AssetRecords::SpriteRecordSize(1)));
    stream.SeekBeginning();

    for (auto const& f : written)
    {
        Sprite read;
        // Records carry no separator, so each read must stop exactly where the next record starts.
        read.BundleLoad(0, pages, stream);
        Sprite expect;
        // Built from the same fields without the stream, so a difference below comes from writing
        // or reading the record.
        expect.ManualLoad(pages[f.page], ZarnRect(f.srcX, f.srcY, f.srcW, f.srcH), f.width,
                          f.height, f.drawW, f.drawH, f.offsetX, f.offsetY, f.rotated);
        ASSERT_TRUE(read.mLoaded);
        EXPECT_EQ(read.mTexture, pages[f.page]);
        EXPECT_EQ(read.mWidth, f.width);
        EXPECT_EQ(read.mHeight, f.height);
        for (int i = 0; i < 4; i++)
        {
            EXPECT_EQ(read.mQuad[i], expect.mQuad[i]);
            EXPECT_EQ(read.mUV[i], expect.mUV[i]);
        }
        EXPECT_EQ(read.mFrame.x, expect.mFrame.x);
        EXPECT_EQ(read.mFrame.y, expect.mFrame.y);
        ASSERT_EQ(read.mPoints.Size(), static_cast<int>(f.points.size()));
        for (size_t i = 0; i < f.points.size(); i++)
        {
            EXPECT_EQ(read.mPoints[static_cast<int>(i)].x, f.points[i].x);
            EXPECT_EQ(read.mPoints[static_cast<int>(i)].y, f.points[i].y);
        }
    }
    // A refused record also leaves the stream at its end, so this proves exact consumption only
    // together with the mLoaded checks above.
    EXPECT_TRUE(stream.IsAtEnd());
    EXPECT_FALSE(stream.IsError());
}

TEST_F(SpriteRecordsTest, WorkedExampleThroughTheWriter)
{
    Array<int> pages;
    pages[0] = core.AddTexture(256, 256);
    IOBuffer stream;
    AssetRecords::AppendSpriteRecord(stream,
                                     Fields(0, 0, 0, 32, 32, 32, 32, 32, 32, 0, 0, false, {}));
    stream.SeekBeginning();
    Sprite s;
    s.BundleLoad(0, pages, stream);
    // Half a texel in from the left edge: 0.5 / 256. The value below is 32.25 / 256; both are
    // exact in binary, so plain equality works.
    EXPECT_EQ(s.mUV[0].x, 0.001953125f);
    EXPECT_EQ(s.mUV[3].y, 0.1259765625f);
}

}  // namespace
