// Random bytes fed to every IOBuffer reader (with a few writers, cursor moves
// and range copies mixed in). Each operation is checked against a small model
// of the read rules, written independently of the buffer: the value returned,
// the cursor, the length, the error flag and the bytes. The buffer's memory is
// always an exact-size heap block, so under AddressSanitizer any access outside
// the valid bytes is caught; destination blocks carry guard bytes that must
// survive every refused read.
#include "engine/zarn_iobuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// The expected state of the buffer: its valid bytes, the cursor and an error flag that, once set,
// stays set until the next round. The cursor may stand past the end after a seek.
struct IobufferRobustModel
{
    Bytes d;
    int cur = 0;
    bool err = false;

    int len() const { return static_cast<int>(d.size()); }
    bool AtEnd() const { return cur >= len(); }

    template <class T>
    T Read()
    {
        // Reading at the end yields zero without an error; only a read that starts inside the data
        // and crosses the end sets the flag. With 6 bytes and the cursor at 4, a 4-byte read fails
        // and the cursor stays at 4.
        if (err || AtEnd()) return T{};
        if (cur + static_cast<int>(sizeof(T)) > len())
        {
            err = true;
            return T{};
        }
        T v;
        std::memcpy(&v, d.data() + cur, sizeof(T));
        cur += sizeof(T);
        return v;
    }

    void Write(void const* p, int n)
    {
        // Growing from a cursor past the end fills the gap with zeros: 5 bytes, cursor 8 and a
        // 4-byte write give 12 bytes, with 5 to 7 zero. Writes ignore the error flag.
        if (cur + n > len()) d.resize(cur + n);
        std::memcpy(d.data() + cur, p, n);
        cur += n;
    }

    // Whether the n bytes at p equal the n bytes at the cursor.
    bool Holds(unsigned char const* p, int n) const
    {
        // Callers check first that n bytes remain after the cursor; nothing here does.
        return std::equal(p, p + n, d.begin() + cur);
    }

    // Takes 64 bits so that a cursor plus a count near the int limits cannot overflow before it is
    // clamped.
    long long Clamp(long long pos) const { return std::clamp<long long>(pos, 0, len()); }
};

constexpr int kGuard = 16;
constexpr int kRoom = 128;
constexpr unsigned char kGuardByte = 0xA5;

// A destination block with guard bytes on both sides.
struct Dest
{
    unsigned char raw[kGuard + kRoom + kGuard];
    Dest() { std::memset(raw, kGuardByte, sizeof raw); }
    unsigned char* p() { return raw + kGuard; }
    // True when nothing was written outside [0, n) of the usable room.
    bool IntactOutside(int n) const
    {
        for (int i = 0; i < kGuard; ++i)
            if (raw[i] != kGuardByte) return false;
        for (int i = kGuard + std::max(n, 0); i < static_cast<int>(sizeof raw); ++i)
            if (raw[i] != kGuardByte) return false;
        return true;
    }
};

// Applies the same random operations to the real buffer and to the model and compares them after
// each step. One generator supplies the data, the choice of operation and its arguments, so a seed
// fixes the whole run for a given standard library.
class Fuzzer
{
public:
    explicit Fuzzer(uint32_t seed) : mRng(seed) {}

    void RunOne()
    {
        Bytes start = RandomData();
        mModel = IobufferRobustModel{start};
        LoadBuffer(start);
        int ops = Pick(1, 60);
        // A failed ASSERT leaves only the helper it sits in, so the loop itself has to look for
        // failures before it goes on.
        for (int i = 0; i < ops && !::testing::Test::HasFailure(); ++i)
        {
            Step();
            CheckState();
        }
        CheckBytes();
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRng); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    // Mixes counts that often fit, negative ones, ones too long for most data, and ones within 3
    // of the int limits, where adding the cursor would overflow 32 bits.
    int32_t RandomCount()
    {
        switch (Pick(0, 5))
        {
        case 0: return Pick(0, 12);
        case 1: return Pick(-3, -1);
        case 2: return INT32_MAX - Pick(0, 3);
        case 3: return INT32_MIN + Pick(0, 3);
        case 4: return Pick(13, 100);
        default: return static_cast<int32_t>(mRng());
        }
    }

