// The voice of one channel for one run of samples: which note sounds, where the run lies on its
// pins, transitions, envelopes, the chip or drum voice or the four FM operators, and the start
// values and per-sample steps that the sample loop applies (music/synth.cpp).
#include <cmath>

#include "music/internal/synth_tables.h"
#include "music/synth.h"

namespace
{

// Works out what one channel plays over a run of samples and leaves start values and per-sample
// steps in its BeepBoxChannel. ComputeChannelInstrument finds the pattern, instrument and note,
// places the run between two pins of the note, bends the ends of the tick for the transition, and
// narrows them to the run with Lerp. It then fills either a chip or drum voice or four FM
// operators, whose levels pass through Envelope. Times go from parts to ticks, four to a part, and
// then to fractions of a tick.
float Lerp(float x0, float x1, float r)
{
    return x0 + (x1 - x0) * r;
}

// The FM envelope rule; kind 5 (tremolo) takes its position in beats.
float Envelope(const BeepBoxConfig& cfg, int envelope, float time, float beats, float custom)
{
    const int e = ClampIndex(envelope, BeepBoxConfig::kEnvelopes);
    const float speed = cfg.envelopeSpeeds.Data()[e];
    switch (cfg.envelopeTypes.Data()[e])
    {
    case 0: return custom;
    case 1: return 1.0f;
    // Starts at 2 and falls to 1 within a tenth of a second: 0.05 s gives 1.5.
    case 2: return std::fmax(1.0f, 2.0f - 10.0f * time);
    case 3:
    {
        // A higher speed shortens both the rise and the fall. At speed 4 the rise takes 0.125 s,
        // and the level is back to 0.5 at 0.375 s.
        const float attack = 0.25f / std::sqrt(speed);
        return time < attack ? time / attack : 1.0f / (1.0f + (time - attack) * speed);
    }
    case 4:
    {
        const float decay = 1.0f / (1.0f + time * speed);
        return cfg.envelopeInverted.Data()[e] ? 1.0f - decay : decay;
    }
    // Starts at 0, so at speed 1 it peaks on the half beat and returns to 0 on the beat.
    case 5: return 0.5f - 0.5f * std::cos(beats * 2.0f * kEnginePi * speed);
    default: return 0.0f;
    }
}

}  // namespace

// Without a configuration the level is 0. Kind 5 uses the same formula as Envelope, so both paths
// agree.
float BeepBox::ComputeOperatorEnvelope(int envelope, float time, float beats, float customVolume)
{
    if (!gBeepboxConfig) return 0.0f;
    const BeepBoxConfig& cfg = *gBeepboxConfig;
    const int e = ClampIndex(envelope, BeepBoxConfig::kEnvelopes);
    if (cfg.envelopeTypes.Data()[e] == 5)
        return 0.5f - 0.5f * std::cos(2.0f * beats * kEnginePi * cfg.envelopeSpeeds.Data()[e]);
    return Envelope(cfg, envelope, time, beats, customVolume);
}

