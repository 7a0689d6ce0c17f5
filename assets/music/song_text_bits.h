// The song text's alphabet and bit packing: what every writer of BeepBox song texts needs to
// produce the fields the decoder (music/song_decoder.cpp) reads. Header-only, so that tools and
// tests use it without linking anything.
#pragma once

#include <string>
#include <vector>

// The character of a value 0..63 in the song text alphabet.
inline char SongChar(int value)
{
    static const char kAlphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
    return kAlphabet[value & 63];
}

// Packs numbers into bits, most significant first, and the bits into characters.
class SongBitWriter
{
public:
    void Write(int bits, int value)
    {
        for (int b = bits - 1; b >= 0; b--) mBits.push_back((value >> b) & 1);
    }

    // The inverse of the decoder's variable-length read: a run of 1 bits widening the field
    // from minBits, a 0, then value - minValue less what the narrower fields before it hold.
    void WriteLongTail(int minValue, int minBits, int value)
    {
        int rest = value - minValue;
        int bits = minBits;
        while (rest >= (1 << bits))
        {
            rest -= 1 << bits;
            mBits.push_back(1);
            bits++;
        }
        mBits.push_back(0);
        Write(bits, rest);
    }

    // The bits as characters, padded with zero bits to a multiple of six.
    std::string Encode() const
    {
        std::string out;
        for (size_t i = 0; i < mBits.size(); i += 6)
        {
            int v = 0;
            for (size_t b = 0; b < 6; b++) v = v * 2 + (i + b < mBits.size() ? mBits[i + b] : 0);
            out += SongChar(v);
        }
        return out;
    }

    int BitCount() const { return static_cast<int>(mBits.size()); }

private:
    std::vector<int> mBits;
};

// A pattern tag: "p", the count of length digits, the length in base-64 digits, the field.
inline std::string SongPatternTag(const std::string& field)
{
    std::string digits;
    for (size_t length = field.size(); length > 0 || digits.empty(); length /= 64)
        digits.insert(digits.begin(), SongChar(static_cast<int>(length % 64)));
    std::string out = "p";
    out += SongChar(static_cast<int>(digits.size()));
    return out + digits + field;
}

// A note of a pattern written as a new shape, up to its pitches (which follow it): not a
// remembered shape but a new one, its pitch count (a 1 bit per pitch past the first, closed by a
// 0 under four), one pin after the start at startVolume, no bend, and the end pin `length` parts
// on at endVolume (volumes 0..3).
inline void WriteSongNoteShape(SongBitWriter& bits, int pitchCount, int length, int startVolume,
                               int endVolume)
{
    bits.Write(1, 0);  // not a remembered shape
    bits.Write(1, 1);  // a new shape
    for (int k = 1; k < pitchCount; k++) bits.Write(1, 1);
    if (pitchCount < 4) bits.Write(1, 0);
    bits.WriteLongTail(1, 0, 1);  // one pin after the start
    bits.Write(2, startVolume);
    bits.Write(1, 0);  // no bend
    bits.WriteLongTail(1, 2, length);
    bits.Write(2, endVolume);
}

// A rest of `length` parts in a pattern.
inline void WriteSongRest(SongBitWriter& bits, int length)
{
    bits.Write(1, 0);
    bits.Write(1, 0);
    bits.WriteLongTail(1, 2, length);
}
