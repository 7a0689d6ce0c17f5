// libFuzzer target: the level import's check of an opened file (ParseLevel, the structural
// walk of older-form files, and LevelImportCheck over both forms). Any input gets one of the
// check codes; an older-form file that passes has its name and header inside the data, and a
// walk over the same bytes gives the same answer twice.

#include "online/level_import.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LevelMetadata at;
    const int code = ParseLevel(bytes, at);
    FUZZ_CHECK(code == 0 || code == 2 || code == 3);
    if (code == 0)
    {
        FUZZ_CHECK(at.headerChunk >= 12 && at.nameField == at.headerChunk + 8);
        FUZZ_CHECK(at.nameField + 4 < at.headerEnd && at.headerEnd <= static_cast<int>(size));
    }
    LevelMetadata again;
    FUZZ_CHECK(ParseLevel(bytes, again) == code);
    const int check = LevelImportCheck(bytes, "Fuzzed level");
    FUZZ_CHECK(check == 0 || check == 2 || check == 3);
    return 0;
}
