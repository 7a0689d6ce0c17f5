// Detached threads, the table of recursive locks, sleeping and the clocks.
#include <pthread.h>
#include <sched.h>
#include <sys/time.h>

#include <cerrno>
#include <ctime>
#include <mutex>

#include "platform/os_core.h"

namespace OS_Core
{

// One recursive mutex of the system's thread library.
struct ThreadLockStruct
{
    pthread_mutex_t mutex;
};

}  // namespace OS_Core

namespace
{

// The lock table: handles are indexes, empty slots hold null and are handed out again. Lookups
// from any thread and changes (main thread) are serialised by the table's own mutex; a lock is
// taken outside it so that a waiting thread never blocks the table.
// The table lives as long as the process: a lock held for the whole run (a registry's, say) is
// still in it when static objects are destroyed and a late thread may still look it up.
Array<OS_Core::ThreadLockStruct*>& LockTable()
{
    static auto* table = new Array<OS_Core::ThreadLockStruct*>;
    return *table;
}
std::mutex gTableMutex;

OS_Core::ThreadLockStruct* Lookup(int handle)
{
    std::lock_guard<std::mutex> hold(gTableMutex);
    if (handle < 0 || handle >= LockTable().Size()) return nullptr;
    return LockTable()[handle];
}

void Destroy(OS_Core::ThreadLockStruct* lock)
{
    pthread_mutex_destroy(&lock->mutex);
    delete lock;
}

struct ThreadStart
{
    void (*fn)(void*);
    void* arg;
};

void* RunThread(void* data)
{
    ThreadStart start = *static_cast<ThreadStart*>(data);
    delete static_cast<ThreadStart*>(data);
    start.fn(start.arg);
    return nullptr;
}

}  // namespace

namespace OS_Core
{

void Thread(void (*fn)(void*), void* arg)
{
    if (!fn) return;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* start = new ThreadStart{fn, arg};
    pthread_t thread;
    if (pthread_create(&thread, &attributes, RunThread, start) != 0) delete start;
    pthread_attr_destroy(&attributes);
}

void SetThreadPriority(float p)
{
    int const maximum = sched_get_priority_max(SCHED_OTHER);
    int const minimum = sched_get_priority_min(SCHED_OTHER);
    int const middle = (maximum + minimum) / 2;
    sched_param param{};
    if (p > 0)
        param.sched_priority = middle + static_cast<int>(p * static_cast<float>(middle) + 0.5f);
    else if (p < 0)
        param.sched_priority = middle + static_cast<int>(p * static_cast<float>(middle) - 0.5f);
    else
        param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
}

int CreateThreadLock()
{
    auto* lock = new ThreadLockStruct;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&lock->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);

    std::lock_guard<std::mutex> hold(gTableMutex);
    int slot = 0;
    while (slot < LockTable().Size() && LockTable()[slot] != nullptr) ++slot;
    LockTable()[slot] = lock;
    return slot;
}

void ReleaseThreadLock(int handle)
{
    ThreadLockStruct* lock = nullptr;
    {
        std::lock_guard<std::mutex> hold(gTableMutex);
        if (handle < 0 || handle >= LockTable().Size()) return;
        lock = LockTable()[handle];
        LockTable()[handle] = nullptr;
    }
    if (lock) Destroy(lock);
}

void ThreadLock(int handle)
{
    if (ThreadLockStruct* lock = Lookup(handle)) pthread_mutex_lock(&lock->mutex);
}

void ThreadUnlock(int handle)
{
    if (ThreadLockStruct* lock = Lookup(handle)) pthread_mutex_unlock(&lock->mutex);
}

void ReleaseAllThreadLocks()
{
    std::lock_guard<std::mutex> hold(gTableMutex);
    for (int i = 0; i < LockTable().Size(); ++i)
        if (LockTable()[i]) Destroy(LockTable()[i]);
    LockTable().Reset();
}

int ThreadLockTableSize()
{
    std::lock_guard<std::mutex> hold(gTableMutex);
    return LockTable().Size();
}

void Sleep(int ms)
{
    if (ms <= 0) return;
    timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {
    }
}

void GetTime(int offset, int* hour, int* minute, int* second, int* month, int* day, int* year,
             int* weekday)
{
    time_t when = time(nullptr) + offset;
    tm local{};
    localtime_r(&when, &local);
    if (hour) *hour = local.tm_hour;
    if (minute) *minute = local.tm_min;
    if (second) *second = local.tm_sec;
    if (month) *month = local.tm_mon + 1;
    if (day) *day = local.tm_mday;
    if (year) *year = local.tm_year + 1900;
    if (weekday) *weekday = local.tm_wday;
}

uint32_t Tick()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    uint64_t const micros =
        static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
    return static_cast<uint32_t>(micros / 1000u);
}

}  // namespace OS_Core
