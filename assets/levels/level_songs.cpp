#include "level_songs.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>

#include "engine/zarn_hash.h"

namespace
{

std::vector<std::string> const kMoods = {"calm", "bright", "heroic", "tense", "spooky", "bouncy"};

std::map<std::string, std::vector<int>> const kModes = {
    {"major", {0, 2, 4, 5, 7, 9, 11}},  {"minor", {0, 2, 3, 5, 7, 8, 10}},
    {"dorian", {0, 2, 3, 5, 7, 9, 10}}, {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
    {"lydian", {0, 2, 4, 6, 7, 9, 11}}, {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
};

std::map<std::string, int> const kKeys = {
    {"C", 0},  {"C#", 1}, {"Db", 1},  {"D", 2},   {"D#", 3}, {"Eb", 3},
    {"E", 4},  {"F", 5},  {"F#", 6},  {"Gb", 6},  {"G", 7},  {"G#", 8},
    {"Ab", 8}, {"A", 9},  {"A#", 10}, {"Bb", 10}, {"B", 11},
};

// What a mood decides.
struct MoodStyle
{
    std::vector<int> progressionA;  // chord roots as scale degrees, one per bar
    std::vector<int> progressionB;
    std::vector<std::vector<int>> rhythms;  // note lengths of a melody bar (16 parts)
    int restChance;                         // percent of melody notes (not the first) made rests
    SketchInstrument lead, harmony, bass;
    int harmonyFigure;  // 0 broken chord in eighths, 1 held chord, 2 off-beat stabs
    int bassFigure;     // 0 long roots, 1 root-fifth walk, 2 driving octaves
    std::string kit, fill, hats;
    int reverb;
};

MoodStyle StyleOf(std::string const& mood)
{
    MoodStyle s;
    if (mood == "calm")
    {
        s.progressionA = {0, 5, 3, 4};
        s.progressionB = {3, 0, 5, 4};
        s.rhythms = {{8, 8}, {4, 4, 8}, {12, 4}, {6, 2, 8}};
        s.restChance = 5;
        s.lead = Chip(0, 3, 2, 0, 0);
        s.harmony = Chip(2, 6, 0, 1, 2);
        s.bass = Chip(0, 3, 0, 0, 1);
        s.harmonyFigure = 0;
        s.bassFigure = 0;
        s.kit = "K:4 -:4 -:4 T:2 -:2";
        s.fill = "K:4 -:4 T:2 -:2 T:2 T:2";
        s.hats = "-:4 H:4 -:4 H:4";
        s.reverb = 2;
    }
    else if (mood == "bright")
    {
        s.progressionA = {0, 4, 5, 3};
        s.progressionB = {3, 4, 2, 5};
        s.rhythms = {{4, 4, 4, 4}, {2, 2, 4, 4, 4}, {4, 2, 2, 8}, {6, 2, 4, 4}};
        s.restChance = 8;
        s.lead = Chip(2, 2, 2, 0, 0);
        s.harmony = Chip(3, 5, 0, 0, 2);
        s.bass = Chip(0, 2, 0, 0, 1);
        s.harmonyFigure = 0;
        s.bassFigure = 1;
        s.kit = "K:4 S:4 K:2 K:2 S:2 -:2";
        s.fill = "K:4 S:4 S:2 S:2 T:2 -:2";
        s.hats = "H:2 H:2 H:2 H:2 H:2 H:2 H:2 -:2";
        s.reverb = 1;
    }
    else if (mood == "heroic")
    {
        s.progressionA = {0, 3, 4, 0};
        s.progressionB = {5, 3, 4, 4};
        s.rhythms = {{6, 2, 4, 4}, {4, 4, 8}, {2, 2, 2, 2, 8}, {4, 4, 4, 4}};
        s.restChance = 4;
        s.lead = Chip(4, 2, 1, 0, 1);
        s.harmony = Chip(1, 5, 0, 6, 3);
        s.bass = Chip(1, 3, 0, 0, 1);
        s.harmonyFigure = 1;
        s.bassFigure = 2;
        s.kit = "K:2 K:2 S:4 K:2 K:2 S:2 -:2";
        s.fill = "K:2 K:2 S:2 S:2 T:2 T:2 S:2 -:2";
        s.hats = "H:4 H:4 H:4 H:2 -:2";
        s.reverb = 1;
    }
    else if (mood == "tense")
    {
        s.progressionA = {0, 5, 6, 0};
        s.progressionB = {3, 5, 4, 4};
        s.rhythms = {{2, 2, 2, 2, 2, 2, 4}, {4, 2, 2, 4, 4}, {3, 3, 2, 4, 4}, {2, 2, 4, 2, 2, 4}};
        s.restChance = 12;
        s.lead = Chip(1, 2, 0, 0, 1);
        s.harmony = Chip(6, 5, 0, 0, 3);
        s.bass = Chip(4, 3, 0, 0, 1);
        s.harmonyFigure = 2;
        s.bassFigure = 2;
        s.kit = "K:2 -:2 K:2 -:2 S:4 K:2 -:2";
        s.fill = "K:2 -:2 S:2 S:2 S:2 S:2 T:2 -:2";
        s.hats = "H:2 H:2 O:2 H:2 H:2 H:2 O:2 -:2";
        s.reverb = 0;
    }
    else if (mood == "spooky")
    {
        s.progressionA = {0, 3, 5, 4};
        s.progressionB = {5, 1, 4, 4};
        s.rhythms = {{8, 8}, {12, 4}, {4, 12}, {6, 2, 8}};
        s.restChance = 15;
        s.lead = Chip(7, 3, 1, 1, 1);
        s.harmony = Chip(0, 6, 0, 2, 2);
        s.bass = Chip(0, 3, 0, 0, 1);
        s.harmonyFigure = 1;
        s.bassFigure = 0;
        s.kit = "K:8 -:4 T:2 -:2";
        s.fill = "K:4 -:4 T:2 T:2 T:2 -:2";
        s.hats = "-:8 H:4 -:4";
        s.reverb = 3;
    }
    else if (mood == "bouncy")
    {
        s.progressionA = {0, 3, 0, 4};
        s.progressionB = {3, 3, 0, 4};
        s.rhythms = {
            {2, 2, 2, 2, 2, 2, 2, 2}, {4, 2, 2, 4, 4}, {2, 2, 4, 2, 2, 4}, {4, 4, 2, 2, 4}};
        s.restChance = 18;
        s.lead = Chip(1, 4, 0, 0, 1);
        s.harmony = Chip(3, 4, 0, 0, 3);
        s.bass = Chip(2, 5, 0, 0, 1);
        s.harmonyFigure = 2;
        s.bassFigure = 1;
        s.kit = "K:4 S:2 K:2 K:2 K:2 S:2 -:2";
        s.fill = "K:2 K:2 S:2 K:2 S:2 S:2 T:2 -:2";
        s.hats = "H:2 -:2 H:2 -:2 H:2 -:2 H:2 -:2";
        s.reverb = 0;
    }
    else
    {
        throw std::runtime_error("unknown song mood '" + mood + "'");
    }
    return s;
}

// A small deterministic generator (a 32-bit linear congruential one).
class Dice
{
public:
    explicit Dice(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    int Below(int n)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
    }

private:
    uint32_t state;
};

std::string NoteName(int pitch)
{
    static char const* const kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                           "F#", "G",  "G#", "A",  "A#", "B"};
    return std::string(kNames[pitch % 12]) + std::to_string(pitch / 12);
}

// The pitches of a mode rooted at base.
struct Scale
{
    int base;
    std::vector<int> steps;
    int Pitch(int degree) const
    {
        int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
        int index = degree - octave * 7;
        return base + 12 * octave + steps[static_cast<size_t>(index)];
    }
};

bool IsChordTone(int degree, int root)
{
    int d = ((degree - root) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

// The chord tone of root nearest to degree (ties go down).
int NearestChordTone(int degree, int root)
{
    for (int distance = 0; distance < 4; distance++)
    {
        if (IsChordTone(degree - distance, root)) return degree - distance;
        if (IsChordTone(degree + distance, root)) return degree + distance;
    }
    return degree;
}

// One bar of melody over the chord root; ends on the tonic when last.
std::string MelodyBar(Dice& dice, MoodStyle const& style, Scale const& scale, int root, int& degree,
                      bool last)
{
    std::vector<int> const& rhythm =
        last
            ? std::vector<int>{4, 4, 8}
            : style
                  .rhythms[static_cast<size_t>(dice.Below(static_cast<int>(style.rhythms.size())))];
    std::string out;
    int at = 0;
    for (size_t i = 0; i < rhythm.size(); i++)
    {
        int length = rhythm[i];
        bool strong = at % 8 == 0;
        bool finalNote = last && i + 1 == rhythm.size();
        if (finalNote)
            degree = degree > 3 ? 7 : 0;
        else if (strong)
            degree = NearestChordTone(degree + dice.Below(5) - 2, root);
        else
            degree +=
                dice.Below(2) == 0 ? (dice.Below(2) == 0 ? -1 : 1) : (dice.Below(2) == 0 ? -2 : 2);
        degree = std::clamp(degree, -2, 9);
        bool rest = i > 0 && !finalNote && dice.Below(100) < style.restChance;
        if (!out.empty()) out += " ";
        out += (rest ? std::string("-") : NoteName(scale.Pitch(degree))) + ":" +
               std::to_string(length) + (finalNote ? "~" : "");
        at += length;
    }
    return out;
}

std::string HarmonyBar(MoodStyle const& style, Scale const& scale, int root)
{
    std::string a = NoteName(scale.Pitch(root));
    std::string b = NoteName(scale.Pitch(root + 2));
    std::string c = NoteName(scale.Pitch(root + 4));
    std::string d = NoteName(scale.Pitch(root + 7));
    switch (style.harmonyFigure)
    {
    case 0:
        return a + ":2 " + b + ":2 " + c + ":2 " + d + ":2 " + c + ":2 " + b + ":2 " + a + ":2 " +
               b + ":2";
    case 1: return a + "+" + b + "+" + c + ":14 -:2";
    default:
    {
        std::string chord = a + "+" + b + "+" + c;
        return "-:2 " + chord + ":2 -:2 " + chord + ":2 -:2 " + chord + ":2 -:2 " + chord + ":2";
    }
    }
}

std::string BassBar(MoodStyle const& style, Scale const& scale, int root)
{
    std::string r = NoteName(scale.Pitch(root));
    std::string f = NoteName(scale.Pitch(root + 4));
    std::string o = NoteName(scale.Pitch(root + 7));
    switch (style.bassFigure)
    {
    case 0: return r + ":12 " + f + ":4";
    case 1: return r + ":4 " + r + ":2 " + f + ":2 " + o + ":4 " + f + ":4";
    default:
    {
        std::string out;
        for (int i = 0; i < 4; i++) out += (i ? " " : "") + r + ":2 " + o + ":2";
        return out;
    }
    }
}

// How the drums play a section.
enum class Drums
{
    kSparse,  // the kick alone, a fill on the fourth bar (intro, outro)
    kHalf,    // half time, no hats (the bridge)
    kFull     // the mood's groove with hats
};

// A section of a song: its name, length in bars, the progression under it ('A', 'B' or 'C'),
// the lead's bar patterns ("." rests) and the drums.
struct Section
{
    char const* name;
    int bars;
    char progression;
    std::vector<std::string> lead;
    Drums drums;
};

// The bridge's chords: the mood's second progression turned round, starting away from the
// tonic, so the bridge sounds like somewhere else before the song comes home.
std::vector<int> BridgeProgression(MoodStyle const& style)
{
    std::vector<int> b = style.progressionB;
    std::vector<int> c = {b[2], b[0], b[1], b[3]};
    if (c[0] == 0) std::swap(c[0], c[1]);
    return c;
}

}  // namespace

std::vector<std::string> const& LevelSongMoods()
{
    return kMoods;
}

SongSketch ComposeLevelSketch(LevelSongSettings const& settings, std::string const& levelName)
{
    auto key = kKeys.find(settings.key);
    if (key == kKeys.end()) throw std::runtime_error("unknown song key '" + settings.key + "'");
    auto mode = kModes.find(settings.mode);
    if (mode == kModes.end()) throw std::runtime_error("unknown song mode '" + settings.mode + "'");
    MoodStyle style = StyleOf(settings.mood);

    Dice dice(Fnv1aText(levelName) ^ (static_cast<uint32_t>(settings.seed) * 7919u) ^
              (static_cast<uint32_t>(settings.number) * 104729u));
    // The melody around the tonic of octave 4 (pitch 48 is middle C); keys past F# sit lower.
    int tonic = key->second;
    Scale lead{48 + (tonic > 6 ? tonic - 12 : tonic), mode->second};
    Scale low{lead.base - 12, mode->second};
    Scale bass{lead.base - 24, mode->second};

    SongSketch song;
    song.tempo = settings.tempo;
    song.reverb = style.reverb;
    song.beatsPerBar = 4;
    song.rhythm = 1;

    // The sections in order: each names its length in bars, the progression its chords walk (A,
    // B or C, four bars round), the lead's bars and what the drums do.
    std::vector<int> const progressionC = BridgeProgression(style);
    std::vector<Section> const sections = {
        {"intro", 4, 'A', {".", ".", "a3", "a4"}, Drums::kSparse},
        {"A", 8, 'A', {"a1", "a2", "a3", "a4", "a1", "a2", "a3", "a5"}, Drums::kFull},
        {"B", 8, 'B', {"b1", "b2", "b3", "b4", "b1", "b2", "b5", "b6"}, Drums::kFull},
        {"A'", 8, 'A', {"a1", "a2", "v3", "v4", "a1", "v2", "a3", "a5"}, Drums::kFull},
        {"C", 8, 'C', {"c1", "c2", "c3", "c4", "c1", "c2", "c5", "c6"}, Drums::kHalf},
        {"B'", 8, 'B', {"b1", "b2", "b3", "b4", "w1", "w2", "b5", "b6"}, Drums::kFull},
        {"outro", 4, 'A', {"a1", "a2", "a3", "a5"}, Drums::kSparse},
    };

    // Lead: phrase A (a1-a4) with its ending a5 and varied bars v2-v4 for A', phrase B (b1-b4)
    // with its turn b5-b6 and varied bars w1-w2 for B', the bridge (c1-c6) over progression C.
    SketchChannel melody;
    melody.octave = 4;
    melody.instrument = style.lead;
    // Bars named name1, name2, ... over the progression's chords at positions (0-3), the melody
    // walking on from degree; the last one ends on the tonic when endsOnTonic.
    auto phrase = [&](char const* name, int number, std::vector<int> const& roots,
                      std::vector<int> const& positions, int& degree, bool endsOnTonic) {
        for (size_t i = 0; i < positions.size(); i++)
        {
            int root = roots[static_cast<size_t>(positions[i])];
            bool last = endsOnTonic && i + 1 == positions.size();
            melody.patterns.push_back({name + std::to_string(number + static_cast<int>(i)),
                                       MelodyBar(dice, style, lead, root, degree, last)});
        }
    };
    int degree = 2 + dice.Below(3);
    phrase("a", 1, style.progressionA, {0, 1, 2, 3}, degree, false);
    int ending = degree;
    phrase("a", 5, style.progressionA, {3}, ending, true);
    int variation = degree;
    phrase("v", 2, style.progressionA, {1, 2, 3}, variation, false);
    degree = 4;
    phrase("b", 1, style.progressionB, {0, 1, 2, 3}, degree, false);
    int turn = degree;
    phrase("b", 5, style.progressionB, {2, 3}, turn, false);
    int again = 4;
    phrase("w", 1, style.progressionB, {0, 1}, again, false);
    int bridge = 5;
    phrase("c", 1, progressionC, {0, 1, 2, 3}, bridge, false);
    int close = bridge;
    phrase("c", 5, progressionC, {2, 3}, close, true);
    for (Section const& section : sections)
        melody.arrangement.insert(melody.arrangement.end(), section.lead.begin(),
                                  section.lead.end());

    // Harmony and bass: one pattern per chord root, the section's progression round and round.
    auto chords = [&](SketchChannel& channel, auto bar, Scale const& scale) {
        auto progressionOf = [&](char name) -> std::vector<int> const& {
            return name == 'A'   ? style.progressionA
                   : name == 'B' ? style.progressionB
                                 : progressionC;
        };
        std::vector<int> seen;
        for (char name : {'A', 'B', 'C'})
            for (int root : progressionOf(name))
                if (std::find(seen.begin(), seen.end(), root) == seen.end())
                {
                    seen.push_back(root);
                    channel.patterns.push_back(
                        {"c" + std::to_string(root), bar(style, scale, root)});
                }
        for (Section const& section : sections)
            for (int i = 0; i < section.bars; i++)
                channel.arrangement.push_back(
                    "c" +
                    std::to_string(progressionOf(section.progression)[static_cast<size_t>(i % 4)]));
    };
    SketchChannel harmony;
    harmony.octave = 3;
    harmony.instrument = style.harmony;
    chords(harmony, HarmonyBar, low);
    SketchChannel bassLine;
    bassLine.octave = 2;
    bassLine.instrument = style.bass;
    chords(bassLine, BassBar, bass);

    // Drums: the groove with a fill closing every fourth bar; the bridge in half time without
    // hats; intro and outro with the kick alone until their last bar.
    SketchChannel kit;
    kit.drum = true;
    kit.instrument = Drum(0, 1);
    kit.drumNames = {{"K", 1}, {"S", 7}, {"T", 9}};
    kit.patterns = {{"k", style.kit}, {"f", style.fill}, {"p", "K:8 -:8"}, {"s", "K:8 S:8"}};
    SketchChannel hats;
    hats.drum = true;
    hats.instrument = Drum(1, 3);
    hats.drumNames = {{"H", 11}, {"O", 9}};
    hats.patterns = {{"h", style.hats}};
    for (Section const& section : sections)
        for (int bar = 0; bar < section.bars; bar++)
        {
            bool lastOfFour = bar % 4 == 3;
            switch (section.drums)
            {
            case Drums::kSparse:
                kit.arrangement.push_back(lastOfFour ? "f" : "p");
                hats.arrangement.push_back(".");
                break;
            case Drums::kHalf:
                kit.arrangement.push_back(lastOfFour ? "f" : "s");
                hats.arrangement.push_back(".");
                break;
            case Drums::kFull:
                kit.arrangement.push_back(lastOfFour ? "f" : "k");
                hats.arrangement.push_back("h");
                break;
            }
        }

    song.channels = {melody, harmony, bassLine, kit, hats};
    return song;
}

std::vector<std::string> ComposeLevelSongs(LevelSource const& source)
{
    std::vector<std::string> texts;
    if (source.songs.empty()) return texts;
    LevelSongSettings first = source.songs.front();
    for (int number = 1; number <= 3; number++)
    {
        LevelSongSettings settings = first;
        settings.number = number;
        settings.tempo = std::clamp(first.tempo + (number - 1) * 2 - 1, 0, 14);
        settings.seed = first.seed + number * 31;
        for (LevelSongSettings const& s : source.songs)
            if (s.number == number) settings = s;
        try
        {
            texts.push_back(WriteSongText(ComposeLevelSketch(settings, source.name)));
        }
        catch (std::exception const& e)
        {
            throw LevelSourceError(source.fileName + ": song " + std::to_string(number) + ": " +
                                   e.what());
        }
    }
    return texts;
}
