// Sprite: page pieces and their UVs, records, picture loads, texture ownership and the basic
// draws, against a recording graphics core.
#include <gtest/gtest.h>

#include <thread>

#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "sprite_test_support.h"
#include "graphics/internal/zarn_sprite_graphics.h"

using spritetest::MakeSprite;
using spritetest::Piece;
using spritetest::Record;
using spritetest::WriteRecord;

namespace
{

// Checks how a sprite turns page pieces, stream records and pictures into a quad, UVs and a
// texture handle, and how it draws them. Pieces come in through ManualLoad or BundleLoad and
// borrow a page texture, while Load makes a texture from an image that the sprite then owns and
// must release. Draw calls go through the fixture's Graphics into a recording core, and V(i) reads
// the vertices back. V(i) counts from the first draw of the test, so a second quad starts at V(4).
// The fixture resets the texture size override around each test, since it is global state that
// would change later UVs.
class SpriteTest : public spritetest::SpriteFixture
{
};

// Compares with gtest's float tolerance of 4 ULPs, so it suits rounded results. A failure is
// reported at the lines in here rather than at the caller's, and the test carries on after it.
void ExpectPoint(ZarnPoint p, float x, float y)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
}

TEST_F(SpriteTest, NewSpriteIsEmpty)
{
    Sprite s;
    EXPECT_FALSE(s.mLoaded);
    // -1 is the handle for no texture, the same value Unload leaves behind.
    EXPECT_EQ(s.mTexture, -1);
    EXPECT_FALSE(s.mOwnsTexture);
    EXPECT_EQ(s.mWidth, 0);
    EXPECT_EQ(s.mPoints.Size(), 0);
    ExpectPoint(s.mQuad[3], 0, 0);
}

TEST_F(SpriteTest, PagePieceWorkedExample)
{
    int page = core.AddTexture(256, 256);
    Sprite s;
    // The arguments after the source rectangle are logical size, drawn size, offset and the
    // rotated flag, in the same order as the fields of a stream record.
    s.ManualLoad(page, ZarnRect(0, 0, 32, 32), 32, 32, 32, 32, 0, 0, false);
    EXPECT_TRUE(s.mLoaded);
    EXPECT_EQ(s.mTexture, page);
    EXPECT_FALSE(s.mOwnsTexture);
    ExpectPoint(s.mQuad[0], -16, -16);
    ExpectPoint(s.mQuad[3], 16, 16);
    // The UVs start half a texel inside the piece and span its size less a quarter texel: 0.5 /
    // 256 = 0.001953125 and (0.5 + 31.75) / 256 = 0.1259765625. Both are exact binary fractions,
    // so EXPECT_EQ is enough.
    EXPECT_EQ(s.mUV[0].x, 0.001953125f);
    EXPECT_EQ(s.mUV[0].y, 0.001953125f);
    EXPECT_EQ(s.mUV[3].x, 0.1259765625f);
    EXPECT_EQ(s.mUV[3].y, 0.1259765625f);
    EXPECT_EQ(s.mUV[1].x, 0.1259765625f);
    EXPECT_EQ(s.mUV[1].y, 0.001953125f);
    ExpectPoint(s.mTexelSize, 1.0f / 256, 1.0f / 256);
    ExpectPoint(s.mTexelInset, 0.5f / 256, 0.5f / 256);
    ExpectPoint(s.mQuadSize, 32, 32);
    EXPECT_EQ(s.mFrame.x, -16);
    EXPECT_EQ(s.mFrame.w, 32);
}

