// TouchButtons: the play screen's on-screen buttons (the left-right pad, JUMP, SHOOT, ROCKET and
// ROCKETUP) as one hit-tested set.
//
// Each button remembers the touch that holds it. A holding button stays down while its touch
// lasts; a one-shot button gives one press per tap, read once by IsPressed. A finger sliding
// onto a one-shot button presses it too, at most once per 15 application updates, and never
// presses a holding button. Rectangles are in the World CPU's coordinates.
//
// Main thread only; the App's current touch id says which touch a call belongs to.
#pragma once

#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"

class TouchButtons
{
public:
    struct ButtonStruct
    {
        int id = 0;
        ZarnRect rect;
        bool pressed = false;
        // The touch point minus the rectangle's centre, from the press and every later move.
        ZarnPoint pressOffset;
        // True: stays pressed while touched; false: one-shot.
        bool holds = false;
        bool disabled = false;
        // The touch that holds the button; -1 none.
        int touchId = -1;
        // App update count before which a one-shot button cannot be pressed again by sliding.
        int lockUntil = 0;
    };

    TouchButtons() = default;
    virtual ~TouchButtons();
    TouchButtons(TouchButtons const&) = delete;
    TouchButtons& operator=(TouchButtons const&) = delete;

    void AddButton(int id, ZarnRect rect, bool holds);
    // Every button with the id gets its rectangle centred on the point.
    void MoveButton(int id, ZarnPoint centre);
    void EnableButton(int id, bool enable);
    // The first button's rectangle; (-9999, -9999, 0, 0) when no button has the id.
    ZarnRect GetButtonRect(int id);
    // The first button with the id is down; copies its press offset. Reading a one-shot press
    // releases it.
    bool IsPressed(int id, ZarnPoint* offset = nullptr);

    // A touch begins, moves or ends at the point (the App's current touch id is the touch).
    bool MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    // Releases every button; touch ids and locks stay.
    void Reset();

    // Not called by the game itself.
    ButtonStruct* GetButton(int x, int y, bool unused);
    ButtonStruct* GetButtonFromHash(int touchId);
    ButtonStruct* GetPressedButton(int x, int y, bool nearest);
    ButtonStruct* GetNotPressedButton(int x, int y, bool nearest);
    void Press(ButtonStruct* button, int x, int y);

    // The hit rectangle: the button's rectangle grown by 4 at the sides and 7 at top and bottom.
    static ZarnRect HitRect(ButtonStruct const& button);

    PointerList<ButtonStruct*> buttons;   // owned
    PointerList<ButtonStruct*> slidOver;  // not owned

private:
    ButtonStruct* FindFirst(int id);
    ButtonStruct* FirstHit(int x, int y);
    ButtonStruct* Search(int x, int y, bool nearest, bool wantPressed);
};
