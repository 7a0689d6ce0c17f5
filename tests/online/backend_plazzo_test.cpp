// The level-sharing service's client against a loopback stand-in of the service: its
// configuration, every request it sends and how it sorts every kind of answer.
#include "online/backend_plazzo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/settings_test_support.h"
#include "engine/zarn_iobuffer.h"
#include "levels/level_file.h"
#include "online/plazzo_service.h"
#include "platform/os_core.h"
#include "platform/os_http.h"
#include "platform/os_paths.h"

namespace
{

using settingstest::ConsoleLines;

// 36 characters in groups of 8, 4, 4, 4 and 12, with hex digits of both cases, so a check that
// took lower case alone would fail here. The download tests cut or lengthen this value to get ids
// that are wrong by one character.
std::string const kRun = "0123abcd-4567-89ef-ABCD-0123456789ab";

// A failed ASSERT leaves just this helper: the test is marked as failed, but its caller goes on to
// the next line.
void WriteConfig(std::string const& text)
{
    IOBuffer file;
    file.SetMemorySource(const_cast<char*>(text.data()), static_cast<int>(text.size()));
    ASSERT_TRUE(file.CommitFile("sandbox://backend.cfg"));
}

// Counts lines, not occurrences: a line that holds the text twice adds one. Comparing with 1
// therefore shows that a message was printed and that it wasn't repeated.
int LinesHolding(std::string const& text)
{
    int n = 0;
    for (std::string const& line : ConsoleLines())
        if (line.find(text) != std::string::npos) n++;
    return n;
}

// Nothing is pumped here, so the client's callback has to run on another thread or before the
// request function returns. get() empties the future, so each future can be waited for once.
template <class T>
T Wait(std::future<T>& future)
{
    EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return future.get();
}

// DownloadRun fills this by position, in an order that differs from the callback's arguments. The
// four strings share one type, so a swapped member would still compile and would surface as a
// wrong value in the tests.
struct Download
{
    std::string error, player, recording, level;
    long long levelId = -1;
};

struct Send
{
    int status = -1;
    bool stored = false;
    std::string error;
};

class BackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        OS_Core::InstallEngineLink();
        Network_Core::Startup();
        settingstest::CaptureConsole();
        // Variables from the shell that runs the tests would otherwise win over the backend.cfg
        // that a test writes. They are cleared before the client is reset, so no start can pick
        // them up.
        for (char const* name : {"VZD_API_URL", "VZD_API_USER", "VZD_API_PASSWORD", "QJT_HIDDEN"})
            unsetenv(name);
        ResetBackendPlazzoForTesting();
    }
    void TearDown() override
    {
        for (char const* name : {"VZD_API_URL", "VZD_API_USER", "VZD_API_PASSWORD"}) unsetenv(name);
        // The fixture's members are destroyed after TearDown, so the client lets go of its
        // configuration while the service still exists.
        ResetBackendPlazzoForTesting();
        settingstest::ReleaseConsole();
    }

    // Starts the stand-in service and points the client at its /api/v1.
    void StartService(std::string const& user = std::string())
    {
        ASSERT_TRUE(service.Start());
        // The trailing slash is there to be trimmed. The tests register paths such as
        // /api/v1/runs/..., and an address kept as it stands would ask for /api/v1//runs/...
        // instead.
        setenv("VZD_API_URL", service.Url("/api/v1/").c_str(), 1);
        if (!user.empty()) setenv("VZD_API_USER", user.c_str(), 1);
        StartBackendPlazzo();
        ASSERT_TRUE(IsBackendPlazzo());
    }

    // Turns the callback into a blocking call. The promise lives on this stack frame and is
    // captured by reference, which holds because Wait doesn't return before the value is set. A
    // second call of the callback would make set_value throw, so the client has to answer exactly
    // once.
    Download DownloadRun(std::string const& id)
    {
        std::promise<Download> promise;
        auto future = promise.get_future();
        BackendDownloadRun(
            id, [&promise](std::string const& error, std::string const& player, long long levelId,
                           std::string const& recording, std::string const& level) {
                promise.set_value(Download{error, player, recording, level, levelId});
            });
        return Wait(future);
    }

    // Blocks like DownloadRun. Uploads that the client declines to send also have to reach the
    // callback, as the tests without a token wait here for their status 0.
    Send SendRun(long long levelId, std::string const& recording)
    {
        std::promise<Send> promise;
        auto future = promise.get_future();
        BackendSendRun(levelId, recording,
                       [&promise](int status, bool stored, std::string const& error) {
                           promise.set_value(Send{status, stored, error});
                       });
        return Wait(future);
    }

    PlazzoTestService service;
};

