// Hostile and random page messages: the bridge never crashes, and every reply it sends is a
// complete object literal of valid UTF-8 (so the page's evaluation never fails on it).
#include <gtest/gtest.h>

#include <random>

#include "platform/os_core.h"
#include "platform/platform_test_home.h"
#include "webmenu/webmenu_test_support.h"

using namespace webmenutest;

namespace
{
bool ValidUtf8(std::string const& s)
{
    size_t i = 0;
    while (i < s.size())
    {
        unsigned char c = (unsigned char)s[i];
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + n >= s.size() + (n == 0)) return false;
        for (int k = 1; k <= n; ++k)
            if (((unsigned char)s[i + k] >> 6) != 2) return false;
        i += n + 1;
    }
    return true;
}

class BridgeHostileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        OS_Core::InstallEngineLink();
        ResetWebMenuForTests();
        InstallWebMenuHost(&host);
        InstallWebMenuGame(&game);
        InstallWebMenuOnlineLink(&online);
        StartWebMenu();
    }
    void TearDown() override
    {
        ResetWebMenuForTests();
        InstallWebMenuHost(nullptr);
        InstallWebMenuGame(nullptr);
        InstallWebMenuOnlineLink(nullptr);
    }
    void CheckReplies()
    {
        for (auto const& s : host.sent)
        {
            ASSERT_TRUE(ValidUtf8(s.text)) << s.text;
            ASSERT_EQ(s.text.front(), '{') << s.text;
            ASSERT_EQ(s.text.back(), '}') << s.text;
            if (s.fn == "vzdReply") ASSERT_EQ(s.text.compare(0, 4, "{id:"), 0) << s.text;
        }
        host.sent.clear();
    }

    RecordingHost host;
    FakeGame game;
    FakeOnline online;
};

TEST_F(BridgeHostileTest, RandomCommandsAndArguments)
{
    char const* const commands[] = {"log",
                                    "info",
                                    "sound",
                                    "music",
                                    "session.get",
                                    "session.set",
                                    "settings.get",
                                    "settings.set",
                                    "controls",
                                    "builtin.list",
                                    "builtin.reset",
                                    "resume.exists",
                                    "play",
                                    "issue.level",
                                    "issue.log",
                                    "runs.waiting",
                                    "runs.drop",
                                    "wins.get",
                                    "wins.set",
                                    "issue.screen",
                                    "tour.shot",
                                    "pause",
                                    "resume",
                                    "restart",
                                    "map",
                                    "quit",
                                    "watch",
                                    "leave",
                                    "state",
                                    "mine.list",
                                    "mine.info",
                                    "mine.exists",
                                    "mine.create",
                                    "editor.open",
                                    "opened.next",
                                    "opened.take",
                                    "mine.export",
                                    "editor.test",
                                    "mine.read",
                                    "mine.write",
                                    "mine.upgrade",
                                    "mine.history",
                                    "mine.keepHistory",
                                    "mine.rename",
                                    "mine.trash",
                                    "mine.import",
                                    "mine.sent",
                                    "mine.withdrawn",
                                    "mine.heard",
                                    "nope"};
    char const* const keys[] = {"name",  "newName",   "file",       "id",     "index", "kind",
                                "text",  "token",     "run",        "resume", "add",   "sound",
                                "music", "tagFilter", "fullscreen", "status", "reason"};
    char const* const values[] = {"\"\"",
                                  "\"x\"",
                                  "\"..\\/..\\/etc\"",
                                  "\"\\u0000\"",
                                  "\"\\ud800\"",
                                  "-1",
                                  "99999999999999999999",
                                  "1e308",
                                  "true",
                                  "false",
                                  "null",
                                  "[]",
                                  "{}",
                                  "\"builtin\"",
                                  "\"community\"",
                                  "\"mine\"",
                                  "\"YWJj\"",
                                  "\"\xff\xfe\"",
                                  "\"L\"",
                                  "\"  L  \"",
                                  "{\"a\":[1,{\"b\":null}]}"};
    std::mt19937 rng(20260416);
    auto pick = [&rng](auto const& array) {
        return array[rng() % (sizeof(array) / sizeof(array[0]))];
    };
    for (int round = 0; round < 3000; ++round)
    {
        std::string m = "{\"cmd\":\"" + std::string(pick(commands)) + "\",\"args\":{";
        int n = (int)(rng() % 4);
        for (int i = 0; i < n; ++i)
            m += std::string(i ? "," : "") + "\"" + pick(keys) + "\":" + pick(values);
        m += "}";
        if (rng() % 4) m += std::string(",\"id\":") + pick(values);
        m += "}";
        host.Queue(m);
        gWebMenuBridge->Update();
        WebMenu_Pump();
        if (rng() % 50 == 0) WebMenuLevelWon(nullptr);
        if (rng() % 50 == 0) WebMenuPause();
        ASSERT_GE(gWebMenuState, MenuState::kMenu);
        ASSERT_LT(gWebMenuState, MenuState::kCount);
        CheckReplies();
    }
}

TEST_F(BridgeHostileTest, BrokenAndDeepMessages)
{
    std::mt19937 rng(7);
    std::vector<std::string> messages = {
        "",
        "{",
        "}",
        "[",
        "null",
        "1",
        "\"cmd\"",
        "{\"cmd\":",
        "{\"cmd\":\"state\",}",
        std::string(100000, '['),
        std::string(40, '[') + std::string(40, ']'),
        "{\"cmd\":\"state\",\"id\":" + std::string(5000, '9') + "}",
        "{\"cmd\":\"state\",\"id\":1} trailing"};
    for (int i = 0; i < 2000; ++i)
    {
        std::string m(rng() % 64, '\0');
        for (char& c : m) c = (char)(rng() % 256);
        messages.push_back(m);
    }
    for (auto const& m : messages)
    {
        host.Queue(m);
        gWebMenuBridge->Update();
        CheckReplies();
    }
    // A huge id is clamped, not lost.
    host.Queue("{\"cmd\":\"state\",\"id\":" + std::string(30, '9') + "}");
    gWebMenuBridge->Update();
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].text,
              "{id:9223372036854775807,result:{game:false,viewing:false,state:0}}");
}
}  // namespace
