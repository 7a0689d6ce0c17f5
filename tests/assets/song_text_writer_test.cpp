// The song text writer: note names, bit packing, and sketches read back by the game's decoder
// note for note.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/music/song_text_writer.h"
#include "engine/zarn_string.h"
#include "engine/zarn_string_std.h"
#include "music/song.h"
#include "music/song_decoder.h"

namespace
{

// Builds songs as sketches, writes them with WriteSongText, loads the text with BeepBoxSong and
// compares the result with the sketch. OneChannelSong makes the sketch, Decode loads the text, and
// ExpectNotesAsWritten parses the patterns again with ReadSketchPattern to learn which notes
// should have come back. The smaller tests check the pieces below that: note names,
// variable-length numbers and pattern length tags. NameOf turns a pitch into a name, twelve to the
// octave from C0 = 0, so 42 becomes "F#3"; it expects a pitch that isn't negative.
std::string NameOf(int pitch)
{
    static const char* const kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                           "F#", "G",  "G#", "A",  "A#", "B"};
    return std::string(kNames[pitch % 12]) + std::to_string(pitch / 12);
}

// Returns the decoder's own verdict. The song is filled in place, so callers pass a fresh one.
bool Decode(const std::string& text, BeepBoxSong& song)
{
    return song.Load(FromStdString(text));
}

// A song of one pitch channel (and optionally one drum channel) whose bars play the patterns in
// order.
SongSketch OneChannelSong(const std::vector<std::string>& patterns,
                          const std::vector<std::string>& drumPatterns = {})
{
    SongSketch s;
    SketchChannel lead;
    std::string bars;
    for (size_t i = 0; i < patterns.size(); i++)
    {
        lead.patterns.push_back({"p" + std::to_string(i), patterns[i]});
        // Bar i plays pattern i, so the song has as many bars as there are patterns.
        lead.arrangement.push_back("p" + std::to_string(i));
    }
    s.channels.push_back(lead);
    if (!drumPatterns.empty())
    {
        SketchChannel drums;
        drums.drum = true;
        // Lets the patterns say K and S for drum pitches 1 and 7; plain numbers work too, as in
        // "0+11:16".
        drums.drumNames = {{"K", 1}, {"S", 7}};
        // Counts over the pitch patterns, because every channel needs the same number of bars.
        // drumPatterns must therefore hold at least as many entries.
        for (size_t i = 0; i < patterns.size(); i++)
        {
            drums.patterns.push_back({"d" + std::to_string(i), drumPatterns[i]});
            drums.arrangement.push_back("d" + std::to_string(i));
        }
        s.channels.push_back(drums);
    }
    return s;
}

