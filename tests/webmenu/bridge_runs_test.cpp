// The bridge's commands for the player's own recordings ("runs.mine", "runs.watch") over a real
// recordings folder in a private test home, and for community levels ("community.on",
// "community.level") over fake and null level-sharing links.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/zarn_json.h"
#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"
#include "levels/level_loading.h"
#include "levels/proto_wire.h"
#include "platform/os_core.h"
#include "platform/platform_test_home.h"
#include "webmenu/webmenu_test_support.h"

using namespace webmenutest;

namespace
{
struct End
{
    bool won = false;
    int32_t ticks = 0;
    uint32_t deaths = 0;
};

// A recording as the writer lays it out: the header's facts the list reads and one segment per
// end.
std::string Recording(std::string const& title, std::string const& level, uint32_t hash,
                      int64_t started, std::vector<End> const& ends, uint32_t format = 4)
{
    std::string out;
    {
        ProtoWriter top(out);
        top.UInt32(1, format);
        {
            ProtoWriter h(top, 2, true);
            h.Bytes(1, "10.0");
            h.UInt32(2, 1);
            h.Fixed32(3, hash);
            h.Bytes(7, title);
            h.Bytes(9, level);
            if (started) h.Int64(18, started);
        }
        for (End const& end : ends)
        {
            ProtoWriter s(top, 3, true);
            s.Int32(2, 0);
            ProtoWriter e(s, 11, true);
            e.UInt32(1, end.won ? 1 : 2);
            e.UInt32(2, 100);
            e.Int32(3, end.ticks + 7);
            e.UInt32(4, end.deaths);
            if (end.won) e.UInt32(5, 1);
            e.Int32(6, end.ticks);
        }
    }
    return out;
}

// Older-form level bytes: version 16, an empty root chunk with an empty header child, then the
// payload (the part the content hash covers).
std::string OlderLevel(std::string const& payload)
{
    std::string out;
    for (uint32_t v : {16u, 0u, 1u, 0u, 0u}) out += std::string((char const*)&v, 4);
    return out + payload;
}

void Put(std::string const& path, std::string const& bytes)
{
    ASSERT_TRUE(EnginePlatform().WriteFile(path.c_str(), bytes.data(), (int)bytes.size())) << path;
}

uint32_t HashOf(std::string const& path)
{
    return (uint32_t)HashLevelContent(FromStdString(path));
}

std::string const kFolder = "sandbox://recordings/";
std::string const kB = "20260105-120000-000_B.vzdrec";
std::string const kChanged = "20260106-120000-000_Changed.vzdrec";
std::string const kHostile = "20260104-120000-000_Hostile.vzdrec";
std::string const kCut = "20260103-120000-000_Cut.vzdrec";
std::string const kA = "20260102-120000-000_A.vzdrec";
std::string const kOut = "20260101-120000-000_Out.vzdrec";
std::string const kLevelB = OlderLevel("the level of B");
std::string const kCopyA = OlderLevel("the level copy beside A");

class BridgeRunsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        OS_Core::InstallEngineLink();
        unsetenv("QJT_HIDDEN");
        unsetenv("VZD_RECORDINGS");
        StartBridge(host, game, online);
    }
    void TearDown() override { StopBridge(); }

    // The folder of recordings: two watchable runs (by the recorded level path and by the
    // level copy beside the recording), one whose level changed since, one whose recorded path
    // climbs out of the sandbox, a hostile and a truncated file, a file of an unknown format and
    // files that are no recordings.
    void MakeFolder()
    {
        Put("sandbox://mine/b.wumble", kLevelB);
        uint32_t hashB = HashOf("sandbox://mine/b.wumble");
        Put(kFolder + kB, Recording("B level", "sandbox://mine/b.wumble", hashB, 1767614400123,
                                    {{false, 50, 1}, {true, 1234, 3}}));
        Put(kFolder + kChanged,
            Recording("B level", "sandbox://mine/b.wumble", hashB ^ 1, 0, {{false, 9, 0}}));
        Put(kFolder + kHostile, std::string("\x0a\xff\xff\xff\xff\x0f\x12\x34", 8));
        std::string cut = Recording("Cut", "data://NOVICELEVEL.wumble", 1, 5, {{true, 10, 0}});
        Put(kFolder + kCut, cut.substr(0, cut.size() - 3));
        Put("sandbox://recordings/levels/copy.tmp", kCopyA);
        uint32_t hashA = HashOf("sandbox://recordings/levels/copy.tmp");
        char copy[64];
        snprintf(copy, sizeof copy, "levels/%08x.wumble", hashA);
        ASSERT_NE(hashA, hashB);
        Put(kFolder + copy, kCopyA);
        Put(kFolder + kA, Recording("A \"quoted\" <b>", "data://Gone.wumble", hashA, 0, {}));
        Put(kFolder + kOut, Recording("Out", "sandbox://../secret.wumble", 5, 0, {}));
        Put(kFolder + "20260107-120000-000_Future.vzdrec", Recording("F", "x", 1, 0, {}, 5));
        Put(kFolder + "notes.txt", Recording("Notes", "x", 1, 0, {}));
        Put(kFolder + "20260108-120000-000_Tmp.vzdrec.tmp", Recording("Tmp", "x", 1, 0, {}));
    }

    std::vector<std::string> Send(std::vector<std::string> const& messages)
    {
        return SendToBridge(host, messages);
    }
    std::string Ask(std::string const& message) { return AskBridge(host, message); }
    std::string Watch(std::string const& file)
    {
        return Ask(R"({"cmd":"runs.watch","args":{"file":)" + JsonQuote(file) + R"(},"id":4})");
    }

    RecordingHost host;
    FakeGame game;
    FakeOnline online;
};
}  // namespace

