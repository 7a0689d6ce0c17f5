// The application's answers to the engine's questions (file facts, the background list for the
// cloud-save queue and downloaders, whether the application still runs). The application
// object installs them when it is made and removes them when it goes.
#pragma once

void InstallAppEngineHooks();
// From now on the engine hears that the application is no longer running (it quits).
void MarkAppQuitting();
void RemoveAppEngineHooks();
