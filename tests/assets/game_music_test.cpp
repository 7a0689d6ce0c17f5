// The game's music: the songs as the game's decoder reads them, their rendering into seamless
// loops, the Ogg Vorbis writer, and the streams the music maker left in the package folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/music/game_songs.h"
#include "assets/music/music_render.h"
#include "assets/sounds/sound_manifest.h"
#include "engine/zarn_string.h"
#include "engine/zarn_string_std.h"
#include "music/song.h"
#include "platform/os_sound_decode.h"

namespace
{

const GameSong& SongNamed(const std::string& name)
{
    for (const GameSong& song : GameSongs())
        if (song.name == name) return song;
    throw std::runtime_error("no song " + name);
}

std::vector<std::string> SongNames()
{
    std::vector<std::string> names;
    for (const GameSong& song : GameSongs()) names.push_back(song.name);
    return names;
}

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Decoded
{
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved
    int64_t Frames() const
    {
        return channels ? static_cast<int64_t>(samples.size()) / channels : 0;
    }
};

// Decodes a file through the sound core's decoder, as the game's streams do.
bool DecodeFile(const std::string& path, Decoded& out)
{
    std::vector<char> bytes = ReadBytes(path);
    Sound_Core::SoundDecoder decoder;
    if (!decoder.Open(bytes.data(), static_cast<int64_t>(bytes.size()))) return false;
    out.channels = decoder.OutChannels();
    out.rate = decoder.SampleRate();
    std::vector<float> block(static_cast<size_t>(4096 * out.channels));
    for (;;)
    {
        const int n = decoder.Read(block.data(), 4096);
        if (n <= 0) break;
        out.samples.insert(out.samples.end(), block.begin(), block.begin() + n * out.channels);
    }
    return true;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "musicXXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
        mPath = buffer.data();
    }
    ~TempFolder() { std::filesystem::remove_all(mPath); }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

}  // namespace

// The music maker makes exactly the streams that the sound list leaves to it.
TEST(GameMusic, OneSongForEveryMusicStreamOfTheSoundList)
{
    std::string text;
    ASSERT_TRUE(
        soundmaker::ReadWholeFile(BRINDLEMARK_SOURCE_DIR "/assets/sounds/sounds.manifest", text));
    std::vector<soundmaker::ManifestEntry> entries;
    std::string error;
    ASSERT_TRUE(soundmaker::ParseManifest(text, entries, error)) << error;
    std::set<std::string> streams;
    for (const auto& entry : entries)
        if (entry.kind == soundmaker::SoundKind::SoundStream && entry.recipe.empty())
            streams.insert(entry.file);
    const std::vector<std::string> names = SongNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), streams);
    EXPECT_EQ(names.size(), streams.size());  // no song twice
    EXPECT_EQ(streams.size(), 6u);
}

