// The won-run upload queue and the best-time messages.
//
// When the player wins a community level of the level-sharing service, the run's recording is
// offered to the service for the level's best times. The queue keeps one win per level
// (states: 0 waiting, 1 sending, 2 kept, 3 dropped, 4 refused); waiting and sending wins
// survive a restart in "sandbox://highscores.pending" (one line per win, ascending level id:
// "LEVEL TICKS RECORDING\n"; no file for an empty queue). The sender, an object in the
// application's background list, uploads a due win once its recording is finished and the
// player is logged in, and sorts the answers: 200/202 with stored true kept, 200/202 without
// it dropped, 0, 401, 429 and 5xx again in a minute (3000 updates), anything else refused.
//
// Threads: upload answers arrive on worker threads and only go into a map under the queue's
// lock; everything else runs on the main thread. The lock is made on the main thread before
// any upload starts. Every upload carries the serial of its win, so the answer for a win that
// a newer run has replaced in the meantime is ignored.
//
// Recording names are plain file names inside the recordings folder; a pending-file line
// naming anything else (a path, "..") is skipped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/zarn_string.h"
#include "online/backend_plazzo.h"

class World;

// The upload of one run: (level id, recording bytes, completion). The sender passes
// BackendSendRun; tests pass a fake.
using HighscoreSendRun =
    std::function<void(long long levelId, std::string const& recording, BackendSendDone done)>;

void HighscoresStart();
void HighscoreWon(World* world);
// One update of the sender at the application's update count now.
void HighscoresUpdate(int now, HighscoreSendRun const& send);
void SavePending();
int HighscoresWaiting();
void HighscoresDropWaiting();
String HighscoreMessage(int level);
// The message laid out in lines no wider than width, as measured (words are never split).
std::vector<std::string> HighscoreMessageLines(
    std::string const& text, float width, std::function<float(std::string const&)> const& measure);
// Draws the lines centred on x from y down, 10 units apart, with the play bundle's fonts.
void DrawHighscoreMessage(String const& text, float x, float y, float width);

void AskHighscores(int level);
bool HighscoresKnown(int level);
int HighscoreCount(int level);
bool HighscoreEntry(int level, int i, String* name, int* ticks, std::string* run);
String HighscoreTime(int ticks);

// For tests: a win's state (-1 for none) and a reset to the state before start-up.
int HighscoreState(int level);
void ResetHighscoresForTesting();
