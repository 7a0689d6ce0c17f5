// The game's events to the page: pause, win, replays ended or failed, messages, own levels
// changed, opened level files, gamepad presses; the picture of the level and the queue of
// opened level files.
#include <algorithm>

#include "app/zarn_app.h"
#include "app/zarn_cpu.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_random.h"
#include "game/items/pickup.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_rendertosprite.h"
#include "webmenu/internal/webmenu_text.h"
#include "webmenu/webmenu_bridge.h"
#include "webmenu/webmenu_game.h"
#include "webmenu/webmenu_host.h"
#include "webmenu/webmenu_links.h"

using namespace webmenu;

namespace
{
// Takes one picture of the world on its first draw, then goes.
class LevelShot : public CPU
{
public:
    void Draw() override;
};

void LevelShot::Draw()
{
    Kill();
    WebMenuTakeLevelShot();
}

void AddLevelShot()
{
    if (gAppPtr) gAppPtr->AddCPU(new LevelShot());
}

// The dimming of the standing level: the page's backdrop colour over a level.
constexpr float kFrozenDim[4] = {8.0f / 255.0f, 6.0f / 255.0f, 28.0f / 255.0f, 0.55f};

// The game's own picture of a level the page paused or won: the standing world (which draws no
// HUD while paused), dimmed, from the frame of the key on. The page's pause and won screens are
// laid over it. It goes as soon as the level runs again or is left.
class FrozenLevelDim : public CPU
{
public:
    FrozenLevelDim() { mCPUFlags &= (uint16_t)~kTouchable; }
    void Update() override
    {
        if (!StillFrozen()) Kill();
    }
    void Draw() override
    {
        if (!StillFrozen() || !gGraphicsPtr || !gAppPtr) return;
        Graphics& g = *gGraphicsPtr;
        g.SetColor(kFrozenDim[0], kFrozenDim[1], kFrozenDim[2], kFrozenDim[3]);
        g.FillRect(-gAppPtr->x - 1000.0f, -gAppPtr->y - 1000.0f, gAppPtr->w + 2000.0f,
                   gAppPtr->h + 2000.0f);
        g.SetColor(1, 1, 1, 1);
    }

private:
    static bool StillFrozen()
    {
        return gWebMenuState == MenuState::kPaused || gWebMenuState == MenuState::kWonScreen;
    }
};

void Event(std::string const& text, bool show)
{
    WebMenu_Call("vzdEvent", text, show);
}
}  // namespace

void WebMenuTakeLevelShot()
{
    World* world = WebMenuGameInstalled().CurrentWorld();
    if (!world || !gGraphicsPtr) return;
    // Drawing must not move the game's random sequence.
    ZarnRandom saved = gRandom;
    // The shot is taken on the frame after a win, whose flash would cover the whole level in
    // white (the HUD alone drawn over it).
    float flash = world->flash;
    world->flash = 0.0f;
    Graphics& g = *gGraphicsPtr;
    int width = std::max(480, (int)(g.GetPageWidth() - g.GetReservedMargins().x));
    {
        RenderToSprite target;
        target.Go(width, 320, true, true);
        target.GoLive(true);
        g.RenderTo(target);
        g.Clear(0, 0, 0, 1);
        g.SetColor(1, 1, 1, 1);
        world->Draw();
        if (unsigned char* pixels = g.GetRenderToPixels())
        {
            gLevelShot.assign((char const*)pixels, (size_t)width * 320 * 4);
            gLevelShotWidth = width;
        }
        g.RenderTo();
    }
    world->flash = flash;
    gRandom = saved;
}

void WebMenuDimFrozenLevel()
{
    if (gAppPtr) gAppPtr->AddCPU(new FrozenLevelDim());
}

void WebMenuPause()
{
    WebMenuGame& game = WebMenuGameInstalled();
    World* world = game.CurrentWorld();
    if (world) world->Pause(true);
    gWebMenuState = MenuState::kPaused;
    // The frozen level is the pause screen's picture: no second drawing of the level is made.
    WebMenuDimFrozenLevel();

    PageList items;
    for (WebMenuGame::PowerupIcon const& icon : game.FillPowerups())
    {
        int id = icon.id == 34 ? 65 : icon.id == 35 ? 72 : icon.id;
        PageObject item;
        if (id == Pickup::PowerupID(21))
            item.Word("id", "tracks");
        else
            item.Number("id", id);
        item.Number("count", icon.count).Number("step", (int)icon.width);
        if (id == 57 && world)
            item.Number("coins", world->coinsTaken).Number("maxCoins", world->coinsTotal);
        else if (id == 72)
            item.Number("lazor", world && world->robot ? world->robot->lazorPower : 0);
        items.Add(item.Done());
    }
    Robot* robot = world ? world->robot : nullptr;
    Event(PageObject()
              .Word("ev", "paused")
              .Number("timer", world ? world->shownTime : 0)
              .Bool("halted", world && world->timeCatchUp != 0)
              .Number("goldKeys", robot ? robot->goldKeys : 0)
              .Value("apps", items.Done())
              .Word("device", game.DeviceInUse())
              .Done(),
          true);
}

