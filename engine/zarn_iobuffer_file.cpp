// IOBuffer on files, texts and the cloud store.
#include <cstdlib>
#include <cstring>

#include "engine/zarn_array.h"
#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"

namespace
{

constexpr char kWadMarker[] = "::WadFile_Starts_Here";
constexpr int kWadMarkerLength = 21;

}  // namespace

void IOBuffer::SetFileSource(char const* name)
{
    LeaveInFlightList();
    ReleaseData();
    mError = true;
    FileSystemServices const& fs = FileSystem();
    if (!name || !fs.readFile) return;
    int size = 0;
    char* block = fs.readFile(name, &size);
    if (!block) return;
    if (size <= 0)
    {
        std::free(block);
        block = nullptr;
        size = 0;
    }
    AdoptBlock(block, size);
    mError = false;
}

void IOBuffer::SetFileSource(char const* name, int n)
{
    LeaveInFlightList();
    ReleaseData();
    mError = true;
    FileSystemServices const& fs = FileSystem();
    if (!name || n <= 0 || !fs.readPartialFile) return;
    char* block = fs.readPartialFile(name, n);
    if (!block) return;
    AdoptBlock(block, n);
    mError = false;
}

void IOBuffer::LoadFromString(String const& text)
{
    LeaveInFlightList();
    ReleaseData();
    mError = true;
    char const* p = text.c();
    int n = static_cast<int>(std::strlen(p));
    if (n <= 0) return;
    char* block = static_cast<char*>(std::malloc(n + 1));
    if (!block) return;
    std::memcpy(block, p, n);
    block[n] = 0;
    AdoptBlock(block, n);
    mError = false;
}

bool IOBuffer::CloudLoad(String const& key)
{
    if (!FileAppHasCloud()) return false;
    Reset(true);
    mError = true;
    FileSystemServices const& fs = FileSystem();
    if (!fs.getCloud) return false;
    void* data = nullptr;
    int length = 0;
    if (!fs.getCloud(key.c(), &data, &length) || !data || length <= 0)
    {
        std::free(data);
        return false;
    }
    AdoptBlock(static_cast<char*>(data), length);
    mError = false;
    return true;
}

bool IOBuffer::CommitFile(char const* name)
{
    if (!name) return false;
    FileSystemServices const& fs = FileSystem();
    bool written = fs.writeFile && fs.writeFile(name, mData, mData ? mLength : 0);
    if (IsAutoCloudLocation(name) && FileAppHasCloud())
    {
        String key = FilenameToCloudKey(String(name));
        CloudQueue::Put(key, this);
    }
    return written;
}

bool IOBuffer::CloudSave(String const& key, bool now)
{
    if (!FileAppHasCloud()) return false;
    if (!now)
    {
        String k = key;
        CloudQueue::Put(k, this);
        return true;
    }
    FileSystemServices const& fs = FileSystem();
    if (!fs.putCloud) return false;
    return fs.putCloud(key.c(), mData, mData ? mLength : 0, true);
}

bool IOBuffer::IsAutoCloudLocation(char const* name)
{
    FileAppFacts const& app = FileApp();
    if (!FileAppExists()) return false;
    if (!app.autoCloud || !app.autoCloud()) return false;
    if (app.stopped && app.stopped()) return false;
    String s = app.storageLocation ? app.storageLocation(String(name ? name : ""))
                                   : String(name ? name : "");
    if (s.FindI(".nocloud", 0) >= 0) return false;
    if (s.IsCaseSensitive())
        return s.CompareS("sandbox://", 10) == 0 || s.CompareS("cloud://", 8) == 0;
    return s.CompareI("sandbox://", 10) == 0 || s.CompareI("cloud://", 8) == 0;
}

void IOBuffer::EnumCloud(Array<String>& names)
{
    FileSystemServices const& fs = FileSystem();
    if (!fs.hasCloud || !fs.hasCloud() || !fs.enumCloud) return;
    fs.enumCloud(names);
}

void IOBuffer::ExportAsCCharList(String file) const
{
    IOBuffer out;
    WriteCCharList(out);
    out.CommitFile(file);
}

bool IOBuffer::IsWAD() const
{
    return mData && mLength > kWadMarkerLength &&
           std::memcmp(mData, kWadMarker, kWadMarkerLength) == 0;
}
