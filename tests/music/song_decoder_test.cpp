/*
 * Decodes short song texts and checks the song model that comes out, from single characters and
 * bit fields up to whole patterns. Most tests pass a text to Decode, which loads it into a new
 * song, then read the fields of the result. Pattern and bar fields are packed bits, so those tests
 * build them with SongBitWriter and put the encoded characters behind their tag. Tag order matters
 * throughout: a tag works on the channels and instruments that earlier tags have made. Refusals
 * are tested as closely as results, because a text is outside input.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/zarn_string_std.h"
#include "music/internal/synth_tables.h"
#include "music/song.h"
#include "music/song_decoder.h"
#include "music/song_text_support.h"

namespace
{

// The song comes back whether or not the text was accepted, so a test must check ok before it
// relies on the fields.
struct Decoded
{
    bool ok;
    SmartPointer<BeepBoxSong> song;
};

// The text is copied character by character into the engine's String, and the song is held by a
// SmartPointer so that it stays alive in the returned Decoded.
Decoded Decode(const std::string& text)
{
    SmartPointer<BeepBoxSong> song(new BeepBoxSong);
    String s;
    for (char c : text) s += c;
    bool ok = song->Load(s);
    return {ok, song};
}

}  // namespace

// Both '-' and '.' stand for 62. An ASCII character outside the alphabet reads as 0, and only the
// byte above the ASCII range is checked to raise gBadSong as well.
TEST(SongDecoder, CharacterValues)
{
    EXPECT_EQ(Base64CharCodeToInt('0'), 0);
    EXPECT_EQ(Base64CharCodeToInt('9'), 9);
    EXPECT_EQ(Base64CharCodeToInt('a'), 10);
    EXPECT_EQ(Base64CharCodeToInt('z'), 35);
    EXPECT_EQ(Base64CharCodeToInt('A'), 36);
    EXPECT_EQ(Base64CharCodeToInt('Z'), 61);
    EXPECT_EQ(Base64CharCodeToInt('-'), 62);
    EXPECT_EQ(Base64CharCodeToInt('.'), 62);
    EXPECT_EQ(Base64CharCodeToInt('_'), 63);
    EXPECT_EQ(Base64CharCodeToInt('#'), 0);
    EXPECT_EQ(Base64CharCodeToInt('\0'), 0);
    // The flag is global: clearing it first proves that this call sets it, and clearing it again
    // afterwards keeps it from reaching later tests.
    gBadSong = false;
    EXPECT_EQ(Base64CharCodeToInt(static_cast<char>(0xC3)), 0);
    EXPECT_TRUE(gBadSong);
    gBadSong = false;
}

// The range is start and end index, end excluded: 1 to 3 of "xw_" leaves out the x and gives 2
// characters of 6 bits, 100000 111111. Bits are read from the high end of each character.
TEST(SongDecoder, BitFieldReader)
{
    // "w" is 32 = 100000, "_" is 63 = 111111.
    BitFieldReader reader(String("xw_"), 1, 3);
    EXPECT_EQ(reader.BitCount(), 12);
    EXPECT_EQ(reader.Read(1), 1);
    EXPECT_EQ(reader.Read(5), 0);
    EXPECT_EQ(reader.Read(3), 7);
    EXPECT_EQ(reader.Read(0), 0);
    EXPECT_FALSE(reader.Overrun());
    // The remaining 111 is shifted up and the missing bit is filled with 0, giving 1110. Reading
    // past the end still returns a value, so the caller has to ask Overrun.
    EXPECT_EQ(reader.Read(4), 0b1110);  // three bits left, then past the end
    EXPECT_TRUE(reader.Overrun());

    // A range reaching past the text reads zero bits there.
    BitFieldReader past(String("_"), 0, 3);
    // The range claims 18 bits although the text holds 6. Overrun is measured against the claimed
    // range, so the 12 missing bits are zeros and not an overrun.
    EXPECT_EQ(past.Read(6), 63);
    EXPECT_EQ(past.Read(12), 0);
    EXPECT_FALSE(past.Overrun());
}

// A long tail value is a run of one bits closed by a zero, then the value bits; each one bit moves
// the base up by the size of the current group and adds a value bit. The cases sit on the group
// edges: with minimum 1 and 2 bits the groups are 1 to 4, 5 to 12 and 13 to 28.
TEST(SongDecoder, LongTailRoundTrip)
{
    const int cases[][3] = {{1, 2, 1},  {1, 2, 4}, {1, 2, 5}, {1, 2, 12}, {1, 2, 13},
                            {1, 2, 28}, {1, 0, 1}, {1, 0, 3}, {0, 0, 9},  {1, 3, 100}};
    for (const auto& c : cases)
    {
        SongBitWriter writer;
        writer.WriteLongTail(c[0], c[1], c[2]);
        std::string text = writer.Encode();
        BitFieldReader reader(FromStdString(text), 0, static_cast<int>(text.size()));
        EXPECT_EQ(reader.ReadLongTail(c[0], c[1]), c[2]);
    }
    // ReadLongTail(1, 2) takes three bits for 1..4 and five for 5..12.
    SongBitWriter three;
    three.WriteLongTail(1, 2, 4);
    EXPECT_EQ(three.BitCount(), 3);
    SongBitWriter five;
    five.WriteLongTail(1, 2, 12);
    EXPECT_EQ(five.BitCount(), 5);
}

// No zero bit ever closes the prefix here. The reader has to stop by itself and give back the
// minimum, 1, instead of a sum that grows with every one bit.
TEST(SongDecoder, LongTailThatCannotFitIsAnOverrun)
{
    std::string ones(20, '_');  // 120 one bits
    BitFieldReader reader(FromStdString(ones), 0, 20);
    EXPECT_EQ(reader.ReadLongTail(1, 2), 1);
    EXPECT_TRUE(reader.Overrun());
}

// The reasons differ: no text or no '#', a version that is not accepted, an unknown tag, or an
// instrument setting such as "#6w1" when version 6 has not made any channel yet.
TEST(SongDecoder, RefusedTexts)
{
    for (const char* text : {"", "6t7", "#{", "#4", "#7", "#z", "#6q", "#6u", "#6A0", "#6x", "#6C",
                             "#6?", "#6w1", "#6c1", "#", "#6T0T0"})
    {
        EXPECT_FALSE(Decode(text).ok) << text;
    }
}

// The version picks the starting song. Version 6 begins with the header defaults and no channels,
// so its text must create them with n, while version 5 begins with the full default of three pitch
// channels and one drum channel. Characters ahead of the '#' are skipped.
TEST(SongDecoder, VersionHeaders)
{
    Decoded six = Decode("#6");
    ASSERT_TRUE(six.ok);
    EXPECT_EQ(six.song->channels.GetCount(), 0);
    EXPECT_EQ(six.song->key, 11);
    EXPECT_EQ(six.song->tempo, 7);

    Decoded five = Decode("#5");
    ASSERT_TRUE(five.ok);
    EXPECT_EQ(five.song->channels.GetCount(), 4);
    EXPECT_EQ(five.song->pitchChannelCount, 3);
    EXPECT_EQ(five.song->drumChannelCount, 1);

    Decoded prefixed = Decode("page?x#6t7");
    ASSERT_TRUE(prefixed.ok);
    EXPECT_EQ(prefixed.song->tempo, 7);
}

// The tables are shared by all songs. A second load must keep the same object, since a rebuild
// would leave earlier pointers to it dangling or stale.
TEST(SongDecoder, TheFirstLoadBuildsTheTables)
{
    // Decoding an empty text never builds the tables; any non-empty one does.
    EXPECT_FALSE(Decode("").ok);
    Decode("#6");
    ASSERT_NE(gBeepboxConfig, nullptr);
    BeepBoxConfig* first = gBeepboxConfig;
    Decode("#5");
    EXPECT_EQ(gBeepboxConfig, first);
}

// The pointer to member lets one loop check a different field of the song in each row.
struct HeaderCase
{
    const char* text;
    int BeepBoxSong::*field;
    int expected;
};

// Two-character values are high digit times 64 plus low digit, and counts are stored less one:
// "e13" is 1 * 64 + 3 + 1 = 68, while the position "l12" is 1 * 64 + 2 = 66. Values out of range
// are limited, not refused: "gzz" would be 35 * 64 + 35 + 1 = 2276 bars and becomes 128, and "a0"
// would be 1 beat and becomes 3. A missing character reads as 0.
TEST(SongDecoder, HeaderTags)
{
    const HeaderCase cases[] = {
        {"#6tz", &BeepBoxSong::tempo, 14},
        {"#6t", &BeepBoxSong::tempo, 0},
        {"#6t4", &BeepBoxSong::tempo, 4},
        {"#6k0", &BeepBoxSong::key, 0},
        {"#6kb", &BeepBoxSong::key, 11},
        {"#6kz", &BeepBoxSong::key, 11},  // past the twelve keys
        {"#6i9", &BeepBoxSong::instrumentsPerChannel, 10},
        {"#6iA", &BeepBoxSong::instrumentsPerChannel, 10},
        {"#6i0", &BeepBoxSong::instrumentsPerChannel, 1},
        {"#6g00", &BeepBoxSong::barCount, 1},
        {"#6gzz", &BeepBoxSong::barCount, 128},
        {"#6g01", &BeepBoxSong::barCount, 2},
        {"#6e00", &BeepBoxSong::loopLength, 1},
        {"#6e13", &BeepBoxSong::loopLength, 68},
        {"#6l00", &BeepBoxSong::loopStart, 0},
        {"#6l12", &BeepBoxSong::loopStart, 66},
        {"#6a0", &BeepBoxSong::beatsPerBar, 3},
        {"#6a7", &BeepBoxSong::beatsPerBar, 8},
        {"#6a_", &BeepBoxSong::beatsPerBar, 16},
        {"#6r0", &BeepBoxSong::partsPerBeat, 3},
        {"#6r1", &BeepBoxSong::partsPerBeat, 4},
        {"#6r2", &BeepBoxSong::partsPerBeat, 6},
        {"#6r3", &BeepBoxSong::partsPerBeat, 8},
        {"#6rz", &BeepBoxSong::partsPerBeat, 8},  // past the four rhythms
        {"#6m2", &BeepBoxSong::reverb, 2},
        {"#6m9", &BeepBoxSong::reverb, 3},
        {"#6s9", &BeepBoxSong::scale, 9},
        {"#6j7", &BeepBoxSong::patternsPerChannel, 8},
        {"#6n31", &BeepBoxSong::pitchChannelCount, 3},
        {"#6n92", &BeepBoxSong::pitchChannelCount, 6},
        {"#6n00", &BeepBoxSong::pitchChannelCount, 1},
        {"#6n09", &BeepBoxSong::drumChannelCount, 2},
    };
    for (const HeaderCase& c : cases)
    {
        Decoded d = Decode(c.text);
        ASSERT_TRUE(d.ok) << c.text;
        EXPECT_EQ((*d.song).*c.field, c.expected) << c.text;
    }
}

// Version 5 already has channels with 16 bars when g is read, so the tag must resize their bar
// lists too. "g02" makes 3 bars, each set back to pattern 1.
TEST(SongDecoder, BarCountRefillsBars)
{
    Decoded d = Decode("#5g02");
    ASSERT_TRUE(d.ok);
    for (int c = 0; c < 4; c++)
    {
        ASSERT_EQ(d.song->channels[c]->bars.Size(), 3);
        for (int b = 0; b < 3; b++) EXPECT_EQ(d.song->channels[c]->bars[b], 1);
    }
}

// The n tag comes first because o, i and j fill the channels that exist when they are read. The o
// tag takes one character per channel, here 4, 0 and 1 for the three channels, and limits each to
// 4.
TEST(SongDecoder, ChannelsAndOctaves)
{
    Decoded d = Decode("#6n21o401i1j3");
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.song->channels.GetCount(), 3);
    EXPECT_EQ(d.song->channels[0]->octave, 4);
    EXPECT_EQ(d.song->channels[1]->octave, 0);
    EXPECT_EQ(d.song->channels[2]->octave, 1);
    for (int c = 0; c < 3; c++)
    {
        EXPECT_EQ(d.song->channels[c]->instruments.GetCount(), 2);
        EXPECT_EQ(d.song->channels[c]->patterns.GetCount(), 4);
        // Every channel covers every bar once decoding is done.
        EXPECT_GE(d.song->channels[c]->bars.Size(), d.song->barCount);
    }
    EXPECT_EQ(Decode("#6n21o9").song->channels[0]->octave, 4);
}

// Each T moves on to the next instrument of the channel, and to the next channel once
// instrumentsPerChannel have been used. Its own character is the instrument type, and the settings
// after it apply to the instrument it chose.
TEST(SongDecoder, InstrumentSelectionWalksChannels)
{
    // One instrument per channel in four channels: four T tags choose channels 0 to 3.
    Decoded one = Decode("#6n31i0T1w3T0w2T0w7T0w4");
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.song->channels[0]->instruments[0]->type, 1);
    EXPECT_EQ(one.song->channels[0]->instruments[0]->wave, 3);
    EXPECT_EQ(one.song->channels[1]->instruments[0]->wave, 2);
    EXPECT_EQ(one.song->channels[2]->instruments[0]->wave, 7);
    EXPECT_EQ(one.song->channels[3]->instruments[0]->wave, 4);  // drum channel, 0..4

    // Two instruments per channel: channel 0 instrument 0, channel 0 instrument 1, channel 1.
    Decoded two = Decode("#6n31i1T0w3T0w5T0w6");
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.song->channels[0]->instruments[0]->wave, 3);
    EXPECT_EQ(two.song->channels[0]->instruments[1]->wave, 5);
    EXPECT_EQ(two.song->channels[1]->instruments[0]->wave, 6);

    // A T past the channels of the song is refused.
    EXPECT_FALSE(Decode("#6n10i0T0T0").ok);
    EXPECT_FALSE(Decode("#6n62i0T0T0T0T0T0T0T0T0T0").ok);
}

// Version 6 settings apply to the instrument chosen by the last T. The limit on w depends on the
// channel: 8 for a pitch channel, 4 for a drum channel.
TEST(SongDecoder, InstrumentSettingsVersionSix)
{
    Decoded d = Decode("#6n11i0T0w9f3c2d0h8v4T0wz");
    ASSERT_TRUE(d.ok);
    BeepBoxSong::Instrument* pitch = d.song->channels[0]->instruments[0].GetPointer();
    EXPECT_EQ(pitch->wave, 8);  // clamped to the nine chip waves
    EXPECT_EQ(pitch->filter, 3);
    EXPECT_EQ(pitch->effect, 2);
    EXPECT_EQ(pitch->transition, 0);
    EXPECT_EQ(pitch->chorus, 8);
    EXPECT_EQ(pitch->volume, 4);
    EXPECT_EQ(d.song->channels[1]->instruments[0]->wave, 4);  // drum: five drums

    // E, P and Q each take four characters, one per operator. A z is 35 and '_' is 63, so they
    // show the upper limits: "E0z19" gives 0, 14, 1, 9 and "P_0a5" gives 15, 0, 10, 5.
    Decoded fm = Decode("#6n10i0T1AzBzFzVzE0z19P_0a5Q9z03");
    ASSERT_TRUE(fm.ok);
    BeepBoxSong::Instrument* inst = fm.song->channels[0]->instruments[0].GetPointer();
    EXPECT_EQ(inst->type, 1);
    EXPECT_EQ(inst->algorithm, 12);
    EXPECT_EQ(inst->feedbackAmplitude, 15);
    EXPECT_EQ(inst->feedbackType, 17);
    EXPECT_EQ(inst->feedbackEnvelope, 14);
    const int envelopes[4] = {0, 14, 1, 9};
    const int amplitudes[4] = {15, 0, 10, 5};
    const int frequencies[4] = {9, 14, 0, 3};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(inst->operators[i]->envelope, envelopes[i]);
        EXPECT_EQ(inst->operators[i]->amplitude, amplitudes[i]);
        EXPECT_EQ(inst->operators[i]->frequency, frequencies[i]);
    }
}

TEST(SongDecoder, InstrumentSettingsVersionFive)
{
    // Version 5: one character per instrument of every channel (4 channels, 1 instrument).
    Decoded d = Decode("#5w1289t3");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.song->channels[0]->instruments[0]->wave, 1);
    EXPECT_EQ(d.song->channels[1]->instruments[0]->wave, 2);
    EXPECT_EQ(d.song->channels[2]->instruments[0]->wave, 8);
    EXPECT_EQ(d.song->channels[3]->instruments[0]->wave, 4);  // drum channel bound
    EXPECT_EQ(d.song->tempo, 3);                              // the next tag read after 5 chars

    Decoded f = Decode("#5f0126");
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.song->channels[0]->instruments[0]->filter, 1);  // value + 1 in version 5
    EXPECT_EQ(f.song->channels[3]->instruments[0]->filter, 6);

    // Two instruments in four channels take eight characters, channel by channel. The 2 is the
    // second instrument of channel 0, and the 7 is the first of the drum channel, limited to 4.
    Decoded two = Decode("#5i1w12345678");
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.song->channels[0]->instruments[1]->wave, 2);
    EXPECT_EQ(two.song->channels[3]->instruments[0]->wave, 4);
}

// An entry is 0 to 8, where 0 means no pattern, so nine values need 4 bits. The 256 bits do not
// fill 43 characters of 6 bits, and the tempo tag behind them shows that the decoder skips the
// padding and goes on at the right character.
TEST(SongDecoder, BarsField)
{
    // Four channels, 16 bars, 8 patterns: 4-bit entries, 256 bits, 43 characters.
    SongBitWriter writer;
    for (int c = 0; c < 4; c++)
        for (int b = 0; b < 16; b++) writer.Write(4, (b + c) % 9);
    std::string field = writer.Encode();
    ASSERT_EQ(field.size(), 43u);
    Decoded d = Decode("#5b" + field + "t3");
    ASSERT_TRUE(d.ok);
    for (int c = 0; c < 4; c++)
        for (int b = 0; b < 16; b++) EXPECT_EQ(d.song->channels[c]->bars[b], (b + c) % 9);
    EXPECT_EQ(d.song->tempo, 3);
}

// Pin times count from the start of the note, and pitches are stored with the channel's octave
// added: octave 3 adds 3 * 12 = 36.
TEST(SongDecoder, OneNotePattern)
{
    OneNoteSong options;
    options.noteLength = 8;
    Decoded d = Decode(MakeOneNoteSong(options));
    ASSERT_TRUE(d.ok);
    BeepBoxSong::Channel* channel = d.song->channels[0].GetPointer();
    EXPECT_EQ(channel->octave, 3);
    EXPECT_EQ(channel->bars[0], 1);
    BeepBoxSong::Pattern* pattern = channel->patterns[0].GetPointer();
    ASSERT_EQ(pattern->notes.GetCount(), 1);
    BeepBoxSong::Note* note = pattern->notes[0].GetPointer();
    EXPECT_EQ(note->start, 0);
    EXPECT_EQ(note->end, 8);
    ASSERT_EQ(note->pitches.Size(), 1);
    EXPECT_EQ(note->pitches[0], 48.0f);  // 12 + the octave offset 36
    ASSERT_EQ(note->pins.GetCount(), 2);
    EXPECT_EQ(note->pins[0]->time, 0);
    EXPECT_EQ(note->pins[0]->volume, 3);
    EXPECT_EQ(note->pins[1]->time, 8);
    EXPECT_EQ(note->pins[1]->interval, 0);
}

// The expected pitches are the first three recent pitches of octave 0, which are 12, 19 and 24,
// each raised by 36 for octave 3.
TEST(SongDecoder, ChordsTakeRecentPitches)
{
    OneNoteSong options;
    options.pitchCount = 3;
    Decoded d = Decode(MakeOneNoteSong(options));
    ASSERT_TRUE(d.ok);
    BeepBoxSong::Note* note = d.song->channels[0]->patterns[0]->notes[0].GetPointer();
    ASSERT_EQ(note->pitches.Size(), 3);
    EXPECT_EQ(note->pitches[0], 48.0f);
    EXPECT_EQ(note->pitches[1], 55.0f);
    EXPECT_EQ(note->pitches[2], 60.0f);
}

// A pattern field for a one-channel song (octave 0) that plays one note whose pitch comes from
// an interval off the last pitch 12, with a bending pin after it.
static std::string IntervalSong(int negative, int magnitude, bool bend)
{
    // The bits must follow the decoder's reading order exactly, since nothing in the field marks
    // where a value starts.
    SongBitWriter bits;
    bits.Write(1, 1);  // the pattern has notes
    // A 0 here means that the shape is not a remembered one; the next bit then tells a new shape
    // from a rest.
    bits.Write(1, 0);
    bits.Write(1, 1);  // new shape
    bits.Write(1, 0);  // one pitch
    // One pin follows the first: starting volume 3, a flag for a bend, then 4 parts of length and
    // volume 2.
    bits.WriteLongTail(1, 0, 1);
    bits.Write(2, 3);
    bits.Write(1, bend ? 1 : 0);
    bits.WriteLongTail(1, 2, 4);
    bits.Write(2, 2);
    // The note's pitch: an interval.
    bits.Write(1, 0);
    bits.Write(1, negative);
    bits.WriteLongTail(1, 3, magnitude);
    if (bend)
    {
        bits.Write(1, 0);  // the bend pitch: two up from the note's pitch
        bits.Write(1, 0);
        bits.WriteLongTail(1, 3, 2);
    }
    // Not a remembered shape and not a new one: a rest. The note's 4 parts and these 28 fill the
    // bar of 8 beats * 4 parts = 32.
    bits.Write(1, 0);
    bits.Write(1, 0);
    bits.WriteLongTail(1, 2, 28);
    return "#6n10a7g00j0i0r1o0T0bw" + PatternTag(bits.Encode());
}

// Recent pitches have an index of their own, so an interval steps over them. Seven up from 12
// counts 13 to 18, skips 19 and lands on 20; five down counts 11, 10, 9, 8, skips 7 and lands on
// 6.
TEST(SongDecoder, IntervalsSkipRecentPitches)
{
    // Recent pitches of octave 0: 12, 19, 24, 31, 36, 7, 0; last pitch 12.
    struct Case
    {
        int negative, magnitude;
        float pitch;
    } cases[] = {{0, 1, 13}, {0, 6, 18}, {0, 7, 20}, {1, 1, 11}, {1, 5, 6}, {1, 6, 5}};
    for (const Case& c : cases)
    {
        Decoded d = Decode(IntervalSong(c.negative, c.magnitude, false));
        ASSERT_TRUE(d.ok);
        BeepBoxSong::Note* note = d.song->channels[0]->patterns[0]->notes[0].GetPointer();
        EXPECT_EQ(note->pitches[0], c.pitch) << c.negative << " " << c.magnitude;
    }
    // Far intervals stop at the ends of the pitch range.
    Decoded up = Decode(IntervalSong(0, 1000000, false));
    ASSERT_TRUE(up.ok);
    EXPECT_EQ(up.song->channels[0]->patterns[0]->notes[0]->pitches[0], 127.0f);
    Decoded down = Decode(IntervalSong(1, 1000, false));
    ASSERT_TRUE(down.ok);
    EXPECT_EQ(down.song->channels[0]->patterns[0]->notes[0]->pitches[0], 0.0f);
}

// The bend pitch does not join the note's pitches. It is decoded like one, 13 to 15, and then kept
// in the pin as its distance from the first pitch.
TEST(SongDecoder, BendingPin)
{
    Decoded d = Decode(IntervalSong(0, 1, true));
    ASSERT_TRUE(d.ok);
    BeepBoxSong::Note* note = d.song->channels[0]->patterns[0]->notes[0].GetPointer();
    ASSERT_EQ(note->pitches.Size(), 1);
    EXPECT_EQ(note->pitches[0], 13.0f);
    ASSERT_EQ(note->pins.GetCount(), 2);
    EXPECT_EQ(note->pins[0]->interval, 0);
    EXPECT_EQ(note->pins[1]->time, 4);
    EXPECT_EQ(note->pins[1]->volume, 2);
    // Two up from the note's pitch 13.
    EXPECT_EQ(note->pins[1]->interval, 2);
}

// The bad byte is put at the version digit, near the front, halfway and at the last character, so
// the refusal must not depend on which part of the text is being read. "#6t" alone is accepted
// with tempo 0, but not with such a byte as its value.
TEST(SongDecoder, HighBytesRefuseTheSong)
{
    const std::string good = MakeOneNoteSong(OneNoteSong());
    ASSERT_TRUE(Decode(good).ok);
    for (size_t at : {size_t(1), size_t(3), good.size() / 2, good.size() - 1})
    {
        std::string bad = good;
        bad[at] = static_cast<char>(0xE9);
        EXPECT_FALSE(Decode(bad).ok) << at;
    }
    EXPECT_FALSE(Decode("#6t\xC3").ok);
}

// Missing characters count as 0: both digits of e are absent, so the loop length is 0 + 1 = 1.
TEST(SongDecoder, TextEndingInsideATag)
{
    Decoded d = Decode("#6e");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.song->loopLength, 1);
    EXPECT_TRUE(Decode("#6n").ok);
}

// Each text is well formed but names something the song does not have. Refusing it keeps the
// decoder from indexing past a list.
TEST(SongDecoder, MissingEntriesAreRefused)
{
    // A remembered shape that does not exist.
    SongBitWriter bits;
    // The list of remembered shapes is still empty at the first note, so index 3 has nothing to
    // refer to.
    bits.Write(1, 1);
    bits.Write(1, 1);
    bits.WriteLongTail(0, 0, 3);
    EXPECT_FALSE(Decode("#6n10a7g00j0i0r1o0T0bw" + PatternTag(bits.Encode())).ok);

    // A recent pitch past the seven a pitch channel starts with.
    SongBitWriter pitch;
    pitch.Write(1, 1);
    pitch.Write(1, 0);
    pitch.Write(1, 1);
    pitch.Write(1, 0);
    pitch.WriteLongTail(1, 0, 1);
    pitch.Write(2, 3);
    pitch.Write(1, 0);
    pitch.WriteLongTail(1, 2, 4);
    pitch.Write(2, 3);
    pitch.Write(1, 1);
    // Three bits can hold 0 to 7, but seven recent pitches end at index 6, so 7 is the one value
    // that falls outside.
    pitch.Write(3, 7);
    EXPECT_FALSE(Decode("#6n10a7g00j0i0r1o0T0bw" + PatternTag(pitch.Encode())).ok);

    // Patterns for channels that have none (channels made after the pattern count).
    EXPECT_FALSE(Decode("#6j0n10p11w").ok);
    // An instrument setting after the channels were rebuilt without instruments.
    EXPECT_FALSE(Decode("#6n10i0T0n10w2").ok);
}
