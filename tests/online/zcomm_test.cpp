// The ZComm query client and its request builders: every builder's URL, the placeholder host,
// chains, progress, the markup answer, the command queue, Pending, the base URL in front of bare
// paths over a real HTTP server on 127.0.0.1, and account data kept off plain http.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "engine/zarn_string_std.h"
#include "online/zcomm.h"
#include "platform/http_test_server.h"
#include "platform/os_http.h"

namespace
{

using namespace ZComm;

// URLs in the order in which the hooks below saw them; a declined query therefore appears once for
// each hook it reached. SetUp clears the list.
std::vector<std::string> gSeen;
// Not reset by SetUp, so a test that installs AnsweringServer sets it first.
std::string gRemoteAnswer;

// Returning true claims the query, so it goes no further and finishes with an empty response.
bool RecordingServer(ZarnworksQuery* query)
{
    gSeen.push_back(query->url.c());
    return true;
}

// Returning false leaves the query to the next stage, the remote server hook.
bool DecliningServer(ZarnworksQuery* query)
{
    gSeen.push_back(query->url.c());
    return false;
}

// Answers every query with gRemoteAnswer, as a game's own server connection would.
void AnsweringServer(QueryRef query)
{
    gSeen.push_back(query->url.c());
    query->response.WriteRaw(gRemoteAnswer.data(), static_cast<int>(gRemoteAnswer.size()));
    // A remote hook returns nothing, so it has to report the end of the query itself.
    FinishRemoteQuery(query);
}

// ForwardingServer uses this without a check, so it must point to a running server as long as that
// hook is installed.
TestHttpServer* gServer = nullptr;

// Carries each query over the engine's HTTP layer to the test server's echo page, the request
// path (after the placeholder endpoint) URL-encoded in its query text.
void ForwardingServer(QueryRef query)
{
    std::string path = query->url.c() + DefaultEndpoint().Len();
    // Encoding keeps the path's own question mark and ampersands inside the single request value.
    String url = FromStdString(gServer->Url("/echo?request=")) + FromStdString(path).GetURLEncode();
    query->response.Download(url, nullptr);
    FinishRemoteQuery(query);
}

// The server hooks, base URL and ignore filter are state of the whole process, not of a test
// object. SetUp brings them to known values, and TearDown removes the hooks and the base URL again
// so that none outlives its test.
class ZCommTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        Network_Core::Startup();
        gSeen.clear();
        SetLocalServer(nullptr);
        SetRemoteServer(nullptr);
        SetURL(String(""));
        SetIgnoreFilter(0);
    }
    void TearDown() override
    {
        SetLocalServer(nullptr);
        SetRemoteServer(nullptr);
        SetURL(String(""));
    }
    apptest::TestApp app;
};

// One row of the table that three tests walk: the expected text after the placeholder host, a call
// that builds and sends the query, and the origin the query must carry.
struct BuilderCase
{
    char const* path;
    // The argument is the user data pointer, which the builder has to hand on unchanged to the
    // query.
    std::function<QueryRef(void*)> build;
    QueryOrigin origin;
};

