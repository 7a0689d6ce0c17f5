// Pictures from the web: the cache names, the reply rule, Image::LoadFromWeb and
// LoadFromWebCache, DownloadImage and the ImageDownloader.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/zarn_app.h"
#include "engine/zarn_files.h"
#include "engine/zarn_hash.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_imagedownload.h"
#include "platform/os_http.h"

int gPendingImageDownloads = 0;

namespace
{

std::atomic<int> gByteLimit{32 * 1024 * 1024};
constexpr size_t kMaxNameBytes = 160;

// "png", "jpg" or "gif" from the URL's extension (the text after its last '.', before any query
// or fragment), or "" when it names no picture type.
std::string TypeFromURL(String const& url)
{
    std::string text = url.IsUnset() ? "" : url.c();
    text = text.substr(0, text.find_first_of("?#"));
    size_t dot = text.rfind('.');
    if (dot == std::string::npos) return "";
    std::string ext = FoldedAZ(text.substr(dot + 1));
    if (ext == "jpeg") ext = "jpg";
    return (ext == "png" || ext == "jpg" || ext == "gif") ? ext : "";
}

// The picture type the bytes show, or "".
std::string TypeFromBytes(char const* data, int size)
{
    auto const* b = reinterpret_cast<unsigned char const*>(data);
    if (size >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return "png";
    if (size >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return "jpg";
    if (size >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
        return "gif";
    return "";
}

std::string WithScheme(String const& url)
{
    std::string text = url.IsUnset() ? "" : url.c();
    if (FoldedAZ(text.substr(0, 4)) != "http") text = "http://" + text;
    return text;
}

// Writes the reply to the cache file and the marker, then loads the picture from the cache.
// False when the reply's type is unknown.
bool StoreReply(Image& image, String const& url, String const& version, char const* data, int size,
                bool markerAsText)
{
    std::string type = TypeFromURL(url);
    if (type.empty()) type = TypeFromBytes(data, size);
    if (type.empty()) return false;
    String load = WebImageLoadName(url);
    IOBuffer file;
    file.WriteRaw(data, size);
    if (!file.CommitFile(load + "." + type.c_str())) return false;
    IOBuffer marker;
    if (markerAsText)
        marker.WriteString(version);
    else if (!version.IsUnset() && version.Len() > 0)
        marker.WriteRaw(version.c(), version.Len());
    marker.CommitFile(WebImageMarkerFile(url, version));
    return image.Load(load);
}

}  // namespace

int WebImageByteLimit()
{
    return gByteLimit.load();
}

void SetWebImageByteLimit(int bytes)
{
    gByteLimit.store(std::max(64, bytes));
}

String WebImageLoadName(String url)
{
    std::string flat = URLToFN(url).c();
    std::string safe;
    for (char c : flat)
    {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
        safe += keep ? c : '_';
    }
    if (safe.empty()) safe = "_";
    if (safe.size() > kMaxNameBytes)
    {
        uint32_t hash = Fnv1aText(flat);  // of the whole flat name
        char tail[16];
        std::snprintf(tail, sizeof(tail), "_%08x", hash);
        safe = safe.substr(0, kMaxNameBytes - 9) + tail;
    }
    return FromStdString("cache://" + safe);
}

String WebImageMarkerFile(String url, String version)
{
    std::string tag = version.IsUnset() ? "" : version.c();
    // The version text is part of a file name: the same rule as the load name keeps it inside
    // the cache folder.
    for (char& c : tag)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            c = '_';
    return WebImageLoadName(url) + "." + tag.c_str();
}

bool IsWebImageCached(String url, String version)
{
    return DoesImageExist(WebImageLoadName(url)) && DoesFileExist(WebImageMarkerFile(url, version));
}

bool IsAcceptedImageReply(char const* data, int size)
{
    if (!data || size < 64 || size > WebImageByteLimit()) return false;
    if (data[0] != '<') return true;
    std::string head = FoldedAZ(std::string(data, static_cast<size_t>(std::min(size, 100))));
    return head.find("<html>") == std::string::npos && head.find("::zml") == std::string::npos;
}

bool Image::LoadFromWebCache(String url, String version)
{
    if (!IsWebImageCached(url, version)) return false;
    Load(WebImageLoadName(url));
    return true;
}

void Image::LoadFromWeb(String url, String version)
{
    if (LoadFromWebCache(url, version)) return;
    char* data = nullptr;
    int size = 0;
    Network_Core::Download(WithScheme(url).c_str(), &data, &size, nullptr, nullptr,
                           static_cast<size_t>(WebImageByteLimit()));
    if (IsAcceptedImageReply(data, size)) StoreReply(*this, url, version, data, size, false);
    free(data);
}

// ---------------------------------------------------------------------------------------------
// DownloadImage and the downloader
// ---------------------------------------------------------------------------------------------

struct ImageDownloader::Transfer
{
    std::atomic<bool> done{false};
    char* data = nullptr;
    int size = 0;
    ~Transfer() { free(data); }

    // The worker's completion: user is a heap copy of the shared reference.
    static void Done(void* user)
    {
        auto* shared = static_cast<std::shared_ptr<Transfer>*>(user);
        (*shared)->done.store(true, std::memory_order_release);
        delete shared;
    }
};

SmartPointer<Image> DownloadImage(String url, String version, float* progress, ImageDone onDone,
                                  void* userData)
{
    SmartPointer<Image> image(new Image);
    if (image->LoadFromWebCache(url, version)) return image;
    auto* downloader =
        new ImageDownloader(url, version, image, progress, std::move(onDone), userData);
    if (gAppPtr)
        gAppPtr->mBackgroundObjects.Add(downloader);
    else
        delete downloader;  // nothing would ever update it
    return image;
}

ImageDownloader::ImageDownloader(String url, String version, SmartPointer<Image> image,
                                 float* progress, ImageDone onDone, void* userData)
    : mImage(image),
      mURL(url.IsUnset() ? String("") : String(url.c())),
      mLoadName(WebImageLoadName(url)),
      mMarkerFile(WebImageMarkerFile(url, version)),
      mVersion(version.IsUnset() ? String("") : String(version.c())),
      mProgress(progress),
      mOnDone(std::move(onDone)),
      mUserData(userData)
{
    std::string type = TypeFromURL(url);
    mCacheFile = type.empty() ? String("") : mLoadName + "." + type.c_str();
    if (!mImage.IsNull()) mImage->mDownloadState |= 1;
}

ImageDownloader::~ImageDownloader()
{
    // A downloader that goes away in the middle of its transfer (its manager freed) gives its
    // place back; the worker still has the shared record to write into.
    if (mStarted && mTransfer) gPendingImageDownloads = std::max(0, gPendingImageDownloads - 1);
    mImage.Release();
}

void ImageDownloader::Update()
{
    if (IsKilled()) return;
    if (!mStarted)
    {
        if (gPendingImageDownloads >= kMaxImageDownloads) return;
        mTransfer = std::make_shared<Transfer>();
        Transfer* t = mTransfer.get();
        Network_Core::DownloadA(WithScheme(mURL).c_str(), &t->data, &t->size, mProgress,
                                Transfer::Done, new std::shared_ptr<Transfer>(mTransfer), nullptr,
                                static_cast<size_t>(WebImageByteLimit()));
        gPendingImageDownloads++;
        mStarted = true;
        return;
    }
    if (!mTransfer->done.load(std::memory_order_acquire)) return;
    gPendingImageDownloads = std::max(0, gPendingImageDownloads - 1);
    Image* image = mImage.GetPointer();
    if (image) image->mDownloadState &= static_cast<uint8_t>(~3u);
    mBuffer.Reset(true);
    if (mTransfer->data && mTransfer->size > 0) mBuffer.Copy(mTransfer->data, mTransfer->size);
    mTransfer.reset();
    bool loaded = false;
    if (image && IsAcceptedImageReply(mBuffer.GetData(), mBuffer.GetLength()))
        loaded = StoreReply(*image, mURL, mVersion, mBuffer.GetData(), mBuffer.GetLength(), true);
    if (image && !loaded) image->mDownloadState |= 2;
    if (mOnDone) mOnDone(mUserData);
    Kill();
}
