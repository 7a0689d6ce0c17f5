// Sound effects: the extension search, the voice pool, pitched plays, echoes, delayed plays,
// positional gain and muting, heard through the loopback device.
#include <thread>

#include "app/internal/app_state.h"
#include "audio_test_support.h"
#include "engine/zarn_string_std.h"

namespace
{

using audiotest::AudioTest;
using audiotest::kRate;

// Plays short generated files through the fixture's audio service and checks both the bookkeeping,
// such as voices and pending effects, and the level or pitch rendered by the loopback device. A
// plain play takes a voice from the sound's pool at once, while an echoed or delayed play waits
// among the service's effects until Updates() brings it due. Stopping a sound leaves its voices in
// the pool for reuse, which is why many checks look at a fixed slot of mVoices. The last two tests
// cover loading from several threads and a stream that runs with no audio service.
class AudioSoundTest : public AudioTest
{
protected:
    String Path(std::string const& stem) { return FromStdString(Name(stem)); }
};

TEST_F(AudioSoundTest, TheExtensionSearchPrefersOggThenWav)
{
    // The content decides how a file decodes; the names decide which file is taken. Each file
    // holds a different level so that the one heard tells which was loaded.
    WriteConstant("a.wav", kRate, 4000);
    // Taking the mp3 instead of the wav would double the first level.
    WriteConstant("a.mp3", kRate, 8000);
    WriteConstant("b.ogg", kRate, 16000);
    WriteConstant("b.wav", kRate, 4000);
    struct Case
    {
        char const* stem;
        float level;  // relative to the 4000 file
    };
    Case const cases[] = {{"a", 1.0f}, {"b", 4.0f}};
    float base = 0.0f;
    for (Case const& c : cases)
    {
        // A new Sound for each case keeps the levels apart: with the first still sounding, the
        // second ratio would be (4000 + 16000) / 4000 = 5 and not 4.
        Sound s;
        s.Load(Path(c.stem), 10);
        ASSERT_NE(s.mSound, 0u) << c.stem;
        EXPECT_EQ(s.mMaxVoices, 10);
        s.Play(1.0f);
        float level = Level();
        // The first case sets the base, so "a" with its 4000 file has to stay first in the table.
        if (base == 0.0f) base = level;
        EXPECT_NEAR(level / base, c.level, 0.01f) << c.stem;
    }
}

TEST_F(AudioSoundTest, AMissingSoundPrintsItsNameAndStaysSilent)
{
    Sound s;
    testing::internal::CaptureStdout();
    s.Load(Path("nothing"), 10);
    std::string printed = testing::internal::GetCapturedStdout();
    // The two messages join on one line, since the first ends without a newline. The second names
    // the file with the mp3 extension.
    EXPECT_EQ(printed, "Sound Not Found: [" + Name("nothing") + "]" +
                           "!Sound_Core:: sound not found [" + Name("nothing") + ".mp3]\n");
    EXPECT_EQ(s.mSound, 0u);
    s.Play(1.0f);
    EXPECT_LT(Level(), 1e-6f);
}

TEST_F(AudioSoundTest, ThePoolPlaysUpToItsMaximumAndReusesEndedVoices)
{
    WriteConstant("long.wav", kRate * 2);
    Sound s;
    s.Load(Path("long"), 10);
    // One play more than the pool allows: the eleventh must not add a voice.
    for (int i = 0; i < 11; i++) s.Play(1.0f);
    EXPECT_EQ(s.mVoices.GetCount(), 10);
    int playing = 0;
    for (int i = 0; i < s.mVoices.GetCount(); i++) playing += s.mVoices[i]->IsPlaying();
    EXPECT_EQ(playing, 10);

    // Once one voice has ended, the next play reuses it.
    s.mVoices[3]->Stop();
    // Slot 3 is now the only free one. Its handle is noted before the next play to show that the
    // voice itself is kept, not replaced by a new one in the same slot.
    unsigned int reused = s.mVoices[3]->mVoice;
    s.Play(0.5f);
    EXPECT_EQ(s.mVoices.GetCount(), 10);
    EXPECT_TRUE(s.mVoices[3]->IsPlaying());
    EXPECT_EQ(s.mVoices[3]->mVoice, reused);
    EXPECT_EQ(s.mVoices[3]->mVolume, 0.5f);
}

TEST_F(AudioSoundTest, PitchedPlaysSetThePitchAndScaleByTheSoundsVolume)
{
    WriteSine("tone.wav", 441.0, kRate * 2);
    Sound s;
    s.Load(Path("tone"), 4);
    // Set directly, before a voice exists, so the factor can only come in when the play starts:
    // 0.5 * 0.8 = 0.4.
    s.mVolume = 0.8f;
    s.PlayPitched(2.0f, 0.5f);
    ASSERT_EQ(s.mVoices.GetCount(), 1);
    EXPECT_EQ(s.mVoices[0]->mVolume, 0.5f * 0.8f);
    std::vector<float> out = Render(16384);
    // Pitch 2 doubles the file's 441 Hz to 882.
    EXPECT_NEAR(Frequency(out, 2048, 16384), 882.0, 8.0);
    s.Stop();
    // A plain play after a pitched one must return to the file's own pitch; a pitch left over on
    // the voice would still measure 882 Hz here.
    s.Play(1.0f);
    out = Render(16384);
    EXPECT_NEAR(Frequency(out, 2048, 16384), 441.0, 4.0);
}

TEST_F(AudioSoundTest, EchoesRepeatAQuarterSecondApartAtAQuarterOfTheVolume)
{
    WriteConstant("long.wav", kRate * 4);
    Sound s;
    s.Load(Path("long"), 10);
    audio->mEchoInterval = 12.5f;  // as Go sets it at 50 updates per second
    audio->mEchoMode = true;
    s.Play(0.8f);
    // In echo mode even the first sounding goes through the effect, so no voice exists before an
    // update runs.
    EXPECT_EQ(s.mVoices.GetCount(), 0);
    ASSERT_EQ(audio->Effects().GetCount(), 1);
    EXPECT_EQ(audio->Effects()[0]->mID, kSoundEchoID);
    // Plays on the first update, then 13 updates apart, three more times.
    std::vector<int> playedAt;
    std::vector<float> volumes;
    for (int u = 1; u <= 60; u++)
    {
        Updates(1);
        // The file lasts four seconds and 60 updates stand for 1.2, so no voice ends and gets
        // reused. Each repeat therefore adds a voice, and the growth of the pool marks its update.
        if (s.mVoices.GetCount() > static_cast<int>(playedAt.size()))
        {
            playedAt.push_back(u);
            volumes.push_back(s.mVoices[s.mVoices.GetCount() - 1]->mVolume);
        }
    }
    // The interval of 12.5 updates is only passed on a whole update, hence steps of 13: 1, 14, 27,
    // 40.
    EXPECT_EQ(playedAt, (std::vector<int>{1, 14, 27, 40}));
    // Each repeat has a quarter of the one before. Exact comparison works because multiplying by
    // 0.25 only shifts the exponent of a float.
    EXPECT_EQ(volumes, (std::vector<float>{0.8f, 0.2f, 0.05f, 0.0125f}));
    EXPECT_EQ(audio->Effects().GetCount(), 0);
}

TEST_F(AudioSoundTest, DelayedPlaysFireOnTheNthUpdateAndStopCancelsThem)
{
    WriteConstant("long.wav", kRate * 4);
    Sound s;
    s.Load(Path("long"), 10);
    DelaySound(3);
    s.Play(1.0f);
    // The delay is a global meant for one play: that play takes it and sets it back to 0, so later
    // plays start at once again.
    EXPECT_EQ(gSoundDelay, 0);
    Updates(2);
    EXPECT_EQ(s.mVoices.GetCount(), 0);
    Updates(1);
    EXPECT_EQ(s.mVoices.GetCount(), 1);

    DelaySound(2);
    s.Play(1.0f);
    s.Stop();
    Updates(5);
    // The one voice is left from the first delayed play; the cancelled one added none.
    EXPECT_EQ(s.mVoices.GetCount(), 1);
    EXPECT_FALSE(s.mVoices[0]->IsPlaying());

    // Muted: the play neither happens nor uses up the pending delay.
    audio->mMute = true;
    DelaySound(1);
    s.Play(1.0f);
    EXPECT_EQ(gSoundDelay, 1);
    audio->mMute = false;
    // This play picks up the delay of 1 kept from the muted attempt and so starts on the next
    // update.
    s.Play(1.0f);
    Updates(1);
    EXPECT_TRUE(s.mVoices[0]->IsPlaying());
}

TEST_F(AudioSoundTest, DestroyingASoundDropsItsPendingEchoes)
{
    WriteConstant("long.wav", kRate);
    {
        Sound s;
        s.Load(Path("long"), 10);
        s.PlayEchoed(1.0f);
        DelaySound(4);
        s.Play(1.0f);
        // One effect for the echo and one for the delayed play, both waiting on the same sound.
        EXPECT_EQ(audio->Effects().GetCount(), 2);
    }
    // Runs well past the delay of 4, when a play left behind would come due with its sound already
    // destroyed.
    Updates(60);
    EXPECT_EQ(audio->Effects().GetCount(), 0);
}

TEST_F(AudioSoundTest, PositionalGain)
{
    WriteConstant("long.wav", kRate * 4);
    Sound s;
    s.Load(Path("long"), 10);
    // The edge of full gain: 99999 squared, in single precision, is the service's mNear.
    float nearDistance = 99999.0f;
    struct Case
    {
        Vector at;
        bool threeD;
        float gain;
    };
    // mNear and mFar are squared distances and the gain falls linearly between them in the square.
    // Halfway is therefore the root of their mean, about 710,633, where the gain is 0.5.
    float mid = std::sqrt((audio->mNear + audio->mFar) / 2.0f);
    Case const cases[] = {
        {Vector(10, 20, 0), false, 1.0f},  {Vector(nearDistance, 0, 0), false, 1.0f},
        {Vector(0, 1e7f, 0), false, 0.0f}, {Vector(0, 0, 1e7f), false, 1.0f},  // 2D ignores z
        {Vector(0, 0, 1e7f), true, 0.0f},  {Vector(mid, 0, 0), false, 0.5f},
        {Vector(0, 0, mid), true, 0.5f},
    };
    for (Case const& c : cases)
    {
        // Frees the voice so that the next play lands in slot 0 again, the one checked below.
        s.Stop();
        if (c.threeD)
            s.Play3D(c.at, 0.5f);
        else
            s.Play2D(c.at, 0.5f);
        ASSERT_GE(s.mVoices.GetCount(), 1);
        // A gain of 0 must still write the volume: slot 0 would otherwise keep the value of the
        // case before.
        EXPECT_NEAR(s.mVoices[0]->mVolume, 0.5f * c.gain, 1e-3f) << c.at.x << " " << c.at.z;
    }
}

TEST_F(AudioSoundTest, VolumeAndClipVolumeReapplyToExistingVoices)
{
    WriteConstant("long.wav", kRate * 4);
    Sound s;
    s.Load(Path("long"), 2);
    s.Play(1.0f);
    float full = Level();
    s.SetVolume(0.5f);
    EXPECT_NEAR(Level() / full, 0.5f, 0.01f);
    s.SetClipVolume(0.5f);  // the factors compound, as the voices keep their level
    // The voice already holds 0.5 from SetVolume, and the second call multiplies that by the
    // volume and the clip volume again: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_NEAR(Level() / full, 0.125f, 0.01f);
    // The stolen voice belongs to the caller, who has to delete it. It carries a clip volume of 1,
    // not the sound's 0.5, and the pool still counts one voice.
    SoundInstance* stolen = s.StealSoundInstance();
    ASSERT_NE(stolen, nullptr);
    EXPECT_EQ(stolen->mClipVolume, 1.0f);
    EXPECT_EQ(s.mVoices.GetCount(), 1);
    delete stolen;
}

}  // namespace