    // Random bytes with plausible length words scattered through them.
    Bytes RandomData()
    {
        int n = Pick(0, 48);
        Bytes d(n);
        // Bytes from 0 to 3 are made common so that small length words and zero terminators turn
        // up often.
        for (auto& b : d) b = static_cast<unsigned char>(Chance(30) ? Pick(0, 3) : mRng());
        int words = n >= 4 ? Pick(0, 3) : 0;
        for (int i = 0; i < words; ++i)
        {
            int32_t v = RandomCount();
            std::memcpy(d.data() + Pick(0, n - 4), &v, 4);
        }
        return d;
    }

    // Exact-size blocks: owned (copied in) or borrowed from a heap block of
    // exactly the data's size.
    void LoadBuffer(Bytes const& d)
    {
        if (Chance(50))
        {
            mBuffer.SetMemorySource(const_cast<unsigned char*>(d.data()),
                                    static_cast<int>(d.size()));
            // Released only after the buffer has its new source, so it never points at a freed
            // block in between. The other branch keeps the same order.
            mBorrowed.reset();
        }
        else
        {
            auto block = d.empty() ? nullptr : std::make_unique<char[]>(d.size());
            if (block) std::memcpy(block.get(), d.data(), d.size());
            mBuffer.SetMemoryPointerSource(block.get(), static_cast<int>(d.size()), false);
            mBorrowed = std::move(block);  // outlives every use by the buffer
        }
    }

    void CheckState()
    {
        ASSERT_EQ(mBuffer.GetLength(), mModel.len());
        ASSERT_EQ(mBuffer.GetCursor(), mModel.cur);
        ASSERT_EQ(mBuffer.IsError(), mModel.err);
        ASSERT_GE(mBuffer.GetCapacity(), mBuffer.GetLength());
        // Null data is accepted only while the length is zero.
        ASSERT_TRUE(mBuffer.GetLength() == 0 || mBuffer.GetData() != nullptr);
    }

    void CheckBytes()
    {
        auto const* p = reinterpret_cast<unsigned char const*>(mBuffer.GetData());
        ASSERT_EQ(Bytes(p, p + mBuffer.GetLength()), mModel.d);
    }

    template <class T>
    void FixedRead(T (IOBuffer::*read)())
    {
        T got = (mBuffer.*read)();
        T want = mModel.Read<T>();
        // Compared as bytes because random data can form a NaN, which is unequal to itself under
        // ==.
        ASSERT_EQ(std::memcmp(&got, &want, sizeof(T)), 0);
    }

