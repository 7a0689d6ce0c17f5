// String search and extraction: finding bytes and texts, prefix and suffix
// tests, substrings, pieces around separators, words, quoted parts and the
// longest common subsequence. None of these changes the String.
#include "engine/zarn_string.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace
{
// The locale's isalnum decides, so an underscore, hyphen or apostrophe ends a word in the "C"
// locale. The cast matters: isalnum takes no negative value other than EOF, and a byte above 127
// is negative where char is signed.
inline bool IsWordByte(char b)
{
    return std::isalnum(static_cast<unsigned char>(b)) != 0;
}

// Shared by the text forms of Find and FindI; kFold picks exact or A-to-Z folded comparison at
// compile time. A null or empty text is never found, nor is anything from a start outside the
// data.
template <bool kFold>
int FindText(char const* data, int length, char const* text, int start)
{
    if (!text || start < 0 || start >= length) return -1;
    int textLength = static_cast<int>(std::strlen(text));
    if (textLength == 0) return -1;
    // The bound keeps data[pos + i] inside the data: with length 5 and a 3-byte text the last pos
    // tried is 2, and a text longer than the data is never compared.
    for (int pos = start; pos + textLength <= length; ++pos)
    {
        int i = 0;
        while (i < textLength &&
               (kFold ? FoldAZ(data[pos + i]) == FoldAZ(text[i]) : data[pos + i] == text[i]))
            ++i;
        if (i == textLength) return pos;
    }
    return -1;
}

// The empty text (set, unlike a default String).
inline String EmptyText()
{
    return String("");
}
}  // namespace

// --- Finding ---

int String::Find(char c, int start) const
{
    // This check also keeps memchr from getting a negative count.
    if (start < 0 || start >= mLength) return -1;
    void const* hit = std::memchr(mData + start, c, mLength - start);
    return hit ? static_cast<int>(static_cast<char const*>(hit) - mData) : -1;
}

int String::FindI(char c, int start) const
{
    if (start < 0 || start >= mLength) return -1;
    char folded = FoldAZ(c);
    for (int i = start; i < mLength; ++i)
        if (FoldAZ(mData[i]) == folded) return i;
    return -1;
}

// Finds the first byte from lo to hi, both included, compared as signed values on every platform.
// Bytes 0x80 to 0xFF count as -128 to -1, so that pair finds the first non-ASCII byte, while 'a'
// to 0xFF is an empty range (97 to -1).
int String::Find(char lo, char hi, int start) const
{
    if (start < 0 || start >= mLength) return -1;
    signed char low = static_cast<signed char>(lo);
    signed char high = static_cast<signed char>(hi);
    for (int i = start; i < mLength; ++i)
    {
        signed char b = static_cast<signed char>(mData[i]);
        if (b >= low && b <= high) return i;
    }
    return -1;
}

int String::Find(char const* text, int start) const
{
    return FindText<false>(mData, mLength, text, start);
}

int String::FindI(char const* text, int start) const
{
    return FindText<true>(mData, mLength, text, start);
}

int String::FindTail(char c) const
{
    if (mLength <= 0) return -1;
    // Starts at the terminator, so the zero byte is found at the length.
    for (int i = mLength; i >= 0; --i)
        if (mData[i] == c) return i;
    return -1;
}

// --- Prefix and suffix ---

bool String::StartsWith(char const* text) const
{
    int n = text ? static_cast<int>(std::strlen(text)) : 0;
    // The String's own mCaseSensitive flag chooses the comparison here; EndsWith ignores the flag
    // and uses CompareI.
    return (mCaseSensitive ? CompareS(text, n) : CompareI(text, n)) == 0;
}

bool String::EndsWith(char const* text) const
{
    if (!text) return false;
    int n = static_cast<int>(std::strlen(text));
    // The count is just an upper bound that GetSubString clips. For "engine" and "ine" the start
    // is 3 and the end 9 is cut to 6. A text longer than the String gives a negative start and so
    // a tail shorter than the text.
    String tail = GetSubString(mLength - n, mLength);
    return tail.CompareI(text) == 0;
}

// --- Substrings ---

String String::GetSubString(int start, int count) const
{
    String result;
    if (start >= mLength || count <= 0) return result;
    // A negative start uses up part of count: start -2 with count 5 yields bytes 0 to 2. The sum
    // is taken in 64 bits because callers pass mLength as the count for "the rest", which could
    // overflow an int.
    int64_t from = start < 0 ? 0 : start;
    int64_t to = static_cast<int64_t>(start) + count;
    if (to > mLength) to = mLength;
    if (to <= from) return result;
    result.SetBytes(mData + from, static_cast<int>(to - from));
    return result;
}

String String::GetSegment(int start, int count) const
{
    return GetSubString(start, count);
}

// --- Pieces around a separator ---

String String::GetSegmentBefore(char c) const
{
    int pos = Find(c, 0);
    // Without a separator the whole String comes back; with one at position 0 the result is an
    // unset String, not the empty text.
    if (pos < 0) return *this;
    return GetSubString(0, pos);
}

String String::GetSegmentBefore(String s) const
{
    int pos = Find(s.mData, 0);
    if (pos < 0) return *this;
    return GetSubString(0, pos);
}

