// The asset loader's sound kinds: sounds, music streams and looping sounds, loaded through the
// application's audio service.
#include "app/internal/zarn_assetloader_sounds.h"

#include "app/zarn_audio.h"

bool SoundAssetLoaded(void* sound)
{
    return static_cast<Sound*>(sound)->IsLoaded();
}

void LoadSoundAsset(void* sound, String const& name)
{
    // At most 10 voices of the sound play at once.
    static_cast<Sound*>(sound)->Load(name, 10);
}

bool StreamAssetLoaded(void* stream)
{
    return static_cast<SoundStream*>(stream)->mVoice != 0;
}

void LoadStreamAsset(void* stream, String const& name)
{
    static_cast<SoundStream*>(stream)->Load(name);
}

bool LoopAssetLoaded(void* loop)
{
    return static_cast<SoundLoop*>(loop)->mVoice != nullptr;
}

void LoadLoopAsset(void* loop, String const& name)
{
    static_cast<SoundLoop*>(loop)->Load(name);
}
