// SetupController: the settings menu the pause menu carries inside it. Two volume sliders with
// a "DONE" label, a row of four icons leading to the sliders, an about page and a touch-layout
// page (reset the layout to its default, or open the touch-controls editor), and the check
// whether the touch layout differs from its default (gCanDefault).
//
// Menu levels: 0 the main row, 1 the volume sliders, 2 a level without a page, 3 the about
// page, 4 the touch-layout page. The menu is drawn and touched the vertical offset lower (the
// pause menu sets 28). The sliders are added to the owner while level 1 shows them.
//
// Main thread only.
#pragma once

#include "app/zarn_cpuplus.h"
#include "engine/zarn_point.h"
#include "ui/zarn_slider.h"

class SetupController : public CPUPlus
{
public:
    // Builds the sliders, offset 0, and runs CheckDefaulty.
    SetupController();
    // Takes the sliders out of the owner when they are still its children.
    ~SetupController() override;

    void Draw() override;
    // The sliders' change notification: the sound slider sets the effect volume and plays the
    // laser preview at most once per 100 ms; the music slider sets the music volume.
    void Notify(void* sender) override;

    // Level 0, the sliders at the audio service's volumes, notified to this menu; the preview
    // may play from 100 ms on.
    void Go();
    // gCanDefault = 1 when any of the five stored control positions lies more than 0.5 units
    // from its default centre, else 0.
    void CheckDefaulty();
    void DrawMenuLevel0() {}
    void DrawMenuLevel1() {}
    void DrawMenuLevel2() {}
    // The about page.
    void DrawMenuLevel3();
    void DrawMenuLevel4() {}
    // The menu's touch handling (see the levels above).
    void MouseDown(int x, int y, int button);
    void MouseMove(int x, int y) {}
    void MouseUp(int x, int y, int button) {}

    // The default centres of the five touch controls (joypad, jump, shoot, rocket, rocket-up).
    static ZarnPoint const kDefaultCentres[5];

    int mMenuLevel = 0;
    CPU* mOwner = nullptr;
    int mSoundPreviewTime = 0;
    Slider mMusicSlider;
    Slider mSoundSlider;
    float mVerticalOffset = 0.0f;
};

// 1 when the touch layout differs from its default, 0 when it matches.
extern int gCanDefault;
