/*
 * Makes HTTP transfers through libcurl, which is loaded at run time. Download and Upload block
 * until done; DownloadA, UploadA and RequestA put their arguments in a heap record, and a detached
 * worker runs the transfer, reports back and deletes the record. Startup must succeed before
 * Download or Upload will do anything. The settings and form names are copied under a lock as a
 * transfer begins, so later changes do not touch it. One shared flag cancels uploads and
 * downloads, and two counters tell Shutdown whether libcurl is still in use.
 */
#include "platform/os_http.h"

#include "platform/os_core.h"
#include "platform/internal/os_library.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace Network_Core
{

namespace
{

std::atomic<bool> gIsStarted{false};
std::atomic<bool> gCancel{false};
// Counts transfers, including the blocking ones made on a caller's own thread, which gWorkerCount
// does not see. Shutdown therefore needs both counters at zero.
std::atomic<int32_t> gProcessCount{0};
// Worker threads started and not yet finished (their transfer may not have
// begun counting yet); Shutdown leaves libcurl alone while any remain.
std::atomic<int32_t> gWorkerCount{0};
const char gAgent[] = "Mozilla/5.0";

// libcurl, loaded by Startup (platform/internal/os_library.h): a run that never starts the
// network (a headless tool mode) never loads it or the TLS and other libraries under it. Each
// function once, here.
#define BRINDLEMARK_CURL_FUNCTIONS(X) \
    X(easy_cleanup)                   \
    X(easy_getinfo)                   \
    X(easy_init)                      \
    X(easy_perform)                   \
    X(easy_setopt)                    \
    X(global_cleanup)                 \
    X(global_init)                    \
    X(mime_addpart)                   \
    X(mime_data)                      \
    X(mime_data_cb)                   \
    X(mime_filename)                  \
    X(mime_free)                      \
    X(mime_init)                      \
    X(mime_name)                      \
    X(mime_type)                      \
    X(slist_append)                   \
    X(slist_free_all)

struct CurlFunctions
{
// Takes each pointer's type from curl.h, so calls are checked against the real prototypes.
// X(easy_init) becomes decltype(::curl_easy_init)* easy_init = nullptr.
#define BRINDLEMARK_CURL_FIELD(name) decltype(::curl_##name)* name = nullptr;
    BRINDLEMARK_CURL_FUNCTIONS(BRINDLEMARK_CURL_FIELD)
#undef BRINDLEMARK_CURL_FIELD
};

// Filled in once by LoadCurl and only read afterwards. The pointers are null until then, so code
// must have passed LoadCurl or seen gIsStarted set before it calls through them.
CurlFunctions gCurl;

// Loads libcurl and finds its functions once; false when any is missing (no transfer is made
// then). Any thread.
bool LoadCurl()
{
    // The initialiser of a function-local static runs once even when several threads arrive
    // together, and the others wait for it. A failure is remembered as well: later calls return
    // false without trying again.
    static bool const loaded = [] {
        static OS_Core::Private::LazyLibrary library("libcurl.so.4");
        bool ok = library.Load();
// X(easy_init) looks up "curl_easy_init" into gCurl.easy_init. The && skips the remaining lookups
// after the first one that fails.
#define BRINDLEMARK_CURL_FIND(name) ok = ok && library.Find(gCurl.name, "curl_" #name);
        BRINDLEMARK_CURL_FUNCTIONS(BRINDLEMARK_CURL_FIND)
#undef BRINDLEMARK_CURL_FIND
        return ok;
    }();
    return loaded;
}

std::mutex gSettingsLock;  // guards the settings and the two form names
TransferSettings gSettings;
char gUploadFormParam[2048] = "";
char gUploadFormValue[2048] = "";

// Longest form field name and value taken from an upload URL's query.
constexpr size_t kMaxFormName = 2047;
constexpr size_t kMaxFormValue = 16383;

void Print(const char* text)
{
    OS_Core::Output(text);
}

// The target must be one of the 2048-byte name buffers, as the size is fixed here. A longer name
// is cut to 2047 characters and a null one becomes empty.
void CopyName(char* target, const char* source)
{
    snprintf(target, 2048, "%s", source ? source : "");
}

// The float belongs to the caller, who may poll it from another thread, hence the atomic store.
// Relaxed order publishes nothing but the number itself, so a reader must not take a progress of 1
// as a sign that the results are ready.
void StoreProgress(float* progress, float value)
{
    if (progress) std::atomic_ref<float>(*progress).store(value, std::memory_order_relaxed);
}

// Accepts 200 to 299. No transfer here asks libcurl to follow redirects, so a 302 arrives as it is
// and counts as a failure.
bool IsSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}

// A zero-terminated receive buffer from the C allocator.
struct ReceiveBuffer
{
    // Owned by the buffer until Download or Upload hands it to the caller; on the other paths
    // Release must free it.
    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;  // bytes allocated, the terminating zero included
    bool cancellable = true;
    size_t limit = 0;  // the most bytes accepted; 0 for no limit of the caller's
    const std::atomic<bool>* stop = nullptr;  // the caller's own cancel, when given

    // Allocates the single byte for the terminating zero, so data is a valid empty string even
    // before the first bytes arrive.
    bool Begin()
    {
        data = static_cast<char*>(malloc(1));
        if (!data) return false;
        data[0] = 0;
        capacity = 1;
        return true;
    }
    void Release()
    {
        free(data);
        data = nullptr;
        length = capacity = 0;
    }
};

// Appends one chunk of the body. libcurl fails the transfer when the result differs from the
// number of bytes offered, so 0 refuses a chunk, and for an empty chunk only a value such as 1 can
// do so.
size_t ReceiveFunction(char* bytes, size_t size, size_t count, void* user)
{
    auto* buffer = static_cast<ReceiveBuffer*>(user);
    size_t n = size * count;
    if (buffer->cancellable && (gCancel.load() || (buffer->stop && buffer->stop->load())))
        return n == 0 ? 1 : 0;  // abort
    if (n == 0) return 0;
    // Compares with the room left, and the min keeps that subtraction from wrapping below zero.
    // With a limit of 100 and 90 bytes held, a chunk of 20 is refused because 20 > 10.
    if (buffer->limit > 0 && n > buffer->limit - std::min(buffer->limit, buffer->length))
    {
        OS_Core::Printf("Download refused: the answer is larger than %d bytes\n",
                        static_cast<int>(buffer->limit));
        return 0;
    }
    // The length is handed out as an int: a body that would not fit, like one
    // that cannot be held in memory, fails the transfer.
    if (n > static_cast<size_t>(INT_MAX) - 1 - buffer->length)
    {
        Print("Severe Error: Out of memory while downloading!");
        return 0;
    }
    // The check above keeps this sum, terminating zero included, within INT_MAX.
    size_t needed = buffer->length + n + 1;
    if (needed > buffer->capacity)
    {
        // Doubles the capacity unless the chunk needs more. From capacity 1, a chunk of 1000 bytes
        // gives max(1001, 2) = 1001; a second one needs 2001 and gets 2002.
        size_t grown =
            std::max(needed, std::min(buffer->capacity * 2, static_cast<size_t>(INT_MAX)));
        // A failed realloc leaves the old block allocated, so the result goes into a separate
        // pointer and buffer->data stays valid for Release.
        char* bigger = static_cast<char*>(realloc(buffer->data, grown));
        if (!bigger)
        {
            Print("Severe Error: Out of memory while downloading!");
            return 0;
        }
        buffer->data = bigger;
        buffer->capacity = grown;
    }
    memcpy(buffer->data + buffer->length, bytes, n);
    buffer->length += n;
    buffer->data[buffer->length] = 0;
    return n;
}

// A request's answer as it arrives, and the most bytes it may have (0: no limit).
struct TextAnswer
{
    std::string text;
    size_t max_bytes = 0;
    bool too_large = false;
};

// The text counterpart of ReceiveFunction, used for requests. It does not look at the cancel flag,
// so Cancel has no effect on a request that is under way.
size_t ReceiveTextFunction(char* bytes, size_t size, size_t count, void* user)
{
    size_t n = size * count;
    auto* answer = static_cast<TextAnswer*>(user);
    // The text never grows past max_bytes, because each chunk is checked before it is appended;
    // that keeps this unsigned subtraction from wrapping.
    if (answer->max_bytes > 0 && n > answer->max_bytes - answer->text.size())
    {
        // The transfer stops here, before the answer holds more than its most.
        answer->too_large = true;
        return n == 0 ? 1 : 0;
    }
    // An exception must not travel through libcurl's C code, so running out of memory is turned
    // into a refused chunk.
    try
    {
        answer->text.append(bytes, n);
    }
    catch (const std::exception&)
    {
        return n == 0 ? 1 : 0;
    }
    return n;
}

// What a download's progress function reports to and listens to.
struct DownloadProgress
{
    float* progress = nullptr;
    const std::atomic<bool>* stop = nullptr;
};

// libcurl also calls this while no data is arriving, and a result other than 0 aborts the
// transfer. The total is 0 while the size is unknown, for example when the server announces none;
// progress then stays where it was.
int DownloadProgressFunction(void* user, curl_off_t download_total, curl_off_t downloaded,
                             curl_off_t, curl_off_t)
{
    auto* watch = static_cast<DownloadProgress*>(user);
    if (gCancel.load() || (watch->stop && watch->stop->load())) return 1;
    if (download_total > 0)
        StoreProgress(watch->progress,
                      static_cast<float>(downloaded) / static_cast<float>(download_total));
    return 0;
}

// Upload passes a null user pointer, so there this serves only to notice a cancel. The upload's
// progress comes from UploadMemoryCallback.
int ProgressFunction(void* user, curl_off_t download_total, curl_off_t downloaded,
                     curl_off_t upload_total, curl_off_t uploaded)
{
    if (gCancel.load()) return 1;
    if (download_total > 0)
        StoreProgress(static_cast<float*>(user),
                      static_cast<float>(downloaded) / static_cast<float>(download_total));
    return 0;
}

// Options every transfer shares: identity, thread safety, TLS verification,
// allowed schemes and the time limits.
bool SetCommonOptions(CURL* curl, const TransferSettings& settings, long total_ms)
{
    bool ok = true;
    ok &= gCurl.easy_setopt(curl, CURLOPT_USERAGENT, gAgent) == CURLE_OK;
    // Keeps libcurl from using signals for its timeouts, which would not work with transfers
    // running on several threads.
    ok &= gCurl.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok &= gCurl.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    // The value 2 makes libcurl check that the certificate was issued for the host being
    // contacted; VERIFYPEER alone checks only the chain of trust.
    ok &= gCurl.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok &= gCurl.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok &= gCurl.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok &= gCurl.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connect_ms) == CURLE_OK;
    ok &= gCurl.easy_setopt(curl, CURLOPT_TIMEOUT_MS, total_ms) == CURLE_OK;
    // These two work together: the transfer is given up once it has stayed below low_speed_bytes
    // per second for low_speed_seconds.
    ok &= gCurl.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, settings.low_speed_bytes) == CURLE_OK;
    ok &= gCurl.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.low_speed_seconds) == CURLE_OK;
    if (!settings.ca_file.empty())
        ok &= gCurl.easy_setopt(curl, CURLOPT_CAINFO, settings.ca_file.c_str()) == CURLE_OK;
    return ok;
}

