// The sound files the build made: every effect and loop of the sound list is in the package's
// sounds folder, decodes, sounds, has a sane length, and loops join without a click. The maker
// run again gives the same bytes.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/sound_list_expected.h"

using soundlisttest::kExpectedSounds;
using soundlisttest::Kind;

namespace
{

// Checks the sounds in the package folder against the expected list, then runs the maker itself in
// a temporary folder. WavPath turns a listed asset name into a file path, Decode reads that file
// as float samples for the level and length checks, and SoundFilesReadBytes fetches raw bytes for
// exact comparisons. Entries of kind SoundStream are left out of the sound checks and have a test
// of their own that expects no file.
std::string const kSoundsDir = std::string(BRINDLEMARK_PACKAGE_DIR) + "/sounds/";

// The file path of an asset name: "sounds://bubble/bubble1" -> <package>/sounds/bubble/bubble1.wav
std::string WavPath(char const* assetName)
{
    std::string name = assetName;
    std::string const prefix = "sounds://";
    EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
    return kSoundsDir + name.substr(prefix.size()) + ".wav";
}

struct SoundFilesDecoded
{
    SF_INFO info{};
    std::vector<float> samples;
};

// False when the file cannot be opened and also when fewer frames arrive than its header promises,
// so a cut-off file fails too.
bool Decode(std::string const& path, SoundFilesDecoded& out)
{
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &out.info);
    if (!file) return false;
    // A frame holds one sample per channel, and sf_readf_float counts in frames, so the buffer
    // needs frames times channels floats.
    out.samples.resize(static_cast<size_t>(out.info.frames * out.info.channels));
    sf_count_t got = sf_readf_float(file, out.samples.data(), out.info.frames);
    sf_close(file);
    return got == out.info.frames;
}

// A file that cannot be opened gives an empty string, not an error, so callers comparing two files
// must also check for emptiness.
std::string SoundFilesReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

TEST(SoundFiles, EveryEffectAndLoopIsMadeAndSoundsRight)
{
    for (auto const& want : kExpectedSounds)
    {
        if (want.kind == Kind::SoundStream) continue;  // the music maker's
        SCOPED_TRACE(want.member);
        std::string const path = WavPath(want.assetName);
        SoundFilesDecoded d;
        // With no open handle to ask, sf_strerror(nullptr) reports why the last sf_open failed.
        ASSERT_TRUE(Decode(path, d)) << path << ": " << sf_strerror(nullptr);
        EXPECT_EQ(d.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(d.info.channels, 1);
        EXPECT_EQ(d.info.samplerate, 44100);

        // For example, 22050 frames at 44100 a second are 0.5 seconds, the shortest loop accepted.
        double const seconds = static_cast<double>(d.info.frames) / d.info.samplerate;
        if (want.kind == Kind::SoundLoop)
        {
            EXPECT_GE(seconds, 0.5);
            EXPECT_LE(seconds, 10.0);
        }
        else
        {
            EXPECT_GE(seconds, 0.02);
            EXPECT_LE(seconds, 3.0);
        }

        double peak = 0.0, energy = 0.0;
        for (float s : d.samples)
        {
            peak = std::max(peak, static_cast<double>(std::fabs(s)));
            energy += static_cast<double>(s) * s;
        }
        // The level over the whole length catches what the peak misses: one lone sample of 0.5 in
        // a second of silence passes the peak test, but its rms is about 0.5 / 210 = 0.002.
        double const rms = std::sqrt(energy / static_cast<double>(d.samples.size()));
        EXPECT_GT(peak, 0.3);
        EXPECT_LE(peak, 0.95);  // headroom: no clipping
        EXPECT_GT(rms, 0.03);

        if (want.kind == Kind::SoundLoop)
        {
            // Both ends near zero and on either side of one crossing: the join is silent.
            float first = d.samples.front(), last = d.samples.back();
            EXPECT_LT(std::fabs(first), 0.01f);
            EXPECT_LT(std::fabs(last), 0.01f);
            EXPECT_LT(std::fabs(first - last), 0.02f);
        }
    }
}

TEST(SoundFiles, MusicStreamsAreNotMadeHere)
{
    // The sound maker leaves the streams to the music maker: it must never write a placeholder.
    for (auto const& want : kExpectedSounds)
    {
        if (want.kind != Kind::SoundStream) continue;
        EXPECT_FALSE(std::filesystem::exists(WavPath(want.assetName))) << want.assetName;
    }
}

TEST(SoundFiles, TheMakerGivesTheSameBytesEveryRun)
{
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array, and
    // dir is copied from it only afterwards.
    char dirTemplate[] = "/tmp/sound_maker_test_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string const dir = dirTemplate;
    // The maker takes the manifest, the output folder and a stamp file; the single quotes keep
    // paths with spaces whole in the shell.
    std::string const command = std::string("'") + SOUND_MAKER + "' '" + SOUND_MANIFEST + "' '" +
                                dir + "/sounds' '" + dir + "/stamp'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (auto const& want : kExpectedSounds)
    {
        if (want.kind == Kind::SoundStream) continue;
        SCOPED_TRACE(want.member);
        std::string const made = WavPath(want.assetName);
        // Cuts the package folder off the path, leaving for example bubble/bubble1.wav to look up
        // under the new folder.
        std::string const again = dir + "/sounds/" + made.substr(kSoundsDir.size());
        std::string bytes = SoundFilesReadBytes(again);
        EXPECT_FALSE(bytes.empty());
        // Compared inside EXPECT_TRUE so a mismatch does not print two whole binary files.
        EXPECT_TRUE(bytes == SoundFilesReadBytes(made));
    }
    std::filesystem::remove_all(dir);
}

TEST(SoundFiles, TheMakerRefusesABrokenManifestAndNamesTheLine)
{
    char dirTemplate[] = "/tmp/sound_maker_test_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string const dir = dirTemplate;
    {
        std::ofstream manifest(dir + "/bad.manifest");
        manifest << "# a\nmSndA Sound a | wave=sine\nmSndB Sound b | wave=sine lpf=x\n";
    }
    // Sends the maker's error output to a file, so the message can be matched in full, with
    // nothing before or after it.
    std::string const command = std::string("'") + SOUND_MAKER + "' '" + dir + "/bad.manifest' '" +
                                dir + "/out' '" + dir + "/stamp' 2>'" + dir + "/err'";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(SoundFilesReadBytes(dir + "/err"),
              dir + "/bad.manifest:3: mSndB: layer 1: bad number 'x' for lpf\n");
    // A refused manifest must leave no stamp behind, since the stamp would mark the run as done.
    EXPECT_FALSE(std::filesystem::exists(dir + "/stamp"));
    std::filesystem::remove_all(dir);
}
