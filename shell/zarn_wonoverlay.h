// WinGame: the level-won overlay of a level played outside the web menu. After a short pause
// it fades the level to black, pops in the level-won picture with the win sound, switches to
// the title music and ends the running Game; from update 100 (two seconds) on, a key or a touch
// hands over, once: to the replay viewer when a recording is watched, else to the web menu when
// it is in use, else the level is left for the shell's first screen (MyApp::LeaveLevel).
//
// A CPUPlus added to the application over the world; at most one, reached through gWin. It
// never kills itself: the level lifecycle or the replay viewer kills gWin.
#pragma once

#include "app/zarn_cpuplus.h"

class WinGame : public CPUPlus
{
public:
    WinGame();
    ~WinGame() override;

    // Takes the keyboard: a key press too short to be seen held in an update still arrives.
    void Initialize() override;
    void Update() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    // Key events (the arrows, Return, Tab) and typed characters (Space, letters) hand over as a
    // held key does, from update 100 on and not with touch controls.
    void KeyDown(int key) override;
    void Char(int c) override;

    // Drawn only while above 0; rises by 0.1 per update to 1 (the first 20 updates show
    // nothing).
    float mFade = -2.0f;
    // The drawing scale of the level-won picture.
    float mScale = 1.0f;
    // Updates since construction.
    int mUpdates = 0;
    // The overlay has handed over (a later key or touch does nothing).
    bool mHandedOver = false;
};

// The level-won overlay, or null.
extern WinGame* gWin;
