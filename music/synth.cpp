// The synthesis core: song position, runs of samples inside one tick, the sample loop (chip,
// FM and drum voices, reverb, limiter, 16-bit output), the reset of the playback state and the
// warm-up of a newly loaded song.
#include "music/synth.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "music/internal/synth_lock.h"
#include "music/internal/synth_tables.h"

namespace
{

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr int kMax = BeepBox::kMaxChannels;
// The mask stands in for a modulo on delay line positions, which only works while kDelayLineLength
// is a power of two.
constexpr int kDelayMask = BeepBox::kDelayLineLength - 1;

// trunc(x) as an index into a wave of n samples; NaN and values outside the wave land on its
// ends, so a wave is never read outside its samples.
int WaveIndex(float x, int n)
{
    // The test is written as a negation so that NaN, which fails each comparison, takes this exit
    // together with negative values.
    if (!(x >= 0.0f)) return 0;
    // The upper bound is tested before the cast because converting a float that does not fit an
    // int is undefined. A phase that rounded up to exactly 1.0 gives x == n and lands here on the
    // last sample.
    if (x >= static_cast<float>(n)) return n - 1;
    return static_cast<int>(x);
}

// The low 8 bits of trunc(p) (two's complement), for any float: values too large for an integer
// and NaN give 0.
int SineIndex(float p)
{
    // The limit lies just under 2^63, so the cast to int64_t below is defined for each value that
    // passes.
    if (!(std::fabs(p) < 9.0e18f)) return 0;
    // Masking a negative index wraps it from the end of the table: -1.5 truncates to -1, and -1 &
    // 255 is 255.
    return static_cast<int>(static_cast<int64_t>(p) & 255);
}

float Fraction(float x)
{
    return x - std::floor(x);
}
float Wrap(float x)
{
    return x - std::trunc(x);
}

// Working tables of the sample loop, one set for all streams (used under the synthesiser lock).
// aSynthChannel points at the channel states of the stream being synthesised for the length of
// one SynthesizeCore call and is cleared before the call returns, so it never holds on to the
// channels of any stream.
BeepBoxSong::Instrument* aInstrument[kMax];
int aChannelType[kMax];  // 0 chip, 1 FM, 2 drum, -1 silent (no instrument)
const double* aChannelWave[kMax];
int aChannelWaveLength[kMax];
float aChannelFilterBase[kMax];
float aChannelTremoloScale[kMax];
BeepBoxChannel* aSynthChannel[kMax];
float aChannelChorusSign[kMax];
float aChannelChorusDeltaRatio[kMax];
float aChannelPhase[kMax];
float aChannelPhaseA[kMax];
float aChannelPhaseB[kMax];
float aChannelPhaseDelta[kMax];
float aChannelPhaseDeltaScale[kMax];
float aChannelVolume[kMax];
float aChannelVolumeDelta[kMax];
float aChannelFilter[kMax];
float aChannelFilterScale[kMax];
float aChannelVibratoScale[kMax];
// Operator phases are counted in sine table entries, not in cycles; they are converted at the
// start and the end of each run.
float aChannelOperatorPhase[kMax][4];
float aChannelOperatorPhaseDelta[kMax][4];
float aChannelOperatorOutputMult[kMax][4];
float aChannelOperatorOutputDelta[kMax][4];
// The plain sine value of each operator, which feedback reads. The scaled table below holds the
// same value times the operator's level, which modulation and the carrier sum read.
float aChannelOperatorOutput[kMax][4];
float aChannelOperatorScaled[kMax][4];
float aChannelFeedbackMult[kMax];
float aChannelFeedbackDelta[kMax];
float aChannelSample[kMax];
float aChannelVibrato[kMax];
float aChannelTremolo[kMax];
// The FM routing of each channel's instrument, resolved once per call.
const int* aModulators[kMax][4];
int aModulatorCounts[kMax][4];
const int* aFeedbacks[kMax][4];
int aFeedbackCounts[kMax][4];
int aCarrierCount[kMax];

float aSampleTime, aEffectYMult, aLimitDecay, aVolume, aReverb;
int aSamples, aTime;
float aEffectY, aPrevEffectY;
int aDelayPos;
float aDelayFeedback0, aDelayFeedback1, aDelayFeedback2, aDelayFeedback3;
float aLimit, aCarrierOutput;

// Returns a borrowed pointer, or null when the index is outside the channel's list. Callers take
// null to mean that the channel has no instrument in that bar.
BeepBoxSong::Instrument* InstrumentOf(BeepBoxSong::Channel* channel, int index)
{
    if (index < 0 || index >= channel->instruments.GetCount()) return nullptr;
    return channel->instruments[index].GetPointer();
}

}  // namespace