void WebMenuLevelWon(World* world)
{
    WebMenuGame& game = WebMenuGameInstalled();
    gWebMenuState = MenuState::kJustWon;
    if (gWebMenuBridge) gWebMenuBridge->updateCount = 0;
    AddLevelShot();
    int level = WebMenuOnline().CommunityLevelID();
    if (gWebMenuBuiltin >= 0)
    {
        // The win and its time are saved together, in the update that wins.
        int slot = game.CurrentBuiltinSlot();
        game.WinLevel(slot);
        if (world) game.AddBestTime(slot, world->shownTime);
        game.SaveGameData();
        if (game.SessionExists()) game.ClearSessionSaveName();
        RemoveFile(Sprintf("sandbox://RESUME_%s.sav", WebMenuBuiltinName(gWebMenuBuiltin)));
    }

    PageObject counters;
    auto counter = [&counters](char const* key, int value) {
        if (value >= 1) counters.Number(key, value);
    };
    if (world && world->robot)
    {
        Robot const& r = *world->robot;
        counter("jump", r.apps[Robot::kAppJump]);
        counter("double_jump", r.apps[Robot::kAppDoubleJump]);
        counter("defense", r.apps[Robot::kAppGun]);
        counter("annihilate", r.apps[Robot::kAppFastFire]);
        counter("explozor", r.apps[Robot::kAppExplozor]);
        counter("gun_control", r.lazorPower);
        counter("zoom", r.apps[Robot::kAppRocket]);
        counter("launch", r.apps[Robot::kAppRocketUp]);
        counter("helmet", r.apps[Robot::kAppHelmet]);
        counter("haxxor", r.apps[Robot::kAppHaxxor]);
        counter("velcro", r.apps[Robot::kAppVelcro]);
        counter("tracks", r.apps[Robot::kAppTracks]);
        counter("red_keycard", r.apps[Robot::kAppRedKeycard]);
        counter("green_keycard", r.apps[Robot::kAppGreenKeycard]);
        counter("blue_keycard", r.apps[Robot::kAppBlueKeycard]);
        counter("gold_keycards", r.goldKeys);
        counter("crystals", r.crystals);
        counter("hearts", r.hitPoints);
    }
    if (world) counter("bitcoins", world->coinsTaken);

    std::string text = PageObject()
                           .Word("ev", "won")
                           .Number("timer", world ? world->shownTime : 0)
                           .Bool("died", world && world->hasDied)
                           .Number("deaths", world ? world->timePenalty / 1000 : 0)
                           .Value("apps", counters.Done())
                           .Number("level", level)
                           .Text("highscore", WebMenuOnline().HighscoreMessage(level))
                           .Bool("unrecorded", game.RecordingWriteFailed())
                           .Word("device", game.DeviceInUse())
                           .Done();
    if (gWebMenuBridge) gWebMenuBridge->pendingWonEvent = text;
}

void WebMenuLeftLevel()
{
    // A level the page started, left through the engine's own screens: the page takes over as
    // after its own "quit" and goes back to where the level was started from, instead of a
    // hidden page over an empty window.
    if (gWebMenuState != MenuState::kWatchingReplay && WebMenuRunsLevel())
    {
        gWebMenuBridge->LeaveLevel();
        Event(PageObject().Word("ev", "levelLeft").Done(), true);
        return;
    }
    if (gWebMenuState != MenuState::kWatchingReplay) return;
    gWebMenuState = MenuState::kMenu;
    WebMenuGameInstalled().FadeInMusic("title", 1.0f);
    Event(PageObject().Word("ev", "left").Done(), true);
    NudgeOpened();
}

void WebMenuWatchFailed(String const& text)
{
    gWebMenuState = MenuState::kMenu;
    WebMenuGameInstalled().FadeInMusic("title", 1.0f);
    Event(PageObject().Word("ev", "watchFailed").Text("text", text).Done(), true);
    NudgeOpened();
}

void WebMenuTell(String const& text)
{
    if (gWebMenuBridge) Event(PageObject().Word("ev", "tell").Text("text", text).Done(), false);
}

void WebMenuMyLevelsChanged()
{
    if (gWebMenuBridge) Event(PageObject().Word("ev", "tested").Done(), false);
}

bool WebMenuOpened(String const& path)
{
    if (!WebMenuOn()) return false;
    OpenedLevel level;
    level.file = path;
    std::string p = ToStdString(path);
    size_t slash = p.find_last_of("/\\");
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    level.name = FromStdString(name);
    // A file over 16 MiB is no level: it is offered with no bytes (and refused), and no more
    // than one byte past that is read.
    size_t const most = 16777216;
    if (!ReadWholeFile(path, level.bytes, most + 1) || level.bytes.size() > most)
        level.bytes.clear();
    gOpenedLevels.push_back(std::move(level));
    NudgeOpened();
    return true;
}

bool OpenedCanBeAsked()
{
    return gWebMenuState == MenuState::kMenu && gEditorLevel.Len() == 0;
}

void NudgeOpened()
{
    if (gWebMenuBridge && !gOpenedLevels.empty() && OpenedCanBeAsked())
        Event(PageObject().Word("ev", "opened").Done(), false);
}

bool WebMenuEditing(String const& name)
{
    return gEditorLevel.Len() > 0 && gEditorLevel.CompareI(name.c()) == 0;
}

void WebMenuControlsDone()
{
    WebMenuGameInstalled().CloseSettingsDialog();
    WebMenu_Show(true);
}

void WebMenuBridge::ForwardPad()
{
    WebMenuGame& game = WebMenuGameInstalled();
    if (!game.PadUIActive()) return;
    int direction = game.PadUIDirectionRepeating();
    char const* button = nullptr;
    if (game.PadUIPressed(0))
        button = "confirm";
    else if (game.PadUIPressed(1))
        button = "back";
    else if (direction == 3)
        button = "up";
    else if (direction == 4)
        button = "down";
    else if (direction == 1)
        button = "left";
    else if (direction == 2)
        button = "right";
    if (button) Event(PageObject().Word("ev", "pad").Word("button", button).Done(), false);
}