TEST_F(SpriteTest, RotatedPieceOfTheWorkedExample)
{
    int page = core.AddTexture(256, 256);
    Sprite s;
    s.ManualLoad(page, ZarnRect(0, 0, 32, 32), 32, 32, 32, 32, 0, 0, true);
    ExpectPoint(s.mQuadSize, 32, 32);
    // The piece lies turned on its page, so the corners take their UVs in another order: top left
    // reads the right top of the source, top right its right bottom, bottom left its left top and
    // bottom right its left bottom.
    EXPECT_EQ(s.mUV[0].x, 0.1259765625f);
    EXPECT_EQ(s.mUV[0].y, 0.001953125f);
    EXPECT_EQ(s.mUV[1].x, 0.1259765625f);
    EXPECT_EQ(s.mUV[1].y, 0.1259765625f);
    EXPECT_EQ(s.mUV[2].x, 0.001953125f);
    EXPECT_EQ(s.mUV[2].y, 0.001953125f);
    EXPECT_EQ(s.mUV[3].x, 0.001953125f);
    EXPECT_EQ(s.mUV[3].y, 0.1259765625f);
}

TEST_F(SpriteTest, RotatedTrimmedPiece)
{
    int page = core.AddTexture(128, 128);
    Sprite s;
    // The source is 10 x 20 on the page but 20 x 10 when drawn upright. The quad keeps the page's
    // orientation and the rotated UVs turn the picture, so the width and height of the quad are
    // swapped against the drawn size.
    s.ManualLoad(page, ZarnRect(4, 4, 10, 20), 24, 16, 20, 10, 2, 3, true);
    ExpectPoint(s.mQuad[0], -2, -8);
    ExpectPoint(s.mQuad[3], 8, 12);
    ExpectPoint(s.mQuadSize, 10, 20);
    // The offset (2, 3) is swapped along with the axes and becomes the centre (3, 2). With half
    // sizes 5 and 10 this gives the corners (3 - 5, 2 - 10) = (-2, -8) and (3 + 5, 2 + 10) = (8,
    // 12).
    ExpectPoint(s.mCenter, 3, 2);
    EXPECT_FLOAT_EQ(s.mFrame.x, -11);
    EXPECT_FLOAT_EQ(s.mFrame.y, -9);
    // The frame keeps the upright logical size of 24 x 16, unlike the quad.
    EXPECT_FLOAT_EQ(s.mFrame.w, 24);
    EXPECT_FLOAT_EQ(s.mFrame.h, 16);
    EXPECT_EQ(s.mWidth, 24);
    EXPECT_EQ(s.mHeight, 16);
}

TEST_F(SpriteTest, OverrideTextureSizeReplacesThePageSize)
{
    int page = core.AddTexture(1024, 1024);
    gOverrideTextureSize = IPoint(512, 256);
    Sprite s;
    s.ManualLoad(page, ZarnRect(0, 0, 32, 32), 32, 32, 32, 32, 0, 0, false);
    // The end of the UV range is still 32.25 texels, now divided by the override on each axis
    // instead of by the real 1024.
    EXPECT_EQ(s.mUV[3].x, 32.25f / 512.0f);
    EXPECT_EQ(s.mUV[3].y, 32.25f / 256.0f);
    ExpectPoint(s.mTexelSize, 1.0f / 512, 1.0f / 256);
    ExpectPoint(s.mTexelInset, 0.5f / 512, 0.5f / 256);
}

TEST_F(SpriteTest, OverrideTextureSizeBelongsToTheThreadThatSetsIt)
{
    // Sheets load on several loader threads at once, each setting the override before reading
    // its records: one thread's setting never reaches another's pieces.
    int page = core.AddTexture(1024, 1024);
    gOverrideTextureSize = IPoint(512, 256);
    IPoint seenThere(-1, -1);
    float uvThere = 0.0f;
    std::thread other([&] {
        seenThere = gOverrideTextureSize;
        Sprite s;
        s.ManualLoad(page, ZarnRect(0, 0, 32, 32), 32, 32, 32, 32, 0, 0, false);
        uvThere = s.mUV[3].x;
        // Set last, to show that a change made in this thread doesn't travel back: the main thread
        // must still see (512, 256) after the join.
        gOverrideTextureSize = IPoint(64, 64);
    });
    // The lambda writes locals of this test by reference, so they may be read only after the join.
    other.join();
    // A new thread starts with (0, 0), which means no override, so its piece is divided by the
    // page's own 1024.
    EXPECT_EQ(seenThere, IPoint(0, 0));
    EXPECT_EQ(uvThere, 32.25f / 1024.0f);
    EXPECT_EQ(gOverrideTextureSize, IPoint(512, 256));
    Sprite s;
    s.ManualLoad(page, ZarnRect(0, 0, 32, 32), 32, 32, 32, 32, 0, 0, false);
    EXPECT_EQ(s.mUV[3].x, 32.25f / 512.0f);
}

