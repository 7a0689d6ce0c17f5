// String: the engine's byte text with a shared, reference-counted buffer.
//
// Copying a String shares its buffer (one count increment); every change builds
// a new buffer of exactly the needed size and leaves the old one to its other
// holders. A String that was never given a text is "unset": c() reads it as the
// empty text, but comparisons treat it as a null text. Texts are plain bytes;
// case folding touches only A to Z, and bytes compare as signed values.
//
// One thread at a time may use a String and every String sharing its buffer:
// the share count is a plain integer.
#pragma once

#include <cstdint>

template <class T>
class Array;
class StringString;
class ZarnRect;

class String
{
public:
    // --- Construction, assignment and release ---
    String() = default;
    String(char const* text);
    String(String const& other);
    virtual ~String();

    String& operator=(char const* text);
    String& operator=(String const& other);

    // Lets go of the buffer (deleting it when this was the last holder) and
    // clears the token cursor and length. Flags, XML step position and the
    // UTF-8 cursor block stay.
    virtual void Free();

    // --- Access ---
    // The text; an unset String first gets a buffer holding the empty text, so
    // the result is never null.
    char* c();
    operator char*() { return c(); }
    // Read-only view for const Strings: an unset String reads as "".
    char const* c() const;

    // Byte i while 0 <= i < position of the first zero byte; otherwise a
    // reference to one shared zero byte that must not be written.
    virtual char& operator[](int i);

    int Len() const { return mLength; }
    bool IsUnset() const { return mData == nullptr; }
    // Number of Strings holding this buffer (0 when unset).
    int Shares() const { return mShares ? *mShares : 0; }

    // --- Concatenation: each returns a new String ---
    String operator+(char const* text) const;
    String operator+(String const& other) const;
    // Always appends the byte, also a zero byte (the length then counts it).
    String operator+(char c) const;
    // Appends the decimal text of the value.
    virtual String operator+(int value) const;

    // --- Appending in place ---
    String& operator+=(char const* text);
    String& operator+=(String const& other);
    String& operator+=(char c);
    String& operator+=(unsigned char c);
    String& operator+=(int value);

    // --- Comparison: -1, 0 or 1 ---
    int CompareS(char const* text) const;
    int CompareI(char const* text) const;
    // Compare at most the first n bytes (a prefix test). For CompareI, n = -1
    // means the argument's length.
    int CompareS(char const* text, int n) const;
    int CompareI(char const* text, int n) const;

    // Equality is exact when the case-sensitive flag is set, else ignores the
    // case of A to Z.
    bool operator==(char const* text) const;
    bool operator==(String const& other) const;
    bool operator!=(char const* text) const { return !(*this == text); }
    bool operator!=(String const& other) const { return !(*this == other); }

    // True when the first n bytes agree, a slash or backslash in other
    // matching any byte; n < 0 means the longer of the two lengths.
    bool CompareFilename(String other, int n) const;

    // --- Hashing: multiply-by-33 with exclusive or, starting at 5381 ---
    uint64_t GetHash() const;                   // 0 for an unset String
    uint64_t GetHashI() const;                  // A to Z folded to lower case first
    static uint64_t GetHash(char const* text);  // 0 for null
    static uint64_t GetHashI(char const* text);
    // At most the first n bytes; a negative n sets no limit.
    static uint64_t GetHash(char const* text, int n);
    static uint64_t GetHashI(char const* text, int n);

    // --- State used by token stepping, markup stepping and StringUTF8 ---
    bool IsCaseSensitive() const { return mCaseSensitive; }
    void SetCaseSensitive(bool on) { mCaseSensitive = on; }
    char* TokenCursor() const { return mCursor; }
    void SetTokenCursor(char* cursor) { mCursor = cursor; }
    bool TokensRemaining() const { return mTokensRemaining; }
    void SetTokensRemaining(bool on) { mTokensRemaining = on; }
    int XMLStepPosition() const { return mXMLPos; }
    void SetXMLStepPosition(int pos) { mXMLPos = pos; }

