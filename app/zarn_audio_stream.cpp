// Long-running sounds: looping effects with fades, streamed music and its fades, and the ambient
// sounds that game code drives with a volume it raises every update.
#include "app/zarn_app.h"
#include "app/zarn_audio.h"
#include "engine/zarn_files.h"
#include "platform/os_sound.h"

namespace
{

bool AudioStreamMuted()
{
    return gAudioPtr && gAudioPtr->mMute;
}

// The steps of SoundLoop::Go and SoundLoop::Stop, which the ambient sounds share.
void StartLoop(SoundLoop* loop)
{
    // A loop without a voice leaves its use count alone here and in StopLoop, so the two stay in
    // step.
    if (!loop->mVoice) return;
    // Only the first user starts the voice. While muted the count still rises, so that the
    // matching StopLoop balances it.
    if (loop->mUseCount == 0 && !AudioStreamMuted())
        Sound_Core::PlaySoundBuffer(loop->mVoice->mVoice);
    loop->mLevel = 1.0f;
    loop->mUseCount++;
}

// Stops the voice only when the last user leaves: after two starts, the first stop takes the count
// from 2 to 1 and the loop plays on, and the second silences it. The count is held at 0, so a
// surplus stop can't make it negative and spoil the next start.
void StopLoop(SoundLoop* loop)
{
    if (!loop->mVoice) return;
    int before = loop->mUseCount;
    loop->mUseCount--;
    if (before <= 1)
    {
        loop->mVoice->Stop();
        loop->mLevel = 0.0f;
        loop->mUseCount = 0;
    }
}

// Kills the faders of a stream; with forget set they also let go of it, so that none of them
// touches the stream again.
void KillFaders(SoundStream* stream, bool forget)
{
    if (!gAudioPtr) return;
    ObjectManager& effects = gAudioPtr->mEffects;
    for (int i = 0; i < effects.GetCount(); i++)
    {
        // The effects list mixes types; the cast gives null for anything that isn't a stream
        // fader.
        SoundStreamFader* fader = dynamic_cast<SoundStreamFader*>(effects[i]);
        if (!fader || fader->mStream != stream) continue;
        fader->Kill();
        if (forget) fader->mStream = nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SoundLoop
// ---------------------------------------------------------------------------------------------

SoundLoop::~SoundLoop()
{
    // The voice is stopped but not deleted, because it belongs to the pool of a Sound, which
    // deletes it.
    if (mVoice) mVoice->Stop();
    // While fading, the loop itself sits in the effects list. It has to come out, or the manager
    // would update a destroyed object.
    if (gAudioPtr) gAudioPtr->mEffects.Remove(this);
}

void SoundLoop::Load(String name)
{
    // One voice is enough, as all users of a loop share it through the use count.
    mSound.Load(name, 1);
    mVoice = mSound.GetSoundInstance();
    if (mVoice) mVoice->SetLooping(true);
}

void SoundLoop::Go()
{
    StartLoop(this);
}

void SoundLoop::Stop()
{
    StopLoop(this);
}

// The step is the change of level per update. Starting from silence with a step of 0.25, Update
// raises the level to 1 on the fourth call and ends the fade on the fifth, since it tests for more
// than 1.
void SoundLoop::FadeIn(float step)
{
    mFadeInStep = step;
    if (mVoice)
    {
        mFadeState = 1;
        if (gAudioPtr) gAudioPtr->AddEffect(this);
        // Only an unused loop starts from silence. One that is already in use, even if it is
        // fading out, keeps its voice running and rises from the level it has reached.
        if (mUseCount == 0)
        {
            mLevel = 0.0f;
            mVoice->SetVolume(0.0f);
            if (!AudioStreamMuted()) Sound_Core::PlaySoundBuffer(mVoice->mVoice);
        }
    }
    mUseCount++;
}

// Does nothing for a loop that nobody uses. The use count isn't lowered here but in Update, once
// the level has reached 0, so the loop counts as in use throughout the fade.
void SoundLoop::FadeOut(float step)
{
    mFadeOutStep = step;
    if (mVoice && mUseCount > 0)
    {
        mFadeState = 2;
        if (gAudioPtr) gAudioPtr->AddEffect(this);
    }
}

void SoundLoop::Update()
{
    if (mFadeState == 0 || !mVoice) return;
    if (mFadeState == 2)
    {
        mLevel -= mFadeOutStep;
        if (mLevel <= 0.0f)
        {
            // Leaving the effects list is what ends a fade; mFadeState keeps its value until the
            // next FadeIn or FadeOut.
            if (gAudioPtr) gAudioPtr->RemoveEffect(this);
            mLevel = 0.0f;
            int before = mUseCount;
            mUseCount--;
            if (before <= 1)
            {
                mVoice->Stop();
                mUseCount = 0;
            }
        }
    }
    else if (mFadeState == 1)
    {
        mLevel += mFadeInStep;
        if (mLevel > 1.0f)
        {
            if (gAudioPtr) gAudioPtr->RemoveEffect(this);
            mLevel = 1.0f;
        }
    }
    // mVolume is the loop's own loudness and mLevel the progress of the fade: halfway through a
    // fade, a loop with volume 0.6 plays at 0.3.
    mVoice->SetVolume(mLevel * mVolume);
}

// ---------------------------------------------------------------------------------------------
// SoundStream
// ---------------------------------------------------------------------------------------------

SoundStream::~SoundStream()
{
    unsigned int voice = static_cast<unsigned int>(mVoice);
    Sound_Core::StopSoundBuffer(voice);
    Sound_Core::UnloadStreamSound(voice);
    mVoice = 0;
    if (gAudioPtr)
    {
        gAudioPtr->mMusicStreams.Remove(static_cast<void*>(this));
        // A fade still running would reach a stream that is gone.
        KillFaders(this, true);
    }
}

// Tries the extensions in order and falls back to the .mp3 path when no file exists, so the loader
// is called either way and a zero voice reports the failure. Set mMusic before this call, because
// it is passed on only while loading; looping can also be changed later through SetLooping.
bool SoundStream::Load(String name)
{
    static char const* const kExtensions[] = {".ogg", ".caf", ".mp3", ".wav"};
    String path = name;
    path += ".mp3";
    for (char const* extension : kExtensions)
    {
        String candidate = name;
        candidate += extension;
        if (DoesFileExist(candidate))
        {
            path = candidate;
            break;
        }
    }
    mVoice = static_cast<int>(Sound_Core::LoadStreamSound(path.c()));
    if (mMusic) Sound_Core::SetSoundBufferMusic(static_cast<unsigned int>(mVoice), true);
    Sound_Core::SetSoundBufferLooping(static_cast<unsigned int>(mVoice), mLooping);
    return mVoice != 0;
}

void SoundStream::Play(float volume)
{
    // Mute holds back effect streams only. A music stream starts even while mMute is set.
    if (AudioStreamMuted() && !mMusic) return;
    Sound_Core::SetSoundBufferVolume(static_cast<unsigned int>(mVoice), volume);
    Sound_Core::PlaySoundBuffer(static_cast<unsigned int>(mVoice));
}

void SoundStream::SetVolume(float volume)
{
    Sound_Core::SetSoundBufferVolume(static_cast<unsigned int>(mVoice), volume);
}

void SoundStream::Stop()
{
    Sound_Core::StopSoundBuffer(static_cast<unsigned int>(mVoice));
}

bool SoundStream::IsPlaying()
{
    return Sound_Core::IsSoundBufferPlaying(static_cast<unsigned int>(mVoice));
}

void SoundStream::SetPosition(float seconds)
{
    Sound_Core::SetSoundPosition(static_cast<unsigned int>(mVoice), seconds);
}

float SoundStream::GetPosition()
{
    return Sound_Core::GetSoundPosition(static_cast<unsigned int>(mVoice));
}

void SoundStream::SetLooping(bool looping)
{
    mLooping = looping;
    Sound_Core::SetSoundBufferLooping(static_cast<unsigned int>(mVoice), looping);
}

// Turns seconds into a change of level per update: 2 seconds at 60 updates per second gives 1 /
// 120. A stream that is already playing isn't restarted, and if no fade-out is running on it the
// call changes nothing.
void SoundStream::FadeIn(float seconds)
{
    float step = 1.0f / (seconds * AudioUpdatesPerSecond());
    if (IsPlaying())
    {
        // A stream that is fading out is wanted again: its fade turns round from the level it
        // has reached, instead of going on and stopping the music.
        if (!gAudioPtr) return;
        ObjectManager& effects = gAudioPtr->mEffects;
        for (int i = 0; i < effects.GetCount(); i++)
        {
            SoundStreamFader* fader = dynamic_cast<SoundStreamFader*>(effects[i]);
            // Only the direction changes and the fader keeps its level, so a fade-out that has
            // come down to 0.4 climbs again from 0.4 without a jump.
            if (fader && fader->mStream == this && !fader->IsKilled() && fader->mStep < 0.0f)
                fader->mStep = step;
        }
        return;
    }
    // Faders left from before would set the volume against the new one, so they go first.
    KillFaders(this, false);
    if (!gAudioPtr)
    {
        // No effect manager runs fades: the stream simply plays.
        Play(1.0f);
        return;
    }
    // Starts silent, so that nothing is heard at full volume before the fader's first update.
    Play(0.0f);
    new SoundStreamFader(this, 0.0f, step);
}

void SoundStream::FadeOut(float seconds)
{
    KillFaders(this, false);
    // Without an audio service no fader would ever be updated, so the stream stops at once.
    if (!gAudioPtr)
    {
        Stop();
        return;
    }
    new SoundStreamFader(this, 1.0f, -1.0f / (seconds * AudioUpdatesPerSecond()));
}

// A voice that already exists is kept, and the new callback is ignored.
void SoundStreamDynamic::Load(void (*callback)(short*, unsigned int, void*), void* user)
{
    if (mVoice) return;
    mVoice = static_cast<int>(Sound_Core::CreateDynamicSound(callback, user));
    if (mMusic) Sound_Core::SetSoundBufferMusic(static_cast<unsigned int>(mVoice), true);
}

// ---------------------------------------------------------------------------------------------
// SoundStreamFader
// ---------------------------------------------------------------------------------------------

SoundStreamFader::SoundStreamFader(SoundStream* stream, float level, float step)
    : mStream(stream), mLevel(level), mStep(step)
{
    if (gAudioPtr) gAudioPtr->AddEffect(this);
}

void SoundStreamFader::Update()
{
    // KillFaders clears the pointer when the stream is destroyed, so a fader updated after that
    // only ends itself.
    if (!mStream)
    {
        Kill();
        return;
    }
    mLevel += mStep;
    if (mLevel <= 0.0f)
    {
        mLevel = 0.0f;
        mStream->Stop();
        Kill();
    }
    else if (mLevel >= 1.0f)
    {
        mLevel = 1.0f;
        Kill();
    }
    // Runs after the clamping, so the last update sets exactly 0 or 1. A fader that reaches 0 has
    // already stopped the stream by then.
    mStream->SetVolume(mLevel);
}

// ---------------------------------------------------------------------------------------------
// AmbientSound
// ---------------------------------------------------------------------------------------------

AmbientSound::~AmbientSound()
{
    if (mLoop) StopLoop(mLoop);
}

// Starts and stops the loop only when the wanted volume leaves or returns to 0, so a steady volume
// counts as one use. The wanted volume then decays, and the sound dies away unless game code
// raises it again: from 0.5 with a decay of 0.5 it halves on each update until it drops below
// 0.001 and becomes 0, and the next update stops the loop.
void AmbientSound::Update()
{
    if (!mLoop || (gAppPtr && gAppPtr->IsQuit())) return;
    float w = mWantVolume;
    float p = mPreviousVolume;
    if (w != p)
    {
        if (w != 0.0f && p == 0.0f)
            StartLoop(mLoop);
        else if (w == 0.0f && p != 0.0f)
            StopLoop(mLoop);
    }
    if (w != 0.0f)
    {
        // Stored in the loop as well, so that a fade running in SoundLoop::Update scales the same
        // volume.
        mLoop->mVolume = w;
        if (mLoop->mVoice) mLoop->mVoice->SetVolume(w * mLoop->mLevel);
    }
    mPreviousVolume = w;
    w = w * mDecay;
    // Without this cut-off the decaying value would stay above 0 for a long time, and the
    // inaudible loop would keep its voice busy.
    if (w < 0.001f) w = 0.0f;
    mWantVolume = w;
}

// ---------------------------------------------------------------------------------------------
// AmbientQuickSound
// ---------------------------------------------------------------------------------------------

AmbientQuickSound::~AmbientQuickSound()
{
    if (mSound) mSound->Stop();
}

// Plays once when the wanted volume rises from 0. The wish is cleared on every update, so game
// code has to renew it: wishes of 0.5, 0.5, 0 and 0.5 play on the first and the fourth update.
void AmbientQuickSound::Update()
{
    float w = mWantVolume;
    if (mSound && w != 0.0f && w != mPreviousVolume && mPreviousVolume == 0.0f) mSound->Play(w);
    mPreviousVolume = w;
    mWantVolume = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// SoundLoopGroup
// ---------------------------------------------------------------------------------------------

SoundLoopGroup::~SoundLoopGroup()
{
    // Destroying a loop stops its voice, so the loops must go while the pool that owns the voices
    // still exists. Members are destroyed only after this body has run.
    mLoops.clear();
}

void SoundLoopGroup::Load(String name, int count)
{
    mLoops.clear();
    mSound.Load(name, count);
    for (int i = 0; i < count; i++)
    {
        // Each loop gets a voice of its own (the pool would hand the same idle voice out again).
        SoundInstance* voice = new SoundInstance(mSound.mSound);
        voice->SetClipVolume(mSound.mClipVolume);
        voice->SetLooping(true);
        // Joining the pool makes mSound the owner, which deletes the voice in its destructor.
        mSound.mVoices.Add(voice);
        mLoops.push_back(std::make_unique<SoundLoop>());
        mLoops.back()->mVoice = voice;
    }
}

// Moves voices out of the other sound, up to its voice limit. Each one stolen leaves that pool, so
// the next call gives a different voice. When all of its voices are busy the steal returns null;
// the loop is added even so, without a voice, and starting or stopping it does nothing.
void SoundLoopGroup::Load(Sound& other)
{
    mLoops.clear();
    for (int i = 0; i < other.mMaxVoices; i++)
    {
        auto loop = std::make_unique<SoundLoop>();
        SoundInstance* voice = other.StealSoundInstance();
        if (voice)
        {
            voice->SetLooping(true);
            // Ownership passes to the loop's own Sound, which deletes the voice along with the
            // loop.
            loop->mSound.mVoices.Add(voice);
            loop->mVoice = voice;
        }
        mLoops.push_back(std::move(loop));
    }
}