TEST_F(SpriteTest, ZeroSizedPieceLeavesTheSpriteAsItWas)
{
    int page = core.AddTexture(64, 64);
    Sprite s;
    s.ManualLoad(page, ZarnRect(0, 0, 8, 8), 8, 8, 8, 8, 0, 0, false);
    QuadT<ZarnPoint> before = s.mUV;
    // A logical width or height of zero or less makes ManualLoad return before it changes
    // anything. Both calls name another source rectangle, so a partial update would show in the
    // UVs.
    s.ManualLoad(page, ZarnRect(16, 16, 8, 8), 0, 8, 8, 8, 0, 0, false);
    s.ManualLoad(page, ZarnRect(16, 16, 8, 8), 8, -3, 8, 8, 0, 0, false);
    EXPECT_EQ(s.mWidth, 8);
    EXPECT_EQ(s.mUV[3].x, before[3].x);
    EXPECT_TRUE(s.mLoaded);
}

TEST_F(SpriteTest, RecordSizesAndStreamPositions)
{
    Array<int> pages;
    pages[0] = core.AddTexture(128, 128);
    pages[1] = core.AddTexture(64, 64);

    struct Case
    {
        int points;
        int bytes;
    };
    // A record takes 46 bytes without points: 1 for the page, 40 for ten floats and ints, 1 for
    // the rotated flag and 4 for the point count. Each point adds two floats, so 5 points give 46
    // + 40 = 86.
    for (Case c : {Case{0, 46}, Case{1, 54}, Case{2, 62}, Case{5, 86}})
    {
        IOBuffer data;
        Record r = Piece(1, 2, 3, 10, 12);
        for (int i = 0; i < c.points; i++) r.points.push_back(ZarnPoint(i + 0.5f, -i * 2.0f));
        WriteRecord(data, r);
        EXPECT_EQ(data.GetLength(), c.bytes) << c.points;
        // A second, different record follows directly. It loads correctly only if the first load
        // stops exactly at its own end.
        WriteRecord(data, Piece(0, 0, 0, 4, 6));
        data.SeekBeginning();

        Sprite a, b;
        a.BundleLoad(0, pages, data);
        EXPECT_EQ(data.GetCursor(), c.bytes);
        b.BundleLoad(0, pages, data);
        EXPECT_TRUE(data.IsAtEnd());
        EXPECT_FALSE(data.IsError());
        EXPECT_EQ(a.mTexture, pages[1]);
        EXPECT_EQ(a.mWidth, 10);
        ASSERT_EQ(a.mPoints.Size(), c.points);
        for (int i = 0; i < c.points; i++) ExpectPoint(a.mPoints[i], i + 0.5f, -i * 2.0f);
        EXPECT_EQ(b.mTexture, pages[0]);
        EXPECT_EQ(b.mWidth, 4);
        EXPECT_EQ(b.mHeight, 6);
    }
}

TEST_F(SpriteTest, SkippedBundleLoadReadsNothing)
{
    Array<int> pages;
    pages[0] = core.AddTexture(32, 32);
    IOBuffer data;
    WriteRecord(data, Piece(0, 0, 0, 4, 4));
    data.SeekBeginning();
    Sprite s;
    // A nonzero first argument skips the load without moving the cursor, so the record is still
    // there for a later read.
    s.BundleLoad(1, pages, data);
    EXPECT_EQ(data.GetCursor(), 0);
    EXPECT_FALSE(s.mLoaded);
}

