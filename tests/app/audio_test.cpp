// The audio service: the volume curve, start-up and shutdown, the settings it writes, the pause
// count shared by pausing and focus changes, music streams and the mute flag.
#include <cstring>

#include "app/zarn_settings.h"

#include "audio_test_support.h"
#include "engine/zarn_string_std.h"

namespace
{

using audiotest::AudioTest;
using audiotest::kRate;

// Follows the audio service from its volume curve to a whole run between Go and Stop, comparing
// rendered levels with the volumes and counts it reports. Volumes are stored as given and pass
// through the curve only on their way to the engine, while Stop writes the stored values to the
// application's settings. Pauses and focus changes meet in one count, and the engine sounds only
// while that is 0. Stop also shuts the engine down, so a test that needs sound afterwards must
// start the loopback again. The last test makes the same kinds of calls with audio switched off.
TEST(AudioCurve, TheCurveInSinglePrecision)
{
    struct Case
    {
        float volume;
        float expected;
        float tolerance;
    };
    // The curve is (e^(5.756 * v) - 1) / 315.08148 with v held to 0..1. For 0.5 that is (17.78 -
    // 1) / 315.08 = 0.0533. The ends and the values beyond them allow no tolerance.
    Case const cases[] = {
        {0.0f, 0.0f, 0.0f},      {0.25f, 0.0102f, 5e-5f}, {0.5f, 0.0533f, 5e-5f},
        {0.75f, 0.2347f, 5e-5f}, {1.0f, 1.0f, 0.0f},      {1.5f, 1.0f, 0.0f},
        {-0.01f, 0.0f, 0.0f},    {-7.0f, 0.0f, 0.0f},
    };
    for (Case const& c : cases)
        EXPECT_NEAR(Audio::VolumeCurve(c.volume), c.expected, c.tolerance) << c.volume;
    // The constants are the single-precision ones, and e^5.756 - 1 is the divisor exactly.
    EXPECT_EQ(5.756f, 5.75600004196167f);
    EXPECT_EQ(315.08148f, 315.08148193359375f);
    EXPECT_EQ(Audio::VolumeCurve(1.0f), 1.0f);
    // The curve rises strictly.
    float last = -1.0f;
    for (int i = 0; i <= 100; i++)
    {
        float v = Audio::VolumeCurve(static_cast<float>(i) / 100.0f);
        // last starts at -1 so that the curve's 0 at the first step already counts as a rise.
        EXPECT_GT(v, last);
        last = v;
    }
}

TEST(AudioDefaults, FieldsAndThePositionalDistances)
{
    Audio audio;
    EXPECT_EQ(gAudioPtr, &audio);
    EXPECT_EQ(audio.mMusicVolume, 0.75f);
    EXPECT_EQ(audio.mSoundVolume, 1.0f);
    EXPECT_EQ(audio.mPauseCount, 0);
    EXPECT_EQ(audio.mCPUFlags, CPU::kActive);
    // The distances are kept squared: 99999 and 999999 squared, rounded to single precision.
    // mRange is the difference of the two, rounded as well.
    EXPECT_EQ(audio.mNear, 9999800320.0f);
    EXPECT_EQ(audio.mFar, 999998029824.0f);
    EXPECT_EQ(audio.mRange, 989998219264.0f);
    {
        Audio other;
        // The newest service takes over the global pointer. When it goes, the pointer is cleared
        // and not handed back to the first, which is still alive.
        EXPECT_EQ(gAudioPtr, &other);
    }
    EXPECT_EQ(gAudioPtr, nullptr);
}

TEST_F(AudioTest, GoJoinsTheBackgroundAppliesTheCurveAndStopSaves)
{
    EXPECT_EQ(&app->Audio(), &app->Audio());  // the service is the application's audio link
    app->Audio().Go();
    // Find gives an index, negative when the object is absent; the check after Stop relies on
    // that.
    EXPECT_GE(app->mBackgroundObjects.Find(audio.get()), 0);
    EXPECT_EQ(audio->mEchoInterval, 12.5f);
    EXPECT_EQ(audio->mEchoFactor, 0.25f);
    EXPECT_EQ(audio->mEchoCount, 3);

    // An effect plays at full amplitude, music at the curve's 0.2347 of it.
    std::string path = WriteConstant("c.wav", kRate * 4);
    // Uses the engine directly, with no Sound in between, so that only the volume of the voice's
    // group shapes the level.
    unsigned int sound = Sound_Core::LoadSound(path.c_str());
    unsigned int voice = Sound_Core::GetSoundBuffer(sound);
    Sound_Core::PlaySoundBuffer(voice);
    float effect = Level();
    ASSERT_GT(effect, 0.1f);
    // Moves the playing voice from the effects group, at volume 1, to the music group, at the
    // default 0.75. The curve turns 0.75 into 0.2347.
    Sound_Core::SetSoundBufferMusic(voice, true);
    EXPECT_NEAR(Level() / effect, 0.2347f, 0.002f);

    // 1.5 is stored, played as 1 and saved as 1.5.
    audio->SetMusicVolume(1.5f);
    EXPECT_EQ(audio->GetMusicVolume(), 1.5f);
    EXPECT_NEAR(Level() / effect, 1.0f, 0.005f);
    audio->SetMusicVolume(-1.0f);
    EXPECT_NEAR(Level(), 0.0f, 1e-6f);
    // Puts 1.5 back after the negative value, since whatever is set last is what Stop saves.
    audio->SetMusicVolume(1.5f);
    audio->SetSoundVolume(0.5f);

    app->Audio().Stop();
    EXPECT_FALSE(Sound_Core::IsStarted());
    EXPECT_LT(app->mBackgroundObjects.Find(audio.get()), 0);
    Settings& store = app->mSettingsStore;
    // The fallback of -1 cannot be mistaken for a saved volume, so a key that was never written
    // fails the check.
    EXPECT_EQ(store.GetFloat(String("Audio.SoundVolume"), -1.0f), 0.5f);
    EXPECT_EQ(store.GetFloat(String("Audio.MusicVolume"), -1.0f), 1.5f);

    // The application's own save asks the service too.
    audio->SetSoundVolume(0.25f);
    app->SaveSettings();
    EXPECT_EQ(store.GetFloat(String("Audio.SoundVolume"), -1.0f), 0.25f);
}

TEST_F(AudioTest, VolumesComeFromTheSettingsAtStartUp)
{
    // A first start: no keys, the defaults stay and both keys are written on exit.
    Settings& store = app->mSettingsStore;
    // Makes sure the defaults checked below cannot come from a stored value.
    EXPECT_FALSE(store.Exists(String("Audio.MusicVolume")));
    audio->Go();
    EXPECT_EQ(audio->GetMusicVolume(), 0.75f);
    EXPECT_EQ(audio->GetSoundVolume(), 1.0f);
    audio->Stop();
    EXPECT_EQ(store.GetFloat(String("Audio.MusicVolume"), -1.0f), 0.75f);
    EXPECT_EQ(store.GetFloat(String("Audio.SoundVolume"), -1.0f), 1.0f);

    // Stored values are taken as they are, out of range too; the curve clamps them on use.
    ASSERT_TRUE(Sound_Core::StartupLoopback(kRate));
    // Both keys must be in place before the second service starts, or it would keep its defaults
    // of 1 and 0.75.
    store.SetFloat(String("Audio.SoundVolume"), 0.5f);
    store.SetFloat(String("Audio.MusicVolume"), 1.5f);
    Audio second;
    second.Go();
    EXPECT_EQ(second.GetSoundVolume(), 0.5f);
    EXPECT_EQ(second.GetMusicVolume(), 1.5f);
    second.Stop();
}

TEST_F(AudioTest, PauseAndFocusShareOneCount)
{
    std::string path = WriteConstant("c.wav", kRate * 4);
    unsigned int voice = Sound_Core::GetSoundBuffer(Sound_Core::LoadSound(path.c_str()));
    Sound_Core::PlaySoundBuffer(voice);
    ASSERT_GT(Level(), 0.1f);

    // Pause on, focus lost, pause off, focus back: stopped from the first call to the fourth.
    struct Step
    {
        char const* call;
        int count;
        bool sounding;
    };
    // Losing focus twice counts once, and a resume or a focus-back with nothing to release leaves
    // the count at 0. Near the end, focus-back during a plain pause keeps the count at 1, because
    // focus was never lost and the pause is not its to release.
    Step const steps[] = {
        {"pause", 1, false}, {"lost", 2, false},  {"resume", 1, false}, {"back", 0, true},
        {"resume", 0, true}, {"lost", 1, false},  {"lost", 1, false},   {"back", 0, true},
        {"back", 0, true},   {"pause", 1, false}, {"back", 1, false},   {"resume", 0, true},
    };
    // The steps share one service and build on each other's count, so their order is part of the
    // test.
    for (Step const& s : steps)
    {
        // strcmp gives 0 for equal strings, hence the negation.
        if (!std::strcmp(s.call, "pause")) app->Audio().Pause(true);
        if (!std::strcmp(s.call, "resume")) app->Audio().Pause(false);
        if (!std::strcmp(s.call, "lost")) app->Audio().Multitasking(false);
        if (!std::strcmp(s.call, "back")) app->Audio().Multitasking(true);
        EXPECT_EQ(audio->GetPauseCount(), s.count) << s.call;
        EXPECT_EQ(Level() > 0.1f, s.sounding) << s.call;
    }
}

TEST_F(AudioTest, RepeatedFocusLossNeedsOneFocusBack)
{
    // A second report of lost focus while already unfocused does not hold the engine again, so
    // one focus-back starts it.
    std::string path = WriteConstant("c.wav", kRate * 4);
    unsigned int voice = Sound_Core::GetSoundBuffer(Sound_Core::LoadSound(path.c_str()));
    Sound_Core::PlaySoundBuffer(voice);
    // Three losses in a row add 1 and not 3.
    for (int i = 0; i < 3; i++) audio->Multitasking(false);
    EXPECT_EQ(audio->GetPauseCount(), 1);
    EXPECT_LT(Level(), 1e-6f);
    audio->Multitasking(true);
    EXPECT_EQ(audio->GetPauseCount(), 0);
    EXPECT_GT(Level(), 0.1f);
}

TEST_F(AudioTest, FocusChangesReachTheServiceThroughTheApplication)
{
    std::string path = WriteConstant("c.wav", kRate * 4);
    unsigned int voice = Sound_Core::GetSoundBuffer(Sound_Core::LoadSound(path.c_str()));
    Sound_Core::PlaySoundBuffer(voice);
    // The third argument carries the focus: 0 for lost here, 1 for regained below. The message
    // sits in the queue until System_Process hands it on.
    OS_Core::PushOSMessage(OS_Core::kMultitasking, 0, 0, 0, 0, nullptr);
    app->System_Process();
    EXPECT_EQ(audio->GetPauseCount(), 1);
    EXPECT_LT(Level(), 1e-6f);
    OS_Core::PushOSMessage(OS_Core::kMultitasking, 0, 1, 0, 0, nullptr);
    app->System_Process();
    EXPECT_EQ(audio->GetPauseCount(), 0);
    EXPECT_GT(Level(), 0.1f);
}

TEST_F(AudioTest, MusicStreamsAndMute)
{
    std::string path = WriteConstant("music.wav", kRate * 4);
    SoundStream music;
    ASSERT_TRUE(music.Load(FromStdString(Name("music"))));
    audio->SetMusicStream(&music);
    // Registering the stream is what marks it as music and makes it loop; the test sets neither
    // itself.
    EXPECT_TRUE(music.mMusic);
    EXPECT_TRUE(music.mLooping);
    WriteConstant("bang.wav", kRate * 4);
    Sound bang;
    bang.Load(FromStdString(Name("bang")), 10);

    audio->mMute = true;
    bang.Play(1.0f);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(1));
    // A muted play is dropped before it takes a voice, so nothing is left to start sounding once
    // the mute is lifted.
    EXPECT_EQ(bang.mVoices.GetCount(), 0);
    music.Play(1.0f);  // music plays while muted
    EXPECT_TRUE(music.IsPlaying());
    // At volume 1 the curve gives exactly 1, which makes the level measured after unmuting a
    // full-scale reference for the 0.75 check.
    audio->SetMusicVolume(1.0f);
    EXPECT_GT(Level(), 0.1f);
    audio->mMute = false;

