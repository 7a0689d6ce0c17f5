/*
 * Turns the run-length text of a solution into one action word per tick, and back. Reading strips
 * the comment and the blanks from each line, decodes the actions as a number or as letters, and
 * appends the run to the tick list; writing folds equal neighbours into one line. Both directions
 * go through the same letter table, so a letter and its bit are paired in one place.
 */
#include "levels/solution_text.h"

#include <cstdlib>
#include <sstream>
#include <utility>

namespace
{

// Letters are also written in this order, so the bits 6 come out as "RJ".
std::pair<char, uint32_t> const kLetters[] = {{'L', 1}, {'R', 2},    {'J', 4},
                                              {'S', 8}, {'K', 0x10}, {'U', 0x20}};

std::string Trim(std::string const& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

bool ReadSolutionText(std::string const& text, std::vector<uint32_t>& ticks, std::string& error)
{
    ticks.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw))
    {
        lineNo++;
        size_t hash = raw.find('#');
        std::string line = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (line.empty()) continue;
        auto fail = [&](std::string const& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        std::istringstream words(line);
        std::string what, count, extra;
        words >> what >> count;
        if (count.empty() || (words >> extra)) return fail("a run is ACTIONS COUNT");
        uint32_t bits = 0;
        if (what[0] >= '0' && what[0] <= '9')
        {
            char* end = nullptr;
            // Base 0 takes decimal, hex and a leading 0 as octal: "18" and "0x12" are both 18,
            // "010" is 8.
            unsigned long v = std::strtoul(what.c_str(), &end, 0);
            if (!end || *end || v > 0x3f) return fail("action bits are 0 to 0x3f");
            bits = static_cast<uint32_t>(v);
        }
        else if (what != "-")
        {
            for (char c : what)
            {
                uint32_t bit = 0;
                for (auto const& [letter, value] : kLetters)
                    if (letter == c) bit = value;
                if (bit == 0) return fail(std::string("unknown action '") + c + "'");
                bits |= bit;
            }
        }
        // On a refusal, ticks still holds the runs of the lines before this one.
        char* end = nullptr;
        long n = std::strtol(count.c_str(), &end, 10);
        if (!end || *end || n < 1 || n > 1000000) return fail("a run's count is 1 to 1000000");
        ticks.insert(ticks.end(), static_cast<size_t>(n), bits);
    }
    return true;
}

std::string WriteSolutionText(std::vector<uint32_t> const& ticks)
{
    std::string out;
    size_t i = 0;
    while (i < ticks.size())
    {
        // The ticks 2, 2, 2, 6 become "R 3" and "RJ 1".
        size_t j = i;
        while (j < ticks.size() && ticks[j] == ticks[i]) j++;
        std::string what;
        for (auto const& [letter, bit] : kLetters)
            if (ticks[i] & bit) what += letter;
        // Letters cover the low six bits only, so a value with a higher bit is written whole as
        // hex.
        if (ticks[i] & ~0x3fu)
        {
            std::ostringstream hex;
            hex << "0x" << std::hex << ticks[i];
            what = hex.str();
        }
        out += (what.empty() ? "-" : what) + " " + std::to_string(j - i) + "\n";
        i = j;
    }
    return out;
}
