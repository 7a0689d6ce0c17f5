// The own-level commands: their answers without a level library, their answers over a fake one,
// and the level-name check in front of every path.
#include <gtest/gtest.h>

#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "levels/level_file.h"
#include "levels/level_world_support.h"
#include "platform/os_core.h"
#include "platform/platform_test_home.h"
#include "webmenu/webmenu_test_support.h"

using namespace webmenutest;

namespace
{
// Each test gets a running bridge with a recording host and a fake game. The fake online link is
// only a member here and SetUp doesn't install it, so a test runs without a level library unless
// it calls InstallWebMenuOnlineLink itself.
class MineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        OS_Core::InstallEngineLink();
        ResetWebMenuForTests();
        InstallWebMenuHost(&host);
        InstallWebMenuGame(&game);
        StartWebMenu();
        // Drops whatever start-up sent, so a test that looks at host.sent finds only what its own
        // commands caused.
        host.sent.clear();
    }
    void TearDown() override { webmenutest::StopBridge(); }
    // The replies to one message, joined ("" when none was sent).
    std::string Ask(std::string const& message)
    {
        // Joining the replies makes one string comparison check their number too: a second reply
        // would lengthen the text, and a missing one would leave it empty.
        std::string out;
        for (std::string const& reply : webmenutest::SendToBridge(host, {message})) out += reply;
        return out;
    }
    static void Put(char const* path, std::string const& bytes)
    {
        IOBuffer b;
        b.WriteRaw(bytes.data(), (int)bytes.size());
        b.CommitFile(path);
    }

    RecordingHost host;
    FakeGame game;
    FakeOnline online;
};

// The answer for a level about which nothing is stored. Replies are compared as exact text, so the
// order of the fields and the unquoted keys matter.
std::string const kNewInfo1 =
    "{name:\"L\",state:0,id:-1,liveID:-1,liveStatus:\"\",uploadID:-1,uploadStatus:\"\",reason:\"\",tested:false,"
    "winUpdate:0,died:false,minWin:50,tags:\"\",testSaved:false,physics:1}";

TEST_F(MineTest, FailureAnswersWithoutALevelLibrary)
{
    struct
    {
        char const* message;
        std::string reply;
    } const cases[] = {
        {R"({"cmd":"mine.list","id":1})", "{id:1,result:[]}"},
        {R"({"cmd":"mine.info","args":{"name":"L"},"id":1})", "{id:1,result:" + kNewInfo1 + "}"},
        {R"({"cmd":"mine.exists","args":{"name":"L"},"id":1})", "{id:1,result:false}"},
        {R"({"cmd":"mine.create","args":{"name":"L"},"id":1})",
         "{id:1,result:null,error:\"the new level couldn't be made\"}"},
        {R"({"cmd":"mine.export","args":{"name":"L"},"id":1})",
         "{id:1,result:null,error:\"only in the iOS app\"}"},
        {R"({"cmd":"mine.read","args":{"name":"L"},"id":1})",
         "{id:1,result:{file:\"\",recording:\"\"}}"},
        {R"({"cmd":"mine.write","args":{"name":"L","file":"VlpETAE="},"id":1})",
         "{id:1,result:null,error:\"no such level\"}"},
        {R"({"cmd":"mine.upgrade","args":{"name":"L"},"id":1})",
         "{id:1,result:null,error:\"NO SUCH LEVEL.\"}"},
        {R"({"cmd":"mine.history","args":{"name":"L"},"id":1})", "{id:1,result:\"\"}"},
        {R"({"cmd":"mine.keepHistory","args":{"name":"L","file":"AA=="},"id":1})",
         "{id:1,result:null,error:\"no such level\"}"},
        // Without a level library nothing moved, and the page is told so.
        {R"({"cmd":"mine.rename","args":{"name":"L","newName":" M "},"id":1})",
         "{id:1,result:null,error:\"THE LEVEL COULDN'T BE GIVEN ITS NEW NAME.\"}"},
        {R"({"cmd":"mine.trash","args":{"name":"L"},"id":1})", "{id:1,result:true}"},
        {R"({"cmd":"mine.import","args":{"name":"L","file":"AA==","id":3},"id":1})",
         "{id:1,result:true}"},
        {R"({"cmd":"mine.sent","args":{"name":"L","id":3},"id":1})",
         "{id:1,result:" + kNewInfo1 + "}"},
        {R"({"cmd":"mine.withdrawn","args":{"name":"L","id":3},"id":1})",
         "{id:1,result:" + kNewInfo1 + "}"},
        {R"({"cmd":"mine.heard","args":{"name":"L","id":3,"status":"live"},"id":1})",
         "{id:1,result:" + kNewInfo1 + "}"},
        {R"({"cmd":"editor.test","args":{"name":"L"},"id":1})", "{id:1,result:true}"},
        {R"({"cmd":"runs.drop","id":1})", "{id:1,result:true}"},
        {R"({"cmd":"leave","id":1})", "{id:1,result:true}"},
    };
    // The cases run in table order on one bridge, so whatever state a command leaves is there for
    // the next one.
    for (auto const& c : cases) EXPECT_EQ(Ask(c.message), c.reply) << c.message;
    // Without a level library no test play starts.
    EXPECT_TRUE(game.started.empty());
    // "editor.test" answered true above although nothing started, so its answer alone proves no
    // start; the unchanged state does.
    EXPECT_EQ(gWebMenuState, MenuState::kMenu);
}

