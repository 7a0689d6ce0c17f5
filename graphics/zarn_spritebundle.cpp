// SpriteBundle: page discovery and reference-counted page loading, the record stream, texture
// size overrides and the threaded load.
#include "graphics/zarn_spritebundle.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <system_error>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_assetloader.h"
#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_assetloader_graphics.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "graphics/internal/zarn_sprite_graphics.h"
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

// Set while this thread runs a bundle's loader for the asset loader or for a threaded load.
// Such a thread holds no graphics lock, so the helpers that decode its pages may create their
// textures themselves. On any other thread (the drawing thread during a frame holds the lock)
// the loading thread creates every texture.
thread_local bool tOnBundleLoaderThread = false;

class BundleLoaderThread
{
public:
    BundleLoaderThread() : mWas(tOnBundleLoaderThread) { tOnBundleLoaderThread = true; }
    ~BundleLoaderThread() { tOnBundleLoaderThread = mWas; }
    BundleLoaderThread(BundleLoaderThread const&) = delete;
    BundleLoaderThread& operator=(BundleLoaderThread const&) = delete;

private:
    bool mWas;
};

}  // namespace

// The asset loader's worker call for a sprite bundle: the bundle's own loader, run as a bundle
// loader thread.
void LoadBundleOnLoaderWorker(SpriteBundle* bundle)
{
    BundleLoaderThread loaderThread;
    bundle->Load();
}

namespace
{

// How many pages decode at once: the machine's hardware threads, at least two and at most
// eight. Every decoded page is held in memory until its texture is uploaded, so the bound also
// keeps the memory of large sheets in check.
int PageDecodeLimit()
{
    unsigned hardware = std::thread::hardware_concurrency();
    if (hardware < 2) return 2;
    if (hardware > 8) return 8;
    return static_cast<int>(hardware);
}

// The page decodes of all bundles together: bundles that load at the same time (the asset loader
// runs each on a worker of its own) share the limit, so memory stays bounded by it. A slot is
// held only while a picture decodes, which takes no other lock, so a thread that waits for a slot
// while it holds the graphics lock (a sheet loaded on the drawing thread during a frame) always
// gets one.
std::counting_semaphore<>& PageDecodeSlots()
{
    static std::counting_semaphore<>* slots = new std::counting_semaphore<>(PageDecodeLimit());
    return *slots;  // never destroyed: a load may still run while statics go away at exit
}

// Whether Graphics::LoadTexture(String) makes the page's texture from its plain picture (RGBA
// 8888): it does unless Graphics saves video memory or only a 16-bit form of the page exists.
// Such pages are decoded here and their decoded blocks handed to Graphics, which keeps them as
// the pixels waiting for upload instead of copying them; the others go to
// LoadTexture(String) whole.
bool PlainPage(String const& path)
{
    return !SpriteGraphics().mSaveVideoMemory && DoesImageExist(path);
}

// Makes one texture per page file, decoding several pages at once: up to PageDecodeLimit()
// helpers take the pages in order from a shared counter and decode them, each decode holding one
// of the shared decode slots. On a bundle loader thread each helper then creates its page's
// texture itself (the texture creations, one at a time under the graphics lock, overlap the other
// pages' decodes and reuse the memory the helper's decode has just freed). Elsewhere the calling
// thread creates the textures, in page order, each as soon as its page is decoded, so that no
// helper ever waits for the graphics lock, which the calling thread may hold. A sheet with a
// single page to decode decodes it on the calling thread. Every helper has ended when this
// returns; textures[i] is page i's.
void LoadPageTextures(std::vector<String> const& paths, std::vector<int>& textures)
{
    bool helpersCreate = tOnBundleLoaderThread;
    int count = static_cast<int>(paths.size());
    textures.assign(paths.size(), -1);
    if (count == 0) return;

    std::vector<char> plain(paths.size());
    int decodes = 0;
    for (int i = 0; i < count; i++)
        if ((plain[i] = PlainPage(paths[i]))) decodes++;
    std::vector<Image> pictures(paths.size());
    std::vector<char> decoded(paths.size(), 0);
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<int> next{0};
    auto decode = [&] {
        for (int i = next++; i < count; i = next++)
        {
            if (!plain[i]) continue;
            PageDecodeSlots().acquire();
            pictures[i].Load(paths[i]);
            PageDecodeSlots().release();
            if (helpersCreate)
            {
                textures[i] = SpriteGraphics().LoadTextureTakingPixels(pictures[i]);
            }
            std::lock_guard<std::mutex> hold(lock);
            decoded[i] = 1;
            changed.notify_all();
        }
    };

    int helpers = decodes > 1 ? std::min(decodes, PageDecodeLimit()) : 0;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(helpers));
    for (int i = 0; i < helpers; i++)
    {
        try
        {
            threads.emplace_back(decode);
        }
        catch (std::system_error const&)
        {
            break;  // no more threads to be had: the ones running do the rest
        }
    }
    if (threads.empty()) decode();  // no helper: this thread decodes every page itself

