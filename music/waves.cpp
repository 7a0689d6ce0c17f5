// The waveforms that are computed rather than listed: centred chip waves, the FM sine table and
// the noise waves of the five drums (drum 4 drawn as a spectrum and turned into samples by an
// inverse real FFT).
#include <cmath>
#include <mutex>

#include "engine/zarn_console.h"
#include "engine/zarn_random.h"
#include "music/internal/synth_lock.h"
#include "music/internal/synth_tables.h"

namespace
{

constexpr float kLn2 = 0.6931472f;

bool IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// log2 of a power of two, from the single-precision ln n / ln 2 rounded half up.
int RoundedLog2(int n)
{
    float bits = std::log(static_cast<float>(n)) / kLn2;
    return static_cast<int>(std::floor(bits + 0.5f));
}

// A whole number spread evenly over 0 .. count - 1, from the application's generator.
//
// Get(count) masks a draw to the bits of count and then reduces it modulo count, so for a count
// that is not a power of two the low values come up twice as often (for 100001, everything
// below 31071). Noise drawn that way has a DC offset and, as phases, adds up to a loud pulse.
// Here a draw masked to those bits (Get of the power of two) is kept only when it is below
// count, so every value is equally likely. Get itself stays as it is: its other callers rely on
// its exact results.
int DrawUniform(int count)
{
    int span = 2;  // the least power of two that is at least count, as Get finds it
    while (span < count && span < (1 << 30)) span *= 2;
    // A rejection is less likely than one draw in two, so 64 in a row happen only to a generator
    // whose state was damaged; it then falls back on the plain reduction rather than spinning.
    for (int attempt = 0; attempt < 64; attempt++)
    {
        const int value = gRand->Get(span);
        if (value < count) return value;
    }
    return gRand->Get(count);
}

// A fraction in [0, 1] from the application's generator: a whole number 0 .. r drawn evenly,
// over r, the generator's resolution.
float DrawFraction()
{
    const int r = gRand->resolution;
    return static_cast<float>(DrawUniform(r + 1)) / static_cast<float>(r);
}

unsigned ReverseBits16(unsigned v)
{
    v &= 0xFFFFu;
    v = ((v >> 1) & 0x5555u) | ((v & 0x5555u) << 1);
    v = ((v >> 2) & 0x3333u) | ((v & 0x3333u) << 2);
    v = ((v >> 4) & 0x0F0Fu) | ((v & 0x0F0Fu) << 4);
    v = ((v >> 8) & 0x00FFu) | ((v & 0x00FFu) << 8);
    return v;
}

}  // namespace

// The number of bits of the index range of a power-of-two length; 0 (with an error line) for
// any other length.
int CountBits(int n)
{
    if (!IsPowerOfTwo(n))
    {
        gConsole.Out("BeepBox Error: Need pow^2 index!");
        return 0;
    }
    return RoundedLog2(n);
}

Array<double>& BeepBoxConfig::CenterWave(Array<double>& wave)
{
    static Array<double> aResult;
    aResult.Reset();
    int n = wave.Size();
    if (n <= 0) return aResult;
    aResult.GuaranteeSize(n, false);
    double sum = 0;
    for (int i = 0; i < n; i++)
    {
        aResult[i] = wave[i];
        sum += wave[i];
    }
    double mean = sum / static_cast<double>(static_cast<float>(n));
    for (int i = 0; i < n; i++) aResult[i] -= mean;
    return aResult;
}

Array<double>& BeepBoxConfig::GenerateSineWave()
{
    static Array<double> aResult;
    int length = sineWaveLength;
    if (aResult.Size() < length + 1) aResult.GuaranteeSize(length + 1, false);
    for (float i = 0; i <= static_cast<float>(length); i += 1.0f)
    {
        float angle = (kEnginePi * i) * 2.0f / static_cast<float>(length);
        aResult[static_cast<int>(i)] = std::sin(angle);
    }
    return aResult;
}

