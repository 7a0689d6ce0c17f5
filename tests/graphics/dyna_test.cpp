// ".dyna" archives: named entries, nested files, sprites cut from entries, and the loads from
// files and from memory.
#include <gtest/gtest.h>

#include <string>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "graphics/zarn_spritebundle.h"
#include "image_test_support.h"
#include "sprite_test_support.h"

namespace
{

// Appends an entry: its name, the position of the next entry, then the payload.
void Entry(IOBuffer& out, char const* name, IOBuffer const& payload)
{
    out.WriteString(name);
    // The position is absolute in the buffer and points past the payload; the 4 is the size of the
    // position itself. For "logo" with a 9-byte payload it is 9 + 4 + 9 = 22.
    int next = out.GetCursor() + 4 + payload.GetLength();
    out.WriteInt(next);
    out.WriteRaw(payload.GetData(), payload.GetLength());
}

// A nested-file payload of the given bytes.
void FileEntry(IOBuffer& out, char const* name, std::string const& bytes)
{
    IOBuffer file, payload;
    file.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    // WriteBuffer puts a 4-byte length before the bytes, so "ABCDE" becomes a payload of 9.
    payload.WriteBuffer(file);
    Entry(out, name, payload);
}

class DynaTest : public spritetest::SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        dir = imagetest::EnterImages();
    }
    void Picture(std::string const& name, int w, int h)
    {
        Image image;
        imagetest::Fill(image, w, h, 1, 2, 3, 255);
        image.ExportPNG(FromStdString("images://" + name));
    }
    std::string dir;
};

TEST_F(DynaTest, NestedFileEntryLayout)
{
    IOBuffer archive;
    FileEntry(archive, "logo", "ABCDE");
    // 9 bytes of name, 4 of next, 9 of payload.
    EXPECT_EQ(archive.GetLength(), 22);
    archive.Seek(9);
    EXPECT_EQ(archive.ReadInt(), 22);
    // ReadInt left the cursor at 13, inside the first entry; without this seek the second entry
    // would overwrite its payload.
    archive.SeekEnd();

    FileEntry(archive, "second", "xy");
    archive.SeekBeginning();
    Image picture;
    picture.MakeBlank(4, 4);
    SpriteBundle b;
    ASSERT_TRUE(b.LoadDyna(archive, picture, true));
    EXPECT_TRUE(b.mLoaded);
    ASSERT_EQ(b.mDynaList.GetCount(), 2);
    // The stored position is that of the payload, after 9 bytes of name and 4 of next position.
    EXPECT_EQ(b.mDynaList[0]->mPosition, 13);
    // Lookups ignore case: the entries were written as "logo" and "second".
    EXPECT_TRUE(b.DoesDynaExist("LOGO"));
    EXPECT_TRUE(b.DoesDynaExist("Second"));
    EXPECT_FALSE(b.DoesDynaExist("third"));

    IOBuffer out;
    ASSERT_TRUE(b.GetDynaFile("LOGO", out));
    EXPECT_EQ(out.GetLength(), 5);
    // The length prefix is stripped and the buffer is rewound, so a caller can read the file at
    // once.
    EXPECT_EQ(out.GetCursor(), 0);
    EXPECT_EQ(std::string(out.GetData(), 5), "ABCDE");
    ASSERT_TRUE(b.GetDynaFile("second", out));
    EXPECT_EQ(std::string(out.GetData(), 2), "xy");
    EXPECT_FALSE(b.GetDynaFile("third", out));

    // With an archive open, an unknown name gives a buffer standing at its end rather than null,
    // and reads from it yield 0.
    IOBuffer* at = b.PointAtDyna("nothing");
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(at->IsAtEnd());
    EXPECT_EQ(at->ReadInt(), 0);

    // Page 0 came from the picture.
    ASSERT_EQ(b.mPages.Size(), 1);
    EXPECT_EQ(core.textures[b.mPages[0]].w, 4);
}

