// The OS message queue: records pushed by the event pump and the application on the main thread
// and drained by the application once per update.
#include <cstring>

#include "platform/os_core.h"

namespace
{

// Grows to the largest number of messages ever queued at once and never shrinks.
Array<OS_Core::OS_MessageData> gOSMessageQueue;
int gOSMessageMax = 0;
int gOSMessageCursor = 0;

bool Empty(OS_Core::OS_MessageData* out)
{
    gOSMessageMax = 0;
    gOSMessageCursor = 0;
    if (out) *out = OS_Core::OS_MessageData{};
    return false;
}

}  // namespace

namespace OS_Core
{

OS_MessageData* PushOSMessageNoThread(int type, int id, int a, int b, int c, void* data)
{
    OS_MessageData& record = gOSMessageQueue[gOSMessageMax++];
    record.type = type;
    record.a = a;
    record.b = b;
    record.c = c;
    record.data = data;
    record.id = id;
    return &record;
}

void PushOSMessage(int type, int id, int a, int b, int c, void* data)
{
    PushOSMessageNoThread(type, id, a, b, c, data);
}

bool GetFirstOSMessage(OS_MessageData* out)
{
    if (gOSMessageMax <= 0) return Empty(out);
    if (out) *out = gOSMessageQueue[0];
    gOSMessageCursor = 1;
    return true;
}

bool GetNextOSMessage(OS_MessageData* out)
{
    if (gOSMessageCursor >= gOSMessageMax) return Empty(out);
    if (out) *out = gOSMessageQueue[gOSMessageCursor];
    ++gOSMessageCursor;
    return true;
}

}  // namespace OS_Core
