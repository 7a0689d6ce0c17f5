// The sound core on OpenAL Soft: the sound and voice tables, the groups and the audio thread.
//
// One mutex (gLock) guards both tables, every voice record and every OpenAL call the core
// makes, so sounds and voices may be made from several loader threads at once. The audio thread
// takes it for each pass over the voices, but lets go of it around each callback: a callback's
// owner takes its own lock, and the core's lock is never held while it runs. A voice whose
// callback is running is marked busy; freeing it waits until the callback has returned.
#include "platform/os_sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os_core.h"
#include "platform/os_sound_decode.h"

namespace Sound_Core
{

namespace
{

constexpr int kSoundSlots = 1024;
constexpr int kVoiceSlots = 4096;
// Queued buffers per stream or callback voice and the frames in each.
constexpr int kQueueBuffers = 4;
constexpr int kStreamFrames = 4096;
constexpr int kCallbackFrames = 1024;
// How long the audio thread rests between passes: while a callback voice plays (its buffers
// are short), and otherwise. A stream voice's queue holds kQueueBuffers x kStreamFrames (about a
// third of a second), so a pass every kStreamPassMs keeps it well fed, and a voice that starts,
// moves or must be waited for wakes the thread at once: an idle menu's title music costs the
// thread some 25 wake-ups a second instead of 200.
constexpr int kPassMs = 5;
constexpr int kStreamPassMs = 40;

enum VoiceKind
{
    kBufferVoice = 0,
    kStreamVoice = 1,
    kCallbackVoice = 2,
};

struct Sound
{
    ALuint buffer = 0;
    uint64_t frames = 0;
    uint32_t channels = 0;
    uint32_t rate = 0;
};

// One buffer in a voice's queue: where its frames start in the stream and how many it holds.
struct QueuedBuffer
{
    ALuint buffer;
    int64_t start;
    int frames;
};

struct Voice
{
    int kind = kBufferVoice;
    int sound = 0;
    ALuint source = 0;
    float volume = 1.0f;
    bool music = false;
    bool looping = false;

    // Stream voices: the decoder over the open file or the file bytes the voice owns.
    SoundDecoder* decoder = nullptr;
    char* bytes = nullptr;
    int fd = -1;

    // Callback voices.
    void (*callback)(short*, unsigned int, void*) = nullptr;
    void* user = nullptr;
    uint32_t rate = 0;

