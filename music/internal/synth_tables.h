// BeepBoxConfig: the synthesiser's constant tables, one instance for the whole program.
//
// Built by the first load of a non-empty song text (gBeepboxConfig) and never freed. After
// construction nothing changes except the five drum-wave slots, each filled once on its first
// request (GetDrumWave, music/waves.cpp). Readers index the tables directly, so every index must
// lie inside its table: the decoder bounds the song's settings, and the synthesiser bounds what
// it computes.
#pragma once

#include <algorithm>
#include <atomic>

#include "engine/zarn_array.h"
#include "engine/zarn_math.h"

class BeepBoxConfig
{
public:
    BeepBoxConfig();

    // Table sizes (the valid settings are 0 .. size - 1).
    static constexpr int kKeys = 12;
    static constexpr int kRhythms = 4;
    static constexpr int kChipWaves = 9;
    static constexpr int kDrums = 5;
    static constexpr int kFilters = 7;
    static constexpr int kEffects = 6;
    static constexpr int kChoruses = 9;
    static constexpr int kVolumes = 6;
    static constexpr int kEnvelopes = 15;
    static constexpr int kAlgorithms = 13;
    static constexpr int kOperatorFrequencies = 15;
    static constexpr int kFeedbackTypes = 18;
    static constexpr int kDrumWaveLength = 32768;

    // A copy of the wave with its mean subtracted. Returns a buffer that the next call reuses.
    static Array<double>& CenterWave(Array<double>& wave);
    // sineWaveLength + 1 samples of one sine period. Returns a buffer that the next call reuses.
    Array<double>& GenerateSineWave();
    // The noise wave of drum 0..4, built (32768 samples) on its first request. An index outside
    // 0..4 writes an error line and gives drum 0's wave.
    ReadOnlyArray<double>& GetDrumWave(int index);
    // True once the drum's wave is built.
    bool IsDrumWaveBuilt(int index) const;

    static void InverseRealFourierTransform(Array<double>& x);
    static void ReverseIndexBits(Array<double>& x);
    static void DrawNoiseSpectrum(Array<double>& spectrum, int lowOctave, int highOctave,
                                  int lowPower, int highPower, int overallSlope);
    static void ScaleElementsByFactor(Array<double>& x, float factor);

    ReadOnlyArray<float> keyBasePitches;
    ReadOnlyArray<int> rhythmPartsPerBeat;
    ReadOnlyArray<float> chipWaveVolumes;
    ReadOnlyArray<float> drumVolumes;
    ReadOnlyArray<float> drumBasePitches;
    ReadOnlyArray<float> drumPitchFilterMults;
    ReadOnlyArray<bool> drumPitchFilterOn;
    ReadOnlyArray<float> filterBases;
    ReadOnlyArray<float> filterDecays;
    ReadOnlyArray<float> filterVolumes;
    ReadOnlyArray<float> vibratoAmplitudes;
    ReadOnlyArray<float> tremoloAmounts;
    ReadOnlyArray<float> vibratoDelays;
    ReadOnlyArray<float> chorusIntervals;
    ReadOnlyArray<float> chorusOffsets;
    ReadOnlyArray<float> chorusVolumes;
    ReadOnlyArray<float> chorusSigns;
    ReadOnlyArray<bool> chorusHarmonizes;
    ReadOnlyArray<float> volumeExponents;
    ReadOnlyArray<int> envelopeTypes;
    ReadOnlyArray<ReadOnlyArray<ReadOnlyArray<int> > > algorithmModulators;
    ReadOnlyArray<ReadOnlyArray<int> > algorithmCarriers;
    ReadOnlyArray<int> algorithmCarrierCounts;
    ReadOnlyArray<float> carrierIntervals;
    ReadOnlyArray<float> operatorFrequencyRatios;
    ReadOnlyArray<float> operatorHzOffsets;
    ReadOnlyArray<float> operatorAmplitudeSigns;
    ReadOnlyArray<float> envelopeSpeeds;
    ReadOnlyArray<bool> envelopeInverted;
    ReadOnlyArray<ReadOnlyArray<ReadOnlyArray<int> > > feedbackIndices;
    ReadOnlyArray<ReadOnlyArray<double> > chipWaves;
    ReadOnlyArray<double> drumWaves[kDrums];
    int sineWaveLength = 0;
    ReadOnlyArray<double> sineWave;

private:
    void BuildDrumWave(int index, ReadOnlyArray<double>& slot);

    // Set (with release order) once a drum slot holds all its samples; a reader that sees it set
    // reads the slot without taking the lock.
    std::atomic<bool> mDrumBuilt[kDrums] = {};
};

// The one configuration; null until the first load of a non-empty song text.
extern BeepBoxConfig* gBeepboxConfig;

// Builds gBeepboxConfig when it does not exist yet.
void EnsureBeepBoxConfig();

// log2 of a power-of-two length; 0 with an error line for any other length.
int CountBits(int n);

// v held to the entries of a table of size entries (size at least 1): below 0 reads the first,
// past the end the last, so a damaged song never reads outside a table.
inline int ClampIndex(int v, int size)
{
    return std::clamp(v, 0, size - 1);
}
