// Fnv1a: the engine's one 32-bit FNV-1a hash.
//
// Everything that names content by a hash uses it: a level's content hash, the recordings' state
// hashes and state lines, the picture cache's file names, the song maker's seeds. Each byte is
// XORed in, then the hash is multiplied by the FNV prime, all in 32-bit unsigned arithmetic, so
// the values are the same on every machine; stored files and recordings hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The hash of nothing: the FNV offset basis.
inline constexpr uint32_t kFnv1aBasis = 0x811c9dc5u;
// What the hash is multiplied by after each byte.
inline constexpr uint32_t kFnv1aPrime = 16777619u;

// The hash of size bytes at data, continued from hash (kFnv1aBasis starts a new one).
inline uint32_t Fnv1a(void const* data, size_t size, uint32_t hash = kFnv1aBasis)
{
    unsigned char const* bytes = static_cast<unsigned char const*>(data);
    for (size_t i = 0; i < size; i++)
    {
        hash ^= bytes[i];
        hash *= kFnv1aPrime;
    }
    return hash;
}

// The hash of a text's bytes, continued from hash.
inline uint32_t Fnv1aText(std::string_view text, uint32_t hash = kFnv1aBasis)
{
    return Fnv1a(text.data(), text.size(), hash);
}

// hash continued over the four bytes of word, lowest first (the same on every machine,
// whatever its byte order).
constexpr uint32_t Fnv1aWord(uint32_t hash, uint32_t word)
{
    for (int i = 0; i < 4; i++)
    {
        hash ^= (word >> (8 * i)) & 0xffu;
        hash *= kFnv1aPrime;
    }
    return hash;
}
