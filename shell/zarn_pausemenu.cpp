// The pause menu: its entries, fading, keys, gamepad, touches and drawing. The map view that
// the same object shows is in zarn_pausemap.cpp.
#include "shell/zarn_pausemenu.h"

#include <algorithm>

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_truncate.h"
#include "game/game_links.h"
#include "game/items/pickup.h"
#include "game/robot/robot.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "levels/game_session.h"
#include "shell/internal/zarn_menu_services.h"
#include "shell/internal/zarn_menu_text.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_shell_links.h"

// Runs the pause menu, with Update as its clock. A button picked by key, pad or touch goes through
// Choose, which opens the map, a dialog or a restart, or calls Close. Close only sets a fade step
// and a leave flag; Update carries out the ending once the fade reaches 0. While mMapMode is set,
// input and drawing pass to the map's methods, which share the scroll variables here. The
// constructor fills the icon list once, and Draw combines it with live values from the robot and
// the world.
InGameMenu* gInGameMenu = nullptr;
bool gScrolling = false;
float gScrollAccum = 0.0f;
ZarnPoint gScrollSpot;

namespace
{

float VisibleWidth()
{
    if (!gGraphicsPtr) return 0.0f;
    return static_cast<float>(gGraphicsPtr->GetPageWidth()) - gGraphicsPtr->GetReservedMargins().x;
}

void PlaySelect(float pitch)
{
    if (gSounds) gSounds->mSndSelect.PlayPitched(pitch, 1.0f);
}

// The touch areas of the button column (x, y, width, height), in the order they are tried.
struct Area
{
    float x, y, w, h;
    int entry;
};
// The positions belong to a layout 480 units wide, the one Draw uses for the sprites: Resume
// covers 185 to 295 around its sprite at 240. TouchStart moves a touch into this layout before it
// compares. The areas do not overlap.
Area const kAreas[] = {{185, 133, 110, 82, InGameMenu::kResume},
                       {185, 33, 110, 92, InGameMenu::kMap},
                       {185, 227, 110, 92, InGameMenu::kSetup},
                       {-25, 109, 180, 110, InGameMenu::kRestart},
                       {325, 109, 160, 110, InGameMenu::kQuit}};

// The block sprite of an icon id.
Sprite* IconSprite(int id)
{
    if (!gBundle_Tiles) return nullptr;
    if (id == Pickup::PowerupID(21))
        return gBundle_Tiles->mPickups.Size() > 0 ? &gBundle_Tiles->mPickups[0] : nullptr;
    // Ids 34 and 35 borrow the blocks 65 and 72. A number outside the sprite list gives null, and
    // Draw then leaves the icon out but still steps past its place.
    int block = id == 34 ? 65 : id == 35 ? 72 : id;
    if (block < 0 || block >= gBundle_Tiles->mBlocks.Size()) return nullptr;
    return &gBundle_Tiles->mBlocks[block];
}

float const kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float const kPausemenuWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float const kGold[4] = {1.0f, 0.85f, 0.0f, 1.0f};

}  // namespace

InGameMenu::InGameMenu()
{
    MyApp* app = TheApp();
    // The order decides: a pad in use outranks the mouse, and the mouse outranks a pad that is
    // merely active. This sets only the first wording of the map's help; later input replaces it.
    if (app && app->mPadInUse)
        mMapDevice = kMapPad;
    else if (gAppPtr && gAppPtr->mMouseUsedLast)
        mMapDevice = kMapMouse;
    else
        mMapDevice = MenuPadActive() ? kMapPad : kMapKeys;
    mPressed = false;
    CPUPlus::mDragging = false;
    gInGameMenu = this;
    mWorld = gWorld;
    if (gWorld && gWorld->robot)
    {
        FillPowerups(mEntries);
        int n = mEntries.GetCount();
        float s = 0.0f;
        if (n >= 2)
        {
            // Takes half a step for the first and last icon and whole steps between them: steps of
            // 40, 35 and 20 give 65, so the row starts 32.5 left of the middle. With one icon or
            // none s stays 0.
            s = static_cast<PowerupEntry*>(mEntries[0])->step / 2.0f;
            for (int i = 1; i < n - 1; i++) s += static_cast<PowerupEntry*>(mEntries[i])->step;
            s += static_cast<PowerupEntry*>(mEntries[n - 1])->step / 2.0f;
            s /= 2.0f;
        }
        mRowStart = VisibleWidth() / 2.0f - s;
    }
}