    // --- Editing in place (zarn_string_edit.cpp) ---
    // Positions below 0 mean 0, positions past the length mean the length.
    // Most edits rebuild the buffer and clear the token cursor; Reverse, the
    // case changes and Replace(char, char, int) write in place on a private
    // copy and keep the token cursor's offset.
    void Insert(char const* text, int pos);
    void Insert(char const* text, int pos, int n);
    void Insert(String const& s, int pos);
    void Insert(String const& s, int pos, int n);
    void Insert(char c, int pos);
    void Insert(char c, int count, int pos);

    void Write(char c, int pos);
    void Write(char c, int count, int pos);
    void Write(char const* text, int pos);
    void Write(char const* text, int pos, int n);
    void Write(String const& s, int pos);
    void Write(String const& s, int pos, int n);

    void Delete(int pos, int count);
    // Keeps the first n bytes; n <= 0 makes the String unset.
    void Delete(int n);
    void Delete(char const* text);   // every exact occurrence
    void DeleteI(char const* text);  // first occurrence, ignoring case
    void Remove(char const* set);    // drops bytes found in the set
    void Filter(char const* set);    // keeps only bytes found in the set
    void RemoveNonPrintableCharacters();
    void RemoveLeadingSpaces();
    void RemoveTrailingSpaces();
    void RemoveExtraSpaces();
    void RemoveRedundantFilenameCharacters();

    bool Replace(char from, char to, int start);
    bool Replace(char const* search, char const* repl, int start);
    bool ReplaceI(char const* search, char const* repl, int start);
    void Replace(Array<StringString>& pairs, int start);

    void Uppercase();
    void Lowercase();
    void Capitalize(bool lowerFirst);
    String ToUpper() const;
    void Reverse();

    // Cuts or pads with spaces to exactly n bytes; n <= 0 makes it unset.
    void Size(int n);
    void Concatenate(char const* text, int n);
    void Concatenate(String const& s, int n);

    // A new[] copy of the text that the caller delete[]s; never null.
    char* c_copy();

    // --- Search and extraction (zarn_string_search.cpp) ---
    // Searches need 0 <= start < length, else they return -1.
    int Find(char c, int start) const;
    int FindI(char c, int start) const;
    int Find(char lo, char hi, int start) const;
    int Find(char const* text, int start) const;
    int FindI(char const* text, int start) const;
    int FindTail(char c) const;

    bool StartsWith(char const* text) const;
    bool EndsWith(char const* text) const;

    // Substrings are new Strings; an empty range gives an unset String.
    String GetSubString(int start, int count) const;
    String GetSegment(int start, int count) const;
    String GetSegmentBefore(char c) const;
    String GetSegmentBefore(String s) const;
    String GetSegmentAfter(String s) const;
    String GetSegmentAfter(char c) const;
    String RemoveTail(char c) const;
    String GetNotTail(char c) const;
    String GetTail(char c) const;

    bool GetWordAtPosition(int pos, int& start, int& length) const;
    bool GetWordStartingAtPosition(int pos, int& start, int& length) const;

    String GetQuotes() const;
    String GetLongestCommonSubsequence(String& other) const;

    // --- Tokens, numbers and lists (zarn_string_tokens.cpp) ---
    // A walk keeps its place in the token cursor: Get*Token starts it at the first byte and sets
    // the tokens-remaining flag, GetNext*Token returns the next token and leaves the cursor one
    // byte past the separator that ended it. The flag turns false only when a step starts at or
    // past the end, so callers loop while TokensRemaining(). An empty token is unset. Editing
    // the text ends a walk.
    String GetToken(char sep, bool keepSep = false);
    String GetNextToken(char sep, bool keepSep = false);
    // Code tokens: a separator inside '...' or "..." or inside parentheses does not split. At
    // the end the step returns the empty (set) text.
    String CGetToken(char sep, bool keepSep = false);
    String CGetNextToken(char sep, bool keepSep = false);
    // Quoted tokens: a separator inside '...' or "..." does not split; parentheses do not matter.
    String GetCodeToken(char sep, bool keepSep = false);
    String GetNextCodeToken(char sep, bool keepSep = false);
    // The text between the next open byte and its matching close byte (nested pairs included);
    // unset when no complete pair follows. The cursor is left on the close byte.
    // GetBracedToken starts at the first byte without touching the tokens-remaining flag.
    String GetBracedToken(char open, char close, bool keepBraces = false);
    String GetNextBracedToken(char open, char close, bool keepBraces = false);

