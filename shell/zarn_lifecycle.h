// The level lifecycle around the game session: the screens of a running level (gControlGadget,
// gInGameMenu, gWin besides gGame and gWorld), the pause overlay of the framework, and the
// shell's own first screen. The operations themselves are MyApp members (zarn_myapp.h):
// GoNewGame, Cleanup, GoIdle, LeaveLevel, StartRunning, Multitasking, DroppedFile and Stop.
#pragma once

#include <vector>

#include "app/zarn_cpuplus.h"
#include "engine/zarn_string.h"

class CPU;

// The web menu takes the player back from a watched replay (the argument is not used).
void ReturnToPlazzo(CPU*);

// The framework's pause overlay: a dimming checkerboard (15 columns by 12 rows). The
// application never makes one, since it does not pause in the background.
class MyPauseOverlay : public PauseOverlay
{
public:
    void Draw() override;
};

// The folder of the player's own levels (dropped files land there).
extern char const* const kPlayerLevelsFolder;
// A file name in folder that is not taken: name + extension, else name + " (2)" + extension,
// " (3)" and so on.
String FreeLevelFileName(String const& folder, String const& name, String const& extension);

// The shell's first screen when neither the web menu nor the replay viewer can take the
// player: the game's name and the levels it can start (the built-in levels in "data://" in the
// order the player meets them, the first level on top, then the player's own), chosen with the
// up and down keys or a tap and started with Return, Space or the jump key; Escape ends the
// program. Reached through gFirstScreen.
//
// It holds the keyboard and the back key, so a press too short to be seen held in an update
// (the arrows, Return, Space, Escape) still arrives as an event; the keys as the input service
// sees them held (the player's own keys, a gamepad's injected ones) count too, a press once.
class FirstScreen : public CPUPlus
{
public:
    FirstScreen();
    ~FirstScreen() override;

    // Takes the keyboard, the back key and the mouse wheel.
    void Initialize() override;
    void Update() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    void KeyDown(int key) override;
    void Char(int c) override;
    void Back() override;
    // The mouse wheel moves the choice as Up and Down do, so that a player with the mouse alone
    // reaches the rows below the shown ones (the list scrolls with the choice).
    void Spin(int n) override;

    // Lists the levels again.
    void Refresh();
    // Starts level i of the list; the screen goes away.
    void Play(int i);

    std::vector<String> mPaths;
    std::vector<String> mNames;
    int mSelected = 0;

private:
    enum Action
    {
        kActionUp,
        kActionDown,
        kActionPlay,
        kActionQuit,
        kActionCount
    };
    // Carries out an action. A key event's press is seen held an update or two later as well:
    // that view of the same press is not taken again.
    void Act(int action, bool fromEvent);
    int mUpdates = 0;
    int mEventAt[kActionCount] = {-100, -100, -100, -100};
};

extern FirstScreen* gFirstScreen;
