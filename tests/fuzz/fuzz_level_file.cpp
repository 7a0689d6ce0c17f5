// libFuzzer target: ReadLevelFile. Any input must be read or refused with one of the level
// file's own messages (the message left untouched on success), and a record that was read must
// survive WriteLevelFile and a second read unchanged (the marker part is written empty).

#include "levels/level_file.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LevelFileParts parts;
    std::string message = "untouched";
    if (!ReadLevelFile(bytes, parts, &message))
    {
        FUZZ_CHECK(message == "not a .zibble file" || message == "the file's encoding is unknown" ||
                   message == "the file's compressed data is damaged" ||
                   message == "the file is damaged");
        return 0;
    }
    FUZZ_CHECK(message == "untouched");
    FUZZ_CHECK(IsLevelFile(bytes.data(), static_cast<int>(bytes.size())));

    const std::string again = WriteLevelFile(parts);
    FUZZ_CHECK(again.size() >= 5 && std::memcmp(again.data(), "VZDL", 4) == 0);
    FUZZ_CHECK(again[4] == 0 || again[4] == 1);
    LevelFileParts back;
    FUZZ_CHECK(ReadLevelFile(again, back, &message));
    FUZZ_CHECK(back.world == parts.world && back.session == parts.session &&
               back.hasSession == parts.hasSession && back.hasMarker == parts.hasMarker &&
               back.marker.empty() && back.name == parts.name && back.tags == parts.tags);
    (void)LevelContentHash(parts.world);
    return 0;
}
