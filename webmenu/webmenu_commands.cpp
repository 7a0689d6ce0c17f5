// The page's general commands: diagnostics, sound and music, login session, settings, the
// built-in levels, starting a level, the pause-menu actions, replays, the page's own document,
// pictures for the page and levels opened from outside; their table closes the file.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_json.h"
#include "game/world/world.h"
#include "shell/zarn_gamedata.h"
#include "webmenu/internal/webmenu_commands.h"
#include "webmenu/internal/webmenu_text.h"
#include "webmenu/webmenu_bridge.h"
#include "webmenu/webmenu_game.h"
#include "webmenu/webmenu_host.h"
#include "webmenu/webmenu_links.h"

using namespace webmenu;

namespace
{

String BuiltinResumeSave(int index)
{
    return Sprintf("RESUME_%s.sav", kBuiltInLevelOrder[index].name);
}

void WriteWhole(String const& path, std::string const& bytes)
{
    IOBuffer buffer;
    if (!bytes.empty()) buffer.WriteRaw(bytes.data(), (int)bytes.size());
    buffer.CommitFile(path);
}

// The name becomes part of a file path in TourShot, so it may hold lower-case letters, digits and
// '-' alone. With neither '/' nor '.' allowed, "menu-2" passes while "../x" and "Menu" do not.
bool TourNameOK(std::string const& name)
{
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// The id of a later answer: the message id read as an integer, cut to an int (0 without an id).
int LaterId(Json const& id)
{
    return (int)id.ToInteger();
}

// Writes the picture to a plain file; true only when every byte was written and the file closed.
bool WriteTourPicture(std::string const& path, std::string const& png)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(png.data(), 1, png.size(), file) == png.size();
    // Buffered bytes may reach the disk only when the file is closed, so a failing fclose turns an
    // apparently complete write into a failure.
    if (fclose(file) != 0) ok = false;
    return ok;
}
}  // namespace

// Takes any index: outside 0 to 10 the answer is an empty name, and WebMenuBuiltinSlot gives -1,
// so neither reads past the table.
char const* WebMenuBuiltinName(int index)
{
    return index >= 0 && index < 11 ? kBuiltInLevelOrder[index].name : "";
}

int WebMenuBuiltinSlot(int index)
{
    return index >= 0 && index < 11 ? kBuiltInLevelOrder[index].slot : -1;
}

// Works in whole seconds, rounding down, at 50 updates a second. 180000 updates are one hour:
// 183050 gives 3661 seconds and "1:01:01", while 4550 gives 91 seconds and "1:31". Minutes have no
// leading zero below an hour.
std::string WebMenuTimeText(int score)
{
    char text[64];
    if (score >= 180000)
        snprintf(text, sizeof text, "%d:%.2d:%.2d", score / 50 / 3600, score / 50 / 60 % 60,
                 score / 50 % 60);
    else
    {
        int minutes = score / 3000;
        snprintf(text, sizeof text, "%d:%.2d", minutes, score / 50 - 60 * minutes);
    }
    return text;
}

// Turns the fetch into the page's object, keeping the rows in the order they were fetched. A row
// with zero or negative ticks shows the time "0:00", but its "ticks" field still carries the raw
// number. An empty file stays an empty text.
std::string WebMenuCommunityLevelResult(WebMenuCommunityFetch const& fetch)
{
    PageList times;
    for (WebMenuBestTime const& row : fetch.times)
        times.Add(PageObject()
                      .Text("player", row.player)
                      .Text("time", WebMenuTimeText(row.ticks > 0 ? row.ticks : 0))
                      .Number("ticks", row.ticks)
                      .Number("deaths", row.deaths)
                      .Text("run", row.run)
                      .Done());
    return PageObject()
        .Number("level", fetch.level)
        .Value("times", times.Done())
        .Text("file", fetch.file.empty() ? std::string() : WebMenu_Base64Encode(fetch.file))
        .Done();
}

