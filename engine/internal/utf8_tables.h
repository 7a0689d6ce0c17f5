// The table of the UTF-8 decoder (engine/zarn_string_utf8.cpp).
#pragma once

#include <cstdint>

// Offsets of the reference converter, indexed by the number of continuation
// bytes after the lead byte.
extern uint32_t const gOffsetsFromUTF8[6];
