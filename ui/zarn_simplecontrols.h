// The engine's small controls: three Button variants and four helpers.
//
// CheckBox: a Button whose pressed cell is its ticked state; a touch or its bound key toggles
// it and reports code 1 (only when a notify target is set; the callback runs just before the
// target). Cycler: a Button that steps through up to three faces held in the normal, pressed
// and hover sprite slots. RepeatingButton: reports code 1 at the press and code 7 again and
// again while held, faster the longer it is held (first after 70 updates, then every 10, from
// the 21st repeat every 5, from the 51st every 2). Ticker: a frame counter that steps every
// period updates. StaticText: one text in a font and colour. Closer: a full-page backdrop whose
// tap kills its target and itself. DelayedMouseTouch: a background object that posts one
// complete touch at a point after a number of updates.
//
// Main thread only.
#pragma once

#include "app/zarn_cpu.h"
#include "engine/zarn_color.h"
#include "engine/zarn_point.h"
#include "engine/zarn_string.h"
#include "ui/zarn_button.h"

class Font;

class CheckBox : public Button
{
public:
    CheckBox() = default;

    void Update() override;
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override {}
    void TouchEnd(int x, int y) override {}
    void Leave() override { mHover = false; }

    bool IsChecked() const { return *mPressed; }
    void SetChecked(bool on) { *mPressed = on; }
};

class Cycler : public Button
{
public:
    Cycler() = default;

    void Update() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override {}
    void TouchEnd(int x, int y) override {}
    void Leave() override { mHover = false; }

    // The sprite slot of a state: 0 normal, 1 pressed, 2 hover; null for other states.
    Sprite* Face(int state) const;

    int mState = 0;
};

class RepeatingButton : public Button
{
public:
    // The updates before the first repeat.
    static constexpr int kFirstDelay = 70;

    RepeatingButton() = default;

    void Update() override;
    void TouchStart(int x, int y) override;
    void TouchEnd(int x, int y) override;

    int mCountdown = 0;
    int mRepeats = 0;
};

class Ticker : public CPU
{
public:
    Ticker();

    void Update() override;

    int mPeriod = 10;
    int mCounter = 0;
    int mFrame = 0;
    int mLastFrame = 1;
    bool mChanged = true;
};

class StaticText : public CPU
{
public:
    void Draw() override;

    String mText;
    Font* mFont = nullptr;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    ZarnPoint mPosition;
};

class Closer : public CPU
{
public:
    void Update() override;
    void Draw() override;
    void TouchStart(int x, int y) override;

    CPU* mTarget = nullptr;
    Color mColor{0.0f, 0.0f, 0.0f, 0.0f};
};

class DelayedMouseTouch : public Object
{
public:
    // Joins the application's background objects; the touch goes out at the countdown-th
    // update (the first for a countdown of 0 or less).
    DelayedMouseTouch(ZarnPoint at, int countdown);
    ~DelayedMouseTouch() override;

    void Update() override;

    ZarnPoint mPoint;
    int mCountdown;
};
