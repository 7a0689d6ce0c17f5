// The ZComm query client: sending, finishing, chains, settings, the command queue and the fixed
// answers. The request builders are in zcomm_builders.cpp.
#include "engine/zarn_string_std.h"
#include "online/zcomm.h"

#include <cstring>
#include <mutex>
#include <string>

#include "app/zarn_app.h"
#include "app/zarn_deferred.h"
#include "online/backend_plazzo.h"
#include "platform/os_core.h"

namespace ZComm
{

namespace
{

// Moves each query from its send to its finish and, where it has a successor, on to the next query
// of the chain. ZCCompatibleSend picks one route, and the routes that end a query go through
// FinishQuery, which calls ZCCompatibleSend again for the next one. A network transfer gets there
// through TransferDone, which recovers the query from the owner reference of the reporting buffer.
// The settings below are read and written under the client lock, which is released before a hook
// or completion function runs. ZQuery_Stub is a separate, blocking way through a chain.
int gZCThreadLock = -1;
int gEXEThreadLock = -1;
std::once_flag gZCLockMade;
std::once_flag gEXELockMade;

int gGameID = -1;
String gVersionID;
String gURL;
String gExtraParams;
long long gIgnoreFilter = 0;
bool (*gLocalServer)(ZarnworksQuery*) = nullptr;
void (*gRemoteServer)(QueryRef) = nullptr;
PointerList<SmartPointer<ZarnworksExecute>> gPendingExecuteList;
int gGameGUID = 0;
bool gConnectedFlag = false;
bool gConnectingFlag = false;

constexpr char kMarkup[] = "->TEXTRESPONSE<-";

// Holds the client lock for a scope.
struct ZCHold
{
    ZCHold() { ZCThreadLock(); }
    ~ZCHold() { ZCThreadUnlock(); }
};

// Rebuilds the text from its characters and turns an unset string into an empty one, so the result
// can be used with Len() and c() without another IsUnset test.
String Copy(String const& text)
{
    return text.IsUnset() ? String("") : String(text.c());
}

// A URL that may not leave this machine in clear: one carrying a password or a token, to an
// address that is neither https nor this machine (the level-sharing client's own rule).
bool WouldSendSecretInClear(std::string const& url)
{
    if (BackendAddressIsPrivate(url)) return false;
    std::string lower = FoldedAZ(url);
    // This is a substring search on the folded URL: "Password=x" matches, and so does a longer key
    // with such an ending, for example "bypass=1". "pass=" does not cover "password=", so both are
    // listed.
    for (char const* key : {"password=", "pass=", "token=", "secret="})
        if (lower.find(key) != std::string::npos) return true;
    return false;
}

// Finishes the transfer of a query: the buffer that reported is one of its QueryBuffers.
void TransferDone(void* buffer)
{
    if (!IOBuffer::IsDownloadOK(buffer)) return;
    auto* reporter = static_cast<QueryBuffer*>(buffer);
    // Moving the owner out keeps the query alive in this function while its buffers let go of it.
    // A second report from the same buffer finds no owner and stops at the next line.
    QueryRef query = std::move(reporter->owner);
    if (!query) return;
    // Both owners are cleared before FinishQuery, because each one makes the query hold itself. A
    // callback that sends the same query again sets them anew, and clearing them afterwards would
    // drop that reference.
    query->response.owner.reset();
    query->upload.owner.reset();
    FinishQuery(query);
}

// Marks every query of the chain after this one finished, unsent.
void FinishRestOfChain(ZarnworksQuery* query)
{
    // Starts at the successor and runs no callbacks. Setting progress to 1 lets Progress() of the
    // chain reach 1 although these queries were never sent.
    for (ZarnworksQuery* q = query->next.get(); q; q = q->next.get())
    {
        q->progress = 1.0f;
        q->done = true;
    }
}

}  // namespace

String DefaultEndpoint()
{
    return Sprintf("http://%s/", kPlaceholderHost);
}

bool KeepsAccountDataPrivate(String url)
{
    return !WouldSendSecretInClear(url.IsUnset() ? "" : url.c());
}

QueryRef NewQuery()
{
    return std::make_shared<ZarnworksQuery>();
}

float ZarnworksQuery::Progress()
{
    // For a chain of two with the first at 1 and the second at 0 the result is 0.5. Queries before
    // this one are not counted, and the count is at least 1 because the loop starts here.
    if (!next) return progress;
    float sum = 0.0f;
    int count = 0;
    for (ZarnworksQuery* q = this; q; q = q->next.get())
    {
        sum += q->progress;
        count++;
    }
    return sum / static_cast<float>(count);
}

bool ZarnworksQuery::IsZML()
{
    int const n = static_cast<int>(std::strlen(kMarkup));
    // The length is tested first so that memcmp never reads past a short answer.
    return response.GetLength() >= n && std::memcmp(response.GetData(), kMarkup, n) == 0;
}

void ZCCompatibleSend(QueryRef query, bool)
{
    if (!query) return;
    query->response.owner = query;
    if (query->customSend)
    {
        query->customSend(query);
        query->progress = 1.0f;
        return;
    }
    bool (*local)(ZarnworksQuery*) = nullptr;
    void (*remote)(QueryRef) = nullptr;
    String base;
    {
        // Hooks and base address are copied so that the lock is free again when they are used: a
        // hook or callback may call a setting function or send another query, and both take this
        // lock.
        ZCHold hold;
        local = gLocalServer;
        remote = gRemoteServer;
        base = Copy(gURL);
    }
    if (local)
    {
        query->response.Reset(true);
        if (local(query.get()))
        {
            query->response.owner.reset();
            FinishQuery(query);
            return;
        }
    }
    if (remote)
    {
        query->response.Reset(true);
        // No transfer will report on this buffer, so its self-reference is dropped here. The hook
        // receives its own QueryRef and must keep it until it finishes the query.
        query->response.owner.reset();
        query->progress = 0.0f;
        remote(query);
        return;
    }
    // Tested before gURL is put in front. An unset URL ends here too, so the code below can call
    // c() on it.
    if (query->url.IsUnset() || query->url.FindI(kPlaceholderHost, 0) >= 0)
    {
        query->response.Reset(true);
        query->response.owner.reset();
        FinishQuery(query);
        return;
    }
    String url = Copy(query->url);
    bool const caseSensitive = query->url.IsCaseSensitive();
    if (base.Len() > 0)
    {
        // With gURL "base/", the URL "x.jsp" becomes "base/x.jsp" while "base/x.jsp" stays as it
        // is. Whether "BASE/x.jsp" counts as beginning with it depends on the case flag of the
        // query's own URL string.
        bool const begins = caseSensitive ? std::strncmp(url.c(), base.c(), base.Len()) == 0
                                          : url.CompareI(base.c(), base.Len()) == 0;
        if (!begins) url.Insert(base, 0);
    }
    // The joined address is tested, since the scheme can come from gURL and the secret from the
    // query's URL.
    if (WouldSendSecretInClear(url.c()))
    {
        OS_Core::Printf("ZComm: a request carrying account data was not sent over plain http\n");
        query->response.Reset(true);
        query->response.owner.reset();
        FinishQuery(query);
        return;
    }
    if (query->upload.GetLength() > 0)
    {
        // The upload buffer needs an owner as well, because TransferDone looks for the query in
        // whichever buffer reports.
        query->upload.owner = query;
        query->upload.UploadA(url, &query->response, &query->progress, TransferDone);
    }
    else
    {
        query->response.DownloadA(url, &query->progress, TransferDone);
    }
}

void FinishQuery(QueryRef query)
{
    if (!query) return;
    query->progress = 1.0f;
    query->response.SeekBeginning();
    if (query->onFinished) query->onFinished(query);
    // Set after onFinished, so a thread that polls done also sees what onFinished wrote.
    query->done = true;
    bool goOn = query->continueChain ? query->continueChain(query) : true;
    if (!query->next) return;
    // continueChain has already been asked, even for a last query; chainCallback is asked only
    // when there is a successor, and also when continueChain said no. Both must agree before the
    // next query is sent.
    bool callback =
        query->chainCallback ? query->chainCallback(query.get(), query->next.get()) : true;
    if (goOn && callback)
        ZCCompatibleSend(query->next);
    else
        FinishRestOfChain(query.get());
}

void FinishRemoteQuery(QueryRef query)
{
    QueryRef own = query;
    FinishQuery(own);
}

void SetLocalServer(bool (*hook)(ZarnworksQuery*))
{
    // Null removes the hook. A send that has already copied the old pointer still calls it.
    ZCHold hold;
    gLocalServer = hook;
}

void SetRemoteServer(void (*hook)(QueryRef))
{
    ZCHold hold;
    gRemoteServer = hook;
}

// --- Pending ---

Pending::Pending(QueryRef q, QueryFunction done, CPUCallback afterDraw, CPUCallback afterInitialize)
    : query(std::move(q)), onDone(std::move(done))
{
    mDrawHook = std::move(afterDraw);
    mInitializeHook = std::move(afterInitialize);
}

Pending::~Pending() = default;

void Pending::Update()
{
    if (!query || !query->done) return;
    // query and onDone are read after Kill, so this relies on the object staying alive until
    // Update returns. onDone runs on the updating thread, unlike onFinished, which may run on a
    // transfer's worker thread.
    Kill();
    if (onDone) onDone(query);
}

void Pending::Core_Draw()
{
    if (mUpdateCount < 5) return;
    CPU::Core_Draw();
}

void FireAndForget(QueryRef query, QueryFunction onDone)
{
    // Without an application nothing waits and onDone is not called. This function does not send
    // the query; that is up to the caller.
    if (!gAppPtr) return;
    gAppPtr->mBackgroundObjects.Add(
        new Pending(std::move(query), std::move(onDone), nullptr, nullptr));
}

QueryRef Custom(QueryFunction fn, void* userData)
{
    QueryRef query = NewQuery();
    // The returned query is still blank: its fields are filled just before the deferred send, so
    // the caller can set onFinished until then. The lambda's reference keeps the query alive if
    // the caller drops it.
    RunAfterNextDraw([query, fn, userData] {
        query->userData = userData;
        query->origin = OriginOf(&Custom);
        query->customSend = fn;
        ZCCompatibleSend(query);
    });
    return query;
}

QueryRef Ping(QueryFunction onFinished)
{
    QueryRef query = NewQuery();
    query->origin = OriginOf(&Ping);
    query->url = DefaultEndpoint() + "ping.jsp";
    // Must be set before the send, which can finish the query before it returns.
    query->onFinished = std::move(onFinished);
    ZCCompatibleSend(query);
    return query;
}

void ZQuery_Stub(void* firstQuery)
{
    if (!firstQuery) return;
    // The address must belong to a query made by NewQuery, or shared_from_this fails. This one
    // reference holds the whole chain through the next links.
    QueryRef first = static_cast<ZarnworksQuery*>(firstQuery)->shared_from_this();
    for (ZarnworksQuery* q = first.get(); q; q = q->next.get())
    {
        q->progress = 0.0f;
        if (q->customSend)
        {
            q->customSend(q->shared_from_this());
        }
        else if (q->upload.GetLength() > 0)
        {
            if (WouldSendSecretInClear(q->url.IsUnset() ? "" : q->url.c()))
                q->response.Reset(true);
            else
                q->upload.Upload(q->url, &q->response, nullptr);
        }
        else if (!WouldSendSecretInClear(q->url.IsUnset() ? "" : q->url.c()))
        {
            q->response.Download(q->url, nullptr);
        }
        q->progress = 1.0f;
        if (q->chainCallback && q->next && !q->chainCallback(q, q->next.get()))
        {
            FinishRestOfChain(q);
            break;
        }
    }
    // Queries that were sent become done only here, after the whole chain, so a poller that sees
    // the first one done can read the later answers too.
    for (ZarnworksQuery* q = first.get(); q; q = q->next.get()) q->done = true;
}

// --- Settings ---

void SetGameID(int id, String version)
{
    ZCHold hold;
    gGameID = id;
    gVersionID = Copy(version);
}

void SetURL(String url)
{
    ZCHold hold;
    gURL = Copy(url);
}

String GetURL()
{
    ZCHold hold;
    return Copy(gURL);
}

String GetURLPrefix(String text)
{
    ZCHold hold;
    // Reads gURL directly, as GetURL would take the client lock a second time on this thread.
    String url = Copy(gURL);
    int colon = url.Find(':', 0);
    // The colon is left out: gURL "abc:def" with the text ":x" gives "abc:x".
    String prefix = colon >= 0 ? url.GetSubString(0, colon) : url;
    if (prefix.IsUnset()) prefix = String("");
    return prefix + Copy(text);
}

void SetExtraParams(String params)
{
    ZCHold hold;
    gExtraParams = Copy(params);
}

void SetIgnoreFilter(long long filter)
{
    ZCHold hold;
    gIgnoreFilter = filter;
}

long long GetIgnoreFilter()
{
    ZCHold hold;
    return gIgnoreFilter;
}

// The Plazzo_ functions write the same settings as their counterparts above, so the last call
// under either name wins.
void Plazzo_SetGameID(int id, String version)
{
    SetGameID(id, version);
}
void Plazzo_SetURL(String url)
{
    SetURL(url);
}
void Plazzo_SetExtraParams(String params)
{
    SetExtraParams(params);
}
void Plazzo_SetIgnoreFilter(long long filter)
{
    SetIgnoreFilter(filter);
}

// --- Command queue ---

void PushExecute(String command)
{
    auto* entry = new ZarnworksExecute;
    entry->command = Copy(command);
    gPendingExecuteList.Add(SmartPointer<ZarnworksExecute>(entry));
}

SmartPointer<ZarnworksExecute> GetNextExecute()
{
    if (gPendingExecuteList.GetCount() == 0) return SmartPointer<ZarnworksExecute>();
    // The copy keeps the entry alive when Remove drops it from the list. Entries leave in the
    // order they were pushed, and an empty queue gives a null pointer.
    SmartPointer<ZarnworksExecute> first = gPendingExecuteList[0];
    gPendingExecuteList.Remove(0);
    return first;
}

// --- Locks ---

void ZCThreadLock()
{
    std::call_once(gZCLockMade, [] { gZCThreadLock = OS_Core::CreateThreadLock(); });
    OS_Core::ThreadLock(gZCThreadLock);
}

void ZCThreadUnlock()
{
    std::call_once(gZCLockMade, [] { gZCThreadLock = OS_Core::CreateThreadLock(); });
    OS_Core::ThreadUnlock(gZCThreadLock);
}

void EXEThreadLock()
{
    std::call_once(gEXELockMade, [] { gEXEThreadLock = OS_Core::CreateThreadLock(); });
    OS_Core::ThreadLock(gEXEThreadLock);
}

void EXEThreadUnlock()
{
    std::call_once(gEXELockMade, [] { gEXEThreadLock = OS_Core::CreateThreadLock(); });
    OS_Core::ThreadUnlock(gEXEThreadLock);
}

// --- Fixed answers ---

bool IsConnected()
{
    return true;
}
bool IsConnecting()
{
    return false;
}
bool IsNews()
{
    return false;
}
String GetNews()
{
    return String("");
}
String CreatePZURL(String, String)
{
    return String("");
}
QueryRef Connect(String)
{
    // Callers get a null reference and must test it before use.
    return QueryRef();
}
void* GetFlagIcon(String)
{
    return nullptr;
}
int GetGameGUID()
{
    return gGameGUID;
}
void SetConnected(bool connected, bool connecting)
{
    // IsConnected and IsConnecting return constants, so these flags do not change their answers.
    gConnectedFlag = connected;
    gConnectingFlag = connecting;
}
void ConnectAndHandshake() {}
void RequestGameID() {}
void RetrieveNews() {}
void SetNewsRead() {}
void FreshenNews() {}
void NewsAlert() {}
void LogZQuery(QueryRef) {}

}  // namespace ZComm
