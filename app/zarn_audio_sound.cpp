// Sound effects: the voice pool of a Sound, its play forms, echoes and delayed plays.
#include <cmath>

#include "app/zarn_audio.h"
#include "app/internal/app_state.h"
#include "engine/zarn_files.h"
#include "platform/os_core.h"
#include "platform/os_sound.h"

// Number of updates the next play is held back, with 0 meaning no delay. It is a one-shot request:
// the first Play, PlayPitched or positional play that acts on it queues a delayed play and sets it
// back to 0.
int gSoundDelay = 0;

void DelaySound(int updates)
{
    gSoundDelay = updates;
}

namespace
{

// Without an audio service nothing counts as muted, so a Sound can still play its voices directly.
bool Muted()
{
    return gAudioPtr && gAudioPtr->mMute;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SoundInstance
// ---------------------------------------------------------------------------------------------

SoundInstance::SoundInstance(unsigned int sound) : mVoice(Sound_Core::GetSoundBuffer(sound)) {}

SoundInstance::~SoundInstance() = default;

void SoundInstance::Play()
{
    if (Muted()) return;
    Sound_Core::PlaySoundBuffer(mVoice);
}

void SoundInstance::Stop()
{
    Sound_Core::StopSoundBuffer(mVoice);
}

bool SoundInstance::IsPlaying()
{
    return Sound_Core::IsSoundBufferPlaying(mVoice);
}

// The audible level is the product of two independent factors, so either can change without losing
// the other: a volume of 0.5 with a clip volume of 0.8 sets the buffer to 0.4.
void SoundInstance::ApplyVolume()
{
    Sound_Core::SetSoundBufferVolume(mVoice, mVolume * mClipVolume);
}

void SoundInstance::SetVolume(float volume)
{
    mVolume = volume;
    ApplyVolume();
}

void SoundInstance::SetClipVolume(float clip)
{
    mClipVolume = clip;
    ApplyVolume();
}

void SoundInstance::SetPitch(float pitch)
{
    Sound_Core::SetSoundBufferPitch(mVoice, pitch);
}

void SoundInstance::SetLooping(bool looping)
{
    Sound_Core::SetSoundBufferLooping(mVoice, looping);
}

void SoundInstance::SetPosition(float seconds)
{
    Sound_Core::SetSoundPosition(mVoice, seconds);
}

float SoundInstance::GetPosition()
{
    return Sound_Core::GetSoundPosition(mVoice);
}

// ---------------------------------------------------------------------------------------------
// Sound
// ---------------------------------------------------------------------------------------------

Sound::Sound()
{
    if (gAudioPtr) gAudioPtr->mSounds.Add(this);
}

// The order matters: first the queued effects let go of this sound, then the voices made from the
// loaded data are deleted, and only then is that data unloaded.
Sound::~Sound()
{
    if (gAudioPtr)
    {
        gAudioPtr->mSounds.Remove(static_cast<void*>(this));
        // Echoes and delayed plays still queued would play a sound that no longer exists: they
        // are dropped with it.
        ObjectManager& effects = gAudioPtr->mEffects;
        for (int i = 0; i < effects.GetCount(); i++)
        {
            Object* o = effects[i];
            // The ID is checked before the cast because the list holds effects of several types.
            // The 2D and 3D delayed plays get kSoundDelayedID from their base constructor, so the
            // second branch covers them too.
            if (o->mID == kSoundEchoID && static_cast<SoundEcho*>(o)->mSound == this)
            {
                // Clearing the pointer as well as killing the effect means that an Update still to
                // come finds no sound and plays nothing.
                static_cast<SoundEcho*>(o)->mSound = nullptr;
                o->Kill();
            }
            else if (o->mID == kSoundDelayedID && static_cast<SoundDelayed*>(o)->mSound == this)
            {
                static_cast<SoundDelayed*>(o)->mSound = nullptr;
                o->Kill();
            }
        }
    }
    while (!mVoices.IsEmpty())
    {
        delete mVoices[0];
        mVoices.Remove(0);
    }
    Sound_Core::UnloadSound(mSound);
    mSound = 0;
}

// The name comes without an extension, and the first file that exists wins: with both an .ogg and
// a .wav present, the .ogg is loaded. If none exists, the miss is logged and the .mp3 path is
// still handed to the loader. No voices are made here; maxVoices only caps the pool that
// GetSoundInstance fills on demand.
void Sound::Load(String name, int maxVoices)
{
    static char const* const kExtensions[] = {".ogg", ".caf", ".wav", ".mp3"};
    String path;
    bool found = false;
    for (char const* extension : kExtensions)
    {
        String candidate = name;
        candidate += extension;
        if (DoesFileExist(candidate))
        {
            path = candidate;
            found = true;
            break;
        }
    }
    if (!found)
    {
        OS_Core::Printf("Sound Not Found: [%s]", name);
        path = name;
        path += ".mp3";
    }
    mSound = Sound_Core::LoadSound(path.c());
    mMaxVoices = maxVoices;
}

// Hands out the first idle voice, or makes a new one while the pool is below mMaxVoices. With a
// limit of 3 and three voices playing it returns null, and the callers drop that play. The voice
// isn't reserved: until it starts playing, the next call returns the same one. A reused voice
// still has its last pitch and volume, so callers set both.
SoundInstance* Sound::GetSoundInstance()
{
    for (int i = 0; i < mVoices.GetCount(); i++)
        if (!mVoices[i]->IsPlaying()) return mVoices[i];
    if (mVoices.GetCount() >= mMaxVoices) return nullptr;
    SoundInstance* voice = new SoundInstance(mSound);
    // Set before SetClipVolume, which pushes the product of both factors to the buffer at once.
    voice->mVolume = 1.0f;
    voice->SetClipVolume(mClipVolume);
    mVoices.Add(voice);
    return voice;
}

// Takes a voice out of the pool for good. The caller then owns it, since the destructor deletes
// only voices still in mVoices, and the pool has room to make another. The clip volume goes back
// to 1, so the sound's own clip setting no longer weighs on it.
SoundInstance* Sound::StealSoundInstance()
{
    SoundInstance* voice = GetSoundInstance();
    if (!voice) return nullptr;
    mVoices.Remove(voice);
    voice->mClipVolume = 1.0f;
    voice->ApplyVolume();
    return voice;
}

// Expects the caller to have checked for mute, and so starts the buffer directly instead of
// through SoundInstance::Play. A request of 0.5 on a sound with volume 0.8 gives the voice 0.4,
// which its clip volume then scales further.
void Sound::StartVoice(float pitch, float volume)
{
    SoundInstance* voice = GetSoundInstance();
    if (!voice) return;
    voice->SetVolume(volume * mVolume);
    voice->SetPitch(pitch);
    Sound_Core::PlaySoundBuffer(voice->mVoice);
}

// Reads the echo settings without a null check, so callers must make sure that gAudioPtr is set.
// The new echo registers itself with the effects in its constructor, which is why the pointer
// isn't kept.
void Sound::QueueEcho(float pitch, float volume)
{
    Audio* a = gAudioPtr;
    new SoundEcho(this, pitch, a->mEchoInterval, volume, a->mEchoCount, a->mEchoFactor);
}

void Sound::Play(float volume)
{
    PlayPitched(1.0f, volume);
}

// The checks run in a fixed order: mute, echo mode, pending delay, immediate play. A muted or
// echoed play returns before the delay is looked at and leaves gSoundDelay pending for a later
// one.
void Sound::PlayPitched(float pitch, float volume)
{
    if (Muted()) return;
    if (gAudioPtr && gAudioPtr->mEchoMode)
    {
        QueueEcho(pitch, volume);
        return;
    }
    if (gSoundDelay > 0)
    {
        if (gAudioPtr) new SoundDelayed(this, pitch, volume, gSoundDelay);
        // Must be cleared here, because a delayed play comes back through PlayPitched when it
        // fires and would queue itself again if the delay still stood. Without an audio service
        // the delay is used up and the play is dropped.
        gSoundDelay = 0;
        return;
    }
    StartVoice(pitch, volume);
}

void Sound::PlayNormal(float volume)
{
    PlayPitchedNormal(1.0f, volume);
}

// Goes straight to a voice, so neither echo mode nor a pending gSoundDelay affects it. Mute still
// does.
void Sound::PlayPitchedNormal(float pitch, float volume)
{
    if (Muted()) return;
    StartVoice(pitch, volume);
}

void Sound::PlayEchoed(float volume)
{
    PlayPitchedEchoed(1.0f, volume);
}

void Sound::PlayPitchedEchoed(float pitch, float volume)
{
    if (Muted() || !gAudioPtr) return;
    QueueEcho(pitch, volume);
}

// Takes the squared distance, which saves a square root, so mNear, mFar and mRange have to be in
// squared units as well. The gain falls in a straight line over the squared distance: with mNear
// 100, mFar 500 and mRange 400, a squared distance of 200 gives 1 - 100 / 400 = 0.75.
float Sound::PositionGain(float distanceSquared)
{
    Audio* a = gAudioPtr;
    if (!a) return 1.0f;
    if (distanceSquared >= a->mFar) return 0.0f;
    if (distanceSquared > a->mNear) return 1.0f - (distanceSquared - a->mNear) / a->mRange;
    return 1.0f;
}

void Sound::Play2D(Vector position, float volume)
{
    PlayPitched2D(position, 1.0f, volume);
}

void Sound::Play3D(Vector position, float volume)
{
    PlayPitched3D(position, 1.0f, volume);
}

void Sound::PlayPitched2D(Vector position, float pitch, float volume)
{
    if (Muted()) return;
    // In echo mode this branch is skipped, because PlayPitched would choose the echo over the
    // delay. The gain is then worked out now and carried in the echo's volume.
    if (gSoundDelay > 0 && !(gAudioPtr && gAudioPtr->mEchoMode))
    {
        // The attenuation is applied once, when the delayed play fires.
        if (gAudioPtr) new SoundDelayed2D(this, position, pitch, volume, gSoundDelay);
        gSoundDelay = 0;
        return;
    }
    float lx = gAudioPtr ? gAudioPtr->mListenerX : 0.0f;
    float ly = gAudioPtr ? gAudioPtr->mListenerY : 0.0f;
    float dx = position.x - lx;
    float dy = position.y - ly;
    PlayPitched(pitch, volume * PositionGain(dx * dx + dy * dy));
}

void Sound::PlayPitched3D(Vector position, float pitch, float volume)
{
    if (Muted()) return;
    if (gSoundDelay > 0 && !(gAudioPtr && gAudioPtr->mEchoMode))
    {
        // Keeps the position rather than a gain, so the distance is measured from where the
        // listener is when the delay runs out.
        if (gAudioPtr) new SoundDelayed3D(this, position, pitch, volume, gSoundDelay);
        gSoundDelay = 0;
        return;
    }
    float lx = gAudioPtr ? gAudioPtr->mListenerX : 0.0f;
    float ly = gAudioPtr ? gAudioPtr->mListenerY : 0.0f;
    float lz = gAudioPtr ? gAudioPtr->mListenerZ : 0.0f;
    float dx = position.x - lx;
    float dy = position.y - ly;
    float dz = position.z - lz;
    PlayPitched(pitch, volume * PositionGain(dx * dx + dy * dy + dz * dz));
}

// Silences the voices and cancels this sound's delayed plays. Echoes already queued are left to
// run.
void Sound::Stop()
{
    for (int i = 0; i < mVoices.GetCount(); i++) Sound_Core::StopSoundBuffer(mVoices[i]->mVoice);
    if (!gAudioPtr) return;
    ObjectManager& effects = gAudioPtr->mEffects;
    for (int i = 0; i < effects.GetCount(); i++)
    {
        Object* o = effects[i];
        if (o->mID == kSoundDelayedID && static_cast<SoundDelayed*>(o)->mSound == this) o->Kill();
    }
}

void Sound::SetVolume(float volume)
{
    mVolume = volume;
    for (int i = 0; i < mVoices.GetCount(); i++)
        mVoices[i]->SetVolume(mVoices[i]->mVolume * mVolume);
}

void Sound::SetClipVolume(float clip)
{
    mClipVolume = clip;
    for (int i = 0; i < mVoices.GetCount(); i++)
    {
        mVoices[i]->mClipVolume = clip;
        mVoices[i]->SetVolume(mVoices[i]->mVolume * mVolume);
    }
}

// ---------------------------------------------------------------------------------------------
// Echoes and delayed plays
// ---------------------------------------------------------------------------------------------

SoundEcho::SoundEcho(Sound* sound, float pitch, float interval, float volume, int count,
                     float factor)
    : mSound(sound),
      mRemaining(count),
      mPitch(pitch),
      mVolume(volume),
      mInterval(interval),
      mFactor(factor)
{
    mID = kSoundEchoID;
    if (gAudioPtr) gAudioPtr->AddEffect(this);
}

// Plays once each time the countdown runs out, then scales the volume for the next repeat. A count
// of 3 gives four plays, with mRemaining at 3, 2, 1 and 0; with a factor of 0.5 their volumes are
// 1, 0.5, 0.25 and 0.125 of the first. A repeat that falls while muted, or when no voice is free,
// is silent but still counts.
void SoundEcho::Update()
{
    mCountdown -= 1.0f;
    if (mCountdown > 0.0f) return;
    mCountdown = mInterval;
    if (mSound && !Muted())
    {
        SoundInstance* voice = mSound->GetSoundInstance();
        if (voice)
        {
            voice->SetVolume(mVolume * mSound->mVolume);
            voice->SetPitch(mPitch);
            Sound_Core::PlaySoundBuffer(voice->mVoice);
        }
    }
    mVolume *= mFactor;
    if (mRemaining <= 0) Kill();
    mRemaining--;
}

SoundDelayed::SoundDelayed(Sound* sound, float pitch, float volume, int delay)
    : mSound(sound), mPitch(pitch), mVolume(volume), mDelay(delay)
{
    mID = kSoundDelayedID;
    if (gAudioPtr) gAudioPtr->AddEffect(this);
}

// A delay of 3 plays on the third update: the value before the decrement is 3, then 2, then 1. A
// delay of 1 plays on the first.
void SoundDelayed::Update()
{
    int before = mDelay;
    mDelay--;
    if (before > 1) return;
    if (mSound) PlayIt();
    Kill();
}

void SoundDelayed::PlayIt()
{
    // Going back through PlayPitched means that mute and echo mode are judged as they stand when
    // the delay ends, not when the play was asked for.
    mSound->PlayPitched(mPitch, mVolume);
}

SoundDelayed2D::SoundDelayed2D(Sound* sound, Vector position, float pitch, float volume, int delay)
    : SoundDelayed(sound, pitch, volume, delay), mPosition(position)
{
}

void SoundDelayed2D::PlayIt()
{
    mSound->PlayPitched2D(mPosition, mPitch, mVolume);
}

SoundDelayed3D::SoundDelayed3D(Sound* sound, Vector position, float pitch, float volume, int delay)
    : SoundDelayed(sound, pitch, volume, delay), mPosition(position)
{
}

void SoundDelayed3D::PlayIt()
{
    mSound->PlayPitched3D(mPosition, mPitch, mVolume);
}
