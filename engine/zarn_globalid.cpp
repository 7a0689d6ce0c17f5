/*
 * Turns 16-byte identifiers into text and back, and makes random, all-zero and all-ones ones.
 * ToString and FromString work on the field values, while ToHex and GetGlobalID copy the object's
 * memory, so the two text forms order the first three fields differently. With data1 = 0x03020100,
 * ToString begins "03020100" and ToHex begins "00010203".
 */
#include "engine/zarn_globalid.h"

#include <cstdio>
#include <cstring>

#include "engine/zarn_console.h"
#include "engine/zarn_random.h"

// The 16-byte memcpy calls in ToHex and GetGlobalID rely on this: with padding they would miss or
// misplace field bytes.
static_assert(sizeof(GlobalID) == 16, "a GlobalID is exactly its 16 bytes");

namespace
{

char const* const kGlobalidHexUpper = "0123456789ABCDEF";
char const* const kHexLower = "0123456789abcdef";

void AppendHex(char*& out, uint32_t value, int digits, char const* alphabet)
{
    // Highest digit first: 0x2F with two digits shifts by 4 for '2', then by 0 for 'F'.
    for (int i = digits - 1; i >= 0; --i) *out++ = alphabet[(value >> (4 * i)) & 15];
}

}  // namespace

String GlobalID::ToString() const
{
    // 32 digits, 4 dashes and the closing zero byte.
    char text[37];
    char* out = text;
    AppendHex(out, data1, 8, kGlobalidHexUpper);
    *out++ = '-';
    AppendHex(out, data2, 4, kGlobalidHexUpper);
    *out++ = '-';
    AppendHex(out, data3, 4, kGlobalidHexUpper);
    *out++ = '-';
    for (int i = 0; i < 8; ++i)
    {
        if (i == 2) *out++ = '-';
        AppendHex(out, data4[i], 2, kGlobalidHexUpper);
    }
    *out = 0;
    return String(text);
}

void GlobalID::FromString(String text)
{
    // Hexadecimal scanning does not depend on the process locale.
    unsigned int v[11] = {data1, data2, data3};
    // Preloading the current values lets fields the scan never reaches be stored back unchanged.
    for (int i = 0; i < 8; ++i) v[3 + i] = data4[i];
    // Each X conversion stores a whole unsigned int, hence the scan into v instead of the narrower
    // fields.
    const int read = std::sscanf(text.c(), "%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X", &v[0], &v[1],
                                 &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]);
    data1 = v[0];
    data2 = static_cast<uint16_t>(v[1]);
    data3 = static_cast<uint16_t>(v[2]);
    for (int i = 0; i < 8; ++i) data4[i] = static_cast<uint8_t>(v[3 + i]);
    // Text that ends before the first conversion gives EOF, which is negative and so also lands
    // here.
    if (read < 11)
        gConsole.Out("Invalid GUID, format should be {00000000-0000-0000-0000-000000000000}");
}

String GlobalID::ToHex() const
{
    unsigned char bytes[16];
    std::memcpy(bytes, this, 16);
    char text[33];
    char* out = text;
    for (unsigned char byte : bytes) AppendHex(out, byte, 2, kHexLower);
    *out = 0;
    return String(text);
}

GlobalID GetGlobalID(ZarnRandom& random)
{
    unsigned char bytes[16];
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random.Get(256));
    GlobalID id;
    std::memcpy(&id, bytes, 16);
    return id;
}

GlobalID GetNullGlobalID()
{
    return GlobalID();
}

GlobalID GetInvalidGlobalID()
{
    GlobalID id;
    id.data1 = 0xFFFFFFFFu;
    id.data2 = 0xFFFF;
    id.data3 = 0xFFFF;
    for (uint8_t& byte : id.data4) byte = 0xFF;
    return id;
}
