// PickControls: the first-start control picker. A full-page screen that shows the two keyboard
// layouts side by side (the arrow keys on the left, the letters W, A, S and D on the right)
// under "CHOOSE YOUR CONTROLS!" and takes the first touch or click anywhere as the choice: the
// left half (the middle line included) picks the arrow keys, the right half the letters. The
// keyboard and a gamepad choose as on every other screen: Left and Right (also A and D, the pad's
// d-pad or stick) move the amber frame between the two layouts, Return, Enter or Space (the pad's
// A button) takes the framed one; the line over the bottom hint says so. The choice writes the key
// bindings, clears "Controls.Pick" (so the picker never shows again) and saves the settings, and
// shows at once: the chosen layout stays framed, the other dims and the bottom line says the
// game is starting. Two updates later (the choice has been drawn) the start-up goes on through
// the completion function, and every press made until then is spent (App::SpendPresses): the
// press that chose, and any made while the next screen was being started, never reach it.
//
// Escape leaves the game while the question stands, as closing the window does.
//
// Both layouts bind Jump to Space and keep Page Up, Page Down, Escape and Tab; the pad
// bindings and "Controls.UseController" are not touched.
//
// Main thread only.
#pragma once

#include <functional>

#include "app/zarn_cpu.h"
#include "graphics/zarn_bundle_controls.h"

class MyApp;

class PickControls : public CPU
{
public:
    // Loads the "Controls" sheet (gBundle_Controls points at it while the picker exists) and
    // plays the alert sound. Made on the heap.
    PickControls();
    // Unloads the sheet's pages.
    ~PickControls() override;

    // The keyboard (held keys as the input service sees them) and the gamepad.
    void Update() override;
    // The keyboard's presses as events (a press too short for an update is not missed): the
    // picker holds the keyboard while it is shown.
    void KeyDown(int key) override;
    void Char(int c) override;
    // Escape (the back key) while the question stands quits the game, asking nothing.
    void Back() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    // Takes a layout: letters false the arrow keys, true W, A, S and D.
    void Choose(bool letters);
    // Moves the frame to a layout (with a click when it moves).
    void Frame(bool letters);
    // Goes on with the start-up (the completion function), kills the picker and spends the
    // presses made so far.
    void Finish();

    // Adds the picker to the application as its last child and arms it: done runs with the
    // picker when the choice is made (never when the picker is deleted unanswered); the picker
    // kills itself.
    void Go(std::function<void(CPU*)> done);

    Bundle_Controls mSheet;
    // The framed layout: false the arrow keys (the first), true the letters.
    bool mLetters = false;
    // A key or pad button took the framed layout; it is applied in the next update, so that the
    // press is not taken again by the screen that follows.
    bool mKeyChose = false;
    // The choice is made and shown; the updates since.
    bool mChosen = false;
    int mChosenUpdates = 0;
};

// Writes one layout's bindings into the application object: letters false the arrow keys,
// true W, A, S and D (with J, L and I for shoot, rocket and rocket-up); clears Controls.Pick.
void ApplyPickedControls(MyApp& app, bool letters);
// Chooses the arrow keys on every live picker of the application, as a touch at (0, 0) would.
void PickArrowKeys();
