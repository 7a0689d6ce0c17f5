// A loopback stand-in for the level-sharing service (plazzo_service.py), started and driven by
// the client's tests: canned answers per method and path, and the requests it received.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct CapturedRequest
{
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;
};

class PlazzoTestService
{
public:
    bool Start();
    void Stop();
    ~PlazzoTestService() { Stop(); }

    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(std::string const& path = std::string()) const;
    // The answer to every later request of that method and path. mode: "normal", "slow",
    // "drop" (half the body, then the connection closes) or "silent" (no answer).
    void Can(std::string const& method, std::string const& path, int status,
             std::string const& body, std::string const& mode = "normal");
    // The requests received since the last call.
    std::vector<CapturedRequest> Requests();

private:
    std::string Command(std::string const& text);

    pid_t mPid = -1;
    int mInput = -1;
    int mOutput = -1;
    int mPort = 0;
};