// Gives one row for each request. The rows call the builders only when a test runs them, so hooks
// and the ignore filter must be set before that. The buffers and ID lists are static because the
// lambdas use them after this function has returned.
std::vector<BuilderCase> Builders()
{
    static IOBuffer level;
    static IOBuffer preview;
    static Array<int> ids;
    static Array<int> none;
    // The statics are filled on the first call only; a second fill would append the bytes and IDs
    // again.
    if (level.GetLength() == 0)
    {
        level.WriteRaw("LEVELBYTES", 10);
        preview.WriteRaw("PICTURE", 7);
        for (int id : {3, 17, 5}) ids.Add(id);
    }
    // Fills the arguments whose value must not show up in the request path, such as the
    // credentials passed to login and comment.
    String s("x");
    // Rows with a bare page name expect no query text even though arguments are passed, as with
    // getlevels.jsp and its 1, 2, 3. ID lists are joined with commas, and an empty list leaves
    // "ids=" with nothing behind it. The ignore value 77 is not an argument but comes from
    // SetIgnoreFilter.
    return {
        {"gettags.jsp", [](void* u) { return LevelSharing_GetTags(u); },
         OriginOf(&LevelSharing_GetTags)},
        {"login.jsp", [=](void* u) { return LevelSharing_Login(s, s, u); },
         OriginOf(&LevelSharing_Login)},
        {"hello.jsp?username=ann%20b&password=p%26w",
         [](void* u) { return LevelSharing_Hello(String("ann b"), String("p&w"), String("z"), u); },
         OriginOf(&LevelSharing_Hello)},
        {"clearcommand.jsp", [=](void* u) { return ClearCommand(s, s, u); },
         OriginOf(&ClearCommand)},
        {"getlevels.jsp", [](void* u) { return LevelSharing_GetLevels(1, 2, 3, u); },
         OriginOf(&LevelSharing_GetLevels)},
        {"getnewlevels.jsp?since=2024-01-01%2010%3a00&start=5&count=10&filter=12345678901&ignore="
         "77",
         [](void* u) {
             // The filter 12345678901 does not fit in 32 bits, so it shows that the value is
             // carried as 64 bits. The space and colon in the date must come out as %20 and %3a.
             return LevelSharing_GetNewLevels(String("2024-01-01 10:00"), 5, 10, 12345678901LL, u);
         },
         OriginOf(&LevelSharing_GetNewLevels)},
        {"gethotlevels.jsp?start=0&count=20&filter=-1&ignore=77",
         [](void* u) { return LevelSharing_GetHotLevels(0, 20, -1, u); },
         OriginOf(&LevelSharing_GetHotLevels)},
        {"getstarlevels.jsp?start=1&count=2&filter=3&ignore=77",
         [](void* u) { return LevelSharing_GetStarLevels(1, 2, 3, u); },
         OriginOf(&LevelSharing_GetStarLevels)},
        {"getrandomlevels.jsp?start=4&count=5&filter=6&ignore=77",
         [](void* u) { return LevelSharing_GetRandomLevels(4, 5, 6, u); },
         OriginOf(&LevelSharing_GetRandomLevels)},
        {"searchlevels.jsp?name=big%20%26%20bad&author=zed&newest=1&start=0&count=9&filter=0&"
         "ignore=77",
         [](void* u) {
             // The ampersand inside the name has to be encoded, or the server would take the rest
             // of the name for another parameter. The flag true becomes newest=1.
             return LevelSharing_SearchLevels(String("big & bad"), String("zed"), true, 0, 9, 0, u);
         },
         OriginOf(&LevelSharing_SearchLevels)},
        {"getcomments.jsp?id=42", [](void* u) { return LevelSharing_GetComments(42, u); },
         OriginOf(&LevelSharing_GetComments)},
        {"downloadlevel.jsp?id=7", [](void* u) { return LevelSharing_DownloadLevel(7, u); },
         OriginOf(&LevelSharing_DownloadLevel)},
        {"downloadlevelinfo.jsp?id=8", [](void* u) { return LevelSharing_DownloadLevelInfo(8, u); },
         OriginOf(&LevelSharing_DownloadLevelInfo)},
        {"downloadlevelpreview.jsp?id=9",
         [](void* u) { return LevelSharing_DownloadLevelPreview(9, u); },
         OriginOf(&LevelSharing_DownloadLevelPreview)},
        {"uploadlevelnopreview.jsp",
         [=](void* u) { return LevelSharing_UploadLevelNoPreview(s, s, s, 1, level, s, u); },
         OriginOf(&LevelSharing_UploadLevel)},
        {"publishlevel.jsp?name=my%20level&tags=5&replaces=-1&level=a%2fb&recording=c%3dd",
         [](void* u) {
             // Bits 31 and 40 are set on top of 5, and the expected path has tags=5, so the
             // builder drops both. The slash and equals sign in the two texts are encoded as %2f
             // and %3d.
             return LevelSharing_Publish(String("my level"), (1LL << 31) | (1LL << 40) | 5, -1,
                                         String("a/b"), String("c=d"), u);
         },
         OriginOf(&LevelSharing_Publish)},
        {"playedlevel.jsp?id=11", [](void* u) { return LevelSharing_PlayedLevel(11, u); },
         OriginOf(&LevelSharing_PlayedLevel)},
        {"wonlevel.jsp?id=12", [](void* u) { return LevelSharing_WonLevel(12, u); },
         OriginOf(&LevelSharing_WonLevel)},
        {"getlocalstats.jsp?ids=3,17,5",
         [=](void* u) { return LevelSharing_GetLocalStats(s, s, ids, u); },
         OriginOf(&LevelSharing_GetLocalStats)},
        {"getlocalstats.jsp?ids=",
         [=](void* u) { return LevelSharing_GetLocalStats(s, s, none, u); },
         OriginOf(&LevelSharing_GetLocalStats)},
        {"getlevelstats.jsp?ids=3,17,5", [](void* u) { return LevelSharing_GetLevelStats(ids, u); },
         OriginOf(&LevelSharing_GetLevelStats)},
        {"vote.jsp?id=13&vote=-1", [](void* u) { return LevelSharing_Vote(13, -1, u); },
         OriginOf(&LevelSharing_Vote)},
        {"comment.jsp?id=14&comment=nice!",
         [=](void* u) { return LevelSharing_Comment(s, s, 14, String("nice!"), u); },
         OriginOf(&LevelSharing_Comment)},
        {"deletelevel.jsp?id=15", [=](void* u) { return LevelSharing_DeleteLevel(s, s, 15, u); },
         OriginOf(&LevelSharing_DeleteLevel)},
        {"recoveraccount.jsp?username=ann%40home",
         [](void* u) { return LevelSharing_Recover(String("ann@home"), u); },
         OriginOf(&LevelSharing_Recover)},
        {"sendactivation.jsp", [=](void* u) { return LevelSharing_SendActivation(s, u); },
         OriginOf(&LevelSharing_SendActivation)},
        {"createaccount.jsp?username=ann&password=s%20e&email=a%40b.c&claim=1",
         [](void* u) {
             // The flag true is written as claim=1, and the space and the at sign are encoded.
             return LevelSharing_CreateAccount(String("ann"), String("s e"), String("a@b.c"), true,
                                               u);
         },
         OriginOf(&LevelSharing_CreateAccount)},
        {"serve.jsp?request=top%20list&page=2&size=3",
         [=](void* u) {
             // The request name is encoded, but the last text is appended as it stands, so the
             // caller supplies its ampersands and any encoding.
             return LevelSharing_Serve(s, s, String("top list"), String("&page=2&size=3"), u);
         },
         OriginOf(&LevelSharing_Serve)},
        {"sendsecretcode.jsp", [=](void* u) { return SendSecretCode(s, u); },
         OriginOf(&SendSecretCode)},
        {"boostlevel.jsp", [=](void* u) { return LevelSharing_Boost(s, s, 1, 'c', s, u); },
         OriginOf(&LevelSharing_Boost)},
        {"getguid.jsp", [=](void* u) { return GetGUID(s, u); }, OriginOf(&GetGUID)},
        {"reportabuse.jsp?id=16&reason=rude%20words",
         [](void* u) { return LevelSharing_ReportAbuse(16, String("rude words"), u); },
         OriginOf(&LevelSharing_ReportAbuse)},
        {"log.jsp", [=](void* u) { return Log(s, u); }, OriginOf(&Log)},
        {"senddata.jsp", [=](void* u) { return SendData(level, s, s, u); }, OriginOf(&SendData)},
        {"reportdeviceid.jsp", [=](void* u) { return ReportDeviceID(s, u); },
         OriginOf(&ReportDeviceID)},
    };
}