    // List parsers: each restarts the walk, appends to the array and stops at the first empty
    // token. Numbers are read with the rules of atoi and atof, always in the C locale.
    void CParseArray(Array<int>& out);     // 1, 2 ,3
    void CParseArray(Array<String>& out);  // "a","b"  (any quoting byte)
    void CParseArray(Array<char>& out);    // 'a','b'  (first byte of each quoted text)
    // Points and rectangles: a sequence of "(x,y)" groups, or "(x,y,w,h)" groups for records
    // that also have w and h (ZarnPoint, ZarnRect); a missing number gives 0.
    template <class T>
    requires requires(T t) { t.x, t.y; }
    void CParseArray(Array<T>& out);

    // The next number at or after byte pos (sign, digits, "." and digits; no exponent), with
    // the token cursor moved just past it; unset when there is none.
    String GetNumber(int pos);
    // True for an optional sign, digits and an optional "." with digits, at least one digit.
    bool IsNumber() const;
    // The free IsNumber(char, bool), also reachable from inside String's own members.
    static bool IsNumber(char c, bool allowSign);
    // Reads two numbers ("(3, -4)"); both stay 0 unless both are present.
    void ToPoint(float& x, float& y) const;
    // Packs 8 text bytes into an integer, the first byte lowest; with tail (and at least 16
    // bytes) the 8 bytes that begin 16 bytes before the end. Missing bytes are 0.
    int64_t CastAsLongLong(bool tail) const;
    // Appends sep when the text is not empty, then the token.
    void AppendToken(String const& token, String const& sep);
    // --- end tokens ---

    // --- Evaluation (zarn_expression.cpp) ---
    // The text's value as an arithmetic expression (TinyEvaluator, from the start of the text),
    // with six decimals, or none when they are all zero: "1/4" gives "0.250000", "8/4" "2".
    String Evaluate() const;
    // x = Math::Eval of the text before the first comma (the whole text when there is none),
    // y = Math::Eval of the text after it (0 when there is none).
    void ToPointEval(float& x, float& y) const;
    // --- end evaluation ---

    // --- Formatting (zarn_string_format.cpp) ---
    // The engine's own printf-like formatter; every formatted text of the system comes from it.
    // Where it departs from printf:
    //   - doubles ignore width, justification and the flags; e, g and F render like f; the
    //     decimals are rounded half up from one extra digit and left out when they are all zero
    //     ("%.2f" of 3.0 is "3"), unless "-" follows the "." ("%.-2f" of 3.0 is "3.00");
    //   - x, X, o and b are signed ("%x" of -1 is "-1") unless the flag "u" or "^" precedes the
    //     conversion ("%ux" of -1 is "ffffffff"); b is binary, p is unsigned upper-case hex;
    //   - a precision on an integer gives leading zeros; "," groups thousands;
    //   - an unknown conversion character is copied as text ("%y" gives "y").
    // Arguments are typed and counted (FormatArg), so no format text can read past them: a
    // specifier that finds no argument left renders 0 or the empty text. Strings may be passed
    // as they are. To forward a formatting call, take "Args const&... args" and pass them on.
    class FormatArg;
    class FormatArgList;

    // The format word of one conversion: bit 0 zero fill, 1 signed, 2 "+", 3 blank, 4 left,
    // 5 alternate ("0x"), 6 lower-case digits, 7 precision given, 8 group thousands, 9 keep the
    // decimals of a double, 9-14 base (2 to 36, else 10), 15-22 width, 23-30 precision.
    static constexpr uint32_t kFormatDefault = 0x1402;  // base 10, signed

    // Empties the String, then sets it to the formatted text; a null format leaves it unset.
    void Format(char const* format, FormatArgList args);
    template <class... Args>
    void sprintf(char const* format, Args const&... args);

