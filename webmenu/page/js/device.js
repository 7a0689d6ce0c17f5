// The device the player used last and the words the page's hints use for it. The page sees its
// own keys, mouse and gamepad presses; a screen the game opens (the pause screen) comes with the
// device that opened it, as the game's own map names the device in its help lines.

// What the hints say, by device: the one at the page's edge (screen) and the one on the
// on-screen keyboard's panel (keyboard), which a pad opens and real keys and clicks also work.
export const HINTS = {
  keys: {screen: 'Arrows move · Enter select · Esc back', keyboard: 'Type, or arrows and Enter · Esc cancel'},
  mouse: {screen: 'Click to choose', keyboard: 'Click the keys'},
  pad: {screen: 'A select or type · B back', keyboard: 'A press · B cancel'},
};

// The device a game event names ('keys', 'mouse' or 'pad'), or null for anything else.
export function deviceNamed(word) {
  return Object.hasOwn(HINTS, word) ? word : null;
}

// A device's hint for the screen or the on-screen keyboard; the keys' for a device the page does
// not know.
export function hintFor(device, where = 'screen') {
  return HINTS[deviceNamed(device) ?? 'keys'][where];
}

// How far, in the page's pixels, the pointer must move between two mouse events before the
// move counts as the mouse being used: the engine also sends moves of its own, where the
// pointer stands still, when the page under it changes.
export const MOUSE_MOVE_COUNTS = 4;

// Whether a mouse move from the last known pointer position (null before the first) to (x, y)
// is the player moving the mouse. The first position only tells where the pointer is.
export function pointerMoved(last, x, y) {
  if (!last) return false;
  return Math.abs(x - last.x) >= MOUSE_MOVE_COUNTS || Math.abs(y - last.y) >= MOUSE_MOVE_COUNTS;
}
