// Files, folders and paths.
#include "engine/zarn_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"

namespace
{

// The longest operating-system path the platform's path buffer holds (2048 bytes with the
// zero byte).
constexpr int kMaxTruePathLength = 2047;

// Index of the last separator at a position above 0, or -1.
int LastSeparator(char const* p, int n)
{
    // Position 0 is left out, so a leading separator does not count: "/a" gives -1 and "a/b" gives
    // 1.
    for (int i = n - 1; i > 0; --i)
        if (IsPathSeparator(p[i])) return i;
    return -1;
}

String Part(char const* p, int start, int count)
{
    if (count <= 0) return String("");
    // The std::string takes exactly count characters, since the piece usually has no zero byte at
    // its end.
    return FromStdString(std::string(p + start, count));
}

bool EndsWithSeparator(String const& s)
{
    int n = s.Len();
    return n > 0 && IsPathSeparator(s.c()[n - 1]);
}

}  // namespace

bool FileAppHasCloud()
{
    EngineAppLink& app = EngineApp();
    return app.Exists() && app.HasCloud();
}

String FilenameToCloudKey(String const& name)
{
    return EngineApp().CloudKey(name);
}

// ---------------------------------------------------------------------------------------------
// Tests and single files
// ---------------------------------------------------------------------------------------------

bool DoesFileExist(String path)
{
    return EnginePlatform().DoesFileExist(path.c());
}

bool DoesFileExist(String path, String suffix)
{
    // Both must exist: the file itself and its companion, named by appending a dot and the suffix
    // to the full path.
    return DoesFileExist(path) && DoesFileExist(path + "." + suffix);
}

bool IsDirectory(String path)
{
    return EnginePlatform().IsDirectory(path.c());
}

long long GetFileSize(String path)
{
    return EnginePlatform().FileSize(path.c());
}

void MakeDirectory(String path)
{
    EnginePlatform().MakeDirectory(path.c());
}

void RemoveFile(String path)
{
    EnginePlatform().DeleteFile(path.c());
    // A file in an auto-cloud location also has its cloud entry deleted, after the local one and
    // whatever became of that deletion.
    if (IOBuffer::IsAutoCloudLocation(path.c())) RemoveFileFromCloud(path);
}

void RemoveFileFromCloud(String path)
{
    EnginePlatform().DeleteCloud(FilenameToCloudKey(path).c());
}

bool CopyFile(String from, String to)
{
    if (!DoesFileExist(from)) return false;
    // The copy passes through memory: the buffer loads the source, then writes its contents to the
    // target.
    IOBuffer buffer;
    buffer.SetFileSource(from.c());
    // A source that exists but cannot be read is not copied as an empty file.
    if (buffer.IsError()) return false;
    return buffer.CommitFile(to.c());
}

bool RenameFile(String from, String to)
{
    // Only the source's location decides. An auto-cloud source is copied and then removed through
    // RemoveFile, which clears its cloud entry too; other sources go to the platform's rename.
    if (IOBuffer::IsAutoCloudLocation(from.c()))
    {
        // The source goes only once its copy is known to be written.
        if (!CopyFile(from, to)) return false;
        RemoveFile(from);
        return true;
    }
    return EnginePlatform().RenameFile(from.c(), to.c());
}

// ---------------------------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------------------------

void DeleteDirectory(String path)
{
    if (IOBuffer::IsAutoCloudLocation(path.c()))
    {
        // Emptying the folder first sends each file through RemoveFile, so their cloud entries go
        // as well. The platform call below deletes only the folder given to it by path.
        DeleteDirectoryContents(path);
        RemoveFileFromCloud(path);
    }
    EnginePlatform().DeleteDirectory(path.c());
}

