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

// Inflates one zlib stream (zlib header, default window) from in[0 .. n) into out, 64 KiB of
// output at a time. True only when the stream ends, every input byte was used and the output
// holds at most limit bytes; out then holds the inflated bytes (none after a refusal).
bool InflateLevelBlock(char const* in, size_t n, InflatedBlock& out, size_t limit);
// The same into a std::string (a copy of the block), for tests.
bool InflateLevelData(char const* in, size_t n, std::string& out, size_t limit);