TEST_F(ZCommTest, EveryBuilderWritesItsRequestToThePlaceholderHost)
{
    // The expected paths contain ignore=77, so the filter has to be set before the first builder
    // runs.
    SetIgnoreFilter(77);
    SetLocalServer(RecordingServer);
    int user = 0;
    for (BuilderCase const& c : Builders())
    {
        // Cleared for each row, so that a size of 1 proves that this builder sent exactly one
        // query.
        gSeen.clear();
        QueryRef query = c.build(&user);
        ASSERT_EQ(gSeen.size(), 1u) << c.path;
        EXPECT_EQ(gSeen[0], std::string("http://zcomm.invalid/") + c.path);
        EXPECT_EQ(query->userData, &user) << c.path;
        EXPECT_EQ(query->origin, c.origin) << c.path;
        // The local hook claimed the query, so it is finished by the time the builder returns.
        EXPECT_TRUE(query->done) << c.path;
    }
}

// With neither hook set, a query to the placeholder host ends inside the builder call with full
// progress and no data, so callers need no special case for a missing server.
TEST_F(ZCommTest, WithoutAHookEveryBuilderFinishesAtOnceWithAnEmptyAnswer)
{
    for (BuilderCase const& c : Builders())
    {
        QueryRef query = c.build(nullptr);
        EXPECT_TRUE(query->done) << c.path;
        EXPECT_FLOAT_EQ(query->progress, 1.0f) << c.path;
        EXPECT_EQ(query->response.GetLength(), 0) << c.path;
        // A finished query no longer stands as the owner of its response buffer.
        EXPECT_FALSE(query->response.owner) << c.path;
    }
    QueryRef query = NewQuery();
    query->url = DefaultEndpoint() + "anything";
    bool finished = false;
    // Stores the opposite of done, so the flag ends up true only if the callback ran and ran
    // before done was set.
    query->onFinished = [&finished](QueryRef q) { finished = !q->done; };  // runs before done
    ZCCompatibleSend(query);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(query->done);
    // The local variable holds the last reference. A further one kept by the sender or by the
    // query itself would keep the object from being freed.
    EXPECT_EQ(query.use_count(), 1);  // no reference of its own left behind
}