// Checks that every pattern of every channel decoded to the notes its text holds.
void ExpectNotesAsWritten(const SongSketch& sketch, BeepBoxSong& song)
{
    // Note lengths are counted in parts. Three beats of eight parts make a bar of 24, the total a
    // pattern has to fill.
    const int barParts = sketch.beatsPerBar * SketchPartsPerBeat(sketch.rhythm);
    ASSERT_EQ(song.channels.GetCount(), static_cast<int>(sketch.channels.size()));
    for (size_t c = 0; c < sketch.channels.size(); c++)
    {
        const SketchChannel& channel = sketch.channels[c];
        BeepBoxSong::Channel& decoded = *song.channels[static_cast<int>(c)];
        for (size_t p = 0; p < channel.patterns.size(); p++)
        {
            SCOPED_TRACE("channel " + std::to_string(c) + " pattern " + channel.patterns[p].first);
            // The expected notes come from the sketch's own parser, so this compares the decoder
            // with that parser; RefusesWhatItCannotWrite tests what the parser rejects.
            std::vector<SketchNote> notes =
                ReadSketchPattern(channel, channel.patterns[p].second, barParts);
            // Patterns keep their sketch order, so index p means the same pattern on both sides.
            BeepBoxSong::Pattern& pattern = *decoded.patterns[static_cast<int>(p)];
            int part = 0;
            int index = 0;
            for (const SketchNote& note : notes)
            {
                // A rest is not stored as a note. It shows only as a gap, so it moves part on and
                // leaves index alone. In "-:1 A5:1" the first decoded note starts at part 1.
                if (note.pitches.empty())
                {
                    part += note.length;
                    continue;
                }
                // Stops before the list is read past its end when the decoder returned too few
                // notes.
                ASSERT_LT(index, pattern.notes.GetCount());
                BeepBoxSong::Note& got = *pattern.notes[index++];
                EXPECT_EQ(got.start, part);
                EXPECT_EQ(got.end, part + note.length);
                ASSERT_EQ(got.pitches.Size(), static_cast<int>(note.pitches.size()));
                for (size_t k = 0; k < note.pitches.size(); k++)
                    EXPECT_EQ(got.pitches.Data()[k], static_cast<float>(note.pitches[k]));
                // A written note has two pins, one at its start and one at its end. Pin times
                // count from the note's start, so the second equals the length and not the end
                // part.
                ASSERT_EQ(got.pins.GetCount(), 2);
                EXPECT_EQ(got.pins[0]->time, 0);
                EXPECT_EQ(got.pins[0]->volume, static_cast<float>(note.startVolume));
                EXPECT_EQ(got.pins[1]->time, note.length);
                EXPECT_EQ(got.pins[1]->volume, static_cast<float>(note.endVolume));
                EXPECT_EQ(got.pins[1]->interval, 0);
                part += note.length;
            }
            // Catches extra decoded notes, which the loop above would not see.
            EXPECT_EQ(index, pattern.notes.GetCount());
        }
    }
}

}  // namespace

TEST(SongTextWriter, NoteNames)
{
    // The octave counts twelve and an accidental moves one step, even across an octave: F#3 is 3 *
    // 12 + 6 = 42, Cb1 is 12 - 1 = 11 and B#1 is 23 + 1 = 24.
    const std::pair<const char*, int> cases[] = {
        {"C0", 0},   {"C4", 48},  {"A4", 57}, {"F#3", 42}, {"Gb3", 42},
        {"Bb2", 34}, {"B9", 119}, {"E5", 64}, {"Cb1", 11}, {"B#1", 24},
    };
    for (const auto& c : cases) EXPECT_EQ(SongPitchOfName(c.first), c.second) << c.first;
    // A name is a capital letter from A to G, at most one accidental and exactly one octave digit.
    for (const char* bad : {"", "H4", "C", "C#", "C44", "c4", "C-1", "C#b4", "4", "Cx4"})
        EXPECT_THROW(SongPitchOfName(bad), std::runtime_error) << bad;
}

TEST(SongTextWriter, LongTailNumbersReadBack)
{
    // The two numbers go unchanged to writer and reader, which must agree on them; the first is
    // also the smallest value tried.
    const std::pair<int, int> widths[] = {{1, 0}, {1, 2}, {1, 3}, {0, 0}};
    for (const auto& w : widths)
    {
        // Starts at the smallest value and covers a range of 3000, so the number's length grows
        // several times on the way. The step of 7 keeps the test short.
        for (int value = w.first; value < w.first + 3000; value += 7)
        {
            SongBitWriter bits;
            bits.WriteLongTail(w.first, w.second, value);
            // A reader that took one bit too many or too few for the number would misread these
            // five bits.
            bits.Write(5, 21);  // a marker after the number
            const std::string text = bits.Encode();
            BitFieldReader reader(FromStdString(text), 0, static_cast<int>(text.size()));
            ASSERT_EQ(reader.ReadLongTail(w.first, w.second), value) << w.first << " " << w.second;
            ASSERT_EQ(reader.Read(5), 21);
            ASSERT_FALSE(reader.Overrun());
        }
    }
}

