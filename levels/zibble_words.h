// The goal-word swap: texts that levels show to the player (radio messages, the texts of the
// script command "print") may name the goal item with words of another game. ZibbleWords
// replaces each such word by "zibble" or "zibbles", keeping the word's capitalisation, and passes
// everything else through unchanged. The shell's text filter applies it before display.
#pragma once

#include <string>

// Each whole run of ASCII letters that equals a listed word (ignoring case) is replaced: a run
// without lower-case letters gets the replacement in upper case, a run starting with an upper-case
// letter gets it capitalised, any other run gets it in lower case. Bytes that are not ASCII
// letters (UTF-8 bytes included) end a run and are copied as they are. No state, no failure.
std::string ZibbleWords(std::string const& text);