TEST_F(ZCommTest, BuildersReachAServerThroughTheHttpLayerWhenAHookCarriesThem)
{
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    gServer = &server;
    SetIgnoreFilter(77);
    SetRemoteServer(ForwardingServer);
    for (BuilderCase const& c : Builders())
    {
        QueryRef query = c.build(nullptr);
        // ForwardingServer downloads and finishes within the send, so no waiting loop is needed
        // here.
        ASSERT_TRUE(query->done) << c.path;
        // The data pointer may be null for an empty answer, and a std::string must not be built
        // from null.
        std::string answer(query->response.GetData() ? query->response.GetData() : "",
                           query->response.GetLength());
        // The echo page reports the path as it received it, so the expected text is encoded the
        // same way as in ForwardingServer. The line feed at the end rejects an answer whose path
        // merely starts with the wanted one.
        std::string wanted =
            std::string("path /echo?request=") + String(c.path).GetURLEncode().c() + "\n";
        EXPECT_NE(answer.find(wanted), std::string::npos) << c.path << "\n" << answer;
    }
    // Cleared while the server still exists, so the pointer is not left dangling when the local
    // object goes.
    gServer = nullptr;
}

TEST_F(ZCommTest, TheUploadChainSendsThePreviewOnlyAfterOK)
{
    IOBuffer level;
    level.WriteRaw("LEVEL", 5);
    IOBuffer preview;
    preview.WriteRaw("PREVIEW", 7);
    SetRemoteServer(AnsweringServer);
    // Either letter case of the answer lets the chain go on. The second loop shows that the whole
    // answer must match: "OK!" and an empty answer stop it.
    for (char const* answer : {"ok", "OK"})
    {
        gSeen.clear();
        gRemoteAnswer = answer;
        QueryRef query = LevelSharing_UploadLevel(String("a"), String("b"), String("c"), 1, level,
                                                  preview, String("d"), nullptr);
        // AnsweringServer finishes a query at once, so both links have been sent before the
        // builder returns.
        EXPECT_EQ(gSeen, (std::vector<std::string>{"http://zcomm.invalid/uploadlevel.jsp",
                                                   "http://zcomm.invalid/uploadlevelpreview.jsp"}));
        // Each link carries its own upload: the level goes with the first request and the preview
        // with the second.
        EXPECT_EQ(std::string(query->upload.GetData(), 5), "LEVEL");
        EXPECT_EQ(std::string(query->next->upload.GetData(), 7), "PREVIEW");
        // The second link reports the same origin as the first, so a receiver sees one operation.
        EXPECT_EQ(query->next->origin, OriginOf(&LevelSharing_UploadLevel));
        EXPECT_TRUE(query->next->done);
    }
    for (char const* answer : {"NO", "OK!", ""})
    {
        gSeen.clear();
        gRemoteAnswer = answer;
        QueryRef query = LevelSharing_UploadLevel(String("a"), String("b"), String("c"), 1, level,
                                                  preview, String("d"), nullptr);
        EXPECT_EQ(gSeen.size(), 1u) << answer;
        // The unsent preview query is marked done with full progress as well. Otherwise a caller
        // waiting for the chain, or showing its progress, would not see it end.
        EXPECT_TRUE(query->next->done);
        EXPECT_FLOAT_EQ(query->next->progress, 1.0f);
        EXPECT_FLOAT_EQ(query->Progress(), 1.0f);
    }
}

