// The game data (its keys, loading, saving), winning and achievements, and the best lists.
#include "shell/zarn_gamedata.h"

#include <cstdlib>
#include <string>

#include "app/zarn_settings.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_console.h"
#include "engine/zarn_math.h"
#include "engine/zarn_truncate.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_pagefit.h"
#include "app/zarn_social.h"

// The numbers do not follow the row order: the second row carries 2 and the sixth carries 1, so a
// row's position cannot stand in for its number.
BuiltInLevel const kBuiltInLevelOrder[kBuiltInLevels] = {
    {"NOVICELEVEL", 0},  {"EXPERTLEVEL", 2}, {"SHORTBOSSY", 4}, {"ELECTRICMAYHEM", 5},
    {"MASTERLEVEL", 3},  {"FLASHLEVEL", 1},  {"DISARMED", 6},   {"GIRDERLAND", 7},
    {"LOVENROCKETS", 8}, {"TELEFORT", 9},    {"SOCLOSE", 10},
};

// ---------------------------------------------------------------------------------------------
// Best lists
// ---------------------------------------------------------------------------------------------

HighScoreList::~HighScoreList()
{
    delete[] mNames;
    delete[] mScores;
}

// Discards every entry and allocates nothing; MakePlaces builds the arrays when the first entry
// arrives. A negative count becomes 0, which leaves a list that accepts no score.
void HighScoreList::SetScoreCount(int n)
{
    delete[] mNames;
    delete[] mScores;
    mNames = nullptr;
    mScores = nullptr;
    mCount = n > 0 ? n : 0;
}

// Allocates both arrays together, so one exists exactly when the other does. The scores start at
// zero, and zero is what marks a place as empty throughout this class.
void HighScoreList::MakePlaces()
{
    if (mNames || mCount == 0) return;
    mNames = new String[mCount];
    mScores = new int[mCount]();
}

// Reads at most mCount places, so SetScoreCount has to come first. The file name is kept because
// Save writes back to the same file.
void HighScoreList::Load(String file)
{
    mFileName = file;
    Settings store;
    store.Load(file);
    for (int i = 0; i < mCount; i++)
    {
        String nameKey = Sprintf("NAME%d", i);
        String scoreKey = Sprintf("SCORE%d", i);
        if (store.Exists(nameKey))
        {
            MakePlaces();
            mNames[i] = store.GetString(nameKey, String(""));
        }
        if (store.Exists(scoreKey))
        {
            MakePlaces();
            mScores[i] = store.GetInt(scoreKey, 0);
        }
        // Entries must be contiguous: with SCORE0 and SCORE2 present but no SCORE1, reading stops
        // at place 1 and SCORE2 is ignored.
        if (GetScore(i) == 0) break;
    }
    store.Save(file);
}

namespace
{

// The place number of a "NAME%d" or "SCORE%d" key (any letter case), or -1 for other keys.
int PlaceOfKey(std::string const& key)
{
    std::string upper = key;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Holds the length of the matched prefix, 4 or 5, or 0 for neither: "score12" gives 5, and the
    // digits after it give place 12.
    size_t digits = upper.rfind("NAME", 0) == 0 ? 4 : upper.rfind("SCORE", 0) == 0 ? 5 : 0;
    // At most nine digits are accepted, so the largest number, 999999999, still fits an int when
    // atoi converts it.
    if (digits == 0 || digits == upper.size() || upper.size() - digits > 9) return -1;
    for (size_t i = digits; i < upper.size(); i++)
        if (upper[i] < '0' || upper[i] > '9') return -1;
    return std::atoi(upper.c_str() + digits);
}

}  // namespace

// Starts from the file's present contents, overwrites the filled places, then filters the
// resulting text line by line. A list that was never given a file name writes nothing.
void HighScoreList::Save()
{
    if (mFileName.IsUnset() || mFileName.Len() == 0) return;
    Settings store;
    store.Load(mFileName);
    for (int i = 0; i < mCount; i++)
    {
        // A nonzero score proves that mScores exists, and mNames was allocated with it, so both
        // can be indexed below without a null check.
        if (GetScore(i) == 0) continue;
        store.SetString(Sprintf("NAME%d", i), mNames[i]);
        store.SetInt(Sprintf("SCORE%d", i), mScores[i]);
    }
    // Places that are empty now lose their lines: an older run's entry beyond the filled
    // places would otherwise come back as a best time the list no longer holds. Other lines
    // of the file stay as they are.
    IOBuffer text;
    store.Save(text);
    std::string kept;
    std::string all =
        text.GetData() ? std::string(text.GetData(), static_cast<size_t>(text.GetLength())) : "";
    size_t at = 0;
    while (at < all.size())
    {
        size_t end = all.find('\n', at);
        // The line break stays part of the line, so kept lines are copied back unchanged; a last
        // line without a break ends at the end of the text.
        size_t next = end == std::string::npos ? all.size() : end + 1;
        std::string line = all.substr(at, next - at);
        at = next;
        size_t equals = line.find('=');
        int place = equals == std::string::npos ? -1 : PlaceOfKey(line.substr(0, equals));
        // GetScore gives 0 for -1 as well, so the test on place below is what preserves unrelated
        // lines. Places at or past mCount also count as empty: in a list of 100, a SCORE100 line
        // is dropped.
        bool filled = GetScore(place) != 0;
        if (place >= 0 && !filled) continue;
        kept += line;
    }
    IOBuffer out;
    if (!kept.empty()) out.WriteRaw(kept.data(), static_cast<int>(kept.size()));
    out.CommitFile(mFileName);
}

