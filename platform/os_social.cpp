// Social_Core on a platform without a score service: fixed answers.
#include "platform/os_social.h"

#include <atomic>

namespace Social_Core
{

namespace
{
// Holds the only state behind these fixed answers: each of the four service calls adds one and
// ignores its arguments. Atomic, so calls from several threads all count; nothing sets it back to
// zero.
std::atomic<int> gCallsNeedingConnection{0};
}

void Startup() {}
void Shutdown() {}
void SignOut() {}
void Pump() {}
bool IsConnected()
{
    return false;
}
bool IsConnecting()
{
    return false;
}
char const* GetPlayerName()
{
    return "";
}

void ShowScores()
{
    gCallsNeedingConnection++;
}
void ShowAchievements()
{
    gCallsNeedingConnection++;
}
void SubmitScore(char*, int)
{
    gCallsNeedingConnection++;
}
void SubmitAchievement(char*, float)
{
    gCallsNeedingConnection++;
}

int CallsNeedingConnection()
{
    return gCallsNeedingConnection.load();
}

}  // namespace Social_Core
