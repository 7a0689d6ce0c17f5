// Reading markup held in a String: tag texts, elements, element lookup and
// the stepper that cuts markup into tags and text runs.
//
// XML-like markup uses "<" and ">", ZML "[" and "]". Every reader treats the
// first zero byte as the end of the text, so no scan can leave the buffer,
// and every loop advances by at least one byte, so reading ends on any input.
#include <cstring>
#include <string>

#include "engine/zarn_array.h"
#include "engine/zarn_console.h"
#include "engine/zarn_string.h"
#include "engine/zarn_string_std.h"

namespace
{
struct Brackets
{
    char open;
    char close;
    char const* commentEnd;  // "-->" or "--]"
    char const* readerName;  // names the reader in its messages
};

Brackets const kXML = {'<', '>', "-->", "PARSEXML"};
Brackets const kZML = {'[', ']', "--]", "PARSEZML"};

// Reading errors go to the console, one message each; the message holds text
// from the markup, so it is printed as text, never as a format.
void ReportMarkupError(std::string const& message)
{
    gConsole.OutText(message.c_str());
}

// True when the zero-terminated text begins with the n bytes of name, folding
// A to Z. Stops at the first difference, so it never reads past the text's
// terminator.
bool StartsWithNameI(char const* text, char const* name, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        if (text[i] == 0 || FoldAZ(text[i]) != FoldAZ(name[i])) return false;
    }
    return true;
}

// The next token of the String's token walk, cut at a blank outside single and
// double quotation marks (quotes kept), as GetNextCodeToken(' ', false) cuts
// it. The cursor moves one past the blank, or stays at the end.
std::string NextTagToken(String& s)
{
    char* cursor = s.TokenCursor();
    if (cursor == nullptr)
    {
        s.SetTokensRemaining(false);
        return std::string();
    }
    char* end = s.c() + s.Len();
    if (cursor >= end || *cursor == 0)
    {
        s.SetTokensRemaining(false);
        return std::string();
    }
    char* p = cursor;
    bool single = false;
    bool dbl = false;
    for (; *p != 0; ++p)
    {
        if (*p == '\'' && !dbl)
            single = !single;
        else if (*p == '"' && !single)
            dbl = !dbl;
        else if (*p == ' ' && !single && !dbl)
            break;
    }
    std::string token(cursor, static_cast<size_t>(p - cursor));
    s.SetTokenCursor(*p != 0 ? p + 1 : p);
    return token;
}

// The XML step position taken into the text: below 0 reads from the start.
int StepPosition(String const& s)
{
    int pos = s.XMLStepPosition();
    if (pos < 0) return 0;
    return pos > s.Len() ? s.Len() : pos;
}

// Moves pos past every comment that starts there, one after another. An
// unterminated comment runs to the end of the text.
int SkipComments(char const* text, int pos, Brackets const& b)
{
    while (text[pos] == b.open && text[pos + 1] == '-' && text[pos + 2] == '-')
    {
        // The end mark may begin at the first "-", so "<-->" is a whole comment.
        char const* end = std::strstr(text + pos + 1, b.commentEnd);
        if (end == nullptr) return pos + static_cast<int>(std::strlen(text + pos));
        pos = static_cast<int>(end - text) + 3;
    }
    return pos;
}

bool ReadElement(String& self, String& name, String& body, Array<String>* attributes,
                 Brackets const& b, bool zml)
{
    if (attributes != nullptr) attributes->Reset();
    name = "";
    body = "";
    if (self.XMLStepPosition() >= self.Len()) return false;
    char const* text = static_cast<String const&>(self).c();
    int pos = StepPosition(self);

    char const* open = std::strchr(text + pos, b.open);
    if (open == nullptr)
    {
        self.SetXMLStepPosition(pos + static_cast<int>(std::strlen(text + pos)));
        return false;
    }
    char const* close = std::strchr(open + 1, b.close);
    if (close == nullptr)
    {
        self.SetXMLStepPosition(static_cast<int>(open + 1 - text) +
                                static_cast<int>(std::strlen(open + 1)));
        return false;
    }
    String tag(std::string(open + 1, static_cast<size_t>(close - open - 1)).c_str());
    self.SetXMLStepPosition(static_cast<int>(close + 1 - text));
    if (tag.ParseXMLTag(name, attributes)) return true;

    char const* wanted = static_cast<String const&>(name).c();
    size_t wantedLength = std::strlen(wanted);
    std::string out;
    int depth = 0;
    for (char const* q = close + 1;; ++q)
    {
        char c = *q;
        if (c == 0)
        {
            ReportMarkupError(std::string(b.readerName) + " Error: End tag (" + wanted +
                              ") not found.");
            self.SetXMLStepPosition(static_cast<int>(q - text));
            name = "";
            body = "";
            return false;
        }
        if (c == '\r') continue;
        if (c == '\n' && out.empty()) continue;
        if (c == b.open)
        {
            bool closing = q[1] == '/';
            // The closing tag of this element: the name, then the close byte.
            bool ownEnd = closing && StartsWithNameI(q + 2, wanted, wantedLength) &&
                          q[2 + wantedLength] == b.close;
            if (closing && depth == 0)
            {
                if (ownEnd)
                {
                    self.SetXMLStepPosition(static_cast<int>(q + 2 + wantedLength - text));
                    while (!out.empty() && static_cast<unsigned char>(out.back()) < 32)
                        out.pop_back();
                    body = out.c_str();
                    return true;
                }
                if (!zml)
                {
                    ReportMarkupError("PARSEXML Error: Too many closing tags found.");
                    self.SetXMLStepPosition(static_cast<int>(q - text));
                    name = "";
                    body = "";
                    return false;
                }
            }
            else if (!zml)
            {
                // Any other tag nests: openings (self-closing and comment tags
                // included) go one deeper, closings one back.
                depth += closing ? -1 : 1;
            }
            else if (ownEnd)
            {
                --depth;
            }
            else if (!closing && StartsWithNameI(q + 1, wanted, wantedLength) &&
                     (q[1 + wantedLength] == b.close || q[1 + wantedLength] == ' '))
            {
                // In ZML only tags with the element's own name nest.
                ++depth;
            }
        }
        out += c;
    }
}

