// MLBox pictures: the named pictures, the web cache in "temp://web", pictures from the package
// folder, and sprite bundles downloaded by BUNDLE tags.
//
// Cache names are made from the address and the markup's version, flattened so that no address
// can name a file outside the cache folder: every byte that is not a letter, a digit, '.', '_'
// or '-' becomes '_', the name always begins with "v", and a long name is cut and ends in a
// hash of the whole. Downloads are bounded (MLBox::kMaxDownloadBytes) and counted against the
// box's picture and bundle bounds before they start; only a good answer is written to the cache
// (a failed download is tried again next time), and an empty picture is an empty sprite, never a
// crash. Deleting the box stops its transfer in progress (mAbort).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "markup/zarn_mlbox.h"
#include "markup/internal/zarn_mlbox_internal.h"
#include "platform/os_http.h"

namespace
{

constexpr int kMaxCacheName = 160;

bool StartsWithI(String const& text, char const* prefix)
{
    return text.CompareI(prefix, static_cast<int>(std::strlen(prefix))) == 0;
}

// One transfer on the platform's download thread. It and the markup worker waiting for it
// each hold it; the last to let go frees it, so a worker that stops waiting (its box is being
// deleted) leaves the transfer nothing freed to write into.
struct PendingDownload
{
    std::atomic<int> holders{2};
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    char* data = nullptr;
    int size = 0;
    int status = 0;
};

void LetGo(PendingDownload* transfer)
{
    if (transfer->holders.fetch_sub(1) == 1)
    {
        std::free(transfer->data);
        delete transfer;
    }
}

void TransferEnded(void* user)
{
    PendingDownload* transfer = static_cast<PendingDownload*>(user);
    transfer->done.store(true);
    LetGo(transfer);
}

}  // namespace

