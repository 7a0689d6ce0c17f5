// The won-run upload queue and the best-time messages (see highscores.h).
#include "online/highscores.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "app/zarn_app.h"
#include "app/zarn_cpu.h"
#include "app/zarn_services.h"
#include "app/zarn_settings.h"
#include "engine/zarn_appclock.h"
#include "engine/zarn_files.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_graphics.h"
#include "online/internal/online_text.h"
#include "online/my_levels.h"
#include "online/plazzo.h"
#include "replay/recording_writer.h"
#include "webmenu/webmenu_bridge.h"

namespace
{

using onlinetext::UpperAscii;

// One text line per unsent win, "level ticks recording", so "12 1500 name" is a win of level 12 in
// 1500 ticks. SavePending writes it and HighscoresStart reads it back; the two must agree on the
// layout.
constexpr char kPendingFile[] = "sandbox://highscores.pending";
// The wait after a failed upload that may still succeed, counted in calls of the update counter:
// an answer handled at update 1000 is tried again from update 4000.
constexpr int kRetryUpdates = 3000;
constexpr char kCheckedText[] = "YOUR TIME WILL APPEAR IN THE BEST TIMES ONCE IT HAS BEEN CHECKED";

// One win per level. State 0 waits to be sent, 1 is sent and awaits its answer, 2 was kept by the
// service, 3 was dropped or couldn't count, and 4 was refused, with the cause in reason. A
// temporary failure leads from 1 back to 0; 0 and 1 are the states that survive in the pending
// file.
struct Win
{
    std::string recording;
    int ticks = 0;
    int state = 0;
    int retryAt = 0;
    String reason = String("");
    unsigned serial = 0;  // the upload this win is (or will be) answered by
};

// What a finished upload leaves for the main thread. The serial is copied from the win at sending
// time, so HighscoresUpdate can tell whether the answer still concerns the win now stored for that
// level.
struct Answer
{
    int status = 0;
    bool stored = false;
    std::string error;
    unsigned serial = 0;
};

// The flag known separates a level whose answer came back with an empty list from one that was
// never answered.
struct LevelTimes
{
    bool known = false;
    std::vector<BackendHighscore> times;
};

class HighscoreSender : public CPU
{
public:
    void Update() override { HighscoresUpdate(AppUpdateCount(), BackendSendRun); }
};

// Wins are read and written without the lock, so they belong to the main thread. Upload and
// best-times completions may run on workers and therefore touch just gAnswers and gTimes, under
// gLock.
std::map<int, Win> gWins;
std::map<int, Answer> gAnswers;
std::map<int, LevelTimes> gTimes;
int gLock = -1;
// Raised for each new win and again for each sending, so a retry never shares a number with the
// attempt before it.
unsigned gSerial = 0;
HighscoreSender* gSender = nullptr;

// The lock is made on the main thread (start-up, a win, a best-times question) before any
// worker can reach it, so no two threads ever race to make it.
void MakeLock()
{
    if (gLock < 0) gLock = CreateThreadLock();
}

class Locked
{
public:
    Locked()
    {
        // Before MakeLock has run there is nothing to take, so the guard does nothing and early
        // questions such as TimesOf still work.
        if (gLock >= 0) ThreadLock(gLock);
    }
    ~Locked()
    {
        if (gLock >= 0) ThreadUnlock(gLock);
    }
};

bool LoggedIn()
{
    return gAppPtr && gAppPtr->mSessionToken.Len() > 0;
}

void MakeSender()
{
    // Without an app object nothing is made, and a later win can try again; once made, the sender
    // isn't added twice.
    if (gSender || !gAppPtr) return;
    gSender = new HighscoreSender();
    gAppPtr->mBackgroundObjects.Add(gSender);
}

// A recording's name as the queue keeps it: a plain file name, no folder, no blank.
bool PlainRecordingName(std::string const& name)
{
    // The name gets joined to the recording folder and is also read back with a blank-delimited
    // scan, so separators and blanks would break one or the other.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\ \t") == std::string::npos &&
           IsSafeRelativePath(FromStdString(name));
}

// Hands out a copy made under the lock, so callers can walk the list while a worker replaces the
// stored one.
LevelTimes TimesOf(int level)
{
    Locked lock;
    auto found = gTimes.find(level);
    return found == gTimes.end() ? LevelTimes() : found->second;
}

}  // namespace

