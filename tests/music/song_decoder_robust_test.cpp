// Hostile song texts: random and mutated texts go through the decoder, and whatever it accepts is
// rendered for a while, from the start and from a random bar. Run under AddressSanitizer and
// UBSan by scripts/test, so a value that escapes its table, a read past a text or a field, or
// an overflow shows up here.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "music/song.h"
#include "music/song_text_support.h"
#include "music/synth.h"

namespace
{

String ToString(const std::string& text)
{
    String s;
    for (char c : text) s += c;
    return s;
}

std::vector<std::string> SeedSongs()
{
    std::vector<std::string> seeds;
    for (int type = 0; type < 2; type++)
    {
        for (int drum = 0; drum < 2; drum++)
        {
            OneNoteSong o;
            o.instrumentType = type;
            o.drum = drum == 1;
            o.drumWave = 3;
            o.pitchCount = 1 + type * 2;
            o.reverb = 1 + type;
            o.transition = type * 3;
            seeds.push_back(MakeOneNoteSong(o));
        }
    }
    OneNoteSong five;
    five.version = 5;
    seeds.push_back("#5" + MakeOneNoteSong(OneNoteSong()).substr(2));
    seeds.push_back("#5w1234f0123c0123d0123h1234v0123b" + std::string(43, '4'));
    seeds.push_back("#6n62a_gzzjzi9r3o44443321");
    return seeds;
}

const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-._#";

std::string MutateSong(std::string text, std::mt19937& rng)
{
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && !text.empty(); e++)
    {
        const size_t at = rng() % text.size();
        switch (rng() % 6)
        {
        case 0: text[at] = kAlphabet[rng() % (sizeof(kAlphabet) - 1)]; break;
        case 1: text.insert(at, 1, kAlphabet[rng() % (sizeof(kAlphabet) - 1)]); break;
        case 2: text.erase(at, 1 + rng() % 4); break;
        case 3: text.resize(at); break;
        case 4: text[at] = static_cast<char>(rng() % 256); break;
        case 5: text.insert(at, std::string(1 + rng() % 40, "_z0"[rng() % 3])); break;
        }
    }
    return text;
}

std::string SongDecoderRobustRandomText(std::mt19937& rng)
{
    std::string text = rng() % 2 ? "#6" : "#5";
    const int length = static_cast<int>(rng() % 120);
    for (int i = 0; i < length; i++) text += kAlphabet[rng() % (sizeof(kAlphabet) - 2)];
    return text;
}

// Decodes and, when accepted, renders a little from the start and from a random bar.
void SongDecoderRobustExercise(BeepBox& stream, const std::string& text, std::mt19937& rng)
{
    std::vector<short> out(700);
    if (!stream.Load(ToString(text))) return;
    BeepBoxCallback(out.data(), 700, &stream);
    BeepBoxSong* song = stream.GetSong();
    ASSERT_NE(song, nullptr);
    stream.bar = static_cast<int>(rng() % static_cast<unsigned>(song->barCount));
    stream.beat = static_cast<int>(rng() % static_cast<unsigned>(song->beatsPerBar));
    BeepBoxCallback(out.data(), 700, &stream);
}

}  // namespace

TEST(SongDecoderRobust, MutatedSongs)
{
    std::mt19937 rng(20261216);
    std::vector<std::string> seeds = SeedSongs();
    BeepBox stream;
    int accepted = 0;
    for (int i = 0; i < 4000; i++)
    {
        std::string text = MutateSong(seeds[i % seeds.size()], rng);
        SongDecoderRobustExercise(stream, text, rng);
        accepted += stream.HasSong() ? 1 : 0;
    }
    EXPECT_GT(accepted, 100);  // the mutations reach the renderer
}

TEST(SongDecoderRobust, RandomTexts)
{
    std::mt19937 rng(7);
    BeepBox stream;
    for (int i = 0; i < 4000; i++)
        SongDecoderRobustExercise(stream, SongDecoderRobustRandomText(rng), rng);
}

TEST(SongDecoderRobust, HugeFieldLengthsAndRuns)
{
    std::mt19937 rng(3);
    BeepBox stream;
    // A pattern field that claims far more characters than the text holds, long runs of one
    // bits, and a very long text of one tag.
    for (const std::string& text :
         {std::string("#6n10p_________"),
          std::string("#6n10j0i0T0p9zzzzzzzzz") + std::string(300, '_'),
          "#6" + std::string(5000, 't'), "#5b" + std::string(2000, '_'),
          "#6n62gzzj_i9" + std::string(400, 'T') + "p" + std::string(2000, '_')})
    {
        SongDecoderRobustExercise(stream, text, rng);
    }
}

TEST(SongDecoderRobust, LoadingWhileAnotherThreadRenders)
{
    // The audio thread renders two streams while the main thread loads and drops songs in them:
    // the synthesiser lock keeps the song, the channel states and the shared working tables
    // consistent.
    std::vector<std::string> seeds = SeedSongs();
    BeepBox a;
    BeepBox b;
    ASSERT_TRUE(a.Load(ToString(seeds[0])));
    ASSERT_TRUE(b.Load(ToString(seeds[3])));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<short> out(512);
        while (!done.load())
        {
            BeepBoxCallback(out.data(), 512, &a);
            BeepBoxCallback(out.data(), 300, &b);
        }
    });
    std::mt19937 rng(11);
    for (int i = 0; i < 200; i++)
    {
        BeepBox& target = i % 2 ? a : b;
        if (i % 7 == 0)
            target.Unload();
        else
            target.Load(ToString(MutateSong(seeds[i % seeds.size()], rng)));
    }
    done = true;
    audio.join();
}
