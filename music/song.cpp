/*
 * Builds the default state of a song and its parts, and answers which instrument plays a bar. The
 * decoder starts from InitToDefault, overwrites the header and lists as it reads tags, and calls
 * SetTypeAndReset when a tag opens an instrument. MakeNote gives it a two-pin note, which it
 * strips and refills from a note shape.
 */
#include "music/song.h"

BeepBoxSong::Instrument::Instrument()
{
    static const int32_t kAmplitudes[4] = {15, 15, 0, 0};
    static const int32_t kEnvelopes[4] = {0, 1, 1, 1};
    for (int i = 0; i < 4; i++)
    {
        Operator* op = new Operator;
        op->frequency = 0;
        op->amplitude = kAmplitudes[i];
        op->envelope = kEnvelopes[i];
        operators.Add(SmartPointer<Operator>(op));
    }
}

void BeepBoxSong::Instrument::SetTypeAndReset(int newType)
{
    type = newType;
    if (newType == 0)
    {
        wave = 1;
        filter = 1;
        transition = 1;
        effect = 0;
        chorus = 0;
        volume = 0;
    }
    else if (newType == 1)
    {
        // The FM settings and operators keep their values; the decoder sets them from their
        // own tags.
        wave = 1;
        transition = 1;
        volume = 0;
    }
}

void BeepBoxSong::InitToDefault(bool resetLayout)
{
    scale = 0;
    key = 11;
    tempo = 7;
    reverb = 0;
    beatsPerBar = 8;
    barCount = 16;
    patternsPerChannel = 8;
    partsPerBeat = 4;
    instrumentsPerChannel = 1;
    loopStart = 0;
    loopLength = 4;
    // Version 6 texts stop here: their channels come from the text's own tags, while version 5
    // texts count on the layout below.
    if (!resetLayout) return;

    pitchChannelCount = 3;
    drumChannelCount = 1;
    for (int c = 0; c < pitchChannelCount + drumChannelCount; c++)
    {
        while (channels.GetCount() <= c) channels.Add(SmartPointer<Channel>(new Channel));
        Channel* channel = channels[c].GetPointer();
        channel->octave = 3 - c;
        ClearPointerList(channel->patterns);
        for (int p = 0; p < patternsPerChannel; p++)
            channel->patterns.Add(SmartPointer<Pattern>(new Pattern));
        ClearPointerList(channel->instruments);
        for (int i = 0; i < instrumentsPerChannel; i++)
            channel->instruments.Add(SmartPointer<Instrument>(new Instrument));
        channel->bars.Reset();
        // Writing the last bar first grows the emptied array to its full size at once; every bar
        // then plays pattern 1.
        for (int b = barCount - 1; b >= 0; b--) channel->bars[b] = 1;
    }
}

int BeepBoxSong::GetPatternInstrument(int channelIndex, int bar)
{
    if (channelIndex < 0 || channelIndex >= channels.GetCount()) return 0;
    Channel* channel = channels[channelIndex].GetPointer();
    if (bar < 0 || bar >= channel->bars.Size()) return 0;
    int n = channel->bars.Data()[bar];
    // A bar can hold a number above the pattern count: eight patterns are stored in 4 bits, which
    // reach 15. Such a bar gives 0 here, as a silent one does.
    if (n < 1 || n > channel->patterns.GetCount()) return 0;
    return channel->patterns[n - 1]->instrument;
}

BeepBoxSong::Note* BeepBoxSong::MakeNote(float pitch, int start, int end, float volume,
                                         bool fadeOut)
{
    Note* note = new Note;
    note->pitches.Add(pitch);
    NotePin* first = new NotePin;
    first->interval = 0;
    first->time = 0;
    first->volume = volume;
    note->pins.Add(SmartPointer<NotePin>(first));
    NotePin* last = new NotePin;
    last->interval = 0;
    // Pin times count from the note's start, so a note from 8 to 12 ends with a pin at 4.
    last->time = end - start;
    last->volume = fadeOut ? 0.0f : volume;
    note->pins.Add(SmartPointer<NotePin>(last));
    note->start = start;
    note->end = end;
    return note;
}
