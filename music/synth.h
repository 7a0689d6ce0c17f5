// BeepBox: a music stream whose samples are synthesised from a song in the BeepBox song text
// format, and BeepBoxChannel, the synthesiser state of one of its song's channels.
//
// The stream is a SoundStreamDynamic of the audio service: it is registered as music, played,
// faded and stopped like any other stream. It decodes a song text (Load), prepares its
// per-channel state, per-bar instrument tables and drum waves and makes its callback voice
// (PrepareToPlay / WarmUpSynthesizer), and renders mono 16-bit samples a block at a time through
// BeepBoxCallback, which the sound core's audio thread calls. All three of the application's
// streams share one synthesiser lock (music/internal/synth_lock.h) and one set of working
// tables, so one stream is synthesised at a time.
#pragma once

#include <cstdint>

#include "app/zarn_audio.h"
#include "engine/zarn_array.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"
#include "music/song.h"

// The synthesiser state of one song channel. Every value is 0 at construction except
// chorusVolumeMult (1).
class BeepBoxChannel
{
public:
    float sample = 0;
    float phases[4] = {};
    float phaseDeltas[4] = {};
    float volumeStarts[4] = {};
    float volumeDeltas[4] = {};
    float phaseDeltaScale = 0;
    float filter = 0;
    float filterScale = 0;
    float vibratoScale = 0;
    float chorusPitchMult = 0;
    float chorusVolumeMult = 1;
    float feedbackOutputs[4] = {};
    float feedbackMult = 0;
    float feedbackDelta = 0;
};

class BeepBox : public SoundStreamDynamic
{
public:
    // The most channels a song can have is 8; the working tables hold 10.
    static constexpr int kMaxChannels = 10;
    static constexpr int kDelayLineLength = 16384;

    BeepBox();
    // Stops the voice and frees it, waiting for a callback that is running, before the song and
    // the tables go.
    ~BeepBox() override;

    BeepBox(const BeepBox&) = delete;
    BeepBox& operator=(const BeepBox&) = delete;

    // Decodes the text into a new song and prepares it for playing from the start. A text that
    // the decoder refuses leaves the stream without a song (silent). True when a song is loaded.
    // The voice is stopped first; a callback that is running finishes before the song changes.
    bool Load(String text) override;
    // Drops the song (under the lock), after stopping the stream.
    void Unload();
    // Stops the voice and rewinds to the start of the song (under the lock).
    void Stop() override;

    // Resets the playback state for playing from the start of the song.
    void Construct();
    // Creates what playing needs: the reset state and, for a newly loaded song, the warmed-up
    // channel states and tables.
    void PrepareToPlay();
    // Rebuilds the channel states and per-bar tables for the song and builds its drum waves.
    void WarmUpSynthesizer(SmartPointer<BeepBoxSong> song);

    // Fills count samples (silence without a song). Called with the lock held.
    void Synthesize(short* out, unsigned int count);
    // Renders from sample start on until the buffer is full (-1) or the current bar is complete
    // (the index of the first sample not written).
    int SynthesizeCore(short* out, int count, int start, int samplesPerArpeggio);
    // Fills the channel's state for the coming run of samples (music/channel_voice.cpp).
    void ComputeChannelInstrument(int channel, int time, float sampleTime, int samplesPerArpeggio,
                                  int samples);
    // The value of an FM envelope (time in seconds, beats within the bar, the pin volume curve).
    static float ComputeOperatorEnvelope(int envelope, float time, float beats, float customVolume);

    // Samples per tick for the loaded song; 0 without a song.
    int GetSamplesPerArpeggio();

    // The rate the stream renders at from its next reset on (Construct, which every Load and
    // Stop runs): fixedRate when it is set, otherwise the audio service's frequency (44100
    // without audio).
    float OutputRate() const;

    bool HasSong() const { return !song.IsNull(); }
    BeepBoxSong* GetSong() const { return song.GetPointer(); }

    // A rate of the stream's own, above 0, in place of the audio service's: set by a program
    // that renders songs into files at a fixed rate, before it loads one.
    float fixedRate = 0;
    bool constructed = false;
    bool needsPrepare = false;
    SmartPointer<BeepBoxSong> song;
    float sampleRate = 44100;
    float effectDuration = 0.14f;
    float effectAngle = 0;
    float effectYMult = 0;
    float limitDecay = 0;
    bool playIntro = true;
    float volume = 1.0f;
    int32_t bar = 0;
    int32_t beat = 0;
    int32_t part = 0;
    int32_t arpeggio = 0;
    int32_t arpeggioSampleCountdown = 0;
    PointerList<SmartPointer<BeepBoxChannel> > channels;
    float effectPhase = 0;
    float limit = 0;
    Array<float> delayLine;
    float delayPos = 0;
    float delayFeedback0 = 0;
    float delayFeedback1 = 0;
    float delayFeedback2 = 0;
    float delayFeedback3 = 0;
    // Per channel, per bar: the type of the bar's instrument (0 chip, 1 FM, 2 drum; -1 before
    // the warm-up reached the entry or when the bar's pattern names no instrument) and the
    // instrument itself.
    ReadOnlyArray<Array<int> > barInstrumentTypes;
    ReadOnlyArray<Array<SmartPointer<BeepBoxSong::Instrument> > > barInstruments;
};

// Builds the wave of every drum that is not built yet, drawing the noise drums from gRandom
// (otherwise each drum is built by the first warm-up of a song that uses it). The waves are kept
// for the rest of the program. A program that renders songs into files seeds gRandom with a
// fixed number and calls this before its first song, so that every run plays the same noise.
void BuildBeepBoxDrumWaves();

// The sample callback of a stream (user is the BeepBox): fills frames mono 16-bit samples under
// the synthesiser lock; silence when the stream has no song. Never allocates.
void BeepBoxCallback(short* out, unsigned int frames, void* user);
