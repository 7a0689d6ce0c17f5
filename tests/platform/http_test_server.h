// A real HTTP server for the transfer tests: tests/platform/http_server.py,
// started on 127.0.0.1 at a port the system picks and stopped again by the
// test itself.
#pragma once

#include <string>
#include <sys/types.h>

class TestHttpServer
{
public:
    // Starts the server (with TLS when tls is true); false when it could not.
    bool Start(bool tls = false);
    void Stop();
    ~TestHttpServer() { Stop(); }

    int Port() const { return mPort; }
    // The certificate a TLS server presents (issued for "localhost" only).
    const std::string& Certificate() const { return mCertificate; }
    // "http://127.0.0.1:<port><path>" (or https).
    std::string Url(const std::string& path) const;
    std::string UrlFor(const std::string& host, const std::string& path) const;

private:
    pid_t mPid = -1;
    int mInput = -1;
    int mPort = 0;
    bool mTls = false;
    std::string mCertificate;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
int ClosedLocalPort();

// The 32-bit FNV-1a hash the server reports for upload parts.
unsigned Fnv1a(const char* data, size_t length);

// The body of the server's /big/<n> page.
std::string BigPattern(size_t n);
