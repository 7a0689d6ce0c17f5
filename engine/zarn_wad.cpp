// WAD packages, archives and file downloads.
#include "engine/zarn_wad.h"

#include <cstring>

#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_links.h"
#include "engine/zarn_utils.h"

namespace
{

// Background downloads started by BufferDownloader objects and not yet finished (main thread).
int gPendingDownloadCount = 0;

// The array holds 22 bytes because of its closing zero. The length of 21 leaves that zero out, so
// the first record starts right behind the last letter.
constexpr char kWadFileMarker[] = "::WadFile_Starts_Here";
constexpr int kWadFileMarkerLength = 21;

// The base folder of the packing run in progress.
String gWadBaseFolder;

// The item followed by ";" occurs in the list, ignoring the case of A-Z.
bool IsListed(String const& list, String const& item)
{
    // The ";" is part of the search text, so "tx" is not found in "txt;". It also means that the
    // last entry of a list is found only if a ";" follows it, which is why the packing functions
    // append one first.
    String needle = item + ";";
    return list.FindI(needle.c(), 0) >= 0;
}

// The text after the last "." (unset when there is none).
String Extension(String const& name)
{
    int dot = name.FindTail('.');
    if (dot < 0) return String();
    return String(name.c() + dot + 1);
}

// Sets the buffer's sticky error flag: a read of four bytes that crosses the end does that.
void MarkDamaged(IOBuffer& buffer)
{
    // Seeking to three bytes before the end leaves one byte too few for ReadInt. With 30 bytes the
    // cursor goes to 27 and only bytes 27 to 29 remain; a buffer shorter than three bytes is read
    // from 0 and falls short as well.
    if (buffer.IsError()) return;
    int n = buffer.GetLength();
    buffer.Seek(n >= 3 ? n - 3 : 0);
    buffer.ReadInt();
}

// An answer without bytes counts as a failure even when no error flag is set, so an empty file is
// not stored over a good one.
bool DownloadSucceeded(IOBuffer& buffer)
{
    return !buffer.IsError() && buffer.GetLength() > 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Packing
// ---------------------------------------------------------------------------------------------

void MakeWAD(String folder, IOBuffer& out, String excludedExtensions, String excludedNames,
             bool nested)
{
    // Closes the last entry for IsListed. Nested calls receive the closed lists and append again,
    // giving "txt;;" one level down, which still matches "txt".
    excludedExtensions += ";";
    excludedNames += ";";
    if (!nested)
    {
        // Without the platform the folder cannot be read: a package of nothing would pass for
        // the folder's contents.
        if (!HasEnginePlatform())
        {
            gConsole.Out("No platform layer: MakeWAD cannot read %s; nothing packed", folder.c());
            return;
        }
        // Only the outermost call writes the marker and sets the base folder; the nested calls
        // append records behind it and read the base to shorten their own paths.
        out.WriteRaw(kWadFileMarker, kWadFileMarkerLength);
        gWadBaseFolder = folder;
    }
    // With base "data/" the top folder becomes "" and its files are named "/a.txt"; the nested
    // folder "data/sub/" becomes "sub/" and its files "sub//b.txt".
    String relative = folder;
    if (gWadBaseFolder.Len() > 0 && folder.CompareS(gWadBaseFolder.c(), gWadBaseFolder.Len()) == 0)
        relative = String(folder.c() + gWadBaseFolder.Len());

    Array<String> entries;
    EnumDirectoryFilesAndFolders(folder, entries);
    for (int i = 0; i < entries.Size(); ++i)
    {
        String entry = entries[i];
        int n = entry.Len();
        // A trailing separator marks an entry as a folder. It is removed for the exclusion test,
        // so lists name folders without it, but kept in the path passed down. The extension list
        // is not applied to folders.
        if (n > 0 && IsPathSeparator(entry.c()[n - 1]))
        {
            String bare = entry.GetSubString(0, n - 1);
            if (IsListed(excludedNames, bare)) continue;
            String sub = folder;
            int fn = folder.Len();
            if (fn == 0 || !IsPathSeparator(folder.c()[fn - 1])) sub += "/";
            sub += entry;
            MakeWAD(sub, out, excludedExtensions, excludedNames, true);
            continue;
        }
        if (IsListed(excludedNames, entry)) continue;
        String ext = Extension(entry);
        if (!ext.IsUnset() && IsListed(excludedExtensions, ext)) continue;

        IOBuffer file;
        String path = Sprintf("%s/%s", folder.c(), entry.c());
        file.SetFileSource(path.c());
        if (file.IsError())
        {
            // A record of zero bytes would empty the file wherever the package is unpacked.
            gConsole.Out("MakeWAD: cannot read %s; left out of the package", path.c());
            continue;
        }
        // ExtractWAD reads these three parts in the same order, so a change here needs the same
        // change there.
        out.WriteString(relative + "/" + entry);
        out.WriteInt(file.GetLength());
        out.WriteRaw(file.GetData(), file.GetLength());
    }
    // Nested calls must leave the base alone, because the outer loop may still descend into
    // further folders that need it.
    if (!nested) gWadBaseFolder = String();
}

void MakeWAD(String folder, String file, String excludedExtensions, String excludedNames)
{
    IOBuffer out;
    MakeWAD(folder, out, excludedExtensions, excludedNames, false);
    // A readable but empty folder still yields the 21 marker bytes and is committed. Length 0
    // means that packing never began, and then an existing file is not overwritten.
    if (out.GetLength() > 0) out.CommitFile(file.c());
}

bool IsWAD(IOBuffer& buffer)
{
    return buffer.IsWAD();
}

bool IsWAD(String file)
{
    IOBuffer buffer;
    buffer.SetFileSource(file.c());
    return buffer.IsWAD();
}

// ---------------------------------------------------------------------------------------------
// Unpacking
// ---------------------------------------------------------------------------------------------

void ExtractWAD(IOBuffer& wad, String destination, Array<String>* names)
{
    if (!wad.IsWAD()) return;
    wad.Seek(kWadFileMarkerLength);
    while (!wad.IsError() && wad.GetCursor() < wad.GetLength())
    {
        String name = wad.ReadString();
        int size = wad.ReadInt();
        if (wad.IsError()) break;
        // The size comes from the package, so it is checked against the remaining bytes before
        // anything is copied. Zero passes, as does a record that ends exactly at the end of the
        // buffer.
        if (size < 0 || size > wad.GetBytesLeft())
        {
            // A negative size, or data cut short: the record is dropped and unpacking ends.
            MarkDamaged(wad);
            break;
        }
        IOBuffer data;
        // The cursor moves past the data before the name is judged, so a skipped record leaves it
        // at the start of the next one.
        data.Copy(&wad, wad.GetCursor(), size);
        wad.FastForward(size);
        if (!IsSafeRelativePath(name))
        {
            gConsole.Out("ExtractWAD: skipping unsafe name %s", name.c());
            continue;
        }
        String path = destination + "/" + name;
        MakeDirectory(path);
        // Only paths whose commit succeeded are reported; a failed write does not stop the
        // remaining records.
        if (data.CommitFile(path.c()) && names) names->Add(path);
    }
}

void ExtractWAD(String wadFile, String destination, Array<String>* names)
{
    IOBuffer wad;
    wad.SetFileSource(wadFile.c());
    ExtractWAD(wad, destination, names);
}

// ---------------------------------------------------------------------------------------------
// Versioned downloads
// ---------------------------------------------------------------------------------------------

bool DownloadWad(String url, String version, bool force)
{
    // Splits at the last dot: "a/pack.wad" gives the stem "a/pack" and the extension "wad". The
    // version file is named from the stem alone.
    int dot = url.FindTail('.');
    String stem = dot >= 0 ? url.GetSubString(0, dot) : url;
    String extension = dot >= 0 ? String(url.c() + dot + 1) : String("");
    String flat = URLToFN(stem);
    String versionFile = String("cache://") + flat + ".version";

    // Only the recorded version decides here, compared without regard to case; the unpacked files
    // themselves are not looked for.
    if (!force && DoesFileExist(versionFile))
    {
        IOBuffer recorded;
        recorded.SetFileSource(versionFile.c());
        String have = recorded.ReadString();
        if (have.CompareI(version.c()) == 0) return true;
    }

    IOBuffer wad;
    wad.Download(url, nullptr);
    if (!DownloadSucceeded(wad) || !wad.IsWAD())
    {
        gConsole.Out("DownloadWad: %s did not arrive as a package; version not recorded", url.c());
        return false;
    }
    String target = String("cache://") + flat + "." + extension;
    int cut = -1;
    for (int i = target.Len() - 1; i >= 0; --i)
        if (IsPathSeparator(target.c()[i]))
        {
            cut = i;
            break;
        }
    ExtractWAD(wad, target.GetSubString(0, cut + 1), nullptr);

    // The buffer is reused for the version text, written with WriteString to suit the ReadString
    // above. This comes after unpacking, so a run that stops earlier leaves the new version
    // unrecorded.
    wad.Reset(true);
    wad.WriteString(version);
    return wad.CommitFile(versionFile.c());
}

int PendingDownloadCount()
{
    return gPendingDownloadCount;
}

// The progress and data pointers are stored as given and used by later updates, so they must stay
// valid until the completion has run. DownloadFile fills in the version members afterwards.
BufferDownloader::BufferDownloader(String url, String localFile, SmartPointer<IOBuffer> buffer,
                                   float* progress, DownloadFileDone done, void* data)
    : mURL(url),
      mLocalFile(localFile),
      mBuffer(buffer),
      mProgress(progress),
      mDone(done),
      mData(data)
{
}

BufferDownloader::~BufferDownloader() = default;

void BufferDownloader::Update()
{
    if (mKilled) return;
    IOBuffer* buffer = mBuffer.GetPointer();
    if (mNotStarted)
    {
        // Counts of 0, 1 and 2 let a transfer start; at 3 the object stays as it is and tries
        // again on its next update.
        if (gPendingDownloadCount > 2) return;
        if (buffer) buffer->DownloadA(mURL, mProgress, nullptr);
        ++gPendingDownloadCount;
        mNotStarted = false;
        return;
    }
    if (buffer && buffer->IsInFlight()) return;
    if (gPendingDownloadCount > 0) --gPendingDownloadCount;
    // A failed download (no answer, a non-2xx status) leaves the buffer empty with its error
    // flag set; it is not stored as the file, and no version marker claims it.
    if (buffer && DownloadSucceeded(*buffer) && mLocalFile.Len() > 0)
    {
        // The marker follows a successful commit of the file, since DownloadFile takes the pair as
        // proof of a finished download. Its name carries the version.
        if (buffer->CommitFile(mLocalFile.c()) && mVersionFile.Len() > 0)
        {
            IOBuffer marker;
            marker.WriteRaw(mVersion.c(), mVersion.Len());
            marker.CommitFile(mVersionFile.c());
        }
    }
    // The completion runs after failures too and receives no result, so the caller has to look at
    // the buffer. Setting mKilled afterwards makes later updates return at once.
    if (mDone) mDone(mData);
    mKilled = true;
}

SmartPointer<IOBuffer> DownloadFile(String url, String localFile, String version, float* progress,
                                    DownloadFileDone done, void* data)
{
    // "a.png" with version "3" looks for "a.png.3". A new version therefore finds no marker and
    // downloads again even though the file exists.
    String versionFile = localFile + "." + version;
    if (DoesFileExist(localFile) && DoesFileExist(versionFile))
    {
        SmartPointer<IOBuffer> loaded(new IOBuffer);
        loaded.GetPointer()->SetFileSource(localFile.c());
        if (progress) *progress = 1.0f;
        return loaded;
    }
    // The caller and the downloader share this buffer, so it outlives the downloader, which its
    // list deletes. It may still be empty or in flight when it is returned.
    SmartPointer<IOBuffer> shared(new IOBuffer);
    BufferDownloader* downloader =
        new BufferDownloader(url, localFile, shared, progress, done, data);
    downloader->mVersionFile = versionFile;
    downloader->mVersion = version;
    EngineApp().AddDownloader(downloader);
    return shared;
}

// ---------------------------------------------------------------------------------------------
// Archives
// ---------------------------------------------------------------------------------------------

void MakeArchive(String archive, String folder, float* progress, String excludedExtensions,
                 String excludedPatterns)
{
    excludedExtensions += ";";
    excludedPatterns += ";";
    Array<String> patterns;
    Utils::CSVToArray(excludedPatterns, patterns, ';');

    // This file has to exist before EnumDirectory runs if it is to be listed with the others; it
    // is removed from the folder after the Archive call.
    String stamp = Sprintf("%s\\__Archive_Archive_Archive_Archive__", folder.c());
    EnginePlatformLink& platform = EnginePlatform();
    {
        IOBuffer name;
        char const* app = platform.AppName();
        name.WriteRaw(app, static_cast<int>(std::strlen(app ? app : "")));
        name.CommitFile(stamp.c());
    }

    Array<String> files;
    EnumDirectory(folder, files, true);
    Array<String> collected;
    for (int i = 0; i < files.Size(); ++i)
    {
        String file = files[i];
        String ext = Extension(file);
        if (!ext.IsUnset() && IsListed(excludedExtensions, ext))
        {
            String shown = ext + ";";
            gConsole.Out("      Ignore because of extension = %s", shown.c());
            continue;
        }
        bool skip = false;
        for (int k = 0; k < patterns.Size() && !skip; ++k)
        {
            String pattern = patterns[k];
            int n = pattern.Len();
            if (n <= 0) continue;  // an empty field would match every path
            // A pattern ending in a separator matches anywhere in the path, so "tmp/" drops
            // "x/tmp/a.txt".
            if (IsPathSeparator(pattern.c()[n - 1]))
            {
                skip = file.FindI(pattern.c(), 0) >= 0;
                continue;
            }
            // Other patterns must be followed by a dot or a separator: "readme" drops "readme.txt"
            // and files under "readme/", but not "readme2.txt". The match may begin in the middle
            // of a name.
            for (char const* tail : {".", "\\", "/"})
            {
                String probe = pattern + tail;
                if (file.FindI(probe.c(), 0) >= 0) skip = true;
            }
        }
        if (!skip) collected.Add(file);
    }
    if (collected.Size() > 0) platform.Archive(archive.c(), collected, folder.c(), progress);
    RemoveFile(stamp);
}

void ExtractArchive(String archive, String destination, float* progress)
{
    if (DoesFileExist(archive)) EnginePlatform().UnArchive(archive.c(), destination.c(), progress);
    RemoveFile(Sprintf("%s\\__Archive_Archive_Archive__", destination.c()));
}
