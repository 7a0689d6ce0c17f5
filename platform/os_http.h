// Network_Core: the platform's HTTP layer on libcurl.
//
// Blocking downloads into memory, blocking multipart uploads, asynchronous
// variants that run one transfer on a detached worker thread and then call a
// completion function on that thread, and requests with a method, headers and a
// body whose completion receives the HTTP status and the answer.
//
// Every transfer verifies the TLS peer and host name, speaks only HTTP and
// HTTPS, has a connect time-out, a bounded total time and a low-speed abort.
// A download or upload counts as successful only when the server answered with
// a 2xx status; anything else hands out no data (the status is reported to
// callers that pass a status pointer).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Network_Core
{

// Completion of DownloadA and UploadA; receives the caller's user pointer.
using Completion = void (*)(void* user);

// Completion of RequestA: the HTTP status (0 when the transfer failed,
// kAnswerTooLarge when the answer was larger than the request allowed) and the
// answer's body (empty when the transfer failed).
using RequestCallback = std::function<void(int32_t status, const std::string& body)>;
constexpr int32_t kAnswerTooLarge = -1;

// The heap copy of one asynchronous request, owned by its worker thread.
struct RequestData
{
    std::string method;
    std::string url;
    std::string body;
    std::vector<std::string> headers;  // complete header lines: "Name: value"
    RequestCallback callback;
    size_t max_answer_bytes = 0;  // the most bytes the answer may have; 0 for no limit
};

// Limits every transfer runs under. The defaults are the layer's own; tests
// shorten them so that stalled transfers end within seconds.
struct TransferSettings
{
    long connect_ms = 30000;    // to establish the connection (all transfers)
    long request_ms = 120000;   // whole RequestA transfer
    long transfer_ms = 600000;  // whole download or upload
    // A transfer slower than low_speed_bytes per second for low_speed_seconds
    // in a row is aborted as failed.
    long low_speed_bytes = 1;
    long low_speed_seconds = 60;
    // Extra certificate authorities (a PEM file) trusted besides the system's;
    // empty for the system's own store only.
    std::string ca_file;
};

void SetTransferSettings(const TransferSettings& settings);
TransferSettings GetTransferSettings();

// Sets libcurl's global state up on the first call; a second call changes
// nothing. Call on the main thread before the first transfer.
void Startup();
// Cleans libcurl's global state up when started and no transfer is running.
void Shutdown();
bool IsStarted();

// Replaces the field name and the file name of an upload's data part
// ("upload_file" and "file.dat" after Startup).
void SetUploadForms(const char* field, const char* filename);
// Asks running downloads and uploads to stop; they end as failed.
void Cancel();
// Transfers running at this moment.
int GetPendingCount();

// Blocking GET. On success (2xx status) *data receives a buffer from the C
// allocator (release with free) holding the body and one zero byte after it,
// *size its length without the zero; an empty body gives null and 0. On failure
// (transport error, cancel, or a status outside 2xx) prints
// "CURL FAILED TO DOWNLOAD\n", sets null and 0 and returns false. Returns false
// at once, touching nothing, when the layer is not started. *status, when
// given, receives the HTTP status, or 0 when no answer arrived.
bool Download(const char* url, char** data, int* size, float* progress, int* status = nullptr);
// The same, refusing (as a failed transfer, with a console line) an answer longer than max_bytes;
// with stop, the transfer also ends as failed soon after *stop becomes true.
bool Download(const char* url, char** data, int* size, float* progress, int* status,
              size_t max_bytes, const std::atomic<bool>* stop = nullptr);

// Blocking multipart POST of *length bytes at *data (the field named by
// SetUploadForms, plus one form field per name=value pair of the URL's query).
// On success (2xx) *reply receives the answer (C allocator, zero byte after it)
// and *reply_length its length; on failure both are null and 0.
bool Upload(const char* url, char** data, int* length, float* progress, char** reply,
            int* reply_length, int* status = nullptr);

// Download on a detached worker thread, then done(user) on that thread. The
// caller keeps the targets of the out-pointers alive until done runs.
void DownloadA(const char* url, char** data, int* size, float* progress, Completion done,
               void* user, int* status = nullptr);
// The same, refusing an answer longer than max_bytes and ending soon after *stop becomes true
// (when given; it must outlive the transfer).
void DownloadA(const char* url, char** data, int* size, float* progress, Completion done,
               void* user, int* status, size_t max_bytes, const std::atomic<bool>* stop = nullptr);

// Upload on a detached worker thread, then done(user) on that thread. Returns
// true; false only when no worker could be started (done has then already run
// on the calling thread, with nothing received).
bool UploadA(const char* url, char** data, int* length, float* progress, char** reply,
             int* reply_length, Completion done, void* user, int* status = nullptr);

// A request with a method, header lines and a body, on a detached worker
// thread; callback(status, body) runs on that thread. Unless the method is
// exactly "GET" the body is sent with its exact length (also when empty). With
// max_answer_bytes, an answer that announces more is not read and one that
// grows past it is stopped as it does: the callback then gets kAnswerTooLarge.
void RequestA(const std::string& method, const std::string& url,
              const std::vector<std::string>& headers, const std::string& body,
              RequestCallback callback, size_t max_answer_bytes = 0);

}  // namespace Network_Core
