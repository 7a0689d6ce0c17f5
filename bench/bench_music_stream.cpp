// The music stream's callback on a song of four channels (chip lead, FM bass, chip chords with
// harmony chorus, drums) over eight bars of two alternating patterns each: three minutes of
// audio at 44,100 Hz rendered in the audio thread's block size, reported as a real-time factor,
// with every allocation made inside the callback counted (there must be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "music/synth.h"
#include "music/song_text_support.h"
#include "music/allocation_counter.h"

namespace
{

constexpr int kNoiseSeed = 1234567;

// One bar of notes of `length` parts each, every note `pitches` pitches taken from the recent
// pitches; `walk` varies which ones.
void Pattern(SongBitWriter& bits, int pitches, int length, int walk)
{
    bits.Write(1, 1);  // the pattern has notes
    for (int n = 0; n < 32 / length; n++)
    {
        bits.Write(1, 0);
        bits.Write(1, 1);  // a new shape
        for (int i = 1; i < pitches; i++) bits.Write(1, 1);
        if (pitches < 4) bits.Write(1, 0);
        bits.WriteLongTail(1, 0, 1);  // one pin
        bits.Write(2, 3);             // initial volume
        bits.Write(1, 0);             // no bend
        bits.WriteLongTail(1, 2, length);
        bits.Write(2, 1);
        for (int i = 0; i < pitches; i++)
        {
            bits.Write(1, 1);
            bits.Write(3, (n * walk + i) % 6);
        }
    }
}

std::string EightBarSong()
{
    // 3 pitch channels and a drum channel, key A, loop over all 8 bars, tempo 9, reverb 1,
    // 8 beats of 4 parts, 2 patterns and 1 instrument per channel.
    std::string text = "#6n31k2l00e07t9m1a7g07j1i0r1o3214";
    text += "T0w4h3c1v0d1";               // chip lead with chorus and vibrato
    text += "T1A5F4B6V7Q2400P_a95E0369";  // FM bass
    text += "T0w6h8f4v1d0";               // chords, harmony chorus, decaying filter
    text += "T0w1";                       // drums
    // Bars: each channel alternates its two patterns, the drums change every two bars.
    SongBitWriter bars;
    for (int c = 0; c < 4; c++)
        for (int b = 0; b < 8; b++) bars.Write(2, c == 3 ? 1 + (b / 2) % 2 : 1 + b % 2);
    text += "b" + bars.Encode();
    SongBitWriter bits;
    Pattern(bits, 1, 4, 1);  // lead
    Pattern(bits, 1, 2, 3);
    Pattern(bits, 1, 8, 1);  // bass
    Pattern(bits, 1, 4, 2);
    Pattern(bits, 3, 8, 1);  // chords
    Pattern(bits, 2, 16, 1);
    Pattern(bits, 1, 4, 1);  // drums
    Pattern(bits, 2, 2, 5);
    std::string field = bits.Encode();
    text += "p";
    text += SongChar(2);
    text += SongChar(static_cast<int>(field.size()) / 64);
    text += SongChar(static_cast<int>(field.size()) % 64);
    return text + field;
}

constexpr int kRate = 44100;
constexpr int kSeconds = 180;
constexpr int kBlock = 1024;

void BM_ThreeMinutesOfMusic(benchmark::State& state)
{
    // The application seeds gRandom at start-up, before any song loads; the noise drum of this
    // song draws its wave from it (a fixed seed keeps the runs alike).
    gRandom.Seed(kNoiseSeed);
    BeepBox stream;
    String text;
    for (char c : EightBarSong()) text += c;
    if (!stream.Load(text) || stream.GetSong()->barCount != 8 ||
        stream.GetSong()->channels.GetCount() != 4)
    {
        state.SkipWithError("the benchmark song did not decode as four channels of eight bars");
        return;
    }
    std::vector<short> out(kBlock);
    const long frames = static_cast<long>(kRate) * kSeconds;
    long allocations = 0;
    int peak = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        stream.Stop();
        auto start = std::chrono::steady_clock::now();
        for (long done = 0; done < frames; done += kBlock)
        {
            gCountAllocations = true;
            BeepBoxCallback(out.data(), kBlock, &stream);
            gCountAllocations = false;
            for (short s : out) peak = s > peak ? s : peak;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += gAllocations.exchange(0);
        benchmark::DoNotOptimize(out.data());
    }
    if (peak == 0) state.SkipWithError("the benchmark song is silent");
    state.counters["realtime_factor"] =
        static_cast<double>(kSeconds) * static_cast<double>(state.iterations()) / seconds;
    state.counters["allocations_in_callback"] = static_cast<double>(allocations);
    state.SetLabel("3 min of a 4-channel, 8-bar song at 44.1 kHz");
}
BENCHMARK(BM_ThreeMinutesOfMusic)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
