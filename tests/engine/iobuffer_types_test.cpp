/*
 * Fixes the byte layout in which IOBuffer stores identifiers, matrices, bit sets and generator
 * state, and what each reader gives for short or false data. Most tests write a value, compare the
 * bytes with a list built by hand, seek back and read it again; others load crafted bytes
 * directly. Two rules run through them: a read that starts exactly at the end gives zeros without
 * an error, while a read that crosses the end sets the error flag, after which further reads give
 * zeros.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/zarn_globalid.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "engine/zarn_superbits.h"

namespace
{

using ByteList = std::vector<unsigned char>;

// Takes everything written, whatever the cursor position is.
ByteList TypesBytes(IOBuffer const& b)
{
    auto const* p = reinterpret_cast<unsigned char const*>(b.GetData());
    return ByteList(p, p + b.GetLength());
}

// The callers declare the byte list before the buffer, so the bytes outlive the buffer that reads
// them.
void LoadTypes(IOBuffer& b, ByteList const& bytes)
{
    b.SetMemorySource(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Writes the low byte first whatever the host's byte order: 1234 is 0x04D2 and becomes D2 04 00
// 00. The unsigned copy gives negative values a well-defined shift, so -1 becomes four FF bytes.
void PutInt(ByteList& out, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) out.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

// ---------------------------------------------------------------------------------------------
// GlobalID
// ---------------------------------------------------------------------------------------------

GlobalID CountingID()
{
    GlobalID id;
    // The first three groups are numbers stored low byte first, so the text 03020100 lies in
    // memory as 00 01 02 03. The last two groups are stored in the order they are written.
    id.FromString("03020100-0504-0706-0809-0A0B0C0D0E0F");  // bytes 0x00 .. 0x0F in order
    return id;
}

TEST(IOBufferTypesTest, GlobalIDIsItsSixteenBytesInMemoryOrder)
{
    IOBuffer b;
    b.WriteGlobalID(CountingID());
    ByteList expect;
    for (int i = 0; i < 16; i++) expect.push_back(static_cast<unsigned char>(i));
    EXPECT_EQ(TypesBytes(b), expect);

    // Writing leaves the cursor behind the data; without the seek the read would start at the end
    // and give zeros without an error.
    b.SeekBeginning();
    GlobalID back = b.ReadGlobalID();
    EXPECT_FALSE(b.IsError());
    EXPECT_EQ(std::memcmp(&back, &expect[0], 16), 0);
    EXPECT_STREQ(back.ToString().c(), "03020100-0504-0706-0809-0A0B0C0D0E0F");
}

TEST(IOBufferTypesTest, ShortGlobalIDReadsAsTheNullIdentifier)
{
    // Four, eight, twelve or any other number of bytes short of sixteen: no partial
    // identifier, the error flag is set.
    GlobalID null = GetNullGlobalID();
    // With 4, 8 or 12 bytes some whole words are readable before the data runs out, and these must
    // be dropped too.
    for (int left : {1, 3, 4, 8, 12, 15})
    {
        // A nonzero fill, so that any byte kept from a partial read differs from the null
        // identifier.
        ByteList bytes(left, 0xAB);
        IOBuffer b;
        LoadTypes(b, bytes);
        GlobalID id = b.ReadGlobalID();
        EXPECT_TRUE(b.IsError()) << left;
        EXPECT_EQ(std::memcmp(&id, &null, 16), 0) << left;
        EXPECT_EQ(b.ReadInt(), 0) << left;  // sticky
    }
    GlobalID id;

    // At the end: four zero words without an error, which is the null identifier too.
    IOBuffer empty;
    id = empty.ReadGlobalID();
    EXPECT_FALSE(empty.IsError());
    EXPECT_EQ(std::memcmp(&id, &null, 16), 0);
}

// ---------------------------------------------------------------------------------------------
// Matrix
// ---------------------------------------------------------------------------------------------

TEST(IOBufferTypesTest, MatrixIsSixteenFloatsRowByRow)
{
    Matrix m;
    // Element i goes to row i / 4, column i % 4, so m[1][2] holds 6.5. The values are all
    // different and exact as floats, which makes a swapped row or column show up in the bytes.
    for (int i = 0; i < 16; i++) m.mData.m[i / 4][i % 4] = static_cast<float>(i) + 0.5f;
    IOBuffer b;
    b.WriteMatrix(m);
    ByteList expect;
    for (int i = 0; i < 16; i++)
        PutInt(expect, std::bit_cast<int32_t>(static_cast<float>(i) + 0.5f));
    EXPECT_EQ(TypesBytes(b), expect);
    EXPECT_EQ(b.GetCursor(), 64);

    b.SeekBeginning();
    Matrix back = b.ReadMatrix();
    EXPECT_EQ(std::memcmp(&back.mData, &m.mData, 64), 0);
    EXPECT_FALSE(b.IsError());
    EXPECT_TRUE(b.IsAtEnd());
}

TEST(IOBufferTypesTest, MatrixAtTheEndIsAllZero)
{
    IOBuffer empty;
    Matrix m = empty.ReadMatrix();
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.mData.m[i / 4][i % 4], 0.0f);
    EXPECT_FALSE(empty.IsError());  // a read exactly at the end is not an error

    // Ten floats, then a crossing: the first ten are kept, the rest are 0 and the flag is set.
    ByteList bytes;
    for (int i = 0; i < 10; i++) PutInt(bytes, std::bit_cast<int32_t>(1.0f + i));
    // Makes 41 bytes, so the eleventh float finds one byte and crosses the end. Without this byte
    // it would start exactly at the end and no error would be set.
    bytes.push_back(7);
    IOBuffer b;
    LoadTypes(b, bytes);
    Matrix part = b.ReadMatrix();
    EXPECT_TRUE(b.IsError());
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(part.mData.m[i / 4][i % 4], i < 10 ? 1.0f + i : 0.0f) << i;
}

TEST(IOBufferTypesTest, MatrixIsNotWrittenIntoAFixedSizeBuffer)
{
    IOBuffer b;
    b.WriteInt(1);
    // Fixed at the four bytes already written. The matrix needs 64 more, and neither a part of it
    // nor a moved cursor may remain.
    b.SetFixedSize(true);
    b.WriteMatrix(Matrix());
    EXPECT_EQ(b.GetLength(), 4);
    EXPECT_EQ(b.GetCursor(), 4);
}

// ---------------------------------------------------------------------------------------------
// SuperBits
// ---------------------------------------------------------------------------------------------

TEST(IOBufferTypesTest, SuperbitsAreACountAndTheWords)
{
    // Flags count from 1 and each stored word carries eight of them: flag n is bit (n - 1) % 8 of
    // word (n - 1) / 8. Flag 17 therefore needs a third word, which gives the count of 3.
    SuperBits bits;
    bits.Set(3);
    bits.Set(17);
    IOBuffer b;
    b.WriteSuperbits(bits);
    ByteList expect;
    PutInt(expect, 3);
    PutInt(expect, 4);     // flag 3: word 0, bit 2
    PutInt(expect, 0);     // word 1
    PutInt(expect, 0x01);  // flag 17: word 2, bit 0
    EXPECT_EQ(TypesBytes(b), expect);

    b.SeekBeginning();
    SuperBits back;
    back.Set(200);  // old words are released
    b.ReadSuperbits(back);
    EXPECT_FALSE(b.IsError());
    EXPECT_EQ(back.Size(), 3);
    EXPECT_TRUE(back.IsSet(3));
    EXPECT_TRUE(back.IsSet(17));
    EXPECT_FALSE(back.IsSet(200));
}

TEST(IOBufferTypesTest, EmptySuperbitsAndUnlocking)
{
    SuperBits none;
    IOBuffer b;
    b.WriteSuperbits(none);
    EXPECT_EQ(TypesBytes(b), ByteList({0, 0, 0, 0}));

    b.SeekBeginning();
    SuperBits locked;
    // Locks the set at a given size. Reading replaces the words and must lift the lock as well, or
    // the later Set could not grow the set.
    locked.GuaranteeSize(4, true);
    b.ReadSuperbits(locked);
    EXPECT_EQ(locked.Size(), 0);
    EXPECT_FALSE(locked.IsLocked());
    EXPECT_FALSE(b.IsError());
    locked.Set(9);  // usable again
    EXPECT_TRUE(locked.IsSet(9));

    // At the end: a count of 0, no error.
    SuperBits more;
    more.Set(1);
    b.ReadSuperbits(more);
    EXPECT_EQ(more.Size(), 0);
    EXPECT_FALSE(b.IsError());
}

struct HostileCount
{
    const char* name;
    int32_t count;
    int wordsPresent;
};

TEST(IOBufferTypesTest, SuperbitsCountBeyondTheDataAllocatesNothing)
{
    // The large counts also break a size check that multiplies in 32 bits: INT32_MIN * 4 wraps to
    // 0 and 0x7FFFFFFF * 4 to -4, both of which would pass as small enough. The count has to be
    // compared with the number of words left.
    const HostileCount cases[] = {
        {"one word short", 3, 2}, {"huge", 0x7FFFFFFF, 1},         {"a billion", 1000000000, 0},
        {"negative", -1, 2},      {"most negative", INT32_MIN, 0},
    };
    for (auto const& c : cases)
    {
        ByteList bytes;
        PutInt(bytes, c.count);
        for (int i = 0; i < c.wordsPresent; i++) PutInt(bytes, 0xFF);
        IOBuffer b;
        LoadTypes(b, bytes);
        SuperBits bits;
        // Gives the set a word beforehand, so the null data pointer below shows that a refused
        // read releases the old words too.
        bits.Set(5);
        b.ReadSuperbits(bits);
        EXPECT_TRUE(b.IsError()) << c.name;
        EXPECT_EQ(bits.Size(), 0) << c.name;
        EXPECT_EQ(bits.Data(), nullptr) << c.name;
        // The flag is sticky: what follows reads 0.
        EXPECT_EQ(b.ReadInt(), 0) << c.name;
    }
}

TEST(IOBufferTypesTest, SuperbitsAfterAnErrorReadEmpty)
{
    ByteList bytes;
    // One count and one word, a valid set by itself; the empty result below can come from nothing
    // but the error flag.
    PutInt(bytes, 1);
    PutInt(bytes, 1);
    IOBuffer b;
    LoadTypes(b, bytes);
    b.ReadRaw(nullptr, -1);  // sets the flag
    ASSERT_TRUE(b.IsError());
    SuperBits bits;
    bits.Set(1);
    b.ReadSuperbits(bits);
    EXPECT_EQ(bits.Size(), 0);
}

// ---------------------------------------------------------------------------------------------
// ZarnRandom
// ---------------------------------------------------------------------------------------------

TEST(IOBufferTypesTest, RandomStateIsIndicesThenTable)
{
    ZarnRandom r;
    r.Seed(99);
    r.Generate();
    IOBuffer b;
    b.WriteRandom(r);
    // 57 words: the two indices and the 55 table entries.
    ASSERT_EQ(b.GetLength(), 57 * 4);
    b.SeekBeginning();
    EXPECT_EQ(b.ReadInt(), r.j);
    EXPECT_EQ(b.ReadInt(), r.k);
    for (int i = 0; i < ZarnRandom::kTableSize; i++) EXPECT_EQ(b.ReadUInt(), r.table[i]) << i;
}

TEST(IOBufferTypesTest, RestoredGeneratorContinuesTheSequence)
{
    ZarnRandom a;
    a.Seed(12345);
    // More steps than the table has entries, so the state is saved well away from its freshly
    // seeded form.
    for (int i = 0; i < 100; i++) a.Get(1000);
    IOBuffer b;
    b.WriteRandom(a);

    ZarnRandom c;
    // Values that differ from those of the first generator, so the checks below would notice if
    // reading touched them.
    c.Seed(1);
    c.resolution = 77;
    b.SeekBeginning();
    b.ReadRandom(c);
    EXPECT_FALSE(b.IsError());
    EXPECT_EQ(c.seed, 1);  // seed and resolution are not stored
    EXPECT_EQ(c.resolution, 77);
    // Both generators advance together from the saved point; the assertion stops at the first step
    // where they part.
    for (int i = 0; i < 500; i++) ASSERT_EQ(c.Generate(), a.Generate()) << i;
}

TEST(IOBufferTypesTest, TruncatedRandomStateReadsZeros)
{
    ByteList bytes;
    PutInt(bytes, 5);
    PutInt(bytes, 36);
    PutInt(bytes, 1234);
    bytes.push_back(1);  // a stray byte: the second word crosses the end
    IOBuffer b;
    LoadTypes(b, bytes);
    ZarnRandom r;
    // Fills the table first, so the zeros checked below must have been written by the read.
    r.Seed(7);
    b.ReadRandom(r);
    EXPECT_TRUE(b.IsError());
    EXPECT_EQ(r.j, 5);
    EXPECT_EQ(r.k, 36);
    EXPECT_EQ(r.table[0], 1234u);
    for (int i = 1; i < ZarnRandom::kTableSize; i++) EXPECT_EQ(r.table[i], 0u) << i;
    EXPECT_EQ(r.seed, 7);
}

TEST(IOBufferTypesTest, RandomIndicesOutsideTheTableStayHarmless)
{
    // Indices come from the data as they are; the generator wraps them before use.
    ByteList bytes;
    PutInt(bytes, -7);
    PutInt(bytes, 1000000);
    for (int i = 0; i < ZarnRandom::kTableSize; i++) PutInt(bytes, i * 1000);
    IOBuffer b;
    LoadTypes(b, bytes);
    ZarnRandom r;
    b.ReadRandom(r);
    // Reading stores the indices unchanged, so wrapping them is left to Generate, whose result
    // must still fit in 24 bits.
    EXPECT_EQ(r.j, -7);
    EXPECT_EQ(r.k, 1000000);
    int v = r.Generate();
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1 << 24);
}

}  // namespace
