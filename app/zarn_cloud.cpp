/*
 * Turns file names into cloud keys and back by swapping prefixes from a shared table, and runs
 * bulk backups and restores as lists of text steps. BackupToCloud and RestoreFromCloud queue a
 * single "<GO>" step; when CloudStepProcessor::Update reaches it, the step function appends the
 * real work to the same list, and later updates take that one step at a time. The table lives
 * behind gTableLock, and the key functions work on a copy of it.
 */
#include "app/zarn_cloud.h"

#include <mutex>
#include <utility>

#include "app/zarn_app.h"
#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"

namespace
{

struct Pair
{
    std::string file;
    std::string key;
};

// Built on first use under the lock (keys are derived on saving threads too); replaced whole.
std::mutex gTableLock;
std::vector<Pair>* gTable = nullptr;

// Most characters kept after a prefix by Swap and MoveFolderToCloud::Process; a longer rest is cut
// here.
constexpr int kMaxRest = 2048;

// The caller must hold gTableLock. A table already in place is kept, so a spec set earlier
// survives.
void InstallDefault()
{
    if (!gTable) gTable = new std::vector<Pair>{{"sandbox://", "/"}};
}

// Returns a copy, so a caller can loop over it without the lock while SetCloudConversions deletes
// the old vector.
std::vector<Pair> Table()
{
    std::lock_guard<std::mutex> hold(gTableLock);
    InstallDefault();
    return *gTable;
}

std::string Slashes(String const& text)
{
    std::string s = text.IsUnset() ? std::string() : std::string(text.c());
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// An empty prefix matches every string, so a pair with an empty side puts its other side in front
// of whatever it is tested on.
bool StartsWithI(std::string const& s, std::string const& prefix)
{
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++)
    {
        if (FoldAZ(s[i]) != FoldAZ(prefix[i])) return false;
    }
    return true;
}

bool ContainsI(String const& text, char const* part)
{
    std::string s = Slashes(text);
    std::string p = part;
    for (size_t i = 0; i + p.size() <= s.size(); i++)
        if (StartsWithI(s.substr(i), p)) return true;
    return false;
}

std::string Swap(std::string const& s, std::string const& from, std::string const& to)
{
    return to + s.substr(from.size(), kMaxRest);
}

}  // namespace

void SetCloudConversions(String spec)
{
    auto* table = new std::vector<Pair>;
    std::string text = spec.IsUnset() ? std::string() : std::string(spec.c());
    if (text.empty())
    {
        table->push_back({"sandbox://", "/"});
    }
    else
    {
        size_t at = 0;
        // After the last entry `at` is size + 1 and the loop ends; after a trailing ';' it equals
        // size, and the empty entry ends it.
        while (at <= text.size())
        {
            size_t end = text.find(';', at);
            if (end == std::string::npos) end = text.size();
            std::string entry = text.substr(at, end - at);
            if (entry.empty()) break;
            size_t arrow = entry.find("=>");
            if (arrow == std::string::npos)
                table->push_back({entry, entry});
            else
                table->push_back({entry.substr(0, arrow), entry.substr(arrow + 2)});
            at = end + 1;
        }
    }
    std::lock_guard<std::mutex> hold(gTableLock);
    delete gTable;
    gTable = table;
}

String CloudKeyOfFilename(String const& name)
{
    std::vector<Pair> table = Table();
    String located = gAppPtr ? gAppPtr->GetStorageLocation(name) : name;
    std::string key = Slashes(located);
    // Each pair is tested on the result of the pairs before it, so one name can be changed several
    // times and the order of the table matters.
    for (Pair const& pair : table)
        if (StartsWithI(key, pair.file)) key = Swap(key, pair.file, pair.key);
    String result(key.c_str());
    result.RemoveRedundantFilenameCharacters();
    return result;
}

String FilenameOfCloudKey(String const& key)
{
    std::vector<Pair> table = Table();
    std::string file = Slashes(key);
    for (Pair const& pair : table)
        if (StartsWithI(file, pair.key)) file = Swap(file, pair.key, pair.file);
    return FromStdString(file);
}

// ---------------------------------------------------------------------------------------------
// Step processors
// ---------------------------------------------------------------------------------------------

CloudStepProcessor::CloudStepProcessor(StepFunction step) : mStep(std::move(step)) {}

void CloudStepProcessor::Update()
{
    if (mNext >= mSteps.size())
    {
        Kill();
        return;
    }
    // Copied out, with mNext already advanced, because the step function may append to mSteps and
    // so move its storage.
    String step = mSteps[mNext++];
    if (mStep) mStep(*this, step);
    // Tested after the call, so the steps that "<GO>" has just appended keep the processor alive.
    if (mNext >= mSteps.size()) Kill();
}

