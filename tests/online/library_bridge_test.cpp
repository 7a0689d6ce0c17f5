// The page's own-level and community commands end to end: the real bridge over the real level
// library (installed as the program installs it) on files in a private home, a won community
// run uploaded to the loopback stand-in of the level-sharing service, and a community level
// fetched from it by its number.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/zarn_string_std.h"
#include "webmenu/webmenu_host.h"
#include "engine/zarn_files.h"
#include "online/backend_plazzo.h"
#include "online/highscores.h"
#include "online/my_levels.h"
#include "online/online_links.h"
#include "online/online_test_support.h"
#include "online/plazzo.h"
#include "online/plazzo_service.h"
#include "webmenu/webmenu_bridge.h"
#include "online/publishing.h"
#include "replay/recording_writer.h"
#include "levels/level_world_support.h"
#include "shell/zarn_shell_links.h"
#include "webmenu/webmenu_test_support.h"

using namespace onlinetest;

namespace
{

std::string Base64(std::string const& bytes)
{
    // Uses the program's own encoder, so the expected file texts take the same form as those in
    // the replies.
    return WebMenu_Base64Encode(bytes);
}

class LibraryBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeDirectory(String("data://"));
        // Creating a level starts from this template, so it must be there before a test sends
        // mine.create.
        WriteFile("data://new_level.wumble", WumbleLevel("template", 0));
        ResetWebMenuForTests();
        // The host, the game and the online links are all in place before the menu starts.
        InstallWebMenuHost(&host);
        InstallWebMenuGame(&game);
        InstallOnlineLinks();
        StartWebMenu();
        // Whatever the start itself sent is dropped, so a test sees only the answers to its own
        // messages.
        host.sent.clear();
    }
    void TearDown() override
    {
        // The bridge stops first, while the objects its commands work on still exist; the online
        // link and the state behind it are taken down after that.
        webmenutest::StopBridge();
        InstallShellOnlineLink(nullptr);
        delete gPlazzo;
        Rec3ResetForTesting();
        ResetHighscoresForTesting();
        ResetBackendPlazzoForTesting();
        // Environment variables belong to the whole process, and a service address left behind
        // would reach the next test.
        for (char const* name : {"VZD_RECORDINGS", "VZD_API_URL"}) unsetenv(name);
    }
    // The replies to one message, joined ("" when none was sent).
    std::string Ask(std::string const& message)
    {
        std::string out;
        for (std::string const& reply : webmenutest::SendToBridge(host, {message})) out += reply;
        return out;
    }

    // Members are destroyed in reverse order, so the home outlives the host and the game.
    LibraryHome home;
    webmenutest::RecordingHost host;
    webmenutest::FakeGame game;
};

