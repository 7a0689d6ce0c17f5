// String editing: inserting, overwriting, deleting, filtering, trimming,
// replacing, changing case and resizing.
//
// Rebuilding edits make a new buffer of exactly the new size and clear the
// token cursor; the in-place edits (case changes, Reverse, Replace of one byte
// by another) first take a private copy of a shared buffer and keep the token
// cursor's offset.
#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Length of text, counting at most limit bytes.
inline int BoundedLength(char const* text, int limit)
{
    // The limit is tested before the byte is read, so a text of limit bytes needs no terminating
    // zero.
    int n = 0;
    while (n < limit && text[n] != 0) ++n;
    return n;
}

// The set of bytes of a zero-terminated text, as a table.
struct ByteSet
{
    explicit ByteSet(char const* set)
    {
        // The zero byte ends the set text, so it can't be a member of the set.
        std::memset(in, 0, sizeof(in));
        for (; *set; ++set) in[static_cast<unsigned char>(*set)] = true;
    }
    // The index must be unsigned, or bytes from 128 up could index before the table.
    bool Has(char b) const { return in[static_cast<unsigned char>(b)]; }
    bool in[256];
};

template <bool kFold>
bool MatchAt(char const* text, int length, int pos, char const* search, int searchLength)
{
    // A match that would run past the end is refused before any byte is read, so callers may try
    // each position up to the last.
    if (pos + searchLength > length) return false;
    for (int i = 0; i < searchLength; ++i)
    {
        char a = text[pos + i];
        char b = search[i];
        if (kFold ? FoldAZ(a) != FoldAZ(b) : a != b) return false;
    }
    return true;
}
}  // namespace

// All rebuilding by position goes through here: cut bytes at pos are replaced by count bytes, or
// by count copies of fill when bytes is null. Callers must ensure that pos and cut lie within the
// text. With "hello", pos 1, cut 3 and "XY", the tail is 1 byte and the result "hXYo" has length
// 4.
void String::Splice(int pos, int cut, char const* bytes, int count, char fill)
{
    int tail = mLength - pos - cut;
    int length = FitLength(int64_t(pos) + count + tail);
    char* buffer = new char[length + 1];
    if (pos > 0) std::memcpy(buffer, mData, pos);
    if (bytes)
        std::memcpy(buffer + pos, bytes, count);
    else
        std::memset(buffer + pos, fill, count);
    if (tail > 0) std::memcpy(buffer + pos + count, mData + pos + cut, tail);
    buffer[length] = 0;
    int32_t* shares = new int32_t(1);
    // The old buffer is released only after everything has been copied, so bytes may point into
    // this very string, as when a text is inserted into itself. The new buffer starts with a share
    // count of its own.
    Free();
    mData = buffer;
    mShares = shares;
    mLength = length;
}

// --- Insertion ---

void String::Insert(char const* text, int pos)
{
    if (!text || !*text) return;
    // A negative position inserts at the front and one past the end appends; the other insertions
    // clamp the same way.
    Splice(std::clamp(pos, 0, mLength), 0, text, FitLength(int64_t(std::strlen(text))), 0);
}

void String::Insert(char const* text, int pos, int n)
{
    if (!text || n < 1) return;
    // n is an upper limit: the insertion stops earlier at the terminating zero.
    int count = BoundedLength(text, n);
    if (count < 1) return;
    Splice(std::clamp(pos, 0, mLength), 0, text, count, 0);
}

void String::Insert(String const& s, int pos)
{
    if (s.mLength <= 0) return;
    Splice(std::clamp(pos, 0, mLength), 0, s.mData, s.mLength, 0);
}

void String::Insert(String const& s, int pos, int n)
{
    int count = n < s.mLength ? n : s.mLength;
    if (count < 1) return;
    Splice(std::clamp(pos, 0, mLength), 0, s.mData, count, 0);
}

void String::Insert(char c, int pos)
{
    // A zero byte would end the text early for anyone reading it as a C string, so it is ignored.
    if (c == 0) return;
    Splice(std::clamp(pos, 0, mLength), 0, &c, 1, 0);
}