// ---- The stream ----------------------------------------------------------------------------

void BeepBox::Construct()
{
    constructed = true;
    needsPrepare = true;
    effectDuration = 0.14f;
    float rate = OutputRate();
    // The negated range test also catches NaN, so the divisions by sampleRate below cannot meet
    // zero or NaN.
    if (!(rate >= 1.0f && rate <= 1.0e6f)) rate = 44100.0f;
    sampleRate = rate;
    // The angle the vibrato and tremolo sine advances per sample, for one cycle every 0.14 s. At
    // 44100 Hz a cycle is 6174 samples.
    effectAngle = kEnginePi * 2.0f / (effectDuration * sampleRate);
    // The constant factor of the recurrence sin(x + a) = 2 cos(a) sin(x) - sin(x - a), with which
    // the sample loop advances the sine without calling std::sin for each sample.
    effectYMult = 2.0f * std::cos(effectAngle);
    // The limiter's level falls by this much per sample, which is 0.5 per second at any rate.
    limitDecay = 1.0f / (2.0f * sampleRate);
    playIntro = true;
    volume = 1.0f;
    effectPhase = 0;
    limit = 0;
    bar = 0;
    beat = 0;
    part = 0;
    arpeggio = 0;
    arpeggioSampleCountdown = 0;
    if (delayLine.Size() < kDelayLineLength) delayLine.GuaranteeSize(kDelayLineLength, false);
    for (int i = 0; i < delayLine.Size(); i++) delayLine.Data()[i] = 0;
    delayPos = 0;
    delayFeedback0 = 0;
    delayFeedback1 = 0;
    delayFeedback2 = 0;
    delayFeedback3 = 0;
}

void BeepBox::PrepareToPlay()
{
    // The warm-up rebuilds what the audio thread reads for this stream, so it runs under the
    // synthesiser lock like the load before it.
    Lock hold(gSynthesizerThreadLock);
    if (!constructed) Construct();
    // With no song the flag stays set, so a later call made once a song is present still does the
    // work.
    if (!needsPrepare || song.IsNull()) return;
    needsPrepare = false;
    // The voice is made once, the first time a song is prepared; it stays stopped until played.
    SoundStreamDynamic::Load(BeepBoxCallback, this);
    // WarmUpSynthesizer takes the same lock again while it is held here, which works because the
    // mutex is recursive.
    WarmUpSynthesizer(song);
}

void BeepBox::WarmUpSynthesizer(SmartPointer<BeepBoxSong> newSong)
{
    if (newSong.IsNull()) return;
    Lock hold(gSynthesizerThreadLock);
    BeepBoxSong& s = *newSong;
    // The working tables have kMax rows, so channels of the song beyond that number get no state
    // and are not played.
    const int count = s.channels.GetCount() < kMaxChannels ? s.channels.GetCount() : kMaxChannels;
    // The channel states are replaced rather than reset, so no phase, filter or feedback value of
    // the previous song carries over.
    ClearPointerList(channels);
    for (int c = 0; c < count; c++) channels.Add(SmartPointer<BeepBoxChannel>(new BeepBoxChannel));

    for (int b = 0; b < s.barCount; b++)
    {
        // Types are first set to silent because the next loop skips the type of a bar without an
        // instrument.
        for (int c = 0; c < count; c++) barInstrumentTypes[c][b] = -1;
    }
    for (int b = 0; b < s.barCount; b++)
    {
        for (int c = 0; c < count; c++)
        {
            BeepBoxSong::Instrument* instrument =
                InstrumentOf(s.channels[c].GetPointer(), s.GetPatternInstrument(c, b));
            if (!instrument)
            {
                barInstruments[c][b] = SmartPointer<BeepBoxSong::Instrument>();
                continue;
            }
            const bool isDrum = c >= s.pitchChannelCount;
            // The comparison yields 1 for FM and 0 for chip, matching the codes of aChannelType.
            // Position decides what a drum is: channels from pitchChannelCount on are drums
            // whatever their instrument's type.
            barInstrumentTypes[c][b] = (isDrum ? 2 : (instrument->type == 1));
            barInstruments[c][b] = s.channels[c]->instruments[s.GetPatternInstrument(c, b)];
        }
    }
    if (!gBeepboxConfig) return;
    for (int c = s.pitchChannelCount; c < count; c++)
    {
        BeepBoxSong::Channel* channel = s.channels[c].GetPointer();
        // The returned wave is dropped here. SynthesizeCore later asks for the same waves with the
        // same clamped index.
        for (int i = 0; i < channel->instruments.GetCount(); i++)
            gBeepboxConfig->GetDrumWave(
                ClampIndex(channel->instruments[i]->wave, BeepBoxConfig::kDrums));
    }
}

