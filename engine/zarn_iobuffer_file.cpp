// IOBuffer on files, texts and the cloud store.
#include <cstdlib>
#include <cstring>

#include "engine/zarn_array.h"
#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"

namespace
{

constexpr char kWadMarker[] = "::WadFile_Starts_Here";
// Length without the terminating zero, so IsWAD compares just the 21 visible characters.
constexpr int kWadMarkerLength = 21;

}  // namespace

// mError is raised first and cleared only after a block has been adopted, so an early return
// leaves an emptied buffer in error.
void IOBuffer::SetFileSource(char const* name)
{
    LeaveInFlightList();
    ReleaseData();
    mError = true;
    if (!name) return;
    int size = 0;
    char* block = EnginePlatform().ReadFile(name, &size);
    if (!block) return;
    // An empty file still counts as loaded: the block is freed, a null block of length 0 is
    // adopted, and mError is cleared below.
    if (size <= 0)
    {
        std::free(block);
        block = nullptr;
        size = 0;
    }
    AdoptBlock(block, size);
    mError = false;
}

// Here a count of zero or less is a failure, unlike an empty file in the whole-file form.
void IOBuffer::SetFileSource(char const* name, int n)
{
    LeaveInFlightList();
    ReleaseData();
    mError = true;
    if (!name || n <= 0) return;
    char* block = EnginePlatform().ReadPartialFile(name, n);
    if (!block) return;
    AdoptBlock(block, n);
    mError = false;
}

// The text is measured with strlen, so it ends at its first zero byte. Empty text leaves the
// buffer empty and in error.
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
    // The extra byte holds a terminator that the adopted length n does not count.
    block[n] = 0;
    AdoptBlock(block, n);
    mError = false;
}

bool IOBuffer::CloudLoad(String const& key)
{
    // Without a cloud the buffer keeps its contents; past this point a failed load leaves it reset
    // and in error.
    if (!FileAppHasCloud()) return false;
    Reset(true);
    mError = true;
    void* data = nullptr;
    int length = 0;
    if (!EnginePlatform().GetCloud(key.c(), &data, &length) || !data || length <= 0)
    {
        // A block can arrive with a length of zero and is still freed here; free accepts null.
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
    bool written = EnginePlatform().WriteFile(name, mData, mData ? mLength : 0);
    if (IsAutoCloudLocation(name) && FileAppHasCloud())
    {
        String key = FilenameToCloudKey(String(name));
        CloudQueue::Put(key, this);
    }
    // The result speaks for the file write alone, not for the queued cloud copy.
    return written;
}

bool IOBuffer::CloudSave(String const& key, bool now)
{
    if (!FileAppHasCloud()) return false;
    if (!now)
    {
        String k = key;
        CloudQueue::Put(k, this);
        // True means the save was handed to the queue, not that it has reached the cloud.
        return true;
    }
    return EnginePlatform().PutCloud(key.c(), mData, mData ? mLength : 0, true);
}

bool IOBuffer::IsAutoCloudLocation(char const* name)
{
    EngineAppLink& app = EngineApp();
    if (!app.Exists() || !app.AutoCloud() || app.Stopped()) return false;
    String s = app.StorageLocation(String(name ? name : ""));
    // The test runs on the mapped location, and .nocloud anywhere in it, in any letter case, keeps
    // the file out of the cloud.
    if (s.FindI(".nocloud", 0) >= 0) return false;
    if (s.IsCaseSensitive())
        return s.CompareS("sandbox://", 10) == 0 || s.CompareS("cloud://", 8) == 0;
    return s.CompareI("sandbox://", 10) == 0 || s.CompareI("cloud://", 8) == 0;
}

void IOBuffer::EnumCloud(Array<String>& names)
{
    EnginePlatformLink& platform = EnginePlatform();
    if (platform.HasCloud()) platform.EnumCloud(names);
}

void IOBuffer::ExportAsCCharList(String file) const
{
    IOBuffer out;
    WriteCCharList(out);
    out.CommitFile(file);
}

bool IOBuffer::IsWAD() const
{
    // The length must exceed 21, so a buffer holding nothing but the marker is not a WAD.
    return mData && mLength > kWadMarkerLength &&
           std::memcmp(mData, kWadMarker, kWadMarkerLength) == 0;
}