    // Stream and callback voices, fed by the audio thread.
    bool playing = false;       // asked to play and not yet run out of data
    bool ended = false;         // the decoder reached its end (not looping)
    int64_t restartAt = -1;     // frame to restart the queue from on the next pass, -1 none
    int64_t nextFrame = 0;      // stream frame the next queued buffer starts at
    std::vector<ALuint> spare;  // buffers not in the queue
    std::deque<QueuedBuffer> queue;
    std::vector<ALuint> allBuffers;
    bool busy = false;   // the audio thread is in this voice's callback
    bool dying = false;  // emptied from the table while busy
};

std::mutex gLock;
std::condition_variable gChanged;  // busy flags cleared, passes finished, the thread ended
std::condition_variable gWake;     // wakes the audio thread early

std::atomic<bool> gStarted{false};
ALCdevice* gDevice = nullptr;
ALCcontext* gContext = nullptr;
bool gLoopback = false;
bool gPaused = false;
float gSoundVolume = 1.0f;
float gMusicVolume = 1.0f;

Sound* gSounds[kSoundSlots];
Voice* gVoices[kVoiceSlots];

bool gThreadRunning = false;
bool gThreadQuit = false;
uint64_t gPasses = 0;
// Callers of WaitForAudioThread waiting now: the thread makes its passes without the long rest.
int gPassWaiters = 0;
std::thread::id gAudioThreadId;

LPALCRENDERSAMPLESSOFT gRenderSamples = nullptr;

bool ValidVoice(unsigned int voice)
{
    return gStarted && voice >= 1 && voice < static_cast<unsigned int>(kVoiceSlots) &&
           gVoices[voice] != nullptr;
}

void ApplyGain(Voice* v)
{
    float group = v->music ? gMusicVolume : gSoundVolume;
    alSourcef(v->source, AL_GAIN, v->volume * group);
}

ALenum FloatFormat(int channels)
{
    return channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
}

// The samples as 16-bit values when every one of them is one exactly (k / 32768 for a whole k
// from -32768 to 32767: every sample of an 8- or 16-bit file, as the decoder gives them). OpenAL
// turns such values back into the same floats when it mixes, so a sound kept this way plays
// the same samples in half the memory. False, with out left empty, when any sample is not one.
bool ExactIn16Bits(std::vector<float> const& samples, std::vector<int16_t>& out)
{
    out.clear();
    out.reserve(samples.size());
    for (float sample : samples)
    {
        float scaled = sample * 32768.0f;  // exact: a power of two
        if (!(scaled >= -32768.0f && scaled <= 32767.0f)) return out.clear(), false;
        int16_t whole = static_cast<int16_t>(scaled);
        if (static_cast<float>(whole) != scaled) return out.clear(), false;
        out.push_back(whole);
    }
    return true;
}

// A new source with the defaults every voice starts with: effects group, volume 1, pitch 1,
// not looping, stopped. Plays straight to the listener without positioning.
bool MakeSource(Voice* v)
{
    alGetError();
    alGenSources(1, &v->source);
    if (alGetError() != AL_NO_ERROR)
    {
        v->source = 0;
        return false;
    }
    alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(v->source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(v->source, AL_PITCH, 1.0f);
    alSourcei(v->source, AL_LOOPING, AL_FALSE);
    ApplyGain(v);
    return true;
}

bool MakeQueueBuffers(Voice* v)
{
    alGetError();
    v->allBuffers.resize(kQueueBuffers);
    alGenBuffers(kQueueBuffers, v->allBuffers.data());
    if (alGetError() != AL_NO_ERROR)
    {
        v->allBuffers.clear();
        return false;
    }
    v->spare = v->allBuffers;
    return true;
}

// Releases everything the voice holds (the caller owns the lock and has emptied the slot).
void DestroyVoice(Voice* v)
{
    if (v->source)
    {
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, 0);
        alDeleteSources(1, &v->source);
    }
    if (!v->allBuffers.empty())
        alDeleteBuffers(static_cast<ALsizei>(v->allBuffers.size()), v->allBuffers.data());
    delete v->decoder;
    delete[] v->bytes;
    if (v->fd >= 0) close(v->fd);
    delete v;
}

int FirstFreeVoice()
{
    for (int i = 1; i < kVoiceSlots; i++)
        if (!gVoices[i]) return i;
    return 0;
}

// Empties a voice's slot and frees it; a voice whose callback is running is freed once the
// callback has returned (by the audio thread itself when it is the caller).
void FreeVoiceLocked(std::unique_lock<std::mutex>& lock, unsigned int handle)
{
    Voice* v = gVoices[handle];
    gVoices[handle] = nullptr;
    if (v->busy)
    {
        v->dying = true;
        if (std::this_thread::get_id() == gAudioThreadId) return;
        gChanged.wait(lock, [v] { return !v->busy; });
    }
    DestroyVoice(v);
}

// Takes every queued buffer back and marks the queue to restart from the given frame.
void ClearQueue(Voice* v)
{
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    v->queue.clear();
    v->spare = v->allBuffers;
}

// Fills one buffer of a stream voice; false when there is nothing more to queue.
bool FillStream(Voice* v, ALuint buffer, std::vector<float>& scratch)
{
    int channels = v->decoder->OutChannels();
    scratch.resize(static_cast<size_t>(kStreamFrames) * channels);
    int n = v->decoder->Read(scratch.data(), kStreamFrames);
    if (n <= 0 && v->looping && v->nextFrame > 0 && v->decoder->Seek(0))
    {
        v->nextFrame = 0;
        n = v->decoder->Read(scratch.data(), kStreamFrames);
    }
    if (n <= 0)
    {
        v->ended = true;
        return false;
    }
    alBufferData(buffer, FloatFormat(channels), scratch.data(),
                 static_cast<ALsizei>(n * channels * sizeof(float)), v->decoder->SampleRate());
    alSourceQueueBuffers(v->source, 1, &buffer);
    v->queue.push_back({buffer, v->nextFrame, n});
    v->nextFrame += n;
    return true;
}

// One pass over a stream or callback voice: take back played buffers, refill them, and keep
// the source playing while the voice plays. May let go of the lock around a callback; returns
// false when the voice was freed meanwhile.
bool ServiceVoice(std::unique_lock<std::mutex>& lock, Voice* v, std::vector<float>& scratch,
                  std::vector<short>& pcm)
{
    if (v->restartAt >= 0)
    {
        ClearQueue(v);
        v->ended = false;
        if (v->kind == kStreamVoice)
        {
            if (!v->decoder->Seek(v->restartAt)) v->decoder->Seek(0), v->restartAt = 0;
            v->nextFrame = v->restartAt;
        }
        v->restartAt = -1;
    }
    ALint processed = 0;
    alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !v->queue.empty())
    {
        ALuint b = 0;
        alSourceUnqueueBuffers(v->source, 1, &b);
        v->queue.pop_front();
        v->spare.push_back(b);
    }
    if (!v->playing) return true;
    while (!v->spare.empty() && !v->ended)
    {
        ALuint b = v->spare.back();
        if (v->kind == kStreamVoice)
        {
            if (!FillStream(v, b, scratch)) break;
        }
        else
        {
            pcm.assign(kCallbackFrames, 0);
            v->busy = true;
            lock.unlock();
            v->callback(pcm.data(), kCallbackFrames, v->user);
            lock.lock();
            v->busy = false;
            gChanged.notify_all();
            if (v->dying)
            {
                DestroyVoice(v);
                return false;
            }
            if (!v->playing || v->restartAt >= 0) return true;
            alBufferData(b, AL_FORMAT_MONO16, pcm.data(),
                         static_cast<ALsizei>(kCallbackFrames * sizeof(short)),
                         static_cast<ALsizei>(v->rate));
            alSourceQueueBuffers(v->source, 1, &b);
            v->queue.push_back({b, v->nextFrame, kCallbackFrames});
            v->nextFrame += kCallbackFrames;
        }
        v->spare.pop_back();
    }
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
    {
        if (!v->queue.empty())
            alSourcePlay(v->source);  // first start, or after running dry
        else if (v->ended)
            v->playing = false;
    }
    return true;
}

// How long the audio thread rests after a pass (gLock held).
int RestAfterPass()
{
    if (gPassWaiters > 0) return kPassMs;
    for (int i = 1; i < kVoiceSlots; i++)
    {
        Voice const* v = gVoices[i];
        if (v && v->kind == kCallbackVoice && v->playing) return kPassMs;
    }
    return kStreamPassMs;
}

void AudioThread(void*)
{
    std::vector<float> scratch;
    std::vector<short> pcm;
    std::unique_lock<std::mutex> lock(gLock);
    gAudioThreadId = std::this_thread::get_id();
    while (!gThreadQuit)
    {
        for (int i = 1; i < kVoiceSlots && !gThreadQuit; i++)
        {
            Voice* v = gVoices[i];
            if (v && v->kind != kBufferVoice) ServiceVoice(lock, v, scratch, pcm);
        }
        gPasses++;
        gChanged.notify_all();
        gWake.wait_for(lock, std::chrono::milliseconds(RestAfterPass()));
    }
    gAudioThreadId = std::thread::id();
    gThreadRunning = false;
    gChanged.notify_all();
}

// Shared start-up once a device is open: the context, the groups' volumes and the thread.
bool FinishStartup(ALCdevice* device, std::vector<ALCint> attributes, bool loopback)
{
    // Room for a source on every voice slot (the library's default is far fewer). No effect
    // sends: the core plays every voice straight to the output, and each send would add its
    // mixing state to every one of the library's voices (about 0.8 MB over its first 256).
    attributes.insert(attributes.end(), {ALC_MONO_SOURCES, kVoiceSlots, ALC_STEREO_SOURCES,
                                         kVoiceSlots, ALC_MAX_AUXILIARY_SENDS, 0, 0});
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context))
    {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    std::lock_guard<std::mutex> guard(gLock);
    gDevice = device;
    gContext = context;
    gLoopback = loopback;
    gPaused = false;
    gSoundVolume = 1.0f;
    gMusicVolume = 1.0f;
    gThreadQuit = false;
    gThreadRunning = true;
    gPasses = 0;
    gStarted = true;
    OS_Core::Thread(AudioThread, nullptr);
    return true;
}