    // Renders the one specifier at "at" (which must point at a "%"); count receives the number
    // of format bytes it covered. Not at a "%": the empty String and a count of 1.
    static String ProcessSpecifier(char const* at, int& count, FormatArgList& args);

    // Renderings driven by a format word (0x1402 is the plain signed decimal).
    void ParseLong(int64_t value, uint32_t word);     // integers, converted modulo 2^32
    void ParseDouble(double value, uint32_t word);    // doubles ("%f")
    void ParseChar(char const* text, uint32_t word);  // texts padded to the width ("%s")

private:
    friend class StringFormatter;
    friend struct StringTokenWalk;
    // Reads the next "(...)" group of a list walk (the first when first is set) into count
    // floats; false at the first empty group.
    bool CParseNextGroup(bool first, float* values, int count);

public:
    // --- end formatting ---

    // --- URL and cloud-key encodings (zarn_string_encode.cpp) ---
    // Percent-encoding: space and the marks " # $ % & + , / : ; < = > ? @ [ \ ] ^ ` { | } ~
    // become "%" and two lower-case hexadecimal digits; every other byte is
    // copied. An unset or empty String gives an unset result.
    String GetURLEncode() const;
    // Replaces the text by GetURLEncode()'s (the empty text when that is unset).
    void URLEncode();
    // Every "%" and the up to two bytes after it become the byte they spell in
    // hexadecimal (nothing when they spell nothing or a zero byte); "+" stays.
    // An unset or empty String, or one that decodes to nothing, gives an
    // unset result.
    String GetURLDecode() const;
    // Replaces the text by GetURLDecode()'s (the empty text when that is unset).
    void URLDecode();
    // Cloud keys, in place: every byte a cloud key must not hold (space and
    // / \ : * " [ ] ; | = , . $ & + ? @ < > # % { } ^ `) and every esc byte
    // become esc and the byte's decimal code in three digits; Unencode turns
    // each esc and the up to three bytes after it back into one byte.
    void CloudKeyEncode(char esc);
    void CloudKeyUnencode(char esc);
    // --- end encodings ---

    // --- Markup stepping (zarn_string_markup.cpp) ---
    // A compact reader for XML-like markup ("<b>bold</b>", "<img src=x />")
    // and for ZML, the same with square brackets. Not a conforming XML parser:
    // no entities, processing instructions or CDATA. Comments run from "<--"
    // (ZML "[--") to "-->" (ZML "--]"). Reading starts at the XML step
    // position; a zero byte ends the text.

    // Parses the tag text held in this String (which is trimmed in place of
    // bytes 0 to 32 at both ends) into the name and, when an array is given,
    // the attribute tokens as written (quotes kept). Tokens are cut at single
    // blanks outside quotes; two blanks in a row end the list; a trailing "/"
    // is taken off each token and off the name. True when the tag text ends
    // in "/" (self-closing).
    bool ParseXMLTag(String& name, Array<String>* attributes = nullptr);
    bool ParseZMLTag(String& name, Array<String>* attributes = nullptr);
    // Reads the next element from the XML step position: its name, its body
    // (nested elements kept verbatim, carriage returns dropped, leading line
    // feeds dropped, trailing bytes 0 to 31 trimmed) and its attributes. True
    // when an element was read; false with an empty name and body otherwise,
    // with a message on the console for a missing end tag or a stray closing
    // tag. A self-closing tag gives true and an empty body.
    bool ParseXML(String& name, String& body, Array<String>* attributes = nullptr);
    bool ParseZML(String& name, String& body, Array<String>* attributes = nullptr);
    // The body of the first top-level element with the name (ignoring the case
    // of A to Z); the empty text when there is none.
    String GetXML(String const& name);
    String GetZML(String const& name);
    // Appends a (name, body) pair for every top-level element.
    void TokenizeXML(Array<StringString>& out);
    // The next byte at the XML step position, comments skipped; 0 at the end.
    char StepXMLChar();
    char StepZMLChar();
    // The next piece at the XML step position: a tag ("<" up to and including
    // the next ">", or to the end) or a run of text up to the next "<" that
    // does not open a comment; comments are skipped wherever they stand. False
    // (with an empty piece) when the position is at the end.
    bool StepXML(String& piece);
    bool StepZML(String& piece);
    // --- end markup ---

