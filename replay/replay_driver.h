// The replay driver: the part of the headless replay verifier that runs the game. When
// QJT_REPLAY names a recording at start-up, StartReplay opens it and adds a ReplayDriver to the
// application's background objects. The driver waits until the application has loaded, ends
// whatever level start-up opened (update 30), writes the recorded level into the sandbox and
// starts it in a new game (update 90), and from then on does between updates what the player
// did: it names the save files, makes the saves the recording made between two updates, restores
// saves where the recording restored them, and fails the replay when it stops making progress.
//
// Exit codes: 0 the recording's last record was reached, 1 any difference, a missing level
// copy, a redone save with another number or a stall, 2 the recording cannot be opened.
//
// The level the replay plays is only ever written to "sandbox://replay_level.wumble"; the
// recorded level path is never a place the driver writes to. The level copy is read from the
// recording's folder: "levels/<level_hash>.zibble", else "levels/<hash>.wumble" (level_copy),
// where the hash must be hexadecimal digits and the copy name a plain file name.
//
// Main thread only.
#pragma once

#include <string>

#include "app/zarn_cpu.h"
#include "engine/zarn_string.h"

// Where the replay writes the level it plays.
constexpr char const* kReplayLevelPath = "sandbox://replay_level.wumble";

class ReplayDriver : public CPU
{
public:
    ReplayDriver() = default;
    void Update() override;
    void StartLevel();

    int frames = 0;
    int restoreWait = -1;

    // --- The running game, through the level session ---
    // A game is running.
    virtual bool HasGame();
    // The file under "sandbox://" the game's next save writes ("" for none).
    virtual void SetGameSaveName(String const& name);
    // Saves the running game now.
    virtual void SaveRunningGame();
    // Ends whatever level runs.
    virtual void GoIdle();
    // Starts a new game named by levelPath with the save name, and a world that loads the level
    // file (old-version reading when asked).
    virtual void StartGame(String levelPath, String saveName, String levelFile, bool oldVersion);
    // Starts a new game that resumes the save gTempSaveName names, else the level path.
    virtual void ResumeGame(String levelPath, String saveName);
};

// Opens QJT_REPLAY's recording and adds the driver; the process ends with 2 when the recording
// cannot be opened. Nothing when QJT_REPLAY is unset or empty.
void StartReplay();
// The level file's bytes of the replay: the level copy (QJT_REPLAY_LEVEL names another file);
// a missing or empty copy fails the replay.
std::string ReplayLevelCopy();
// The level copy's path beside the recording; empty when the header's names are not safe.
std::string LevelCopyPath();
// The path the game names its level by. The recorded path is only reported: the replay's level
// lives at kReplayLevelPath, a fixed name of its own.
String ReplayLevelAtRecordedPlace(std::string const& bytes);
// "replay_" + n + ".sav".
String ReplaySaveFileName(int n);
// Makes the save the recording made between two updates.
void ReplayRedoBetweenSave(ReplayDriver& driver);
// Fails the replay after 1201 driver updates without progress.
void ReplayCheckStall();
// Hexadecimal digits only (1 to 8 of them).
bool IsLevelHashText(std::string const& text);
// Makes the header's "game_type", when it is 0 or more, the application's game type.
void ApplyReplayGameType();
// Applies a "<w>x<h>" resolution header: the camera width when both are above 0.
void ApplyReplayResolution(std::string const& resolution);