TEST_F(BridgeRunsTest, RunsMineListsTheFolderNewestFirstAndSkipsWhatIsNoRecording)
{
    EXPECT_EQ(Ask(R"({"cmd":"runs.mine","id":1})"), "{id:1,result:[]}") << "no folder yet";
    MakeFolder();
    // A run's time is its level timer (the files hold it 7 updates above their update count,
    // as a run with pauses does).
    // clang-format off
    EXPECT_EQ(Ask(R"({"cmd":"runs.mine","id":2})"),
              "{id:2,result:["
              "{file:\"" + kChanged + "\",title:\"B level\",level:\"sandbox://mine/b.wumble\",started:0,"
              "won:false,ticks:16,deaths:0,watchable:false},"
              "{file:\"" + kB + "\",title:\"B level\",level:\"sandbox://mine/b.wumble\",started:1767614400123,"
              "won:true,ticks:1241,deaths:3,watchable:true},"
              "{file:\"" + kA + "\",title:\"A \\\"quoted\\\" <b>\",level:\"data://Gone.wumble\",started:0,"
              "won:false,ticks:0,deaths:0,watchable:true},"
              "{file:\"" + kOut + "\",title:\"Out\",level:\"sandbox://../secret.wumble\",started:0,"
              "won:false,ticks:0,deaths:0,watchable:false}]}");
    // clang-format on
}

TEST_F(BridgeRunsTest, RunsWatchPlaysALocalRecordingOrSaysWhy)
{
    MakeFolder();
    struct Case
    {
        std::string file;
        std::string reply;
    };
    std::string const none = "{id:4,result:null,error:\"no such recording\"}";
    std::string const gone =
        "{id:4,result:null,error:\"the level this run was played on has changed or is gone\"}";
    for (Case const& c : std::vector<Case>{{"../recordings/" + kB, none},
                                           {"sandbox://recordings/" + kB, none},
                                           {"missing.vzdrec", none},
                                           {"notes.txt", none},
                                           {"", none},
                                           {kHostile, none},
                                           {kCut, none},
                                           {kB + std::string(1, '\0'), none},
                                           {kChanged, gone},
                                           {kOut, gone}})
    {
        EXPECT_EQ(Watch(c.file), c.reply) << c.file;
        EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    }
    EXPECT_TRUE(game.watchedRecordings.empty());

    // Like "watch": false while a level runs or a viewer is busy.
    gWebMenuState = MenuState::kPlaying;
    EXPECT_EQ(Watch(kB), "{id:4,result:false}");
    gWebMenuState = MenuState::kMenu;
    game.viewerBusy = true;
    EXPECT_EQ(Watch(kB), "{id:4,result:false}");
    game.viewerBusy = false;

    EXPECT_EQ(Watch(kB), "{id:4,result:true}");
    EXPECT_EQ(gWebMenuState, MenuState::kWatchingReplay);
    EXPECT_FALSE(host.IsVisible());
    ASSERT_EQ(game.watchedRecordings.size(), 1u);
    LocalRun const& run = game.watchedRecordings[0];
    EXPECT_EQ(run.path, kFolder + kB);
    EXPECT_EQ(run.player, "YOU");
    EXPECT_EQ(run.level, kLevelB);
    RecordingSummary summary;
    ASSERT_TRUE(ReadRecordingSummary(run.recording, summary));
    EXPECT_EQ(summary.title, "B level");
    WebMenuLeftLevel();
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);

    // The level copy beside the recording, and the player's name when one is set.
    game.user = "ada";
    EXPECT_EQ(Watch(kA), "{id:4,result:true}");
    ASSERT_EQ(game.watchedRecordings.size(), 2u);
    EXPECT_EQ(game.watchedRecordings[1].player, "ada");
    EXPECT_EQ(game.watchedRecordings[1].level, kCopyA);
    WebMenuLeftLevel();

    // A viewer that cannot be made keeps the menu in front.
    game.watchWorks = false;
    EXPECT_EQ(Watch(kB), "{id:4,result:false}");
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    EXPECT_TRUE(host.IsVisible());

    // The real layers make no viewer without an application.
    InstallWebMenuGame(nullptr);
    EXPECT_EQ(Watch(kB), "{id:4,result:false}");
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
    EXPECT_TRUE(host.IsVisible());
}

