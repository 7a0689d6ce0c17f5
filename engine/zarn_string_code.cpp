// String readers of code-like and value texts: whole-text tokenizers, "name { body }" code
// blocks with line-comment removal, "name=value" lookups, rectangles, booleans and a
// similarity measure.
//
// Bytes are compared as their unsigned codes here ("below 32" means the control bytes 0 to
// 31), as the trimming helpers of the editing operations do.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/zarn_array.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"

namespace
{
bool IsControl(char c)
{
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise be negative and
    // count as a control byte.
    return static_cast<unsigned char>(c) < 32;
}

// Equal ignoring the case of A to Z; an unset text counts as empty.
bool SameTextI(char const* a, char const* b)
{
    // Lengths are compared first because CompI looks at only n bytes, so "on" would otherwise
    // match the start of "only".
    size_t n = std::strlen(a);
    if (n != std::strlen(b)) return false;
    return n == 0 || CompI(a, b, static_cast<int>(n));
}
}  // namespace

// --- Shared cleaning ---

namespace
{
void BlankTabs(String& text)
{
    // Callers run this before DropControls, which would delete a tab outright and join the words
    // on either side of it.
    text.Replace('\t', ' ', 0);
}

// Removes every byte below 32.
void DropControls(String& text)
{
    char const* data = text.c();
    int length = text.Len();
    int i = 0;
    while (i < length && !IsControl(data[i])) i++;
    // A text without control bytes returns here and keeps its buffer.
    if (i == length) return;
    // The kept bytes are gathered in a separate string because data points into the buffer that
    // the assignment to text below gives up.
    std::string kept(data, static_cast<size_t>(i));
    for (; i < length; i++)
        if (!IsControl(data[i])) kept.push_back(data[i]);
    text = String("");
    text.Concatenate(kept.c_str(), static_cast<int>(kept.size()));
}

// The cleaning of code tokens and block names: trimmed, runs of one repeated blank collapsed,
// tabs turned into blanks, control bytes removed.
void CleanCodeText(String& text)
{
    // Only equal neighbours collapse, and that happens while tabs are still tabs, so a blank
    // followed by a tab ends up as two blanks.
    text.RemoveExtraSpaces();
    BlankTabs(text);
    DropControls(text);
    text.c();  // an emptied text stays the empty text, not an unset one
}
}  // namespace

// --- Tokenizers ---

void String::Tokenize(char sep, Array<String>& out)
{
    out.Reset();
    // The walk state lives in the string itself, so both fields are set back before the first
    // token is asked for. A token walk already under way on this string is lost.
    mCursor = mData;
    mTokensRemaining = true;
    for (String token = GetNextToken(sep); token.Len() > 0; token = GetNextToken(sep))
        out.Add(token);
}

void String::TokenizeCode(char sep, Array<String>& out)
{
    out.Reset();
    mCursor = mData;
    mTokensRemaining = true;
    for (String token = GetNextCodeToken(sep); token.Len() > 0; token = GetNextCodeToken(sep))
    {
        // The loop tests the length before this cleaning, so a token that cleaning empties is
        // still added and does not end the loop.
        CleanCodeText(token);
        out.Add(token);
    }
}

// --- Code blocks ---

bool String::GetNextCodeBlock(String& name, String& body)
{
    // Both outputs are emptied first, so they are empty whenever the result is false.
    name = String("");
    body = String("");
    if (!mData) return false;
    char* end = mData + mLength;
    // An unset cursor means the start of the text. One that lies outside the buffer is moved to
    // the end, where the search for a brace finds nothing.
    char* from = mCursor ? mCursor : mData;
    if (from < mData || from > end) from = end;

    char* open = static_cast<char*>(std::memchr(from, '{', static_cast<size_t>(end - from)));
    if (!open)
    {
        // Parking the cursor at the end, rather than clearing it, makes later calls fail too
        // instead of starting over.
        mCursor = end;
        return false;
    }
    // The name runs back to the previous "}" or ";", or to the start of the text.
    char* nameStart = open;
    while (nameStart > mData && nameStart[-1] != '}' && nameStart[-1] != ';') nameStart--;
    while (nameStart < open && IsBlankOrControl(*nameStart)) nameStart++;
    // A brace with no name before it gives false, with the cursor just inside that block.
    if (nameStart == open)
    {
        mCursor = open + 1;
        return false;
    }
    // Depth counting finds the matching brace of a nested block: in "a{b{c}d}" the depth runs 1,
    // 2, 1, 0, so the body is "b{c}d".
    char* close = nullptr;
    int depth = 0;
    for (char* p = open; p < end; p++)
    {
        if (*p == '{')
            depth++;
        else if (*p == '}' && --depth == 0)
        {
            close = p;
            break;
        }
    }
    if (!close)
    {
        mCursor = end;
        return false;
    }
    // The closing brace stays just before the cursor, and the backward name scan of the next call
    // stops there.
    mCursor = close + 1;

    String blockName;
    blockName.SetBytes(nameStart, static_cast<int>(open - nameStart));
    String blockBody;
    blockBody.SetBytes(open + 1, static_cast<int>(close - open - 1));

    CleanCodeText(blockName);
    blockBody.RemoveExtraSpaces();
    BlankTabs(blockBody);
    // This has to run before DropControls, because a comment ends at its line feed; with the line
    // feeds gone, the first comment would swallow the rest of the body.
    blockBody.RemoveCodeComments();
    DropControls(blockBody);
    blockBody.c();

    name = blockName;
    body = blockBody;
    return true;
}