// Runs fn(arg) on a new detached thread. False when no thread could start.
template <typename Record>
bool StartWorker(void (*fn)(Record*), Record* record)
{
    // Counted before the thread exists, so that Shutdown cannot see zero between the start of the
    // thread and its first instruction. The catch takes the count back.
    gWorkerCount.fetch_add(1);
    try
    {
        std::thread([fn, record] {
            fn(record);
            // Comes after fn, so the completion callback is still covered by the count. A Shutdown
            // called from such a callback therefore leaves libcurl's global state in place.
            gWorkerCount.fetch_sub(1);
        }).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        gWorkerCount.fetch_sub(1);
        return false;
    }
}

// Counts one transfer as running for the lifetime of the object.
struct Running
{
    Running() { gProcessCount.fetch_add(1); }
    ~Running() { gProcessCount.fetch_sub(1); }
};

// The upload's data part is fed from this state by the send function.
struct SendState
{
    const char* data = nullptr;
    size_t length = 0;
    size_t sent = 0;
    float* progress = nullptr;
};

// Hands libcurl the next piece of the upload. At the end n is 0, which libcurl reads as the end of
// the data. The progress measures bytes handed over, not bytes the server has confirmed.
size_t UploadMemoryCallback(char* buffer, size_t size, size_t count, void* user)
{
    auto* state = static_cast<SendState*>(user);
    if (gCancel.load()) return CURL_READFUNC_ABORT;
    size_t n = std::min(size * count, state->length - state->sent);
    memcpy(buffer, state->data + state->sent, n);
    state->sent += n;
    if (state->length > 0)
        StoreProgress(state->progress,
                      static_cast<float>(state->sent) / static_cast<float>(state->length));
    return n;
}