    // Runs one random operation on the buffer, then works out the expected result from the model
    // and moves the model along. The buffer goes first, so the model still holds the state from
    // before the call.
    void Step()
    {
        IobufferRobustModel& m = mModel;
        switch (Pick(0, 27))
        {
        case 0: return FixedRead(&IOBuffer::ReadChar);
        case 1: return FixedRead(&IOBuffer::ReadUChar);
        case 2: return FixedRead(&IOBuffer::ReadShort);
        case 3: return FixedRead(&IOBuffer::ReadVBIndex);
        case 4: return FixedRead(&IOBuffer::ReadUShort);
        case 5: return FixedRead(&IOBuffer::ReadInt);
        case 6: return FixedRead(&IOBuffer::ReadUInt);
        case 7: return FixedRead(&IOBuffer::ReadLongLong);
        case 8: return FixedRead(&IOBuffer::ReadFloat);
        case 9: return FixedRead(&IOBuffer::ReadDouble);
        case 10:
        {
            bool got = mBuffer.ReadBool();
            // Only the lowest bit counts: a byte of 2 reads as false, 3 as true.
            ASSERT_EQ(got, (m.Read<unsigned char>() & 1) != 0);
            return;
        }
        case 11:
        {
            String got = mBuffer.ReadString();
            std::string want;
            int n = m.Read<int32_t>();
            // A length that does not fit gives an empty string without setting the flag, and the
            // length word stays consumed. Otherwise the text stops at the first zero but the
            // cursor passes all n bytes: length 5 over "ab", a zero and "cd" gives "ab" and moves
            // 5.
            if (n >= 0 && n <= m.len() - m.cur && !m.err && !m.AtEnd())
            {
                auto first = m.d.begin() + m.cur;
                want.assign(first, std::find(first, first + n, 0));
                m.cur += n;
            }
            ASSERT_EQ(std::string(got.c()), want);
            return;
        }
        case 12:
        case 13:
        {
            Dest dst;
            bool bounded = Pick(0, 1) == 1;
            int room = Pick(0, kRoom);
            int got = bounded ? mBuffer.ReadBytes(dst.p(), room) : mBuffer.ReadBytes(dst.p());
            int n = m.Read<int32_t>();
            int want = 0;
            // Unlike ReadString, a bad length sets the error flag. The bounded form also refuses a
            // length above the room given, even when the data holds that many bytes.
            if (n < 0 || n > m.len() - m.cur || (bounded && n > room))
                m.err = true;
            else
            {
                ASSERT_TRUE(m.Holds(dst.p(), n));
                m.cur += n;
                want = n;
            }
            ASSERT_EQ(got, want);
            ASSERT_TRUE(dst.IntactOutside(want));
            return;
        }
        case 14:
        {
            int got = mBuffer.PeekReadBytes();
            int want = 0;
            if (!m.err && !m.AtEnd())
            {
                // Peeking leaves the cursor alone but still sets the flag when fewer than 4 bytes
                // remain. The length comes back as stored, even if negative or too large.
                if (m.len() - m.cur < 4)
                    m.err = true;
                else
                    std::memcpy(&want, m.d.data() + m.cur, 4);
            }
            ASSERT_EQ(got, want);
            return;
        }
        case 15:
        {
            Dest dst;
            int n = Pick(-2, 60);
            mBuffer.ReadRaw(dst.p(), n);
            // The error flag is not consulted, so raw reads still deliver bytes after an earlier
            // failure. A read that is too long zeroes all n bytes and leaves the cursor; with the
            // cursor past the end, even n = 0 counts as too long.
            if (n < 0)
            {
                m.err = true;
                ASSERT_TRUE(dst.IntactOutside(0));
            }
            else if (n > m.len() - m.cur)
            {
                m.err = true;
                ASSERT_EQ(Bytes(dst.p(), dst.p() + n), Bytes(n, 0));
                ASSERT_TRUE(dst.IntactOutside(n));
            }
            else
            {
                ASSERT_TRUE(m.Holds(dst.p(), n));
                ASSERT_TRUE(dst.IntactOutside(n));
                m.cur += n;
            }
            return;
        }
        case 16:
        {
            IOBuffer dst;
            // Old content that must be gone after the read, even a refused one, which leaves the
            // destination empty.
            dst.WriteInt(12345);
            mBuffer.ReadBuffer(dst);
            int n = m.Read<int32_t>();
            Bytes want;
            if (n < 0 || n > m.len() - m.cur)
                m.err = true;
            else
            {
                want.assign(m.d.begin() + m.cur, m.d.begin() + m.cur + n);
                m.cur += n;
            }
            auto const* p = reinterpret_cast<unsigned char const*>(dst.GetData());
            ASSERT_EQ(Bytes(p, p + dst.GetLength()), want);
            ASSERT_EQ(dst.GetCursor(), 0);
            ASSERT_EQ(dst.GetCapacity(), static_cast<int>(want.size()));
            return;
        }
        case 17:
        {
            int off = Pick(-60, 60);
            char got = mBuffer.PeekChar(off);
            char want = 0;
            long long pos = static_cast<long long>(m.cur) + off;
            if (!m.err && !m.AtEnd())
            {
                // Positions before the start give 0 without an error, while those at or past the
                // end set the flag. With 10 bytes and the cursor at 3, offset -5 is harmless and
                // offset 7 is an error.
                if (pos >= m.len())
                    m.err = true;
                else if (pos >= 0)
                    want = static_cast<char>(m.d[pos]);
            }
            ASSERT_EQ(got, want);
            return;
        }
        case 18:
        {
            int off = Pick(-8, 50);
            std::string text;
            if (Chance(60) && m.len() > 0)
            {
                // Often a piece of the data itself, so that matches happen.
                int from = Pick(0, m.len() - 1);
                int count = Pick(0, 8);
                for (int i = from; i < m.len() && count-- > 0 && m.d[i] != 0; ++i)
                    text += static_cast<char>(m.d[i]);
                off = from - m.cur + (Chance(80) ? 0 : Pick(-2, 2));
            }
            else
            {
                for (int i = Pick(0, 4); i > 0; --i) text += static_cast<char>(Pick(1, 255));
            }
            bool got = mBuffer.IsPeekString(off, text.c_str());
            bool want = false;
            long long pos = static_cast<long long>(m.cur) + off;
            if (!m.err && !m.AtEnd())
            {
                // Empty text matches at whatever offset, and text that starts inside but runs past
                // the end is a plain mismatch. Only a start at or past the end sets the flag: at
                // position 8 of 10, three characters give false and no error.
                if (text.empty())
                    want = true;
                else if (pos >= m.len())
                    m.err = true;
                else if (pos >= 0 && static_cast<long long>(text.size()) <= m.len() - pos)
                    want = std::memcmp(m.d.data() + pos, text.data(), text.size()) == 0;
            }
            ASSERT_EQ(got, want);
            return;
        }
        case 19:
        {
            // Any negative position (taken as 0) or one up to some way past the end (the
            // next write fills the gap with zeros); huge positive ones would only make
            // huge buffers.
            int pos = Chance(20) ? -static_cast<int>(mRng() % INT_MAX) : Pick(-10, 60);
            mBuffer.Seek(pos);
            m.cur = std::max(pos, 0);
            return;
        }
        case 20:
        {
            int n = Chance(20) ? static_cast<int>(mRng()) : Pick(-20, 20);
            mBuffer.Rewind(n);
            // The upper limit is the larger of cursor and length, so a cursor past the end is not
            // pulled back first: from 60 with 48 bytes, rewinding 5 gives 55. A negative count
            // moves forward.
            m.cur = static_cast<int>(std::clamp<long long>(static_cast<long long>(m.cur) - n, 0,
                                                           std::max(m.cur, m.len())));
            return;
        }
        case 21:
        {
            int n = Chance(20) ? static_cast<int>(mRng()) : Pick(-20, 20);
            mBuffer.FastForward(n);
            // Here the limit is the length alone, so even a count of 0 brings a cursor at 60 back
            // to 48.
            m.cur = static_cast<int>(m.Clamp(static_cast<long long>(m.cur) + n));
            return;
        }
        case 22:
        {
            Dest dst;
            int n = Pick(-2, 40);
            mBuffer.Pop(dst.p(), n);
            if (n < 0)
            {
                m.err = true;
                ASSERT_TRUE(dst.IntactOutside(0));
            }
            else if (n > m.cur || m.cur > m.len())
            {
                m.err = true;
                ASSERT_EQ(Bytes(dst.p(), dst.p() + n), Bytes(n, 0));
                ASSERT_TRUE(dst.IntactOutside(n));
            }
            else
            {
                // Pop takes the n bytes that end at the cursor, so the model steps back before
                // comparing: cursor 10 and n = 4 give bytes 6 to 9 and cursor 6.
                m.cur -= n;
                ASSERT_TRUE(m.Holds(dst.p(), n));
                ASSERT_TRUE(dst.IntactOutside(n));
            }
            return;
        }
        case 23:
        {
            int32_t v = RandomCount();
            mBuffer.WriteInt(v);
            m.Write(&v, 4);
            return;
        }
        case 24:
        {
            std::string text;
            for (int i = Pick(0, 6); i > 0; --i) text += static_cast<char>(Pick(1, 255));
            mBuffer.WriteString(text.c_str());
            // The stored length counts the terminator: "ab" is written as 3, then two letters and
            // a zero.
            int32_t n = static_cast<int32_t>(text.size()) + 1;
            m.Write(&n, 4);
            m.Write(text.c_str(), n);
            return;
        }
        case 25:
        {
            Bytes raw(Pick(0, 10));
            for (auto& b : raw) b = static_cast<unsigned char>(mRng());
            mBuffer.WriteRaw(raw.data(), static_cast<int>(raw.size()));
            // An empty write must change nothing, yet the model's Write would stretch the data up
            // to a cursor past the end even for 0 bytes.
            if (!raw.empty()) m.Write(raw.data(), static_cast<int>(raw.size()));
            return;
        }
        case 26:
        {
            int n = Pick(-4, 30);
            ASSERT_TRUE(mBuffer.EnsureDataFit(n));
            // Extends the length with zeros and leaves the cursor: 12 bytes, cursor 10 and n = 5
            // give 15 bytes.
            if (m.cur + n > m.len()) m.d.resize(m.cur + n, 0);
            return;
        }
        default:
        {
            // A copy of a random range of the buffer into itself.
            int start = Chance(20) ? static_cast<int>(mRng()) : Pick(-10, 50);
            int n = Chance(20) ? static_cast<int>(mRng()) : Pick(-5, 50);
            mBuffer.Copy(&mBuffer, start, n);
            long long lo = std::max(start, 0);
            // The range is clipped to the data, not shifted: start -5 and n = 8 keep bytes 0 to 2.
            // The sum is 64-bit because both values may be near the int limits. The error flag is
            // left as it was.
            long long hi = std::min<long long>(static_cast<long long>(start) + n, m.len());
            Bytes kept;
            if (n > 0 && hi > lo) kept.assign(m.d.begin() + lo, m.d.begin() + hi);
            m.d = kept;
            m.cur = 0;
            mBorrowed.reset();  // the buffer now owns a copy
            return;
        }
        }
    }

