// Rendering a song text into one seamless loop of samples, and writing it as an Ogg Vorbis file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The output rate of the rendered music.
constexpr int kMusicSampleRate = 44100;

// Samples in one pass of the song's loop at kMusicSampleRate: ticks of the loop times the
// synthesiser's whole samples per tick. Throws std::runtime_error when the text does not decode,
// or the song has an intro or an ending outside its loop.
int64_t SongLoopFrames(const std::string& songText);

// The loudest sample every song's loop reaches, as a fraction of full scale.
constexpr double kMusicPeak = 0.7;

// The given number of passes of the song's loop, one after the other, mono, rendered by the
// game's synthesiser from the start of the song at the synthesiser's output volume (1 as the
// game plays it). Each pass is rendered in the same blocks from its own start, so that passes
// that begin in the same synthesiser state give the same samples.
//
// The noise drums play the same noise in every run: the first song a process renders builds the
// drum waves from a fixed seed (leaving gRandom as it was). A process that built them before,
// from another seed, renders other noise.
std::vector<short> RenderSongPasses(const std::string& songText, int passes, float volume = 1.0f);

// The output volume that brings the loudest sample of the song's loop (its second pass) to
// kMusicPeak. The synthesiser's limiter leaves the level of a quiet song low; the volume is
// applied after it, so the level scales with the volume.
float LevelledSongVolume(const std::string& songText);

// One pass of the song's loop, mono, rendered by the game's synthesiser at the levelled volume
// after a first pass that is thrown away. The first pass leaves the synthesiser exactly as the loop
// leaves it when it comes round again (reverb, limiter and voices ringing on from the last bar), so
// the last sample of the result runs into the first as it would in an endless playback.
std::vector<short> RenderSongLoop(const std::string& songText);

// Writes mono samples as a stereo Ogg Vorbis file (both sides the same) at kMusicSampleRate
// with the given Vorbis quality (0 lowest .. 1 highest). Every Ogg page carries the same fixed
// serial number, so the same samples give the same bytes. The file is written beside the target
// under a temporary name and renamed into place. Throws std::runtime_error on failure, leaving
// any earlier file at the path as it was.
void WriteOggStereo(const std::string& path, const std::vector<short>& samples, double quality);
