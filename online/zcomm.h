// ZComm: the engine's older query client for a game server, with the request builders of its
// level-sharing and account service. The game does not call it; the dynamic sprite pool fetches
// level previews through it (graphics/zarn_dynamicsprite.h, through the online layer's link).
//
// A request is a ZarnworksQuery: a URL, an optional body to upload (empty: a download), the
// answer, a progress figure, completion functions and an optional next query of a chain.
// ZCCompatibleSend starts one, in this order of preference:
//   1. its customSend, which then finishes the query itself;
//   2. the local server hook (SetLocalServer), when it answers true;
//   3. the remote server hook (SetRemoteServer), which later calls FinishRemoteQuery;
//   4. a URL holding the placeholder host kPlaceholderHost (every builder's URL does): nothing is
//      sent and the query finishes at once with an empty answer;
//   5. HTTP through IOBuffer's asynchronous transfers, with gURL put in front of a URL that does
//      not begin with it; the transfer's completion finishes the query on its worker thread.
// FinishQuery sets progress 1, rewinds the answer, calls onFinished, sets done, asks
// continueChain and chainCallback, and sends the next query of the chain or marks the rest of the
// chain finished unsent.
//
// Queries are shared through QueryRef (std::shared_ptr): a query's references travel between the
// caller's thread and the transfer's worker thread, so their count must be atomic. While a
// transfer is in flight the query keeps itself alive through its buffers' owner references.
//
// Account data stays private: a query whose URL carries a password or a token is never sent over
// plain http to any host but this machine (it finishes unsent with an empty answer, and the
// console line names neither the URL nor the secret), and the client logs no URL.
//
// Module settings (SetURL and the rest) are guarded by the client lock (ZCThreadLock).
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "app/zarn_cpu.h"
#include "engine/zarn_array.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"

namespace ZComm
{

// The host name of the default endpoint: a name that never resolves (".invalid" is reserved),
// marking a request as not to be sent over the network.
constexpr char const* kPlaceholderHost = "zcomm.invalid";
// "http://zcomm.invalid/": every builder's URL begins with it.
String DefaultEndpoint();

struct ZarnworksQuery;
using QueryRef = std::shared_ptr<ZarnworksQuery>;
using QueryFunction = std::function<void(QueryRef)>;
// Which builder made a query: the builder's address, compared with OriginOf(&Builder).
using QueryOrigin = void (*)();
template <class F>
QueryOrigin OriginOf(F* builder)
{
    return reinterpret_cast<QueryOrigin>(builder);
}

// An IOBuffer that holds its query while a transfer reports on it.
class QueryBuffer : public IOBuffer
{
public:
    ~QueryBuffer() override { owner.reset(); }
    QueryRef owner;
};

struct ZarnworksQuery : std::enable_shared_from_this<ZarnworksQuery>
{
    String url;
    QueryBuffer upload;
    QueryBuffer response;
    std::atomic<bool> done{false};
    void* userData = nullptr;
    QueryOrigin origin = nullptr;
    float progress = 0.0f;
    QueryFunction onFinished;
    std::function<bool(QueryRef)> continueChain;
    QueryFunction customSend;
    QueryRef next;
    bool (*chainCallback)(ZarnworksQuery* current, ZarnworksQuery* next) = nullptr;

    // The progress of the whole chain from this query on: the mean of the queries' progress.
    float Progress();
    // The answer is a markup text answer: it begins with the 16 bytes "->TEXTRESPONSE<-".
    bool IsZML();
};

QueryRef NewQuery();
// False for a URL that would carry a password or a token over plain http to a host other than
// this machine; such a query is finished unsent.
bool KeepsAccountDataPrivate(String url);

// --- Sending and finishing ---
void ZCCompatibleSend(QueryRef query, bool unused = false);
void FinishQuery(QueryRef query);
void FinishRemoteQuery(QueryRef query);
void SetLocalServer(bool (*hook)(ZarnworksQuery*));
void SetRemoteServer(void (*hook)(QueryRef));
// Waits for the query in the application's background objects and calls onDone when it is done.
void FireAndForget(QueryRef query, QueryFunction onDone);
// A query whose customSend is fn, sent after the next frame is drawn.
QueryRef Custom(QueryFunction fn, void* userData);
// The default endpoint's "ping.jsp", sent.
QueryRef Ping(QueryFunction onFinished);
// The body of a blocking worker thread for a query chain (the first query's address); nothing
// starts it.
void ZQuery_Stub(void* firstQuery);

// Waits for a query in the background; drawn (with its draw hook) only from its fifth update on.
class Pending : public CPU
{
public:
    Pending(QueryRef query, QueryFunction onDone, CPUCallback afterDraw,
            CPUCallback afterInitialize);
    ~Pending() override;
    void Update() override;
    void Core_Draw() override;

