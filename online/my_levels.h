// The player's own levels ("My levels"): one file per level in "sandbox://EXTRALEVELS64\",
// named after the level, either in the current level-file form ("NAME.zibble", the "VZDL"
// container) or in the older chunked form ("NAME.wumble", a SaveGame of version 16 whose root
// chunk's first child is the header chunk: int32 header value, String name, int64 tag mask,
// int32, bool, bool, int32). When both exist the ".zibble" file is the level.
//
// Everything that belongs to a level is named after it: its publishing record, validation
// recording and undo history in "sandbox://PUBLISHING64\" and its test-play save
// "sandbox://MLTEST-NAME.sav"; they follow the level when it gets a new name.
//
// Safety: a level file is never removed before its replacement has been written and read back
// (a full disk or a refused write leaves the old file where it was), and a new name that moved
// nothing is reported instead of carrying the publishing files away from their level.
//
// Main thread only. Operations that can fail for the player return an upper-case message,
// "" meaning success.
#pragma once

#include <string>
#include <vector>

#include "engine/zarn_string.h"

struct LevelFileParts;

// Paths of a level's files.
String MyLevelZibblePath(String const& name);
String MyLevelWumblePath(String const& name);
String ValidationRecordingFile(String const& name);
String UndoHistoryFile(String const& name);
String TestPlaySaveFile(String const& name);
constexpr char kMyLevelsFolder[] = "sandbox://EXTRALEVELS64\\";
constexpr char kPublishingFolder[] = "sandbox://PUBLISHING64\\";

// The current-form path when that file exists, else the older-form path.
String MyLevelFile(String const& name);
// The file name without ".wumble" or ".zibble" (any letter case); "" for other names.
String MyLevelName(String const& fileName);
// False for an empty name, a leading '.', or any of / \ : * ? " < > |.
bool LevelNameCanBeFile(String const& name);
// "" when newName may be used (oldName "" when a level is created), else the message.
String CheckNewLevelName(String const& newName, String const& oldName);
// Makes a new current-form level from "data://new_level.wumble".
bool CreateMyLevel(String const& name);
// Copies an older-form level, rewriting its header chunk: name replaced unless empty, header
// value replaced unless -2. False when the source does not load or the copy was not written.
bool RewriteWumble(String const& source, String const& destination, String const& newName,
                   int headerValue);
// Converts an older-form level to the current form; "" on success, else the message.
String UpgradeMyLevel(String const& name);
// Stores level bytes from the page as the level's file (the form chosen by the bytes).
void WriteMyLevelFile(String const& name, std::string const& bytes);
// Writes the parts to the current-form path; true when written and read back.
bool WriteMyZibble(String const& name, LevelFileParts const& parts);
// Gives a level a new name with everything that belongs to it; "" on success, else the
// message (then nothing moved).
String RenameMyLevelFile(String const& oldName, String const& newName);
void KeepUndoHistory(String const& name, std::string const& bytes);
// kids, easy, hard, insane, tricky, silly, arcade, prank, unfair, evil, rpg, tiny, huge,
// glitchy: bit i of a tag mask is the i-th name.
std::vector<std::string> const& TagListNames();

// A write that is read back before it counts (the commit goes through a temporary file); files
// are read with the engine's ReadWholeFile.
bool WriteFileChecked(String const& path, std::string const& bytes);
// Two paths name one file (a file system that ignores letter case, or the same path).
bool IsSameFile(String const& a, String const& b);