TEST_F(SpriteTest, ZeroWidthRecordIsConsumedAndIgnored)
{
    Array<int> pages;
    pages[0] = core.AddTexture(32, 32);
    IOBuffer data;
    Record empty = Piece(0, 0, 0, 0, 4);
    // The point makes the ignored record longer than the minimum. Its points have to be read even
    // though the sprite is rejected, or the next record would start 8 bytes too early.
    empty.points.push_back(ZarnPoint(1, 1));
    WriteRecord(data, empty);
    WriteRecord(data, Piece(0, 8, 8, 6, 7));
    data.SeekBeginning();
    Sprite a, b;
    a.BundleLoad(0, pages, data);
    b.BundleLoad(0, pages, data);
    EXPECT_FALSE(a.mLoaded);
    EXPECT_TRUE(b.mLoaded);
    EXPECT_EQ(b.mWidth, 6);
    EXPECT_TRUE(data.IsAtEnd());
}

TEST_F(SpriteTest, ShortStreamLoadsNothingPastItsEnd)
{
    Array<int> pages;
    pages[0] = core.AddTexture(32, 32);
    IOBuffer data;
    WriteRecord(data, Piece(0, 0, 0, 5, 5));
    data.SeekBeginning();
    Sprite a, b;
    a.BundleLoad(0, pages, data);
    // The stream is already at its end here, so the reads yield no usable record and the sprite
    // stays unloaded.
    b.BundleLoad(0, pages, data);
    EXPECT_TRUE(a.mLoaded);
    EXPECT_FALSE(b.mLoaded);
}

TEST_F(SpriteTest, PictureLoadInsetsByTheWidthOnBothAxes)
{
    Image image;
    image.MakeBlank(64, 32);
    Sprite s;
    s.Load(image, 8888, true);
    EXPECT_TRUE(s.mLoaded);
    EXPECT_TRUE(s.mOwnsTexture);
    EXPECT_TRUE(core.Alive(s.mTexture));
    ExpectPoint(s.mQuad[0], -32, -16);
    ExpectPoint(s.mQuad[3], 32, 16);
    EXPECT_EQ(s.mUV[0].x, 0.0078125f);
    // The inset is 0.5 / 64 on v as well, although the picture is 32 high; half a texel of the
    // height would be 0.015625. The far corner is 1 - 0.5 / 64 = 0.9921875 on both axes.
    EXPECT_EQ(s.mUV[0].y, 0.0078125f);
    EXPECT_EQ(s.mUV[3].x, 0.9921875f);
    EXPECT_EQ(s.mUV[3].y, 0.9921875f);
    EXPECT_EQ(s.mWidth, 64);
    EXPECT_EQ(s.mHeight, 32);
    EXPECT_FLOAT_EQ(s.mFrame.x, -32);
    EXPECT_FLOAT_EQ(s.mFrame.h, 32);
}

TEST_F(SpriteTest, PictureLoadFormatsAndSetLoaded)
{
    Image image;
    image.MakeBlank(8, 8);
    struct Case
    {
        int format;
        int coreFormat;
    };
    for (Case c : {Case{565, 1}, Case{4444, 2}, Case{8888, 0}})
    {
        Sprite s;
        s.Load(image, c.format, false);
        // The last argument of Load decides mLoaded. With false the texture is made all the same,
        // but the sprite isn't marked as loaded.
        EXPECT_FALSE(s.mLoaded);
        // Has to be fatal, because the handle is used as an index into the recorded textures on
        // the next line.
        ASSERT_TRUE(core.Alive(s.mTexture));
        EXPECT_EQ(core.textures[s.mTexture].format, c.coreFormat) << c.format;
    }
}