    QueryRef query;
    QueryFunction onDone;
};

// --- Settings (each under the client lock) ---
void SetGameID(int id, String version);
void SetURL(String url);
String GetURL();
// The scheme of gURL (before its first ':') followed by the text; all of gURL when it has no ':'.
String GetURLPrefix(String text);
void SetExtraParams(String params);
void SetIgnoreFilter(long long filter);
long long GetIgnoreFilter();
void Plazzo_SetGameID(int id, String version);
void Plazzo_SetURL(String url);
void Plazzo_SetExtraParams(String params);
void Plazzo_SetIgnoreFilter(long long filter);

// --- Command queue (no lock; callers on several threads hold EXEThreadLock) ---
struct ZarnworksExecute
{
    String command;
};
void PushExecute(String command);
SmartPointer<ZarnworksExecute> GetNextExecute();

// --- Locks, made on first use ---
void ZCThreadLock();
void ZCThreadUnlock();
void EXEThreadLock();
void EXEThreadUnlock();

// --- Fixed answers ---
bool IsConnected();
bool IsConnecting();
bool IsNews();
String GetNews();
String CreatePZURL(String, String);
QueryRef Connect(String);
void* GetFlagIcon(String);
int GetGameGUID();
void SetConnected(bool connected, bool connecting);
void ConnectAndHandshake();
void RequestGameID();
void RetrieveNews();
void SetNewsRead();
void FreshenNews();
void NewsAlert();
void LogZQuery(QueryRef);

// --- Request builders (zcomm_builders.cpp): each makes a query to the default endpoint, sends it
// and returns it; the last argument becomes the query's userData ---
QueryRef LevelSharing_GetTags(void* userData);
QueryRef LevelSharing_Login(String, String, void* userData);
QueryRef LevelSharing_Hello(String username, String password, String, void* userData);
QueryRef ClearCommand(String, String, void* userData);
QueryRef LevelSharing_GetLevels(int, int, long long, void* userData);
QueryRef LevelSharing_GetNewLevels(String since, int start, int count, long long filter,
                                   void* userData);
QueryRef LevelSharing_GetHotLevels(int start, int count, long long filter, void* userData);
QueryRef LevelSharing_GetStarLevels(int start, int count, long long filter, void* userData);
QueryRef LevelSharing_GetRandomLevels(int start, int count, long long filter, void* userData);
QueryRef LevelSharing_SearchLevels(String name, String author, bool newest, int start, int count,
                                   long long filter, void* userData);
QueryRef LevelSharing_GetComments(int id, void* userData);
QueryRef LevelSharing_DownloadLevel(int id, void* userData);
QueryRef LevelSharing_DownloadLevelInfo(int id, void* userData);
QueryRef LevelSharing_DownloadLevelPreview(int id, void* userData);
QueryRef LevelSharing_UploadLevel(String, String, String, long long, IOBuffer& level,
                                  IOBuffer& preview, String, void* userData);
QueryRef LevelSharing_UploadLevelNoPreview(String, String, String, long long, IOBuffer& level,
                                           String, void* userData);
QueryRef LevelSharing_Publish(String name, long long tags, int replaces, String level,
                              String recording, void* userData);
QueryRef LevelSharing_PlayedLevel(int id, void* userData);
QueryRef LevelSharing_WonLevel(int id, void* userData);
QueryRef LevelSharing_GetLocalStats(String, String, Array<int>& ids, void* userData);
QueryRef LevelSharing_GetLevelStats(Array<int>& ids, void* userData);
QueryRef LevelSharing_Vote(int id, int vote, void* userData);
QueryRef LevelSharing_Comment(String, String, int id, String comment, void* userData);
QueryRef LevelSharing_DeleteLevel(String, String, int id, void* userData);
QueryRef LevelSharing_Recover(String username, void* userData);
QueryRef LevelSharing_SendActivation(String, void* userData);
QueryRef LevelSharing_CreateAccount(String username, String password, String email, bool claim,
                                    void* userData);
QueryRef LevelSharing_Serve(String, String, String request, String extra, void* userData);
QueryRef SendSecretCode(String, void* userData);
QueryRef LevelSharing_Boost(String, String, int, char, String, void* userData);
QueryRef GetGUID(String, void* userData);
QueryRef LevelSharing_ReportAbuse(int id, String reason, void* userData);
QueryRef Log(String, void* userData);
QueryRef SendData(IOBuffer& data, String, String, void* userData);
QueryRef ReportDeviceID(String, void* userData);
// The chain test of LevelSharing_UploadLevel: the preview goes only after the level upload was
// answered "OK" (any letter case).
bool PZUploadCallback(ZarnworksQuery* levelUpload, ZarnworksQuery* previewUpload);

}  // namespace ZComm
