// The sound manifest against the sound list, and the effect synthesiser's recipes and output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/sound_list_expected.h"
#include "sfx_synth.h"
#include "sound_manifest.h"

using namespace soundmaker;
using soundlisttest::kExpectedSounds;

namespace
{

// Reads and parses the real manifest. The checks are EXPECT because ASSERT returns without a value
// and so cannot be used in a function that returns one; after a failure the caller gets whatever
// was parsed, possibly nothing, and the test is already marked as failed.
std::vector<ManifestEntry> ReadManifest()
{
    std::string text, error;
    EXPECT_TRUE(soundmaker::ReadWholeFile(SOUND_MANIFEST, text)) << SOUND_MANIFEST;
    std::vector<ManifestEntry> entries;
    EXPECT_TRUE(ParseManifest(text, entries, error)) << error;
    return entries;
}

// Translates the table's kind by name, so the two enums need not share numeric values.
SoundKind ToKind(soundlisttest::Kind kind)
{
    switch (kind)
    {
    case soundlisttest::Kind::Sound: return SoundKind::Sound;
    case soundlisttest::Kind::SoundStream: return SoundKind::SoundStream;
    case soundlisttest::Kind::SoundLoop: return SoundKind::SoundLoop;
    }
    // Reached just for a value that is none of the enumerators; it gives the function a result on
    // every path.
    return SoundKind::Sound;
}

// For recipes that must be valid. A refusal fails the test and prints the recipe with the parser's
// message, but the recipe is still returned, so callers that index its layers rely on the text
// being good.
Recipe Parse(std::string const& text)
{
    Recipe recipe;
    std::string error;
    EXPECT_TRUE(ParseRecipe(text, recipe, error)) << text << ": " << error;
    return recipe;
}

// The counterpart of Parse for recipes that must be refused: it hands back the message so that the
// test can compare the whole wording.
std::string ParseError(std::string const& text)
{
    Recipe recipe;
    std::string error;
    EXPECT_FALSE(ParseRecipe(text, recipe, error)) << text;
    return error;
}

// Does the same for manifest text, where the message also carries the line at fault.
std::string ManifestError(std::string const& text)
{
    std::vector<ManifestEntry> entries;
    std::string error;
    EXPECT_FALSE(ParseManifest(text, entries, error)) << text;
    return error;
}

}  // namespace

TEST(SoundManifest, ListsEveryMemberOfTheSoundListInOrder)
{
    std::vector<ManifestEntry> entries = ReadManifest();
    // Stops on a different size, because the loop indexes the table by the manifest's entries.
    ASSERT_EQ(entries.size(), std::size(kExpectedSounds));
    int sounds = 0, streams = 0, loops = 0;
    for (size_t i = 0; i < entries.size(); i++)
    {
        auto const& want = kExpectedSounds[i];
        SCOPED_TRACE(want.member);
        // Checks the hand-written table itself: the row at index 0 must carry position 1.
        EXPECT_EQ(want.position, static_cast<int>(i) + 1);
        EXPECT_EQ(entries[i].member, want.member);
        EXPECT_EQ(entries[i].kind, ToKind(want.kind));
        EXPECT_EQ("sounds://" + entries[i].file, want.assetName);
        // Each comparison adds 1 or 0, so the three counters together come to the number of
        // entries.
        sounds += entries[i].kind == SoundKind::Sound;
        streams += entries[i].kind == SoundKind::SoundStream;
        loops += entries[i].kind == SoundKind::SoundLoop;
    }
    // 50 effects, the six music streams, three loops and the four variant sounds.
    EXPECT_EQ(sounds, 54);
    // With the 54 plain sounds, 6 streams and 3 loops account for all 63 entries.
    EXPECT_EQ(streams, 6);
    EXPECT_EQ(loops, 3);
}

