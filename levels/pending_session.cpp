// Stand-in for the content hash of a level file in both forms, which the level loading code
// will answer: a level file hashes its world part, any other file the older form's way.
// Delete this file once the real body is merged.
#include <string>

#include "engine/zarn_iobuffer.h"
#include "game/world.h"
#include "levels/level_file.h"

// Needed by Game; body comes with oldsave.
int HashLevelContent(String path)
{
    IOBuffer file;
    file.SetFileSource(path.IsUnset() ? "" : path.c());
    if (!IsLevelFile(file.GetData(), file.GetLength())) return HashOlderLevelContent(file);
    LevelFileParts parts;
    std::string bytes(file.GetData(), static_cast<size_t>(file.GetLength()));
    if (!ReadLevelFile(bytes, parts, nullptr)) return 0;
    return static_cast<int>(LevelContentHash(parts.world) & 0x3fffffffu);
}