// Lets libcurl go back when it has to send the data again. Moving sent also moves the progress
// that the next read reports. An offset equal to length is allowed and means the end.
int UploadSeekCallback(void* user, curl_off_t offset, int origin)
{
    auto* state = static_cast<SendState*>(user);
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > state->length)
        return CURL_SEEKFUNC_CANTSEEK;
    state->sent = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// Adds one form field per name=value pair of the URL's query (the text after
// the first '?', pairs split at '&', each at its first '='). The contents stay
// as written, not decoded.
bool AddQueryParts(curl_mime* mime, const char* url)
{
    const char* query = strchr(url, '?');
    if (!query) return true;
    std::string rest(query + 1);
    size_t start = 0;
    // start can equal the size, as after a trailing '&', and then yields an empty pair. The last
    // pair sets start to size + 1, which ends the loop before substr could throw.
    while (start <= rest.size())
    {
        size_t end = rest.find('&', start);
        if (end == std::string::npos) end = rest.size();
        std::string pair = rest.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        std::string name = pair.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
        if (name.size() > kMaxFormName) name.resize(kMaxFormName);
        if (value.size() > kMaxFormValue) value.resize(kMaxFormValue);
        curl_mimepart* part = gCurl.mime_addpart(mime);
        if (!part) return false;
        if (gCurl.mime_name(part, name.c_str()) != CURLE_OK) return false;
        if (gCurl.mime_data(part, value.data(), value.size()) != CURLE_OK) return false;
        if (gCurl.mime_type(part, "application/x-www-form-urlencoded") != CURLE_OK) return false;
    }
    return true;
}

