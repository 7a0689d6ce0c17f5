// The web menu bridge: runs the menu page's commands against the game, answers the page, drives
// the menu state and sends the game's events to the page.
//
// The page posts each command as JSON text {cmd, args, id} through the host's message handler;
// the bridge's update (in the application's background object list, so it runs whatever screen
// is modal) handles every message that arrived and answers with vzdReply({id:..,result:..}).
// Events go to the page's vzdEvent({ev:'..', ...}). Replies and events are JavaScript object
// literals (webmenu::PageObject): bare keys, data texts through JsonQuote (always valid UTF-8),
// fixed words in single quotes, bytes as base64. Each command is one entry of the command table
// (internal/webmenu_commands.h): its name, its handler and the menu states it runs in.
//
// The menu state (gWebMenuState) is one of the seven MenuState values below.
//
// The bridge reaches the layers below it through WebMenuGame (webmenu_game.h) and the level
// library and online services above it through WebMenuOnlineLink (webmenu_links.h); the page
// only through the host functions (webmenu_host.h). Main thread only.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/zarn_object.h"
#include "engine/zarn_string.h"

struct Json;
struct WebMenuCommunityFetch;
class World;

class WebMenuBridge : public Object
{
public:
    // Creates the community-play context when none exists, opens the web view and fades the
    // title music in.
    WebMenuBridge();
    // gWebMenuBridge no longer points at a deleted bridge (the application deletes its background
    // objects when it stops).
    ~WebMenuBridge() override;

    // Handles every waiting page message, harvests a test-play win, and moves the level start
    // and the won screen on.
    void Update() override;
    // The largest page message that is read: a level of the largest size the game loads, in
    // base64, with room to spare. A larger message is refused unread, with a console line.
    static constexpr size_t kMaxMessageBytes = size_t(32) << 20;
    // The most bytes of a "log" text that reach the console and the game log; the rest is cut.
    static constexpr size_t kMaxLogTextBytes = 4096;

    // Runs one page message.
    void Handle(std::string const& message);
    // Sends vzdReply({id:N,result:R[,error:E]}).
    void Reply(Json const& id, std::string const& result, std::string const& error);
    // Starts a level from the menu (state 1); the page is hidden two updates later.
    void Start(String const& level, String const& saveName);
    // Ends the level and returns to the menu (state 0); does not show the page.
    void LeaveLevel();

    // The "play" command's body (only in state 0).
    void Play(Json const& args);
    // Test-plays an own level from the editor, in any state.
    void TestFromEditor(String const& name);
    // The information object of an own level, and the list of all of them.
    std::string MineInfo(String const& name);
    // The same for a name as the page sent it (a zero byte in it is kept, so the name check
    // sees the whole text).
    std::string MineInfo(std::string const& name);
    std::string MyLevels();
    // Sends one 'pad' event for a gamepad press, when the pad drives menus.
    void ForwardPad();

    // Answers every community-level fetch that is done ("community.level" answers later).
    void AnswerCommunityFetches();

    int updateCount = 0;
    std::string pendingWonEvent;
    // The fetches waiting for their answer, with the answer's id.
    std::vector<std::pair<int, std::shared_ptr<WebMenuCommunityFetch>>> communityFetches;
};

// One level file opened from outside, waiting to be offered to the page.
struct OpenedLevel
{
    String file;
    String name;
    std::string bytes;
};

// The menu states: whether the page or a level is in front and what the page waits for.
namespace MenuState
{
constexpr int kMenu = 0;            // the page in control; no level, or one being left
constexpr int kLevelStarting = 1;   // the page still shows while the level builds beneath it
constexpr int kPlaying = 2;         // the page hidden, the level runs
constexpr int kPaused = 3;          // the page's pause menu over the paused level
constexpr int kWonScreen = 4;       // the page's won screen over the paused, won level
constexpr int kWatchingReplay = 5;  // the page hidden, the replay viewer runs
constexpr int kJustWon = 6;         // the page hidden, the won level runs on for 20 updates
constexpr int kCount = 7;
}  // namespace MenuState

extern WebMenuBridge* gWebMenuBridge;
extern int gWebMenuState;  // a MenuState value
extern int gWebMenuBuiltin;
extern String gEditorLevel;
extern std::deque<OpenedLevel> gOpenedLevels;
extern std::string gLevelShot;
extern int gLevelShotWidth;
// Draws the installed game's current world off screen into gLevelShot (gLevelShotWidth x 320,
// RGBA): the level itself, without the white flash of a win or a hit; nothing without a world
// or graphics. The game's random sequence is kept.
void WebMenuTakeLevelShot();

// False when QJT_HIDDEN is set (any value, also empty): the web menu is off.
bool WebMenuOn();
// Creates the bridge, adds it to the application's background objects, installs the game's web
// menu link, and starts a replay viewer for a run given at start-up (state 5).
void StartWebMenu();
// The bridge exists and the state is 1 or 2.
bool WebMenuPlaying();
// The bridge exists and runs a level the page started: starting, playing, paused, just won or
// on the won screen (states 1, 2, 3, 6 and 4).
bool WebMenuRunsLevel();

// --- Game events to the page ---
// The game's own picture of a level the page paused or won, under the page's pause and won
// screens: the standing world (without its HUD) dimmed, from the frame of the key on; it goes
// when the state leaves 3 and 4.
void WebMenuDimFrozenLevel();
void WebMenuPause();
void WebMenuLevelWon(World* world);
// A watched replay was left (state 5): the menu again. A level the page started, left through
// the engine's own screens: the level ends and the page goes back ('levelLeft').
void WebMenuLeftLevel();
void WebMenuWatchFailed(String const& text);
void WebMenuTell(String const& text);
void WebMenuMyLevelsChanged();
bool WebMenuOpened(String const& path);
void NudgeOpened();
bool OpenedCanBeAsked();
bool WebMenuEditing(String const& name);
void WebMenuControlsDone();

// --- Helpers of the commands ---
// The built-in levels in page order: name and game-data slot.
char const* WebMenuBuiltinName(int index);
int WebMenuBuiltinSlot(int index);
// A best time as the page shows it: "m:ss", or "h:mm:ss" from an hour on (updates at 50 a second).
std::string WebMenuTimeText(int score);
// The answer object of a finished community-level fetch:
// {level:ID,times:[{player:P,time:T,ticks:N,deaths:D,run:R},...],file:F}.
std::string WebMenuCommunityLevelResult(WebMenuCommunityFetch const& fetch);
// Whether a level name from the page may become part of a path: not empty, at most 200 bytes,
// not starting with '.', no "..", no control byte and none of / \ : * ? " < > |.
bool WebMenuLevelNameOK(String const& name);
// A JSON value written back as JSON text from its parsed tree (never the source text): strings
// through JsonQuote, numbers only when they are JSON numbers (else null).
std::string WebMenuWriteJson(Json const& value);
// Drops the bridge and resets every module global (tests).
void ResetWebMenuForTests();
