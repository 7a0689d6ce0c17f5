// The community-play context object and the recent-levels order.
//
// `Plazzo` carries what several parts of the game share about the level being played: the
// community level's id on the level-sharing service (-1 for none), the own level being
// test-played, and a test-play win that waits to be harvested into the level's publishing
// record. There is one instance, `gPlazzo`, made by whichever of the web menu bridge and the
// replay viewer starts first.
//
// The recent-levels list is the setting "LEVELORDER": the own levels, most recent first, each
// entry the level name followed by ".wumble", entries separated by single commas. An entry
// whose name holds a comma is written in double quotes (names never hold a double quote), so
// the writers and the reader split the list the same way and a name with ' or , survives.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

class Plazzo
{
public:
    Plazzo();
    ~Plazzo();
    Plazzo(Plazzo const&) = delete;
    Plazzo& operator=(Plazzo const&) = delete;

    // Replaces the tag list by the names of a '|'-separated text (stopping at the first empty
    // name) and stores the text under "TAGS" when it changed; an empty text changes nothing.
    void FillTags(String const& list);

    static void SetMostRecentLevel(String const& name);
    static void RemoveFromRecentLevels(String const& name);

    Array<String> tags;
    int communityLevelID = -1;
    String testPlayLevel = String("");
    String testWinRecording = String("");
    String testWinLevel = String("");
    int testWinUpdates = 0;
    bool testWinDied = false;
    // The content hash of the test-played level at the win: the version that was won.
    int testWinHash = 0;
};

extern Plazzo* gPlazzo;

// Appends the names of all own levels in display order: recent ones first (in list order,
// with the letter case of the list), then the others in folder-listing order.
void MyLevelFilesInOrder(Array<String>& out);

// The recent-levels list split into its entries, and joined back (for the writers, the reader
// and tests).
std::vector<std::string> SplitLevelOrder(std::string const& text);
std::string JoinLevelOrder(std::vector<std::string> const& entries);
