/*
 * Exercises the platform layer's process-wide services: locks, threads, time, output, the log,
 * string queries and the OS message queue. Most of these keep static state, so the fixture gives
 * each test a home folder and afterwards drops all locks and the fake device. Functions that end
 * the process run in a forked child and are judged by its wait status and by what it wrote into a
 * pipe. Parsers of system files take their path as an argument, so they are run on small files
 * written under the home folder.
 */
#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/graphics_core.h"
#include "platform/internal/graphics_core_state.h"
#include "platform/internal/os_core_state.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/internal/os_private.h"
#include "platform/platform_test_home.h"

namespace
{

// The state undone here outlives a test. A lock left over would shift the handle numbers that
// LockHandlesAreReused counts from 0, and a preset left over would make IsTouchDevice answer true
// where the next test expects false.
class CoreTest : public ::testing::Test
{
protected:
    void SetUp() override { home = testhome::Enter(); }
    // GoogleTest also calls this after a failed ASSERT has ended the test body early, so the
    // clean-up belongs here and not at the end of each test.
    void TearDown() override
    {
        OS_Core::ReleaseAllThreadLocks();
        Graphics_Core::ClearFakeDevice();
        // Undoes the 321 that DevicePresetsComeFromTheGraphicsCore sets; the keyboard height is
        // worked out from this value.
        Graphics_Core::gPageHeight = 600;
    }
    std::string home;
};

// ---------------------------------------------------------------------------------------------
// Locks and threads
// ---------------------------------------------------------------------------------------------

TEST_F(CoreTest, LockHandlesAreReused)
{
    // The numbering starts at 0 only while the lock table is empty.
    EXPECT_EQ(OS_Core::CreateThreadLock(), 0);
    EXPECT_EQ(OS_Core::CreateThreadLock(), 1);
    EXPECT_EQ(OS_Core::CreateThreadLock(), 2);
    OS_Core::ReleaseThreadLock(1);
    // Releasing a handle in the middle leaves a hole and does not shorten the table, so handles 0
    // and 2 keep their meaning.
    EXPECT_EQ(OS_Core::ThreadLockTableSize(), 3);
    // The free slot 1 is filled before the table grows; with no hole left, the next lock gets the
    // new slot 3.
    EXPECT_EQ(OS_Core::CreateThreadLock(), 1);
    EXPECT_EQ(OS_Core::CreateThreadLock(), 3);
    OS_Core::ReleaseAllThreadLocks();
    // Releasing everything empties the table instead of leaving three or four free slots, which is
    // why numbering restarts at 0 below.
    EXPECT_EQ(OS_Core::ThreadLockTableSize(), 0);
    EXPECT_EQ(OS_Core::CreateThreadLock(), 0);
}

TEST_F(CoreTest, BadHandlesAreIgnored)
{
    int h = OS_Core::CreateThreadLock();
    OS_Core::ReleaseThreadLock(h);
    // The bad values are one below the range, the slot just released, one past the end of the
    // table and one far beyond it (1073741824).
    for (int bad : {-1, h, 99, 1 << 30})
    {
        OS_Core::ThreadLock(bad);
        OS_Core::ThreadUnlock(bad);
        OS_Core::ReleaseThreadLock(bad);
    }
    // There is no result to compare: the test passes when none of the calls crashes or blocks.
    SUCCEED();
}

TEST_F(CoreTest, LocksAreRecursiveAndExclusive)
{
    int h = OS_Core::CreateThreadLock();
    OS_Core::ThreadLock(h);
    OS_Core::ThreadLock(h);  // the same thread does not block itself
    // Atomic because the other thread writes it while this one reads it.
    std::atomic<bool> entered{false};
    std::thread other([&] {
        OS_Core::ThreadLock(h);
        entered = true;
        OS_Core::ThreadUnlock(h);
    });
    // Gives the other thread time to reach its ThreadLock. If it is slower than that, the check
    // below still holds, so a busy machine cannot make this test fail wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    // The hold count goes from 2 to 1 here, which must not let the other thread in.
    OS_Core::ThreadUnlock(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);  // still held once
    OS_Core::ThreadUnlock(h);
    // The join must come before the last check, and before h and entered, which the thread uses by
    // reference, go out of scope.
    other.join();
    EXPECT_TRUE(entered);
}

// Set on the detached thread and polled by the test, hence atomic.
std::atomic<int> gThreadValue{0};
void SetValue(void* arg)
{
    gThreadValue = *static_cast<int*>(arg);
}

TEST_F(CoreTest, DetachedThreadRuns)
{
    // Static because nobody joins the detached thread: if the wait below gives up, the thread may
    // still read this after the test body has returned.
    static int value = 42;
    gThreadValue = 0;
    OS_Core::Thread(SetValue, &value);
    // Waits at least 200 times 5 ms, about one second, before giving up, and stops as soon as the
    // value arrives.
    for (int i = 0; i < 200 && gThreadValue != 42; ++i) OS_Core::Sleep(5);
    EXPECT_EQ(gThreadValue, 42);
    OS_Core::Thread(nullptr, nullptr);  // nothing to run
}

// ---------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------

TEST_F(CoreTest, TickIsWallClockMilliseconds)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // Worked out in 64 bits and cut to 32 only in the comparison. For example, 1700000000 seconds
    // are 1700000000000 ms, which leaves 3487918080 in 32 bits.
    uint64_t expected = (uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_usec)) / 1000u;
    uint32_t tick = OS_Core::Tick();
    // The unsigned difference stays right when the 32-bit counter wraps between the two readings:
    // 4 minus 4294967295 gives 5. A tick lower than the expected value would give a huge number,
    // so the clock must be read before Tick.
    EXPECT_LE(static_cast<uint32_t>(tick - static_cast<uint32_t>(expected)), 1000u);
}