void BuildBeepBoxDrumWaves()
{
    EnsureBeepBoxConfig();
    for (int d = 0; d < BeepBoxConfig::kDrums; d++) gBeepboxConfig->GetDrumWave(d);
}

int BeepBox::GetSamplesPerArpeggio()
{
    if (song.IsNull()) return 0;
    // Tempo 4 is 120 beats per minute, and nine steps double it. Tempo 7 gives 120 * 2^(3/9) =
    // 151.19, which the next lines round to 151, halves going up.
    const float x = 120.0f * std::pow(2.0f, static_cast<float>(song->tempo - 4) / 9.0f);
    const float whole = std::floor(x);
    const float beatsPerMinute = (x - whole < 0.5f) ? whole : whole + 1.0f;
    // A part is divided into four ticks, hence the factor 4; SynthesizeCore counts the same four.
    // With 4 parts per beat at 120 beats per minute and 44100 Hz, a tick is 44100 / (4 * 2 * 4) =
    // 1378.125, cut to 1378 samples.
    const float perTick =
        sampleRate / (static_cast<float>(song->partsPerBeat) * (beatsPerMinute / 60.0f) * 4.0f);
    const int samples = static_cast<int>(std::floor(perTick));
    // A tick of zero samples would let bars pass without producing output, and the loop in
    // Synthesize would not end for a looping song.
    return samples < 1 ? 1 : samples;
}

// ---- Song position -------------------------------------------------------------------------

void BeepBox::Synthesize(short* out, unsigned int count)
{
    // Without a song or the tables the buffer is filled with silence and the song position stays
    // where it was.
    if (song.IsNull() || !gBeepboxConfig)
    {
        std::memset(out, 0, sizeof(short) * count);
        return;
    }
    const BeepBoxSong& s = *song;
    const int total = count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(count);
    const int samplesPerArpeggio = GetSamplesPerArpeggio();
    // Zero means that a tick is due to start. A countdown longer than a tick can be left from a
    // slower tempo and is cut to the current length.
    if (arpeggioSampleCountdown == 0 || arpeggioSampleCountdown > samplesPerArpeggio)
        arpeggioSampleCountdown = samplesPerArpeggio;
    // The stored position may not fit the current song, so overruns are carried upward before
    // anything is played: part into beat, then beat into bar.
    if (part >= s.partsPerBeat)
    {
        beat++;
        part = 0;
        arpeggio = 0;
        arpeggioSampleCountdown = samplesPerArpeggio;
    }
    if (beat >= s.beatsPerBar)
    {
        bar++;
        beat = 0;
        part = 0;
        arpeggio = 0;
        arpeggioSampleCountdown = samplesPerArpeggio;
        if (bar < s.loopStart && !playIntro) bar = s.loopStart;
        // The loop covers loopStart up to, but not including, loopStart + loopLength. With a start
        // of 2 and a length of 4, bar 6 goes back to bar 2.
        if (bar >= s.loopStart + s.loopLength) bar = s.loopStart;
    }
    if (bar >= s.barCount)
    {
        bar = s.loopStart;
        if (bar >= s.barCount)
        {
            // The loop lies past the end of the song: the song is over.
            bar = 0;
            playIntro = true;
            Stop();
            std::memset(out, 0, sizeof(short) * count);
            return;
        }
    }
    // Once the loop has been reached the intro is marked as played, and from then on a bar before
    // loopStart is moved to loopStart.
    if (bar >= s.loopStart) playIntro = false;

    int start = 0;
    for (;;)
    {
        // Each pass plays at most to the end of the current bar. A result of -1 means the buffer
        // is full; otherwise it is the index of the first sample of the next bar, which the next
        // pass continues from.
        const int next = SynthesizeCore(out, total, start, samplesPerArpeggio);
        if (next == -1) return;
        // SynthesizeCore leaves beat equal to beatsPerBar when a bar ends, with part and arpeggio
        // already at zero, so only beat needs resetting.
        beat = 0;
        // Vibrato and tremolo start their cycle anew with each bar.
        effectPhase = 0;
        bar++;
        if (bar < s.loopStart)
        {
            if (!playIntro) bar = s.loopStart;
        }
        else
        {
            playIntro = false;
        }
        if (bar >= s.loopStart + s.loopLength) bar = s.loopStart;
        if (bar >= s.barCount)
        {
            bar = 0;
            playIntro = true;
            Stop();
            // Samples before next were already produced and are kept; only the rest of the buffer
            // is silenced.
            std::memset(out + next, 0, sizeof(short) * static_cast<size_t>(total - next));
            return;
        }
        start = next;
    }
}

