// Random command lines: joining never loses an argument. Splitting the joined line at its spaces
// and turning each "{::SPACE::}" back into a space gives the arguments again, whatever bytes
// they hold (except a literal "{::SPACE::}", which the line cannot tell from a space).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shell/zarn_commandline.h"

namespace
{

std::vector<std::string> SplitJoined(std::string const& line)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : line)
    {
        if (c == ' ')
        {
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part += c;
        }
    }
    parts.push_back(part);
    for (std::string& p : parts)
    {
        size_t at = 0;
        while ((at = p.find("{::SPACE::}", at)) != std::string::npos)
        {
            p.replace(at, 11, " ");
            at += 1;
        }
    }
    return parts;
}

TEST(CommandLineRobust, RandomArgumentsSurviveTheJoin)
{
    std::mt19937 random(20261216);
    char const alphabet[] = " ab{}:-SPACE\t\"'\\/\xc3\xa9\x01";
    for (int round = 0; round < 2000; round++)
    {
        int argc = 1 + static_cast<int>(random() % 6);
        std::vector<std::string> args;
        for (int i = 0; i < argc; i++)
        {
            std::string a;
            int length = static_cast<int>(random() % 12);
            for (int k = 0; k < length; k++) a += alphabet[random() % (sizeof(alphabet) - 1)];
            if (a.find("{::SPACE::}") != std::string::npos) a = "x";
            args.push_back(a);
        }
        std::vector<char const*> argv;
        for (std::string const& a : args) argv.push_back(a.c_str());
        String line = JoinCommandLine(argc, argv.data());
        std::string text(line.c() ? line.c() : "", size_t(line.Len()));
        EXPECT_EQ(SplitJoined(text), args) << text;
    }
}

}  // namespace
