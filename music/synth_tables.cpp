/*
 * Sets up the one lock and the one set of constant tables that synthesis shares.
 * EnsureBeepBoxConfig creates the table object under that lock on its first call, and the
 * constructor fills it in one go: literal lists, then the chip waves, each centred by CenterWave,
 * and last the sine table. Lists that describe one kind of setting run in parallel, so one index
 * picks a column across them. Drum waves are left out here, because GetDrumWave builds each on
 * first use under the same lock.
 */
#include "music/internal/synth_tables.h"

#include <initializer_list>
#include <mutex>

#include "music/internal/synth_lock.h"

// On the heap, so no static destructor ends it while a thread may still lock it during exit.
// Recursive, because a thread that already holds it can then enter EnsureBeepBoxConfig or
// GetDrumWave, which lock it again.
std::recursive_mutex& gSynthesizerThreadLock = *new std::recursive_mutex;
BeepBoxConfig* gBeepboxConfig = nullptr;

namespace
{

// Replaces the table's contents with the list, in order. Callers name T themselves, since a list
// such as {0, 0.15f} mixes int and float and T could not be deduced from it.
template <class T>
void Fill(ReadOnlyArray<T>& table, std::initializer_list<T> values)
{
    table.Reset();
    table.GuaranteeSize(static_cast<int>(values.size()), false);
    int i = 0;
    for (T v : values) table[i++] = v;
}

// One row of a nested FM table: four operator lists of 1-based operator numbers.
using OperatorLists = std::initializer_list<std::initializer_list<int> >;

// An empty list still takes up its position, so entry op belongs to operator op + 1. The row {{2,
// 3}, {}, {4}, {}} gives operator 1 the numbers 2 and 3, and operator 3 the number 4.
void FillOperatorLists(ReadOnlyArray<ReadOnlyArray<ReadOnlyArray<int> > >& table,
                       std::initializer_list<OperatorLists> rows)
{
    table.Reset();
    table.GuaranteeSize(static_cast<int>(rows.size()), false);
    int r = 0;
    for (const OperatorLists& row : rows)
    {
        ReadOnlyArray<ReadOnlyArray<int> >& target = table[r++];
        target.GuaranteeSize(4, false);
        int op = 0;
        for (const std::initializer_list<int>& list : row)
        {
            for (int n : list) target[op].Add(n);
            op++;
        }
    }
}

}  // namespace

void EnsureBeepBoxConfig()
{
    std::lock_guard<std::recursive_mutex> hold(gSynthesizerThreadLock);
    if (!gBeepboxConfig) gBeepboxConfig = new BeepBoxConfig;
}