// A request's method must be one token and its header lines single lines:
// a line break or a zero byte in either would let the text forge further
// header lines or a second request.
bool IsSafeRequest(const RequestData& request)
{
    if (request.method.empty()) return false;
    // Refuses spaces, control characters and everything from 0x7f up: "PUT" passes, "PUT x" does
    // not.
    for (unsigned char c : request.method)
        if (c <= ' ' || c >= 0x7f) return false;
    // The URL is passed on as a C string, which would end at a zero byte and so ask for a
    // different address.
    if (request.url.find('\0') != std::string::npos) return false;
    for (const std::string& line : request.headers)
        if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
    return true;
}

// Runs on a worker and owns the request. The status stays 0 when no answer came; otherwise it is
// the HTTP code, so a 404 reaches the callback with its page as the text.
void PerformRequest(RequestData* request)
{
    int32_t status = 0;
    TextAnswer answer;
    answer.max_bytes = request->max_answer_bytes;
    {
        // The inner scope ends before the callback runs, so GetPendingCount no longer includes
        // this transfer when the callback asks.
        Running running;
        TransferSettings settings = GetTransferSettings();
        if (!LoadCurl())
        {
            Print("Network_Core: no transfer without libcurl\n");
        }
        else if (!IsSafeRequest(*request))
        {
            Print(
                "Network_Core: refused a request with a line break or zero byte in its method, "
                "address or a header line\n");
        }
        else
        {
            curl_slist* header_list = nullptr;
            bool ok = true;
            for (const std::string& line : request->headers)
            {
                // On failure slist_append returns null and leaves the old list as it was. Keeping
                // header_list until success is known lets the list be freed below.
                curl_slist* longer = gCurl.slist_append(header_list, line.c_str());
                if (!longer)
                {
                    ok = false;
                    break;
                }
                header_list = longer;
            }
            CURL* curl = ok ? gCurl.easy_init() : nullptr;
            if (curl)
            {
                ok &= gCurl.easy_setopt(curl, CURLOPT_URL, request->url.c_str()) == CURLE_OK;
                ok &= gCurl.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request->method.c_str()) ==
                      CURLE_OK;
                if (request->method != "GET")
                {
                    // The size is given explicitly because the body may contain zero bytes.
                    // libcurl does not copy the body set by POSTFIELDS, so the request must stay
                    // alive until easy_perform returns. The body of a GET is ignored.
                    ok &= gCurl.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                                            static_cast<curl_off_t>(request->body.size())) ==
                          CURLE_OK;
                    ok &= gCurl.easy_setopt(curl, CURLOPT_POSTFIELDS, request->body.data()) ==
                          CURLE_OK;
                }
                ok &= gCurl.easy_setopt(curl, CURLOPT_HTTPHEADER, header_list) == CURLE_OK;
                ok &=
                    gCurl.easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveTextFunction) == CURLE_OK;
                ok &= gCurl.easy_setopt(curl, CURLOPT_WRITEDATA, &answer) == CURLE_OK;
                // An answer that announces more than its most is not even begun.
                if (answer.max_bytes > 0)
                    ok &= gCurl.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                                            static_cast<curl_off_t>(answer.max_bytes)) == CURLE_OK;
                ok &= SetCommonOptions(curl, settings, settings.request_ms);
                CURLcode result = ok ? gCurl.easy_perform(curl) : CURLE_FAILED_INIT;
                if (result == CURLE_OK)
                {
                    long code = 0;
                    gCurl.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
                    status = static_cast<int32_t>(code);
                }
                else if (result == CURLE_FILESIZE_EXCEEDED || answer.too_large)
                {
                    status = kAnswerTooLarge;
                }
                gCurl.easy_cleanup(curl);
            }
            // The handle only refers to this list, so it is freed after easy_cleanup.
            gCurl.slist_free_all(header_list);
        }
        // Whatever arrived before a failure is not an answer.
        if (status <= 0) answer.text.clear();
    }
    if (request->callback) request->callback(status, answer.text);
    delete request;
}