String FindElement(String& self, String const& wanted, bool zml)
{
    self.SetXMLStepPosition(0);
    char const* want = wanted.c();
    for (;;)
    {
        String name;
        String body;
        bool read = zml ? self.ParseZML(name, body) : self.ParseXML(name, body);
        if (!read) return String("");
        if (name.CompareI(want) == 0) return body;
    }
}

char StepChar(String& self, Brackets const& b)
{
    char const* text = static_cast<String const&>(self).c();
    int pos = SkipComments(text, StepPosition(self), b);
    char c = text[pos];
    self.SetXMLStepPosition(c == 0 ? pos : pos + 1);
    return c;
}

bool StepPiece(String& self, String& piece, Brackets const& b)
{
    piece = "";
    char const* text = static_cast<String const&>(self).c();
    int pos = StepPosition(self);
    if (self.XMLStepPosition() >= self.Len() || text[pos] == 0) return false;
    std::string out;
    bool tag = text[pos] == b.open && !(text[pos + 1] == '-' && text[pos + 2] == '-');
    if (tag)
    {
        out += text[pos++];
        for (;;)
        {
            pos = SkipComments(text, pos, b);
            char c = text[pos];
            if (c == 0) break;
            out += c;
            ++pos;
            if (c == b.close) break;
        }
    }
    else
    {
        for (;;)
        {
            pos = SkipComments(text, pos, b);
            char c = text[pos];
            if (c == 0 || c == b.open) break;
            out += c;
            ++pos;
        }
    }
    piece = out.c_str();
    self.SetXMLStepPosition(pos);
    return true;
}
}  // namespace

bool String::ParseXMLTag(String& name, Array<String>* attributes)
{
    name = "";
    if (attributes != nullptr) attributes->Reset();

    if (mData != nullptr)
    {
        int start = 0;
        int end = mLength;
        while (start < end && IsBlankOrControl(mData[start])) ++start;
        while (end > start && IsBlankOrControl(mData[end - 1])) --end;
        if (start > 0 || end < mLength) SetBytes(mData + start, end - start);
    }
    char* text = c();
    mCursor = text;
    mTokensRemaining = true;

    std::string first = NextTagToken(*this);
    for (;;)
    {
        std::string token = NextTagToken(*this);
        if (token.empty()) break;
        if (token.back() == '/') token.pop_back();
        if (token.empty()) continue;
        if (attributes != nullptr) attributes->Add(FromStdString(token));
    }
    if (!first.empty() && first.back() == '/') first.pop_back();
    name = first.c_str();
    return mLength > 0 && mData[mLength - 1] == '/';
}

bool String::ParseZMLTag(String& name, Array<String>* attributes)
{
    return ParseXMLTag(name, attributes);
}

bool String::ParseXML(String& name, String& body, Array<String>* attributes)
{
    return ReadElement(*this, name, body, attributes, kXML, false);
}

bool String::ParseZML(String& name, String& body, Array<String>* attributes)
{
    return ReadElement(*this, name, body, attributes, kZML, true);
}

String String::GetXML(String const& name)
{
    return FindElement(*this, name, false);
}

String String::GetZML(String const& name)
{
    return FindElement(*this, name, true);
}

void String::TokenizeXML(Array<StringString>& out)
{
    mXMLPos = 0;
    for (;;)
    {
        StringString pair;
        if (!ParseXML(pair.mFirst, pair.mSecond)) return;
        out.Add(pair);
    }
}

char String::StepXMLChar()
{
    return StepChar(*this, kXML);
}

char String::StepZMLChar()
{
    return StepChar(*this, kZML);
}

bool String::StepXML(String& piece)
{
    return StepPiece(*this, piece, kXML);
}

bool String::StepZML(String& piece)
{
    return StepPiece(*this, piece, kZML);
}