void HighscoresStart()
{
    MakeLock();
    if (!IsBackendPlazzo() || Rec3Folder().Len() == 0 || !DoesFileExist(String(kPendingFile)))
        return;
    std::string text = ReadWholeFile(String(kPendingFile));
    for (std::string const& line : onlinetext::Lines(text))
    {
        int level = 0;
        int ticks = 0;
        char name[256] = {0};
        // The width 255 leaves room for the terminating zero in name. Lines that don't give all
        // three values are skipped, and when a level appears twice the later line wins.
        if (std::sscanf(line.c_str(), "%d %d %255s", &level, &ticks, name) != 3 || level < 1)
            continue;
        if (!PlainRecordingName(name)) continue;
        Win win;
        win.recording = name;
        win.ticks = ticks;
        win.serial = ++gSerial;
        gWins[level] = win;
        GameLog(
            "Highscores: the win of level %d (%d ticks, %s) from an earlier session is still to be sent",
            level, ticks, name);
    }
    if (!gWins.empty()) MakeSender();
}

// Queues the win but sends nothing: the recording is still open here, and HighscoresUpdate picks
// it up once it is finished. The checks run from general to specific, and the first that fails
// gives the logged reason.
void HighscoreWon(World* world)
{
    MakeLock();
    int level = gPlazzo ? gPlazzo->communityLevelID : -1;
    char const* reason = nullptr;
    if (!gPlazzo || level < 1)
        reason = "not a community level";
    else if (!IsBackendPlazzo())
        reason = "no backend";
    else if (gPlazzo->testPlayLevel.Len() > 0)
        reason = "a test play";
    else if (Rec3Folder().Len() == 0 || Rec3OpenName().Len() == 0 || !world)
        reason = "not recorded";
    int ticks = world ? world->shownTime : 0;
    if (!reason)
    {
        LevelTimes times = TimesOf(level);
        if (times.known)
        {
            // Compares with the fifth listed time: if that is 1500 ticks, 1499 is fast and 1500
            // isn't. With fewer than five entries each time counts as fast.
            bool fast = times.times.size() < 5 || ticks < times.times[4].ticks;
            unsigned long long tags = std::strtoull(
                ToStdString(BackendPlazzoListing(level, "TAGS")).c_str(), nullptr, 10);
            // A slow win is turned away just when the player died or tag bit 63 is set; otherwise
            // it is still sent. The world can't be null here, as that already set a reason.
            if (!fast && (world->hasDied || (tags >> 63) != 0))
                reason = "too slow for the best times";
        }
    }
    if (!reason)
    {
        auto found = gWins.find(level);
        // An equal time also keeps the waiting win. A win in any other state is replaced, and the
        // new serial makes a late answer to the old upload void.
        if (found != gWins.end() && found->second.state == 0 && found->second.ticks <= ticks)
            reason = "a faster one waits";
    }
    if (!reason && !PlainRecordingName(ToStdString(Rec3OpenName()))) reason = "not recorded";
    if (reason)
    {
        GameLog("Highscores: the win of level %d isn't sent: %s", level, reason);
        return;
    }
    Win win;
    win.recording = ToStdString(Rec3OpenName());
    win.ticks = ticks;
    win.serial = ++gSerial;
    gWins[level] = win;
    SavePending();
    GameLog("Highscores: the win of level %d (%d ticks, %s) is to be sent once the level ends%s",
            level, ticks, win.recording.c_str(), LoggedIn() ? "" : ", after a login");
    MakeSender();
}