bool String::GetCodeBlock(String& name, String& body)
{
    // Rewinding makes this return the first block, and a following GetNextCodeBlock goes on with
    // the second.
    mCursor = mData;
    return GetNextCodeBlock(name, body);
}

bool String::GetCodeBlocks(Array<StringString>& out)
{
    // Blocks are appended to what out already holds; the array is not reset here. The walk stops
    // at the first call that gives false, a nameless block included.
    mCursor = mData;
    StringString block;
    while (GetNextCodeBlock(block.mFirst, block.mSecond)) out.Add(block);
    return out.Size() > 0;
}

String String::GetCodeBlockByName(String const& name) const
{
    String result;
    if (!mData || name.Len() == 0) return result;
    int at = FindI(name.c(), 0);
    // Only this one place is examined. If blanks and then "{" do not follow the name there, the
    // result stays unset.
    if (at < 0) return result;
    char const* end = mData + mLength;
    char const* p = mData + at + name.Len();
    while (p < end && *p != 0 && IsBlankOrControl(*p)) p++;
    if (p >= end || *p != '{') return result;
    char const* open = p;
    int depth = 0;
    for (; p < end; p++)
    {
        if (*p == '{')
            depth++;
        else if (*p == '}' && --depth == 0)
        {
            // The body is returned as it stands in the text, without the cleaning GetNextCodeBlock
            // does.
            result.SetBytes(open + 1, static_cast<int>(p - open - 1));
            return result;
        }
    }
    return result;
}

void String::RemoveCodeComments()
{
    if (!mData) return;
    char const* end = mData + mLength;
    char const* p = mData;
    auto findComment = [&end](char const* from) -> char const* {
        // The bound leaves room for two bytes, so q[1] stays inside the text.
        for (char const* q = from; q + 1 < end; q++)
            if (q[0] == '/' && q[1] == '/') return q;
        return nullptr;
    };
    char const* comment = findComment(p);
    if (!comment) return;
    std::string kept;
    kept.reserve(static_cast<size_t>(mLength));
    while (comment)
    {
        kept.append(p, comment);
        char const* lineEnd = static_cast<char const*>(
            std::memchr(comment, '\n', static_cast<size_t>(end - comment)));
        // Copying resumes at the line feed itself, so line breaks survive: "a//b\nc" becomes
        // "a\nc". A comment on the last line runs to the end of the text.
        p = lineEnd ? lineEnd : end;
        comment = findComment(p);
    }
    kept.append(p, end);
    SetBytes(kept.data(), FitLength(static_cast<int64_t>(kept.size())));
}

// --- Values ---

String String::GetParam(String const& name, char sep)
{
    // The lookup uses the token cursor, so it restarts any walk in progress. With ';' as
    // separator, "a=1;b=2" gives "2" for the name "B".
    mCursor = mData;
    mTokensRemaining = true;
    for (String token = GetNextToken(sep); token.Len() > 0; token = GetNextToken(sep))
    {
        int eq = token.Find('=', 0);
        // The first "=" divides the token, so "k=a=b" has the value "a=b". A token without "=" is
        // a key as a whole.
        String key = eq < 0 ? token : token.GetSubString(0, eq);
        if (!SameTextI(static_cast<String const&>(key).c(), name.c())) continue;
        String value;
        if (eq >= 0) value = token.GetSubString(eq + 1, token.Len() - eq - 1);
        value.c();  // a name without a value gives the empty text
        return value;
    }
    // An unset text tells the caller that the name is missing, as opposed to present without a
    // value.
    return String();
}

ZarnRect String::ToRect() const
{
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    int split = -1;
    // Starting at 1 leaves a leading minus as a sign. A later minus divides the text only after a
    // digit or blank, so in "5,-3 - 10,20" the one after the comma is skipped and the split falls
    // at index 5.
    for (int i = 1; i < mLength; i++)
    {
        char before = mData[i - 1];
        if (mData[i] == '-' && (IsAsciiDigit(before) || before == ' ' || before == '\t'))
        {
            split = i;
            break;
        }
    }
    if (split < 0)
    {
        // Without a dividing minus the text is a point, and the rectangle has zero size.
        ToPoint(x, y);
        return ZarnRect(x, y, 0, 0);
    }
    GetSubString(0, split).ToPoint(x, y);
    GetSubString(split + 1, mLength - split - 1).ToPoint(w, h);
    return ZarnRect(x, y, w, h);
}

bool String::ToBool() const
{
    char const* text = c();
    if (SameTextI(text, "true") || SameTextI(text, "yes") || SameTextI(text, "on") ||
        SameTextI(text, "1"))
        return true;
    // This text is drawn anew on each call, so two calls on one string may differ. Any text not
    // listed here, the empty one included, is false.
    if (SameTextI(text, "random")) return (std::rand() % 2) == 0;
    return false;
}

float String::PercentSimilar(String const& other) const
{
    // These two cases also keep the division below away from a zero length.
    if (mLength == 0 && other.mLength == 0) return 1.0f;
    if (mLength == 0 || other.mLength == 0) return 0.0f;
    String theirs = other;
    int common = GetLongestCommonSubsequence(theirs).Len();
    int longer = mLength > other.mLength ? mLength : other.mLength;
    // Dividing by the longer length counts unmatched bytes against the result: 3 common bytes in
    // texts of 4 and 3 give 0.75.
    return static_cast<float>(common) / static_cast<float>(longer);
}
