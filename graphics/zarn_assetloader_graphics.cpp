// The asset loader's drawing kinds and the application's loader link.
#include "graphics/zarn_assetloader_graphics.h"

#include "app/zarn_app.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "graphics/zarn_spritebundle.h"

// The kind alone decides how the untyped target is cast, so the two must belong together. A sprite
// counts as loaded from texture 0 up, and a plain texture target must hold -1 until it is loaded.
bool GraphicsAssetLoaderLink::IsAssetLoaded(int kind, void* target)
{
    switch (kind)
    {
    case AssetLoader::kBundle: return static_cast<SpriteBundle*>(target)->mLoaded;
    case AssetLoader::kSprite: return static_cast<Sprite*>(target)->mTexture >= 0;
    case AssetLoader::kImage: return static_cast<Image*>(target)->mPixels != nullptr;
    case AssetLoader::kTexture: return *static_cast<int*>(target) != -1;
    default: return AssetLoaderLink::IsAssetLoaded(kind, target);
    }
}

void GraphicsAssetLoaderLink::LoadAsset(int kind, void* target, String name)
{
    switch (kind)
    {
    case AssetLoader::kBundle: LoadBundleOnLoaderWorker(static_cast<SpriteBundle*>(target)); break;
    // The whole picture named by the asset, as an RGBA 8888 texture.
    case AssetLoader::kSprite: static_cast<Sprite*>(target)->Load(name, 8888, true); break;
    case AssetLoader::kImage: static_cast<Image*>(target)->Load(name); break;
    case AssetLoader::kTexture:
        // Without a Graphics the target keeps its value, so a target of -1 goes on being reported
        // as not loaded.
        if (gGraphicsPtr) *static_cast<int*>(target) = gGraphicsPtr->LoadTexture(name);
        break;
    default: AssetLoaderLink::LoadAsset(kind, target, name); break;
    }
}

void InstallAssetLoader(App* app)
{
    // The application is handed the link's address, so the object must outlive this call; being
    // static, it does, and repeated calls install the same one.
    static GraphicsAssetLoaderLink link;
    if (app) app->SetLoaderLink(&link);
}
