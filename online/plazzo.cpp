// The community-play context object and the recent-levels order (see plazzo.h).
#include "online/plazzo.h"

#include "app/zarn_app.h"
#include "app/zarn_settings.h"
#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "online/internal/online_text.h"
#include "online/my_levels.h"

// Holds the shared context for the level being played and keeps the own levels in
// most-recent-first order. Constructing a Plazzo publishes it through gPlazzo and fills its tag
// list; destroying it takes the pointer back. The order lives in the settings as one
// comma-separated text: each change splits that text, edits the entries, then joins and saves them
// at once. The display listing splits the same text and merges it with the files in the level
// folder. The order functions touch no Plazzo object, so they also work while gPlazzo is null.
Plazzo* gPlazzo = nullptr;

namespace
{

using onlinetext::UpperAscii;
using onlinetext::EqualIgnoringCase;

constexpr char kTagList[] =
    "KIDS|EASY|HARD|INSANE|TRICKY|SILLY|ARCADE|PRANK|UNFAIR|EVIL|RPG|TINY|HUGE|GLITCHY";
constexpr char kLevelOrder[] = "LEVELORDER";

// Without a settings object the result is an empty text, the same as for a key that was not set,
// so callers need no separate case.
std::string ReadSetting(char const* key)
{
    Settings* settings = AppSettings();
    if (!settings) return std::string();
    return ToStdString(settings->GetString(String(key), String("")));
}

void WriteSetting(char const* key, std::string const& value)
{
    Settings* settings = AppSettings();
    if (!settings) return;
    settings->SetString(String(key), FromStdString(value));
    // SetString changes the settings object; the save is asked of the app, and skipped while there
    // is none.
    if (gAppPtr) gAppPtr->SaveSettings();
}

std::string WithWumble(String const& name)
{
    std::string entry = ToStdString(name);
    // The test ignores case, so "Cave.WUMBLE" is kept as it is while "Cave" becomes "Cave.wumble".
    if (UpperAscii(entry).find(".WUMBLE") == std::string::npos) entry += ".wumble";
    return entry;
}

// The level name of a list entry or file name: without a final ".wumble" or ".zibble".
std::string EntryLevelName(std::string const& entry)
{
    return ToStdString(MyLevelName(FromStdString(entry)));
}

// The list as the writers see it: an empty setting is one empty entry (so the first level
// put into it is followed by one comma); a comma at the very end ends the list.
std::vector<std::string> WriterEntries()
{
    std::string text = ReadSetting(kLevelOrder);
    std::vector<std::string> list = SplitLevelOrder(text);
    // "A.wumble," splits into "A.wumble" and an empty field, which goes here. The check on the
    // last entry matters for an unclosed quote: there the final comma belongs to the field and
    // must stay.
    if (!text.empty() && text.back() == ',' && list.size() > 1 && list.back().empty())
        list.pop_back();
    return list;
}

}  // namespace

