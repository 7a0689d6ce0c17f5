/*
 * Turns lines of a text file into a word list and answers lookups without scanning the whole list.
 * Load appends to mWords and rebuilds mIndex, whose cells hold the first and last list positions
 * for a letter pair. Both Exists forms ask Cell for that range, then compare the words inside it
 * one by one, since words with other prefixes can lie between. Before the first Load they find
 * nothing.
 */
#include "engine/zarn_dictionary.h"

#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"

namespace
{

// Upper case of A to Z only, as the C locale's toupper; bytes keep their signed value.
int Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

}  // namespace

void Dictionary::Load(String path)
{
    IOBuffer buffer;
    buffer.SetFileSource(path.c());
    int added = 0;
    while (!buffer.IsError() && !buffer.IsAtEnd())
    {
        String line = buffer.ReadLine();
        // The index reads w[0] and w[1] of each word, so a shorter line cannot be listed.
        if (line.Len() < 2) continue;
        line.Uppercase();
        mWords.Add(SmartPointer<String>(new String(line)));
        ++added;
    }

    // The index covers the letters of every listed word, earlier files' words included, so no
    // word falls outside its rows and columns.
    const int count = mWords.GetCount();
    mIndex.Reset();
    if (count > 0)
    {
        // Starting at the opposite ends of the signed char range lets the first word replace all
        // four limits.
        int leastFirst = 127, greatestFirst = -128, leastSecond = 127, greatestSecond = -128;
        for (int i = 0; i < count; ++i)
        {
            char const* w = mWords[i]->c();
            const int a = w[0], b = w[1];
            if (a < leastFirst) leastFirst = a;
            if (a > greatestFirst) greatestFirst = a;
            if (b < leastSecond) leastSecond = b;
            if (b > greatestSecond) greatestSecond = b;
        }
        // Each base lies one below the lowest letter, which leaves row 0 and column 0 unused.
        // First letters A to C give base 64 and 4 rows, with A in row 1 and C in row 3.
        mFirstBase = leastFirst - 1;
        mSecondBase = leastSecond - 1;
        const int rows = greatestFirst - leastFirst + 2;
        const int columns = greatestSecond - leastSecond + 2;
        for (int row = 0; row < rows; ++row)
        {
            Array<IPoint> cells;
            for (int column = 0; column < columns; ++column) cells.Add(IPoint(-1, -1));
            mIndex.Add(cells);
        }
        for (int i = 0; i < count; ++i)
        {
            char const* w = mWords[i]->c();
            IPoint& cell = mIndex[w[0] - mFirstBase][w[1] - mSecondBase];
            // x keeps the first position and y follows the latest. Words ABLE, CORN, ABOUT at 0,
            // 1, 2 give the AB cell (0, 2), which spans CORN too.
            if (cell.x == -1) cell.x = i;
            cell.y = i;
        }
    }
    mLoaded = true;
    // Only this call's words count, so the message appears even when an earlier file filled the
    // list.
    if (added == 0) gConsole.Out("!!!! Failed to load dictionary [%s]", path);
}

IPoint const* Dictionary::Cell(char first, char second) const
{
    const int row = Upper(first) - mFirstBase;
    const int column = Upper(second) - mSecondBase;
    if (row < 0 || row >= mIndex.Size()) return nullptr;
    Array<IPoint> const& cells = mIndex[row];
    if (column < 0 || column >= cells.Size()) return nullptr;
    IPoint const& cell = cells[column];
    // A pair that no word begins with still holds (-1, -1).
    if (cell.x < 0 || cell.x > cell.y) return nullptr;
    return &cell;
}

bool Dictionary::Exists(String const& word)
{
    if (!mLoaded || word.Len() < 2) return false;
    char const* text = word.c();
    IPoint const* cell = Cell(text[0], text[1]);
    if (!cell) return false;
    const bool exact = word.IsCaseSensitive();
    for (int i = cell->x; i <= cell->y && i < mWords.GetCount(); ++i)
    {
        String const& listed = *mWords[i];
        if ((exact ? word.CompareS(listed.c()) : word.CompareI(listed.c())) == 0) return true;
    }
    return false;
}

int Dictionary::Exists(char const* text, int length)
{
    // A non-zero text[0] makes text[1] readable, if only as the terminating zero.
    if (!mLoaded || !text || text[0] == 0) return 0;
    IPoint const* cell = Cell(text[0], text[1]);
    if (!cell) return 0;
    for (int i = cell->x; i <= cell->y && i < mWords.GetCount(); ++i)
    {
        String const& listed = *mWords[i];
        // With -1 the first match in list order wins, not the longest: if CAT is listed before
        // CATTLE, "cattle" gives 3.
        const int wanted = length == -1 ? listed.Len() : length;
        if (listed.Len() == wanted && listed.CompareI(text, wanted) == 0) return wanted;
    }
    return 0;
}