bool MLDownload(String url, int maxBytes, IOBuffer& buffer, std::atomic<bool> const* abort)
{
    buffer.Seek(0);
    if (!Network_Core::IsStarted())
    {
        gConsole.Out("MLBox: download of %s failed", url.c());
        return false;
    }
    PendingDownload* transfer = new PendingDownload;
    Network_Core::DownloadA(url.c(), &transfer->data, &transfer->size, nullptr, TransferEnded,
                            transfer, &transfer->status, static_cast<size_t>(maxBytes),
                            &transfer->stop);
    while (!transfer->done.load())
    {
        if (abort && abort->load())
        {
            transfer->stop.store(true);
            LetGo(transfer);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool good =
        transfer->data && transfer->size > 0 && transfer->status >= 200 && transfer->status <= 299;
    if (good)
        buffer.Copy(transfer->data, transfer->size);
    else
        gConsole.Out("MLBox: download of %s failed", url.c());
    LetGo(transfer);
    buffer.Seek(0);
    return good;
}

String MLBox::CacheName(String address)
{
    String name(address.c());
    name.DeleteI("http://");
    name.DeleteI("http:\\\\");
    String flat = Sprintf("v%s_%s", mVersion.c(), name.c());
    char* bytes = flat.c();
    for (int i = 0; i < flat.Len(); i++)
    {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') bytes[i] = '_';
    }
    if (flat.Len() > kMaxCacheName)
    {
        char hash[24];
        std::snprintf(hash, sizeof hash, "_%016llx",
                      static_cast<unsigned long long>(String(address.c()).GetHash()));
        flat = flat.GetSubString(0, kMaxCacheName - 17);
        flat += hash;
    }
    return Sprintf("temp://web\\%s", flat.c());
}

String MLBox::DownloadFile(String address)
{
    String cache = CacheName(address);
    int dot = cache.FindTail('.');
    String extension = dot >= 0 ? cache.GetSubString(dot + 1, cache.Len()) : String();
    if (extension.CompareI("miximage") == 0)
    {
        if (DoesImageExist(cache.GetSubString(0, dot))) return cache;
    }
    else if (DoesFileExist(cache))
        return cache;
    String url(address.c());
    if (!StartsWithI(url, "http")) url = Sprintf("http://%s", url.c());
    IOBuffer buffer;
    if (MLDownload(url, kMaxDownloadBytes, buffer, &mAbort))
    {
        MakeDirectory(String("temp://web\\"));
        buffer.CommitFile(cache);
    }
    return cache;
}

namespace
{

// A sprite over the whole texture made from a picture file (its extension taken off, so that
// the picture loader finds it by its base name).
Sprite* MakePictureSprite(MLBox& box, String file)
{
    // The records live as long as the box, so one box keeps a bounded number of them.
    if (box.mWebImageList.GetCount() >= MLBox::kMaxPictures) return nullptr;
    file.DeleteI(".png");
    file.DeleteI(".jpg");
    file.DeleteI(".gif");
    MLBox::WebImageStruct* record = new MLBox::WebImageStruct;
    box.mWebImageList.Add(SmartPointer<MLBox::WebImageStruct>(record));
    record->mSprite = new Sprite;
    Image image;
    image.Load(file);
    int texture = gGraphicsPtr ? gGraphicsPtr->LoadTexture(image) : -1;
    record->mSprite->ManualLoad(
        texture,
        ZarnRect(0, 0, static_cast<float>(image.mWidth), static_cast<float>(image.mHeight)),
        image.mWidth, image.mHeight, static_cast<float>(image.mWidth),
        static_cast<float>(image.mHeight), 0, 0, false);
    return record->mSprite;
}

}  // namespace

Sprite* MLBox::GetWebImage(String address)
{
    // Past the bound no picture is made, so nothing is downloaded for one.
    if (mWebImageList.GetCount() >= kMaxPictures) return nullptr;
    return MakePictureSprite(*this, DownloadFile(address));
}

Sprite* MLBox::GetLocalImage(String source)
{
    int at = source.Find("::", 0);
    String rest = at >= 0 ? source.GetSubString(at + 2, source.Len()) : source;
    // The package folder holds the program's own files: a path may not climb out of it.
    rest.Replace('\\', '/', 0);
    if (rest.Find("..", 0) >= 0) rest = String("");
    return MakePictureSprite(*this, Sprintf("package://%s", rest.c()));
}

void MLBox::PictureLookup(String word, String first, MLImage* item)
{
    for (int i = 0; i < mIMGList.GetCount(); i++)
    {
        IMGStruct* entry = mIMGList[i].GetPointer();
        if (entry->mName == first)
        {
            item->mSprite = entry->mSprite;
            item->w = entry->mSprite ? static_cast<float>(entry->mSprite->mWidth) : 0;
            item->h = entry->mSprite ? static_cast<float>(entry->mSprite->mHeight) : 0;
            break;
        }
    }
    if (item->mSprite) return;
    if (StartsWithI(word, "www.")) word = Sprintf("http://%s", word.c());
    if (StartsWithI(word, "http://") || StartsWithI(word, "http:\\\\"))
    {
        item->mSprite = GetWebImage(word);
        item->w = item->mSprite ? static_cast<float>(item->mSprite->mWidth) : 0;
        item->h = item->mSprite ? static_cast<float>(item->mSprite->mHeight) : 0;
        return;
    }
    if (StartsWithI(word, "::"))
    {
        item->mSprite = GetLocalImage(word);
        item->w = item->h = 0;
        return;
    }
    String bundleName = word.GetSegmentBefore(':');
    String spriteName = word.Find(':', 0) >= 0 ? word.GetSegmentAfter(':') : String("");
    for (int i = 0; i < mWebBundleList.GetCount(); i++)
    {
        WebBundleStruct* bundle = mWebBundleList[i].GetPointer();
        if (!(bundle->mName == bundleName)) continue;
        if (mIMGList.GetCount() >= kMaxPictures) return;
        IMGStruct* entry = new IMGStruct;
        entry->mSprite = new Sprite;
        entry->mName = first;
        entry->mOwnSprite = true;
        // A bundle whose archive never arrived has no stream: its sprites stay empty.
        if (bundle->mBundle.mData && bundle->mBundle.mPages.Size() > 0)
        {
            IOBuffer* stream = bundle->mBundle.PointAtDyna(spriteName.c());
            if (stream) entry->mSprite->ManualLoad(bundle->mBundle.mPages[0], *stream);
        }
        mIMGList.Add(SmartPointer<IMGStruct>(entry));
        item->mSprite = entry->mSprite;
        item->w = entry->mSprite->mWidth * item->mScale;
        item->h = entry->mSprite->mHeight * item->mScale;
        return;
    }
}

void MLBox::LoadWebBundle(Array<String>& params)
{
    String name = params.Size() > 0 ? params[0] : String("");
    // Picture look-ups find the first bundle of a name, so a later one of the same name would
    // never be used: it is not downloaded. Past the bound no bundle is made.
    if (mWebBundleList.GetCount() >= kMaxBundles) return;
    for (int i = 0; i < mWebBundleList.GetCount(); i++)
        if (mWebBundleList[i]->mName == name) return;
    String picture = params.Size() > 1 ? params[1] : String("");
    String archive = params.Size() > 2 ? params[2] : String("");
    if (picture.Len() > 0 && picture.c()[0] == '"')
        picture = picture.GetBracedToken('"', '"', false);
    DownloadFile(picture);
    if (archive.Len() == 0)
    {
        int dot = picture.FindTail('.');
        archive = Sprintf("%s.dyna", (dot >= 0 ? picture.GetSubString(0, dot) : picture).c());
    }
    String local = DownloadFile(archive);
    SmartPointer<WebBundleStruct> bundle(new WebBundleStruct);
    SpriteBundle::OverrideTextureSize();
    bundle->mBundle.LoadDyna(local, true);
    bundle->mName = name;
    mWebBundleList.Add(bundle);
}
