// OS_Heap: after Tune a block that got its own mapping goes back to the system when freed, even
// after a larger one was freed (which glibc would otherwise take as a reason to keep blocks in
// its heaps), and ReleaseFree gives back free pages that lie between blocks still in use.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os_heap.h"

namespace
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnMalloc = false;  // the sanitizers bring an allocator of their own
#else
constexpr bool kOwnMalloc = true;
#endif

// The process's resident memory in bytes (/proc/self/statm).
long long ResidentBytes()
{
    long long size = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    int read = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// A block of the given size with every page written, so that it is resident.
char* Touched(size_t bytes)
{
    char* block = static_cast<char*>(std::malloc(bytes));
    if (block) std::memset(block, 0x5a, bytes);
    // The compiler may not drop a block that is only written and freed.
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

TEST(OsHeap, BlocksOfTheirOwnMappingStaySoAfterALargerOneIsFreed)
{
    if (!kOwnMalloc) GTEST_SKIP() << "not glibc's allocator";
    OS_Heap::Tune();
    // A decoded sheet page, freed once it is uploaded...
    std::free(Touched(16u << 20));
    // ...and then a level file being read: still a mapping of its own, unmapped when freed.
    size_t mappedBefore = mallinfo2().hblkhd;
    char* file = Touched(4u << 20);
    ASSERT_NE(file, nullptr);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + (4u << 20));
    std::free(file);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
}

TEST(OsHeap, ReleaseFreeGivesBackFreePagesBetweenBlocksInUse)
{
    if (!kOwnMalloc) GTEST_SKIP() << "not glibc's allocator";
    OS_Heap::Tune();
    // Blocks below the own-mapping size, all from a heap; every other one is freed, so each
    // free one lies between two in use and the heap can give back none of it by itself.
    constexpr size_t kBlock = 64 * 1024;
    constexpr int kBlocks = 1024;
    std::vector<char*> blocks;
    blocks.reserve(kBlocks);
    for (int i = 0; i < kBlocks; i++) blocks.push_back(Touched(kBlock));
    for (int i = 0; i < kBlocks; i += 2) std::free(blocks[i]);
    long long before = ResidentBytes();
    ASSERT_GT(before, 0);

    OS_Heap::ReleaseFree();

    long long after = ResidentBytes();
    // 512 free blocks of 64 KB: all but the pages their headers share.
    EXPECT_LE(after, before - 24ll * 1024 * 1024) << "before " << before << ", after " << after;
    // The blocks still in use are untouched.
    for (int i = 1; i < kBlocks; i += 2)
    {
        ASSERT_EQ(blocks[i][0], 0x5a);
        ASSERT_EQ(blocks[i][kBlock - 1], 0x5a);
        std::free(blocks[i]);
    }
}

}  // namespace