InGameMenu::~InGameMenu()
{
    // The menu owns the entries but the list holds them as void pointers, so each needs its real
    // type back before delete.
    for (int i = 0; i < mEntries.GetCount(); i++) delete static_cast<PowerupEntry*>(mEntries[i]);
    // A newer menu may have put itself here already, so only this menu's own pointer is cleared.
    if (gInGameMenu == this) gInGameMenu = nullptr;
    // The menu slot lives in the world it was opened over; once that world is no longer the
    // current one it may be gone, and its slot is not touched.
    if (mWorld != gWorld) mHookTarget = nullptr;
}

void InGameMenu::FillPowerups(PointerList<void*>& list)
{
    World* world = gWorld;
    if (!world || !world->robot) return;
    Robot& robot = *world->robot;
    // count is the number printed with the icon, which Draw shows from 2 upwards; step is the
    // distance to the next icon.
    auto add = [&list](int id, int count, float step) {
        PowerupEntry* entry = new PowerupEntry;
        entry->id = id;
        entry->count = count;
        entry->step = step;
        list.Add(entry);
    };
    auto has = [&list](int id) {
        for (int i = 0; i < list.GetCount(); i++)
            if (static_cast<PowerupEntry*>(list[i])->id == id) return true;
        return false;
    };
    // An id collected more than once still gets a single icon.
    for (int32_t id : robot.collectedPowerups)
        if (robot.KeepsPowerup(id) && !has(id)) add(id, 1, 40.0f);
    // The first heart is not counted: a maximum of 4 gives the number 3, and a maximum of 2 gives
    // the icon without a number.
    if (robot.maxHearts > 1) add(42, robot.maxHearts - 1, 40.0f);
    if (robot.crystals != 0) add(28, robot.crystals, 35.0f);
    if (robot.apps[Robot::kAppRedKeycard]) add(11, 0, 20.0f);
    if (robot.apps[Robot::kAppGreenKeycard]) add(12, 0, 20.0f);
    if (robot.apps[Robot::kAppBlueKeycard]) add(13, 0, 20.0f);
    if (world->coinsTaken > 0)
    {
        float wider = 0.0f;
        if (gBundle_Play)
        {
            Font& font = gBundle_Play->mFontMenu;
            // Both numbers are measured because they stand one above the other. If the wider one
            // takes 20 units the step is 48; if it takes 10 the sum is 38, raised to the minimum
            // of 40.
            wider = std::max(font.Width(StringUTF8(Sprintf("%d", world->coinsTaken))),
                             font.Width(StringUTF8(Sprintf("%d", world->coinsTotal))));
        }
        add(57, 0, std::max(28.0f + wider, 40.0f));
    }
}

// Only starts the fade. From fully open, a step of -0.1 takes about ten updates and -0.05 about
// twenty. A leave of 0 resumes the world at the end; another value leaves the level.
void InGameMenu::Close(float step, int leave)
{
    mFadeStep = step;
    mLeave = leave;
}

