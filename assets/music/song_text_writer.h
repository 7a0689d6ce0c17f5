// Writing BeepBox song texts (version 6, the format levels store their songs in).
//
// The text's alphabet and bit packing are in song_text_bits.h. This layer turns a SongSketch, a
// song written by hand as notes by name, named patterns and an arrangement per channel, into a
// complete song text that the game's decoder (BeepBoxSong::Load) reads back note for note.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "song_text_bits.h"

// The pitch of a note name ("C4" middle C, "F#3", "Bb2") in a song in the key of C, where
// pitch 48 sounds as middle C. Throws std::runtime_error on a malformed name.
int SongPitchOfName(const std::string& name);

// One instrument of a channel. Chip instruments use every field; drum instruments use wave (the
// noise 0..4), volume and transition.
struct SketchInstrument
{
    int wave = 1;        // chip wave 0..8 or noise 0..4
    int filter = 1;      // 0..6
    int transition = 1;  // 0..3
    int effect = 0;      // 0..5
    int chorus = 0;      // 0..8
    int volume = 0;      // 0 loudest .. 5 silent
};

// A chip instrument with its wave, filter, effect, chorus and volume (the other values default).
inline SketchInstrument Chip(int wave, int filter, int effect, int chorus, int volume)
{
    SketchInstrument i;
    i.wave = wave;
    i.filter = filter;
    i.effect = effect;
    i.chorus = chorus;
    i.volume = volume;
    return i;
}

// A drum channel's instrument: the noise kind and the volume.
inline SketchInstrument Drum(int noise, int volume)
{
    SketchInstrument i;
    i.wave = noise;
    i.volume = volume;
    return i;
}

// One channel: its instrument, its patterns written as text, and the pattern each bar plays.
//
// A pattern is a list of tokens, each "what:parts":
//   C5:4         a note of four parts
//   C4+E4+G4:8   a chord of up to four pitches (played as an arpeggio unless the chorus
//                harmonises)
//   -:2          a rest
// A note may end in "~" (it fades to silence over its length) or "_" (played softly). On a drum
// channel "what" is a drum name of the channel's drum map (or a drum pitch 0..11), and every
// drum hit fades. "|" tokens are ignored, for marking beats. The parts of a pattern must add up
// to exactly one bar.
struct SketchChannel
{
    bool drum = false;
    int octave = 3;  // the octave the decoder starts its recent pitches from (0..4)
    SketchInstrument instrument;
    std::map<std::string, int> drumNames;                        // drum name -> drum pitch 0..11
    std::vector<std::pair<std::string, std::string> > patterns;  // name, notes
    std::vector<std::string> arrangement;  // per bar a pattern name, or "." for silence
};

// A whole song: the pitch channels first, then the drum channels. The song loops as a whole.
struct SongSketch
{
    int tempo = 7;        // 0..14; beats per minute round(120 * 2^((tempo - 4) / 9))
    int reverb = 0;       // 0..3
    int beatsPerBar = 4;  // 3..16
    int rhythm = 1;       // 0..3: 3, 4, 6 or 8 parts per beat
    std::vector<SketchChannel> channels;
};

// One note or rest of a pattern, as read from its text.
struct SketchNote
{
    std::vector<int> pitches;  // empty for a rest
    int length = 0;            // parts
    int startVolume = 3;       // 0..3
    int endVolume = 3;
};

// The notes and rests of a pattern text of the channel, checked to fill a bar of barParts parts.
// Throws std::runtime_error naming the token at fault.
std::vector<SketchNote> ReadSketchPattern(const SketchChannel& channel, const std::string& notes,
                                          int barParts);

// Parts per beat of a rhythm setting.
int SketchPartsPerBeat(int rhythm);

// The song text of a sketch. Throws std::runtime_error naming the channel, pattern and token
// of anything that cannot be written (unknown note or pattern, a pattern that does not fill
// its bar, arrangements of different lengths, too many channels or patterns).
std::string WriteSongText(const SongSketch& sketch);
