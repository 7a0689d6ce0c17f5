// The device the player used last and the words the page's hints use for it. The page sees its
// own keys, mouse and gamepad presses; a screen the game opens (the pause screen) comes with the
// device that opened it, as the game's own map names the device in its help lines.

// What the hint at the page's edge says, by device.
export const HINTS = {
  keys: 'Arrows move · Enter select · Esc back',
  mouse: 'Click to choose',
  pad: 'A select or type · B back',
};

// The device a game event names ('keys', 'mouse' or 'pad'), or null for anything else.
export function deviceNamed(word) {
  return Object.hasOwn(HINTS, word) ? word : null;
}

// The hint for a device; the keyboard's for a device the page does not know.
export function hintFor(device) {
  return HINTS[deviceNamed(device) ?? 'keys'];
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