void InGameMenu::Choose(int entry)
{
    MyApp* app = TheApp();
    switch (entry)
    {
    case kResume:
        PlaySelect(1.25f);
        Close(-0.1f, 0);
        break;
    case kMap:
        PlaySelect(1.5f);
        mMapMode = true;
        gScrolling = false;
        // When a touch opened the map, its release is still to come and will reach MapTouchEnd,
        // which takes a sum below 10 for a tap. The 1000 stops that release from closing the map
        // at once; the next MapTouchStart sets the sum back to 0.
        gScrollAccum = 1000.0f;
        break;
    case kQuit:
        PlaySelect(1.5f);
        if (gWorld) gWorld->controlsMusic = false;
        if (app) app->FadeInMusic(app->mTitleMusic, 1.0f);
        Close(-0.05f, 1);
        break;
    case kSetup:
        PlaySelect(1.5f);
        MenuOpenSettings(this);
        // Done right away, so that a dialog now over the menu finds the keyboard free without
        // waiting for the next update.
        KeepKeyboard();
        break;
    case kRestart:
        PlaySelect(1.5f);
        // While a replay is viewed its viewer does the restart, without the question and without
        // RestartNow.
        if (GameReplay().ReplayViewing())
        {
            ShellReplay().ReplayViewerRestart();
            Close(-0.1f, 0);
        }
        else if (!app || !app->mRestartWindow)
        {
            RestartNow();
        }
        else
        {
            InGameMenu* menu = this;
            MenuAskYesNo(String("ARE YOU SURE YOU WANT TO RESTART THE LEVEL?!"),
                         ZarnPoint(x + w / 2.0f, y + h / 2.0f), [menu](String answer) {
                             // The answer comes later, when the menu may be gone. The captured
                             // pointer is therefore only compared with gInGameMenu, which the
                             // destructor clears, before it is used. Answers other than YES leave
                             // the menu as it is.
                             if (answer.CompareI("YES") != 0) return;
                             if (gInGameMenu == menu) menu->RestartNow();
                         });
            KeepKeyboard();
        }
        break;
    default: break;
    }
}

void InGameMenu::RestartNow()
{
    if (gWorld) gWorld->controlsMusic = false;
    if (gGame)
    {
        // The old world goes with its menu slot; the new one holds this menu until it closes.
        mHookTarget = nullptr;
        gGame->RestartLevel();
        // The destructor compares mWorld with gWorld, so mWorld has to follow to the new world;
        // otherwise the slot hooked in the next line would be left untouched when the menu ends.
        mWorld = gWorld;
        if (gWorld) HookTo(&gWorld->menuHook);
    }
    Close(-0.1f, 0);
}

void InGameMenu::Notify(void*)
{
    // The setup screen's controller is the only source this menu listens to; nothing in the
    // game shows that screen.
}

void InGameMenu::Update()
{
    KeepKeyboard();
    MyApp* app = TheApp();
    // A running fade, in or out, takes up the whole update: the keys and the pad below are not
    // read until it is over.
    if (mFadeStep != 0.0f)
    {
        mFade += mFadeStep;
        if (mFade > 1.0f)
        {
            mFade = 1.0f;
            mFadeStep = 0.0f;
        }
        else if (mFade <= 0.0f)
        {
            mFade = 0.0f;
            mFadeStep = 0.0f;
            Kill();
            // The leave flag given to Close takes effect here. 0 unpauses the world; otherwise the
            // replay viewer comes first, then the web menu, then the app.
            if (mLeave == 0)
            {
                if (gWorld) gWorld->Pause(false);
            }
            else if (GameReplay().ReplayViewing())
            {
                ShellReplay().ReplayViewerLeave();
            }
            else if (ShellWebMenu().WebMenuOn())
            {
                ShellWebMenu().WebMenuLeftLevel();
            }
            else if (app)
            {
                // Neither the viewer nor the web menu takes over: the level ends and the
                // first screen opens, instead of a paused world with no way out.
                app->LeaveLevel();
            }
        }
        return;
    }
    if (app && !app->mTouchControls && mMapMode && gInputPtr && gInputPtr->KeyPressed(app->mKeyMap))
    {
        PlaySelect(1.0f);
        Close(-1.0f, 0);
        return;
    }
    // The exact comparison works because the end of the fade-in assigns 1 rather than relying on
    // the sum of the steps.
    if (mFade != 1.0f) return;
    if (mMapMode)
    {
        if (MenuMessageBoxActive() || MenuDialogHoldsBack()) return;
        if (app && gInputPtr && gInputPtr->KeyPressed(app->mKeyMenu))
        {
            mMapDevice = app->mPadInUse ? kMapPad : kMapKeys;
            MapBack();
            return;
        }
        // MapPad looks at the keys itself. Without a pad and with no direction held, a zero pan
        // still runs: it resets the speed and brings the offset of a touch drag back into bounds.
        if (MenuPadActive())
            MapPad();
        else if (!MapKeys())
            PanMap(ZarnPoint(0.0f, 0.0f));
        return;
    }
    // The keyboard closes the menu too: the paused world does not read its keys, so without
    // this a player without a gamepad could only leave the menu with the mouse.
    if (!mMapMode && app && !MenuPadActive() && !MenuMessageBoxActive() && !MenuDialogHoldsBack() &&
        gInputPtr && gInputPtr->KeyPressed(app->mKeyMenu))
    {
        PlaySelect(1.25f);
        Close(-0.1f, 0);
        return;
    }
    // With a pad active the menu key was passed over above and is handled in UpdatePad instead.
    UpdatePad();
}

