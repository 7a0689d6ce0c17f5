// The program's command line as the platform layer keeps it: the arguments joined by single
// spaces, a space inside an argument written "{::SPACE::}".
#pragma once

#include "engine/zarn_string.h"

// The program path and then each further argument, in order; empty without any argument.
String JoinCommandLine(int argc, char const* const* argv);
// True when the line holds "-portable" in any case.
bool WantsPortableMode(String const& line);
