// Loops, streams and ambient sounds: nested starts, fades counted in updates in single
// precision, streamed files with seeking, and the ambient decay, heard on the loopback device.
#include <atomic>

#include "audio_test_support.h"
#include "engine/zarn_string_std.h"

namespace
{

using audiotest::AudioTest;
using audiotest::kRate;

class AudioLoopTest : public AudioTest
{
protected:
    String Path(std::string const& stem) { return FromStdString(Name(stem)); }

    // Loads a looping effect of half a second.
    void LoadLoop(SoundLoop& loop)
    {
        WriteConstant("hum.wav", kRate / 2);
        loop.Load(Path("hum"));
        ASSERT_NE(loop.mVoice, nullptr);
        ASSERT_NE(loop.mVoice->mVoice, 0u);
    }
};

TEST_F(AudioLoopTest, TwoStartsNeedTwoStops)
{
    SoundLoop loop;
    LoadLoop(loop);
    EXPECT_EQ(loop.mSound.mMaxVoices, 1);
    loop.Go();
    loop.Go();
    loop.Stop();
    EXPECT_TRUE(loop.mVoice->IsPlaying());
    // It loops: still playing well past its half second.
    std::vector<float> out = Render(kRate);
    EXPECT_GT(std::fabs(out.back()), 0.1f);
    EXPECT_EQ(loop.mUseCount, 1);
    loop.Stop();
    EXPECT_FALSE(loop.mVoice->IsPlaying());
    EXPECT_EQ(loop.mUseCount, 0);
    EXPECT_EQ(loop.mLevel, 0.0f);
    loop.Stop();
    EXPECT_EQ(loop.mUseCount, 0);

    // Muted, a start counts but does not play.
    audio->mMute = true;
    loop.Go();
    EXPECT_EQ(loop.mUseCount, 1);
    EXPECT_FALSE(loop.mVoice->IsPlaying());
}

TEST_F(AudioLoopTest, FadeOutStopsOnThe51stUpdate)
{
    SoundLoop loop;
    LoadLoop(loop);
    loop.Go();
    loop.Go();
    loop.FadeOut(0.02f);
    EXPECT_EQ(loop.mFadeState, 2);
    int endedAt = 0;
    for (int u = 1; u <= 60 && !endedAt; u++)
    {
        Updates(1);
        if (loop.mLevel == 0.0f) endedAt = u;
    }
    EXPECT_EQ(endedAt, 51);
    EXPECT_EQ(loop.mUseCount, 1);  // one use less; the other still holds it
    EXPECT_TRUE(loop.mVoice->IsPlaying());
    EXPECT_EQ(loop.mVoice->mVolume, 0.0f);
    Updates(2);
    EXPECT_LT(audio->Effects().Find(&loop), 0);

    // The last user's fade-out stops it.
    loop.mLevel = 1.0f;
    loop.FadeOut(0.5f);
    Updates(2);
    EXPECT_FALSE(loop.mVoice->IsPlaying());
    EXPECT_EQ(loop.mUseCount, 0);
}

TEST_F(AudioLoopTest, FadeInStartsSilentAndRisesToOne)
{
    SoundLoop loop;
    LoadLoop(loop);
    loop.mVolume = 0.5f;
    loop.FadeIn(0.25f);
    EXPECT_EQ(loop.mUseCount, 1);
    EXPECT_TRUE(loop.mVoice->IsPlaying());
    EXPECT_EQ(loop.mVoice->mVolume, 0.0f);
    std::vector<float> levels;
    for (int u = 0; u < 6; u++)
    {
        Updates(1);
        levels.push_back(loop.mVoice->mVolume);
    }
    EXPECT_EQ(levels, (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(loop.mLevel, 1.0f);
    // A second fade-in on a playing loop only counts.
    loop.FadeIn(0.25f);
    EXPECT_EQ(loop.mUseCount, 2);
    EXPECT_EQ(loop.mLevel, 1.0f);
}

TEST_F(AudioLoopTest, AmbientSoundDecaysAndStopsByItself)
{
    SoundLoop loop;
    LoadLoop(loop);
    AmbientSound ambient;
    ambient.mLoop = &loop;
    ambient.Want(1.0f);
    ambient.Update();
    EXPECT_TRUE(loop.mVoice->IsPlaying());
    EXPECT_EQ(loop.mVoice->mVolume, 1.0f);
    std::vector<float> volumes;
    for (int u = 0; u < 9; u++)
    {
        ambient.Update();
        EXPECT_TRUE(loop.mVoice->IsPlaying()) << u;
        volumes.push_back(loop.mVoice->mVolume);
    }
    EXPECT_EQ(volumes, (std::vector<float>{0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f,
                                           0.0078125f, 0.00390625f, 0.001953125f}));
    ambient.Update();
    EXPECT_FALSE(loop.mVoice->IsPlaying());
    EXPECT_EQ(loop.mUseCount, 0);

    // Raised every update, it keeps playing at the raised volume.
    for (int u = 0; u < 30; u++)
    {
        ambient.Want(0.3f);
        ambient.Want(0.2f);
        ambient.Update();
    }
    EXPECT_TRUE(loop.mVoice->IsPlaying());
    EXPECT_EQ(loop.mVoice->mVolume, 0.3f);
    EXPECT_EQ(loop.mUseCount, 1);
}

TEST_F(AudioLoopTest, AmbientSoundsRestWhileTheApplicationQuits)
{
    SoundLoop loop;
    LoadLoop(loop);
    AmbientSound ambient;
    ambient.mLoop = &loop;
    app->Quit();
    ambient.Want(1.0f);
    ambient.Update();
    EXPECT_FALSE(loop.mVoice->IsPlaying());
}

TEST_F(AudioLoopTest, AQuickAmbientSoundPlaysOnceWhenFirstWantedAfterARest)
{
    WriteConstant("click.wav", kRate);
    Sound sound;
    sound.Load(Path("click"), 2);
    ASSERT_TRUE(sound.IsLoaded());
    auto playing = [&sound] {
        int n = 0;
        for (int i = 0; i < sound.mVoices.GetCount(); i++) n += sound.mVoices[i]->IsPlaying();
        return n;
    };
    {
        AmbientQuickSound quick;
        quick.Update();  // no sound: nothing happens
        quick.mSound = &sound;
        quick.Update();
        EXPECT_EQ(playing(), 0);
        quick.Want(0.5f);
        quick.Want(0.25f);
        quick.Update();
        ASSERT_EQ(playing(), 1);
        EXPECT_EQ(sound.mVoices[0]->mVolume, 0.5f);
        // Wanted on the updates that follow, it is not started again.
        for (int u = 0; u < 5; u++)
        {
            quick.Want(u % 2 ? 0.5f : 0.75f);
            quick.Update();
        }
        EXPECT_EQ(playing(), 1);
        EXPECT_EQ(quick.mWantVolume, 0.0f);
        // One update without a want is a rest: the next want plays it again.
        quick.Update();
        quick.Want(1.0f);
        quick.Update();
        EXPECT_EQ(playing(), 2);
    }
    // Going away stops what it played.
    EXPECT_EQ(playing(), 0);
}

TEST_F(AudioLoopTest, ALoopGroupGivesEachLoopAVoiceOfItsOwn)
{
    WriteConstant("engine.wav", kRate / 2);
    SoundLoopGroup group;
    group.Load(Path("engine"), 3);
    ASSERT_EQ(group.GetCount(), 3);
    for (int i = 0; i < 3; i++)
    {
        ASSERT_NE(group[i].mVoice, nullptr);
        for (int k = 0; k < i; k++) EXPECT_NE(group[i].mVoice, group[k].mVoice);
    }
    group[0].Go();
    group[2].Go();
    EXPECT_TRUE(group[0].mVoice->IsPlaying());
    EXPECT_FALSE(group[1].mVoice->IsPlaying());
    EXPECT_TRUE(group[2].mVoice->IsPlaying());
    // Looping: still playing after the half second of the file.
    Render(kRate * 3 / 4);
    EXPECT_TRUE(group[0].mVoice->IsPlaying());
    group[0].Stop();
    EXPECT_FALSE(group[0].mVoice->IsPlaying());
    EXPECT_TRUE(group[2].mVoice->IsPlaying());
    EXPECT_GT(Level(), 0.0f);

    // From another sound: a loop for each of its voices, taken out of its pool.
    WriteConstant("rain.wav", kRate / 2);
    Sound rain;
    rain.Load(Path("rain"), 2);
    {
        SoundLoopGroup borrowed;
        borrowed.Load(rain);
        ASSERT_EQ(borrowed.GetCount(), 2);
        ASSERT_NE(borrowed[0].mVoice, nullptr);
        ASSERT_NE(borrowed[1].mVoice, nullptr);
        EXPECT_NE(borrowed[0].mVoice, borrowed[1].mVoice);
        EXPECT_EQ(rain.mVoices.GetCount(), 0);
        borrowed[1].Go();
        EXPECT_TRUE(borrowed[1].mVoice->IsPlaying());
        Render(kRate * 3 / 4);
        EXPECT_TRUE(borrowed[1].mVoice->IsPlaying());
    }
    // The sound itself still plays with voices of its own.
    rain.Play(1.0f);
    EXPECT_EQ(rain.mVoices.GetCount(), 1);
}

class AudioStreamTest : public AudioLoopTest
{
};

TEST_F(AudioStreamTest, FadeInOverTwoSecondsEndsOnThe101stUpdate)
{
    WriteConstant("song.wav", kRate * 4);
    SoundStream stream;
    ASSERT_TRUE(stream.Load(Path("song")));
    stream.FadeIn(2.0f);
    EXPECT_TRUE(stream.IsPlaying());
    ASSERT_EQ(audio->Effects().GetCount(), 1);
    SoundStreamFader* fader = static_cast<SoundStreamFader*>(audio->Effects()[0]);
    EXPECT_EQ(fader->mID, 0);
    EXPECT_EQ(fader->mStep, 0.01f);
    int endedAt = 0;
    for (int u = 1; u <= 110 && !endedAt; u++)
    {
        Updates(1);
        if (fader->IsKilled()) endedAt = u;
    }
    EXPECT_EQ(endedAt, 101);
    EXPECT_EQ(fader->mLevel, 1.0f);
    float full = Level();
    EXPECT_GT(full, 0.1f);

    // A fade-in on a stream that plays and is not fading does nothing.
    stream.FadeIn(2.0f);
    Updates(3);
    EXPECT_EQ(audio->Effects().GetCount(), 0);
}

TEST_F(AudioStreamTest, FadeOutStopsAndAFadeInTurnsItRound)
{
    WriteConstant("song.wav", kRate * 4);
    SoundStream stream;
    ASSERT_TRUE(stream.Load(Path("song")));
    stream.Play(1.0f);
    float full = Level();
    stream.FadeOut(1.0f);  // 0.02 per update
    Updates(25);
    EXPECT_NEAR(Level() / full, 0.5f, 0.01f);

    // Wanted again while fading out: it turns round from where it is and plays on.
    stream.FadeIn(1.0f);
    ASSERT_EQ(audio->Effects().GetCount(), 1);
    Updates(10);
    EXPECT_NEAR(Level() / full, 0.7f, 0.01f);
    Updates(20);
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_NEAR(Level() / full, 1.0f, 0.01f);
    EXPECT_EQ(audio->Effects().GetCount(), 0);

    // Left alone, a fade-out stops the stream at level 0.
    stream.FadeOut(0.08f);  // 0.25 per update
    Updates(3);
    EXPECT_TRUE(stream.IsPlaying());
    Updates(1);
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(AudioStreamTest, AStreamGoingAwayTakesItsFadeWithIt)
{
    WriteConstant("song.wav", kRate * 4);
    {
        SoundStream stream;
        ASSERT_TRUE(stream.Load(Path("song")));
        stream.FadeIn(1.0f);
        Updates(2);
    }
    Updates(5);
    EXPECT_EQ(audio->Effects().GetCount(), 0);
}

TEST_F(AudioStreamTest, TheStreamSearchTakesMp3BeforeWav)
{
    WriteConstant("x.wav", kRate, 4000);
    WriteConstant("x.mp3", kRate, 16000);  // WAV content: the content decides how it decodes
    SoundStream stream;
    ASSERT_TRUE(stream.Load(Path("x")));
    stream.Play(1.0f);
    float mp3 = Level();
    SoundStream other;
    WriteConstant("y.wav", kRate, 4000);
    ASSERT_TRUE(other.Load(Path("y")));
    stream.Stop();
    other.Play(1.0f);
    EXPECT_NEAR(mp3 / Level(), 4.0f, 0.05f);

    // With every file missing the stream tries the ".mp3" name and ends without a voice.
    SoundStream missing;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(missing.Load(Path("none")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "!Sound_Core:: stream not found [" + Name("none") + ".mp3]\n");
    EXPECT_EQ(missing.mVoice, 0);
    missing.Play(1.0f);
    missing.FadeOut(1.0f);
    Updates(60);
    EXPECT_FALSE(missing.IsPlaying());
}

TEST_F(AudioStreamTest, StreamsSeekAndReportTheirPosition)
{
    WriteSine("tone.wav", 551.25, kRate * 3);
    SoundStream stream;
    ASSERT_TRUE(stream.Load(Path("tone")));
    stream.SetLooping(true);
    stream.Play(1.0f);
    std::vector<float> out = Render(kRate / 2);
    EXPECT_NEAR(Frequency(out, 2048, out.size()), 551.25, 4.0);
    EXPECT_NEAR(stream.GetPosition(), 0.5f, 0.15f);
    stream.SetPosition(2.5f);
    Render(1024);
    EXPECT_NEAR(stream.GetPosition(), 2.5f, 0.15f);
    // Looping: it wraps past the end and keeps playing.
    Render(kRate);
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_LT(stream.GetPosition(), 1.0f);
}

// A callback stream: the samples come from the callback on the audio thread, in the music group.
struct Counter
{
    std::atomic<int> calls{0};
};

void HalfScale(short* out, unsigned int frames, void* user)
{
    static_cast<Counter*>(user)->calls++;
    for (unsigned int i = 0; i < frames; i++) out[i] = 16384;
}

TEST_F(AudioStreamTest, DynamicStreamsMakeTheirVoiceOnce)
{
    Counter counter;
    SoundStreamDynamic stream;
    audio->SetMusicStream(&stream);
    stream.Load(HalfScale, &counter);
    int voice = stream.mVoice;
    ASSERT_NE(voice, 0);
    stream.Load(HalfScale, &counter);
    EXPECT_EQ(stream.mVoice, voice);
    audio->SetMusicVolume(1.0f);
    stream.Play(1.0f);
    float full = Level(4096);
    EXPECT_GT(full, 0.1f);
    EXPECT_GT(counter.calls.load(), 0);
    audio->SetMusicVolume(0.5f);
    EXPECT_NEAR(Level(4096) / full, 0.0533f, 0.002f);
    stream.Stop();
    int calls = counter.calls.load();
    Sound_Core::WaitForAudioThread(3);
    EXPECT_EQ(counter.calls.load(), calls);
}

}  // namespace