void InGameMenu::UpdatePad()
{
    if (!MenuPadActive() || MenuMessageBoxActive() || MenuDialogHoldsBack()) return;
    if (mMapMode)
    {
        MapPad();
        return;
    }
    // The focus moves before the button is tested, so a direction and A in the same update choose
    // the new entry.
    MoveFocus(MenuPadDirection());
    if (MenuPadPressed(0))
    {
        Choose(mFocus);
        return;
    }
    MyApp* app = TheApp();
    if (MenuPadPressed(1) || (app && gInputPtr && gInputPtr->KeyPressed(app->mKeyMenu)))
    {
        PlaySelect(1.25f);
        Close(-0.1f, 0);
    }
}

// The entries form a cross with Resume in the middle, and directions 1 to 4 are left, right, up
// and down. A step from the opposite arm returns to Resume; from elsewhere it goes straight to the
// arm, so left on Map gives Restart. Pushing further outward, or a direction of 0, changes nothing
// and makes no click.
void InGameMenu::MoveFocus(int direction)
{
    int focus = mFocus;
    switch (direction)
    {
    case 1: focus = mFocus == kQuit ? kResume : kRestart; break;
    case 2: focus = mFocus == kRestart ? kResume : kQuit; break;
    case 3: focus = mFocus == kSetup ? kResume : kMap; break;
    case 4: focus = mFocus == kMap ? kResume : kSetup; break;
    default: break;
    }
    if (focus != mFocus)
    {
        mFocus = focus;
        if (gSounds) gSounds->mSndClick.Play(1.0f);
    }
}

void InGameMenu::Initialize()
{
    FocusKeyboard(true);
    FocusBackButton(true);
}

// Ignored during a fade, because a second Close would overwrite the leave flag and turn a quit
// into a resume.
void InGameMenu::Back()
{
    // Escape as the back key closes the menu, as the menu key does; a dialog or message box over
    // the menu holds the back key itself.
    if (mFadeStep != 0.0f || MenuMessageBoxActive() || MenuDialogHoldsBack()) return;
    if (mMapMode)
    {
        MyApp* app = TheApp();
        mMapDevice = app && app->mPadInUse ? kMapPad : kMapKeys;
        MapBack();
        return;
    }
    PlaySelect(1.25f);
    Close(-0.1f, 0);
}

void InGameMenu::KeepKeyboard()
{
    // A message box or dialog over the menu needs the keyboard free (the back key goes only to
    // the holder of the keyboard); once it is gone the menu takes it again.
    App* app = gAppPtr;
    if (!app) return;
    // The menu takes the keyboard only when nobody holds it and gives up only its own hold, so
    // focus held elsewhere is not disturbed.
    bool covered = MenuMessageBoxActive() || MenuDialogHoldsBack();
    if (covered && app->mKeyboardFocus == this)
        app->FocusKeyboard(nullptr);
    else if (!covered && !app->mKeyboardFocus)
        app->FocusKeyboard(this);
}

