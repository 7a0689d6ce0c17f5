// The level-sharing service's client (see backend_plazzo.h).
#include "online/backend_plazzo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "app/zarn_app.h"
#include "app/zarn_services.h"
#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_json.h"
#include "engine/zarn_string_std.h"
#include "levels/level_file.h"
#include "online/internal/online_text.h"
#include "platform/os_core.h"
#include "platform/os_credentials.h"
#include "platform/os_http.h"

#ifndef BRINDLEMARK_PLAZZO_URL
// A build can supply a default service address here. StartBackendPlazzo turns to it last, after
// backend.cfg and the environment.
#define BRINDLEMARK_PLAZZO_URL ""
#endif

namespace
{

// An empty url means the client is switched off; the request functions test for that before they
// send anything.
BackendConfig gBackend;
// Stays -1 until StartBackendPlazzo has found an address. ListingsLock does nothing while it is
// negative.
int gBackendLock = -1;
// The key and value pairs remembered for each level id, reached only with a ListingsLock in scope.
std::map<long long, BackendListing> gListings;

constexpr char kConfigFile[] = "sandbox://backend.cfg";

// The most bytes each kind of answer may have; a larger answer is stopped as it passes the limit
// and refused. A JSON answer (a run's facts, a best-times list, an upload's reply) is a few
// hundred bytes; a recording of an hour's run some tens of kilobytes; a level is at most what
// the game loads at all.
constexpr size_t kMaxJsonAnswerBytes = size_t(1) << 20;
constexpr size_t kMaxRecordingAnswerBytes = size_t(16) << 20;
constexpr size_t kMaxLevelAnswerBytes = kLevelFileMaxBytes;
// The order is the bit order of a tag mask: KIDS is bit 0 and GLITCHY bit 13. Moving a name
// changes the meaning of masks, and the loop in BackendTagNames counts on there being 14.
constexpr char kTagNames[] =
    "KIDS|EASY|HARD|INSANE|TRICKY|SILLY|ARCADE|PRANK|UNFAIR|EVIL|RPG|TINY|HUGE|GLITCHY";

// Holds the listings lock for the length of a scope, so each early return releases it as well.
class ListingsLock
{
public:
    ListingsLock()
    {
        if (gBackendLock >= 0) ThreadLock(gBackendLock);
    }
    ~ListingsLock()
    {
        if (gBackendLock >= 0) ThreadUnlock(gBackendLock);
    }
};

// An unset variable and an empty one look alike to callers, so an empty variable does not override
// a setting.
std::string Env(char const* name)
{
    char const* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One "key=value" line of backend.cfg; false for blank lines, comments and lines without '='.
bool ParseConfigLine(std::string line, std::string& key, std::string& value)
{
    // Lines may come from a file with CR LF endings or trailing NUL bytes, which would otherwise
    // become part of the value and spoil an address or a password.
    while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r' || line.back() == '\0'))
        line.pop_back();
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    if (start == line.size() || line[start] == '#') return false;
    // The first equals sign divides the line, so a value may contain others: "password = a=b"
    // gives the key "password" and the value "a=b".
    size_t equals = line.find('=', start);
    if (equals == std::string::npos) return false;
    key = line.substr(start, equals - start);
    while (!key.empty() && (IsBlank(key.back()) || key.back() == '\0')) key.pop_back();
    size_t valueStart = equals + 1;
    while (valueStart < line.size() && IsBlank(line[valueStart])) ++valueStart;
    value = line.substr(valueStart);
    return true;
}

// The lines of backend.cfg without its password lines, for moving the password out of it.
std::string ConfigWithoutPassword(std::string const& text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size())
    {
        // Each line is cut out together with its newline, so what is kept is copied byte for byte;
        // a last line without a newline ends at the end of the text.
        size_t end = text.find('\n', at);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, next - at);
        std::string key, value;
        // Uses the same parser as StartBackendPlazzo, so both agree on which lines hold a
        // password. Comments, blank lines and lines without an equals sign make it return false
        // and are therefore kept.
        if (!(ParseConfigLine(line.substr(0, line.find('\n')), key, value) && key == "password"))
            out += line;
        at = next;
    }
    return out;
}