TEST_F(MineTest, CommandsOverALibrary)
{
    InstallWebMenuOnlineLink(&online);
    // The literal is split because a \x escape takes in every hex digit after it, and a, b and c
    // are hex digits. The file is the eight bytes V Z D L 01 a b c.
    Put("sandbox://EXTRALEVELS64/L.zibble",
        "VZDL\x01"
        "abc");
    EXPECT_EQ(Ask(R"({"cmd":"mine.exists","args":{"name":"L"},"id":1})"), "{id:1,result:true}");
    // Four bytes are no level file.
    EXPECT_EQ(Ask(R"({"cmd":"mine.write","args":{"name":"L","file":"VlpETA=="},"id":1})"),
              "{id:1,result:null,error:\"no level file\"}");
    // Invalid base64 decodes to nothing.
    EXPECT_EQ(Ask(R"({"cmd":"mine.write","args":{"name":"L","file":"VlpETAEx\n"},"id":1})"),
              "{id:1,result:null,error:\"no level file\"}");
    // Bytes that are no level the game can load never replace the stored one.
    struct
    {
        // A std::string, as some of these files hold zero bytes; those are built with an explicit
        // length (4 and 12), since a plain literal would end at the first zero.
        std::string file;
        char const* reason;
    } const refused[] = {
        {"VZDL\x01"
         "garbage",
         "the file's compressed data is damaged"},
        {std::string("VZDL\0\x0a\x09short", 12), "the file is damaged"},
        {WriteLevelFile(LevelFileParts()), "a level format this game doesn't know"},
        {std::string("\x10\0\0\0", 4) + "garbage", "the file is damaged"},
    };
    // L already exists on disk, so these refusals come from the bytes sent and not from a missing
    // level. The bytes travel as base64 and the reason is appended to a fixed prefix.
    for (auto const& c : refused)
        EXPECT_EQ(Ask(R"({"cmd":"mine.write","args":{"name":"L","file":")" +
                      WebMenu_Base64Encode(c.file) + R"("},"id":1})"),
                  std::string("{id:1,result:null,error:\"the level can't be played: ") + c.reason +
                      "\"}");
    // None of the refused files got as far as the library.
    EXPECT_TRUE(online.written.empty());
    LevelFileParts parts;
    parts.world = levelstest::MinimalWorld(3, 2);
    std::string const level = WriteLevelFile(parts);
    EXPECT_EQ(Ask(R"({"cmd":"mine.write","args":{"name":"L","file":")" +
                  WebMenu_Base64Encode(level) + R"("},"id":1})"),
              "{id:1,result:true}");
    // The library receives the decoded bytes, not the base64 text.
    EXPECT_EQ(online.written["L"], level);
    // The fake only records a write, so the file on disk is still the one put there at the start:
    // its eight bytes encode to VlpETAFhYmM=.
    EXPECT_EQ(Ask(R"({"cmd":"mine.read","args":{"name":"L"},"id":1})"),
              "{id:1,result:{file:\"VlpETAFhYmM=\",recording:\"\"}}");

    // Creating trims the name.
    std::string reply = Ask(R"({"cmd":"mine.create","args":{"name":"  New one \t"},"id":1})");
    EXPECT_EQ(online.created, (std::vector<std::string>{"New one"}));
    // 29 is the length of the expected beginning; the fields after the name are left out of this
    // comparison.
    EXPECT_EQ(reply.substr(0, 29), "{id:1,result:{name:\"New one\",");
    // A newly created level reports physics 2, unlike the 1 in kNewInfo1.
    EXPECT_NE(reply.find("physics:2}"), std::string::npos) << reply;
    // While this is set, the fake objects to the name, and its message must reach the page
    // unchanged as the error.
    online.nameMessage = "PLEASE ENTER A NAME FOR YOUR LEVEL!";
    EXPECT_EQ(Ask(R"({"cmd":"mine.create","args":{"name":"  "},"id":1})"),
              "{id:1,result:null,error:\"PLEASE ENTER A NAME FOR YOUR LEVEL!\"}");
    online.nameMessage.clear();

    // A change of letter case renames no file but follows the editor.
    Ask(R"({"cmd":"editor.open","args":{"name":"L"},"id":1})");
    reply = Ask(R"({"cmd":"mine.rename","args":{"name":"L","newName":"l"},"id":1})");
    EXPECT_TRUE(online.renamed.empty());
    EXPECT_EQ(std::string(gEditorLevel.c()), "l");
    EXPECT_EQ(reply.substr(0, 23), "{id:1,result:{name:\"l\",");
    Ask(R"({"cmd":"mine.rename","args":{"name":"l","newName":"Other"},"id":1})");
    // The fake notes a rename as "old>new". A single entry also shows that the change from L to l
    // before it never reached the library.
    EXPECT_EQ(online.renamed, (std::vector<std::string>{"l>Other"}));
    EXPECT_EQ(std::string(gEditorLevel.c()), "Other");
    // A new name that moved nothing is an error, and the editor keeps the level's name.
    online.renameMessage = "THE LEVEL COULDN'T BE GIVEN ITS NEW NAME.";
    EXPECT_EQ(Ask(R"({"cmd":"mine.rename","args":{"name":"Other","newName":"Third"},"id":1})"),
              "{id:1,result:null,error:\"THE LEVEL COULDN'T BE GIVEN ITS NEW NAME.\"}");
    EXPECT_EQ(std::string(gEditorLevel.c()), "Other");
    online.renameMessage.clear();

    // The list cuts an old-format extension.
    online.levels = {String("A.WUMBLE.wumble"), String(""), String("B")};
    // Just one extension goes: "A.WUMBLE.wumble" becomes "A.WUMBLE", whose upper-case ending
    // stays. The bracket in the searched text pins it as the first entry.
    reply = Ask(R"({"cmd":"mine.list","id":1})");
    EXPECT_NE(reply.find("[{name:\"A.WUMBLE\","), std::string::npos) << reply;
    EXPECT_NE(reply.find("},{name:\"B\","), std::string::npos) << reply;

    // A test play from the editor starts in any state and tells the page.
    gWebMenuState = MenuState::kPlaying;
    // Emptied so that sent[0] below is the first thing this command sends, the event for the page.
    host.sent.clear();
    // Stands for a save left by an earlier test play of L. The command must remove it, and then
    // names the same file as the save of the new play.
    Put("sandbox://MLTEST-L.sav", "x");
    EXPECT_EQ(Ask(R"({"cmd":"editor.test","args":{"name":"L"},"id":1})"), "{id:1,result:true}");
    EXPECT_FALSE(DoesFileExist("sandbox://MLTEST-L.sav"));
    EXPECT_EQ(game.started,
              (std::vector<std::string>{"sandbox://EXTRALEVELS64/L.zibble|MLTEST-L.sav"}));
    EXPECT_EQ(gWebMenuState, MenuState::kLevelStarting);
    EXPECT_EQ(online.testPlay, "L");
    EXPECT_EQ(host.sent[0].text, "{ev:'editorTest',name:\"L\"}");

    // Trashing removes the level file.
    Ask(R"({"cmd":"mine.trash","args":{"name":"L"},"id":1})");
    EXPECT_FALSE(DoesFileExist("sandbox://EXTRALEVELS64/L.zibble"));
}

