// Hostile formats and texts: random format strings with too few, too many and mismatched
// arguments, and random token walks. Each text lies in a heap block of exactly its size, so the
// sanitizer build catches any read past a terminator or past the arguments.
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

namespace
{
std::unique_ptr<char[]> ExactCopy(std::string const& text)
{
    // The block has room for the text and its terminator only. A std::string's own buffer may have
    // spare capacity, where a short overrun would go unnoticed.
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

std::string RandomFormatText(std::mt19937& rng, char const* alphabet, int maxLength)
{
    // The alphabet must not be empty, as its length is a divisor. A character repeated in it is
    // drawn more often, and lengths run from 0 to maxLength inclusive.
    size_t count = std::strlen(alphabet);
    int length = static_cast<int>(rng() % static_cast<unsigned>(maxLength + 1));
    std::string text;
    for (int i = 0; i < length; ++i) text += alphabet[rng() % count];
    return text;
}

TEST(FormatRobustTest, RandomFormatsStayInBounds)
{
    std::mt19937 rng(1234);
    // Four of the 43 characters are "%", so about one in eleven starts a specifier.
    char const* alphabet = "%%%%dixXobpcsfeFgGlLlu^.-+ #,0123456789*yhq";
    for (int round = 0; round < 20000; ++round)
    {
        std::string format = RandomFormatText(rng, alphabet, 24);
        std::unique_ptr<char[]> exact = ExactCopy(format);
        std::unique_ptr<char[]> text = ExactCopy(RandomFormatText(rng, "abc", 6));
        String s;
        switch (rng() % 5)
        {
        case 0: s = Sprintf(exact.get()); break;
        case 1: s = Sprintf(exact.get(), -7); break;
        case 2: s = Sprintf(exact.get(), text.get(), 2.5); break;
        case 3: s = Sprintf(exact.get(), 1e300, -1ll, text.get(), 'x'); break;
        // 4000000000 does not fit a signed 32-bit int, and the null pointer may meet any
        // specifier, "%s" included.
        default: s = Sprintf(exact.get(), String(text.get()), nullptr, -0.0, 4000000000u, 3); break;
        }
        // 24 is the longest format drawn above, so the two must change together. 400 per character
        // leaves room for 1e300, which has 301 digits when written out.
        ASSERT_LE(s.Len(), 24 * 400) << format;

        // Every specifier taken alone covers at least its "%" and never runs past the end.
        String::FormatArg const args[] = {1, 2.0, text.get()};
        for (size_t at = 0; at < format.size(); ++at)
        {
            if (format[at] != '%') continue;
            // A new list for each "%", so that every specifier starts with all three arguments
            // unused.
            String::FormatArgList list(args, 3);
            int count = 0;
            String::ProcessSpecifier(exact.get() + at, count, list);
            ASSERT_GE(count, 1);
            ASSERT_LE(at + static_cast<size_t>(count), format.size()) << format;
        }
    }
}

TEST(FormatRobustTest, RandomWordsRender)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 20000; ++round)
    {
        uint32_t word = static_cast<uint32_t>(rng());
        int64_t value = static_cast<int64_t>((uint64_t(rng()) << 32) | rng());
        double real;
        uint64_t bits = (uint64_t(rng()) << 32) | rng();
        // Any bit pattern can turn up, so infinities and NaNs do too: one exponent in 2048 is all
        // ones, about ten of the 20000 rounds.
        std::memcpy(&real, &bits, sizeof(real));
        String s;
        s.ParseLong(value, word);
        ASSERT_LE(s.Len(), 255 + 255 + 50);
        s.ParseDouble(real, word);
        ASSERT_LE(s.Len(), 400 + 255);
    }
}

TEST(FormatRobustTest, RandomTokenWalksStayInBounds)
{
    std::mt19937 rng(4321);
    char const* alphabet = ",,(()))'\"\"ab 1-.5+";
    for (int round = 0; round < 20000; ++round)
    {
        std::string text = RandomFormatText(rng, alphabet, 20);
        String s(text.c_str());
        int steps = 0;
        // The separator may itself be a bracket or a quote, which the walks also meet in the text.
        char sep = ",( '"[rng() % 4];
        switch (round % 4)
        {
        case 0:
            for (s.GetToken(sep, rng() & 1); s.TokensRemaining() && steps < 100; ++steps)
                s.GetNextToken(sep, rng() & 1);
            break;
        case 1:
            for (s.CGetToken(sep, rng() & 1); s.TokensRemaining() && steps < 100; ++steps)
                s.CGetNextToken(sep, rng() & 1);
            break;
        case 2:
            for (s.GetCodeToken(sep, rng() & 1); s.TokensRemaining() && steps < 100; ++steps)
                s.GetNextCodeToken(sep, rng() & 1);
            break;
        default:
            s.GetBracedToken('(', ')', rng() & 1);
            // This walk does not ask TokensRemaining: 30 steps over at most 20 characters keep
            // calling after the text has run out.
            for (; steps < 30; ++steps) s.GetNextBracedToken('(', ')', rng() & 1);
            break;
        }
        // A text has at most 20 characters, so reaching 100 steps means a walk that no longer
        // moves forward.
        ASSERT_LT(steps, 100) << text;
        // The cursor may rest one past the terminator, where a finished walk leaves it, but no
        // further.
        ASSERT_LE(s.TokenCursor(), s.c() + s.Len() + 1);

        Array<int> ints;
        Array<String> texts;
        Array<char> chars;
        s.CParseArray(ints);
        s.CParseArray(texts);
        s.CParseArray(chars);
        float x = 0, y = 0;
        s.ToPoint(x, y);
        s.IsNumber();
        // Covers the position before the start and the one on the terminator. The results are
        // ignored; only the reads matter.
        for (int pos = -1; pos <= s.Len(); ++pos) s.GetNumber(pos);
        s.CastAsLongLong(true);
    }
}
}  // namespace
