// Hostile positions, counts and texts for every String operation. Run under
// AddressSanitizer: no argument may make an operation read or write outside a
// buffer. Results of the positional edits are checked against std::string.
#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>

namespace
{

// Drives String with random positions, counts and texts to find edits that break its length,
// terminator or share count. The generator is seeded with a constant in each test, so a failing
// round comes back on the next run. One test repeats each edit on a std::string and compares the
// texts; the other runs a wide choice of operations and mostly checks just that the String is
// still consistent. Both call ExpectSound after every round. Out-of-bounds access that leaves no
// visible trace is left to AddressSanitizer.
class Hostile
{
public:
    explicit Hostile(unsigned seed) : mRng(seed) {}

    // One draw in four is an extreme value, one lies within two of the length, and the rest run
    // from -4 to length + 3. For length 5 the last kind gives -4 to 8. The length must not be
    // negative, or the modulus could reach zero.
    int Number(int length)
    {
        // The values next to the int limits make pos + count overflow if an operation adds them as
        // int.
        static int const kEdges[] = {INT_MIN, INT_MIN + 1, -1000, -2,          -1,
                                     0,       1,           2,     INT_MAX - 1, INT_MAX};
        switch (mRng() % 4)
        {
        case 0: return kEdges[mRng() % (sizeof(kEdges) / sizeof(kEdges[0]))];
        case 1: return length + int(mRng() % 5) - 2;
        default: return int(mRng() % (length + 8)) - 4;
        }
    }

    std::string Text(int maxLength)
    {
        // There is no zero byte here, so passing a text through c_str() never shortens it and the
        // model keeps the same length.
        static char const kBytes[] = {'a', 'b', 'A', ' ',    '\t',   '/', '\\',
                                      ':', '"', '=', '\x80', '\xff', '1'};
        // The + 1 makes maxLength itself reachable and avoids a modulus of zero when it is 0.
        int length = int(mRng() % (maxLength + 1));
        std::string text;
        for (int i = 0; i < length; ++i) text.push_back(kBytes[mRng() % sizeof(kBytes)]);
        return text;
    }