// Applies the answers first, then starts uploads, so a win put back to state 0 is judged by its
// new retryAt in the same call. Answers are handled even when logged out; sending needs a login.
void HighscoresUpdate(int now, HighscoreSendRun const& send)
{
    std::map<int, Answer> answers;
    {
        Locked lock;
        // Swapping empties the shared map in one short step, so file writes and logging below
        // don't hold up a worker.
        answers.swap(gAnswers);
    }
    bool changed = false;
    for (auto const& [level, answer] : answers)
    {
        auto found = gWins.find(level);
        // The answer of an upload whose win a newer run has replaced belongs to nobody.
        if (found == gWins.end() || answer.serial != found->second.serial ||
            found->second.state != 1)
            continue;
        Win& win = found->second;
        char const* text = nullptr;
        if (answer.status == 200 || answer.status == 202)
        {
            win.state = answer.stored ? 2 : 3;
            text = answer.stored ? "kept, to be checked" : "not kept: it couldn't count";
        }
        else if (answer.status == 0 || answer.status == 401 || answer.status == 429 ||
                 answer.status >= 500)
        {
            win.state = 0;
            win.retryAt = now + kRetryUpdates;
            text = "again in a minute";
        }
        else
        {
            win.state = 4;
            win.reason = answer.error.empty() ? Sprintf("error %d", answer.status)
                                              : FromStdString(answer.error);
            WebMenuTell(FromStdString(
                UpperAscii("THE LEVEL SERVER DIDN'T TAKE YOUR TIME: " + ToStdString(win.reason))));
            text = "refused";
        }
        GameLog("Highscores: sent the win of level %d: %d %s: %s", level, answer.status,
                answer.error.c_str(), text);
        changed = true;
    }
    if (changed) SavePending();

    if (!LoggedIn()) return;
    std::string const open = ToStdString(Rec3OpenName());
    std::string const finished = ToStdString(Rec3LastFinished());
    for (auto& [level, win] : gWins)
    {
        if (win.state != 0 || now < win.retryAt) continue;
        // The recording is still being written; sending now would upload a part of it. The win
        // stays at state 0 and is looked at again on the next update.
        if (win.recording == open && win.recording != finished) continue;
        std::string bytes;
        if (PlainRecordingName(win.recording))
            bytes = ReadWholeFile(Rec3Folder() + String("/") + FromStdString(win.recording));
        // Covers an unfit name as well as a missing or empty file. The win is given up and taken
        // out of the pending file, or it would fail again on each update.
        if (bytes.empty())
        {
            win.state = 3;
            GameLog("Highscores: the win of level %d isn't sent: its recording %s can't be read",
                    level, win.recording.c_str());
            SavePending();
            continue;
        }
        // State and serial must be set before the call, because a failure known at once completes
        // inside send. The lock isn't held here either, since that completion takes it.
        win.state = 1;
        win.serial = ++gSerial;
        GameLog("Highscores: sending the win of level %d (%d ticks, %s, %d bytes)", level,
                win.ticks, win.recording.c_str(), static_cast<int>(bytes.size()));
        int const id = level;
        unsigned const serial = win.serial;
        send(level, bytes, [id, serial](int status, bool stored, std::string const& error) {
            Locked lock;
            gAnswers[id] = Answer{status, stored, error, serial};
        });
    }
}

// Rewrites the whole file from gWins. Wins in state 1 are included, so an upload cut off by the
// end of the program is sent again next session.
void SavePending()
{
    std::string text;
    for (auto const& [level, win] : gWins)
        if (win.state == 0 || win.state == 1)
            text += std::to_string(level) + " " + std::to_string(win.ticks) + " " + win.recording +
                    "\n";
    if (text.empty())
    {
        RemoveFile(String(kPendingFile));
        return;
    }
    IOBuffer out;
    out.WriteRaw(text.data(), static_cast<int>(text.size()));
    out.CommitFile(kPendingFile);
}

int HighscoresWaiting()
{
    int n = 0;
    for (auto const& entry : gWins)
        if (entry.second.state == 0 || entry.second.state == 1) ++n;
    return n;
}

void HighscoresDropWaiting()
{
    for (auto& [level, win] : gWins)
    {
        // An upload already under way can't be called back, so it stays and its answer is still
        // applied.
        if (win.state != 0) continue;
        win.state = 3;
        GameLog("Highscores: the win of level %d isn't sent: the player gave it up", level);
    }
    SavePending();
}

// An empty string means there is nothing to show: no win, a dropped one, or one already listed
// under the player's name, in any letter case, with the same ticks.
String HighscoreMessage(int level)
{
    auto found = gWins.find(level);
    if (found == gWins.end()) return String("");
    Win const& win = found->second;
    if (win.state == 4) return String("THE LEVEL SERVER DIDN'T TAKE YOUR TIME");
    if (win.state == 3) return String("");
    if (win.state == 0 && !LoggedIn()) return String("LOG IN TO KEEP YOUR TIME");
    if (LoggedIn())
    {
        std::string user;
        if (Settings* settings = AppSettings())
            user = ToStdString(settings->GetString(String("Game.Username"), String("")));
        for (BackendHighscore const& entry : TimesOf(level).times)
            if (UpperAscii(entry.player) == UpperAscii(user) && entry.ticks == win.ticks)
                return String("");
    }
    return String(kCheckedText);
}

