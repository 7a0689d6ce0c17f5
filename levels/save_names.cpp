/*
 * Repairs save names and, separately, accepts or refuses level paths. The builders that take a
 * level name or a number put a prefix and an extension round it and pass the whole text through
 * SafeSaveName, which cuts first and then replaces bytes. SaveNamePath adds the folder prefix to
 * such a result. IsGameLevelPath repairs nothing: it strips a known prefix and tests what is left.
 * No state is kept between calls, and RefusedSaveName alone looks at the disk.
 */
#include "levels/save_names.h"

#include <string>

#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"

namespace
{

// The longest save name kept whole; longer names keep their head and their last bytes.
constexpr size_t kMaxSaveName = 200;
constexpr size_t kKeptTail = 16;

// The parameter must stay unsigned: as a signed char, a byte from 0x80 up would be negative and
// count as below 0x20, so UTF-8 letters would be replaced too.
bool IsUnsafeByte(unsigned char c)
{
    return c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f;
}

std::string SaveNamesText(String const& s)
{
    return s.IsUnset() ? std::string() : std::string(s.c());
}

bool StartsWithI(std::string const& text, char const* prefix)
{
    String s(text.c_str());
    size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && s.CompareI(prefix, static_cast<int>(n)) == 0;
}

bool EndsWithI(std::string const& text, char const* suffix)
{
    size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n) return false;
    String tail(text.c_str() + (text.size() - n));
    return tail.CompareI(suffix) == 0;
}

// One file name of a level: a level extension, nothing that could leave the folder.
bool IsLevelFileName(std::string const& name)
{
    if (!EndsWithI(name, ".zibble") && !EndsWithI(name, ".wumble")) return false;
    for (unsigned char c : name)
        if (IsUnsafeByte(c)) return false;
    return true;
}

}  // namespace

String SafeSaveName(String const& name)
{
    std::string s = SaveNamesText(name);
    // The cut comes before the dot pass, because joining head and tail can itself bring two dots
    // together. 311 bytes become the first 184 plus the last 16.
    if (s.size() > kMaxSaveName)
        s = s.substr(0, kMaxSaveName - kKeptTail) + s.substr(s.size() - kKeptTail);
    bool changed = false;
    for (char& c : s)
    {
        if (IsUnsafeByte(static_cast<unsigned char>(c)))
        {
            c = '_';
            changed = true;
        }
    }
    for (size_t i = 0; i + 1 < s.size(); i++)
    {
        // i moves one byte at a time, so overlapping pairs are seen too: "..." turns into "__.".
        if (s[i] == '.' && s[i + 1] == '.')
        {
            s[i] = '_';
            changed = true;
        }
    }
    // The cut does not set changed, so the length test has to catch it: 250 plain letters give
    // 200, and the shortened text is returned.
    if (!changed && s.size() == static_cast<size_t>(name.Len())) return name;
    return FromStdString(s);
}

String SaveNamePath(String const& name)
{
    String safe = SafeSaveName(name);
    if (safe.Len() == 0) return String();
    return String("sandbox://") + safe;
}

String ResumeSaveName(String const& builtInLevel)
{
    return SafeSaveName(String("RESUME_") + builtInLevel + ".sav");
}

String CommunityResumeSaveName(int levelId)
{
    return SafeSaveName(String(("PZRESUME-" + std::to_string(levelId) + ".sav").c_str()));
}

String TestPlaySaveName(String const& ownLevel)
{
    return SafeSaveName(String("MLTEST-") + ownLevel + ".sav");
}

String ReplaySaveName(int saveNumber)
{
    return SafeSaveName(String(("replay_" + std::to_string(saveNumber) + ".sav").c_str()));
}

String ReplayViewSaveName(int saveNumber)
{
    return SafeSaveName(String(("replayview_" + std::to_string(saveNumber) + ".sav").c_str()));
}

String GlitchTestSaveName()
{
    return String("glitchtest.sav");
}

String RefusedSaveName(String const& name)
{
    String base = SafeSaveName(name) + ".refused";
    if (!DoesFileExist(String("sandbox://") + base)) return base;
    for (int i = 2; i <= 9; i++)
    {
        String next = base + "-" + i;
        if (!DoesFileExist(String("sandbox://") + next)) return next;
    }
    return base;
}

bool IsGameLevelPath(String const& path)
{
    std::string p = SaveNamesText(path);
    if (StartsWithI(p, "data://")) return IsLevelFileName(p.substr(7));
    if (!StartsWithI(p, "sandbox://")) return false;
    std::string rest = p.substr(10);
    // Both prefixes are 14 bytes long, so one substr serves either; a further separator in the
    // rest is then refused.
    if (StartsWithI(rest, "EXTRALEVELS64\\") || StartsWithI(rest, "EXTRALEVELS64/"))
        return IsLevelFileName(rest.substr(14));
    static char const* const kGameFiles[] = {"downloaded.zibble", "downloaded.wumble",
                                             "replay_level.wumble", "replayview.wumble",
                                             "preview_level.wumble"};
    for (char const* file : kGameFiles)
        if (FromStdString(rest).CompareI(file) == 0) return true;
    return false;
}
