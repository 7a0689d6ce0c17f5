// BeepBoxSong: one decoded song of the BeepBox song text format.
//
// A song is a header of song-wide settings and a list of channels, the pitch (melodic) channels
// first and the drum channels after them. A channel holds its instruments, its patterns and one
// pattern number per bar (0 meaning silence); a pattern holds notes and names the instrument that
// plays them; a note holds one to four pitches and the pins that shape its volume and pitch bend.
//
// Every list is a PointerList of SmartPointers (unique off, allow-null off, growable, shrink), so
// an entry is never null and the last release of a song frees the whole tree. Members are
// declared so that their destruction runs in the model's release order: a channel lets go of its
// bars, then its patterns, then its instruments; a note of its pins, then its pitches. The decoder
// (BeepBoxSong::Load, music/song_decoder.cpp) fills a new song; afterwards it is only read.
#pragma once

#include <cstdint>

#include "engine/zarn_array.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"

// Empties a list: every entry is released (last slot first) and the storage freed.
template <class T>
void ClearPointerList(PointerList<T>& list)
{
    list = PointerList<T>();
}

class BeepBoxSong
{
public:
    struct Operator
    {
        int32_t frequency = 0;  // 0..14
        int32_t amplitude = 0;  // 0..15
        int32_t envelope = 0;   // 0..14
    };

    class Instrument
    {
    public:
        // Chip instrument, wave 1, filter 1, transition 1, everything else 0; four operators with
        // the defaults by position (amplitudes 15, 15, 0, 0; envelopes 0, 1, 1, 1).
        Instrument();
        // Sets the type and resets the settings that type uses (see song.cpp).
        void SetTypeAndReset(int newType);

        int32_t type = 0;  // 0 chip, 1 FM
        int32_t wave = 1;  // chip wave 0..8, or drum 0..4 on a drum channel
        int32_t filter = 1;
        int32_t transition = 1;
        int32_t effect = 0;
        int32_t chorus = 0;
        int32_t volume = 0;  // 5 is silence
        int32_t algorithm = 0;
        int32_t feedbackType = 0;
        int32_t feedbackAmplitude = 0;
        int32_t feedbackEnvelope = 0;
        PointerList<SmartPointer<Operator> > operators;  // always four
    };

    struct NotePin
    {
        int32_t interval = 0;  // semitones from the note's first pitch
        int32_t time = 0;      // parts from the note's start
        float volume = 0;      // 0..3
    };

    class Note
    {
    public:
        ReadOnlyArray<float> pitches;              // one to four; the first is the main pitch
        PointerList<SmartPointer<NotePin> > pins;  // at least two, in time order
        int32_t start = 0;                         // parts from the start of the bar
        int32_t end = 0;                           // exclusive
    };

    class Pattern
    {
    public:
        PointerList<SmartPointer<Note> > notes;
        int32_t instrument = 0;  // index into the channel's instruments (not bounded)
    };

    class Channel
    {
    public:
        int32_t octave = 0;
        PointerList<SmartPointer<Instrument> > instruments;
        PointerList<SmartPointer<Pattern> > patterns;
        ReadOnlyArray<int> bars;  // per bar the 1-based pattern number, 0 for silence
    };

    BeepBoxSong() = default;

    // Sets the header defaults; with resetLayout also rebuilds the default channel layout (three
    // pitch channels with octaves 3, 2, 1, one drum channel, each with the patterns, instruments
    // and bars of the header).
    void InitToDefault(bool resetLayout);

    // The instrument index of the pattern that the channel plays in the bar; 0 when the bar
    // plays no pattern, or when the channel or bar does not exist.
    int GetPatternInstrument(int channelIndex, int bar);

    // Decodes a song text (version 5 or 6). True when the text was decoded to its end; false
    // when it was refused. See music/song_decoder.cpp.
    bool Load(String text);

    // A new note of one pitch with a pin at time 0 and one at end - start (volume 0 there when
    // fadeOut is set). The caller owns it.
    static Note* MakeNote(float pitch, int start, int end, float volume, bool fadeOut);

    int32_t scale = 0;
    int32_t key = 11;
    int32_t tempo = 7;
    int32_t reverb = 0;
    int32_t beatsPerBar = 8;
    int32_t barCount = 16;
    int32_t patternsPerChannel = 8;
    int32_t partsPerBeat = 4;
    int32_t instrumentsPerChannel = 1;
    int32_t loopStart = 0;
    int32_t loopLength = 4;
    int32_t pitchChannelCount = 0;
    int32_t drumChannelCount = 0;
    PointerList<SmartPointer<Channel> > channels;
};