// Only the URL is copied. The other pointers lead to the caller's variables, which must stay valid
// until done has been called.
struct DownloadRecord
{
    std::string url;
    char** data;
    int* size;
    float* progress;
    Completion done;
    void* user;
    int* status;
    size_t limit = 0;
    const std::atomic<bool>* stop = nullptr;
};

// done is called after success and failure alike and is not told which; the caller learns it from
// *status and *data.
void RunDownload(DownloadRecord* record)
{
    Download(record->url.c_str(), record->data, record->size, record->progress, record->status,
             record->limit, record->stop);
    if (record->done) record->done(record->user);
    delete record;
}

// The bytes behind data are read on the worker, not during UploadA, so the caller must keep them
// and the output variables until done is called.
struct UploadRecord
{
    std::string url;
    char** data;
    int* length;
    float* progress;
    char** reply;
    int* reply_length;
    Completion done;
    void* user;
    int* status;
};

void RunUpload(UploadRecord* record)
{
    Upload(record->url.c_str(), record->data, record->length, record->progress, record->reply,
           record->reply_length, record->status);
    if (record->done) record->done(record->user);
    delete record;
}

}  // namespace

void SetTransferSettings(const TransferSettings& settings)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gSettings = settings;
}

TransferSettings GetTransferSettings()
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    return gSettings;
}

// Does nothing when already started. Failure is silent and shows only in IsStarted. The default
// form names replace those set earlier, so SetUploadForms has to be called after this.
void Startup()
{
    if (gIsStarted.load()) return;
    if (!LoadCurl() || gCurl.global_init(CURL_GLOBAL_ALL) != CURLE_OK) return;
    SetUploadForms("upload_file", "file.dat");
    // Set last, so a transfer that sees the flag also finds the function pointers, libcurl's
    // global state and the form names ready.
    gIsStarted.store(true);
}

void Shutdown()
{
    // The exchange lets only one caller go on, so global_cleanup cannot run twice for one Startup.
    // Running transfers are neither cancelled nor waited for.
    if (!gIsStarted.exchange(false)) return;
    // A worker still inside libcurl would be cut off from its global state;
    // with transfers running the clean-up is left to the end of the process.
    if (gProcessCount.load() == 0 && gWorkerCount.load() == 0) gCurl.global_cleanup();
}

bool IsStarted()
{
    return gIsStarted.load();
}

void SetUploadForms(const char* field, const char* filename)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    CopyName(gUploadFormParam, field);
    CopyName(gUploadFormValue, filename);
}

// Only raises the flag and returns at once; uploads and downloads notice it in their callbacks. It
// stays raised until the next Download or Upload clears it.
void Cancel()
{
    gCancel.store(true);
}

int GetPendingCount()
{
    return gProcessCount.load();
}

bool Download(const char* url, char** data, int* size, float* progress, int* status)
{
    return Download(url, data, size, progress, status, 0);
}