namespace
{
void Log(BridgeCall& call)
{
    std::string text = ArgText(call.args, "text");
    // One page line never floods the console or the game log.
    size_t const most = WebMenuBridge::kMaxLogTextBytes;
    // The cut text says how much is missing: 5000 bytes become the first 4096 followed by " ...
    // (904 more bytes cut)". The right side is worked out in full before the assignment, so
    // text.size() there is still the original length.
    if (text.size() > most)
        text = text.substr(0, most) + " ... (" + std::to_string(text.size() - most) +
               " more bytes cut)";
    fprintf(stderr, "WEBMENU %s\n", text.c_str());
    // The stderr line is written every time; the console sink is optional and skipped when none is
    // installed.
    if (gConsoleSink) gConsoleSink(("Web menus: " + text).c_str());
}

void Info(BridgeCall& call)
{
    call.result = PageObject()
                      .Word("platform", "mac")
                      .Text("version", "10.0")
                      .Text("release", "v0.0.53")
                      .Done();
}

// Any name other than "click" plays "select", so the page cannot ask for an arbitrary sound.
void SoundCommand(BridgeCall& call)
{
    if (ArgText(call.args, "name") == "click")
        WebMenuGameInstalled().PlaySound("click", 1.0f, 1.0f);
    else
        WebMenuGameInstalled().PlaySound("select", 1.25f, 1.0f);
}

void Music(BridgeCall& call)
{
    std::string name = ArgText(call.args, "name");
    // The page's text is never passed on as it came: the two known track names map to fixed
    // strings, and everything else becomes the empty name.
    WebMenuGameInstalled().FadeInMusic(name == "erase"   ? "erase"
                                       : name == "title" ? "title"
                                                         : "",
                                       0.5f);
}

void SessionGet(BridgeCall& call)
{
    WebMenuGame& game = WebMenuGameInstalled();
    call.result = PageObject().Text("token", game.Token()).Text("name", game.UserName()).Done();
}

// Both values are written on each call, with no test for a missing argument as in SettingsSet, so
// the page has to send token and name together. The settings are saved at once.
void SessionSet(BridgeCall& call)
{
    WebMenuGame& game = WebMenuGameInstalled();
    game.SetToken(FromStdString(ArgText(call.args, "token")));
    game.SetUserName(FromStdString(ArgText(call.args, "name")));
    game.SaveSettings();
}

void SettingsGet(BridgeCall& call)
{
    WebMenuGame& game = WebMenuGameInstalled();
    call.result = PageObject()
                      .Fixed("sound", game.SoundVolume(), 6)
                      .Fixed("music", game.MusicVolume(), 6)
                      .Text("tagFilter", game.TagFilter())
                      .Bool("noFlashes", game.Flag("NoFlashes"))
                      .Bool("restartConfirm", game.Flag("RestartWindow"))
                      .Bool("touch", game.Flag("TouchControls"))
                      .Bool("fullscreen", game.Fullscreen())
                      .Done();
}

// Changes just the settings the page sent: a key that is missing or null keeps its current value.
// The settings are saved once at the end, even when nothing changed. TouchControls is reported by
// SettingsGet but is not among the values set here.
void SettingsSet(BridgeCall& call)
{
    WebMenuGame& game = WebMenuGameInstalled();
    Json const& args = call.args;
    auto present = [&args](char const* key) { return !args[key].IsNull(); };
    // A volume is a number from 0 to 1: one outside is clamped, one that is no number
    // (NaN, infinity, text) changes nothing.
    auto volume = [&args](char const* key, float& value) {
        double v = atof(ArgText(args, key).c_str());
        // This test must come before the clamp. Comparisons with NaN are false, so std::max and
        // std::min would hand a NaN straight through to the game's volume.
        if (!std::isfinite(v)) return false;
        value = (float)std::min(std::max(v, 0.0), 1.0);
        return true;
    };
    // Shared by both volumes. The lambda writes it only when it returns true, and the && order
    // makes sure the setter sees a value just parsed for its own key.
    float level = 0.0f;
    if (present("sound") && volume("sound", level)) game.SetSoundVolume(level);
    if (present("music") && volume("music", level)) game.SetMusicVolume(level);
    if (present("tagFilter")) game.SetTagFilter(FromStdString(ArgText(args, "tagFilter")));
    if (present("noFlashes")) game.SetFlag("NoFlashes", ArgTrue(args, "noFlashes"));
    if (present("restartConfirm")) game.SetFlag("RestartWindow", ArgTrue(args, "restartConfirm"));
    if (present("fullscreen"))
    {
        // Only the exact words "true" and "false" switch the mode; any other value leaves the
        // window as it is.
        std::string f = ArgText(args, "fullscreen");
        if (f == "true")
            game.SetFullscreen(true);
        else if (f == "false")
            game.SetFullscreen(false);
    }
    game.SaveSettings();
}

void Controls(BridgeCall&)
{
    // The page is hidden only when the toggle reports true. The menu state is left alone, so the
    // page has to be shown again by other code once the dialog is finished.
    if (WebMenuGameInstalled().ToggleSettingsDialog()) WebMenu_Show(false);
}

// Answers one entry for each built-in level in page order. The page's index i picks the resume
// file, while scores and wins are looked up by the game-data slot, which is a separate number.
void BuiltinList(BridgeCall& call)
{
    WebMenuGame& game = WebMenuGameInstalled();
    PageList levels;
    for (int i = 0; i < 11; ++i)
    {
        int slot = kBuiltInLevelOrder[i].slot;
        PageList times;
        for (int place = 0; place < 3; ++place)
        {
            int score = game.BuiltinScore(slot, place);
            // A score under 50 updates, less than a full second, counts as an empty place and ends
            // the list. Later places are not looked at, so the places are expected to be filled
            // from the first on.
            if (score / 50 == 0) break;
            times.Add(JsonQuote(WebMenuTimeText(score)));
        }
        levels.Add(
            PageObject()
                .Bool("won", game.BuiltinWon(slot))
                .Bool("resume", game.ResumeSaveExists(String("sandbox://") + BuiltinResumeSave(i)))
                .Value("times", times.Done())
                .Done());
    }
    call.result = levels.Done();
}

void BuiltinReset(BridgeCall& call)
{
    long long index = ArgNumber(call.args, "index");
    // The range is tested on the 64-bit value before the cast. Cast first, an index such as
    // 4294967296 would wrap to 0 and delete the first level's save.
    if (index >= 0 && index <= 10) RemoveFile(String("sandbox://") + BuiltinResumeSave((int)index));
}

// Looks for the save name that Play builds for a community level, so the "PZRESUME-%d.sav" pattern
// and the cut of the id to an int must stay the same in both places.
void ResumeExists(BridgeCall& call)
{
    int id = (int)ArgNumber(call.args, "id");
    call.result =
        Bool(WebMenuGameInstalled().ResumeSaveExists(Sprintf("sandbox://PZRESUME-%d.sav", id)));
}

void PlayCommand(BridgeCall& call)
{
    call.bridge.Play(call.args);
}

// Sends the picture WebMenuTakeLevelShot left in gLevelShot, or null when there is none. The
// height of 320 is fixed by that function and only the width varies; the two must agree for the
// page to split the pixels into rows.
void IssueLevel(BridgeCall& call)
{
    if (gLevelShot.empty())
        call.result = "null";
    else
        call.result = PageObject()
                          .Number("width", gLevelShotWidth)
                          .Number("height", 320)
                          .Text("pixels", WebMenu_Base64Encode(gLevelShot))
                          .Done();
}

void IssueLog(BridgeCall& call)
{
    // The log may hold any bytes, so it travels as base64, which cannot disturb the reply literal.
    // An empty tail is answered with null.
    std::string tail = GameLogTail(262144);
    call.result = !tail.empty() ? JsonQuote(WebMenu_Base64Encode(tail)) : "null";
}

void RunsWaiting(BridgeCall& call)
{
    call.result = std::to_string(WebMenuOnline().HighscoresWaiting());
}

void RunsDrop(BridgeCall&)
{
    WebMenuOnline().HighscoresDropWaiting();
}

void WinsGet(BridgeCall& call)
{
    // The page gets the parsed document written back, never the file's own text.
    std::string text = ReadWholeFile(String("sandbox://wins.json"));
    Json doc;
    // A missing or empty file and text that does not parse all give null, so the page needs just
    // one case for "no wins stored".
    call.result = !text.empty() && ParseJson(text, doc) ? WebMenuWriteJson(doc) : "null";
}

void WinsSet(BridgeCall& call)
{
    // The text is stored as the page sent it. Parsing happens in WinsGet, so text that is not JSON
    // reads back as null.
    WriteWhole("sandbox://wins.json", ArgText(call.args, "text"));
}

// Answers from the snapshot's callback instead of on return. Setting answered marks the reply as
// coming later, so each path through the callback has to send vzdReply itself; an empty picture
// therefore still answers, with null.
void IssueScreen(BridgeCall& call)
{
    call.answered = true;
    // The id is copied into the callback by value, since the call object is borrowed and may be
    // gone when the picture arrives.
    int later = LaterId(call.id);
    WebMenu_Snapshot([later](std::string const& png) {
        std::string shot = png.empty() ? std::string("null") : JsonQuote(WebMenu_Base64Encode(png));
        WebMenu_Call("vzdReply", PageObject().Number("id", later).Value("result", shot).Done(),
                     false);
    });
}

// Saves a picture of the page as NAME.png in the folder named by VZD_TOUR_DIR. Without that
// variable, or with a name TourNameOK refuses, the answer is an immediate false. That return comes
// before answered is set, so it goes out as an ordinary reply.
void TourShot(BridgeCall& call)
{
    char const* folder = getenv("VZD_TOUR_DIR");
    std::string name = ArgText(call.args, "name");
    if (!folder || !TourNameOK(name))
    {
        call.result = "false";
        return;
    }
    call.answered = true;
    int later = LaterId(call.id);
    std::string path = std::string(folder) + "/" + name + ".png";
    // Captures the finished path as its own string, not the pointer from getenv. The page hears
    // true only when a picture came and was completely written.
    WebMenu_Snapshot([later, path](std::string const& png) {
        bool ok = !png.empty() && WriteTourPicture(path, png);
        WebMenu_Call("vzdReply", PageObject().Number("id", later).Bool("result", ok).Done(), false);
    });
}

void Pause(BridgeCall&)
{
    // Pauses by telling the world that its own back button sent a notification, so the engine's
    // usual path runs. The menu state is not changed here.
    if (World* world = WebMenuGameInstalled().CurrentWorld())
        world->Notify(static_cast<void*>(world->backButton));
}

// Hides the page, lets the world run again and then sets the state to playing. The page is hidden
// and the state set even when there is no current world.
void Resume(BridgeCall&)
{
    WebMenuGame& game = WebMenuGameInstalled();
    WebMenu_Show(false);
    if (World* world = game.CurrentWorld()) world->Pause(false);
    game.RefreshTouches();
    gWebMenuState = MenuState::kPlaying;
}

void Restart(BridgeCall&)
{
    WebMenuGame& game = WebMenuGameInstalled();
    World* world = game.CurrentWorld();
    // Both checks come before the page is hidden: with no session or no world nothing changes, and
    // the pause menu stays in front.
    if (!game.SessionExists() || !world) return;
    WebMenu_Show(false);
    // This flag belongs to the world now standing, so it has to be cleared before RestartLevel;
    // afterwards this pointer may no longer be the current world.
    world->controlsMusic = false;
    game.RestartLevel();
    game.RefreshTouches();
    gWebMenuState = MenuState::kPlaying;
}

void Map(BridgeCall&)
{
    WebMenuGame& game = WebMenuGameInstalled();
    World* world = game.CurrentWorld();
    if (!world) return;
    WebMenu_Show(false);
    game.OpenMapMenu(*world);
    // The state is playing although a menu is open, because the page is hidden and the engine's
    // own map menu is in front.
    gWebMenuState = MenuState::kPlaying;
}

void Quit(BridgeCall& call)
{
    if (gWebMenuState == MenuState::kPlaying || gWebMenuState == MenuState::kJustWon)
    {
        // The page is hidden in both: the menu comes back in front, never a hidden page over an
        // empty window.
        if (World* world = WebMenuGameInstalled().CurrentWorld()) world->Pause(true);
        WebMenu_Show(true);
        gWebMenuState = MenuState::kPaused;
    }
    // LeaveLevel returns the state to the menu but does not show the page. While paused or on the
    // won screen the page is already in front; the branch above brings it there for the two hidden
    // states.
    call.bridge.LeaveLevel();
}

// Hides the page for a viewer that start() makes; when none could be made the menu stays in
// front and the page is told "false".
template <typename Start>
void WatchWith(BridgeCall& call, Start const& start)
{
    // A viewer that is already running is left untouched; the test comes before the page is
    // hidden, so a refusal changes nothing on screen.
    if (WebMenuGameInstalled().ReplayViewerBusy())
    {
        call.result = "false";
        return;
    }
    WebMenu_Show(false);
    // Set before start() runs, so code called by start() already sees the watching state.
    gWebMenuState = MenuState::kWatchingReplay;
    // The second test matters when start() fails after something else has already moved the state
    // on, for instance back to the menu. That newer state is then kept and not overwritten.
    if (!start() && gWebMenuState == MenuState::kWatchingReplay)
    {
        gWebMenuState = MenuState::kMenu;
        WebMenu_Show(true);
        call.result = "false";
    }
}

void Watch(BridgeCall& call)
{
    WatchWith(call, [&call] { return WebMenuGameInstalled().WatchRun(ArgText(call.args, "run")); });
}

void RunsMine(BridgeCall& call)
{
    PageList runs;
    for (RecordingSummary const& run : WebMenuGameInstalled().Recordings())
        runs.Add(PageObject()
                     .Text("file", run.file)
                     .Text("title", run.title)
                     .Text("level", run.levelFile)
                     .Number("started", run.started)
                     .Bool("won", run.won)
                     .Number("ticks", run.ticks)
                     .Number("deaths", run.deaths)
                     .Bool("watchable", run.watchable)
                     .Done());
    call.result = runs.Done();
}

void RunsWatch(BridgeCall& call)
{
    WebMenuGame& game = WebMenuGameInstalled();
    // WatchWith makes the same test, but doing it here first avoids looking up the recording for
    // nothing and makes "busy" win over the two lookup errors.
    if (game.ReplayViewerBusy())
    {
        call.result = "false";
        return;
    }
    LocalRun run;
    // The lookup fills run. Its two failures are answered through call.error, so the page can tell
    // them from the plain "false" of a viewer that could not start.
    switch (game.FindRecording(ArgText(call.args, "file"), run))
    {
    case LocalRunFound::kNoSuchRecording: call.error = "no such recording"; return;
    case LocalRunFound::kLevelGone:
        call.error = "the level this run was played on has changed or is gone";
        return;
    case LocalRunFound::kFound: break;
    }
    String player = game.UserName();
    // The player is set after the lookup, from the current user name; a player without a name
    // appears as "YOU".
    run.player = player.Len() > 0 ? ToStdString(player) : std::string("YOU");
    WatchWith(call, [&game, &run] { return game.WatchRecording(run); });
}

void CommunityOn(BridgeCall& call)
{
    call.result = Bool(WebMenuOnline().CommunityOn());
}

void CommunityLevel(BridgeCall& call)
{
    // Answered from the update once the fetch is done (with an id of 0 when none was sent).
    call.answered = true;
    // Two different ids meet here: call.id names the page's message and is kept for the reply,
    // while the "id" argument names the level to fetch. The shared pointer in the list keeps the
    // fetch alive until AnswerCommunityFetches has dealt with it.
    call.bridge.communityFetches.emplace_back(
        LaterId(call.id), WebMenuOnline().FetchCommunityLevel(ArgNumber(call.args, "id")));
}

void Leave(BridgeCall&)
{
    WebMenuGameInstalled().ReplayViewerLeave();
}

void State(BridgeCall& call)
{
    WebMenuGame& game = WebMenuGameInstalled();
    call.result = PageObject()
                      .Bool("game", game.SessionExists())
                      .Bool("viewing", game.ReplayViewing())
                      .Number("state", gWebMenuState)
                      .Done();
}

// Only looks at the front of the queue, so asking twice offers the same level again; OpenedTake
// removes it. Null means that none is waiting or that the page cannot be asked right now.
void OpenedNext(BridgeCall& call)
{
    if (gOpenedLevels.empty() || !OpenedCanBeAsked())
    {
        call.result = "null";
        return;
    }
    WebMenuOnlineLink& online = WebMenuOnline();
    OpenedLevel const& level = gOpenedLevels.front();
    call.result = PageObject()
                      .Text("file", level.file)
                      .Text("name", level.name)
                      .Text("existing", online.LevelImportExisting(level.name))
                      .Number("check", online.LevelImportCheck(level.bytes, level.name))
                      .Done();
}

// Settles the front level whether or not it is added: a refused level and one whose import fails
// both leave the queue and are not offered again. Code 0 is also the answer when the queue was
// empty or "add" was not true.
void OpenedTake(BridgeCall& call)
{
    int code = 0;
    if (!gOpenedLevels.empty())
    {
        // A copy, not a reference, because pop_front destroys the element before its bytes are
        // imported.
        OpenedLevel level = gOpenedLevels.front();
        gOpenedLevels.pop_front();
        if (ArgTrue(call.args, "add")) code = WebMenuOnline().LevelImport(level.bytes, level.name);
    }
    call.result = std::to_string(code);
}

// A bit mask for the table's "runs in" column, not the state number MenuState::kPaused (3). Inside
// this namespace the bare name means the mask, so comparisons with gWebMenuState must use the
// qualified one.
constexpr unsigned kPaused = StateBit(MenuState::kPaused);
// A level the page started and that is not over: playing, paused, on the won screen or just won.
constexpr unsigned kInLevel = StateBit(MenuState::kPlaying) | StateBit(MenuState::kPaused) |
                              StateBit(MenuState::kWonScreen) | StateBit(MenuState::kJustWon);

// clang-format off
BridgeCommand const kGeneralCommands[] = {
    // name            handler         runs in         refused  message bound (else small)
    {"log",            Log,            kAnyState,      "true",  kTextMessageBytes},
    {"info",           Info,           kAnyState,      "true"},
    {"sound",          SoundCommand,   kAnyState,      "true"},
    {"music",          Music,          kAnyState,      "true"},
    {"session.get",    SessionGet,     kAnyState,      "true"},
    {"session.set",    SessionSet,     kAnyState,      "true"},
    {"settings.get",   SettingsGet,    kAnyState,      "true"},
    {"settings.set",   SettingsSet,    kAnyState,      "true"},
    {"controls",       Controls,       kAnyState,      "true"},
    {"builtin.list",   BuiltinList,    kAnyState,      "true"},
    {"builtin.reset",  BuiltinReset,   kAnyState,      "true"},
    {"resume.exists",  ResumeExists,   kAnyState,      "true"},
    {"play",           PlayCommand,    StateBit(MenuState::kMenu),    "true"},
    {"issue.level",    IssueLevel,     kAnyState,      "true"},
    {"issue.log",      IssueLog,       kAnyState,      "true"},
    {"runs.waiting",   RunsWaiting,    kAnyState,      "true"},
    {"runs.drop",      RunsDrop,       kAnyState,      "true"},
    {"wins.get",       WinsGet,        kAnyState,      "true"},
    {"wins.set",       WinsSet,        kAnyState,      "true",  kTextMessageBytes},
    {"issue.screen",   IssueScreen,    kAnyState,      "true"},
    {"tour.shot",      TourShot,       kAnyState,      "true"},
    {"pause",          Pause,          StateBit(MenuState::kPlaying),    "true"},
    {"resume",         Resume,         kPaused,        "true"},
    {"restart",        Restart,        kPaused,        "true"},
    {"map",            Map,            kPaused,        "true"},
    {"quit",           Quit,           kInLevel,       "true"},
    {"watch",          Watch,          StateBit(MenuState::kMenu),    "false"},
    {"runs.mine",      RunsMine,       kAnyState,      "true"},
    {"runs.watch",     RunsWatch,      StateBit(MenuState::kMenu),    "false"},
    {"community.on",   CommunityOn,    kAnyState,      "true"},
    {"community.level", CommunityLevel, kAnyState,     "true"},
    {"leave",          Leave,          kAnyState,      "true"},
    {"state",          State,          kAnyState,      "true"},
    {"opened.next",    OpenedNext,     kAnyState,      "true"},
    {"opened.take",    OpenedTake,     kAnyState,      "true"},
};
// clang-format on
}  // namespace