TEST_F(SpriteTest, UnknownFormatMakesNoTextureAndOwnsNothing)
{
    Image image;
    image.MakeBlank(8, 8);
    int page = core.AddTexture(16, 16);
    Sprite s;
    // The sprite starts as a view of a page, so a failed load that wrongly claimed ownership would
    // make Unload release that shared page.
    s.ManualLoad(page, ZarnRect(0, 0, 4, 4), 4, 4, 4, 4, 0, 0, false);
    size_t before = core.textures.size();
    s.Load(image, 1234, true);
    EXPECT_EQ(core.textures.size(), before);
    EXPECT_EQ(s.mTexture, page);
    EXPECT_FALSE(s.mOwnsTexture);
    s.Unload();
    EXPECT_TRUE(core.Alive(page));
}

TEST_F(SpriteTest, UnloadReleasesOnlyOwnTextures)
{
    int page = core.AddTexture(64, 64);
    Sprite pageSprite;
    pageSprite.ManualLoad(page, ZarnRect(0, 0, 8, 8), 8, 8, 8, 8, 0, 0, false);
    pageSprite.Unload();
    EXPECT_TRUE(core.Alive(page));
    EXPECT_FALSE(pageSprite.mLoaded);
    EXPECT_EQ(pageSprite.mTexture, -1);
    ExpectPoint(pageSprite.mQuad[3], 4, 4);  // geometry stays

    Image image;
    image.MakeBlank(4, 4);
    Sprite picture;
    picture.Load(image, 8888, true);
    // Saved first, because Unload resets mTexture to -1.
    int own = picture.mTexture;
    picture.Unload();
    EXPECT_FALSE(core.Alive(own));
    EXPECT_FALSE(picture.mOwnsTexture);
}

TEST_F(SpriteTest, ReloadingAPictureReleasesTheOldTexture)
{
    Image image;
    image.MakeBlank(4, 4);
    Sprite s;
    s.Load(image, 8888, true);
    int first = s.mTexture;
    s.Load(image, 8888, true);
    EXPECT_NE(s.mTexture, first);
    EXPECT_FALSE(core.Alive(first));
    EXPECT_TRUE(core.Alive(s.mTexture));
}

TEST_F(SpriteTest, AssignmentHandsOwnershipOver)
{
    Image image;
    image.MakeBlank(4, 4);
    int own;
    Sprite target;
    {
        Sprite source;
        source.Load(image, 8888, true);
        source.mPoints[1] = ZarnPoint(3, 4);
        own = source.mTexture;
        // Assignment moves ownership even though it looks like a copy: the source keeps the handle
        // but not the duty to release it. If both owned it, the first to go would release a
        // texture the other still uses.
        target = source;
        EXPECT_FALSE(source.mOwnsTexture);
        EXPECT_TRUE(target.mOwnsTexture);
        EXPECT_EQ(target.mTexture, own);
        source.mPoints[1] = ZarnPoint(9, 9);
        ExpectPoint(target.mPoints[1], 3, 4);  // its own copy of the points
    }
    EXPECT_TRUE(core.Alive(own));  // the source went without releasing it
    target.Unload();
    EXPECT_FALSE(core.Alive(own));
}

TEST_F(SpriteTest, GrowingASpriteArrayKeepsOwnedTexturesAlive)
{
    Image image;
    image.MakeBlank(4, 4);
    Array<Sprite> sprites;
    sprites[0].Load(image, 8888, true);
    int own = sprites[0].mTexture;
    // Indexing past the end grows the array. When the elements move to larger storage, ownership
    // has to move with them, or destroying the old elements would release the texture.
    for (int i = 1; i < 40; i++) sprites[i];
    EXPECT_TRUE(core.Alive(own));
    EXPECT_TRUE(sprites[0].mOwnsTexture);
    EXPECT_EQ(sprites[0].mTexture, own);
}

