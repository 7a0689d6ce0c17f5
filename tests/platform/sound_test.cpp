/*
 * Drives the sound core through its public calls on a loopback device, so that a test pulls the
 * mixed sound itself and checks it as numbers. A typical test writes a WAV made in memory into the
 * test home, loads it for a handle, plays a voice, renders some frames and then counts the
 * sounding ones or compares mean levels. The fixture starts the core before each of its tests and
 * shuts it down afterwards, so handles count from 1 again. The last test stands outside the
 * fixture because it needs a process in which OpenAL has not been used yet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os_sound.h"
#include "platform/platform_test_home.h"
#include "platform/sound_test_wav.h"
#include "platform/sound_test_loopback.h"

namespace
{

// The device and the files from LoadConstant share this rate, so at pitch 1 one frame of the file
// is one rendered frame and the tests can compare frame counts directly.
constexpr int kSoundRate = 44100;

class SoundTest : public ::testing::Test
{
protected:
    // QJT_NOAUDIO is cleared before the start because StartupLoopback returns false while it is
    // set, as NoAudioKeepsTheCoreStopped shows. A failed start is fatal here, so no test body runs
    // without a core.
    void SetUp() override
    {
        home = testhome::Enter();
        unsetenv("QJT_NOAUDIO");
        ASSERT_TRUE(Sound_Core::StartupLoopback(kSoundRate));
    }
    // Runs after failed tests as well. Some tests have shut the core down themselves by then, so
    // Shutdown has to accept a core that is already stopped.
    void TearDown() override
    {
        Sound_Core::Shutdown();
        unsetenv("QJT_NOAUDIO");
    }

    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before the path reaches a loader. A file of the same name is replaced.
    std::string Write(std::string const& name, std::string const& bytes)
    {
        std::string path = home + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The counter gives each call its own file, c1.wav, c2.wav and so on. The default value is
    // half of full scale, 16384 / 32768 = 0.5, far above the threshold of CountSounding. The
    // result is a sound's handle; playing it still takes a voice from GetSoundBuffer.
    unsigned int LoadConstant(int frames, int16_t value = 16384)
    {
        std::string path = Write("c" + std::to_string(++files) + ".wav",
                                 soundtest::ConstantWav(frames, value, kSoundRate));
        return Sound_Core::LoadSound(path.c_str());
    }

    // Renders frames of the left channel, letting the audio thread refill the queues between
    // small pieces so that stream and callback voices never run dry.
    std::vector<float> Render(int frames) { return soundtest::RenderLeft(frames); }

    // Averages the half-open range from "from" up to "to". The range must not be empty, since the
    // sum is divided by its length, and "to" must not exceed the size of v.
    static float MeanAbs(std::vector<float> const& v, size_t from, size_t to)
    {
        double sum = 0;
        for (size_t i = from; i < to; i++) sum += std::fabs(v[i]);
        return static_cast<float>(sum / static_cast<double>(to - from));
    }

    // Counts frames louder than 0.001 of full scale on either side of zero. The count does not say
    // where in v they lie, so a gap and an early end look the same.
    static int CountSounding(std::vector<float> const& v)
    {
        int n = 0;
        for (float f : v)
            if (std::fabs(f) > 1e-3f) n++;
        return n;
    }

    std::string home;
    int files = 0;
};

TEST_F(SoundTest, LoopbackReportsItsRate)
{
    EXPECT_TRUE(Sound_Core::IsStarted());
    EXPECT_EQ(Sound_Core::GetFrequency(), kSoundRate);
}

TEST_F(SoundTest, BufferVoicePlaysWithVoiceAndGroupGain)
{
    // One second of sound, 44100 frames, outlasts the six renders of 4096 frames in this test
    // (24576), so the voice cannot run out during the comparison.
    unsigned int sound = LoadConstant(kSoundRate);
    ASSERT_EQ(sound, 1u);
    unsigned int voice = Sound_Core::GetSoundBuffer(sound);
    ASSERT_EQ(voice, 1u);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
    Sound_Core::PlaySoundBuffer(voice);
    EXPECT_TRUE(Sound_Core::IsSoundBufferPlaying(voice));
    std::vector<float> full = Render(4096);
    // Only the second half is averaged, so a gain still moving during the first 2048 frames does
    // not count. Later levels are divided by this one, which cancels whatever the mixer does to a
    // mono sound by itself.
    float base = MeanAbs(full, 2048, 4096);
    ASSERT_GT(base, 0.1f);

    struct Case
    {
        float voice, effects, music;
        bool inMusic;
        float expected;
    };
    // The expected value is the voice's gain times the gain of the group it is in; the other group
    // must have no effect. With 1.0, 0.5, 0.2 in music it is 1.0 * 0.2 = 0.2, and the 0.5 for
    // effects is ignored. With 0.5, 0.5, 1.0 outside music it is 0.5 * 0.5 = 0.25.
    Case const cases[] = {
        {0.5f, 1.0f, 1.0f, false, 0.5f}, {0.5f, 0.5f, 1.0f, false, 0.25f},
        {1.0f, 0.5f, 0.2f, true, 0.2f},  {0.5f, 1.0f, 0.5f, true, 0.25f},
        {1.0f, 0.0f, 1.0f, false, 0.0f},
    };
    for (Case const& c : cases)
    {
        Sound_Core::SetSoundBufferVolume(voice, c.voice);
        Sound_Core::SetGlobalSoundVolume(c.effects);
        Sound_Core::SetGlobalMusicVolume(c.music);
        Sound_Core::SetSoundBufferMusic(voice, c.inMusic);
        std::vector<float> out = Render(4096);
        EXPECT_NEAR(MeanAbs(out, 2048, 4096) / base, c.expected, 0.01f)
            << c.voice << " " << c.effects << " " << c.music;
    }
}

// 32-bit float WAV (format 3) of the given mono samples.
std::string FloatWav(std::vector<float> const& samples, int rate)
{
    std::string out = "RIFF";
    uint32_t data = static_cast<uint32_t>(samples.size() * 4);
    // The 36 bytes are what follows this field apart from the samples: 4 for WAVE, 8 + 16 for the
    // fmt chunk and 8 for the header of the data chunk. Two samples give data = 8, a size field of
    // 44 and a file of 52 bytes.
    soundtest::Put32(out, 36 + data);
    out += "WAVEfmt ";
    soundtest::Put32(out, 16);
    soundtest::Put16(out, 3);
    soundtest::Put16(out, 1);
    soundtest::Put32(out, static_cast<uint32_t>(rate));
    // Bytes per second, followed by bytes per frame: one channel of 4 bytes. Both must agree with
    // the 32 bits per sample written after them.
    soundtest::Put32(out, static_cast<uint32_t>(rate * 4));
    soundtest::Put16(out, 4);
    soundtest::Put16(out, 32);
    out += "data";
    soundtest::Put32(out, data);
    for (float f : samples)
    {
        uint32_t bits;
        // Copies the bit pattern. A cast would convert the value instead and turn 0.5f into 0,
        // where the file needs 0x3F000000.
        std::memcpy(&bits, &f, 4);
        soundtest::Put32(out, bits);
    }
    return out;
}

// A 16-bit file is kept in 16 bits, a file with finer samples in floats; both play exactly
// the samples the file holds.
TEST_F(SoundTest, ASixteenBitSoundPlaysTheSameSamplesAsItsFloatForm)
{
    constexpr int kFrames = 6000;
    std::vector<int16_t> whole(kFrames);
    // A fixed seed gives the same noise on each run, so a failure can be repeated. The unsigned
    // product wraps, and its upper 16 bits become the sample.
    uint32_t seed = 12345;
    for (int i = 0; i < kFrames; i++)
    {
        seed = seed * 1664525u + 1013904223u;
        whole[static_cast<size_t>(i)] = static_cast<int16_t>(seed >> 16);
    }
    // Puts both ends of the 16-bit range in by hand, since the noise need not contain them.
    // Divided by 32768 they become -1.0 and about 0.99997.
    whole[10] = -32768;
    whole[11] = 32767;
    std::vector<float> fine(whole.size());
    for (size_t i = 0; i < whole.size(); i++) fine[i] = whole[i] / 32768.0f;
    // One sample between two 16-bit values, at the very end, keeps the float form in floats.
    fine.back() += 1.0f / (1 << 20);

    unsigned int sixteen =
        Sound_Core::LoadSound(Write("sixteen.wav", soundtest::MakeWav(whole, 1, kRate)).c_str());
    unsigned int floats = Sound_Core::LoadSound(Write("floats.wav", FloatWav(fine, kRate)).c_str());
    ASSERT_NE(sixteen, 0u);
    ASSERT_NE(floats, 0u);
    // The sizes, 12000 and 24000 bytes, prove that the two files took different storage forms.
    // Without this the comparison further down could be one form against itself.
    EXPECT_EQ(Sound_Core::SoundBytes(sixteen), kFrames * 2);
    EXPECT_EQ(Sound_Core::SoundBytes(floats), kFrames * 4);
    std::vector<float> played[2];
    unsigned int const sounds[2] = {sixteen, floats};
    for (int i = 0; i < 2; i++)
    {
        unsigned int voice = Sound_Core::GetSoundBuffer(sounds[i]);
        Sound_Core::PlaySoundBuffer(voice);
        // Stops 100 frames before the end, so the last sample, which differs on purpose, is not
        // compared.
        played[i] = Render(kFrames - 100);
        // Without the stop, the first voice's remaining frames would be mixed into the second
        // recording.
        Sound_Core::StopSoundBuffer(voice);
    }
    // Two silent recordings would also be equal, so the first one has to be audible.
    ASSERT_GT(MeanAbs(played[0], 0, played[0].size()), 0.1f);
    for (size_t i = 0; i < played[0].size(); i++)
        ASSERT_EQ(played[0][i], played[1][i]) << "frame " << i;
}

TEST_F(SoundTest, PitchChangesHowLongASoundPlays)
{
    unsigned int sound = LoadConstant(4410);
    unsigned int voice = Sound_Core::GetSoundBuffer(sound);
    struct Case
    {
        float pitch;
        int frames;
    };
    // The playing time is the frame count divided by the pitch: 4410 / 2 = 2205 and 4410 / 0.5 =
    // 8820. The 12000 rendered frames outlast the slowest case, so each round ends with the voice
    // finished and the next play starts it again.
    for (Case c : {Case{1.0f, 4410}, Case{2.0f, 2205}, Case{0.5f, 8820}})
    {
        Sound_Core::SetSoundBufferPitch(voice, c.pitch);
        Sound_Core::PlaySoundBuffer(voice);
        std::vector<float> out = Render(12000);
        EXPECT_NEAR(CountSounding(out), c.frames, 64) << c.pitch;
        EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
    }
}

TEST_F(SoundTest, LoopingKeepsPlayingAndPlayRestarts)
{
    unsigned int voice = Sound_Core::GetSoundBuffer(LoadConstant(1000));
    Sound_Core::SetSoundBufferLooping(voice, true);
    Sound_Core::PlaySoundBuffer(voice);
    // 5500 frames are five passes of 1000 and half of a sixth, which puts the position at frame
    // 500. The count is exact because a gap at a wrap would lower it.
    std::vector<float> out = Render(5500);
    EXPECT_EQ(CountSounding(out), 5500);
    EXPECT_TRUE(Sound_Core::IsSoundBufferPlaying(voice));
    EXPECT_NEAR(Sound_Core::GetSoundPosition(voice), 500.0f / kSoundRate, 2e-4f);

    // Playing again while playing starts from the beginning.
    Sound_Core::PlaySoundBuffer(voice);
    EXPECT_NEAR(Sound_Core::GetSoundPosition(voice), 0.0f, 1e-6f);
    // Looping is turned off while the voice plays, so the pass under way becomes the last one and
    // 1000 of the 3000 frames sound.
    Sound_Core::SetSoundBufferLooping(voice, false);
    out = Render(3000);
    EXPECT_NEAR(CountSounding(out), 1000, 8);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
}

TEST_F(SoundTest, StopKeepsThePositionAndSeekingMovesIt)
{
    unsigned int voice = Sound_Core::GetSoundBuffer(LoadConstant(kSoundRate));
    Sound_Core::PlaySoundBuffer(voice);
    // 2205 / 44100 gives the 0.05 seconds expected after the stop. Rendering on with the voice
    // stopped must neither sound nor move that position.
    Render(2205);
    Sound_Core::StopSoundBuffer(voice);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
    EXPECT_NEAR(Sound_Core::GetSoundPosition(voice), 0.05f, 1e-3f);
    EXPECT_EQ(CountSounding(Render(1024)), 0);
    EXPECT_NEAR(Sound_Core::GetSoundPosition(voice), 0.05f, 1e-3f);

    Sound_Core::SetSoundPosition(voice, 0.5f);
    EXPECT_NEAR(Sound_Core::GetSoundPosition(voice), 0.5f, 1e-3f);
    // Play goes back to the beginning even after a seek on a stopped voice. To be heard from
    // another position, a voice has to be moved after it is played.
    Sound_Core::PlaySoundBuffer(voice);
    EXPECT_NEAR(Sound_Core::GetSoundPosition(voice), 0.0f, 1e-6f);
}

TEST_F(SoundTest, PauseHoldsTheDeviceAndMultitaskingIsItsOpposite)
{
    unsigned int voice = Sound_Core::GetSoundBuffer(LoadConstant(kSoundRate));
    Sound_Core::PlaySoundBuffer(voice);
    Render(1000);
    float at = Sound_Core::GetSoundPosition(voice);
    Sound_Core::Pause(true);
    EXPECT_EQ(CountSounding(Render(2048)), 0);
    EXPECT_FLOAT_EQ(Sound_Core::GetSoundPosition(voice), at);
    // A paused device leaves the voice in its playing state, unlike StopSoundBuffer, so the sound
    // goes on without another play.
    EXPECT_TRUE(Sound_Core::IsSoundBufferPlaying(voice));
    Sound_Core::Pause(false);
    EXPECT_EQ(CountSounding(Render(1024)), 1024);

    Sound_Core::Multitasking(false);
    EXPECT_EQ(CountSounding(Render(512)), 0);
    Sound_Core::Multitasking(true);
    EXPECT_EQ(CountSounding(Render(512)), 512);
}

TEST_F(SoundTest, StreamVoicePlaysToItsEndFromTheAudioThread)
{
    std::string path = Write("stream.wav", soundtest::ConstantWav(10000, 16384, kSoundRate));
    unsigned int voice = Sound_Core::LoadStreamSound(path.c_str());
    ASSERT_NE(voice, 0u);
    Sound_Core::PlaySoundBuffer(voice);
    EXPECT_TRUE(Sound_Core::IsSoundBufferPlaying(voice));
    std::vector<float> out = Render(3000);
    EXPECT_EQ(CountSounding(out), 3000);
    // The position of a stream is held only to within 600 frames, about 14 ms, while the buffer
    // voices above are held to far tighter bounds.
    EXPECT_NEAR(Sound_Core::GetSoundPosition(voice), 3000.0f / kSoundRate, 600.0f / kSoundRate);
    out = Render(12000);
    EXPECT_NEAR(CountSounding(out), 7000, 8);
    // Gives the audio thread time to notice the end of the stream before the playing state is
    // read.
    Sound_Core::WaitForAudioThread(2);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
    Sound_Core::UnloadStreamSound(voice);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
    // Getting the same handle back shows that unloading released the voice's slot.
    EXPECT_EQ(Sound_Core::LoadStreamSound(path.c_str()), voice);
}

// A stream reads its file as it plays instead of holding it: removing the file's name changes
// nothing, and a file cut short under a playing stream ends the stream where the file now ends.
TEST_F(SoundTest, AStreamReadsItsFileAsItPlays)
{
    // The file has 44 bytes of header and two bytes a frame, 80044 in all. Cutting off 20000 * 2
    // bytes leaves 40044, so the header still promises 40000 frames while 20000 are there.
    std::string const wav = soundtest::ConstantWav(40000, 16384, kSoundRate);
    struct Case
    {
        char const* change;
        int sounding;  // frames heard out of 50,000
    };
    Case const cases[] = {{"none", 40000}, {"removed", 40000}, {"cut", 20000}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.change);
        std::string path = Write("read-as-played.wav", wav);
        unsigned int voice = Sound_Core::LoadStreamSound(path.c_str());
        ASSERT_NE(voice, 0u);
        // The file changes after loading and before playing. An open file stays readable once its
        // name is gone, and the cut truncates the existing file in place, so a handle opened
        // earlier sees the shorter content. Writing a new file under the same name would not test
        // that.
        if (std::string(c.change) == "removed") std::remove(path.c_str());
        if (std::string(c.change) == "cut")
            std::ofstream(path, std::ios::binary | std::ios::in | std::ios::trunc)
                << wav.substr(0, wav.size() - 20000 * 2);
        Sound_Core::PlaySoundBuffer(voice);
        EXPECT_NEAR(CountSounding(Render(50000)), c.sounding, 8);
        Sound_Core::WaitForAudioThread(2);
        EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
        Sound_Core::UnloadStreamSound(voice);
    }
}

// A stream's decoder rests from its loading until it is first used: played from the start, or
// moved to a position as it starts, it gives the frames from there.
TEST_F(SoundTest, AStreamWakesWhereItIsFirstPlayed)
{
    std::vector<int16_t> samples(40000, 0);
    std::fill(samples.begin() + 20000, samples.end(), int16_t(16384));
    std::string path = Write("silent-then-loud.wav", soundtest::MakeWav(samples, 1, kSoundRate));
    for (int start : {0, 20000})
    {
        SCOPED_TRACE(start);
        unsigned int voice = Sound_Core::LoadStreamSound(path.c_str());
        ASSERT_NE(voice, 0u);
        Sound_Core::PlaySoundBuffer(voice);
        // The seek comes after the play because play begins at the start. From 20000 the render
        // covers only the loud half, and the range checked for silence below is empty.
        if (start > 0) Sound_Core::SetSoundPosition(voice, static_cast<float>(start) / kSoundRate);
        // The rest of the file: silent up to frame 20,000 and sounding after it.
        std::vector<float> out = Render(40000 - start);
        EXPECT_NEAR(CountSounding(out), 20000, 8);
        EXPECT_EQ(CountSounding({out.begin(), out.begin() + (20000 - start)}), 0);
        Sound_Core::UnloadStreamSound(voice);
    }
}

TEST_F(SoundTest, LoopingStreamWrapsAndStopsWhereItIs)
{
    std::string path = Write("loop.wav", soundtest::ConstantWav(3000, -16384, kSoundRate));
    unsigned int voice = Sound_Core::LoadStreamSound(path.c_str());
    Sound_Core::SetSoundBufferLooping(voice, true);
    Sound_Core::SetSoundBufferVolume(voice, 0.5f);
    Sound_Core::PlaySoundBuffer(voice);
    // 10000 frames take the 3000-frame file through three whole passes and into a fourth. The
    // samples are negative and halved to 0.25, which CountSounding still counts because it
    // compares absolute values.
    std::vector<float> out = Render(10000);
    EXPECT_EQ(CountSounding(out), 10000);
    EXPECT_TRUE(Sound_Core::IsSoundBufferPlaying(voice));
    Sound_Core::StopSoundBuffer(voice);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
    EXPECT_EQ(CountSounding(Render(1024)), 0);

    Sound_Core::SetSoundPosition(voice, 0.05f);
    EXPECT_NEAR(Sound_Core::GetSoundPosition(voice), 0.05f, 1e-4f);
}

// Shared between a test and the audio thread, hence the atomics. The plain member main has to be
// set before the voice is created, and the object must outlive the voice that holds its address.
struct CallbackState
{
    std::atomic<int> calls{0};
    std::atomic<bool> onMainThread{false};
    std::thread::id main;
};

// Writes one mono sample a frame at a quarter of full scale, 8192 / 32768. The pointer is used
// without a check, so tests may pass a null user only where creating the voice is expected to
// fail. onMainThread is only ever set to true here, so a single call on the wrong thread stays
// visible.
void FillConstant(short* out, unsigned int frames, void* user)
{
    CallbackState* state = static_cast<CallbackState*>(user);
    if (std::this_thread::get_id() == state->main) state->onMainThread = true;
    state->calls++;
    for (unsigned int i = 0; i < frames; i++) out[i] = 8192;
}

TEST_F(SoundTest, CallbackVoiceIsFedOnTheAudioThread)
{
    CallbackState state;
    state.main = std::this_thread::get_id();
    unsigned int voice = Sound_Core::CreateDynamicSound(FillConstant, &state);
    ASSERT_NE(voice, 0u);
    Sound_Core::WaitForAudioThread(3);
    EXPECT_EQ(state.calls, 0);  // stopped voices are not fed
    Sound_Core::PlaySoundBuffer(voice);
    std::vector<float> out = Render(8000);
    EXPECT_EQ(CountSounding(out), 8000);
    // The integer division gives 7. Calls of 1024 frames would number eight for 8000 frames, so
    // the check leaves one to spare.
    EXPECT_GE(state.calls, 8000 / 1024);
    EXPECT_FALSE(state.onMainThread);
    EXPECT_TRUE(Sound_Core::IsSoundBufferPlaying(voice));
    EXPECT_EQ(Sound_Core::GetSoundPosition(voice), 0.0f);

    // Group volume applies to callback voices too.
    float base = MeanAbs(out, 4000, 8000);
    Sound_Core::SetSoundBufferMusic(voice, true);
    Sound_Core::SetGlobalMusicVolume(0.25f);
    out = Render(4000);
    EXPECT_NEAR(MeanAbs(out, 2000, 4000) / base, 0.25f, 0.01f);

    Sound_Core::UnloadStreamSound(voice);
    // Taken after the unload: from here the callback must not run again, which is what allows
    // state to live on the test's stack.
    int calls = state.calls;
    Sound_Core::WaitForAudioThread(3);
    EXPECT_EQ(state.calls, calls);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
}

// The audio thread wakes often only for what needs it: a playing callback voice (short buffers).
// Stream voices alone (an idle menu's title music), or nothing playing, let it rest longer; the
// stream still plays through, since its queue holds several times the rest.
TEST_F(SoundTest, TheAudioThreadRestsLongerUnlessACallbackVoicePlays)
{
    int const idle = Sound_Core::AudioThreadRestMs();
    std::string path = Write("rest.wav", soundtest::ConstantWav(30000, 16384, kSoundRate));
    unsigned int stream = Sound_Core::LoadStreamSound(path.c_str());
    ASSERT_NE(stream, 0u);
    Sound_Core::PlaySoundBuffer(stream);
    EXPECT_EQ(Sound_Core::AudioThreadRestMs(), idle);
    EXPECT_GE(idle, 25);
    // Only 20000 of the 30000 frames are taken, so the stream is still playing while the callback
    // voice is tested.
    EXPECT_EQ(CountSounding(Render(20000)), 20000);

    CallbackState state;
    unsigned int callback = Sound_Core::CreateDynamicSound(FillConstant, &state);
    ASSERT_NE(callback, 0u);
    EXPECT_EQ(Sound_Core::AudioThreadRestMs(), idle) << "a stopped callback voice";
    Sound_Core::PlaySoundBuffer(callback);
    EXPECT_LE(Sound_Core::AudioThreadRestMs(), 5);
    Sound_Core::StopSoundBuffer(callback);
    EXPECT_EQ(Sound_Core::AudioThreadRestMs(), idle);
    Sound_Core::UnloadStreamSound(callback);
    Sound_Core::UnloadStreamSound(stream);
}

TEST_F(SoundTest, UnloadingASoundFreesItsVoicesAndSlotsAreReused)
{
    unsigned int a = LoadConstant(100);
    unsigned int b = LoadConstant(100);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    unsigned int v1 = Sound_Core::GetSoundBuffer(a);
    unsigned int v2 = Sound_Core::GetSoundBuffer(a);
    unsigned int v3 = Sound_Core::GetSoundBuffer(a);
    unsigned int other = Sound_Core::GetSoundBuffer(b);
    EXPECT_EQ(v1, 1u);
    EXPECT_EQ(v3, 3u);
    Sound_Core::PlaySoundBuffer(v2);
    Sound_Core::UnloadSound(a);
    for (unsigned int v : {v1, v2, v3})
    {
        EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(v));
        Sound_Core::PlaySoundBuffer(v);  // ignored
        EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(v));
    }
    // Nothing is rendered in this test, and a loopback device advances only when it is rendered,
    // so even this sound of 100 frames goes on playing.
    Sound_Core::PlaySoundBuffer(other);
    EXPECT_TRUE(Sound_Core::IsSoundBufferPlaying(other));
    EXPECT_EQ(Sound_Core::GetSoundBuffer(a), 0u);
    // New sounds and voices take the freed slots, starting from the lowest: sound 1 and voice 1
    // come back while sound 2 and voice 4 are still in use.
    EXPECT_EQ(LoadConstant(100), 1u);
    EXPECT_EQ(Sound_Core::GetSoundBuffer(b), 1u);

    // A buffer voice is not freed by UnloadStreamSound, only by FreeVoice.
    Sound_Core::UnloadStreamSound(other);
    EXPECT_TRUE(Sound_Core::IsSoundBufferPlaying(other));
    Sound_Core::FreeVoice(other);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(other));
}

TEST_F(SoundTest, InvalidHandlesAreIgnored)
{
    // The values cover zero, a slot in range that nothing has taken, the last voice slot, the
    // first number past it, a number too large for 16 bits and the one that is -1 as a signed int.
    for (unsigned int h : {0u, 1u, 4095u, 4096u, 70000u, 0xFFFFFFFFu})
    {
        Sound_Core::PlaySoundBuffer(h);
        Sound_Core::StopSoundBuffer(h);
        Sound_Core::SetSoundBufferVolume(h, 0.5f);
        Sound_Core::SetSoundBufferPitch(h, 2.0f);
        Sound_Core::SetSoundBufferLooping(h, true);
        Sound_Core::SetSoundBufferMusic(h, true);
        Sound_Core::SetSoundPosition(h, 1.0f);
        Sound_Core::UnloadStreamSound(h);
        Sound_Core::FreeVoice(h);
        Sound_Core::UnloadSound(h);
        EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(h));
        EXPECT_EQ(Sound_Core::GetSoundPosition(h), 0.0f);
        EXPECT_EQ(Sound_Core::GetSoundBuffer(h), 0u);
    }
}

TEST_F(SoundTest, LoadFailuresPrintTheirMessageAndReturnZero)
{
    std::string missing = home + "/missing.wav";
    std::string junk = Write("junk.wav", std::string(2000, '\x5a'));
    std::string empty = Write("empty.ogg", "");
    struct Case
    {
        bool stream;
        std::string path;
        std::string message;
    };
    Case const cases[] = {
        {false, missing, "!Sound_Core:: sound not found [" + missing + "]\n"},
        {true, missing, "!Sound_Core:: stream not found [" + missing + "]\n"},
        {false, junk, "!Sound_Core:: could not decode [" + junk + "]\n"},
        {true, junk, "!Sound_Core:: could not decode [" + junk + "]\n"},
        {false, empty, "!Sound_Core:: could not decode [" + empty + "]\n"},
    };
    for (Case const& c : cases)
    {
        // The capture covers just the one load, so the comparison requires the whole output to be
        // this message and nothing else.
        testing::internal::CaptureStdout();
        unsigned int h = c.stream ? Sound_Core::LoadStreamSound(c.path.c_str())
                                  : Sound_Core::LoadSound(c.path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(h, 0u);
    }
    // Nothing was taken by the failures.
    EXPECT_EQ(LoadConstant(10), 1u);
}

TEST_F(SoundTest, ASoundCutShortPlaysWhatIsThereAndSaysSo)
{
    // 1000 frames make 2044 bytes. Half of that, 1022, keeps the header and 978 bytes of samples,
    // 489 frames, while the header still announces 1000.
    std::string whole = soundtest::ConstantWav(1000, 1000, kSoundRate);
    std::string path = Write("cut.wav", whole.substr(0, whole.size() / 2));
    for (bool stream : {false, true})
    {
        testing::internal::CaptureStdout();
        unsigned int h = stream ? Sound_Core::LoadStreamSound(path.c_str())
                                : Sound_Core::LoadSound(path.c_str());
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(h, 0u);
        EXPECT_EQ(printed, std::string("!Sound_Core:: ") + (stream ? "stream" : "sound") +
                               " cut short [" + path + "]: only the part that is there plays\n");
    }
    // A whole file says nothing.
    std::string fine = Write("whole.wav", whole);
    testing::internal::CaptureStdout();
    EXPECT_NE(Sound_Core::LoadSound(fine.c_str()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SoundTest, TheExtensionDoesNotMatterOnlyTheContent)
{
    std::string path = Write("music.ogg", soundtest::ConstantWav(100, 1000, 22050));
    EXPECT_EQ(Sound_Core::LoadSound(path.c_str()), 1u);
}

TEST_F(SoundTest, The1024thSoundIsOutOfSlots)
{
    std::string path = Write("tiny.wav", soundtest::ConstantWav(4, 1000, kSoundRate));
    // Handle 0 means failure, so 1024 slots give 1023 usable sounds. Freeing one in the middle
    // must then make exactly that number available again.
    for (unsigned int i = 1; i <= 1023; i++) ASSERT_EQ(Sound_Core::LoadSound(path.c_str()), i);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Sound_Core::LoadSound(path.c_str()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "!Sound_Core:: out of slots (1024)\n");
    Sound_Core::UnloadSound(517);
    EXPECT_EQ(Sound_Core::LoadSound(path.c_str()), 517u);
}

TEST_F(SoundTest, VoicesRunOutOfSlotsAt4096)
{
    unsigned int sound = LoadConstant(4);
    for (unsigned int i = 1; i <= 4095; i++) ASSERT_EQ(Sound_Core::GetSoundBuffer(sound), i);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Sound_Core::GetSoundBuffer(sound), 0u);
    // Callback voices come from the same 4096 slots as buffer voices, hence the second message.
    // The null user is not reached, as no voice is made.
    EXPECT_EQ(Sound_Core::CreateDynamicSound(FillConstant, nullptr), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "!Sound_Core:: out of slots (4096)\n!Sound_Core:: out of slots (4096)\n");
    Sound_Core::FreeVoice(1234);
    EXPECT_EQ(Sound_Core::GetSoundBuffer(sound), 1234u);
}

TEST_F(SoundTest, LoaderThreadsLoadAtOnce)
{
    std::string path = Write("t.wav", soundtest::ConstantWav(500, 1000, kSoundRate));
    std::vector<std::thread> threads;
    std::vector<unsigned int> handles(8 * 20);
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; i++)
            {
                unsigned int s = Sound_Core::LoadSound(path.c_str());
                // Each thread writes only its own 20 entries, for example 3 * 20 + 5 = 65, so the
                // vector needs no lock. The 160 sounds and 320 voices stay below both slot limits.
                handles[static_cast<size_t>(t * 20 + i)] = Sound_Core::GetSoundBuffer(s);
                Sound_Core::LoadStreamSound(path.c_str());
            }
        });
    for (std::thread& t : threads) t.join();
    // Marks each handle as it is met; one seen twice would mean that two threads were given the
    // same slot.
    std::vector<bool> seen(4096);
    for (unsigned int h : handles)
    {
        ASSERT_GT(h, 0u);
        EXPECT_FALSE(seen[h]);
        seen[h] = true;
    }
}

TEST_F(SoundTest, ShutdownFreesEverythingAndStopsTheCore)
{
    CallbackState state;
    unsigned int voice = Sound_Core::CreateDynamicSound(FillConstant, &state);
    Sound_Core::PlaySoundBuffer(voice);
    Render(2048);
    // Leaves a loaded sound and its voice behind, so Shutdown has more to free than the playing
    // callback voice. The handle 1 after the restart shows that the sound's slot was emptied.
    Sound_Core::GetSoundBuffer(LoadConstant(100));
    Sound_Core::Shutdown();
    EXPECT_FALSE(Sound_Core::IsStarted());
    EXPECT_EQ(Sound_Core::GetFrequency(), 44100);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice));
    EXPECT_FALSE(Sound_Core::WaitForAudioThread(1));
    // Starting again gives a fresh core.
    ASSERT_TRUE(Sound_Core::StartupLoopback(22050));
    EXPECT_EQ(Sound_Core::GetFrequency(), 22050);
    EXPECT_EQ(LoadConstant(100), 1u);
}

TEST_F(SoundTest, NoAudioKeepsTheCoreStopped)
{
    // SetUp has already started the core, so it is stopped first; the variable is then in place
    // when both start calls run.
    Sound_Core::Shutdown();
    setenv("QJT_NOAUDIO", "1", 1);
    Sound_Core::Startup();
    EXPECT_FALSE(Sound_Core::StartupLoopback(kSoundRate));
    EXPECT_FALSE(Sound_Core::IsStarted());
    EXPECT_EQ(Sound_Core::GetFrequency(), 44100);
    // Nothing is read: a missing file prints nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Sound_Core::LoadSound((home + "/missing.wav").c_str()), 0u);
    EXPECT_EQ(Sound_Core::LoadStreamSound((home + "/missing.wav").c_str()), 0u);
    EXPECT_EQ(Sound_Core::CreateDynamicSound(FillConstant, nullptr), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::string path = Write("ok.wav", soundtest::ConstantWav(100, 1000, kSoundRate));
    EXPECT_EQ(Sound_Core::LoadSound(path.c_str()), 0u);
    // With the core stopped, calls that act on a voice or on the whole device must simply do
    // nothing.
    Sound_Core::PlaySoundBuffer(1);
    Sound_Core::Pause(true);
    Sound_Core::SetGlobalMusicVolume(0.5f);
    EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(1));
    Sound_Core::Shutdown();
}

// Without any audio device the core prints its message and stays stopped. Run in a fresh
// process so that OpenAL reads the driver list set here.
TEST(SoundNoDevice, StaysStoppedAndSilent)
{
    // The threadsafe style runs the test program again for the statement below, so the
    // configuration is set before OpenAL is first used. The child reports through its exit code, 0
    // only if the message, the stopped state, the frequency and the failed load all match.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string home = testhome::Enter();
            std::string conf = home + "/alsoft.conf";
            std::ofstream(conf) << "[general]\ndrivers = nosuchdriver\n";
            setenv("ALSOFT_CONF", conf.c_str(), 1);
            unsetenv("QJT_NOAUDIO");
            testing::internal::CaptureStdout();
            Sound_Core::Startup();
            std::string printed = testing::internal::GetCapturedStdout();
            bool ok = printed == "!Sound_Core:: could not open the audio device\n" &&
                      !Sound_Core::IsStarted() && Sound_Core::GetFrequency() == 44100 &&
                      Sound_Core::LoadSound("nothing.wav") == 0;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
