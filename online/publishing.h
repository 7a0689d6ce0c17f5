// Publishing records of the player's own levels, the level fingerprint, and the bookkeeping
// that keeps a level's publishing files in step with it (test-play wins, new names, deletion,
// copies brought in from the level-sharing service).
//
// A record lives in "sandbox://PUBLISHING64\NAME.txt": one "key=value\n" line per value, in
// three blocks written only under their condition and in this order:
//   live    (live >= 0)        live, livestatus, liveworld, livename, livetags
//   upload  (upload >= 0)      upload, uploadstatus, uploadworld, uploadname, uploadtags,
//                              reason, reasonshown
//   tested  (testedworld != 0) testedworld, testedwin, testeddied
// Numbers in decimal, bools '0' or '1', texts with line feeds turned into spaces and carriage
// returns dropped. A record without any block has no file.
//
// Publishing states: 0 not tested, 1 tested, 2 this version waits for review, 3 this version
// is live. Main thread only; records are built from the file, changed, saved and dropped
// within one call.
#pragma once

#include <string>

#include "engine/zarn_string.h"

class World;

// The identity of one version of a level: content hash (30 bits, 0 for no readable level),
// the name stored in the file and the tag mask.
struct LevelFingerprint
{
    int hash = 0;
    String name = String("");
    long long tags = 0;

    // Equal hashes and masks, names equal ignoring the case of A-Z.
    bool Matches(LevelFingerprint const& other) const;
};

class LevelPublishing
{
public:
    // The record as stored, or the initial record when there is no file.
    explicit LevelPublishing(String name);

    void Save();
    // live when livestatus is "live" (any case), else -1.
    int PublishedID() const;
    // The version was won in a test play and its validation recording exists.
    bool Tested(LevelFingerprint const& fp) const;
    int State(LevelFingerprint const& fp) const;
    int State() const;
    // Applies one answer "[ID]..[/ID][STATUS]..[/STATUS][STATUSREASON]..[/STATUSREASON]";
    // true when the record changed (the caller then saves it).
    bool Heard(String const& answer);

    String name;
    int live = -1;
    String livestatus = String("");
    LevelFingerprint liveFingerprint;
    int upload = -1;
    String uploadstatus = String("");
    LevelFingerprint uploadFingerprint;
    String reason = String("");
    bool reasonshown = false;
    int testedworld = 0;
    int testedwin = 0;
    bool testeddied = false;
};

String PublishingRecordFile(String const& name);
// The fingerprint of the level's current file.
LevelFingerprint MyLevelFingerprint(String const& name);

// Notes a test-play win (the world calls it when a level is won): the recording being
// written, the level, its update count and died flag, and the level's fingerprint now.
void PublishingTestWon(World* world);
// Turns a noted win into a validation recording and a tested record once its recording is
// finished; the bridge calls it on every update while a win waits.
void HarvestTestWin();
// Moves a level's publishing files to a new name (each copied, read back, then removed).
void PublishingRenamed(String const& oldName, String const& newName);
// Copies one file whole; true when the copy holds the same bytes (an empty source copies
// nothing and counts as done).
bool CopyPublishingFile(String const& from, String const& to);
void PublishingTrashed(String const& name);
void PublishingCopiedToEdit(String const& name, int id);
void PublishingImport(String const& name, std::string const& bytes, int id, bool reset);
