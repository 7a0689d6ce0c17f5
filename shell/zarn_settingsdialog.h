// The settings dialog, the game's only paged dialog, and FunDialog, the game's dialog look.
//
// "SETUP" holds the sound and music volumes, the row that opens the controls page and two
// switches; "CONTROLS" holds the keyboard keys and the pad buttons of every action (or, in
// touch mode, the entry to the touch-controls editor) and a reset to the default controls.
// MyApp::GoSettings builds it; the pause menu and the web menu's "controls" command add it
// through a wipe. Its done button (and Escape, also on the controls page) returns to the pause
// menu through a wipe when the menu opened it, else to the web menu; the header's back arrow
// (clicked, or focused beside the done button with the keys or the pad) goes back to SETUP.
//
// The rows write their variables themselves and the settings store saves registered variables
// when they change; the volumes reach the settings file when the application next saves them.
//
// Main thread only.
#pragma once

#include "ui/zarn_dialog.h"

class DialogWidget;
class DialogPanel;

// The game's look of a Dialog: the FunDialog sheet's frame and header drawn over the pages, the
// done button at the header's right end and the back arrow at its left end.
//
// It stands inside the visible page whatever the window's size: the page is always 320 units
// high and at least 569 wide, and the dialog takes the page's height less a small margin and at
// most 569 units of its width, centred, with the page around it dimmed. When the window's size
// changes it keeps its size and is centred again.
class FunDialog : public Dialog
{
public:
    // The header band of the sheet's title bar: its height and the inset of the buttons from
    // the band's ends.
    static constexpr float kBandHeight = 64.0f;
    static constexpr float kBandInset = 16.0f;
    // The margin between the dialog and the page's edges, and its widest.
    static constexpr float kPageMargin = 2.0f;
    static constexpr float kMaxWidth = 569.0f;

    // The dialog's rectangle on the current page (see above).
    static ZarnRect PageRect();

    // Centred again when the page's width changed.
    void Update() override;
    // The page around the dialog dimmed, then the dialog's background.
    void Draw() override;
    // Takes the back button again, then the dialog's own set-up.
    void Initialize() override;
    // The frame and the header over the pages, then the arrow and the done button again.
    void DrawOverlay() override;
    // Escape and the back button always act as the done button.
    void Back() override;
    // The done button at the right end of the header band, the back arrow at its left end.
    void SetupButtons() override;
    // The dialog's own reading of the pads; a button press it takes is swallowed, so that
    // neither the screen beneath (once the dialog has closed) nor the game's keys see it again.
    Command PadCommand() override;
};

class GameSettingsDialog : public FunDialog
{
public:
    ~GameSettingsDialog() override = default;

    // Back to the pause menu through a wipe (the dialog stays open until the wipe covers it),
    // or to the web menu.
    bool Done() override;
    // The volume sliders, the touch-controls editor and "RESET TO DEFAULTS".
    void ChangedControl(DialogWidget* row) override;

    // Sets every control to its default: the touch layout for the safe area's width, the keys
    // (Jump on Space, as on the first start) and the pad buttons; then saves the game data.
    void ResetToDefaults();

    DialogPanel* mControlsPage = nullptr;
    float mSoundVolume = 0.0f;
    float mMusicVolume = 0.0f;
    // The pause menu to return to; null when the web menu opened the dialog. Only looked at
    // while it is still one of the application's screens.
    CPU* mPauseMenu = nullptr;
    // The wipe back to the pause menu has begun.
    bool mLeaving = false;
};