TEST_F(BridgeRunsTest, CommunityOnAsksTheLink)
{
    EXPECT_EQ(Ask(R"({"cmd":"community.on","id":1})"), "{id:1,result:false}");
    online.communityOn = true;
    EXPECT_EQ(Ask(R"({"cmd":"community.on","id":1})"), "{id:1,result:true}");
    InstallWebMenuOnlineLink(nullptr);
    EXPECT_EQ(Ask(R"({"cmd":"community.on","id":1})"), "{id:1,result:false}");
}

TEST_F(BridgeRunsTest, CommunityLevelIsAnsweredOnceItsFetchIsDone)
{
    // The null link's record is done at once: answered in the same update, also without an id.
    InstallWebMenuOnlineLink(nullptr);
    EXPECT_EQ(Ask(R"({"cmd":"community.level","args":{"id":5},"id":"3"})"),
              "{id:3,result:null,error:\"the level-sharing service is not set up\"}");
    EXPECT_EQ(Ask(R"({"cmd":"community.level","args":{"id":5}})"),
              "{id:0,result:null,error:\"the level-sharing service is not set up\"}");
    InstallWebMenuOnlineLink(&online);

    auto fetch = std::make_shared<WebMenuCommunityFetch>();
    online.nextFetch = fetch;
    EXPECT_EQ(Send({R"({"cmd":"community.level","args":{"id":"7"},"id":12})"}).size(), 0u);
    EXPECT_EQ(online.fetchedLevels, (std::vector<long long>{7}));
    EXPECT_EQ(Send({}).size(), 0u) << "not done yet";
    fetch->level = 7;
    fetch->times = {
        {"ada \"<i>\"", 3000, 2, "run-1"}, {"bea", 180000, 0, "run-2"}, {"cy", -5, 1, ""}};
    fetch->file = std::string("VZDL\x01\0level", 11);
    fetch->done.store(true);
    // The answer comes whatever the menu state (here a level is starting).
    gWebMenuState = MenuState::kLevelStarting;
    EXPECT_EQ(Send({}),
              (std::vector<std::string>{
                  "{id:12,result:{level:7,times:["
                  "{player:\"ada \\\"<i>\\\"\",time:\"1:00\",ticks:3000,deaths:2,run:\"run-1\"},"
                  "{player:\"bea\",time:\"1:00:00\",ticks:180000,deaths:0,run:\"run-2\"},"
                  "{player:\"cy\",time:\"0:00\",ticks:-5,deaths:1,run:\"\"}],file:\"" +
                  WebMenu_Base64Encode(fetch->file) + "\"}}"}));
    EXPECT_EQ(Send({}).size(), 0u) << "answered once";
    gWebMenuState = MenuState::kMenu;

    // A level without runs, and a failed fetch.
    auto empty = std::make_shared<WebMenuCommunityFetch>();
    empty->level = 8;
    empty->done.store(true);
    online.nextFetch = empty;
    EXPECT_EQ(Ask(R"({"cmd":"community.level","args":{"id":8},"id":1})"),
              "{id:1,result:{level:8,times:[],file:\"\"}}");
    auto failed = std::make_shared<WebMenuCommunityFetch>();
    failed->error = "the level's file couldn't be loaded";
    failed->done.store(true);
    online.nextFetch = failed;
    EXPECT_EQ(Ask(R"({"cmd":"community.level","args":{"id":9},"id":2})"),
              "{id:2,result:null,error:\"the level's file couldn't be loaded\"}");
}