// Reads a whole file; null when missing.
char* ReadWhole(char const* path, int* size)
{
    *size = 0;
    if (!path) return nullptr;
    return OS_Core::ReadFile(path, size);
}

}  // namespace

void Startup()
{
    if (gStarted || std::getenv("QJT_NOAUDIO")) return;
    ALCdevice* device = alcOpenDevice(nullptr);
    // FinishStartup closes the device itself when it fails.
    if (!device || !FinishStartup(device, {}, false))
        gConsole.Out("!Sound_Core:: could not open the audio device");
}

bool StartupLoopback(int frequency)
{
    if (gStarted || std::getenv("QJT_NOAUDIO")) return false;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    gRenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !gRenderSamples) return false;
    ALCdevice* device = open(nullptr);
    if (!device) return false;
    std::vector<ALCint> attributes = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
        ALC_FLOAT_SOFT,           ALC_FREQUENCY,   frequency};
    return FinishStartup(device, attributes, true);
}

void Shutdown()
{
    if (!gStarted) return;
    std::unique_lock<std::mutex> lock(gLock);
    gThreadQuit = true;
    gWake.notify_all();
    gChanged.wait(lock, [] { return !gThreadRunning; });
    for (int i = 1; i < kVoiceSlots; i++)
        if (gVoices[i]) FreeVoiceLocked(lock, i);
    for (int i = 1; i < kSoundSlots; i++)
    {
        if (!gSounds[i]) continue;
        alDeleteBuffers(1, &gSounds[i]->buffer);
        delete gSounds[i];
        gSounds[i] = nullptr;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(gContext);
    alcCloseDevice(gDevice);
    gContext = nullptr;
    gDevice = nullptr;
    gLoopback = false;
    gStarted = false;
}

bool IsStarted()
{
    return gStarted;
}

unsigned int LoadSound(char const* path)
{
    if (!gStarted) return 0;
    int size = 0;
    char* bytes = ReadWhole(path, &size);
    if (!bytes)
    {
        gConsole.Out("!Sound_Core:: sound not found [%s]", path ? path : "");
        return 0;
    }
    std::vector<float> samples;
    int channels = 0;
    int rate = 0;
    bool cutShort = false;
    bool decoded = SoundDecoder::DecodeAll(bytes, size, samples, channels, rate, &cutShort);
    delete[] bytes;
    if (!decoded)
    {
        gConsole.Out("!Sound_Core:: could not decode [%s]", path);
        return 0;
    }
    if (cutShort)
        gConsole.Out("!Sound_Core:: sound cut short [%s]: only the part that is there plays", path);
    std::lock_guard<std::mutex> guard(gLock);
    if (!gStarted) return 0;
    int slot = 0;
    for (int i = 1; i < kSoundSlots && !slot; i++)
        if (!gSounds[i]) slot = i;
    if (!slot)
    {
        gConsole.Out("!Sound_Core:: out of slots (%d)", kSoundSlots);
        return 0;
    }
    Sound* sound = new Sound;
    sound->frames = samples.size() / static_cast<size_t>(channels);
    sound->channels = static_cast<uint32_t>(channels);
    sound->rate = static_cast<uint32_t>(rate);
    std::vector<int16_t> narrow;
    bool const sixteen = ExactIn16Bits(samples, narrow);
    if (sixteen) std::vector<float>().swap(samples);
    alGetError();
    alGenBuffers(1, &sound->buffer);
    if (alGetError() == AL_NO_ERROR)
    {
        if (sixteen)
            alBufferData(sound->buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                         narrow.data(), static_cast<ALsizei>(narrow.size() * sizeof(int16_t)),
                         rate);
        else
            alBufferData(sound->buffer, FloatFormat(channels), samples.data(),
                         static_cast<ALsizei>(samples.size() * sizeof(float)), rate);
    }
    if (alGetError() != AL_NO_ERROR)
    {
        if (sound->buffer) alDeleteBuffers(1, &sound->buffer);
        delete sound;
        gConsole.Out("!Sound_Core:: could not decode [%s]", path);
        return 0;
    }
    gSounds[slot] = sound;
    return static_cast<unsigned int>(slot);
}

void UnloadSound(unsigned int sound)
{
    if (!gStarted || sound < 1 || sound >= static_cast<unsigned int>(kSoundSlots)) return;
    std::unique_lock<std::mutex> lock(gLock);
    Sound* s = gSounds[sound];
    if (!s) return;
    for (int i = 1; i < kVoiceSlots; i++)
        if (gVoices[i] && gVoices[i]->kind == kBufferVoice &&
            gVoices[i]->sound == static_cast<int>(sound))
            FreeVoiceLocked(lock, i);
    alDeleteBuffers(1, &s->buffer);
    delete s;
    gSounds[sound] = nullptr;
}

int SoundBytes(unsigned int sound)
{
    if (!gStarted || sound < 1 || sound >= static_cast<unsigned int>(kSoundSlots)) return 0;
    std::lock_guard<std::mutex> guard(gLock);
    Sound* s = gSounds[sound];
    if (!s) return 0;
    ALint bytes = 0;
    alGetBufferi(s->buffer, AL_SIZE, &bytes);
    return bytes;
}

unsigned int GetSoundBuffer(unsigned int sound)
{
    if (!gStarted || sound < 1 || sound >= static_cast<unsigned int>(kSoundSlots)) return 0;
    std::lock_guard<std::mutex> guard(gLock);
    Sound* s = gSounds[sound];
    if (!s) return 0;
    int slot = FirstFreeVoice();
    if (!slot)
    {
        gConsole.Out("!Sound_Core:: out of slots (%d)", kVoiceSlots);
        return 0;
    }
    Voice* v = new Voice;
    v->kind = kBufferVoice;
    v->sound = static_cast<int>(sound);
    if (!MakeSource(v))
    {
        delete v;
        return 0;
    }
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(s->buffer));
    gVoices[slot] = v;
    return static_cast<unsigned int>(slot);
}