TEST_F(MineTest, EveryNameFromThePagePassesTheCheck)
{
    // With the fake in place, a name that slipped through would leave a trace in it; without it
    // the empty lists at the end would prove little.
    InstallWebMenuOnlineLink(&online);
    Put("sandbox://secret.txt", "secret");
    char const* const bad[] = {"../secret", "a/b", "a\\\\b",    "",      ".hidden",
                               "x..y",      "a:b", "a\\u0000b", "a\\nb", "a*b",
                               "a?b",       "a|b", "a<b",       "a>b",   "a\\\"b"};
    char const* const commands[] = {
        R"({"cmd":"mine.read","args":{"name":"%s"},"id":1})",
        R"({"cmd":"mine.write","args":{"name":"%s","file":"VlpETAEx"},"id":1})",
        R"({"cmd":"mine.trash","args":{"name":"%s"},"id":1})",
        R"({"cmd":"mine.import","args":{"name":"%s","file":"VlpETAEx"},"id":1})",
        R"({"cmd":"mine.history","args":{"name":"%s"},"id":1})",
        R"({"cmd":"mine.keepHistory","args":{"name":"%s","file":"AA=="},"id":1})",
        R"({"cmd":"mine.exists","args":{"name":"%s"},"id":1})",
        R"({"cmd":"mine.info","args":{"name":"%s"},"id":1})",
        R"({"cmd":"mine.upgrade","args":{"name":"%s"},"id":1})",
        R"({"cmd":"mine.sent","args":{"name":"%s","id":1},"id":1})",
        R"({"cmd":"play","args":{"kind":"mine","name":"%s"},"id":1})",
        R"({"cmd":"editor.test","args":{"name":"%s"},"id":1})",
    };
    for (char const* name : bad)
        for (char const* command : commands)
        {
            char message[256];
            // Each command has one %s for the name. The longest message stays well below 256
            // characters, so none is cut into broken JSON.
            snprintf(message, sizeof message, command, name);
            std::string reply = Ask(message);
            // The commands answer a bad name in different ways, so only a leak is looked for here:
            // c2VjcmV0 is "secret" in base64, the form in which file contents are sent. The checks
            // after the loop cover all 180 messages at once.
            EXPECT_EQ(reply.find("c2VjcmV0"), std::string::npos) << message;
        }
    // The first name is read only when the check fails, and then the set has at least one entry.
    EXPECT_TRUE(online.names.empty()) << *online.names.begin();
    EXPECT_TRUE(online.written.empty());
    EXPECT_TRUE(game.started.empty());
    EXPECT_TRUE(DoesFileExist("sandbox://secret.txt"));

    // Spaces and a single dot inside a name are fine; ".hidden" and "x..y" above are not.
    EXPECT_TRUE(WebMenuLevelNameOK("My level 2.0"));
    // Refused for its length alone, as the letter itself is allowed.
    EXPECT_FALSE(WebMenuLevelNameOK(std::string(201, 'a').c_str()));
}
}  // namespace
