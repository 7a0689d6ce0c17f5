// The console: the engine's one channel for diagnostic messages.
//
// Every part of the engine and of the game reports problems and progress
// through gConsole. A message goes to standard output, one line per message
// and each line ending in a line break (tool modes read their results line by
// line), and each line is handed without its line break to gConsoleSink, the
// game log's LogLine (engine/zarn_gamelog.h), so every console line also lands
// in the log file.
//
// Formats never come from outside text. The formatting operations take a
// LiteralFormat, which only a string literal (or another constant expression)
// can make, and render it with the engine's formatter (Sprintf,
// engine/zarn_string.h); a text that comes from elsewhere (a file, a peer, the
// player) is printed with OutText, which never looks for conversions in it:
//
//     gConsole.Out("Loaded %d levels", count);
//     gConsole.OutText(errorTextFromServer);
//
// Markers: a message whose first two characters are the same one of '!', '$',
// '*' or '_' ("!!Saved") is printed with one of the two dropped and an empty
// line before and after it. A message is indented by the indent text repeated
// indent-level times, placed after a leading '!', '$', '*', '_' or '.' so the
// marker stays first.
//
// The message box of Alert and XAlert and the resolution of prefixed paths such
// as "sandbox://" for the game log are the platform's, asked through the
// engine's link (engine/zarn_links.h).
#pragma once

#include <atomic>
#include <string>
#include <type_traits>

#include "engine/zarn_string.h"

// A format text that is known when the program is compiled. The constructor
// is consteval, so a format read at run time does not compile; pass such text
// as an argument of "%s" or print it with an operation that takes plain text.
class LiteralFormat
{
public:
    template <class T>
    requires std::is_convertible_v<T const&, char const*>
    consteval LiteralFormat(T const& text) : mText(text) {}

    char const* c() const { return mText; }

private:
    char const* mText;
};

// Receives each line that the console prints, without a line break. The game
// log sets it to LogLine; other code may call it directly to put a line into
// the log without printing it. May be null.
using ConsoleSink = void (*)(char const* text);
extern ConsoleSink gConsoleSink;

// The longest console or log line, in bytes: a longer one (a whole error page from a
// server, say) is cut there, at a character boundary, and ends in "... [N bytes left out]".
constexpr size_t kConsoleLineMaxBytes = 4096;
// The line as the console and the log keep it (see kConsoleLineMaxBytes).
std::string CutConsoleLine(std::string text);

// Turns a prefixed path ("sandbox://logs/game.log") into an operating-system
// path with the platform's resolver (EnginePlatformLink::FixPath); an empty
// result means it cannot be resolved. Without the platform a path holding
// "://" cannot be resolved and any other path is taken as an operating-system
// path already.
std::string ResolveDiagnosticPath(char const* path);

class Console
{
public:
    // Constant-initialised (enabled, indent level 0, indent text of two
    // spaces), so static constructors of any file may print through gConsole.
    constexpr Console() {}
    ~Console();

    Console(Console const&) = delete;
    Console& operator=(Console const&) = delete;

    // Start-up hook; does nothing.
    void Go() {}

    // Formats one message with the engine's formatter and prints it (see the
    // markers above). A text holding line feeds is printed line by line, each
    // line a message of its own, up to the first empty line.
    template <class... Args>
    void Out(LiteralFormat format, Args const&... args);

    // Prints a text exactly as Out prints a formatted one (markers, indent,
    // lines, sink), without ever taking it as a format.
    void OutText(char const* text);
    void OutText(String const& text) { OutText(text.c()); }

    // Prints the indent and the text to standard output only (not to the
    // sink), unformatted and without marker handling; a text containing "!!!!"
    // is framed by banner lines of 72 asterisks and empty lines, which do go
    // through Out.
    void OutPlain(char const* text);

    // Shows the formatted text in a message box titled "CONSOLE ALERT" and
    // returns when it is closed. The text is not printed. Without the platform
    // the title and text go to standard error instead.
    template <class... Args>
    void Alert(LiteralFormat format, Args const&... args);

    // As Alert, then ends the process as a failure (exit code 1): a fatal
    // alert is never reported as success. A disabled console returns without
    // ending the process.
    template <class... Args>
    void XAlert(LiteralFormat format, Args const&... args);

    // A disabled console drops every message silently.
    bool IsEnabled() const { return mEnabled.load(std::memory_order_relaxed); }
    void SetEnabled(bool on) { mEnabled.store(on, std::memory_order_relaxed); }

    // How many copies of the indent text begin each message (0 or more).
    int GetIndentLevel() const { return mIndentLevel.load(std::memory_order_relaxed); }
    void SetIndentLevel(int level);
    void Indent() { SetIndentLevel(GetIndentLevel() + 1); }
    void Unindent() { SetIndentLevel(GetIndentLevel() - 1); }

    // The text one indent level stands for; two spaces at construction (and
    // after setting null). Set it before other threads print.
    char const* GetIndentText() const { return mIndentText.IsUnset() ? "  " : mIndentText.c(); }
    void SetIndentText(char const* text) { mIndentText = text; }

private:
    void OutFormatted(char const* format, String::FormatArgList args);
    void AlertFormatted(char const* format, String::FormatArgList args, bool exitAfter);
    // The rest of a message once its leading marker is handled: its lines,
    // each printed with Emit, and the empty line the marker owes.
    void Message(char const* text, bool owedEmptyLine);
    // Prints one line of a message: indent, standard output, sink.
    void Emit(std::string text);
    std::string IndentString() const;

    std::atomic<bool> mEnabled{true};
    std::atomic<int> mIndentLevel{0};
    String mIndentText;  // unset stands for two spaces
};

extern Console gConsole;

template <class... Args>
void Console::Out(LiteralFormat format, Args const&... args)
{
    String::FormatArg const list[sizeof...(Args) + 1] = {String::FormatArg(args)...,
                                                         String::FormatArg()};
    OutFormatted(format.c(), String::FormatArgList(list, static_cast<int>(sizeof...(Args))));
}

template <class... Args>
void Console::Alert(LiteralFormat format, Args const&... args)
{
    String::FormatArg const list[sizeof...(Args) + 1] = {String::FormatArg(args)...,
                                                         String::FormatArg()};
    AlertFormatted(format.c(), String::FormatArgList(list, static_cast<int>(sizeof...(Args))),
                   false);
}

template <class... Args>
void Console::XAlert(LiteralFormat format, Args const&... args)
{
    String::FormatArg const list[sizeof...(Args) + 1] = {String::FormatArg(args)...,
                                                         String::FormatArg()};
    AlertFormatted(format.c(), String::FormatArgList(list, static_cast<int>(sizeof...(Args))),
                   true);
}