    // The music group's volume reaches the stream; StopAllMusic stops it.
    float full = Level();
    audio->SetMusicVolume(0.75f);
    EXPECT_NEAR(Level() / full, 0.2347f, 0.003f);
    audio->StopAllMusic();
    EXPECT_FALSE(music.IsPlaying());

    // The same sound that was dropped while muted plays now without being loaded again.
    bang.Play(1.0f);
    EXPECT_EQ(bang.mVoices.GetCount(), 1);
    EXPECT_TRUE(bang.mVoices[0]->IsPlaying());
    audio->StopAllSound();
    EXPECT_FALSE(bang.mVoices[0]->IsPlaying());
}

TEST_F(AudioTest, TheRegistriesFollowConstructionAndDestruction)
{
    {
        Sound a;
        SoundLoop loop;
        // The loop is counted through the Sound it contains, so the two objects give two entries.
        EXPECT_EQ(audio->mSounds.GetCount(), 2);
        SoundStream s;
        audio->SetMusicStream(&s);
        // Registering the same stream twice must leave a single entry.
        audio->SetMusicStream(&s);
        EXPECT_EQ(audio->mMusicStreams.GetCount(), 1);
    }
    // The objects are gone at this point, so an entry still listed would be a dangling pointer for
    // the service.
    EXPECT_EQ(audio->mSounds.GetCount(), 0);
    EXPECT_EQ(audio->mMusicStreams.GetCount(), 0);
    EXPECT_EQ(audio->GetFrequency(), static_cast<float>(kRate));
}

