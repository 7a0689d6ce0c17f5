// Audio: the application's sound service, and the sound objects built on the sound core.
//
// One Audio object lives with the application (gAudioPtr points at it). It starts and stops the
// sound core, turns the player's linear sound and music volumes into the mixer's group volumes
// through a perceptual curve, keeps the registry of every Sound and of the music streams, runs
// the timed sound effects (echoes, delayed plays, loop fades, stream fades) in an ObjectManager
// of its own, and holds the pause count shared by pausing and focus changes.
//
//   Sound           one effect, decoded whole, played fire-and-forget through a small voice pool
//   SoundInstance   one voice of a Sound
//   SoundEcho       a play repeated with falling volume (effect manager)
//   SoundDelayed    a play some updates later (effect manager)
//   SoundLoop       a looping effect with one voice, nested start and stop, and fades
//   SoundStream     music decoded while it plays; SoundStreamDynamic takes its samples from a
//                   callback on the audio thread
//   SoundStreamFader  a linear fade of a stream's volume (effect manager)
//   AmbientSound    a loop driven by a volume that game code raises every update
//   AmbientQuickSound  the same for a one-shot sound, played when first wanted after a rest
//   SoundLoopGroup  several loops of one sound, each with its own voice
//
// Everything here runs on the main thread, except Sound::Load, SoundLoop::Load and
// SoundStream::Load, which the asset loader calls on its worker threads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/zarn_app_links.h"
#include "app/zarn_cpu.h"
#include "app/zarn_object.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"

class Sound;
class SoundStream;

// Kind ids of the timed sound objects in the effect manager.
constexpr int kSoundEchoID = 100000;
constexpr int kSoundDelayedID = 100001;

class Audio : public CPU
{
public:
    // Builds the defaults, sets gAudioPtr and, when an application exists, installs itself as
    // the application's audio link.
    Audio();
    ~Audio() override;

    // Start-up: joins the application's background objects, starts the sound core, loads and
    // applies the volumes and sets up the echo values.
    void Go();
    // Shutdown: stops the sound core, leaves the background objects and saves the volumes.
    void Stop();
    void Load();
    void Save();

    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    float GetSoundVolume() const { return mSoundVolume; }
    float GetMusicVolume() const { return mMusicVolume; }

    // Runs the effect manager once.
    void Update() override;
    void Pause(bool pause);
    // A focus change: false when focus was lost, true when it came back.
    void Multitasking(bool active) override;
    void StopAllSound();
    void StopAllMusic();
    void SetMusicStream(SoundStream* stream);
    float GetFrequency();

    // The volume curve: a linear setting to a mixer volume (before the master factor).
    static float VolumeCurve(float volume);

    // Puts an object into the effect manager unless it is already there and alive; an object
    // that was taken out (killed) comes back to life.
    void AddEffect(Object* effect);
    // Takes an object out of the effect manager at its next pass.
    void RemoveEffect(Object* effect);
    ObjectManager& Effects() { return mEffects; }
    bool IsMuted() const { return mMute; }
    int GetPauseCount() const { return mPauseCount; }

    float mMusicVolume = 0.75f;
    float mSoundVolume = 1.0f;
    float mMusicMaster = 1.0f;
    float mSoundMaster = 1.0f;
    int mPauseCount = 0;
    PointerList<void*> mSounds;
    ObjectManager mEffects;
    bool mEchoMode = false;
    float mEchoInterval = 25.0f;
    float mEchoFactor = 0.25f;
    int mEchoCount = 3;
    float mListenerX = 0.0f;
    float mListenerY = 0.0f;
    float mListenerZ = 0.0f;
    // Squared distances of the positional plays: full volume up to near, silence from far.
    float mNear = 99999.0f * 99999.0f;
    float mFar = 999999.0f * 999999.0f;
    float mRange = mFar - mNear;
    PointerList<void*> mMusicStreams;
    bool mMute = false;
    // Whether the application has focus, as the focus changes reported it: only a real change
    // moves the pause count.
    bool mHasFocus = true;

private:
    // The application's audio link: forwards the application's calls to this service.
    class Link : public AppAudioLink
    {
    public:
        explicit Link(Audio* audio) : mAudio(audio) {}
        void Go() override { mAudio->Go(); }
        void Stop() override { mAudio->Stop(); }
        void Pause(bool pause) override { mAudio->Pause(pause); }
        void Multitasking(bool active) override { mAudio->Multitasking(active); }
        void Save() override { mAudio->Save(); }
        void StopAllSound() override { mAudio->StopAllSound(); }
        void StopAllMusic() override { mAudio->StopAllMusic(); }

