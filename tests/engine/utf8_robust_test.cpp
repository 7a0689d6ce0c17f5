// StringUTF8 against random bytes: every walk ends inside the text, and the
// counting, position and editing operations agree with a plain walk.
#include "engine/zarn_string_utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
// Bytes that make UTF-8 interesting: ASCII, continuation bytes, every kind of
// lead byte, overlong leads and the bytes that never occur in UTF-8.
unsigned char RandomByte(std::mt19937& rng)
{
    static unsigned char const kPicks[] = {'a',  '<',  0x7F, 0x80, 0x81, 0xBF, 0xC0, 0xC1,
                                           0xC3, 0xDF, 0xE0, 0xE2, 0xEF, 0xF0, 0xF4, 0xF5,
                                           0xF8, 0xFC, 0xFD, 0xFE, 0xFF, 0xA9, 0x9F, 0x01};
    if (rng() % 2 == 0) return kPicks[rng() % sizeof(kPicks)];
    return static_cast<unsigned char>(1 + rng() % 255);
}

// A text of random bytes; now and then with a zero byte inside it (the
// String's length then counts bytes past the visible text).
StringUTF8 RandomText(std::mt19937& rng)
{
    int length = static_cast<int>(rng() % 24);
    std::string bytes;
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(RandomByte(rng));
    StringUTF8 text(bytes.c_str());
    if (rng() % 8 == 0)
    {
        String withZero = text + '\0';
        withZero += "\xC3\xA9";
        text = withZero;
    }
    if (rng() % 16 == 0) text = StringUTF8();
    return text;
}

// The code points and their byte offsets as GetUTF8 gives them, stopping at
// the first 0.
struct Walked
{
    std::vector<uint32_t> codes;
    std::vector<int> offsets;
};

Walked WalkAll(StringUTF8& s)
{
    Walked w;
    s.StartUTF8(0);
    char const* start = s.c();
    // Every step moves at least one byte, so a walk has at most length + 1 steps.
    for (int guard = 0; guard <= s.Len() + 1; ++guard)
    {
        char* at = s.HelpUTF8();
        if (at == nullptr) break;
        int offset = static_cast<int>(at - start);
        uint32_t code = s.GetUTF8();
        EXPECT_GE(s.HelpUTF8() - start, 0);
        EXPECT_LE(s.HelpUTF8() - start, s.Len());
        if (code == 0) break;
        w.codes.push_back(code);
        w.offsets.push_back(offset);
    }
    EXPECT_LE(static_cast<int>(w.codes.size()), s.Len());
    return w;
}

void CheckAgainstWalk(StringUTF8& s, std::mt19937& rng)
{
    Walked w = WalkAll(s);
    int count = static_cast<int>(w.codes.size());
    ASSERT_EQ(s.LenUTF8(), count);
    for (int n = 0; n < count; ++n)
    {
        EXPECT_EQ(s.PosUTF8(n), w.offsets[static_cast<size_t>(n)]);
        EXPECT_EQ(s.GetCharAt(n), w.codes[static_cast<size_t>(n)]);
        s.StartUTF8(w.offsets[static_cast<size_t>(n)]);
        EXPECT_EQ(s.PeekUTF8(), w.codes[static_cast<size_t>(n)]);
    }
    if (count > 0)
    {
        EXPECT_EQ(s.PosUTF8(count), s.Len());
    }
    EXPECT_EQ(s.GetCharAt(count), 0u);
    EXPECT_EQ(s.GetCharAt(-1 - static_cast<int>(rng() % 5)), 0u);
    EXPECT_EQ(s.PosUTF8(-1), s.Len());

    // Peeking at any byte, and a little outside the text.
    for (int pos = -2; pos <= s.Len() + 2; ++pos)
    {
        int len = s.PeekUTF8Len(pos);
        if (pos < 0 || pos >= s.Len())
        {
            EXPECT_EQ(len, 0);
        }
        else
        {
            EXPECT_GE(len, 1);
            EXPECT_LE(pos + len, s.Len());
        }
    }

    // Rewinding from any position stays inside the text and moves back by
    // one to four bytes.
    for (int pos = 0; pos <= s.Len(); ++pos)
    {
        s.StartUTF8(pos);
        char const* start = s.c();
        s.RewindUTF8();
        int now = static_cast<int>(s.HelpUTF8() == nullptr ? 0 : s.HelpUTF8() - start);
        EXPECT_GE(now, 0);
        EXPECT_LE(now, pos);
        if (pos > 0)
        {
            EXPECT_GE(now, pos - 4);
        }
        // Reading on from anywhere, also from the middle of a sequence.
        for (int guard = 0; guard <= s.Len() + 1 && s.GetUTF8() != 0; ++guard)
        {
        }
    }

    // Starting anywhere, also outside the text.
    int wild = static_cast<int>(rng() % 64) - 32;
    s.StartUTF8(wild);
    if (s.HelpUTF8() != nullptr)
    {
        int at = static_cast<int>(s.HelpUTF8() - s.c());
        EXPECT_GE(at, 0);
        EXPECT_LE(at, s.Len());
    }
}

