// The asset loader's sound kinds (the framework's own targets): whether the target is in memory
// and its load call, as AssetLoaderLink runs them on a loader worker.
#pragma once

#include "engine/zarn_string.h"

// A Sound: loaded with at most 10 voices at once.
bool SoundAssetLoaded(void* sound);
void LoadSoundAsset(void* sound, String const& name);
// A SoundStream.
bool StreamAssetLoaded(void* stream);
void LoadStreamAsset(void* stream, String const& name);
// A SoundLoop.
bool LoopAssetLoaded(void* loop);
void LoadLoopAsset(void* loop, String const& name);
