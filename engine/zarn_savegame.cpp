// SaveGame: the chunked container read and written by the same Sync calls (see savegame.h).
#include "engine/zarn_savegame.h"

#include "engine/zarn_color.h"
#include "engine/zarn_console.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

namespace
{
// The fewest bytes a stored chunk takes (int32 value length, int32 child count) and a nested
// entry (int32 text length, then a chunk). A count larger than the bytes left divided by these
// cannot be genuine.
constexpr int kMinChunkBytes = 8;
// Comes to 12: the text length (4) plus the value length and child count of the entry's root chunk
// (4 + 4).
constexpr int kMinEntryBytes = 4 + kMinChunkBytes;

// Whether count entries of at least `each` bytes can follow in data.
bool CountFits(IOBuffer const& data, int count, int each)
{
    // The error test matters because a failed read yields 0, which would pass as a count. Dividing
    // avoids the overflow that count * each could hit: with 30 bytes left and entries of 12, 30 /
    // 12 = 2, so a count of 3 is refused before anything is allocated.
    return !data.IsError() && count >= 0 && count <= data.GetBytesLeft() / each;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Chunks, lifetime and modes
// ---------------------------------------------------------------------------------------------

SaveGame::Chunk::~Chunk()
{
    delete mNested;
    for (Chunk* child : mChildren) delete child;
}

SaveGame::SaveGame()
{
    Reset();
}

SaveGame::~SaveGame()
{
    Clear();
}

void SaveGame::Reset()
{
    // Clear also deletes the nested entries, so pointers obtained from GetNestedSaveGame or
    // GetCurrent are invalid after a Reset. The mode, file name and version are kept.
    if (mRoot) Clear();
    mRoot = new Chunk;
    mCurrent = mRoot;
}

void SaveGame::Clear()
{
    for (Chunk* entry : mNestedEntries) delete entry;
    // A spare knows its parent but is not in the parent's child list, so deleting the root would
    // not reach it.
    for (Chunk* spare : mSpareChunks) delete spare;
    delete mRoot;
    // Empty lists forget the deleted pointers, so a further Clear, such as the one in the
    // destructor, deletes nothing twice.
    mNestedEntries = PointerList<Chunk*>();
    mSpareChunks = PointerList<Chunk*>();
    mRoot = nullptr;
    mCurrent = nullptr;
}

void SaveGame::Saving(String fileName)
{
    mSaving = true;
    mFileName = fileName;
    Reset();
}

bool SaveGame::Loading(String fileName)
{
    mSaving = false;
    mFileName = fileName;
    Clear();
    IOBuffer data;
    if (!fileName.IsUnset()) data.SetFileSource(fileName.c());
    return Loading(data);
}

bool SaveGame::Loading(IOBuffer& data)
{
    mSaving = false;
    Clear();
    // The file ends where its tree ends: bytes after the last nested entry are not the game's
    // (its writers never leave any), so a file with them is refused.
    if (data.GetBytesLeft() > 0 && data.ReadInt() == mVersion && !data.IsError() && Load(data) &&
        data.IsAtEnd() && !data.IsError())
        return true;
    // Also reached when the tree loaded but bytes followed it, so that tree is dropped. The fresh
    // root gives later Sync calls a current chunk to read empty values from.
    Reset();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reading the tree
// ---------------------------------------------------------------------------------------------

bool SaveGame::Load(IOBuffer& data)
{
    return LoadTree(data, 0);
}

// Unlike Load, a failure here resets nothing: children read so far stay attached to chunk, which
// remains the caller's to delete.
bool SaveGame::LoadChunk(IOBuffer& data, Chunk* chunk)
{
    return chunk && LoadChunkAt(data, chunk, 0);
}

bool SaveGame::LoadTree(IOBuffer& data, int depth)
{
    Reset();
    bool ok = LoadChunkAt(data, mRoot, depth);
    // Data that ends right after the root chunk has no nested entries.
    if (ok && data.GetLength() > 0 && !data.IsAtEnd())
    {
        const int count = data.ReadInt();
        // A container at the depth limit is still accepted as long as it holds no entries of its
        // own.
        ok = CountFits(data, count, kMinEntryBytes) && (count == 0 || depth < kSaveGameMaxDepth);
        for (int i = 0; ok && i < count; ++i)
        {
            // The entry joins the owned list before its tree is read, so the Reset after a failure
            // frees it as well. Its tree starts at depth + 1, which makes chunk levels and nested
            // containers count against one shared limit.
            Chunk* entry = NewEntry(data.ReadString());
            ok = entry->mNested->LoadTree(data, depth + 1);
        }
    }
    if (!ok) Reset();
    return ok;
}

bool SaveGame::LoadChunkAt(IOBuffer& data, Chunk* chunk, int depth)
{
    data.ReadBuffer(chunk->mValues);
    const int count = data.ReadInt();
    if (!CountFits(data, count, kMinChunkBytes)) return false;
    // The root is at depth 0, so chunks down to depth 256 are accepted, and one at 256 must be
    // childless. This also bounds the recursion here and in the Chunk destructor.
    if (count > 0 && depth >= kSaveGameMaxDepth) return false;
    for (int i = 0; i < count; ++i)
    {
        Chunk* child = new Chunk;
        child->mParent = chunk;
        // Attached before it is read, so a failure halfway leaves no chunk without an owner.
        chunk->mChildren.Add(child);
        if (!LoadChunkAt(data, child, depth + 1)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Walking the tree
// ---------------------------------------------------------------------------------------------

void SaveGame::StartChunk()
{
    if (!mCurrent) return;
    if (mSaving)
    {
        Chunk* child = new Chunk;
        child->mParent = mCurrent;
        mCurrent->mChildren.Add(child);
        mCurrent->mNextChild++;
        mCurrent = child;
        return;
    }
    // The counter advances even past the last stored child. With two children stored, the third
    // StartChunk asks for index 2, gets null and goes on to a spare.
    const int index = mCurrent->mNextChild++;
    if (Chunk* stored = mCurrent->mChildren.Get(index))
    {
        mCurrent = stored;
        return;
    }
    Chunk* spare = new Chunk;
    spare->mParent = mCurrent;
    // Kept out of mChildren so the loaded tree stays as it was stored; the parent link set above
    // still lets EndChunk return to the right chunk.
    mSpareChunks.Add(spare);
    mCurrent = spare;
}

void SaveGame::EndChunk()
{
    // The root's parent is null, so stepping up from it would leave no current chunk and later
    // Sync calls would fail.
    if (!mCurrent || mCurrent == mRoot)
    {
        gConsole.Out("ERROR: SaveGame::EndChunk called on Main Chunk!");
        return;
    }
    mCurrent = mCurrent->mParent;
}

void SaveGame::Rewind()
{
    if (!mCurrent)
    {
        gConsole.Out("Called SaveGame::Rewind outside of a chunk!");
        return;
    }
    // Only loading picks children by this counter; while saving, StartChunk appends a new child
    // regardless. The read position in this chunk's values and the counters of its children are
    // not touched.
    mCurrent->mNextChild = 0;
}

// An entry is a Chunk used as a pair of name and container; its own values and children stay
// empty. The container takes over the mode but not the version, which starts at 0.
SaveGame::Chunk* SaveGame::NewEntry(String const& name)
{
    Chunk* entry = new Chunk;
    entry->mName = name;
    entry->mNested = new SaveGame;
    entry->mNested->mSaving = mSaving;
    mNestedEntries.Add(entry);
    return entry;
}

SaveGame* SaveGame::GetNestedSaveGame(String const& name)
{
    if (!mSaving)
    {
        for (Chunk* entry : mNestedEntries)
            if (name == entry->mName) return entry->mNested;
    }
    // The new entry is recorded while loading too, so asking again for a missing name returns the
    // same empty container.
    return NewEntry(name)->mNested;
}

// ---------------------------------------------------------------------------------------------
// Writing the tree
// ---------------------------------------------------------------------------------------------

bool SaveGame::Commit()
{
    return Commit(mFileName);
}

bool SaveGame::Commit(String fileName)
{
    if (!mSaving) return false;
    IOBuffer file;
    // The version is written only here, so output of Commit(IOBuffer&) has none and must be read
    // back with Load, not Loading. Everything is built in memory first, so a refused commit never
    // reaches the file.
    file.WriteInt(mVersion);
    if (!Commit(file)) return false;
    return file.CommitFile(fileName);
}

bool SaveGame::Commit(IOBuffer& data)
{
    if (HasOpenChunk())
    {
        gConsole.Out("SaveGame::Commit() - Trying to commit with an open Chunk!");
        return false;
    }
    if (!mSaving) return false;
    CommitTree(data);
    return true;
}

bool SaveGame::HasOpenChunk() const
{
    // After Clear both pointers are null and compare equal, so a cleared container does not count
    // as open.
    if (mCurrent != mRoot) return true;
    for (Chunk* entry : mNestedEntries)
        if (entry->mNested->HasOpenChunk()) return true;
    return false;
}

void SaveGame::CommitTree(IOBuffer& data)
{
    if (mRoot)
    {
        CommitChunk(data, mRoot);
    }
    else
    {
        // A container cleared by hand still writes a well-formed (empty) root.
        data.WriteInt(0);
        data.WriteInt(0);
    }
    // Written even when it is 0: an empty container takes 12 bytes, three zero ints for value
    // length, child count and entry count.
    data.WriteInt(mNestedEntries.GetCount());
    for (Chunk* entry : mNestedEntries)
    {
        data.WriteString(entry->mName);
        entry->mNested->CommitTree(data);
    }
}

// Writes values, child count, then each child in full, the order LoadChunkAt reads them in.
void SaveGame::CommitChunk(IOBuffer& data, Chunk* chunk)
{
    data.WriteBuffer(chunk->mValues);
    data.WriteInt(chunk->mChildren.GetCount());
    for (Chunk* child : chunk->mChildren) CommitChunk(data, child);
}

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

IOBuffer* SaveGame::Values()
{
    if (mCurrent) return &mCurrent->mValues;
    gConsole.Out("SaveGame::Sync() - Trying to sync from outside a chunk!");
    return nullptr;
}

void SaveGame::Sync(char* v)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteChar(*v);
    else
        *v = b->ReadChar();
}

void SaveGame::Sync(bool* v)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteBool(*v);
    else
        *v = b->ReadBool();
}

void SaveGame::Sync(int* v)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteInt(*v);
    else
        *v = b->ReadInt();
}

void SaveGame::Sync(unsigned int* v)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteUInt(*v);
    else
        *v = b->ReadUInt();
}

void SaveGame::Sync(long long* v)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteLongLong(*v);
    else
        *v = b->ReadLongLong();
}

void SaveGame::Sync(float* v)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteFloat(*v);
    else
        *v = b->ReadFloat();
}

