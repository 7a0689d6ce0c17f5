// The asset loader's picture and texture kinds, and the application's loader link.
#include "graphics/zarn_assetloader_graphics.h"

#include "app/zarn_app.h"
#include "app/zarn_assetloader.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_image.h"

namespace
{

bool ImageLoaded(AssetLoader::Asset& asset)
{
    return static_cast<Image*>(asset.mTarget)->mPixels != nullptr;
}

void LoadImage(AssetLoader::Asset& asset)
{
    static_cast<Image*>(asset.mTarget)->Load(asset.mName);
}

bool TextureLoaded(AssetLoader::Asset& asset)
{
    return *static_cast<int*>(asset.mTarget) != -1;
}

void LoadTexture(AssetLoader::Asset& asset)
{
    if (gGraphicsPtr) *static_cast<int*>(asset.mTarget) = gGraphicsPtr->LoadTexture(asset.mName);
}

}  // namespace

void InstallAssetLoader(App* app)
{
    static AssetLoaderLink link;
    AssetLoader::SetKindLoader(AssetLoader::kImage, {&ImageLoaded, &LoadImage});
    AssetLoader::SetKindLoader(AssetLoader::kTexture, {&TextureLoaded, &LoadTexture});
    if (app) app->SetLoaderLink(&link);
}
