// What the sound core plays, measured on the loopback device: decoded WAV, Ogg Vorbis and MP3
// files at their own pitch, as whole sounds and as streams, pitch factors, and the order in
// which a callback voice's samples arrive.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os_sound.h"
#include "platform/platform_test_home.h"
#include "platform/sound_test_loopback.h"

namespace
{

constexpr int kRate = 44100;

// An in-memory file that libsndfile writes into.
struct MemoryFile
{
    std::string bytes;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : MemLength(user);
    f->pos = base + offset;
    return f->pos;
}
sf_count_t MemRead(void* out, sf_count_t count, void* user)
{
    MemoryFile* f = static_cast<MemoryFile*>(user);
    sf_count_t left = MemLength(user) - f->pos;
    if (count > left) count = left < 0 ? 0 : left;
    std::memcpy(out, f->bytes.data() + f->pos, static_cast<size_t>(count));
    f->pos += count;
    return count;
}
sf_count_t MemWrite(void const* in, sf_count_t count, void* user)
{
    MemoryFile* f = static_cast<MemoryFile*>(user);
    size_t end = static_cast<size_t>(f->pos + count);
    if (f->bytes.size() < end) f->bytes.resize(end);
    std::memcpy(&f->bytes[static_cast<size_t>(f->pos)], in, static_cast<size_t>(count));
    f->pos += count;
    return count;
}
sf_count_t MemTell(void* user)
{
    return static_cast<MemoryFile*>(user)->pos;
}

// A mono sine of the given frequency and length encoded in the given format; empty when this
// libsndfile cannot write it.
std::string EncodeSine(int format, double hz, int frames)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; i++)
        samples[static_cast<size_t>(i)] =
            static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * i / kRate));
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = format;
    if (!sf_format_check(&info)) return std::string();
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    MemoryFile file;
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!out) return std::string();
    sf_writef_float(out, samples.data(), frames);
    sf_close(out);
    return file.bytes;
}

// Frequency from the zero crossings of a stretch of samples.
double Frequency(std::vector<float> const& v, size_t from, size_t to)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; i++)
        if ((v[i - 1] < 0.0f) != (v[i] < 0.0f)) crossings++;
    return crossings / 2.0 / (static_cast<double>(to - from) / kRate);
}

struct Format
{
    char const* name;
    int format;
};

Format const kFormats[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

class SoundPitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = testhome::Enter();
        unsetenv("QJT_NOAUDIO");
        ASSERT_TRUE(Sound_Core::StartupLoopback(kRate));
    }
    void TearDown() override { Sound_Core::Shutdown(); }

    std::string Write(std::string const& name, std::string const& bytes)
    {
        std::string path = home + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The left channel of the next frames, the audio thread refilling queues in between.
    std::vector<float> Render(int frames) { return soundtest::RenderLeft(frames); }

    std::string home;
};

TEST_F(SoundPitchTest, DecodedFilesPlayAtTheirPitch)
{
    for (Format const& f : kFormats)
    {
        std::string bytes = EncodeSine(f.format, 441.0, kRate);
        ASSERT_FALSE(bytes.empty()) << f.name;
        std::string path = Write(std::string("sine.") + f.name, bytes);
        unsigned int sound = Sound_Core::LoadSound(path.c_str());
        ASSERT_NE(sound, 0u) << f.name;
        unsigned int voice = Sound_Core::GetSoundBuffer(sound);
        Sound_Core::PlaySoundBuffer(voice);
        std::vector<float> out = Render(22050);
        EXPECT_NEAR(Frequency(out, 4000, 22000), 441.0, 4.0) << f.name;

        // Pitch 2 is an octave up, 0.5 an octave down.
        Sound_Core::SetSoundBufferPitch(voice, 2.0f);
        Sound_Core::PlaySoundBuffer(voice);
        out = Render(20000);
        EXPECT_NEAR(Frequency(out, 4000, 20000), 882.0, 8.0) << f.name;
        Sound_Core::SetSoundBufferPitch(voice, 0.5f);
        Sound_Core::PlaySoundBuffer(voice);
        out = Render(22050);
        EXPECT_NEAR(Frequency(out, 4000, 22000), 220.5, 3.0) << f.name;
        Sound_Core::UnloadSound(sound);
    }
}

TEST_F(SoundPitchTest, StreamedFilesPlayAtTheirPitchAndSeek)
{
    for (Format const& f : kFormats)
    {
        std::string path =
            Write(std::string("stream.") + f.name, EncodeSine(f.format, 330.75, 2 * kRate));
        unsigned int voice = Sound_Core::LoadStreamSound(path.c_str());
        ASSERT_NE(voice, 0u) << f.name;
        Sound_Core::PlaySoundBuffer(voice);
        std::vector<float> out = Render(22050);
        EXPECT_NEAR(Frequency(out, 4000, 22000), 330.75, 4.0) << f.name;
        float at = Sound_Core::GetSoundPosition(voice);
        EXPECT_GT(at, 0.3f) << f.name;
        EXPECT_LT(at, 0.8f) << f.name;

        Sound_Core::SetSoundPosition(voice, 1.5f);
        Render(512);
        at = Sound_Core::GetSoundPosition(voice);
        EXPECT_GE(at, 1.5f) << f.name;
        EXPECT_LT(at, 1.7f) << f.name;
        // The rest of the file plays out and the voice ends.
        Render(kRate * 6 / 10);
        EXPECT_FALSE(Sound_Core::IsSoundBufferPlaying(voice)) << f.name;
        Sound_Core::UnloadStreamSound(voice);
    }
}

// A callback that writes a running count, so that the order of the samples shows in the output.
struct Ramp
{
    int next = 0;
};

void RampCallback(short* out, unsigned int frames, void* user)
{
    Ramp* ramp = static_cast<Ramp*>(user);
    for (unsigned int i = 0; i < frames; i++)
        out[i] = static_cast<short>((ramp->next++ % 16384) * 2);
}

TEST_F(SoundPitchTest, CallbackSamplesArriveInOrder)
{
    Ramp ramp;
    unsigned int voice = Sound_Core::CreateDynamicSound(RampCallback, &ramp);
    ASSERT_NE(voice, 0u);
    Sound_Core::PlaySoundBuffer(voice);
    std::vector<float> out = Render(40000);
    // Once the ramp is going, each output sample is the next value of the count: the output
    // divided by the gain of one step gives the count back, and it always moves on by one step.
    size_t first = 0;
    while (first < out.size() && out[first] == 0.0f) first++;
    ASSERT_LT(first + 20000, out.size());
    float unit = (out[first + 2] - out[first + 1]) / 2.0f;
    ASSERT_GT(unit, 0.0f);
    long previous = std::lround(out[first + 1] / unit);
    for (size_t i = first + 2; i < out.size(); i++)
    {
        long value = std::lround(out[i] / unit);
        ASSERT_EQ(value, (previous + 2) % 32768) << i;
        previous = value;
    }
    EXPECT_GE(ramp.next, 40000 - static_cast<int>(first));
}

}  // namespace