TEST(SoundManifest, EveryEffectAndLoopHasAWorkingRecipeAndStreamsHaveNone)
{
    // The returned vector is kept alive for the whole loop, so the references to its entries stay
    // valid.
    for (ManifestEntry const& entry : ReadManifest())
    {
        SCOPED_TRACE(entry.member);
        if (entry.kind == SoundKind::SoundStream)
        {
            // A stream's recipe is written as "-" in the manifest, which the parser turns into an
            // empty string.
            EXPECT_TRUE(entry.recipe.empty());
            continue;
        }
        Recipe recipe = Parse(entry.recipe);
        EXPECT_FALSE(recipe.layers.empty());
        // Holds in both directions: a loop must give a length above zero, and a plain effect must
        // not give one, or it would be rendered as a loop.
        EXPECT_EQ(recipe.loop > 0.0, entry.kind == SoundKind::SoundLoop);
    }
}

// Each text holds one fault, and the message must name the line it is on.
TEST(SoundManifest, ReportsFaultsWithTheirLine)
{
    EXPECT_EQ(ManifestError("# c\nmA Sound a\n"), "line 2: expected: member kind file recipe");
    EXPECT_EQ(ManifestError("mA Sound a | wave=sine\n1b Sound b | wave=sine\n"),
              "line 2: bad member name '1b'");
    EXPECT_EQ(ManifestError("mA Noise a -\n"), "line 1: unknown kind 'Noise'");
    // A repeated name is reported where it occurs the second time. Members and files are checked
    // separately, as the next case shows with two members sharing one file.
    EXPECT_EQ(ManifestError("mA Sound a -\nmA Sound b -\n"), "line 2: member 'mA' listed twice");
    EXPECT_EQ(ManifestError("mA Sound a -\nmB Sound a -\n"), "line 2: file 'a' listed twice");
    // The backslash promises another line, but the text ends there.
    EXPECT_EQ(ManifestError("mA Sound a \\\n"), "line 1: continued past the end");
    // File names stay inside the sounds folder.
    for (char const* bad : {"../a", "/a", "a/../b", "a//b", "a/", "a.b", "a\\b", "./a"})
        EXPECT_EQ(ManifestError(std::string("mA Sound ") + bad + " -\n"),
                  std::string("line 1: bad file name '") + bad + "'");
}

// Covers what the parser does before it looks at fields: it drops comments and blank lines, joins
// continued lines and accepts runs of spaces.
TEST(SoundManifest, JoinsContinuedLinesAndSkipsComments)
{
    std::vector<ManifestEntry> entries;
    std::string error;
    ASSERT_TRUE(
        ParseManifest("# one\n\nmA  Sound  sub/a  peak=0.5 \\\n   | wave=sine\n"
                      "mB SoundStream b__STREAM -\n",
                      entries, error))
        << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].member, "mA");
    EXPECT_EQ(entries[0].file, "sub/a");
    // The spaces around the line break collapse to one, so a continued recipe reads the same as
    // one written on a single line.
    EXPECT_EQ(entries[0].recipe, "peak=0.5 | wave=sine");
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[1].kind, SoundKind::SoundStream);
    EXPECT_EQ(entries[1].recipe, "");
    EXPECT_EQ(entries[1].line, 5);
}

// Settings before the first '|' belong to the whole effect; each '|' after that opens a new layer.
TEST(SfxRecipe, ParsesEffectSettingsAndLayers)
{
    Recipe r = Parse(
        "peak=0.5 | wave=saw freq=300 to=600 arp=0,-5,7.5 arp_loop=1 times=3 seed=9"
        " | wave=noise lpf=1000 lpf_to=200 res=2 hpf=50 gain=0.25");
    EXPECT_EQ(r.peak, 0.5);
    ASSERT_EQ(r.layers.size(), 2u);
    EXPECT_EQ(r.layers[0].wave, Wave::Saw);
    EXPECT_EQ(r.layers[0].freq, 300.0);
    EXPECT_EQ(r.layers[0].to, 600.0);
    // Steps may be negative or fractional, and their order is kept.
    EXPECT_EQ(r.layers[0].arp, (std::vector<double>{0.0, -5.0, 7.5}));
    EXPECT_TRUE(r.layers[0].arpLoop);
    EXPECT_EQ(r.layers[0].times, 3);
    EXPECT_EQ(r.layers[0].seed, 9u);
    EXPECT_EQ(r.layers[1].wave, Wave::Noise);
    EXPECT_EQ(r.layers[1].lpfTo, 200.0);
    EXPECT_EQ(r.layers[1].gain, 0.25);
}

