// Gives the application its asset loader, with the picture and texture kinds of the drawing
// subsystem (the bundle and sprite kinds install themselves with their classes).
#pragma once

class App;

// Installs the worker calls of the picture and texture kinds and the application's loader
// link, so that App::Go and App::Reboot create an AssetLoader.
void InstallAssetLoader(App* app);
