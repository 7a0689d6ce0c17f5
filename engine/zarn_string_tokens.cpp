// Token walks over a String (plain, code-aware, quote-aware and braced), the list parsers that
// fill Arrays, and the number helpers.
//
// A walk keeps its place in the String's token cursor. Past the end a step moves the cursor on
// by one byte, but never further than one byte past the terminator, so the cursor always stays
// a valid pointer into (or just past) the buffer however often a caller steps.
//
// Numbers are converted with the rules of atoi and atof, but never under the process locale: a
// toolkit that switches the process to a comma-decimal locale must not change one parsed value.
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

namespace
{
// How a step decides whether a separator byte ends the token.
enum class SplitMode
{
    Plain,   // every separator
    Code,    // not inside quotes or parentheses
    Quoted,  // not inside quotes
};

// The "C" locale, created once and never freed.
locale_t CLocale()
{
    static locale_t const locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
}  // namespace

// --- Number texts ---

int TextToInt(char const* text)
{
    if (!text) return 0;
    while (IsCSpace(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // As atoi does through strtol: saturate at the 64-bit limits, then keep the low 32 bits.
    uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t value = 0;
    for (; IsAsciiDigit(*text); ++text)
    {
        uint64_t digit = static_cast<uint64_t>(*text - '0');
        if (value > (limit - digit) / 10)
        {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    uint64_t bits = negative ? 0 - value : value;
    return static_cast<int>(static_cast<uint32_t>(bits));
}

double TextToDouble(char const* text)
{
    if (!text) return 0.0;
    locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(nullptr)) return 0.0;
    int savedErrno = errno;
    double value = strtod_l(text, nullptr, locale);
    errno = savedErrno;
    return value;
}

bool IsNumber(char c, bool allowSign)
{
    return c == '.' || IsAsciiDigit(c) || (allowSign && (c == '+' || c == '-'));
}

bool String::IsNumber(char c, bool allowSign)
{
    return ::IsNumber(c, allowSign);
}

// --- Walks ---

namespace
{
// One step of a plain, code or quoted walk. Returns false with the flag cleared when the step
// started at or past the end; otherwise [start, stop) is the token's range and next the
// cursor's new place.
struct Step
{
    char* start;
    char* stop;
    char* next;
};

bool ScanToken(char* cursor, char* end, char sep, bool keepSep, SplitMode split, Step& step)
{
    bool single = false;
    bool dbl = false;
    int depth = 0;
    char* p = cursor;
    for (; p < end && *p != 0; ++p)
    {
        char c = *p;
        if (split != SplitMode::Plain)
        {
            if (c == '\'' && !dbl)
                single = !single;
            else if (c == '"' && !single)
                dbl = !dbl;
            else if (split == SplitMode::Code && !single && !dbl)
            {
                if (c == '(') ++depth;
                if (c == ')') --depth;
            }
        }
        if (c == sep && (split == SplitMode::Plain || (!single && !dbl && depth == 0))) break;
    }
    step.start = cursor;
    step.stop = (keepSep && p < end && *p != 0) ? p + 1 : p;
    step.next = p + 1;
    return true;
}

// One step of a plain, code or quoted walk from the cursor. At or past the end the walk is over:
// the result is empty (or, for the code walk, an empty text rather than a null one) and the
// cursor moves on by at most one byte past the terminator.
struct Walk
{
    char sep;
    bool keepSep;
    SplitMode split;
    bool emptyTextAtEnd;
};

}  // namespace

// The step shared by the plain, code and quoted walks; a friend of String so that it can move the
// token cursor and build the token in one exact-size buffer.
struct StringTokenWalk
{
    static String Next(String& text, Walk walk)
    {
        String token;
        if (!text.mCursor || !text.mData)
        {
            text.mTokensRemaining = false;
            return token;
        }
        char* end = text.mData + text.mLength;
        if (text.mCursor >= end)
        {
            text.mTokensRemaining = false;
            if (walk.emptyTextAtEnd)
                token.SetBytes("", 0);
            else if (text.mCursor <= end)
                ++text.mCursor;
            return token;
        }
        Step step;
        ScanToken(text.mCursor, end, walk.sep, walk.keepSep, walk.split, step);
        if (step.stop > step.start)
            token.SetBytes(step.start, static_cast<int>(step.stop - step.start));
        text.mCursor = step.next;
        return token;
    }
};

String String::GetToken(char sep, bool keepSep)
{
    mCursor = mData;
    mTokensRemaining = true;
    return GetNextToken(sep, keepSep);
}

String String::GetNextToken(char sep, bool keepSep)
{
    return StringTokenWalk::Next(*this, {sep, keepSep, SplitMode::Plain, false});
}

String String::CGetToken(char sep, bool keepSep)
{
    mCursor = mData;
    mTokensRemaining = true;
    return CGetNextToken(sep, keepSep);
}

String String::CGetNextToken(char sep, bool keepSep)
{
    return StringTokenWalk::Next(*this, {sep, keepSep, SplitMode::Code, true});
}

String String::GetCodeToken(char sep, bool keepSep)
{
    mCursor = mData;
    mTokensRemaining = true;
    return GetNextCodeToken(sep, keepSep);
}

String String::GetNextCodeToken(char sep, bool keepSep)
{
    return StringTokenWalk::Next(*this, {sep, keepSep, SplitMode::Quoted, false});
}

String String::GetBracedToken(char open, char close, bool keepBraces)
{
    mCursor = mData;
    return GetNextBracedToken(open, close, keepBraces);
}

String String::GetNextBracedToken(char open, char close, bool keepBraces)
{
    String token;
    if (!mCursor || !mData) return token;
    char* end = mData + mLength;
    char* pastEnd = end + 1;
    if (mCursor >= end)
    {
        if (mCursor <= end) ++mCursor;
        return token;
    }

    char* p = mCursor;
    while (p < end && *p != 0 && *p != open) ++p;
    if (p >= end || *p == 0)
    {
        mCursor = pastEnd;
        return token;
    }
    char* openAt = p;
    int depth = 1;
    for (++p; p < end && *p != 0; ++p)
    {
        if (*p == open && open != close)
            ++depth;
        else if (*p == close)
        {
            if (depth == 1) break;
            --depth;
        }
    }
    if (p >= end || *p == 0)
    {
        mCursor = pastEnd;
        return token;
    }
    char* first = keepBraces ? openAt : openAt + 1;
    char* stop = keepBraces ? p + 1 : p;
    if (stop > first) token.SetBytes(first, static_cast<int>(stop - first));
    mCursor = p;
    return token;
}

// --- Lists ---

namespace
{
// The token without its leading bytes of value 32 or below (spaces and control bytes).
String WithoutLeadingSpaces(String const& token)
{
    char const* text = token.c();
    char const* start = text;
    while (*start != 0 && static_cast<unsigned char>(*start) <= 32) ++start;
    if (start == text) return token;
    return String(start);
}
}  // namespace

void String::CParseArray(Array<int>& out)
{
    for (String token = CGetToken(','); token.Len() > 0; token = CGetNextToken(','))
        out.Add(TextToInt(WithoutLeadingSpaces(token).c()));
}

void String::CParseArray(Array<String>& out)
{
    for (String token = CGetToken(','); token.Len() > 0; token = CGetNextToken(','))
    {
        String quoted = WithoutLeadingSpaces(token);
        char quote = quoted.c()[0];
        out.Add(quoted.GetBracedToken(quote, quote));
    }
}

void String::CParseArray(Array<char>& out)
{
    for (String token = CGetToken(','); token.Len() > 0; token = CGetNextToken(','))
    {
        String quoted = WithoutLeadingSpaces(token);
        char quote = quoted.c()[0];
        String text = quoted.GetBracedToken(quote, quote);
        out.Add(text.c()[0]);
    }
}

bool String::CParseNextGroup(bool first, float* values, int count)
{
    String group = first ? GetBracedToken('(', ')') : GetNextBracedToken('(', ')');
    if (group.Len() == 0) return false;
    String number = group.GetToken(',');
    for (int i = 0; i < count; ++i)
    {
        values[i] = static_cast<float>(TextToDouble(number.c()));
        number = group.GetNextToken(',');
    }
    return true;
}

// --- Numbers ---

String String::GetNumber(int pos)
{
    String number;
    if (!mData || pos < 0 || pos >= mLength) return number;
    char* end = mData + mLength;
    char* begin = mData + pos;

    char* digit = begin;
    while (digit < end && !IsAsciiDigit(*digit)) ++digit;
    if (digit >= end) return number;

    char* start = digit;
    bool fraction = true;
    if (start > begin && (start[-1] == '+' || start[-1] == '-'))
        --start;
    else if (start > begin && start[-1] == '.')
    {
        --start;
        fraction = false;
        if (start > begin && (start[-1] == '+' || start[-1] == '-')) --start;
    }

    char* stop = digit;
    while (stop < end && IsAsciiDigit(*stop)) ++stop;
    if (fraction && stop < end && *stop == '.')
    {
        ++stop;
        while (stop < end && IsAsciiDigit(*stop)) ++stop;
    }
    number.SetBytes(start, static_cast<int>(stop - start));
    mCursor = stop;
    return number;
}

bool String::IsNumber() const
{
    if (!mData) return false;
    char const* p = mData;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    for (; IsAsciiDigit(*p); ++p) ++digits;
    if (*p == '.')
        for (++p; IsAsciiDigit(*p); ++p) ++digits;
    return digits > 0 && p == mData + mLength;
}

void String::ToPoint(float& x, float& y) const
{
    x = 0;
    y = 0;
    if (!mData) return;
    char const* end = mData + mLength;
    auto startsNumber = [](char c) { return IsAsciiDigit(c) || c == '-' || c == '.'; };

    // Reads an optional "-" and a run of digits and dots into text; false when there is none.
    char const* p = mData;
    auto readNumber = [&](String& text) {
        while (p < end && *p != 0 && !startsNumber(*p)) ++p;
        if (p >= end || *p == 0) return false;
        char const* start = p;
        if (*p == '-') ++p;
        while (p < end && (IsAsciiDigit(*p) || *p == '.')) ++p;
        text.SetBytes(start, static_cast<int>(p - start));
        return true;
    };

    String first;
    String second;
    if (!readNumber(first) || !readNumber(second)) return;
    x = static_cast<float>(TextToDouble(first.c()));
    y = static_cast<float>(TextToDouble(second.c()));
}

int64_t String::CastAsLongLong(bool tail) const
{
    if (!mData) return 0;
    char const* p = mData;
    if (tail && mLength >= 16) p += mLength - 16;
    uint64_t packed = 0;
    for (int i = 0; i < 8 && p[i] != 0; ++i)
        packed |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return static_cast<int64_t>(packed);
}

// --- Building ---

void String::AppendToken(String const& token, String const& sep)
{
    if (mLength > 0) *this += sep;
    *this += token;
}