unsigned int LoadStreamSound(char const* path)
{
    if (!gStarted) return 0;
    // A file on the disk is read as it plays; one held in memory is copied whole.
    int fd = path ? OS_Core::OpenFileToRead(path) : -1;
    int size = 0;
    char* bytes = fd < 0 ? ReadWhole(path, &size) : nullptr;
    if (fd < 0 && !bytes)
    {
        gConsole.Out("!Sound_Core:: stream not found [%s]", path ? path : "");
        return 0;
    }
    auto release = [&] {
        if (fd >= 0) close(fd);
        delete[] bytes;
    };
    SoundDecoder* decoder = new SoundDecoder;
    if (fd >= 0 ? !decoder->OpenFile(fd) : !decoder->Open(bytes, size))
    {
        gConsole.Out("!Sound_Core:: could not decode [%s]", path);
        delete decoder;
        release();
        return 0;
    }
    if (fd >= 0 ? SoundDecoder::IsFileCutShort(fd) : SoundDecoder::IsCutShort(bytes, size))
        gConsole.Out("!Sound_Core:: stream cut short [%s]: only the part that is there plays",
                     path);
    // Songs are loaded together long before most of them play: the decoder wakes on first use.
    decoder->Rest();
    std::lock_guard<std::mutex> guard(gLock);
    int slot = gStarted ? FirstFreeVoice() : 0;
    if (!slot)
    {
        if (gStarted) gConsole.Out("!Sound_Core:: out of slots (%d)", kVoiceSlots);
        delete decoder;
        release();
        return 0;
    }
    Voice* v = new Voice;
    v->kind = kStreamVoice;
    v->decoder = decoder;
    v->bytes = bytes;
    v->fd = fd;
    if (!MakeSource(v) || !MakeQueueBuffers(v))
    {
        DestroyVoice(v);
        return 0;
    }
    gVoices[slot] = v;
    return static_cast<unsigned int>(slot);
}