void InGameMenu::KeyDown(int key)
{
    // Only the open cross of buttons, not while it fades or shows the map, nor under a message
    // box or a dialog. The platform sends Return as 13 and the arrows as their scan codes.
    if (mMapMode && key >= 79 && key <= 82) mMapDevice = kMapKeys;
    if (mFade != 1.0f || mFadeStep != 0.0f || mMapMode || MenuMessageBoxActive() ||
        MenuDialogHoldsBack())
        return;
    int direction = key == 80 ? 1 : key == 79 ? 2 : key == 82 ? 3 : key == 81 ? 4 : 0;
    if (direction != 0)
    {
        // From here on the focus frame is drawn without a pad too.
        mKeyFocus = true;
        MoveFocus(direction);
    }
    else if (key == 13 || key == 40 || key == 88)
    {
        mKeyFocus = true;
        Choose(mFocus);
    }
}

void InGameMenu::TouchStart(int tx, int ty)
{
    if (mSetupScreen) return;
    mMapDevice = kMapMouse;
    if (mMapMode)
    {
        MapTouchStart(tx, ty);
        return;
    }
    // The whole-number form of the shift in Draw: 569 visible units give k = 89 and a shift of 44,
    // so a touch at 284 becomes 240, the centre of Resume.
    int k = TruncateToInt(VisibleWidth() - 480.0f);
    float cx = static_cast<float>(tx - k / 2);
    float cy = static_cast<float>(ty);
    for (Area const& a : kAreas)
    {
        if (cx >= a.x && cx < a.x + a.w && cy >= a.y && cy < a.y + a.h)
        {
            Choose(a.entry);
            return;
        }
    }
}

void InGameMenu::TouchMove(int tx, int ty)
{
    if (mMapMode) MapTouchMove(tx, ty);
}

void InGameMenu::TouchEnd(int tx, int ty)
{
    if (mMapMode)
    {
        MapTouchEnd(tx, ty);
        return;
    }
    gScrolling = false;
}