TEST_F(SpriteTest, CopyAndSecondViewNeverOwn)
{
    Image image;
    image.MakeBlank(4, 4);
    Sprite source;
    source.Load(image, 8888, true);
    Sprite copy;
    // Unlike assignment, Copy leaves ownership with the source, so the copy can be used only while
    // the source keeps its texture.
    copy.Copy(&source);
    EXPECT_FALSE(copy.mOwnsTexture);
    EXPECT_TRUE(source.mOwnsTexture);
    copy.Unload();
    EXPECT_TRUE(core.Alive(source.mTexture));

    // A sprite that made its own texture and then becomes a view of another's gives its own
    // back and never releases the other's.
    Sprite view;
    view.Load(image, 8888, true);
    int viewOwn = view.mTexture;
    // A frame that no load would produce, so that it shows whether ManualLoad from another sprite
    // writes this field.
    view.mFrame = ZarnRect(1, 2, 3, 4);
    view.ManualLoad(source);
    EXPECT_FALSE(core.Alive(viewOwn));
    EXPECT_FALSE(view.mOwnsTexture);
    EXPECT_TRUE(view.mLoaded);
    EXPECT_EQ(view.mTexture, source.mTexture);
    EXPECT_FLOAT_EQ(view.mFrame.x, 1);  // left as it was
    view.Unload();
    EXPECT_TRUE(core.Alive(source.mTexture));
}

TEST_F(SpriteTest, UnloadWithoutApplicationDoesNothing)
{
    Image image;
    image.MakeBlank(4, 4);
    Sprite s;
    s.Load(image, 8888, true);
    int own = s.mTexture;
    // Unload checks for the application object first and returns without touching the sprite or
    // its texture when there is none.
    app.reset();
    s.Unload();
    EXPECT_TRUE(s.mLoaded);
    EXPECT_TRUE(core.Alive(own));
}

TEST_F(SpriteTest, UnloadWithoutGraphicsForgetsTheTexture)
{
    Image image;
    image.MakeBlank(4, 4);
    Sprite s;
    s.Load(image, 8888, true);
    ASSERT_TRUE(s.mOwnsTexture);
    // With the application present but no graphics, the texture can't be released, yet the
    // sprite's own fields are still cleared.
    gGraphicsPtr = nullptr;
    s.Unload();
    EXPECT_FALSE(s.mLoaded);
    EXPECT_EQ(s.mTexture, -1);
    EXPECT_FALSE(s.mOwnsTexture);
}

TEST_F(SpriteTest, DrawUsesIntegerHalves)
{
    Sprite s;
    MakeSprite(s, core.AddTexture(64, 64), 33, 20, 0, 0, 1, 1);
    // Draw moves the centred quad by half the logical size in integer division: 33 / 2 = 16, so x
    // is 10 + 16 = 26 and the left edge 26 - 16.5 = 9.5. A float half would give 10.
    s.Draw(10, 10);
    ASSERT_EQ(Quads(), 1);
    // Quad (-16.5, -10) .. (16.5, 10) translated by (26, 20).
    EXPECT_FLOAT_EQ(V(0).x, 9.5f);
    EXPECT_FLOAT_EQ(V(0).y, 10.0f);
    EXPECT_FLOAT_EQ(V(3).x, 42.5f);
    EXPECT_FLOAT_EQ(V(3).y, 30.0f);
    // Draw must undo its own translation, or the next draw would be shifted by it.
    ExpectPoint(G().GetTranslate(), 0, 0);
}

TEST_F(SpriteTest, UnloadedSpriteDrawsNothing)
{
    Sprite s;
    MakeSprite(s, core.AddTexture(64, 64), 10, 10, 0, 0, 1, 1);
    // The texture, quad and UVs remain valid, so mLoaded alone has to stop each of the draw calls
    // below.
    s.mLoaded = false;
    s.Draw(0, 0);
    s.Center(1, 1);
    s.DrawScaled(1, 1, 2.0f);
    s.DrawRotated(1, 1, 30);
    s.Draw(ZarnRect(0, 0, 5, 5));
    s.FillRect(0, 0, 100, 100, 1);
    EXPECT_EQ(VertexCount(), 0);
}

