// IOBuffer writers and readers of engine value types.
#include "engine/zarn_iobuffer.h"

#include <cstring>

#include "engine/zarn_globalid.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "engine/zarn_superbits.h"

static_assert(sizeof(GlobalID) == 16, "a GlobalID is stored as its 16 bytes");

void IOBuffer::WriteGlobalID(GlobalID const& id)
{
    int32_t words[4];
    std::memcpy(words, &id, 16);
    for (int32_t w : words) WriteInt(w);
}

GlobalID IOBuffer::ReadGlobalID()
{
    // A part of an identifier is no identifier: when fewer than its 16 bytes
    // remain, the read fails as a whole, even where the missing words would
    // begin exactly at the end (which on its own reads 0 without complaint).
    if (!mError && mCursor < mLength && mLength - mCursor < 16)
    {
        mError = true;
        return GetNullGlobalID();
    }
    int32_t words[4];
    for (int32_t& w : words) w = ReadInt();
    if (mError) return GetNullGlobalID();
    GlobalID id;
    std::memcpy(&id, words, 16);
    return id;
}

void IOBuffer::WriteMatrix(Matrix const& m)
{
    if (!EnsureDataFit(64)) return;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) WriteFloat(m.mData.m[i][j]);
}

Matrix IOBuffer::ReadMatrix()
{
    Matrix m;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m.mData.m[i][j] = ReadFloat();
    return m;
}

void IOBuffer::WriteSuperbits(SuperBits const& bits)
{
    int n = bits.Size();
    WriteInt(n);
    unsigned int const* words = bits.Data();
    for (int i = 0; i < n; i++) WriteUInt(words[i]);
}

void IOBuffer::ReadSuperbits(SuperBits& bits)
{
    int n = ReadInt();
    bits.Reset();
    if (n == 0) return;
    // The count comes from the data: check it against what the data can hold
    // before allocating anything.
    if (n < 0 || n > (mLength - mCursor) / 4)
    {
        mError = true;
        return;
    }
    bits.GuaranteeSize(n, false);
    for (int i = 0; i < n; i++) bits.Element(i) = ReadUInt();
}

void IOBuffer::WriteRandom(ZarnRandom const& r)
{
    WriteInt(r.j);
    WriteInt(r.k);
    for (int i = 0; i < ZarnRandom::kTableSize; i++) WriteUInt(r.table[i]);
}

void IOBuffer::ReadRandom(ZarnRandom& r)
{
    // Indices outside the table are stored as they come; the generator wraps
    // them into the table before it uses them.
    r.j = ReadInt();
    r.k = ReadInt();
    for (int i = 0; i < ZarnRandom::kTableSize; i++) r.table[i] = ReadUInt();
}
