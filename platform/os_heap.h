// OS_Heap: how much freed memory the allocator (glibc's malloc) keeps instead of handing it back
// to the system.
//
// Left to itself, malloc keeps a lot that nobody uses while a level is played:
//   - a heap of its own for each thread that allocates while another one does (up to eight per
//     core), each holding on to what was freed in it: the loader threads, the audio thread, the
//     driver's drawing threads and the page view's threads made about thirty of them;
//   - once a block of its own mapping is freed (a decoded 8 MB sheet page), the size from which
//     blocks get their own mapping is raised to that block's size and the free room the main
//     heap keeps at its top to twice that, so later blocks of several megabytes (level files,
//     sounds being decoded) come from the heaps and stay with them after they are freed;
//   - free pages between blocks in use are only given back when asked.
// Tune sets fixed limits for the first two at start-up and ReleaseFree asks for the third when
// loading has just freed its working memory. Neither changes what any allocation returns.
#pragma once

#include <cstddef>

namespace OS_Heap
{

// At most this many heaps: the main one and one that the other threads share.
constexpr int kHeaps = 2;
// Blocks from this size on get their own mapping, unmapped when freed; the main heap gives back
// free room above this much at its top. glibc's own starting value, kept from growing.
constexpr std::size_t kOwnMappingBytes = 128 * 1024;

// Sets the limits above. Called first thing in main, before a thread is started (a thread that
// has already taken a heap of its own keeps it).
void Tune();

// Gives every whole free page of every heap back to the system.
void ReleaseFree();

}  // namespace OS_Heap
