// Importing an opened level file into the own levels (see level_import.h).
#include "online/level_import.h"

#include <cstdint>
#include <cstring>

#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "levels/level_file.h"
#include "online/internal/online_text.h"
#include "online/my_levels.h"
#include "online/plazzo.h"
#include "online/publishing.h"
#include "webmenu/webmenu_bridge.h"

namespace
{

using onlinetext::UpperAscii;

// Checks the bytes of an opened level file and stores them as an own level under a chosen name.
// LevelImport runs LevelImportCheck first, which judges the name, then the editor state, then the
// bytes: current-form bytes go to the level-file reader, others to ParseLevel. ParseLevel walks
// the whole chunk tree with a LevelBytes cursor and hands back offsets, which the import uses to
// splice in a new name without rebuilding the tree. Once the new file is written, the level's
// other form and namesakes differing only in letter case are cleared away.
constexpr int kMaxDepth = 64;

// Has no bounds test of its own: the caller must know that at to at + 3 lie inside the bytes. It
// goes from the highest byte down, so the bytes 16, 0, 0, 0 give 16.
int32_t IntAt(std::string const& bytes, int64_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(at + i)]);
    return static_cast<int32_t>(value);
}

void PutInt(std::string& out, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

bool NameCharactersAllowed(std::string const& name)
{
    static char const kOthers[] = "`~!#$%&*()-_=+;:'\",.?";
    for (char c : name)
    {
        // The zero byte is excluded explicitly because strchr would find it as the end of kOthers.
        // Bytes outside ASCII match no case and are refused. Some characters accepted here, such
        // as ':' and '*', are refused earlier by LevelNameCanBeFile.
        bool ok = c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                  (c >= '0' && c <= '9') || (c != '\0' && std::strchr(kOthers, c) != nullptr);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool LevelBytes::ReadInt(int& value)
{
    // Comparing the bytes left avoids the overflow that pos + 4 could have near the int limit. On
    // failure neither pos nor value changes.
    if (!data || size - pos < 4) return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[pos + i]);
    value = static_cast<int>(v);
    pos += 4;
    return true;
}

bool LevelBytes::Chunk(int depth)
{
    if (depth > kMaxDepth) return false;
    int length = 0;
    // Once the length is known to be between 0 and the bytes left, moving pos past the payload
    // can't take it beyond size.
    if (!ReadInt(length) || length < 0 || length > size - pos) return false;
    pos += length;
    int children = 0;
    // Even an empty child takes 8 bytes, its length and its child count. With 20 bytes left at
    // most 2 children can fit, so a huge count fails here instead of driving a long loop.
    if (!ReadInt(children) || children < 0 || children > (size - pos) / 8) return false;
    for (int i = 0; i < children; ++i)
        if (!Chunk(depth + 1)) return false;
    return true;
}

bool LevelBytes::Save(int depth)
{
    if (depth > kMaxDepth) return false;
    // The chunk tree starts again at depth 0, so chunk nesting and body nesting are each limited
    // on their own.
    if (!Chunk(0)) return false;
    // A body that ends with the bytes may leave out its count of nested bodies.
    if (pos >= size) return true;
    int count = 0;
    if (!ReadInt(count) || count < 0 || count > (size - pos) / 8) return false;
    for (int i = 0; i < count; ++i)
    {
        int length = 0;
        if (!ReadInt(length) || length < 0 || length > size - pos) return false;
        pos += length;
        if (!Save(depth + 1)) return false;
    }
    return true;
}

// The offsets follow from the root's payload length: child count at 8 + length, header chunk at 12
// + length, its value at 16 + length, the name's length at 20 + length and the name at 24 +
// length. With an empty root payload, headerChunk is 12 and nameField is 20. The metadata is
// filled in only on success.
int ParseLevel(std::string const& bytes, LevelMetadata& metadata)
{
    int64_t const size = static_cast<int64_t>(bytes.size());
    if (size < 4) return 2;
    if (IntAt(bytes, 0) != 16) return 3;
    // The cursor and the metadata hold int offsets, so larger files must stop before the casts.
    if (size > INT32_MAX) return 2;
    LevelBytes walk{bytes.data(), static_cast<int>(size), 4};
    // The file ends where its tree ends, as the game's loader requires.
    if (!walk.Save(0) || walk.pos != walk.size) return 2;
    auto fits = [size](int64_t at) { return at >= 0 && at + 4 <= size; };
    if (!fits(4)) return 2;
    int64_t const rootLength = IntAt(bytes, 4);
    if (rootLength < 0 || rootLength > size - 8) return 2;
    // The header is the root's first child, so a root without children has no name to find.
    if (!fits(8 + rootLength) || IntAt(bytes, 8 + rootLength) <= 0) return 2;
    if (!fits(12 + rootLength)) return 2;
    int64_t const headerLength = IntAt(bytes, 12 + rootLength);
    int64_t const headerEnd = 16 + rootLength + headerLength;
    if (headerLength < 0 || headerEnd > size) return 2;
    if (!fits(16 + rootLength) || !fits(20 + rootLength)) return 2;
    int64_t const nameLength = IntAt(bytes, 20 + rootLength);
    // The stored length counts the closing zero byte: "ABC" is stored as 4, and an empty name as
    // 1.
    if (nameLength <= 0 || nameLength > size - (24 + rootLength)) return 2;
    int64_t const nameEnd = 24 + rootLength + nameLength;
    if (nameEnd > headerEnd || bytes[static_cast<size_t>(nameEnd - 1)] != '\0') return 2;
    metadata.headerChunk = static_cast<int>(12 + rootLength);
    metadata.nameField = static_cast<int>(20 + rootLength);
    metadata.headerEnd = static_cast<int>(headerEnd);
    return 0;
}

int LevelImportCheck(std::string const& bytes, char const* name)
{
    String levelName(name ? name : "");
    if (!LevelNameCanBeFile(levelName)) return 1;
    if (!NameCharactersAllowed(ToStdString(levelName))) return 1;
    if (WebMenuEditing(levelName)) return 4;
    if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        LevelFileParts parts;
        return ReadLevelFile(bytes, parts, nullptr) && !parts.hasSession ? 0 : 2;
    }
    LevelMetadata metadata;
    return ParseLevel(bytes, metadata);
}

int LevelImport(std::string const& bytes, char const* name)
{
    int code = LevelImportCheck(bytes, name);
    if (code != 0) return code;
    // A null name can't get here, because the check treats it as empty and returns 1.
    std::string const importName = name;
    String const levelName(name);
    MakeDirectory(String(kMyLevelsFolder));

    std::string stored;
    String target;
    String other;
    if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        LevelFileParts parts;
        if (!ReadLevelFile(bytes, parts, nullptr)) return 2;
        parts.name = importName;
        stored = WriteLevelFile(parts);
        target = MyLevelZibblePath(levelName);
        other = MyLevelWumblePath(levelName);
    }
    else
    {
        LevelMetadata at;
        if (ParseLevel(bytes, at) != 0) return 2;
        int32_t const nameLength = IntAt(bytes, at.nameField);
        std::string const storedName = bytes.substr(static_cast<size_t>(at.nameField) + 4,
                                                    static_cast<size_t>(nameLength) - 1);
        if (storedName == importName)
        {
            stored = bytes;
        }
        else
        {
            int32_t const headerLength = IntAt(bytes, at.headerChunk);
            int32_t const n = static_cast<int32_t>(importName.size());
            stored = bytes.substr(0, static_cast<size_t>(at.headerChunk));
            // The length covers the header's own payload, so it changes by the difference between
            // the names. With length 40, old name "ABC" (4) and new name "LEVEL" (6 with its zero)
            // it becomes 42. The root's length doesn't include its children and stays as it is.
            PutInt(stored, headerLength - nameLength + n + 1);
            stored += bytes.substr(static_cast<size_t>(at.headerChunk) + 4,
                                   static_cast<size_t>(at.nameField - at.headerChunk - 4));
            PutInt(stored, n + 1);
            stored += importName;
            stored += '\0';
            stored += bytes.substr(static_cast<size_t>(at.nameField) + 4 +
                                   static_cast<size_t>(nameLength));
        }
        target = MyLevelWumblePath(levelName);
        other = MyLevelZibblePath(levelName);
    }
    // The old level goes only once the import is written: a full disk loses nothing.
    if (!WriteFileChecked(target, stored)) return 5;
    // MyLevelFile prefers the ".zibble" file, so one left behind would hide a freshly imported
    // ".wumble".
    RemoveFile(other);

    // Own levels whose names differ from the import name only in letter case are replaced by
    // it: their files go, their publishing files and recent-list place move to the new name.
    Array<String> files;
    EnumDirectoryFiles(String(kMyLevelsFolder), files);
    for (int i = 0; i < files.Size(); ++i)
    {
        std::string const old = ToStdString(MyLevelName(GetFilenameFromPath(files[i])));
        // Importing "Maze" picks out an existing "MAZE" here, while "Maze" itself and files that
        // aren't levels are passed over.
        if (old.empty() || old == importName || UpperAscii(old) != UpperAscii(importName)) continue;
        String const oldName(old.c_str());
        String const oldFile = MyLevelFile(oldName);
        // On a file system that ignores letter case the namesake is the file just written.
        if (DoesFileExist(oldFile) && !IsSameFile(oldFile, target)) RemoveFile(oldFile);
        PublishingRenamed(oldName, levelName);
        Plazzo::RemoveFromRecentLevels(oldName);
    }
    Plazzo::SetMostRecentLevel(levelName);
    WebMenuMyLevelsChanged();
    return 0;
}

String LevelImportExisting(char const* name)
{
    // Only ASCII letters are folded. A null name becomes empty and matches nothing, since empty
    // level names are skipped below.
    std::string const wanted = UpperAscii(name ? name : "");
    Array<String> files;
    EnumDirectoryFiles(String(kMyLevelsFolder), files);
    for (int i = 0; i < files.Size(); ++i)
    {
        std::string const level = ToStdString(MyLevelName(GetFilenameFromPath(files[i])));
        if (!level.empty() && UpperAscii(level) == wanted) return FromStdString(level);
    }
    return String("");
}