    unsigned Pick(unsigned n) { return mRng() % n; }

private:
    std::mt19937 mRng;
};

// Length, terminator and share count agree with each other.
void ExpectSound(String const& s)
{
    if (s.IsUnset())
    {
        EXPECT_EQ(s.Len(), 0);
        EXPECT_EQ(s.Shares(), 0);
        // An unset String has no text, so the terminator check below is skipped.
        return;
    }
    EXPECT_GE(s.Len(), 0);
    EXPECT_GE(s.Shares(), 1);
    EXPECT_EQ(s.c()[s.Len()], 0);
}

std::string StringRobustText(String const& s)
{
    return std::string(s.c(), s.Len());
}

TEST(StringRobust, PositionalEditsMatchStdString)
{
    Hostile h(1234);
    for (int round = 0; round < 4000; ++round)
    {
        std::string model = h.Text(12);
        String s(model.c_str());
        int length = int(model.size());
        int pos = h.Number(length);
        int count = h.Number(length);
        std::string piece = h.Text(4);
        // Insert and Write must clamp the position in the same way; Delete and GetSubString clip a
        // range instead.
        int clamped = std::clamp(pos, 0, length);

        switch (h.Pick(5))
        {
        case 0:
            s.Insert(piece.c_str(), pos);
            model.insert(clamped, piece);
            break;
        case 1:
            s.Write(piece.c_str(), pos);
            // Only as many bytes as remain are replaced, yet the whole piece goes in, so the model
            // grows: "XYZ" at 2 in "abcd" replaces two bytes and gives "abXYZ".
            model.replace(clamped, std::min(piece.size(), model.size() - clamped), piece);
            break;
        case 2:
        {
            s.Delete(pos, count);
            long long from = std::max(pos, 0);
            // The sum is made in long long because INT_MAX + INT_MAX overflows an int. With length
            // 5, position -2 and count 4, the range becomes 0 to 2.
            long long to = std::min<long long>((long long)pos + count, length);
            if (pos < length && to > from) model.erase(from, to - from);
            break;
        }
        case 3:
        {
            String piece2 = s.GetSubString(pos, count);
            long long from = std::max(pos, 0);
            long long to = std::min<long long>((long long)pos + count, length);
            // The range is tested before substr is called, since substr throws when its start is
            // past the end.
            std::string expected =
                (pos >= length || count <= 0 || to <= from) ? "" : model.substr(from, to - from);
            EXPECT_EQ(StringRobustText(piece2), expected);
            ExpectSound(piece2);
            break;
        }
        default:
            s.Insert(piece.c_str(), pos, count);
            // The sign is tested before the count becomes a size_t; otherwise -1 would turn into a
            // huge number and the model would insert the whole piece.
            if (count >= 1 && !piece.empty())
                model.insert(clamped, piece.substr(0, std::min<size_t>(count, piece.size())));
            break;
        }
        ExpectSound(s);
        // For an unset result ExpectSound has already required length 0, so texts are compared
        // only when there is one.
        if (!s.IsUnset())
        {
            EXPECT_EQ(StringRobustText(s), model) << "round " << round;
        }
    }
}

TEST(StringRobust, EveryOperationAcceptsHostileArguments)
{
    Hostile h(99);
    Array<StringString> pairs;
    pairs[0][0] = "a";
    pairs[0][1] = "bb";
    // No replacement is assigned for this pair, so Replace also meets a pair that is only half
    // filled.
    pairs[1][0] = "/";
    pairs[2][0] = "\"\"";
    pairs[2][1] = "q";
    for (int round = 0; round < 6000; ++round)
    {
        std::string text = h.Text(10);
        // About one round in eight starts from an unset String.
        String s(h.Pick(8) == 0 ? nullptr : text.c_str());
        String other(h.Text(4).c_str());
        std::string piece = h.Text(3);
        int length = s.Len();
        int a = h.Number(length);
        int b = h.Number(length);
        // An empty piece gives the zero byte, so the byte overloads are tried with it as well.
        char c = piece.empty() ? 0 : piece[0];
        int start = 0;
        int wordLength = 0;

        switch (h.Pick(40))
        {
        case 0: s.Insert(piece.c_str(), a, b); break;
        case 1: s.Insert(other, a, b); break;
        // The mask keeps the repeat count between 0 and 15, even for a negative number. A count
        // near INT_MAX would throw length_error or ask for an enormous buffer.
        case 2: s.Insert(c, a & 15, b); break;
        case 3: s.Write(c, a & 15, b); break;
        case 4: s.Write(other, a, b); break;
        case 5: s.Write(piece.c_str(), a, b); break;
        case 6: s.Delete(a); break;
        case 7: s.Delete(piece.c_str()); break;
        case 8: s.DeleteI(piece.c_str()); break;
        case 9: s.Remove(piece.c_str()); break;
        case 10: s.Filter(piece.c_str()); break;
        case 11: s.RemoveExtraSpaces(); break;
        case 12: s.RemoveRedundantFilenameCharacters(); break;
        case 13: s.RemoveNonPrintableCharacters(); break;
        case 14: s.Replace(c, 'x', a); break;
        case 15: s.Replace(piece.c_str(), "zz", a); break;
        case 16: s.ReplaceI(piece.c_str(), "", a); break;
        case 17: s.Replace(pairs, a); break;
        case 18: s.Capitalize(b & 1); break;
        case 19: s.Reverse(); break;
        case 20: s.Size(a & 31); break;
        case 21: s.Concatenate(piece.c_str(), a); break;
        case 22: s.Concatenate(other, a); break;
        case 23: EXPECT_GE(s.Find(c, a), -1); break;
        case 24: EXPECT_GE(s.FindI(piece.c_str(), a), -1); break;
        case 25: EXPECT_GE(s.Find('0', '9', a), -1); break;
        // The result may equal the length, because searching for the zero byte finds the
        // terminator.
        case 26: EXPECT_LE(s.FindTail(c), length); break;
        case 27:
            // The results don't matter here; the calls are made for the memory they read.
            s.EndsWith(piece.c_str());
            s.StartsWith(piece.c_str());
            break;
        case 28:
            ExpectSound(s.GetSegmentBefore(other));
            ExpectSound(s.GetSegmentAfter(c));
            break;
        case 29:
            ExpectSound(s.GetTail(c));
            ExpectSound(s.RemoveTail(c));
            break;
        case 30: s.GetWordAtPosition(a, start, wordLength); break;
        case 31: s.GetWordStartingAtPosition(a, start, wordLength); break;
        case 32: ExpectSound(s.GetQuotes()); break;
        case 33: ExpectSound(s.GetLongestCommonSubsequence(other)); break;
        case 34:
            s.CompareS(piece.c_str(), a);
            s.CompareI(piece.c_str(), a);
            break;
        case 35: s.CompareFilename(other, a); break;
        case 36:
            String::GetHash(piece.c_str(), a);
            String::GetHashI(piece.c_str(), a);
            break;
        case 37: (void)s[a]; break;
        case 38:
            s += a;
            s += other;
            // The source is the very buffer that is being extended.
            s += s;
            break;
        default: ExpectSound(s + c); break;
        }
        ExpectSound(s);
        // Only the two word lookups set this, and they don't change the text, so the reported word
        // must lie inside it.
        if (wordLength > 0)
        {
            EXPECT_GE(start, 0);
            EXPECT_LE(start + wordLength, s.Len());
        }
    }
}

}  // namespace