TEST_F(CoreTest, SleepWaits)
{
    uint32_t start = OS_Core::Tick();
    OS_Core::Sleep(30);
    // One tick of slack is left on the 30 ms, and the unsigned subtraction survives a wrap of the
    // counter.
    EXPECT_GE(OS_Core::Tick() - start, 29u);
}

TEST_F(CoreTest, GetTimeTomorrowAndNullPointers)
{
    // UTC has no daylight-saving change, so 86400 seconds later is the same hour of the next day.
    // tzset makes the C library take up the new TZ, which localtime_r need not do by itself.
    setenv("TZ", "UTC", 1);
    tzset();
    int day = 0, month = 0, year = 0, weekday = -1, hour = -1;
    OS_Core::GetTime(86400, &hour, nullptr, nullptr, &month, &day, &year, &weekday);
    time_t tomorrow = time(nullptr) + 86400;
    tm expected{};
    localtime_r(&tomorrow, &expected);
    EXPECT_EQ(day, expected.tm_mday);
    // The C library counts months from 0 and years from 1900, so December 2025 is 11 and 125 there
    // but 12 and 2025 from GetTime.
    EXPECT_EQ(month, expected.tm_mon + 1);
    EXPECT_EQ(year, expected.tm_year + 1900);
    EXPECT_EQ(weekday, expected.tm_wday);
    EXPECT_GE(year, 2024);
    int only = -1;
    OS_Core::GetTime(0, nullptr, nullptr, &only, nullptr, nullptr, nullptr, nullptr);
    EXPECT_GE(only, 0);
    // Sixty is allowed because a C library's seconds field may hold a leap second.
    EXPECT_LE(only, 60);
}

// ---------------------------------------------------------------------------------------------
// Output, fatal errors and the log
// ---------------------------------------------------------------------------------------------

