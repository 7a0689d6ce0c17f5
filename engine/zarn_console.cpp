// The console: formatting, markers, indent, line splitting, standard output
// and the sink. Takes no lock: a message is built in locals, standard output
// writes each line with one call (stdio locks the stream per call, so lines of
// different threads never mix), and the sink serialises itself.
#include "engine/zarn_console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/zarn_links.h"
#include "engine/internal/console_state.h"

constinit Console gConsole;
std::atomic<bool> gNoOutput{true};

namespace
{
char const kBanner[] = "************************************************************************";

bool IsMarker(char c)
{
    return c == '!' || c == '$' || c == '*' || c == '_';
}

// "!!", "$$", "**" or "__" at the start of the text.
bool IsDoubledMarker(char const* text)
{
    return text[0] != 0 && text[0] == text[1] && IsMarker(text[0]);
}

// One line to standard output, with its line break, flushed so that a reader
// of a pipe sees it at once.
void WriteStdout(std::string line)
{
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}
}  // namespace

std::string ResolveDiagnosticPath(char const* path)
{
    if (path == nullptr) return std::string();
    return std::string(EnginePlatform().FixPath(path).c());
}

Console::~Console() = default;

void Console::SetIndentLevel(int level)
{
    mIndentLevel.store(level < 0 ? 0 : level, std::memory_order_relaxed);
}

std::string Console::IndentString() const
{
    int const level = GetIndentLevel();
    std::string indent;
    char const* unit = GetIndentText();
    for (int i = 0; i < level; ++i) indent += unit;
    return indent;
}

std::string CutConsoleLine(std::string text)
{
    if (text.size() <= kConsoleLineMaxBytes) return text;
    size_t keep = kConsoleLineMaxBytes;
    // Never half a UTF-8 character.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) keep--;
    size_t left = text.size() - keep;
    text.resize(keep);
    text += "... [" + std::to_string(left) + " bytes left out]";
    return text;
}

void Console::Emit(std::string text)
{
    if (GetIndentLevel() > 0)
    {
        size_t at = 0;
        if (!text.empty() && (IsMarker(text[0]) || text[0] == '.')) at = 1;
        text.insert(at, IndentString());
    }
    text = CutConsoleLine(std::move(text));
    WriteStdout(text);
    ConsoleSink sink = gConsoleSink;
    if (sink != nullptr) sink(text.c_str());
}

void Console::Message(char const* text, bool owedEmptyLine)
{
    gNoOutput.store(false, std::memory_order_relaxed);
    if (std::strchr(text, '\n') == nullptr)
    {
        Emit(text);
        if (owedEmptyLine) Emit(std::string());
        return;
    }
    // Line by line, each a message of its own (taken as text, not formatted
    // again), up to the first empty line. The empty line owed by the whole
    // message's marker is not printed.
    String all(text);
    for (String line = all.GetToken('\n'); line.Len() > 0; line = all.GetNextToken('\n'))
    {
        char const* at = line.c();
        bool const owed = IsDoubledMarker(at);
        if (owed)
        {
            Emit(std::string());
            ++at;
        }
        Emit(at);
        if (owed) Emit(std::string());
    }
}

void Console::OutFormatted(char const* format, String::FormatArgList args)
{
    if (!IsEnabled()) return;
    bool const owed = IsDoubledMarker(format);
    if (owed)
    {
        Emit(std::string());
        ++format;
    }
    String const text = Sprintf(format, args);
    Message(text.c(), owed);
}

void Console::OutText(char const* text)
{
    if (!IsEnabled()) return;
    if (text == nullptr) text = "";
    bool const owed = IsDoubledMarker(text);
    if (owed)
    {
        Emit(std::string());
        ++text;
    }
    Message(text, owed);
}

void Console::OutPlain(char const* text)
{
    if (!IsEnabled()) return;
    std::string const built = IndentString() + (text != nullptr ? text : "");
    gNoOutput.store(false, std::memory_order_relaxed);
    bool const banner = built.find("!!!!") != std::string::npos;
    if (banner)
    {
        Out("");
        Out("%s", kBanner);
    }
    WriteStdout(built);
    if (banner)
    {
        Out("%s", kBanner);
        Out("");
    }
}

void Console::AlertFormatted(char const* format, String::FormatArgList args, bool exitAfter)
{
    if (!IsEnabled()) return;
    String const text = Sprintf(format, args);
    EnginePlatform().MessageBox("CONSOLE ALERT", text.c(), 0);
    if (exitAfter) std::exit(EXIT_FAILURE);
}
