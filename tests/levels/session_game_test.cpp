// The game session: starting and restarting a level, saving in both forms, the resume check
// and refused resumes.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "game/text_world_support.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "levels/levels_links.h"
#include "levels/proto_wire.h"
#include "levels/session_message.h"
#include "session_test_support.h"

namespace
{

using gametest::TextWorld;
using sessiontest::ConsoleLines;
using sessiontest::FakeRecorder;
using sessiontest::FakeShell;
using sessiontest::MemoryFiles;

// A closed room of 12 by 3 cells with the robot and one other object, enough of a world to save.
std::vector<std::string> Level()
{
    return {
        "############",
        "#R...M.....#",
        "############",
    };
}

// Installs the fakes after the test application has installed its own engine link.
struct Links
{
    // The members are built before this body runs, so the pointers given away are valid. In tests
    // that have a TestApp, Links must be declared after it, or the application's own link would
    // replace the fake one.
    Links()
    {
        InstallEnginePlatformLink(&files);
        InstallLevelsShellLink(&shell);
        InstallGameReplayLink(&recorder);
        // This name is global and would carry over from one test to the next, so it is cleared on
        // both sides.
        gTempSaveName = String();
    }
    ~Links()
    {
        gTempSaveName = String();
        // The links are reset before the fakes are destroyed, so no global is left pointing at a
        // dead member.
        InstallLevelsShellLink(nullptr);
        InstallGameReplayLink(nullptr);
        InstallEnginePlatformLink(nullptr);
    }
    MemoryFiles files;
    FakeShell shell;
    FakeRecorder recorder;
};

// A level file whose world part is the given bytes.
std::string LevelFileOf(std::string const& world)
{
    LevelFileParts parts;
    parts.world = world;
    return WriteLevelFile(parts);
}

// A resume save in the level-file form with the given identity.
std::string SaveOf(World& world, char const* levelPath, uint32_t hash, int gameType = 2)
{
    LevelFileParts parts;
    // One byte is enough here: the resume check accepts such a save, so it goes by the session
    // part and does not need a readable world.
    parts.world = "w";
    parts.session = WriteSession(world, gameType, String(levelPath), hash, String(), 0);
    parts.hasSession = true;
    return WriteLevelFile(parts);
}

// A level-file save whose session part carries only a game type and a level path.
std::string IdentityOnlySave(char const* levelPath)
{
    LevelFileParts parts;
    // The writer puts its fields into parts.session, and Close comes before the parts are written
    // out. Field 1 is the game type and field 2 the level path; there is no hash and no world.
    ProtoWriter w(parts.session);
    w.Int32(1, 3);
    w.Bytes(2, levelPath);
    w.Close();
    parts.hasSession = true;
    return WriteLevelFile(parts);
}

// The version 1 form starts with the game type as a plain integer. Copying the bytes avoids a
// misaligned read, and fewer than four bytes give 0, which matches no game type expected here.
int32_t FirstInt(std::string const& bytes)
{
    int32_t v = 0;
    if (bytes.size() >= 4) std::memcpy(&v, bytes.data(), 4);
    return v;
}

TEST(SessionGameTest, StartAndRestartCountPlaysAndNameTheLevel)
{
    apptest::TestApp app;
    Links links;
    app.LoadSettings();  // registers "Game.PlayCount" with the settings file
    ConsoleLines console;
    // Made with new because the test deletes it by hand, to see that the destructor clears gGame.
    Game* game = new Game;
    EXPECT_EQ(gGame, game);
    game->StartLevel(String("data://FIRST.wumble"));
    EXPECT_TRUE(console.Has("Play Count: 1"));
    EXPECT_TRUE(console.Has("Load Level: [data://FIRST.wumble]"));
    EXPECT_EQ(app.mPlayCount, 1);
    ASSERT_NE(gWorld, nullptr);
    // Kept to show that a restart builds a new world and kills the old one, instead of setting the
    // old one back.
    World* first = gWorld;
    EXPECT_STREQ(game->levelPath.c(), "data://FIRST.wumble");

    game->RestartLevel();
    EXPECT_TRUE(console.Has("Play Count: 2"));
    EXPECT_EQ(app.mPlayCount, 2);
    EXPECT_NE(gWorld, first);
    EXPECT_TRUE(first->IsKilled());
    // The counter is saved with the settings at every start.
    bool saved = false;
    // Looks through the files' contents, not their names, so the test does not depend on what the
    // settings file is called.
    for (auto const& [path, bytes] : links.files.files)
        saved = saved || bytes.find("Game.PlayCount=2") != std::string::npos;
    EXPECT_TRUE(saved);

    delete game;
    EXPECT_EQ(gGame, nullptr);
}

// A session killed as the next one starts is deleted later, when the new session's world is
// already the current one: that world goes on.
TEST(SessionGameTest, ASessionDeletedAfterTheNextOneStartedLeavesItsWorldAlone)
{
    apptest::TestApp app;
    Links links;
    Game* old = new Game;
    old->StartLevel(String("data://FIRST.wumble"));
    World* oldWorld = gWorld;
    // The order is the point of this test: the old session is killed, the next one starts its
    // world, and only then is the old one deleted. A destructor that killed whatever gWorld points
    // to would end the new level.
    old->Kill();
    Game* next = new Game;
    next->StartLevel(String("data://SECOND.wumble"));
    World* nextWorld = gWorld;
    ASSERT_NE(nextWorld, oldWorld);
    delete old;
    EXPECT_EQ(gWorld, nextWorld);
    EXPECT_FALSE(nextWorld->IsKilled());
    EXPECT_EQ(gGame, next);
    delete next;
}

TEST(SessionGameTest, SavesInTheFormOfThePhysicsVersion)
{
    // The world's physics version alone picks the form: version 2 writes a level file, version 1
    // the older plain stream.
    for (int physics : {1, 2})
    {
        TextWorld t(Level(), physics);
        Links links;
        // The game type in the save comes from the shell link; both forms must carry this 5.
        links.shell.gameType = 5;
        Game game;
        game.saveName = "RESUME_LEVEL.sav";
        game.levelPath = "data://LEVEL.wumble";
        EXPECT_TRUE(game.Save());
        ASSERT_TRUE(links.files.Has("sandbox://RESUME_LEVEL.sav")) << physics;
        std::string const& bytes = links.files.At("sandbox://RESUME_LEVEL.sav");
        if (physics == 2)
        {
            // A level file starts with these four letters. The check is fatal, since the parts
            // read below mean nothing without them.
            ASSERT_EQ(bytes.compare(0, 4, "VZDL"), 0);
            LevelFileParts parts;
            ASSERT_TRUE(ReadLevelFile(bytes, parts, nullptr));
            EXPECT_TRUE(parts.hasSession);
            LevelSession session;
            ASSERT_TRUE(ReadSessionIdentity(parts.session, session));
            EXPECT_EQ(session.gameType, 5);
            EXPECT_STREQ(session.levelPath.c(), "data://LEVEL.wumble");
            EXPECT_STREQ(session.recordingName.c(), "rec-1");
            EXPECT_EQ(session.saveNumber, 1);
        }
        else
        {
            EXPECT_EQ(FirstInt(bytes), 5);
        }
        // The recorder is told once, with the full path and not the bare save name.
        EXPECT_EQ(links.recorder.notes,
                  std::vector<std::string>{"saved sandbox://RESUME_LEVEL.sav"});
    }
}

TEST(SessionGameTest, AWonLevelKeepsNoSave)
{
    TextWorld t(Level());
    Links links;
    // A save left from an earlier visit. Saving a won level removes it, so there is nothing to
    // resume in a finished level.
    links.files.files["sandbox://RESUME_LEVEL.sav"] = "old";
    Game game;
    game.saveName = "RESUME_LEVEL.sav";
    t.world->won = true;
    // Writing nothing still counts as success here; false is kept for a write that failed.
    EXPECT_TRUE(game.Save());
    EXPECT_FALSE(links.files.Has("sandbox://RESUME_LEVEL.sav"));
    EXPECT_TRUE(links.recorder.notes.empty());
}

TEST(SessionGameTest, AnEmptySaveNameIsNeverSaved)
{
    TextWorld t(Level());
    Links links;
    // Copied so that the comparison below covers names and contents alike, after both Save and
    // Kill.
    std::map<std::string, std::string> before = links.files.files;
    Game game;
    EXPECT_TRUE(game.Save());
    game.Kill();
    EXPECT_EQ(links.files.files, before);
}

TEST(SessionGameTest, KillingTheGameSavesIt)
{
    TextWorld t(Level());
    Links links;
    Game game;
    game.saveName = "glitchtest.sav";
    // There is no call to Save here: Kill does it, which is how leaving a level keeps the player's
    // place.
    game.Kill();
    EXPECT_TRUE(links.files.Has("sandbox://glitchtest.sav"));
}

TEST(SessionGameTest, AFailedWriteIsSaidAndNotRecordedAsSaved)
{
    for (int physics : {1, 2})
    {
        TextWorld t(Level(), physics);
        Links links;
        ConsoleLines console;
        // A failed write must leave the earlier save whole, so its text is compared at the end.
        links.files.files["sandbox://RESUME_LEVEL.sav"] = "the last good save";
        links.files.failWrites = true;
        Game game;
        game.saveName = "RESUME_LEVEL.sav";
        EXPECT_FALSE(game.Save());
        EXPECT_TRUE(console.Has("Save failed: sandbox://RESUME_LEVEL.sav could not be written"));
        // The recorder must not be told of a save that does not exist on disk.
        EXPECT_TRUE(links.recorder.notes.empty());
        EXPECT_EQ(links.files.At("sandbox://RESUME_LEVEL.sav"), "the last good save");
    }
}

TEST(SessionGameTest, SaveNamesFromLevelNamesStayInTheSandboxFolder)
{
    TextWorld t(Level());
    Links links;
    Game game;
    game.saveName = "MLTEST-../../x/y.sav";
    EXPECT_TRUE(game.Save());
    ASSERT_EQ(links.files.files.size(), 1u);
    // Each slash becomes "_", and so does the first dot of each "..": "../../x/y.sav" turns into
    // "_.__._x_y.sav". With no separator and no ".." left, the name cannot lead out of the folder.
    EXPECT_EQ(links.files.files.begin()->first, "sandbox://MLTEST-_.__._x_y.sav");
}

TEST(SessionGameTest, TheConsoleShowsAnOwnLevelsPathWithSlashes)
{
    apptest::TestApp app;
    Links links;
    app.LoadSettings();
    ConsoleLines console;
    Game* game = new Game;
    // Backslashes are turned into slashes for the printed line alone; levelPath must keep the
    // spelling it was given.
    game->StartLevel(String("sandbox://EXTRALEVELS64\\My level 1.zibble"));
    EXPECT_TRUE(console.Has("Load Level: [sandbox://EXTRALEVELS64/My level 1.zibble]"));
    // The level itself is still named as it was built.
    EXPECT_STREQ(game->levelPath.c(), "sandbox://EXTRALEVELS64\\My level 1.zibble");
    delete game;
}

TEST(SessionGameTest, ResumeSaveExistsOnlyForTheLevelAsItIsNow)
{
    TextWorld t(Level());
    Links links;
    char const* level = "sandbox://EXTRALEVELS64\\Mine.zibble";
    links.files.files[level] = LevelFileOf("the level");
    // The hash is taken over the world part, not the whole file, and cut to its low 30 bits.
    uint32_t hash = LevelContentHash("the level") & 0x3fffffffu;

    EXPECT_FALSE(ResumeSaveExists(String("sandbox://none.sav")));

    links.files.files["sandbox://a.sav"] = SaveOf(*t.world, level, hash);
    EXPECT_TRUE(ResumeSaveExists(String("sandbox://a.sav")));
    // Only the low 30 bits of the stored hash count.
    links.files.files["sandbox://b.sav"] = SaveOf(*t.world, level, hash | 0xc0000000u);
    // The two top bits were set on purpose in this save, and it must still match the level.
    EXPECT_TRUE(ResumeSaveExists(String("sandbox://b.sav")));

    // The level changed: the save is worthless and goes.
    links.files.files[level] = LevelFileOf("the level, edited");
    // The level's world part changed, so its hash no longer equals the stored one. The question
    // itself deletes the save, so it is not free of side effects.
    EXPECT_FALSE(ResumeSaveExists(String("sandbox://a.sav")));
    EXPECT_FALSE(links.files.Has("sandbox://a.sav"));

    // A save naming a file outside the game's level folders is set aside, not deleted.
    links.files.files["sandbox://c.sav"] = SaveOf(*t.world, "sandbox://../../secret.zibble", 0);
    // This path climbs out of the level folders. The file is renamed with ".refused" at its end,
    // which keeps it for a look later but takes it out of the way of the next check.
    EXPECT_FALSE(ResumeSaveExists(String("sandbox://c.sav")));
    EXPECT_FALSE(links.files.Has("sandbox://c.sav"));
    EXPECT_TRUE(links.files.Has("sandbox://c.sav.refused"));

    // Paths outside the sandbox folder are never saves.
    EXPECT_FALSE(ResumeSaveExists(String("data://c.sav")));
}

TEST(SessionGameTest, ARefusedResumeIsSetAsideAndTheLevelStartsAfresh)
{
    apptest::TestApp app;
    Links links;
    links.files.files["sandbox://RESUME_X.sav"] = IdentityOnlySave("/etc/passwd");
    // The first name for a refused save is already taken, so the new one has to become
    // ".refused-2" and leave the older file as it was.
    links.files.files["sandbox://RESUME_X.sav.refused"] = "an older refused save";
    ConsoleLines console;
    gTempSaveName = "RESUME_X.sav";
    Game* game = new Game;
    game->saveName = gTempSaveName;
    // The level to fall back on. After the refusal Load starts this one, not the level that the
    // save names.
    game->levelPath = "data://X.wumble";
    // False means that the save was not resumed; the session is still usable, as the checks on
    // gWorld below show.
    EXPECT_FALSE(game->Load());
    EXPECT_TRUE(console.Has("Save refused: the save names a level outside the game's folders"));
    EXPECT_FALSE(links.files.Has("sandbox://RESUME_X.sav"));
    EXPECT_EQ(links.files.At("sandbox://RESUME_X.sav.refused"), "an older refused save");
    EXPECT_TRUE(links.files.Has("sandbox://RESUME_X.sav.refused-2"));
    EXPECT_TRUE(console.Has("Load Level: [data://X.wumble]"));
    ASSERT_NE(gWorld, nullptr);
    EXPECT_FALSE(gWorld->IsKilled());
    delete game;
}

TEST(SessionGameTest, ADamagedResumeIsRefusedInEitherForm)
{
    apptest::TestApp app;
    Links links;
    links.files.files["sandbox://p2.sav"] = "VZDL\x07";                        // unknown encoding
    links.files.files["sandbox://p1.sav"] = std::string("\x05\0\0\0\xff", 5);  // truncated
    // One file for each form: "p2.sav" has the level file's first letters, while "p1.sav" lacks
    // them and is read as the older stream. Its length is given as 5 because a plain literal would
    // end at the first zero byte.
    for (char const* name : {"p2.sav", "p1.sav"})
    {
        // Made anew in each round, so the message of the first refusal cannot satisfy the check
        // for the second.
        ConsoleLines console;
        gTempSaveName = name;
        Game* game = new Game;
        EXPECT_FALSE(game->Load());
        // The rest of the message depends on what was wrong with the file, so only its start is
        // compared.
        EXPECT_TRUE(console.HasPrefix("Save refused: ")) << name;
        EXPECT_TRUE(links.files.Has(std::string("sandbox://") + name + ".refused")) << name;
        delete game;
    }
}

}  // namespace
