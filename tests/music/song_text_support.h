// Builders of BeepBox song texts for the music tests: base-64 characters, a bit writer for the
// bar and pattern fields, and small complete songs.
#pragma once

#include <string>
#include <vector>

// The character of a value 0..63 in the song text alphabet.
char SongChar(int value);

class SongBitWriter
{
public:
    void Write(int bits, int value);
    // The inverse of the decoder's variable-length read.
    void WriteLongTail(int minValue, int minBits, int value);
    // The bits as characters, padded with zero bits to a multiple of six.
    std::string Encode() const;
    int BitCount() const { return static_cast<int>(mBits.size()); }

private:
    std::vector<int> mBits;
};

// A pattern tag ("p", the length digits, the field) for a field of encoded characters.
std::string PatternTag(const std::string& field);

struct OneNoteSong
{
    int version = 6;
    int wave = 1;            // chip wave
    int instrumentType = 0;  // 0 chip, 1 FM
    int volume = 0;
    int transition = 1;
    int noteLength = 8;  // parts; the bar is 32 parts
    int pitchIndex = 0;  // index into the recent pitches (channel octave 3: 48, 55, 60, ...)
    int pitchCount = 1;  // chord size (extra pitches are further recent pitches)
    int tempo = 7;
    int reverb = 0;
    bool drum = false;  // put the note on a drum channel instead (one pitch channel kept)
    int drumWave = 0;
};

// A song of one bar, one channel pattern with one note at part 0, followed by a rest.
std::string MakeOneNoteSong(const OneNoteSong& options);
