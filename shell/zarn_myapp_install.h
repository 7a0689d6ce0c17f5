// The program's data folder for a program folder: the folder itself when the data ("images/")
// is beside the program, else the installed data folder "../share/brindlemark/" of the same
// prefix when that holds it; else the program folder unchanged. Both end in '/'.
#pragma once

#include <string>

std::string FindDataFolder(std::string programFolder);
