// OS_Core's event pump: turns every SDL event waiting for the window into OS messages on the
// queue that the application drains once per update (platform/os_core.h).
//
// Main thread only.
#pragma once

union SDL_Event;

namespace OS_Core
{

// The key-down code of Ctrl (or the command key) with a letter other than C and V (which keep
// their copy and paste codes): this base plus the letter, lowercase ('a' to 'z'), or uppercase
// ('A' to 'Z') with Shift held too.
constexpr int kKeyControlLetter = 0x20000;

// Drains SDL's event queue into OS messages; the main loop calls it once before every update.
void Pump();
// Drops the presses waiting in SDL's queue (keys, typed text, mouse buttons, the wheel,
// fingers) and keeps their releases: what was pressed while the program did not read its input
// (its main thread busy starting the next screen) is not handed to that screen.
void DropWaitingPresses();
// Handles one event the way Pump does (Pump calls it for each event it takes).
void HandleEvent(SDL_Event& event);
// Queues the messages of one text-input event: each UTF-8 character of the text in turn.
// Escape while the back-button override is on queues Back; a character from 32 to 127 queues
// Char with its byte; a character above 127 queues Char with its code point. Control characters
// and malformed bytes queue nothing.
void QueueTextInput(char const* text);

}  // namespace OS_Core
