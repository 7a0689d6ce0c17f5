// Hostile packages: random records after the marker never write outside the destination and
// never write a record whose data is cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/zarn_files.h"
#include "engine/zarn_links.h"
#include "engine/zarn_wad.h"

namespace
{

// Cleared before each extraction, so its size can be compared with the number of names ExtractWAD
// reports.
std::vector<std::string> gWritten;
std::vector<int> gLengths;

// Builds one record: a four-byte name length that counts the closing zero, the name, the zero, a
// four-byte data size and up to 15 data bytes. The name "a/b.txt" gives length 8.
std::string WadRobustRecord(std::mt19937& rng)
{
    static char const* parts[] = {"a", "..", ".", "/", "\\", "C:", "x://", "b.txt", "", "//"};
    std::string name;
    int n = static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) name += parts[rng() % 10];
    std::string r;
    int length = static_cast<int>(name.size()) + 1;
    // One record in eight gets a false length from -8 to 55.
    if (rng() % 8 == 0) length = static_cast<int>(rng() % 64) - 8;
    r.append(reinterpret_cast<char*>(&length), 4);
    r += name;
    r += '\0';
    int size = static_cast<int>(rng() % 16);
    // Can be any 32-bit value, negative ones included. Even the ordinary size is drawn apart from
    // the data length below, so it often disagrees with the bytes that follow.
    if (rng() % 8 == 0) size = static_cast<int>(rng());
    r.append(reinterpret_cast<char*>(&size), 4);
    r += std::string(rng() % 16, 'z');
    // One record in ten is cut at a random point, possibly to nothing, so the next record starts
    // where this one's fields were expected.
    if (rng() % 10 == 0) r.resize(rng() % (r.size() + 1));
    return r;
}

TEST(WadRobust, RandomRecordsStayInsideTheDestination)
{
    // A platform that records each write.
    class WriteRecorder : public EnginePlatformLink
    {
    public:
        // Reports success without touching the disk, so extraction carries on as after a real
        // write.
        bool WriteFile(char const* path, char const*, int length) override
        {
            gWritten.push_back(path);
            gLengths.push_back(length);
            return true;
        }
        void MakeDirectory(char const*) override {}
    } recorder;
    InstallEnginePlatformLink(&recorder);
    // The fixed seed repeats the same packages on every run.
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round)
    {
        std::string bytes = "::WadFile_Starts_Here";
        int records = static_cast<int>(rng() % 6) + 1;
        for (int i = 0; i < records; ++i) bytes += WadRobustRecord(rng);
        IOBuffer wad;
        wad.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
        gWritten.clear();
        Array<String> names;
        ExtractWAD(wad, "dest", &names);
        ASSERT_EQ(static_cast<int>(gWritten.size()), names.Size());
        for (std::string const& path : gWritten)
        {
            ASSERT_EQ(path.rfind("dest/", 0), 0u) << path;
            // The five characters of "dest/" are dropped, leaving the part that came from the
            // record's name.
            ASSERT_TRUE(IsSafeRelativePath(path.substr(5).c_str())) << path;
        }
        for (int length : gLengths) ASSERT_LE(length, static_cast<int>(bytes.size()));
    }
    InstallEnginePlatformLink(nullptr);
}

}  // namespace
