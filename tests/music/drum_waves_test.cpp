// The noise drums as the program builds them: drawn from a seeded gRandom, their waves are
// unbiased noise (no offset, no pulse standing out of the noise, a flat spectrum where the drum
// is white), and a song that hits the band-noise drum keeps its loudness after the hit.
//
// The application seeds gRandom from the clock at start-up, before any song loads. This program
// seeds it once, before any test, with a fixed number, so that every drum wave that the music
// tests build is real noise and every run builds the same one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "assets/music/song_text_writer.h"
#include "engine/zarn_random.h"
#include "music/internal/synth_tables.h"
#include "music/synth.h"

namespace
{

class SeededRandom : public testing::Environment
{
public:
    void SetUp() override { gRandom.Seed(20161); }
};

[[maybe_unused]] testing::Environment* const kSeededRandom =
    testing::AddGlobalTestEnvironment(new SeededRandom);

// The waves of drums 1 and 4 built by a configuration of their own from gRandom seeded with
// seed; gRandom is left as it was.
struct NoiseDrums
{
    std::vector<double> white;  // drum 1
    std::vector<double> band;   // drum 4
};

NoiseDrums BuildNoiseDrums(int seed)
{
    const ZarnRandom kept = gRandom;
    gRandom.Seed(seed);
    BeepBoxConfig config;
    NoiseDrums drums;
    const ReadOnlyArray<double>& white = config.GetDrumWave(1);
    const ReadOnlyArray<double>& band = config.GetDrumWave(4);
    drums.white.assign(white.begin(), white.end());
    drums.band.assign(band.begin(), band.end());
    gRandom = kept;
    return drums;
}

double Mean(const std::vector<double>& wave)
{
    double sum = 0;
    for (double v : wave) sum += v;
    return sum / static_cast<double>(wave.size());
}

double Rms(const std::vector<double>& wave)
{
    double sum = 0;
    for (double v : wave) sum += v * v;
    return std::sqrt(sum / static_cast<double>(wave.size()));
}

double PeakOf(const std::vector<double>& wave)
{
    double peak = 0;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    return peak;
}

// The power |X_k|^2 of every frequency k of the wave (a power-of-two length), by a plain
// radix-2 transform independent of the synthesiser's own.
std::vector<double> PowerSpectrum(const std::vector<double>& wave)
{
    const size_t n = wave.size();
    std::vector<std::complex<double> > x(wave.begin(), wave.end());
    for (size_t i = 1, j = 0; i < n; i++)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < length / 2; k++)
            {
                const std::complex<double> even = x[start + k];
                const std::complex<double> odd = x[start + k + length / 2] * w;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
    std::vector<double> power(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; k++) power[k] = std::norm(x[k]);
    return power;
}

double MeanOver(const std::vector<double>& values, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; i++) sum += values[i];
    return sum / static_cast<double>(to - from);
}

const int kSeeds[] = {1, 2, 77, 20161, 2718281, 123456789, -2};

}  // namespace

// Drum 1 is white noise: samples spread evenly over -1 .. 1, so no offset, the RMS of an even
// spread (1 / sqrt 3) and the same power at every frequency.
TEST(DrumWaves, WhiteNoiseIsUnbiasedAndFlat)
{
    for (int seed : kSeeds)
    {
        SCOPED_TRACE(seed);
        const std::vector<double> wave = BuildNoiseDrums(seed).white;
        ASSERT_EQ(wave.size(), 32768u);
        // Standard error of the mean: 0.577 / sqrt(32768) = 0.0032.
        EXPECT_LT(std::fabs(Mean(wave)), 0.02);
        const double rms = Rms(wave);
        EXPECT_NEAR(rms, 1.0 / std::sqrt(3.0), 0.02);
        EXPECT_LE(PeakOf(wave), 1.0);
        EXPECT_LE(PeakOf(wave), 2.0 * rms);

        // Sixteen bands of 1024 frequencies: each band's mean power lies within 15% of the
        // whole spectrum's (each band averages 1024 values; their spread is about 3%).
        const std::vector<double> power = PowerSpectrum(wave);
        const double overall = MeanOver(power, 1, 16384);
        for (size_t band = 0; band < 16; band++)
        {
            const double mean =
                MeanOver(power, std::max<size_t>(1, band * 1024), (band + 1) * 1024);
            EXPECT_NEAR(mean / overall, 1.0, 0.15) << "band " << band;
        }
    }
}

