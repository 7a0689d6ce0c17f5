// Social_Core: the platform layer's connection to an online score and achievement service.
//
// This platform has no such service: every operation answers at once with a fixed value and
// reaches nothing, so the score boards and achievements of Social (app/zarn_social.h) always work
// from their local files. The application pumps the core once per update.
//
// The operations that only make sense with a connection (showing the service's boards and
// achievements, submitting to them) must only be called while IsConnected() is true; since it
// never is here, they are never reached. The core counts the calls that arrive anyway, so that a
// caller's guard can be checked.
#pragma once

namespace Social_Core
{

void Startup();
void Shutdown();
void SignOut();
void Pump();
// Always false on this platform.
bool IsConnected();
bool IsConnecting();
// The player's name on the service: always the empty text, never null.
char const* GetPlayerName();

// --- Need a connection ---
void ShowScores();
void ShowAchievements();
void SubmitScore(char* board, int score);
void SubmitAchievement(char* name, float progress);

// Calls of the four operations above since the process started.
int CallsNeedingConnection();

}  // namespace Social_Core
