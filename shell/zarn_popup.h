// GCPopup: the notice banner. A framed title with a line of text slides down from above the
// page's top edge (2 units an update, 33 updates), stays for 100 updates with its frame pulsing
// (one pulse every 18 updates), slides back up (1 unit an update, 66 updates) and kills itself.
// One banner shows at a time: gShowingPopup is the one on screen, and others wait above the
// page until it is gone. Taps pass through it. Callers construct it with new and keep no
// pointer; it adds itself to the application.
//
// Main thread only.
#pragma once

#include "app/zarn_cpu.h"
#include "engine/zarn_string.h"

class GCPopup : public CPU
{
public:
    static constexpr float kHiddenY = -45.0f;
    static constexpr float kDownY = 20.0f;
    static constexpr int kHoldUpdates = 100;
    // Baselines of the title and the text below the banner's y; the box spans y - 3 to y + 32.
    static constexpr float kTitleBaseline = 13.0f;
    static constexpr float kTextBaseline = 31.0f;

    GCPopup(String title, String text);
    ~GCPopup() override;

    void Update() override;
    void Draw() override;

    String mTitle;
    String mText;
    float mY = kHiddenY;
    int mHold = kHoldUpdates;
    bool mDown = false;
    float mWidth = 0.0f;
};

extern GCPopup* gShowingPopup;