TEST_F(DynaTest, SpriteCutFromAnEntry)
{
    IOBuffer archive, record;
    spritetest::Record r = spritetest::Piece(0, 8, 0, 16, 8);
    r.points = {ZarnPoint(2, 3)};
    spritetest::WriteRecord(record, r, false);
    // One point adds two 4-byte floats to the 45 bytes of a record without points.
    EXPECT_EQ(record.GetLength(), 45 + 8);
    // An entry in front makes the lookup of "icon" move past other data to find the record.
    FileEntry(archive, "first", "zz");
    Entry(archive, "icon", record);
    archive.SeekBeginning();
    Image picture;
    picture.MakeBlank(32, 16);
    SpriteBundle b;
    ASSERT_TRUE(b.LoadDyna(archive, picture, false));
    // The last argument of LoadDyna ends up in mLoaded, so a successful load with false still
    // reads as not loaded.
    EXPECT_FALSE(b.mLoaded);
    Sprite s;
    // PointAtDyna leaves the cursor at the start of the payload, which is where ManualLoad begins
    // reading.
    ASSERT_TRUE(s.ManualLoad(b.mPages[0], *b.PointAtDyna("Icon")));
    EXPECT_TRUE(s.mLoaded);
    EXPECT_EQ(s.mWidth, 16);
    // The piece starts at x 8 and is moved in by half a texel, then divided by the page width of
    // 32.
    EXPECT_FLOAT_EQ(s.mUV[0].x, 8.5f / 32);
    EXPECT_FLOAT_EQ(s.mPoints[0].y, 3);
}

TEST_F(DynaTest, ParsingStartsAtTheArchiveCursor)
{
    IOBuffer archive;
    archive.WriteInt(12345);  // something before the archive
    FileEntry(archive, "a", "1");
    // Skips the leading integer. Next positions still count from the start of the buffer: the
    // entry's is 4 + 6 + 4 + 5 = 19.
    archive.Seek(4);
    Image picture;
    picture.MakeBlank(2, 2);
    SpriteBundle b;
    ASSERT_TRUE(b.LoadDyna(archive, picture, true));
    ASSERT_EQ(b.mDynaList.GetCount(), 1);
    IOBuffer out;
    EXPECT_TRUE(b.GetDynaFile("a", out));
}

TEST_F(DynaTest, LoadFromFileAddsTheExtensionAndLoadsThePicture)
{
    IOBuffer archive;
    FileEntry(archive, "one", "1");
    archive.CommitFile(FromStdString(dir + "pics.dyna"));
    archive.CommitFile(FromStdString(dir + "caps.DYNA"));
    // The different widths, 6 and 5, tell which picture a bundle took as its page.
    Picture("pics", 6, 3);
    Picture("caps", 5, 5);

    SpriteBundle b;
    ASSERT_TRUE(b.LoadDyna(FromStdString(dir + "pics"), true));
    ASSERT_EQ(b.mPages.Size(), 1);
    EXPECT_EQ(core.textures[b.mPages[0]].w, 6);
    EXPECT_TRUE(b.DoesDynaExist("one"));

    SpriteBundle c;
    // A name that already ends in the extension, in capitals too, is used as it is, and the
    // picture is still found under the base name.
    ASSERT_TRUE(c.LoadDyna(FromStdString(dir + "caps.DYNA"), true));
    EXPECT_EQ(core.textures[c.mPages[0]].w, 5);
}

