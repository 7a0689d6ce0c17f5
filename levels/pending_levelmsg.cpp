// Needed by the world reader; the real bodies come with scripts and session (delete this file
// at the merge).
#include "levels/script.h"

namespace Script
{
Program Compile(std::string const& source)
{
    Program program;
    program.errorLine = source.empty() ? 0 : 1;
    program.errorMessage = "the script language isn't built yet";
    return program;
}
}  // namespace Script
