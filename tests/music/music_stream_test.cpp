// The music stream on the audio service: its callback voice in the music group, the rate it
// takes from the service, fades that stop and rewind it, loading and unloading while it plays,
// destruction while the audio thread is inside its callback, and a run without audio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/zarn_audio.h"
#include "music/song_text_support.h"
#include "music/synth.h"
#include "platform/os_sound.h"
#include "platform/sound_test_loopback.h"

namespace
{

constexpr int kRate = 44100;

String StreamString(const std::string& text)
{
    String s;
    for (char c : text) s += c;
    return s;
}

// A song that sounds for its whole bar: one long note.
std::string LongNoteSong()
{
    OneNoteSong options;
    options.noteLength = 32;
    return MakeOneNoteSong(options);
}

double Frequency(std::vector<float> const& v, size_t from, size_t to, int rate)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; i++)
        if ((v[i - 1] < 0.0f) != (v[i] < 0.0f)) crossings++;
    return crossings / 2.0 / (static_cast<double>(to - from) / rate);
}

class MusicStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("QJT_NOAUDIO");
        ASSERT_TRUE(Sound_Core::StartupLoopback(rate));
        audio = std::make_unique<Audio>();
        audio->SetMusicVolume(1.0f);
    }
    void TearDown() override
    {
        audio.reset();
        Sound_Core::Shutdown();
    }

    std::vector<float> Render(int frames) { return soundtest::RenderLeft(frames); }

    // The peak of the second half: the mixer smooths a gain change over its first samples.
    static float Peak(std::vector<float> const& v)
    {
        float peak = 0.0f;
        for (size_t i = v.size() / 2; i < v.size(); i++) peak = std::max(peak, std::fabs(v[i]));
        return peak;
    }

    void Updates(int n)
    {
        for (int i = 0; i < n; i++) audio->Update();
    }

    int rate = kRate;
    std::unique_ptr<Audio> audio;
};

TEST_F(MusicStreamTest, AMusicStreamPlaysItsSongInTheMusicGroup)
{
    BeepBox stream;
    audio->SetMusicStream(&stream);
    EXPECT_EQ(stream.mVoice, 0);  // no voice until a song is prepared
    ASSERT_TRUE(stream.Load(StreamString(LongNoteSong())));
    ASSERT_NE(stream.mVoice, 0);
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(stream.sampleRate, static_cast<float>(kRate));

    stream.Play(1.0f);
    std::vector<float> out = Render(kRate / 2);
    EXPECT_GT(Peak(out), 0.01f);
    // The device plays the note at the pitch the synthesiser renders: key 0, pitch 48 is two
    // semitones above A4.
    EXPECT_NEAR(Frequency(out, 4000, out.size(), kRate), 440.0 * std::pow(2.0, 2.0 / 12.0), 4.0);

    // The music volume reaches it through the group.
    float full = Peak(Render(4096));
    audio->SetMusicVolume(0.0f);
    EXPECT_EQ(Peak(Render(4096)), 0.0f);
    audio->SetMusicVolume(1.0f);
    EXPECT_NEAR(Peak(Render(4096)) / full, 1.0f, 0.2f);
}

TEST_F(MusicStreamTest, AFadeOutThatEndsStopsAndRewinds)
{
    BeepBox stream;
    audio->SetMusicStream(&stream);
    ASSERT_TRUE(stream.Load(StreamString(LongNoteSong())));
    stream.FadeIn(0.1f);
    EXPECT_TRUE(stream.IsPlaying());
    Updates(20);
    Render(kRate / 4);
    EXPECT_GT(stream.beat + stream.part + stream.arpeggio, 0);
    stream.FadeOut(0.1f);
    Updates(20);
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(stream.bar, 0);
    EXPECT_EQ(stream.beat, 0);
    EXPECT_EQ(stream.part, 0);
    EXPECT_TRUE(stream.playIntro);
    // Stopped, nothing more is asked of it.
    Sound_Core::WaitForAudioThread(3);
    EXPECT_EQ(stream.beat, 0);
}

TEST_F(MusicStreamTest, LoadingIntoAPlayingStreamStopsItAndUnloadSilencesIt)
{
    BeepBox stream;
    audio->SetMusicStream(&stream);
    ASSERT_TRUE(stream.Load(StreamString(LongNoteSong())));
    int voice = stream.mVoice;
    stream.Play(1.0f);
    Render(kRate / 4);
    ASSERT_TRUE(stream.Load(StreamString(LongNoteSong())));
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(stream.mVoice, voice);  // the voice is made once
    EXPECT_EQ(stream.bar + stream.beat + stream.part, 0);

    stream.Unload();
    EXPECT_FALSE(stream.HasSong());
    stream.Play(1.0f);
    EXPECT_EQ(Peak(Render(8192)), 0.0f);

    // A refused text leaves the stream silent too.
    EXPECT_FALSE(stream.Load(String("#9")));
    stream.Play(1.0f);
    EXPECT_EQ(Peak(Render(8192)), 0.0f);
}

