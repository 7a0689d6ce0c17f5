// The word filter: finds words of three word lists in a text and either reports that the text
// holds one or replaces them.
//
// Lists, in the application's data folder (one word a line, A-Z case ignored, lines shorter than
// two characters skipped):
//     "data://filter/badwords.txt"       profane wherever they occur, also inside a longer word,
//                                        unless that word is a good word
//     "data://filter/badwholewords.txt"  profane only as a whole word
//     "data://filter/goodwords.txt"      whole words allowed although they hold a bad word
// A word is a maximal run of ASCII letters and digits; positions are byte positions.
//
// The filter is made and loaded on first use and lives for the rest of the process. A missing
// list stays empty and nothing counts as profane on its account; IsProfanity looks for a missing
// bad-words list again on every call. Main thread only.
#pragma once

#include "engine/zarn_dictionary.h"
#include "engine/zarn_string.h"

struct WordFilter
{
    Dictionary badWords;
    Dictionary badWholeWords;
    Dictionary goodWords;
};

// The filter, null until the first use.
extern WordFilter* gWordFilter;

// Loads the three lists into a new filter (a reload replaces what the old one held).
void LoadFilter();
// Whether the last ProfanityFilter or IsProfanity call found profanity.
bool WasProfanity();
// The text with every profane part replaced by `replacement`: with wholeWord the whole word that
// holds a bad word, otherwise only the bad word itself.
String ProfanityFilter(String text, String replacement, bool wholeWord);
// True when the text holds profanity; the text is not changed. A bad word inside a longer word
// passes when the good-words list holds the whole word or the part from the bad word on.
bool IsProfanity(String text);