std::vector<std::string> SplitLevelOrder(std::string const& text)
{
    // One field per comma; a field that begins with a double quote runs to the next double
    // quote (a doubled quote inside stands for one). Empty fields are kept, so the writers
    // see the list as stored.
    std::vector<std::string> out;
    size_t at = 0;
    // Each pass reads one field and leaves `at` on the comma behind it, or at npos after the last
    // field. The text "a," therefore gives "a" and an empty field, and an empty text gives one
    // empty field.
    while (true)
    {
        std::string field;
        if (at < text.size() && text[at] == '"')
        {
            ++at;
            while (at < text.size())
            {
                if (text[at] == '"')
                {
                    if (at + 1 < text.size() && text[at + 1] == '"')
                    {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += text[at++];
            }
            // Anything up to the next comma belongs to the field too.
            size_t comma = text.find(',', at);
            // After an unclosed quote `at` equals the text's size, for which substr still gives an
            // empty string.
            field += text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            at = comma;
        }
        else
        {
            size_t comma = text.find(',', at);
            field = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            at = comma;
        }
        out.push_back(field);
        if (at == std::string::npos) break;
        ++at;
    }
    return out;
}

std::string JoinLevelOrder(std::vector<std::string> const& entries)
{
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (i > 0) out += ',';
        std::string const& entry = entries[i];
        // An entry that merely begins with a quote is quoted too, or the splitter would take that
        // quote for an opening one. For example, a,b.wumble is written as "a,b.wumble" in quotes
        // and splits back to the same entry.
        bool quote = entry.find(',') != std::string::npos || (!entry.empty() && entry[0] == '"');
        if (!quote)
        {
            out += entry;
            continue;
        }
        out += '"';
        for (char c : entry)
        {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

Plazzo::Plazzo()
{
    gPlazzo = this;
    FillTags(String(kTagList));
}

Plazzo::~Plazzo()
{
    // A later instance may have taken over the pointer, which must then stay.
    if (gPlazzo == this) gPlazzo = nullptr;
}

void Plazzo::FillTags(String const& list)
{
    std::string text = ToStdString(list);
    if (text.empty()) return;
    tags.Reset();
    size_t at = 0;
    // For "A|B" the second name ends at the text's size, so `at` becomes 4, past size 3, and the
    // loop ends.
    while (at <= text.size())
    {
        size_t bar = text.find('|', at);
        if (bar == std::string::npos) bar = text.size();
        std::string name = text.substr(at, bar - at);
        if (name.empty()) break;
        tags.Add(FromStdString(name));
        at = bar + 1;
    }
    // The comparison spares a settings save at each start; a change in letter case alone does not
    // count.
    if (!EqualIgnoringCase(ReadSetting("TAGS"), text)) WriteSetting("TAGS", text);
}

void Plazzo::SetMostRecentLevel(String const& name)
{
    std::string entry = WithWumble(name);
    std::vector<std::string> list = WriterEntries();
    std::string front = entry;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (EqualIgnoringCase(list[i], entry))
        {
            // The stored spelling wins over the caller's: with "b.wumble,Cave.wumble", the name
            // "cave" gives "Cave.wumble,b.wumble".
            front = list[i];
            list.erase(list.begin() + static_cast<long>(i));
            break;
        }
    }
    list.insert(list.begin(), front);
    WriteSetting(kLevelOrder, JoinLevelOrder(list));
}

void Plazzo::RemoveFromRecentLevels(String const& name)
{
    std::string entry = WithWumble(name);
    std::vector<std::string> list = WriterEntries();
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (EqualIgnoringCase(list[i], entry))
        {
            list.erase(list.begin() + static_cast<long>(i));
            break;
        }
    }
    WriteSetting(kLevelOrder, JoinLevelOrder(list));
}

void MyLevelFilesInOrder(Array<String>& out)
{
    std::vector<std::string> recent = SplitLevelOrder(ReadSetting(kLevelOrder));
    Array<String> files;
    EnumDirectoryFiles(String(kMyLevelsFolder), files);
    std::vector<std::string> names;
    for (int i = 0; i < files.Size(); ++i)
    {
        std::string name = EntryLevelName(ToStdString(GetFilenameFromPath(files[i])));
        if (!name.empty()) names.push_back(name);
    }
    std::vector<std::string> taken;
    auto has = [&taken](std::string const& name) {
        for (std::string const& t : taken)
            if (EqualIgnoringCase(t, name)) return true;
        return false;
    };
    for (std::string const& entry : recent)
    {
        std::string name = EntryLevelName(entry);
        // Empty fields and repeated entries are passed over here, so the list can be split without
        // the writers' trimming.
        if (name.empty() || has(name)) continue;
        bool exists = false;
        for (std::string const& file : names)
            if (EqualIgnoringCase(file, name)) exists = true;
        // An entry without a file is left out of the display but stays in the setting.
        if (!exists) continue;
        taken.push_back(name);
        out.Add(FromStdString(name));
    }
    for (std::string const& name : names)
    {
        // This also keeps a level that has both a .wumble and a .zibble file from being listed
        // twice.
        if (has(name)) continue;
        taken.push_back(name);
        out.Add(FromStdString(name));
    }
}