TEST(SongTextWriter, PatternTagLengthDigits)
{
    // The tag is 'p', the number of length digits, then the length in base 64 with the highest
    // digit first. 63 fits one digit ('_'), 64 needs two ("10"), and 4096 needs three ("100").
    // Zero still takes one digit.
    const std::pair<size_t, std::string> cases[] = {
        {0, "p10"}, {5, "p15"}, {63, "p1_"}, {64, "p210"}, {4095, "p2__"}, {4096, "p3100"},
    };
    for (const auto& c : cases)
    {
        const std::string field(c.first, 'a');
        const std::string tag = SongPatternTag(field);
        // Cuts the field off the end, leaving the tag alone to compare.
        EXPECT_EQ(tag.substr(0, tag.size() - c.first), c.second) << c.first;
    }
}

TEST(SongTextWriter, NotesReadBack)
{
    // The patterns mix chords, rests at the start and within a bar, one-part notes, a silent bar
    // and leaps over nearly the whole pitch range. Each fills 16 parts, as in 1 + 1 + 1 + 13.
    SongSketch s = OneChannelSong(
        {
            "C4:4 E4:2~ G4:2_ -:4 C4+E4+G4:4",
            "-:1 A5:1 B5:1 C6:13",
            "C4+E4+G4+B4:8 D3+A3:8",
            "-:16",
            "C9:4 C0:4 B9:4 C#1:4",
        },
        {"K:4 S:4 K:2 K:2 S:4", "-:8 S:8", "0+11:16", "K:16", "-:15 S:1"});
    const std::string text = WriteSongText(s);
    BeepBoxSong song;
    ASSERT_TRUE(Decode(text, song)) << text;
    // The decoder's global flag is checked as well as its return value.
    EXPECT_FALSE(gBadSong);
    ExpectNotesAsWritten(s, song);
    // The empty pattern holds no notes; drum hits fade out.
    EXPECT_EQ(song.channels[0]->patterns[3]->notes.GetCount(), 0);
    EXPECT_EQ(song.channels[1]->patterns[0]->notes[0]->pins[1]->volume, 0.0f);
}

TEST(SongTextWriter, EveryPitchReadsBack)
{
    // Every pitch a name can give, in a shuffled order, alone and in chords of two to four, so
    // that pitches are written both as recently used ones and as steps from the last pitch.
    std::vector<int> pitches;
    for (int p = 0; p <= 119; p++) pitches.push_back(p);
    // A fixed seed repeats the same songs from run to run, so a failure can be reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 3; round++)
    {
        // Shuffles the order left by the round before, so the three rounds differ.
        std::shuffle(pitches.begin(), pitches.end(), random);
        // Repeat some pitches so that recently used ones come round again.
        std::vector<int> order = pitches;
        // Adds 40 picks from the first 60 entries, for 160 in all. They return long after their
        // first use or soon after another pick.
        for (int i = 0; i < 40; i++) order.push_back(order[random() % 60]);
        std::vector<std::string> patterns;
        size_t at = 0;
        // A full bar uses at least four entries, so 160 entries make at most 40 bars, well under
        // the 65 patterns that the writer is shown to refuse.
        while (at < order.size() && patterns.size() < 60)
        {
            std::string bar;
            for (int n = 0; n < 4; n++)
            {
                std::vector<int> chord;
                const size_t size = 1 + random() % 4;
                while (chord.size() < size && at < order.size())
                {
                    // The writer refuses a chord with a repeated pitch, so a repeat is skipped. It
                    // still counts as used, since at moves on either way.
                    if (std::find(chord.begin(), chord.end(), order[at]) == chord.end())
                        chord.push_back(order[at]);
                    at++;
                }
                // When the pitches run out in the middle of a bar, C5 fills the remaining notes; a
                // shorter bar would be refused.
                if (chord.empty()) chord.push_back(60);
                std::string token;
                for (int p : chord) token += (token.empty() ? "" : "+") + NameOf(p);
                bar += token + ":4 ";
            }
            patterns.push_back(bar);
        }
        std::vector<std::string> drums;
        // One drum pattern for each pitch pattern, as OneChannelSong needs: two hits of 8 parts
        // with pitches from 0 to 11.
        for (size_t i = 0; i < patterns.size(); i++)
            drums.push_back(std::to_string(random() % 12) + ":8 " + std::to_string(i % 12) + ":8");
        SongSketch s = OneChannelSong(patterns, drums);
        BeepBoxSong song;
        const std::string text = WriteSongText(s);
        ASSERT_TRUE(Decode(text, song));
        ExpectNotesAsWritten(s, song);
    }
}

