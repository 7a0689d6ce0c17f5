// The player's own levels (see my_levels.h).
#include "online/my_levels.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_savegame.h"
#include "engine/zarn_string_std.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "online/internal/online_text.h"
#include "online/plazzo.h"
#include "online/publishing.h"

namespace
{

using onlinetext::UpperAscii;
using onlinetext::EqualIgnoringCase;

// Turns level names into file paths and creates, converts, stores and renames own levels in their
// two file forms. A new level starts as a renamed copy of the older-form template, made by
// RewriteWumble, and UpgradeMyLevel then converts it. RewriteWumble loads the container, changes
// its header chunk and writes the tree back through WriteTree. Level files are written through
// WriteFileChecked, and a replaced file is removed only after that has succeeded. MyLevelFile
// decides which form counts as the level, so a stray ".zibble" would take the place of a good
// ".wumble".
constexpr int kWumbleVersion = 16;
constexpr char kTemplate[] = "data://new_level.wumble";

bool EndsWithIgnoringCase(std::string const& text, char const* suffix)
{
    std::string end = suffix;
    // The length test must come first: for a text shorter than the suffix the subtraction would
    // wrap round and substr would throw.
    return text.size() >= end.size() &&
           EqualIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The seven values of an older level's header chunk.
struct WumbleHeader
{
    int value = -1;
    String name = String("");
    long long tags = 0;
    int fourth = 0;
    bool fifth = false;
    bool sixth = false;
    int seventh = 0;
};

// The values carry no tags, so their order and types are the format. WriteHeader must write the
// same seven in the same order.
void ReadHeader(IOBuffer& values, WumbleHeader& header)
{
    values.SeekBeginning();
    header.value = values.ReadInt();
    header.name = values.ReadString();
    header.tags = values.ReadLongLong();
    header.fourth = values.ReadInt();
    header.fifth = values.ReadBool();
    header.sixth = values.ReadBool();
    header.seventh = values.ReadInt();
}

void WriteHeader(IOBuffer& values, WumbleHeader const& header)
{
    // Emptying the buffer first keeps the end of the old values from staying behind when the new
    // name is shorter.
    values.SetLength(0);
    values.SeekBeginning();
    values.WriteInt(header.value);
    values.WriteString(header.name);
    values.WriteLongLong(header.tags);
    values.WriteInt(header.fourth);
    values.WriteBool(header.fifth);
    values.WriteBool(header.sixth);
    values.WriteInt(header.seventh);
}

// The container back as bytes, exactly as it was loaded apart from what the caller changed.
void WriteTree(IOBuffer& out, SaveGame& game)
{
    SaveGame::Chunk* root = game.GetRoot();
    if (root)
    {
        game.CommitChunk(out, root);
    }
    else
    {
        // A missing root is written as an empty chunk, payload length 0 and child count 0, so a
        // reader still finds the chunk that each body begins with.
        out.WriteInt(0);
        out.WriteInt(0);
    }
    // The count is written even when it is 0. Each nested entry is its name followed by a whole
    // body of the same shape, hence the recursion.
    out.WriteInt(game.GetNestedCount());
    for (int i = 0; i < game.GetNestedCount(); ++i)
    {
        SaveGame::Chunk* entry = game.GetNestedEntry(i);
        out.WriteString(entry->mName);
        WriteTree(out, *entry->mNested);
    }
}

bool LoadWumble(String const& path, SaveGame& game)
{
    game.SetVersion(kWumbleVersion);
    // The child test lets RewriteWumble take child 0 as the header without checking again.
    return game.Loading(path) && game.GetRoot() && game.GetRoot()->mChildren.GetCount() > 0;
}

// Removes the old file of a move once the new one (at newPath) is written: only when it is
// another file than the new one and still holds the bytes it held before.
void RemoveIfStill(String const& path, std::string const& oldBytes, String const& newPath)
{
    // When only the letter case of the name changes, both paths can lead to one file, and removing
    // the old path would delete the level just written.
    if (IsSameFile(path, newPath)) return;
    if (DoesFileExist(path) && ReadWholeFile(path) == oldBytes) RemoveFile(path);
}

// An own level whose name equals the name ignoring letter case (levels are told apart by their
// names ignoring case everywhere: the recent list, the import, the page).
bool HasLevelIgnoringCase(std::string const& name)
{
    // Asking for the exact file isn't enough where the file system tells letter case apart:
    // "MAZE.zibble" would not be found for "Maze". The listing is therefore compared name by name.
    Array<String> files;
    EnumDirectoryFiles(String(kMyLevelsFolder), files);
    for (int i = 0; i < files.Size(); ++i)
    {
        std::string level = ToStdString(MyLevelName(GetFilenameFromPath(files[i])));
        if (!level.empty() && EqualIgnoringCase(level, name)) return true;
    }
    return false;
}

}  // namespace

bool IsSameFile(String const& a, String const& b)
{
    if (ToStdString(a) == ToStdString(b)) return true;
    std::string first = ToStdString(EnginePlatform().FixPath(a.c()));
    std::string second = ToStdString(EnginePlatform().FixPath(b.c()));
    if (first.empty() || second.empty()) return false;
    std::error_code error;
    // The overload with an error code doesn't throw. If the files can't be compared, for instance
    // because neither exists, they count as different.
    return std::filesystem::equivalent(first, second, error) && !error;
}

bool WriteFileChecked(String const& path, std::string const& bytes)
{
    IOBuffer out;
    if (!bytes.empty()) out.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    if (!out.CommitFile(path)) return false;
    // Success means that the file now holds exactly these bytes, so callers may remove what it
    // replaces.
    return DoesFileExist(path) && ReadWholeFile(path) == bytes;
}

String MyLevelZibblePath(String const& name)
{
    return String(kMyLevelsFolder) + name + String(".zibble");
}

String MyLevelWumblePath(String const& name)
{
    return String(kMyLevelsFolder) + name + String(".wumble");
}

String ValidationRecordingFile(String const& name)
{
    return String(kPublishingFolder) + name + String(".vzdrec");
}

String UndoHistoryFile(String const& name)
{
    return String(kPublishingFolder) + name + String(".undo");
}

String TestPlaySaveFile(String const& name)
{
    return String("sandbox://MLTEST-") + name + String(".sav");
}

String MyLevelFile(String const& name)
{
    String zibble = MyLevelZibblePath(name);
    // With neither file present this still returns the ".wumble" path, so a result doesn't prove
    // that the level exists.
    return DoesFileExist(zibble) ? zibble : MyLevelWumblePath(name);
}

String MyLevelName(String const& fileName)
{
    std::string file = ToStdString(fileName);
    if (EndsWithIgnoringCase(file, ".wumble") || EndsWithIgnoringCase(file, ".zibble"))
        return FromStdString(file.substr(0, file.size() - 7));
    return String("");
}

bool LevelNameCanBeFile(String const& name)
{
    std::string text = ToStdString(name);
    if (text.empty() || text[0] == '.') return false;
    // Without separators or a colon, a name appended to the folder path stays a single file name
    // in that folder.
    return text.find_first_of("/\\:*?\"<>|") == std::string::npos;
}

String CheckNewLevelName(String const& newName, String const& oldName)
{
    std::string name = ToStdString(newName);
    if (name.empty()) return String("PLEASE ENTER A NAME FOR YOUR LEVEL!");
    if (!LevelNameCanBeFile(newName))
        return String("A LEVEL'S NAME CAN'T HAVE ANY OF THESE IN IT: / \\ ? % * : | \" < > . [ ]");
    // A level may change just the letter case of its own name, as from "Maze" to "MAZE"; without
    // this exception it would be reported as its own duplicate. An empty oldName, used for a new
    // level, exempts nothing here.
    if (!EqualIgnoringCase(name, ToStdString(oldName)) &&
        (DoesFileExist(MyLevelFile(newName)) || HasLevelIgnoringCase(name)))
        return FromStdString("MY LEVELS ALREADY HAS A LEVEL NAMED " + UpperAscii(name) + ".");
    return String("");
}

// The source is fully loaded before anything is written, so source and destination may be the same
// file.
bool RewriteWumble(String const& source, String const& destination, String const& newName,
                   int headerValue)
{
    SaveGame game;
    if (!LoadWumble(source, game)) return false;
    SaveGame::Chunk* header = game.GetRoot()->mChildren.Get(0);
    WumbleHeader values;
    ReadHeader(header->mValues, values);
    if (newName.Len() > 0) values.name = newName;
    // The value -2 means keep the stored one. It can't be -1, which is a real header value that
    // CreateMyLevel writes.
    if (headerValue != -2) values.value = headerValue;
    WriteHeader(header->mValues, values);
    IOBuffer out;
    // WriteTree writes bodies only, so the version has to go in front of the outermost one here.
    out.WriteInt(kWumbleVersion);
    WriteTree(out, game);
    std::string bytes(out.GetData(), static_cast<size_t>(out.GetLength()));
    return WriteFileChecked(destination, bytes);
}

bool CreateMyLevel(String const& name)
{
    MakeDirectory(String(kMyLevelsFolder));
    if (DoesFileExist(MyLevelZibblePath(name))) return false;
    if (!RewriteWumble(String(kTemplate), MyLevelWumblePath(name), name, -1)) return false;
    // The ".wumble" is only a step on the way: a successful upgrade removes it, and after a failed
    // one it is removed here so that no half-made level stays in the list.
    if (UpgradeMyLevel(name).Len() == 0) return true;
    RemoveFile(MyLevelWumblePath(name));
    return false;
}

String UpgradeMyLevel(String const& name)
{
    if (DoesFileExist(MyLevelZibblePath(name)))
        return String("THIS LEVEL HAS THE NEW PHYSICS ALREADY.");
    String wumble = MyLevelWumblePath(name);
    if (!DoesFileExist(wumble)) return String("NO SUCH LEVEL.");
    // Taken while the older file is still the level's file, because the tags below come from it.
    LevelFingerprint fingerprint = MyLevelFingerprint(name);
    LevelFileParts parts;
    std::string reason;
    if (!UpgradeWumbleWorld(wumble, parts.world, &reason))
        return FromStdString("THE LEVEL CAN'T USE THE NEW PHYSICS: " + UpperAscii(reason) + ".");
    parts.name = ToStdString(name);
    std::vector<std::string> const& tags = TagListNames();
    // Each set bit adds the name at its index: a mask of 5 has bits 0 and 2 and gives "kids" and
    // "hard".
    for (int i = 0; i < static_cast<int>(tags.size()); ++i)
        if (fingerprint.tags & (1ll << i)) parts.tags.push_back(tags[static_cast<size_t>(i)]);
    parts.hasSession = false;
    parts.hasMarker = true;
    // After a failed write a partial ".zibble" could remain, and MyLevelFile would choose it over
    // the intact older file, so the failure branch clears it.
    if (!WriteMyZibble(name, parts))
    {
        // Nothing is removed: the older file stays the level.
        RemoveFile(MyLevelZibblePath(name));
        return String("THE LEVEL COULDN'T BE SAVED.");
    }
    RemoveFile(wumble);
    RemoveFile(UndoHistoryFile(name));
    RemoveFile(TestPlaySaveFile(name));
    return String("");
}

void WriteMyLevelFile(String const& name, std::string const& bytes)
{
    bool current = IsLevelFile(bytes.data(), static_cast<int>(bytes.size()));
    String target = current ? MyLevelZibblePath(name) : MyLevelWumblePath(name);
    String other = current ? MyLevelWumblePath(name) : MyLevelZibblePath(name);
    // The other form goes only after the read-back. If it stayed beside a new ".wumble", an old
    // ".zibble" would still be taken as the level.
    if (WriteFileChecked(target, bytes)) RemoveFile(other);
}

bool WriteMyZibble(String const& name, LevelFileParts const& parts)
{
    return WriteFileChecked(MyLevelZibblePath(name), WriteLevelFile(parts));
}

String RenameMyLevelFile(String const& oldName, String const& newName)
{
    bool moved = false;
    LevelFileParts parts;
    String oldZibble = MyLevelZibblePath(oldName);
    // The current form is tried first, as in MyLevelFile; if it doesn't load, the older form is
    // renamed instead.
    if (LoadLevelFile(oldZibble.c(), parts, nullptr))
    {
        // Read before the write, since RemoveIfStill deletes the old file only if it still holds
        // these bytes.
        std::string oldBytes = ReadWholeFile(oldZibble);
        parts.name = ToStdString(newName);
        if (WriteMyZibble(newName, parts))
        {
            moved = true;
            RemoveIfStill(oldZibble, oldBytes, MyLevelZibblePath(newName));
        }
    }
    else
    {
        String oldWumble = MyLevelWumblePath(oldName);
        String newWumble = MyLevelWumblePath(newName);
        std::string oldBytes = ReadWholeFile(oldWumble);
        // The -2 keeps the header value, so a rename changes nothing in the header but the name.
        if (RewriteWumble(oldWumble, newWumble, newName, -2))
        {
            moved = true;
            RemoveIfStill(oldWumble, oldBytes, newWumble);
        }
    }
    if (!moved) return String("THE LEVEL COULDN'T BE GIVEN ITS NEW NAME.");
    // Publishing files and the recent list follow only after the level itself has moved; a failure
    // returns above and leaves them under the old name.
    PublishingRenamed(oldName, newName);
    Plazzo::RemoveFromRecentLevels(oldName);
    Plazzo::SetMostRecentLevel(newName);
    return String("");
}

void KeepUndoHistory(String const& name, std::string const& bytes)
{
    MakeDirectory(String(kPublishingFolder));
    WriteFileChecked(UndoHistoryFile(name), bytes);
}

std::vector<std::string> const& TagListNames()
{
    // The list is built once, on the first call. Its order fixes the meaning of tag masks, from
    // bit 0 for "kids" to bit 13 for "glitchy", so inserting or reordering names would change the
    // tags of existing levels.
    static std::vector<std::string> const names = [] {
        std::vector<std::string> list;
        std::string all =
            "KIDS|EASY|HARD|INSANE|TRICKY|SILLY|ARCADE|PRANK|UNFAIR|EVIL|RPG|TINY|HUGE|GLITCHY";
        size_t at = 0;
        while (at <= all.size())
        {
            size_t bar = all.find('|', at);
            // The last name has no bar after it and runs to the end of the text; at then becomes
            // size + 1, which ends the loop.
            if (bar == std::string::npos) bar = all.size();
            std::string name = all.substr(at, bar - at);
            // The cast matters because tolower is undefined for negative char values other than
            // EOF.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            list.push_back(name);
            at = bar + 1;
        }
        return list;
    }();
    return names;
}
