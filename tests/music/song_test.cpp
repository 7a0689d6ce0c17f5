/*
 * Checks the song model without the decoder: the layout InitToDefault builds, the defaults of
 * instruments and operators, pattern lookup, note building and shared ownership. The decoder
 * starts from these same defaults, so a change here also changes what a text with few tags means.
 * Bars hold pattern numbers counted from 1, with 0 for no pattern, while the pattern list is
 * indexed from 0.
 */
#include <gtest/gtest.h>

#include "music/song.h"

// Octaves fall from 3 in the first channel to 0 in the drum channel. Every bar holds 1, so all 16
// play patterns[0].
TEST(SongModel, DefaultLayout)
{
    BeepBoxSong song;
    song.InitToDefault(true);
    EXPECT_EQ(song.pitchChannelCount, 3);
    EXPECT_EQ(song.drumChannelCount, 1);
    ASSERT_EQ(song.channels.GetCount(), 4);
    for (int c = 0; c < 4; c++)
    {
        BeepBoxSong::Channel* channel = song.channels[c].GetPointer();
        EXPECT_EQ(channel->octave, 3 - c);
        ASSERT_EQ(channel->patterns.GetCount(), 8);
        for (int p = 0; p < 8; p++)
        {
            EXPECT_EQ(channel->patterns[p]->notes.GetCount(), 0);
            EXPECT_EQ(channel->patterns[p]->instrument, 0);
        }
        ASSERT_EQ(channel->instruments.GetCount(), 1);
        BeepBoxSong::Instrument* inst = channel->instruments[0].GetPointer();
        EXPECT_EQ(inst->type, 0);
        EXPECT_EQ(inst->wave, 1);
        EXPECT_EQ(inst->filter, 1);
        EXPECT_EQ(inst->transition, 1);
        EXPECT_EQ(inst->effect + inst->chorus + inst->volume + inst->algorithm +
                      inst->feedbackType + inst->feedbackAmplitude + inst->feedbackEnvelope,
                  0);
        ASSERT_EQ(channel->bars.Size(), 16);
        for (int b = 0; b < 16; b++) EXPECT_EQ(channel->bars[b], 1);
    }
    EXPECT_EQ(song.key, 11);
    EXPECT_EQ(song.tempo, 7);
    EXPECT_EQ(song.beatsPerBar, 8);
    EXPECT_EQ(song.partsPerBeat, 4);
    EXPECT_EQ(song.loopLength, 4);
}

// With false, the header fields are reset but no channels are made and both channel counts are 0.
// The key is changed beforehand to show that it is overwritten.
TEST(SongModel, HeaderOnlyReset)
{
    BeepBoxSong song;
    song.key = 3;
    song.InitToDefault(false);
    EXPECT_EQ(song.key, 11);
    EXPECT_EQ(song.barCount, 16);
    EXPECT_EQ(song.channels.GetCount(), 0);
    EXPECT_EQ(song.pitchChannelCount, 0);
    EXPECT_EQ(song.drumChannelCount, 0);
}

// An operator's defaults depend on its place: the first two sound at amplitude 15 and the others
// are silent, and only the first has envelope 0.
TEST(SongModel, InstrumentOperatorsByPosition)
{
    BeepBoxSong::Instrument inst;
    ASSERT_EQ(inst.operators.GetCount(), 4);
    const int amplitudes[4] = {15, 15, 0, 0};
    const int envelopes[4] = {0, 1, 1, 1};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(inst.operators[i]->amplitude, amplitudes[i]);
        EXPECT_EQ(inst.operators[i]->envelope, envelopes[i]);
        EXPECT_EQ(inst.operators[i]->frequency, 0);
    }
}

// Switching to type 1 resets wave, transition and volume but keeps filter, chorus and algorithm.
// Type 0 resets filter and chorus as well. The values set first differ from the defaults, so a
// reset shows.
TEST(SongModel, SetTypeAndResetKeepsFmSettings)
{
    BeepBoxSong::Instrument inst;
    inst.filter = 4;
    inst.chorus = 3;
    inst.algorithm = 7;
    inst.wave = 6;
    inst.transition = 0;
    inst.volume = 2;
    inst.SetTypeAndReset(1);
    EXPECT_EQ(inst.type, 1);
    EXPECT_EQ(inst.filter, 4);
    EXPECT_EQ(inst.chorus, 3);
    EXPECT_EQ(inst.algorithm, 7);
    EXPECT_EQ(inst.wave, 1);
    EXPECT_EQ(inst.transition, 1);
    EXPECT_EQ(inst.volume, 0);

    inst.SetTypeAndReset(0);
    EXPECT_EQ(inst.filter, 1);
    EXPECT_EQ(inst.chorus, 0);
}

// Bar 2 holds 2, which is patterns[1]. Its instrument 3 is returned as stored although the channel
// has only one, so the result must be bounded before it indexes instruments.
TEST(SongModel, GetPatternInstrument)
{
    BeepBoxSong song;
    song.InitToDefault(true);
    BeepBoxSong::Channel* channel = song.channels[0].GetPointer();
    channel->patterns[1]->instrument = 3;  // more than the channel has
    channel->bars[0] = 0;
    channel->bars[1] = 9;  // more patterns than there are
    channel->bars[2] = 2;
    EXPECT_EQ(song.GetPatternInstrument(0, 0), 0);
    EXPECT_EQ(song.GetPatternInstrument(0, 1), 0);
    EXPECT_EQ(song.GetPatternInstrument(0, 2), 3);
    // Indices outside the song read as "no pattern".
    EXPECT_EQ(song.GetPatternInstrument(7, 0), 0);
    EXPECT_EQ(song.GetPatternInstrument(0, 400), 0);
    EXPECT_EQ(song.GetPatternInstrument(-1, -1), 0);
}

// Start and end are places in the bar, but pin times count from the note's start: 10 - 4 = 6.
TEST(SongModel, MakeNote)
{
    SmartPointer<BeepBoxSong::Note> note(BeepBoxSong::MakeNote(60, 4, 10, 2, true));
    ASSERT_EQ(note->pitches.Size(), 1);
    EXPECT_EQ(note->pitches[0], 60);
    ASSERT_EQ(note->pins.GetCount(), 2);
    EXPECT_EQ(note->pins[0]->time, 0);
    EXPECT_EQ(note->pins[0]->volume, 2);
    EXPECT_EQ(note->pins[1]->time, 6);
    EXPECT_EQ(note->pins[1]->volume, 0);
    EXPECT_EQ(note->start, 4);
    EXPECT_EQ(note->end, 10);
}

// The channel's list and held share the instrument, hence 2. When the inner scope ends, the song
// goes with its lists, and held keeps the instrument and its operators alive.
TEST(SongModel, HeldReferenceOutlivesTheSong)
{
    SmartPointer<BeepBoxSong::Instrument> held;
    {
        SmartPointer<BeepBoxSong> song(new BeepBoxSong);
        song->InitToDefault(true);
        held = song->channels[2]->instruments[0];
        EXPECT_EQ(held.GetShareCount(), 2);
    }
    EXPECT_EQ(held.GetShareCount(), 1);
    EXPECT_EQ(held->operators.GetCount(), 4);
}