// Drum 4 is band noise: the octave of frequencies 1024 .. 2047 (of the 32768-sample wave) at
// amplitude 2 and the frequencies 2048 .. 16383 at 0.25, at random phases. With the phases
// spread evenly its samples are near normally distributed: no offset, and no sample far out of
// the noise (for 32768 normal samples the largest is about 4.5 standard deviations out).
TEST(DrumWaves, BandNoiseIsUnbiasedAndStaysInItsBands)
{
    std::vector<double> firstWave;
    for (int seed : kSeeds)
    {
        SCOPED_TRACE(seed);
        const std::vector<double> wave = BuildNoiseDrums(seed).band;
        ASSERT_EQ(wave.size(), 32768u);
        const double rms = Rms(wave);
        EXPECT_GT(rms, 0.3);
        EXPECT_LT(std::fabs(Mean(wave)), 0.01 * rms);
        EXPECT_LT(PeakOf(wave), 6.0 * rms);
        // The start of the wave, where every hit after a rest begins, is noise like the rest.
        const std::vector<double> start(wave.begin(), wave.begin() + 64);
        EXPECT_LT(PeakOf(start), 5.0 * rms);

        // The power lies in the two bands, flat across the lower one. (The transform's
        // single-precision twiddle factors tilt the upper band, so its shape is not checked.)
        const std::vector<double> power = PowerSpectrum(wave);
        const double low = MeanOver(power, 1024, 2048);
        const double high = MeanOver(power, 2048, 16384);
        EXPECT_LT(high, low / 16.0);
        for (size_t k = 1024; k < 2048; k++) ASSERT_NEAR(power[k] / low, 1.0, 0.1) << k;
        for (size_t k = 0; k < 1024; k++) ASSERT_LT(power[k], 0.01 * high) << k;

        if (firstWave.empty())
            firstWave = wave;
        else
            EXPECT_NE(wave, firstWave);  // another seed, other noise
    }
}

// A song of a held chip note in every bar, with a short hit of the band-noise drum at the start
// of every bar from the second on, at the drum's lowest pitch (where the filter lets most of the
// start of the wave through). The hits must neither clip nor drive the limiter so hard that
// the note is quieter after them: the note's loudness in the second half of each bar, where the
// hit has died away, stays within 1 dB of its loudness in the first bar.
TEST(DrumWaves, BandNoiseDrumKeepsTheSongLoudness)
{
    SongSketch sketch;
    sketch.tempo = 7;
    sketch.beatsPerBar = 4;
    sketch.rhythm = 1;  // 4 parts per beat: 16 parts per bar
    SketchChannel note;
    note.instrument.wave = 1;
    note.patterns = {{"held", "C4:16"}};
    note.arrangement.assign(8, "held");
    SketchChannel drum;
    drum.drum = true;
    drum.instrument.wave = 4;
    drum.drumNames = {{"X", 0}};
    drum.patterns = {{"hit", "X:2 -:14"}};
    drum.arrangement.assign(8, "hit");
    drum.arrangement[0] = ".";
    sketch.channels = {note, drum};

    BeepBox stream;
    stream.fixedRate = 44100.0f;
    String text;
    for (char c : WriteSongText(sketch)) text += c;
    ASSERT_TRUE(stream.Load(text));
    const int bar = stream.GetSamplesPerArpeggio() * 4 * 16;
    std::vector<short> out(static_cast<size_t>(bar) * 8);
    for (size_t at = 0; at < out.size(); at += 1024)
        BeepBoxCallback(out.data() + at,
                        static_cast<unsigned>(std::min<size_t>(1024, out.size() - at)), &stream);

    int peak = 0;
    for (short s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767) << "clipped";

    auto loudness = [&](int b) {
        double sum = 0;
        const size_t from = static_cast<size_t>(b) * bar + bar / 2;
        const size_t to = static_cast<size_t>(b + 1) * bar;
        for (size_t i = from; i < to; i++) sum += static_cast<double>(out[i]) * out[i];
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    const double before = loudness(0);
    ASSERT_GT(before, 1000.0);
    for (int b = 1; b < 8; b++)
        EXPECT_NEAR(20.0 * std::log10(loudness(b) / before), 0.0, 1.0) << "bar " << b;
}
