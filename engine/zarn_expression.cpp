/*
 * Computes a float from a short arithmetic text by recursive descent, and applies such values to
 * points and rectangles. ExpressionAt calls TermAt, which calls FactorAt, which goes back to
 * ExpressionAt one level deeper for parentheses, a minus sign or a SIN argument. The functions
 * share one piece of state, the token cursor inside the String, which Peek and Get move forward.
 * Math::Eval resets that cursor before it starts, and the String and ZarnRect methods below cut
 * their text into pieces and pass each piece to it.
 */
#include "engine/zarn_expression.h"

#include <cstdint>
#include <string>

#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"
#include "engine/zarn_truncate.h"

namespace TinyEvaluator
{
namespace
{

bool IsSkip(char c)
{
    return c == ' ' || c == 'f';
}

// The token cursor, kept inside the text: an unset cursor starts at the first
// character, and a cursor left outside the text (a finished token walk points
// one past the end) reads as the end. Null for a String without text.
char* Cursor(String& s)
{
    if (s.IsUnset()) return nullptr;
    char* data = s.c();
    char* p = s.TokenCursor();
    if (!p)
    {
        p = data;
        s.SetTokenCursor(p);
    }
    else
    {
        // The addresses are compared as integers because ordering pointers into different buffers
        // has no defined result. Testing at < first beforehand keeps the unsigned difference from
        // wrapping.
        const auto at = reinterpret_cast<uintptr_t>(p);
        const auto first = reinterpret_cast<uintptr_t>(data);
        if (at < first || at - first > static_cast<uintptr_t>(s.Len()))
        {
            p = data + s.Len();
            s.SetTokenCursor(p);
        }
    }
    return p;
}

bool IsDigitPeek(String& s)
{
    // Two Peek calls, the second only when the first passed: each may pass a skip
    // character.
    return Peek(s) >= '0' && Peek(s) <= '9';
}

// Declared ahead because the expression, term and factor levels call each other in a circle.
float ExpressionAt(String& s, int depth);

float FactorAt(String& s, int depth)
{
    if (IsKeyword(s, "SIN"))
    {
        // The argument is read from its own String with its own cursor, so s already stands after
        // the ')' when it is evaluated. "SIN(30)*40" evaluates "30", gets a sine of about 0.5, and
        // leaves "*40" for TermAt, giving about 20.
        String parameters = GetParameters(s);
        float x = ExpressionAt(parameters, depth + 1);
        x = x * kEnginePi;
        x = x / 180.0f;
        return cr_sinf(x);
    }
    if (IsDigitPeek(s) || Peek(s) == '.') return Number(s);
    if (Peek(s) == '(')
    {
        Get(s);
        const float v = ExpressionAt(s, depth + 1);
        Get(s);  // the closing ')', or whatever stands there
        return v;
    }
    if (Peek(s) == '-')
    {
        Get(s);
        // The operand is a whole Expression, even to the right of another operator: "4*-2+3" is 4
        // * -(2+3) = -20.
        return -ExpressionAt(s, depth + 1);
    }
    // The unknown character stays unread, so the callers' operator tests fail on it and the
    // evaluation winds down.
    return 0.0f;
}

float Flag(bool b)
{
    return b ? 1.0f : 0.0f;
}

// The three loops run once each, in order. An operator of an earlier stage met in a later one ends
// the Term: "1|2==2" gives 3 and leaves "==2" unread.
float TermAt(String& s, int depth)
{
    float v = FactorAt(s, depth);

    // Comparisons and shifts.
    for (;;)
    {
        if (!(Peek(s) == '>' || Peek(s) == '<' || Peek(s) == '=' || Peek(s) == '!')) break;
        const char op = Get(s);
        // Both sides lose their fraction before comparing, so "2.9>2" tests 2 > 2 and gives 0.
        const int32_t left = TruncateToInt(v);
        switch (op)
        {
        case '!':
            if (Peek(s) == '=')
            {
                Get(s);
                v = Flag(left != TruncateToInt(FactorAt(s, depth)));
            }
            else
            {
                // A prefix '!' arrives here because FactorAt returns 0 for it without reading it.
                // The value to its left is dropped: "!0" gives 1.
                v = Flag(TruncateToInt(FactorAt(s, depth)) == 0);
            }
            break;
        case '=':
            if (Peek(s) == '=') Get(s);
            v = Flag(left == TruncateToInt(FactorAt(s, depth)));
            break;
        case '>':
            if (Peek(s) == '=')
            {
                Get(s);
                v = Flag(left >= TruncateToInt(FactorAt(s, depth)));
            }
            else if (Peek(s) == '>')
            {
                Get(s);
                // The mask keeps the count within 0 to 31, since shifting a 32-bit value by 32 or
                // more is undefined. A count of 33 shifts by 1.
                const int32_t count = TruncateToInt(FactorAt(s, depth)) & 31;
                v = static_cast<float>(left >> count);
            }
            else
            {
                v = Flag(left > TruncateToInt(FactorAt(s, depth)));
            }
            break;
        default:  // '<'
            if (Peek(s) == '=')
            {
                Get(s);
                v = Flag(left <= TruncateToInt(FactorAt(s, depth)));
            }
            else if (Peek(s) == '<')
            {
                Get(s);
                const int32_t count = TruncateToInt(FactorAt(s, depth)) & 31;
                // The shift is done on the unsigned value so that a negative left side or a bit
                // moved into the sign stays defined: "1<<31" gives -2147483648.
                v = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(left) << count));
            }
            else
            {
                v = Flag(left < TruncateToInt(FactorAt(s, depth)));
            }
            break;
        }
    }