    private:
        Audio* mAudio;
    };
    Link mLink{this};
    bool mLinked = false;
    bool mInBackground = false;
};

// The audio service, or null.
extern Audio* gAudioPtr;

// The audio settings: reads a float key (false when the settings do not hold it) and writes one.
// Everything the service keeps in the settings goes through these two.
bool AudioReadSetting(String const& key, float& value);
void AudioWriteSetting(String const& key, float value);

// The application's updates per second (100 without an application).
float AudioUpdatesPerSecond();

// ---------------------------------------------------------------------------------------------
// Sound effects
// ---------------------------------------------------------------------------------------------

class SoundInstance
{
public:
    // A new voice of the sound (handle 0 when the sound is not loaded).
    explicit SoundInstance(unsigned int sound);
    ~SoundInstance();

    void Play();
    void Stop();
    bool IsPlaying();
    void SetVolume(float volume);
    void SetClipVolume(float clip);
    void SetPitch(float pitch);
    void SetLooping(bool looping);
    void SetPosition(float seconds);
    float GetPosition();
    // Applies volume x clip volume to the voice.
    void ApplyVolume();

    unsigned int mVoice = 0;
    float mVolume = 1.0f;
    float mClipVolume = 1.0f;
};

class Sound
{
public:
    Sound();
    virtual ~Sound();
    Sound(Sound const&) = delete;
    Sound& operator=(Sound const&) = delete;

    // Loads the first of name + ".ogg", ".caf", ".wav", ".mp3" that exists.
    void Load(String name, int maxVoices);
    bool IsLoaded() const { return mSound != 0; }

    SoundInstance* GetSoundInstance();
    SoundInstance* StealSoundInstance();

    void Play(float volume);
    void PlayPitched(float pitch, float volume);
    void PlayNormal(float volume);
    void PlayPitchedNormal(float pitch, float volume);
    void PlayEchoed(float volume);
    void PlayPitchedEchoed(float pitch, float volume);
    void Play2D(Vector position, float volume);
    void Play3D(Vector position, float volume);
    void PlayPitched2D(Vector position, float pitch, float volume);
    void PlayPitched3D(Vector position, float pitch, float volume);
    void Stop();
    void SetVolume(float volume);
    void SetClipVolume(float clip);

    unsigned int mSound = 0;
    PointerList<SoundInstance*> mVoices;
    int mMaxVoices = 1;
    float mVolume = 1.0f;
    float mClipVolume = 1.0f;

private:
    // Voice play: take a voice and start it with the given pitch and volume (no echo, no delay).
    void StartVoice(float pitch, float volume);
    void QueueEcho(float pitch, float volume);
    // The 2D/3D attenuation: the gain for a squared distance to the listener.
    static float PositionGain(float distanceSquared);
};

class SoundEcho : public Object
{
public:
    // Sound, pitch, interval (updates), volume, repeats, factor. Joins the effect manager.
    SoundEcho(Sound* sound, float pitch, float interval, float volume, int count, float factor);
    void Update() override;

    Sound* mSound;
    int mRemaining;
    float mPitch;
    float mVolume;
    float mInterval;
    float mCountdown = 0.0f;
    float mFactor;
};

class SoundDelayed : public Object
{
public:
    // Sound, pitch, volume, delay (updates). Joins the effect manager.
    SoundDelayed(Sound* sound, float pitch, float volume, int delay);
    void Update() override;
    virtual void PlayIt();

    Sound* mSound;
    float mPitch;
    float mVolume;
    int mDelay;
};

class SoundDelayed2D : public SoundDelayed
{
public:
    SoundDelayed2D(Sound* sound, Vector position, float pitch, float volume, int delay);
    void PlayIt() override;
    Vector mPosition;
};

class SoundDelayed3D : public SoundDelayed
{
public:
    SoundDelayed3D(Sound* sound, Vector position, float pitch, float volume, int delay);
    void PlayIt() override;
    Vector mPosition;
};

// Delays the next play by this many updates.
void DelaySound(int updates);

