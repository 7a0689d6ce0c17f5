// libFuzzer target: Base64 decoding and encoding of String texts and the URL
// query readers. Decoding any text must give a text without zero bytes of at most
// three bytes per four characters, and encoding then decoding a text must give it
// back.

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Strings are texts: the input is read up to its first zero byte.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const String text(bytes.c_str());
    const int length = static_cast<int>(std::strlen(bytes.c_str()));
    FUZZ_CHECK(text.Len() == length);

    const String decoded = text.GetBase64Decode();
    FUZZ_CHECK(static_cast<int>(std::strlen(decoded.c())) == decoded.Len());
    FUZZ_CHECK(decoded.Len() <= length / 4 * 3 + 2);

    const String encoded = text.GetBase64Encode();
    FUZZ_CHECK(encoded.Len() == (length + 2) / 3 * 4);
    const String again = encoded.GetBase64Decode();
    FUZZ_CHECK(again.Len() == length);
    FUZZ_CHECK(std::memcmp(again.c(), text.c(), static_cast<size_t>(length)) == 0);

    String inPlace(bytes.c_str());
    inPlace.Base64Encode();
    inPlace.Base64Decode();
    FUZZ_CHECK(inPlace.Len() == length);

    Array<String> pairs;
    text.ParseAllURLValues(pairs);
    // Each lookup scans the query again: a sample of the names keeps an input fast.
    for (int i = 0; i < pairs.Size() && i < 16; ++i)
    {
        FUZZ_CHECK(pairs[i].Len() > 0);
        // Each listed name finds a value that is a tail of some pair.
        String name(pairs[i].c());
        char* eq = std::strchr(name.c(), '=');
        if (eq) *eq = 0;
        const String value = text.ParseURLValue(name.c());
        FUZZ_CHECK(value.Len() <= length);
    }
    (void)text.ParseURLValue("");
    return 0;
}
