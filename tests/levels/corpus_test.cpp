// The checked-in seed inputs of the level fuzz targets, read by the normal test run: each
// seed's expected outcome is part of its name's meaning, so the seeds stay what they claim.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/zarn_iobuffer.h"
#include "levels/level_file.h"
#include "levels/proto_wire.h"
#include "engine/zarn_savegame.h"

namespace
{

// Maps each file name in the target's seed directory to its bytes. The directory is listed in no
// fixed order; the map sorts it, so failures come in the same order on each run. The files are
// read in binary mode so that no byte is translated. A missing directory makes the iterator throw,
// which fails the test.
std::map<std::string, std::string> Seeds(char const* target)
{
    std::map<std::string, std::string> seeds;
    const std::filesystem::path dir = std::filesystem::path(LEVELS_FUZZ_CORPUS) / target;
    for (auto const& entry : std::filesystem::directory_iterator(dir))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// Each value is the expected message, with an empty one meaning that the seed is accepted. The
// equal sizes together with the lookup of each name make the two sets identical, so adding or
// removing a seed file also needs a change to this table.
TEST(FuzzSeedTest, LevelFiles)
{
    const std::map<std::string, char const*> expected = {
        {"empty_raw", ""},
        {"raw_parts", ""},
        {"compressed_parts", ""},
        {"compressed_trailing_byte", "the file's compressed data is damaged"},
        {"unknown_encoding", "the file's encoding is unknown"},
        {"raw_damaged_length", "the file is damaged"},
    };
    const auto seeds = Seeds("level_file");
    EXPECT_EQ(seeds.size(), expected.size());
    for (auto const& [name, bytes] : seeds)
    {
        ASSERT_TRUE(expected.count(name)) << name;
        LevelFileParts parts;
        std::string message;
        EXPECT_EQ(ReadLevelFile(bytes, parts, &message), *expected.at(name) == 0) << name;
        EXPECT_EQ(message, expected.at(name)) << name;
        if (name == "raw_parts")
        {
            EXPECT_EQ(parts.name, "Goo Caves");
            EXPECT_TRUE(parts.hasSession);
            EXPECT_EQ(parts.tags, (std::vector<std::string>{"hard", ""}));
        }
    }
}

TEST(FuzzSeedTest, ProtoMessages)
{
    // The first byte steers the fuzz target; the message follows.
    const std::map<std::string, bool> parses = {
        {"session_like", true},    {"nested_points", true}, {"fixed64_and_unknown", true},
        {"reserved_field", false}, {"wire_type_4", false},  {"long_varint", false},
    };
    const auto seeds = Seeds("proto_reader");
    EXPECT_EQ(seeds.size(), parses.size());
    for (auto const& [name, bytes] : seeds)
    {
        ASSERT_TRUE(parses.count(name)) << name;
        bool ok = true;
        try
        {
            // Next reads a field's tag and Skip passes over its value, so damage in either place
            // ends in ProtoError. An empty seed would make substr throw std::out_of_range, which
            // is not caught here and fails the test.
            ProtoReader r(std::string_view(bytes).substr(1));
            while (r.Next()) r.Skip();
        }
        catch (ProtoError const&)
        {
            ok = false;
        }
        EXPECT_EQ(ok, parses.at(name)) << name;
    }
}

TEST(FuzzSeedTest, SaveGames)
{
    const std::map<std::string, bool> loads = {
        {"example_version5", true},  {"nested_entries", true},    {"ends_after_root", true},
        {"huge_child_count", false}, {"truncated_values", false},
    };
    const auto seeds = Seeds("savegame");
    EXPECT_EQ(seeds.size(), loads.size());
    for (auto const& [name, bytes] : seeds)
    {
        ASSERT_TRUE(loads.count(name)) << name;
        // The copy of the version below needs four bytes.
        ASSERT_GE(bytes.size(), 4u);
        int version = 0;
        std::memcpy(&version, bytes.data(), 4);
        IOBuffer file;
        // The source covers the whole seed, including the four version bytes that were copied out
        // above. It refers to the bytes held by the map, which outlive the reader.
        file.SetMemorySource(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
        SaveGame s;
        s.SetVersion(version);
        EXPECT_EQ(s.Loading(file), loads.at(name)) << name;
        if (name == "nested_entries")
        {
            EXPECT_EQ(s.GetNestedCount(), 2);
            // A lookup by name does not descend into nested entries: the outer level answers 0 for
            // "INNER", and the value 9 is found only through entry 1.
            EXPECT_EQ(s.GetNestedSaveGame("INNER")->Sync(0), 0);  // only inside the second
            SaveGame* second = s.GetNestedEntry(1)->mNested;
            EXPECT_EQ(second->GetNestedSaveGame("inner")->Sync(0), 9);
        }
    }
}

}  // namespace
