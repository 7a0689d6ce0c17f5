// The asset loader's sound kinds: sounds, music streams and looping sounds, loaded through the
// application's audio service.
#include "app/zarn_assetloader_sounds.h"

#include "app/zarn_audio.h"

bool SoundAssetLoaded(AssetLoader::Asset& asset)
{
    return static_cast<Sound*>(asset.mTarget)->IsLoaded();
}

void LoadSoundAsset(AssetLoader::Asset& asset)
{
    // At most 10 voices of the sound play at once.
    static_cast<Sound*>(asset.mTarget)->Load(asset.mName, 10);
}

bool StreamAssetLoaded(AssetLoader::Asset& asset)
{
    return static_cast<SoundStream*>(asset.mTarget)->mVoice != 0;
}

void LoadStreamAsset(AssetLoader::Asset& asset)
{
    static_cast<SoundStream*>(asset.mTarget)->Load(asset.mName);
}

bool LoopAssetLoaded(AssetLoader::Asset& asset)
{
    return static_cast<SoundLoop*>(asset.mTarget)->mVoice != nullptr;
}

void LoadLoopAsset(AssetLoader::Asset& asset)
{
    static_cast<SoundLoop*>(asset.mTarget)->Load(asset.mName);
}
