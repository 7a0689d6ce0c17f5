// The physics test harness's links to the layers below it, installed once by the program
// (program/program_links.h) before the application starts: the shell's start-up call
// (StartGlitchTest) and the game's held input (gGlitchActions, ORed into every tick's action bits).
#pragma once

void InstallPhysicsCheckLinks();
