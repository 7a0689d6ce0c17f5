// The program's command line.
#include "shell/zarn_commandline.h"

String JoinCommandLine(int argc, char const* const* argv)
{
    String line;
    for (int i = 0; i < argc; i++)
    {
        if (i > 0) line += " ";
        String argument(argv[i] ? argv[i] : "");
        // Keeps inner spaces apart from the separators: the arguments "a b" and "c" become
        // "a{::SPACE::}b c".
        argument.Replace(" ", "{::SPACE::}", 0);
        line += argument;
    }
    return line;
}

bool WantsPortableMode(String const& line)
{
    return line.FindI("-portable", 0) >= 0;
}