std::span<BridgeCommand const> webmenu::GeneralCommands()
{
    return kGeneralCommands;
}

// The full table, built on the first call and never changed afterwards. The returned span and the
// pointers FindBridgeCommand gives out therefore stay valid for the rest of the run.
std::span<BridgeCommand const> webmenu::BridgeCommands()
{
    static std::vector<BridgeCommand> const table = [] {
        std::vector<BridgeCommand> all(GeneralCommands().begin(), GeneralCommands().end());
        // MineCommands() is called twice for one range, so both spans must view the same storage.
        // These entries follow the general ones, and with equal names the general command would be
        // found first.
        all.insert(all.end(), MineCommands().begin(), MineCommands().end());
        return all;
    }();
    return table;
}

// Scans the message once without building a tree, giving its command name, the digits of its id
// and a rough count of its values. It does not check the syntax. For {"cmd":"play","id":7} it
// finds cmd "play" and id "7", and counts 5: the brace, three texts and one comma.
webmenu::MessageOutline webmenu::OutlineMessage(std::string_view message)
{
    MessageOutline outline;
    int depth = 0;
    bool inText = false, escaped = false, plain = true;
    size_t textStart = 0;
    // The last text that closed, kept until a ':' shows that it was a key or a ',' shows that it
    // was not.
    std::string_view lastText;
    enum class Wanted
    {
        kNone,
        kCmd,
        kId
    } wanted = Wanted::kNone;
    for (size_t i = 0; i < message.size(); i++)
    {
        char const c = message[i];
        if (inText)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // text and braces inside a text never change the depth.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true, plain = false;
            else if (c == '"')
            {
                inText = false;
                // Escapes are not decoded: a text containing one counts as empty here. A key or
                // command name written with escapes is therefore not recognised.
                lastText = plain ? message.substr(textStart, i - textStart) : std::string_view();
                if (depth == 1 && wanted == Wanted::kCmd) outline.cmd = std::string(lastText);
                // Any closed text ends the wait for a value, so an id sent as a text, such as "7",
                // leaves outline.id empty.
                wanted = Wanted::kNone;
            }
            continue;
        }
        switch (c)
        {
        case '"':
            inText = true;
            plain = true;
            textStart = i + 1;
            // Keys are counted as well as text values.
            outline.values++;
            break;
        case '{':
        case '[':
            depth++;
            outline.values++;
            // A container as the value of "cmd" or "id" is not read.
            wanted = Wanted::kNone;
            break;
        case '}':
        case ']': depth--; break;
        case ':':
            // Only keys at depth 1 belong to the message itself. In {"args":{"id":5},"id":7} the
            // inner id is at depth 2 and is passed over, and the closing brace brings the depth
            // back to 1 in time for the outer one.
            if (depth == 1 && lastText == "cmd") wanted = Wanted::kCmd;
            if (depth == 1 && lastText == "id") wanted = Wanted::kId;
            lastText = std::string_view();
            break;
        case ',':
            // Numbers, true, false and null have no opening mark of their own, so the commas stand
            // for them in the count.
            outline.values++;
            wanted = Wanted::kNone;
            lastText = std::string_view();
            break;
        default:
            // Collects an unquoted id character by character. Blanks are passed over, while any
            // other character ends it: 1.5 gives "1" and null gives an empty id.
            if (wanted == Wanted::kId && ((c >= '0' && c <= '9') || c == '-'))
            {
                // Twenty characters hold the longest signed 64-bit number with its sign; further
                // digits are dropped, so a huge number cannot grow the outline.
                if (outline.id.size() < 20) outline.id += c;
            }
            else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                wanted = Wanted::kNone;
            break;
        }
    }
    return outline;
}

