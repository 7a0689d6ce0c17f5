// What one tick takes in and what it hands back.
//
// The tick never reads the keyboard, the pads or the input service itself: the shell samples
// them before World::Update into a TickInput (GameShellInputLink::SampleTickInput), and the tick
// reads only that value. What the tick decides that is the shell's to do (open the in-game menu
// or the map, write a pad-log line) comes back as TickRequests, carried out after the tick.
// A replay or a bot supplies the action bits instead of the keys (GameReplayLink::ReplayActions),
// so a recording feeds the tick the same way a player does; the menu and map presses are then
// ignored, as they always were.
#pragma once

#include <cstdint>

#include "engine/zarn_point.h"
#include "engine/zarn_string.h"

struct TickInput
{
    // The action bits the keys give (World::kActionLeft .. kActionRocketUp): LEFT, RIGHT, SHOOT,
    // ROCKET and ROCKETUP held, JUMP pressed this update.
    uint32_t keyActions = 0;
    // The jump key is held (for the pad log's "JUMP(held)").
    bool jumpHeld = false;
    // Pressed this update.
    bool zoomIn = false;
    bool zoomOut = false;
    bool menu = false;
    bool map = false;
    // The setting "TouchControls": the touch buttons give the bits instead of the keys.
    bool touchControls = false;
    // The player is using a gamepad (not the keyboard) at the moment.
    bool padInUse = false;
    // The gamepad's look stick is in use, with its direction.
    bool padLooking = false;
    ZarnPoint padLook;
    // The pad log is on: the tick says which control line it saw.
    bool padLog = false;
    // The application's update count at this update: the clock of the zoing blocks' timers, the
    // older physics' acid burner and the pacing of the tick's repeated sounds. A replay sets the
    // recorded count instead (GameReplayLink::WorldUpdateStart).
    int32_t appUpdates = 0;
};

struct TickRequests
{
    // The menu key: what the back button does (the web menu's pause, or the in-game menu).
    bool back = false;
    // The map key: the in-game menu in map mode.
    bool openMap = false;
    // A control line for the pad log, when it changed; empty for none.
    String padLogLine;

    bool Any() const { return back || openMap || padLogLine.Len() > 0; }
};