TEST_F(ZCommTest, AChainStopsWhenContinueChainSaysSo)
{
    SetLocalServer(RecordingServer);
    QueryRef first = NewQuery();
    QueryRef second = NewQuery();
    QueryRef third = NewQuery();
    first->url = String("first");
    second->url = String("second");
    third->url = String("third");
    first->next = second;
    second->next = third;
    int later = 0;
    second->onFinished = [&later](QueryRef) { later++; };
    // Asked once the first query has finished; false drops the second and, with it, the third.
    first->continueChain = [](QueryRef) { return false; };
    ZCCompatibleSend(first);
    EXPECT_EQ(gSeen, std::vector<std::string>{"first"});
    // Skipped queries do not call onFinished, since they were never sent, but they still become
    // done.
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(second->done);
    EXPECT_TRUE(third->done);
    EXPECT_FLOAT_EQ(third->progress, 1.0f);

    QueryRef a = NewQuery();
    QueryRef b = NewQuery();
    a->next = b;
    a->progress = 1.0f;
    // Progress averages from this link to the end of the chain: (1 + 0) / 2 = 0.5 from the first,
    // and 0 from the second, which looks only forward.
    EXPECT_FLOAT_EQ(a->Progress(), 0.5f);
    EXPECT_FLOAT_EQ(b->Progress(), 0.0f);
}

TEST_F(ZCommTest, ALocalServerThatDeclinesHandsOver)
{
    SetLocalServer(DecliningServer);
    gRemoteAnswer = "remote";
    SetRemoteServer(AnsweringServer);
    QueryRef query = LevelSharing_GetTags(nullptr);
    // The same query is noted twice, first by the hook that declines and then by the one that
    // answers.
    EXPECT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(std::string(query->response.GetData(), query->response.GetLength()), "remote");
}

