// The pieces of the song text decoder that tests and tools reach: the character-value rule and
// the bit-field reader. The decoder itself is BeepBoxSong::Load (music/song_decoder.cpp).
#pragma once

#include <cstdint>

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

// Set by any byte of 0x80 or above that the decoder reads as a value; cleared by every Load.
extern bool gBadSong;

// The value 0..63 of a character of the URL-safe base-64 alphabet ("0"-"9", "a"-"z", "A"-"Z",
// "-" and "." 62, "_" 63); 0 for any other character below 0x80; 0 and gBadSong for a byte of
// 0x80 or above.
int Base64CharCodeToInt(char c);

// Unpacks the characters [first, end) of a text into bits (six per character, most significant
// first) and reads numbers from them. Characters outside the text read as 0. Reads past the
// last bit of the range yield 0 bits and set the overrun flag; so does a variable-length number
// too large for 32 bits.
class BitFieldReader
{
public:
    BitFieldReader(String text, int first, int end);

    // The next n bits as an unsigned number, first bit most significant; n <= 0 reads nothing.
    // At most 31 bits are kept; wider reads set the overrun flag.
    int Read(int n);
    // A variable-length number of at least minValue, with at least minBits bits.
    int ReadLongTail(int minValue, int minBits);

    // True once a read went past the range or a number did not fit.
    bool Overrun() const { return mOverrun; }
    // Bits in the range (six per character).
    int64_t BitCount() const { return mBitCount; }

private:
    int NextBit();

    Array<char> mBits;  // the bits of the characters that lie inside the text
    int64_t mBitCount;  // all bits of the range, including characters past the text's end
    int64_t mReadPosition = 0;
    bool mOverrun = false;
};