void UnloadStreamSound(unsigned int voice)
{
    if (!gStarted) return;
    std::unique_lock<std::mutex> lock(gLock);
    if (ValidVoice(voice) && gVoices[voice]->kind != kBufferVoice) FreeVoiceLocked(lock, voice);
}

unsigned int CreateDynamicSound(void (*callback)(short*, unsigned int, void*), void* user)
{
    if (!gStarted || !callback) return 0;
    std::lock_guard<std::mutex> guard(gLock);
    if (!gStarted) return 0;
    int slot = FirstFreeVoice();
    if (!slot)
    {
        gConsole.Out("!Sound_Core:: out of slots (%d)", kVoiceSlots);
        return 0;
    }
    Voice* v = new Voice;
    v->kind = kCallbackVoice;
    v->callback = callback;
    v->user = user;
    ALCint rate = 44100;
    alcGetIntegerv(gDevice, ALC_FREQUENCY, 1, &rate);
    v->rate = static_cast<uint32_t>(rate);
    if (!MakeSource(v) || !MakeQueueBuffers(v))
    {
        DestroyVoice(v);
        return 0;
    }
    gVoices[slot] = v;
    return static_cast<unsigned int>(slot);
}

int GetFrequency()
{
    if (!gStarted) return 44100;
    std::lock_guard<std::mutex> guard(gLock);
    ALCint rate = 44100;
    if (gDevice) alcGetIntegerv(gDevice, ALC_FREQUENCY, 1, &rate);
    return rate;
}