// The match is exact and case-sensitive. An unknown name gives a null pointer, which the caller
// must test before using the entry.
BridgeCommand const* webmenu::FindBridgeCommand(std::string const& name)
{
    for (BridgeCommand const& command : BridgeCommands())
        if (name == command.name) return &command;
    return nullptr;
}

// Clears what the last level left behind, then picks the level file and save name by kind and
// hands both to Start. The clearing comes first so that a built-in or own level never runs with an
// old community id. An unknown kind or a bad argument returns without starting anything, and the
// state stays at the menu.
void WebMenuBridge::Play(Json const& args)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    WebMenuGame& game = WebMenuGameInstalled();
    online.SetCommunityLevelID(-1);
    online.SetTestPlayLevel(String(""));
    gWebMenuBuiltin = -1;

    std::string kind = ArgText(args, "kind");
    String level;
    String saveName;
    if (kind == "builtin")
    {
        long long index = ArgNumber(args, "index");
        // Checked before the index is used on the level table or cast to an int.
        if (index < 0 || index > 10) return;
        gWebMenuBuiltin = (int)index;
        game.SetBuiltinSlot(kBuiltInLevelOrder[index].slot, (int)index);
        level = Sprintf("data://%s.wumble", kBuiltInLevelOrder[index].name);
        saveName = BuiltinResumeSave((int)index);
    }
    else if (kind == "community")
    {
        int levelID = (int)ArgNumber(args, "id");
        online.SetCommunityLevelID(levelID);
        // Hands over the details the page sent along with the level. The larger TAGS value is 2 to
        // the power of 63, one more than a signed 64-bit integer can hold, which matters to code
        // that reads the text as a number.
        online.BackendRememberLevel(
            levelID, {{"NAME", ArgText(args, "name")},
                      {"AUTHOR", ArgText(args, "author")},
                      {"PLAZID", ArgText(args, "plazID")},
                      {"TAGS", ArgTrue(args, "oneUp") ? "9223372036854775808" : "0"}});
        std::string bytes = WebMenu_Base64Decode(ArgText(args, "file"));
        // The content decides the file type: at least 5 bytes beginning with "VZDL" are stored as
        // .zibble, everything else as .wumble. The four marker bytes alone do not count.
        bool zibble = bytes.size() >= 5 && bytes.compare(0, 4, "VZDL") == 0;
        level = zibble ? "sandbox://downloaded.zibble" : "sandbox://downloaded.wumble";
        // Must be finished before Start is given this path. The file name is the same for each
        // community level of a type, so the previous download is replaced; the save name below
        // carries the level id and stays separate.
        WriteWhole(level, bytes);
        saveName = Sprintf("PZRESUME-%d.sav", levelID);
    }
    else if (kind == "mine")
    {
        std::string name = ArgText(args, "name");
        // Checks the page's name before it becomes part of the level path and the save name. The
        // std::string is tested, not the converted String, so a zero byte inside it is still seen.
        if (!LevelNameOK(name)) return;
        online.SetTestPlayLevel(FromStdString(name));
        level = online.MyLevelFile(FromStdString(name));
        if (level.Len() == 0) return;
        saveName = Sprintf("MLTEST-%s.sav", name.c_str());
    }
    else
        return;

    // Only an explicit false deletes the save; without the argument an existing one is kept. The
    // removal has to come before Start, which is given the same save name. That name is bare,
    // hence the prefix here.
    if (args["resume"].Text() == "false") RemoveFile(String("sandbox://") + saveName);
    Start(level, saveName);
}
