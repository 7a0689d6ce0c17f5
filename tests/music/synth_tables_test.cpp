/*
 * Pins the exact contents of the synth's configuration tables and checks the static helpers that
 * build waves. Tests that read tables share one global configuration object, so a drum wave built
 * by one test is still there for the next. The expected values are compared exactly where they are
 * stored constants and within a tolerance where they come out of arithmetic such as centring,
 * sines or a Fourier transform. The helper tests feed small arrays with results that can be worked
 * out by hand, and also cover empty arrays and lengths that are not a usable power of two.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/zarn_random.h"
#include "music/internal/synth_tables.h"

namespace
{

// Creates the configuration on demand before dereferencing the global pointer, so a test can run
// alone or in any order.
BeepBoxConfig& Config()
{
    EnsureBeepBoxConfig();
    return *gBeepboxConfig;
}

// Copies a table into a vector, so that one EXPECT_EQ checks the length as well as the elements
// and prints both sides when they differ.
template <class T>
std::vector<T> Values(ReadOnlyArray<T>& table)
{
    return std::vector<T>(table.begin(), table.end());
}

}  // namespace

TEST(SynthTables, PiIsTheSinglePrecisionConstant)
{
    // The bits are compared because this value is one step below the float nearest to pi, which is
    // 0x40490FDB. Replacing it with a rounded M_PI would fail here, and would shift whatever is
    // computed from it.
    EXPECT_EQ(std::bit_cast<uint32_t>(kEnginePi), 0x40490FDAu);
}

TEST(SynthTables, SongSettings)
{
    BeepBoxConfig& c = Config();
    EXPECT_EQ(Values(c.keyBasePitches),
              (std::vector<float>{23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12}));
    EXPECT_EQ(Values(c.rhythmPartsPerBeat), (std::vector<int>{3, 4, 6, 8}));
    EXPECT_EQ(Values(c.chipWaveVolumes),
              (std::vector<float>{1.0f, 0.5f, 0.5f, 0.5f, 0.65f, 0.5f, 0.4f, 0.4f, 0.94f}));
    EXPECT_EQ(Values(c.volumeExponents), (std::vector<float>{0, 0.5f, 1, 1.5f, 2, -1}));
    // Volume index 4 holds exponent 2, and 2^-2 = 0.25: a larger exponent means a quieter
    // instrument. The closing -1 breaks that pattern, as the formula would give 2 for it.
    EXPECT_EQ(std::pow(2.0, -c.volumeExponents[4]), 0.25);
}

TEST(SynthTables, DrumFilterEffectAndChorusRows)
{
    // These tables are columns of the same rows and must stay equally long: five drums, seven
    // filters, six effects and nine choruses. Drum 4, for example, reads 1.5, 96, 1 and true
    // across its four columns. Inserting a value in one column alone would shift the rows after
    // it.
    BeepBoxConfig& c = Config();
    EXPECT_EQ(Values(c.drumVolumes), (std::vector<float>{0.25f, 1.0f, 0.4f, 0.3f, 1.5f}));
    EXPECT_EQ(Values(c.drumBasePitches), (std::vector<float>{69, 69, 69, 69, 96}));
    EXPECT_EQ(Values(c.drumPitchFilterMults), (std::vector<float>{100, 8, 100, 100, 1}));
    EXPECT_EQ(Values(c.drumPitchFilterOn), (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(Values(c.filterBases), (std::vector<float>{0, 2, 3.5f, 5, 1, 2.5f, 4}));
    EXPECT_EQ(Values(c.filterDecays), (std::vector<float>{0, 0, 0, 0, 10, 7, 4}));
    EXPECT_EQ(Values(c.filterVolumes),
              (std::vector<float>{0.2f, 0.4f, 0.7f, 1.0f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(Values(c.vibratoAmplitudes), (std::vector<float>{0, 0.15f, 0.3f, 0.45f, 0, 0}));
    EXPECT_EQ(Values(c.tremoloAmounts), (std::vector<float>{0, 0, 0, 0, 0.25f, 0.5f}));
    EXPECT_EQ(Values(c.vibratoDelays), (std::vector<float>{0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(Values(c.chorusIntervals),
              (std::vector<float>{0, 0.02f, 0.05f, 0.1f, 0.25f, 3.5f, 6, 0.02f, 0.05f}));
    EXPECT_EQ(Values(c.chorusOffsets), (std::vector<float>{0, 0, 0, 0, 0, 3.5f, 6, 0, 0}));
    EXPECT_EQ(Values(c.chorusVolumes),
              (std::vector<float>{0.7f, 0.8f, 1.0f, 1.0f, 0.9f, 0.9f, 0.8f, 1.0f, 1.0f}));
    EXPECT_EQ(Values(c.chorusSigns), (std::vector<float>{1, 1, 1, 1, 1, 1, 1, -1, 1}));
    EXPECT_EQ(Values(c.chorusHarmonizes),
              (std::vector<bool>{false, false, false, false, false, false, false, false, true}));
}

TEST(SynthTables, EnvelopesAndOperators)
{
    // The envelope columns are read together by index: entry 10 is type 4 with speed 8, inverted.
    // The operator columns work likewise, so entries 0 and 1 share ratio 1 but differ by an offset
    // of 1.5 Hz and by sign.
    BeepBoxConfig& c = Config();
    EXPECT_EQ(Values(c.envelopeTypes),
              (std::vector<int>{0, 1, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5}));
    EXPECT_EQ(Values(c.envelopeSpeeds),
              (std::vector<float>{0, 0, 0, 32, 8, 2, 32, 8, 2, 32, 8, 2, 4, 2, 1}));
    EXPECT_EQ(Values(c.envelopeInverted),
              (std::vector<bool>{false, false, false, false, false, false, false, false, false,
                                 true, true, true, false, false, false}));
    EXPECT_EQ(Values(c.operatorFrequencyRatios),
              (std::vector<float>{1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 20}));
    EXPECT_EQ(Values(c.operatorHzOffsets),
              (std::vector<float>{0, 1.5f, 0, -1.3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Values(c.operatorAmplitudeSigns),
              (std::vector<float>{1, -1, 1, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Values(c.carrierIntervals), (std::vector<float>{0, 0.04f, -0.073f, 0.091f}));
}

TEST(SynthTables, AlgorithmsAndFeedback)
{
    BeepBoxConfig& c = Config();
    // The sizes are asserted, not just expected, because the lines below index up to algorithm 12
    // and feedback type 17.
    ASSERT_EQ(c.algorithmModulators.Size(), 13);
    ASSERT_EQ(c.feedbackIndices.Size(), 18);
    EXPECT_EQ(Values(c.algorithmCarrierCounts),
              (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 4}));
    // Algorithm 0: one carrier modulated by operators 2, 3 and 4.
    EXPECT_EQ(Values(c.algorithmModulators[0][0]), (std::vector<int>{2, 3, 4}));
    for (int op = 1; op < 4; op++) EXPECT_EQ(c.algorithmModulators[0][op].Size(), 0);
    // Algorithm 12: four carriers, no modulation.
    EXPECT_EQ(c.algorithmCarrierCounts[12], 4);
    for (int op = 0; op < 4; op++) EXPECT_EQ(c.algorithmModulators[12][op].Size(), 0);
    EXPECT_EQ(Values(c.algorithmCarriers[12]), (std::vector<int>{1, 2, 3, 4}));
    // A row has four entries even when the algorithm has fewer carriers. Algorithm 5 has a carrier
    // count of 2 and repeats operators 1 and 2 to fill its row.
    EXPECT_EQ(Values(c.algorithmCarriers[5]), (std::vector<int>{1, 2, 1, 2}));
    // Slots count from 0 but the operator numbers stored in them count from 1, so slot [1] lists
    // what modulates operator 2.
    EXPECT_EQ(Values(c.algorithmModulators[8][1]), (std::vector<int>{3}));
    EXPECT_EQ(Values(c.algorithmModulators[9][1]), (std::vector<int>{3, 4}));
    // Feedback type 16: operator 2 into operator 3, operator 1 into operator 4.
    EXPECT_EQ(c.feedbackIndices[16][0].Size(), 0);
    EXPECT_EQ(c.feedbackIndices[16][1].Size(), 0);
    EXPECT_EQ(Values(c.feedbackIndices[16][2]), (std::vector<int>{2}));
    EXPECT_EQ(Values(c.feedbackIndices[16][3]), (std::vector<int>{1}));
    // Slot [3] belongs to operator 4, so this entry feeds operator 4 back into itself.
    EXPECT_EQ(Values(c.feedbackIndices[8][3]), (std::vector<int>{4}));
    EXPECT_EQ(Values(c.feedbackIndices[17][3]), (std::vector<int>{3}));
}

TEST(SynthTables, ChipWavesAreCentred)
{
    BeepBoxConfig& c = Config();
    ASSERT_EQ(c.chipWaves.Size(), 9);
    const int lengths[9] = {32, 2, 4, 8, 32, 16, 16, 6, 64};
    for (int w = 0; w < 9; w++)
    {
        EXPECT_EQ(c.chipWaves[w].Size(), lengths[w]) << w;
        // A centred wave has zero mean, so its samples must add up to zero. The tolerance allows
        // for fractions such as sixths, which binary doubles cannot hold exactly.
        double sum = 0;
        for (double v : c.chipWaves[w]) sum += v;
        EXPECT_NEAR(sum, 0.0, 1e-12) << w;
    }
    EXPECT_EQ(Values(c.chipWaves[1]), (std::vector<double>{1, -1}));
    // A pulse of 1, -1, -1, -1 has mean -0.5; taking the mean off gives 1.5 and three times -0.5.
    // The eight-sample wave below follows the same rule: mean -0.75 gives 1.75 and seven times
    // -0.25.
    EXPECT_EQ(Values(c.chipWaves[2]), (std::vector<double>{1.5, -0.5, -0.5, -0.5}));
    EXPECT_EQ(c.chipWaves[3][0], 1.75);
    for (int i = 1; i < 8; i++) EXPECT_EQ(c.chipWaves[3][i], -0.25);
    const double wave7[6] = {5.0 / 6, -7.0 / 6, 5.0 / 6, -7.0 / 6, 5.0 / 6, -1.0 / 6};
    for (int i = 0; i < 6; i++) EXPECT_NEAR(c.chipWaves[7][i], wave7[i], 1e-15);
    // Wave 8: the flat top (fifteen 1s from sample 10) and bottom (eleven -1s) lie 1/16 lower.
    EXPECT_NEAR(c.chipWaves[8][10], 0.9375, 1e-15);
    EXPECT_NEAR(c.chipWaves[8][24], 0.9375, 1e-15);
    EXPECT_NEAR(c.chipWaves[8][44], -1.0625, 1e-15);
    // Sample 0 is a zero of the uncentred shape, so it shows the subtracted mean of 1/16 directly.
    EXPECT_NEAR(c.chipWaves[8][0], -0.0625, 1e-15);
}

TEST(SynthTables, SineTable)
{
    BeepBoxConfig& c = Config();
    EXPECT_EQ(c.sineWaveLength, 256);
    // There is one sample more than the period length, so index 256 can be read and closes the
    // cycle at almost the value of index 0.
    ASSERT_EQ(c.sineWave.Size(), 257);
    EXPECT_NEAR(c.sineWave[64], 1.0, 1e-7);
    EXPECT_NEAR(c.sineWave[128], 0.0, 1e-6);
    EXPECT_NEAR(c.sineWave[256], 0.0, 1e-6);
    EXPECT_NE(c.sineWave[256], 0.0);  // the float pi is not exactly pi
}

TEST(SynthTables, CenterWaveReusesItsResult)
{
    Array<double> a;
    for (double v : {1.0, 2.0, 3.0, 6.0}) a.Add(v);
    Array<double>& first = BeepBoxConfig::CenterWave(a);
    // The result is checked before the next call because CenterWave returns a reference to storage
    // it uses again. The mean here is 12 / 4 = 3. After the second call, first refers to the
    // one-element result as well.
    EXPECT_EQ(std::vector<double>(first.begin(), first.end()), (std::vector<double>{-2, -1, 0, 3}));
    Array<double> b;
    b.Add(5.0);
    Array<double>& second = BeepBoxConfig::CenterWave(b);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.Size(), 1);
    EXPECT_EQ(second[0], 0.0);
    Array<double> empty;
    // An empty wave has no mean to take off, and must give an empty result.
    EXPECT_EQ(BeepBoxConfig::CenterWave(empty).Size(), 0);
}

TEST(SynthTables, ShiftRegisterDrums)
{
    BeepBoxConfig& c = Config();
    const ReadOnlyArray<double>& d0 = c.GetDrumWave(0);
    ASSERT_EQ(d0.Size(), 32768);
    EXPECT_EQ(d0[0], 1.0);
    for (int i = 1; i <= 14; i++) EXPECT_EQ(d0[i], -1.0) << i;
    EXPECT_EQ(d0[15], 1.0);
    double sum = 0;
    for (double v : d0) sum += v;
    // The last sample repeats the first, which is 1, so one period of 32767 samples adds up to 1:
    // 16384 ones against 16383 minus ones.
    EXPECT_EQ(sum, 2.0);
    EXPECT_EQ(d0[0], d0[32767]);  // period 32767
    // Matching ends alone would also fit a shorter period that divides 32767. The search therefore
    // looks for an earlier shift p at which the opening 400 samples come back.
    bool repeatsEarlier = false;
    for (int p = 1; p < 32767 && !repeatsEarlier; p++)
        repeatsEarlier = d0[p] == d0[0] && d0[p + 1] == d0[1] && d0[p + 2] == d0[2] &&
                         d0[p + 15] == d0[15] && d0[p + 16] == d0[16] && p + 400 < 32768 && [&] {
                             for (int i = 0; i < 400; i++)
                                 if (d0[i] != d0[p + i]) return false;
                             return true;
                         }();
    EXPECT_FALSE(repeatsEarlier);

    const ReadOnlyArray<double>& d2 = c.GetDrumWave(2);
    EXPECT_EQ(d2[0], 1.0);
    for (int i = 1; i <= 15; i++) EXPECT_EQ(d2[i], -1.0);
    // Samples 255 apart must agree, so this wave repeats far sooner than drum 0. Drum 3 below
    // repeats every 39 samples.
    for (int i = 0; i < 1000; i++) EXPECT_EQ(d2[i], d2[i + 255]);

    const ReadOnlyArray<double>& d3 = c.GetDrumWave(3);
    const double start[16] = {1, -1, -1, -1, 1, -1, 1, 1, 1, -1, -1, -1, -1, 1, 1, -1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(d3[i], start[i]) << i;
    for (int i = 0; i < 1000; i++) EXPECT_EQ(d3[i], d3[i + 39]);
}

TEST(SynthTables, NoiseDrumsAreBuiltOnce)
{
    BeepBoxConfig& c = Config();
    ReadOnlyArray<double>& first = c.GetDrumWave(1);
    ASSERT_EQ(first.Size(), 32768);
    for (double v : first) ASSERT_TRUE(v >= -1.0 && v <= 1.0);
    // A copy of the generator's state, taken once the wave exists. The second request must hand
    // out the same array and leave both indices where they were.
    ZarnRandom before = gRandom;
    ReadOnlyArray<double>& again = c.GetDrumWave(1);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(before.j, gRandom.j);  // no numbers drawn the second time
    EXPECT_EQ(before.k, gRandom.k);

    ReadOnlyArray<double>& band = c.GetDrumWave(4);
    ASSERT_EQ(band.Size(), 32768);
    double energy = 0;
    for (double v : band)
    {
        // Drum 4 is not held to the range -1 to 1 as drum 1 is; it only has to be finite and not
        // all zero.
        ASSERT_TRUE(std::isfinite(v));
        energy += v * v;
    }
    EXPECT_GT(energy, 0.0);
}

TEST(SynthTables, BadDrumIndexGivesABuiltWave)
{
    BeepBoxConfig& c = Config();
    // Comparing addresses shows that an index past the end or below zero yields drum 0's own
    // array, not a copy of it.
    EXPECT_EQ(&c.GetDrumWave(9), &c.GetDrumWave(0));
    EXPECT_EQ(&c.GetDrumWave(-1), &c.GetDrumWave(0));
    EXPECT_EQ(c.GetDrumWave(9).Size(), 32768);
}

TEST(SynthTables, InverseRealFourierTransform)
{
    Array<double> x;
    x.GuaranteeSize(8, false);
    x[0] = 1;
    BeepBoxConfig::InverseRealFourierTransform(x);
    for (int i = 0; i < 8; i++) EXPECT_NEAR(x[i], 1.0, 1e-12);

    Array<double> y;
    y.GuaranteeSize(8, false);
    // A lone 1 at index 1 becomes 2 * cos(2 * pi * t / 8): 2 at t = 0, the square root of 2 at t =
    // 1, and 0 at t = 2. The result is not divided by the length.
    y[1] = 1;
    BeepBoxConfig::InverseRealFourierTransform(y);
    const double r = std::sqrt(2.0);
    const double expect[8] = {2, r, 0, -r, -2, -r, 0, r};
    for (int i = 0; i < 8; i++) EXPECT_NEAR(y[i], expect[i], 1e-6) << i;

    // A longer transform against the direct sum.
    const int n = 64;
    Array<double> z;
    z.GuaranteeSize(n, false);
    for (int i = 0; i < n; i++) z[i] = std::sin(i * 1.7) * 0.5;
    // The transform overwrites its input, so the spectrum is saved first for the direct sum.
    std::vector<double> spectrum(z.begin(), z.end());
    BeepBoxConfig::InverseRealFourierTransform(z);
    for (int t = 0; t < n; t++)
    {
        // Index k holds the cosine part of a frequency and index n - k its sine part. Index 0 and
        // index n / 2 have no partner, so they count once while the others count twice.
        double direct = spectrum[0] + spectrum[n / 2] * std::cos(M_PI * t);
        for (int k = 1; k < n / 2; k++)
            direct += 2 * (spectrum[k] * std::cos(2 * M_PI * k * t / n) +
                           spectrum[n - k] * std::sin(2 * M_PI * k * t / n));
        EXPECT_NEAR(z[t], direct, 1e-4) << t;
    }
}

TEST(SynthTables, TransformOfBadLengthsStaysInside)
{
    Array<double> three;
    three.GuaranteeSize(3, false);
    three[0] = 1;
    BeepBoxConfig::InverseRealFourierTransform(three);
    EXPECT_EQ(three[0], 1.0);
    Array<double> six;
    six.GuaranteeSize(6, false);
    for (int i = 0; i < 6; i++) six[i] = i;
    BeepBoxConfig::InverseRealFourierTransform(six);  // only the first group of four moves
    EXPECT_EQ(six.Size(), 6);
    EXPECT_EQ(six[4], 4.0);
    EXPECT_EQ(six[5], 5.0);
}

TEST(SynthTables, ReverseIndexBits)
{
    Array<double> x;
    x.GuaranteeSize(65536, false);
    // Each element holds its own index, so after the call a slot tells where its value came from.
    // With 16 index bits, 1 goes to 32768, 2 to 16384, and 3 to their sum, 49152.
    for (int i = 0; i < 65536; i++) x[i] = i;
    BeepBoxConfig::ReverseIndexBits(x);
    EXPECT_EQ(x[1], 32768.0);
    EXPECT_EQ(x[2], 16384.0);
    EXPECT_EQ(x[3], 49152.0);

    Array<double> big;
    // 131072 elements need 17 index bits, one more than the length that was reversed above.
    big.GuaranteeSize(131072, false);
    for (int i = 0; i < 131072; i++) big[i] = i;
    BeepBoxConfig::ReverseIndexBits(big);
    EXPECT_EQ(big[1], 1.0);  // left alone
    EXPECT_EQ(CountBits(1024), 10);
    // 1000 is not a power of two, and 0 reports that; 1024 is 2^10 and gives 10.
    EXPECT_EQ(CountBits(1000), 0);
}
