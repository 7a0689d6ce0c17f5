// Gives the application its asset loader, with the kinds of the drawing subsystem: sprite
// bundles, single sprites, pictures and textures.
#pragma once

#include "app/zarn_assetloader.h"

class App;
class SpriteBundle;

// The application's loader link with the drawing kinds; the sound kinds and the rest go to the
// framework's AssetLoaderLink.
class GraphicsAssetLoaderLink : public AssetLoaderLink
{
public:
    bool IsAssetLoaded(int kind, void* target) override;
    void LoadAsset(int kind, void* target, String name) override;
};

// Installs the application's loader link (GraphicsAssetLoaderLink), so that App::Go and
// App::Reboot create an AssetLoader.
void InstallAssetLoader(App* app);

// A sprite bundle's load as a loader worker runs it (zarn_spritebundle.cpp).
void LoadBundleOnLoaderWorker(SpriteBundle* bundle);
