// libFuzzer target: the SaveGame reader. The input is a whole file; the container's version is
// taken from its first four bytes so that the tree is always read. A file is loaded or
// refused (leaving an empty container); a loaded tree is copied into a saving container
// chunk by chunk, committed, and must load again with the same shape.

#include "engine/zarn_savegame.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

// Copies chunk's values and children into the current chunk of out.
void CopyChunk(SaveGame::Chunk* chunk, SaveGame& out)
{
    IOBuffer values;
    values.Copy(&chunk->mValues);
    if (values.GetLength() > 0) out.Sync(values.GetData(), values.GetLength());
    for (SaveGame::Chunk* child : chunk->mChildren)
    {
        out.StartChunk();
        CopyChunk(child, out);
        out.EndChunk();
    }
}

void CopyTree(SaveGame& in, SaveGame& out)
{
    CopyChunk(in.GetRoot(), out);
    for (int i = 0; i < in.GetNestedCount(); ++i)
    {
        SaveGame::Chunk* entry = in.GetNestedEntry(i);
        CopyTree(*entry->mNested, *out.GetNestedSaveGame(entry->mName));
    }
}

// Chunks and nested containers in the tree; checks the parent links on the way.
int Count(SaveGame::Chunk* chunk)
{
    int n = 1;
    for (SaveGame::Chunk* child : chunk->mChildren)
    {
        FUZZ_CHECK(child->mParent == chunk);
        n += Count(child);
    }
    return n;
}

int Count(SaveGame& s)
{
    int n = Count(s.GetRoot());
    for (int i = 0; i < s.GetNestedCount(); ++i)
        n += 1000000 + Count(*s.GetNestedEntry(i)->mNested);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int version = 0;
    if (size >= 4) std::memcpy(&version, data, 4);
    IOBuffer file;
    file.SetMemorySource(const_cast<uint8_t*>(data), static_cast<int>(size));

    SaveGame in;
    in.SetVersion(version);
    if (!in.Loading(file))
    {
        FUZZ_CHECK(in.GetNestedCount() == 0 && in.GetRoot()->mChildren.GetCount() == 0);
        FUZZ_CHECK(in.Sync(5) == 0);
        return 0;
    }
    FUZZ_CHECK(in.GetCurrent() == in.GetRoot());

    SaveGame out;
    out.SetVersion(version);
    out.Saving("unused");
    CopyTree(in, out);
    IOBuffer copy;
    copy.WriteInt(version);
    FUZZ_CHECK(out.Commit(copy));
    copy.SeekBeginning();
    SaveGame again;
    again.SetVersion(version);
    FUZZ_CHECK(again.Loading(copy));
    FUZZ_CHECK(Count(again) == Count(in));

    // A routine that reads more than the file holds gets zeros and never fails.
    in.StartChunk();
    in.StartChunk();
    (void)in.Sync(0);
    in.EndChunk();
    in.EndChunk();
    (void)in.GetNestedSaveGame("x")->Sync(0);
    return 0;
}
