// Hostile resume saves: damaged session messages and save files never crash the readers and are
// refused whole or read, never half-trusted.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "engine/zarn_random.h"
#include "game/text_world_support.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "levels/save_names.h"
#include "levels/session_message.h"
#include "session_test_support.h"

namespace
{

using gametest::TextWorld;

std::vector<std::string> Level()
{
    return {
        "##########",
        "#R..M....#",
        "##########",
    };
}

// Flips, inserts, deletes or truncates a few bytes.
std::string SessionRobustMutate(std::string bytes, std::mt19937& rng)
{
    // One to four edits, each applied to the result of the one before.
    int edits = 1 + static_cast<int>(rng() % 4);
    // The empty check has to come before the next edit, since rng() % bytes.size() would divide by
    // zero.
    for (int e = 0; e < edits && !bytes.empty(); e++)
    {
        size_t at = rng() % bytes.size();
        switch (rng() % 4)
        {
        // The random byte may equal the old one, so a mutated message can still be intact; the
        // tests therefore never demand a refusal.
        case 0: bytes[at] = static_cast<char>(rng()); break;
        case 1:
            bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<char>(rng()));
            break;
        case 2: bytes.erase(at, 1); break;
        // Keeps the first at bytes; at 0 this empties the string and ends the loop.
        default: bytes.resize(at); break;
        }
    }
    return bytes;
}

TEST(SessionRobustTest, DamagedSessionMessagesAreReadOrRefusedByBothReaders)
{
    TextWorld t(Level());
    gPhysicsRand.Seed(5);
    t.Run(30);
    std::string good = WriteSession(*t.world, 4, String("data://X.wumble"), 77, String("r"), 2);
    // The fixed seed gives the same edits on every run, so the i printed by a failure names a
    // repeatable input.
    std::mt19937 rng(20261216);
    for (int i = 0; i < 4000; i++)
    {
        std::string bytes = SessionRobustMutate(good, rng);
        LevelSession a;
        LevelSession b;
        std::string message;
        bool identity = ReadSessionIdentity(bytes, a);
        // The same world takes every message, so it may carry values from earlier rounds; only the
        // two answers and the refusal text are compared.
        bool full = ReadSession(*t.world, bytes, b, &message);
        EXPECT_EQ(identity, full) << i;
        if (!full)
            EXPECT_TRUE(message == "the save is damaged" ||
                        message == "the save's random numbers are damaged")
                << message;
    }
}

TEST(SessionRobustTest, DamagedSaveFilesNeverResumeHalfWay)
{
    std::string save;
    {
        TextWorld t(Level());
        LevelFileParts parts;
        parts.world = "w";
        parts.session = WriteSession(*t.world, 1, String("data://X.wumble"), 0, String(), 0);
        parts.hasSession = true;
        save = WriteLevelFile(parts);
    }
    apptest::TestApp app;
    sessiontest::MemoryFiles files;
    InstallEnginePlatformLink(&files);
    std::mt19937 rng(7);
    for (int i = 0; i < 300; i++)
    {
        // Drops the .refused file of the round before, which would otherwise satisfy the check
        // below for a save that was lost.
        files.files.clear();
        files.files["sandbox://r.sav"] = SessionRobustMutate(save, rng);
        gTempSaveName = "r.sav";
        Game* game = new Game;
        bool resumed = game->Load();
        // Whatever happened, the save is either resumed or set aside, never lost.
        EXPECT_TRUE(resumed || files.Has("sandbox://r.sav.refused")) << i;
        // A refused save must also be gone from its old name, or the next start would find it
        // again.
        if (!resumed) EXPECT_FALSE(files.Has("sandbox://r.sav"));
        delete game;
        // The answer is ignored: the call only has to cope with whatever Load left behind,
        // including no file at all.
        ResumeSaveExists(String("sandbox://r.sav"));
    }
    gTempSaveName = String();
    // The link points at the local files object, so it must be cleared before the test returns.
    InstallEnginePlatformLink(nullptr);
}

TEST(SessionRobustTest, NoSaveNameLeavesTheSandboxFolder)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 5000; i++)
    {
        std::string name;
        // Lengths run from 0 to 299, so both the empty name and names over the 200 limit occur.
        int n = static_cast<int>(rng() % 300);
        for (int k = 0; k < n; k++)
        {
            static char const kAlphabet[] = "./\\:..aZ_-\x01\n\x7f";
            // The - 1 leaves out the literal's closing zero, which would otherwise end the name
            // early in c_str().
            name += kAlphabet[rng() % (sizeof kAlphabet - 1)];
        }
        String safe = SafeSaveName(String(name.c_str()));
        std::string s = safe.IsUnset() ? "" : safe.c();
        EXPECT_LE(s.size(), 200u);
        EXPECT_EQ(s.find_first_of("/\\:\x01\n\x7f"), std::string::npos) << name;
        EXPECT_EQ(s.find(".."), std::string::npos) << name;
        // Cleaning twice must change nothing, so a name that is already clean still finds the same
        // file.
        EXPECT_EQ(SafeSaveName(safe), safe) << name;  // already safe: unchanged
    }
}

}  // namespace