TEST_F(CoreTest, OutputPrintsPercentSignsAsText)
{
    testing::internal::CaptureStdout();
    // Output takes finished text and no format, so percent signs with no arguments behind them
    // must come out unchanged.
    OS_Core::Output("100% %s %d");
    // The argument "%s" is inserted as text and is not expanded a second time.
    OS_Core::Printf("[%s|%d]", "%s", 7);
    // Echo ends its text with a line break; the expected string shows that Output and Printf add
    // none.
    OS_Core::Echo("e%d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% %s %d[%s|7]e1\n");
}

TEST_F(CoreTest, PrintfCutsAt9999Bytes)
{
    std::string big(20000, 'x');
    testing::internal::CaptureStdout();
    OS_Core::Printf("%s", big.c_str());
    // 9999 characters and a terminating zero fill 10000 bytes. The rest is dropped without any
    // mark.
    EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 9999u);
}

// Runs fn in a child process; returns its exit status and what it wrote to standard output.
std::pair<int, std::string> RunCrashChild(void (*fn)())
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {-1, ""};
    // Text still buffered here would be copied into the child by fork and could be written a
    // second time, into the pipe.
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0)
    {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        fn();
        // Reached only when fn returns. The tests expect 1 or 5, so 77 shows that the process was
        // not ended by fn. _exit skips the exit handlers that the child inherited from the test
        // program.
        _exit(77);
    }
    // The parent must give up its own write end, or the read loop would never see the end of the
    // pipe and would hang.
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, got);
    close(pipeFds[0]);
    int status = 0;
    // Waited for only after the pipe is drained: a child that writes more than the pipe can hold
    // would otherwise block while the parent waits for it.
    waitpid(child, &status, 0);
    // This is the raw wait status, so callers need WIFEXITED and WEXITSTATUS to get the exit code.
    return {status, out};
}

