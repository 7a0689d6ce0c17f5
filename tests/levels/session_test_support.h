// Helpers of the game session's tests: files kept in memory (with writes that can be made to
// fail), a shell and a recorder that note what the session tells them, and the console lines
// printed meanwhile.
#pragma once

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_links.h"
#include "levels/levels_links.h"

namespace sessiontest
{

// Files by exact path. Writes replace the whole file (as the platform's write through a
// temporary file does); with failWrites set they write nothing and answer false.
class MemoryFiles : public EnginePlatformLink
{
public:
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
        if (failWrites) return false;
        files[path ? path : ""] = std::string(data ? data : "", data ? length : 0);
        return true;
    }
    void DeleteFile(char const* path) override { files.erase(path ? path : ""); }
    bool RenameFile(char const* from, char const* to) override
    {
        auto it = files.find(from ? from : "");
        if (it == files.end() || !to) return false;
        std::string bytes = it->second;
        files.erase(it);
        files[to] = bytes;
        return true;
    }
    bool DoesFileExist(char const* path) override { return files.count(path ? path : "") != 0; }
    bool IsDirectory(char const*) override { return false; }

    bool Has(std::string const& path) const { return files.count(path) != 0; }
    std::string const& At(std::string const& path) { return files[path]; }

    std::map<std::string, std::string> files;
    bool failWrites = false;
};

class FakeShell : public LevelsShellLink
{
public:
    int GameType() override { return gameType; }
    void SetGameType(int type) override { gameType = type; }
    bool WebMenuOn() override { return webMenu; }
    bool CommunityPlay() override { return community; }

    int gameType = 0;
    bool webMenu = true;
    bool community = false;
};

class FakeRecorder : public LevelsReplayLink
{
public:
    String SaveIdentity(int& saveNumber) override
    {
        saveNumber = ++saves;
        return String(recording.c_str());
    }
    void Saved(String const& path) override { notes.push_back(std::string("saved ") + path.c()); }
    void LoadedIdentity(String const& name, int saveNumber) override
    {
        notes.push_back("identity " + std::string(name.IsUnset() ? "" : name.c()) + " " +
                        std::to_string(saveNumber));
    }
    void LevelResumed(World&) override { notes.push_back("resumed"); }

    std::string recording = "rec-1";
    int saves = 0;
    std::vector<std::string> notes;
};

// Collects the console's lines while it lives.
class ConsoleLines
{
public:
    ConsoleLines()
    {
        Lines().clear();
        mSaved = gConsoleSink;
        gConsoleSink = Collect;
    }
    ~ConsoleLines() { gConsoleSink = mSaved; }
    bool Has(std::string const& line) const
    {
        for (std::string const& l : Lines())
            if (l == line) return true;
        return false;
    }
    bool HasPrefix(std::string const& prefix) const
    {
        for (std::string const& l : Lines())
            if (l.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static void Collect(char const* text) { Lines().push_back(text ? text : ""); }
    ConsoleSink mSaved = nullptr;
};

}  // namespace sessiontest