TEST(AudioSilent, WithoutAudioEverythingRunsSilently)
{
    std::string home = testhome::Enter();
    // Must be set before the application and the service are made; the engine then stays off even
    // after Go.
    setenv("QJT_NOAUDIO", "1", 1);
    {
        apptest::TestApp app;
        Audio audio;
        audio.Go();
        EXPECT_FALSE(Sound_Core::IsStarted());
        // With no device to ask, the service reports a fallback rate.
        EXPECT_EQ(audio.GetFrequency(), 44100.0f);
        std::string path = home + "/quiet.wav";
        std::ofstream(path, std::ios::binary) << soundtest::ConstantWav(100, 1000, kRate);
        Sound s;
        s.Load(FromStdString(home + "/quiet"), 10);
        // The file does exist, so the 0 comes from the engine being off and not from a failed
        // search.
        EXPECT_EQ(s.mSound, 0u);
        s.Play(1.0f);
        EXPECT_EQ(s.mVoices.GetCount(), 1);  // a voice with handle 0
        EXPECT_EQ(s.mVoices[0]->mVoice, 0u);
        SoundStream stream;
        EXPECT_FALSE(stream.Load(FromStdString(home + "/quiet")));
        stream.FadeIn(1.0f);
        // Sixty updates reach past the one second of the fade, which is 50 updates, to show that
        // stepping without an engine does no harm.
        for (int i = 0; i < 60; i++) audio.Update();
        audio.Pause(true);
        audio.SetMusicVolume(0.3f);
        // The volume is held by the service itself and so survives without an engine.
        EXPECT_EQ(audio.GetMusicVolume(), 0.3f);
        audio.Stop();
    }
    // The environment belongs to the whole process, so leaving the variable set would silence
    // tests that run later in it.
    unsetenv("QJT_NOAUDIO");
}

}  // namespace