String String::GetSegmentAfter(String s) const
{
    int pos = Find(s.mData, 0);
    // A missing separator returns the whole String here, whereas the char overload returns the
    // empty text.
    if (pos < 0) return *this;
    return GetSubString(pos + s.mLength, mLength);
}

String String::GetSegmentAfter(char c) const
{
    int pos = Find(c, 0);
    if (pos < 0) return EmptyText();
    return GetSubString(pos + 1, mLength);
}

// Cuts at the last c: "a.b.c" with '.' gives "a.b". GetTail gives the other side, "c", but answers
// a missing c with the empty text instead of the whole String.
String String::RemoveTail(char c) const
{
    if (mLength <= 0) return EmptyText();
    int pos = FindTail(c);
    if (pos < 0) return *this;
    return GetSubString(0, pos);
}

String String::GetNotTail(char c) const
{
    return RemoveTail(c);
}

String String::GetTail(char c) const
{
    if (mLength <= 0) return EmptyText();
    int pos = FindTail(c);
    if (pos < 0) return EmptyText();
    return GetSubString(pos + 1, mLength);
}

// --- Words ---

bool String::GetWordAtPosition(int pos, int& start, int& length) const
{
    start = 0;
    length = 0;
    if (pos < 0 || pos >= mLength || !IsWordByte(mData[pos])) return false;
    // Grows both ways from pos: in "ab cd1", pos 4 gives start 3 and length 3.
    // GetWordStartingAtPosition grows forward only, so there it gives start 4 and length 2.
    int from = pos;
    while (from > 0 && IsWordByte(mData[from - 1])) --from;
    int to = pos + 1;
    while (to < mLength && IsWordByte(mData[to])) ++to;
    start = from;
    length = to - from;
    return true;
}

bool String::GetWordStartingAtPosition(int pos, int& start, int& length) const
{
    start = 0;
    length = 0;
    if (pos < 0 || pos >= mLength || !IsWordByte(mData[pos])) return false;
    int to = pos + 1;
    while (to < mLength && IsWordByte(mData[to])) ++to;
    start = pos;
    length = to - pos;
    return true;
}

// --- Quoted part ---

String String::GetQuotes() const
{
    if (mLength < 2) return String();
    int start = 0;
    // Stopping at mLength - 2 leaves at least one byte after the opening mark for the backward
    // scan.
    for (int i = 0; i <= mLength - 2; ++i)
    {
        if (mData[i] == '"')
        {
            start = i + 1;
            break;
        }
    }
    int end = mLength - 1;
    // Searches from the back, so marks in between stay in the result: "a" "b" yields a" "b. Ending
    // at start keeps the opening mark from being taken as the closing one.
    for (int i = mLength - 1; i >= start; --i)
    {
        if (mData[i] == '"')
        {
            end = i;
            break;
        }
    }
    return GetSubString(start, end - start);
}

// --- Longest common subsequence ---

String String::GetLongestCommonSubsequence(String& other) const
{
    int m = mLength;
    int n = other.mLength;
    if (m <= 0 || n <= 0) return EmptyText();
    char const* a = mData;
    char const* b = other.mData;

    // Two rows of counts, plus one bit per cell recording whether
    // L[i-1][j] < L[i][j-1]: enough to walk the table back exactly as the
    // full table would, at a 32nd of its memory.
    size_t width = static_cast<size_t>(n) + 1;
    std::vector<int> previous(width, 0);
    std::vector<int> current(width, 0);
    std::vector<uint64_t> stepLeft((static_cast<size_t>(m) + 1) * width / 64 + 1, 0);
    for (int i = 1; i <= m; ++i)
    {
        current[0] = 0;
        for (int j = 1; j <= n; ++j)
        {
            if (a[i - 1] == b[j - 1])
            {
                current[j] = previous[j - 1] + 1;
            }
            else
            {
                int up = previous[j];
                int left = current[j - 1];
                // A tie leaves the bit clear, so the walk back goes up. This decides which of
                // several equally long answers is returned: "ab" against "ba" gives "a". Matching
                // cells need no bit, as the walk compares the bytes again.
                if (up < left)
                {
                    // Cells are numbered row by row: with n = 9 (width 10), i = 7 and j = 3 make
                    // cell 73, which is bit 9 of word 1. The walk back must use the same formula.
                    size_t cell = static_cast<size_t>(i) * width + j;
                    stepLeft[cell / 64] |= uint64_t(1) << (cell % 64);
                }
                current[j] = up < left ? left : up;
            }
        }
        // The finished row becomes previous, which is why the final count is read from
        // previous[n]. The old values left in current are overwritten before they are read.
        previous.swap(current);
    }

    int count = previous[n];
    if (count == 0) return EmptyText();
    String result;
    char* out = result.NewBuffer(count);
    int k = count;
    int i = m;
    int j = n;
    while (i > 0 && j > 0)
    {
        if (a[i - 1] == b[j - 1])
        {
            // The walk meets the common bytes last to first, so the buffer fills from its end. A
            // diagonal step lowers the table's count by one and the other steps keep it, so k
            // reaches 0 exactly when the walk ends.
            out[--k] = a[i - 1];
            --i;
            --j;
        }
        else
        {
            size_t cell = static_cast<size_t>(i) * width + j;
            if (stepLeft[cell / 64] & (uint64_t(1) << (cell % 64)))
                --j;
            else
                --i;
        }
    }
    return result;
}
