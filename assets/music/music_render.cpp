#include "music_render.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/zarn_random.h"
#include "engine/zarn_string.h"
#include "engine/zarn_string_std.h"
#include "music/synth.h"

namespace
{

// The noise drums draw their waves from gRandom, which the game seeds from the clock. Rendered
// music is built into the package, so its noise comes from this fixed seed instead: every build
// makes the same files.
constexpr int kDrumNoiseSeed = 2718281;

// Builds the drum waves, once per process, from kDrumNoiseSeed, leaving gRandom as it was.
void BuildDrumWavesOnce()
{
    static const bool built = [] {
        const ZarnRandom kept = gRandom;
        gRandom.Seed(kDrumNoiseSeed);
        BuildBeepBoxDrumWaves();
        gRandom = kept;
        return true;
    }();
    (void)built;
}

// Loads the text into the stream at the music rate; the song must loop as a whole.
void LoadSong(BeepBox& stream, const std::string& songText)
{
    BuildDrumWavesOnce();
    stream.fixedRate = static_cast<float>(kMusicSampleRate);
    if (!stream.Load(FromStdString(songText)))
        throw std::runtime_error("the song text does not decode");
    const BeepBoxSong& song = *stream.GetSong();
    if (song.loopStart != 0 || song.loopLength != song.barCount)
        throw std::runtime_error("the song must loop from its first bar to its last");
}

int64_t LoopFrames(BeepBox& stream)
{
    const BeepBoxSong& song = *stream.GetSong();
    // Every tick is a whole number of samples; a part is four ticks.
    return static_cast<int64_t>(stream.GetSamplesPerArpeggio()) * 4 * song.partsPerBeat *
           song.beatsPerBar * song.loopLength;
}

// The CRC of an Ogg page: polynomial 0x04C11DB7, most significant bit first, starting from 0.
uint32_t OggCrc(const unsigned char* data, size_t size)
{
    // Built once, on first use, safely from any thread.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; i++)
        {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; b++) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; i++) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

void PutLittleEndian32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; i++) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// libsndfile gives each Ogg stream a random serial number, so the same samples would make
// different bytes on every build. Every page gets the same fixed serial instead, and its
// checksum is made again. Throws when the bytes are not a sequence of whole Ogg pages.
void FixOggSerial(std::vector<unsigned char>& bytes)
{
    const uint32_t kSerial = 0x4B4D5242;  // "BRMK"
    size_t at = 0;
    while (at < bytes.size())
    {
        unsigned char* page = bytes.data() + at;
        if (bytes.size() - at < 27 || std::memcmp(page, "OggS", 4) != 0)
            throw std::runtime_error("the encoder wrote something that is not an Ogg page");
        const size_t segments = page[26];
        if (bytes.size() - at < 27 + segments)
            throw std::runtime_error("the encoder wrote a cut-off Ogg page");
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; i++) size += page[27 + i];
        if (bytes.size() - at < size)
            throw std::runtime_error("the encoder wrote a cut-off Ogg page");
        PutLittleEndian32(page + 14, kSerial);
        PutLittleEndian32(page + 22, 0);
        PutLittleEndian32(page + 22, OggCrc(page, size));
        at += size;
    }
}

void Render(BeepBox& stream, short* out, int64_t frames)
{
    const int64_t block = 4096;
    for (int64_t at = 0; at < frames; at += block)
    {
        const int64_t n = frames - at < block ? frames - at : block;
        BeepBoxCallback(out + at, static_cast<unsigned int>(n), &stream);
    }
}

}  // namespace

int64_t SongLoopFrames(const std::string& songText)
{
    BeepBox stream;
    LoadSong(stream, songText);
    return LoopFrames(stream);
}

std::vector<short> RenderSongPasses(const std::string& songText, int passes, float volume)
{
    BeepBox stream;
    LoadSong(stream, songText);
    stream.volume = volume;
    const int64_t frames = LoopFrames(stream);
    std::vector<short> samples(static_cast<size_t>(frames) * static_cast<size_t>(passes));
    for (int pass = 0; pass < passes; pass++)
        Render(stream, samples.data() + pass * frames, frames);
    return samples;
}

float LevelledSongVolume(const std::string& songText)
{
    const std::vector<short> both = RenderSongPasses(songText, 2);
    int peak = 0;
    for (size_t i = both.size() / 2; i < both.size(); i++)
        peak = std::max(peak, std::abs(static_cast<int>(both[i])));
    if (peak == 0) throw std::runtime_error("the song is silent");
    return static_cast<float>(kMusicPeak * 32767.0 / peak);
}

std::vector<short> RenderSongLoop(const std::string& songText)
{
    // The first pass only brings the synthesiser round to where the loop starts again.
    std::vector<short> both = RenderSongPasses(songText, 2, LevelledSongVolume(songText));
    return std::vector<short>(both.begin() + static_cast<std::ptrdiff_t>(both.size() / 2),
                              both.end());
}

void WriteOggStereo(const std::string& path, const std::vector<short>& samples, double quality)
{
    const std::string temporary = path + ".part";
    SF_INFO info{};
    info.samplerate = kMusicSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (!sf_format_check(&info))
        throw std::runtime_error("this libsndfile cannot write Ogg Vorbis");
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot create " + temporary + ": " + sf_strerror(nullptr));
    bool ok = sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality)) == SF_TRUE;
    std::vector<short> frames;
    const size_t block = 65536;
    for (size_t at = 0; ok && at < samples.size(); at += block)
    {
        const size_t n = samples.size() - at < block ? samples.size() - at : block;
        frames.resize(n * 2);
        for (size_t i = 0; i < n; i++) frames[i * 2] = frames[i * 2 + 1] = samples[at + i];
        ok = sf_writef_short(file, frames.data(), static_cast<sf_count_t>(n)) ==
             static_cast<sf_count_t>(n);
    }
    std::string error = ok ? "" : sf_strerror(file);
    if (sf_close(file) != 0 && ok)
    {
        ok = false;
        error = "closing failed";
    }
    if (ok)
    {
        std::vector<unsigned char> bytes;
        {
            std::ifstream in(temporary, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            ok = !in.bad();
        }
        try
        {
            if (ok) FixOggSerial(bytes);
        }
        catch (const std::runtime_error& e)
        {
            ok = false;
            error = e.what();
        }
        if (ok)
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            out.close();
            ok = static_cast<bool>(out);
            if (!ok) error = "cannot write " + temporary;
        }
    }
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + path + (error.empty() ? "" : ": " + error));
    }
}