// Each song text decodes with the game's decoder into the channels, bars and patterns written.
TEST(GameMusic, SongTextsDecodeAsWritten)
{
    for (const GameSong& g : GameSongs())
    {
        SCOPED_TRACE(g.name);
        const SongSketch& sketch = g.sketch;
        const std::string text = WriteSongText(sketch);
        BeepBoxSong song;
        ASSERT_TRUE(song.Load(FromStdString(text)));
        int pitchChannels = 0;
        size_t patterns = 0;
        for (const SketchChannel& c : sketch.channels)
        {
            pitchChannels += c.drum ? 0 : 1;
            patterns = std::max(patterns, c.patterns.size());
        }
        EXPECT_EQ(song.pitchChannelCount, pitchChannels);
        EXPECT_EQ(song.drumChannelCount, static_cast<int>(sketch.channels.size()) - pitchChannels);
        EXPECT_GE(song.pitchChannelCount, 3);  // lead, harmony, bass
        EXPECT_GE(song.drumChannelCount, 1);
        ASSERT_EQ(song.channels.GetCount(), static_cast<int>(sketch.channels.size()));
        const int bars = static_cast<int>(sketch.channels[0].arrangement.size());
        EXPECT_EQ(song.barCount, bars);
        EXPECT_EQ(song.loopStart, 0);
        EXPECT_EQ(song.loopLength, bars);
        EXPECT_EQ(song.patternsPerChannel, static_cast<int>(patterns));
        EXPECT_EQ(song.tempo, sketch.tempo);
        EXPECT_EQ(song.beatsPerBar, sketch.beatsPerBar);
        EXPECT_EQ(song.partsPerBeat, SketchPartsPerBeat(sketch.rhythm));
        const int barParts = song.beatsPerBar * song.partsPerBeat;
        for (size_t c = 0; c < sketch.channels.size(); c++)
        {
            const SketchChannel& channel = sketch.channels[c];
            BeepBoxSong::Channel& decoded = *song.channels[static_cast<int>(c)];
            ASSERT_EQ(decoded.bars.Size(), bars);
            for (int b = 0; b < bars; b++)
            {
                const std::string& name = channel.arrangement[static_cast<size_t>(b)];
                const int number = decoded.bars.Data()[b];
                if (name == ".")
                {
                    EXPECT_EQ(number, 0);
                    continue;
                }
                ASSERT_GE(number, 1);
                EXPECT_EQ(channel.patterns[static_cast<size_t>(number - 1)].first, name);
            }
            for (size_t p = 0; p < channel.patterns.size(); p++)
            {
                int notes = 0;
                for (const SketchNote& n :
                     ReadSketchPattern(channel, channel.patterns[p].second, barParts))
                    notes += n.pitches.empty() ? 0 : 1;
                EXPECT_EQ(decoded.patterns[static_cast<int>(p)]->notes.GetCount(), notes)
                    << channel.patterns[p].first;
            }
        }
    }
}

// The planned length of each loop: ticks of the loop times whole samples per tick, where a tick
// lasts 44100 * 60 / (parts per beat * beats per minute * 4) samples, rounded down.
TEST(GameMusic, LoopLengths)
{
    struct Case
    {
        const char* name;
        int64_t frames;
    };
    const Case cases[] = {
        {"music_title__STREAM", 1272LL * 4 * 4 * 4 * 24},      // 130 bpm, 24 bars of 4 beats
        {"music_gameplay1__STREAM", 1095LL * 4 * 4 * 4 * 32},  // 151 bpm, 32 bars
        {"music_gameplay2__STREAM", 1014LL * 4 * 4 * 4 * 32},  // 163 bpm, 32 bars
        {"music_gameplay3__STREAM", 1575LL * 4 * 3 * 4 * 28},  // 140 bpm, triplets, 28 bars
        {"music_eraser__STREAM", 1378LL * 4 * 4 * 4 * 20},     // 120 bpm, 20 bars
        {"youcanlevelup__STREAM", 1014LL * 4 * 4 * 4 * 24},    // 163 bpm, 24 bars
    };
    for (const Case& c : cases)
    {
        const int64_t frames = SongLoopFrames(WriteSongText(SongNamed(c.name).sketch));
        EXPECT_EQ(frames, c.frames) << c.name;
        const double seconds = static_cast<double>(frames) / kMusicSampleRate;
        EXPECT_GE(seconds, 30.0) << c.name;
        EXPECT_LE(seconds, 90.0) << c.name;
    }
}

TEST(GameMusic, RenderRefusesWhatDoesNotLoop)
{
    EXPECT_THROW(SongLoopFrames("#7"), std::runtime_error);
    EXPECT_THROW(RenderSongLoop("not a song"), std::runtime_error);
    // A song that loops only its second half: the loop would not hold the whole song.
    std::string text = WriteSongText(SongNamed("music_eraser__STREAM").sketch);
    text += "l00e00";  // loop start 0, loop length 1 bar
    EXPECT_THROW(SongLoopFrames(text), std::runtime_error);
}