TEST_F(LibraryBridgeTest, OwnLevelsFromCreationToPublishing)
{
    std::string reply = Ask(R"({"cmd":"mine.create","args":{"name":"Tower"},"id":1})");
    // Only the first 27 characters are compared, up to the comma after the name; the fields that
    // matter further on are searched for one by one.
    EXPECT_EQ(reply.substr(0, 27), "{id:1,result:{name:\"Tower\",") << reply;
    EXPECT_NE(reply.find("state:0,"), std::string::npos) << reply;
    EXPECT_NE(reply.find("physics:2}"), std::string::npos) << reply;
    // Names that differ only in letter case count as the same level, and the refusal arrives as a
    // null result with an error text.
    EXPECT_EQ(Ask(R"({"cmd":"mine.create","args":{"name":"TOWER"},"id":2})"),
              "{id:2,result:null,error:\"MY LEVELS ALREADY HAS A LEVEL NAMED TOWER.\"}");
    EXPECT_EQ(Ask(R"({"cmd":"mine.exists","args":{"name":"Tower"},"id":3})"), "{id:3,result:true}");

    // The message is joined from two raw strings with the encoded bytes between them, because the
    // page sends files as Base64 text.
    Ask(R"({"cmd":"mine.keepHistory","args":{"name":"Tower","file":")" + Base64("undo!") +
        R"("},"id":4})");
    EXPECT_EQ(Ask(R"({"cmd":"mine.history","args":{"name":"Tower"},"id":5})"),
              "{id:5,result:\"" + Base64("undo!") + "\"}");

    // Castle did not exist, so the kept history can only be found under its name if the rename
    // moved it along with the level file.
    reply = Ask(R"({"cmd":"mine.rename","args":{"name":"Tower","newName":"Castle"},"id":6})");
    EXPECT_EQ(reply.substr(0, 28), "{id:6,result:{name:\"Castle\",") << reply;
    EXPECT_TRUE(MyLevelFiles() == std::vector<std::string>{"Castle.zibble"});
    EXPECT_EQ(ReadFile("sandbox://PUBLISHING64\\Castle.undo"), "undo!");
    EXPECT_EQ(Ask(R"({"cmd":"mine.rename","args":{"name":"Gone","newName":"Spirit"},"id":7})"),
              "{id:7,result:null,error:\"THE LEVEL COULDN'T BE GIVEN ITS NEW NAME.\"}");

    // Sending the level in puts 12 in the upload fields only; the live fields stay at -1 until the
    // service has answered.
    reply = Ask(R"({"cmd":"mine.sent","args":{"name":"Castle","id":12},"id":8})");
    EXPECT_NE(
        reply.find("state:2,id:-1,liveID:-1,liveStatus:\"\",uploadID:12,uploadStatus:\"pending\""),
        std::string::npos)
        << reply;
    // The live answer moves 12 from the upload to the live fields and sets uploadID back to -1,
    // which takes the state from 2 to 3.
    reply = Ask(R"({"cmd":"mine.heard","args":{"name":"Castle","id":12,"status":"live"},"id":9})");
    EXPECT_NE(reply.find("state:3,id:12,liveID:12,liveStatus:\"live\",uploadID:-1"),
              std::string::npos)
        << reply;
    // A withdrawn level loses its id but keeps liveID 12, so it is still known which level it was.
    reply = Ask(R"({"cmd":"mine.withdrawn","args":{"name":"Castle","id":12},"id":10})");
    EXPECT_NE(reply.find("id:-1,liveID:12,liveStatus:\"withdrawn\""), std::string::npos) << reply;

    reply = Ask(R"({"cmd":"mine.list","id":11})");
    EXPECT_EQ(reply.substr(0, 29), "{id:11,result:[{name:\"Castle\"") << reply;

    // Trashing takes the publishing record with it, or a later level of the same name would
    // inherit its status.
    Ask(R"({"cmd":"mine.trash","args":{"name":"Castle"},"id":12})");
    EXPECT_TRUE(MyLevelFiles().empty());
    EXPECT_FALSE(Exists("sandbox://PUBLISHING64\\Castle.txt"));
    EXPECT_EQ(Ask(R"({"cmd":"mine.list","id":13})"), "{id:13,result:[]}");
}

TEST_F(LibraryBridgeTest, AnOpenedLevelIsCheckedThenImported)
{
    // The stored name differs from the file's name, to show which of the two the import uses.
    WriteFile("sandbox://Dropped Level.wumble", WumbleLevel("Inside", 1));
    ASSERT_TRUE(WebMenuOpened(String("sandbox://Dropped Level.wumble")));
    // The name offered comes from the file's name without its ending; check:0 means the import
    // would accept it.
    std::string reply = Ask(R"({"cmd":"opened.next","id":1})");
    EXPECT_NE(reply.find("name:\"Dropped Level\",existing:\"\",check:0}"), std::string::npos)
        << reply;
    EXPECT_EQ(Ask(R"({"cmd":"opened.take","args":{"add":true},"id":2})"), "{id:2,result:0}");
    // The level now stores the offered name in place of Inside.
    EXPECT_STREQ(MyLevelFingerprint(String("Dropped Level")).name.c(), "Dropped Level");

    WriteFile("sandbox://junk.wumble", "no level");
    ASSERT_TRUE(WebMenuOpened(String("sandbox://junk.wumble")));
    reply = Ask(R"({"cmd":"opened.next","id":3})");
    EXPECT_NE(reply.find("check:3}"), std::string::npos) << reply;
    // Taking a refused file runs into the same check and answers 3, so the list below still holds
    // only the first level.
    EXPECT_EQ(Ask(R"({"cmd":"opened.take","args":{"add":true},"id":4})"), "{id:4,result:3}");
    EXPECT_TRUE(MyLevelFiles() == std::vector<std::string>{"Dropped Level.wumble"});
}

