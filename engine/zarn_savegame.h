// SaveGame: the chunked binary container of older levels (".wumble"), physics-1 game saves
// and the per-object state inside them. One routine both writes and reads it: the same
// sequence of Sync calls stores values while the container is saving and fills them back in
// while it is loading, so a class's save format is its Sync(SaveGame&) function.
//
// Usage: construct, SetVersion, Saving(name) or Loading(name), run the Sync routine (groups
// of values bracketed by StartChunk and EndChunk, nested containers asked for by name), then
// Commit() (which writes only when saving).
//
// File format (little-endian; values inside a chunk by the IOBuffer rules):
//   file          int32 version; root chunk; int32 nested-entry count; the nested entries
//   chunk         int32 n; n bytes of values; int32 child count; the child chunks in order
//   nested entry  name as an IOBuffer text; the nested container's root chunk; int32 count of
//                 its own nested entries; those entries (same layout)
// A nested container's version is not stored. Data that ends right after a root chunk has no
// nested entries.
//
// Reading past the end of a chunk's values gives 0, false, 0.0 or the empty text (routines
// rely on this to read values added after a file was written). Damaged files are refused as a
// whole: a chunk or text that runs past the data, a count that is negative or larger than the
// bytes left could hold, bytes after the tree's end (after the root chunk, or after the nested
// entries when a count of them follows), or a tree deeper than kSaveGameMaxDepth makes Loading
// answer false and leaves the container empty, so a crafted file costs at most one pass over its
// bytes.
#pragma once

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"

struct Color;
struct IPoint;
struct ZarnPoint;
class ZarnRect;

// The deepest chunk tree (chunk levels and nested containers together) that a file may hold;
// deeper files are refused. Sync routines nest a handful of levels.
constexpr int kSaveGameMaxDepth = 256;

class SaveGame
{
public:
    class Chunk
    {
    public:
        Chunk() = default;
        // Deletes the nested container, then the children (recursively).
        ~Chunk();
        Chunk(Chunk const&) = delete;
        Chunk& operator=(Chunk const&) = delete;

        String mName;                   // name of a nested entry; empty otherwise
        IOBuffer mValues;               // this chunk's own values in Sync order
        SaveGame* mNested = nullptr;    // a nested entry's container (owned)
        Chunk* mParent = nullptr;       // null for a root
        PointerList<Chunk*> mChildren;  // owned
        int mNextChild = 0;             // the child the next StartChunk enters
    };

    // Version 0, loading, an empty root chunk as current chunk.
    SaveGame();
    virtual ~SaveGame();
    SaveGame(SaveGame const&) = delete;
    SaveGame& operator=(SaveGame const&) = delete;

    int GetVersion() const { return mVersion; }
    void SetVersion(int version) { mVersion = version; }
    bool IsSaving() const { return mSaving; }
    String const& GetFileName() const { return mFileName; }

    // Clear when there is a root; then a fresh empty root chunk, made current.
    void Reset();
    // Deletes every nested entry, spare chunk and the root tree; no root afterwards.
    void Clear();

    // Saving mode with a fresh root.
    void Saving(String fileName);
    // Loading mode: reads the file (Loading(IOBuffer&)). False for a missing or empty file,
    // another version or a damaged file; the container is then empty, so a Sync routine run
    // on it anyway reads only zero and empty values.
    bool Loading(String fileName);
    // The same for a file already in memory, read from data's cursor; the file name stays.
    bool Loading(IOBuffer& data);

    // Reset, then the root chunk tree and the nested entries from data's cursor. False (and
    // the container reset) when the data is damaged.
    bool Load(IOBuffer& data);
    // Reads one chunk with its children into chunk. False when the data is damaged.
    bool LoadChunk(IOBuffer& data, Chunk* chunk);

    // Enters the next child of the current chunk: a new one while saving; while loading the
    // stored one, or an empty spare chunk when the file has no further child.
    void StartChunk();
    // Back to the current chunk's parent; on the root it prints an error and stays.
    void EndChunk();
    // The stored children of the current chunk are entered again from the first.
    void Rewind();

    // Saving: a new nested container in saving mode under that name (a second call with the
    // same name makes a second entry). Loading: the first entry whose name equals name
    // (exactly when name is case-sensitive, else ignoring case), or a new empty one. The
    // container belongs to this one. (The name is taken by reference: a copied String does not
    // carry the case-sensitive flag.)
    SaveGame* GetNestedSaveGame(String const& name);

    // Saving only: writes the version and the tree to the remembered file (through a
    // temporary file renamed into place). Nothing is written while a chunk is open anywhere
    // in the tree, so a routine that forgot an EndChunk never replaces a good file. True when
    // the file was written.
    bool Commit();
    bool Commit(String fileName);
    // Saving only: appends the root chunk tree and the nested entries. With a chunk left
    // open (here or in a nested container) it prints an error and appends nothing. True when
    // it appended.
    bool Commit(IOBuffer& data);
    void CommitChunk(IOBuffer& data, Chunk* chunk);

    // --- Values: saving writes *v into the current chunk, loading reads it back ---
    void Sync(char* v);
    void Sync(bool* v);  // one byte 0 or 1; reading takes the lowest bit
    void Sync(int* v);
    void Sync(unsigned int* v);
    void Sync(long long* v);
    void Sync(float* v);
    void Sync(double* v);
    void Sync(ZarnPoint* v);         // float x, y
    void Sync(IPoint* v);            // int32 x, y
    void Sync(ZarnRect* v);          // float x, y, width, height
    void Sync(Color* v);             // float r, g, b, a
    void Sync(String* v);            // IOBuffer text; reading replaces the String
    void Sync(IOBuffer* v);          // int32 length, then the bytes
    void Sync(void* v, int length);  // raw bytes
    // Saving writes value and returns it; loading returns the value read.
    int Sync(int value);
    bool Sync(bool value);
    // One bool byte: whether pointer is not null (saving), the byte read (loading).
    bool SyncNotNull(void const* pointer);
    // Saving writes value and answers true; loading answers whether the int read equals it.
    bool Checksum(int value);

    // The tree, for code that walks it.
    Chunk* GetRoot() const { return mRoot; }
    Chunk* GetCurrent() const { return mCurrent; }
    int GetNestedCount() const { return mNestedEntries.GetCount(); }
    Chunk* GetNestedEntry(int i) const { return mNestedEntries.Get(i); }

private:
    bool LoadTree(IOBuffer& data, int depth);
    bool LoadChunkAt(IOBuffer& data, Chunk* chunk, int depth);
    void CommitTree(IOBuffer& data);
    bool HasOpenChunk() const;
    // The current chunk's values, or null (after printing the error) outside every chunk.
    IOBuffer* Values();
    Chunk* NewEntry(String const& name);

    int mVersion = 0;
    bool mSaving = false;
    String mFileName;
    Chunk* mRoot = nullptr;
    PointerList<Chunk*> mNestedEntries;  // owned, with their containers
    PointerList<Chunk*> mSpareChunks;    // owned: chunks made while loading past the stored tree
    Chunk* mCurrent = nullptr;
};
