// What the pause menu asks of the shell's other menus: the gamepad through the pad navigation
// helpers, the yes/no message box and the settings dialog. One place, so the menu's own code
// reads the same whichever of them exist in this build (zarn_pausemenu_services.cpp).
#pragma once

#include <functional>

#include "engine/zarn_point.h"
#include "engine/zarn_string.h"

class CPU;
class Sprite;

bool MenuPadActive();
bool MenuPadPressed(int button);
int MenuPadDirection();
ZarnPoint MenuPadStick();
void MenuDrawPadFocus(Sprite& sprite, ZarnPoint centre);
// A message box exists.
bool MenuMessageBoxActive();
// The last CPU registered for the back button is a dialog (the settings dialog holds it).
bool MenuDialogHoldsBack();
// Asks a yes/no question in a message box centred on centre; answer gets "YES" or "NO" (not
// called when the box is closed with the back button).
void MenuAskYesNo(String text, ZarnPoint centre, std::function<void(String)> answer);
// Opens the settings dialog over the pause menu (its Done returns to the menu through a wipe);
// false when none was opened.
bool MenuOpenSettings(CPU* pauseMenu);

// Kills the touch-controls editor (gControlGadget) when it exists, and clears the global.
void MenuKillControlGadget();
// The gamepad's look stick is used (with its direction).
bool MenuPadLook(ZarnPoint& direction);
void MenuAnswerQuestion(String answer);
// Shows the first-start control picker; done runs once the player has picked.
void MenuPickControls(std::function<void()> done);
