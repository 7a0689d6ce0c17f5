// TinyEvaluator: the single-precision calculator for short arithmetic texts such as the values
// in markup tags and in rectangle and point texts ("160*2+8", "SIN(30)*40").
//
// A recursive-descent reader over a String's token cursor, one character at a time. The grammar
// is its own and texts written for it rely on its exact rules:
//   - the blank and the letter 'f' are skip characters: Peek and Get each pass at most one of
//     them before looking (so "1.5f" reads as 1.5, "1 2" as 12, but "1  2" as 1);
//   - an Expression is Terms joined by + and - (left to right, loosest);
//   - a Term is one Factor followed by three stages in this fixed order, each right operand a
//     single Factor: comparisons and shifts (> >= >> < <= << = == ! !=, on integer parts, giving
//     1 or 0), then bit operations (& && | || ^, all bitwise on integer parts), then * and /;
//     so "2*3<5" is 6 and "1<2*3" is 3;
//   - a Factor is SIN(degrees) (upper case, directly at the cursor), a number (digits and dots,
//     no exponent), a parenthesised Expression, or '-' followed by an Expression (the unary minus
//     takes the whole rest: "-2+3" is -5); anything else is 0 and usually ends the expression.
// Integer parts are taken by truncation toward zero (TruncateToInt: NaN and values outside the
// int range give INT32_MIN); shift counts are taken modulo 32.
//
// Nesting (parentheses, unary minus, SIN arguments) is limited to kMaxDepth levels: a deeper
// Expression reads nothing and is worth 0, so no text can recurse without bound. Every loop
// consumes at least one character per turn and the cursor never passes the end of the text.
#pragma once

#include "engine/zarn_string.h"

namespace TinyEvaluator
{

// Deepest nesting of Expressions (parentheses, unary minus, SIN arguments) that is evaluated.
constexpr int kMaxDepth = 100;

// Passes one skip character at the cursor, then returns the character there without taking it.
char Peek(String& s);
// Passes one skip character at the cursor, then returns the character there and takes it (the
// terminating zero is returned but never passed).
char Get(String& s);
// True when the characters at the cursor (no skipping first) equal keyword; the cursor then
// moves past it with one Get per character. An empty keyword is true without moving.
bool IsKeyword(String& s, char const* keyword);
// When Peek gives '(': the text up to the matching ')' (both taken, the ')' not included; a
// missing ')' at the end is accepted). Otherwise an empty String.
String GetParameters(String& s);

// The grammar levels; each returns its value and leaves the cursor after what it read.
float Number(String& s);
float Factor(String& s);
float Term(String& s);
// Sets an unset cursor to the start of the text first; a String without text gives 0.
float Expression(String& s);

}  // namespace TinyEvaluator