// On success *data is a zero-terminated block that the caller frees with free, and *size leaves
// out the zero. Before Startup the call returns false without touching the outputs.
bool Download(const char* url, char** data, int* size, float* progress, int* status,
              size_t max_bytes, const std::atomic<bool>* stop)
{
    if (!gIsStarted.load()) return false;
    if (status) *status = 0;
    if (!url || !data || !size)
    {
        Print("CURL FAILED TO DOWNLOAD\n");
        if (data) *data = nullptr;
        if (size) *size = 0;
        return false;
    }
    gCancel.store(false);
    Running running;
    TransferSettings settings = GetTransferSettings();

    ReceiveBuffer buffer;
    buffer.limit = max_bytes;
    buffer.stop = stop;
    DownloadProgress watch{progress, stop};
    bool ok = buffer.Begin();
    if (!ok) Print("Severe Error: Out of memory while downloading!");
    long code = 0;
    CURL* curl = ok ? gCurl.easy_init() : nullptr;
    if (curl)
    {
        ok &= gCurl.easy_setopt(curl, CURLOPT_URL, url) == CURLE_OK;
        ok &= gCurl.easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveFunction) == CURLE_OK;
        ok &= gCurl.easy_setopt(curl, CURLOPT_WRITEDATA, &buffer) == CURLE_OK;
        // The progress function also lets a cancel stop a stalled transfer.
        ok &= gCurl.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
        ok &=
            gCurl.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, DownloadProgressFunction) == CURLE_OK;
        ok &= gCurl.easy_setopt(curl, CURLOPT_XFERINFODATA, &watch) == CURLE_OK;
        ok &= SetCommonOptions(curl, settings, settings.transfer_ms);
        StoreProgress(progress, 0.0f);
        ok = ok && gCurl.easy_perform(curl) == CURLE_OK;
        if (ok) gCurl.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        gCurl.easy_cleanup(curl);
    }
    else
    {
        ok = false;
    }

    // An error page is not the content that was asked for.
    if (!ok || gCancel.load() || (stop && stop->load()) || !IsSuccessStatus(code))
    {
        buffer.Release();
        Print("CURL FAILED TO DOWNLOAD\n");
        *data = nullptr;
        *size = 0;
        // A 404 returns false with *status 404, while a transfer that broke off or timed out gives
        // 0.
        if (status) *status = ok ? static_cast<int>(code) : 0;
        return false;
    }
    if (status) *status = static_cast<int>(code);
    StoreProgress(progress, 1.0f);
    // An empty body is still a success: the result is true with a null *data and a *size of 0.
    if (buffer.length > 0)
    {
        *data = buffer.data;
        *size = static_cast<int>(buffer.length);
    }
    else
    {
        buffer.Release();
        *data = nullptr;
        *size = 0;
    }
    return true;
}