void SaveGame::Sync(double* v)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteDouble(*v);
    else
        *v = b->ReadDouble();
}

void SaveGame::Sync(ZarnPoint* v)
{
    // Testing once up front prints a single error instead of one per component, and leaves *v
    // unchanged.
    if (!mCurrent) return (void)Values();
    Sync(&v->x);
    Sync(&v->y);
}

void SaveGame::Sync(IPoint* v)
{
    if (!mCurrent) return (void)Values();
    // The locals select the int overload whatever type the members have; while saving they are
    // copied back unchanged.
    int x = v->x;
    int y = v->y;
    Sync(&x);
    Sync(&y);
    v->x = x;
    v->y = y;
}

void SaveGame::Sync(ZarnRect* v)
{
    if (!mCurrent) return (void)Values();
    Sync(&v->x);
    Sync(&v->y);
    Sync(&v->w);
    Sync(&v->h);
}

void SaveGame::Sync(Color* v)
{
    if (!mCurrent) return (void)Values();
    Sync(&v->r);
    Sync(&v->g);
    Sync(&v->b);
    Sync(&v->a);
}

void SaveGame::Sync(String* v)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteString(*v);
    else
        *v = b->ReadString();
}

void SaveGame::Sync(IOBuffer* v)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteBuffer(*v);
    else
        b->ReadBuffer(*v);
}

// The length is not stored, so loading must pass the same length as saving did, or every later
// value in the chunk is read from the wrong place.
void SaveGame::Sync(void* v, int length)
{
    IOBuffer* b = Values();
    if (!b) return;
    if (mSaving)
        b->WriteRaw(v, length);
    else
        b->ReadRaw(v, length);
}

int SaveGame::Sync(int value)
{
    Sync(&value);
    return value;
}

bool SaveGame::Sync(bool value)
{
    Sync(&value);
    return value;
}

bool SaveGame::SyncNotNull(void const* pointer)
{
    bool present = pointer != nullptr;
    if (!mCurrent)
    {
        Values();
        // With no chunk to read from, loading answers false, so the caller does not go on to read
        // an object that has no data.
        return mSaving ? present : false;
    }
    Sync(&present);
    return present;
}

bool SaveGame::Checksum(int value)
{
    // Starts as value, so the check passes when there is no current chunk. If the chunk's values
    // have run out, 0 is read, and the check fails for any value other than 0.
    int stored = value;
    Sync(&stored);
    return mSaving || stored == value;
}
