/*
 * Turns manifest text into checked entries, and reads and writes whole files. Parsing joins
 * continued lines, cuts each result into three words and a remainder, and stops at the first
 * fault, leaving the entries read before it in the output. Recipe text is passed on uninterpreted.
 * The writer first reads its target through the reader here to decide whether anything must be
 * written. No state outlives a call.
 */
#include "sound_manifest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace soundmaker
{

namespace
{

bool IsIdentifier(std::string const& s)
{
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); i++)
    {
        char c = s[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        // A digit is refused only in first place: "a1" passes, "1a" fails.
        if (!(letter || (digit && i > 0))) return false;
    }
    return true;
}

bool IsSafeFileName(std::string const& s)
{
    if (s.empty() || s.front() == '/' || s.back() == '/') return false;
    std::string part;
    // Runs one step past the end, where a made-up '/' closes the last part, so it gets the same
    // test as the others. In "music/x", "music" is tested at index 5 and "x" at index 7.
    for (size_t i = 0; i <= s.size(); i++)
    {
        char c = i < s.size() ? s[i] : '/';
        if (c == '/')
        {
            if (part.empty() || part == "." || part == "..") return false;
            part.clear();
            continue;
        }
        bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
        part.push_back(c);
    }
    return true;
}

// The next whitespace-separated word of `line` from `at`; empty at the end.
std::string NextWord(std::string const& line, size_t& at)
{
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) at++;
    size_t begin = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') at++;
    return line.substr(begin, at - begin);
}

std::string Trim(std::string const& s)
{
    // Dropping '\r' lets a continuation backslash be seen in text with CRLF line ends.
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

}  // namespace

char const* KindName(SoundKind kind)
{
    switch (kind)
    {
    case SoundKind::Sound: return "Sound";
    case SoundKind::SoundStream: return "SoundStream";
    case SoundKind::SoundLoop: return "SoundLoop";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // about an unhandled kind.
    return "?";
}

bool ParseManifest(std::string const& text, std::vector<ManifestEntry>& entries, std::string& error)
{
    entries.clear();
    std::set<std::string> members;
    std::set<std::string> files;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw))
    {
        lineNumber++;
        int const startLine = lineNumber;
        std::string line = Trim(raw);
        // Joining comes before the comment test, so a comment ending in '\' takes the next line
        // with it. "a \" followed by "  b" becomes "a b".
        while (!line.empty() && line.back() == '\\')
        {
            line.pop_back();
            line = Trim(line);
            if (!std::getline(in, raw))
            {
                error = "line " + std::to_string(lineNumber) + ": continued past the end";
                return false;
            }
            lineNumber++;
            line += " " + Trim(raw);
        }
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;

        auto fail = [&](std::string const& what) {
            error = "line " + std::to_string(startLine) + ": " + what;
            return false;
        };
        size_t at = 0;
        ManifestEntry entry;
        entry.line = startLine;
        entry.member = NextWord(line, at);
        std::string kind = NextWord(line, at);
        entry.file = NextWord(line, at);
        std::string recipe = Trim(line.substr(at));
        // Any missing field leaves this one empty, so a single test covers them all.
        if (recipe.empty()) return fail("expected: member kind file recipe");
        if (!IsIdentifier(entry.member)) return fail("bad member name '" + entry.member + "'");
        if (kind == "Sound")
            entry.kind = SoundKind::Sound;
        else if (kind == "SoundStream")
            entry.kind = SoundKind::SoundStream;
        else if (kind == "SoundLoop")
            entry.kind = SoundKind::SoundLoop;
        else
            return fail("unknown kind '" + kind + "'");
        if (!IsSafeFileName(entry.file)) return fail("bad file name '" + entry.file + "'");
        if (!members.insert(entry.member).second)
            return fail("member '" + entry.member + "' listed twice");
        if (!files.insert(entry.file).second) return fail("file '" + entry.file + "' listed twice");
        // An empty remainder was refused above, so an empty recipe can only mean "-".
        entry.recipe = recipe == "-" ? "" : recipe;
        entries.push_back(entry);
    }
    return true;
}

bool ReadWholeFile(std::string const& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    // An empty file sets the fail bit on `all`, not on `in`, so it still reads successfully as
    // empty text.
    if (in.bad()) return false;
    text = all.str();
    return true;
}

bool WriteFileIfChanged(std::string const& path, std::string const& bytes, std::string& error)
{
    std::string old;
    // A failed read counts as changed, so a missing file gets written.
    if (ReadWholeFile(path, old) && old == bytes) return true;
    std::error_code ec;
    std::filesystem::path target(path);
    // `ec` keeps this call from throwing; a directory that could not be made shows up when the
    // temporary file fails to open.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes out buffered bytes so that the test below also catches late write errors, such as
        // a full disk.
        out.flush();
        if (!out)
        {
            error = "cannot write " + temp;
            std::remove(temp.c_str());
            return false;
        }
    }
    // The block above has closed the stream by now, so the complete file is renamed.
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        error = "cannot rename " + temp + " to " + path;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace soundmaker
