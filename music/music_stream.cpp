// The music stream's life on the audio service: construction, song loading and unloading,
// stopping, destruction, and the sample callback the sound core's audio thread calls.
//
// Locks: the audio thread calls BeepBoxCallback without any lock of the sound core and takes the
// synthesiser lock inside it. A voice is therefore never freed while the synthesiser lock is
// held: freeing waits for a callback in progress, and that callback may be waiting for the lock.
#include <cstring>
#include <mutex>

#include "app/zarn_audio.h"
#include "music/internal/synth_lock.h"
#include "music/synth.h"
#include "platform/os_sound.h"

namespace
{

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

float BeepBox::OutputRate() const
{
    if (fixedRate > 0) return fixedRate;
    if (gAudioPtr) return gAudioPtr->GetFrequency();
    return static_cast<float>(Sound_Core::GetFrequency());
}

BeepBox::BeepBox() = default;

BeepBox::~BeepBox()
{
    // Stop and free the voice first: freeing returns only once a callback that is running on the
    // audio thread has returned, and none starts afterwards.
    unsigned int voice = static_cast<unsigned int>(mVoice);
    Sound_Core::StopSoundBuffer(voice);
    Sound_Core::UnloadStreamSound(voice);
    mVoice = 0;
    Lock hold(gSynthesizerThreadLock);
    song.Release();
    barInstruments.Reset();
    barInstrumentTypes.Reset();
    ClearPointerList(channels);
}

bool BeepBox::Load(String text)
{
    // A callback already past the voice's stop holds the lock until its buffer is done.
    SoundStream::Stop();
    {
        Lock hold(gSynthesizerThreadLock);
        Construct();
        song = SmartPointer<BeepBoxSong>(new BeepBoxSong);
        if (!song->Load(text)) song.Release();
    }
    PrepareToPlay();
    return HasSong();
}

void BeepBox::Unload()
{
    Lock hold(gSynthesizerThreadLock);
    Stop();
    song.Release();
}

void BeepBox::Stop()
{
    SoundStream::Stop();
    Lock hold(gSynthesizerThreadLock);
    Construct();
}

void BeepBoxCallback(short* out, unsigned int frames, void* user)
{
    BeepBox* stream = static_cast<BeepBox*>(user);
    Lock hold(gSynthesizerThreadLock);
    if (stream && stream->HasSong())
        stream->Synthesize(out, frames);
    else
        std::memset(out, 0, sizeof(short) * frames);
}