TEST(SongTextWriter, SettingsReadBack)
{
    SongSketch s = OneChannelSong({"C4:6", "D4:6", "E4:6"}, {"K:6", "-:6", "S:6"});
    s.tempo = 11;
    s.reverb = 3;
    s.beatsPerBar = 3;
    s.rhythm = 3;  // eight parts to the beat: a bar of 3 beats has 24 parts
    // The patterns were written with 6 parts; a rest of 18 fills them to the 24 of this bar.
    for (auto& p : s.channels[0].patterns) p.second += " -:18";
    for (auto& p : s.channels[1].patterns) p.second += " -:18";
    SketchChannel second;
    second.octave = 1;
    second.instrument = {7, 6, 3, 5, 8, 4};
    second.patterns = {{"x", "C2:24"}};
    second.arrangement = {".", "x", "."};
    // Goes in before the drums, because pitch channels must come first. From here on index 1 is
    // the new channel and index 2 the drums.
    s.channels.insert(s.channels.begin() + 1, second);
    s.channels[0].octave = 4;
    s.channels[0].instrument = {4, 2, 0, 2, 6, 1};
    s.channels[2].instrument.wave = 4;
    s.channels[2].instrument.volume = 3;

    BeepBoxSong song;
    ASSERT_TRUE(Decode(WriteSongText(s), song));
    EXPECT_EQ(song.tempo, 11);
    EXPECT_EQ(song.reverb, 3);
    EXPECT_EQ(song.beatsPerBar, 3);
    EXPECT_EQ(song.partsPerBeat, 8);
    // The test sets no key in the sketch, so this is the value the writer supplies by itself.
    EXPECT_EQ(song.key, 11);
    EXPECT_EQ(song.barCount, 3);
    // The loop covers the whole song, all three bars from the first.
    EXPECT_EQ(song.loopStart, 0);
    EXPECT_EQ(song.loopLength, 3);
    // One count serves the whole song: 3, although the second channel has a single pattern.
    EXPECT_EQ(song.patternsPerChannel, 3);
    EXPECT_EQ(song.instrumentsPerChannel, 1);
    EXPECT_EQ(song.pitchChannelCount, 2);
    EXPECT_EQ(song.drumChannelCount, 1);
    ASSERT_EQ(song.channels.GetCount(), 3);
    EXPECT_EQ(song.channels[0]->octave, 4);
    EXPECT_EQ(song.channels[1]->octave, 1);
    // Bars number patterns from 1, and 0 stands for the silent bar ".". The second channel's ". x
    // ." therefore reads 0, 1, 0.
    const int expectedBars[3][3] = {{1, 2, 3}, {0, 1, 0}, {1, 2, 3}};
    for (int c = 0; c < 3; c++)
    {
        ASSERT_EQ(song.channels[c]->bars.Size(), 3);
        for (int b = 0; b < 3; b++)
            EXPECT_EQ(song.channels[c]->bars.Data()[b], expectedBars[c][b]) << c << " " << b;
    }
    const SketchInstrument* written[3] = {&s.channels[0].instrument, &s.channels[1].instrument,
                                          &s.channels[2].instrument};
    for (int c = 0; c < 3; c++)
    {
        const BeepBoxSong::Instrument& got = *song.channels[c]->instruments[0];
        EXPECT_EQ(got.type, 0);
        EXPECT_EQ(got.wave, written[c]->wave) << c;
        EXPECT_EQ(got.volume, written[c]->volume) << c;
        EXPECT_EQ(got.transition, written[c]->transition) << c;
        // For the drum channel, index 2, the test compares wave, volume and transition but not the
        // other three settings.
        if (c < 2)
        {
            EXPECT_EQ(got.filter, written[c]->filter) << c;
            EXPECT_EQ(got.effect, written[c]->effect) << c;
            EXPECT_EQ(got.chorus, written[c]->chorus) << c;
        }
    }
    ExpectNotesAsWritten(s, song);
}