// Fills each line with as many words as fit. With a measure that counts characters and width 10,
// "AB CDEFG HIJ" gives "AB CDEFG" and "HIJ". A single word wider than the limit gets a line of its
// own, uncut.
std::vector<std::string> HighscoreMessageLines(
    std::string const& text, float width, std::function<float(std::string const&)> const& measure)
{
    std::vector<std::string> lines;
    std::string line;
    std::string word;
    // The added blank ends the last word, so the loop needs no special case for it.
    std::string all = text + " ";
    for (char c : all)
    {
        if (c != ' ')
        {
            word += c;
            continue;
        }
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && measure(candidate) > width)
        {
            lines.push_back(line);
            line = word;
        }
        else
        {
            line = candidate;
        }
        word.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void DrawHighscoreMessage(String const& text, float x, float y, float width)
{
    if (!gBundle_Play || !gGraphicsPtr) return;
    Font& front = gBundle_Play->mFontScore;
    Font& back = gBundle_Play->mFontScoreBack;
    auto measure = [&front](std::string const& line) {
        return front.Width(StringUTF8(line.c_str()));
    };
    for (std::string const& line : HighscoreMessageLines(ToStdString(text), width, measure))
    {
        // The fonts are shared with other drawing, so their justification is put back after each
        // line.
        int const backJustification = back.mJustification;
        int const frontJustification = front.mJustification;
        back.mJustification = 0;
        front.mJustification = 0;
        gGraphicsPtr->SetColor(0.18f, 0.73f, 0.8f, 1.0f);
        back.Draw(StringUTF8(line.c_str()), x, y);
        gGraphicsPtr->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        front.Draw(StringUTF8(line.c_str()), x, y);
        back.mJustification = backJustification;
        front.mJustification = frontJustification;
        y += 10.0f;
    }
}

void AskHighscores(int level)
{
    if (level < 1 || !IsBackendPlazzo()) return;
    // The completion may run on a worker, so the lock has to exist before the request starts.
    MakeLock();
    BackendGetHighscores(level, [level](bool ok, std::vector<BackendHighscore> const& list) {
        // A failed request leaves an earlier list in place.
        if (!ok) return;
        Locked lock;
        gTimes[level] = LevelTimes{true, list};
    });
}

bool HighscoresKnown(int level)
{
    return TimesOf(level).known;
}

int HighscoreCount(int level)
{
    return static_cast<int>(TimesOf(level).times.size());
}

// Null outputs are skipped, and an index out of range leaves all of them untouched.
bool HighscoreEntry(int level, int i, String* name, int* ticks, std::string* run)
{
    LevelTimes times = TimesOf(level);
    if (i < 0 || i >= static_cast<int>(times.times.size())) return false;
    BackendHighscore const& entry = times.times[static_cast<size_t>(i)];
    if (name) *name = FromStdString(entry.player);
    if (ticks) *ticks = entry.ticks;
    if (run) *run = entry.run;
    return true;
}

// Formats minutes, seconds and hundredths, with hours in front from 180000 ticks (one hour at 50
// per second). One tick is two hundredths: 7525 gives "2:30:50" and 183025 gives "1:01:00:50".
String HighscoreTime(int ticks)
{
    int seconds = ticks / 50;
    char text[64];
    if (ticks < 180000)
        std::snprintf(text, sizeof text, "%d:%.2d", ticks / 3000, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%d:%.2d:%.2d", seconds / 3600, (seconds / 60) % 60,
                      seconds % 60);
    char hundredths[16];
    std::snprintf(hundredths, sizeof hundredths, ":%.2d", (ticks % 50) * 2);
    return FromStdString(std::string(text) + hundredths);
}

// Gives the number described at Win, or -1 when the level has no win.
int HighscoreState(int level)
{
    auto found = gWins.find(level);
    return found == gWins.end() ? -1 : found->second.state;
}

// gSerial keeps counting, so an answer to an upload from before the reset can't match a later win.
void ResetHighscoresForTesting()
{
    gWins.clear();
    {
        Locked lock;
        gAnswers.clear();
        gTimes.clear();
    }
    gSender = nullptr;
}
