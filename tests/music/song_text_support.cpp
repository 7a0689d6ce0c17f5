#include "music/song_text_support.h"

std::string MakeOneNoteSong(const OneNoteSong& o)
{
    const int pitchChannels = 1;
    const int drumChannels = o.drum ? 1 : 0;
    std::string text = "#";
    text += SongChar(o.version);
    text += "n";
    text += SongChar(pitchChannels);
    text += SongChar(drumChannels);
    text += "k0";      // key 0: base pitch 23
    text += "l00e00";  // loop the single bar
    text += "t";
    text += SongChar(o.tempo);
    text += "m";
    text += SongChar(o.reverb);
    text += "a7g00j0i0r1o3";  // 8 beats, 1 bar, 1 pattern, 1 instrument, 4 parts per beat
    if (o.drum) text += "0";
    // Instruments.
    text += "T";
    text += SongChar(o.instrumentType);
    if (o.instrumentType == 1)
        text += "A0F0B0V0Q0000P" + std::string(1, SongChar(15)) + "000E0000";
    else
    {
        text += "w";
        text += SongChar(o.wave);
    }
    text += "v";
    text += SongChar(o.volume);
    text += "d";
    text += SongChar(o.transition);
    if (o.drum)
    {
        text += "T0w";
        text += SongChar(o.drumWave);
    }
    // Bars: one bar per channel, pattern 1 in the channel that plays the note.
    SongBitWriter bars;
    bars.Write(1, o.drum ? 0 : 1);
    if (o.drum) bars.Write(1, 1);
    text += "b" + bars.Encode();
    // Patterns: the pitch channel first, then the drum channel.
    SongBitWriter bits;
    for (int c = 0; c < pitchChannels + drumChannels; c++)
    {
        const bool plays = o.drum ? c == 1 : c == 0;
        if (!plays)
        {
            bits.Write(1, 0);  // empty pattern
            continue;
        }
        bits.Write(1, 1);
        WriteSongNoteShape(bits, o.pitchCount, o.noteLength, 3, 3);
        for (int i = 0; i < o.pitchCount; i++)
        {
            bits.Write(1, 1);                 // a recent pitch
            bits.Write(3, o.pitchIndex + i);  // the pitches taken so far moved to the front
        }
        if (o.noteLength < 32) WriteSongRest(bits, 32 - o.noteLength);  // to the end of the bar
    }
    text += PatternTag(bits.Encode());
    return text;
}