TEST(OggWriter, WritesStereoVorbisAndRenamesIntoPlace)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/tone.ogg";
    std::vector<short> samples(44100);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<short>(
            12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / 44100.0));
    WriteOggStereo(path, samples, 0.4);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    Decoded d;
    ASSERT_TRUE(DecodeFile(path, d));
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    ASSERT_EQ(d.Frames(), 44100);
    double error = 0;
    double signal = 0;
    for (int64_t i = 0; i < d.Frames(); i++)
    {
        const double want = samples[static_cast<size_t>(i)] / 32768.0;
        for (int c = 0; c < 2; c++)
        {
            const double got = d.samples[static_cast<size_t>(i * 2 + c)];
            error += (got - want) * (got - want);
            signal += want * want;
        }
    }
    EXPECT_LT(error, signal * 0.001);  // better than 30 dB

    // Writing again replaces the file.
    WriteOggStereo(path, std::vector<short>(1000, 0), 0.4);
    Decoded again;
    ASSERT_TRUE(DecodeFile(path, again));
    EXPECT_EQ(again.Frames(), 1000);
}

TEST(OggWriter, SameSamplesSameBytes)
{
    TempFolder folder;
    std::vector<short> samples(30000);
    uint32_t noise = 1;
    for (short& v : samples)
    {
        noise = noise * 1664525u + 1013904223u;
        v = static_cast<short>(static_cast<int>(noise >> 20) - 2048);
    }
    WriteOggStereo(folder.Path() + "/a.ogg", samples, 0.4);
    WriteOggStereo(folder.Path() + "/b.ogg", samples, 0.4);
    const std::vector<char> a = ReadBytes(folder.Path() + "/a.ogg");
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, ReadBytes(folder.Path() + "/b.ogg"));
    // Every page carries the fixed serial number ("BRMK"), and the file still decodes whole,
    // so the pages' checksums were made again.
    for (size_t at = 0; at + 27 < a.size();)
    {
        ASSERT_EQ(std::string(a.data() + at, 4), "OggS");
        EXPECT_EQ(std::string(a.data() + at + 14, 4), "BRMK");
        const size_t segments = static_cast<unsigned char>(a[at + 26]);
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; i++) size += static_cast<unsigned char>(a[at + 27 + i]);
        at += size;
    }
    Decoded d;
    ASSERT_TRUE(DecodeFile(folder.Path() + "/a.ogg", d));
    EXPECT_EQ(d.Frames(), 30000);
}

