// The bridge object: reading page messages, replies, the update, starting and leaving levels.
#include "webmenu/webmenu_bridge.h"

#include <cstdlib>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "engine/zarn_json.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "webmenu/internal/webmenu_commands.h"
#include "webmenu/internal/webmenu_text.h"
#include "webmenu/webmenu_game.h"
#include "webmenu/webmenu_host.h"
#include "webmenu/webmenu_links.h"
#include "webmenu/webmenu_program.h"

WebMenuBridge* gWebMenuBridge = nullptr;
int gWebMenuState = MenuState::kMenu;
int gWebMenuBuiltin = -1;
String gEditorLevel;
std::deque<OpenedLevel> gOpenedLevels;
std::string gLevelShot;
int gLevelShotWidth = 0;

namespace
{
// The world's questions to the web menu.
class BridgeGameLink : public GameWebMenuLink
{
public:
    // A level the page started is the page's from its start to its leaving: the world's
    // pause (its menu key, the back key, its pause button) goes to the page then, also while
    // the page shows the pause or won screen, and never opens the engine's own pause menu,
    // whose way out would lead nowhere. Only a level in play is paused.
    bool Playing() override { return WebMenuRunsLevel(); }
    void Pause() override
    {
        if (gWebMenuState == MenuState::kPlaying) WebMenuPause();
    }
    void LevelWon(World& world) override { WebMenuLevelWon(&world); }
    void WatchFailed(String const& text) override { WebMenuWatchFailed(text); }
    void ControlsDone() override { WebMenuControlsDone(); }
};
BridgeGameLink gBridgeGameLink;
}  // namespace

bool WebMenuOn()
{
    return getenv("QJT_HIDDEN") == nullptr;
}

bool WebMenuPlaying()
{
    return gWebMenuBridge &&
           (gWebMenuState == MenuState::kLevelStarting || gWebMenuState == MenuState::kPlaying);
}

bool WebMenuRunsLevel()
{
    return gWebMenuBridge && gWebMenuState != MenuState::kMenu &&
           gWebMenuState != MenuState::kWatchingReplay;
}

WebMenuBridge::WebMenuBridge()
{
    WebMenuOnline().EnsurePlazzo();
    WebMenu_Open();
    WebMenuGameInstalled().FadeInMusic("title", 0.5f);
}

WebMenuBridge::~WebMenuBridge()
{
    if (gWebMenuBridge == this) gWebMenuBridge = nullptr;
}

void StartWebMenu()
{
    if (gWebMenuBridge) return;
    gWebMenuBridge = new WebMenuBridge();
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(gWebMenuBridge);
    InstallGameWebMenuLink(&gBridgeGameLink);
    if (WebMenuGameInstalled().StartReplayViewer())
    {
        WebMenu_Show(false);
        gWebMenuState = MenuState::kWatchingReplay;
    }
}

void ResetWebMenuForTests()
{
    InstallGameWebMenuLink(nullptr);
    if (gWebMenuBridge && !(gAppPtr && gAppPtr->mBackgroundObjects.Find(gWebMenuBridge) >= 0))
        delete gWebMenuBridge;
    gWebMenuBridge = nullptr;
    gWebMenuState = MenuState::kMenu;
    gWebMenuBuiltin = -1;
    gEditorLevel = String();
    gOpenedLevels.clear();
    gLevelShot.clear();
    gLevelShotWidth = 0;
}

void WebMenuBridge::Update()
{
    WebMenuGame& game = WebMenuGameInstalled();
    // 1. Every message that arrived since the last update, in arrival order.
    std::string message;
    while (WebMenu_Poll(&message)) Handle(message);

    // Community levels whose fetch has finished get their answer, whatever the state.
    AnswerCommunityFetches();

    // 2. A test-play win waiting for its recording.
    if (WebMenuOnline().TestWinRecording().Len() > 0)
    {
        WebMenuOnline().HarvestTestWin();
        if (WebMenuOnline().TestWinRecording().Len() == 0)
            WebMenu_Call("vzdEvent", webmenu::PageObject().Word("ev", "tested").Done(), false);
    }

    // 3. The level start: the page goes in the second update after the one that started it.
    if (gWebMenuState == MenuState::kLevelStarting)
    {
        if (updateCount++ < 2) return;
        WebMenu_Show(false);
        gWebMenuState = MenuState::kPlaying;
        WebMenu_Call("vzdEvent", webmenu::PageObject().Word("ev", "playing").Done(), false);
    }

    // 4. Just won: the won screen opens on the twentieth update after the win.
    if (gWebMenuState == MenuState::kJustWon)
    {
        if (updateCount++ < 19) return;
        if (World* world = game.CurrentWorld()) world->Pause(true);
        gWebMenuState = MenuState::kWonScreen;
        WebMenuDimFrozenLevel();
        game.PlaySound("win", 1.0f, 1.0f);
        WebMenu_Call("vzdEvent", pendingWonEvent, true);
    }

    // 5. The page is in front: the gamepad drives it, and a touch on the game ends at once. A
    //    press on the page itself stays: the page's drags (the editor's painting, a scroll bar)
    //    come through the same touches.
    if (gWebMenuState == MenuState::kMenu || gWebMenuState == MenuState::kPaused ||
        gWebMenuState == MenuState::kWonScreen)
    {
        // The pad's presses go nowhere, as the keys' do, until the page has shown itself.
        if (!PageViewStarting()) ForwardPad();
        if (game.TouchDown() && !game.TouchOnPage()) game.ForceTouchEnd();
    }
}

