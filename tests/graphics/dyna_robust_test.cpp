// Hostile ".dyna" archives: next-entry positions that go backwards, stand still or leave the
// file, nested lengths past the end, and random bytes. None may loop the scan or read outside.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "engine/zarn_iobuffer.h"
#include "graphics/sprite_test_support.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_spritebundle.h"

namespace
{

// Feeds SpriteBundle::LoadDyna archives with wrong next positions or nested lengths and checks
// that a bad next position refuses the whole archive while the boundary values still load.
// TwoEntries builds the fixed archive for the exact cases, a seeded generator the mixed ones. Each
// test writes an archive, seeks back to its beginning because parsing starts at the cursor, loads
// it with the shared blank picture and then queries the bundle.
class DynaRobustTest : public spritetest::SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        picture.MakeBlank(2, 2);
    }
    Image picture;
};

// An archive of a good entry followed by one whose next position is the given value.
void TwoEntries(IOBuffer& out, int badNext)
{
    out.WriteString("good");
    // The name takes 9 bytes, so this is 9 + 4 + 5 = 18: past the position itself and a payload of
    // a 4-byte length and one character.
    out.WriteInt(out.GetCursor() + 4 + 5);
    out.WriteInt(1);
    out.WriteUChar('x');
    out.WriteString("bad");
    out.WriteInt(badNext);
    out.WriteInt(2);
    out.WriteUChar('y');
    out.WriteUChar('z');
}

TEST_F(DynaRobustTest, NextPositionsThatDoNotMoveForwardInsideRefuseTheArchive)
{
    // The next position has a fixed size, so the probe's length, 36, holds for whatever value is
    // written there.
    IOBuffer probe;
    TwoEntries(probe, 0);
    int length = probe.GetLength();
    int badEntry = 13 + 5;              // the second entry starts here
    int badPayload = badEntry + 8 + 4;  // and its payload here
    // In numbers: 0, the entry's own start 18, 29 just before its payload, 37 just past the end,
    // and the extremes of int.
    for (int next : {0, badEntry, badPayload - 1, length + 1, INT_MAX, -1, INT_MIN})
    {
        IOBuffer archive;
        TwoEntries(archive, next);
        archive.SeekBeginning();
        SpriteBundle b;
        EXPECT_FALSE(b.LoadDyna(archive, picture, true)) << next;
        // The sound first entry is dropped as well; a refused archive leaves nothing behind.
        EXPECT_EQ(b.mDynaList.GetCount(), 0) << next;
        EXPECT_EQ(b.mData, nullptr) << next;
        EXPECT_FALSE(b.DoesDynaExist("good"));
        IOBuffer out;
        EXPECT_FALSE(b.GetDynaFile("good", out));
    }
}

TEST_F(DynaRobustTest, NextAtTheEndsOfItsRangeIsAccepted)
{
    IOBuffer probe;
    TwoEntries(probe, 0);
    int length = probe.GetLength();
    int badPayload = 13 + 5 + 8 + 4;
    // With 30 the payload is empty, with 36 it runs exactly to the end.
    for (int next : {badPayload, length})
    {
        IOBuffer archive;
        TwoEntries(archive, next);
        archive.SeekBeginning();
        SpriteBundle b;
        EXPECT_TRUE(b.LoadDyna(archive, picture, true)) << next;
        EXPECT_TRUE(b.DoesDynaExist("bad"));
    }
}

TEST_F(DynaRobustTest, NestedLengthPastTheEndIsNoFile)
{
    IOBuffer archive;
    archive.WriteString("big");
    archive.WriteInt(archive.GetCursor() + 4 + 6);
    archive.WriteInt(1000000);  // claims far more bytes than follow
    archive.WriteUChar('a');
    archive.WriteUChar('b');
    archive.SeekBeginning();
    SpriteBundle b;
    // The next position, 8 + 4 + 6 = 18, is right, so the load succeeds; the nested length matters
    // only once GetDynaFile reads it.
    ASSERT_TRUE(b.LoadDyna(archive, picture, true));
    IOBuffer out;
    EXPECT_FALSE(b.GetDynaFile("big", out));
    EXPECT_EQ(out.GetLength(), 0);
}

TEST_F(DynaRobustTest, RandomArchivesEndAndLookupsStayInside)
{
    // The fixed seed gives the same archives on every run, so a failure can be repeated.
    std::mt19937 rng(99);
    for (int round = 0; round < 400; round++)
    {
        IOBuffer archive;
        int entries = static_cast<int>(rng() % 4);
        for (int e = 0; e < entries; e++)
        {
            archive.WriteString("e");
            int payload = static_cast<int>(rng() % 12);
            int next = archive.GetCursor() + 4 + payload;
            // Now and then a next position somewhere else entirely.
            if (rng() % 3 == 0) next = static_cast<int>(rng() % 64) - 8;
            archive.WriteInt(next);
            for (int i = 0; i < payload; i++) archive.WriteUChar(static_cast<unsigned char>(rng()));
        }
        int tail = static_cast<int>(rng() % 20);
        for (int i = 0; i < tail; i++) archive.WriteUChar(static_cast<unsigned char>(rng()));
        archive.SeekBeginning();

        SpriteBundle b;
        // Either result is allowed; the limits below must hold for both.
        b.LoadDyna(archive, picture, true);
        // One entry per 8 bytes plus one: a 40-byte archive may list at most 6.
        EXPECT_LE(b.mDynaList.GetCount(), archive.GetLength() / 8 + 1);
        for (int i = 0; i < b.mDynaList.GetCount(); i++)
        {
            int position = b.mDynaList[i]->mPosition;
            EXPECT_GE(position, 0);
            EXPECT_LE(position, archive.GetLength());
        }
        IOBuffer out;
        b.GetDynaFile("e", out);
        EXPECT_LE(out.GetLength(), archive.GetLength());
        IOBuffer* at = b.PointAtDyna("e");
        if (at)
        {
            EXPECT_LE(at->GetCursor(), at->GetLength());
        }
    }
}

}  // namespace