    // --- Base64 and URL query values (zarn_base64.cpp) ---
    // Base64 (standard alphabet, "=" padding, no line breaks) of the text up to
    // its first zero byte; an empty text gives an unset String.
    String GetBase64Encode() const;
    void Base64Encode();
    // Decodes the Base64 text up to the end, the first "=" or the first byte
    // outside the alphabet. Zero bytes in the result are dropped, since the
    // result is a text. A single leftover character gives nothing.
    String GetBase64Decode() const;
    void Base64Decode();
    // The query is the text after the first "?" (the whole text when there is
    // none or nothing follows it), cut at "&" up to the first empty piece.
    // Empties out and appends each raw 'name=value' piece.
    void ParseAllURLValues(Array<String>& out) const;
    // The value of the first piece whose name (before its first "=") equals
    // name ignoring the case of A to Z; unset when there is none. Values are
    // returned as they stand: no percent-decoding.
    String ParseURLValue(char const* name) const;
    // --- end base64 ---

    // --- Code texts and value texts (zarn_string_code.cpp) ---
    // Tokenizers: each empties out, restarts the token walk and appends tokens until one is
    // empty or the text ends ("a,,b" gives only "a"). TokenizeCode does not split inside quotes
    // and cleans each token: trimmed, runs of one repeated blank collapsed, tabs turned into
    // blanks, bytes below 32 removed (the empty test comes first, so "a, ,b" gives "a", "", "b").
    void Tokenize(char sep, Array<String>& out);
    void TokenizeCode(char sep, Array<String>& out);
    // Code blocks "name { body }": GetNextCodeBlock reads the next block from the token cursor
    // (the start when it is unset); GetCodeBlock from the start. The name is the text between
    // the previous "}" or ";" and the "{", cleaned as TokenizeCode cleans; the body is the text
    // between the matched braces, cleaned the same way with line comments removed, so it comes
    // back as one line. False, with both outs empty, when no complete named block follows.
    bool GetCodeBlock(String& name, String& body);
    bool GetNextCodeBlock(String& name, String& body);
    // Appends (name, body) for every block from the start; true when out then holds anything.
    bool GetCodeBlocks(Array<StringString>& out);
    // The raw text between the braces of the block named name: only the first occurrence of the
    // name (ignoring the case of A to Z) is tried, and only blanks may stand between it and the
    // "{". Unset when there is no such block or its braces are not matched.
    String GetCodeBlockByName(String const& name) const;
    // Removes every "//" and what follows it up to (not including) the next line feed.
    void RemoveCodeComments();
    // The value of "name=value" in a sep-separated list (name compared ignoring the case of A to
    // Z; "a=1;b=2" with "B" gives "2"); unset when the name is not there.
    String GetParam(String const& name, char sep);
    // "x,y-w,h": the separating "-" is the first one right after a digit or a blank, any other
    // "-" is a sign. Without a separating "-" the text is read as the position, with size 0.
    ZarnRect ToRect() const;
    // True for "true", "yes", "on" and "1" (ignoring the case of A to Z); "random" gives a
    // random answer from rand(); anything else false.
    bool ToBool() const;
    // Longest common subsequence length over the greater length: 1 when both texts are empty,
    // 0 when only one is.
    float PercentSimilar(String const& other) const;
    // --- end code texts ---

protected:
    // Writes the decimal text of value (minus sign, digits, no padding) to out,
    // which must hold 12 bytes, and returns its length (terminator excluded).
    static int DecimalText(int value, char* out);

    // Appends count bytes (read before anything is released, so they may lie
    // in this String's own buffer) by building a new buffer; the token cursor
    // keeps its offset.
    void AppendBytes(char const* bytes, int count);