TEST_F(ZCommTest, BarePathsGoToTheBaseURLOverHttp)
{
    TestHttpServer server;
    ASSERT_TRUE(server.Start());
    // Sends one query and returns the answer's text. Real HTTP does not finish inside the send, so
    // the lambda polls done in 1 ms sleeps and gives up after 60000 of them, at least a minute.
    auto fetch = [](String url) {
        QueryRef query = NewQuery();
        query->url = url;
        ZCCompatibleSend(query);
        for (int i = 0; i < 60000 && !query->done; i++) OS_Core::Sleep(1);  // a hang guard
        EXPECT_TRUE(query->done);
        return std::string(query->response.GetData() ? query->response.GetData() : "",
                           query->response.GetLength());
    };
    // The base ends in a slash and the query is "echo?from=bare", so the server must see
    // "/echo?from=bare".
    SetURL(FromStdString(server.Url("/")));
    EXPECT_NE(fetch(String("echo?from=bare")).find("path /echo?from=bare\n"), std::string::npos);
    // A URL that already begins with the base, in another letter case, is sent unchanged.
    std::string upper = server.Url("/echo?from=upper");
    // Turns the four letters of "http" into capitals, as in 'h' - 'a' + 'A' = 'H'. If the
    // comparison with the base minded case, the base would be put in front a second time.
    for (size_t i = 0; i < 4; i++) upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    EXPECT_NE(fetch(FromStdString(upper)).find("path /echo?from=upper\n"), std::string::npos);
    // Without a base, a complete URL has to go out as it is.
    SetURL(String(""));
    EXPECT_NE(fetch(FromStdString(server.Url("/echo?from=whole"))).find("path /echo?from=whole\n"),
              std::string::npos);

    // An upload goes out as the body of a multipart form.
    SetURL(FromStdString(server.Url("/")));
    QueryRef upload = NewQuery();
    upload->url = String("upload");
    upload->upload.WriteRaw("BODYBYTES", 9);
    ZCCompatibleSend(upload);
    for (int i = 0; i < 60000 && !upload->done; i++) OS_Core::Sleep(1);
    std::string answer(upload->response.GetData() ? upload->response.GetData() : "",
                       upload->response.GetLength());
    EXPECT_NE(answer.find("value=BODYBYTES"), std::string::npos) << answer;
    // Once the query is done, neither its upload nor its response buffer has an owner set.
    EXPECT_FALSE(upload->upload.owner);
    EXPECT_FALSE(upload->response.owner);
}

TEST_F(ZCommTest, TheBlockingStubWalksAChain)
{
    std::vector<std::string> sent;
    // Builds a two-link chain whose customSend functions note their names in place of any network
    // transfer, then walks it. They do not finish their queries, so done can only come from the
    // stub.
    auto chain = [&sent](bool (*test)(ZarnworksQuery*, ZarnworksQuery*)) {
        QueryRef first = NewQuery();
        QueryRef second = NewQuery();
        first->customSend = [&sent](QueryRef) { sent.push_back("first"); };
        second->customSend = [&sent](QueryRef) { sent.push_back("second"); };
        first->next = second;
        first->chainCallback = test;
        ZQuery_Stub(first.get());
        // Checked after both kinds of chain, so a link that was held back must end up done as
        // well.
        EXPECT_TRUE(first->done);
        EXPECT_TRUE(second->done);
        EXPECT_FLOAT_EQ(first->Progress(), 1.0f);
    };
    // Without a callback the chain simply continues to the next link.
    chain(nullptr);
    EXPECT_EQ(sent, (std::vector<std::string>{"first", "second"}));
    sent.clear();
    // The callback's false stops the second send, and only "first" is noted.
    chain([](ZarnworksQuery*, ZarnworksQuery*) { return false; });
    EXPECT_EQ(sent, std::vector<std::string>{"first"});
}

TEST_F(ZCommTest, URLPrefixAndSettings)
{
    SetURL(String("https://levels.example/api/"));
    EXPECT_STREQ(GetURLPrefix(String("://x")).c(), "https://x");
    EXPECT_STREQ(GetURL().c(), "https://levels.example/api/");
    SetURL(String("noscheme/"));
    // A base without "://" has no scheme to take, so the whole base is put in front.
    EXPECT_STREQ(GetURLPrefix(String("tail")).c(), "noscheme/tail");
    // Both names reach the same stored filter: what one sets, the other reads.
    Plazzo_SetIgnoreFilter(99);
    EXPECT_EQ(GetIgnoreFilter(), 99);
}

TEST_F(ZCommTest, MarkupAnswersAreRecognised)
{
    QueryRef query = NewQuery();
    // All 16 characters of the marker are needed; the second query has 15 and is taken as ordinary
    // data.
    query->response.WriteRaw("->TEXTRESPONSE<-", 16);
    EXPECT_TRUE(query->IsZML());
    QueryRef shorter = NewQuery();
    shorter->response.WriteRaw("->TEXTRESPONSE<", 15);
    EXPECT_FALSE(shorter->IsZML());
}