// Returns the first empty place or the first one whose score is strictly worse, so a tie ranks
// behind the older entry. Where lower is better and the list holds 500 and 700, 600 gets place 1
// and another 700 gets place 2. A full list with nothing worse gives -1.
int HighScoreList::PlaceFor(int score)
{
    for (int p = 0; p < mCount; p++)
    {
        int old = GetScore(p);
        if (old == 0) return p;
        if (mLowerIsBetter ? old > score : old < score) return p;
    }
    return -1;
}

int HighScoreList::AddScore(String name, int score)
{
    int place = PlaceFor(score);
    if (place < 0) return -1;
    MakePlaces();
    // Moves entries down from the end so that each is copied before it is overwritten; in a full
    // list the last one falls off. Adding 600 to 500 and 700 moves 700 to place 2 and frees place
    // 1.
    for (int i = mCount - 1; i > place; i--)
    {
        mNames[i] = mNames[i - 1];
        mScores[i] = mScores[i - 1];
    }
    mNames[place] = name;
    mScores[place] = score;
    return place;
}

bool HighScoreList::IsHighScore(int score)
{
    return PlaceFor(score) >= 0;
}

String HighScoreList::GetName(int place)
{
    if (place < 0 || place >= mCount) return String("");
    return mNames ? mNames[place] : String();
}

// Answers 0 for a place out of range and for a list without arrays, so callers can treat both as
// empty without checking first.
int HighScoreList::GetScore(int place)
{
    if (place < 0 || place >= mCount || !mScores) return 0;
    return mScores[place];
}

String BestListFile(int n)
{
    return Sprintf("sandbox://HS64_%d.HS", n);
}

// ---------------------------------------------------------------------------------------------
// Game data
// ---------------------------------------------------------------------------------------------

namespace
{

// Guards the per-level arrays: the win and best-time methods index them with a number from their
// caller, and must return before touching them when this is false.
bool IsBuiltInSlot(int n)
{
    return n >= 0 && n < kBuiltInLevels;
}

int CountFlags(bool const (&flags)[kBuiltInLevels])
{
    int count = 0;
    for (bool flag : flags)
        if (flag) count++;
    return count;
}

// Points are written as whole numbers, truncated: "x,y".
String PointText(ZarnPoint p)
{
    return Sprintf("%d,%d", TruncateToInt(p.x), TruncateToInt(p.y));
}

}  // namespace

void MyApp::LoadGameData()
{
    ::Settings& store = mSettingsStore;
    // The four button defaults are measured back from the right edge, so they move with the width,
    // while the joypad's is fixed at the left. At a width of 569, Jump defaults to x 532 and Shoot
    // to 462.
    float w = SafeArea().w;
    mAutofix = store.GetBool(String("Autofix"), true);
    mUseJoypad = store.GetBool(String("Usejoypad"), true);
    // The defaults are the centres of the play screen's control rectangles.
    mJoypadPosition = store.GetPoint(String("ControlPos_Joypad"),
                                     ZarnPoint(2.0f + 191.0f / 2.0f, 242.0f + 33.0f));
    mJumpPosition = store.GetPoint(String("ControlPos_Jump"), ZarnPoint(w - 70.0f + 33.0f, 275.0f));
    mShootPosition =
        store.GetPoint(String("ControlPos_Shoot"), ZarnPoint(w - 140.0f + 33.0f, 275.0f));
    mRocketPosition =
        store.GetPoint(String("ControlPos_Rocket"), ZarnPoint(w - 105.0f + 33.0f, 220.0f));
    mRocketUpPosition =
        store.GetPoint(String("ControlPos_RocketUp"), ZarnPoint(w - 70.0f + 33.0f, 165.0f));
    mHiliteLevel = store.GetInt(String("Hilite_Level"), 0);
    mRememberName = store.GetString(String("Remember_Name"), String("ROBOT"));
    for (int n = 0; n < kBuiltInLevels; n++)
    {
        mWon[n] = store.GetBool(Sprintf("WIN_%d", n), false);
        mNoDying[n] = store.GetBool(Sprintf("WIN_NODYING_%d", n), false);
        mKillEverything[n] = store.GetBool(Sprintf("WIN_KILLEVERYTHING_%d", n), false);
        mGotEverything[n] = store.GetBool(Sprintf("WIN_GOTEVERYTHING_%d", n), false);
    }
    for (int n = 0; n < kBuiltInLevels; n++)
    {
        mBestLists[n].mLowerIsBetter = true;
        // The count has to be set before Load, which reads only that many places; setting it
        // afterwards would throw the loaded entries away.
        mBestLists[n].SetScoreCount(100);
        mBestLists[n].Load(BestListFile(n));
    }
}

