// RenderToSprite against a recording graphics core: making and freeing targets, forced binding,
// texel insets, picture import and read-back exports.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/zarn_image.h"
#include "graphics/zarn_rendertosprite.h"
#include "sprite_test_support.h"

namespace
{

// Drives RenderToSprite on its own and compares its fields with what the recording core noted:
// textures created, unloaded and bound, the sequence of render targets, and the vertices sent. No
// pixel is really drawn, so the export tests first put bytes into core.readPixels and expect them
// back through Export. In core.targets a texture id opens a pass into that target and -1 is the
// return to the screen. Go has to succeed before GoLive, Import or Export can do anything, and
// Stop ends that state again.
class RenderToSpriteTest : public spritetest::SpriteFixture
{
};

TEST_F(RenderToSpriteTest, GoMakesACentredTarget)
{
    RenderToSprite r;
    r.Go(64, 32, true, false);
    EXPECT_TRUE(r.mLoaded);
    ASSERT_EQ(core.created.size(), 1u);
    EXPECT_EQ(r.mTexture, core.created[0]);
    EXPECT_TRUE(core.textures[r.mTexture].alpha);
    EXPECT_FALSE(core.textures[r.mTexture].readback);
    EXPECT_EQ(r.mWidth, 64);
    EXPECT_EQ(r.mHeight, 32);
    // The quad is centred on the origin: 64 by 32 gives corners from (-32, -16) to (32, 16), with
    // corner 0 at the top left and corner 3 at the bottom right.
    EXPECT_FLOAT_EQ(r.mQuad[0].x, -32);
    EXPECT_FLOAT_EQ(r.mQuad[0].y, -16);
    EXPECT_FLOAT_EQ(r.mQuad[3].x, 32);
    EXPECT_FLOAT_EQ(r.mQuad[3].y, 16);
    EXPECT_FLOAT_EQ(r.mUV[0].x, 0);
    EXPECT_FLOAT_EQ(r.mUV[3].y, 1);
    EXPECT_FALSE(r.mOwnsTexture);
}

TEST_F(RenderToSpriteTest, SizesThatAreNotPositiveMakeNothing)
{
    RenderToSprite r;
    // A zero width and a negative height, so both dimensions and both kinds of bad size are
    // covered; -1 in mTexture means no texture.
    r.Go(0, 32, true, true);
    r.Go(64, -1, true, true);
    EXPECT_FALSE(r.mLoaded);
    EXPECT_TRUE(core.created.empty());
    EXPECT_EQ(r.mTexture, -1);
}

TEST_F(RenderToSpriteTest, GoTwiceFreesTheFirstTarget)
{
    RenderToSprite r;
    r.Go(16, 16, true, false);
    // The second Go overwrites mTexture, so the first id is kept to ask the core about it
    // afterwards.
    int first = r.mTexture;
    r.Go(32, 8, false, true);
    EXPECT_FALSE(core.Alive(first));
    EXPECT_TRUE(core.Alive(r.mTexture));
    EXPECT_FALSE(core.textures[r.mTexture].alpha);
}

TEST_F(RenderToSpriteTest, StopTwiceFreesOnce)
{
    RenderToSprite r;
    r.Go(16, 16, true, false);
    int id = r.mTexture;
    r.Stop();
    r.Stop();
    EXPECT_EQ(std::count(core.unloaded.begin(), core.unloaded.end(), id), 1);
    EXPECT_FALSE(r.mLoaded);
}

TEST_F(RenderToSpriteTest, DestructionFreesOnlyAMadeTarget)
{
    {
        // Go is never called here, so the destructor has nothing to free and must not pass the -1
        // id to the core.
        RenderToSprite never;
    }
    EXPECT_TRUE(core.unloaded.empty());
    int id;
    {
        RenderToSprite r;
        r.Go(8, 8, true, false);
        id = r.mTexture;
    }
    EXPECT_EQ(core.unloaded, std::vector<int>{id});
}

TEST_F(RenderToSpriteTest, GoLiveForcesTheBinding)
{
    RenderToSprite r;
    r.Go(8, 8, true, false);
    // Drops the bindings recorded so far, so the count below holds just those of the two GoLive
    // calls.
    core.bound.clear();
    EXPECT_TRUE(r.GoLive(true));
    // The texture is already live here; the forced call must bind it again all the same, hence 2.
    EXPECT_TRUE(r.GoLive(true));
    EXPECT_EQ(std::count(core.bound.begin(), core.bound.end(), r.mTexture), 2);
    r.Stop();
    EXPECT_FALSE(r.GoLive(true));
}

TEST_F(RenderToSpriteTest, MakeTileMovesHalfATexelInwards)
{
    RenderToSprite r;
    r.Go(100, 50, true, false);
    // Half a texel is 0.5 / 100 = 0.005 across and 0.5 / 50 = 0.01 down, so u runs from 0.005 to
    // 0.995 and v from 0.01 to 0.99.
    r.MakeTile();
    EXPECT_FLOAT_EQ(r.mUV[0].x, 0.005f);
    EXPECT_FLOAT_EQ(r.mUV[0].y, 0.01f);
    EXPECT_FLOAT_EQ(r.mUV[1].x, 0.995f);
    EXPECT_FLOAT_EQ(r.mUV[1].y, 0.01f);
    EXPECT_FLOAT_EQ(r.mUV[2].x, 0.005f);
    EXPECT_FLOAT_EQ(r.mUV[2].y, 0.99f);
    EXPECT_FLOAT_EQ(r.mUV[3].x, 0.995f);
    EXPECT_FLOAT_EQ(r.mUV[3].y, 0.99f);
}

TEST_F(RenderToSpriteTest, ImportDrawsThePictureIntoTheClearedTarget)
{
    RenderToSprite r;
    r.Go(16, 8, true, false);
    Image picture;
    picture.MakeBlank(6, 4);
    // Counted after Go, so the target's own texture is included and only a leftover from Import
    // could change the number.
    size_t before = core.textures.size();
    r.Import(picture);
    EXPECT_EQ(core.Count("Clear("), 1);
    ASSERT_EQ(core.targets.size(), 2u);
    EXPECT_EQ(core.targets[0], r.mTexture);
    EXPECT_EQ(core.targets[1], -1);
    ASSERT_EQ(core.Vertices().size(), 4u);
    // Drawn with its top-left at the target's origin.
    EXPECT_FLOAT_EQ(core.Vertices()[0].x, 0);
    EXPECT_FLOAT_EQ(core.Vertices()[3].x, 6);
    EXPECT_FLOAT_EQ(core.Vertices()[3].y, 4);
    // The picture's temporary texture is gone again.
    EXPECT_EQ(core.textures.size(), before);
}

TEST_F(RenderToSpriteTest, ImportWithoutATargetDoesNothing)
{
    RenderToSprite r;
    Image picture;
    picture.MakeBlank(6, 4);
    r.Import(picture);
    EXPECT_TRUE(core.targets.empty());
    EXPECT_EQ(core.Count("Clear("), 0);
}

TEST_F(RenderToSpriteTest, ExportReadsTheRealPixels)
{
    RenderToSprite r;
    r.Go(2, 2, true, true);
    // The platform hands the rows over top row first.
    core.readPixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Image out;
    ASSERT_TRUE(r.Export(out));
    ASSERT_EQ(out.mWidth, 2);
    ASSERT_EQ(out.mHeight, 2);
    std::vector<unsigned char> got(out.mPixels, out.mPixels + 16);
    EXPECT_EQ(got, core.readPixels);
    // Its own pass into the target, then back to the screen.
    EXPECT_EQ(core.targets, (std::vector<int>{r.mTexture, -1}));
}

TEST_F(RenderToSpriteTest, ExportOfA565Target)
{
    RenderToSprite r;
    // Without alpha the target holds two bytes a pixel, so two pixels take 4 bytes here and become
    // 8 in the image, with alpha filled in as 255.
    r.Go(2, 1, false, true);
    // Pure red (0xF800) and pure blue (0x001F), little-endian.
    core.readPixels = {0x00, 0xF8, 0x1F, 0x00};
    Image out;
    ASSERT_TRUE(r.Export(out));
    std::vector<unsigned char> got(out.mPixels, out.mPixels + 8);
    EXPECT_EQ(got, (std::vector<unsigned char>{255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST_F(RenderToSpriteTest, ExportInsideAPassReadsWithoutAnotherPass)
{
    RenderToSprite r;
    r.Go(1, 1, true, true);
    core.readPixels = {7, 7, 7, 7};
    // The pass is already open on r, so Export has to read within it; a pass of its own would add
    // entries to core.targets.
    G().RenderTo(r);
    Image out;
    EXPECT_TRUE(r.Export(out));
    G().RenderTo();
    EXPECT_EQ(core.targets, (std::vector<int>{r.mTexture, -1}));
}

TEST_F(RenderToSpriteTest, ExportOfAnUnreadableOrMissingTargetFails)
{
    RenderToSprite none;
    Image out;
    EXPECT_FALSE(none.Export(out));
    RenderToSprite r;
    // Made without read-back. The pixels are supplied anyway, so the failure comes from that flag
    // and not from a lack of data.
    r.Go(2, 2, true, false);
    core.readPixels = std::vector<unsigned char>(16, 1);
    EXPECT_FALSE(r.Export(out));
    EXPECT_EQ(out.mPixels, nullptr);
}

}  // namespace
