// Test helper: WAV files made in memory (16-bit PCM, little-endian RIFF).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest
{

inline void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void Put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Interleaved 16-bit samples with the given channel count and rate.
inline std::string MakeWav(std::vector<int16_t> const& samples, int channels, int rate)
{
    std::string out = "RIFF";
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    Put32(out, 36 + data);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, data);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

// A mono file holding one constant value for the given number of frames.
inline std::string ConstantWav(int frames, int16_t value, int rate)
{
    return MakeWav(std::vector<int16_t>(static_cast<size_t>(frames), value), 1, rate);
}

}  // namespace soundtest
