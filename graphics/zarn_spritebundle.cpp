// SpriteBundle: page discovery and reference-counted page loading, the record stream, texture
// size overrides and the threaded load.
#include "graphics/zarn_spritebundle.h"

#include "app/zarn_app.h"
#include "app/zarn_assetloader.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "graphics/zarn_sprite_graphics.h"
#include "platform/os_core.h"

bool DoesPrefixedImageExist(String path)
{
    if (DoesImageExist(path)) return true;
    if (DoesImageExist(InsertFilePrefix(path, "4444-"))) return true;
    return DoesImageExist(InsertFilePrefix(path, "565-"));
}

namespace
{

// Page and stream operations run only while the application and its drawing interface exist.
bool HaveGraphics()
{
    return gAppPtr != nullptr && gGraphicsPtr != nullptr;
}

// The asset loader's worker calls for sprite bundles: the bundle's own loader, skipped in
// reload mode once the bundle is marked loaded.
[[maybe_unused]] const bool kBundleKindInstalled = []
{
    AssetLoader::KindLoader kind;
    kind.isLoaded = [](AssetLoader::Asset& asset)
    { return static_cast<SpriteBundle*>(asset.mTarget)->mLoaded; };
    kind.load = [](AssetLoader::Asset& asset)
    { static_cast<SpriteBundle*>(asset.mTarget)->Load(); };
    AssetLoader::SetKindLoader(AssetLoader::kBundle, kind);
    return true;
}();

}  // namespace

SpriteBundle::SpriteBundle() = default;

SpriteBundle::~SpriteBundle()
{
    Unload(false);
    // A stream left open while the application was already gone.
    delete mData;
    mData = nullptr;
    mPages.Reset();
    mPageSizes.Reset();
    mDynaList = PointerList<SmartPointer<DynaData>>();
    mNameList = PointerList<SmartPointer<NameToSprite>>();
}

void SpriteBundle::WaitForThreadedLoad(int ms)
{
    while (mThreadedLoading.load() && !mOnLoaderThread.load()) OS_Core::Sleep(ms);
}

bool SpriteBundle::Load(String name, bool setLoaded)
{
    int c = mLoadCount;
    mLoadCount = c + 1;
    if (c > 0) return false;

    if (mThreadedLoading.load() && !mOnLoaderThread.load())
    {
        WaitForThreadedLoad(25);
        return mLoaded;
    }

    mPages.Reset();
    int found = 0;
    for (int attempt = 0; attempt < 2 && found == 0; attempt++)
    {
        if (attempt == 1) name.Lowercase();
        String path = String("images://") + name;
        while (DoesPrefixedImageExist(path))
        {
            mPages[found] = SpriteGraphics().LoadTexture(path);
            found++;
            path = Sprintf("images://%s-%d", name, found);
        }
    }

    if (setLoaded) mLoaded = true;
    return found > 0;
}

bool SpriteBundle::LoadManual(String name)
{
    int c = mLoadCount;
    mLoadCount = c + 1;
    if (c > 0) return false;
    WaitForThreadedLoad(25);
    mPages.Reset();
    mPages[0] = SpriteGraphics().LoadTexture(name);
    mLoaded = mPages[0] != -1;
    return mLoaded;
}

void SpriteBundle::Unload(bool force)
{
    if (!HaveGraphics() || gAppPtr->IsQuit()) return;
    if (mLoadCount <= 0) return;
    while (mThreadedLoading.load()) OS_Core::Sleep(100);

    mLoadCount--;
    if (force || mLoadCount == 0)
    {
        mLoadCount = 0;
        mLoaded = false;
        for (int i = 0; i < mPages.Size(); i++) SpriteGraphics().UnloadTexture(mPages[i]);
        mPages.Reset();
    }
    UnloadData();
}

void SpriteBundle::OpenStream(String const& path)
{
    delete mData;
    mData = new IOBuffer();
    mData->SetFileSource(path.c());
}

void SpriteBundle::LoadData(String name)
{
    if (mData) return;
    Graphics& g = SpriteGraphics();
    g.ThreadLock(true);
    String path = Sprintf("images://%s.bundle", name);
    if (DoesFileExist(path))
    {
        OpenStream(path);
    }
    else
    {
        name.Lowercase();
        path = Sprintf("images://%s.bundle", name);
        if (DoesFileExist(path)) OpenStream(path);
    }
    g.ThreadLock(false);
}

void SpriteBundle::LoadDataManual(String name)
{
    if (mData) return;
    String path = Sprintf("%s.bundle", name);
    if (DoesFileExist(path)) OpenStream(path);
}

void SpriteBundle::UnloadData()
{
    mDynaList = PointerList<SmartPointer<DynaData>>();
    delete mData;
    mData = nullptr;
}

void SpriteBundle::OverrideTextureSize(int w, int h)
{
    gOverrideTextureSize = IPoint(w, h);
}

void SpriteBundle::OverrideTextureSize()
{
    gOverrideTextureSize = IPoint(0, 0);
}

IPoint SpriteBundle::GetSize(int page)
{
    if (mPageSizes.IsEmpty())
    {
        for (int i = 0; i < mPages.Size(); i++)
        {
            mPageSizes[i] = SpriteGraphics().GetTextureDimensions(mPages[i]);
        }
    }
    if (page < 0 || page >= mPageSizes.Size()) return IPoint(0, 0);
    return mPageSizes[page];
}

bool SpriteBundle::IsRetina(String name)
{
    if (!gAppPtr || !gAppPtr->IsRetinaDevice()) return false;
    if (!DoesFileExist(Sprintf("images://%s@2X.bundle", name))) return false;
    return DoesImageExist(Sprintf("images://%s@2X", name));
}

Sprite* SpriteBundle::GetSpriteByName(String name)
{
    for (int i = 0; i < mNameList.GetCount(); i++)
    {
        NameToSprite* entry = mNameList[i].GetPointer();
        if (!entry) continue;
        bool same = entry->mName.IsCaseSensitive() ? entry->mName.CompareS(name.c()) == 0
                                                   : entry->mName.CompareI(name.c()) == 0;
        if (same) return entry->mSprite;
    }
    return nullptr;
}

void SpriteBundle::LoadThreaded()
{
    OS_Core::Thread(&SpriteBundle::LoadThreadedStub, this);
}

void SpriteBundle::LoadThreadedStub(void* bundle)
{
    SpriteBundle* b = static_cast<SpriteBundle*>(bundle);
    SpriteGraphics().Threading();
    b->mOnLoaderThread = true;
    b->mThreadedLoading = true;
    b->Load();
    b->mOnLoaderThread = false;
    b->mThreadedLoading = false;
}