    // Bit operations ("&&" and "||" are bitwise too).
    for (;;)
    {
        if (!(Peek(s) == '&' || Peek(s) == '|' || Peek(s) == '^')) break;
        const char op = Get(s);
        // The second character of a doubled operator is simply taken, so "6&&3" is 6 & 3 = 2.
        if ((op == '&' || op == '|') && Peek(s) == op) Get(s);
        const int32_t left = TruncateToInt(v);
        const int32_t right = TruncateToInt(FactorAt(s, depth));
        if (op == '&')
            v = static_cast<float>(left & right);
        else if (op == '|')
            v = static_cast<float>(left | right);
        else
            v = static_cast<float>(left ^ right);
    }

    // Products.
    for (;;)
    {
        if (!(Peek(s) == '*' || Peek(s) == '/')) break;
        const char op = Get(s);
        const float right = FactorAt(s, depth);
        if (op == '*')
            v = v * right;
        else
            v = v / right;
    }
    return v;
}

float ExpressionAt(String& s, int depth)
{
    // Tested before anything is read, so the levels 0 to kMaxDepth - 1 are evaluated and the next
    // one returns at once.
    if (depth >= kMaxDepth) return 0.0f;
    if (!Cursor(s)) return 0.0f;
    float v = TermAt(s, depth);
    for (;;)
    {
        // Operators of equal rank apply from the left: "5-2-1" is (5-2)-1 = 2.
        if (!(Peek(s) == '+' || Peek(s) == '-')) break;
        const char op = Get(s);
        const float t = TermAt(s, depth);
        if (op == '+')
            v = v + t;
        else
            v = v - t;
    }
    return v;
}

}  // namespace

char Peek(String& s)
{
    char* p = Cursor(s);
    if (!p) return 0;
    // The cursor moves although nothing is taken, so two Peeks in a row can pass two blanks. A
    // skip character is never the terminating zero, so the step stays inside the text.
    if (IsSkip(*p)) s.SetTokenCursor(++p);
    return *p;
}

char Get(String& s)
{
    char* p = Cursor(s);
    if (!p) return 0;
    if (IsSkip(*p)) ++p;
    const char c = *p;
    // Staying on the zero makes every further Get return 0 again, which is what ends the loop in
    // GetParameters on a missing ')'.
    if (c != 0) ++p;
    s.SetTokenCursor(p);
    return c;
}

bool IsKeyword(String& s, char const* keyword)
{
    if (!keyword) return false;
    char const* p = Cursor(s);
    if (!p) return *keyword == 0;
    int n = 0;
    // The text's terminating zero differs from any keyword character, so the comparison stops at
    // the end of the text.
    for (; keyword[n]; ++n)
        if (p[n] != keyword[n]) return false;
    // Get passes skip characters, so a keyword containing a blank or an 'f' would move the cursor
    // too far.
    for (int i = 0; i < n; ++i) Get(s);
    return true;
}

