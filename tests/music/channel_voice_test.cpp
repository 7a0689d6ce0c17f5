#include <gtest/gtest.h>

#include <cmath>

#include "music/internal/synth_tables.h"
#include "music/song_text_support.h"
#include "music/synth.h"

namespace
{

String ToString(const std::string& text)
{
    String s;
    for (char c : text) s += c;
    return s;
}

// Frequency of a pitch channel's pitch under key 0 (base pitch 23).
float Frequency(float pitch)
{
    return 440.0f * std::pow(2.0f, (23.0f + pitch - 69.0f) / 12.0f);
}

// Computes channel 0's voice for a whole tick at part `time`, tick `tick` of the part.
BeepBoxChannel& Voice(BeepBox& stream, int time, int tick)
{
    const int perTick = stream.GetSamplesPerArpeggio();
    stream.arpeggio = tick;
    stream.arpeggioSampleCountdown = 0;  // the run takes the whole tick
    stream.ComputeChannelInstrument(0, time, 1.0f / 44100.0f, perTick, perTick);
    return *stream.channels[0];
}

}  // namespace

TEST(ChannelVoice, ChordIsArpeggiatedOnePitchPerTick)
{
    OneNoteSong options;
    options.pitchCount = 3;  // 48, 55, 60
    BeepBox stream;
    ASSERT_TRUE(stream.Load(ToString(MakeOneNoteSong(options))));
    const float expected[4] = {48, 55, 60, 55};
    for (int tick = 0; tick < 4; tick++)
    {
        BeepBoxChannel& c = Voice(stream, 1, tick);
        EXPECT_FLOAT_EQ(c.phaseDeltas[0], Frequency(expected[tick]) / 44100.0f) << tick;
        EXPECT_EQ(c.chorusPitchMult, 1.0f);
    }
}

TEST(ChannelVoice, HarmonyChorusKeepsTheFirstPitch)
{
    // Chorus 8 harmonises: the voice stays on 48 and the second voice plays 55, then 60.
    std::string text = MakeOneNoteSong([] {
        OneNoteSong o;
        o.pitchCount = 3;
        return o;
    }());
    text.insert(text.find("v0d1"), "h8");
    BeepBox stream;
    ASSERT_TRUE(stream.Load(ToString(text)));
    ASSERT_EQ(stream.GetSong()->channels[0]->instruments[0]->chorus, 8);
    const float second[4] = {55, 55, 60, 60};
    for (int tick = 0; tick < 4; tick++)
    {
        BeepBoxChannel& c = Voice(stream, 1, tick);
        EXPECT_FLOAT_EQ(c.phaseDeltas[0], Frequency(48) / 44100.0f) << tick;
        EXPECT_FLOAT_EQ(c.chorusPitchMult, std::pow(2.0f, (second[tick] - 48) / 12.0f)) << tick;
        EXPECT_FLOAT_EQ(c.chorusVolumeMult, std::pow(2.0f, -(second[tick] - 48) / 48.0f));
    }
}

TEST(ChannelVoice, ChipVolumeAndFades)
{
    OneNoteSong options;
    options.noteLength = 4;  // four parts: sixteen ticks
    BeepBox stream;
    ASSERT_TRUE(stream.Load(ToString(MakeOneNoteSong(options))));
    // Full pin volume (3) gives envelope 1; wave 1 (0.5) x 0.135 x filter 1 (0.4) x chorus 0
    // (0.7), damped by 2^(-48/48).
    const float loudness = 0.5f * 0.135f * 0.4f * 0.7f;
    BeepBoxChannel& first = Voice(stream, 0, 0);
    EXPECT_NEAR(first.volumeStarts[0], 0.5f * loudness, 1e-7);
    EXPECT_NEAR(first.volumeDeltas[0], 0.0f, 1e-9);
    // Transition 1 fades the note out over its last tick.
    BeepBoxChannel& last = Voice(stream, 3, 3);
    EXPECT_NEAR(last.volumeStarts[0], 0.5f * loudness, 1e-7);
    EXPECT_NEAR(last.volumeStarts[0] + last.volumeDeltas[0] * stream.GetSamplesPerArpeggio(), 0.0f,
                1e-6);
    // After the note the channel is silent and its state cleared.
    BeepBoxChannel& after = Voice(stream, 5, 0);
    EXPECT_EQ(after.volumeStarts[0], 0.0f);
    EXPECT_EQ(after.phaseDeltas[0], 0.0f);
    EXPECT_EQ(after.sample, 0.0f);
}

TEST(ChannelVoice, TransitionTwoFadesIn)
{
    OneNoteSong options;
    options.transition = 2;
    BeepBox stream;
    ASSERT_TRUE(stream.Load(ToString(MakeOneNoteSong(options))));
    BeepBoxChannel& first = Voice(stream, 0, 0);
    EXPECT_EQ(first.volumeStarts[0], 0.0f);
    EXPECT_GT(first.volumeDeltas[0], 0.0f);
}

TEST(ChannelVoice, VolumeFiveIsSilent)
{
    OneNoteSong options;
    options.volume = 5;
    BeepBox stream;
    ASSERT_TRUE(stream.Load(ToString(MakeOneNoteSong(options))));
    BeepBoxChannel& c = Voice(stream, 0, 1);
    EXPECT_EQ(c.volumeStarts[0], 0.0f);
    EXPECT_GT(c.phaseDeltas[0], 0.0f);
}

TEST(ChannelVoice, PureFmCarrierGetsFourTimesTheAmplitude)
{
    // Algorithm 0, operator 1 at amplitude 15, the modulators at 0, no feedback: boost 1.
    OneNoteSong options;
    options.instrumentType = 1;
    BeepBox stream;
    ASSERT_TRUE(stream.Load(ToString(MakeOneNoteSong(options))));
    BeepBoxChannel& c = Voice(stream, 0, 0);
    // 2^(-48/48) x 0.03 x amplitude curve 1 x envelope 1, times 1 + 3.
    EXPECT_NEAR(c.volumeStarts[0], 0.5f * 0.03f * 4.0f, 1e-7);
    EXPECT_FLOAT_EQ(c.phaseDeltas[0], 256.0f * Frequency(48) / 44100.0f);
    EXPECT_EQ(c.volumeStarts[1], 0.0f);  // modulators of amplitude 0
    EXPECT_EQ(c.feedbackMult, 0.0f);
}

TEST(ChannelVoice, RunInsideATickContinuesTheSegment)
{
    // A run that starts halfway through the last tick fades from half volume.
    OneNoteSong options;
    options.noteLength = 4;
    BeepBox stream;
    ASSERT_TRUE(stream.Load(ToString(MakeOneNoteSong(options))));
    const int perTick = stream.GetSamplesPerArpeggio();
    stream.arpeggio = 3;
    stream.arpeggioSampleCountdown = 0;
    const int half = perTick / 2;
    stream.ComputeChannelInstrument(0, 3, 1.0f / 44100.0f, perTick, perTick - half);
    BeepBoxChannel& second = *stream.channels[0];
    const float ratio = 1.0f - static_cast<float>(perTick - half) / static_cast<float>(perTick);
    const float loudness = 0.5f * 0.135f * 0.4f * 0.7f * 0.5f;
    EXPECT_NEAR(second.volumeStarts[0], loudness * (1.0f - ratio), 1e-6);
}