    Graphics& g = SpriteGraphics();
    for (int i = 0; i < count; i++)
    {
        if (!plain[i])
        {
            textures[i] = g.LoadTexture(paths[i]);
            continue;
        }
        if (helpersCreate) continue;  // made by the thread that decoded it
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return decoded[i] != 0; });
        }
        textures[i] = g.LoadTextureTakingPixels(pictures[i]);
    }
    for (std::thread& thread : threads) thread.join();
}

// The record streams opened from files, with their files' names.
std::mutex gStreamNamesLock;
std::vector<std::pair<IOBuffer const*, std::string>>& StreamNames()
{
    static auto* names = new std::vector<std::pair<IOBuffer const*, std::string>>;
    return *names;  // never destroyed: a load may still run while statics go away at exit
}

}  // namespace

void NameRecordStream(IOBuffer const* stream, char const* path)
{
    std::lock_guard<std::mutex> hold(gStreamNamesLock);
    auto& names = StreamNames();
    for (size_t i = 0; i < names.size(); i++)
        if (names[i].first == stream)
        {
            names.erase(names.begin() + static_cast<long>(i));
            break;
        }
    if (stream && path) names.emplace_back(stream, path);
}

String RecordStreamName(IOBuffer const& stream)
{
    std::lock_guard<std::mutex> hold(gStreamNamesLock);
    for (auto const& entry : StreamNames())
        if (entry.first == &stream) return FromStdString(entry.second);
    return String("");
}

SpriteBundle::SpriteBundle() = default;

SpriteBundle::~SpriteBundle()
{
    Unload(false);
    // A stream left open while the application was already gone.
    NameRecordStream(mData, nullptr);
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

bool SpriteBundle::ClaimLoad(bool& answer)
{
    int c = mLoadCount;
    mLoadCount = c + 1;
    if (c > 0)
    {
        answer = false;
        return false;
    }
    if (mThreadedLoading.load() && !mOnLoaderThread.load())
    {
        WaitForThreadedLoad(25);
        answer = mLoaded;
        return false;
    }
    return true;
}

bool SpriteBundle::Load(String name, bool setLoaded)
{
    bool answer = false;
    if (!ClaimLoad(answer)) return answer;

    mPages.Reset();
    int found = 0;
    String const asked = name;
    for (int attempt = 0; attempt < 2 && found == 0; attempt++)
    {
        if (attempt == 1) name.Lowercase();
        // The pages in order, up to the first one that is missing; then all of them decoded at
        // once and registered in page order.
        std::vector<String> paths;
        String path = String("images://") + name;
        while (DoesPrefixedImageExist(path))
        {
            paths.push_back(path);
            path = Sprintf("images://%s-%d", name, static_cast<int>(paths.size()));
        }
        std::vector<int> textures;
        LoadPageTextures(paths, textures);
        for (int texture : textures) mPages[found++] = texture;
    }
    // A missing picture is named like a damaged one: the sheet's sprites would stay empty
    // without a word.
    if (found == 0)
        gConsole.Out(
            "Sheet \"%s\" has no picture: images://%s is missing; the sheet's sprites stay empty",
            asked, asked);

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
    CloseStream();
    mData = new IOBuffer();
    mData->SetFileSource(path.c());
    NameRecordStream(mData, path.c());
}

void SpriteBundle::CloseStream()
{
    if (!mData) return;
    // A stream that was read (the loader's records) must have been read exactly to its end: one
    // that is empty, ran out early (cut short) or has bytes left over does not belong to this
    // sheet as built. (A record refused on the way has said so itself.) Streams never read are
    // only closed.
    String name = RecordStreamName(*mData);
    if (name.Len() > 0)
    {
        if (mData->GetLength() == 0)
        {
            if (DoesFileExist(name))
                gConsole.Out("Sheet data \"%s\" is empty: the sheet's sprites stay empty", name);
            else
                gConsole.Out("Sheet data \"%s\" is missing: the sheet's sprites stay empty", name);
        }
        else if (mData->IsError())
            gConsole.Out(
                "Sheet data \"%s\" is damaged: its %d bytes hold fewer good records than the "
                "sheet has sprites; the sprites without one stay empty",
                name, mData->GetLength());
        else if (mData->GetCursor() > 0 && !mData->IsAtEnd())
            gConsole.Out(
                "Sheet data \"%s\" does not match its sheet: %d of its %d bytes are left after "
                "the last record",
                name, mData->GetBytesLeft(), mData->GetLength());
    }
    NameRecordStream(mData, nullptr);
    delete mData;
    mData = nullptr;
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
    CloseStream();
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
    BundleLoaderThread loaderThread;
    SpriteGraphics().Threading();
    b->mOnLoaderThread = true;
    b->mThreadedLoading = true;
    b->Load();
    b->mOnLoaderThread = false;
    b->mThreadedLoading = false;
}