String GetParameters(String& s)
{
    String result;
    if (Peek(s) != '(') return result;
    Get(s);
    // Collected in a library string and stored once: appending to a String one
    // character at a time would copy the whole text for every character.
    std::string text;
    // Counts the inner parentheses still open; those are kept in the result. "((1+2)*3)" gives
    // "(1+2)*3".
    int level = 0;
    for (;;)
    {
        const char c = Get(s);
        if (c == 0) break;
        if (c == ')')
        {
            if (level == 0) break;
            --level;
        }
        else if (c == '(')
        {
            ++level;
        }
        text.push_back(c);
    }
    result = text.c_str();
    return result;
}

float Number(String& s)
{
    std::string text;
    while (IsDigitPeek(s) || Peek(s) == '.') text.push_back(Get(s));
    if (text.empty()) return 0.0f;
    return static_cast<float>(TextToDouble(text.c_str()));
}

float Factor(String& s)
{
    return FactorAt(s, 0);
}

float Term(String& s)
{
    return TermAt(s, 0);
}

float Expression(String& s)
{
    return ExpressionAt(s, 0);
}

}  // namespace TinyEvaluator

float Math::Eval(String s)
{
    // The text may come with a cursor left by earlier token reading; clearing it makes the
    // evaluation start at the first character.
    s.SetTokenCursor(nullptr);
    return TinyEvaluator::Expression(s);
}

String String::Evaluate() const
{
    String result;
    result.ParseDouble(Math::Eval(*this), kFormatDefault);
    return result;
}

void String::ToPointEval(float& x, float& y) const
{
    const int comma = Find(',', 0);
    if (comma < 0)
    {
        x = Math::Eval(*this);
        y = Math::Eval(String(""));
        return;
    }
    // Only the first comma splits. "10*2,5+1" gives x = 20 and y = 6; in "1,2,3" the second comma
    // ends y's expression at 2.
    x = Math::Eval(GetSubString(0, comma));
    y = Math::Eval(GetSubString(comma + 1, Len() - comma - 1));
}

void ZarnRect::Tweak(String s)
{
    if (s.Len() == 0) return;
    const float x0 = x;
    const float y0 = y;
    for (String token = s.GetToken(';'); token.Len() > 0; token = s.GetNextToken(';'))
    {
        const int n = token.Find('=', 0);
        // At least one character must stand before '=', because both the key and the mode are read
        // from there.
        if (n < 1) continue;
        const float value = Math::Eval(token.GetSubString(n + 1, token.Len() - n - 1));
        // The character just before '=' picks the operation: "w+=10" adds, "w-=10" subtracts, and
        // "w=10" sets because the character is the key itself.
        const char mode = token[n - 1];
        char key = token[0];
        // A leading lower-case 'm' is passed over, so "mx=5" acts as "x=5". It is tested before
        // the key's case is folded.
        if (key == 'm') key = token[1];
        key = FoldAZ(key);

        float* field = nullptr;
        switch (key)
        {
        case 'x': field = &x; break;
        case 'y': field = &y; break;
        case 'w':
        case 'r': field = &w; break;
        case 'h':
        case 'b': field = &h; break;
        case 'l':
        case 't':
        {
            // Moving the left or top edge changes the size the other way, so the opposite edge
            // stays put. With x = 10 and w = 50, "l=20" gives x = 20 and w = 40, and the right
            // edge stays at 60.
            float& edge = key == 'l' ? x : y;
            float& size = key == 'l' ? w : h;
            const float start = key == 'l' ? x0 : y0;
            if (mode == '-' || mode == '+')
            {
                const float delta = mode == '-' ? -value : value;
                edge += delta;
                size -= delta;
            }
            else
            {
                edge = value;
                size -= edge - start;
            }
            // Goes on to the next token; field is still null here, so the shared assignment below
            // must not be reached.
            continue;
        }
        default: continue;
        }
        if (mode == '-')
            *field += -value;
        else if (mode == '+')
            *field += value;
        else
            *field = value + 0.0f;
    }
}