TEST_F(BackendTest, ConfigurationFileLinesBlanksCommentsAndUnknownKeys)
{
    WriteConfig(
        "  url =  http://127.0.0.1:9/api/v1//  \r\n"
        "# url = http://commented.out\n"
        "user = ada lovelace\t\n"
        "a line without an equals sign\n"
        "URL=http://capitals.example\n");
    StartBackendPlazzo();
    EXPECT_EQ(BackendConfiguration().url, "http://127.0.0.1:9/api/v1");
    EXPECT_EQ(BackendConfiguration().user, "ada lovelace");
    EXPECT_EQ(LinesHolding("Backend: backend.cfg: unknown setting \"URL\""), 1);
    EXPECT_EQ(
        LinesHolding(
            "Plazzo: levels from the backend at http://127.0.0.1:9/api/v1 (from backend.cfg), with a user and password"),
        1);
    EXPECT_EQ(LinesHolding("without"), 0) << "a line without '=' is ignored silently";
}

TEST_F(BackendTest, EnvironmentOverridesTheFileWhenNotEmpty)
{
    WriteConfig("url=http://127.0.0.1:9/from-file\n");
    // An empty variable counts as not set, so the address from the file stands.
    setenv("VZD_API_URL", "", 1);
    StartBackendPlazzo();
    EXPECT_EQ(BackendConfiguration().url, "http://127.0.0.1:9/from-file");

    // The file stays in place with its own address, so the second start finds both sources filled
    // and has to choose. Clearing the console makes the count below cover that start alone.
    ResetBackendPlazzoForTesting();
    ConsoleLines().clear();
    setenv("VZD_API_URL", "https://levels.example/api/v1/", 1);
    StartBackendPlazzo();
    EXPECT_EQ(BackendConfiguration().url, "https://levels.example/api/v1");
    EXPECT_EQ(LinesHolding("(from VZD_API_URL)"), 1);
}

TEST_F(BackendTest, AnAddressOfSlashesOnlyLeavesTheClientOffWithoutABuiltInService)
{
    // Trimming the slashes from "///" leaves an empty address, which is the same as having none.
    // The client then stays off and doesn't keep the user from the file either, although that line
    // is valid by itself.
    WriteConfig("url=///\nuser=ada\npassword=pw\n");
    StartBackendPlazzo();
    EXPECT_FALSE(IsBackendPlazzo());
    EXPECT_EQ(BackendConfiguration().user, "");
    EXPECT_EQ(LinesHolding("Plazzo:"), 0);
}

TEST_F(BackendTest, APasswordInTheFileStaysThereWhenNoStoreKeepsSecrets)
{
    // The console capture keeps the credential store in memory only: moving the password out
    // of the file would lose it at the next start.
    WriteConfig("url=http://127.0.0.1:9\npassword=s3cret\n");
    StartBackendPlazzo();
    EXPECT_EQ(BackendConfiguration().password, "s3cret");
    EXPECT_NE(settingstest::FileText("sandbox://backend.cfg").find("password=s3cret"),
              std::string::npos);
    EXPECT_EQ(LinesHolding("stays in the file"), 1);
    EXPECT_EQ(LinesHolding("s3cret"), 0) << "the password is never printed";
}

