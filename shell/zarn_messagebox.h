// MsgBox: the engine-drawn message box. A framed text in the middle of the page over a dimmed
// screen, with one button or two side by side; it tells the player something or asks a yes/no
// question and hands the answer to the caller as "YES" or "NO" through a callback.
//
// The box is modal by position, not by isolation: it becomes the application's last child,
// covers the whole page and takes every touch. Menus that read the gamepad themselves ask
// IsMsgBoxActive() and stand still while a box exists (from construction until it is deleted,
// a frame after it was killed).
//
// Use: make it on the heap, call one Go operation once and keep no pointer; the box kills
// itself. Answers:
//   first button (or the single one): "YES"        second button: "NO"
//   pad button 0 (pad in use), Return or Space: the focused button   pad button 1: "NO"
//   tap inside the box, not on a button: nothing, the box stays
//   tap outside the box and its buttons: "NO" for a box shown with GoX, else no answer; closed
//   back button or Escape: no answer; closed
// The focus starts on "NO" (or the single button); the d-pad, Left, Right and Tab move it, and it
// is drawn whenever a pad or the keyboard can answer (not with touch controls).
// Each button's touch area is a column 118 wide and 718 tall centred on the button, so a tap
// above or below the box inside a column presses that button.
//
// Main thread only.
#pragma once

#include <functional>

#include "app/zarn_cpu.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"
#include "ui/zarn_button.h"

class MsgBox : public CPU
{
public:
    using AnswerCallback = std::function<void(String)>;

    MsgBox();
    ~MsgBox() override;

    void Update() override;
    void Draw() override;
    void Notify(void* sender) override;
    void DrawOverlay() override;
    void Back() override;
    void TouchStart(int x, int y) override;
    void KeyDown(int key) override;
    void Char(int c) override;
    bool WantsOnscreenKeyboard() override { return false; }

    // Lays the box out around the centre (page units), style 0 one button, 1 two buttons, and
    // adds it to the application; a tap outside answers "NO".
    void GoX(String text, ZarnPoint centre, char style, AnswerCallback answer);
    // The same without a callback; a tap outside only closes.
    void GoNoThrottle(String text, ZarnPoint centre, char style);
    // Calls the callback with the answer when one is set, then kills the box.
    void Click(String answer);

    // The gamepad drives the box (the same test as the menus' PadUIActive).
    bool PadInUse();

    bool mAnswerOnOutsideTap = false;
    ZarnRect mBox;
    String mText;
    Button mFirstButton;
    Button mSecondButton;
    char mStyle = 0;
    // True while the focus (of the pad and the keyboard) is on the first button.
    bool mPadFocus = false;
    AnswerCallback mAnswer;

private:
    void Layout(String text, ZarnPoint centre, char style);
    // Moves the focus to the first or the second button (two-button boxes only).
    void FocusFirst(bool first);
    // Answers with the focused button.
    void AnswerFocused();
    // Whether the focus frame is drawn: a pad drives the menus or a keyboard can answer.
    bool ShowsFocus();
    void PlaceButton(Button& button, float cx, float cy);
};

// Every existing box.
extern PointerList<void*> gMsgBoxList;
bool IsMsgBoxActive();

// A progress box for a screen with a caption and a progress 0 to 1 (nothing in the game calls
// it): dims the page, frames a box in the middle of the visible page, draws the caption and a
// bar with stripes moving one unit left per update.
void DrawProgress(String caption, float progress);
