// WAD packages (a folder tree packed into one file and unpacked again), versioned downloads of
// a WAD into the cache folder and of single files in the background, and the folder-to-archive
// pair whose packing the platform does.
//
// WAD format (little-endian): the 21 bytes "::WadFile_Starts_Here" (no zero byte), then one
// record per file up to the end: the name as an IOBuffer text (int32 length + 1, bytes, zero
// byte), an int32 size and that many bytes. A name is the file's path inside the packed folder
// ("/a.txt", "sub//b.txt"); readers join it to the destination with "/".
//
// Names in a package come from outside: ExtractWAD writes a record only when its name stays
// inside the destination folder (no "..", no prefix, no drive form) and its data is complete.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"

// Appends the WAD form of the folder tree to out. Callers pass nested = false. A file that
// cannot be read is left out with a console line; without the platform nothing is appended.
void MakeWAD(String folder, IOBuffer& out, String excludedExtensions, String excludedNames,
             bool nested);
// Packs the folder into the file (committed through IOBuffer::CommitFile).
void MakeWAD(String folder, String file, String excludedExtensions, String excludedNames);

bool IsWAD(IOBuffer& buffer);
bool IsWAD(String file);

// Writes every packed file under the destination folder; the written paths are appended to
// names when given. Stops at the first damaged record (setting the buffer's error flag);
// records whose names would leave the destination are skipped.
void ExtractWAD(IOBuffer& wad, String destination, Array<String>* names);
void ExtractWAD(String wadFile, String destination, Array<String>* names);

// Brings the WAD at the URL into "cache://" unless that version is recorded already. The
// version is recorded only after a successful download of a package. True when the wanted
// version is in place afterwards.
bool DownloadWad(String url, String version, bool force);

// Completion of DownloadFile: receives the caller's data pointer.
using DownloadFileDone = void (*)(void* data);

// A background download of one file with a version marker, run by the application's
// background object manager through Update.
class BufferDownloader
{
public:
    BufferDownloader(String url, String localFile, SmartPointer<IOBuffer> buffer, float* progress,
                     DownloadFileDone done, void* data);
    virtual ~BufferDownloader();

    // One step: starts the transfer when fewer than three are running, and once it has ended
    // stores the file and its version marker (on success only), calls the completion and kills
    // itself.
    virtual void Update();
    // Set once the work is done; the manager then deletes the object.
    bool IsKilled() const { return mKilled; }

    String mURL;
    String mLocalFile;
    String mVersionFile;  // written after a successful download; empty for none
    String mVersion;
    SmartPointer<IOBuffer> mBuffer;
    float* mProgress = nullptr;
    DownloadFileDone mDone = nullptr;
    void* mData = nullptr;
    bool mNotStarted = true;
    bool mKilled = false;
};

// Background downloads started by BufferDownloader objects and not yet finished (main thread).
int PendingDownloadCount();

// Returns the buffer that holds, or will hold, the file's bytes. When the file and its version
// marker (file + "." + version) exist, the file is loaded at once (progress set to 1, the
// completion not called); otherwise a background download is handed to the application's
// background list (engine/zarn_links.h), which updates it once per application update and
// deletes it once it has killed itself.
SmartPointer<IOBuffer> DownloadFile(String url, String localFile, String version, float* progress,
                                    DownloadFileDone done, void* data);

// Collects the folder's files (minus excluded extensions and patterns) and has the platform
// pack them into the archive.
void MakeArchive(String archive, String folder, float* progress, String excludedExtensions,
                 String excludedPatterns);
void ExtractArchive(String archive, String destination, float* progress);
