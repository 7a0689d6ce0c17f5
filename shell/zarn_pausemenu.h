// InGameMenu: the pause menu of a running level. It darkens the level, shows a row of icons of
// what the robot has collected and five buttons laid out as a cross (resume in the middle, the
// map above, setup below, restart left, quit right) that slide out while the menu fades in
// (14 updates). Resume closes it in 10 updates and play goes on; quit closes it in 20 and the
// level is left; the map entry turns it into the map view (zarn_pausemap.cpp), from which back
// returns to the cross.
//
// A CPUPlus added to the application over the world, which is paused while the menu exists;
// at most one, reached through gInGameMenu. The keyboard, the gamepad (through the pad
// navigation helpers) and touches drive it: the menu holds the keyboard, the arrows move the
// amber frame across the cross as the pad's directions do and Return chooses the framed entry.
#pragma once

#include "app/zarn_cpuplus.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"

class World;

// One icon of the menu's row: what it shows, a count drawn beside it from 2 on, and the
// distance in page units to the next icon's centre.
struct PowerupEntry
{
    int id = 0;
    int count = 0;
    float step = 0.0f;
};

class InGameMenu : public CPUPlus
{
public:
    // The entries (Choose).
    enum Entry
    {
        kResume = 0,
        kMap = 1,
        kQuit = 2,
        kSetup = 3,
        kRestart = 4
    };

    InGameMenu();
    ~InGameMenu() override;

    // Takes the keyboard and the back key.
    void Initialize() override;
    // Escape (the back key): closes the menu as the menu key does.
    void Back() override;
    void Update() override;
    // The arrows and Return (key events, so a short press is not missed).
    void KeyDown(int key) override;
    void Draw() override;
    void Notify(void* source) override;
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void TouchEnd(int x, int y) override;

    // Appends the icon entries of the running level (each made with new; the list's owner
    // deletes them).
    static void FillPowerups(PointerList<void*>& list);
    // Performs an entry: 0 resume, 1 map, 2 quit, 3 setup, 4 restart; others do nothing.
    void Choose(int entry);
    void UpdatePad();
    // Moves the frame one step across the cross: 1 left, 2 right, 3 up, 4 down.
    void MoveFocus(int direction);
    // The map view (zarn_pausemap.cpp).
    void DrawMap();
    void CloseMap();
    // The map view's input (zarn_pausemap.cpp).
    void MapTouchStart(int x, int y);
    void MapTouchMove(int x, int y);
    void MapTouchEnd(int x, int y);
    void MapPad();
    // The map view's keys: the arrows and the player's direction keys pan it (true while one
    // is held).
    bool MapKeys();
    // Back from the map (Escape, the pad's B): to the pause screen it belongs to, the page's
    // when a level of the menu page is running, else this menu's cross of buttons.
    void MapBack();
    // Moves the map by a direction (each axis -1..1), faster the longer it is held, within
    // reach of the grid.
    void PanMap(ZarnPoint direction);

    // Starts closing: the fade runs down by step per update; leave 1 leaves the level at the
    // end, 0 resumes play.
    void Close(float step, int leave);

    float mFade = 0.0f;
    float mFadeStep = 0.075f;
    ZarnPoint mMapScroll;
    int mStickHold = 0;
    bool mSetupScreen = false;
    bool mMapMode = false;
    int mLeave = 0;
    int mFocus = 0;
    // The keyboard moved the frame: it is drawn also without a pad.
    bool mKeyFocus = false;
    // The device the map view's help lines speak of: the one the player used last.
    enum MapDevice
    {
        kMapKeys = 0,
        kMapMouse = 1,
        kMapPad = 2
    };
    int mMapDevice = kMapKeys;
    PointerList<void*> mEntries;
    float mRowStart = 0.0f;
    // The world the menu was opened over; the menu's hook into its menu slot is let go when
    // that world is no longer the current one (it may be gone).
    World* mWorld = nullptr;

private:
    // Restarts the level (after the confirmation, when one was asked).
    void RestartNow();
    // Lets go of the keyboard while a message box or dialog is over the menu, takes it again
    // when none is.
    void KeepKeyboard();
};

// The pause menu, or null.
extern InGameMenu* gInGameMenu;

// The map view's two help lines for the device last used: how to move the map, how to resume
// the game and, where the device has one, how to go back to the pause screen. The keyboard's
// line names the keys bound to the map (resume) and to the menu (back); a mouse on a touch
// screen speaks of swiping and tapping.
struct MapHelp
{
    String move;
    String resume;
};
MapHelp MapHelpTexts(int device, bool touch, String const& mapKey, String const& menuKey);
// The map view's dragging: a drag is in progress, the distance dragged since the touch
// started, and the last touch point.
extern bool gScrolling;
extern float gScrollAccum;
extern ZarnPoint gScrollSpot;