TEST_F(DynaTest, SecondLoadLeavesTheOpenArchive)
{
    IOBuffer archive;
    FileEntry(archive, "one", "1");
    archive.CommitFile(FromStdString(dir + "pics.dyna"));
    IOBuffer other;
    FileEntry(other, "two", "2");
    other.CommitFile(FromStdString(dir + "other.dyna"));
    SpriteBundle b;
    ASSERT_TRUE(b.LoadDyna(FromStdString(dir + "pics"), true));
    // The pointer is kept to show that the refused load neither replaces nor reopens the buffer.
    IOBuffer* open = b.mData;
    EXPECT_FALSE(b.LoadDyna(FromStdString(dir + "other"), true));
    EXPECT_EQ(b.mData, open);
    EXPECT_TRUE(b.DoesDynaExist("one"));
    EXPECT_FALSE(b.DoesDynaExist("two"));
    // The refused second load is counted all the same.
    EXPECT_EQ(b.mLoadCount, 2);
}

TEST_F(DynaTest, MissingAndEmptyArchives)
{
    SpriteBundle b;
    EXPECT_FALSE(b.LoadDyna(FromStdString(dir + "absent"), true));
    // A failed load still sets the flag and the count, so mLoaded alone does not prove that there
    // is data; mData does.
    EXPECT_TRUE(b.mLoaded);
    EXPECT_EQ(b.mLoadCount, 1);
    EXPECT_EQ(b.mData, nullptr);

    IOBuffer empty;
    Image picture;
    picture.MakeBlank(2, 2);
    SpriteBundle c;
    EXPECT_FALSE(c.LoadDyna(empty, picture, false));
    EXPECT_EQ(c.mData, nullptr);
    EXPECT_EQ(c.mDynaList.GetCount(), 0);
    EXPECT_EQ(c.mLoadCount, 1);
    EXPECT_EQ(c.GetDynaFile("x", empty), false);
    // Without an open archive the result is null, unlike an unknown name in an open one, so
    // callers must check for it.
    EXPECT_EQ(c.PointAtDyna("x"), nullptr);
}

TEST_F(DynaTest, DataOnlyLoads)
{
    IOBuffer archive;
    FileEntry(archive, "one", "1");
    archive.CommitFile(FromStdString(dir + "doc.dyna"));
    SpriteBundle b;
    EXPECT_FALSE(b.LoadDynaDataOnly(FromStdString(dir + "nothing")));
    ASSERT_TRUE(b.LoadDynaDataOnly(FromStdString(dir + "doc")));
    // A data-only load opens the entries but touches neither the load count nor the pages.
    EXPECT_EQ(b.mLoadCount, 0);
    EXPECT_EQ(b.mPages.Size(), 0);
    EXPECT_TRUE(b.DoesDynaExist("ONE"));
    b.UnloadDynaDataOnly();
    EXPECT_EQ(b.mData, nullptr);
    EXPECT_FALSE(b.DoesDynaExist("one"));

    // Not while the bundle holds a load.
    Picture("doc", 2, 2);
    SpriteBundle c;
    ASSERT_TRUE(c.LoadDyna(FromStdString(dir + "doc"), true));
    EXPECT_FALSE(c.LoadDynaDataOnly(FromStdString(dir + "doc")));
    // This has no effect while a full load holds the archive; only the Unload below lets the data
    // go.
    c.UnloadDynaDataOnly();
    EXPECT_NE(c.mData, nullptr);
    c.Unload(false);
    EXPECT_EQ(c.mData, nullptr);
    EXPECT_EQ(c.mDynaList.GetCount(), 0);
}

// A header cut off by the end of the data ends the scan but keeps the entries found so far,
// whereas a next position out of range refuses the whole archive.
TEST_F(DynaTest, TruncatedHeaderEndsTheScan)
{
    IOBuffer archive;
    FileEntry(archive, "one", "1");
    archive.WriteString("cut");  // a name with no next position after it
    archive.SeekBeginning();
    Image picture;
    picture.MakeBlank(2, 2);
    SpriteBundle b;
    ASSERT_TRUE(b.LoadDyna(archive, picture, true));
    EXPECT_EQ(b.mDynaList.GetCount(), 1);
    EXPECT_TRUE(b.DoesDynaExist("one"));
}

}  // namespace