// ---- The sample loop -----------------------------------------------------------------------

int BeepBox::SynthesizeCore(short* out, int count, int start, int samplesPerArpeggio)
{
    BeepBoxConfig& cfg = *gBeepboxConfig;
    BeepBoxSong& s = *song;
    const int channelCount =
        channels.GetCount() < s.channels.GetCount() ? channels.GetCount() : s.channels.GetCount();
    const int pitchCount = s.pitchChannelCount < channelCount ? s.pitchChannelCount : channelCount;

    aSampleTime = 1.0f / sampleRate;
    aEffectYMult = effectYMult;
    aLimitDecay = limitDecay;
    aVolume = volume;
    // The feedback gain of the reverb: 0 at reverb 0, and 0.425 at reverb 4. The mixing of the
    // four taps below doubles the overall magnitude, so at 4 the echoes return at up to 0.85 and
    // die away.
    aReverb = std::pow(static_cast<float>(s.reverb) * 0.25f, 0.667f) * 0.425f;

    for (int k = 0; k < channelCount; k++)
    {
        BeepBoxSong::Channel* channel = s.channels[k].GetPointer();
        BeepBoxSong::Instrument* instrument = InstrumentOf(channel, s.GetPatternInstrument(k, bar));
        aInstrument[k] = instrument;
        int type = -1;
        // Both dimensions of the type table are checked against the channel and bar; outside it
        // the type stays -1 and no voice code runs.
        if (instrument && k < barInstrumentTypes.Size() &&
            bar < barInstrumentTypes.Data()[k].Size())
            type = barInstrumentTypes.Data()[k].Data()[bar];
        aChannelType[k] = type;
        if (type == 0)
        {
            const ReadOnlyArray<double>& wave =
                cfg.chipWaves.Data()[ClampIndex(instrument->wave, BeepBoxConfig::kChipWaves)];
            aChannelWave[k] = wave.Data();
            aChannelWaveLength[k] = wave.Size();
            aChannelFilterBase[k] = std::pow(
                2.0f,
                -cfg.filterBases.Data()[ClampIndex(instrument->filter, BeepBoxConfig::kFilters)]);
        }
        if (type == 2)
        {
            const ReadOnlyArray<double>& wave =
                cfg.GetDrumWave(ClampIndex(instrument->wave, BeepBoxConfig::kDrums));
            aChannelWave[k] = wave.Data();
            aChannelWaveLength[k] = wave.Size();
        }
        if (k < pitchCount)
        {
            aChannelTremoloScale[k] =
                instrument ? cfg.tremoloAmounts
                                 .Data()[ClampIndex(instrument->effect, BeepBoxConfig::kEffects)]
                           : 0.0f;
        }
        if (type == 1)
        {
            const int algorithm = ClampIndex(instrument->algorithm, BeepBoxConfig::kAlgorithms);
            const int feedback =
                ClampIndex(instrument->feedbackType, BeepBoxConfig::kFeedbackTypes);
            aCarrierCount[k] = cfg.algorithmCarrierCounts.Data()[algorithm];
            for (int i = 0; i < 4; i++)
            {
                const ReadOnlyArray<int>& mods =
                    cfg.algorithmModulators.Data()[algorithm].Data()[i];
                // These are borrowed pointers into the config's tables, as are the wave pointers
                // above. The entries are operator numbers counted from 1.
                aModulators[k][i] = mods.Data();
                aModulatorCounts[k][i] = mods.Size();
                const ReadOnlyArray<int>& feeds = cfg.feedbackIndices.Data()[feedback].Data()[i];
                aFeedbacks[k][i] = feeds.Data();
                aFeedbackCounts[k][i] = feeds.Size();
            }
        }
    }

    // This happens when the previous bar ended exactly at the end of the buffer. The bar has been
    // advanced by then, and the new one starts with the next call.
    if (start >= count) return -1;
    const int sineLength = cfg.sineWaveLength;
    const double* sine = cfg.sineWave.Data();
    float* line = delayLine.Data();
    int position = start;
    int result = -1;

    for (;;)
    {
        // Run set-up.
        const int remaining = count - position;
        // A run ends at the end of the buffer or of the tick, whichever comes first. With 512
        // samples wanted and 1378 left in the tick, the run is 512 and the countdown drops to 866.
        aSamples = remaining < arpeggioSampleCountdown ? remaining : arpeggioSampleCountdown;
        arpeggioSampleCountdown -= aSamples;
        aTime = s.partsPerBeat * beat + part;
        // The recurrence needs two neighbouring values to start from: the sine now and the sine
        // one sample earlier.
        aEffectY = std::sin(effectPhase);
        aPrevEffectY = std::sin(effectPhase - effectAngle);

        for (int k = 0; k < channelCount; k++)
        {
            ComputeChannelInstrument(k, aTime, aSampleTime, samplesPerArpeggio, aSamples);
            BeepBoxChannel* c = channels[k].GetPointer();
            aSynthChannel[k] = c;
            const int t = aChannelType[k];
            BeepBoxSong::Instrument* instrument = aInstrument[k];
            if (t == 0)
            {
                const int h = ClampIndex(instrument->chorus, BeepBoxConfig::kChoruses);
                const float offset = cfg.chorusOffsets.Data()[h];
                const float interval = cfg.chorusIntervals.Data()[h];
                // Chorus values are in semitones, and 12 of them double the frequency. Voice A is
                // tuned up by the interval and voice B down by it, both around the offset.
                const float up = std::pow(2.0f, (offset + interval) / 12.0f);
                const float down = std::pow(2.0f, (offset - interval) / 12.0f);
                aChannelChorusSign[k] = c->chorusVolumeMult * cfg.chorusSigns.Data()[h];
                // Chorus setting 0 restarts the second voice at the phase of the first in each
                // run.
                if (h == 0) c->phases[1] = c->phases[0];
                // Voice B's step is kept as a ratio of voice A's, so vibrato and pitch slides
                // applied to A's step carry over to B. With offset 0, interval 12 and a pitch
                // multiplier of 1, up is 2, down is 0.5 and the ratio is 0.25.
                aChannelChorusDeltaRatio[k] = down * c->chorusPitchMult / up;
                aChannelPhaseDelta[k] = c->phaseDeltas[0] * up;
                aChannelVolume[k] = c->volumeStarts[0];
                aChannelVolumeDelta[k] = c->volumeDeltas[0];
                aChannelFilter[k] = c->filter * aChannelFilterBase[k];
                aChannelFilterScale[k] = c->filterScale;
                aChannelPhaseA[k] = Fraction(c->phases[0]);
                aChannelPhaseB[k] = Fraction(c->phases[1]);
            }
            if (k >= pitchCount)
            {
                // Drum phase runs from 0 to 1 over 32768 wave samples, so a delta of 1 advances
                // one wave sample per output sample. The loop multiplies by 32768 again to index
                // the wave.
                aChannelPhaseDelta[k] = c->phaseDeltas[0] / 32768.0f;
                aChannelVolume[k] = c->volumeStarts[0];
                aChannelVolumeDelta[k] = c->volumeDeltas[0];
                aChannelFilter[k] = c->filter;
                aChannelPhase[k] = Fraction(c->phases[0]);
            }
            else
            {
                aChannelVibratoScale[k] = c->vibratoScale;
            }
            aChannelPhaseDeltaScale[k] = c->phaseDeltaScale;
            if (t == 1)
            {
                for (int i = 0; i < 4; i++)
                {
                    // The 1000 added cycles keep the phase positive when modulation pulls it down,
                    // so the lookup interpolates forward between two entries. Whole cycles do not
                    // change the entry found, provided the table length is a multiple of 256.
                    aChannelOperatorPhase[k][i] =
                        static_cast<float>(sineLength) * (Fraction(c->phases[i]) + 1000.0f);
                    aChannelOperatorPhaseDelta[k][i] = c->phaseDeltas[i];
                    aChannelOperatorOutputMult[k][i] = c->volumeStarts[i];
                    aChannelOperatorOutputDelta[k][i] = c->volumeDeltas[i];
                    aChannelOperatorOutput[k][i] = c->feedbackOutputs[i];
                }
                aChannelFeedbackMult[k] = c->feedbackMult;
                aChannelFeedbackDelta[k] = c->feedbackDelta;
            }
            // The last output carries over from run to run, so the low-pass filter continues from
            // it instead of jumping.
            aChannelSample[k] = c->sample;
        }
        aDelayPos = static_cast<int>(delayPos) & kDelayMask;
        aDelayFeedback0 = delayFeedback0;
        aDelayFeedback1 = delayFeedback1;
        aDelayFeedback2 = delayFeedback2;
        aDelayFeedback3 = delayFeedback3;
        aLimit = limit;

        // The samples of the run.
        for (int n = 0; n < aSamples; n++)
        {
            for (int k = 0; k < pitchCount; k++)
            {
                aChannelVibrato[k] = 1.0f + aChannelVibratoScale[k] * aEffectY;
                // Tremolo only lowers the level: as the sine swings from 1 to -1, the factor goes
                // from 1 to 1 - 2 * scale. A scale of 0.25 gives 1 down to 0.5.
                aChannelTremolo[k] = 1.0f + aChannelTremoloScale[k] * (aEffectY - 1.0f);
            }
            const float nextEffectY = aEffectYMult * aEffectY - aPrevEffectY;
            aPrevEffectY = aEffectY;
            aEffectY = nextEffectY;

            for (int k = 0; k < channelCount; k++)
            {
                const int t = aChannelType[k];
                if (t == 0)
                {
                    const double* wave = aChannelWave[k];
                    const int length = aChannelWaveLength[k];
                    const double a =
                        wave[WaveIndex(aChannelPhaseA[k] * static_cast<float>(length), length)];
                    const double b =
                        wave[WaveIndex(aChannelPhaseB[k] * static_cast<float>(length), length)];
                    const double target = static_cast<double>(aChannelTremolo[k]) *
                                          static_cast<double>(aChannelVolume[k]) *
                                          (static_cast<double>(aChannelChorusSign[k]) * b + a);
                    const float difference =
                        static_cast<float>(target - static_cast<double>(aChannelSample[k]));
                    // A one-pole low-pass: the output moves by a fraction of its distance to the
                    // target. From 0 towards 1 with a filter of 0.25 it goes to 0.25, then 0.4375.
                    aChannelSample[k] += difference * aChannelFilter[k];
                    aChannelVolume[k] += aChannelVolumeDelta[k];
                    aChannelFilter[k] *= aChannelFilterScale[k];
                    const float d = aChannelPhaseDelta[k] * aChannelVibrato[k];
                    aChannelPhaseA[k] = Wrap(aChannelPhaseA[k] + d);
                    aChannelPhaseB[k] = Wrap(aChannelPhaseB[k] + d * aChannelChorusDeltaRatio[k]);
                    aChannelPhaseDelta[k] *= aChannelPhaseDeltaScale[k];
                }
                else if (t == 2)
                {
                    const double* wave = aChannelWave[k];
                    const int length = aChannelWaveLength[k];
                    const double noise = wave[WaveIndex(aChannelPhase[k] * 32768.0f, length)];
                    aChannelSample[k] += static_cast<float>(
                        (static_cast<double>(aChannelVolume[k]) * noise - aChannelSample[k]) *
                        aChannelFilter[k]);
                    aChannelVolume[k] += aChannelVolumeDelta[k];
                    aChannelPhase[k] = Wrap(aChannelPhase[k] + aChannelPhaseDelta[k]);
                    aChannelPhaseDelta[k] *= aChannelPhaseDeltaScale[k];
                }
                else if (t == 1)
                {
                    float* output = aChannelOperatorOutput[k];
                    float* scaled = aChannelOperatorScaled[k];
                    // The operators run from last to first so that one modulated by a
                    // higher-numbered operator reads that operator's value for this same sample.
                    // Entry 2 for operator 0, for example, reads scaled[1], computed one step
                    // before.
                    for (int i = 3; i >= 0; i--)
                    {
                        float p = aChannelOperatorPhase[k][i];
                        // Subtracting 1 turns the operator number into an index, and the mask
                        // keeps it inside the four slots.
                        for (int m = 0; m < aModulatorCounts[k][i]; m++)
                            p += scaled[(aModulators[k][i][m] - 1) & 3];
                        if (aFeedbackCounts[k][i] > 0)
                        {
                            float feedback = 0;
                            for (int m = 0; m < aFeedbackCounts[k][i]; m++)
                                feedback += output[(aFeedbacks[k][i][m] - 1) & 3];
                            p += aChannelFeedbackMult[k] * feedback;
                        }
                        const int e = SineIndex(p);
                        const float f = p - std::trunc(p);
                        // Linear interpolation between neighbouring entries: p = 256010.25 gives e
                        // = 10 and f = 0.25. Since e can be 255, the table needs a 257th entry.
                        output[i] = static_cast<float>(sine[e] + (sine[e + 1] - sine[e]) * f);
                        scaled[i] = output[i] * aChannelOperatorOutputMult[k][i];
                    }
                    aCarrierOutput = 0;
                    // The carriers are the lowest-numbered operators; the others are heard only
                    // through the phases they modulate.
                    for (int i = 0; i < aCarrierCount[k] && i < 4; i++) aCarrierOutput += scaled[i];
                    aChannelSample[k] = aCarrierOutput * aChannelTremolo[k];
                    aChannelFeedbackMult[k] += aChannelFeedbackDelta[k];
                    for (int i = 0; i < 4; i++)
                    {
                        aChannelOperatorOutputMult[k][i] += aChannelOperatorOutputDelta[k][i];
                        aChannelOperatorPhase[k][i] +=
                            aChannelOperatorPhaseDelta[k][i] * aChannelVibrato[k];
                        aChannelOperatorPhaseDelta[k][i] *= aChannelPhaseDeltaScale[k];
                    }
                }
            }

            // Reverb over the pitch channels.
            float pitched = 0;
            for (int k = 0; k < pitchCount; k++) pitched += aChannelSample[k];
            // One buffer serves as four delay lines end to end. What is written at p1 is read at
            // p0 3041 samples later, p2 reaches p1 after 3385, p3 reaches p2 after 4481, and p0
            // reaches p3 after the rest of the length. All four taps must be read before the
            // writes below.
            const int p0 = aDelayPos;
            const int p1 = (p0 + 3041) & kDelayMask;
            const int p2 = (p0 + 6426) & kDelayMask;
            const int p3 = (p0 + 10907) & kDelayMask;
            const float x1 = line[p0] + pitched;
            const float x2 = line[p1];
            const float x3 = line[p2];
            const float x4 = line[p3];
            // The four sign patterns are mutually orthogonal, so each tap spreads evenly into all
            // four lines without any combination being favoured.
            const float m0 = -x1 + x2 - x3 + x4;
            const float m1 = -x1 - x2 - x3 - x4;
            const float m2 = -x1 + x2 + x3 - x4;
            const float m3 = -x1 - x2 + x3 + x4;
            // Each feedback value moves only halfway to its new value, which dulls high
            // frequencies a little more on each trip round the lines.
            aDelayFeedback0 += (aReverb * m0 - aDelayFeedback0) * 0.5f;
            aDelayFeedback1 += (aReverb * m1 - aDelayFeedback1) * 0.5f;
            aDelayFeedback2 += (aReverb * m2 - aDelayFeedback2) * 0.5f;
            aDelayFeedback3 += (aReverb * m3 - aDelayFeedback3) * 0.5f;
            line[p1] = aDelayFeedback0;
            line[p2] = aDelayFeedback1;
            line[p3] = aDelayFeedback2;
            line[p0] = aDelayFeedback3;
            aDelayPos = (p0 + 1) & kDelayMask;

            // Mix (drums bypass the reverb), limiter, 16-bit output.
            float mix = x1 + x2 + x3 + x4;
            // The dry pitch channels are already in the mix through x1, so only the drums are
            // added here.
            for (int k = pitchCount; k < channelCount; k++) mix += aChannelSample[k];
            short sample = 0;
            // NaN is the one value unequal to itself. Such a sample comes out as 0 and leaves the
            // limiter's level untouched.
            if (mix == mix)
            {
                const float level = std::fabs(mix);
                // The level jumps to a louder peak at once and falls off slowly in a straight
                // line.
                aLimit = level > aLimit - aLimitDecay ? level : aLimit - aLimitDecay;
                // A level of 1 divides by 1, and quieter sound is raised: 0.2 at level 0.2 becomes
                // 0.2 / 0.4 = 0.5. A peak of 3 gives 3 / 2.5 = 1.2, so the clamp below is still
                // needed before the cast to short.
                const float limited = mix / (aLimit * 0.75f + 0.25f) * aVolume;
                const float scaledSample = limited * 32767.0f;
                if (scaledSample >= 32767.0f)
                    sample = 32767;
                else if (scaledSample <= -32768.0f)
                    sample = -32768;
                else if (scaledSample == scaledSample)
                    sample = static_cast<short>(scaledSample);
            }
            out[position++] = sample;
        }

        // End of the run.
        for (int k = 0; k < channelCount; k++)
        {
            BeepBoxChannel* c = aSynthChannel[k];
            const int t = aChannelType[k];
            if (t == 0)
            {
                c->phases[0] = aChannelPhaseA[k];
                c->phases[1] = aChannelPhaseB[k];
            }
            if (k >= pitchCount) c->phases[0] = aChannelPhase[k];
            if (t == 1)
            {
                for (int i = 0; i < 4; i++)
                {
                    // Back to cycles. The 1000 extra cycles are still included, and Fraction
                    // removes them when the next run is set up.
                    c->phases[i] = aChannelOperatorPhase[k][i] / static_cast<float>(sineLength);
                    c->feedbackOutputs[i] = aChannelOperatorOutput[k][i];
                }
            }
            c->sample = aChannelSample[k];
        }
        delayPos = static_cast<float>(aDelayPos);
        delayFeedback0 = aDelayFeedback0;
        delayFeedback1 = aDelayFeedback1;
        delayFeedback2 = aDelayFeedback2;
        delayFeedback3 = aDelayFeedback3;
        limit = aLimit;
        // Rounding in the recurrence can push the sine slightly past 1, where asin would return
        // NaN.
        const float y = aEffectY < -1.0f ? -1.0f : (aEffectY > 1.0f ? 1.0f : aEffectY);
        const bool rising = aEffectYMult * aEffectY - aPrevEffectY > aPrevEffectY;
        // asin covers only the rising half of the cycle, so the falling half is mirrored: 0.5 is
        // pi/6 when rising and 5 pi/6 when falling. Recovering the phase lets the next run start
        // the recurrence afresh.
        effectPhase = rising ? std::asin(y) : kEnginePi - std::asin(y);

        bool barDone = false;
        if (arpeggioSampleCountdown == 0)
        {
            arpeggio++;
            arpeggioSampleCountdown = samplesPerArpeggio;
            if (arpeggio >= 4)
            {
                arpeggio = 0;
                part++;
                if (part >= s.partsPerBeat)
                {
                    part = 0;
                    beat++;
                    if (beat >= s.beatsPerBar) barDone = true;
                }
            }
        }
        // Tested before the buffer check, so a bar that ends together with the buffer is still
        // reported and the caller moves on to the next bar.
        if (barDone)
        {
            result = position;
            break;
        }
        if (position >= count) break;
    }

    for (int k = 0; k < kMax; k++)
    {
        aSynthChannel[k] = nullptr;
        aInstrument[k] = nullptr;
    }
    return result;
}