// Here the count comes before the position, the reverse of the text overloads; swapped arguments
// would still compile.
void String::Insert(char c, int count, int pos)
{
    if (count < 1) return;
    Splice(std::clamp(pos, 0, mLength), 0, nullptr, count, c);
}

// --- Overwriting ---

namespace
{
inline int OverwrittenBytes(int pos, int count, int length)
{
    // Only bytes that exist can be overwritten; the rest of the write extends the text. Writing 4
    // bytes at position 3 of a 5-byte text cuts 2 and gives length 7.
    int left = length - pos;
    return count < left ? count : left;
}
}  // namespace

void String::Write(char c, int pos)
{
    if (c == 0) return;
    // The clamp must come before OverwrittenBytes, which expects a position from 0 to the length.
    // At the length itself nothing is cut and the write appends.
    pos = std::clamp(pos, 0, mLength);
    Splice(pos, OverwrittenBytes(pos, 1, mLength), &c, 1, 0);
}

void String::Write(char c, int count, int pos)
{
    if (count < 1) return;
    pos = std::clamp(pos, 0, mLength);
    // As with the matching Insert, the count precedes the position.
    Splice(pos, OverwrittenBytes(pos, count, mLength), nullptr, count, c);
}

void String::Write(char const* text, int pos)
{
    if (!text || !*text) return;
    int count = FitLength(int64_t(std::strlen(text)));
    pos = std::clamp(pos, 0, mLength);
    // The cut is measured against the old length, so a text that fits leaves the length unchanged.
    Splice(pos, OverwrittenBytes(pos, count, mLength), text, count, 0);
}

void String::Write(char const* text, int pos, int n)
{
    if (!text || n < 1) return;
    int count = BoundedLength(text, n);
    if (count < 1) return;
    pos = std::clamp(pos, 0, mLength);
    Splice(pos, OverwrittenBytes(pos, count, mLength), text, count, 0);
}

void String::Write(String const& s, int pos)
{
    if (s.mLength <= 0) return;
    pos = std::clamp(pos, 0, mLength);
    Splice(pos, OverwrittenBytes(pos, s.mLength, mLength), s.mData, s.mLength, 0);
}

void String::Write(String const& s, int pos, int n)
{
    int count = n < s.mLength ? n : s.mLength;
    if (count < 1) return;
    pos = std::clamp(pos, 0, mLength);
    Splice(pos, OverwrittenBytes(pos, count, mLength), s.mData, count, 0);
}

// --- Deletion and filtering ---

void String::Delete(int pos, int count)
{
    if (pos >= mLength) return;
    int64_t from = pos < 0 ? 0 : pos;
    // The range end is worked out in 64 bits, so a huge count can't overflow, and from the
    // unclamped position: pos -2 with count 5 removes only the first 3 bytes.
    int64_t to = static_cast<int64_t>(pos) + count;
    if (to > mLength) to = mLength;
    if (to <= from) return;
    Splice(static_cast<int>(from), static_cast<int>(to - from), nullptr, 0, 0);
}

// Unlike the two-argument form, this truncates: n is the number of leading bytes kept, so 2 turns
// "hello" into "he". Zero or less releases the buffer, and n at or above the length changes
// nothing.
void String::Delete(int n)
{
    if (n >= mLength || mLength == 0) return;
    if (n <= 0)
    {
        Free();
        return;
    }
    Splice(n, mLength - n, nullptr, 0, 0);
}

void String::Delete(char const* text)
{
    if (!text || !*text || mLength == 0) return;
    int searchLength = static_cast<int>(std::strlen(text));
    std::string out;
    bool found = false;
    int pos = 0;
    while (pos < mLength)
    {
        if (MatchAt<false>(mData, mLength, pos, text, searchLength))
        {
            found = true;
            // The scan moves past the match and never looks again at bytes that become neighbours:
            // removing "ab" from "aabb" leaves "ab".
            pos += searchLength;
        }
        else
        {
            out.push_back(mData[pos++]);
        }
    }
    // Without a match the text keeps its buffer.
    if (found) SetBytes(out.data(), FitLength(int64_t(out.size())));
}

