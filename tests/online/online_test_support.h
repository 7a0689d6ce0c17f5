// Test helpers of the level library: a private home with the real platform and a headless
// application, level files of both forms, whole files, and a platform link that refuses
// writes (a full disk) while passing everything else to the real one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "engine/zarn_links.h"
#include "platform/os_engine_files.h"
#include "engine/zarn_string.h"

namespace onlinetest
{

// A 32-bit integer as the older level form stores it: four bytes, little-endian.
inline std::string Int(int32_t v)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
    return out;
}

// A current-form level file with a minimal world of that width.
std::string ZibbleLevel(std::string const& name, std::vector<std::string> const& tags,
                        int width = 3, bool session = false);
// An older-form level file (version 16): the header chunk's seven values, then a world.
std::string WumbleLevel(std::string const& name, long long tags, int headerValue = -1,
                        int width = 3, int version = 16);

std::string ReadFile(char const* path);
void WriteFile(char const* path, std::string const& bytes);
bool Exists(char const* path);
// The files of the own-level folder, sorted.
std::vector<std::string> MyLevelFiles();

// The platform's own link, refusing every write while full is set (a full disk).
class FullDiskLink : public OS_Core::EngineLink
{
public:
    bool WriteFile(char const* path, char const* data, int length) override
    {
        if (full)
        {
            ++refused;
            return false;
        }
        return OS_Core::EngineLink::WriteFile(path, data, length);
    }
    bool full = false;
    int refused = 0;
};

// A private home, the real platform, a headless application (settings, login token) and the
// level layer's links.
class LibraryHome
{
public:
    LibraryHome();
    ~LibraryHome();
    std::string home;
    std::unique_ptr<apptest::TestApp> app;
};

}  // namespace onlinetest
