/*
 * Keeps score boards and achievements in two vectors in memory and mirrors them to files. Go fills
 * the vectors from disk; after that the queries read memory only. Each submission updates memory
 * first, then rewrites the whole file of that board or of all achievements, and last passes the
 * value to the platform service if it is connected. The write functions and LoadLocalData must
 * agree on the order of the fields.
 */
#include "app/zarn_social.h"

#include <algorithm>

#include "app/zarn_app.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "platform/os_social.h"

Social gSocial;

namespace
{

constexpr char const* kAchievementFile = "_achievements.dat";

// Builds a new String from the characters, so lowering the case cannot touch the caller's text.
// Boards match ignoring case, so "Main" and "MAIN" must lead to one file.
String LowerCase(String text)
{
    String lower = String(text.c());
    lower.Lowercase();
    return lower;
}

// A damaged file may claim more entries than it holds: reading stops at the end of the bytes.
int SafeCount(IOBuffer& in, int entrySize)
{
    int n = in.ReadInt();
    if (n <= 0) return 0;
    int left = in.GetLength() - in.GetCursor();
    // With entries of at least 9 bytes and 30 bytes left, a claimed count of 1000 becomes 3.
    return std::min(n, left / entrySize);
}

}  // namespace

Social::~Social()
{
    if (mStarted) Stop();
}

// Repeated calls only fetch the name again; startup and loading wait for mStarted to be cleared.
void Social::Go()
{
    if (!mStarted)
    {
        mStarted = true;
        Social_Core::Startup();
        LoadLocalData();
    }
    mName = String(Social_Core::GetPlayerName());
}

// A second call skips Shutdown. The boards and achievements stay in memory until the next load.
void Social::Stop()
{
    if (mStarted) Social_Core::Shutdown();
    mStarted = false;
    mName = String("");
}

void Social::Pump()
{
    Social_Core::Pump();
}

// Clears mStarted, so the next Go starts the service and reads the local files again.
void Social::SignOut()
{
    Social_Core::SignOut();
    mStarted = false;
    mName = String("");
}

bool Social::IsConnected()
{
    return Social_Core::IsConnected();
}

bool Social::IsConnecting()
{
    return Social_Core::IsConnecting();
}

bool Social::ShowScores()
{
    if (!IsConnected()) return false;
    Social_Core::ShowScores();
    return true;
}

bool Social::ShowAchievements()
{
    if (!IsConnected()) return false;
    Social_Core::ShowAchievements();
    return true;
}

// The user name is kept once taken, so a later change of it shows only after mName is cleared or
// refreshed. Without an application the name stays empty and the next call tries again.
String Social::GetName()
{
    if (mName.IsUnset() || mName.Len() == 0)
        mName = gAppPtr ? String(gAppPtr->mUserName.c()) : String("");
    return String(mName.c());
}

// The pointer leads into the vector and is invalid once a board is added or the boards are
// cleared.
Social::Leaderboard* Social::FindBoard(String const& board)
{
    for (Leaderboard& b : mBoards)
        if (b.name.CompareI(board.c()) == 0) return &b;
    return nullptr;
}

Social::Achievement* Social::FindAchievement(String const& name)
{
    for (Achievement& a : mAchievements)
        if (a.name.CompareI(name.c()) == 0) return &a;
    return nullptr;
}

void Social::SubmitScore(String board, String name, int score)
{
    if (score < 1) return;
    SubmitLocalScore(board, name, score);
    if (IsConnected()) Social_Core::SubmitScore(board.c(), score);
}

void Social::SubmitLocalScore(String board, String name, int score)
{
    Leaderboard* b = FindBoard(board);
    if (!b)
    {
        mBoards.push_back(Leaderboard{String(board.c()), {}});
        b = &mBoards.back();
    }
    HighScore entry{String(name.c()), score};
    // Finds the first entry that is not better, so a new score goes ahead of equal ones. With 90,
    // 70, 50, a new 70 lands at index 1. On a full board the last entry drops out, which may be
    // the new one.
    auto at = std::find_if(b->scores.begin(), b->scores.end(),
                           [score](HighScore const& h) { return h.score <= score; });
    b->scores.insert(at, entry);
    while (static_cast<int>(b->scores.size()) > kBoardSize) b->scores.pop_back();
    // The file name comes from the lowered key, while the file's content keeps the spelling the
    // board was first given.
    WriteBoard(*b, LowerCase(board));
}

