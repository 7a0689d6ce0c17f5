// The seams through which IOBuffer's HTTP transfers reach the layers above.
//
// The engine sits below the platform and the application framework and may
// not call them, so they install what the transfers need:
//   - the platform's HTTP layer installs the transport (when it starts);
//   - the application installs a hook telling whether an application object
//     exists and is not quitting. A transfer that ends while this is false is
//     not finished: the buffer stays marked in flight until it is destroyed.
// Without a transport every transfer fails (nothing is received); without the
// hook there is no application, so no transfer is finished.
#pragma once

#include "engine/zarn_iobuffer.h"

struct IOBufferTransport
{
    // Blocking GET: on success a block from the C allocator (zero byte after
    // it) and its length; null and 0 when nothing arrived.
    bool (*download)(const char* url, char** data, int* size, float* progress);
    // The same on a worker thread, then done(user) on that thread.
    void (*download_async)(const char* url, char** data, int* size, float* progress,
                           void (*done)(void*), void* user);
    // Blocking multipart POST of *length bytes at *data; the answer as above.
    bool (*upload)(const char* url, char** data, int* length, float* progress, char** reply,
                   int* reply_length);
    // The same on a worker thread, then done(user) on that thread.
    bool (*upload_async)(const char* url, char** data, int* length, float* progress, char** reply,
                         int* reply_length, void (*done)(void*), void* user);
};

// Installs (or, with null, removes) the transport. The record must outlive its
// use; install once, before transfers start.
void SetIOBufferTransport(const IOBufferTransport* transport);

// True while an application object exists and is not quitting.
using AppRunningHook = bool (*)();
void SetAppRunningHook(AppRunningHook hook);
bool IsAppRunning();