// A password written in backend.cfg goes into the credential store and leaves the file, so it
// is not kept in clear text. Only when the store keeps secrets between runs: otherwise the
// file stays as it is, so the password is not lost.
void MovePasswordToStore(std::string const& fileText, std::string const& password)
{
    if (!OS_Credentials::IsPersistent())
    {
        gConsole.Out(
            "Backend: backend.cfg holds a password; no credential store keeps it, so it stays in the file "
            "in the clear (readable by its owner only)");
        return;
    }
    // The store must have accepted the password before the file is rewritten. In the other order,
    // a refusal would leave the password in neither place.
    if (!OS_Credentials::Set(kBackendPasswordSecret, password.c_str()))
    {
        gConsole.Out(
            "Backend: the credential store refused the password of backend.cfg; it stays in the file");
        return;
    }
    std::string rest = ConfigWithoutPassword(fileText);
    IOBuffer out;
    out.SetMemorySource(rest.data(), static_cast<int>(rest.size()));
    if (out.CommitFile(kConfigFile))
        gConsole.Out("Backend: the password of backend.cfg moved into the credential store");
    else
        gConsole.Out(
            "Backend: backend.cfg could not be rewritten; its password is also in the credential store");
}

// The host of an address (after the scheme, before the port or path), lower case.
std::string HostOf(std::string const& url)
{
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Everything up to the last @ is userinfo, not host: "a@b:80" has the host "b". Without this
    // step the account part would be compared with the loopback names.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    // An IPv6 address has colons of its own, so it ends at the closing bracket rather than at the
    // first colon. The brackets are kept, which is the form IsLoopbackHost compares with.
    if (!authority.empty() && authority[0] == '[')
    {
        size_t close = authority.find(']');
        return FoldedAZ(
            authority.substr(0, close == std::string::npos ? authority.size() : close + 1));
    }
    return FoldedAZ(authority.substr(0, authority.find(':')));
}

// Expects a host as HostOf returns it: lower case, without port, IPv6 in brackets.
bool IsLoopbackHost(std::string const& host)
{
    if (host == "localhost" || host == "[::1]") return true;
    // The prefix alone is not enough, as a name such as "127.example" also starts that way; only
    // digits and dots may follow.
    return host.rfind("127.", 0) == 0 && host.find_first_not_of("0123456789.") == std::string::npos;
}

// An address without a scheme is taken as plain http, the same reading BackendAddressIsPrivate
// gives it.
std::string WithScheme(std::string const& url)
{
    return url.find("://") == std::string::npos ? "http://" + url : url;
}

bool Is2xx(int status)
{
    return status >= 200 && status <= 299;
}

using GetDone = std::function<void(bool ok, std::string const& answer)>;
using GetJsonDone = std::function<void(bool ok, Json const& answer)>;