void InGameMenu::Draw()
{
    if (!gWorld || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    float pageW = static_cast<float>(g.GetPageWidth());
    float pageH = static_cast<float>(g.GetPageHeight());
    g.SetColor(0.0f, 0.0f, 0.0f, mFade * 0.75f);
    g.FillRect(0.0f, 0.0f, pageW, pageH);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // This return and the one for the map come before SetClipColor, so neither has a fade to undo.
    if (mSetupScreen) return;
    if (mMapMode)
    {
        DrawMap();
        return;
    }
    g.SetClipColor(1.0f, 1.0f, 1.0f, mFade);
    float visibleWidth = VisibleWidth();

    // The icon row.
    Robot* robot = gWorld->robot;
    if (robot && gBundle_Play)
    {
        g.PushTranslate();
        // The gold keys are not in mEntries; their icon is added after the last entry. The row
        // moves 20 units left to make room for it.
        float x = mRowStart - (robot->goldKeys > 0 ? 20.0f : 0.0f);
        Font& menuFont = gBundle_Play->mFontMenu;
        for (int i = 0; i < mEntries.GetCount(); i++)
        {
            PowerupEntry const& e = *static_cast<PowerupEntry*>(mEntries[i]);
            g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            int shown = e.id == 34 ? 65 : e.id == 35 ? 72 : e.id;
            if (Sprite* icon = IconSprite(e.id)) icon->Center(x, 25.0f);
            if (e.id == 57)
            {
                String taken = Sprintf("%d", gWorld->coinsTaken);
                String total = Sprintf("%d", gWorld->coinsTotal);
                float fw =
                    std::max(menuFont.Width(StringUTF8(taken)), menuFont.Width(StringUTF8(total))) +
                    4.0f;
                float c = x + fw / 2.0f;
                // The black copies go first, with a bar one unit larger on each side, so that they
                // show as a rim around the gold.
                g.SetColor(0.0f, 0.0f, 0.0f, 1.0f);
                DrawFontText(gBundle_Play->mFontMenuBack, taken, c, 23.0f, 0);
                DrawFontText(gBundle_Play->mFontMenuBack, total, c, 40.0f, 0);
                g.FillRect(x - 1.0f, 23.0f, fw + 2.0f, 4.0f);
                g.SetColor(kGold[0], kGold[1], kGold[2], kGold[3]);
                DrawFontText(menuFont, taken, c, 23.0f, 0);
                DrawFontText(menuFont, total, c, 40.0f, 0);
                g.FillRect(x, 24.0f, fw, 2.0f);
                g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            }
            else
            {
                // An entry shown as block 72 prints the robot's current lazorPower, not a count
                // stored when the menu opened.
                if (shown == 72)
                    DrawMenuTextColored(Sprintf("+%d", robot->lazorPower), x, 47.0f, kBlack,
                                        kPausemenuWhite);
                if (e.count >= 2)
                {
                    if (e.id == 42)
                        DrawMenuTextColored(Sprintf("%d", e.count), x + 12.0f, 40.0f, kBlack,
                                            kPausemenuWhite);
                    else
                        DrawMenuTextColored(Sprintf("%d", e.count), x, 32.0f, kBlack,
                                            kPausemenuWhite);
                }
            }
            x += e.step;
        }
        if (robot->goldKeys > 0)
        {
            if (Sprite* gold = IconSprite(50)) gold->Center(x, 25.0f);
            DrawMenuTextColored(Sprintf("%d", robot->goldKeys), x, 32.0f, kBlack, kGold);
        }
        g.PopTranslate();
    }

    // The buttons, sliding out from the middle while the menu fades in.
    if (gBundle_Play)
    {
        // c runs from 1 at the start of the fade-in to 0 when the menu is fully open. Restart thus
        // slides from 200 to 100 and Quit from 280 to 380; at half fade c is 0.71, which leaves
        // both 71 units short. A closing menu runs the same way back.
        float c = cr_cosf(mFade * 90.0f * gMath.mPI / 180.0f);
        struct Group
        {
            int entry;
            Sprite* sprite;
            float sx, sy;
            char const* line1;
            float l1x, l1y;
            char const* line2;
            float l2x, l2y;
            float dx, dy;
        } const groups[] = {
            {kResume, &gBundle_Play->mPauseResume, 240, 164, "RESUME GAME", 240, 208, nullptr, 0, 0,
             0, 0},
            {kRestart, &gBundle_Play->mPauseRestart, 100, 164, "RESTART", 35, 162, "LEVEL", 35, 176,
             100.0f * c, 0},
            {kQuit, &gBundle_Play->mPauseLeave, 380, 164, "QUIT", 435, 162, "LEVEL", 435, 176,
             -100.0f * c, 0},
            {kMap, &gBundle_Play->mPauseMap, 240, 94, "MAP", 240, 66, nullptr, 0, 0, 0, 50.0f * c},
            {kSetup, &gBundle_Play->mPauseSettings, 240, 258, "SETUP", 240, 301, nullptr, 0, 0, 0,
             -50.0f * c},
        };
        float const outline[4] = {0.18f, 0.73f, 0.8f, 1.0f};
        g.PushTranslate();
        g.Translate((visibleWidth - 480.0f) / 2.0f, 0.0f);
        for (Group const& group : groups)
        {
            g.PushTranslate();
            g.Translate(group.dx, group.dy);
            g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            group.sprite->Center(group.sx, group.sy);
            if ((MenuPadActive() || mKeyFocus) && mFocus == group.entry)
                MenuDrawPadFocus(*group.sprite, ZarnPoint(group.sx, group.sy));
            g.SetColor(outline[0], outline[1], outline[2], outline[3]);
            DrawFontText(gBundle_Play->mFontMenuBack, String(group.line1), group.l1x, group.l1y, 0);
            if (group.line2)
                DrawFontText(gBundle_Play->mFontMenuBack, String(group.line2), group.l2x, group.l2y,
                             0);
            g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            DrawFontText(gBundle_Play->mFontMenu, String(group.line1), group.l1x, group.l1y, 0);
            if (group.line2)
                DrawFontText(gBundle_Play->mFontMenu, String(group.line2), group.l2x, group.l2y, 0);
            g.PopTranslate();
        }
        g.PopTranslate();
    }
    // Full strength again, so that the timer is not drawn with the menu's fade.
    g.SetClipColor(1.0f, 1.0f, 1.0f, 1.0f);
    gWorld->DrawTimer();
}