// The file that holds the account is made readable by its owner only when it is wider; a
// narrower mode is left as it is.
TEST_F(BackendTest, TheConfigurationFileIsKeptToItsOwner)
{
    std::string const path = Common::FixPath("sandbox://backend.cfg").c();
    // told is the number of extra console lines that a change of mode brings. 0400 must stay 0400,
    // since setting 0600 would give the owner a write permission that was taken away. It is also
    // the last case, so no later turn has to write over a read-only file.
    struct
    {
        mode_t given, kept;
        int told;
    } const cases[] = {
        {0644, 0600, 1}, {0666, 0600, 1}, {0640, 0600, 1}, {0600, 0600, 0}, {0400, 0400, 0}};
    for (auto const& c : cases)
    {
        ResetBackendPlazzoForTesting();
        ConsoleLines().clear();
        WriteConfig("url=http://127.0.0.1:9\npassword=s3cret\n");
        // Comes after the write, so that the start sees exactly the mode of this case, whatever
        // mode the file was written with.
        ASSERT_EQ(chmod(path.c_str(), c.given), 0);
        StartBackendPlazzo();
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The mask takes off the file type bits that st_mode also holds, leaving the nine
        // permission bits.
        EXPECT_EQ(info.st_mode & 0777, c.kept) << std::oct << c.given;
        // One line with these words is printed at each of these starts, changed or not. A file at
        // 0644 therefore gives 1 + 1 = 2 lines, and one at 0400 gives 0 + 1 = 1.
        EXPECT_EQ(LinesHolding("readable by its owner only"), c.told + 1) << std::oct << c.given;
    }
}

TEST_F(BackendTest, PercentEncodingAndTagNames)
{
    // A blank becomes %20 and not a plus sign. Colon, at sign and slash have to be encoded because
    // they separate the parts of an address: a raw "p:w@x/y" in front of the host would end the
    // userinfo at the wrong place. The last value is one letter of two UTF-8 bytes, each encoded
    // by itself. Both are above 0x7F, so a signed char must not be widened with its sign.
    EXPECT_EQ(URLEncode("ada l"), "ada%20l");
    EXPECT_EQ(URLEncode("p:w@x/y"), "p%3Aw%40x%2Fy");
    EXPECT_EQ(URLEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(URLEncode("\xc3\xa9"), "%C3%A9");

    EXPECT_EQ(BackendTagNames(0), "");
    // Bits 0 and 2 are set, and their names are joined by a comma, lowest bit first. Bit 13 still
    // has a name. Bits 14 to 63 have none and add nothing, not even a comma.
    EXPECT_EQ(BackendTagNames(0b101), "kids,hard");
    EXPECT_EQ(BackendTagNames(1ull << 13), "glitchy");
    EXPECT_EQ(BackendTagNames(~0ull << 14), "");
}

TEST_F(BackendTest, OnlyPrivateAddressesMayCarryTheAccountOrTheToken)
{
    struct Case
    {
        char const* url;
        bool allowed;
    };
    for (Case c :
         {Case{"https://levels.example/api/v1", true}, Case{"HTTPS://levels.example", true},
          Case{"http://127.0.0.1:8080/api/v1", true}, Case{"http://localhost/api", true},
          Case{"http://[::1]:80/api", true}, Case{"127.0.0.1:8080/api/v1", true},
          Case{"http://levels.example/api/v1", false}, Case{"levels.example/api/v1", false},
          Case{"http://127.0.0.1.evil.example/api", false},
          Case{"http://127.0.0.1@evil.example/", false}, Case{"ftp://127.0.0.1/", false}})
        EXPECT_EQ(BackendAddressIsPrivate(c.url), c.allowed) << c.url;
}

TEST_F(BackendTest, TheAccountIsNotSentOverPlainHttpToAnotherMachine)
{
    setenv("VZD_API_URL", "http://levels.example/api/v1", 1);
    setenv("VZD_API_USER", "ada", 1);
    StartBackendPlazzo();
    // Names under .example are reserved and belong to no real server, so the download fails in any
    // case. The player gets the ordinary message, and the reason is told in the console.
    Download d = DownloadRun(kRun);
    EXPECT_EQ(d.error, "THIS REPLAY ISN'T THERE (ANY MORE).");
    EXPECT_EQ(LinesHolding(
                  "not sending the account over plain http to http://levels.example/api/v1/runs/"),
              1);
}

TEST_F(BackendTest, ARunDownloadsInThreeRequests)
{
    StartService("ada l");
    // The length is given because the third byte is zero: built from the literal alone, the string
    // would end after two bytes. The zero and 0xFF show that the recording passes through as raw
    // bytes.
    std::string recording("\x08\x04\0rec\xff", 7);
    // The level id is a string here and a number in the failure test below; the client takes both.
    service.Can("GET", "/api/v1/runs/" + kRun, 200,
                "{\"player\":\"bea\",\"level\":{\"id\":\"4711\"}}");
    service.Can("GET", "/api/v1/runs/" + kRun + "/recording", 200, recording, "slow");
    service.Can("GET", "/api/v1/runs/" + kRun + "/level", 200, "VZDL\x01level");
    Download d = DownloadRun(kRun);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.player, "bea");
    EXPECT_EQ(d.levelId, 4711);
    EXPECT_EQ(d.recording, recording);
    EXPECT_EQ(d.level, "VZDL\x01level");
    std::vector<CapturedRequest> requests = service.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The level is asked for last, after the facts and the recording.
    EXPECT_EQ(requests[2].path, "/api/v1/runs/" + kRun + "/level");
    EXPECT_EQ(requests[0].headers["User-Agent"], "Mozilla/5.0");
    // rfind with position 0 tests whether the value starts with the text, without searching
    // further.
    EXPECT_EQ(requests[0].headers["Authorization"].rfind("Basic ", 0), 0u)
        << "the account travels as userinfo";
    // Looking for "ada" covers the plain user "ada l" as well as its encoded form "ada%20l".
    for (std::string const& line : ConsoleLines())
        EXPECT_EQ(line.find("ada"), std::string::npos) << line;
}