bool BeepBoxConfig::IsDrumWaveBuilt(int index) const
{
    return index >= 0 && index < kDrums && mDrumBuilt[index].load(std::memory_order_acquire);
}

ReadOnlyArray<double>& BeepBoxConfig::GetDrumWave(int index)
{
    if (index < 0 || index >= kDrums)
    {
        gConsole.Out("BeepBox Error: Unrecognized Drum Index");
        index = 0;
    }
    ReadOnlyArray<double>& slot = drumWaves[index];
    if (mDrumBuilt[index].load(std::memory_order_acquire)) return slot;
    std::lock_guard<std::recursive_mutex> hold(gSynthesizerThreadLock);
    if (!mDrumBuilt[index].load(std::memory_order_relaxed))
    {
        BuildDrumWave(index, slot);
        mDrumBuilt[index].store(true, std::memory_order_release);
    }
    return slot;
}

void BeepBoxConfig::BuildDrumWave(int index, ReadOnlyArray<double>& slot)
{
    slot.Reset();
    slot.GuaranteeSize(kDrumWaveLength, false);
    double* wave = slot.Data();
    for (int i = 0; i < kDrumWaveLength; i++) wave[i] = 0;

    switch (index)
    {
    case 0:
    case 2:
    {
        // Linear feedback shift registers: the exclusive or of bits 0 and 1 enters at the top.
        int top = index == 0 ? 14 : 15;
        int s = 1;
        for (int i = 0; i < kDrumWaveLength; i++)
        {
            wave[i] = (s & 1) ? 1.0 : -1.0;
            s = (s >> 1) + (((s + (s >> 1)) & 1) << top);
        }
        break;
    }
    case 1:
        for (int i = 0; i < kDrumWaveLength; i++) wave[i] = DrawFraction() * 2.0f - 1.0f;
        break;
    case 3:
    {
        int s = 1;
        for (int i = 0; i < kDrumWaveLength; i++)
        {
            wave[i] = (s & 1) ? 1.0 : -1.0;
            int h = s >> 1;
            s = ((s + h) & 1) ? h + 40 : h;
        }
        break;
    }
    case 4:
    {
        // Band noise: a flat band an octave wide, a quieter band above it, random phases.
        for (int k = 1024; k < 2048; k++)
        {
            float phase = (DrawFraction() * kEnginePi) * 2.0f;
            float amplitude = 2.0f;
            wave[k] = amplitude * std::cos(phase);
            wave[kDrumWaveLength - k] = amplitude * std::sin(phase);
        }
        for (int k = 2048; k < 16384; k++)
        {
            float phase = (DrawFraction() * kEnginePi) * 2.0f;
            float amplitude = 0.25f;
            wave[k] = amplitude * std::cos(phase);
            wave[kDrumWaveLength - k] = amplitude * std::sin(phase);
        }
        InverseRealFourierTransform(slot);
        float scale = 1.0f / std::sqrt(static_cast<float>(kDrumWaveLength));
        for (int i = 0; i < kDrumWaveLength; i++) wave[i] *= scale;
        break;
    }
    }
}

void BeepBoxConfig::DrawNoiseSpectrum(Array<double>& spectrum, int lowOctave, int highOctave,
                                      int lowPower, int highPower, int overallSlope)
{
    const int referenceLength = 32768;
    int start = static_cast<int>(std::pow(2.0, lowOctave));
    int end = static_cast<int>(std::pow(2.0, highOctave));
    for (int k = start; k < end; k++)
    {
        int mirror = referenceLength - k;
        float log2k = std::log(static_cast<float>(k)) / kLn2;
        float amplitude = std::pow(2.0f, (log2k - static_cast<float>(lowOctave)) *
                                                 static_cast<float>(highPower - lowPower) /
                                                 static_cast<float>(highOctave - lowOctave) +
                                             static_cast<float>(lowPower));
        amplitude *= static_cast<float>(
            std::pow(static_cast<double>(static_cast<float>(k) * 0.00048828125f), overallSlope));
        float phase = (DrawFraction() * kEnginePi) * 2.0f;
        // Element access grows the array for an index past its end; a negative mirror index (a
        // range past the fixed length) reaches no storage.
        spectrum[k] = amplitude * std::cos(phase);
        spectrum[mirror] = amplitude * std::sin(phase);
    }
}