TEST_F(LibraryBridgeTest, AWonCommunityRunReachesTheService)
{
    PlazzoTestService service;
    ASSERT_TRUE(service.Start());
    std::string const folder = home.home + "/recordings";
    MakeDirectory(FromStdString(folder));
    // The variables are set before the backend starts, since it is chosen and given its address at
    // that point.
    setenv("VZD_RECORDINGS", folder.c_str(), 1);
    setenv("VZD_API_URL", service.Url("/api/v1").c_str(), 1);
    ShellOnline().StartBackend();
    ASSERT_TRUE(IsBackendPlazzo());
    // The token must come back in the request's Authorization header, checked near the end of this
    // test.
    home.app->mSessionToken = String("token-7");
    service.Can("POST", "/api/v1/levels/42/runs", 202, "{\"stored\":true}");

    std::string level = ZibbleLevel("Theirs", {});
    Ask(R"({"cmd":"play","args":{"kind":"community","id":42,"name":"Goo","author":"ada","plazID":"p42","oneUp":true,"file":")" +
        Base64(level) + R"("},"id":1})");
    ASSERT_EQ(game.started.size(), 1u);
    // The second part is the save to resume from; it carries the level's number, so each community
    // level has its own.
    EXPECT_EQ(game.started[0], "sandbox://downloaded.zibble|PZRESUME-42.sav");
    EXPECT_EQ(ReadFile("sandbox://downloaded.zibble"), level);
    ASSERT_NE(gPlazzo, nullptr);
    EXPECT_EQ(gPlazzo->communityLevelID, 42);
    // This is 2 to the power of 63, the top bit alone. It has to be printed as unsigned, or it
    // would show as a negative number.
    EXPECT_STREQ(BackendPlazzoListing(42, "TAGS").c(), "9223372036854775808");

    levelstest::FreshWorld world;
    levelstest::FillEveryKind(*world);
    // The recording begins with the level and must be running when the win is reported, as it is
    // the file that gets uploaded.
    Rec3LevelStarted(world.world, String("sandbox://downloaded.zibble"), false);
    world->shownTime = 1234;
    ShellOnline().HighscoreWon(*world);
    // The win has only queued the run; nothing is sent until HighscoresUpdate is called below.
    EXPECT_EQ(Ask(R"({"cmd":"runs.waiting","id":2})"), "{id:2,result:1}");
    EXPECT_STREQ(ShellOnline().HighscoreMessage(42).c(),
                 "YOUR TIME WILL APPEAR IN THE BEST TIMES ONCE IT HAS BEEN CHECKED");
    // The name is asked for while the recording is still open, before the level's end closes it.
    std::string recording = Rec3OpenName().c();
    Rec3LevelEnded(world.world);

    HighscoresUpdate(10, BackendSendRun);
    // The upload runs beside the test, so the state is polled for up to 200 rounds of 50 ms, about
    // ten seconds. State 1 means still under way, and each round passes a higher time than the
    // last.
    for (int i = 0; i < 200 && HighscoreState(42) == 1; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        HighscoresUpdate(11 + i, BackendSendRun);
    }
    EXPECT_EQ(HighscoreState(42), 2);
    EXPECT_EQ(Ask(R"({"cmd":"runs.waiting","id":3})"), "{id:3,result:0}");
    std::vector<CapturedRequest> requests = service.Requests();
    // Exactly one request, although the update ran many times: a run under way must not be sent
    // again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/v1/levels/42/runs");
    EXPECT_EQ(requests[0].headers["Authorization"], "Bearer token-7");
    // The recording's bytes must appear in the body unchanged, not encoded.
    EXPECT_NE(requests[0].body.find(ReadFile((folder + "/" + recording).c_str())),
              std::string::npos);
    // With the run delivered, the queue's file is removed, so it cannot be sent again at the next
    // start.
    EXPECT_FALSE(Exists("sandbox://highscores.pending"));
}