TEST_F(BackendTest, RunDownloadFailuresAreToldInThePlayersWords)
{
    StartService();
    std::string const facts = "/api/v1/runs/" + kRun;
    std::string const good = "{\"player\":\"bea\",\"level\":{\"id\":1}}";
    struct Case
    {
        char const* name;
        int factsStatus;
        std::string factsBody;
        int recordingStatus;
        std::string recordingBody;
        std::string recordingMode;
        int levelStatus;
        std::string levelBody;
        char const* error;
    };
    // Each case breaks one of the three requests and leaves the others good, so the message shows
    // where the download stopped: three cases fail at the facts, four at the recording and two at
    // the level. Facts with status 200 still fail when the body isn't JSON or holds an error
    // member.
    std::vector<Case> cases = {
        {"no run", 404, "", 200, "r", "normal", 200, "l", "THIS REPLAY ISN'T THERE (ANY MORE)."},
        {"facts not JSON", 200, "<html>hi</html>", 200, "r", "normal", 200, "l",
         "THIS REPLAY ISN'T THERE (ANY MORE)."},
        {"error object", 200, "{\"error\":\"gone\"}", 200, "r", "normal", 200, "l",
         "THIS REPLAY ISN'T THERE (ANY MORE)."},
        {"error page for the recording", 200, good, 503, "<html>busy</html>", "normal", 200, "l",
         "THE REPLAY'S RECORDING COULDN'T BE LOADED."},
        {"empty recording", 200, good, 200, "", "normal", 200, "l",
         "THE REPLAY'S RECORDING COULDN'T BE LOADED."},
        {"dropped recording", 200, good, 200, std::string(4000, 'r'), "drop", 200, "l",
         "THE REPLAY'S RECORDING COULDN'T BE LOADED."},
        {"endless recording", 200, good, 200, "r", "endless", 200, "l",
         "THE REPLAY'S RECORDING COULDN'T BE LOADED."},
        {"forbidden level", 200, good, 200, "r", "normal", 403, "denied",
         "THE REPLAY'S LEVEL COULDN'T BE LOADED."},
        {"rate-limited level", 200, good, 200, "r", "normal", 429, "{\"error\":\"slow down\"}",
         "THE REPLAY'S LEVEL COULDN'T BE LOADED."},
    };
    for (Case const& c : cases)
    {
        // All three answers are set again on each turn, so nothing broken by the case before is
        // left over.
        service.Can("GET", facts, c.factsStatus, c.factsBody);
        service.Can("GET", facts + "/recording", c.recordingStatus, c.recordingBody,
                    c.recordingMode);
        service.Can("GET", facts + "/level", c.levelStatus, c.levelBody);
        Download d = DownloadRun(kRun);
        EXPECT_EQ(d.error, c.error) << c.name;
        // A failure hands over nothing partial. In the last two cases the recording had arrived
        // and the facts had named level 1, yet the callback gets an empty recording and level 0.
        EXPECT_EQ(d.recording, "") << c.name;
        EXPECT_EQ(d.levelId, 0) << c.name;
    }
    EXPECT_GE(LinesHolding("is not JSON (is VZD_API_URL the API address, ending in /api/v1?)"), 1);
    EXPECT_GE(LinesHolding("/runs/" + kRun + "/recording: HTTP status 503"), 1);
    // 16777216 bytes are 16 MiB. The endless answer has no end of its own, so this limit is what
    // stops the transfer.
    EXPECT_GE(LinesHolding("/runs/" + kRun + "/recording is larger than 16777216 bytes: refused"),
              1);

    // An endless level is cut at the largest level the game loads.
    service.Can("GET", facts, 200, good);
    service.Can("GET", facts + "/recording", 200, "r");
    service.Can("GET", facts + "/level", 200, "l", "endless");
    EXPECT_EQ(DownloadRun(kRun).error, "THE REPLAY'S LEVEL COULDN'T BE LOADED.");
    EXPECT_GE(LinesHolding("/runs/" + kRun + "/level is larger than " +
                           std::to_string(kLevelFileMaxBytes) + " bytes: refused"),
              1);

    // In order: 35 characters, 37 characters, 36 characters of which the last isn't a hex digit,
    // and 36 dashes. The id test looks at the length and the characters but not at where the
    // dashes stand, so the last one passes it and fails later with another message.
    for (std::string id :
         {kRun.substr(1), kRun + "0", std::string(35, '0') + "g", std::string(36, '-')})
    {
        service.Requests();
        Download d = DownloadRun(id);
        if (id == std::string(36, '-'))
            EXPECT_NE(d.error, "THIS ISN'T A LINK TO A REPLAY.") << "36 dashes pass the id test";
        else
            EXPECT_EQ(d.error, "THIS ISN'T A LINK TO A REPLAY.") << id;
    }
}

