// A small parametric sound-effect synthesiser for the game's own effects.
//
// An effect is a recipe: a few effect-wide settings followed by one or more layers that are
// rendered separately and mixed. Each layer is one oscillator (square, triangle, saw, sine or
// noise) with a pitch sweep, vibrato, an arpeggio, an attack/hold/release envelope with an
// optional punch, tremolo, a resonant low-pass filter (with its own cutoff sweep) and a one-pole
// high-pass filter; a layer can start late and can be retriggered a number of times.
//
// Recipes are written as text, "key=value" words, with the layers separated by '|':
//     peak=0.7 | wave=square freq=300 to=700 hold=0.12 release=0.08 | wave=noise ...
// The words before the first '|' are the effect-wide settings.
//
// Everything here is deterministic: noise comes from a generator seeded by the recipe, numbers
// are parsed without the process locale, and the same recipe always gives the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundmaker
{

constexpr int kSampleRate = 44100;

enum class Wave
{
    Square,
    Triangle,
    Saw,
    Sine,
    Noise,
};

struct Layer
{
    Wave wave = Wave::Square;
    // Pitch in Hz at the start, and at the end of the sweep (negative: no sweep). For noise the
    // pitch is the rate at which a new random value is drawn (at or above the sample rate: white).
    double freq = 440.0;
    double to = -1.0;
    // Sweep time in seconds (negative: the whole sounding length of the layer); the pitch moves
    // exponentially (musically even) unless `linear` is set.
    double sweep = -1.0;
    bool linear = false;
    // Square-wave duty cycle at the start and at the end of the layer (negative: no change).
    double duty = 0.5;
    double dutyTo = -1.0;
    // Vibrato: depth in semitones, rate in Hz, and how long after the start it sets in.
    double vib = 0.0;
    double vibRate = 6.0;
    double vibDelay = 0.0;
    // Arpeggio: semitone offsets played one after the other, `arpStep` seconds each; the last
    // one holds unless `arpLoop` repeats the list.
    std::vector<double> arp;
    double arpStep = 0.1;
    bool arpLoop = false;
    // Envelope in seconds: linear rise, hold (starting at 1 + punch and easing to 1), release
    // falling as (1 - x) ^ releaseCurve.
    double attack = 0.002;
    double hold = 0.1;
    double release = 0.1;
    double releaseCurve = 1.0;
    double punch = 0.0;
    // Tremolo: 0..1 depth of the amplitude dip, and its rate in Hz.
    double trem = 0.0;
    double tremRate = 8.0;
    // Low-pass cutoff in Hz at the start and the end of the layer (0: off; negative end: fixed),
    // its resonance (filter Q), and the high-pass cutoff in Hz (0: off).
    double lpf = 0.0;
    double lpfTo = -1.0;
    double res = 0.707;
    double hpf = 0.0;
    // Mix level, start delay in seconds, and retriggering: `times` starts `repeat` seconds
    // apart, each one at `repeatPitch` times the pitch and `repeatGain` times the level of the
    // one before.
    double gain = 1.0;
    double delay = 0.0;
    double repeat = 0.0;
    int times = 1;
    double repeatPitch = 1.0;
    double repeatGain = 1.0;
    // Noise generator seed.
    uint32_t seed = 1;
};

struct Recipe
{
    // Peak level of the finished effect (full scale 1).
    double peak = 0.7;
    // Loop length in seconds; 0 for a one-shot effect. A loop's layers ignore their envelopes
    // and sound for the whole loop, and the finished buffer repeats without a seam.
    double loop = 0.0;
    std::vector<Layer> layers;
};

// Parses a recipe; on failure returns false and describes the fault in `error`.
bool ParseRecipe(std::string const& text, Recipe& recipe, std::string& error);

// The sounding length of one layer in seconds, from its delay to the end of its last retrigger.
double LayerLength(Layer const& layer);

// Renders the layer into `out` (added to what is there), with the layer's time 0 at sample
// `start`. `sustain` > 0 replaces the envelope by a constant 1 for that many seconds.
void RenderLayer(Layer const& layer, std::vector<double>& out, int64_t start, double sustain);

// Renders a whole effect, normalised to its peak level: a one-shot ends where its sound has died
// away; a loop is exactly `loop` seconds long, joins its end to its start without a seam and
// starts and ends at a zero crossing.
std::vector<double> RenderRecipe(Recipe const& recipe);

// Samples in -1..1 to 16-bit PCM (rounded to nearest, clamped).
std::vector<int16_t> ToPcm16(std::vector<double> const& samples);

// A RIFF/WAVE file image: 16-bit mono PCM at kSampleRate.
std::string MakeWavFile(std::vector<int16_t> const& samples);

}  // namespace soundmaker
