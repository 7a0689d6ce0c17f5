// Names of the game's resume saves and the level paths a save may name.
//
// A save name is a file name relative to "sandbox://". Callers build them from level names
// ("RESUME_%s.sav" with a built-in level's name, "MLTEST-%s.sav" with the player's own
// level's name, ...), and a level name can hold anything the player typed or a download
// carried. Every save name goes through SafeSaveName before it reaches a file, so a save can
// never be written, read, deleted or renamed outside the sandbox folder.
//
// A level path read back from a save is used only when IsGameLevelPath accepts it: a save
// file is data from disk, and a path in it must not make the game open any file it likes.
#pragma once

#include "engine/zarn_string.h"

// The save name made safe as one file name directly in the sandbox folder: every folder
// separator ('/' or '\'), prefix colon and control character becomes '_', and the first dot
// of every ".." becomes '_', so neither ".." nor a prefix nor a sub-folder survives. A name
// longer than 200 bytes keeps its first bytes and its last 16 (the extension). A name that
// needs none of this comes back unchanged; the empty name stays empty (never saved).
String SafeSaveName(String const& name);

// "sandbox://" + SafeSaveName(name); the empty text for an empty name.
String SaveNamePath(String const& name);

// The save names the game uses, already safe.
String ResumeSaveName(String const& builtInLevel);  // "RESUME_%s.sav"
String CommunityResumeSaveName(int levelId);        // "PZRESUME-%d.sav"
String TestPlaySaveName(String const& ownLevel);    // "MLTEST-%s.sav"
String ReplaySaveName(int saveNumber);              // "replay_%d.sav"
String ReplayViewSaveName(int saveNumber);          // "replayview_%d.sav"
String GlitchTestSaveName();                        // "glitchtest.sav"

// The name a refused save is set aside under: "<name>.refused", or "<name>.refused-2" to
// "-9" when that exists already (after "-9" the oldest name is reused). Relative to
// "sandbox://", safe.
String RefusedSaveName(String const& name);

// True when the path names a level of the game: a built-in level ("data://" and one file
// name), one of the player's own levels ("sandbox://EXTRALEVELS64\" or ".../EXTRALEVELS64/"
// and one file name), or one of the level files the game writes itself in the sandbox
// folder ("downloaded.zibble", "downloaded.wumble", "replay_level.wumble",
// "replayview.wumble", "preview_level.wumble"). File names must end in ".zibble" or
// ".wumble" and hold no separator, colon or control character (so no ".." can be a folder
// step). Prefixes compare ignoring case.
bool IsGameLevelPath(String const& path);