void MyApp::SaveGameData()
{
    ::Settings& store = mSettingsStore;
    store.SetInt(String("Hilite_Level"), mHiliteLevel);
    store.SetBool(String("Autofix"), mAutofix);
    store.SetBool(String("Usejoypad"), mUseJoypad);
    store.SetString(String("ControlPos_Joypad"), PointText(mJoypadPosition));
    store.SetString(String("ControlPos_Jump"), PointText(mJumpPosition));
    store.SetString(String("ControlPos_Shoot"), PointText(mShootPosition));
    store.SetString(String("ControlPos_Rocket"), PointText(mRocketPosition));
    store.SetString(String("ControlPos_RocketUp"), PointText(mRocketUpPosition));
    store.SetString(String("Remember_Name"), mRememberName);
    // Each best list goes to its own file, while the other values here go into the settings store.
    // SaveSettings therefore comes last, after every value has been set.
    for (HighScoreList& list : mBestLists) list.Save();
    for (int n = 0; n < kBuiltInLevels; n++)
    {
        store.SetBool(Sprintf("WIN_%d", n), mWon[n]);
        store.SetBool(Sprintf("WIN_NODYING_%d", n), mNoDying[n]);
        store.SetBool(Sprintf("WIN_KILLEVERYTHING_%d", n), mKillEverything[n]);
        store.SetBool(Sprintf("WIN_GOTEVERYTHING_%d", n), mGotEverything[n]);
    }
    SaveSettings();
}

// ---------------------------------------------------------------------------------------------
// Winning
// ---------------------------------------------------------------------------------------------

void MyApp::WinLevel(int n)
{
    // A slot outside the built-in levels (a damaged save, a tool's own level) marks nothing.
    if (!IsBuiltInSlot(n)) return;
    // The flag is set before counting, so this win is included. Winning the same level again
    // leaves the count unchanged, but once a threshold is reached every further win requests the
    // achievement again.
    mWon[n] = true;
    int count = CountFlags(mWon);
    if (count >= 6) GetAchievement(String("CatLady"));
    if (count >= 10) GetAchievement(String("UltraCatLady"));
}

void MyApp::WinLevelNoDying(int n)
{
    if (!IsBuiltInSlot(n)) return;
    // A win without dying also counts as a plain win, so WinLevel marks it and may request its own
    // achievements first. The two methods below do the same.
    WinLevel(n);
    GetAchievement(String("SmartAlgorithm"));
    mNoDying[n] = true;
    int count = CountFlags(mNoDying);
    if (count >= 6) GetAchievement(String("ArtificialIntelligence"));
    if (count >= 10) GetAchievement(String("CloudBackup"));
}

void MyApp::WinLevelGotEverything(int n)
{
    if (!IsBuiltInSlot(n)) return;
    WinLevel(n);
    mGotEverything[n] = true;
    if (CountFlags(mGotEverything) >= 10) GetAchievement(String("Gatherbot"));
}

void MyApp::WinLevelKillEverything(int n)
{
    if (!IsBuiltInSlot(n)) return;
    WinLevel(n);
    GetAchievement(String("Killbot"));
    mKillEverything[n] = true;
    if (CountFlags(mKillEverything) >= 10) GetAchievement(String("DeathzoneKillbot"));
}

void MyApp::AddBestTime(int n, int time)
{
    if (!IsBuiltInSlot(n)) return;
    // Changes only the list in memory; the file is written by SaveGameData. A time too slow for a
    // full list is dropped without notice.
    mBestLists[n].AddScore(mRememberName, time);
}

bool MyApp::GetAchievement(String id)
{
    // The achievement is only looked up; nothing in the game stores a progress.
    gSocial.GetAchievement(id);
    // Counts requests for each id, not unlocks, so repeated wins keep raising it. An id seen for
    // the first time starts from 0.
    mAchievementRequests[std::string(id.c())] += 1;
    return true;
}

void MyApp::SubmitHighScore(String board, String player, int score)
{
    gSocial.SubmitScore(board, player, score);
}