void WebMenuBridge::AnswerCommunityFetches()
{
    for (size_t i = 0; i < communityFetches.size();)
    {
        auto const& [later, fetch] = communityFetches[i];
        if (!fetch || !fetch->done.load())
        {
            ++i;
            continue;
        }
        webmenu::PageObject reply;
        reply.Number("id", later);
        if (fetch->error.empty())
            reply.Value("result", WebMenuCommunityLevelResult(*fetch));
        else
            reply.Value("result", "null").Text("error", fetch->error);
        std::string const text = reply.Done();
        communityFetches.erase(communityFetches.begin() + (long)i);
        WebMenu_Call("vzdReply", text, false);
    }
}

void WebMenuBridge::Handle(std::string const& message)
{
    if (message.size() > kMaxMessageBytes)
    {
        gConsole.Out("Web menus: a page message of %lld bytes is refused (the most is %lld)",
                     static_cast<long long>(message.size()),
                     static_cast<long long>(kMaxMessageBytes));
        return;
    }
    // Each command's bound is checked on a quick look at the message, before the parser spends
    // time and memory on it; a refused message with an id is answered with an error.
    webmenu::MessageOutline const outline = webmenu::OutlineMessage(message);
    webmenu::BridgeCommand const* named = webmenu::FindBridgeCommand(outline.cmd);
    size_t const most = named ? named->maxBytes : webmenu::kSmallMessageBytes;
    if (message.size() > most || outline.values > webmenu::kMaxMessageValues)
    {
        gConsole.Out(
            "Web menus: a page message \"%s\" of %lld bytes and %lld values is refused "
            "(the most is %lld bytes and %lld values)",
            outline.cmd.substr(0, 64).c_str(), static_cast<long long>(message.size()),
            static_cast<long long>(outline.values), static_cast<long long>(most),
            static_cast<long long>(webmenu::kMaxMessageValues));
        Json id;
        if (!outline.id.empty() && ParseJson(outline.id, id))
            Reply(id, "null", "the message is too large");
        return;
    }
    Json root;
    if (!ParseJson(message, root)) return;
    std::string const cmd(root["cmd"].Text());
    webmenu::BridgeCall call{*this, root["args"], root["id"]};
    if (webmenu::BridgeCommand const* command = webmenu::FindBridgeCommand(cmd))
    {
        if (command->states & webmenu::StateBit(gWebMenuState))
            command->handler(call);
        else
            call.result = command->refused;
    }
    else
        call.error = "unknown command " + cmd;
    if (call.answered || call.id.IsNull()) return;
    Reply(call.id, call.error.empty() ? call.result : "null", call.error);
}

void WebMenuBridge::Reply(Json const& id, std::string const& result, std::string const& error)
{
    webmenu::PageObject reply;
    reply.Number("id", id.ToInteger()).Value("result", result.empty() ? "null" : result);
    if (!error.empty()) reply.Text("error", error);
    WebMenu_Call("vzdReply", reply.Done(), false);
}

void WebMenuBridge::Start(String const& level, String const& saveName)
{
    WebMenuGame& game = WebMenuGameInstalled();
    game.FadeAllMusicOut(0.5f);
    // Without a session there is nothing to hide the page for: the menu stays in front.
    if (!game.StartSession(level, saveName))
    {
        game.FadeInMusic("title", 1.0f);
        return;
    }
    gWebMenuState = MenuState::kLevelStarting;
    updateCount = 0;
}

void WebMenuBridge::LeaveLevel()
{
    WebMenuGame& game = WebMenuGameInstalled();
    gWebMenuBuiltin = -1;
    if (World* world = game.CurrentWorld())
    {
        world->controlsMusic = false;
        world->musicOverride = true;
    }
    game.Cleanup();
    game.FadeInMusic("title", 1.0f);
    gWebMenuState = MenuState::kMenu;
    NudgeOpened();
}