TEST_F(LibraryBridgeTest, ACommunityLevelIsFetchedByItsNumber)
{
    // Answers come from the bridge's update once the transfers are done.
    auto answer = [this](std::string const& message) {
        std::string out = Ask(message);
        // An empty reply means the answer is still on its way. The state command has no id and
        // adds no text of its own; it only gives the bridge another turn, up to 400 times 25 ms
        // apart.
        for (int i = 0; i < 400 && out.empty(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            out = Ask("{\"cmd\":\"state\"}");
        }
        return out;
    };
    EXPECT_EQ(Ask(R"({"cmd":"community.on","id":1})"), "{id:1,result:false}");
    // With no backend the command still answers, so the page is not left waiting.
    EXPECT_EQ(answer(R"({"cmd":"community.level","args":{"id":5},"id":2})"),
              "{id:2,result:null,error:\"the level-sharing service is not set up\"}");

    PlazzoTestService service;
    ASSERT_TRUE(service.Start());
    setenv("VZD_API_URL", service.Url("/api/v1").c_str(), 1);
    ShellOnline().StartBackend();
    ASSERT_TRUE(IsBackendPlazzo());
    EXPECT_EQ(Ask(R"({"cmd":"community.on","id":3})"), "{id:3,result:true}");

    // Mixed letter case on purpose: the id must reach the request path exactly as it was listed.
    std::string const run = "0123abcd-4567-89ef-ABCD-0123456789ab";
    std::string const scores = "/api/v1/levels/7/highscores";
    std::string const level = WumbleLevel("Theirs", 0);
    std::string const listed =
        "{\"highscores\":[{\"player\":\"ada\",\"ticks\":3000,\"deaths\":2,\"run\":\"" + run +
        "\"},{\"player\":\"<b>bea</b>\",\"ticks\":180000,\"run\":\"r2\"}]}";
    // Times are counted at 50 ticks a second: 3000 ticks are 60 seconds, shown as 1:00, and 180000
    // are 3600 seconds, shown as 1:00:00. The second entry has no deaths field and gets 0, and the
    // player's name passes through unchanged.
    std::string const times = "times:[{player:\"ada\",time:\"1:00\",ticks:3000,deaths:2,run:\"" +
                              run +
                              "\"},{player:\"<b>bea</b>\",time:\"1:00:00\",ticks:180000,"
                              "deaths:0,run:\"r2\"}]";
    // One round with the service: what it answers for the best times, what it answers for the
    // level, and the reply the page must get after its id.
    struct Case
    {
        char const* name;
        std::string levelId;
        int scoresStatus;
        std::string scoresBody;
        int levelStatus;
        std::string levelBody;
        std::string reply;
    };
    std::string const noService = "result:null,error:\"the level-sharing service didn't answer\"}";
    std::string const noFile = "result:null,error:\"the level's file couldn't be loaded\"}";
    // The level is fetched through the first run in the list. With no runs there is nothing to
    // fetch, so the 500 set up for it does not matter and the file is empty. A status of 200 is
    // not enough: the body must also be a well-formed level of a known version. The run id "../x"
    // is refused before it can become part of a path.
    std::vector<Case> const cases = {
        {"the best run's level", "7", 200, listed, 200, level,
         "result:{level:7," + times + ",file:\"" + Base64(level) + "\"}}"},
        {"a current-form level", "7", 200, listed, 200, ZibbleLevel("Z", {}),
         "result:{level:7," + times + ",file:\"" + Base64(ZibbleLevel("Z", {})) + "\"}}"},
        {"no runs yet", "7", 200, "{\"highscores\":[]}", 500, "",
         "result:{level:7,times:[],file:\"\"}}"},
        {"level 0", "0", 200, listed, 200, level,
         "result:null,error:\"level numbers start at 1\"}"},
        {"a negative level", "-4", 200, listed, 200, level,
         "result:null,error:\"level numbers start at 1\"}"},
        {"best times refused", "7", 503, "<html>down</html>", 200, level, noService},
        {"best times not JSON", "7", 200, "<html>portal</html>", 200, level, noService},
        {"level refused", "7", 200, listed, 404, "", noFile},
        {"an error page for the level", "7", 200, listed, 200, "<html>hi</html>", noFile},
        {"a damaged current-form level", "7", 200, listed, 200, "VZDL\x01level", noFile},
        {"an older form of another version", "7", 200, listed, 200,
         WumbleLevel("Old", 0, -1, 3, 15), noFile},
        {"the first run's id is no run id", "7", 200,
         "{\"highscores\":[{\"player\":\"x\",\"ticks\":1,\"run\":\"../x\"}]}", 200, level, noFile},
    };
    int id = 10;
    for (Case const& c : cases)
    {
        service.Can("GET", scores, c.scoresStatus, c.scoresBody);
        service.Can("GET", "/api/v1/runs/" + run + "/level", c.levelStatus, c.levelBody);
        service.Requests();
        // Each case gets its own id, so a late answer to an earlier case could not pass for this
        // one.
        ++id;
        EXPECT_EQ(answer(R"({"cmd":"community.level","args":{"id":)" + c.levelId + R"(},"id":)" +
                         std::to_string(id) + "}"),
                  "{id:" + std::to_string(id) + "," + c.reply)
            << c.name;
        // No other path may be asked for. This also catches the cases refused early, since level 0
        // or -4 would show up here as a different path.
        for (CapturedRequest const& request : service.Requests())
            EXPECT_TRUE(request.path == scores || request.path == "/api/v1/runs/" + run + "/level")
                << request.path;
    }
}

}  // namespace
