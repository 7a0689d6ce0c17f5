// Needed by the world reader (levels/entity_message.cpp); the script language comes with scripts.
#pragma once

#include <string>

namespace Script
{

// A compiled level script; a program that did not compile keeps its first error.
struct Program
{
    bool ok = false;
    int errorLine = 0;
    std::string errorMessage;
};

// Compiles a script's source.
Program Compile(std::string const& source);

}  // namespace Script