// "<GO>" lists one step per file, then a "-record" step for each cloud record that matches none of
// those files, so the store ends up mirroring the folders.
void CloudBackupStep(CloudStepProcessor& processor, String const& step)
{
    if (step.CompareI("<GO>", 4) == 0)
    {
        std::string folders = Slashes(step).substr(4);
        Array<String> files;
        size_t at = 0;
        while (at <= folders.size())
        {
            size_t end = folders.find(';', at);
            if (end == std::string::npos) end = folders.size();
            std::string folder = folders.substr(at, end - at);
            if (folder.empty()) break;
            EnumDirectory(FromStdString(folder), files, true);
            at = end + 1;
        }
        std::vector<String> keys;
        for (int i = 0; i < files.Size(); i++)
        {
            processor.mSteps.push_back(files[i]);
            keys.push_back(CloudKeyOfFilename(files[i]));
        }
        Array<String> records;
        IOBuffer::EnumCloud(records);
        for (int i = 0; i < records.Size(); i++)
        {
            bool kept = false;
            for (String const& key : keys)
                if (key.CompareI(records[i].c()) == 0 && key.Len() == records[i].Len()) kept = true;
            if (!kept) processor.mSteps.push_back(Sprintf("-%s", records[i].c()));
        }
        CloudQueue::Kill();
        return;
    }
    // Tested before the '-' mark, so a record with this text in its name is not deleted either.
    if (ContainsI(step, ".nocloud")) return;
    if (step.Len() > 0 && step.c()[0] == '-')
    {
        EnginePlatform().DeleteCloud(step.c() + 1);
        return;
    }
    IOBuffer data;
    data.SetFileSource(step.c());
    data.CloudSave(CloudKeyOfFilename(step), true);
}

void CloudRestoreStep(CloudStepProcessor& processor, String const& step, bool wipe)
{
    if (step.CompareI("<GO>") == 0)
    {
        CloudQueue::Kill();
        Array<String> records;
        IOBuffer::EnumCloud(records);
        for (int i = 0; i < records.Size(); i++) processor.mSteps.push_back(records[i]);
        App* app = gAppPtr;
        bool autoCloud = app && app->mAutoCloud;
        // Off only during the wipe, then put back to its former value, so an application that had
        // it off keeps it off.
        if (app) app->mAutoCloud = false;
        if (wipe)
        {
            DeleteDirectory(String("sandbox://"));
            DeleteDirectory(String("cloud://"));
            MakeDirectory(String("sandbox://"));
        }
        if (app) app->mAutoCloud = autoCloud;
        return;
    }
    if (ContainsI(step, ".nocloud")) return;
    IOBuffer data;
    data.CloudLoad(step);
    String file = FilenameOfCloudKey(step);
    CloudQueue::Disable();
    data.CommitFile(file);
    CloudQueue::Enable();
}

CloudStepProcessor* BackupToCloud(String folders)
{
    {
        std::lock_guard<std::mutex> hold(gTableLock);
        InstallDefault();
    }
    auto* processor = new CloudStepProcessor(CloudBackupStep);
    if (gAppPtr)
    {
        processor->mSteps.push_back(String("<GO>") + folders);
        gAppPtr->AddCPU(processor);
    }
    return processor;
}

CloudStepProcessor* RestoreFromCloud(bool wipe)
{
    {
        std::lock_guard<std::mutex> hold(gTableLock);
        InstallDefault();
    }
    // `wipe` is captured by value because the steps run after this function has returned.
    auto* processor = new CloudStepProcessor(
        [wipe](CloudStepProcessor& p, String const& step) { CloudRestoreStep(p, step, wipe); });
    if (gAppPtr)
    {
        processor->mSteps.push_back(String("<GO>"));
        gAppPtr->AddCPU(processor);
    }
    return processor;
}

// The key is whatever follows the first mFolder.Len() characters; the folder itself is not
// compared. The min keeps substr in range when the name is shorter than the folder.
void MoveFolderToCloud::Process(String file)
{
    std::string text = Slashes(file);
    std::string key =
        text.substr(std::min(text.size(), static_cast<size_t>(mFolder.Len())), kMaxRest);
    IOBuffer data;
    data.SetFileSource(file.c());
    if (!data.CloudSave(FromStdString(key), false)) mFailed = true;
}

void MoveCloudToFolder::Process(String key)
{
    String target = mFolder + key;
    IOBuffer data;
    if (!data.CloudLoad(key))
    {
        mFailed = true;
        return;
    }
    std::string t = Slashes(target);
    size_t slash = t.rfind('/');
    if (slash != std::string::npos) MakeDirectory(FromStdString(t.substr(0, slash + 1)));
    data.CommitFile(target);
}