void DeleteDirectoryContents(String path)
{
    Array<String> entries;
    // The listing is complete before the first deletion, so removing entries cannot disturb it.
    EnumDirectoryFilesAndFolders(path, entries);
    for (int i = 0; i < entries.Size(); ++i)
    {
        String entry = entries[i];
        String full = Sprintf("%s\\%s", path.c(), entry.c());
        // EnumDirectoryFilesAndFolders ends folder names with "/", the only mark that tells them
        // from files here.
        if (EndsWithSeparator(entry))
        {
            DeleteDirectoryContents(full);
            DeleteDirectory(full);
        }
        else
        {
            RemoveFile(full);
        }
    }
}

void DeleteCacheFiles(String path)
{
    Array<String> files;
    // Not recursive, so subfolders are left alone. The path must end with a separator, because
    // EnumDirectory puts the names straight after it.
    EnumDirectory(path, files, false);
    for (int i = 0; i < files.Size(); ++i)
        if (files[i].Find("._cache", 0) >= 0) RemoveFile(files[i]);
}

void ClearTemp(String name)
{
    DeleteDirectory(String("temp://") + name);
}

void CopyDirectory(String from, String to, float* progress)
{
    Array<String> files;
    EnumDirectory(from, files, true);
    if (!EndsWithSeparator(to)) to += "/";
    if (progress) *progress = 0.0f;
    int n = files.Size();
    // The listed paths begin with from, so cutting off its length leaves the relative part. From
    // "a/" to "b", the file "a/s/x.txt" becomes "b/s/x.txt".
    int skip = from.Len();
    for (int i = 0; i < n; ++i)
    {
        String file = files[i];
        int rest = file.Len() - skip;
        if (rest > 9999) rest = 9999;
        String relative = rest > 0 ? Part(file.c(), skip, rest) : String("");
        String target = to + relative;
        MakeDirectory(target);
        CopyFile(file, target);
        // Progress reports i of n, so four files give 0, 0.25, 0.5 and 0.75, and 1 comes only
        // after the loop. The results of the copies are not checked, so 1 means finished, not that
        // each file was copied.
        if (progress) *progress = static_cast<float>(i) / static_cast<float>(n);
    }
    if (progress) *progress = 1.0f;
}

void EnumDirectory_Legacy(String dir, Array<String>& out, bool folders)
{
    // With folders set, folder names come back marked by a leading "::". The functions below
    // depend on that mark to tell folders from files.
    EnginePlatform().EnumDirectory(dir.c(), out, folders);
}

void EnumDirectoryFilesAndFolders(String dir, Array<String>& out)
{
    Array<String> raw;
    EnumDirectory_Legacy(dir, raw, true);
    for (int i = 0; i < raw.Size(); ++i)
    {
        String entry = raw[i];
        if (entry.StartsWith("::"))
            out.Add(Part(entry.c(), 2, entry.Len() - 2) + "/");
        else
            out.Add(entry);
    }
}

void EnumDirectoryFiles(String dir, Array<String>& out)
{
    Array<String> raw;
    EnumDirectory_Legacy(dir, raw, false);
    for (int i = 0; i < raw.Size(); ++i) out.Add(raw[i]);
}

void EnumDirectoryFolders(String dir, Array<String>& out)
{
    Array<String> raw;
    EnumDirectory_Legacy(dir, raw, true);
    // Files arrive in the same listing and are dropped; folder names are added bare, "::sub" as
    // "sub".
    for (int i = 0; i < raw.Size(); ++i)
        if (raw[i].StartsWith("::")) out.Add(Part(raw[i].c(), 2, raw[i].Len() - 2));
}

void EnumDirectory(String dir, Array<String>& out, bool recursive)
{
    Array<String> raw;
    // The recursive flag doubles as the request for folder entries: without it no "::" entry is
    // expected and the walk stays in one folder.
    EnumDirectory_Legacy(dir, raw, recursive);
    for (int i = 0; i < raw.Size(); ++i)
    {
        String entry = raw[i];
        if (entry.StartsWith("::"))
        {
            // Names are joined to dir without a separator, so dir must end with one; the "/" added
            // here keeps that true further down. With dir "a/", the entry "::s" leads to "a/s/",
            // and a file there to "a/s/x.txt".
            String sub = dir + Part(entry.c(), 2, entry.Len() - 2) + "/";
            EnumDirectory(sub, out, true);
        }
        else
        {
            out.Add(Sprintf("%s%s", dir.c(), entry.c()));
        }
    }
}

