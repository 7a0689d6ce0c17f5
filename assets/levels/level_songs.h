// The level's three songs, composed from the few settings of its source (key, mode, tempo, mood,
// seed) and written as version-6 song texts by the music maker's song writer, the form a level
// stores its songs in.
//
// A song is 48 bars in seven sections (intro, A, B, A', the bridge C, B', outro), so a level of
// two minutes hears it once or twice rather than one phrase over and over: a lead melody that
// walks the mode's scale and lands on the chord tones (varied where a section comes back), a
// harmony channel that breaks the chords, a bass line and two drum channels that thin out in
// the intro, the bridge and the outro. The mood picks the progressions, the instruments, the
// rhythms of the melody, the bass figure and the drums; the seed and the level's name pick the
// melody. The same settings always give the same text.
#pragma once

#include <string>
#include <vector>

#include "level_source.h"
#include "song_text_writer.h"

// The sketch of one song of a level. Throws std::runtime_error for an unknown key, mode or mood.
SongSketch ComposeLevelSketch(LevelSongSettings const& settings, std::string const& levelName);

// The song texts of the level's songs 1 to 3; a song the source does not set gets settings
// derived from the first one (same key and mood, other tempo and seed), so every level has
// three. Empty when the source sets no song at all.
std::vector<std::string> ComposeLevelSongs(LevelSource const& source);

// The mood names, in the order the documentation lists them.
std::vector<std::string> const& LevelSongMoods();