    // Replaces the text with a copy of count bytes (which may lie in the own
    // buffer) in a new buffer of exactly count + 1 bytes; the token cursor is
    // cleared. This is the rebuild step of the editing operations.
    void SetBytes(char const* bytes, int count);

    // A text length that is about to be allocated; a length that does not fit
    // in a String (more than INT32_MAX - 1 bytes) throws std::length_error.
    static int FitLength(int64_t length);

    // Rebuilds the text as: the bytes before pos, then count bytes (copied
    // from bytes, or count copies of fill when bytes is null), then the bytes
    // from pos + cut on. pos and cut must lie inside the text. The source is
    // read before the old buffer is released; the token cursor is cleared.
    void Splice(int pos, int cut, char const* bytes, int count, char fill);

    // Takes a buffer of its own when the current one is shared, keeping the
    // token cursor's offset; the in-place edits call it before writing.
    void MakeUnique();

    // Allocates a buffer of length + 1 bytes (the last one zeroed) with a share
    // count of 1 and stores it as this String's text, after releasing the old
    // one. Returns the buffer for the caller to fill.
    char* NewBuffer(int length);

    // The record. Exactly length + 1 bytes, the last one zero; null while unset.
    char* mData = nullptr;
    // Next position for token stepping; null when unset.
    char* mCursor = nullptr;
    // Separately allocated count shared by every holder; null exactly when
    // mData is null.
    int32_t* mShares = nullptr;
    int32_t mLength = 0;
    // StringUTF8's read position, allocated on first use (a block holding one
    // byte pointer); a plain String never touches it.
    char** mUTF8Block = nullptr;
    bool mTokensRemaining = false;
    bool mCaseSensitive = false;
    int32_t mXMLPos = 0;
};

// A pair of Strings: a search text and its replacement, a name and a body, a
// tag and its text. [0] is the first, [1] the second (index taken modulo 2).
class StringString
{
public:
    virtual ~StringString() = default;
    virtual String& operator[](int i) { return (i & 1) ? mSecond : mFirst; }

    String mFirst;
    String mSecond;
};

// The next String of a global ring of ten scratch Strings into which value
// types write their ToString texts; a text stays valid until ten further
// calls. Main thread only.
String& GetDiscardableString();

// c with A to Z folded to a to z and every other byte as it is, whatever the locale: the one
// fold of every case-blind comparison, search and name match.
constexpr char FoldAZ(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The byte classes of the engine's readers, the same whatever the locale.
constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
// White space as the C locale's isspace sees it: space, tab, newline, vertical tab, form feed,
// carriage return.
constexpr bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
// Spaces and control bytes: the bytes 0 to 32.
constexpr bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
// '/' or '\\', the folder separators of the paths the engine reads.
constexpr bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}
// The value of a hexadecimal digit of either case; -1 for any other byte.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// True when the first n bytes of a and b are pairwise equal and none is the
// zero byte; n <= 0 gives true. CompI folds A to Z.
bool Comp(char const* a, char const* b, int n);
bool CompI(char const* a, char const* b, int n);

// --- Formatting free functions (Sprintf) ---

// One argument of the formatter, tagged with its kind. Every integer, floating and pointer
// type converts implicitly; texts are char pointers or Strings. A conversion that asks for
// another kind converts (an int given to "%f" prints as a double, a double given to "%d" is
// truncated); a missing argument reads as 0 or a null text.
class String::FormatArg
{
public:
    FormatArg() = default;
    FormatArg(bool v) : mKind(Kind::Signed) { mValue.i = v ? 1 : 0; }
    FormatArg(char v) : mKind(Kind::Signed) { mValue.i = v; }
    FormatArg(signed char v) : mKind(Kind::Signed) { mValue.i = v; }
    FormatArg(unsigned char v) : mKind(Kind::Signed) { mValue.i = v; }
    FormatArg(short v) : mKind(Kind::Signed) { mValue.i = v; }
    FormatArg(unsigned short v) : mKind(Kind::Signed) { mValue.i = v; }
    FormatArg(int v) : mKind(Kind::Signed) { mValue.i = v; }
    FormatArg(long v) : mKind(Kind::Signed) { mValue.i = v; }
    FormatArg(long long v) : mKind(Kind::Signed) { mValue.i = v; }
    FormatArg(unsigned v) : mKind(Kind::Unsigned) { mValue.u = v; }
    FormatArg(unsigned long v) : mKind(Kind::Unsigned) { mValue.u = v; }
    FormatArg(unsigned long long v) : mKind(Kind::Unsigned) { mValue.u = v; }
    FormatArg(float v) : mKind(Kind::Real) { mValue.d = v; }
    FormatArg(double v) : mKind(Kind::Real) { mValue.d = v; }
    FormatArg(long double v) : mKind(Kind::Real) { mValue.d = static_cast<double>(v); }
    FormatArg(char const* v) : mKind(Kind::Text) { mValue.t = v; }
    FormatArg(String const& v) : mKind(Kind::Text) { mValue.t = v.c(); }
    FormatArg(decltype(nullptr)) : mKind(Kind::Text) { mValue.t = nullptr; }
    FormatArg(void const* v) : mKind(Kind::Address) { mValue.p = v; }