// In contrast to Delete with a text, this removes only the first match, ignoring the case of A to
// Z.
void String::DeleteI(char const* text)
{
    if (!text || !*text) return;
    int searchLength = static_cast<int>(std::strlen(text));
    for (int pos = 0; pos + searchLength <= mLength; ++pos)
    {
        if (MatchAt<true>(mData, mLength, pos, text, searchLength))
        {
            Splice(pos, searchLength, nullptr, 0, 0);
            return;
        }
    }
}

void String::Remove(char const* set)
{
    // A null set removes nothing, whereas a null set in Filter empties the text.
    if (!set || mLength == 0) return;
    ByteSet bytes(set);
    std::string out;
    out.reserve(mLength);
    for (int i = 0; i < mLength; ++i)
        if (!bytes.Has(mData[i])) out.push_back(mData[i]);
    SetBytes(out.data(), FitLength(int64_t(out.size())));
}

void String::Filter(char const* set)
{
    if (!set || mLength == 0)
    {
        // With no set there is no byte to keep, so the buffer is released.
        Free();
        return;
    }
    ByteSet bytes(set);
    std::string out;
    out.reserve(mLength);
    for (int i = 0; i < mLength; ++i)
        if (bytes.Has(mData[i])) out.push_back(mData[i]);
    SetBytes(out.data(), FitLength(int64_t(out.size())));
}

void String::RemoveNonPrintableCharacters()
{
    if (!mData) return;
    std::string out;
    out.reserve(mLength);
    for (int i = 0; i < mLength; ++i)
    {
        unsigned char b = static_cast<unsigned char>(mData[i]);
        // Both ends are included, so 127 stays, while tabs, line feeds and bytes from 128 up go.
        // The unsigned copy keeps those high bytes from appearing negative.
        if (b >= 32 && b <= 127) out.push_back(mData[i]);
    }
    SetBytes(out.data(), FitLength(int64_t(out.size())));
}

void String::RemoveLeadingSpaces()
{
    if (mLength == 0 || !IsBlankOrControl(mData[0])) return;
    int n = 0;
    while (n < mLength && IsBlankOrControl(mData[n])) ++n;
    // For a text of blanks only, n equals the length and the result is an empty text that still
    // has a buffer.
    Splice(0, n, nullptr, 0, 0);
}

void String::RemoveTrailingSpaces()
{
    if (mLength == 0 || !IsBlankOrControl(mData[mLength - 1])) return;
    int end = mLength;
    while (end > 0 && IsBlankOrControl(mData[end - 1])) --end;
    // The cut runs from the last kept byte to the end; the test at the top spares texts with
    // nothing to trim a new buffer.
    Splice(end, mLength - end, nullptr, 0, 0);
}

void String::RemoveExtraSpaces()
{
    RemoveLeadingSpaces();
    RemoveTrailingSpaces();
    // After trimming, a text this short can hold no run, and the check also guards the read of the
    // first byte below.
    if (mLength < 2) return;
    // Collapse each run of one repeated blank byte into a single byte.
    std::string out;
    out.reserve(mLength);
    out.push_back(mData[0]);
    for (int i = 1; i < mLength; ++i)
    {
        char b = mData[i];
        // The comparison is with the last byte kept, so only identical blanks merge: two blanks
        // become one, but a blank next to a tab stays.
        if (IsBlankOrControl(b) && b == out.back()) continue;
        out.push_back(b);
    }
    // Bytes are only ever dropped, so an equal length means nothing changed and the buffer can
    // stay.
    if (static_cast<int>(out.size()) != mLength)
        SetBytes(out.data(), FitLength(int64_t(out.size())));
}

void String::RemoveRedundantFilenameCharacters()
{
    RemoveLeadingSpaces();
    RemoveTrailingSpaces();
    if (mLength < 2) return;
    // A separator right after a separator goes, unless that first separator
    // follows a colon (so "c://x" keeps both slashes).
    std::string out;
    out.reserve(mLength);
    for (int i = 0; i < mLength; ++i)
    {
        char b = mData[i];
        size_t n = out.size();
        if (IsPathSeparator(b) && n > 0 && IsPathSeparator(out[n - 1]) &&
            !(n > 1 && out[n - 2] == ':'))
            continue;
        out.push_back(b);
    }
    if (static_cast<int>(out.size()) != mLength)
        SetBytes(out.data(), FitLength(int64_t(out.size())));
}

