/*
 * Runs a Python HTTP service as a child process and drives it through two pipes: commands go to
 * its standard input and one-line replies come back from its standard output. Start forks the
 * child and reads the port it announces, which Url then puts into its addresses. Can and Requests
 * both go through Command, which writes one command and blocks until one reply line arrives, so
 * they need a successful Start first. Stop closes the pipes, reaps the child and resets the
 * members for another Start.
 */
#include "online/plazzo_service.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/zarn_json.h"

namespace
{

std::string ServiceScript()
{
    // The source tree as the build names it: __FILE__ may be relative under a compiler cache.
    return std::string(BRINDLEMARK_SOURCE_DIR) + "/tests/online/plazzo_service.py";
}

// Reading one byte at a time takes nothing beyond the newline, so the next reply stays in the
// pipe. End of stream or an error also ends the line, which may then be empty.
std::string ReadLine(int fd)
{
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// Each pair of digits becomes one byte, so "4f4b" gives "OK"; a single digit left at the end is
// ignored.
std::string FromHex(std::string const& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

bool PlazzoTestService::Start()
{
    Stop();
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
    // With SIGPIPE ignored, writing to a child that has exited makes write fail instead of ending
    // the test process.
    signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0) return false;
    if (pipe(fromChild) != 0) return false;
    std::string script = ServiceScript();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0)
    {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // If the child kept the write end of its own input, it would not see end of file when the
        // parent closes its side.
        close(toChild[1]);
        close(fromChild[0]);
        execl("/usr/bin/python3", "python3", script.c_str(), static_cast<char*>(nullptr));
        execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
        // Reached only when neither python3 could be started; _exit skips the exit handlers copied
        // from the parent.
        _exit(127);
    }
    // The parent drops the child's ends, so that ReadLine meets end of file if the child dies
    // before it prints its port.
    close(toChild[0]);
    close(fromChild[1]);
    mPid = pid;
    mInput = toChild[1];
    mOutput = fromChild[0];
    if (std::sscanf(ReadLine(mOutput).c_str(), "PORT %d", &mPort) != 1 || mPort <= 0)
    {
        Stop();
        return false;
    }
    return true;
}

void PlazzoTestService::Stop()
{
    if (mInput >= 0) close(mInput);
    mInput = -1;
    if (mPid > 0)
    {
        // 100 polls 20 ms apart give the child about two seconds to leave by itself after its
        // input was closed.
        for (int i = 0; i < 100 && waitpid(mPid, nullptr, WNOHANG) != mPid; ++i) usleep(20000);
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    if (mOutput >= 0) close(mOutput);
    mOutput = -1;
    mPid = -1;
    mPort = 0;
}

std::string PlazzoTestService::Url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
}

std::string PlazzoTestService::Command(std::string const& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        // A pipe may accept only part of a long text, so the loop continues from the first
        // unwritten byte.
        ssize_t n = write(mInput, text.data() + written, text.size() - written);
        if (n <= 0) return std::string();
        written += static_cast<size_t>(n);
    }
    return ReadLine(mOutput);
}

void PlazzoTestService::Can(std::string const& method, std::string const& path, int status,
                            std::string const& body, std::string const& mode)
{
    // The byte count ends the command line and the raw body follows it, so a body may contain
    // newlines itself.
    Command("CAN " + method + " " + path + " " + std::to_string(status) + " " + mode + " " +
            std::to_string(body.size()) + "\n" + body);
}

std::vector<CapturedRequest> PlazzoTestService::Requests()
{
    std::vector<CapturedRequest> out;
    Json list;
    // An empty reply from a broken pipe does not parse either, and gives an empty list.
    if (!ParseJson(Command("REQUESTS\n"), list)) return out;
    for (Json const& item : list.Items())
    {
        CapturedRequest request;
        request.method = std::string(item["method"].Text());
        request.path = std::string(item["path"].Text());
        Json const& headers = item["headers"];
        for (size_t i = 0; i < headers.Items().size(); ++i)
            request.headers[std::string(headers.Keys()[i])] =
                std::string(headers.Items()[i].Text());
        // Bodies travel as hex, which keeps arbitrary bytes intact inside a one-line JSON reply.
        request.body = FromHex(std::string(item["body"].Text()));
        out.push_back(request);
    }
    return out;
}
