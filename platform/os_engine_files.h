// The platform's side of the engine's link (EnginePlatformLink, engine/zarn_links.h; installed by
// OS_Core::InstallEngineLink, os_core.h), and the two ways of starting another program: Execute
// (os_core.h) and OpenURL. Neither ever hands text to a shell.
#pragma once

#include <string>
#include <vector>

#include "engine/zarn_links.h"

namespace OS_Core
{

// The platform's answers to the engine: files, folders and paths through this layer (prefixed
// paths resolved by Common::FixPath), the fake cloud store, processes, threads, message boxes,
// HTTP transfers through Network_Core and the renderer's Z depth from Graphics_Core.
// InstallEngineLink installs one; a test may install a derived link that replaces a part (an
// HTTP stand-in, say) and put the platform's own back with InstallEngineLink.
class EngineLink : public EnginePlatformLink
{
public:
    char* ReadFile(char const* path, int* size) override;
    char* ReadPartialFile(char const* path, int n) override;
    bool WriteFile(char const* path, char const* data, int length) override;
    void DeleteFile(char const* path) override;
    bool RenameFile(char const* from, char const* to) override;
    bool DoesFileExist(char const* path) override;
    bool IsDirectory(char const* path) override;
    long long FileSize(char const* path) override;
    void MakeDirectory(char const* path) override;
    void DeleteDirectory(char const* path) override;
    void EnumDirectory(char const* path, Array<String>& out, bool foldersToo) override;
    String FixPath(char const* path) override;
    bool HasCloud() override;
    bool PutCloud(char const* key, void const* data, int length, bool now) override;
    bool GetCloud(char const* key, void** data, int* length) override;
    void DeleteCloud(char const* key) override;
    void EnumCloud(Array<String>& out) override;
    bool Execute(char const* command) override;
    void OpenURL(char const* url) override;
    void Archive(char const* archive, Array<String>& files, char const* root,
                 float* progress) override;
    void UnArchive(char const* archive, char const* folder, float* progress) override;
    bool StartThread(void (*fn)(void*), void* arg) override;
    char const* AppName() override;
    int MessageBox(char const* title, char const* text, int kind) override;
    // Until the HTTP layer is started, transfers fail at once, as without a platform.
    bool Download(char const* url, char** data, int* size, float* progress) override;
    void DownloadAsync(char const* url, char** data, int* size, float* progress,
                       void (*done)(void*), void* user) override;
    bool Upload(char const* url, char** data, int* length, float* progress, char** reply,
                int* replyLength) override;
    bool UploadAsync(char const* url, char** data, int* length, float* progress, char** reply,
                     int* replyLength, void (*done)(void*), void* user) override;
    float ZDepth() override;
};

// Splits a command into words: blanks separate, '...' and "..." group (inside "...", a backslash
// before a double quote or a backslash stands for that byte), a backslash outside quotes takes
// the next byte literally. Nothing is expanded. False for no words or an unclosed quote.
bool SplitCommand(char const* command, std::vector<std::string>& words);
// The argument vector that opens the address: "xdg-open" and the address as one argument. False
// (nothing to run) unless it is an http or https address without control bytes.
bool OpenURLCommand(char const* url, std::vector<std::string>& words);
// Opens an http or https address with the desktop's opener; anything else is ignored.
void OpenURL(char const* url);

}  // namespace OS_Core