TEST_F(BackendTest, AWonRunIsUploadedAsMultipartWithTheLoginToken)
{
    apptest::TestApp app;
    app.mSessionToken = "tok-123";
    // An account is configured as well, so that the check of the Authorization header shows the
    // token taking its place.
    StartService("ada");
    // A zero byte, a line break and two dashes resemble the multipart framing. They have to arrive
    // unchanged, which a body built as a C string or split into lines wouldn't manage.
    std::string recording("\x08\x04\0\r\n--x", 8);
    // Level ids can be negative, and the minus sign goes into the path as it is.
    service.Can("POST", "/api/v1/levels/-42/runs", 200, "{\"stored\":true}");
    Send s = SendRun(-42, recording);
    EXPECT_EQ(s.status, 200);
    EXPECT_TRUE(s.stored);
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(LinesHolding("Backend: POST"), 0);

    std::vector<CapturedRequest> requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    CapturedRequest& post = requests[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.headers["Authorization"], "Bearer tok-123") << "the token, and no account";
    EXPECT_EQ(post.headers["Accept"], "application/json");
    std::string type = post.headers["Content-Type"];
    std::string const prefix = "multipart/form-data; boundary=----VZDRun";
    ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
    std::string digits = type.substr(prefix.size());
    EXPECT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
    // The boundary is everything after the first equals sign: "----VZDRun" and the digits. In the
    // body two more dashes go in front of it, and the closing one has another two behind it.
    std::string boundary = type.substr(type.find('=') + 1);
    std::string expected =
        "--" + boundary + "\r\n" +
        "Content-Disposition: form-data; name=\"recording\"; filename=\"run.vzdrec\"\r\n" +
        "Content-Type: application/octet-stream\r\n\r\n" + recording + "\r\n--" + boundary +
        "--\r\n";
    EXPECT_EQ(post.body, expected);
}

