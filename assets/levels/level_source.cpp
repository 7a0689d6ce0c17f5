/*
 * Parses the text form of a level into a LevelSource and packs its grid into one 32-bit word per
 * cell. ReadLevelSource goes through the lines once, starting from DefaultLevelLegend and
 * collecting settings, legend entries, songs and raw grid rows. Only after the last line does it
 * check the rows against the legend, so a legend line may also follow the grid. Faults in the text
 * go through Fail, which throws, so a returned source has equal row widths, a legend entry for
 * each grid character, one robot and one goal. LevelCellWords relies on those guarantees when it
 * looks up cells and joins terrain.
 */
#include "level_source.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "assets/common/terrain_pieces.h"
#include "game/world/block_codes.h"

namespace
{

// Every block code of a physics-1 level, by its legend name. Some codes have a second name.
std::vector<std::pair<int, std::string>> const kNames = {
    {0, "empty"},
    {1, "solid"},
    {2, "goo"},
    {3, "brick"},
    {4, "pickup.jump"},
    {5, "pickup.doublejump"},
    {6, "pickup.gun"},
    {7, "pickup.rocket"},
    {8, "pickup.rocketup"},
    {9, "pickup.fastfire"},
    {10, "pickup.helmet"},
    {11, "pickup.redkey"},
    {12, "pickup.greenkey"},
    {13, "pickup.bluekey"},
    {14, "redgate.top"},
    {15, "redgate.bottom"},
    {16, "greengate.top"},
    {17, "greengate.bottom"},
    {18, "bluegate.top"},
    {19, "bluegate.bottom"},
    {20, "computron"},
    {21, "redguy"},
    {22, "blueguy"},
    {23, "drip"},
    {24, "blueboss"},
    {25, "pickup.explozor"},
    {26, "pickup.haxxor"},
    {27, "pickup.timesaver"},
    {28, "pickup.crystal"},
    {29, "explosive"},
    {30, "explosive2"},
    {31, "computer"},
    {32, "computerdoor"},
    {33, "music1"},
    {34, "music2"},
    {35, "music3"},
    {36, "redboss"},
    {37, "bossblock"},
    {38, "telematic"},
    {39, "telematicslot"},
    {40, "telepad"},
    {41, "dripboss"},
    {42, "pickup.heart"},
    {43, "telematic.clockwise"},
    {44, "loss.gun"},
    {45, "loss.rocketup"},
    {46, "loss.helmet"},
    {47, "girder"},
    {48, "guntarget"},
    {49, "virusdoor"},
    {50, "pickup.goldkey"},
    {51, "goldgate.top"},
    {52, "goldgate.bottom"},
    {53, "greenguy"},
    {54, "oneway.left"},
    {55, "oneway.right"},
    {56, "buzzoid"},
    {57, "coin"},
    {58, "coingate"},
    {59, "belt.right"},
    {60, "belt.left"},
    {61, "zoing"},
    {62, "lever"},
    {63, "water"},
    {64, "slow"},
    {65, "pickup.velcro"},
    {66, "velcrowall"},
    {67, "grate"},
    {68, "floorspikes"},
    {69, "ceilingspikes"},
    {70, "radio"},
    {71, "phage"},
    {72, "pickup.lazorup"},
    {73, "energy"},
};

// Second names.
std::map<std::string, int> const kAliases = {
    {"meltable", 47},
    {"column", 61},
    {"checkpoint", 20},
    {"goldgate", 51},
};

// Marked noreturn so callers can use a checked value right after the test, without an else or a
// dummy return. The message starts with source.fileName, so that field has to be set before the
// first check runs.
[[noreturn]] void Fail(LevelSource const& source, int line, std::string const& what)
{
    throw LevelSourceError(source.fileName + ":" + std::to_string(line) + ": " + what);
}

// Text made of blanks alone gives an empty string; the early return keeps npos out of substr,
// which would throw.
std::string Trim(std::string const& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The line without a comment: '#' at the start of a word begins one, outside the grid.
std::string StripComment(std::string const& line)
{
    // A '#' inside a word stays, which lets a song line say key=C# while "tempo=7 # fast" loses
    // its tail. For the same reason a legend line can't give '#' a new meaning: the character
    // would begin a comment there.
    for (size_t i = 0; i < line.size(); i++)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

// Takes the whole text or nothing: strtoll stops at the first character it can't use, and only a
// stop at the terminating zero counts. Base 0 lets the prefix choose the base, so "0x1F" is 31 and
// "010" is 8. The value may be overwritten on failure, so read it only after a true result.
bool ParseInt(std::string const& text, long long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return end && *end == 0;
}

// The classic locale keeps '.' as the decimal point whatever the global locale is. Reading has to
// reach the end of the text, so "0.5 " with a trailing blank is refused and the caller trims
// first.
bool ParseFloat(std::string const& text, float& value)
{
    if (text.empty()) return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail() && in.eof();
}

// The legend character of a legend line: exactly one printable character.
char LegendChar(LevelSource const& source, int line, std::string const& word)
{
    // The size test also refuses a character that takes several bytes in UTF-8. The lower bound
    // shuts out the space, so a space inside a grid row has no legend entry and is reported as a
    // fault.
    if (word.size() != 1 || word[0] <= ' ' || word[0] > '~')
        Fail(source, line, "a legend character is one printable character, not '" + word + "'");
    return word[0];
}

// Turns the -1 of an unknown name into an error with its line, so callers can store the result
// unchecked.
int Code(LevelSource const& source, int line, std::string const& name)
{
    int code = LevelBlockCodeOfName(name);
    if (code < 0) Fail(source, line, "no block code is named '" + name + "'");
    return code;
}

// After the number, settings may come in any order, and a repeated one replaces the earlier value.
// Those left out keep the defaults of LevelSongSettings, so "song 2" alone is a full song. Key,
// mode and mood are stored as written, without a check of the name.
void ReadSong(LevelSource& source, int line, std::istringstream& words)
{
    LevelSongSettings song;
    long long number = 0;
    std::string word;
    if (!(words >> word) || !ParseInt(word, number) || number < 1 || number > 3)
        Fail(source, line, "a song line starts with its number 1, 2 or 3");
    song.number = static_cast<int>(number);
    while (words >> word)
    {
        size_t eq = word.find('=');
        if (eq == std::string::npos)
            Fail(source, line, "a song setting is name=value, not '" + word + "'");
        std::string key = word.substr(0, eq);
        std::string value = word.substr(eq + 1);
        long long n = 0;
        // A number outside its range fails its condition and falls through to the last else, so
        // tempo=15 is reported like an unknown setting.
        if (key == "key")
            song.key = value;
        else if (key == "mode")
            song.mode = value;
        else if (key == "mood")
            song.mood = value;
        else if (key == "tempo" && ParseInt(value, n) && n >= 0 && n <= 14)
            song.tempo = static_cast<int>(n);
        else if (key == "seed" && ParseInt(value, n) && n >= 0 && n <= 1000000)
            song.seed = static_cast<int>(n);
        else
            Fail(source, line, "unknown or bad song setting '" + word + "'");
    }
    // Unique numbers mean at most three songs, and no ties when they are sorted at the end of the
    // reading.
    for (LevelSongSettings const& other : source.songs)
        if (other.number == song.number)
            Fail(source, line, "song " + std::to_string(song.number) + " is given twice");
    source.songs.push_back(song);
}

}  // namespace

std::vector<std::pair<int, std::string>> const& LevelBlockNames()
{
    return kNames;
}

// Names are tried first, then second names, then numbers. A number needs no name of its own (100
// is accepted) and may be hexadecimal: "0x10" gives 16, the same as "greengate.top". Comparison is
// exact, capitals included.
int LevelBlockCodeOfName(std::string const& name)
{
    for (auto const& [code, n] : kNames)
        if (n == name) return code;
    auto alias = kAliases.find(name);
    if (alias != kAliases.end()) return alias->second;
    long long value = 0;
    if (ParseInt(name, value) && value >= 0 && value <= 127) return static_cast<int>(value);
    return -1;
}

// Built anew on each call, so a level can replace entries in its own copy without changing the
// legend of another.
std::map<char, LevelLegendEntry> DefaultLevelLegend()
{
    std::map<char, LevelLegendEntry> legend;
    auto block = [&](char c, int code) {
        LevelLegendEntry e;
        e.code = code;
        legend[c] = e;
    };
    block('.', kBlockEmpty);
    block('#', kBlockSolid);
    block('~', kBlockGoo);
    block('B', kBlockBrick);
    block('$', 57);
    block('=', kBlockMeltable);
    block('>', kBlockBeltRight);
    block('<', kBlockBeltLeft);
    block('[', kBlockOneWayLeft);
    block(']', kBlockOneWayRight);
    block('^', kBlockFloorSpikes);
    block('|', kBlockZoing);
    for (int set = 0; set <= 9; set++)
    {
        LevelLegendEntry e;
        e.kind = LevelLegendEntry::Kind::kTerrain;
        e.code = kBlockSolid;
        e.terrainSet = set;
        legend[static_cast<char>('0' + set)] = e;
    }
    // The robot and goal entries keep code 0; the kind alone is what the reader counts and what
    // makes their cells empty.
    LevelLegendEntry robot;
    robot.kind = LevelLegendEntry::Kind::kRobot;
    legend['R'] = robot;
    LevelLegendEntry goal;
    goal.kind = LevelLegendEntry::Kind::kGoal;
    legend['W'] = goal;
    return legend;
}

LevelSource ReadLevelSource(std::string const& text, std::string const& fileName)
{
    LevelSource source;
    source.fileName = fileName;
    source.legend = DefaultLevelLegend();

    std::vector<std::string> lines;
    {
        std::string line;
        std::istringstream in(text);
        while (std::getline(in, line))
        {
            // getline leaves the '\r' of a CRLF file in place. Grid rows skip Trim, so a leftover
            // '\r' would count as a cell and keep "end" from matching.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }

    bool gridSeen = false;
    for (size_t i = 0; i < lines.size(); i++)
    {
        int lineNo = static_cast<int>(i) + 1;
        // The comment goes before the blanks do, so a line holding only an indented comment ends
        // up empty and is skipped.
        std::string line = Trim(StripComment(lines[i]));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        std::string rest;
        std::getline(words, rest);
        // ParseInt and ParseFloat refuse trailing blanks, so the arguments have to be trimmed
        // here.
        rest = Trim(rest);
        std::istringstream args(rest);
        std::string a, b, c;

        if (keyword == "name")
        {
            if (rest.empty() || rest.find_first_of(" \t/\\:*?\"<>|") != std::string::npos)
                Fail(source, lineNo, "a level name is one word without / \\ : * ? \" < > |");
            source.name = rest;
        }
        else if (keyword == "version")
        {
            long long v = 0;
            if (!ParseInt(rest, v) || (v != 1 && v != 16))
                Fail(source, lineNo, "the version is 1 or 16");
            source.version = static_cast<int>(v);
        }
        else if (keyword == "header")
        {
            long long v = 0;
            // The range is tested as long long before the cast, so a value too large for an int is
            // refused instead of changed.
            if (!ParseInt(rest, v) || v < INT32_MIN || v > INT32_MAX)
                Fail(source, lineNo, "the header value is an int");
            source.headerValue = static_cast<int>(v);
        }
        else if (keyword == "tags")
        {
            long long v = 0;
            if (!ParseInt(rest, v) || v < 0)
                Fail(source, lineNo, "the tag mask is a number of 0 or more");
            source.tags = v;
        }
        else if (keyword == "beltspeed")
        {
            float v = 0;
            if (!ParseFloat(rest, v) || v < -1.1f || v > 1.1f)
                Fail(source, lineNo, "the belt speed lies in -1.1..1.1");
            source.beltSpeed = v;
        }
        else if (keyword == "legend")
        {
            args >> a >> b;
            // The third read is meant to fail: a further word after the name is an error.
            if (a.empty() || b.empty() || (args >> c))
                Fail(source, lineNo, "legend CHARACTER NAME");
            LevelLegendEntry e;
            if (b == "robot")
                e.kind = LevelLegendEntry::Kind::kRobot;
            else if (b == "goal")
                e.kind = LevelLegendEntry::Kind::kGoal;
            else
                e.code = Code(source, lineNo, b);
            // Tests the code, not the word, so "70" and "0x46" are refused as "radio" is. An entry
            // made on this path would carry no text.
            if (e.kind == LevelLegendEntry::Kind::kBlock && e.code == 70)
                Fail(source, lineNo, "a radio is given by a radio line, with its text");
            // Replaces the whole entry, a default one included, so the last line for a character
            // wins.
            source.legend[LegendChar(source, lineNo, a)] = e;
        }
        else if (keyword == "terrain")
        {
            args >> a >> b;
            // The block name is optional. When it is missing c stays empty and solid is used,
            // while "terrain a 0 brick" paints set 0 on code 3.
            args >> c;
            long long set = 0;
            if (a.empty() || !ParseInt(b, set) || set < 0 || set > 9)
                Fail(source, lineNo, "terrain CHARACTER SET(0-9) [BLOCK NAME]");
            LevelLegendEntry e;
            e.kind = LevelLegendEntry::Kind::kTerrain;
            e.terrainSet = static_cast<int>(set);
            e.code = c.empty() ? kBlockSolid : Code(source, lineNo, c);
            source.legend[LegendChar(source, lineNo, a)] = e;
        }
        else if (keyword == "radio")
        {
            args >> a;
            std::string said;
            // Everything after the first word is the message, with the blanks between its words
            // kept. Comment stripping has already run, so a word that starts with '#' ends the
            // text.
            std::getline(args, said);
            said = Trim(said);
            if (a.empty() || said.empty()) Fail(source, lineNo, "radio CHARACTER TEXT");
            LevelLegendEntry e;
            e.kind = LevelLegendEntry::Kind::kRadio;
            e.code = 70;
            e.text = said;
            source.legend[LegendChar(source, lineNo, a)] = e;
        }
        else if (keyword == "song")
        {
            std::istringstream songWords(rest);
            ReadSong(source, lineNo, songWords);
        }
        else if (keyword == "grid")
        {
            if (gridSeen) Fail(source, lineNo, "a level has one grid");
            gridSeen = true;
            size_t j = i + 1;
            for (; j < lines.size(); j++)
            {
                // Rows are copied raw because '#' is a cell here, not a comment. Blanks at the end
                // are dropped, so they don't count towards the width.
                std::string row = lines[j];
                while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.pop_back();
                // An indented "end" doesn't match and would be read as a row of cells.
                if (row == "end") break;
                source.rows.push_back(row);
                source.rowLines.push_back(static_cast<int>(j) + 1);
            }
            if (j == lines.size()) Fail(source, lineNo, "the grid has no 'end' line");
            // Leaves i on the "end" line; the loop's own increment then steps past it.
            i = j;
        }
        else
        {
            Fail(source, lineNo, "unknown line '" + keyword + "'");
        }
    }

    if (source.name.empty()) Fail(source, 1, "the level has no name line");
    if (source.rows.empty()) Fail(source, 1, "the level has no grid");
    size_t width = source.rows[0].size();
    int robots = 0;
    int goals = 0;
    for (size_t r = 0; r < source.rows.size(); r++)
    {
        std::string const& row = source.rows[r];
        if (row.size() != width)
            Fail(source, source.rowLines[r],
                 "every grid row has the first row's " + std::to_string(width) +
                     " characters; this one has " + std::to_string(row.size()));
        for (size_t col = 0; col < row.size(); col++)
        {
            auto found = source.legend.find(row[col]);
            if (found == source.legend.end())
                Fail(source, source.rowLines[r],
                     std::string("no legend entry for '") + row[col] + "' (column " +
                         std::to_string(col) + ")");
            if (found->second.kind == LevelLegendEntry::Kind::kRobot) robots++;
            if (found->second.kind == LevelLegendEntry::Kind::kGoal) goals++;
        }
    }
    // Counts cells, not legend characters: several characters may mean the robot as long as only
    // one such cell is in the grid.
    if (robots != 1)
        Fail(source, 1,
             "the grid holds " + std::to_string(robots) + " robots; it needs exactly one");
    if (goals != 1)
        Fail(source, 1,
             "the grid holds " + std::to_string(goals) + " goal items; it needs exactly one");
    std::sort(
        source.songs.begin(), source.songs.end(),
        [](LevelSongSettings const& x, LevelSongSettings const& y) { return x.number < y.number; });
    return source;
}

LevelSource ReadLevelSourceFile(std::string const& path)
{
    // Binary mode leaves line ends alone, as ReadLevelSource handles both kinds. An empty file
    // opens without error and then fails for its missing name line.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LevelSourceError(path + ": can't be read");
    std::ostringstream text;
    text << in.rdbuf();
    return ReadLevelSource(text.str(), path);
}

int TerrainVariant(int mask)
{
    return TerrainPieceIndex(mask);
}

// Expects a source that passed ReadLevelSource: the first row's length stands for all rows, and
// legend.at throws std::out_of_range for a character without an entry. No rows give an empty
// vector.
std::vector<uint32_t> LevelCellWords(LevelSource const& source)
{
    int h = static_cast<int>(source.rows.size());
    int w = h ? static_cast<int>(source.rows[0].size()) : 0;
    auto entryAt = [&](int col, int row) -> LevelLegendEntry const& {
        return source.legend.at(source.rows[static_cast<size_t>(row)][static_cast<size_t>(col)]);
    };
    // Terrain joins to terrain of the same set and to the grid's edge.
    auto joins = [&](int set, int col, int row) {
        // Ground that runs to the border thus gets a piece that seems to go on, not one with an
        // edge.
        if (col < 0 || row < 0 || col >= w || row >= h) return true;
        LevelLegendEntry const& e = entryAt(col, row);
        return e.kind == LevelLegendEntry::Kind::kTerrain && e.terrainSet == set;
    };
    // Clockwise from north, with rows growing downwards. The index is also the bit number in
    // TerrainVariant's mask, so the order is fixed: k = 2 is (1, 0), east, bit value 4.
    static int const kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static int const kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

    std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++)
        {
            LevelLegendEntry const& e = entryAt(col, row);
            uint32_t word = 0;
            switch (e.kind)
            {
            case LevelLegendEntry::Kind::kRobot:
            case LevelLegendEntry::Kind::kGoal: word = 0; break;
            case LevelLegendEntry::Kind::kBlock:
            case LevelLegendEntry::Kind::kRadio:
                word = static_cast<uint32_t>(e.code) & Cell::kBlockCode;
                break;
            case LevelLegendEntry::Kind::kTerrain:
            {
                int mask = 0;
                // A terrain cell in the grid's top left corner with no terrain to its east,
                // south-east or south still joins the five places outside: 1 + 2 + 32 + 64 + 128 =
                // 227.
                for (int k = 0; k < 8; k++)
                    if (joins(e.terrainSet, col + kDx[k], row + kDy[k])) mask |= 1 << k;
                // Each set owns 47 tiles in a row, one for each variant 0..46, so sets can't
                // overlap. Set 2 with variant 5 is tile 2 * 47 + 5 = 99; the highest is 9 * 47 +
                // 46 = 469.
                uint32_t tile = static_cast<uint32_t>(e.terrainSet * 47 + TerrainVariant(mask));
                word = (static_cast<uint32_t>(e.code) & Cell::kBlockCode) |
                       (tile << Cell::kTileIndexShift) | Cell::kPaintedBit;
                break;
            }
            }
            // Row by row: in a grid 10 cells wide, column 3 of row 2 is word 23.
            words[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] =
                word;
        }
    return words;
}
