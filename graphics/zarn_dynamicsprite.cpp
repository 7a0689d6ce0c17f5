/*
 * Loads sprite pictures when they are first drawn and unloads them once they have gone unused for
 * a while. GoLive calls FetchImage, which renews the idle countdown and, when needed, runs
 * LoadStub on a new thread or in place; Update counts down and unloads. The ticks come from a
 * watcher among the application's background objects or, for pooled sprites, from the pool. A
 * sprite still waiting for a download has no picture name, and gets one when the data is there, so
 * that its next FetchImage loads it. The kLoading flag and the loaded flag carry the state between
 * the loading and drawing threads.
 */
#include "graphics/zarn_dynamicsprite.h"

#include <algorithm>
#include <cstring>

#include "app/zarn_app.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_imagedownload.h"
#include "platform/os_core.h"

// How many LoadStub calls hold a loading slot now, over all sprites; mStubbingMax is the limit.
std::atomic<int> DynamicSprite::mStubbingCount{0};
int DynamicSprite::mStubbingMax = 10;

namespace
{

// Whether Graphics wrapped textures before Prep.
uint8_t gHoldTextureMode = 0;

// The acquire here pairs with the release in SetLoaded: a thread that sees true also sees the
// texture, quad and UVs that LoadStub wrote before it.
bool IsLoaded(Sprite const& sprite)
{
    return std::atomic_ref<bool const>(sprite.mLoaded).load(std::memory_order_acquire);
}

void SetLoaded(Sprite& sprite, bool loaded)
{
    std::atomic_ref<bool>(sprite.mLoaded).store(loaded, std::memory_order_release);
}

// An unset or too short name matches no prefix. Case counts only when the name itself is case
// sensitive.
bool StartsWith(String const& name, char const* prefix)
{
    int n = static_cast<int>(std::strlen(prefix));
    if (name.IsUnset() || name.Len() < n) return false;
    return name.IsCaseSensitive() ? std::strncmp(name.c(), prefix, n) == 0
                                  : name.CompareI(prefix, n) == 0;
}

bool IsZeroPoint(ZarnPoint const& p)
{
    return p.x == 0.0f && p.y == 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DynamicSprite
// ---------------------------------------------------------------------------------------------

DynamicSprite::DynamicSprite()
{
    mPictureName = String("");
}

DynamicSprite::~DynamicSprite()
{
    // The watcher is cut off first so that it no longer ticks this sprite. The wait is needed
    // because LoadStub works on a raw pointer to the sprite until it clears kLoading.
    DetachWatcher();
    while (mDynamicFlags.load() & kLoading) OS_Core::Sleep(1);
}

// mWatcherLink points at the watcher's own mSprite field. Nulling that field makes the watcher
// kill itself at its next Update.
void DynamicSprite::DetachWatcher()
{
    if (mWatcherLink) *mWatcherLink = nullptr;
    mWatcherLink = nullptr;
}

// Reads the name, four corners, four UVs, width, height and points, in that order. No texture is
// loaded here: the quad and UVs are also saved, because FetchImage overwrites the live ones and
// LoadStub puts the saved ones back.
void DynamicSprite::ManualLoad(IOBuffer& record)
{
    String name = record.ReadString();
    mPictureName = String("images://") + (name.IsUnset() ? String("") : name);
    for (int i = 0; i < 4; i++)
    {
        mSavedQuad[i].x = record.ReadFloat();
        mSavedQuad[i].y = record.ReadFloat();
    }
    for (int i = 0; i < 4; i++)
    {
        mSavedUV[i].x = record.ReadFloat();
        mSavedUV[i].y = record.ReadFloat();
    }
    mQuad = mSavedQuad;
    mUV = mSavedUV;
    mWidth = record.ReadInt();
    mHeight = record.ReadInt();
    int points = record.ReadInt();
    mPoints.Reset();
    // A damaged record may claim more points than it holds: reading stops at its end.
    for (int i = 0; i < points && record.GetBytesLeft() >= 8; i++)
    {
        float x = record.ReadFloat();
        float y = record.ReadFloat();
        mPoints.Add(ZarnPoint(x, y));
    }
    mFormat = 8888;
    ComputeQuadMetrics();
}

// Returns false while a threaded load is still running, so a caller has to skip its draw and ask
// again later.
bool DynamicSprite::GoLive(bool threaded)
{
    FetchImage(threaded);
    if (!IsLoaded(*this) || mTexture < 0) return false;
    if (gGraphicsPtr) gGraphicsPtr->SetTexture(mTexture, false);
    return true;
}

void DynamicSprite::FetchImage(bool threaded)
{
    if (mPictureName.IsUnset() || mPictureName.Len() == 0)
    {
        // Any count of 0 or less lets the load start as soon as a name arrives.
        mIdleCount = -1;
        return;
    }
    // A load starts only when the countdown has run out and none is running. After a failed load
    // the count stays at mKeepAlive, since Update doesn't count down an unloaded sprite, so a
    // positive mKeepAlive keeps the failure from being retried on every call.
    if (mIdleCount <= 0 && gAppPtr && !(mDynamicFlags.load() & kLoading))
    {
        if (!(mDynamicFlags.load() & kPoolTicked) && !mWatcherLink)
        {
            auto* watcher = new DynamicSpriteWatcher(this);
            gAppPtr->mBackgroundObjects.Add(watcher);
            mWatcherLink = &watcher->mSprite;
        }
        SetLoaded(*this, false);
        mTexture = -1;
        for (int i = 0; i < 4; i++)
        {
            // Until the load is done the quad lies far off at a single point, so a draw in the
            // meantime shows nothing.
            mQuad[i] = ZarnPoint(-9999, -9999);
            mUV[i] = ZarnPoint(0, 0);
        }
        if (threaded)
        {
            // Set before the thread starts: a quick LoadStub could otherwise clear the flag first,
            // and it would then stay set and block the destructor for good.
            mDynamicFlags |= kLoading;
            OS_Core::Thread(LoadStub, this);
        }
        else
        {
            LoadStub(this);
        }
    }
    mIdleCount = mKeepAlive;
}

void DynamicSprite::LoadStub(void* sprite)
{
    auto* s = static_cast<DynamicSprite*>(sprite);
    if (gGraphicsPtr) gGraphicsPtr->Threading();
    for (;;)
    {
        // Takes a loading slot. With a limit of 10 and 9 running, two threads may both read 9; one
        // exchange makes it 10, the other fails, finds 10 in running and sleeps before it tries
        // again.
        int running = mStubbingCount.load();
        if (running < mStubbingMax && mStubbingCount.compare_exchange_weak(running, running + 1))
            break;
        if (running >= mStubbingMax) OS_Core::Sleep(2);
    }
    if (gGraphicsPtr && DoesImageExist(s->mPictureName))
    {
        Image image;
        if (image.Load(s->mPictureName))
        {
            s->Load(image, 8888, false);
            // A last corner other than (0, 0) is the sign that a record supplied the quad;
            // otherwise the one from Load stays. The UVs are tested the same way.
            if (!IsZeroPoint(s->mSavedQuad[3])) s->mQuad = s->mSavedQuad;
            if (!IsZeroPoint(s->mSavedUV[3]))
            {
                s->mUV = s->mSavedUV;
                float k = gGraphicsPtr->KludgeTexels();
                // Shifts the UVs by k texels and keeps them that far inside the texture. With k =
                // 0.5 and a width of 64, rx is 0.0078125: u = 0 becomes 0.0078125, and u = 1 is
                // held at 0.9921875.
                if (k != 0.0f && s->mWidth > 0 && s->mHeight > 0)
                {
                    float rx = k / static_cast<float>(s->mWidth);
                    float ry = k / static_cast<float>(s->mHeight);
                    for (int i = 0; i < 4; i++)
                    {
                        s->mUV[i].x = std::max(rx, std::min(1.0f - rx, s->mUV[i].x + rx));
                        s->mUV[i].y = std::max(ry, std::min(1.0f - ry, s->mUV[i].y + ry));
                    }
                }
            }
            s->ComputeQuadMetrics();
            // Set last, after the quad, UVs and metrics, because drawing threads read those once
            // they see the flag.
            if (s->mTexture >= 0) SetLoaded(*s, true);
        }
    }
    mStubbingCount--;
    // Must stay the last use of s: once kLoading is clear, a waiting destructor may finish and the
    // sprite be gone.
    s->mDynamicFlags &= static_cast<uint8_t>(~kLoading);
}

// One tick of the countdown. With mKeepAlive at 3 and no further FetchImage, the count goes 2, 1,
// 0 and the third tick unloads; the 0 lets the next FetchImage load again.
void DynamicSprite::Update()
{
    if (!IsLoaded(*this)) return;
    mIdleCount--;
    if (mIdleCount > 0 || !gAppPtr) return;
    DetachWatcher();
    Unload();
    mIdleCount = 0;
}

// Prep and Unprep go in pairs that must not nest: the mode is held in one variable for all
// sprites, so an inner Prep would replace the outer one's record with the clamped mode.
void DynamicSprite::Prep()
{
    gHoldTextureMode = gGraphicsPtr && gGraphicsPtr->IsWrappingTextures() ? 1 : 0;
    if (gGraphicsPtr) gGraphicsPtr->ClampTextures();
}

void DynamicSprite::Unprep()
{
    if (!gGraphicsPtr) return;
    if (gHoldTextureMode)
        gGraphicsPtr->WrapTextures();
    else
        gGraphicsPtr->ClampTextures();
}

// ---------------------------------------------------------------------------------------------
// The watcher
// ---------------------------------------------------------------------------------------------

void DynamicSpriteWatcher::Update()
{
    if (!gAppPtr) return;
    if (mSprite) mSprite->Update();
    // Tested again because the sprite's Update may just have unloaded it and cleared mSprite
    // through DetachWatcher.
    if (!mSprite) Kill();
}

// ---------------------------------------------------------------------------------------------
// The pool
// ---------------------------------------------------------------------------------------------

DynamicSpritePool::DynamicSpritePool()
{
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(this);
}

DynamicSpritePool::~DynamicSpritePool()
{
    if (gAppPtr) gAppPtr->mBackgroundObjects.Remove(this);
}

// Names that differ only in case share one sprite. The version plays no part in the match; it
// matters only when a web picture is first asked for.
SmartPointer<DynamicSprite> DynamicSpritePool::GetSprite(String name, String version)
{
    if (name.IsUnset()) name = String("");
    uint64_t const hash = name.GetHashI();
    for (int i = 0; i < mList.GetCount(); i++)
    {
        DSInfo* info = mList[i].GetPointer();
        if (info->hash == hash && info->name.CompareI(name.c()) == 0) return info->sprite;
    }
    SmartPointer<DynamicSprite> sprite;
    if (StartsWith(name, "http://") || StartsWith(name, "https://"))
    {
        if (IsWebImageCached(name, version))
        {
            sprite = SmartPointer<DynamicSprite>(new DynamicSprite);
            sprite->mPictureName = WebImageLoadName(name);
        }
        else
        {
            sprite = DownloadDynamicSprite(name, version, nullptr, nullptr, nullptr);
        }
    }
    else if (StartsWith(name, "pz://"))
    {
        String cache = WebImageLoadName(name);
        sprite = SmartPointer<DynamicSprite>(new DynamicSprite);
        if (DoesImageExist(cache))
        {
            sprite->mPictureName = cache;
        }
        else if (int id = TextToInt(name.c() + 5))
        {
            std::unique_ptr<LevelPreviewRequest> request = GraphicsOnline().RequestLevelPreview(id);
            if (request)
                mPendingQueries.push_back(PendingPreview{std::move(request), sprite, cache});
        }
    }
    else
    {
        sprite = SmartPointer<DynamicSprite>(new DynamicSprite);
        sprite->mPictureName = String(name.c());
    }
    // Set before the sprite is handed out, so that FetchImage gives it no watcher and it isn't
    // ticked twice.
    sprite->mDynamicFlags |= DynamicSprite::kPoolTicked;
    sprite->mFormat = 8888;
    auto* info = new DSInfo;
    info->hash = hash;
    info->name = String(name.c());
    info->sprite = sprite;
    mList.Add(SmartPointer<DSInfo>(info));
    return sprite;
}

void DynamicSpritePool::Update()
{
    int const n = mList.GetCount();
    if (n > 0)
    {
        if (mTickIndex >= n) mTickIndex = 0;
        DynamicSprite* sprite = mList[mTickIndex]->sprite.GetPointer();
        if (sprite && IsLoaded(*sprite))
        {
            // Each call visits one sprite, so a sprite's turn comes every n calls and must count
            // for n ticks. With four sprites and a count of 10, this leaves 7 and Update makes it
            // 6. A count just renewed to mKeepAlive loses only one.
            if (sprite->mIdleCount < sprite->mKeepAlive)
                sprite->mIdleCount = static_cast<short>(sprite->mIdleCount + 1 - n);
            sprite->Update();
        }
        mTickIndex = (mTickIndex + 1) % n;
    }
    for (size_t i = 0; i < mPendingQueries.size();)
    {
        PendingPreview& pending = mPendingQueries[i];
        if (!pending.request->IsDone())
        {
            i++;
            continue;
        }
        std::string answer = pending.request->Answer();
        // An empty answer or a markup page is dropped. The sprite gets its name only after the
        // file is written, so no load can look for it too early.
        if (!pending.request->IsMarkup() && !answer.empty())
        {
            String file = pending.name + ".thumb";
            IOBuffer out;
            out.WriteRaw(answer.data(), static_cast<int>(answer.size()));
            if (out.CommitFile(file))
            {
                pending.sprite->mPictureName = String(pending.name.c());
                pending.sprite->mFormat = 8888;
            }
        }
        // The next request moves into slot i, so i is not advanced.
        mPendingQueries.erase(mPendingQueries.begin() + static_cast<long>(i));
    }
}

// ---------------------------------------------------------------------------------------------
// Downloaded sprites
// ---------------------------------------------------------------------------------------------

SpriteDownloader::~SpriteDownloader()
{
    mImage.Release();
    mSprite.Release();
    mDynamicSprite.Release();
}

// Polls until the image's download bit clears, then finishes once and kills itself. The callback
// also runs when no pixels came, so it must not take the call as a sign of success.
void SpriteDownloader::Update()
{
    if (IsKilled()) return;
    if (!mImage.IsNull() && (mImage->mDownloadState & 1)) return;
    if (!mSprite.IsNull() && !mImage.IsNull() && mImage->mPixels && gGraphicsPtr)
        mSprite->Load(*mImage.GetPointer(), 8888, true);
    if (!mDynamicSprite.IsNull())
    {
        mDynamicSprite->mPictureName = String(mCacheName.c());
        mDynamicSprite->mFormat = 8888;
    }
    if (mCallback) mCallback(mUserData);
    Kill();
}

namespace
{

// A downloader of the URL's picture with the caller's completion.
SpriteDownloader* NewSpriteDownloader(String const& url, String const& version, float* progress,
                                      std::function<void(void*)> callback, void* userData)
{
    auto* downloader = new SpriteDownloader;
    downloader->mImage = DownloadImage(url, version, progress, nullptr, nullptr);
    downloader->mCallback = std::move(callback);
    downloader->mUserData = userData;
    return downloader;
}

// Runs the downloader once; one that finished at once is deleted here (it was never handed to a
// list), any other goes to the application's background objects.
void StartSpriteDownloader(SpriteDownloader* downloader)
{
    downloader->Update();
    if (downloader->IsKilled() || !gAppPtr)
        delete downloader;
    else
        gAppPtr->mBackgroundObjects.Add(downloader);
}

}  // namespace

SmartPointer<Sprite> DownloadSprite(String url, String version, float* progress,
                                    std::function<void(void*)> callback, void* userData)
{
    SpriteDownloader* downloader =
        NewSpriteDownloader(url, version, progress, std::move(callback), userData);
    SmartPointer<Sprite> sprite(new Sprite);
    // Attached before the start, because StartSpriteDownloader may finish and delete the
    // downloader at once; it must not be touched afterwards. The callback can therefore run before
    // the caller has the returned sprite.
    downloader->mSprite = sprite;
    StartSpriteDownloader(downloader);
    return sprite;
}

SmartPointer<DynamicSprite> DownloadDynamicSprite(String url, String version, float* progress,
                                                  std::function<void(void*)> callback,
                                                  void* userData)
{
    SpriteDownloader* downloader =
        NewSpriteDownloader(url, version, progress, std::move(callback), userData);
    SmartPointer<DynamicSprite> sprite(new DynamicSprite);
    downloader->mDynamicSprite = sprite;
    // Needed before the start too, as the first Update may already give this name to the sprite.
    downloader->mCacheName = WebImageLoadName(url);
    StartSpriteDownloader(downloader);
    return sprite;
}

void LoadSpriteFolder(String, Array<Sprite>& sprites)
{
    Array<String> files;
    EnumDirectoryFiles(String("images://NPCs/"), files);
    // Sized up front so that sprite i belongs to file i, even when that file's Load fails.
    sprites.GuaranteeSize(files.Size(), false);
    for (int i = 0; i < files.Size(); i++)
    {
        String name = String("images://NPCs/") + files[i];
        sprites[i].Load(name.RemoveTail('.'), 8888, true);
    }
}