// --- Replacement ---

bool String::Replace(char from, char to, int start)
{
    if (start < 0 || start >= mLength) return false;
    // The search comes before MakeUnique so that a text without the byte stays shared.
    void const* first = std::memchr(mData + start, from, mLength - start);
    if (!first) return false;
    // The hit is kept as an offset because MakeUnique may move the text to another buffer, leaving
    // the found pointer behind.
    int pos = static_cast<int>(static_cast<char const*>(first) - mData);
    MakeUnique();
    for (int i = pos; i < mLength; ++i)
        if (mData[i] == from) mData[i] = to;
    return true;
}

namespace
{
template <bool kFold>
bool ReplaceAll(char const* text, int length, char const* search, char const* repl, int start,
                std::string& out)
{
    // An empty search text must be refused: it would match everywhere without advancing, and the
    // loop would not end. False also covers null arguments, equal pointers and an empty text.
    if (search == repl || !search || !repl || length == 0 || !*search) return false;
    int searchLength = static_cast<int>(std::strlen(search));
    int replLength = static_cast<int>(std::strlen(repl));
    start = std::clamp(start, 0, length);
    // Bytes before start are copied unchanged and take no part in matching.
    out.assign(text, start);
    bool replaced = false;
    int pos = start;
    while (pos < length)
    {
        if (MatchAt<kFold>(text, length, pos, search, searchLength))
        {
            // The replacement goes to the output and is not searched again, so replacing "a" by
            // "aa" in "aba" ends with "aabaa".
            out.append(repl, replLength);
            pos += searchLength;
            replaced = true;
        }
        else
        {
            out.push_back(text[pos++]);
        }
    }
    return replaced;
}
}  // namespace

bool String::Replace(char const* search, char const* repl, int start)
{
    std::string out;
    if (!ReplaceAll<false>(mData, mLength, search, repl, start, out)) return false;
    // The text is set only once the result is complete, so search and repl may point into this
    // string's own buffer while matching runs.
    SetBytes(out.data(), FitLength(int64_t(out.size())));
    return true;
}

bool String::ReplaceI(char const* search, char const* repl, int start)
{
    std::string out;
    if (!ReplaceAll<true>(mData, mLength, search, repl, start, out)) return false;
    SetBytes(out.data(), FitLength(int64_t(out.size())));
    return true;
}

// Pairs are tried in array order at each position, which gives earlier pairs precedence; pairs
// with an empty search text are skipped.
void String::Replace(Array<StringString>& pairs, int start)
{
    if (mLength == 0) return;
    int pos = start < 0 ? 0 : start;
    if (pos >= mLength) return;
    int pairCount = pairs.Size();
    std::string out;
    bool started = false;
    while (pos < mLength)
    {
        bool matched = false;
        for (int p = 0; p < pairCount; ++p)
        {
            StringString& pair = pairs[p];
            int searchLength = pair.mFirst.mLength;
            if (searchLength <= 0) continue;
            if (!MatchAt<false>(mData, mLength, pos, pair.mFirst.mData, searchLength)) continue;
            if (!started)
            {
                // The output is started at the first match with everything before it, so a text
                // without matches is never copied.
                out.assign(mData, pos);
                started = true;
            }
            if (pair.mSecond.mLength > 0) out.append(pair.mSecond.mData, pair.mSecond.mLength);
            // Later pairs are tried from the last byte of the matched text.
            pos += searchLength - 1;
            matched = true;
        }
        // After a match pos stands on the last matched byte, which must not be copied; the step
        // below then leaves it. With the single pair "ab" to "x", "cabd" becomes "cxd".
        if (!matched && started) out.push_back(mData[pos]);
        ++pos;
    }
    if (started) SetBytes(out.data(), FitLength(int64_t(out.size())));
}

// --- Case ---

void String::Uppercase()
{
    // Looking for the first letter to change avoids a private copy of a shared buffer when there
    // is none.
    int i = 0;
    while (i < mLength && !(mData[i] >= 'a' && mData[i] <= 'z')) ++i;
    if (i >= mLength) return;
    MakeUnique();
    // Only a to z change, by their fixed distance of 32, so the result doesn't depend on the
    // locale.
    for (; i < mLength; ++i)
        if (mData[i] >= 'a' && mData[i] <= 'z') mData[i] = char(mData[i] - 32);
}

