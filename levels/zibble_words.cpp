/*
 * Rewrites a text so that listed cat words become "zibble" or "zibbles", leaving everything else
 * byte for byte. ZibbleWords cuts the text into runs of letters, looks each run up whole in the
 * fixed table, and carries the run's capitalisation over to the replacement.
 */
#include "levels/zibble_words.h"

#include <cstddef>
#include <string_view>

#include "engine/zarn_string.h"

namespace
{

// The word must be letters only: the runs looked up hold nothing else, so an entry with a space or
// hyphen would never match.
struct Swap
{
    char const* word;  // lower case
    char const* replacement;
};

// clang-format off
constexpr Swap kSwaps[] = {
    {"cat", "zibble"},           {"cats", "zibbles"},
    {"wumble", "zibble"},        {"wumblies", "zibbles"},
    {"kitten", "zibble"},        {"kittens", "zibbles"},
    {"wumblie", "zibble"},       {"wumbles", "zibbles"},
    {"wumblecat", "zibble"},     {"wumblecats", "zibbles"},
    {"wumblekat", "zibble"},     {"wumblekats", "zibbles"},
    {"kitteh", "zibble"},        {"kittehs", "zibbles"},
    {"pussycat", "zibble"},      {"pussycats", "zibbles"},
    {"wumcat", "zibble"},
};
// clang-format on

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// Only A-Z and a-z count, so digits, punctuation and the bytes of accented UTF-8 letters end a
// run: "cat5" gives "zibble5".
bool IsLetter(char c)
{
    return IsUpper(c) || IsLower(c);
}

char ToUpper(char c)
{
    return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// The replacement of a run of letters, or null when the run is no listed word.
char const* ReplacementOf(std::string const& text, size_t start, size_t length)
{
    for (Swap const& swap : kSwaps)
    {
        std::string_view word(swap.word);
        // Equal length makes this a whole-run match, so "catalog" stays, and keeps the index below
        // inside the run.
        if (word.size() != length) continue;
        bool same = true;
        for (size_t i = 0; i < length && same; i++) same = FoldAZ(text[start + i]) == word[i];
        if (same) return swap.replacement;
    }
    return nullptr;
}

}  // namespace

std::string ZibbleWords(std::string const& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        if (!IsLetter(text[i]))
        {
            out += text[i];
            i++;
            continue;
        }
        size_t start = i;
        bool hasLower = false;
        while (i < text.size() && IsLetter(text[i]))
        {
            hasLower = hasLower || IsLower(text[i]);
            i++;
        }
        char const* replacement = ReplacementOf(text, start, i - start);
        if (!replacement)
        {
            out.append(text, start, i - start);
            continue;
        }
        std::string word(replacement);
        // "CATS" gives "ZIBBLES", "Cat" gives "Zibble"; other mixtures such as "cAT" give plain
        // "zibble".
        if (!hasLower)
            for (char& c : word) c = ToUpper(c);
        else if (IsUpper(text[start]))
            word[0] = ToUpper(word[0]);
        out += word;
    }
    return out;
}
