// The game's own music: six songs written for it, each a SongSketch that the music maker turns
// into a song text and renders into "sounds://<name>.ogg", the file the sound list's music stream
// of that name loads.
#pragma once

#include <string>
#include <vector>

#include "song_text_writer.h"

struct GameSong
{
    std::string name;  // the stream's file in the sound list ("music_title__STREAM")
    SongSketch sketch;
};

// Every song, in the order they are made: the title theme, the three level tunes, the level
// editor's eraser tune and the level-up fanfare.
const std::vector<GameSong>& GameSongs();
