// The "vzd" scheme's answers and the page's address.
#include "webmenu/webmenu_scheme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/os_paths.h"

namespace
{
bool EndsWith(std::string const& text, char const* suffix)
{
    // The length test comes first because size() - n is unsigned and would wrap for a text shorter
    // than the suffix.
    size_t n = strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The whole regular file at path; false for anything else or a read error.
bool ReadRegularFile(std::string const& path, std::string& out)
{
    // The file's type is known only after opening, so O_NONBLOCK keeps a FIFO with no writer from
    // blocking here. Checking the descriptor rather than the path means the file tested is the
    // file read.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return false;
    }
    // A failure before this point leaves out untouched, while a later read error leaves the bytes
    // read so far in it.
    out.clear();
    char buffer[65536];
    for (;;)
    {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0)
        {
            close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, (size_t)n);
    }
    close(fd);
    return true;
}
}  // namespace

std::string WebMenuFilesFolder()
{
    // A variable set to an empty string counts as unset.
    if (char const* dir = getenv("VZD_WEBMENU_DIR"); dir && *dir) return dir;
    String data = Common::FixPath("data://WebMenu");
    return data.c();
}

char const* WebMenuContentType(std::string const& path)
{
    if (EndsWith(path, ".png")) return "image/png";
    if (EndsWith(path, ".ttf")) return "font/ttf";
    if (EndsWith(path, ".js")) return "text/javascript";
    if (EndsWith(path, ".css")) return "text/css";
    if (EndsWith(path, ".html")) return "text/html";
    return "application/octet-stream";
}

WebMenuSchemeAnswer WebMenuServe(std::string const& folder, std::string path)
{
    // An empty path or a single character, such as "/", gives the index page.
    if (path.size() < 2) path = "/index.html";
    WebMenuSchemeAnswer answer;
    answer.contentType = WebMenuContentType(path);
    // A zero byte would cut the path short of what was checked.
    if (path.find("..") != std::string::npos || path.find('\0') != std::string::npos) return answer;
    std::string full = folder;
    if (path[0] != '/') full += '/';
    full += path;
    // An empty regular file still answers 200. On failure the body is cleared, since a broken read
    // may have left part of the file there.
    if (ReadRegularFile(full, answer.body))
        answer.status = 200;
    else
        answer.body.clear();
    return answer;
}

std::string WebMenuQueryEncode(std::string const& text)
{
    static char const hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes from 0x80 up from becoming negative indexes into hex: 0xE9
    // gives 14 and 9, so "%E9".
    for (unsigned char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~')
            out += (char)c;
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string WebMenuPageAddress()
{
    std::string query;
    auto add = [&query](char const* name, std::string const& value) {
        query += query.empty() ? "?" : "&";
        query += name;
        query += '=';
        query += WebMenuQueryEncode(value);
    };
    if (char const* v = getenv("VZD_WEBMENU_API")) add("api", v);
    if (char const* v = getenv("VZD_WEBMENU_CHECK")) add("check", v);
    // "1" gives "tour=" with no value; other text is passed on encoded.
    if (char const* v = getenv("VZD_WEBMENU_TOUR"))
        add("tour", strcmp(v, "1") == 0 ? std::string() : std::string(v));
    // Being set is enough here, even to an empty string.
    if (getenv("VZD_WEBMENU_STILL")) add("still", std::string());
    return "vzd://app/index.html" + query;
}
