// IOBuffer writers and readers of engine value types.
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_matrix.h"
#include "engine/zarn_random.h"
#include "engine/zarn_superbits.h"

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
