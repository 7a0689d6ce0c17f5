// A scripted gamepad for tests that play the real program: when the environment variable
// QJT_PADSCRIPT names a file, Input_Core::Startup attaches an SDL virtual game controller named
// "Scripted Pad" (SDL's game-controller layout, so the game sees a pad like any other), and every
// event pump reads the complete lines appended to the file since the last pump and applies them
// to the pad:
//
//   button <n> <0|1>       SDL game-controller button n (SDL_GameControllerButton) up or down
//   axis <n> <-32768..32767>  SDL game-controller axis n (SDL_GameControllerAxis)
//
// Each line applied is printed on the console as "PADSCRIPT <line>"; a line that is neither is
// printed as "PADSCRIPT refused <line>" and changes nothing. The file is only ever read; the test
// appends to it. Without QJT_PADSCRIPT nothing is attached and the pump does nothing.
//
// Main thread only.
#pragma once

#include <string>

namespace PadScript
{

// Attaches the scripted pad when QJT_PADSCRIPT is set (once; later calls do nothing).
void Start();
// Applies the lines appended to the script since the last call.
void Pump();
// Applies one script line to the pad; false (and nothing changed) when the line is not a command
// of the script or no pad is attached.
bool Apply(std::string const& line);
// Detaches the pad and forgets the script's read position.
void Stop();

}  // namespace PadScript