// A GET of a path below the base address, whose answer may have at most maxBytes. The account
// goes into the address as userinfo, but only to a private address (https or loopback); the
// console lines name the address without it.
void Get(std::string const& path, size_t maxBytes, GetDone done)
{
    std::string address = WithScheme(gBackend.url);
    if (!gBackend.user.empty())
    {
        // Decided before any request is made. In this case done runs before Get returns, so a
        // caller must be ready for its callback at once.
        if (!BackendAddressIsPrivate(gBackend.url))
        {
            gConsole.Out("Backend: not sending the account over plain http to %s%s",
                         gBackend.url.c_str(), path.c_str());
            done(false, std::string());
            return;
        }
        // The search cannot fail, because WithScheme has made sure that a scheme is there.
        size_t scheme = address.find("://") + 3;
        // Both parts are encoded so that a character such as @, : or / in them cannot end the
        // userinfo early: "a@b" goes in as "a%40b".
        address.insert(scheme, URLEncode(gBackend.user) + ":" + URLEncode(gBackend.password) + "@");
    }
    // A copy of the address without the account, for the console lines of a callback that may run
    // after this function has returned.
    std::string base = gBackend.url;
    Network_Core::RequestA(
        "GET", address + path, {}, std::string(),
        [base, path, maxBytes, done](int32_t status, std::string const& body) {
            if (status == Network_Core::kAnswerTooLarge)
            {
                gConsole.Out("Backend: the answer to %s%s is larger than %lld bytes: refused",
                             base.c_str(), path.c_str(), static_cast<long long>(maxBytes));
                done(false, std::string());
                return;
            }
            // A successful status with an empty body counts as no answer too, so done never gets
            // true together with empty text.
            if (status == 0 || (Is2xx(status) && body.empty()))
            {
                gConsole.Out(
                    "Backend: no answer to %s%s (is the backend running? the user and password right?)",
                    base.c_str(), path.c_str());
                done(false, std::string());
                return;
            }
            // Tested before the status, so an error that the service words itself is logged in
            // those words whatever status came with it. Only a body that begins exactly like this
            // matches.
            if (body.compare(0, 9, "{\"error\":") == 0)
            {
                gConsole.Out("Backend: %s%s: %s", base.c_str(), path.c_str(), body.c_str());
                done(false, body);
                return;
            }
            if (!Is2xx(status))
            {
                // An error page is never taken for a recording, a level or an answer.
                gConsole.Out("Backend: %s%s: HTTP status %d", base.c_str(), path.c_str(),
                             static_cast<int>(status));
                done(false, body);
                return;
            }
            done(true, body);
        },
        maxBytes);
}

void GetJson(std::string const& path, GetJsonDone done)
{
    // On failure the callback gets a default Json value, not the error text, so lookups in it find
    // no data from the service.
    Get(path, kMaxJsonAnswerBytes, [path, done](bool ok, std::string const& answer) {
        Json value;
        if (!ok)
        {
            done(false, value);
            return;
        }
        // The engine's reader takes any bare word for a number, so an HTML page would pass as
        // one value: the service always answers with an object or an array.
        bool structured =
            ParseJson(answer, value) && (value.type == Json::kObject || value.type == Json::kArray);
        if (!structured)
        {
            gConsole.Out(
                "Backend: the answer to %s%s is not JSON (is VZD_API_URL the API address, ending in /api/v1?)",
                gBackend.url.c_str(), path.c_str());
            done(false, value);
            return;
        }
        done(true, value);
    });
}

long long JsonNumber(Json const& value)
{
    return value.ToInteger();
}

// Only varies the multipart boundary. If the device cannot be opened or gives too few bytes, the
// number is 0 and the boundary ends in 0.
unsigned RandomBoundaryNumber()
{
    unsigned number = 0;
    if (FILE* device = std::fopen("/dev/urandom", "rb"))
    {
        if (std::fread(&number, sizeof number, 1, device) != 1) number = 0;
        std::fclose(device);
    }
    return number;
}

// Empty before the application object exists or when it holds no token; BackendSendRun then sends
// nothing.
std::string LoginToken()
{
    return gAppPtr ? std::string(gAppPtr->mSessionToken.c()) : std::string();
}

// Accepts 36 characters that are hex digits or dashes, without checking where the dashes stand. An
// id that passes cannot bring a slash, a question mark or a percent sign into the request paths
// built from it.
bool IsRunId(std::string const& id)
{
    if (id.size() != 36) return false;
    for (char c : id)
    {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != '-') return false;
    }
    return true;
}

}  // namespace

