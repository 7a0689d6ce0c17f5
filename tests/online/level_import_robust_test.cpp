// Hostile level files for the import's check: truncations, flipped bytes and lengths near
// the limits of the structural walk never read outside the data (checked under ASan) and never
// count as importable unless they still are a well-formed level.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "levels/level_file.h"
#include "online/level_import.h"
#include "online/online_test_support.h"

using namespace onlinetest;

namespace
{

TEST(LevelImportRobust, TruncatedAndFlippedFilesAreRefusedSafely)
{
    LibraryHome home;
    std::string const older = WumbleLevel("Seed", 3);
    std::string const current = ZibbleLevel("Seed", {"kids"});
    for (size_t n = 0; n < older.size(); n += 1 + n / 16)
    {
        std::string cut = older.substr(0, n);
        LevelMetadata at;
        int code = ParseLevel(cut, at);
        EXPECT_TRUE(code == 2 || code == 3) << n;
    }
    std::mt19937 random(1234);
    for (std::string const& seed : {older, current})
    {
        for (int round = 0; round < 400; ++round)
        {
            std::string bytes = seed;
            int flips = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < flips; ++f)
                bytes[random() % bytes.size()] = static_cast<char>(random() & 0xff);
            int code = LevelImportCheck(bytes, "Robust");
            EXPECT_TRUE(code == 0 || code == 2 || code == 3) << code;
            LevelMetadata at;
            if (ParseLevel(bytes, at) == 0)
            {
                EXPECT_LE(at.nameField + 4, at.headerEnd);
                EXPECT_LE(at.headerEnd, static_cast<int>(bytes.size()));
            }
        }
    }
}

TEST(LevelImportRobust, LengthsAndCountsAtTheLimits)
{
    struct Case
    {
        std::string bytes;
        int code;
    };
    Case const cases[] = {
        {Int(16) + Int(0x7fffffff), 2},
        {Int(16) + Int(-1), 2},
        {Int(16) + Int(0) + Int(0x7fffffff), 2},
        {Int(16) + Int(0) + Int(1) + Int(-8), 2},
        {Int(16) + Int(0) + Int(0) + Int(0x7fffffff), 2},
        {Int(16) + Int(0) + Int(0), 2},
        {Int(16), 2},
        {Int(16) + Int(0) + Int(1) + Int(8) + Int(-1) + Int(0x7ffffff0) + Int(0), 2},
    };
    for (Case const& c : cases)
    {
        LevelMetadata at;
        EXPECT_EQ(ParseLevel(c.bytes, at), c.code) << c.bytes.size();
    }
    // A deep tree built without end: the walk gives up at 64 levels instead of recursing on.
    std::string deep = Int(16) + Int(0) + Int(1);
    for (int i = 0; i < 5000; ++i) deep += Int(0) + Int(1);
    LevelMetadata at;
    EXPECT_EQ(ParseLevel(deep, at), 2);
}

}  // namespace