// Each row pairs a faulty recipe with its full message. Layers are numbered from 1, and a text
// that starts with '|' simply has no effect settings. A number too large for a double, such as
// 1e999, counts as a bad number and not as one out of range.
TEST(SfxRecipe, RefusesBadRecipes)
{
    struct
    {
        char const* text;
        char const* error;
    } const cases[] = {
        {"peak=0.5", "a recipe needs at least one layer after a '|'"},
        {"peak=2 | wave=sine", "peak must be above 0 and at most 1"},
        {"| wave=buzz", "layer 1: unknown wave 'buzz'"},
        {"| freq=abc", "layer 1: bad number 'abc' for freq"},
        {"| freq=1e999", "layer 1: bad number '1e999' for freq"},
        {"| freq=0", "layer 1: freq out of range"},
        {"| lpf=30000", "layer 1: lpf out of range"},
        {"| times=2.5", "layer 1: times must be a whole number"},
        {"| arp=1,,x", "layer 1: bad arpeggio step 'x'"},
        {"| wave=sine |", "empty layer"},
        {"| wave", "expected key=value, found 'wave'"},
        {"| colour=red", "layer 1: unknown layer setting 'colour'"},
        {"| attack=0 hold=0 release=0", "layer 1: silent (no attack, hold or release)"},
        {"tempo=3 | wave=sine", "unknown effect setting 'tempo'"},
    };
    for (auto const& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(SfxRender, OneShotsFollowTheEnvelopeAndReachThePeak)
{
    // Attack, hold and release add up to 0.21 s, or 9261 samples at 44100 Hz. The tolerance of
    // 0.005 s leaves about 220 samples for the trimming of the quiet end.
    std::vector<double> s =
        RenderRecipe(Parse("peak=0.5 | wave=sine freq=441 attack=0.01 hold=0.1 release=0.1"));
    // 0.21 s of sound, the silent end trimmed.
    EXPECT_NEAR(static_cast<double>(s.size()) / kSampleRate, 0.21, 0.005);
    double high = 0.0;
    for (double v : s) high = std::max(high, std::fabs(v));
    // The finished sound is scaled so that its loudest sample equals the recipe's peak, hence the
    // very small tolerance.
    EXPECT_NEAR(high, 0.5, 1e-12);
    EXPECT_EQ(s[0], 0.0);
    // 441 Hz: one cycle every 100 samples, so a quarter cycle into the hold is a crest.
    EXPECT_NEAR(s[1000 + 25], 0.5, 1e-3);
}

// Samples one wave at chosen points of its cycle, where sample 25 is a quarter and sample 75 three
// quarters of the way through.
TEST(SfxRender, EachWaveHasItsShape)
{
    auto render = [](char const* wave) {
        // 441 Hz: 100 samples a cycle.
        Recipe r = Parse(std::string("| wave=") + wave + " freq=441 attack=0 hold=0.01 release=0");
        // The hold of 0.01 s is 441 samples, exactly this buffer. With no attack or release the
        // envelope stays flat, and calling RenderLayer directly avoids the scaling to a peak, so
        // the raw wave is seen.
        std::vector<double> out(441, 0.0);
        RenderLayer(r.layers[0], out, 0, 0.0);
        return out;
    };
    std::vector<double> square = render("square");
    EXPECT_EQ(square[10], 1.0);
    EXPECT_EQ(square[60], -1.0);
    std::vector<double> triangle = render("triangle");
    EXPECT_NEAR(triangle[0], 0.0, 1e-9);
    EXPECT_NEAR(triangle[25], 1.0, 1e-9);
    EXPECT_NEAR(triangle[75], -1.0, 1e-9);
    // The saw starts at zero and rises, reaching 0.5 after a quarter cycle; it drops at the half
    // and is back at -0.5 by three quarters.
    std::vector<double> saw = render("saw");
    EXPECT_NEAR(saw[0], 0.0, 1e-9);
    EXPECT_NEAR(saw[25], 0.5, 1e-9);
    EXPECT_NEAR(saw[75], -0.5, 1e-9);
    std::vector<double> sine = render("sine");
    EXPECT_NEAR(sine[25], 1.0, 1e-9);
    // Noise has no fixed values to compare, so the mean size of its 441 samples just has to be
    // clearly above silence.
    std::vector<double> noise = render("noise");
    double sum = 0.0;
    for (double v : noise) sum += std::fabs(v);
    EXPECT_GT(sum / 441.0, 0.2);
}

// Rendering must depend on the recipe alone, so whole vectors are compared for exact equality. The
// last recipe differs from the first in nothing but its seed.
TEST(SfxRender, SameRecipeSameSamplesAndSeedsDiffer)
{
    char const* text = "| wave=noise freq=44100 lpf=3000 hold=0.05 seed=4";
    EXPECT_EQ(RenderRecipe(Parse(text)), RenderRecipe(Parse(text)));
    EXPECT_NE(RenderRecipe(Parse(text)),
              RenderRecipe(Parse("| wave=noise freq=44100 lpf=3000 hold=0.05 seed=5")));
}

TEST(SfxRender, PitchSweepsArpeggiosAndDelaysLandWhereTheySay)
{
    // Counting rising zero crossings over a stretch measures the pitch there.
    auto pitchAt = [](std::vector<double> const& s, size_t from, size_t count) {
        int crossings = 0;
        // Counts a crossing when a negative sample is followed by one at or above zero, which
        // happens once per cycle.
        for (size_t i = from + 1; i < from + count; i++) crossings += s[i - 1] < 0.0 && s[i] >= 0.0;
        // Cycles divided by seconds. Over 4410 samples, a tenth of a second, one crossing is worth
        // 10 Hz, so 80 crossings read as 800 Hz.
        return crossings * static_cast<double>(kSampleRate) / static_cast<double>(count);
    };
    std::vector<double> sweep =
        RenderRecipe(Parse("| wave=sine freq=200 to=800 sweep=0.1 attack=0 hold=0.3 release=0"));
    // The stretch is only 441 samples, where a single crossing is worth 100 Hz; that is why the
    // tolerance is so wide.
    EXPECT_NEAR(pitchAt(sweep, 0, 441), 200.0, 120.0);
    // Sample 8820 is 0.2 s in, well after the sweep of 0.1 s has ended, so the pitch must be
    // resting at its target.
    EXPECT_NEAR(pitchAt(sweep, 8820, 4410), 800.0, 20.0);

    std::vector<double> arp = RenderRecipe(
        Parse("| wave=sine freq=400 arp=0,12 arp_step=0.1 attack=0 hold=0.2 release=0"));
    // The first step lasts 0.1 s, or 4410 samples, at the base pitch. The second is 12 semitones
    // up, one octave, which doubles 400 Hz to 800.
    EXPECT_NEAR(pitchAt(arp, 0, 4410), 400.0, 20.0);
    EXPECT_NEAR(pitchAt(arp, 4410, 4410), 800.0, 20.0);

    std::vector<double> late =
        RenderRecipe(Parse("| wave=sine freq=400 attack=0 hold=0.05 release=0 delay=0.1"));
    // A delay of 0.1 s gives 4410 samples of exact silence, which must stay at the front of the
    // result.
    for (size_t i = 0; i < 4410; i++) ASSERT_EQ(late[i], 0.0) << i;
    // At 400 Hz a cycle is about 110 samples, so 27 samples in is close to the first crest.
    EXPECT_GT(std::fabs(late[4410 + 27]), 0.1);
}

TEST(SfxRender, FiltersCutWhatTheyShould)
{
    // Measures the root mean square of the second half of a layer, so that a filter's settling at
    // the start does not count. The buffer is a fifth of a second, the same length as the hold in
    // the recipes.
    auto level = [](char const* text) {
        std::vector<double> out(kSampleRate / 5, 0.0);
        RenderLayer(Parse(text).layers[0], out, 0, 0.0);
        double sum = 0.0;
        for (size_t i = out.size() / 2; i < out.size(); i++) sum += out[i] * out[i];
        return std::sqrt(sum / static_cast<double>(out.size() / 2));
    };
    double plain = level("| wave=sine freq=5000 attack=0 hold=0.2 release=0");
    // The limits are relative to the unfiltered tone. A 5000 Hz tone must nearly vanish behind a
    // 500 Hz low-pass, yet pass a 500 Hz high-pass almost unchanged.
    EXPECT_LT(level("| wave=sine freq=5000 attack=0 hold=0.2 release=0 lpf=500"), plain * 0.05);
    EXPECT_GT(level("| wave=sine freq=5000 attack=0 hold=0.2 release=0 hpf=500"), plain * 0.9);
    // The 50 Hz tone gets its own unfiltered level to be measured against.
    double low = level("| wave=sine freq=50 attack=0 hold=0.2 release=0");
    EXPECT_LT(level("| wave=sine freq=50 attack=0 hold=0.2 release=0 hpf=2000"), low * 0.05);
}

// A loop is played end to start, so the step from its last sample to its first must be as small as
// the sound allows or it would click.
TEST(SfxRender, LoopsHaveTheirLengthAndJoinAtTheirQuietestZeroCrossing)
{
    struct
    {
        char const* text;
        double nearZero;  // smooth sounds cross zero gently; a square's edges are steep
    } const cases[] = {
        {"peak=0.5 loop=1 | wave=noise freq=44100 hpf=1500 seed=3", 0.02},
        {"peak=0.5 loop=2 | wave=sine freq=61.3 trem=0.5 trem_rate=3.3", 0.02},
        {"peak=0.5 loop=0.5 | wave=square freq=300 lpf=700", 0.2},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.text);
        Recipe recipe = Parse(c.text);
        std::vector<double> loop = RenderRecipe(recipe);
        size_t const n = loop.size();
        // The length is exact, with no trimming: 0.5 s gives 22050 samples.
        ASSERT_EQ(n, static_cast<size_t>(std::llround(recipe.loop * kSampleRate)));
        // True when two neighbours lie on opposite sides of zero or when one of them is zero,
        // whichever way the wave is going.
        auto crosses = [](double a, double b) {
            return (a <= 0.0 && b >= 0.0) || (a >= 0.0 && b <= 0.0);
        };
        // How loud the crossing at the join is: the distance of both samples from zero, added
        // together.
        double const join = std::fabs(loop.back()) + std::fabs(loop.front());
        EXPECT_TRUE(crosses(loop.back(), loop.front()));
        EXPECT_LT(join, c.nearZero);
        // No other pair of neighbours around the loop crosses zero more quietly.
        for (size_t k = 1; k < n; k++)
        {
            // Runs over the neighbours inside the loop; the pair that wraps round is the join
            // itself. An equally quiet crossing elsewhere is allowed.
            if (crosses(loop[k - 1], loop[k]))
                ASSERT_GE(std::fabs(loop[k - 1]) + std::fabs(loop[k]), join) << k;
        }
    }
}

TEST(SfxWav, WritesA16BitMonoWaveFile)
{
    // Samples are scaled by 32767 and rounded, so 0.5 gives 16383.5 and then 16384. Values beyond
    // full scale are clamped, and the negative limit is -32767, which keeps the range symmetric.
    std::vector<int16_t> pcm = ToPcm16({0.0, 1.0, -1.0, 0.5, 2.0, -3.0});
    EXPECT_EQ(pcm, (std::vector<int16_t>{0, 32767, -32767, 16384, 32767, -32767}));
    std::string wav = MakeWavFile(pcm);
    // A 44-byte header, then six samples of two bytes each.
    ASSERT_EQ(wav.size(), 44u + 12u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    // The sample rate is stored low byte first. The casts matter because a plain char may be
    // signed, and a byte above 127 would then spoil the sum.
    EXPECT_EQ(static_cast<unsigned char>(wav[24]) | static_cast<unsigned char>(wav[25]) << 8,
              44100 & 0xFFFF);
    // The data size begins here; its low byte is enough for 12.
    EXPECT_EQ(static_cast<unsigned char>(wav[40]), 12);
}
