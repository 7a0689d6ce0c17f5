// ControlGadget: the touch-controls editor. A full-screen editor over black with a picture of
// the play screen behind the five on-screen controls (joypad, jump, shoot, rocket, rocket-up);
// the player drags any control with a finger, and a tap in the middle of the screen that grabs
// no control saves the layout (MyApp::SaveGameData) and closes the editor.
//
// The settings dialog adds it to the application as its last child, so it lies over
// everything and takes every touch. Positions change in the application object while they are
// dragged and reach the saved game data only through that save; a level ending kills the
// editor through gControlGadget without saving.
//
// The controls are drawn 10 units below their stored centres; their touch areas are centred on
// the stored positions.
//
// Main thread only.
#pragma once

#include "app/zarn_cpuplus.h"
#include "engine/zarn_point.h"

class MyApp;
class Sprite;

class ControlGadget : public CPUPlus
{
public:
    // Control numbers.
    static constexpr int kJoypad = 0;
    static constexpr int kJump = 1;
    static constexpr int kShoot = 2;
    static constexpr int kRocket = 3;
    static constexpr int kRocketUp = 4;
    static constexpr int kControls = 5;

    // Sets gControlGadget, sizes the editor to the whole page and takes the controls' half
    // sizes from their sprites. Made on the heap.
    ControlGadget();
    // Clears gControlGadget when it still points at this editor.
    ~ControlGadget() override;

    void Initialize() override;
    void Update() override {}
    void Draw() override;
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void TouchEnd(int x, int y) override;

    // The stored centre of a control in the application object (null without one).
    static ZarnPoint* Position(int control);
    // The sprite of a control (null without the play sheet).
    static Sprite* ControlSprite(int control);

    int mSelected = -1;
    ZarnPoint mHalfSize[kControls];
    ZarnPoint mGrabOffset;
};

// The open editor, or null.
extern ControlGadget* gControlGadget;
