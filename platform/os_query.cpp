// The query interface, platform facts, cursor and clipboard, and the fixed answers of this
// desktop platform.
#include <SDL2/SDL.h>
#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics_core.h"
#include "platform/internal/os_core_state.h"
#include "platform/os_core.h"
#include "platform/os_engine_files.h"
#include "platform/os_window.h"
#include "platform/os_paths.h"
#include "platform/internal/os_private.h"

// Answers the engine's questions to the platform and carries out its small desktop requests. Text
// queries are matched one after another and either report state or change the flags and window
// settings kept here, which small getters and later queries read back. Dialogs, commands and web
// addresses run as child processes started from argument vectors, and each child that starts is
// waited for, either by the caller or by a background thread. Calls that touch SDL's mouse,
// clipboard or text input first check for a window or a running video subsystem, so they can
// arrive before either exists. Much of the rest gives fixed answers or does nothing.
extern char** environ;

namespace OS_Core
{

bool gBackButtonOverride = false;
bool gFPSMouse = false;
// Set by the "LEGACYSANDBOX" query and read back through "CLOUD_IN_SANDBOX"; no query clears it
// again.
bool gLegacySandbox = false;
// Moved by the "CRITICAL++" and "CRITICAL--" queries with no lower limit, so callers have to pair
// them.
int gCriticalThreadCount = 0;
// The numeric Query hands out this array's address, so it must keep static storage and its bool
// layout.
bool gXMouseButton[5] = {};
int gReserveTopScreen = 0;
int gReserveBottomScreen = 0;

}  // namespace OS_Core