    int32_t AsInt() const;  // the low 32 bits, as an int argument slot reads
    int64_t AsLong() const;
    double AsDouble() const;
    char const* AsText() const;  // null unless the argument is a text

private:
    enum class Kind : uint8_t
    {
        Missing,
        Signed,
        Unsigned,
        Real,
        Text,
        Address
    };
    Kind mKind = Kind::Missing;
    union
    {
        int64_t i;
        uint64_t u;
        double d;
        char const* t;
        void const* p;
    } mValue{};
};

// A counted run of arguments with a read position; reading past the end gives a missing
// argument.
class String::FormatArgList
{
public:
    FormatArgList() = default;
    FormatArgList(FormatArg const* args, int count) : mArgs(args), mCount(count) {}
    FormatArg const& Next();
    int Remaining() const { return mCount - mNext; }

private:
    FormatArg const* mArgs = nullptr;
    int mCount = 0;
    int mNext = 0;
};

template <class... Args>
void String::sprintf(char const* format, Args const&... args)
{
    FormatArg const list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg()};
    Format(format, FormatArgList(list, static_cast<int>(sizeof...(Args))));
}

// A new String holding the formatted text.
String Sprintf(char const* format, String::FormatArgList args);
template <class... Args>
String Sprintf(char const* format, Args const&... args)
{
    String::FormatArg const list[sizeof...(Args) + 1] = {String::FormatArg(args)...,
                                                         String::FormatArg()};
    return Sprintf(format, String::FormatArgList(list, static_cast<int>(sizeof...(Args))));
}

// Ready-made renderings.
String IntToString(int value, bool group = false);  // "-1234", grouped "-1,234"
// Six decimals, trailing zero decimals dropped as for "%f"; the flags have no effect.
String FloatToString(float value, bool group = false, bool alternate = false);
String SuperscriptNumber(int value);  // English ordinal: "1st", "22nd", "13th"
// "Sunday, March 3rd, 2024"; a negative weekday leaves it out ("March 3rd, 2024").
String FormatDate(int month, int day, int year, int weekday);
String FormatTime(int hour, int minute);  // 12-hour clock: "12:05am", "1:30pm"

// Number texts of the token and list parsers, with the rules of atoi and atof but always in the
// C locale, whatever locale the process has set.
int TextToInt(char const* text);
double TextToDouble(char const* text);
// True for "." and the digits, and with allowSign also for "+" and "-".
bool IsNumber(char c, bool allowSign);

template <class T>
requires requires(T t)
{
    t.x, t.y;
}
void String::CParseArray(Array<T>& out)
{
    constexpr bool kRect = requires(T t)
    {
        t.w, t.h;
    };
    float values[4] = {};
    for (bool first = true; CParseNextGroup(first, values, kRect ? 4 : 2); first = false)
    {
        T item;
        item.x = values[0];
        item.y = values[1];
        if constexpr (kRect)
        {
            item.w = values[2];
            item.h = values[3];
        }
        out.Add(item);
    }
}
// --- end formatting free functions ---
