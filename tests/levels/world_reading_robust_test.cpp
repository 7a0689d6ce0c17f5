// Hostile world messages: random mutations of a real level file (a world holding every kind of
// object, written by the world writer) go through the level file reader and the world reader.
// Every input must be refused with a message or read into a world that writes back; nothing
// may crash, leak or read out of bounds (this file also runs under ASan and UBSan).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "level_world_support.h"
#include "levels/level_file.h"
#include "levels/world_message.h"
#include "levels/world_reading.h"

using namespace levelstest;

namespace
{

std::string MutateWorld(std::string bytes, std::mt19937& rng)
{
    auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !bytes.empty(); e++)
    {
        size_t at = pick(bytes.size());
        switch (rng() % 7)
        {
        case 0: bytes[at] = static_cast<char>(rng()); break;
        case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8))); break;
        case 2: bytes.erase(at, 1 + pick(8)); break;
        case 3: bytes.insert(at, 1 + pick(4), static_cast<char>(rng())); break;
        case 4: bytes.resize(at); break;
        case 5:
        {
            size_t from = pick(bytes.size());
            size_t n = std::min<size_t>(1 + pick(32), bytes.size() - from);
            bytes.insert(at, bytes.substr(from, n));
            break;
        }
        default:
            // A large varint (a length or a count) in place of a byte.
            bytes.replace(at, 1, std::string("\xff\xff\xff\xff\x0f", 5));
            break;
        }
    }
    return bytes;
}

// Reads the bytes as a level file, else as a bare world message; a world that reads must write
// back.
void ReadHostile(std::string const& bytes)
{
    FreshWorld world;
    std::string message;
    LevelFileParts parts;
    std::string const* worldPart = &bytes;
    if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        if (!ReadLevelFile(bytes, parts, &message))
        {
            EXPECT_FALSE(message.empty());
            return;
        }
        worldPart = &parts.world;
    }
    if (ReadWorld(*world, *worldPart, &message))
    {
        EXPECT_NE(world->robot, nullptr);
        EXPECT_GE(world->gridWidth, 1);
        WriteWorld(*world, static_cast<uint32_t>(world->levelSeed));
    }
    else
    {
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(world->robot, nullptr);
    }
}

TEST(WorldReadingRobustTest, MutatedLevelFiles)
{
    std::string worldMessage;
    {
        FreshWorld source;
        FillEveryKind(*source);
        worldMessage = WriteWorld(*source, 77);
    }
    LevelFileParts parts;
    parts.world = worldMessage;
    std::string const file = WriteLevelFile(parts);
    std::mt19937 rng(20261216);
    for (int i = 0; i < 3000; i++)
    {
        // Mostly the bare message (the compressed file mostly fails its checksum), some files.
        bool asFile = i % 8 == 0;
        std::string input = MutateWorld(asFile ? file : worldMessage, rng);
        SCOPED_TRACE("input " + std::to_string(i));
        ReadHostile(input);
    }
}

}  // namespace