TEST_F(BackendTest, UploadAnswersAreSortedByStatusAndMembers)
{
    apptest::TestApp app;
    app.mSessionToken = "tok";
    StartService();
    struct Case
    {
        int status;
        std::string body;
        bool stored;
        char const* error;
        bool line;
    };
    // stored is true for the JSON value true and for the string "true", but not for "yes". 200 and
    // 202 print nothing. The other statuses here print one line, even 201, whose win was stored.
    // An answer that isn't JSON gives an empty error text.
    for (Case c : {Case{200, "{\"stored\":\"yes\"}", false, "", false},
                   Case{200, "{\"stored\":\"true\"}", true, "", false},
                   Case{202, "", false, "", false}, Case{201, "{\"stored\":true}", true, "", true},
                   Case{401, "{\"error\":\"log in again\"}", false, "log in again", true},
                   Case{403, "{\"error\":\"banned\"}", false, "banned", true},
                   Case{429, "{\"error\":\"slow down\"}", false, "slow down", true},
                   Case{503, "<html>down</html>", false, "", true}})
    {
        ConsoleLines().clear();
        service.Can("POST", "/api/v1/levels/7/runs", c.status, c.body);
        Send s = SendRun(7, "rec");
        EXPECT_EQ(s.status, c.status) << c.body;
        EXPECT_EQ(s.stored, c.stored) << c.body;
        EXPECT_EQ(s.error, c.error) << c.body;
        // With an empty error the expected line ends in a blank after the status, as in "503 ".
        std::string line =
            "Backend: POST /levels/7/runs: " + std::to_string(c.status) + " " + c.error;
        EXPECT_EQ(LinesHolding(line), c.line ? 1 : 0) << c.body;
    }
    ConsoleLines().clear();
    // A connection dropped in the middle of the answer is a failed transfer: status 0.
    service.Can("POST", "/api/v1/levels/7/runs", 200, std::string(1000, '{'), "drop");
    Send dropped = SendRun(7, "rec");
    EXPECT_EQ(dropped.status, 0);
    EXPECT_FALSE(dropped.stored);
    EXPECT_EQ(LinesHolding("Backend: POST /levels/7/runs: 0"), 1);
}

TEST_F(BackendTest, NoUploadWithoutATokenOrOverPlainHttpToAnotherMachine)
{
    apptest::TestApp app;
    StartService();
    Send s = SendRun(7, "rec");
    // Status 0 is also what a failed transfer gives, so a caller can't tell the two apart by
    // status. The empty request list shows that nothing went out.
    EXPECT_EQ(s.status, 0);
    EXPECT_TRUE(service.Requests().empty());

    app.mSessionToken = "tok";
    // The address is read when the client starts, so the new variable needs a reset and another
    // start to count.
    ResetBackendPlazzoForTesting();
    setenv("VZD_API_URL", "http://levels.example/api/v1", 1);
    StartBackendPlazzo();
    s = SendRun(7, "rec");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(LinesHolding("not sending the login token over plain http"), 1);
}

TEST_F(BackendTest, BestTimesAreReadFromTheirArray)
{
    StartService();
    // ticks may be a string or a number. The second entry has no deaths and no run, and its deaths
    // are read as 0.
    service.Can(
        "GET", "/api/v1/levels/5/highscores", 200,
        "{\"highscores\":[{\"player\":\"ada\",\"ticks\":\"1234\",\"deaths\":2,\"run\":\"r1\"},"
        "{\"player\":\"bea\",\"ticks\":99}]}");
    std::promise<std::pair<bool, std::vector<BackendHighscore>>> promise;
    auto future = promise.get_future();
    BackendGetHighscores(5, [&promise](bool ok, std::vector<BackendHighscore> const& list) {
        promise.set_value({ok, list});
    });
    auto [ok, list] = Wait(future);
    EXPECT_TRUE(ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].player, "ada");
    EXPECT_EQ(list[0].ticks, 1234);
    EXPECT_EQ(list[0].deaths, 2);
    EXPECT_EQ(list[0].run, "r1");
    EXPECT_EQ(list[1].deaths, 0);

    // A plain variable is enough here, as the callback runs before BackendGetHighscores returns. A
    // request that went out would leave it false at the check.
    bool called = false;
    BackendGetHighscores(0, [&called](bool ok, std::vector<BackendHighscore> const& list) {
        called = !ok && list.empty();
    });
    EXPECT_TRUE(called) << "level 0 fails at once";
}

