// The level file's inflate step with its output limit as a parameter, so that the limit can be
// tested with small sizes (the level file itself always passes kLevelFileMaxInflatedBytes).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

// A block from the C allocator holding inflated bytes; released with the record.
struct InflatedBlock
{
    char* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    InflatedBlock() = default;
    InflatedBlock(InflatedBlock const&) = delete;
    InflatedBlock& operator=(InflatedBlock const&) = delete;
    ~InflatedBlock() { std::free(data); }
};

enum class InflateResult
{
    kWhole,     // the stream ended, every input byte was used, at most limit bytes came out
    kTooLarge,  // the stream would inflate to more than limit bytes (stopped at the limit)
    kDamaged,   // anything else: a broken stream, bytes after its end, no memory
};

// Inflates one zlib stream (zlib header, default window) from in[0 .. n) into out in one call,
// into room that grows fourfold up to the limit while the stream does not fit. out holds the
// inflated bytes only when the result is kWhole.
InflateResult InflateLevelBlock(char const* in, size_t n, InflatedBlock& out, size_t limit);
// The same into a std::string (a copy of the block), for tests; true for kWhole.
bool InflateLevelData(char const* in, size_t n, std::string& out, size_t limit);
