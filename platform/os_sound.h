// Sound_Core: the platform layer's audio engine, free functions over file-static state.
//
// One OpenAL Soft device and context play everything. Sounds are whole files decoded (libsndfile,
// from memory) into one OpenAL buffer each; voices are playing instances, one OpenAL source each:
//   - buffer voices play a decoded sound,
//   - stream voices decode a file held in memory while they play,
//   - callback voices take 16-bit mono samples at the engine's rate from a callback.
// Stream and callback voices are fed through queued buffers by the core's own audio thread;
// callbacks are called on that thread only, with no lock of the core held.
//
// Handles: sounds 1..1023, voices 1..4095, 0 for none. Every operation ignores a handle out of
// range or naming an empty slot. While the core is stopped (QJT_NOAUDIO set, or no audio device)
// every loader returns 0, every voice operation does nothing and GetFrequency reports 44100.
//
// Each voice is in one of two groups, effects (the default) or music; the gain a voice plays
// with is its own volume times its group's volume.
#pragma once

namespace Sound_Core
{

// Opens the default playback device unless already started or QJT_NOAUDIO is set.
void Startup();
// Frees every voice and sound and closes the device.
void Shutdown();

// Whole-file decode of a WAV, MP3 or Ogg Vorbis file (content decides, not the extension).
unsigned int LoadSound(char const* path);
void UnloadSound(unsigned int sound);
// A new buffer voice over a loaded sound, stopped.
unsigned int GetSoundBuffer(unsigned int sound);
// A new stream voice over the file's bytes, stopped.
unsigned int LoadStreamSound(char const* path);
// Frees a stream or callback voice; buffer voices are left alone.
void UnloadStreamSound(unsigned int voice);
// A new callback voice, stopped. The callback fills exactly the asked number of mono samples.
unsigned int CreateDynamicSound(void (*callback)(short*, unsigned int, void*), void* user);
int GetFrequency();

// Always plays from the beginning.
void PlaySoundBuffer(unsigned int voice);
// Stops where it is.
void StopSoundBuffer(unsigned int voice);
bool IsSoundBufferPlaying(unsigned int voice);
void SetSoundBufferVolume(unsigned int voice, float volume);
void SetSoundBufferPitch(unsigned int voice, float pitch);
void SetSoundBufferLooping(unsigned int voice, bool looping);
// Moves the voice to the music group (true) or the effects group (false).
void SetSoundBufferMusic(unsigned int voice, bool music);
void SetSoundPosition(unsigned int voice, float seconds);
float GetSoundPosition(unsigned int voice);
void SetGlobalSoundVolume(float volume);
void SetGlobalMusicVolume(float volume);
// Stops (true) or starts (false) the device; voices and positions are left as they are.
void Pause(bool pause);
// The opposite sense of Pause: true starts the device, false stops it.
void Multitasking(bool active);
void FreeVoice(unsigned int voice);

// ---------------------------------------------------------------------------------------------
// For tests: a headless device whose mixed output is rendered on demand.
// ---------------------------------------------------------------------------------------------
bool IsStarted();
// The bytes the library keeps for a loaded sound's samples; 0 for no sound.
int SoundBytes(unsigned int sound);
// Starts the core on OpenAL Soft's loopback device (stereo float at the given rate) instead of
// a playback device; honours QJT_NOAUDIO like Startup. False when it could not start.
bool StartupLoopback(int frequency);
// Mixes the next frames of the loopback device into out (interleaved stereo floats). While the
// device is paused nothing is mixed and out is silence.
void RenderLoopback(float* out, int frames);
// Waits until the audio thread has finished `passes` more passes over the voices (it refills
// queued buffers on each pass). False when the thread is not running.
bool WaitForAudioThread(int passes);
// How long the audio thread rests after its next pass, in milliseconds: short while a callback
// voice plays, longer otherwise (a voice that starts or moves wakes it at once).
int AudioThreadRestMs();

}  // namespace Sound_Core
