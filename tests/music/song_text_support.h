// Builders of BeepBox song texts for the music tests: small complete songs. The alphabet, the bit
// writer and the note and rest shapes of the pattern field are the music maker's
// (assets/music/song_text_bits.h). The songs are not written through the maker's WriteSongText:
// the tests need what that writer never writes (FM instruments, older format versions, the key
// of the song's first pitch and chords picked from the recent pitches by place).
#pragma once

#include <string>
#include <vector>

#include "assets/music/song_text_bits.h"

// A pattern tag ("p", the length digits, the field) for a field of encoded characters.
inline std::string PatternTag(const std::string& field)
{
    return SongPatternTag(field);
}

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