void PlaySoundBuffer(unsigned int voice)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    if (!ValidVoice(voice)) return;
    Voice* v = gVoices[voice];
    if (v->kind == kBufferVoice)
    {
        alSourceRewind(v->source);
        alSourcePlay(v->source);
        return;
    }
    v->playing = true;
    v->restartAt = 0;
    gWake.notify_all();
}

void StopSoundBuffer(unsigned int voice)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    if (!ValidVoice(voice)) return;
    Voice* v = gVoices[voice];
    v->playing = false;
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourcePause(v->source);
}

bool IsSoundBufferPlaying(unsigned int voice)
{
    if (!gStarted) return false;
    std::lock_guard<std::mutex> guard(gLock);
    if (!ValidVoice(voice)) return false;
    Voice* v = gVoices[voice];
    if (v->kind != kBufferVoice) return v->playing;
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SetSoundBufferVolume(unsigned int voice, float volume)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    if (!ValidVoice(voice) || !(volume >= 0.0f)) return;
    gVoices[voice]->volume = volume;
    ApplyGain(gVoices[voice]);
}

void SetSoundBufferPitch(unsigned int voice, float pitch)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    if (!ValidVoice(voice) || !(pitch > 0.0f)) return;
    alSourcef(gVoices[voice]->source, AL_PITCH, pitch);
}

void SetSoundBufferLooping(unsigned int voice, bool looping)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    if (!ValidVoice(voice)) return;
    Voice* v = gVoices[voice];
    v->looping = looping;
    // Queued voices loop through their decoder; only a buffer voice loops its source.
    if (v->kind == kBufferVoice) alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void SetSoundBufferMusic(unsigned int voice, bool music)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    if (!ValidVoice(voice)) return;
    gVoices[voice]->music = music;
    ApplyGain(gVoices[voice]);
}

