// Pad navigation helpers: what the engine-drawn menus (the pause menu and its map, the message
// box) and the web menu's pad forwarding ask about the gamepads, and the amber frame that shows
// the pad focus. They rest on the per-update pad state of the injection (zarn_padinject.h).
//
// A press taken through PadUIPressed is swallowed: from the next update on the injection no
// longer turns it into a key and no other menu takes it again, until it has been released on
// every pad.
//
// Main thread only.
#pragma once

#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"

class Sprite;

// The gamepad drives the menus: "Controls.UseController" on, "TouchControls" off, a pad
// connected and no settings dialog open (the dialog reads the pads itself).
bool PadUIActive();
// True once per press of the button (0-22) on any pad; the press is then swallowed. False when
// the pad is not active, the button is out of range or already swallowed.
bool PadUIPressed(int button);
// The direction that came up in this update (gPadDirection), reset so that only the first
// reader sees it.
int PadUIDirection();
// The direction with its auto-repeats (gPadRepeat), reset the same way.
int PadUIDirectionRepeating();
// All pads' left sticks and d-pads added, each axis clamped to -1..1.
ZarnPoint PadUIStick();
// All pads' right sticks added, not clamped.
ZarnPoint PadUIRightStick();
// The focus frame around a sprite centred on the point.
void DrawPadFocus(Sprite& sprite, ZarnPoint centre);
// The focus frame: four amber bars 3 units thick inside the rectangle, pulsing with a period
// of 60 updates; leaves the colour white.
void DrawPadFrame(ZarnRect rect);