TEST_F(MusicStreamTest, DestroyingAPlayingStreamWaitsForItsCallback)
{
    // Streams are destroyed while the audio thread renders them; the voice is gone afterwards
    // and the callback never runs on freed memory (the sanitizer runs would show it).
    for (int i = 0; i < 20; i++)
    {
        auto stream = std::make_unique<BeepBox>();
        audio->SetMusicStream(stream.get());
        ASSERT_TRUE(stream->Load(StreamString(LongNoteSong())));
        unsigned int voice = static_cast<unsigned int>(stream->mVoice);
        stream->Play(1.0f);
        Render(1024 * (1 + i % 3));
        stream.reset();
        EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
        EXPECT_EQ(audio->mMusicStreams.GetCount(), 0);
    }
}

class MusicStreamRateTest : public MusicStreamTest
{
protected:
    MusicStreamRateTest() { rate = 22050; }
};

TEST_F(MusicStreamRateTest, TheStreamRendersAtTheServicesRate)
{
    BeepBox stream;
    ASSERT_TRUE(stream.Load(StreamString(LongNoteSong())));
    EXPECT_EQ(stream.sampleRate, 22050.0f);
    EXPECT_EQ(stream.limitDecay, 1.0f / (2.0f * 22050.0f));
    stream.Play(1.0f);
    std::vector<float> out = Render(11025);
    EXPECT_NEAR(Frequency(out, 2000, out.size(), 22050), 440.0 * std::pow(2.0, 2.0 / 12.0), 5.0);
}

// A stream with a rate of its own (a renderer writing files) ignores the service's rate, from
// its next reset on; 0 follows the service again.
TEST_F(MusicStreamRateTest, AFixedRateOverridesTheServicesRate)
{
    BeepBox stream;
    stream.fixedRate = 48000.0f;
    ASSERT_TRUE(stream.Load(StreamString(LongNoteSong())));
    EXPECT_EQ(stream.sampleRate, 48000.0f);
    EXPECT_EQ(stream.limitDecay, 1.0f / (2.0f * 48000.0f));
    stream.fixedRate = 0;
    EXPECT_EQ(stream.sampleRate, 48000.0f);
    stream.Stop();
    EXPECT_EQ(stream.sampleRate, 22050.0f);
}

TEST(MusicStreamSilent, WithoutAudioLoadingStillDecodesAndPlayingDoesNothing)
{
    setenv("QJT_NOAUDIO", "1", 1);
    {
        Audio audio;
        audio.Go();
        BeepBox stream;
        audio.SetMusicStream(&stream);
        EXPECT_TRUE(stream.Load(StreamString(LongNoteSong())));
        EXPECT_EQ(stream.mVoice, 0);
        EXPECT_EQ(stream.sampleRate, 44100.0f);
        EXPECT_EQ(stream.channels.GetCount(), 1);
        stream.FadeIn(0.1f);
        for (int i = 0; i < 20; i++) audio.Update();
        EXPECT_FALSE(stream.IsPlaying());
        stream.FadeOut(0.1f);
        for (int i = 0; i < 20; i++) audio.Update();
        // The callback still renders for whoever calls it.
        std::vector<short> out(4096);
        BeepBoxCallback(out.data(), 4096, &stream);
        int peak = 0;
        for (short s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 100);
        audio.Stop();
    }
    unsetenv("QJT_NOAUDIO");
}

TEST(MusicStreamHeadless, AnA4NoteIs440Hz)
{
    // Key 2 (A, base pitch 21) and the channel's first pitch 48: pitch 69, A4. Rendered by
    // calling the stream's callback at 44,100 Hz in the audio thread's block size.
    OneNoteSong options;
    options.noteLength = 32;
    std::string text = MakeOneNoteSong(options);
    size_t key = text.find("k0");
    ASSERT_NE(key, std::string::npos);
    text[key + 1] = '2';
    BeepBox stream;
    ASSERT_TRUE(stream.Load(StreamString(text)));
    EXPECT_EQ(stream.GetSong()->key, 2);
    std::vector<short> out(44100);
    for (int at = 0; at < 44100; at += 1024)
        BeepBoxCallback(out.data() + at, static_cast<unsigned>(std::min(1024, 44100 - at)),
                        &stream);
    std::vector<float> f(out.begin(), out.end());
    EXPECT_NEAR(Frequency(f, 2000, f.size(), 44100), 440.0, 2.0);
}

}  // namespace