TEST_F(SpriteTest, OutOfRangeSpriteOfALockedArrayDrawsNothing)
{
    int page = core.AddTexture(64, 64);
    Array<Sprite> sprites;
    // The second argument locks the array at 3 elements, so an index outside it must not make it
    // grow.
    sprites.GuaranteeSize(3, true);
    MakeSprite(sprites[0], page, 8, 8, 0, 0, 1, 1);
    // Only this element is loaded. If a bad index fell back to it, a quad would be drawn, and if
    // the array were reallocated, this address would change.
    Sprite* first = &sprites[0];
    sprites[7].Draw(0, 0);
    sprites[-1].Draw(0, 0);
    EXPECT_EQ(VertexCount(), 0);
    EXPECT_EQ(sprites.Size(), 3);
    EXPECT_EQ(&sprites[0], first);
}

TEST_F(SpriteTest, CenterKeepsTheOffsetButCenterVectorDoesNot)
{
    Sprite s;
    MakeSprite(s, core.AddTexture(64, 64), 10, 10, 0, 0, 1, 1);
    // A trimmed sprite whose quad sits right of and below its origin.
    s.mQuad =
        QuadT<ZarnPoint>(ZarnPoint(2, 4), ZarnPoint(8, 4), ZarnPoint(2, 10), ZarnPoint(8, 10));
    s.Center(100, 50);
    EXPECT_FLOAT_EQ(V(0).x, 102);
    EXPECT_FLOAT_EQ(V(0).y, 54);
    s.Center(Vector(100, 50, 3));
    // The Vector form first subtracts the middle of the quad, here (5, 7): (2 - 5 + 100, 4 - 7 +
    // 50) = (97, 47). The two-float form above just adds the position to the corner.
    EXPECT_FLOAT_EQ(V(4).x, 97);
    EXPECT_FLOAT_EQ(V(4).y, 47);
    EXPECT_FLOAT_EQ(V(7).x, 103);
    EXPECT_FLOAT_EQ(V(7).y, 53);
    EXPECT_FLOAT_EQ(V(4).z, 3);
}

TEST_F(SpriteTest, MatrixDraws)
{
    Sprite s;
    MakeSprite(s, core.AddTexture(64, 64), 20, 10, 0, 0, 1, 1);
    s.DrawScaled(50, 60, 2.0f);
    EXPECT_FLOAT_EQ(V(0).x, 30);
    EXPECT_FLOAT_EQ(V(0).y, 50);
    EXPECT_FLOAT_EQ(V(3).x, 70);
    EXPECT_FLOAT_EQ(V(3).y, 70);
    s.DrawFlipped(0, 0, -1, 1);
    // A scale of -1 on x mirrors the quad, so its left corner lands on the right.
    EXPECT_FLOAT_EQ(V(4).x, 10);
    EXPECT_FLOAT_EQ(V(5).x, -10);
    s.DrawRotated(0, 0, 90);
    // A quarter turn takes (-10, -5) to (5, -10).
    EXPECT_NEAR(V(8).x, 5, 1e-5);
    EXPECT_NEAR(V(8).y, -10, 1e-5);
    s.DrawRotatedScaled(0, 0, 90, ZarnPoint(2, 3));
    // Rotated first, then scaled.
    EXPECT_NEAR(V(12).x, 10, 1e-5);
    EXPECT_NEAR(V(12).y, -30, 1e-5);
}

TEST_F(SpriteTest, StretchedDrawAndTextureMatrix)
{
    Sprite s;
    MakeSprite(s, core.AddTexture(64, 64), 20, 10, 0.25f, 0.25f, 0.75f, 0.75f);
    s.Draw(ZarnRect(5, 6, 100, 50));
    EXPECT_FLOAT_EQ(V(0).x, 5);
    EXPECT_FLOAT_EQ(V(3).x, 105);
    EXPECT_FLOAT_EQ(V(3).y, 56);
    EXPECT_FLOAT_EQ(V(3).u, 0.75f);

    Matrix m;
    Matrix t;
    t.Scale(2, 2, 1);
    s.Draw(m, t);
    // UVs scaled by 2 about their average 0.5.
    EXPECT_FLOAT_EQ(V(4).u, 0.0f);
    EXPECT_FLOAT_EQ(V(7).v, 1.0f);
}

