// Test helpers for the settings store: stores loaded from and saved to texts, whole files read
// back, the console lines printed meanwhile, and a credential store kept in memory.
#pragma once

#include <string>
#include <vector>

class Settings;

namespace settingstest
{

// Runs Load(IOBuffer&) over the bytes of the text.
void LoadText(Settings& store, std::string const& text);
// The bytes Save(IOBuffer&) writes.
std::string SaveText(Settings& store);
// The whole file behind a prefixed path ("" when it cannot be read).
std::string FileText(char const* path);

// Collects the console's lines (and keeps the credential store away from any Secret Service
// of the machine: no session bus, secrets in memory) until ReleaseConsole.
void CaptureConsole();
void ReleaseConsole();
std::vector<std::string>& ConsoleLines();

}  // namespace settingstest