void Social::WriteBoard(Leaderboard const& board, String const& fileKey)
{
    IOBuffer out;
    out.WriteString(board.name);
    out.WriteInt(static_cast<int>(board.scores.size()));
    for (HighScore const& h : board.scores)
    {
        out.WriteString(h.name);
        out.WriteInt(h.score);
    }
    MakeDirectory(String("social://"));
    out.CommitFile(Sprintf("social://_scores.%s.dat", fileKey.c()));
}

void Social::WriteAchievements()
{
    IOBuffer out;
    out.WriteInt(static_cast<int>(mAchievements.size()));
    for (Achievement const& a : mAchievements)
    {
        out.WriteString(a.name);
        out.WriteFloat(a.progress);
    }
    MakeDirectory(String("social://"));
    out.CommitFile(String("social://") + kAchievementFile);
}

// The service gets the clamped value as submitted, not the stored best: with 0.8 stored,
// submitting 0.5 leaves 0.8 locally but sends 0.5.
void Social::SubmitAchievement(String name, float progress)
{
    progress = std::min(std::max(progress, 0.0f), 1.0f);
    SubmitLocalAchievement(name, progress);
    if (IsConnected()) Social_Core::SubmitAchievement(name.c(), progress);
}

bool Social::SubmitLocalAchievement(String name, float progress)
{
    Achievement* a = FindAchievement(name);
    if (!a)
    {
        // Starts at 0, so a first submission of 0 creates the entry yet answers false.
        mAchievements.push_back(Achievement{String(name.c()), 0.0f});
        a = &mAchievements.back();
    }
    float old = a->progress;
    a->progress = std::max(old, progress);
    bool raised = a->progress > old;
    WriteAchievements();
    return raised;
}

float Social::GetAchievement(String name)
{
    Achievement* a = FindAchievement(name);
    return a ? a->progress : 0.0f;
}

void Social::GetAllAchievements(Array<String>& names, Array<float>& progress)
{
    names.Reset();
    progress.Reset();
    for (Achievement const& a : mAchievements)
    {
        names.Add(a.name);
        progress.Add(a.progress);
    }
}

bool Social::DoesLeaderboardExist(String board)
{
    return FindBoard(board) != nullptr;
}

void Social::GetAllScores(String board, Array<String>& names, Array<int>& scores)
{
    names.Reset();
    scores.Reset();
    Leaderboard* b = FindBoard(board);
    if (!b) return;
    for (HighScore const& h : b->scores)
    {
        names.Add(h.name);
        scores.Add(h.score);
    }
}

bool Social::IsHighScore(String board, int score, int top)
{
    Leaderboard* b = FindBoard(board);
    // This test comes first, so a missing or empty board accepts any score, even when top is 0 or
    // less.
    if (!b || b->scores.empty()) return true;
    if (top <= 0) return false;
    int passed = 0;
    for (HighScore const& h : b->scores)
    {
        // A tie counts. With 90, 70, 50 and top 2, a 70 passes; a 60 falls behind two entries and
        // fails. A board with fewer than top entries accepts every score.
        if (score >= h.score) return true;
        if (++passed >= top) return false;
    }
    return true;
}

void Social::ResetLocalData()
{
    // Achievements are kept. The next score for a board starts it from nothing, and its file is
    // then rewritten with that score alone.
    mBoards.clear();
}

void Social::LoadLocalData()
{
    // Clearing first lets the load be repeated without doubling entries.
    mBoards.clear();
    mAchievements.clear();
    MakeDirectory(String("social://"));
    Array<String> files;
    EnumDirectoryFiles(String("social://"), files);
    for (int i = 0; i < files.Size(); i++)
    {
        String file = files[i];
        IOBuffer in;
        if (file.CompareI(kAchievementFile) == 0)
        {
            in.SetFileSource((String("social://") + kAchievementFile).c());
            // Each achievement takes at least a text frame (5 bytes) and a float.
            int m = SafeCount(in, 9);
            for (int k = 0; k < m && !in.IsError(); k++)
            {
                Achievement a;
                a.name = in.ReadString();
                a.progress = in.ReadFloat();
                mAchievements.push_back(a);
            }
            continue;
        }
        // Every file other than the achievement file is read as a board, whose name comes from the
        // content, not from the file name.
        in.SetFileSource((String("social://") + file).c());
        Leaderboard board;
        board.name = in.ReadString();
        // Entries are taken in file order without sorting, so the file must already hold them best
        // first.
        int n = std::min(SafeCount(in, 9), kBoardSize);
        for (int k = 0; k < n && !in.IsError(); k++)
        {
            HighScore h;
            h.name = in.ReadString();
            h.score = in.ReadInt();
            board.scores.push_back(h);
        }
        mBoards.push_back(board);
    }
}