namespace
{

bool gCanLockMouse = true;  // cleared for good by "lockmouse:never"
bool gCursorShown = true;
// Guards the first-use creation of gUsername in GetLocalName.
std::mutex gNameLock;
char* gUsername = nullptr;

// SDL_WasInit may be asked at any time, even before SDL_Init, which is what lets the callers use
// this as their guard.
bool VideoReady()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Compares only the length of prefix, ignoring case: "RATE:5" matches "rate:", while a text
// shorter than the prefix fails at its ending zero.
bool StartsWithI(char const* text, char const* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

void ReleaseMouse()
{
    if (OS_Core::gWindow) SDL_SetWindowGrab(OS_Core::gWindow, SDL_FALSE);
}

// Runs zenity with the arguments as given (no shell) and returns its wait status, or -1 when it
// could not be started.
int RunDialog(char const* const* argv)
{
    // Blocks until the dialog closes. The cast only satisfies posix_spawnp's older parameter type.
    pid_t child;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait before the child ends. Without the retry the answer would be
    // lost and the ended child left unreaped.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// A variable that is set but empty counts as no display.
bool HasDisplay()
{
    char const* x11 = std::getenv("DISPLAY");
    char const* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

namespace OS_Core
{

bool IsBackButtonOverridden()
{
    return gBackButtonOverride;
}

bool IsFPSMouse()
{
    return gFPSMouse;
}

int GetCurrentCursor()
{
    return gCurrentCursor;
}

// Returns 0 both for a handled command and for an unknown name, so 0 does not tell the caller that
// a request was understood.
intptr_t Query(char const* name, void* out)
{
    if (!name) return 0;
    // These two names differ only in case, so they need the exact strcmp; with strcasecmp the
    // first would swallow the second. "WINDOW" gives the handle, "window" the measurements.
    if (std::strcmp(name, "WINDOW") == 0) return reinterpret_cast<intptr_t>(gWindow);
    if (std::strcmp(name, "window") == 0)
    {
        // A non-null out must have room for three 32-bit integers: width, height, and 1 or 0 for
        // fullscreen. Without a window all three are 0 and the answer is still 1.
        int32_t* values = static_cast<int32_t*>(out);
        int width = 0, height = 0;
        bool fullscreen = false;
        if (gWindow)
        {
            SDL_GetWindowSize(gWindow, &width, &height);
            // SDL's desktop-fullscreen flag includes the SDL_WINDOW_FULLSCREEN bit, so this test
            // covers both kinds of fullscreen.
            fullscreen = (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_FULLSCREEN) != 0;
        }
        if (values)
        {
            values[0] = width;
            values[1] = height;
            values[2] = fullscreen ? 1 : 0;
        }
        return 1;
    }
    if (std::strcmp(name, "fullscreen:on") == 0 || std::strcmp(name, "fullscreen:off") == 0)
    {
        // "fullscreen:" takes indexes 0 to 10, so the word starts at 11, and index 12 tells "on"
        // ('n') from "off" ('f').
        bool on = name[11] == 'o' && name[12] == 'n';
        if (gWindow) SetFullscreen(on);
        return 0;
    }
    if (strcasecmp(name, "backbutton_override") == 0)
    {
        gBackButtonOverride = true;
        return 0;
    }
    if (strcasecmp(name, "backbutton_normal") == 0)
    {
        gBackButtonOverride = false;
        return 0;
    }
    if (StartsWithI(name, "rate:"))
    {
        Printf("Request Rating...");
        return 0;
    }
    if (strcasecmp(name, "glrecover:?") == 0) return 1;
    if (strcasecmp(name, "glrecover:on") == 0)
    {
        Printf("GLRECOVER is on...");
        return 0;
    }
    if (strcasecmp(name, "glrecover:off") == 0)
    {
        Printf("GLRECOVER is off...");
        return 0;
    }
    if (StartsWithI(name, "fakephone:") || StartsWithI(name, "fakeweb:"))
        return Graphics_Core::Query(name) ? 1 : 0;
    if (strcasecmp(name, "RESERVESCREEN_TOP") == 0) return gReserveTopScreen;
    if (strcasecmp(name, "RESERVESCREEN_BOTTOM") == 0) return gReserveBottomScreen;
    if (strcasecmp(name, "LEGACYSANDBOX") == 0)
    {
        gLegacySandbox = true;
        return 0;
    }
    if (strcasecmp(name, "CLOUD_IN_SANDBOX") == 0) return gLegacySandbox ? 1 : 0;
    if (strcasecmp(name, "CRITICAL++") == 0)
    {
        ++gCriticalThreadCount;
        return 0;
    }
    if (strcasecmp(name, "CRITICAL--") == 0)
    {
        --gCriticalThreadCount;
        return 0;
    }
    if (strcasecmp(name, "FPSMouse:on") == 0 || strcasecmp(name, "FPSMouse:off") == 0)
    {
        bool on = strcasecmp(name, "FPSMouse:on") == 0;
        if (VideoReady()) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
        // Recorded even when video is not running and SDL was not told, so IsFPSMouse reports the
        // last request rather than SDL's state.
        gFPSMouse = on;
        return 0;
    }
    if (strcasecmp(name, "lockmouse:on") == 0)
    {
        if (gCanLockMouse && gWindow) SDL_SetWindowGrab(gWindow, SDL_TRUE);
        return 0;
    }
    if (strcasecmp(name, "lockmouse:off") == 0)
    {
        ReleaseMouse();
        return 0;
    }
    if (strcasecmp(name, "lockmouse:never") == 0)
    {
        // Releases a grab already held before clearing the flag, since the flag only stops later
        // "lockmouse:on" requests.
        ReleaseMouse();
        gCanLockMouse = false;
        return 0;
    }
    return 0;
}

// The eight letters are packed into one integer: the loop starts at the last letter, so 'T' (0x54)
// ends in the top byte and 'M' (0x4D) in the lowest, giving 0x5455424553554F4D. The answer is the
// address of the live button array, not a copy, so the caller must not free it.
intptr_t Query(long long code, void* out)
{
    // "MOUSEBUT", least significant byte first.
    static constexpr char kMouseBut[] = "MOUSEBUT";
    long long mouseBut = 0;
    for (int i = 7; i >= 0; --i)
        mouseBut = (mouseBut << 8) | static_cast<unsigned char>(kMouseBut[i]);
    if (code == mouseBut) return reinterpret_cast<intptr_t>(gXMouseButton);
    return 0;
}

// A null name and an unknown name both give nullptr. The version text is a literal and must not be
// freed.
char const* QueryString(char const* name, void*)
{
    if (name && strcasecmp(name, "core:version") == 0) return "Linux Version";
    return nullptr;
}

// Leaves both outputs untouched, so callers must set them beforehand if they read them afterwards.
void QueryBytes(char const*, void**, int*) {}

bool WillAppProcessInBackground()
{
    return true;
}
char const* GetOSQuarantine()
{
    return "";
}
char const* GetFilename(char const*, char const*, bool)
{
    return "";
}
void GetAppID(char*) {}
void CatchCrashes(char const*) {}
void SetWindowAsTool() {}
void MakeTrayApp(char const*) {}
void SetTrayTooltip(char const*) {}
void SetTrayBubble(char const*, char const*) {}

void GetOSVersion(char* out, int outSize)
{
    Private::ReadOSVersion("/etc/os-release", out, outSize);
}

// The name is read from the environment once and kept, so later changes to USER are not seen. The
// pointer is shared by all callers and must not be freed.
char const* GetLocalName()
{
    std::lock_guard<std::mutex> hold(gNameLock);
    if (!gUsername)
    {
        char const* user = std::getenv("USER");
        gUsername = QuickString(user && *user ? user : "Anonymous");
    }
    return gUsername;
}

// Type 2 asks a question with an added Cancel button, type 1 a plain question, and any other type
// shows a notice that always answers 1. The call blocks until the dialog is closed. For questions,
// zenity's exit code 0 becomes 1 and exit code 1 becomes 0.
int MessageBox(char const* title, char const* text, int type)
{
    title = title ? title : "";
    text = text ? text : "";
    // Without a display there is nobody to answer: no dialog is attempted.
    if (!HasDisplay()) return (type == 1 || type == 2) ? -1 : 1;
    if (type == 2)
    {
        char const* argv[] = {"zenity", "--question", "--no-markup",    "--title", title,
                              "--text", text,         "--extra-button", "Cancel",  nullptr};
        int status = RunDialog(argv);
        // RunDialog's -1 is not a wait status, so it is ruled out before the macros take it apart.
        // An exit code of 1 arrives as status 256, which WEXITSTATUS turns back into 1.
        if (status >= 0 && WIFEXITED(status))
        {
            if (WEXITSTATUS(status) == 0) return 1;
            if (WEXITSTATUS(status) == 1) return 0;
        }
        return -1;
    }
    if (type == 1)
    {
        char const* argv[] = {"zenity", "--question", "--no-markup", "--title",
                              title,    "--text",     text,          nullptr};
        int status = RunDialog(argv);
        if (status >= 0 && WIFEXITED(status))
        {
            if (WEXITSTATUS(status) == 0) return 1;
            if (WEXITSTATUS(status) == 1) return 0;
        }
        return status;
    }
    char const* argv[] = {"zenity", "--info", "--no-markup", "--title",
                          title,    "--text", text,          nullptr};
    RunDialog(argv);
    return 1;
}

bool SplitCommand(char const* command, std::vector<std::string>& words)
{
    words.clear();
    if (!command) return false;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char const* p = command; *p; ++p)
    {
        char c = *p;
        if (quote)
        {
            // Inside double quotes a backslash escapes only a double quote or another backslash
            // and is otherwise kept; inside single quotes it is always an ordinary character.
            if (c == quote)
                quote = 0;
            else if (quote == '"' && c == '\\' && (p[1] == '"' || p[1] == '\\'))
                word += *++p;
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        // Set before the character is examined, so an empty pair of quotes still produces an empty
        // word.
        inWord = true;
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '\\' && p[1])
            word += *++p;
        else
            word += c;
    }
    if (quote) return false;
    if (inWord) words.push_back(word);
    return !words.empty();
}

// Starts the program with the argument vector (no shell); the child's pid, or -1.
static pid_t SpawnWords(std::vector<std::string> const& words)
{
    // The pointers borrow the strings in words, which must stay unchanged until the spawn returns.
    // words must not be empty, because argv[0] names the program; both callers check this first.
    std::vector<char*> argv;
    for (std::string const& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return child;
}

// Blocks until the program ends. True needs a normal exit with code 0, so a program killed by a
// signal counts as failed.
bool Execute(char const* command)
{
    std::vector<std::string> words;
    if (!SplitCommand(command, words)) return false;
    pid_t child = SpawnWords(words);
    if (child < 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OpenURLCommand(char const* url, std::vector<std::string>& words)
{
    words.clear();
    if (!url) return false;
    bool web = strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
    if (!web) return false;
    // The cast keeps bytes above 127, as in UTF-8 text, from turning negative where char is signed
    // and being refused as control characters.
    for (char const* p = url; *p; ++p)
        if (static_cast<unsigned char>(*p) < 32 || *p == 127) return false;
    words.push_back("xdg-open");
    words.push_back(url);
    return true;
}

void OpenURL(char const* url)
{
    std::vector<std::string> words;
    if (!OpenURLCommand(url, words)) return;
    pid_t child = SpawnWords(words);
    if (child < 0) return;
    // The opener is reaped in the background; its result is not needed.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
}

void CopyToClipboard(char const* text)
{
    if (VideoReady()) SDL_SetClipboardText(text ? text : "");
}

// SDL's text has to be released with SDL_free, so the caller gets a separate copy instead; nothing
// here keeps a pointer to it. Returns nullptr when video is not running.
char* PasteFromClipboard()
{
    if (!VideoReady()) return nullptr;
    char* text = SDL_GetClipboardText();
    if (!text) return nullptr;
    char* copy = QuickString(text);
    SDL_free(text);
    return copy;
}

void SetCursor(int slot)
{
    // gCursor has slots 0 to 8. A slot outside that range or without a cursor is still recorded as
    // current, while the cursor on screen stays as it was.
    if (slot == gCurrentCursor) return;
    gCurrentCursor = slot;
    if (slot < 0 || slot > 8 || !gCursor[slot]) return;
    SDL_SetCursor(gCursor[slot]);
}

void ShowCursor(bool show)
{
    if (show == gCursorShown) return;
    gCursorShown = show;
    if (!VideoReady()) return;
    if (show)
    {
        SDL_ShowCursor(SDL_ENABLE);
        return;
    }
    SDL_ShowCursor(SDL_DISABLE);
    if (gWindow)
    {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        SDL_WarpMouseInWindow(gWindow, x, y);
    }
}

void SetCursorPos(int x, int y)
{
    // With this hint SDL reports a warp as mouse motion even in relative mode.
    SDL_SetHint("SDL_MOUSE_RELATIVE_WARP_MOTION", "1");
    if (gWindow) SDL_WarpMouseInWindow(gWindow, x, y);
}

bool IsTouchDevice()
{
    return Graphics_Core::IsFakePhone();
}

// Does nothing unless the fake phone mode is on. It then posts a keyboard height of half the page,
// for example 400 for a page 800 high, or 0 when hiding.
void PopupKeyboard(bool show)
{
    if (!IsTouchDevice()) return;
    int height = Graphics_Core::GetPageHeight();
    PushOSMessage(kKeyboardHeight, 0, show ? height / 2 : 0, 0, 0, nullptr);
}

void Minimize()
{
    if (gWindow) SDL_MinimizeWindow(gWindow);
}

namespace Private
{

// Writes "Unknown" when the file cannot be opened and an empty text when it has no PRETTY_NAME
// line. Otherwise the first such line is used.
void ReadOSVersion(char const* file, char* out, int outSize)
{
    if (!out || outSize < 1) return;
    std::string answer;
    FILE* in = std::fopen(file, "r");
    if (!in)
        answer = "Unknown";
    else
    {
        char line[1024];
        while (std::fgets(line, sizeof line, in))
        {
            if (std::strncmp(line, "PRETTY_NAME=", 12) != 0) continue;
            std::string value = std::strlen(line) > 13 ? line + 13 : "";
            // The line end has to go first, or the closing quote would not be the last character
            // when it is looked for below.
            while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
                value.pop_back();
            if (!value.empty() && value.front() == '"') value.erase(0, 1);
            if (!value.empty() && value.back() == '"') value.pop_back();
            answer = value;
            break;
        }
        std::fclose(in);
    }
    size_t n = answer.size();
    // One byte is kept for the ending zero: with outSize 8, at most 7 bytes are copied and longer
    // text is cut.
    if (n > static_cast<size_t>(outSize - 1)) n = static_cast<size_t>(outSize - 1);
    std::memcpy(out, answer.data(), n);
    out[n] = 0;
}

// Scans the numbered folders, one per process, and compares name with the text in each comm file.
// The match is exact, including case, and Linux keeps at most 15 characters in comm, so name has
// to be given in that form.
bool ProcessExists(char const* procFolder, char const* name)
{
    if (!name) return false;
    DIR* proc = opendir(procFolder);
    if (!proc) return false;
    bool found = false;
    while (dirent* entry = readdir(proc))
    {
        char const* id = entry->d_name;
        bool numbered = *id != 0;
        for (char const* c = id; *c; ++c)
            if (!std::isdigit(static_cast<unsigned char>(*c))) numbered = false;
        if (!numbered) continue;
        std::string comm = std::string(procFolder) + "/" + id + "/comm";
        FILE* in = std::fopen(comm.c_str(), "r");
        // A process can end between the listing and this open, so a missing comm file just moves
        // on to the next one.
        if (!in) continue;
        char line[512] = "";
        if (std::fgets(line, sizeof line, in))
        {
            size_t n = std::strlen(line);
            while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
            if (std::strcmp(line, name) == 0) found = true;
        }
        std::fclose(in);
        if (found) break;
    }
    closedir(proc);
    return found;
}

}  // namespace Private

}  // namespace OS_Core

intptr_t PartnerQuery(char const*, void*)
{
    return 0;
}
intptr_t PartnerQuery(long long, ...)
{
    return 0;
}
char const* PartnerQueryString(char const*, void*)
{
    return nullptr;
}
void PartnerQueryBytes(char const*, void**, int*) {}

void QueueCleanup() {}

// _Exit skips exit handlers and static destructors and need not write out buffered output, so the
// streams are flushed first. It does not return.
void QueueCrashCatcher(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

void InitZUtility() {}
void ShutdownZUtility() {}
void WriteZUtility(char const*) {}
void ClearZUtility() {}

bool DoesProcessExist(char const* name)
{
    return OS_Core::Private::ProcessExists("/proc", name);
}

// Without running video the request is dropped, not remembered, so it has to be made again later.
void WebMenu_SDLTextInput(bool on)
{
    if (!VideoReady()) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}