void EnumFiles(String dir, Array<String>& out)
{
    Array<String> raw;
    EnumDirectory_Legacy(dir, raw, true);
    for (int i = 0; i < raw.Size(); ++i)
    {
        String entry = raw[i];
        // Unlike EnumDirectory, this always descends and puts the separator in itself, so dir is
        // given without one. The + 2 passes the "::" mark.
        if (entry.StartsWith("::"))
            EnumFiles(Sprintf("%s\\%s", dir.c(), entry.c() + 2), out);
        else
            out.Add(Sprintf("%s\\%s", dir.c(), entry.c()));
    }
}

// ---------------------------------------------------------------------------------------------
// Whole text files
// ---------------------------------------------------------------------------------------------

bool ReadWholeFile(String const& path, std::string& bytes, size_t limit)
{
    // Cleared first, so a failed read leaves no old contents behind.
    bytes.clear();
    if (path.IsUnset() || path.Len() == 0) return false;
    EnginePlatformLink& platform = EnginePlatform();
    if (limit < SIZE_MAX)
    {
        long long size = platform.FileSize(path.c());
        // A file larger than the limit is read only in part: 5000 bytes with a limit of 100 asks
        // for the first 100. A negative size falls through to the full read.
        if (size >= 0 && static_cast<unsigned long long>(size) > limit)
        {
            if (limit == 0) return true;
            // ReadPartialFile takes an int, so a larger limit is cut to INT32_MAX.
            int n = limit > INT32_MAX ? INT32_MAX : static_cast<int>(limit);
            char* block = platform.ReadPartialFile(path.c(), n);
            if (!block) return false;
            bytes.assign(block, static_cast<size_t>(n));
            std::free(block);
            return true;
        }
    }
    int size = 0;
    char* block = platform.ReadFile(path.c(), &size);
    if (!block) return false;
    // The limit is applied again because the size may have been unavailable or the file may have
    // grown since it was asked for. A block with size 0 counts as success with empty bytes.
    bytes.assign(block, size > 0 ? std::min(static_cast<size_t>(size), limit) : 0);
    // The block belongs to this function once ReadFile returns it, and is released with free after
    // the bytes are copied.
    std::free(block);
    return true;
}