int EncodedLength(int code)
{
    if (code <= 127) return (code & 0xFF) == 0 ? 0 : 1;
    if (code <= 2047) return 2;
    if (code <= 65535) return 3;
    if (code <= 0x10FFFF) return 4;
    return 0;
}

int RandomCodePoint(std::mt19937& rng)
{
    switch (rng() % 6)
    {
    case 0: return static_cast<int>(rng() % 128);
    case 1: return static_cast<int>(rng() % 2048);
    case 2: return static_cast<int>(rng() % 65536);
    case 3: return static_cast<int>(rng() % 0x110000);
    case 4: return -static_cast<int>(rng() % 1000);
    default: return static_cast<int>(rng());
    }
}
}  // namespace

TEST(StringUTF8Robust, RandomBytesNeverLeadOutsideTheText)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        std::mt19937 rng(seed);
        for (int round = 0; round < 4000; ++round)
        {
            StringUTF8 s = RandomText(rng);
            CheckAgainstWalk(s, rng);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(StringUTF8Robust, RandomEditsKeepTheTextConsistent)
{
    for (uint32_t seed : {11u, 12u})
    {
        std::mt19937 rng(seed);
        for (int round = 0; round < 800; ++round)
        {
            StringUTF8 s = RandomText(rng);
            StringUTF8 holder(s);  // a second holder of the same buffer
            std::string before(holder.c(), static_cast<size_t>(holder.Len()));
            for (int edit = 0; edit < 12; ++edit)
            {
                int length = s.Len();
                int count = s.LenUTF8();
                int n = static_cast<int>(rng() % 30) - 5;
                s.StartUTF8(static_cast<int>(rng() % 40));
                if (rng() % 2 == 0)
                {
                    int code = RandomCodePoint(rng);
                    s.InsertUTF8(code, n);
                    EXPECT_EQ(s.Len(), length + EncodedLength(code));
                }
                else
                {
                    int expected = (n >= 0 && n < count) ? s.PeekUTF8Len(s.PosUTF8(n)) : 0;
                    s.DeleteUTF8(n);
                    EXPECT_EQ(s.Len(), length - expected);
                }
                CheckAgainstWalk(s, rng);
                if (HasFatalFailure()) return;
            }
            EXPECT_EQ(std::string(holder.c(), static_cast<size_t>(holder.Len())), before);
        }
    }
}

TEST(StringUTF8Robust, AReadPositionFromAnEarlierTextNeverLeadsOutside)
{
    std::mt19937 rng(21);
    for (int round = 0; round < 4000; ++round)
    {
        StringUTF8 s = RandomText(rng);
        s.StartUTF8(static_cast<int>(rng() % 30));
        StringUTF8 other = RandomText(rng);
        s = other;  // the old position belongs to the earlier buffer
        for (int guard = 0; guard <= s.Len() + 1 && s.GetUTF8() != 0; ++guard)
        {
        }
        s.RewindUTF8();
        s.PeekUTF8();
        if (s.HelpUTF8() != nullptr)
        {
            EXPECT_GE(s.HelpUTF8() - s.c(), 0);
            EXPECT_LE(s.HelpUTF8() - s.c(), s.Len());
        }
    }
}
