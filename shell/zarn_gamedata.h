// The player's game data: the wins on the eleven built-in levels, their local best lists, the
// remembered name and the layout of the on-screen touch controls.
//
// The game data lives in the application's settings store ("sandbox://settings.txt"), read key
// by key at start-up (MyApp::LoadGameData) and written back on every save (MyApp::SaveGameData,
// both in zarn_gamedata.cpp); each best list has a file of its own, "sandbox://HS64_<n>.HS".
#pragma once

#include "engine/zarn_string.h"

// The number of built-in levels: slots 0 to 10 of the win flags and the best lists.
constexpr int kBuiltInLevels = 11;

// A built-in level: its name (its file is "data://" + name + ".wumble") and its game-data slot.
struct BuiltInLevel
{
    char const* name;
    int slot;
};
// The built-in levels in the order the player meets them (the menu page's order, the first
// level first): every list of the built-in levels shows them so.
extern BuiltInLevel const kBuiltInLevelOrder[kBuiltInLevels];

// A fixed number of places holding the best (name, score) pairs of one level, kept in a small
// settings-format file: "NAME<i>" and "SCORE<i>" for each filled place i. A score of 0 marks an
// empty place; empty places come after the filled ones.
class HighScoreList
{
public:
    HighScoreList() = default;
    virtual ~HighScoreList();
    HighScoreList(HighScoreList const&) = delete;
    HighScoreList& operator=(HighScoreList const&) = delete;

    // Makes n empty places (no places for n <= 0).
    void SetScoreCount(int n);
    // Remembers the file, reads the places from it and writes it back at once (so a missing
    // file is created, empty).
    void Load(String file);
    // Writes the filled places into the file, keeping every other line it holds.
    void Save();
    // Puts the score where it is better than the place's score, moving the later places down;
    // the place taken, or -1 when it does not qualify. Not saved here.
    int AddScore(String name, int score);
    // AddScore would take the score.
    bool IsHighScore(int score);
    // The name and score of a place; empty and 0 outside the places.
    String GetName(int place);
    int GetScore(int place);
    int GetCount() const { return mCount; }

    String mFileName;
    bool mLowerIsBetter = false;

private:
    // The place a score would take, or -1.
    int PlaceFor(int score);
    // Makes the places' storage on the first write: most lists stay empty in a run (and every
    // start-up makes eleven of a hundred places).
    void MakePlaces();

    String* mNames = nullptr;
    int* mScores = nullptr;
    int mCount = 0;
};

// The file of the best list of built-in level slot n.
String BestListFile(int n);
