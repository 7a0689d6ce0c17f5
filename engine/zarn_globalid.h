// GlobalID: a 16-byte identifier with the familiar 8-4-4-4-12 hexadecimal text form
// ("03020100-0504-0706-0809-0A0B0C0D0E0F").
//
// NOT A SECRET. A GlobalID is drawn from a ZarnRandom, a deterministic generator usually seeded
// from the millisecond tick, so anyone who knows the seed or a few earlier draws can predict
// it. Use GlobalIDs to tell things apart (file names, record keys), never as tokens, passwords,
// session keys or anything else that must be hard to guess.
#pragma once

#include <cstdint>

#include "engine/zarn_string.h"

class ZarnRandom;

struct GlobalID
{
    // Fields in memory order: the 32-bit field and the two 16-bit fields each least significant
    // byte first, then the eight bytes. That byte order is what ToHex prints and GetGlobalID
    // fills.
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    // "%08X-%04hX-%04hX-%02X%02X-%02X%02X%02X%02X%02X%02X" of the fields: 36 characters, upper
    // case, no braces.
    String ToString() const;
    // Reads the 8-4-4-4-12 form (either case, no braces). When fewer than all eleven fields can
    // be read, prints "Invalid GUID, format should be {00000000-0000-0000-0000-000000000000}"
    // on the console; the fields read before the failure keep the values read, the others keep
    // the values they had.
    void FromString(String text);
    // 32 lower-case hexadecimal digits of the 16 bytes in memory order.
    String ToHex() const;
};

// A new identifier from sixteen draws of random.Get(256), the k-th draw becoming byte k.
GlobalID GetGlobalID(ZarnRandom& random);
// All bytes 0.
GlobalID GetNullGlobalID();
// All bytes 0xFF.
GlobalID GetInvalidGlobalID();
