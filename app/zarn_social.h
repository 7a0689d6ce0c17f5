// Social: the player's score boards and achievements, kept on the local disk under
// "social://" (one file per board, one file for all achievements). The platform has no score
// service (platform/os_social.h), so it is never connected and everything works from the local
// files; the operations of the service are only called while it reports a connection.
//
// Score file "social://_scores.<board in lower case>.dat" (IOBuffer framing): text board name;
// int32 N (0 to 25); N times text player name, int32 score, best first.
// Achievement file "social://_achievements.dat": int32 M; M times text name, float32 progress.
//
// There is one instance, gSocial; it is the application's social link (App::SetSocialLink),
// started by App::Go and stopped by App::Stop. Board and achievement names match ignoring case.
// Main thread only.
#pragma once

#include <vector>

#include "app/zarn_app_links.h"
#include "engine/zarn_array.h"
#include "engine/zarn_string.h"

class Social : public AppSocialLink
{
public:
    // The most entries a board keeps.
    static constexpr int kBoardSize = 25;

    struct HighScore
    {
        String name;
        int score = 0;
    };
    struct Leaderboard
    {
        String name;
        std::vector<HighScore> scores;  // best first
    };
    struct Achievement
    {
        String name;
        float progress = 0.0f;  // 0 to 1, only ever raised
    };

    Social() = default;
    ~Social() override;

    // Starts (loading the local data the first time after a stop) and refreshes the name.
    void Go() override;
    void Stop() override;
    void Pump() override;
    void SignOut();
    bool IsConnected();
    bool IsConnecting();
    // Shows the service's boards or achievements when connected; answers whether it did.
    bool ShowScores();
    bool ShowAchievements();
    // The stored name, filled from the application's user name when empty.
    String GetName();

    // A score below 1 is ignored; otherwise it goes into the local board.
    void SubmitScore(String board, String name, int score);
    void SubmitLocalScore(String board, String name, int score);
    // The progress is clamped to 0 to 1 and stored when higher.
    void SubmitAchievement(String name, float progress);
    // True when the stored progress went up; the file is rewritten in any case.
    bool SubmitLocalAchievement(String name, float progress);
    // The stored progress of the achievement, 0 when there is none.
    float GetAchievement(String name);
    void GetAllAchievements(Array<String>& names, Array<float>& progress);
    bool DoesLeaderboardExist(String board);
    void GetAllScores(String board, Array<String>& names, Array<int>& scores);
    // The score would be among the best top of the board (always for a missing or empty board).
    bool IsHighScore(String board, int score, int top);
    // Forgets the boards in memory; the files stay.
    void ResetLocalData();
    // Reads every board file and the achievement file of "social://".
    void LoadLocalData();

    bool mStarted = false;
    String mName;
    std::vector<Leaderboard> mBoards;
    std::vector<Achievement> mAchievements;

private:
    Leaderboard* FindBoard(String const& board);
    Achievement* FindAchievement(String const& name);
    void WriteBoard(Leaderboard const& board, String const& fileKey);
    void WriteAchievements();
};

extern Social gSocial;