TEST_F(ZCommTest, TheCommandQueueIsFirstInFirstOut)
{
    // An empty queue gives a null reference rather than an empty command, so callers test it
    // before use.
    EXPECT_TRUE(GetNextExecute().IsNull());
    PushExecute(String("one"));
    PushExecute(String("two"));
    // Each call also removes the entry it returns, which is why the second call gives "two".
    EXPECT_STREQ(GetNextExecute()->command.c(), "one");
    EXPECT_STREQ(GetNextExecute()->command.c(), "two");
    EXPECT_TRUE(GetNextExecute().IsNull());
}

TEST_F(ZCommTest, PendingWaitsForItsQuery)
{
    // No hook is installed, so the ping is already finished when it comes back.
    QueryRef query = Ping(nullptr);
    ASSERT_TRUE(query->done);
    int calls = 0;
    int draws = 0;
    auto* pending = new Pending(
        query, [&calls](QueryRef) { calls++; }, [&draws](CPU*) { draws++; }, nullptr);
    app.mBackgroundObjects.Add(pending);
    // No main loop runs in this test, so the update counter is stepped by hand before each update
    // of the background objects.
    app.mUpdateCount++;
    app.mBackgroundObjects.Update();
    EXPECT_EQ(calls, 1);
    // The first update finds the query done, calls back once and kills the object. A killed object
    // no longer draws, so draws stays 0.
    EXPECT_TRUE(pending->IsKilled());
    pending->Core_Draw();
    EXPECT_EQ(draws, 0);

    QueryRef later = NewQuery();
    // Despite having a callback, this query is not finished by anything here, so three updates
    // pass and calls stays at 1.
    FireAndForget(later, [&calls](QueryRef) { calls++; });
    for (int i = 0; i < 3; i++)
    {
        app.mUpdateCount++;
        app.mBackgroundObjects.Update();
    }
    EXPECT_EQ(calls, 1);
    // Finishing the query does not run the callback on its own; the next update notices it and
    // raises calls from 1 to 2.
    FinishQuery(later);
    app.mUpdateCount++;
    app.mBackgroundObjects.Update();
    EXPECT_EQ(calls, 2);
}

TEST_F(ZCommTest, CustomQueriesGoAfterTheNextDraw)
{
    int sent = 0;
    int user = 0;
    // The function passed in stands for the whole transfer, so it has to call FinishQuery itself
    // or the query would stay open.
    QueryRef query = Custom(
        [&sent](QueryRef q) {
            sent++;
            FinishQuery(q);
        },
        &user);
    app.mUpdateCount++;
    app.mBackgroundObjects.Update();
    // An update without a draw in between must not send anything.
    EXPECT_EQ(sent, 0);
    // Moving the draw counter on is what releases the query; the update that follows sends it.
    app.mDrawCount++;
    app.mUpdateCount++;
    app.mBackgroundObjects.Update();
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(query->done);
    EXPECT_EQ(query->userData, &user);
    EXPECT_EQ(query->origin, OriginOf(&Custom));
}

TEST_F(ZCommTest, AccountDataNeverGoesOverPlainHttpToAnotherHost)
{
    // Pairs a URL with the expected verdict: true when the request may be sent as it is.
    struct Case
    {
        char const* url;
        bool private_;
    } const cases[] = {
        {"http://levels.example/hello.jsp?username=a&password=b", false},
        {"HTTP://levels.example/x?TOKEN=abc", false},
        {"http://10.0.0.1:8080/x?secret=1", false},
        {"https://levels.example/hello.jsp?username=a&password=b", true},
        {"http://127.0.0.1:9000/hello.jsp?password=b", true},
        {"http://localhost/x?token=t", true},
        {"http://[::1]:80/x?token=t", true},
        {"http://levels.example/getlevels.jsp?start=1", true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(KeepsAccountDataPrivate(String(c.url)), c.private_) << c.url;
}

}  // namespace
