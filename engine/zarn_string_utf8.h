// StringUTF8: a String read as UTF-8, one code point at a time.
//
// The read position lives in the String's UTF-8 cursor block (a separately
// allocated byte pointer) and is created on first use at the first byte. The
// decoder does not validate: malformed bytes decode to defined values instead
// of failing, and no walk ever reads past the text's terminator.
//
// Code points are decoded the way the Unicode consortium's reference
// converter does: start at 0, and for the lead byte and each continuation byte
// (0x80 to 0xBF) after it multiply by 64 and add the byte; subtract the entry
// of the converter's offset table for the number of continuation bytes. A continuation
// byte at the read position decodes to its own value (128 to 191), and a run
// of continuation bytes ends after five, the longest sequence the table knows.
#pragma once

#include <cstdint>

#include "engine/zarn_string.h"

class StringUTF8 : public String
{
public:
    StringUTF8() = default;
    StringUTF8(char const* text) : String(text) {}
    // Shares the other's text; the read position is not copied.
    StringUTF8(String const& text) : String(text) {}
    StringUTF8(StringUTF8 const& other) : String(other) {}
    // Deletes the UTF-8 cursor block as well as releasing the text.
    ~StringUTF8() override;

    // Assignment keeps this object's read position block; the position is
    // taken back to the first byte when it no longer lies in the new text.
    StringUTF8& operator=(char const* text)
    {
        String::operator=(text);
        return *this;
    }
    StringUTF8& operator=(String const& other)
    {
        String::operator=(other);
        return *this;
    }
    StringUTF8& operator=(StringUTF8 const& other)
    {
        String::operator=(other);
        return *this;
    }

    // --- Reading at the read position (0 / null for an unset or empty text) ---

    // The address of the byte at the read position; the position's byte index
    // is this minus c().
    char* HelpUTF8();
    // Sets the read position to byte pos (clamped to 0 .. length) and returns
    // the block that holds it.
    char** StartUTF8(int pos);
    // Decodes the code point at the read position and moves past it; at the
    // end of the text returns 0 and stays.
    uint32_t GetUTF8();
    // Decodes the code point at the read position without moving.
    uint32_t PeekUTF8();
    // Moves back by one code point: one byte, then over continuation bytes,
    // at most four bytes in all, never before the first byte.
    void RewindUTF8();

    // --- Counting and positions (the read position is left alone) ---

    // Number of code points.
    int LenUTF8();
    // Byte offset of code point n: 0 for n = 0, the byte length when n is
    // negative or at or past the number of code points.
    int PosUTF8(int n);
    // Code point n; 0 when n is negative or at or past the number of code points.
    uint32_t GetCharAt(int n);
    // Byte length of the code point that starts at byte pos (the step GetUTF8
    // would take there); 0 when pos lies outside the text.
    int PeekUTF8Len(int pos);

    // --- Editing (rebuilds the text; the read position returns to the start) ---

    // Encodes the code point and inserts it before code point n (appends for n
    // past the end or negative). 0, values above 0x10FFFF and negative values
    // whose low byte is 0 insert nothing; other negative values insert their
    // low byte.
    void InsertUTF8(int codepoint, int n);
    // Removes code point n; nothing when n is not a code point of the text.
    void DeleteUTF8(int n);

private:
    // The read position, created at the first byte when missing and taken
    // back to the first byte when it does not lie within the current text
    // (after an edit or an assignment); null for an unset or empty text.
    char* ReadPosition();
};

// Decodes the UTF-8 character at text[*at] (of length bytes) strictly (no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut by the end) and moves past it; a malformed
// byte is skipped alone and gives -1. The text's own input paths (typed text, pastes) use it.
int NextUTF8Character(unsigned char const* text, int length, int* at);