TEST(SongTextWriter, RefusesWhatItCannotWrite)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*change)(SongSketch&);
        // Part of the expected error text. It tells the intended refusal from another one that
        // happens to strike first.
        const char* message;
    };
    const Case cases[] = {
        {"short bar", [](SongSketch& s) { s.channels[0].patterns[0].second = "C4:4"; },
         "fill 4 parts of a bar of 16"},
        {"long bar", [](SongSketch& s) { s.channels[0].patterns[0].second = "C4:16 D4:1"; },
         "fill 17 parts"},
        {"no length", [](SongSketch& s) { s.channels[0].patterns[0].second = "C4 -:12"; },
         "no length"},
        {"bad length", [](SongSketch& s) { s.channels[0].patterns[0].second = "C4:x"; },
         "bad length"},
        {"zero length", [](SongSketch& s) { s.channels[0].patterns[0].second = "C4:0 -:16"; },
         "bad length"},
        {"bad name", [](SongSketch& s) { s.channels[0].patterns[0].second = "H4:16"; },
         "not a note name"},
        {"five pitches",
         [](SongSketch& s) { s.channels[0].patterns[0].second = "C4+D4+E4+F4+G4:16"; },
         "one to four pitches"},
        {"repeated pitch", [](SongSketch& s) { s.channels[0].patterns[0].second = "C4+C4:16"; },
         "repeated pitch"},
        {"unknown drum", [](SongSketch& s) { s.channels[1].patterns[0].second = "X:16"; },
         "unknown drum"},
        {"drum pitch too high", [](SongSketch& s) { s.channels[1].patterns[0].second = "12:16"; },
         "unknown drum"},
        {"unknown pattern", [](SongSketch& s) { s.channels[0].arrangement[0] = "nope"; },
         "no such pattern"},
        {"uneven arrangements", [](SongSketch& s) { s.channels[1].arrangement.push_back("."); },
         "same number of bars"},
        {"drums first", [](SongSketch& s) { std::swap(s.channels[0], s.channels[1]); },
         "pitch channels come before"},
        {"wave", [](SongSketch& s) { s.channels[0].instrument.wave = 9; }, "wave 9"},
        {"noise", [](SongSketch& s) { s.channels[1].instrument.wave = 5; }, "wave 5"},
        {"tempo", [](SongSketch& s) { s.tempo = 15; }, "tempo 15"},
        {"seven pitch channels",
         [](SongSketch& s) {
             // Six copies in front of the existing pitch channel make seven, and the drums stay
             // last, so the order rule isn't what fails.
             for (int i = 0; i < 6; i++) s.channels.insert(s.channels.begin(), s.channels[0]);
         },
         "pitch channel count 7"},
        {"too many patterns",
         [](SongSketch& s) {
             // 64 more on top of the one already there gives 65. They appear in no bar, so unused
             // patterns count towards the limit too.
             for (int i = 0; i < 64; i++)
                 s.channels[0].patterns.push_back({"extra" + std::to_string(i), "-:16"});
         },
         "patterns per channel 65"},
    };
    for (const Case& c : cases)
    {
        // A fresh sketch for every case, so that one change can't leak into the next.
        SongSketch s = OneChannelSong({"C4:16"}, {"K:16"});
        // Shows that the unchanged sketch is accepted, which leaves the change as the cause of the
        // refusal.
        ASSERT_NO_THROW(WriteSongText(s));
        c.change(s);
        try
        {
            WriteSongText(s);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << c.name << ": written";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}
