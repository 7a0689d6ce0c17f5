// level_play: plays a solution on a made level, headless, and prints a trace.
//
//   level_play LEVEL.wumble SOLUTION [--every N] [--until T] [--grace G] [--physics V]
//              [--version16] [--quiet]
//   level_play LEVEL.wumble SOLUTION --reach COLUMN,ROW [--runs N]
//
// Prints the robot's cell, position, hit points and apps every N ticks (default 50), each death
// with its tick and cause, and the outcome: "WON at tick T", "DIED at tick T: cause",
// "STALLED: ...", "GOAL LOST at tick T" or "REFUSED: ...". Exit code 0 when the level was won
// without a death, 1 otherwise, 2 for a usage or file error. The outcome line is prefixed with
// the level's name, so a test log names the level that failed.
//
// With --reach, the solution is a prefix: the tool searches for runs (walking, jumping, waiting,
// at most N of them, default 12) that bring the robot from where the prefix leaves it to stand
// in the cell without dying, and prints them as solution lines to append.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "level_play.h"

int main(int argc, char** argv)
{
    std::string level, solution;
    PlayOptions options;
    bool quiet = false;
    int reachX = -1, reachY = -1, runs = 12;
    for (int i = 1; i < argc; i++)
    {
        std::string a = argv[i];
        auto number = [&](int& into) {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a number");
            into = std::atoi(argv[++i]);
        };
        try
        {
            if (a == "--every")
                number(options.every);
            else if (a == "--until")
                number(options.until);
            else if (a == "--grace")
                number(options.grace);
            else if (a == "--physics")
                number(options.physics);
            else if (a == "--version16")
                options.builtIn = false;
            else if (a == "--reach")
            {
                if (i + 1 >= argc || std::sscanf(argv[++i], "%d,%d", &reachX, &reachY) != 2)
                    throw std::runtime_error("--reach takes COLUMN,ROW");
            }
            else if (a == "--runs")
                number(runs);
            else if (a == "--quiet")
                quiet = true;
            else if (level.empty())
                level = a;
            else if (solution.empty())
                solution = a;
            else
                throw std::runtime_error("unexpected argument " + a);
        }
        catch (std::exception const& e)
        {
            std::cerr << e.what() << "\n";
            return 2;
        }
    }
    if (level.empty() || solution.empty())
    {
        std::cerr << "usage: level_play LEVEL.wumble SOLUTION [--every N] [--until T] [--grace G] "
                     "[--physics V] [--version16] [--quiet]\n";
        return 2;
    }
    std::string name = level.substr(level.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    try
    {
        std::vector<uint32_t> ticks = ReadSolutionFile(solution);
        if (reachX >= 0)
        {
            std::vector<uint32_t> added =
                SearchToCell(level, ticks, reachX, reachY, runs, &std::cerr);
            if (added.empty())
            {
                std::cout << name << ": no runs found that reach " << reachX << "," << reachY
                          << "\n";
                return 1;
            }
            std::cout << "# from tick " << ticks.size() << " to cell " << reachX << "," << reachY
                      << "\n"
                      << WriteSolution(added);
            return 0;
        }
        std::ostringstream lines;
        options.trace = quiet ? nullptr : &std::cout;
        PlayOutcome outcome = PlayLevel(level, std::string(), ticks, options);
        std::cout << name << ": " << outcome.summary << std::endl;
        return outcome.Passed() ? 0 : 1;
    }
    catch (std::exception const& e)
    {
        std::cerr << e.what() << "\n";
        return 2;
    }
}