// Settles address and account, later sources overriding earlier ones: backend.cfg, then the
// environment. The credential store fills in a password the file lacks, and the build's default
// address is used only when no other was given. gBackend is assigned once the outcome is known, so
// requests see either a finished configuration or the off state.
void StartBackendPlazzo()
{
    BackendConfig config;
    std::string source;
    std::string fileText = ReadWholeFile(String(kConfigFile));
    // The file holds the account: only its owner may read it.
    if (OS_Core::KeepFileToOwner(kConfigFile) == 1)
        gConsole.Out(
            "Backend: backend.cfg could be read by others; it is now readable by its owner only");
    std::string filePassword;
    for (std::string const& line : onlinetext::Lines(fileText))
    {
        std::string key, value;
        if (ParseConfigLine(line, key, value))
        {
            if (key == "url")
                config.url = value;
            else if (key == "user")
                config.user = value;
            else if (key == "password")
                filePassword = value;
            else
                gConsole.Out("Backend: backend.cfg: unknown setting \"%s\"", key.c_str());
        }
    }
    if (!config.url.empty()) source = "backend.cfg";
    // Gets the whole file text, not just the password, because the other lines must survive the
    // rewriting.
    if (!filePassword.empty()) MovePasswordToStore(fileText, filePassword);
    // The password just read serves this run directly, whether or not the store accepted it; the
    // store is asked only when the file has none.
    config.password = filePassword;
    if (config.password.empty())
    {
        String stored;
        if (OS_Credentials::Get(kBackendPasswordSecret, stored)) config.password = stored.c();
    }

    // The environment is read after the store has been dealt with, so a password given there
    // applies to this run and is not written to the store.
    if (!Env("VZD_API_URL").empty())
    {
        config.url = Env("VZD_API_URL");
        source = "VZD_API_URL";
    }
    if (!Env("VZD_API_USER").empty()) config.user = Env("VZD_API_USER");
    if (!Env("VZD_API_PASSWORD").empty()) config.password = Env("VZD_API_PASSWORD");

    while (!config.url.empty() && config.url.back() == '/') config.url.pop_back();
    // Request paths begin with a slash, which is why trailing slashes are cut first. An address
    // made of slashes alone is empty by now and counts as not given.
    if (config.url.empty())
    {
        // Only the default address is withheld from a hidden run; one given in backend.cfg or the
        // environment has already been taken. The value "0" counts as not hidden.
        std::string hidden = Env("QJT_HIDDEN");
        bool hiddenRun = !hidden.empty() && hidden != "0";
        std::string builtIn = BRINDLEMARK_PLAZZO_URL;
        if (hiddenRun || builtIn.empty())
        {
            // Off: the game knows no service of its own, or a hidden run needs none.
            gBackend = BackendConfig();
            return;
        }
        config.url = builtIn;
        source = "the default";
    }
    gBackend = config;
    // Created once and kept, so a second start goes on using the same lock.
    if (gBackendLock < 0) gBackendLock = CreateThreadLock();
    gConsole.Out("Plazzo: levels from the backend at %s (from %s)%s", gBackend.url.c_str(),
                 source.c_str(), gBackend.user.empty() ? "" : ", with a user and password");
}

bool IsBackendPlazzo()
{
    return !gBackend.url.empty();
}

