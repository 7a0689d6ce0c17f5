// The shell's links to the subsystems above it: what the application object and its screens
// may ask of the replay viewer, the web menu and the online services. Each base class is the
// null link ("that subsystem is not there"); the higher subsystem installs its own once at
// start-up with the matching Install...Link call (tests install fakes the same way and put
// the null link back with nullptr when done). Whether a recording is being watched is asked
// of the game's replay link (GameReplay().ReplayViewing()), its one home.
//
// Main thread only.
#pragma once

#include "engine/zarn_string.h"

class World;

// The replay viewer.
class ShellReplayLink
{
public:
    virtual ~ShellReplayLink() = default;
    // Opens the replay viewer for the run named by VZD_RUN or a "run=" word of the command
    // line; true when a run id was given. Without a replay layer: false, and no viewer.
    virtual bool StartReplayViewer() { return false; }
    // Asks the viewer, when one exists, to leave (back to the community levels).
    virtual void ReplayViewerLeave() {}
    // Restarts the watched run from its start, when a viewer exists.
    virtual void ReplayViewerRestart() {}
    // At start-up: starts the headless replay verifier when QJT_REPLAY names a recording.
    // Without a replay layer: nothing.
    virtual void StartReplay() {}
    // Before start-up: whether the tool mode the environment asks for runs without a display
    // (verifying a recording, playing a solution to record it), and whether it draws pictures
    // that nobody watches (the level preview tool), which need no display either. Without a
    // replay layer: false.
    virtual bool RunsHeadless() { return false; }
    virtual bool DrawsUnseen() { return false; }
    // The folder recordings are written to, and the file name of the last recording that was
    // finished (empty when none). Without a replay layer: both empty.
    virtual String RecordingsFolder() { return String(); }
    virtual String LastFinishedRecording() { return String(); }
    // True when the open recording could not be written (a read-only or full home): the won
    // screen says that the run was not recorded. Without a replay layer: false.
    virtual bool RecordingWriteFailed() { return false; }
    // At start-up: starts the level preview tool when VZD_PREVIEW_LEVEL or VZD_PREVIEW_TICK asks
    // for a picture. Without a replay layer: nothing.
    virtual void StartPreview() {}
};

// The web menu host and bridge.
class ShellWebMenuLink
{
public:
    virtual ~ShellWebMenuLink() = default;
    // The web menu is in use (the program shows it unless QJT_HIDDEN is set). Without a web
    // menu layer: false.
    virtual bool WebMenuOn() { return false; }
    // While the game loads: starts the page's engine and its page, still unseen, so that the
    // page is ready by the time StartWebMenu shows it.
    virtual void PrepareWebMenu() {}
    // Creates the bridge and opens the menu page.
    virtual void StartWebMenu() {}
    // The web menu takes over after a level was left (from a watched replay).
    virtual void WebMenuLeftLevel() {}
    // The settings dialog opened by the web menu is done: close it and show the web menu
    // again. Without a web menu layer the open settings dialog is only closed (so the player
    // is never left in a dialog that cannot close), and the console says so.
    virtual void WebMenuControlsDone();
};

// The level library and the online services.
class ShellOnlineLink
{
public:
    virtual ~ShellOnlineLink() = default;
    // At start-up, right after the game log: configures the level-sharing client. Without the
    // online layer: nothing (no community levels).
    virtual void StartBackend() {}
    // A community level is being played: its current level id in id (below 0 for none).
    virtual bool CommunityPlay(int& id) { return false; }
    // The best-time message after winning community level id; empty for none.
    virtual String HighscoreMessage(int id) { return String(); }
    // Draws the message word-wrapped to width, line by line, centred at x, y.
    virtual void DrawHighscoreMessage(String const& message, float x, float y, float width) {}
    // Copies an older-format level to a new path, rewriting its header (the level name kept
    // when name is empty; the header integer replaced unless it is -2); false when the source
    // does not load. Without the online layer nothing is copied: false, with a console line.
    virtual bool RewriteWumble(String const& from, String const& to, String const& name,
                               int header);
    // Winning (the world's win path through the shell's game link): a test play of the
    // player's own level notes the winning run; a community level's run is queued for the
    // best times. Without the online layer: nothing.
    virtual void PublishingTestWon(World& world) {}
    virtual void HighscoreWon(World& world) {}
};

// The physics test harness.
class ShellPhysicsCheckLink
{
public:
    virtual ~ShellPhysicsCheckLink() = default;
    // At start-up: starts the scenario that QJT_GLITCHTEST names. Without the harness: nothing.
    virtual void StartGlitchTest() {}
    // Before start-up: whether QJT_GLITCHTEST names a scenario, which runs without a display.
    // Without the harness: false.
    virtual bool RunsHeadless() { return false; }
};

// The installed links, or the null ones.
ShellReplayLink& ShellReplay();
ShellWebMenuLink& ShellWebMenu();
ShellOnlineLink& ShellOnline();
ShellPhysicsCheckLink& ShellPhysicsCheck();

// Installs a link (nullptr puts the null link back); the caller keeps ownership.
void InstallShellReplayLink(ShellReplayLink* link);
void InstallShellWebMenuLink(ShellWebMenuLink* link);
void InstallShellOnlineLink(ShellOnlineLink* link);
void InstallShellPhysicsCheckLink(ShellPhysicsCheckLink* link);

// Downward: the shell's answers to the layers below it that no application object holds (the
// browser screens' safe area, MarkupShellLink). The program installs them once at start-up.
void InstallShellLinks();
