// The player's own recordings (see recording_list.h).
#include "replay/recording_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/zarn_array.h"
#include "engine/zarn_files.h"
#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"
#include "levels/level_loading.h"
#include "replay/recording_writer.h"

namespace
{

constexpr char kExtension[] = ".vzdrec";

bool EndsWith(std::string const& text, char const* tail)
{
    size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

bool IsRecordingName(std::string const& name)
{
    return name.size() > sizeof kExtension - 1 && EndsWith(name, kExtension) &&
           IsPlainFileName(FromStdString(name)) && name.find('\0') == std::string::npos;
}

std::string FolderText(String const& folder)
{
    std::string text(folder.c());
    while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    // A bare prefix ("sandbox://") keeps its own slashes.
    if (EndsWith(text, ":")) text += "//";
    return text;
}

std::string Joined(std::string const& folder, std::string const& name)
{
    return EndsWith(folder, "//") ? folder + name : folder + "/" + name;
}

// Whether the level file at path still has the recorded content hash (a missing or empty file
// never has).
bool HasHash(std::string const& path, uint32_t hash)
{
    if (ReadRecordingFile(path).empty()) return false;
    return static_cast<uint32_t>(HashLevelContent(FromStdString(path))) == hash;
}

// A level of the player's own that has been renamed since the run (a level is known by its
// content, not its name): a level file in the folder of the recorded sandbox path whose content
// has the recorded hash. Nothing for a path outside the sandbox (the built-in levels keep
// their names).
template <typename Matches>
std::string RenamedLevel(std::string const& recorded, Matches const& matches)
{
    std::string prefix = "sandbox://";
    if (recorded.compare(0, prefix.size(), prefix) != 0) return std::string();
    size_t slash = recorded.find_last_of("/\\");
    std::string folder = recorded.substr(0, slash + 1);
    Array<String> entries;
    EnumDirectoryFiles(FromStdString(folder), entries);
    std::vector<std::string> names;
    for (int i = 0; i < entries.Size(); i++)
    {
        std::string name(entries[i].c());
        if ((EndsWith(name, ".zibble") || EndsWith(name, ".wumble")) &&
            IsPlainFileName(FromStdString(name)))
            names.push_back(name);
    }
    // The same answer whatever order the folder lists its files in.
    std::sort(names.begin(), names.end());
    for (std::string const& name : names)
        if (folder + name != recorded && matches(folder + name)) return folder + name;
    return std::string();
}

// The level a recording was played on; known, when given, keeps the hash checks of one listing
// (many recordings share a level).
std::string LevelPath(std::string const& folder, RecordingSummary const& s,
                      std::map<std::string, bool>* known)
{
    if (!s.hasLevelHash) return std::string();
    auto matches = [&s, known](std::string const& path) {
        std::string key = path + "|" + std::to_string(s.levelHash);
        if (known)
        {
            auto it = known->find(key);
            if (it != known->end()) return it->second;
        }
        bool same = HasHash(path, s.levelHash);
        if (known) (*known)[key] = same;
        return same;
    };
    // The copy beside the recording, named by the header's hash.
    char name[32];
    for (char const* extension : {"zibble", "wumble"})
    {
        std::snprintf(name, sizeof name, "levels/%08x.%s", s.levelHash, extension);
        std::string copy = Joined(folder, name);
        if (DoesFileExist(FromStdString(copy)) && matches(copy)) return copy;
    }
    if (!IsReadableLevelPath(s.levelFile)) return std::string();
    if (matches(s.levelFile)) return s.levelFile;
    return RenamedLevel(s.levelFile, matches);
}

}  // namespace

std::string ReadRecordingFile(std::string const& path, size_t limit)
{
    std::string bytes;
    if (path.empty() || path.find('\0') != std::string::npos) return bytes;
    String real = EnginePlatform().FixPath(path.c_str());
    if (real.Len() <= 0) return bytes;
    // Only a regular file is read (a pipe or a device in the folder would block or never end).
    int fd = ::open(real.c(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat info = {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<unsigned long long>(info.st_size) <= limit)
    {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes.size())
        {
            ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return bytes;
}

bool IsReadableLevelPath(std::string const& path)
{
    std::string rest;
    for (char const* prefix : {"data://", "sandbox://"})
    {
        std::string p(prefix);
        if (path.compare(0, p.size(), p) == 0) rest = path.substr(p.size());
    }
    if (rest.empty()) return false;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); i++)
    {
        if (i < rest.size() && rest[i] != '/' && rest[i] != '\\') continue;
        std::string part = rest.substr(start, i - start);
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos)
            return false;
        for (unsigned char c : part)
            if (c < 0x20 || c == 0x7f) return false;
        start = i + 1;
    }
    return true;
}

std::string RecordingLevelPath(String const& folder, RecordingSummary const& summary)
{
    return LevelPath(FolderText(folder), summary, nullptr);
}

std::vector<RecordingSummary> ListRecordings(String const& folder, size_t max)
{
    std::vector<RecordingSummary> list;
    if (folder.Len() <= 0 || max == 0) return list;
    std::string base = FolderText(folder);
    Array<String> entries;
    EnumDirectoryFiles(FromStdString(base + (EndsWith(base, "//") ? "" : "/")), entries);
    std::vector<std::string> names;
    for (int i = 0; i < entries.Size(); i++)
    {
        std::string name(entries[i].c());
        if (IsRecordingName(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), std::greater<std::string>());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::map<std::string, bool> known;
    for (std::string const& name : names)
    {
        if (list.size() >= max) break;
        std::string bytes = ReadRecordingFile(Joined(base, name));
        RecordingSummary s;
        if (bytes.empty() || !ReadRecordingSummary(bytes, s)) continue;
        s.file = name;
        s.watchable = !LevelPath(base, s, &known).empty();
        list.push_back(std::move(s));
    }
    return list;
}

LocalRunFound FindLocalRun(String const& folder, std::string const& file, LocalRun& run)
{
    run = LocalRun();
    if (folder.Len() <= 0 || !IsRecordingName(file)) return LocalRunFound::kNoSuchRecording;
    std::string base = FolderText(folder);
    std::string path = Joined(base, file);
    std::string bytes = ReadRecordingFile(path);
    RecordingSummary s;
    if (bytes.empty() || !ReadRecordingSummary(bytes, s)) return LocalRunFound::kNoSuchRecording;
    std::string levelPath = LevelPath(base, s, nullptr);
    std::string level = levelPath.empty() ? std::string() : ReadRecordingFile(levelPath);
    if (level.empty()) return LocalRunFound::kLevelGone;
    run.path = path;
    run.recording = std::move(bytes);
    run.level = std::move(level);
    return LocalRunFound::kFound;
}