// ---------------------------------------------------------------------------------------------
// Loops, streams and ambient sounds
// ---------------------------------------------------------------------------------------------

class SoundLoop : public Object
{
public:
    SoundLoop() = default;
    ~SoundLoop() override;

    void Load(String name);
    void Go();
    void Stop();
    void FadeIn(float step);
    void FadeOut(float step);
    void Update() override;

    Sound mSound;
    SoundInstance* mVoice = nullptr;
    float mVolume = 1.0f;
    int mUseCount = 0;
    float mFadeInStep = 0.0f;
    float mFadeOutStep = 0.0f;
    int mFadeState = 0;  // 0 none, 1 fading in, 2 fading out
    float mLevel = 1.0f;
};

class SoundStream
{
public:
    SoundStream() = default;
    virtual ~SoundStream();
    SoundStream(SoundStream const&) = delete;
    SoundStream& operator=(SoundStream const&) = delete;

    // Loads the first of name + ".ogg", ".caf", ".mp3", ".wav" that exists; true when the
    // stream has a voice.
    virtual bool Load(String name);
    virtual void Play(float volume);
    virtual void SetVolume(float volume);
    virtual void Stop();
    virtual bool IsPlaying();
    virtual void SetPosition(float seconds);
    virtual float GetPosition();

    void SetLooping(bool looping);
    // Plays from volume 0 up to 1 over the time; a stream that is fading out turns round and
    // fades back in from where it is.
    void FadeIn(float seconds);
    // Fades from 1 down to 0 over the time and then stops.
    void FadeOut(float seconds);

    int mVoice = 0;
    bool mLooping = false;
    bool mMusic = false;
};

class SoundStreamDynamic : public SoundStream
{
public:
    using SoundStream::Load;
    // Creates the callback voice the first time; later calls change nothing. The callback fills
    // the asked number of mono 16-bit samples at the engine's rate, on the audio thread.
    void Load(void (*callback)(short*, unsigned int, void*), void* user);
};

class SoundStreamFader : public Object
{
public:
    SoundStreamFader(SoundStream* stream, float level, float step);
    void Update() override;

    SoundStream* mStream;
    float mLevel;
    float mStep;
};

class AmbientSound
{
public:
    AmbientSound() = default;
    virtual ~AmbientSound();
    void Update();
    // Raises the wanted volume for this update.
    void Want(float level)
    {
        if (level > mWantVolume) mWantVolume = level;
    }

    float mWantVolume = 0.0f;
    float mPreviousVolume = 0.0f;
    float mDecay = 0.5f;
    SoundLoop* mLoop = nullptr;
};

// The one-shot form of AmbientSound: game code raises the wanted volume each update, and the
// sound is played once when it is first wanted after a rest; it plays out by itself. The owner
// sets the sound.
class AmbientQuickSound
{
public:
    AmbientQuickSound() = default;
    // Stops the sound's voices as Sound::Stop does.
    virtual ~AmbientQuickSound();
    void Update();
    // Raises the wanted volume for this update.
    void Want(float level)
    {
        if (level > mWantVolume) mWantVolume = level;
    }

    float mWantVolume = 0.0f;
    float mPreviousVolume = 0.0f;
    Sound* mSound = nullptr;
};

// Several loops of one sound that play at once, each with its own looping voice: either of a
// sound of the group's own, or voices taken from another sound's pool.
class SoundLoopGroup
{
public:
    SoundLoopGroup() = default;
    virtual ~SoundLoopGroup();
    SoundLoopGroup(SoundLoopGroup const&) = delete;
    SoundLoopGroup& operator=(SoundLoopGroup const&) = delete;

    // Loads the group's own sound with count voices and gives each of count loops one of them.
    void Load(String name, int count);
    // One loop for each voice the other sound may have, each with a voice taken out of that
    // sound's pool (Sound::StealSoundInstance), which the loop then owns. The other sound must
    // outlive the group: its sound data plays in those voices.
    void Load(Sound& other);
    int GetCount() const { return static_cast<int>(mLoops.size()); }
    SoundLoop& operator[](int i) { return *mLoops[static_cast<size_t>(i)]; }

    // Declared first so that it goes last: the loops stop their voices before it frees them.
    Sound mSound;
    std::vector<std::unique_ptr<SoundLoop> > mLoops;
};