TEST_F(SpriteTest, GradientDrawPacksCornerColours)
{
    Sprite s;
    MakeSprite(s, core.AddTexture(64, 64), 4, 4, 0, 0, 1, 1);
    G().SetColor(1, 1, 1, 0.5f);
    s.Draw(s.mQuad, s.mUV, Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1),
           Color(1, 1, 1, 1));
    // Colours are packed with alpha in the top byte and red in the lowest. The corner's alpha is
    // multiplied by the current colour's: 1 * 0.5 * 255 = 127.5, cut to 0x7F.
    EXPECT_EQ(V(0).color, 0x7F0000FFu);
    EXPECT_EQ(V(1).color, 0x7F00FF00u);
    EXPECT_EQ(V(2).color, 0x7FFF0000u);
    EXPECT_EQ(V(3).color, 0x7FFFFFFFu);
}

TEST_F(SpriteTest, FillRectTilesColumnsFirstUnderAClip)
{
    Sprite s;
    MakeSprite(s, core.AddTexture(64, 64), 10, 10, 0, 0, 1, 1);
    s.FillRect(0, 0, 25, 15, 1);
    // Columns at 5, 15, 25 (three), rows at 5, 15 (two): six tiles, column by column.
    ASSERT_EQ(Quads(), 6);
    EXPECT_FLOAT_EQ(V(0).x, 0);
    EXPECT_FLOAT_EQ(V(4).y, 10);
    EXPECT_FLOAT_EQ(V(8).x, 10);
    EXPECT_FLOAT_EQ(V(20).x, 20);
    // A clip width of -1 means that no clip is set, as before the call.
    EXPECT_FLOAT_EQ(G().GetClipRect().w, -1);  // the clip is restored
}

TEST_F(SpriteTest, FillRectWithoutTileExtentEnds)
{
    Sprite s;
    MakeSprite(s, core.AddTexture(64, 64), 10, 10, 0, 0, 1, 1);
    // A scale of 0 or less gives a step that never reaches the far edge, so nothing may be drawn
    // and the loops must not start.
    s.FillRect(0, 0, 25, 15, 0);
    s.FillRect(0, 0, 25, 15, -1);
    EXPECT_EQ(VertexCount(), 0);
    // A one-pixel tile far out: the step no longer moves the coordinate, so one tile is drawn
    // and the loops end.
    MakeSprite(s, s.mTexture, 1, 1, 0, 0, 1, 1);
    // Floats near 1.0e8 are 8 apart, so adding a tile size of 1 gives the same number back. A loop
    // that only waited for the far edge would run forever.
    s.FillRect(1.0e8f, 1.0e8f, 10, 10, 1);
    EXPECT_EQ(VertexCount(), 4);
}

TEST_F(SpriteTest, ConvertUVCoordinate)
{
    Sprite s;
    MakeSprite(s, core.AddTexture(64, 64), 40, 20, 0, 0, 1, 1);
    float u = 0.25f, v = 0.75f;
    s.ConvertUVCoordinate(u, v);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.75f);
    // Trimmed: the drawn quad is the right half of the frame, full height less 10 at the top.
    s.mQuad =
        QuadT<ZarnPoint>(ZarnPoint(0, -0), ZarnPoint(20, 0), ZarnPoint(0, 10), ZarnPoint(20, 10));
    u = 0.75f;
    v = 0.75f;
    s.ConvertUVCoordinate(u, v);
    // The point is taken from the frame to the trimmed quad: x = -20 + 0.75 * 40 = 10, halfway
    // across 0 to 20, and y = -10 + 0.75 * 20 = 5, halfway down 0 to 10.
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

}  // namespace
