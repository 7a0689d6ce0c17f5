// Pictures named by a web address: fetched, kept in the player's cache folder ("cache://") and
// loaded from there on later requests.
//
//     Image::LoadFromWeb        downloads on the calling thread (blocks it for the transfer)
//     Image::LoadFromWebCache   loads only a picture that is already cached
//     DownloadImage             answers at once with a shared picture: loaded from the cache, or
//                               empty with an ImageDownloader (a background object) fetching it
//                               while the game goes on; at most 3 downloader transfers at once
//
// Names built from a URL and a version text:
//     load name    "cache://" + the flat name of the URL (URLToFN, then every byte that is not a
//                  letter, a digit, '_' or '-' turned into '_'; a name over 160 bytes is cut and
//                  ends in a hash of the whole), so no address can name a file outside the cache
//     cache file   the load name + "." + the picture type: the URL's extension when it is png,
//                  jpg, jpeg or gif, else the type the bytes show; bytes of no known type are
//                  refused
//     marker file  the load name + "." + the version text (only its existence counts)
// A reply is accepted when it holds at least 64 bytes, is not markup (first byte '<' and "<html>"
// or "::ZML" in its first 100 bytes, case ignored) and is no longer than WebImageByteLimit();
// a longer one is refused while it arrives, with a console line.
//
// The picture's mDownloadState: bit 0 while a download for it is pending, bit 1 when it ended
// without a picture (transfer error, refused reply, or bytes that do not decode).
#pragma once

#include <functional>
#include <memory>

#include "app/zarn_object.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"
#include "graphics/zarn_image.h"

// The downloader transfers in flight (main thread only).
extern int gPendingImageDownloads;
constexpr int kMaxImageDownloads = 3;

// The most bytes a picture reply may have (32 MB unless changed).
int WebImageByteLimit();
void SetWebImageByteLimit(int bytes);

// The names above.
String WebImageLoadName(String url);
String WebImageMarkerFile(String url, String version);
// The cached picture of the URL is current for the version.
bool IsWebImageCached(String url, String version);
// The reply may be cached as a picture.
bool IsAcceptedImageReply(char const* data, int size);

using ImageDone = std::function<void(void*)>;

// A shared picture of the URL: loaded from the cache (onDone is not called then), or empty with
// a downloader started for it; onDone(userData) runs on the main thread when that finishes,
// whatever the outcome.
SmartPointer<Image> DownloadImage(String url, String version, float* progress, ImageDone onDone,
                                  void* userData);

class ImageDownloader : public Object
{
public:
    ImageDownloader(String url, String version, SmartPointer<Image> image, float* progress,
                    ImageDone onDone, void* userData);
    ~ImageDownloader() override;
    // Waiting: starts the transfer when fewer than 3 run. Transferring: nothing. Finished: stores
    // the reply, loads the picture, calls onDone and kills itself.
    void Update() override;

    // What the worker thread fills; shared with it, so a downloader that goes away first leaves
    // the worker a place to write.
    struct Transfer;

    IOBuffer mBuffer;
    SmartPointer<Image> mImage;
    String mURL;
    String mCacheFile;
    String mLoadName;
    String mMarkerFile;
    String mVersion;
    float* mProgress;
    bool mStarted = false;
    ImageDone mOnDone;
    void* mUserData;

private:
    std::shared_ptr<Transfer> mTransfer;
};
