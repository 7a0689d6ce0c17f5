// The replay verifier: plays a recording back through the real world and checks, update by
// update, that the game does what the recording says (update numbers, events, keyframe hashes
// and level timers, or the state lines of text recordings, saves and restores).
//
// The world reaches these hooks through the recorder hub (recorder.h) while ReplayActive() is
// true. The first difference ends the replay through ReplayFinish: the headless verifier prints
// its report and ends the process with exit code 1; reaching the recording's last record ends
// it with 0. Opening failures print one line and make ReplayOpen return false (the driver then
// ends with 2).
//
// Switches (environment):
//   QJT_REPLAY_INPUTS       replay the inputs without judging the play (no keyframes, state
//                           lines of 'T' records or events compared)
//   QJT_REPLAY_DIRMOD       "n:letters": the drip-boss direction letters for the restore of
//                           save n
//   QJT_REPLAY_IGNORE_TIMER keyframes compare the state hash only, not the level timer
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/zarn_string.h"
#include "replay/replay_records.h"

class World;

// Opens a recording for the verifier; false (after one printed line) when it cannot be replayed.
bool ReplayOpen(char const* path);
bool ReplayActive();
// The recording's file name.
String ReplayFileName();
// A header value, or the default when the key is absent.
String ReplayHeader(char const* key, char const* fallback);

void ReplayLevelStarted(World* world);
void ReplayWorldUpdateStart(World* world);
bool ReplayActions(World* world, uint32_t* mask);
// The input's key injection: the bound keys carry the recorded key masks (key-mask recordings)
// or nothing (action-mask recordings).
void ReplayKeys(char* keys, char const* previous);
void ReplayEvent(World* world, char const* name);
String ReplaySaveIdentity(int* number);
void ReplaySaved(String path);
void ReplayEndTick(World* world);
void ReplayRestored(World* world);
// The save number of the last restore, with its direction letters in dirmod.
int ReplayLastRestore(String* dirmod);
// The drip-boss direction letters to apply after save `save` was restored into world: true
// when the replay has letters to give and the world has drip bosses.
bool ReplayDripBossLetters(World* world, int save, String* letters);
void LookAhead();

// Ends the replay: the verifier prints its report and ends the process (exit 0 when passed, 1
// when failed); in viewer mode the outcome is stored. format may be null.
void ReplayFinish(bool passed, char const* format, ...);
// The verifier's report, as ReplayFinish prints it.
std::string ReplayReport(bool passed, std::string const& message);
// The report's level line: "REPLAY   level: <title> by <author> (plaz <id>), seed <seed>\n",
// without the author's or the service number's part when that is empty.
std::string ReplayLevelLine(std::string const& title, std::string const& author,
                            std::string const& plazId, std::string const& seed);

// Empty when the keyframe of the record matches the world.
std::string CheckKeyframe(ReplayRecord const& record, World* world);
// The differing words of two state lines, each on a line of its own; empty when the first seven
// words agree.
std::string DescribeStateDifference(std::string const& recorded, std::string const& replayed);
void CompareEvents(int update, std::vector<std::string> const& recorded);
