/*
 * Runs whole songs through the synth and judges the 16-bit samples and the play position it leaves
 * behind. A test usually builds a song text, loads it into a BeepBox stream and pulls audio
 * through BeepBoxCallback, directly or in blocks by way of Render. The stream keeps its position
 * between calls, so consecutive calls continue the song until another one is loaded. Sound is
 * checked by peaks, zero crossings, signs and hashes, not by stored recordings. The last test
 * calls the operator envelope function directly, without a stream.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "music/allocation_counter.h"
#include "music/internal/synth_tables.h"
#include "music/song_text_support.h"
#include "music/synth.h"

namespace
{

// Copies the text into the engine's String one character at a time.
String SynthString(const std::string& text)
{
    String s;
    for (char c : text) s += c;
    return s;
}

// Pulls the given number of mono samples in blocks, as an audio device would. The last block is
// shortened to fit: 60000 frames in blocks of 1024 end with one of 608. A second call on the same
// stream carries on where the first stopped.
std::vector<short> Render(BeepBox& stream, int frames, int block = 1024)
{
    std::vector<short> out(static_cast<size_t>(frames));
    for (int at = 0; at < frames; at += block)
    {
        int n = frames - at < block ? frames - at : block;
        BeepBoxCallback(out.data() + at, static_cast<unsigned>(n), &stream);
    }
    return out;
}

uint32_t Fnv1a(const std::vector<short>& samples)
{
    uint32_t h = 0x811c9dc5u;
    for (short s : samples)
    {
        for (int b = 0; b < 2; b++)
        {
            // The low byte goes in first by shifting, so the hash does not depend on the machine's
            // byte order. A sample of -2 contributes 0xFE and then 0xFF.
            h ^= static_cast<uint8_t>(static_cast<uint16_t>(s) >> (8 * b));
            h *= 16777619u;
        }
    }
    return h;
}

// Largest magnitude in the half-open range from..to, cut off at the end of the samples; an empty
// range gives 0. Widening to int lets -32768 count as 32768.
int Peak(const std::vector<short>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    int peak = 0;
    for (size_t i = from; i < samples.size() && i < to; i++)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

// Samples in one bar of the test songs: 8 beats of 4 parts of 4 ticks.
int BarSamples(BeepBox& stream)
{
    // At tempo 7, the default of the test songs, a tick is 1095 samples and a bar 1095 * 128 =
    // 140160.
    return stream.GetSamplesPerArpeggio() * 4 * 4 * 8;
}

}  // namespace

TEST(Synth, TickLength)
{
    // The lengths match 120, 130 and 151 beats a minute at 16 ticks a beat, with the fraction
    // dropped. For tempo 4 that is 44100 * 60 / (120 * 16) = 1378.1, so 1378.
    const int cases[][2] = {{4, 1378}, {5, 1272}, {7, 1095}};
    for (const auto& c : cases)
    {
        BeepBox stream;
        ASSERT_TRUE(stream.Load(SynthString("#6t" + std::string(1, SongChar(c[0])))));
        EXPECT_EQ(stream.sampleRate, 44100.0f);
        EXPECT_EQ(stream.GetSamplesPerArpeggio(), c[1]) << c[0];
    }
    BeepBox empty;
    EXPECT_EQ(empty.GetSamplesPerArpeggio(), 0);
}

TEST(Synth, StreamReset)
{
    BeepBox stream;
    stream.Construct();
    EXPECT_EQ(stream.delayLine.Size(), 16384);
    EXPECT_FLOAT_EQ(stream.effectAngle, 2 * 3.1415925f / (0.14f * 44100.0f));
    EXPECT_FLOAT_EQ(stream.limitDecay, 1.0f / 88200.0f);
    EXPECT_TRUE(stream.playIntro);
    EXPECT_EQ(stream.volume, 1.0f);
}

TEST(Synth, SilenceWithoutASong)
{
    BeepBox stream;
    // The buffer starts at 77 so that a callback that returned without writing would be caught;
    // silence has to be written out as zeros.
    std::vector<short> out(500, 77);
    BeepBoxCallback(out.data(), 500, &stream);
    for (short s : out) ASSERT_EQ(s, 0);

    EXPECT_FALSE(stream.Load(String("#7")));  // refused: no song, silence
    EXPECT_FALSE(stream.HasSong());
    out.assign(500, 77);
    BeepBoxCallback(out.data(), 500, &stream);
    for (short s : out) ASSERT_EQ(s, 0);

    ASSERT_TRUE(stream.Load(String("#6")));  // a song with no channels
    EXPECT_EQ(Peak(Render(stream, 20000)), 0);

    ASSERT_TRUE(stream.Load(String("#5")));  // the default song: empty patterns
    EXPECT_EQ(Peak(Render(stream, 20000)), 0);
    stream.Unload();
    EXPECT_FALSE(stream.HasSong());
    EXPECT_EQ(Peak(Render(stream, 1000)), 0);
}

TEST(Synth, ChipNoteSoundsAndEnds)
{
    OneNoteSong options;
    options.noteLength = 8;  // a quarter of the bar
    BeepBox stream;
    ASSERT_TRUE(stream.Load(SynthString(MakeOneNoteSong(options))));
    const int bar = BarSamples(stream);
    std::vector<short> out = Render(stream, bar);
    EXPECT_GT(Peak(out, 0, bar / 4), 1000);
    // No reverb: once the note has faded out the output is silent.
    EXPECT_EQ(Peak(out, bar / 4 + 10, bar), 0);
}

TEST(Synth, NotePitch)
{
    // Key 0 (base pitch 23) and pitch 48: 23 + 48 = 71, two semitones above 440 Hz.
    OneNoteSong options;
    // The note fills the bar of 140160 samples, so it sounds through all 44100 samples that are
    // measured.
    options.noteLength = 32;
    BeepBox stream;
    ASSERT_TRUE(stream.Load(SynthString(MakeOneNoteSong(options))));
    std::vector<short> out = Render(stream, 44100);
    int crossings = 0;
    // A cycle crosses zero twice. The first 2000 samples are skipped to leave out the start of the
    // note, which leaves 42099 comparisons. At 493.9 Hz about 943 crossings are expected, and one
    // crossing more or less moves the result by about 0.5 Hz.
    for (size_t i = 2001; i < 44100; i++)
        if ((out[i - 1] < 0) != (out[i] < 0)) crossings++;
    const double hz = crossings / 2.0 / (42099.0 / 44100.0);
    EXPECT_NEAR(hz, 440.0 * std::pow(2.0, 2.0 / 12.0), 3.0);
}

TEST(Synth, VoicesSound)
{
    struct Case
    {
        const char* name;
        OneNoteSong options;
    };
    std::vector<Case> cases;
    for (int wave = 0; wave < 9; wave++)
    {
        OneNoteSong o;
        o.wave = wave;
        cases.push_back({"chip", o});
    }
    OneNoteSong fm;
    fm.instrumentType = 1;
    cases.push_back({"fm", fm});
    OneNoteSong chord;
    chord.pitchCount = 3;
    cases.push_back({"chord", chord});
    // These are the drum waves that the table tests pin sample by sample.
    for (int drum : {0, 2, 3})
    {
        OneNoteSong o;
        o.drum = true;
        o.drumWave = drum;
        cases.push_back({"drum", o});
    }
    OneNoteSong reverb;
    reverb.reverb = 3;
    cases.push_back({"reverb", reverb});
    for (int transition = 0; transition < 4; transition++)
    {
        OneNoteSong o;
        o.transition = transition;
        cases.push_back({"transition", o});
    }
    for (const Case& c : cases)
    {
        BeepBox stream;
        ASSERT_TRUE(stream.Load(SynthString(MakeOneNoteSong(c.options)))) << c.name;
        // A quarter of the bar is exactly the default note length, so only the sounding part is
        // rendered.
        std::vector<short> out = Render(stream, BarSamples(stream) / 4);
        EXPECT_GT(Peak(out), 100) << c.name << " wave " << c.options.wave;
    }
}

// Volume index 5 holds -1 in the exponent table. Used as an ordinary exponent it would give 2^1 =
// 2, louder than volume 0, so the synth has to treat it as silence.
TEST(Synth, VolumeFiveIsSilent)
{
    OneNoteSong options;
    options.volume = 5;
    BeepBox stream;
    ASSERT_TRUE(stream.Load(SynthString(MakeOneNoteSong(options))));
    EXPECT_EQ(Peak(Render(stream, 20000)), 0);
}

TEST(Synth, RenderingIsDeterministic)
{
    for (int type = 0; type < 2; type++)
    {
        OneNoteSong options;
        options.instrumentType = type;
        options.reverb = 2;
        options.pitchCount = 2;
        BeepBox a;
        BeepBox b;
        ASSERT_TRUE(a.Load(SynthString(MakeOneNoteSong(options))));
        ASSERT_TRUE(b.Load(SynthString(MakeOneNoteSong(options))));
        // 60000 samples reach past the note's end at 35040, so the reverb tail is compared too.
        std::vector<short> first = Render(a, 60000, 1024);
        std::vector<short> second = Render(b, 60000, 1024);
        EXPECT_EQ(Fnv1a(first), Fnv1a(second));
        // Other block sizes cut the runs elsewhere; the runs continue the same segments, so the
        // samples stay close.
        BeepBox c;
        ASSERT_TRUE(c.Load(SynthString(MakeOneNoteSong(options))));
        std::vector<short> third = Render(c, 60000, 777);
        int worst = 0;
        for (size_t i = 0; i < first.size(); i++)
            worst = std::max(worst, std::abs(first[i] - third[i]));
        EXPECT_LE(worst, 2);
        // Two silent streams would also agree, so the sound itself is checked.
        EXPECT_GT(Peak(first), 100);
    }
}

TEST(Synth, LoopOrder)
{
    // Four bars, loop over bars 2 and 3: 0, 1, 2, 3, 2, 3, ...
    BeepBox stream;
    // Counts are stored less one: g03 is four bars and e01 a loop of two, starting at bar 2 from
    // l02.
    ASSERT_TRUE(stream.Load(String("#6n10a7r1g03l02e01")));
    const int bar = BarSamples(stream);
    std::vector<short> out(static_cast<size_t>(bar));
    std::vector<int> bars;
    for (int i = 0; i < 7; i++)
    {
        BeepBoxCallback(out.data(), static_cast<unsigned>(bar), &stream);
        // Each call renders exactly one bar, so the position read here is already the bar that
        // plays next. That is why the list starts with 1.
        bars.push_back(stream.bar);
    }
    EXPECT_EQ(bars, (std::vector<int>{1, 2, 3, 2, 3, 2, 3}));
}

TEST(Synth, SongEndStopsAndRewinds)
{
    // Two bars, the loop reaches past the end: the song plays once and ends.
    BeepBox stream;
    // The loop starts at bar 1 and is ten bars long, in a song of two bars.
    ASSERT_TRUE(stream.Load(String("#6n10a7r1g01l01e09")));
    const int bar = BarSamples(stream);
    std::vector<short> out(static_cast<size_t>(bar + 500));
    BeepBoxCallback(out.data(), static_cast<unsigned>(bar), &stream);
    EXPECT_EQ(stream.bar, 1);
    // The request is 500 samples longer than what is left, so the song ends inside the block and
    // the rewind has to happen there.
    BeepBoxCallback(out.data(), static_cast<unsigned>(bar + 500), &stream);
    EXPECT_EQ(stream.bar, 0);
    EXPECT_TRUE(stream.playIntro);
    EXPECT_EQ(stream.beat, 0);
}

TEST(Synth, OutputIsClampedToSixteenBits)
{
    OneNoteSong options;
    options.pitchCount = 3;
    BeepBox quiet;
    BeepBox loud;
    ASSERT_TRUE(quiet.Load(SynthString(MakeOneNoteSong(options))));
    ASSERT_TRUE(loud.Load(SynthString(MakeOneNoteSong(options))));
    // Both streams play the same song from the start, so sample i of one can be compared with
    // sample i of the other. The factor 1000 pushes the loud one far beyond 16 bits.
    loud.volume = 1000.0f;
    std::vector<short> a = Render(quiet, 20000);
    std::vector<short> b = Render(loud, 20000);
    int extremes = 0;
    for (size_t i = 0; i < a.size(); i++)
    {
        // No wrap-around: a loud sample has the sign of the quiet one (or is 0 with it).
        if (a[i] > 0)
        {
            ASSERT_GT(b[i], 0) << i;
        }
        if (a[i] < 0)
        {
            ASSERT_LT(b[i], 0) << i;
        }
        if (b[i] == 32767 || b[i] == -32768) extremes++;
    }
    // Without this count the sign checks could pass on samples that never reached the limits.
    EXPECT_GT(extremes, 1000);
}

TEST(Synth, NotANumberIsWrittenAsZero)
{
    OneNoteSong options;
    BeepBox stream;
    ASSERT_TRUE(stream.Load(SynthString(MakeOneNoteSong(options))));
    // Converting a NaN to an integer is undefined in C++, so the synth must catch it before the
    // conversion. The volume is an easy way to get a NaN into the output.
    stream.volume = std::numeric_limits<float>::quiet_NaN();
    std::vector<short> out(4000, 123);
    BeepBoxCallback(out.data(), 4000, &stream);
    for (short s : out) ASSERT_EQ(s, 0);
}

TEST(Synth, WarmUpBuildsDrumWavesAndTables)
{
    OneNoteSong options;
    options.drum = true;
    options.drumWave = 3;
    BeepBox stream;
    ASSERT_TRUE(stream.Load(SynthString(MakeOneNoteSong(options))));
    // Nothing has been rendered yet, so the wave must have been built by Load.
    EXPECT_TRUE(gBeepboxConfig->IsDrumWaveBuilt(3));
    ASSERT_EQ(stream.channels.GetCount(), 2);
    // Channel 0 is the pitch channel, which the song keeps although it is empty; its type is 0 for
    // chip, while the drum channel gets 2.
    EXPECT_EQ(stream.barInstrumentTypes[0][0], 0);
    EXPECT_EQ(stream.barInstrumentTypes[1][0], 2);
    // Equal pointers mean that the stream refers to the song's own instrument and has not made a
    // copy.
    EXPECT_EQ(stream.barInstruments[1][0].GetPointer(),
              stream.GetSong()->channels[1]->instruments[0].GetPointer());
}

TEST(Synth, RenderingAllocatesNothingAndKeepsNoChannelReferences)
{
    OneNoteSong options;
    options.drum = true;
    options.drumWave = 2;
    BeepBox a;
    ASSERT_TRUE(a.Load(SynthString(MakeOneNoteSong(options))));
    OneNoteSong fm;
    fm.instrumentType = 1;
    fm.reverb = 1;
    BeepBox b;
    ASSERT_TRUE(b.Load(SynthString(MakeOneNoteSong(fm))));
    // The buffer and both songs are set up before counting starts, so only the callbacks are
    // measured.
    std::vector<short> out(200000);

    gAllocations = 0;
    gCountAllocations = true;
    // Twenty blocks of 10000 samples run past the bar's 140160, so going round the loop is covered
    // as well.
    for (int i = 0; i < 20; i++)
    {
        BeepBoxCallback(out.data(), 10000, &a);
        BeepBoxCallback(out.data(), 9999, &b);
    }
    gCountAllocations = false;
    EXPECT_EQ(gAllocations.load(), 0);

    // Only the stream's own list holds its channel states.
    for (int c = 0; c < a.channels.GetCount(); c++) EXPECT_EQ(a.channels[c].GetShareCount(), 1);
    for (int c = 0; c < b.channels.GetCount(); c++) EXPECT_EQ(b.channels[c].GetShareCount(), 1);
}

TEST(Synth, LoadingAnotherSongRewinds)
{
    OneNoteSong options;
    BeepBox stream;
    ASSERT_TRUE(stream.Load(SynthString(MakeOneNoteSong(options))));
    Render(stream, 30000);
    // 30000 samples are 27 whole ticks of 1095, so the position has left the start. Without this
    // the zeros checked after the second Load would prove nothing.
    EXPECT_NE(stream.part + stream.beat + stream.arpeggio, 0);
    ASSERT_TRUE(stream.Load(SynthString(MakeOneNoteSong(options))));
    EXPECT_EQ(stream.bar, 0);
    EXPECT_EQ(stream.beat, 0);
    EXPECT_EQ(stream.part, 0);
    EXPECT_TRUE(stream.playIntro);
}

TEST(Synth, OperatorEnvelopes)
{
    // The envelope function is called here with no song loaded, so the tables it reads have to be
    // created first.
    EnsureBeepBoxConfig();
    EXPECT_EQ(BeepBox::ComputeOperatorEnvelope(0, 5, 0, 0.3f), 0.3f);
    EXPECT_EQ(BeepBox::ComputeOperatorEnvelope(1, 5, 0, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(BeepBox::ComputeOperatorEnvelope(2, 0.0f, 0, 0), 2.0f);
    EXPECT_FLOAT_EQ(BeepBox::ComputeOperatorEnvelope(2, 1.0f, 0, 0), 1.0f);
    // Flare with speed 32: a = 0.25 / sqrt(32).
    const float attack = 0.25f / std::sqrt(32.0f);
    // The flare climbs in a straight line to 1 at the attack time, so halfway it is 0.5. After
    // that it falls as 1 / (1 + 32 * t), which gives 1/33 one second later.
    EXPECT_FLOAT_EQ(BeepBox::ComputeOperatorEnvelope(3, attack / 2, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(BeepBox::ComputeOperatorEnvelope(3, attack + 1, 0, 0), 1.0f / 33.0f);
    EXPECT_FLOAT_EQ(BeepBox::ComputeOperatorEnvelope(7, 1.0f, 0, 0), 1.0f / 9.0f);
    // Entry 10 has the same speed of 8 as entry 7 but is inverted, so it gives 1 minus 1/9.
    EXPECT_FLOAT_EQ(BeepBox::ComputeOperatorEnvelope(10, 1.0f, 0, 0), 1.0f - 1.0f / 9.0f);
    // Entry 14 follows the third argument, not the time: 0.5 - 0.5 * cos(2 * pi * 0.5) = 1, and a
    // full turn brings it back to 0.
    EXPECT_NEAR(BeepBox::ComputeOperatorEnvelope(14, 0, 0.5f, 0), 1.0f, 1e-6);
    EXPECT_NEAR(BeepBox::ComputeOperatorEnvelope(14, 0, 1.0f, 0), 0.0f, 1e-6);
}
