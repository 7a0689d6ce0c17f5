// The audio service: start-up and shutdown, volumes and their curve, the pause count, the music
// streams and the effect manager.
#include "app/zarn_audio.h"

#include <cmath>

#include "app/zarn_app.h"
#include "platform/os_sound.h"

Audio* gAudioPtr = nullptr;

float AudioUpdatesPerSecond()
{
    return gAppPtr ? gAppPtr->mUpdatesPerSecond : 100.0f;
}

Audio::Audio()
{
    mCPUFlags = kActive;
    mSounds.SetUnique(true);
    mMusicStreams.SetUnique(true);
    FeaturesChanged();
    gAudioPtr = this;
    if (gAppPtr)
    {
        gAppPtr->SetAudioLink(&mLink);
        mLinked = true;
    }
}

Audio::~Audio()
{
    if (mLinked && gAppPtr && &gAppPtr->Audio() == &mLink) gAppPtr->SetAudioLink(nullptr);
    if (mInBackground && gAppPtr) gAppPtr->mBackgroundObjects.Remove(this);
    mEffects.Free();
    if (gAudioPtr == this) gAudioPtr = nullptr;
}

float Audio::VolumeCurve(float volume)
{
    float v = std::min(volume, 1.0f);
    if (v < 0.0f) return 0.0f;
    // NaN lands here too and stays NaN; the core refuses it and keeps the last volume.
    return (std::exp(5.756f * v) - 1.0f) / 315.08148f;
}

void Audio::Go()
{
    if (gAppPtr && !mInBackground)
    {
        gAppPtr->mBackgroundObjects.Add(this);
        mInBackground = true;
    }
    Sound_Core::Startup();
    Load();
    Sound_Core::SetGlobalSoundVolume(VolumeCurve(mSoundVolume) * mSoundMaster);
    Sound_Core::SetGlobalMusicVolume(VolumeCurve(mMusicVolume) * mMusicMaster);
    mEchoInterval = AudioUpdatesPerSecond() * 0.25f;
    mEchoFactor = 0.25f;
    mEchoCount = 3;
}

void Audio::Load()
{
    // A value that is no number keeps the volume as it is.
    float value = mSoundVolume;
    if (AudioReadSetting(String("Audio.SoundVolume"), value)) mSoundVolume = value;
    value = mMusicVolume;
    if (AudioReadSetting(String("Audio.MusicVolume"), value)) mMusicVolume = value;
}

void Audio::Save()
{
    AudioWriteSetting(String("Audio.SoundVolume"), mSoundVolume);
    AudioWriteSetting(String("Audio.MusicVolume"), mMusicVolume);
}

void Audio::Stop()
{
    Sound_Core::Shutdown();
    if (gAppPtr)
    {
        gAppPtr->mBackgroundObjects.Remove(this);
        mInBackground = false;
        Save();
    }
}

void Audio::SetSoundVolume(float volume)
{
    mSoundVolume = volume;
    Sound_Core::SetGlobalSoundVolume(VolumeCurve(volume) * mSoundMaster);
}

void Audio::SetMusicVolume(float volume)
{
    mMusicVolume = volume;
    Sound_Core::SetGlobalMusicVolume(VolumeCurve(volume) * mMusicMaster);
}

void Audio::Update()
{
    mEffects.Update();
}

void Audio::Pause(bool pause)
{
    if (pause)
        mPauseCount++;
    else if (mPauseCount > 0)
        mPauseCount--;
    Sound_Core::Pause(mPauseCount != 0);
}

void Audio::Multitasking(bool active)
{
    // The platform may report the same focus state twice (a window that is hidden while it is
    // already unfocused, for one). Only a change of focus holds or releases the engine, so that
    // one focus-back always undoes one focus-loss.
    if (active != mHasFocus)
    {
        mHasFocus = active;
        if (!active)
            mPauseCount++;
        else if (mPauseCount > 0)
            mPauseCount--;
    }
    Sound_Core::Multitasking(mPauseCount == 0 && active);
}

void Audio::StopAllSound()
{
    for (int i = 0; i < mSounds.GetCount(); i++) static_cast<Sound*>(mSounds[i])->Stop();
}

void Audio::StopAllMusic()
{
    for (int i = 0; i < mMusicStreams.GetCount(); i++)
        static_cast<SoundStream*>(mMusicStreams[i])->Stop();
}

void Audio::SetMusicStream(SoundStream* stream)
{
    if (!stream) return;
    mMusicStreams.Add(stream);
    stream->mMusic = true;
    Sound_Core::SetSoundBufferMusic(static_cast<unsigned int>(stream->mVoice), true);
    stream->mLooping = true;
    Sound_Core::SetSoundBufferLooping(static_cast<unsigned int>(stream->mVoice), true);
}

float Audio::GetFrequency()
{
    return static_cast<float>(Sound_Core::GetFrequency());
}

void Audio::AddEffect(Object* effect)
{
    if (!effect) return;
    if (mEffects.Find(effect) >= 0 && !effect->IsKilled()) return;
    mEffects.Remove(effect);
    effect->mFlags &= static_cast<uint8_t>(~Object::kKilled);
    mEffects.Add(effect);
}

void Audio::RemoveEffect(Object* effect)
{
    if (!effect) return;
    if (effect->IsHeapOwned())
        effect->Kill();
    else
        // A member object is only ever taken out of the list, never deleted; marking it lets the
        // manager take it out without disturbing a pass that is walking the list.
        effect->mFlags |= Object::kKilled;
}
