// The sound core's cost: 64 voices at once (40 looping buffer voices, 23 looping stream voices
// and one callback voice, effects and music groups both in use) mixed through the loopback
// device for 60 seconds of audio. The figure is the process's CPU time (the audio thread's
// refills and the mixing) as a fraction of the 60 seconds of real time the audio lasts.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os_sound.h"

namespace
{

// Writes short sine WAV files to a temporary folder, starts the sound core on a loopback device
// and sets up all voices before playing any. The timed loop then alternates between waiting for
// the audio thread and pulling one block of mixed output. Voices are counted before and after the
// loop and the output level is sampled during it, so a silent run or one that lost voices reports
// an error instead of passing as a cheap one.
constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kBlock = 1024;

// Writes the least significant byte first, as WAV requires whatever the host's byte order: 44100
// (0xAC44) goes out as 44 AC 00 00.
void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// A mono 16-bit WAV file of a sine.
std::string SineWav(double hz, int frames)
{
    std::string out = "RIFF";
    // The RIFF size excludes the first 8 bytes of the file, so the 44 header bytes count as 36,
    // plus 2 bytes per frame.
    Put32(out, 36 + static_cast<uint32_t>(frames) * 2);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, static_cast<uint32_t>(frames) * 2);
    for (int i = 0; i < frames; i++)
        Put16(out, static_cast<uint16_t>(
                       static_cast<int16_t>(800.0 * std::sin(2.0 * M_PI * hz * i / kRate))));
    return out;
}

// The phase is kept by the caller, so the wave continues unbroken from one call to the next. The
// sign flips every 100 frames, a period of 200 frames or 220.5 Hz at kRate.
void Square(short* out, unsigned int frames, void* user)
{
    unsigned int& phase = *static_cast<unsigned int*>(user);
    for (unsigned int i = 0; i < frames; i++) out[i] = ((phase++ / 100) & 1) ? 1000 : -1000;
}

// This clock adds up the CPU time of all the process's threads, so the audio thread's work counts
// while time spent blocked does not.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_SixtyFourVoicesForAMinute(benchmark::State& state)
{
    unsetenv("QJT_NOAUDIO");
    if (!Sound_Core::StartupLoopback(kRate))
    {
        state.SkipWithError("no OpenAL Soft loopback device");
        return;
    }
    char folder[] = "/tmp/bench-audio-XXXXXX";
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no temporary folder");
        Sound_Core::Shutdown();
        return;
    }
    std::vector<std::string> files;
    std::vector<unsigned int> voices;
    for (int i = 0; i < 8; i++)
    {
        std::string path = std::string(folder) + "/s" + std::to_string(i) + ".wav";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. Lengths run from 22050 to 29029 frames, so loops of different files wrap
        // at different moments.
        std::ofstream(path, std::ios::binary) << SineWav(220.0 + 55.0 * i, kRate / 2 + 997 * i);
        files.push_back(path);
    }
    for (int i = 0; i < 8; i++)
    {
        unsigned int sound = Sound_Core::LoadSound(files[static_cast<size_t>(i)].c_str());
        for (int k = 0; k < 5; k++)
        {
            unsigned int v = Sound_Core::GetSoundBuffer(sound);
            Sound_Core::SetSoundBufferLooping(v, true);
            Sound_Core::SetSoundBufferPitch(v, 0.75f + 0.125f * k);
            Sound_Core::SetSoundBufferVolume(v, 0.2f);
            voices.push_back(v);
        }
    }
    for (int i = 0; i < 23; i++)
    {
        unsigned int v = Sound_Core::LoadStreamSound(files[static_cast<size_t>(i % 8)].c_str());
        Sound_Core::SetSoundBufferLooping(v, true);
        Sound_Core::SetSoundBufferMusic(v, i % 2 == 0);
        Sound_Core::SetSoundBufferVolume(v, 0.2f);
        voices.push_back(v);
    }
    // The callback voice holds this local's address, so every return after this point must come
    // after Shutdown.
    unsigned int phase = 0;
    unsigned int callback = Sound_Core::CreateDynamicSound(Square, &phase);
    Sound_Core::SetSoundBufferMusic(callback, true);
    voices.push_back(callback);
    Sound_Core::SetGlobalSoundVolume(0.5f);
    Sound_Core::SetGlobalMusicVolume(0.7f);
    int valid = 0;
    for (unsigned int v : voices) valid += v != 0;
    if (valid != 64)
    {
        state.SkipWithError("not every voice could be made");
        Sound_Core::Shutdown();
        return;
    }
    for (unsigned int v : voices) Sound_Core::PlaySoundBuffer(v);

    std::vector<float> out(static_cast<size_t>(kBlock) * 2);
    double cpu = 0;
    float peak = 0;
    for (auto _ : state)
    {
        double start = ProcessSeconds();
        // Rounds up to whole blocks: 2584 blocks of 1024 frames, 16 frames more than the 2,646,000
        // in a minute.
        for (long done = 0; done < static_cast<long>(kRate) * kSeconds; done += kBlock)
        {
            // Rendering here is not paced by real time, so each block first waits on the audio
            // thread to let refills keep up.
            Sound_Core::WaitForAudioThread(1);
            Sound_Core::RenderLoopback(out.data(), kBlock);
            peak = std::max(peak, std::fabs(out[0]));
        }
        cpu += ProcessSeconds() - start;
    }
    int playing = 0;
    // Must be counted before Shutdown, while the voices still exist.
    for (unsigned int v : voices) playing += Sound_Core::IsSoundBufferPlaying(v);
    Sound_Core::Shutdown();
    for (std::string const& f : files) unlink(f.c_str());
    rmdir(folder);
    if (peak == 0.0f || playing != 64) state.SkipWithError("the voices did not all play");
    double perIteration = cpu / static_cast<double>(state.iterations());
    state.counters["cpu_seconds"] = perIteration;
    state.counters["cpu_fraction_of_realtime"] = perIteration / kSeconds;
    state.SetLabel("64 voices, 60 s of audio at 44.1 kHz stereo float");
}
BENCHMARK(BM_SixtyFourVoicesForAMinute)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
