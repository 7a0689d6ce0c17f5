// The headless verifier as a server runs it: the real program verifies each built-in level's
// recording (assets/levels/recordings/) in a process of its own, with no display, in a private
// home. Per recording:
//
//   process    the CPU time (user + system) of the whole process, start to verdict; the figure
//              real_x is the recorded play's length (its updates at 50 a second) over it.
//              Goal: at least 3,000 times real time on every recording on a quiet machine,
//              at least 1,000 times with every core busy (the start-up loads none of the
//              desktop's libraries: platform/os_lazy_imports.cpp).
//   loop       the verification loop alone: the process's CPU time less that of a start-up run
//              (the same recording with a level copy that is missing, which ends when the level
//              would start), per recorded update. Goal: at least 2,000 times real time.
//   faults     the page faults of the whole process (the fewest of the repetitions): on a
//              virtual machine each costs tens of microseconds, a large part of a start-up.
//
// The time of an iteration is the child's CPU time (manual time), the best of the repetitions.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Run
{
    double cpuSeconds = 0.0;
    long faults = 0;
    int exitCode = -1;
    std::string output;
};

// Runs the program on the recording in a private home with no display; level: QJT_REPLAY_LEVEL
// (empty for the recording's own level copy).
Run Verify(std::string const& recording, std::string const& level)
{
    char pattern[] = "/tmp/brindlemark-bench-XXXXXX";
    std::string home = mkdtemp(pattern);
    std::string outPath = home + "/output.txt";
    pid_t child = fork();
    if (child == 0)
    {
        for (char const* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "QJT_REPLAY_LEVEL"})
            unsetenv(name);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        setenv("QJT_REPLAY", recording.c_str(), 1);
        if (!level.empty()) setenv("QJT_REPLAY_LEVEL", level.c_str(), 1);
        if (!std::freopen(outPath.c_str(), "w", stdout)) _exit(127);
        dup2(fileno(stdout), 2);
        execl(BRINDLEMARK_PROGRAM, BRINDLEMARK_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child)
    {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.faults = usage.ru_minflt + usage.ru_majflt;
        run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    std::ifstream in(outPath);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    std::filesystem::remove_all(home);
    return run;
}

// The updates the verifier matched ("REPLAY   <n> updates matched ...").
int MatchedUpdates(std::string const& output)
{
    std::smatch found;
    static std::regex const line("REPLAY +([0-9]+) updates matched");
    return std::regex_search(output, found, line) ? std::stoi(found[1]) : 0;
}

void BM_VerifyBuiltIn(benchmark::State& state, std::string const& recording)
{
    double best = 1e9, bestStartup = 1e9;
    long fewestFaults = -1;
    int updates = 0;
    for (auto _ : state)
    {
        Run full = Verify(recording, "");
        Run startup = Verify(recording, "/nonexistent/level.wumble");
        if (full.exitCode != 0 || startup.exitCode != 1)
        {
            state.SkipWithError(("the verification did not pass: " + full.output).c_str());
            return;
        }
        updates = MatchedUpdates(full.output);
        best = std::min(best, full.cpuSeconds);
        bestStartup = std::min(bestStartup, startup.cpuSeconds);
        if (fewestFaults < 0 || full.faults < fewestFaults) fewestFaults = full.faults;
        state.SetIterationTime(full.cpuSeconds);
    }
    double played = updates / 50.0;
    double loop = std::max(best - bestStartup, 1e-6);
    state.counters["updates"] = updates;
    state.counters["faults"] = static_cast<double>(fewestFaults);
    state.counters["process_ms"] = best * 1000.0;
    state.counters["startup_ms"] = bestStartup * 1000.0;
    state.counters["process_real_x"] = played / best;
    state.counters["loop_real_x"] = played / loop;
}

// One benchmark per kept recording.
bool const gRegistered = [] {
    std::vector<std::string> recordings;
    for (auto const& entry :
         std::filesystem::directory_iterator(BRINDLEMARK_SOURCE_DIR "/assets/levels/recordings"))
        if (entry.path().extension() == ".vzdrec") recordings.push_back(entry.path().string());
    std::sort(recordings.begin(), recordings.end());
    for (std::string const& recording : recordings)
        benchmark::RegisterBenchmark(
            ("BM_VerifyBuiltIn/" + std::filesystem::path(recording).stem().string()).c_str(),
            [recording](benchmark::State& state) { BM_VerifyBuiltIn(state, recording); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    return true;
}();

}  // namespace