// Uploads a recording as a one-part multipart form. The callback gets status 0 when nothing was
// sent or the answer was too large, otherwise the HTTP status, whether the service says it stored
// the run, and its error text.
void BackendSendRun(long long levelId, std::string const& recording, BackendSendDone done)
{
    std::string token = LoginToken();
    if (gBackend.url.empty() || token.empty())
    {
        done(0, false, std::string());
        return;
    }
    std::string path = "/levels/" + std::to_string(levelId) + "/runs";
    if (!BackendAddressIsPrivate(gBackend.url))
    {
        // The login token goes only to the service over https (or to this machine).
        gConsole.Out("Backend: not sending the login token over plain http to %s%s",
                     gBackend.url.c_str(), path.c_str());
        done(0, false, std::string());
        return;
    }
    std::string boundary = "----VZDRun" + std::to_string(RandomBoundaryNumber());
    std::string body;
    // The extra 256 bytes cover the boundary lines and part headers, so the buffer need not grow
    // while a large recording is appended.
    body.reserve(recording.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"recording\"; filename=\"run.vzdrec\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += recording;
    // The line break before the boundary belongs to the delimiter, not to the recording, and the
    // two dashes after it mark the end of the form.
    body += "\r\n--" + boundary + "--\r\n";
    std::vector<std::string> headers = {"Content-Type: multipart/form-data; boundary=" + boundary,
                                        "Accept: application/json",
                                        "Authorization: Bearer " + token};
    Network_Core::RequestA(
        "POST", WithScheme(gBackend.url) + path, headers, body,
        [path, done](int32_t status, std::string const& answer) {
            if (status == Network_Core::kAnswerTooLarge)
            {
                // No answer that could be read: as when none came.
                gConsole.Out("Backend: POST %s: the answer is larger than %lld bytes: refused",
                             path.c_str(), static_cast<long long>(kMaxJsonAnswerBytes));
                done(0, false, std::string());
                return;
            }
            Json value;
            // Text that does not parse is replaced by an empty value, so the lookups below do not
            // work on a half-read answer.
            if (!ParseJson(answer, value)) value = Json();
            std::string error(value["error"].Text());
            // Other statuses are only logged here; the callback still receives them and decides
            // what they mean.
            if (status != 200 && status != 202)
                gConsole.Out("Backend: POST %s: %d %s", path.c_str(), static_cast<int>(status),
                             error.c_str());
            done(status, value["stored"].Text() == "true", error);
        },
        kMaxJsonAnswerBytes);
}

// Makes up to three requests in a row: the run's facts, its recording, its level. Each starts only
// after the one before succeeded, and the first failure ends the chain. The callback therefore
// runs once, either with an error message and empty values or with an empty error and all the
// data.
void BackendDownloadRun(std::string const& runId, BackendDownloadDone done)
{
    auto fail = [done](char const* error) {
        done(error, std::string(), 0, std::string(), std::string());
    };
    if (!IsRunId(runId))
    {
        fail("THIS ISN'T A LINK TO A REPLAY.");
        return;
    }
    if (gBackend.url.empty())
    {
        fail("THE GAME HAS NO CONNECTION TO THE COMMUNITY LEVELS.");
        return;
    }
    std::string runPath = "/runs/" + runId;
    // The callbacks capture by value, because they may run after this function and its locals are
    // gone.
    GetJson(runPath, [runPath, fail, done](bool ok, Json const& facts) {
        if (!ok)
        {
            fail("THIS REPLAY ISN'T THERE (ANY MORE).");
            return;
        }
        std::string player(facts["player"].Text());
        long long levelId = JsonNumber(facts["level"]["id"]);
        Get(runPath + "/recording", kMaxRecordingAnswerBytes,
            [runPath, player, levelId, fail, done](bool ok, std::string const& recording) {
                if (!ok)
                {
                    fail("THE REPLAY'S RECORDING COULDN'T BE LOADED.");
                    return;
                }
                // The recording is copied into the next callback, which holds it until the level
                // has arrived and both can be handed over together.
                Get(runPath + "/level", kMaxLevelAnswerBytes,
                    [player, levelId, recording, fail, done](bool ok, std::string const& level) {
                        if (!ok)
                        {
                            fail("THE REPLAY'S LEVEL COULDN'T BE LOADED.");
                            return;
                        }
                        done(std::string(), player, levelId, recording, level);
                    });
            });
    });
}

void BackendDownloadRunLevel(std::string const& runId, BackendLevelDone done)
{
    if (!IsRunId(runId) || gBackend.url.empty())
    {
        done(false, std::string());
        return;
    }
    // Get passes the service's error body along with a failure; it is dropped here so that it
    // cannot be taken for a level.
    Get("/runs/" + runId + "/level", kMaxLevelAnswerBytes,
        [done](bool ok, std::string const& level) { done(ok, ok ? level : std::string()); });
}

void BackendGetHighscores(long long levelId, BackendHighscoresDone done)
{
    if (levelId < 1 || gBackend.url.empty())
    {
        done(false, {});
        return;
    }
    GetJson("/levels/" + std::to_string(levelId) + "/highscores",
            [done](bool ok, Json const& answer) {
                std::vector<BackendHighscore> list;
                // After a failed request the answer is a default value without this array, so the
                // list stays empty and the callback gets false with it. True with an empty list
                // means that the answer held no entries.
                Json const& scores = answer["highscores"];
                if (scores.type == Json::kArray)
                {
                    for (Json const& entry : scores.Items())
                    {
                        BackendHighscore score;
                        score.player = std::string(entry["player"].Text());
                        score.ticks = static_cast<int>(JsonNumber(entry["ticks"]));
                        score.deaths = static_cast<int>(JsonNumber(entry["deaths"]));
                        score.run = std::string(entry["run"].Text());
                        list.push_back(score);
                    }
                }
                done(ok, list);
            });
}

// Turns the set bits into lower-case names separated by commas, in bit order: the mask 5 has bits
// 0 and 2 and gives "kids,hard". Bits from 14 up are ignored.
std::string BackendTagNames(unsigned long long mask)
{
    static std::vector<std::string> const names = [] {
        std::vector<std::string> list;
        std::string all = kTagNames;
        size_t at = 0;
        // The last name has no bar after it, so its end is set to the length of the text; at then
        // moves one past that length and the loop stops.
        while (at <= all.size())
        {
            size_t bar = all.find('|', at);
            if (bar == std::string::npos) bar = all.size();
            list.push_back(FoldedAZ(all.substr(at, bar - at)));
            at = bar + 1;
        }
        return list;
    }();
    std::string out;
    for (int i = 0; i < 14; ++i)
    {
        if (!(mask & (1ull << i))) continue;
        if (!out.empty()) out += ",";
        out += names[static_cast<size_t>(i)];
    }
    return out;
}

void BackendRememberLevel(int levelId, BackendListing const& pairs)
{
    ListingsLock lock;
    // Replaces what was remembered for the level; old and new pairs are not merged.
    gListings[levelId] = pairs;
}

// Gives an empty string when the client is off, the key is null, the level is not remembered or it
// has no such key. A caller cannot tell these cases from an empty value.
String BackendPlazzoListing(int levelId, char const* key)
{
    if (gBackend.url.empty() || !key) return String("");
    ListingsLock lock;
    auto found = gListings.find(levelId);
    if (found == gListings.end()) return String("");
    std::string value;
    bool seen = false;
    for (auto const& pair : found->second)
    {
        // The search goes on after a match, so the last of several pairs with the same key wins.
        if (pair.first == key)
        {
            value = pair.second;
            seen = true;
        }
    }
    return seen ? FromStdString(value) : String("");
}

std::string URLEncode(std::string const& text)
{
    static char const hex[] = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned char, since a byte above 127 could otherwise be negative and index outside
    // the hex table. Text in UTF-8 is encoded byte by byte; a slash, 0x2F, becomes "%2F".
    for (unsigned char c : text)
    {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved)
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Decides whether the account or the login token may be sent: over https to any host, over plain
// http only to this machine. An address without a scheme counts as http, so "localhost:8080"
// passes, while a scheme other than these two does not.
bool BackendAddressIsPrivate(std::string const& url)
{
    std::string lower = FoldedAZ(url);
    if (lower.rfind("https://", 0) == 0) return true;
    bool plain = lower.rfind("http://", 0) == 0 || lower.find("://") == std::string::npos;
    return plain && IsLoopbackHost(HostOf(url));
}

BackendConfig const& BackendConfiguration()
{
    return gBackend;
}

// Returns to the off state and forgets the listings; the thread lock itself stays for the next
// start.
void ResetBackendPlazzoForTesting()
{
    gBackend = BackendConfig();
    ListingsLock lock;
    gListings.clear();
}
