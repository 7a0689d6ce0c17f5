// The worker calls of the asset loader's sound kinds (the framework's own targets).
#pragma once

#include "app/zarn_assetloader.h"

bool SoundAssetLoaded(AssetLoader::Asset& asset);
void LoadSoundAsset(AssetLoader::Asset& asset);
bool StreamAssetLoaded(AssetLoader::Asset& asset);
void LoadStreamAsset(AssetLoader::Asset& asset);
bool LoopAssetLoaded(AssetLoader::Asset& asset);
void LoadLoopAsset(AssetLoader::Asset& asset);
