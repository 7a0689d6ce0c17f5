// The six songs. Every song loops as a whole, so its last bar leads back into its first.
//
// Notes are named (C4 is middle C) with their length in parts; with four parts to the beat a
// part is a sixteenth note, with three (the shuffle) an eighth-note triplet. See
// song_text_writer.h for the pattern notation.
#include "game_songs.h"

#include <sstream>

namespace
{

// Drum names shared by the songs: a retro-noise kit channel and a white-noise hat channel.
//
// Every drum channel rests for at least a part somewhere in its song. A drum voice keeps running
// through its noise wave from hit to hit and only starts it again from the top after a rest, so
// the rest makes each pass of the loop play the same noise: the rendered loop then sounds exactly
// as the synthesiser would play it the next time round.
const std::map<std::string, int> kKitDrums = {{"K", 1}, {"S", 7}, {"T", 9}};
// The letters belong to a channel, not to the song: O here and T in the kit are both 9 but play on
// different noise waves. Each drum pattern keeps to the letters of the map handed to its Drums
// call.
const std::map<std::string, int> kHatDrums = {{"H", 11}, {"O", 9}};

// Instruments: wave, filter, transition, effect, chorus, volume.
constexpr int kTriangle = 0, kSquare = 1, kPulseWide = 2, kPulseNarrow = 3, kSawtooth = 4,
              kDoublePulse = 6, kSpiky = 7;
// These are plain ints, so the compiler can't tell a filter from an effect. The Chip calls below
// give wave, filter, effect and chorus in that order, then a bare number.
constexpr int kFilterBright = 1, kFilterMedium = 2, kFilterSoft = 3, kFilterDecayBright = 4,
              kFilterDecayMedium = 5, kFilterDecaySoft = 6;
constexpr int kNoEffect = 0, kVibratoLight = 1, kVibratoDelayed = 2;
// Only the values the songs use have a name, hence the jump from 2 to 6.
constexpr int kNoChorus = 0, kChorusShimmer = 1, kChorusHum = 2, kChorusOctaves = 6;
constexpr int kRetroNoise = 0, kWhiteNoise = 1;

// The tokens repeated n times.
std::string Times(const std::string& tokens, int n)
{
    // Puts a space between the copies but none before or after, so callers add their own when they
    // join the result to other tokens. Times("H:2", 3) is "H:2 H:2 H:2"; a count of 0 gives an
    // empty string.
    std::string out;
    for (int i = 0; i < n; i++) out += (i ? " " : "") + tokens;
    return out;
}

// An arrangement written as pattern names separated by spaces ("|" marks sections, "." a bar
// of silence).
std::vector<std::string> Bars(const std::string& text)
{
    // A "|" is dropped only when it stands alone between blanks; glued to a name it would become
    // part of that name. The "." stays in the list, because a silent bar still takes up its place
    // in the channel.
    std::vector<std::string> out;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
        if (word != "|") out.push_back(word);
    return out;
}

// A bar of eighth notes up and down a chord of four notes.
std::string Broken(const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d)
{
    // Eight notes of 2 parts make 16, a full bar at four parts to the beat. Broken("C4", "E4",
    // "G4", "C5") climbs to C5 on the fourth note, falls back to C4 on the seventh and ends on E4.
    return a + ":2 " + b + ":2 " + c + ":2 " + d + ":2 " + c + ":2 " + b + ":2 " + a + ":2 " + b +
           ":2";
}

// A walking bar of bass: root, root, fifth, the octave above, fifth.
std::string WalkBass(const std::string& root, const std::string& fifth, const std::string& octave)
{
    // The lengths 4 + 2 + 2 + 4 + 4 fill 16 parts. The arguments are played as given and needn't
    // lie in the order of their names: the title's C bar passes G2 below its root and C3 again as
    // the octave, so that bar dips instead of climbing.
    return root + ":4 " + root + ":2 " + fifth + ":2 " + octave + ":4 " + fifth + ":4";
}

// A driving bar of eighth notes jumping between a root and its octave.
std::string OctaveBass(const std::string& low, const std::string& high)
{
    // Four pairs of 2 + 2 parts give the 16 of a bar, so this doesn't fit the shuffle, whose bars
    // have 12.
    return Times(low + ":2 " + high + ":2", 4);
}

// Builds a melodic channel; Drums starts from it too. The patterns are pairs of name and notes,
// and the arrangement lists those names, one for each bar. Within a song all channels list equally
// many bars, so after a change to one arrangement count the others.
SketchChannel Pitched(int octave, SketchInstrument instrument,
                      std::vector<std::pair<std::string, std::string> > patterns,
                      const std::string& arrangement)
{
    SketchChannel c;
    c.octave = octave;
    c.instrument = instrument;
    c.patterns = std::move(patterns);
    c.arrangement = Bars(arrangement);
    return c;
}

// Reuses Pitched for the patterns and the arrangement, with octave 0, then marks the channel as
// drums and adds the letters its patterns are written in.
SketchChannel Drums(SketchInstrument instrument, const std::map<std::string, int>& names,
                    std::vector<std::pair<std::string, std::string> > patterns,
                    const std::string& arrangement)
{
    SketchChannel c = Pitched(0, instrument, std::move(patterns), arrangement);
    c.drum = true;
    c.drumNames = names;
    return c;
}

// ---- Title: an inviting theme at a walking pace, C major ------------------------------------
// Intro (4 bars) | theme (8) | second theme (8) | a turn that leads back to the intro (4).
SongSketch Title()
{
    // Each channel below runs for 4 + 8 + 8 + 4 = 24 bars. That is 96 beats, or about 44 seconds
    // at this tempo. As in the other songs, the channels come in the order melody, chords, bass,
    // kit, hats.
    SongSketch s;
    // The setting is a step on an exponential scale, 120 * 2^((tempo - 4) / 9): 5 gives 129.6,
    // rounded to 130.
    s.tempo = 5;  // 130 beats per minute
    s.reverb = 1;
    s.beatsPerBar = 4;
    s.rhythm = 1;
    // Every pattern adds up to 16 parts, rests included: a1 is 2 + 2 + 4 + 2 + 2 + 4. The lead is
    // silent for the first four bars, so the accompaniment alone opens the song on each pass of
    // the loop.
    s.channels.push_back(
        Pitched(4, Chip(kPulseWide, kFilterMedium, kVibratoDelayed, kNoChorus, 0),
                {
                    {"a1", "G4:2 C5:2 E5:4 D5:2 C5:2 E5:4"},
                    {"a2", "A4:4 C5:4 E5:6 D5:2"},
                    {"a3", "F5:4 E5:2 D5:2 C5:4 A4:4"},
                    {"a4", "B4:4 D5:4 G5:8"},
                    {"a5", "G4:2 C5:2 E5:4 D5:2 C5:2 G5:4"},
                    {"a6", "A5:4 G5:2 E5:2 C5:4 E5:4"},
                    {"a7", "F5:4 A5:4 G5:4 B4:4"},
                    {"a8", "C5:12 -:4"},
                    {"b1", "A5:6 G5:2 F5:4 C5:4"},
                    {"b2", "D5:6 E5:2 F5:4 D5:4"},
                    {"b3", "G5:6 F5:2 E5:4 B4:4"},
                    {"b4", "C5:4 E5:4 A5:8"},
                    {"b5", "A5:4 C6:4 A5:4 F5:4"},
                    {"b6", "G5:4 F5:4 D5:4 B4:4"},
                    {"b7", "C5:4 E5:4 G5:4 C6:4"},
                    {"b8", "C6:12~ -:4"},
                    {"t1", "-:8 A4:4 C5:4"},
                    {"t2", "B4:8 D5:8"},
                    {"t3", "C5:4 A4:4 F4:8"},
                    {"t4", "G4:8~ -:8"},
                },
                ". . . . | a1 a2 a3 a4 a5 a6 a7 a8 | b1 b2 b3 b4 b5 b6 b7 b8 | t1 t2 t3 t4"));
    // FG changes chord in the middle of the bar, 8 parts of F and 8 of G. It speeds up the harmony
    // just before the theme closes on C.
    s.channels.push_back(Pitched(3, Chip(kPulseNarrow, kFilterDecayMedium, kNoEffect, kNoChorus, 2),
                                 {
                                     {"C", Broken("C4", "E4", "G4", "C5")},
                                     {"Am", Broken("A3", "C4", "E4", "A4")},
                                     {"F", Broken("F3", "A3", "C4", "F4")},
                                     {"G", Broken("G3", "B3", "D4", "G4")},
                                     {"Em", Broken("E3", "G3", "B3", "E4")},
                                     {"FG", "F3:2 A3:2 C4:2 F4:2 G3:2 B3:2 D4:2 G4:2"},
                                 },
                                 "C Am F G | C Am F G C Am FG C | F G Em Am F G C C | F G F G"));
    // Pattern names are looked up per channel: C here is a bass bar, while C in the channel above
    // is a broken chord. The two arrangements are the same text, so a change of harmony has to be
    // made in both.
    s.channels.push_back(Pitched(2, Chip(kTriangle, kFilterBright, kNoEffect, kNoChorus, 2),
                                 {
                                     {"C", WalkBass("C3", "G2", "C3")},
                                     {"Am", WalkBass("A2", "E2", "A2")},
                                     {"F", WalkBass("F2", "C3", "F3")},
                                     {"G", WalkBass("G2", "D3", "G3")},
                                     {"Em", WalkBass("E2", "B2", "E3")},
                                     {"FG", "F2:4 C3:4 G2:4 D3:4"},
                                 },
                                 "C Am F G | C Am F G C Am FG C | F G Em Am F G C C | F G F G"));
    // Neither beat nor soft contains a rest, so the "-:2" that ends fill is the only one in this
    // channel. Without it the noise would run on across the loop.
    s.channels.push_back(Drums(Drum(kRetroNoise, 2), kKitDrums,
                               {
                                   {"beat", "K:4 S:4 K:2 K:2 S:4"},
                                   {"fill", "K:4 S:4 K:2 S:2 S:2 -:2"},
                                   {"soft", "K:8 K:8"},
                               },
                               "soft soft soft soft | beat beat beat beat beat beat beat fill | "
                               "beat beat beat beat beat beat beat fill | beat beat beat fill"));
    // Here the rest sits at the end of open, which closes the last three sections; eighths has
    // none. The sections count 4, 7 + 1, 7 + 1 and 3 + 1 bars, in step with the kit.
    s.channels.push_back(Drums(Drum(kWhiteNoise, 3), kHatDrums,
                               {
                                   {"eighths", Times("H:2", 8)},
                                   {"open", "H:2 H:2 O:4 H:2 H:2 O:2 -:2"},
                               },
                               "eighths eighths eighths eighths | " + Times("eighths", 7) +
                                   " open | " + Times("eighths", 7) + " open | " +
                                   Times("eighths", 3) + " open"));
    return s;
}

// ---- Level tune 1: bright and driving, G major ----------------------------------------------
// Intro (4) | theme (8) | theme again over a busier accompaniment (8) | second theme (8) |
// turnaround (4).
SongSketch Gameplay1()
{
    // All channels run for 4 + 8 + 8 + 8 + 4 = 32 bars, 128 beats, or about 51 seconds.
    SongSketch s;
    s.tempo = 7;  // 151 beats per minute
    s.reverb = 1;
    s.beatsPerBar = 4;
    s.rhythm = 1;
    // There is no a5 or b5: the fifth bar of a theme repeats its first, so an edit to a1 or b1 is
    // heard twice in each section that uses it. The second a section is the same melody again;
    // what changes there is the accompaniment.
    s.channels.push_back(Pitched(4, Chip(kSquare, kFilterBright, kVibratoLight, kNoChorus, 0),
                                 {
                                     {"a1", "D5:2 G5:2 B5:2 A5:2 G5:2 D5:2 B4:2 D5:2"},
                                     {"a2", "E5:2 G5:2 B5:4 A5:2 G5:2 E5:4"},
                                     {"a3", "C5:2 E5:2 G5:2 E5:2 A5:4 G5:4"},
                                     {"a4", "F#5:4 E5:2 D5:2 A4:4 D5:4"},
                                     {"a6", "G5:2 B5:2 E6:4 D6:2 B5:2 G5:4"},
                                     {"a7", "E5:2 G5:2 C6:4 D6:2 C6:2 A5:4"},
                                     {"a8", "B5:6 A5:2 G5:8"},
                                     {"b1", "B5:4 B5:2 A5:2 G5:4 E5:4"},
                                     {"b2", "G5:4 G5:2 E5:2 C5:4 E5:4"},
                                     {"b3", "D5:4 D5:2 E5:2 G5:4 B5:4"},
                                     {"b4", "A5:8 F#5:4 A5:4"},
                                     {"b6", "E6:4 D6:2 C6:2 G5:4 E5:4"},
                                     {"b7", "D6:4 B5:2 G5:2 D5:4 G5:4"},
                                     {"b8", "F#5:4 A5:4 D6:8~"},
                                     {"t1", "G5:2 A5:2 G5:2 E5:2 C5:4 -:4"},
                                     {"t2", "F#5:2 G5:2 A5:4 D5:8"},
                                     {"t3", "E5:2 G5:2 C6:2 B5:2 G5:4 E5:4"},
                                     {"t4", "F#5:2 E5:2 D5:2 C5:2 B4:2 A4:2 F#4:4"},
                                 },
                                 ". . . . | a1 a2 a3 a4 a1 a6 a7 a8 | a1 a2 a3 a4 a1 a6 a7 a8 | "
                                 "b1 b2 b3 b4 b1 b6 b7 b8 | t1 t2 t3 t4"));
    // Off-beat chord stabs, each chord rattling through its notes as a fast arpeggio.
    auto stabs = [](const std::string& chord) { return Times("-:2 " + chord + ":2", 4); };
    // Strikes the chord eight times a bar for one part each, where stabs strikes it four times for
    // two parts. Both fill 16 parts.
    auto busy = [](const std::string& chord) { return Times(chord + ":1 -:1", 8); };
    // The names ending in '+' hold the same chords in the busy rhythm. The third section lists
    // them in the order of the second, so the harmony stays while the motion doubles. In a name
    // the '+' is just a character; between notes it joins them into one chord.
    s.channels.push_back(
        Pitched(3, Chip(kPulseNarrow, kFilterDecayBright, kNoEffect, kNoChorus, 1),
                {
                    {"G", stabs("G4+B4+D5")},
                    {"Em", stabs("E4+G4+B4")},
                    {"C", stabs("C4+E4+G4")},
                    {"D", stabs("D4+F#4+A4")},
                    {"CD", "-:2 C4+E4+G4:2 -:2 C4+E4+G4:2 -:2 D4+F#4+A4:2 -:2 D4+F#4+A4:2"},
                    {"G+", busy("G4+B4+D5")},
                    {"Em+", busy("E4+G4+B4")},
                    {"C+", busy("C4+E4+G4")},
                    {"D+", busy("D4+F#4+A4")},
                    {"CD+", Times("C4+E4+G4:1 -:1", 4) + " " + Times("D4+F#4+A4:1 -:1", 4)},
                },
                "G Em C D | G Em C D G Em CD G | G+ Em+ C+ D+ G+ Em+ CD+ G+ | "
                "Em C G D Em C G D | C D C D"));
    // The bass has no '+' patterns and plays the same bars under both theme sections. Where the
    // chords say CD+, this arrangement still says CD, half a bar on C and half on D.
    s.channels.push_back(Pitched(
        2, Chip(kTriangle, kFilterBright, kNoEffect, kNoChorus, 2),
        {
            {"G", OctaveBass("G2", "G3")},
            {"Em", OctaveBass("E2", "E3")},
            {"C", OctaveBass("C2", "C3")},
            {"D", OctaveBass("D2", "D3")},
            {"CD", "C2:2 C3:2 C2:2 C3:2 D2:2 D3:2 D2:2 D3:2"},
        },
        "G Em C D | G Em C D G Em CD G | G Em C D G Em CD G | Em C G D Em C G D | C D C D"));
    // The single part of silence at the end of fill is the only rest among these four patterns.
    // Filling it with another S:1 would leave the channel without one.
    s.channels.push_back(Drums(Drum(kRetroNoise, 2), kKitDrums,
                               {
                                   {"beat", "K:4 S:4 K:2 K:2 S:4"},
                                   {"drive", "K:2 K:2 S:4 K:2 K:2 S:2 K:2"},
                                   {"fill", "K:2 S:2 K:2 S:2 S:2 S:2 S:1 S:1 S:1 -:1"},
                                   {"four", Times("K:4", 4)},
                               },
                               "four four four fill | " + Times("beat", 7) + " fill | " +
                                   Times("drive", 7) + " fill | " + Times("beat", 7) +
                                   " fill | drive drive drive fill"));
    // The rests come from open, which plays only between the beats. The eighths and sixteenths
    // have none, so at least one open section has to stay if the sections are rearranged.
    s.channels.push_back(Drums(Drum(kWhiteNoise, 3), kHatDrums,
                               {
                                   {"eighths", Times("H:2", 8)},
                                   {"sixteenths", Times("H:1", 16)},
                                   {"open", Times("-:2 O:2", 4)},
                               },
                               Times("eighths", 4) + " | " + Times("open", 8) + " | " +
                                   Times("sixteenths", 8) + " | " + Times("open", 8) + " | " +
                                   Times("sixteenths", 4)));
    return s;
}

// ---- Level tune 2: urgent, A minor, faster ----------------------------------------------------
// Intro on bass and drums (4) | riff theme (8) | rising second theme (8) | riff theme (8) |
// break on the arpeggios (4).
SongSketch Gameplay2()
{
    // 4 + 8 + 8 + 8 + 4 = 32 bars in each channel, about 47 seconds.
    SongSketch s;
    s.tempo = 8;  // 163 beats per minute
    s.reverb = 1;
    s.beatsPerBar = 4;
    s.rhythm = 1;
    // In a1 the second A5 enters on part 3, the last sixteenth of the first beat, which gives the
    // riff its push; a3 has the same rhythm on F5. The lead rests for the last four bars and the
    // first four, so around the loop point it is silent for eight bars.
    s.channels.push_back(Pitched(4, Chip(kSawtooth, kFilterMedium, kVibratoDelayed, kChorusHum, 0),
                                 {
                                     {"a1", "A5:2 -:1 A5:1 C6:2 A5:2 E6:3 D6:1 C6:2 B5:2"},
                                     {"a2", "A5:2 -:2 G5:2 A5:2 E5:8"},
                                     {"a3", "F5:2 -:1 F5:1 A5:2 F5:2 C6:3 B5:1 A5:2 G5:2"},
                                     {"a4", "G5:4 D5:4 G5:4 B5:4"},
                                     {"a6", "C6:2 B5:2 A5:2 E5:2 A5:8"},
                                     {"a7", "F5:2 A5:2 C6:4 B5:2 A5:2 F5:4"},
                                     {"a8", "G#5:4 B5:4 E6:6 D6:2"},
                                     {"b1", "D6:6 C6:2 A5:4 F5:4"},
                                     {"b2", "E6:6 D6:2 C6:4 A5:4"},
                                     {"b3", "F6:4 E6:2 D6:2 C6:4 A5:4"},
                                     {"b4", "B5:8 G#5:8"},
                                     {"b5", "A5:4 C6:4 F6:4 E6:4"},
                                     {"b6", "D6:4 B5:4 G5:4 D6:4"},
                                     {"b7", "C6:4 E6:4 A6:8"},
                                     {"b8", "G#6:4 E6:4 B5:4 G#5:4"},
                                 },
                                 ". . . . | a1 a2 a3 a4 a1 a6 a7 a8 | b1 b2 b3 b4 b5 b6 b7 b8 | "
                                 "a1 a2 a3 a4 a1 a6 a7 a8 | . . . ."));
    // Held chords, played as a rattling arpeggio.
    auto arp = [](const std::string& chord) { return Times(chord + ":4", 4); };
    // The E chord has a G#, which isn't in the natural A minor scale but leads up to A. It ends
    // the theme sections and also the song, so the final bar pulls back to the Am of the first.
    // The lead's a8, b4 and b8 use the same G# over it.
    s.channels.push_back(
        Pitched(3, Chip(kDoublePulse, kFilterSoft, kNoEffect, kNoChorus, 2),
                {
                    {"Am", arp("A4+C5+E5")},
                    {"F", arp("F4+A4+C5")},
                    {"G", arp("G4+B4+D5")},
                    {"E", arp("E4+G#4+B4")},
                    {"Dm", arp("D4+F4+A4")},
                },
                "Am Am F G | Am Am F G Am Am F E | Dm Am Dm E F G Am E | Am Am F G Am Am F E | "
                "Am F G E"));
    // Same arrangement text as the chords above, down to the closing E. The two have to be changed
    // together or the bass leaves the harmony.
    s.channels.push_back(
        Pitched(2, Chip(kPulseWide, kFilterSoft, kNoEffect, kNoChorus, 4),
                {
                    {"Am", OctaveBass("A2", "A3")},
                    {"F", OctaveBass("F2", "F3")},
                    {"G", OctaveBass("G2", "G3")},
                    {"E", OctaveBass("E2", "E3")},
                    {"Dm", OctaveBass("D2", "D3")},
                },
                "Am Am F G | Am Am F G Am Am F E | Dm Am Dm E F G Am E | Am Am F G Am Am F E | "
                "Am F G E"));
    // The short kick on part 7 falls one sixteenth before the third beat and runs straight into
    // the kick on it. The fill keeps this first half and replaces the second with snares, so the
    // groove doesn't break off early.
    s.channels.push_back(Drums(Drum(kRetroNoise, 2), kKitDrums,
                               {
                                   {"beat", "K:2 -:2 S:2 -:1 K:1 K:2 -:2 S:2 -:2"},
                                   {"fill", "K:2 -:2 S:2 -:1 K:1 S:1 S:1 S:1 S:1 S:2 S:2"},
                                   {"break", "K:4 -:4 K:4 -:4"},
                               },
                               Times("beat", 3) + " fill | " + Times("beat", 7) + " fill | " +
                                   Times("beat", 7) + " fill | " + Times("beat", 7) +
                                   " fill | break break break fill"));
    // One run of 24 gallop bars covers the three middle sections. It has no rests; those come from
    // the end of eighths, which plays in the intro and the break.
    s.channels.push_back(
        Drums(Drum(kWhiteNoise, 4), kHatDrums,
              {
                  {"gallop", Times("H:2 H:1 H:1", 4)},
                  {"eighths", Times("H:2", 6) + " O:2 -:2"},
              },
              Times("eighths", 4) + " | " + Times("gallop", 24) + " | " + Times("eighths", 4)));
    return s;
}

// ---- Level tune 3: a bouncing shuffle in F major ---------------------------------------------
// Three parts to the beat, the long-short swing written as 2 + 1. Intro (4) | theme (8) |
// second theme (8) | theme (8).
SongSketch Gameplay3()
{
    // All channels have 4 + 8 + 8 + 8 = 28 bars, 112 beats, which last 48 seconds at 140 beats per
    // minute.
    SongSketch s;
    s.tempo = 6;  // 140 beats per minute
    s.reverb = 1;
    s.beatsPerBar = 4;
    // The other songs set 1 here and write 16 parts to a bar; with 0 a beat has three parts and a
    // bar 12. The value and the pattern lengths belong together, so Broken, WalkBass and
    // OctaveBass can't be used in this song.
    s.rhythm = 0;
    // Swung pairs are 2 + 1, so a1 is 2 + 1 + 2 + 1 + 3 + 3 = 12. As in the other level tunes the
    // fifth bar of the a theme is a1 again, while the b theme has eight bars of its own.
    s.channels.push_back(Pitched(4, Chip(kPulseNarrow, kFilterMedium, kVibratoLight, kNoChorus, 0),
                                 {
                                     {"a1", "C5:2 F5:1 A5:2 C6:1 A5:3 F5:3"},
                                     {"a2", "D5:2 F5:1 Bb5:2 D6:1 Bb5:3 F5:3"},
                                     {"a3", "A5:2 G5:1 F5:2 A5:1 C6:6"},
                                     {"a4", "Bb5:2 A5:1 G5:2 E5:1 C5:6"},
                                     {"a6", "D6:2 C6:1 Bb5:2 A5:1 G5:3 F5:3"},
                                     {"a7", "E5:2 G5:1 C6:2 Bb5:1 G5:3 E5:3"},
                                     {"a8", "F5:6 -:3 C5:2 C5:1"},
                                     {"b1", "F5:3 A5:3 D6:3 A5:3"},
                                     {"b2", "F5:2 G5:1 F5:2 D5:1 Bb4:6"},
                                     {"b3", "A5:3 C6:3 F6:3 C6:3"},
                                     {"b4", "E6:2 D6:1 C6:2 Bb5:1 G5:6"},
                                     {"b5", "D6:2 E6:1 F6:2 E6:1 D6:3 A5:3"},
                                     {"b6", "Bb5:2 A5:1 G5:2 F5:1 D5:6"},
                                     {"b7", "G5:3 Bb5:3 E5:3 C5:3"},
                                     {"b8", "F5:6~ -:6"},
                                 },
                                 ". . . . | a1 a2 a3 a4 a1 a6 a7 a8 | b1 b2 b3 b4 b5 b6 b7 b8 | "
                                 "a1 a2 a3 a4 a1 a6 a7 a8"));
    // Chords on the off-beats of the shuffle.
    auto offbeats = [](const std::string& chord) { return Times("-:2 " + chord + ":1", 4); };
    // Each chord sounds for the last part of a beat, where the short note of a swung pair falls. C
    // has four notes, with Bb as its seventh, which leans towards F; the last two bars of the song
    // use that step from C to F.
    s.channels.push_back(Pitched(
        3, Chip(kSquare, kFilterDecayBright, kNoEffect, kNoChorus, 3),
        {
            {"F", offbeats("A4+C5+F5")},
            {"Bb", offbeats("Bb4+D5+F5")},
            {"C", offbeats("G4+Bb4+C5+E5")},
            {"Dm", offbeats("A4+D5+F5")},
            {"GmC", "-:2 G4+Bb4+D5:1 -:2 G4+Bb4+D5:1 -:2 G4+Bb4+C5+E5:1 -:2 G4+Bb4+C5+E5:1"},
        },
        "F Bb F C | F Bb F C F Bb C F | Dm Bb F C Dm Bb GmC F | F Bb F C F Bb C F"));
    // A boogie bass: root, third, fifth, sixth (the seventh in minor), each a swung pair.
    auto boogie = [](const std::string& r, const std::string& t, const std::string& f,
                     const std::string& x) {
        // Four notes, each struck long and then short, make 4 * (2 + 1) = 12 parts. The function
        // only orders what it is given, so the caller picks the fourth note: D3 over F, but C4
        // over Dm.
        return r + ":2 " + r + ":1 " + t + ":2 " + t + ":1 " + f + ":2 " + f + ":1 " + x + ":2 " +
               x + ":1";
    };
    // GmC is written out because it changes chord in mid-bar: G and Bb for two beats, then C and E
    // for two. The chord channel splits its GmC bar at the same place.
    s.channels.push_back(
        Pitched(2, Chip(kTriangle, kFilterBright, kNoEffect, kNoChorus, 3),
                {
                    {"F", boogie("F2", "A2", "C3", "D3")},
                    {"Bb", boogie("Bb2", "D3", "F3", "G3")},
                    {"C", boogie("C3", "E3", "G3", "A3")},
                    {"Dm", boogie("D3", "F3", "A3", "C4")},
                    {"GmC", "G2:2 G2:1 Bb2:2 Bb2:1 C3:2 C3:1 E3:2 E3:1"},
                },
                "F Bb F C | F Bb F C F Bb C F | Dm Bb F C Dm Bb GmC F | F Bb F C F Bb C F"));
    // The lone "-:1" at the end of fill is this channel's only rest, as shuffle plays through. The
    // fill keeps the first two beats of shuffle and breaks into snares on the third.
    s.channels.push_back(Drums(Drum(kRetroNoise, 2), kKitDrums,
                               {
                                   {"shuffle", "K:3 S:2 K:1 K:3 S:3"},
                                   {"fill", "K:3 S:2 K:1 S:2 S:1 S:1 S:1 -:1"},
                               },
                               Times("shuffle", 3) + " fill | " + Times("shuffle", 7) + " fill | " +
                                   Times("shuffle", 7) + " fill | " + Times("shuffle", 7) +
                                   " fill"));
    // Only quarters has a rest, on its fourth beat, and it plays in the intro alone. The swing
    // bars run on without a gap for the other 24.
    s.channels.push_back(Drums(Drum(kWhiteNoise, 4), kHatDrums,
                               {
                                   {"swing", Times("H:2 H:1", 4)},
                                   {"quarters", "H:3 H:3 H:3 -:3"},
                               },
                               Times("quarters", 4) + " | " + Times("swing", 24)));
    return s;
}

// ---- The eraser: light and quirky, plucked notes with chromatic slips, C major --------------
// Intro (4) | theme (8) | theme with a counter-line (8).
SongSketch Eraser()
{
    // 4 + 8 + 8 = 20 bars in each channel; at half a second to the beat one pass takes 40 seconds.
    SongSketch s;
    s.tempo = 4;  // 120 beats per minute
    s.reverb = 2;
    s.beatsPerBar = 4;
    s.rhythm = 1;
    // Most notes last one part and are followed by a written rest, so the plucked sound comes from
    // the patterns as well as the instrument. The rests count: e8 is 2 + 2 + 1 + 11 = 16. When a
    // note is lengthened, the rest after it has to shrink by as much.
    s.channels.push_back(
        Pitched(4, Chip(kSpiky, kFilterDecayMedium, kNoEffect, kChorusHum, 0),
                {
                    {"e1", "E5:1 -:1 G5:1 -:1 C6:1 -:3 B5:1 -:1 Bb5:1 -:1 A5:2 -:2"},
                    {"e2", "F5:1 -:1 A5:1 -:1 C6:2 -:2 D6:1 C#6:1 D6:1 -:1 A5:2 -:2"},
                    {"e3", "G5:1 -:1 B5:1 -:1 D6:1 -:1 F6:2 E6:1 Eb6:1 D6:1 -:1 B5:2 -:2"},
                    {"e4", "C6:1 -:1 G5:1 -:1 E5:1 -:1 C5:2 -:4 G4:1 G#4:1 A4:1 B4:1"},
                    {"e5", "A5:1 -:1 C6:1 -:1 E6:1 -:3 D#6:1 -:1 E6:1 -:1 C6:2 -:2"},
                    {"e6", "D6:1 -:1 F6:1 -:1 A5:2 -:2 G#5:1 A5:1 F5:1 -:1 D5:2 -:2"},
                    {"e7", "B4:1 -:1 D5:1 -:1 G5:1 -:1 F5:1 -:1 E5:1 -:1 D5:1 -:1 B4:2 -:2"},
                    {"e8", "C5:2 -:2 C6:1 -:11"},
                },
                ". . . . | e1 e2 e3 e4 e5 e6 e7 e8 | e1 e2 e3 e4 e5 e6 e7 e8"));
    // Plucked chords on the off-beats; in the repeat a slow counter-line in thirds instead.
    auto plucks = [](const std::string& chord) { return Times("-:2 " + chord + ":1 -:1", 4); };
    // The c bars replace the plucked chords during the repeat. Since the melody plays e1 to e8
    // unchanged both times, this channel is what sets the two passes apart. G7 is written without
    // its D, as F, G and B.
    s.channels.push_back(
        Pitched(3, Chip(kTriangle, kFilterDecaySoft, kVibratoLight, kChorusShimmer, 4),
                {
                    {"C", plucks("E4+G4+C5")},
                    {"F", plucks("F4+A4+C5")},
                    {"G7", plucks("F4+G4+B4")},
                    {"Am", plucks("E4+A4+C5")},
                    {"Dm", plucks("D4+F4+A4")},
                    {"G", plucks("D4+G4+B4")},
                    {"c1", "E4:8 G4:8"},
                    {"c2", "A4:8 F4:8"},
                    {"c3", "B4:8 D5:8"},
                    {"c4", "C5:8 G4:8"},
                    {"c5", "C5:8 E5:8"},
                    {"c6", "F5:8 D5:8"},
                    {"c7", "D5:8 B4:8"},
                    {"c8", "C5:12~ -:4"},
                },
                "C F G C | C F G7 C Am Dm G C | c1 c2 c3 c4 c5 c6 c7 c8"));
    // The walk bar steps down by semitones, C3, B2, Bb2, A2, in its second half and stands at the
    // end of each section. A C bar follows it every time, also across the loop. The bass plays a
    // plain G where the chords have G7.
    s.channels.push_back(
        Pitched(2, Chip(kTriangle, kFilterBright, kNoEffect, kNoChorus, 3),
                {
                    {"C", "C3:1 -:3 G2:1 -:3 C3:1 -:3 G2:1 -:3"},
                    {"F", "F2:1 -:3 C3:1 -:3 F2:1 -:3 C3:1 -:3"},
                    {"G", "G2:1 -:3 D3:1 -:3 G2:1 -:3 D3:1 -:3"},
                    {"Am", "A2:1 -:3 E2:1 -:3 A2:1 -:3 E2:1 -:3"},
                    {"Dm", "D3:1 -:3 A2:1 -:3 D3:1 -:3 A2:1 -:3"},
                    {"walk", "C3:1 -:3 G2:1 -:3 C3:1 -:1 B2:1 -:1 Bb2:1 -:1 A2:1 -:1"},
                },
                "C F G walk | C F G C Am Dm G walk | C F G C Am Dm G walk"));
    // Every fourth bar is a tock, whose final "-:2" is the only rest here. Times repeats a group
    // of four names this time, so a count of 4 gives 16 bars, not 4.
    s.channels.push_back(Drums(Drum(kRetroNoise, 3), kKitDrums,
                               {
                                   {"tick", "K:4 T:4 K:4 T:2 T:2"},
                                   {"tock", "K:4 T:4 K:2 K:2 T:2 -:2"},
                               },
                               "tick tick tick tock | " + Times("tick tick tick tock", 4)));
    // The hat is silent through the intro and then opens each beat with a rest, so it sounds only
    // between the kit's strokes on the beat.
    s.channels.push_back(Drums(Drum(kWhiteNoise, 4), kHatDrums,
                               {
                                   {"light", Times("-:2 H:2", 4)},
                               },
                               ". . . . | " + Times("light", 16)));
    return s;
}

// ---- Level up: a short fanfare and a bright groove in C major -------------------------------
// Fanfare (4) | groove (8) | fanfare (4) | second groove, ending on the dominant (8).
SongSketch YouCanLevelUp()
{
    // Two pairs of fanfare and groove, 4 + 8 + 4 + 8 = 24 bars in each channel, about 35 seconds.
    SongSketch s;
    s.tempo = 8;  // 163 beats per minute
    s.reverb = 1;
    s.beatsPerBar = 4;
    s.rhythm = 1;
    // Both fanfares use the same four bars, so an edit to them changes both. The h groove has
    // eight bars of its own, while the g groove brings g1 back as its fifth.
    s.channels.push_back(
        Pitched(4, Chip(kSawtooth, kFilterMedium, kVibratoDelayed, kChorusOctaves, 0),
                {
                    {"f1", "G4:1 -:1 G4:1 -:1 G4:1 -:1 C5:6 -:2 G4:2"},
                    {"f2", "A4:2 B4:2 C5:2 D5:2 E5:4 D5:4"},
                    {"f3", "Eb5:2 Ab5:2 C6:8 Ab5:4"},
                    {"f4", "F5:2 Bb5:2 D6:8 D6:1 -:1 D6:1 -:1"},
                    {"g1", "E5:2 G5:2 C6:2 G5:2 E6:4 C6:4"},
                    {"g2", "C6:2 A5:2 E5:2 A5:2 C6:4 E6:4"},
                    {"g3", "F6:4 E6:2 D6:2 C6:4 A5:4"},
                    {"g4", "B5:4 G5:4 D6:8"},
                    {"g6", "A5:2 C6:2 E6:2 A6:2 G6:4 E6:4"},
                    {"g7", "F6:2 E6:2 D6:2 C6:2 B5:2 C6:2 D6:4"},
                    {"g8", "C6:8 G5:4 -:4"},
                    {"h1", "A5:4 C6:4 F6:4 C6:4"},
                    {"h2", "B5:4 D6:4 G6:4 D6:4"},
                    {"h3", "G6:2 E6:2 B5:2 E6:2 G6:4 E6:4"},
                    {"h4", "A6:6 G6:2 E6:4 C6:4"},
                    {"h5", "D6:2 F6:2 A6:4 F6:2 D6:2 A5:4"},
                    {"h6", "B5:2 D6:2 G6:4 F6:4 D6:4"},
                    {"h7", "E6:4 C6:4 G5:4 E5:4"},
                    {"h8", "D5:2 G5:2 B5:2 D6:2 G6:8"},
                },
                "f1 f2 f3 f4 | g1 g2 g3 g4 g1 g6 g7 g8 | f1 f2 f3 f4 | h1 h2 h3 h4 h5 h6 h7 h8"));
    // The chord comes on the beat and the rest after it, the reverse of the stabs in Gameplay1,
    // which share only the name.
    auto stabs = [](const std::string& chord) { return Times(chord + ":2 -:2", 4); };
    // Ab and Bb lie outside C major and climb by whole steps towards C, which follows the first
    // fanfare; after the second one the groove starts on F instead. The song ends on G, so its
    // last bar leads back to the opening C.
    s.channels.push_back(
        Pitched(3, Chip(kPulseWide, kFilterDecayBright, kNoEffect, kNoChorus, 4),
                {
                    {"C", stabs("C4+E4+G4")},
                    {"FG", "F4+A4+C5:2 -:2 F4+A4+C5:2 -:2 G4+B4+D5:2 -:2 G4+B4+D5:2 -:2"},
                    {"Ab", "Ab3+C4+Eb4:12 -:4"},
                    {"Bb", "Bb3+D4+F4:8 Bb3+D4+F4:1 -:1 Bb3+D4+F4:1 -:1 Bb3+D4+F4:1 -:3"},
                    {"Am", stabs("A3+C4+E4")},
                    {"F", stabs("F3+A3+C4")},
                    {"G", stabs("G3+B3+D4")},
                    {"Em", stabs("E3+G3+B3")},
                    {"Dm", stabs("D3+F3+A3")},
                },
                "C FG Ab Bb | C Am F G C Am FG C | C FG Ab Bb | F G Em Am Dm G C G"));
    // The Ab and Bb bars copy the rhythm of the chord channel, 12 + 4 parts and then 8 parts with
    // three short hits, so both stop together. Change the rhythm of one only along with the other.
    s.channels.push_back(
        Pitched(2, Chip(kTriangle, kFilterBright, kNoEffect, kNoChorus, 4),
                {
                    {"C", OctaveBass("C2", "C3")},
                    {"FG", "F2:2 F3:2 F2:2 F3:2 G2:2 G3:2 G2:2 G3:2"},
                    {"Ab", "Ab2:12 -:4"},
                    {"Bb", "Bb2:8 Bb2:1 -:1 Bb2:1 -:1 Bb2:1 -:3"},
                    {"Am", OctaveBass("A2", "A3")},
                    {"F", OctaveBass("F2", "F3")},
                    {"G", OctaveBass("G2", "G3")},
                    {"Em", OctaveBass("E2", "E3")},
                    {"Dm", OctaveBass("D2", "D3")},
                },
                "C FG Ab Bb | C Am F G C Am FG C | C FG Ab Bb | F G Em Am Dm G C G"));
    // The long bar holds for 12 parts and rests for 4, just as chords and bass do on Ab, so all
    // three leave the same gap before the roll. Here fill has no rest; hits, roll and long supply
    // them.
    s.channels.push_back(Drums(Drum(kRetroNoise, 3), kKitDrums,
                               {
                                   {"hits", "K:2 K:2 K:2 S:6 -:2 K:2"},
                                   {"roll", Times("S:1", 12) + " K:2 -:2"},
                                   {"long", "K:12 -:4"},
                                   {"beat", "K:4 S:4 K:2 K:2 S:4"},
                                   {"fill", "K:4 S:4 S:2 S:2 S:1 S:1 S:1 S:1"},
                               },
                               "hits hits long roll | " + Times("beat", 7) + " fill | " +
                                   "hits hits long roll | " + Times("beat", 7) + " fill"));
    // Silent in both fanfares, so the kit's hits stand alone. The first groove has the hat between
    // the beats and the second has running eighths, which lifts the last section.
    s.channels.push_back(
        Drums(Drum(kWhiteNoise, 4), kHatDrums,
              {
                  {"eighths", Times("H:2", 8)},
                  {"open", Times("-:2 O:2", 4)},
              },
              ". . . . | " + Times("open", 8) + " | . . . . | " + Times("eighths", 8)));
    return s;
}

}  // namespace

// Returns the same vector on each call, so a caller may keep the reference or pointers to its
// songs until the program shuts down.
const std::vector<GameSong>& GameSongs()
{
    // A local static is built on the first call and only once, even when several threads arrive
    // together. All six songs are composed at that moment, and later calls cost nothing more. A
    // new song needs its own function above and an entry here.
    static const std::vector<GameSong> songs = {
        {"music_title__STREAM", Title()},         {"music_gameplay1__STREAM", Gameplay1()},
        {"music_gameplay2__STREAM", Gameplay2()}, {"music_gameplay3__STREAM", Gameplay3()},
        {"music_eraser__STREAM", Eraser()},       {"youcanlevelup__STREAM", YouCanLevelUp()},
    };
    return songs;
}