TEST(OggWriter, FailureLeavesTheOldFile)
{
    TempFolder folder;
    // No folder to write in: nothing is made.
    const std::string missing = folder.Path() + "/none/tone.ogg";
    EXPECT_THROW(WriteOggStereo(missing, std::vector<short>(100, 0), 0.4), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/none"));

    // A file that cannot be replaced (its name is taken by a folder) stays as it was, and the
    // temporary file is cleaned up.
    const std::string taken = folder.Path() + "/taken.ogg";
    std::filesystem::create_directory(taken);
    std::filesystem::create_directory(taken + "/inside");
    EXPECT_THROW(WriteOggStereo(taken, std::vector<short>(100, 0), 0.4), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(taken + "/inside"));
    EXPECT_FALSE(std::filesystem::exists(taken + ".part"));
}

// ---- Per song ------------------------------------------------------------------------------

class MusicStream : public testing::TestWithParam<std::string>
{
};

// The loop is exactly what the synthesiser plays when it comes round again: a third pass gives
// the samples of the second, so the rendered pass, played over and over, is the same as the
// song playing on without end.
TEST_P(MusicStream, LoopRepeatsAsTheSynthesiserPlaysOn)
{
    const std::string text = WriteSongText(SongNamed(GetParam()).sketch);
    const int64_t frames = SongLoopFrames(text);
    const float volume = LevelledSongVolume(text);
    EXPECT_GE(volume, 1.0f);  // the limiter never leaves a song louder than the level
    const std::vector<short> passes = RenderSongPasses(text, 3, volume);
    ASSERT_EQ(static_cast<int64_t>(passes.size()), 3 * frames);
    int worst = 0;
    int peak = 0;
    double sum = 0;
    for (int64_t i = 0; i < frames; i++)
    {
        const int second = passes[static_cast<size_t>(frames + i)];
        const int third = passes[static_cast<size_t>(2 * frames + i)];
        worst = std::max(worst, std::abs(second - third));
        peak = std::max(peak, std::abs(second));
        sum += static_cast<double>(second) * second;
    }
    // Reverb that has almost died away may leave a last bit of difference.
    EXPECT_LE(worst, 2);
    EXPECT_NEAR(peak / 32767.0, kMusicPeak, 0.002);
    EXPECT_GT(std::sqrt(sum / static_cast<double>(frames)), 0.08 * 32768);

    // The loop written out is that second pass.
    const std::vector<short> loop = RenderSongLoop(text);
    ASSERT_EQ(static_cast<int64_t>(loop.size()), frames);
    EXPECT_TRUE(std::equal(loop.begin(), loop.end(), passes.begin() + frames));
}

TEST_P(MusicStream, FileIsTheRenderedLoop)
{
    const GameSong& g = SongNamed(GetParam());
    const std::string path = std::string(BRINDLEMARK_PACKAGE_DIR "/sounds/") + g.name + ".ogg";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    Decoded d;
    ASSERT_TRUE(DecodeFile(path, d)) << path;
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    const std::string text = WriteSongText(g.sketch);
    const int64_t frames = SongLoopFrames(text);
    ASSERT_EQ(d.Frames(), frames);

    // Both sides carry the mono mix.
    std::vector<float> left(static_cast<size_t>(frames));
    double sideDifference = 0;
    for (int64_t i = 0; i < frames; i++)
    {
        left[static_cast<size_t>(i)] = d.samples[static_cast<size_t>(2 * i)];
        sideDifference =
            std::max(sideDifference,
                     static_cast<double>(std::fabs(d.samples[static_cast<size_t>(2 * i)] -
                                                   d.samples[static_cast<size_t>(2 * i + 1)])));
    }
    EXPECT_LT(sideDifference, 0.02);

    // Audible all through (no two seconds of silence), and never clipped.
    double sum = 0;
    float peak = 0;
    for (float v : left)
    {
        sum += static_cast<double>(v) * v;
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(std::sqrt(sum / static_cast<double>(frames)), 0.08);
    EXPECT_LT(peak, 0.85f);  // the loop peaks at 0.7; the codec may overshoot a little
    for (int64_t at = 0; at + 88200 <= frames; at += 44100)
    {
        double window = 0;
        for (int64_t i = at; i < at + 88200; i++)
            window +=
                static_cast<double>(left[static_cast<size_t>(i)]) * left[static_cast<size_t>(i)];
        EXPECT_GT(std::sqrt(window / 88200.0), 0.01) << "quiet from sample " << at;
    }

    // The end joins the start: the step from the last sample to the first is no larger than
    // the steps at the song's other bar lines, the same kind of join (a bar may start with a
    // drum hit, so these steps are larger than those between neighbouring samples elsewhere).
    BeepBoxSong song;
    ASSERT_TRUE(song.Load(FromStdString(text)));
    const int64_t bar = frames / song.barCount;
    double barSteps = 0;
    for (int b = 1; b < song.barCount; b++)
        barSteps = std::max(barSteps,
                            static_cast<double>(std::fabs(left[static_cast<size_t>(b * bar)] -
                                                          left[static_cast<size_t>(b * bar - 1)])));
    const double seam = std::fabs(left[0] - left[static_cast<size_t>(frames - 1)]);
    EXPECT_LE(seam, barSteps * 1.25 + 0.02);

    // The file holds this song as it renders now (not an older one): the decoded samples
    // follow the synthesiser's within the codec's error.
    const std::vector<short> loop = RenderSongLoop(text);
    double error = 0;
    double signal = 0;
    for (int64_t i = 0; i < frames; i++)
    {
        const double want = loop[static_cast<size_t>(i)] / 32768.0;
        const double got = left[static_cast<size_t>(i)];
        error += (got - want) * (got - want);
        signal += want * want;
    }
    EXPECT_LT(error, signal * 0.1) << "signal to error below 10 dB";
}

INSTANTIATE_TEST_SUITE_P(Songs, MusicStream, testing::ValuesIn(SongNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find("__"));
                         });

// ---- The maker program ---------------------------------------------------------------------

namespace
{

int RunMaker(const std::string& manifest, const std::string& folder, const std::string& stamp,
             const std::string& output)
{
    const std::string command = std::string("'") + MUSIC_MAKER + "' '" + manifest + "' '" + folder +
                                "' '" + stamp + "' >'" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path)
{
    const std::vector<char> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// A fresh run makes the same bytes as the build did, and writes its stamp.
TEST(MusicMaker, MakesTheSameFilesAsTheBuild)
{
    TempFolder folder;
    const std::string out = folder.Path() + "/sounds";
    ASSERT_EQ(RunMaker(BRINDLEMARK_SOURCE_DIR "/assets/sounds/sounds.manifest", out,
                       folder.Path() + "/stamp", folder.Path() + "/output.txt"),
              0)
        << ReadText(folder.Path() + "/output.txt");
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/stamp"));
    for (const GameSong& g : GameSongs())
    {
        const std::vector<char> made = ReadBytes(out + "/" + g.name + ".ogg");
        EXPECT_GT(made.size(), 10000u) << g.name;
        EXPECT_EQ(made, ReadBytes(BRINDLEMARK_PACKAGE_DIR "/sounds/" + g.name + ".ogg")) << g.name;
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out))
    {
        EXPECT_EQ(entry.path().extension(), ".ogg") << entry.path();  // no temporary files left
        files++;
    }
    EXPECT_EQ(files, GameSongs().size());
}

// The sound list and the songs must agree: a stream without a song, a song without a stream or
// an unreadable list stops the maker before it writes anything.
TEST(MusicMaker, RefusesASoundListThatDisagreesWithTheSongs)
{
    std::string manifest;
    ASSERT_TRUE(soundmaker::ReadWholeFile(BRINDLEMARK_SOURCE_DIR "/assets/sounds/sounds.manifest",
                                          manifest));
    struct Case
    {
        const char* name;
        std::string text;
        const char* message;
    };
    const std::string title = "mMusicTitle         SoundStream  music_title__STREAM      -\n";
    ASSERT_NE(manifest.find(title), std::string::npos);
    std::string withoutTitle = manifest;
    withoutTitle.erase(withoutTitle.find(title), title.size());
    const Case cases[] = {
        {"a stream without a song", manifest + "mMusicExtra SoundStream music_extra__STREAM -\n",
         "no song for the music stream \"music_extra__STREAM\""},
        {"a song without a stream", withoutTitle,
         "the sound list has no music stream \"music_title__STREAM\""},
        {"a broken list", manifest + "mBroken Nonsense broken -\n", "music_maker: "},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        const std::string path = folder.Path() + "/sounds.manifest";
        std::ofstream(path) << c.text;
        EXPECT_EQ(RunMaker(path, folder.Path() + "/sounds", folder.Path() + "/stamp",
                           folder.Path() + "/output.txt"),
                  1)
            << c.name;
        EXPECT_NE(ReadText(folder.Path() + "/output.txt").find(c.message), std::string::npos)
            << c.name << ": " << ReadText(folder.Path() + "/output.txt");
        EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/sounds")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/stamp")) << c.name;
    }
    TempFolder folder;
    EXPECT_EQ(RunMaker(folder.Path() + "/missing.manifest", folder.Path() + "/sounds",
                       folder.Path() + "/stamp", folder.Path() + "/output.txt"),
              1);
    EXPECT_NE(ReadText(folder.Path() + "/output.txt").find("cannot read"), std::string::npos);
}
