// The level file's inflate step with its output limit as a parameter, so that the limit can be
// tested with small sizes (the level file itself always passes kLevelFileMaxInflatedBytes).
#pragma once

#include <cstddef>
#include <string>

// Inflates one zlib stream (zlib header, default window) from in[0 .. n) into out, 64 KiB of
// output at a time. True only when the stream ends, every input byte was used and the output
// holds at most limit bytes; out then holds the inflated bytes.
bool InflateLevelData(char const* in, size_t n, std::string& out, size_t limit);
