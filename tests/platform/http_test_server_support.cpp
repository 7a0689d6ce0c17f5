#include "platform/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

std::string ServerScript()
{
    // The source tree as the build names it: __FILE__ may be relative under a compiler cache.
    return std::string(BRINDLEMARK_SOURCE_DIR) + "/tests/platform/http_server.py";
}

}  // namespace

bool TestHttpServer::Start(bool tls)
{
    Stop();
    // Transfers to the test server must never go through a proxy of the machine.
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
    signal(SIGPIPE, SIG_IGN);

    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0) return false;
    if (pipe(from_child) != 0)
    {
        close(to_child[0]);
        close(to_child[1]);
        return false;
    }
    std::string script = ServerScript();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0)
    {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        close(to_child[0]);
        close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        // The system interpreter first: a version-manager shim on PATH costs seconds per start.
        char const* tlsArg = tls ? "--tls" : nullptr;
        execl("/usr/bin/python3", "python3", script.c_str(), tlsArg, static_cast<char*>(nullptr));
        execlp("python3", "python3", script.c_str(), tlsArg, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    mPid = pid;
    mInput = to_child[1];
    mTls = tls;

    // The server prints "PORT <n>[ CERT <file>]" once it listens.
    std::string line;
    char c;
    while (read(from_child[0], &c, 1) == 1 && c != '\n') line += c;
    close(from_child[0]);
    char cert[4096] = "";
    if (sscanf(line.c_str(), "PORT %d CERT %4095s", &mPort, cert) < 1 || mPort <= 0)
    {
        Stop();
        return false;
    }
    mCertificate = cert;
    return !tls || !mCertificate.empty();
}

void TestHttpServer::Stop()
{
    if (mInput >= 0) close(mInput);
    mInput = -1;
    if (mPid > 0)
    {
        // Closing its input lets the server remove its certificate; the signal
        // ends one that does not notice.
        for (int i = 0; i < 100; ++i)
        {
            if (waitpid(mPid, nullptr, WNOHANG) == mPid)
            {
                mPid = -1;
                break;
            }
            usleep(20000);
        }
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    mPid = -1;
    mPort = 0;
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return UrlFor("127.0.0.1", path);
}

std::string TestHttpServer::UrlFor(const std::string& host, const std::string& path) const
{
    return std::string(mTls ? "https://" : "http://") + host + ":" + std::to_string(mPort) + path;
}

int ClosedLocalPort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int port = 1;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

unsigned Fnv1a(const char* data, size_t length)
{
    unsigned h = 0x811C9DC5u;
    for (size_t i = 0; i < length; ++i)
    {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x01000193u;
    }
    return h;
}

std::string BigPattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}