TEST_F(CoreTest, ErrorEndsWithFailureAndALineBreak)
{
    auto [status, out] = RunCrashChild([] {
        // With both variables gone, no X11 or Wayland display can be found, so no dialog can hold
        // up the child.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        OS_Core::Error("Error:SDL_CreateWindow -> %s", "no display");
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(out, "Error:SDL_CreateWindow -> no display\n");
}

TEST_F(CoreTest, ErrorCutsItsMessage)
{
    auto [status, out] = RunCrashChild([] {
        std::string big(5000, 'e');
        OS_Core::Error("%s", big.c_str());
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The message is cut to 2047 characters and the line break is added after the cut, so it is
    // not lost with the tail.
    EXPECT_EQ(out, std::string(2047, 'e') + "\n");
}

TEST_F(CoreTest, QueueCrashCatcherExitsWithTheStatus)
{
    auto [status, out] = RunCrashChild([] { QueueCrashCatcher(5); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST_F(CoreTest, LogWritesOnlyWhenEnabled)
{
    std::string const file = home + "/data/Brindlemark/log.txt";
    OS_Core::Log("not logged %d", 1);
    EXPECT_FALSE(OS_Core::DoesFileExist(file.c_str()));
    // Old contents are planted so that the exact comparison below also shows that enabling the log
    // starts the file afresh.
    OS_Core::WriteFile(file.c_str(), "stale\n", 6);
    OS_Core::LogEnable(true);
    OS_Core::Log("first %d", 1);
    // The argument contains "%d" to show that logged values are not treated as a format.
    OS_Core::Log("second %s", "%d");
    OS_Core::LogEnable(false);
    OS_Core::Log("off again");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "--- Starting  Brindlemark --------------------------\nfirst 1\nsecond %d\n");
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

TEST_F(CoreTest, QueryTable)
{
    EXPECT_EQ(OS_Core::Query("WINDOW", nullptr), 0);  // no window yet
    // Filled with nines so that the zeros below prove that the query wrote into the buffer.
    int32_t window[3] = {9, 9, 9};
    EXPECT_EQ(OS_Core::Query("window", window), 1);
    EXPECT_EQ(window[0], 0);
    EXPECT_EQ(window[2], 0);
    // The same buffer gave 1 for "window" above, so 0 means that the mixed-case spelling was not
    // recognised.
    EXPECT_EQ(OS_Core::Query("Window", window), 0);  // the first four are exact
    EXPECT_EQ(OS_Core::Query("fullscreen:on", nullptr), 0);

    EXPECT_EQ(OS_Core::Query("BACKBUTTON_OVERRIDE", nullptr), 0);
    // A recognised command also returns 0, so its effect can only be seen in the flag it sets.
    EXPECT_TRUE(OS_Core::gBackButtonOverride);
    EXPECT_EQ(OS_Core::Query("backbutton_normal", nullptr), 0);
    EXPECT_FALSE(OS_Core::gBackButtonOverride);

    testing::internal::CaptureStdout();
    EXPECT_EQ(OS_Core::Query("RATE:now", nullptr), 0);
    EXPECT_EQ(OS_Core::Query("glrecover:on", nullptr), 0);
    EXPECT_EQ(OS_Core::Query("GLRECOVER:OFF", nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Request Rating...GLRECOVER is on...GLRECOVER is off...");
    // The answer is 1 even though OFF was the last setting, so it does not report that setting.
    EXPECT_EQ(OS_Core::Query("glrecover:?", nullptr), 1);

    EXPECT_EQ(OS_Core::Query("fakephone:iPhoneX", nullptr), 0);
    EXPECT_EQ(OS_Core::Query("RESERVESCREEN_TOP", nullptr), 0);

    // The counter is static, so the test measures from its present value: two steps up and one
    // down leave it one higher, and the last query puts it back.
    int critical = OS_Core::gCriticalThreadCount;
    OS_Core::Query("CRITICAL++", nullptr);
    OS_Core::Query("critical++", nullptr);
    OS_Core::Query("CRITICAL--", nullptr);
    EXPECT_EQ(OS_Core::gCriticalThreadCount, critical + 1);
    OS_Core::Query("CRITICAL--", nullptr);

    OS_Core::Query("FPSMouse:on", nullptr);
    EXPECT_TRUE(OS_Core::gFPSMouse);
    OS_Core::Query("fpsmouse:OFF", nullptr);
    EXPECT_FALSE(OS_Core::gFPSMouse);

    for (char const* silent :
         {"core:outofbattery", "FINISH_MULTITASKING", "ENABLE_MULTITOUCH", "playservices:signout",
          "lockmouse:on", "lockmouse:never", "lockmouse:on", "lockmouse:off", "unknown"})
        EXPECT_EQ(OS_Core::Query(silent, nullptr), 0) << silent;
    EXPECT_EQ(OS_Core::Query(static_cast<char const*>(nullptr), nullptr), 0);
}

TEST_F(CoreTest, DevicePresetsComeFromTheGraphicsCore)
{
    EXPECT_FALSE(OS_Core::IsTouchDevice());
    OS_Core::PopupKeyboard(true);  // no preset: nothing queued
    OS_Core::OS_MessageData message;
    EXPECT_FALSE(OS_Core::GetFirstOSMessage(&message));

    // The fake-device names are passed on to the graphics core's string query, which answers
    // them false.
    EXPECT_EQ(OS_Core::Query("fakeweb:x", nullptr), 0);
    EXPECT_EQ(OS_Core::Query("reservescreen_top", nullptr), 0);
    // Setting the preset directly on the graphics core is what makes the reserved areas answer 44
    // and 34 below; the same kind of name sent through Query left them at 0.
    Graphics_Core::QueryFake("fakephone:iPhoneX+notch");
    Graphics_Core::gPageHeight = 321;
    EXPECT_EQ(OS_Core::Query("reservescreen_top", nullptr), 44);
    EXPECT_EQ(OS_Core::Query("RESERVESCREEN_BOTTOM", nullptr), 34);
    EXPECT_TRUE(OS_Core::IsTouchDevice());
    OS_Core::PopupKeyboard(true);
    OS_Core::PopupKeyboard(false);
    ASSERT_TRUE(OS_Core::GetFirstOSMessage(&message));
    EXPECT_EQ(message.type, OS_Core::kKeyboardHeight);
    // Half the page height in whole numbers: 321 / 2 gives 160. The second message, with 0, comes
    // from hiding the keyboard.
    EXPECT_EQ(message.a, 160);
    ASSERT_TRUE(OS_Core::GetNextOSMessage(&message));
    EXPECT_EQ(message.a, 0);
    EXPECT_FALSE(OS_Core::GetNextOSMessage(&message));
}

TEST_F(CoreTest, MouseButtonQueryAndStrings)
{
    long long code = 0;
    // Packs the eight letters into the number in the machine's own byte order. One more than that
    // number is a different code, so it gets 0.
    std::memcpy(&code, "MOUSEBUT", 8);
    // The answer is the address of the static gXMouseButton carried in an integer, not a button
    // state.
    EXPECT_EQ(OS_Core::Query(code, nullptr), reinterpret_cast<intptr_t>(OS_Core::gXMouseButton));
    EXPECT_EQ(OS_Core::Query(code + 1, nullptr), 0);
    EXPECT_STREQ(OS_Core::QueryString("Core:Version", nullptr), "Linux Version");
    EXPECT_EQ(OS_Core::QueryString("core:other", nullptr), nullptr);
    EXPECT_EQ(PartnerQuery("x", nullptr), 0);
    EXPECT_EQ(PartnerQueryString("x", nullptr), nullptr);
    EXPECT_TRUE(OS_Core::WillAppProcessInBackground());
    // Here "nothing" is an empty string, while an unknown name in QueryString above gives null;
    // callers have to handle both.
    EXPECT_STREQ(OS_Core::GetOSQuarantine(), "");
    EXPECT_STREQ(OS_Core::GetFilename("a", "b", true), "");
}

TEST_F(CoreTest, CursorSlotIsRemembered)
{
    OS_Core::SetCursor(2);
    EXPECT_EQ(OS_Core::gCurrentCursor, 2);
    OS_Core::SetCursor(2);
    OS_Core::SetCursor(42);  // outside the table: remembered, nothing shown
    EXPECT_EQ(OS_Core::gCurrentCursor, 42);
}

TEST_F(CoreTest, OSVersionFromTheReleaseFile)
{
    struct Case
    {
        char const* contents;
        char const* expected;
    };
    // The first PRETTY_NAME wins. A file without one gives an empty text, unlike a missing file,
    // which gives "Unknown". In the last case both opening quotes go but only one closing quote
    // does, which leaves x followed by a quote.
    Case const cases[] = {
        {"NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nPRETTY_NAME=\"second\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=x\n", ""},
        {"PRETTY_NAME=\"\"x\"\"\n", "x\""},
    };
    std::string const file = home + "/os-release";
    for (Case const& c : cases)
    {
        // The temporary stream is closed at the end of this statement, so the contents are on disk
        // before they are read back.
        std::ofstream(file) << c.contents;
        // The question mark shows up if the function leaves its output untouched; without it the
        // empty expected result could pass by chance.
        char out[256] = "?";
        OS_Core::Private::ReadOSVersion(file.c_str(), out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.contents;
    }
    char out[256] = "?";
    OS_Core::Private::ReadOSVersion((home + "/missing").c_str(), out, sizeof out);
    EXPECT_STREQ(out, "Unknown");
}

TEST_F(CoreTest, ProcessNamesFromTheProcessFolder)
{
    std::string const proc = home + "/proc";
    // The carriage return and line feed after the name must be stripped for "game" to match.
    OS_Core::WriteFile((proc + "/12/comm").c_str(), "game\r\n", 6);
    // Only folders whose names are entirely digits count as processes, so "self" and "99x" are
    // passed over although their names would match.
    OS_Core::WriteFile((proc + "/self/comm").c_str(), "other\n", 6);
    OS_Core::WriteFile((proc + "/99x/comm").c_str(), "fake\n", 5);
    EXPECT_TRUE(OS_Core::Private::ProcessExists(proc.c_str(), "game"));
    EXPECT_FALSE(OS_Core::Private::ProcessExists(proc.c_str(), "gam"));
    EXPECT_FALSE(OS_Core::Private::ProcessExists(proc.c_str(), "other"));
    EXPECT_FALSE(OS_Core::Private::ProcessExists(proc.c_str(), "fake"));
    EXPECT_FALSE(OS_Core::Private::ProcessExists((home + "/none").c_str(), "game"));
}

TEST_F(CoreTest, LocalNameIsCached)
{
    // An earlier call in the same process may already have filled the cache, so the test asks only
    // that both answers agree, not what they are.
    setenv("USER", "", 1);
    char const* name = OS_Core::GetLocalName();
    setenv("USER", "someone", 1);
    EXPECT_STREQ(OS_Core::GetLocalName(), name);
}

TEST_F(CoreTest, MessageBoxWithoutADisplayShowsNothing)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // With nothing shown, the answer still depends on the last argument: 1 for kind 0 and -1 for
    // kinds 1 and 2.
    EXPECT_EQ(OS_Core::MessageBox("t", "x", 0), 1);
    EXPECT_EQ(OS_Core::MessageBox("t", "x", 1), -1);
    EXPECT_EQ(OS_Core::MessageBox("t", "x", 2), -1);
}

TEST_F(CoreTest, ExecuteReportsSuccessOnlyForExitStatusZero)
{
    EXPECT_TRUE(OS_Core::Execute("true"));
    EXPECT_FALSE(OS_Core::Execute("false"));
}

// ---------------------------------------------------------------------------------------------
// OS message queue
// ---------------------------------------------------------------------------------------------

TEST_F(CoreTest, MessageQueueOrderAndReset)
{
    OS_Core::OS_MessageData out;
    // Set to a non-zero type so that the 0 below proves that a failed read clears it.
    out.type = 5;
    EXPECT_FALSE(OS_Core::GetFirstOSMessage(&out));
    EXPECT_EQ(out.type, 0);
    OS_Core::PushOSMessage(OS_Core::kTouchStart, 7, 1, 2, -1, nullptr);
    OS_Core::OS_MessageData* stored =
        OS_Core::PushOSMessageNoThread(OS_Core::kKeyDown, 0, 13, 0, 0, nullptr);
    EXPECT_EQ(stored->a, 13);
    ASSERT_TRUE(OS_Core::GetFirstOSMessage(&out));
    EXPECT_EQ(out.type, OS_Core::kTouchStart);
    EXPECT_EQ(out.id, 7);
    EXPECT_EQ(out.c, -1);
    // Restarting always begins at message 0.
    ASSERT_TRUE(OS_Core::GetFirstOSMessage(&out));
    EXPECT_EQ(out.type, OS_Core::kTouchStart);
    // A message pushed while reading is read in the same pass.
    OS_Core::PushOSMessage(OS_Core::kSpin, 0, 20, 0, 0, nullptr);
    ASSERT_TRUE(OS_Core::GetNextOSMessage(&out));
    EXPECT_EQ(out.type, OS_Core::kKeyDown);
    ASSERT_TRUE(OS_Core::GetNextOSMessage(&out));
    EXPECT_EQ(out.type, OS_Core::kSpin);
    EXPECT_FALSE(OS_Core::GetNextOSMessage(&out));
    EXPECT_EQ(out.type, 0);
    // Reading past the last message has emptied the queue. Before that point GetFirstOSMessage
    // could start over, but now there is nothing to return to.
    EXPECT_FALSE(OS_Core::GetFirstOSMessage(&out));
}

}  // namespace