bool Upload(const char* url, char** data, int* length, float* progress, char** reply,
            int* reply_length, int* status)
{
    if (!gIsStarted.load()) return false;
    if (status) *status = 0;
    if (!url || !data || !length || *length < 0 || (*length > 0 && !*data)) return false;
    gCancel.store(false);
    Running running;
    TransferSettings settings = GetTransferSettings();
    char field[2048];
    char filename[2048];
    {
        std::lock_guard<std::mutex> lock(gSettingsLock);
        memcpy(field, gUploadFormParam, sizeof field);
        memcpy(filename, gUploadFormValue, sizeof filename);
    }

    // The caller's bytes are copied so that the transfer does not depend on
    // them staying put.
    std::string copy;
    try
    {
        // *data may be null when *length is 0, so an empty literal stands in for it.
        copy.assign(*length > 0 ? *data : "", static_cast<size_t>(*length));
    }
    catch (const std::exception&)
    {
        return false;
    }
    SendState send;
    send.data = copy.data();
    send.length = copy.size();
    send.progress = progress;

    ReceiveBuffer answer;
    answer.cancellable = true;
    bool ok = answer.Begin();
    long code = 0;
    CURL* curl = ok ? gCurl.easy_init() : nullptr;
    curl_mime* mime = curl ? gCurl.mime_init(curl) : nullptr;
    // mime is also null when the handle or the buffer could not be made, so this one test covers
    // all three.
    ok = ok && mime;
    if (ok)
    {
        // The file goes first, through callbacks instead of mime_data, so that its progress can be
        // reported; the query's fields follow it.
        curl_mimepart* part = gCurl.mime_addpart(mime);
        ok = part && gCurl.mime_name(part, field) == CURLE_OK &&
             gCurl.mime_filename(part, filename) == CURLE_OK &&
             gCurl.mime_type(part, "application/octet-stream") == CURLE_OK &&
             gCurl.mime_data_cb(part, static_cast<curl_off_t>(send.length), UploadMemoryCallback,
                                UploadSeekCallback, nullptr, &send) == CURLE_OK;
        ok = ok && AddQueryParts(mime, url);
    }
    if (ok)
    {
        ok &= gCurl.easy_setopt(curl, CURLOPT_MIMEPOST, mime) == CURLE_OK;
        ok &= gCurl.easy_setopt(curl, CURLOPT_URL, url) == CURLE_OK;
        ok &= gCurl.easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveFunction) == CURLE_OK;
        ok &= gCurl.easy_setopt(curl, CURLOPT_WRITEDATA, &answer) == CURLE_OK;
        ok &= gCurl.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
        ok &= gCurl.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ProgressFunction) == CURLE_OK;
        ok &= gCurl.easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr) == CURLE_OK;
        ok &= SetCommonOptions(curl, settings, settings.transfer_ms);
    }
    bool performed = false;
    if (ok)
    {
        StoreProgress(progress, 0.0f);
        performed = gCurl.easy_perform(curl) == CURLE_OK;
        if (performed) gCurl.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    }
    bool success = performed && !gCancel.load() && IsSuccessStatus(code);
    if (status) *status = performed ? static_cast<int>(code) : 0;
    // ok says only that the set-up worked, so progress also reaches 1 after a failed transfer.
    // Success has to be read from the result or *status.
    if (ok && !gCancel.load()) StoreProgress(progress, 1.0f);
    // The answer's memory passes to the caller only with success, both reply pointers and a
    // non-empty answer; otherwise it is freed here.
    if (success && reply && reply_length && answer.length > 0)
    {
        *reply = answer.data;
        *reply_length = static_cast<int>(answer.length);
    }
    else
    {
        answer.Release();
        if (reply) *reply = nullptr;
        if (reply_length) *reply_length = 0;
    }
    gCurl.mime_free(mime);
    if (curl) gCurl.easy_cleanup(curl);
    return success;
}

void DownloadA(const char* url, char** data, int* size, float* progress, Completion done,
               void* user, int* status)
{
    DownloadA(url, data, size, progress, done, user, status, 0);
}

void DownloadA(const char* url, char** data, int* size, float* progress, Completion done,
               void* user, int* status, size_t max_bytes, const std::atomic<bool>* stop)
{
    // A null address becomes an empty one, which fails on the worker.
    auto* record = new DownloadRecord{url ? url : "", data,   size,      progress, done,
                                      user,           status, max_bytes, stop};
    if (StartWorker(RunDownload, record)) return;
    // No thread: the transfer fails here, and the caller still hears of it.
    Print("CURL FAILED TO DOWNLOAD\n");
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (status) *status = 0;
    // Here done runs on the calling thread, before DownloadA returns, so the caller must not hold
    // a lock that done also takes.
    if (done) done(user);
    delete record;
}

// The result says only whether a worker was started, not whether the upload succeeded. done is
// called in both cases, on the calling thread when it is false.
bool UploadA(const char* url, char** data, int* length, float* progress, char** reply,
             int* reply_length, Completion done, void* user, int* status)
{
    auto* record = new UploadRecord{url ? url : "", data, length, progress, reply,
                                    reply_length,   done, user,   status};
    if (StartWorker(RunUpload, record)) return true;
    if (reply) *reply = nullptr;
    if (reply_length) *reply_length = 0;
    if (status) *status = 0;
    if (done) done(user);
    delete record;
    return false;
}

void RequestA(const std::string& method, const std::string& url,
              const std::vector<std::string>& headers, const std::string& body,
              RequestCallback callback, size_t max_answer_bytes)
{
    // Everything is copied, so the caller's strings may go away at once. The initialisers follow
    // RequestData's field order, where the body comes before the headers, unlike in this
    // function's parameters.
    auto* request =
        new RequestData{method, url, body, headers, std::move(callback), max_answer_bytes};
    if (StartWorker(PerformRequest, request)) return;
    if (request->callback) request->callback(0, std::string());
    delete request;
}

}  // namespace Network_Core
