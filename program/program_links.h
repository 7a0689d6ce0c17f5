// The composition root: the one place where the program installs the links by which a lower
// layer reaches a higher one (docs/seams.md). InstallProgramLinks runs once, first thing in
// main after the application object is built, and installs, in this order:
//
//   1. levels/        the game's level link (GameLevelsLink): level files, scripts, saves
//   2. shell/         the markup layer's shell link (MarkupShellLink): the browsers' safe area
//   3. replay/        the game's replay link (the recorder) and the shell's replay link (the
//                     viewer, the verifier, the preview tool)
//   4. physicscheck/  the game's and the shell's physics-check links (the scenarios)
//   -- the tool modes that run headless are known from here on (MyApp::WantsHeadless asks the
//      replay and physics-check links); only a run with a display goes on --
//   5. webmenu/       the shell's web menu link (the menu page)
//   6. online/        the shell's, the web menu's, the replay layer's and the graphics layer's
//                     online links (the level library and the sharing client)
//
// Links that belong to one object are held by it and set by it, not here: the application
// object's links to the layers above the app (App::SetGraphicsLink and the rest, the shell's
// game and level links, which MyApp makes and installs for as long as it lives), the menu page
// bridge's game link while a bridge exists, and the key and fast-forward links a replay or a
// solution holds while it runs.
#pragma once

// Installs the links above; answers whether this run is a headless tool mode (and so installed
// only the first four).
bool InstallProgramLinks();
