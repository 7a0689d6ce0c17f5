// The application's side of the engine's link (EngineAppLink, engine/zarn_links.h): whether an
// application exists and still runs, its file facts, the background list for the cloud-save
// queue and downloaders, its clocks and its page. The application object installs it when it
// is made and removes it when it goes.
#pragma once

void InstallAppEngineLink();
// From now on the engine hears that the application is no longer running (it quits).
void MarkAppQuitting();
void RemoveAppEngineLink();