std::string ReadWholeFile(String const& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

String FileToString(String path)
{
    IOBuffer buffer;
    buffer.SetFileSource(path.c());
    // An unreadable file and an empty one give the same empty text; a caller that must tell them
    // apart needs the bool form of ReadWholeFile.
    if (buffer.IsError() || buffer.GetLength() <= 0) return String("");
    return buffer.ToString();
}

void FileToArray(String path, Array<String>& lines)
{
    IOBuffer buffer;
    buffer.SetFileSource(path.c());
    // Lines are appended to whatever the array holds, and a file that cannot be read leaves it
    // unchanged.
    if (buffer.IsError()) return;
    while (!buffer.IsAtEnd() && !buffer.IsError())
    {
        int before = buffer.GetCursor();
        String line = buffer.ReadLine();
        // A read that does not move the cursor would repeat forever, so it ends the loop.
        if (buffer.GetCursor() == before) break;
        lines.Add(line);
    }
}

void ArrayToFile(String path, Array<String>& lines)
{
    IOBuffer buffer;
    for (int i = 0; i < lines.Size(); ++i) buffer.WriteLine(lines[i]);
    buffer.CommitFile(path.c());
}

// ---------------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------------

String GetFilenameFromPath(String path)
{
    char const* p = path.c();
    int n = path.Len();
    int i = LastSeparator(p, n);
    // Without a separator above position 0 the whole path is the name. A path ending in one, such
    // as "a/b/", gives an empty name.
    if (i < 0) return path.IsUnset() ? String("") : path;
    return Part(p, i + 1, n - i - 1);
}

String GetPathFromPath(String path)
{
    char const* p = path.c();
    int i = LastSeparator(p, path.Len());
    if (i < 0) return String("");
    // The separator is kept: "a/b.txt" gives "a/", ready for a name to be appended.
    return Part(p, 0, i + 1);
}

String GetUpPathFromPath(String path)
{
    char const* p = path.c();
    int n = path.Len();
    // A trailing separator is dropped first, otherwise "a/b/" would only lose its last character.
    // Both "a/b/" and "a/b" give "a", without a separator.
    if (n > 1 && IsPathSeparator(p[n - 1])) --n;
    int i = LastSeparator(p, n);
    if (i < 0) return String("");
    return Part(p, 0, i);
}

String GetLastFolderFromPath(String path)
{
    char const* p = path.c();
    int n = path.Len();
    if (n < 2) return GetFilenameFromPath(path);
    int cut = 1;
    // Looks from the end for the last character of a folder name, one followed by a separator. In
    // "a/b/c.txt" that is 'b', so the path is cut to "a/b" and its file name part is "b".
    for (int i = n - 2; i >= 1; --i)
    {
        if (!IsPathSeparator(p[i]) && IsPathSeparator(p[i + 1]))
        {
            cut = i + 1;
            break;
        }
    }
    return GetFilenameFromPath(Part(p, 0, cut));
}

String InsertFilePrefix(String path, String prefix)
{
    char const* p = path.c();
    int n = path.Len();
    int i = LastSeparator(p, n);
    // With no separator i is -1, so the first part is empty and the prefix leads the name.
    // "a/b.png" with "x_" gives "a/x_b.png".
    return Part(p, 0, i + 1) + prefix + Part(p, i + 1, n - i - 1);
}

String GetTruePath(String path)
{
    String fixed = EnginePlatform().FixPath(path.c());
    // A path cut short would name another file: one too long for the platform's path buffer
    // is refused.
    if (fixed.Len() > kMaxTruePathLength)
    {
        gConsole.Out("GetTruePath: path of %d characters is too long: %s", fixed.Len(), path.c());
        return String("");
    }
    return fixed;
}

String URLToFN(String url)
{
    String s = url.IsUnset() ? String("") : url;
    // The schemes must go before the loop below turns their slashes into underscores, after which
    // they would no longer match.
    s.DeleteI("http://");
    s.DeleteI("https://");
    s.Replace("pz://", "plazzo_", 0);
    for (char c : {'.', '/', '\\', '?', '&', '=', '"', '+', '%', ' '}) s.Replace(c, '_', 0);
    return s;
}

String URLtoWebCache(String url, String extension)
{
    String name = String("cache://") + URLToFN(url);
    if (extension.Len() > 0) name = name + "." + extension;
    return name;
}

bool IsSafeRelativePath(String const& name)
{
    char const* p = name.c();
    int n = name.Len();
    if (n <= 0) return false;
    // Prefixes ("cache://"), drive forms ("C:") and stream names all need a colon.
    if (std::strchr(p, ':')) return false;
    int start = 0;
    bool any = false;
    // Runs one step past the last character so that the end of the text closes the final part like
    // a separator does.
    for (int i = 0; i <= n; ++i)
    {
        if (i < n && !IsPathSeparator(p[i])) continue;
        int len = i - start;
        // Only a part that is exactly ".." is refused: "a/../b" fails, while "a..b" passes.
        if (len == 2 && p[start] == '.' && p[start + 1] == '.') return false;
        // Empty and "." parts name nothing, so a path made only of those, such as "./", leaves any
        // false and is refused.
        if (len > 0 && !(len == 1 && p[start] == '.')) any = true;
        start = i + 1;
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

bool Execute(String command)
{
    return EnginePlatform().Execute(command.c());
}

void OpenURL(String url)
{
    EnginePlatform().OpenURL(url.c());
}