void SetSoundPosition(unsigned int voice, float seconds)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    if (!ValidVoice(voice) || !(seconds >= 0.0f)) return;
    Voice* v = gVoices[voice];
    if (v->kind == kBufferVoice)
    {
        Sound* s = gSounds[v->sound];
        if (s && static_cast<double>(seconds) * s->rate < static_cast<double>(s->frames))
            alSourcef(v->source, AL_SEC_OFFSET, seconds);
    }
    else if (v->kind == kStreamVoice)
    {
        v->restartAt =
            static_cast<int64_t>(static_cast<double>(seconds) * v->decoder->SampleRate());
        gWake.notify_all();
    }
}

float GetSoundPosition(unsigned int voice)
{
    if (!gStarted) return 0.0f;
    std::lock_guard<std::mutex> guard(gLock);
    if (!ValidVoice(voice)) return 0.0f;
    Voice* v = gVoices[voice];
    if (v->kind == kBufferVoice)
    {
        ALfloat seconds = 0.0f;
        alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    if (v->kind != kStreamVoice) return 0.0f;
    double rate = v->decoder->SampleRate();
    if (v->restartAt >= 0) return static_cast<float>(v->restartAt / rate);
    ALint offset = 0;
    alGetSourcei(v->source, AL_SAMPLE_OFFSET, &offset);
    for (QueuedBuffer const& q : v->queue)
    {
        if (offset < q.frames) return static_cast<float>((q.start + offset) / rate);
        offset -= q.frames;
    }
    return static_cast<float>(v->nextFrame / rate);
}

void SetGlobalSoundVolume(float volume)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    if (!(volume >= 0.0f)) return;
    gSoundVolume = volume;
    for (int i = 1; i < kVoiceSlots; i++)
        if (gVoices[i] && !gVoices[i]->music) ApplyGain(gVoices[i]);
}

void SetGlobalMusicVolume(float volume)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    if (!(volume >= 0.0f)) return;
    gMusicVolume = volume;
    for (int i = 1; i < kVoiceSlots; i++)
        if (gVoices[i] && gVoices[i]->music) ApplyGain(gVoices[i]);
}

void Pause(bool pause)
{
    if (!gStarted) return;
    std::lock_guard<std::mutex> guard(gLock);
    gPaused = pause;
    if (gLoopback || !alcIsExtensionPresent(gDevice, "ALC_SOFT_pause_device")) return;
    char const* name = pause ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
    auto fn = reinterpret_cast<void(ALC_APIENTRY*)(ALCdevice*)>(alcGetProcAddress(gDevice, name));
    if (fn) fn(gDevice);
}

void Multitasking(bool active)
{
    Pause(!active);
}

void FreeVoice(unsigned int voice)
{
    if (!gStarted) return;
    std::unique_lock<std::mutex> lock(gLock);
    if (ValidVoice(voice)) FreeVoiceLocked(lock, voice);
}

void RenderLoopback(float* out, int frames)
{
    if (frames <= 0 || !out) return;
    bool mix = false;
    {
        std::lock_guard<std::mutex> guard(gLock);
        mix = gStarted && gLoopback && !gPaused;
    }
    if (!mix)
    {
        for (int i = 0; i < frames * 2; i++) out[i] = 0.0f;
        return;
    }
    gRenderSamples(gDevice, out, frames);
}

int AudioThreadRestMs()
{
    std::lock_guard<std::mutex> guard(gLock);
    return RestAfterPass();
}

bool WaitForAudioThread(int passes)
{
    std::unique_lock<std::mutex> lock(gLock);
    if (!gThreadRunning) return false;
    uint64_t target = gPasses + static_cast<uint64_t>(passes);
    gPassWaiters++;
    gWake.notify_all();
    gChanged.wait(lock, [target] { return gPasses >= target || !gThreadRunning; });
    gPassWaiters--;
    return gPasses >= target;
}

}  // namespace Sound_Core
