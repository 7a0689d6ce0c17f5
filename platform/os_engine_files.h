// The platform's side of the engine's link (EnginePlatformLink, engine/zarn_links.h; installed by
// OS_Core::InstallEngineLink, os_core.h), and the two ways of starting another program: Execute
// (os_core.h) and OpenURL. Neither ever hands text to a shell.
#pragma once

#include <string>
#include <vector>

namespace OS_Core
{

// Splits a command into words: blanks separate, '...' and "..." group (inside "...", a backslash
// before a double quote or a backslash stands for that byte), a backslash outside quotes takes
// the next byte literally. Nothing is expanded. False for no words or an unclosed quote.
bool SplitCommand(char const* command, std::vector<std::string>& words);
// The argument vector that opens the address: "xdg-open" and the address as one argument. False
// (nothing to run) unless it is an http or https address without control bytes.
bool OpenURLCommand(char const* url, std::vector<std::string>& words);
// Opens an http or https address with the desktop's opener; anything else is ignored.
void OpenURL(char const* url);

}  // namespace OS_Core
