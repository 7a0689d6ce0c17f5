/*
 * Makes sound effects from one-line text recipes, in the order ParseRecipe, RenderRecipe, ToPcm16,
 * MakeWavFile. Parsing fills a Recipe with effect-wide settings and a list of layers; rendering
 * adds each layer into one shared buffer of doubles, then scales the sum to the recipe's peak. A
 * recipe with a positive loop time takes a separate path that holds every layer at full level and
 * blends the end into the start. The render code divides by many of the settings without testing
 * them, so it relies on the ranges enforced while parsing.
 */
#include "sfx_synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <numbers>

namespace soundmaker
{

namespace
{

// Splits on any run of the separator characters; no empty pieces.
std::vector<std::string> Split(std::string const& text, char const* separators)
{
    std::vector<std::string> pieces;
    std::string::size_type at = 0;
    while (at < text.size())
    {
        std::string::size_type begin = text.find_first_not_of(separators, at);
        if (begin == std::string::npos) break;
        std::string::size_type end = text.find_first_of(separators, begin);
        if (end == std::string::npos) end = text.size();
        pieces.push_back(text.substr(begin, end - begin));
        at = end;
    }
    return pieces;
}

// A whole-text number in the C locale's form (from_chars never looks at the process locale).
bool ParseNumber(std::string const& text, double& value)
{
    char const* first = text.data();
    char const* last = first + text.size();
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over by hand.
    if (first != last && *first == '+') first++;
    auto result = std::from_chars(first, last, value);
    // Requiring the parse to end at the last character rejects "12x". The finite test is needed
    // because from_chars also reads "inf" and "nan".
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

bool ParseWave(std::string const& text, Wave& wave)
{
    static struct
    {
        char const* name;
        Wave wave;
    } const kWaves[] = {{"square", Wave::Square},
                        {"triangle", Wave::Triangle},
                        {"saw", Wave::Saw},
                        {"sine", Wave::Sine},
                        {"noise", Wave::Noise}};
    for (auto const& w : kWaves)
    {
        if (text == w.name)
        {
            wave = w.wave;
            return true;
        }
    }
    return false;
}

// Applies one "key=value" word to the effect-wide settings.
bool ApplyEffectWord(std::string const& key, double number, Recipe& recipe, std::string& error)
{
    if (key == "peak")
    {
        if (!(number > 0.0 && number <= 1.0))
        {
            error = "peak must be above 0 and at most 1";
            return false;
        }
        recipe.peak = number;
        return true;
    }
    if (key == "loop")
    {
        // A positive loop is what switches RenderRecipe to its looping path, so accepting this
        // word decides how the whole effect is rendered.
        if (!(number >= 0.1 && number <= 30.0))
        {
            error = "loop must be 0.1 to 30 seconds";
            return false;
        }
        recipe.loop = number;
        return true;
    }
    error = "unknown effect setting '" + key + "'";
    return false;
}

// Both limits are inclusive. The error text is written only on failure, and callers look at
// whether it is still empty to tell a range failure from their own kind.
bool NeedRange(double value, double low, double high, std::string const& key, std::string& error)
{
    if (value >= low && value <= high) return true;
    error = key + " out of range";
    return false;
}

// Applies one "key=value" word to a layer.
bool ApplyLayerWord(std::string const& key, std::string const& value, Layer& layer,
                    std::string& error)
{
    if (key == "wave")
    {
        if (ParseWave(value, layer.wave)) return true;
        error = "unknown wave '" + value + "'";
        return false;
    }
    if (key == "arp")
    {
        // A second "arp" word replaces the first instead of adding to it.
        layer.arp.clear();
        for (std::string const& piece : Split(value, ","))
        {
            double step = 0.0;
            if (!ParseNumber(piece, step) || !NeedRange(step, -48.0, 48.0, key, error))
            {
                // NeedRange has already written its message if the range was at fault, so an empty
                // error means the piece was not a number. This depends on ParseRecipe clearing the
                // error at the start.
                if (error.empty()) error = "bad arpeggio step '" + piece + "'";
                return false;
            }
            layer.arp.push_back(step);
        }
        if (layer.arp.empty())
        {
            error = "empty arpeggio";
            return false;
        }
        return true;
    }

    // Checking the key before the number makes a misspelt key report itself and not its value. A
    // new numeric setting has to be added here as well as to the table or one of the special cases
    // below.
    static char const* const kNumberKeys[] = {
        "freq",        "to",        "sweep",    "duty",      "duty_to", "vib",
        "vib_rate",    "vib_delay", "arp_step", "attack",    "hold",    "release",
        "curve",       "punch",     "trem",     "trem_rate", "lpf",     "lpf_to",
        "res",         "hpf",       "gain",     "delay",     "repeat",  "repeat_pitch",
        "repeat_gain", "linear",    "arp_loop", "times",     "seed"};
    if (std::find(std::begin(kNumberKeys), std::end(kNumberKeys), key) == std::end(kNumberKeys))
    {
        error = "unknown layer setting '" + key + "'";
        return false;
    }
    double number = 0.0;
    if (!ParseNumber(value, number))
    {
        error = "bad number '" + value + "' for " + key;
        return false;
    }
    double const nyquist = kSampleRate * 0.5;
    // Ties each key to the member it sets and to its inclusive limits. The table holds addresses
    // inside the given layer, so it is built anew on each call. The lower limits above 0 matter:
    // the renderer divides by or takes ratios of values such as freq, sweep, arp_step, lpf and
    // res.
    struct Field
    {
        char const* name;
        double* target;
        double low;
        double high;
    } const fields[] = {
        {"freq", &layer.freq, 1.0, 200000.0},
        {"to", &layer.to, 1.0, 200000.0},
        {"sweep", &layer.sweep, 0.001, 30.0},
        {"duty", &layer.duty, 0.01, 0.99},
        {"duty_to", &layer.dutyTo, 0.01, 0.99},
        {"vib", &layer.vib, 0.0, 24.0},
        {"vib_rate", &layer.vibRate, 0.0, 200.0},
        {"vib_delay", &layer.vibDelay, 0.0, 30.0},
        {"arp_step", &layer.arpStep, 0.001, 30.0},
        {"attack", &layer.attack, 0.0, 30.0},
        {"hold", &layer.hold, 0.0, 30.0},
        {"release", &layer.release, 0.0, 30.0},
        {"curve", &layer.releaseCurve, 0.1, 10.0},
        {"punch", &layer.punch, 0.0, 4.0},
        {"trem", &layer.trem, 0.0, 1.0},
        {"trem_rate", &layer.tremRate, 0.0, 200.0},
        {"lpf", &layer.lpf, 10.0, nyquist * 0.95},
        {"lpf_to", &layer.lpfTo, 10.0, nyquist * 0.95},
        {"res", &layer.res, 0.3, 20.0},
        {"hpf", &layer.hpf, 1.0, nyquist * 0.95},
        {"gain", &layer.gain, 0.0, 10.0},
        {"delay", &layer.delay, 0.0, 30.0},
        {"repeat", &layer.repeat, 0.001, 30.0},
        {"repeat_pitch", &layer.repeatPitch, 0.1, 10.0},
        {"repeat_gain", &layer.repeatGain, 0.0, 10.0},
    };
    for (Field const& f : fields)
    {
        if (key == f.name)
        {
            if (!NeedRange(number, f.low, f.high, key, error)) return false;
            *f.target = number;
            return true;
        }
    }
    if (key == "linear" || key == "arp_loop")
    {
        if (number != 0.0 && number != 1.0)
        {
            error = key + " must be 0 or 1";
            return false;
        }
        (key == "linear" ? layer.linear : layer.arpLoop) = number != 0.0;
        return true;
    }
    if (key == "times" || key == "seed")
    {
        double const high = key == "times" ? 64.0 : 4294967295.0;
        // The whole-number test comes first and skips NeedRange when it fails, leaving the error
        // empty. So "times=2.5" reports that it must be whole, and "times=65" that it is out of
        // range.
        if (number != std::floor(number) || !NeedRange(number, 1.0, high, key, error))
        {
            if (error.empty()) error = key + " must be a whole number";
            return false;
        }
        if (key == "times")
            layer.times = static_cast<int>(number);
        else
            layer.seed = static_cast<uint32_t>(number);
        return true;
    }
    // Reached only by a key that is in the list above but that no branch handles.
    error = "unknown layer setting '" + key + "'";
    return false;
}

// Splits "key=value"; false when there is no '=' or either side is empty.
bool SplitWord(std::string const& word, std::string& key, std::string& value)
{
    std::string::size_type eq = word.find('=');
    // The split is at the first '=', so any further one stays in the value and is rejected when
    // that is parsed.
    if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) return false;
    key = word.substr(0, eq);
    value = word.substr(eq + 1);
    return true;
}

// xorshift32: a small generator whose sequence depends only on its seed.
struct NoiseSource
{
    uint32_t state;
    // A state of 0 would stay 0 for ever under the shifts and xors, so a zero seed is replaced.
    explicit NoiseSource(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state runs from 1 to 4294967295, which this maps to just above -1 up to exactly 1.
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

// Zavalishin's trapezoidal state-variable filter: stable for any cutoff below Nyquist, so the
// cutoff can move every sample.
struct LowPass
{
    // The two integrator states carry the filter's memory from sample to sample, so each sounding
    // layer start needs its own object and has to feed it samples in order.
    double ic1 = 0.0;
    double ic2 = 0.0;
    double Run(double x, double cutoff, double q)
    {
        // The tangent grows without bound as the cutoff nears half the sample rate, so the caller
        // has to keep it below that. A higher q gives less damping k and so a stronger resonance.
        double g = std::tan(std::numbers::pi * cutoff / kSampleRate);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        return v2;
    }
};

// A first-order high-pass. It passes on changes of the input and lets a constant input die away by
// the factor a per sample; a lower cutoff brings a closer to 1 and makes that slower.
struct HighPass
{
    double lastIn = 0.0;
    double lastOut = 0.0;
    double Run(double x, double cutoff)
    {
        double rc = 1.0 / (2.0 * std::numbers::pi * cutoff);
        double a = rc / (rc + 1.0 / kSampleRate);
        lastOut = a * (lastOut + x - lastIn);
        lastIn = x;
        return lastOut;
    }
};

// The level at t seconds after the start: a straight rise to 1, a hold that starts at 1 + punch
// and falls back to 1, then a curved release to 0. With punch 0.5 the middle of the hold is at
// 1.25; with a curve of 2 the middle of the release is at 0.25. The strict comparisons skip a
// stage of zero length, so none divides by zero.
double Envelope(Layer const& layer, double t)
{
    if (t < layer.attack) return t / layer.attack;
    t -= layer.attack;
    if (t < layer.hold) return 1.0 + layer.punch * (1.0 - t / layer.hold);
    t -= layer.hold;
    if (t < layer.release) return std::pow(1.0 - t / layer.release, layer.releaseCurve);
    return 0.0;
}

// One start of a layer: its own oscillator phase, noise and filter state.
void RenderOne(Layer const& layer, std::vector<double>& out, int64_t start, double sustain,
               double pitchScale, double gainScale, uint32_t seed)
{
    // A positive sustain is a duration in seconds that replaces the envelope's length and also
    // switches the envelope off further down.
    double const length = sustain > 0.0 ? sustain : layer.attack + layer.hold + layer.release;
    int64_t const count = static_cast<int64_t>(std::ceil(length * kSampleRate));
    double const sweepTime = layer.sweep > 0.0 ? layer.sweep : length;
    // An end value of 0 or less means there is no glide: the end equals the start, and the
    // interpolation below gives a constant.
    double const endFreq = layer.to > 0.0 ? layer.to : layer.freq;
    double const endDuty = layer.dutyTo > 0.0 ? layer.dutyTo : layer.duty;
    double const endCutoff = layer.lpfTo > 0.0 ? layer.lpfTo : layer.lpf;
    // The parser lets the low-pass cutoff go up to 0.475 of the sample rate; this lower cap is
    // what the filter really gets.
    double const maxCutoff = kSampleRate * 0.45;

    // Triangle and saw start a quarter and a half cycle in, so that every wave but the square
    // starts at 0.
    double phase = layer.wave == Wave::Triangle ? 0.25 : (layer.wave == Wave::Saw ? 0.5 : 0.0);
    NoiseSource noise(seed);
    double held = noise.Next();
    LowPass lowPass;
    HighPass highPass;

    for (int64_t i = 0; i < count; i++)
    {
        int64_t at = start + i;
        // Samples before the buffer are skipped without running the oscillator or filters, and
        // everything past its end is cut off.
        if (at < 0) continue;
        if (at >= static_cast<int64_t>(out.size())) break;
        double const t = static_cast<double>(i) / kSampleRate;
        // Pitch follows the sweep time and then stays at its end value, while duty and low-pass
        // cutoff move over the whole length of the layer.
        double const along = std::min(1.0, t / sweepTime);
        double const whole = length > 0.0 ? std::min(1.0, t / length) : 1.0;

        // Halfway from 200 to 800 the linear sweep is at 500 and the exponential one at 400, which
        // is an equal musical interval from both ends.
        double f = layer.linear ? layer.freq + (endFreq - layer.freq) * along
                                : layer.freq * std::pow(endFreq / layer.freq, along);
        if (!layer.arp.empty())
        {
            // With steps 0, 4 and 7, the fourth step period goes back to 0 when looping and
            // otherwise stays on 7. Steps are semitones, so 12 doubles the frequency.
            int64_t step = static_cast<int64_t>(t / layer.arpStep);
            int64_t n = static_cast<int64_t>(layer.arp.size());
            step = layer.arpLoop ? step % n : std::min(step, n - 1);
            f *= std::pow(2.0, layer.arp[static_cast<size_t>(step)] / 12.0);
        }
        // The vibrato's phase is counted from the end of its delay, so it sets in at zero
        // deviation and the pitch does not jump.
        if (layer.vib > 0.0 && t >= layer.vibDelay)
            f *= std::pow(
                2.0, layer.vib / 12.0 *
                         std::sin(2.0 * std::numbers::pi * layer.vibRate * (t - layer.vibDelay)));
        f *= pitchScale;

        double sample = 0.0;
        switch (layer.wave)
        {
        case Wave::Square:
        {
            double duty = layer.duty + (endDuty - layer.duty) * whole;
            sample = phase < duty ? 1.0 : -1.0;
            break;
        }
        case Wave::Triangle: sample = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; break;
        case Wave::Saw: sample = 2.0 * phase - 1.0; break;
        case Wave::Sine: sample = std::sin(2.0 * std::numbers::pi * phase); break;
        // Noise repeats one random value until the phase wraps, so the layer's frequency sets how
        // often the value changes and thereby how bright the noise is.
        case Wave::Noise: sample = held; break;
        }
        phase += f / kSampleRate;
        if (phase >= 1.0)
        {
            // Frequencies above the sample rate are allowed, so one step can pass several cycles;
            // taking off the floor handles them all, where subtracting 1 would not.
            phase -= std::floor(phase);
            if (layer.wave == Wave::Noise) held = noise.Next();
        }
        else if (layer.wave == Wave::Noise && f >= kSampleRate)
        {
            held = noise.Next();
        }

        // Filtering happens before the level is applied, so the filters see a steady wave and
        // their ringing fades with the envelope.
        if (layer.hpf > 0.0) sample = highPass.Run(sample, layer.hpf);
        if (layer.lpf > 0.0)
        {
            double cutoff = layer.lpf * std::pow(endCutoff / layer.lpf, whole);
            sample = lowPass.Run(sample, std::min(cutoff, maxCutoff), layer.res);
        }

        double level = sustain > 0.0 ? 1.0 : Envelope(layer, t);
        // The factor starts at 1 and dips to 1 - trem once per cycle; with trem 0.5 it swings
        // between 1 and 0.5.
        if (layer.trem > 0.0)
            level *= 1.0 - layer.trem * 0.5 *
                               (1.0 - std::cos(2.0 * std::numbers::pi * layer.tremRate * t));
        // Adding, not assigning, is what mixes layers and overlapping repeats.
        out[static_cast<size_t>(at)] += sample * level * layer.gain * gainScale;
    }
}

// Scales up as well as down: a loudest sample of 0.25 with a peak of 0.5 doubles everything. A
// silent buffer is left alone, as there is nothing to divide by.
void Normalise(std::vector<double>& samples, double peak)
{
    double high = 0.0;
    for (double s : samples) high = std::max(high, std::fabs(s));
    if (high <= 0.0) return;
    double scale = peak / high;
    for (double& s : samples) s *= scale;
}

// Turns `rendered` (at least length + fade samples) into a buffer of `length` samples whose last
// sample runs on into its first: the head is crossfaded with what followed the end.
std::vector<double> CloseLoop(std::vector<double> const& rendered, size_t length, size_t fade)
{
    std::vector<double> loop(rendered.begin(), rendered.begin() + static_cast<long>(length));
    for (size_t i = 0; i < fade; i++)
    {
        double w = static_cast<double>(i) / static_cast<double>(fade);
        // At i = 0 the weight takes rendered[length] alone, the very sample that followed the
        // loop's last one, so the seam is continuous. The blend then moves over to the head's own
        // samples.
        loop[i] = rendered[i] * w + rendered[length + i] * (1.0 - w);
    }
    // Start at the quietest zero crossing, so that both ends are near 0; turning a closed loop
    // keeps it closed.
    size_t best = 0;
    double bestScore = INFINITY;
    for (size_t k = 0; k < length; k++)
    {
        // The modulo pairs sample 0 with the last one, so the seam itself is a candidate. If no
        // pair crosses zero, best stays 0 and the loop is not turned.
        double a = loop[(k + length - 1) % length];
        double b = loop[k];
        bool crosses = (a <= 0.0 && b >= 0.0) || (a >= 0.0 && b <= 0.0);
        if (!crosses) continue;
        double score = std::fabs(a) + std::fabs(b);
        if (score < bestScore)
        {
            bestScore = score;
            best = k;
        }
    }
    std::rotate(loop.begin(), loop.begin() + static_cast<long>(best), loop.end());
    return loop;
}

// Writes the lowest byte first: 0x0102 in two bytes comes out as 02 01.
void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// The part before the first '|' holds effect settings and each part after it is one layer, as in
// "peak=0.8 | wave=sine freq=440 release=0.2". The recipe is reset first and filled along the way,
// so after a failure it may hold some of the settings and layers.
bool ParseRecipe(std::string const& text, Recipe& recipe, std::string& error)
{
    recipe = Recipe();
    error.clear();
    std::vector<std::string> segments;
    std::string::size_type at = 0;
    while (true)
    {
        // Split is not used here because it drops empty pieces. An empty first part is allowed and
        // leaves the effect settings at their defaults, while an empty part later on has to be
        // found and reported.
        std::string::size_type bar = text.find('|', at);
        segments.push_back(
            text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    if (segments.size() < 2)
    {
        error = "a recipe needs at least one layer after a '|'";
        return false;
    }
    for (size_t s = 0; s < segments.size(); s++)
    {
        // Every layer starts from the defaults; nothing carries over from the one before.
        Layer layer;
        std::vector<std::string> words = Split(segments[s], " \t");
        if (s > 0 && words.empty())
        {
            error = "empty layer";
            return false;
        }
        for (std::string const& word : words)
        {
            std::string key, value;
            if (!SplitWord(word, key, value))
            {
                error = "expected key=value, found '" + word + "'";
                return false;
            }
            bool ok;
            if (s == 0)
            {
                double number = 0.0;
                if (!ParseNumber(value, number))
                {
                    error = "bad number '" + value + "' for " + key;
                    return false;
                }
                ok = ApplyEffectWord(key, number, recipe, error);
            }
            else
            {
                ok = ApplyLayerWord(key, value, layer, error);
            }
            if (!ok)
            {
                if (s > 0) error = "layer " + std::to_string(s) + ": " + error;
                return false;
            }
        }
        if (s > 0)
        {
            // A loop is rendered without the envelope, so only a one-shot effect needs an attack,
            // hold or release to be heard.
            if (layer.attack + layer.hold + layer.release <= 0.0 && recipe.loop <= 0.0)
            {
                error = "layer " + std::to_string(s) + ": silent (no attack, hold or release)";
                return false;
            }
            recipe.layers.push_back(layer);
        }
    }
    return true;
}

// Seconds from the effect's start to the end of the layer's last repeat. Three starts 0.1 apart
// with only a release of 0.2 give 0.4.
double LayerLength(Layer const& layer)
{
    return layer.delay + layer.repeat * (layer.times - 1) + layer.attack + layer.hold +
           layer.release;
}

void RenderLayer(Layer const& layer, std::vector<double>& out, int64_t start, double sustain)
{
    double pitch = 1.0;
    double gain = 1.0;
    for (int r = 0; r < layer.times; r++)
    {
        // Each start is computed from the layer's beginning and rounded once, so rounding errors
        // do not add up over many repeats.
        int64_t at = start + static_cast<int64_t>(
                                 std::llround((layer.delay + layer.repeat * r) * kSampleRate));
        // The first start uses the layer's own seed and each later one another, so that repeated
        // noise is not the same burst again. The sum may wrap round, which is well defined for
        // unsigned values.
        RenderOne(layer, out, at, sustain, pitch, gain,
                  layer.seed + 7919u * static_cast<uint32_t>(r));
        // The factors compound: with repeat_pitch 2 the starts play at 1, 2 and 4 times the
        // frequency.
        pitch *= layer.repeatPitch;
        gain *= layer.repeatGain;
    }
}

std::vector<double> RenderRecipe(Recipe const& recipe)
{
    if (recipe.loop > 0.0)
    {
        size_t const length = static_cast<size_t>(std::llround(recipe.loop * kSampleRate));
        // The fade is 0.05 seconds, or a quarter of the loop if that is shorter, as with a loop of
        // 0.1 seconds.
        size_t const fade = std::min<size_t>(static_cast<size_t>(0.05 * kSampleRate), length / 4);
        // A tenth of a second before the loop lets the filters settle.
        size_t const preroll = static_cast<size_t>(0.1 * kSampleRate);
        size_t const total = preroll + length + fade;
        std::vector<double> rendered(total, 0.0);
        for (Layer const& layer : recipe.layers)
        {
            // Works on a copy with the delay and repeats taken out, since a gap or a new start
            // inside the loop would break the steady sound. The sustain spans the whole buffer,
            // including the lead-in and the extra samples for the fade.
            Layer steady = layer;
            steady.delay = 0.0;
            steady.times = 1;
            RenderLayer(steady, rendered, 0, static_cast<double>(total) / kSampleRate);
        }
        rendered.erase(rendered.begin(), rendered.begin() + static_cast<long>(preroll));
        std::vector<double> loop = CloseLoop(rendered, length, fade);
        // The level is set after the crossfade, because blending can change which sample is the
        // loudest.
        Normalise(loop, recipe.peak);
        return loop;
    }

    double longest = 0.0;
    for (Layer const& layer : recipe.layers) longest = std::max(longest, LayerLength(layer));
    // The extra sample keeps the buffer from ever being empty; whatever rounding pushes past the
    // end is cut off in RenderOne.
    std::vector<double> samples(static_cast<size_t>(std::ceil(longest * kSampleRate)) + 1, 0.0);
    for (Layer const& layer : recipe.layers) RenderLayer(layer, samples, 0, 0.0);
    Normalise(samples, recipe.peak);
    // Drop the tail that would round to silence anyway.
    double const quiet = 0.5 / 32767.0;
    // Trimming has to follow Normalise, since the threshold is half a 16-bit step at the final
    // level. At least one sample is kept, even when all are silent.
    size_t end = samples.size();
    while (end > 1 && std::fabs(samples[end - 1]) < quiet) end--;
    samples.resize(end);
    return samples;
}

// Full scale is 32767 on both sides, so -1 becomes -32767 and -32768 is not produced. Clamping
// first keeps the cast within range for samples beyond full scale.
std::vector<int16_t> ToPcm16(std::vector<double> const& samples)
{
    std::vector<int16_t> pcm;
    pcm.reserve(samples.size());
    for (double s : samples)
    {
        double v = std::nearbyint(std::clamp(s, -1.0, 1.0) * 32767.0);
        pcm.push_back(static_cast<int16_t>(v));
    }
    return pcm;
}

std::string MakeWavFile(std::vector<int16_t> const& samples)
{
    uint32_t const dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size counts everything after its own field, which is the remaining 36 header bytes
    // and the data: 1000 samples give 2000 data bytes and a size of 2036.
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);               // format chunk size
    PutLE(out, 1, 2);                // PCM
    PutLE(out, 1, 2);                // mono
    PutLE(out, kSampleRate, 4);      // frames per second
    PutLE(out, kSampleRate * 2, 4);  // bytes per second
    PutLE(out, 2, 2);                // bytes per frame
    PutLE(out, 16, 2);               // bits per sample
    out += "data";
    PutLE(out, dataBytes, 4);
    for (int16_t s : samples) PutLE(out, static_cast<uint16_t>(s), 2);
    return out;
}

}  // namespace soundmaker