void String::Lowercase()
{
    int i = 0;
    while (i < mLength && !(mData[i] >= 'A' && mData[i] <= 'Z')) ++i;
    if (i >= mLength) return;
    // Writing without this would change every string that shares the buffer.
    MakeUnique();
    for (; i < mLength; ++i)
        if (mData[i] >= 'A' && mData[i] <= 'Z') mData[i] = char(mData[i] + 32);
}

void String::Capitalize(bool lowerFirst)
{
    // Without lowerFirst, capitals inside words stay: "fOO" gives "FOO", with it "Foo".
    if (lowerFirst) Lowercase();
    for (int i = 0; i < mLength; ++i)
    {
        char b = mData[i];
        // Only a blank or underscore starts a new word, so "foo_bar baz" becomes "Foo_Bar Baz"
        // while a letter after a tab or hyphen is left alone.
        bool wordStart = i == 0 || mData[i - 1] == ' ' || mData[i - 1] == '_';
        if (wordStart && b >= 'a' && b <= 'z')
        {
            MakeUnique();
            mData[i] = char(b - 32);
        }
    }
}

String String::ToUpper() const
{
    String copy(*this);
    // The copy may share this string's buffer; Uppercase takes a private one before its first
    // write, which keeps this string unchanged.
    copy.Uppercase();
    return copy;
}

void String::Reverse()
{
    if (mLength < 2) return;
    MakeUnique();
    // Single bytes are swapped from both ends inward, so a character encoded in several bytes
    // doesn't survive as a unit. The middle byte of an odd length stays put.
    for (int i = 0, j = mLength - 1; i < j; ++i, --j)
    {
        char t = mData[i];
        mData[i] = mData[j];
        mData[j] = t;
    }
}

// --- Length ---

void String::Size(int n)
{
    // Shrinking cuts the end and growing pads with blanks, so 4 turns "ab" into "ab" plus two
    // blanks. Zero or less releases the buffer.
    if (n == mLength) return;
    if (n <= 0)
    {
        Free();
        return;
    }
    if (n < mLength)
        Splice(n, mLength - n, nullptr, 0, 0);
    else
        Splice(mLength, 0, nullptr, n - mLength, ' ');
}

void String::Concatenate(char const* text, int n)
{
    if (!text || n <= 0) return;
    // At most n bytes are appended, fewer when the text ends sooner.
    int count = BoundedLength(text, n);
    if (count < 1) return;
    Splice(mLength, 0, text, count, 0);
}

void String::Concatenate(String const& s, int n)
{
    if (n < 1 || s.mLength <= 0) return;
    int count = n < s.mLength ? n : s.mLength;
    // Passing this same string is fine, because Splice copies the source before it releases the
    // old buffer.
    Splice(mLength, 0, s.mData, count, 0);
}

// --- Copies and helpers ---

char* String::c_copy()
{
    // This gives an unset text a buffer first, so that the copy of mLength + 1 bytes below has a
    // source and includes the terminating zero.
    c();
    // The caller owns the returned array and must release it with delete[].
    char* copy = new char[mLength + 1];
    std::memcpy(copy, mData, mLength + 1);
    return copy;
}

bool Comp(char const* a, char const* b, int n)
{
    // Comparing no bytes succeeds even for null pointers, so this test precedes the null check.
    if (n <= 0) return true;
    if (!a || !b) return false;
    for (int i = 0; i < n; ++i)
        if (a[i] == 0 || b[i] == 0 || a[i] != b[i]) return false;
    return true;
}

bool CompI(char const* a, char const* b, int n)
{
    if (n <= 0) return true;
    if (!a || !b) return false;
    // Both texts must really have n bytes: a terminating zero within the first n gives false even
    // when both end there, so "ab" against "AB" with n 3 doesn't match.
    for (int i = 0; i < n; ++i)
        if (a[i] == 0 || b[i] == 0 || FoldAZ(a[i]) != FoldAZ(b[i])) return false;
    return true;
}