BeepBoxConfig::BeepBoxConfig()
{
    Fill<float>(keyBasePitches, {23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12});
    Fill<int>(rhythmPartsPerBeat, {3, 4, 6, 8});
    Fill<float>(chipWaveVolumes, {1.0f, 0.5f, 0.5f, 0.5f, 0.65f, 0.5f, 0.4f, 0.4f, 0.94f});

    Fill<float>(drumVolumes, {0.25f, 1.0f, 0.4f, 0.3f, 1.5f});
    Fill<float>(drumBasePitches, {69, 69, 69, 69, 96});
    Fill<float>(drumPitchFilterMults, {100, 8, 100, 100, 1});
    Fill<bool>(drumPitchFilterOn, {false, true, false, false, true});

    Fill<float>(filterBases, {0, 2, 3.5f, 5, 1, 2.5f, 4});
    Fill<float>(filterDecays, {0, 0, 0, 0, 10, 7, 4});
    Fill<float>(filterVolumes, {0.2f, 0.4f, 0.7f, 1.0f, 0.5f, 0.75f, 1.0f});

    Fill<float>(vibratoAmplitudes, {0, 0.15f, 0.3f, 0.45f, 0, 0});
    Fill<float>(tremoloAmounts, {0, 0, 0, 0, 0.25f, 0.5f});
    Fill<float>(vibratoDelays, {0, 0, 3, 0, 0, 0});

    Fill<float>(chorusIntervals, {0, 0.02f, 0.05f, 0.1f, 0.25f, 3.5f, 6, 0.02f, 0.05f});
    Fill<float>(chorusOffsets, {0, 0, 0, 0, 0, 3.5f, 6, 0, 0});
    Fill<float>(chorusVolumes, {0.7f, 0.8f, 1.0f, 1.0f, 0.9f, 0.9f, 0.8f, 1.0f, 1.0f});
    Fill<float>(chorusSigns, {1, 1, 1, 1, 1, 1, 1, -1, 1});
    Fill<bool>(chorusHarmonizes, {false, false, false, false, false, false, false, false, true});

    Fill<float>(volumeExponents, {0, 0.5f, 1, 1.5f, 2, -1});

    // The three lists are read by column: column 10 is type 4 at speed 8, inverted, and differs
    // from column 7 only in the inversion.
    Fill<int>(envelopeTypes, {0, 1, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5});
    Fill<float>(envelopeSpeeds, {0, 0, 0, 32, 8, 2, 32, 8, 2, 32, 8, 2, 4, 2, 1});
    Fill<bool>(envelopeInverted, {false, false, false, false, false, false, false, false, false,
                                  true, true, true, false, false, false});

    // Lists name only operators with a higher number than their own, and the fourth is empty in
    // every row. No row can therefore contain a loop, and working from operator 4 down to 1 meets
    // every modulator before its user.
    FillOperatorLists(algorithmModulators, {
                                               {{2, 3, 4}, {}, {}, {}},
                                               {{2, 3}, {}, {4}, {}},
                                               {{2}, {3, 4}, {}, {}},
                                               {{2, 3}, {4}, {4}, {}},
                                               {{2}, {3}, {4}, {}},
                                               {{3}, {4}, {}, {}},
                                               {{}, {3, 4}, {}, {}},
                                               {{}, {3}, {4}, {}},
                                               {{3}, {3}, {4}, {}},
                                               {{3, 4}, {3, 4}, {}, {}},
                                               {{}, {}, {4}, {}},
                                               {{4}, {4}, {4}, {}},
                                               {{}, {}, {}, {}},
                                           });
    // Each count is the number of operators that no list in the same row above names. Row 5 names
    // 3 and 4, which leaves 1 and 2, so its count is 2.
    Fill<int>(algorithmCarrierCounts, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 4});
    {
        // The carrier each operator belongs to. One that feeds several carriers gets the highest:
        // in row 8 operator 3 feeds both 1 and 2 and is entered under 2.
        static const int kCarriers[kAlgorithms][4] = {
            {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1},
            {1, 2, 1, 2}, {1, 2, 2, 2}, {1, 2, 2, 2}, {1, 2, 2, 2}, {1, 2, 2, 2},
            {1, 2, 3, 3}, {1, 2, 3, 3}, {1, 2, 3, 4}};
        algorithmCarriers.GuaranteeSize(kAlgorithms, false);
        for (int a = 0; a < kAlgorithms; a++)
        {
            algorithmCarriers[a].GuaranteeSize(4, false);
            for (int op = 0; op < 4; op++) algorithmCarriers[a][op] = kCarriers[a][op];
        }
    }
    Fill<float>(carrierIntervals, {0, 0.04f, -0.073f, 0.091f});

    Fill<float>(operatorFrequencyRatios, {1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 20});
    Fill<float>(operatorHzOffsets, {0, 1.5f, 0, -1.3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Fill<float>(operatorAmplitudeSigns, {1, -1, 1, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});

    // Unlike the modulator lists, these name the operator itself or a lower one, so they do close
    // loops.
    FillOperatorLists(feedbackIndices, {
                                           {{1}, {}, {}, {}},
                                           {{}, {2}, {}, {}},
                                           {{}, {}, {3}, {}},
                                           {{}, {}, {}, {4}},
                                           {{1}, {2}, {}, {}},
                                           {{}, {}, {3}, {4}},
                                           {{1}, {2}, {3}, {}},
                                           {{}, {2}, {3}, {4}},
                                           {{1}, {2}, {3}, {4}},
                                           {{}, {1}, {}, {}},
                                           {{}, {}, {1}, {}},
                                           {{}, {}, {}, {1}},
                                           {{}, {}, {2}, {}},
                                           {{}, {}, {}, {2}},
                                           {{}, {}, {}, {3}},
                                           {{}, {}, {1}, {2}},
                                           {{}, {}, {2}, {1}},
                                           {{}, {1}, {2}, {3}},
                                       });

    // The chip waves as listed, each centred before it is stored.
    {
        Array<double> raw[kChipWaves];
        static const double kTriangle[16] = {1, 3, 5, 7, 9, 11, 13, 15, 15, 13, 11, 9, 7, 5, 3, 1};
        for (int i = 0; i < 16; i++) raw[0].Add(kTriangle[i] / 15.0);
        for (int i = 0; i < 16; i++) raw[0].Add(-kTriangle[i] / 15.0);
        for (double v : {1.0, -1.0}) raw[1].Add(v);
        for (double v : {1.0, -1.0, -1.0, -1.0}) raw[2].Add(v);
        raw[3].Add(1.0);
        for (int i = 0; i < 7; i++) raw[3].Add(-1.0);
        for (int i = 0; i < 16; i++) raw[4].Add((1.0 + 2.0 * i) / 31.0);
        for (int i = 0; i < 16; i++) raw[4].Add(-(31.0 - 2.0 * i) / 31.0);
        for (double v : {0.0, -0.2, -0.4, -0.6, -0.8, -1.0, 1.0, -0.8, -0.6, -0.4, -0.2, 1.0, 0.8,
                         0.6, 0.4, 0.2})
            raw[5].Add(v);
        for (double v : {1.0, 1.0, 1.0, 1.0, 1.0, -1.0, -1.0, -1.0, 1.0, 1.0, 1.0, 1.0, -1.0, -1.0,
                         -1.0, -1.0})
            raw[6].Add(v);
        for (double v : {1.0, -1.0, 1.0, -1.0, 1.0, 0.0}) raw[7].Add(v);
        static const double kRise[10] = {0, 0.2, 0.4, 0.5, 0.6, 0.7, 0.8, 0.85, 0.9, 0.95};
        static const double kFall[9] = {0.95, 0.9, 0.85, 0.8, 0.7, 0.6, 0.5, 0.4, 0.2};
        for (double v : kRise) raw[8].Add(v);
        for (int i = 0; i < 15; i++) raw[8].Add(1.0);
        for (double v : kFall) raw[8].Add(v);
        for (double v : kRise) raw[8].Add(-v);
        for (int i = 0; i < 11; i++) raw[8].Add(-1.0);
        for (double v : kFall) raw[8].Add(-v);

        chipWaves.GuaranteeSize(kChipWaves, false);
        // CenterWave subtracts the mean, so a lopsided wave carries no constant offset: wave 3
        // sums to -6 over 8 samples, and its 1 and -1 become 1.75 and -0.25. It returns one static
        // buffer that the next call overwrites, so each result is stored at once.
        for (int w = 0; w < kChipWaves; w++) chipWaves[w] = CenterWave(raw[w]);
    }

    // Must be set before GenerateSineWave, which reads it. The table gets 257 entries, the last
    // one closing the cycle at the angle of the first.
    sineWaveLength = 256;
    {
        Array<double>& sine = GenerateSineWave();
        sineWave.GuaranteeSize(sine.Size(), false);
        for (int i = 0; i < sine.Size(); i++) sineWave[i] = sine[i];
    }
}
