// Dictionary: a word list loaded from a text file (one word a line), indexed by the first two
// letters of each word, that answers whether a text is, or begins with, a listed word. The text
// filter of the application framework loads its word list into one.
#pragma once

#include "engine/zarn_array.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_string.h"

class Dictionary
{
public:
    // Reads the word file: every line of at least 2 characters becomes an upper-cased word, in
    // file order, and the index is rebuilt over the whole word list. Marks the dictionary
    // loaded; when no word was read (a missing or empty file) prints "!!!! Failed to load
    // dictionary [path]" on the console.
    void Load(String path);
    // True when the word (2 characters or more) is listed: compared case-sensitively when the
    // word's case-sensitive flag is set, otherwise ignoring the case of A to Z. Taken by
    // reference: a copy of a String does not carry the flag.
    bool Exists(String const& word);
    // The length of a listed word found at the start of text (ignoring case), or 0. With length
    // -1 any listed word that text begins with counts; otherwise only a listed word of exactly
    // length characters that equals the first length characters of text.
    int Exists(char const* text, int length);

    // The words, upper-cased, in file order.
    PointerList<SmartPointer<String>> mWords;
    // Row per first letter, column per second letter: (first, last) index into mWords of the
    // words beginning with that pair, or (-1, -1). Words with other prefixes may lie between.
    Array<Array<IPoint>> mIndex;
    int mFirstBase = 0;   // the lowest first letter of any word, minus 1
    int mSecondBase = 0;  // the lowest second letter of any word, minus 1
    bool mLoaded = false;

private:
    // The index cell of the letter pair, or null when it lies outside the index.
    IPoint const* Cell(char first, char second) const;
};
