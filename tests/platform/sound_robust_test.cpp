// Hostile sound data: cut, corrupted and random files must fail cleanly or decode, never crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/os_sound.h"
#include "platform/os_sound_decode.h"
#include "platform/platform_test_home.h"
#include "platform/sound_test_wav.h"

namespace
{

// Builds interleaved 16-bit samples from a sawtooth that rises 37 per frame and stays within -1000
// to 999. On channel 0, frame 54 gives 1998 - 1000 = 998, and frame 55 wraps from 2035 to 35,
// giving -965. Channel 1 runs 11 ahead, so the channels differ.
std::string SineWav(int frames, int channels)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            samples.push_back(static_cast<int16_t>(((i * 37 + c * 11) % 2000) - 1000));
    return soundtest::MakeWav(samples, channels, 22050);
}

// Drops the channel count and rate, since the callers look only at success and the number of
// samples.
bool Decode(std::string const& bytes, std::vector<float>& samples)
{
    int channels = 0;
    int rate = 0;
    return Sound_Core::SoundDecoder::DecodeAll(bytes.data(), static_cast<int64_t>(bytes.size()),
                                               samples, channels, rate);
}

// Streams the whole file through the incremental decoder, with a seek back on the way.
void StreamAll(std::string const& bytes)
{
    Sound_Core::SoundDecoder d;
    if (!d.Open(bytes.data(), static_cast<int64_t>(bytes.size()))) return;
    // Sized after Open, because the channel count comes from the opened file: 512 frames for each
    // output channel, matching the count passed to Read.
    std::vector<float> out(static_cast<size_t>(512 * d.OutChannels()));
    int total = 0;
    // The cap ends the loop even if damaged data keeps Read returning frames for ever.
    for (int i = 0; i < 10000 && d.Read(out.data(), 512) > 0; i++)
    {
        total++;
        // total keeps counting after the seek, so the rewind happens once and the loop can still
        // reach the end.
        if (total == 2) d.Seek(0);
    }
}

TEST(SoundRobust, EveryCutOfAWavFailsCleanlyOrDecodesAPrefix)
{
    std::string whole = SineWav(300, 2);
    // The bound is inclusive, so the last pass decodes the uncut file.
    for (size_t n = 0; n <= whole.size(); n++)
    {
        std::string cut = whole.substr(0, n);
        std::vector<float> samples;
        bool ok = Decode(cut, samples);
        if (n <= 44) EXPECT_FALSE(ok) << n;  // no sample data at all
        // 300 frames of 2 channels make 600 samples; a cut file may give fewer, never more.
        if (ok) EXPECT_LE(samples.size(), 600u);
        StreamAll(cut);
    }
}

TEST(SoundRobust, CorruptHeadersAndRandomBytes)
{
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    std::string base = SineWav(200, 1);
    std::vector<std::string> inputs;
    // Header fields set to extreme values.
    for (size_t at : {4u, 16u, 20u, 22u, 24u, 28u, 32u, 34u, 40u})
        for (uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        {
            std::string s = base;
            // Writes the value lowest byte first, as WAV stores it: 0x7FFFFFFF becomes FF FF FF
            // 7F. Four bytes are always written, so offset 20 also overwrites the field at 22.
            for (int i = 0; i < 4 && at + i < s.size(); i++)
                s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
            inputs.push_back(s);
        }
    // Random bit flips in a valid file.
    for (int k = 0; k < 300; k++)
    {
        std::string s = base;
        int flips = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < flips; f++) s[rng() % s.size()] ^= static_cast<char>(1 << (rng() % 8));
        inputs.push_back(s);
    }
    // Pure random bytes, and random bytes behind each supported format's magic.
    for (char const* magic : {"", "RIFF\x10\0\0\0WAVE", "OggS", "ID3\x03", "\xFF\xFB"})
        for (int k = 0; k < 40; k++)
        {
            std::string s = magic;
            size_t n = rng() % 4000;
            for (size_t i = 0; i < n; i++) s.push_back(static_cast<char>(rng()));
            inputs.push_back(s);
        }
    for (std::string const& s : inputs)
    {
        std::vector<float> samples;
        // The result is ignored because a flipped bit may leave a decodable file; getting through
        // every input is the test.
        Decode(s, samples);
        StreamAll(s);
    }
}

TEST(SoundRobust, UnsupportedContainersAreRefused)
{
    // An AIFF header: a format the library reads but the sound core does not accept.
    std::string aiff = "FORM";
    // The explicit lengths keep the zero bytes; a string built from the bare literal would stop at
    // the first one.
    aiff += std::string("\0\0\0\x2e", 4) + "AIFFCOMM" +
            std::string("\0\0\0\x12\0\x01\0\0\0\x04\0\x10", 12);
    aiff += std::string("\x40\x0e\xac\x44\0\0\0\0\0\0", 10);
    // The chunk size 0x10 is 16: the 8 zero bytes after it plus 8 bytes of samples.
    aiff += "SSND" + std::string("\0\0\0\x10\0\0\0\0\0\0\0\0", 12) + std::string(8, '\x10');
    std::vector<float> samples;
    EXPECT_FALSE(Decode(aiff, samples));
}

TEST(SoundRobust, HostileFilesThroughTheCore)
{
    std::string home = testhome::Enter();
    unsetenv("QJT_NOAUDIO");
    ASSERT_TRUE(Sound_Core::StartupLoopback(44100));
    std::mt19937 rng(99);
    std::string base = SineWav(1000, 2);
    std::string path = home + "/hostile.wav";
    std::vector<float> out(1024 * 2);
    for (int k = 0; k < 60; k++)
    {
        // The length is below the full size and may be 0, hence the empty check before the modulo
        // below.
        std::string s = base.substr(0, rng() % base.size());
        for (int f = 0; f < 4; f++)
            if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng());
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the loads read them.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << s;
        // Capture spans both loads, so one message satisfies the check whichever of them failed.
        testing::internal::CaptureStdout();
        unsigned int sound = Sound_Core::LoadSound(path.c_str());
        unsigned int stream = Sound_Core::LoadStreamSound(path.c_str());
        std::string printed = testing::internal::GetCapturedStdout();
        if (!sound || !stream)
            EXPECT_NE(printed.find("!Sound_Core:: could not decode [" + path + "]"),
                      std::string::npos);
        // Failed loads are not skipped: the zero handles go through the play and unload calls too.
        unsigned int voice = Sound_Core::GetSoundBuffer(sound);
        Sound_Core::PlaySoundBuffer(voice);
        Sound_Core::PlaySoundBuffer(stream);
        Sound_Core::WaitForAudioThread(2);
        Sound_Core::RenderLoopback(out.data(), 1024);
        // 1024 frames at 44100 Hz last about 23 ms and 1000 frames at 22050 Hz about 45 ms, so a
        // sound can be unloaded while still playing.
        Sound_Core::UnloadSound(sound);
        Sound_Core::UnloadStreamSound(stream);
    }
    Sound_Core::Shutdown();
}

}  // namespace
