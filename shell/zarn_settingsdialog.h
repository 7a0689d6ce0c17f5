// The settings dialog, the game's only paged dialog, and FunDialog, the game's dialog look.
//
// "SETUP" holds the sound and music volumes, the row that opens the controls page and two
// switches; "CONTROLS" holds the keyboard keys and the pad buttons of every action (or, in
// touch mode, the entry to the touch-controls editor) and a reset to the default controls.
// MyApp::GoSettings builds it; the pause menu and the web menu's "controls" command add it
// through a wipe. Its done button (and Escape, also on the controls page) returns to the pause
// menu through a wipe when the menu opened it, else to the web menu.
//
// The rows write their variables themselves and the settings store saves registered variables
// when they change; the volumes reach the settings file when the application next saves them.
//
// Main thread only.
#pragma once

#include "ui/zarn_dialog.h"

class DialogWidget;
class DialogPanel;

// The game's look of a Dialog: the FunDialog sheet's frame and header drawn over the pages and
// a done button in the top-right corner of the header.
class FunDialog : public Dialog
{
public:
    // Takes the back button again, then the dialog's own set-up.
    void Initialize() override;
    // The frame and the header over the pages, then the arrow and the done button again.
    void DrawOverlay() override;
    // Escape and the back button always act as the done button.
    void Back() override;
    // The done button's centre at (width - 65, 55).
    void SetupButtons() override;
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
