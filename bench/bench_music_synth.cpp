// Synthesis speed: seconds of music rendered per second of CPU, for a song of three pitch
// channels (chip lead, FM bass, chip chords with harmony chorus) and a drum channel with reverb.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/zarn_random.h"
#include "music/synth.h"
#include "music/song_text_support.h"

namespace
{

constexpr int kNoiseSeed = 1234567;

// Eight notes per bar in every channel, each `pitches` pitches taken from the recent pitches.
void NotesPattern(SongBitWriter& bits, int pitches)
{
    bits.Write(1, 1);
    for (int n = 0; n < 8; n++)
    {
        bits.Write(1, 0);
        bits.Write(1, 1);  // new shape
        for (int i = 1; i < pitches; i++) bits.Write(1, 1);
        if (pitches < 4) bits.Write(1, 0);
        bits.WriteLongTail(1, 0, 1);
        bits.Write(2, 3);
        bits.Write(1, 0);
        bits.WriteLongTail(1, 2, 4);
        bits.Write(2, 1);
        for (int i = 0; i < pitches; i++)
        {
            bits.Write(1, 1);
            bits.Write(3, (n + i) % 6);
        }
    }
}

std::string BenchSong()
{
    std::string text = "#6n31k5l00e00t9m2a7g00j0i0r1o3214";
    text += "T0w4h3c1v0d1";               // chip lead with chorus and vibrato
    text += "T1A5F4B6V7Q2400P_a95E0369";  // FM bass
    text += "T0w6h8f4v1d0";               // chords, harmony chorus, decaying filter
    text += "T0w1";                       // drum
    SongBitWriter bars;
    for (int c = 0; c < 4; c++) bars.Write(1, 1);
    text += "b" + bars.Encode();
    SongBitWriter bits;
    NotesPattern(bits, 1);
    NotesPattern(bits, 2);
    NotesPattern(bits, 3);
    NotesPattern(bits, 1);
    std::string field = bits.Encode();
    text += "p";
    text += SongChar(2);
    text += SongChar(static_cast<int>(field.size()) / 64);
    text += SongChar(static_cast<int>(field.size()) % 64);
    return text + field;
}

void BM_RenderSecondOfMusic(benchmark::State& state)
{
    // The application seeds gRandom at start-up, before any song loads; the noise drum of this
    // song draws its wave from it (a fixed seed keeps the runs alike).
    gRandom.Seed(kNoiseSeed);
    BeepBox stream;
    String text;
    for (char c : BenchSong()) text += c;
    if (!stream.Load(text))
    {
        state.SkipWithError("the benchmark song did not decode");
        return;
    }
    std::vector<short> out(1024);
    const int frames = 44100;
    int peak = 0;
    for (int done = 0; done < frames; done += 1024)
    {
        BeepBoxCallback(out.data(), 1024, &stream);
        for (short s : out) peak = s > peak ? s : peak;
    }
    if (peak == 0)
    {
        state.SkipWithError("the benchmark song is silent");
        return;
    }
    for (auto _ : state)
    {
        for (int done = 0; done < frames; done += 1024) BeepBoxCallback(out.data(), 1024, &stream);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are seconds of music; items per second is the real-time factor.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items/s = seconds of music per second of CPU");
}
BENCHMARK(BM_RenderSecondOfMusic)->Unit(benchmark::kMillisecond);

}  // namespace