TEST_F(BackendTest, BestTimesFailOnEveryKindOfBadAnswer)
{
    StartService("ada lovelace");
    setenv("VZD_API_PASSWORD", "se:cret", 1);
    // StartService has already started the client without a password. The address and the user are
    // still in the environment, so this second start picks up all three.
    ResetBackendPlazzoForTesting();
    StartBackendPlazzo();
    struct Case
    {
        int status;
        std::string body;
        std::string mode;
        bool ok;
        size_t count;
    };
    // 200, 201 and 202 succeed when the body is a JSON object without an error member, and a
    // missing list then counts as an empty one. A 401 fails even though its body holds a usable
    // list.
    std::vector<Case> const cases = {
        {200, "{\"highscores\":[{\"player\":\"ada\",\"ticks\":5}]}", "normal", true, 1},
        {200, "{\"highscores\":[{\"player\":\"ada\",\"ticks\":5}]}", "slow", true, 1},
        {201, "{\"highscores\":[]}", "normal", true, 0},
        {202, "{}", "normal", true, 0},
        {200, "", "normal", false, 0},
        {200, "{\"error\":\"no such level\"}", "normal", false, 0},
        {200, "<html>a portal</html>", "normal", false, 0},
        {200, "highscores", "normal", false, 0},
        {401, "{\"highscores\":[{\"player\":\"x\"}]}", "normal", false, 0},
        {403, "", "normal", false, 0},
        {429, "{\"error\":\"slow down\"}", "normal", false, 0},
        {503, "<html>down</html>", "normal", false, 0},
        {200, std::string(5000, '['), "drop", false, 0},
        {200, "{\"highscores\":[", "endless", false, 0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.mode + " " + c.body.substr(0, 40));
        service.Can("GET", "/api/v1/levels/5/highscores", c.status, c.body, c.mode);
        std::promise<std::pair<bool, size_t>> promise;
        auto future = promise.get_future();
        BackendGetHighscores(5, [&promise](bool ok, std::vector<BackendHighscore> const& list) {
            promise.set_value({ok, list.size()});
        });
        auto [ok, count] = Wait(future);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) EXPECT_EQ(count, c.count);
    }
    // The account went with every request (as userinfo, which reaches the service as a Basic
    // authorization) and never into a console or game-log line.
    for (CapturedRequest const& request : service.Requests())
        EXPECT_EQ(request.headers.at("Authorization").rfind("Basic ", 0), 0u);
    // The password has a colon, so its encoded form differs from the plain one, and both are
    // looked for.
    for (std::string const& line : ConsoleLines())
    {
        EXPECT_EQ(line.find("ada"), std::string::npos) << line;
        EXPECT_EQ(line.find("se:cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("se%3Acret"), std::string::npos) << line;
    }
    unsetenv("VZD_API_PASSWORD");
}

TEST_F(BackendTest, ListingsKeepTheLastListAndTheLastValueOfAKey)
{
    StartService();
    BackendRememberLevel(9, {{"NAME", "First"}});
    // The second call replaces the whole list for level 9 instead of adding to it. Inside a list
    // the later NAME wins. A key or a level that isn't known gives an empty text.
    BackendRememberLevel(9, {{"NAME", "Goo Falls"}, {"AUTHOR", "ada"}, {"NAME", "Goo Falls 2"}});
    EXPECT_EQ(BackendPlazzoListing(9, "NAME"), "Goo Falls 2");
    EXPECT_EQ(BackendPlazzoListing(9, "AUTHOR"), "ada");
    EXPECT_EQ(BackendPlazzoListing(9, "TAGS"), "");
    EXPECT_EQ(BackendPlazzoListing(10, "NAME"), "");
    ResetBackendPlazzoForTesting();
    BackendRememberLevel(9, {{"NAME", "Kept while off"}});
    EXPECT_EQ(BackendPlazzoListing(9, "NAME"), "") << "an unconfigured client answers nothing";
}

}  // namespace