    std::mt19937 mRng;
    IobufferRobustModel mModel;
    QuickStack mBuffer;
    std::unique_ptr<char[]> mBorrowed;
};

void RunSeed(uint32_t seed, int iterations)
{
    Fuzzer f(seed);
    // One Fuzzer serves all iterations, so replaying a failing one means starting again from its
    // seed.
    for (int i = 0; i < iterations; ++i)
    {
        f.RunOne();
        if (::testing::Test::HasFailure())
        {
            ADD_FAILURE() << "seed " << seed << ", iteration " << i;
            return;
        }
    }
}
}  // namespace

TEST(IOBufferRobust, RandomBytesObeyTheReadRules)
{
    for (uint32_t seed : {1u, 2u, 3u, 20261216u})
    {
        SCOPED_TRACE(seed);
        RunSeed(seed, 8000);
    }
}

// Every fixed-width reader on every truncation of a random stream: the readers
// never read past the end, and the first crossing read sets the flag.
TEST(IOBufferRobust, EveryTruncationReadsCleanly)
{
    std::mt19937 rng(7);
    Bytes full(64);
    for (auto& b : full) b = static_cast<unsigned char>(rng());
    for (int len = 0; len <= 64; ++len)
    {
        for (int width : {1, 2, 4, 8})
        {
            auto block = std::make_unique<char[]>(std::max(len, 1));
            std::memcpy(block.get(), full.data(), len);
            IOBuffer b;
            // Length 0 is passed with a null pointer, which the buffer must take as empty data,
            // already at its end.
            b.SetMemoryPointerSource(len ? block.get() : nullptr, len, false);
            int reads = 0;
            while (!b.IsError() && !b.IsAtEnd())
            {
                switch (width)
                {
                case 1: b.ReadChar(); break;
                case 2: b.ReadShort(); break;
                case 4: b.ReadInt(); break;
                default: b.ReadDouble(); break;
                }
                ++reads;
            }
            // The count includes the read that crosses the end: 10 bytes at width 4 take 3 reads,
            // set the flag and leave the cursor at 8, while 8 bytes take 2 and set none.
            EXPECT_EQ(reads, (len + width - 1) / width);
            EXPECT_EQ(b.IsError(), len % width != 0);
            EXPECT_EQ(b.GetCursor(), len / width * width);
        }
    }
}
