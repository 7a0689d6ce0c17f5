// Links for the engine's tests: installers that put the null link back when they go, a platform
// link over a private temporary folder (prefixed paths map to sub-folders of it), and one over
// files kept in memory.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"

namespace enginetest
{

// Installs a platform link for the life of the object.
class ScopedPlatformLink
{
public:
    explicit ScopedPlatformLink(EnginePlatformLink* link) { InstallEnginePlatformLink(link); }
    ~ScopedPlatformLink() { InstallEnginePlatformLink(nullptr); }
    ScopedPlatformLink(ScopedPlatformLink const&) = delete;
    ScopedPlatformLink& operator=(ScopedPlatformLink const&) = delete;
};

// Installs an application link for the life of the object.
class ScopedAppLink
{
public:
    explicit ScopedAppLink(EngineAppLink* link) { InstallEngineAppLink(link); }
    ~ScopedAppLink() { InstallEngineAppLink(nullptr); }
    ScopedAppLink(ScopedAppLink const&) = delete;
    ScopedAppLink& operator=(ScopedAppLink const&) = delete;
};

// Files under a fresh temporary folder, removed again when the object goes: "sandbox://a.txt"
// is <root>/sandbox/a.txt; a path without a prefix is taken as it is.
class FolderPlatformLink : public EnginePlatformLink
{
public:
    FolderPlatformLink()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "engine_links_XXXXXX").string();
        if (mkdtemp(pattern.data())) mRoot = pattern;
    }
    ~FolderPlatformLink() override
    {
        std::error_code ignored;
        if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ignored);
    }

    std::string const& Root() const { return mRoot; }

    std::string Resolve(char const* path) const
    {
        std::string p(path ? path : "");
        size_t colon = p.find("://");
        if (colon == std::string::npos) return p;
        return mRoot + "/" + p.substr(0, colon) + "/" + p.substr(colon + 3);
    }

    // The file's bytes, empty when it cannot be read.
    std::string Contents(char const* path) const
    {
        std::ifstream in(Resolve(path), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    String FixPath(char const* path) override { return FromStdString(Resolve(path)); }

    bool DoesFileExist(char const* path) override
    {
        std::error_code ignored;
        return std::filesystem::is_regular_file(Resolve(path), ignored);
    }

    char* ReadFile(char const* path, int* size) override
    {
        if (size) *size = 0;
        if (!DoesFileExist(path)) return nullptr;
        std::string bytes = Contents(path);
        char* block = static_cast<char*>(std::malloc(bytes.size() + 1));
        std::memcpy(block, bytes.data(), bytes.size());
        block[bytes.size()] = 0;
        if (size) *size = static_cast<int>(bytes.size());
        return block;
    }

    // A temporary file beside the target, renamed over it; missing folders are made.
    bool WriteFile(char const* path, char const* data, int length) override
    {
        std::filesystem::path target(Resolve(path));
        std::error_code ignored;
        std::filesystem::create_directories(target.parent_path(), ignored);
        std::string temporary = target.string() + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (length > 0) out.write(data, length);
            if (!out) return false;
        }
        std::error_code failed;
        std::filesystem::rename(temporary, target, failed);
        if (failed) std::filesystem::remove(temporary, ignored);
        return !failed;
    }

private:
    std::string mRoot;
};

// Files kept in memory, by the exact path the engine asks for: reads hand out a malloc'd copy
// (with a terminating zero past the end, as the platform's reads do), writes replace the entry.
class MemoryPlatformLink : public EnginePlatformLink
{
public:
    std::map<std::string, std::string> files;

    char* ReadFile(char const* path, int* size) override
    {
        *size = 0;
        auto it = files.find(path ? path : "");
        if (it == files.end()) return nullptr;
        char* block = static_cast<char*>(std::malloc(it->second.size() + 1));
        std::memcpy(block, it->second.data(), it->second.size());
        block[it->second.size()] = 0;
        *size = static_cast<int>(it->second.size());
        return block;
    }
    bool WriteFile(char const* path, char const* data, int length) override
    {
        files[path ? path : ""] = std::string(data ? data : "", data ? length : 0);
        return true;
    }
    long long FileSize(char const* path) override
    {
        auto it = files.find(path ? path : "");
        return it == files.end() ? -1 : static_cast<long long>(it->second.size());
    }
};

}  // namespace enginetest