void BeepBoxConfig::ScaleElementsByFactor(Array<double>& x, float factor)
{
    double f = factor;
    for (int i = 0; i < x.Size(); i++) x.Data()[i] *= f;
}

void BeepBoxConfig::InverseRealFourierTransform(Array<double>& x)
{
    const int n = x.Size();
    int passes = 0;
    if (!IsPowerOfTwo(n))
        gConsole.Out("BeepBox Error: Need pow^2 index!");
    else
        passes = RoundedLog2(n);
    if (n < 4)
    {
        gConsole.Out("BeepBox Error: FFT Array length must be at least 4!");
        return;
    }
    double* d = x.Data();

    for (int p = passes - 1; p >= 2; p--)
    {
        const int sub = 1 << p;
        const int mid = sub / 2;
        const int stride = sub * 2;
        const float angle = (kEnginePi + kEnginePi) / static_cast<float>(stride);
        const double cs = std::cos(angle);
        const double sn = std::sin(angle);
        const double oscillator = 2.0 * cs;
        for (int a = 0; a < n; a += stride)
        {
            const int b = a + sub;
            const int e = b + sub;
            const double ra = d[a];
            const double ib = d[b];
            d[a] = ra + ib;
            d[a + mid] = 2.0 * d[a + mid];
            d[b] = ra - ib;
            d[b + mid] = 2.0 * d[b + mid];
            double c = cs;
            double s = -sn;
            double cPrev = 1.0;
            double sPrev = 0.0;
            for (int j = 1; j < mid; j++)
            {
                const double r0 = d[a + j];
                const double r1 = d[b - j];
                const double i0 = d[b + j];
                const double i1 = d[e - j];
                const double tA = r0 - r1;
                const double tB = i0 + i1;
                d[a + j] = r0 + r1;
                d[b - j] = i1 - i0;
                d[b + j] = c * tA - s * tB;
                d[e - j] = s * tA + c * tB;
                const double cNext = oscillator * c - cPrev;
                const double sNext = oscillator * s - sPrev;
                cPrev = c;
                sPrev = s;
                c = cNext;
                s = sNext;
            }
        }
    }

    // The four-point pass; a length that is not a multiple of 4 leaves its last entries alone
    // rather than reading past the end.
    for (int i = 0; i + 3 < n; i += 4)
    {
        const double r0 = d[i];
        const double r1 = 2.0 * d[i + 1];
        const double i2 = d[i + 2];
        const double i3 = 2.0 * d[i + 3];
        const double tA = r0 + i2;
        const double tB = r0 - i2;
        d[i] = r1 + tA;
        d[i + 1] = tA - r1;
        d[i + 2] = tB + i3;
        d[i + 3] = tB - i3;
    }
    ReverseIndexBits(x);
}

void BeepBoxConfig::ReverseIndexBits(Array<double>& x)
{
    const int n = x.Size();
    int bits = 0;
    if (IsPowerOfTwo(n))
    {
        bits = RoundedLog2(n);
        if (bits > 16)
        {
            gConsole.Out("BeepBox Error: Array too long to reverse index bits (more than 65536)!");
            return;
        }
    }
    else
    {
        gConsole.Out("BeepBox Error: Need pow^2 index!");
    }
    double* d = x.Data();
    for (int i = 0; i < n; i++)
    {
        int r = static_cast<int>(ReverseBits16(static_cast<unsigned>(i)) >> (16 - bits));
        if (i < r)
        {
            double held = d[i];
            d[i] = d[r];
            d[r] = held;
        }
    }
}