namespace
{

TEST_F(AudioSoundTest, LoaderThreadsLoadSoundsLoopsAndStreamsAtOnce)
{
    // The asset loader loads every sound on a worker of its own, several at a time.
    WriteConstant("t.wav", 2000);
    std::string stem = Name("t");
    constexpr int kThreads = 6;
    constexpr int kEach = 8;
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<std::unique_ptr<SoundLoop>> loops;
    std::vector<std::unique_ptr<SoundStream>> streams;
    // All objects are made on this thread, because construction enters them in the service's
    // registry; the workers only call Load.
    for (int i = 0; i < kThreads * kEach; i++)
    {
        sounds.push_back(std::make_unique<Sound>());
        loops.push_back(std::make_unique<SoundLoop>());
        streams.push_back(std::make_unique<SoundStream>());
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            // Each worker has a range of its own, such as 16 to 23 for t = 2, so no two threads
            // touch the same object. t is captured by value because the loop goes on changing it.
            for (int i = t * kEach; i < (t + 1) * kEach; i++)
            {
                sounds[static_cast<size_t>(i)]->Load(FromStdString(stem), 10);
                loops[static_cast<size_t>(i)]->Load(FromStdString(stem));
                streams[static_cast<size_t>(i)]->Load(FromStdString(stem));
            }
        });
    for (std::thread& t : threads) t.join();
    // Indexed by handle without a bounds check, so the sizes must stay above the highest handle
    // given out.
    std::vector<bool> seenSound(1024), seenVoice(4096);
    for (int i = 0; i < kThreads * kEach; i++)
    {
        unsigned int s = sounds[static_cast<size_t>(i)]->mSound;
        unsigned int l = loops[static_cast<size_t>(i)]->mSound.mSound;
        ASSERT_GT(s, 0u);
        ASSERT_GT(l, 0u);
        EXPECT_FALSE(seenSound[s]);
        EXPECT_FALSE(seenSound[l]);
        seenSound[s] = seenSound[l] = true;
        unsigned int lv = loops[static_cast<size_t>(i)]->mVoice->mVoice;
        // Streams keep their voice as a signed int but share the numbering with loop voices, so
        // both are checked in one table.
        unsigned int sv = static_cast<unsigned int>(streams[static_cast<size_t>(i)]->mVoice);
        ASSERT_GT(lv, 0u);
        ASSERT_GT(sv, 0u);
        EXPECT_FALSE(seenVoice[lv]);
        EXPECT_FALSE(seenVoice[sv]);
        seenVoice[lv] = seenVoice[sv] = true;
    }
    // A loop registers through the Sound inside it, and streams are not counted here: 2 * 6 * 8 =
    // 96.
    EXPECT_EQ(audio->mSounds.GetCount(), 2 * kThreads * kEach);
}

TEST(AudioWithoutService, StreamsPlayAndStopWithoutFades)
{
    std::string home = testhome::Enter();
    unsetenv("QJT_NOAUDIO");
    ASSERT_TRUE(Sound_Core::StartupLoopback(audiotest::kRate));
    {
        apptest::TestApp app;  // an application, but no audio service
        ASSERT_EQ(gAudioPtr, nullptr);
        std::string path = home + "/plain.wav";
        // The temporary stream closes the file at the end of this statement, so it is complete
        // before Load reads it.
        std::ofstream(path, std::ios::binary)
            << soundtest::ConstantWav(audiotest::kRate, 8000, audiotest::kRate);
        SoundStream stream;
        ASSERT_TRUE(stream.Load(FromStdString(home + "/plain")));
        // No service means nothing to step a fade, so FadeIn has to play at once and FadeOut has
        // to stop at once.
        stream.FadeIn(1.0f);
        EXPECT_TRUE(stream.IsPlaying());
        stream.FadeOut(1.0f);
        EXPECT_FALSE(stream.IsPlaying());
    }
    Sound_Core::Shutdown();
}

}  // namespace
