// SuperBits: a growable set of numbered flags, eight to a word.
//
// Flags are numbered 1 to 32767; flag 0 means "no flag" and every operation ignores it. Flag n
// lives in word n / 8 at bit (n - 1) & 7:
//     word 0        flags 1..7 in bits 0..6 (bit 7 unused)
//     word k >= 1   flag 8k in bit 7, flags 8k + 1 .. 8k + 7 in bits 0..6
// so no two positive flags share a bit and only the low 8 bits of each word are used. This odd
// packing is the stored form (IOBuffer::WriteSuperbits writes the word count and the words), so
// it must not change.
//
// Every access to a word goes through Array::Element, so touching a flag past the end (also with
// IsSet and Unset) grows the set to cover its word. New words are zero (the set is a clean
// array), so a flag never set tests false.
#pragma once

#include "engine/zarn_array.h"

class SuperBits : public CleanArray<unsigned int>
{
public:
    using CleanArray<unsigned int>::operator=;

    // Frees the words (size 0) and clears the locked flag.
    void Reset() { Array<unsigned int>::Reset(); }

    void Set(short n);
    void Unset(short n);
    bool IsSet(short n);
    // Plain int flag numbers are cut to 16 bits (these also keep Set(0) from being ambiguous
    // with the list form).
    void Set(int n) { Set(static_cast<short>(n)); }
    void Unset(int n) { Unset(static_cast<short>(n)); }
    bool IsSet(int n) { return IsSet(static_cast<short>(n)); }

    // Sets every flag named in a comma-separated list such as "3, 5,x,9". The list ends at the
    // first empty item ("1,,3" sets only 1); items that read as 0 are skipped; a null list sets
    // nothing.
    void Set(char const* list);
};
