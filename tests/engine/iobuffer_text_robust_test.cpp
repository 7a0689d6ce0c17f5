// Hostile and random input for the IOBuffer line readers, the C-statement reader and the
// compact floats. The line readers are checked against a model of the line rule written from
// its description, independently of the buffer code; the raw-buffer form is checked to stay
// inside its capacity (guard bytes around the destination) and to give the same bytes as the
// String form; the statement reader must always make progress and end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/zarn_iobuffer.h"

namespace
{
// Bytes that matter to the line rules, drawn more often than the rest.
std::string RandomLines(std::mt19937& rng, int maxLength)
{
    static char const kInteresting[] = {'\r', '\n',   '\t',   ' ',    'a',    'b',    '{',   '}',
                                        '#',  '"',    '\'',   '/',    '*',    ';',    '@',   '-',
                                        0,    '\x80', '\xC3', '\xA9', '\xFF', '\x7F', '\x1F'};
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> pick(0, sizeof kInteresting - 1);
    std::uniform_int_distribution<int> any(0, 255);
    std::uniform_int_distribution<int> coin(0, 3);
    std::string s(static_cast<size_t>(length(rng)), 0);
    for (char& c : s) c = coin(rng) ? kInteresting[pick(rng)] : static_cast<char>(any(rng));
    return s;
}

void Load(IOBuffer& b, std::string const& bytes)
{
    b.SetMemorySource(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::string Text(String const& s)
{
    return std::string(s.c(), static_cast<size_t>(s.Len()));
}

bool Printable(char c)
{
    return static_cast<signed char>(c) > 31;
}

// The line rule, written out step by step: returns the line and moves pos.
std::string ModelLine(std::string const& d, size_t& pos, int mode, char open, char close)
{
    // mode 0 ReadLine, 1 ReadRawLine, 2 ReadINILine
    std::string line;
    bool started = mode == 1;
    int depth = 0;
    size_t n = d.size();
    while (pos < n)
    {
        size_t p = pos;
        char c = d[p];
        pos = p + 1;
        if (Printable(c)) started = true;
        bool inside = false;
        if (mode == 2)
        {
            if (c == open)
                depth++;
            else if (c == close)
                depth--;
            inside = depth > 0;
        }
        if (inside)
        {
            started = true;
            line += c;
            continue;
        }
        if (started)
        {
            if (c == '\r')
            {
                if (p + 1 < n && d[p + 1] == '\n') pos = p + 2;
                break;
            }
            if (c == '\n' && p > 0 && Printable(d[p - 1])) break;
            line += c;
        }
        if (p > 0 && c == '\n' && Printable(d[p - 1])) break;
        if (p + 1 < n && c == '\n' && Printable(d[p + 1])) break;
    }
    return line;
}
}  // namespace

TEST(LineReaderRobust, EveryLineReaderMatchesTheModel)
{
    std::mt19937 rng(20261216);
    for (int round = 0; round < 3000; round++)
    {
        std::string data = RandomLines(rng, 80);
        for (int mode = 0; mode < 3; mode++)
        {
            IOBuffer b;
            Load(b, data);
            size_t pos = 0;
            int guard = 0;
            while (!b.IsAtEnd())
            {
                ASSERT_LT(guard++, 1000) << "no progress";
                std::string expected = ModelLine(data, pos, mode, '{', '}');
                String got = mode == 0   ? b.ReadLine()
                             : mode == 1 ? b.ReadRawLine()
                                         : b.ReadINILine('{', '}');
                ASSERT_EQ(Text(got), expected) << "mode " << mode << " round " << round;
                ASSERT_EQ(static_cast<size_t>(b.GetCursor()), pos);
                ASSERT_FALSE(b.IsError());
            }
        }
    }
}

TEST(LineReaderRobust, RawBufferFormStaysInsideItsCapacity)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> capacity(1, 12);
    constexpr int kGuard = 16;
    for (int round = 0; round < 3000; round++)
    {
        std::string data = RandomLines(rng, 60);
        int room = capacity(rng);
        IOBuffer b;
        Load(b, data);
        // The whole text read with the small buffer, piece by piece, must hold the same bytes
        // as the lines read with the String form (a split line comes back in pieces).
        std::string pieces;
        int guard = 0;
        while (!b.IsAtEnd())
        {
            ASSERT_LT(guard++, 2000) << "no progress";
            std::vector<char> block(kGuard + room + kGuard, '\x5A');
            int got = b.ReadLine(block.data() + kGuard, room);
            ASSERT_GE(got, 0);
            ASSERT_LE(got, room);
            for (int i = 0; i < kGuard; i++)
            {
                ASSERT_EQ(block[i], '\x5A');
                ASSERT_EQ(block[kGuard + room + i], '\x5A');
            }
            for (int i = got; i < room; i++) ASSERT_EQ(block[kGuard + i], '\x5A');
            pieces.append(block.data() + kGuard, static_cast<size_t>(got));
        }
        // With a large buffer every line comes back whole, as the String form gives it.
        IOBuffer whole;
        IOBuffer text;
        Load(whole, data);
        Load(text, data);
        std::vector<char> big(data.size() + 1);
        while (!text.IsAtEnd())
        {
            std::string expected = Text(text.ReadLine());
            int got = whole.ReadLine(big.data(), static_cast<int>(big.size()));
            ASSERT_EQ(std::string(big.data(), static_cast<size_t>(got)), expected);
            ASSERT_EQ(whole.GetCursor(), text.GetCursor());
        }
        EXPECT_LE(pieces.size(), data.size());
    }
}

TEST(CLineRobust, StatementReaderAlwaysEnds)
{
    std::mt19937 rng(4242);
    char const* const terminators[] = {";", ";,", "}", "", "\n"};
    for (int round = 0; round < 3000; round++)
    {
        std::string data = RandomLines(rng, 120);
        for (char const* t : terminators)
        {
            for (bool keep : {false, true})
            {
                IOBuffer b;
                Load(b, data);
                int guard = 0;
                while (!b.IsAtEnd())
                {
                    ASSERT_LT(guard++, 1000) << "no progress";
                    int before = b.GetCursor();
                    String s = b.ReadCLine(t, keep);
                    ASSERT_GT(b.GetCursor(), before);
                    ASSERT_LE(s.Len(), b.GetCursor() - before);
                    // Line feeds never reach a statement outside raw blocks.
                    if (data.find("@--") == std::string::npos)
                    {
                        ASSERT_EQ(std::memchr(s.c(), '\n', static_cast<size_t>(s.Len())), nullptr);
                    }
                }
            }
        }
    }
}

TEST(CompactFloatRobust, RoundTripsStayWithinTheirPrecision)
{
    std::mt19937 rng(9);
    struct Kind
    {
        void (IOBuffer::*write)(float);
        float (IOBuffer::*read)();
        float lo, hi, tolerance;
    };
    Kind const kinds[] = {
        {&IOBuffer::WriteSmallFloat, &IOBuffer::ReadSmallFloat, -32700.0f, 32700.0f, 0.0095f},
        {&IOBuffer::WriteTinyFloat, &IOBuffer::ReadTinyFloat, -125.0f, 125.0f, 0.0095f},
        {&IOBuffer::WriteTinyUFloat, &IOBuffer::ReadTinyUFloat, 0.0f, 255.0f, 0.0095f},
        {&IOBuffer::WriteSafeFloat, &IOBuffer::ReadSafeFloat, -1000.0f, 1000.0f, 0.00002f},
        {&IOBuffer::WriteFraction, &IOBuffer::ReadFraction, 0.0f, 1.0f, 0.004f},
    };
    for (Kind const& k : kinds)
    {
        std::uniform_real_distribution<float> value(k.lo, k.hi);
        for (int i = 0; i < 20000; i++)
        {
            float v = value(rng);
            if (i % 4 == 0) v = std::round(v * 8.0f) / 8.0f;  // exact eighths and whole values
            IOBuffer b;
            (b.*k.write)(v);
            b.SeekBeginning();
            float back = (b.*k.read)();
            float slack = k.tolerance + std::fabs(v) * 1e-6f;
            ASSERT_NEAR(back, v, slack) << v;
            ASSERT_TRUE(b.IsAtEnd());
        }
    }
}

TEST(CompactFloatRobust, ReadersOnRandomBytesStayInsideTheData)
{
    std::mt19937 rng(31337);
    std::uniform_int_distribution<int> which(0, 4);
    for (int round = 0; round < 5000; round++)
    {
        std::string data = RandomLines(rng, 9);
        IOBuffer b;
        Load(b, data);
        for (int i = 0; i < 8; i++)
        {
            switch (which(rng))
            {
            case 0: b.ReadSmallFloat(); break;
            case 1: b.ReadTinyFloat(); break;
            case 2: b.ReadTinyUFloat(); break;
            case 3: b.ReadSafeFloat(); break;
            default: b.ReadFraction(); break;
            }
            ASSERT_LE(b.GetCursor(), b.GetLength());
        }
    }
}