// Takes time in parts. The configuration and song must be set, and samples, samplesPerArpeggio,
// sampleRate and partsPerBeat must be above zero because they divide. arpeggioSampleCountdown must
// already be lowered by this run, as the ratios below count it from the run's end.
void BeepBox::ComputeChannelInstrument(int channel, int time, float sampleTime,
                                       int samplesPerArpeggio, int samples)
{
    const BeepBoxConfig& cfg = *gBeepboxConfig;
    BeepBoxSong& s = *song;
    BeepBoxChannel* synth = channels[channel].GetPointer();
    BeepBoxSong::Channel* songChannel = s.channels[channel].GetPointer();
    if (!synth || !songChannel) return;
    const bool aIsDrum = channel >= s.pitchChannelCount;

    // Pattern and instrument of the bar.
    BeepBoxSong::Pattern* aPattern = nullptr;
    if (bar >= 0 && bar < songChannel->bars.Size())
    {
        // Bars number patterns from 1, with 0 for no pattern: 3 selects patterns[2].
        const int n = songChannel->bars.Data()[bar];
        if (n > 0 && n <= songChannel->patterns.GetCount())
            aPattern = songChannel->patterns[n - 1].GetPointer();
    }
    const int instrumentIndex = aPattern ? aPattern->instrument : 0;
    BeepBoxSong::Instrument* aInstrument =
        (instrumentIndex >= 0 && instrumentIndex < songChannel->instruments.GetCount())
            ? songChannel->instruments[instrumentIndex].GetPointer()
            : nullptr;

    // Reset of the per-run values.
    synth->phaseDeltaScale = 0;
    // Multipliers rest at 1 and steps at 0, so a run that ends at the silent return below keeps no
    // vibrato or volume from the last note.
    synth->filter = 1;
    synth->filterScale = 1;
    synth->vibratoScale = 0;
    synth->chorusPitchMult = 1;
    synth->chorusVolumeMult = 1;
    for (int i = 0; i < 4; i++)
    {
        synth->phaseDeltas[i] = 0;
        synth->volumeStarts[i] = 0;
        synth->volumeDeltas[i] = 0;
    }

    // Find the note that sounds at this part, and its adjoining neighbours.
    BeepBoxSong::Note* aNote = nullptr;
    BeepBoxSong::Note* aPrevNote = nullptr;
    BeepBoxSong::Note* aNextNote = nullptr;
    if (aPattern && aInstrument)
    {
        for (int i = 0; i < aPattern->notes.GetCount(); i++)
        {
            BeepBoxSong::Note* note = aPattern->notes[i].GetPointer();
            // The search relies on notes sorted by start. A note covers its start but not its end,
            // so at part 8 a note ending at 8 is the previous one and a note starting at 8 sounds.
            if (note->end <= time)
            {
                aPrevNote = note;
            }
            else if (note->start <= time && time < note->end)
            {
                aNote = note;
            }
            else if (note->start > time)
            {
                aNextNote = note;
                break;
            }
        }
    }
    // Neighbours count only when they touch the note; after a gap of even one part the transitions
    // treat the note as standing alone.
    if (aPrevNote && (!aNote || aPrevNote->end != aNote->start)) aPrevNote = nullptr;
    if (aNextNote && (!aNote || aNextNote->start != aNote->end)) aNextNote = nullptr;
    const int pinCount = aNote ? aNote->pins.GetCount() : 0;
    const int pitchCount = aNote ? aNote->pitches.Size() : 0;

    // Two pins are the least that make a segment to interpolate over, and the voices below read
    // the first pitch.
    if (!aNote || pinCount < 2 || pitchCount < 1)
    {
        // Silent: no pattern, no instrument or no note at this part.
        synth->sample = 0;
        for (int i = 0; i < 4; i++)
        {
            synth->phases[i] = 0;
            synth->feedbackOutputs[i] = 0;
        }
        synth->phaseDeltas[0] = 0;
        synth->volumeStarts[0] = 0;
        synth->volumeDeltas[0] = 0;
        return;
    }

    float aBasePitch;
    float aIntervalScale;
    float aPitchDamping;
    const int drumWave = ClampIndex(aInstrument->wave, BeepBoxConfig::kDrums);
    if (aIsDrum)
    {
        aBasePitch = cfg.drumBasePitches.Data()[drumWave];
        // Damping is the number of semitones that halves the volume, so a larger value quiets high
        // notes less.
        aPitchDamping = cfg.drumPitchFilterOn.Data()[drumWave] ? 24.0f : 60.0f;
        aIntervalScale = 6.0f;
    }
    else
    {
        aBasePitch = cfg.keyBasePitches.Data()[ClampIndex(s.key, BeepBoxConfig::kKeys)];
        aPitchDamping = 48.0f;
        aIntervalScale = 1.0f;
    }
    // A part lasts four arpeggio ticks: 735 samples a tick at 44100 Hz gives about 0.067 s.
    const float aSecondsPerPart = 4.0f * static_cast<float>(samplesPerArpeggio) / sampleRate;
    const float aBeatsPerPart = 1.0f / static_cast<float>(s.partsPerBeat);
    const int aArpeggio = arpeggio;
    const int aArpeggioSampleCountdown = arpeggioSampleCountdown;
    const float* p = aNote->pitches.Data();
    const int aPartsSinceStart = time - aNote->start;

    // Position on the note's pins, per tick.
    int aEndPinIndex = 1;
    // Finds the first pin after this part but stops at the last pin, so a start and an end pin
    // exist. With pins at 0, 4 and 8 and a note starting at 16, part 20 picks the segment from 4
    // to 8.
    while (aEndPinIndex < pinCount - 1 && !(aNote->start + aNote->pins[aEndPinIndex]->time > time))
        aEndPinIndex++;
    const BeepBoxSong::NotePin& aStartPin = *aNote->pins[aEndPinIndex - 1];
    const BeepBoxSong::NotePin& aEndPin = *aNote->pins[aEndPinIndex];
    const int tick = aArpeggio + 4 * time;
    const int aTickTimeEnd = tick + 1;
    const int aNoteEnd = 4 * aNote->end;
    const int pinStart = 4 * (aStartPin.time + aNote->start);
    const int pinSpan = 4 * (aEndPin.time - aStartPin.time);
    // Two pins at the same time would divide by zero, so such a segment counts as one tick long.
    const float span = pinSpan > 0 ? static_cast<float>(pinSpan) : 1.0f;
    // Fractions of the segment at this tick's start and end. In the same example with arpeggio 2,
    // tick 82 lies 2 ticks into 16, giving 0.125 and 0.1875.
    const float u0 = static_cast<float>(tick - pinStart) / span;
    const float u1 = static_cast<float>(tick + 1 - pinStart) / span;

    float aEnvelopeVolumeTickStart = Lerp(aStartPin.volume, aEndPin.volume, u0);
    float aEnvelopeVolumeTickEnd = Lerp(aStartPin.volume, aEndPin.volume, u1);
    float aIntervalTickStart =
        Lerp(static_cast<float>(aStartPin.interval), static_cast<float>(aEndPin.interval), u0);
    float aIntervalTickEnd =
        Lerp(static_cast<float>(aStartPin.interval), static_cast<float>(aEndPin.interval), u1);
    float aPartTimeTickStart =
        Lerp(static_cast<float>(aStartPin.time), static_cast<float>(aEndPin.time), u0);
    float aPartTimeTickEnd =
        Lerp(static_cast<float>(aStartPin.time), static_cast<float>(aEndPin.time), u1);
    float aDecayTimeTickStart = aPartTimeTickStart;
    float aDecayTimeTickEnd = aPartTimeTickEnd;
    float aTransitionVolumeTickStart = 1.0f;
    float aTransitionVolumeTickEnd = 1.0f;

    const float perTick = static_cast<float>(samplesPerArpeggio);
    // The countdown holds the samples left after this run. With 100 per tick, a run of 40 leaving
    // 60 spans 0 to 0.4, and the next run of 60 leaving 0 spans 0.4 to 1, so the runs join without
    // a step.
    const float aStartRatio =
        1.0f - static_cast<float>(samples + aArpeggioSampleCountdown) / perTick;
    const float aEndRatio = 1.0f - static_cast<float>(aArpeggioSampleCountdown) / perTick;
    // True only for the run that opens the note, where the ratio is 0 on its first tick.
    bool aResetPhases =
        static_cast<float>(tick) + aStartRatio == static_cast<float>(4 * aNote->start);

    // Transitions at the note's first and last tick.
    const bool firstTick = tick == 4 * aNote->start;
    const bool lastTick = aTickTimeEnd == aNoteEnd;
    const BeepBoxSong::NotePin& lastPin = *aNote->pins[pinCount - 1];
    switch (aInstrument->transition)
    {
    case 0:
        // The wave runs on into this note without a reset. The end fades only if no note adjoins
        // and the note stops short of the bar's end; aNextNote knows this pattern only, so a note
        // reaching the bar line is left unfaded.
        if (firstTick) aResetPhases = false;
        if (lastTick && !aNextNote && aEndPin.time + aNote->start != s.beatsPerBar * s.partsPerBeat)
            aTransitionVolumeTickEnd = 0;
        break;
    case 1:
        if (lastTick) aTransitionVolumeTickEnd = 0;
        break;
    case 2:
        if (firstTick) aTransitionVolumeTickStart = 0;
        if (lastTick) aTransitionVolumeTickEnd = 0;
        break;
    case 3:
        // Slides between touching notes, each covering half of the interval: from pitch 60 to 64,
        // the first ends 2 up and the second starts 2 down, both at 62. Both sides also use half
        // of the first note's length as decay time, so filter and envelopes meet too. If either
        // touching pin has volume 0, the note fades instead.
        if (firstTick)
        {
            const BeepBoxSong::NotePin* prevLast =
                (aPrevNote && aPrevNote->pins.GetCount() > 0)
                    ? aPrevNote->pins[aPrevNote->pins.GetCount() - 1].GetPointer()
                    : nullptr;
            if (prevLast && aPrevNote->pitches.Size() > 0 && prevLast->volume != 0 &&
                aNote->pins[0]->volume != 0)
            {
                aResetPhases = false;
                aIntervalTickStart =
                    (static_cast<float>(prevLast->interval) + aPrevNote->pitches.Data()[0] - p[0]) *
                    0.5f;
                aDecayTimeTickStart = static_cast<float>(prevLast->time) * 0.5f;
            }
            else
            {
                aTransitionVolumeTickStart = 0;
            }
        }
        if (lastTick)
        {
            if (aNextNote && aNextNote->pitches.Size() > 0 && aNextNote->pins.GetCount() > 0 &&
                lastPin.volume != 0 && aNextNote->pins[0]->volume != 0)
            {
                aIntervalTickEnd =
                    (static_cast<float>(lastPin.interval) + aNextNote->pitches.Data()[0] - p[0]) *
                    0.5f;
                aDecayTimeTickEnd *= 0.5f;
            }
            else
            {
                aTransitionVolumeTickEnd = 0;
            }
        }
        break;
    default: break;
    }

    // Values at the start and end of the run.
    const float aIntervalStart = Lerp(aIntervalTickStart, aIntervalTickEnd, aStartRatio);
    const float aIntervalEnd = Lerp(aIntervalTickStart, aIntervalTickEnd, aEndRatio);
    // Pin volumes are scaled so that 3 is full level; the power of 1.5 makes a volume of 1.5 come
    // out at about 0.35.
    const float aEnvelopeVolumeStart =
        std::pow(Lerp(aEnvelopeVolumeTickStart, aEnvelopeVolumeTickEnd, aStartRatio) / 3.0f, 1.5f);
    const float aEnvelopeVolumeEnd =
        std::pow(Lerp(aEnvelopeVolumeTickStart, aEnvelopeVolumeTickEnd, aEndRatio) / 3.0f, 1.5f);
    const float aTransitionVolumeStart =
        Lerp(aTransitionVolumeTickStart, aTransitionVolumeTickEnd, aStartRatio);
    const float aTransitionVolumeEnd =
        Lerp(aTransitionVolumeTickStart, aTransitionVolumeTickEnd, aEndRatio);
    // Counted from the bar's start, unlike the decay time, so tremolo keeps to the beat whatever
    // part the note starts on.
    const float aPartTimeStart =
        static_cast<float>(aNote->start) + Lerp(aPartTimeTickStart, aPartTimeTickEnd, aStartRatio);
    const float aPartTimeEnd =
        static_cast<float>(aNote->start) + Lerp(aPartTimeTickStart, aPartTimeTickEnd, aEndRatio);
    const float aDecayTimeStart = Lerp(aDecayTimeTickStart, aDecayTimeTickEnd, aStartRatio);
    const float aDecayTimeEnd = Lerp(aDecayTimeTickStart, aDecayTimeTickEnd, aEndRatio);
    const float runSamples = static_cast<float>(samples);

    if (aIsDrum || aInstrument->type != 1)
    {
        // Chip and drum voices.
        const int chorus = ClampIndex(aInstrument->chorus, BeepBoxConfig::kChoruses);
        const int a = aArpeggio & 3;
        float voicePitch;
        if (!aIsDrum && cfg.chorusHarmonizes.Data()[chorus])
        {
            // The main voice holds the first pitch while the second steps through the others: four
            // pitches give p[1], p[2], p[3], p[2] over four ticks, three give p[1] twice and then
            // p[2] twice.
            voicePitch = p[0];
            float harmony = 0;
            if (pitchCount >= 4)
                harmony = p[a == 3 ? 2 : a + 1] - p[0];
            else if (pitchCount == 3)
                harmony = p[(a / 2) + 1] - p[0];
            else if (pitchCount == 2)
                harmony = p[1] - p[0];
            // The second voice is stored as a ratio to the first: 12 semitones give a pitch of 2
            // and, at damping 48, a volume of about 0.84.
            synth->chorusPitchMult = std::pow(2.0f, harmony / 12.0f);
            synth->chorusVolumeMult = std::pow(2.0f, -harmony / aPitchDamping);
        }
        else
        {
            // One voice arpeggiates through the chord: three pitches play 0, 1, 2, 1 and two play
            // 0, 0, 1, 1. Pitches past the fourth are ignored.
            if (pitchCount >= 4)
                voicePitch = p[a];
            else if (pitchCount == 3)
                voicePitch = p[a == 3 ? 1 : a];
            else if (pitchCount == 2)
                voicePitch = p[a / 2];
            else
                voicePitch = p[0];
        }
        const float x = (aIntervalStart + voicePitch) * aIntervalScale;
        const float frequency = 440.0f * std::pow(2.0f, (aBasePitch + x - 69.0f) / 12.0f);
        const float startAmplitude = std::pow(2.0f, -x / aPitchDamping);
        const float endAmplitude =
            std::pow(2.0f, -(voicePitch + aIntervalEnd) * aIntervalScale / aPitchDamping);
        synth->phaseDeltas[0] = sampleTime * frequency;

        float loudness;
        if (aIsDrum)
        {
            if (cfg.drumPitchFilterOn.Data()[drumWave])
                synth->filter = std::fmin(
                    1.0f, synth->phaseDeltas[0] * cfg.drumPitchFilterMults.Data()[drumWave]);
            loudness = cfg.drumVolumes.Data()[drumWave] * 0.19f;
        }
        else
        {
            const int filter = ClampIndex(aInstrument->filter, BeepBoxConfig::kFilters);
            const int wave = ClampIndex(aInstrument->wave, BeepBoxConfig::kChipWaves);
            const float decay = cfg.filterDecays.Data()[filter];
            synth->filter = static_cast<float>(
                std::pow(2.0, static_cast<double>(-decay * aSecondsPerPart * aDecayTimeStart)));
            const double endFilter =
                std::pow(2.0, static_cast<double>(-decay * aSecondsPerPart * aDecayTimeEnd));
            // This step is applied by multiplying, so it is a root: going from 0.8 to 0.4 over 100
            // samples takes 0.5 to the power 0.01, about 0.9931 a sample.
            synth->filterScale = static_cast<float>(
                std::pow(endFilter / synth->filter, 1.0 / static_cast<double>(samples)));
            loudness = cfg.chipWaveVolumes.Data()[wave] * 0.135f *
                       cfg.filterVolumes.Data()[filter] * cfg.chorusVolumes.Data()[chorus];
            if (aResetPhases)
            {
                synth->sample = 0;
                for (int i = 0; i < 4; i++)
                {
                    synth->phases[i] = 0;
                    synth->feedbackOutputs[i] = 0;
                }
            }
        }
        const int volumeSetting = ClampIndex(aInstrument->volume, BeepBoxConfig::kVolumes);
        // Setting 5 is mute; for the others an exponent of 1 halves the volume.
        const float instrumentVolume =
            volumeSetting == 5
                ? 0.0f
                : static_cast<float>(std::pow(
                      2.0, -static_cast<double>(cfg.volumeExponents.Data()[volumeSetting])));
        synth->volumeStarts[0] = startAmplitude * aTransitionVolumeStart * aEnvelopeVolumeStart *
                                 loudness * instrumentVolume;
        synth->volumeDeltas[0] = (endAmplitude * aTransitionVolumeEnd * aEnvelopeVolumeEnd *
                                      loudness * instrumentVolume -
                                  synth->volumeStarts[0]) /
                                 runSamples;
    }
    else
    {
        // FM voice: four sine operators.
        const int algorithm = ClampIndex(aInstrument->algorithm, BeepBoxConfig::kAlgorithms);
        const float sineLength = static_cast<float>(cfg.sineWaveLength);
        float aSineVolumeBoost = 1.0f;
        float aTotalCarrierVolume = 0.0f;
        const int aCarrierCount = cfg.algorithmCarrierCounts.Data()[algorithm];
        const float t0 = aDecayTimeStart * aSecondsPerPart;
        const float t1 = aDecayTimeEnd * aSecondsPerPart;
        const float b0 = aPartTimeStart * aBeatsPerPart;
        const float b1 = aPartTimeEnd * aBeatsPerPart;
        for (int j = 0; j < 4; j++)
        {
            const BeepBoxSong::Operator& op = *aInstrument->operators[j];
            const int carrier =
                1 + ClampIndex(cfg.algorithmCarriers.Data()[algorithm].Data()[j] - 1, 4);
            const int q = ClampIndex(op.frequency, BeepBoxConfig::kOperatorFrequencies);
            const int m = op.amplitude < 0 ? 0 : (op.amplitude > 15 ? 15 : op.amplitude);
            // Operators past the last pitch follow their carrier: with two pitches, operator 2
            // under carrier 2 plays p[1], and under carrier 3 falls back to p[0].
            const float aPitch = j < pitchCount          ? p[j]
                                 : carrier <= pitchCount ? p[carrier - 1]
                                                         : p[0];
            const float aFreqMult = cfg.operatorFrequencyRatios.Data()[q];
            const float aStartPitch = (aPitch + aIntervalStart) * aIntervalScale +
                                      cfg.carrierIntervals.Data()[ClampIndex(carrier - 1, 4)];
            // The Hz offset is added after the ratio, so the detune stays the same size at any
            // pitch.
            const float aStartFreq =
                aFreqMult * 440.0f * std::pow(2.0f, (aStartPitch + aBasePitch - 69.0f) / 12.0f) +
                cfg.operatorHzOffsets.Data()[q];
            synth->phaseDeltas[j] = sineLength * aStartFreq * sampleTime;
            if (aResetPhases)
            {
                synth->sample = 0;
                for (int i = 0; i < 4; i++)
                {
                    synth->phases[i] = 0;
                    synth->feedbackOutputs[i] = 0;
                }
            }
            // Maps 0 to 15 onto 0 to 1 along a curve: 7 gives about 0.18.
            const float aAmplitudeCurve =
                (std::pow(2.0f, static_cast<float>(m) / 15.0f * 4.0f) - 1.0f) / 15.0f;
            const float aAmplitudeMult = aAmplitudeCurve * cfg.operatorAmplitudeSigns.Data()[q];
            float aVolumeStart;
            float aVolumeEnd;
            // The first operators are the carriers, which take the damping and the transition.
            // Modulators skip both and scale with the sine table: full amplitude gives 1.5 table
            // lengths.
            if (j < aCarrierCount)
            {
                aVolumeStart = std::pow(2.0f, -aStartPitch / aPitchDamping) * 0.03f *
                               aTransitionVolumeStart * aAmplitudeMult;
                aVolumeEnd =
                    std::pow(2.0f, -aIntervalScale * (aPitch + aIntervalEnd) / aPitchDamping) *
                    0.03f * aTransitionVolumeEnd * aAmplitudeMult;
                aTotalCarrierVolume += aAmplitudeCurve;
            }
            else
            {
                aVolumeStart = aAmplitudeMult * sineLength * 1.5f;
                aVolumeEnd = aVolumeStart;
                aSineVolumeBoost *= 1.0f - std::fmin(1.0f, static_cast<float>(m) / 15.0f);
            }
            // The note's pin volume reaches an operator only through envelope kind 0; with other
            // kinds the pins don't change its level.
            aVolumeStart *= Envelope(cfg, op.envelope, t0, b0, aEnvelopeVolumeStart);
            aVolumeEnd *= Envelope(cfg, op.envelope, t1, b1, aEnvelopeVolumeEnd);
            synth->volumeStarts[j] = aVolumeStart;
            synth->volumeDeltas[j] = (aVolumeEnd - aVolumeStart) / runSamples;
        }
        const int feedbackAmplitude =
            aInstrument->feedbackAmplitude < 0
                ? 0
                : (aInstrument->feedbackAmplitude > 15 ? 15 : aInstrument->feedbackAmplitude);
        const float k = static_cast<float>(feedbackAmplitude) * (sineLength * 0.3f) / 15.0f;
        synth->feedbackMult =
            k * Envelope(cfg, aInstrument->feedbackEnvelope, t0, b0, aEnvelopeVolumeStart);
        synth->feedbackDelta =
            (k * Envelope(cfg, aInstrument->feedbackEnvelope, t1, b1, aEnvelopeVolumeEnd) -
             synth->feedbackMult) /
            runSamples;
        // Loud carriers and feedback cut the boost as strong modulators do. Carriers adding up to
        // 2, with no feedback or modulation, leave 0.5, and the carriers below are then multiplied
        // by 2.5.
        aSineVolumeBoost =
            (1.0f - std::fmin(1.0f, std::fmax(0.0f, aTotalCarrierVolume - 1.0f) * 0.5f)) *
            (1.0f - static_cast<float>(feedbackAmplitude) / 15.0f) * aSineVolumeBoost;
        for (int j = 0; j < aCarrierCount && j < 4; j++)
        {
            // Start and step take the same factor, so the ramp still lands on the scaled end
            // volume.
            synth->volumeStarts[j] *= 1.0f + 3.0f * aSineVolumeBoost;
            synth->volumeDeltas[j] *= 1.0f + 3.0f * aSineVolumeBoost;
        }
    }

    // Pitch glide within the run, and vibrato once the note has lasted its delay.
    synth->phaseDeltaScale =
        std::pow(2.0f, (aIntervalEnd - aIntervalStart) * aIntervalScale / 12.0f / runSamples);
    const int effect = ClampIndex(aInstrument->effect, BeepBoxConfig::kEffects);
    // The delay counts parts since the note's start. An amplitude of 1 semitone gives about
    // 0.0595, the share by which the pitch is raised.
    if (cfg.vibratoDelays.Data()[effect] > static_cast<float>(aPartsSinceStart))
        synth->vibratoScale = 0;
    else
        synth->vibratoScale = std::pow(2.0f, cfg.vibratoAmplitudes.Data()[effect] / 12.0f) - 1.0f;
}
