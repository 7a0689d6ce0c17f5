// Moving the focus between the controls of a screen with arrow keys and the gamepad. The next
// control in a direction is one that lies wholly that way beside the focused one: the nearest by
// the gap between their edges along the direction, a gap across it counting three times as much
// (so rows and columns are followed, and a large control beside the focused one, such as the
// editor's grid beside its tools, is reached before a small one a little that way and far
// across), the distance between their middles across adding a fifth of itself (of two nearly
// as near, the one more in line is taken). When nothing lies wholly that way, the nearest
// control whose centre lies that way is taken, centre to centre.

export const DIRECTIONS = {
  up: {x: 0, y: -1},
  down: {x: 0, y: 1},
  left: {x: -1, y: 0},
  right: {x: 1, y: 0},
};

function centre(r) {
  return {x: r.left + r.width / 2, y: r.top + r.height / 2};
}

// A rectangle's span along an axis ('x' or 'y'): [start, end].
function span(r, axis) {
  return axis === 'x' ? [r.left, r.left + r.width] : [r.top, r.top + r.height];
}

// The gap between two spans (0 where they overlap).
function gap(a, b) {
  return Math.max(0, Math.max(a[0], b[0]) - Math.min(a[1], b[1]));
}

// rects: [{left, top, width, height}], from: index of the focused one (-1 for none).
// Returns the index to focus, or -1 when nothing lies that way.
export function pickNext(rects, from, direction) {
  const d = DIRECTIONS[direction];
  if (!d || rects.length === 0) return -1;
  if (from < 0 || from >= rects.length) return 0;
  const here = centre(rects[from]);
  const alongAxis = d.x ? 'x' : 'y';
  const acrossAxis = d.x ? 'y' : 'x';
  const sign = d.x + d.y;
  const own = span(rects[from], alongAxis);
  const ownAcross = span(rects[from], acrossAxis);
  let beside = -1;
  let besideScore = Infinity;
  let best = -1;
  let bestScore = Infinity;
  rects.forEach((r, i) => {
    if (i === from || r.width <= 0 || r.height <= 0) return;
    const c = centre(r);
    const along = (c.x - here.x) * d.x + (c.y - here.y) * d.y;
    if (along <= 1) return;
    const across = Math.abs((c.x - here.x) * d.y) + Math.abs((c.y - here.y) * d.x);
    const score = along + across * 3;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
    const other = span(r, alongAxis);
    const edgeGap = sign > 0 ? other[0] - own[1] : own[0] - other[1];
    if (edgeGap < -1) return;
    const near = Math.max(0, edgeGap) + gap(ownAcross, span(r, acrossAxis)) * 3 + across / 5;
    if (near < besideScore) {
      besideScore = near;
      beside = i;
    }
  });
  return beside >= 0 ? beside : best;
}

// The key of a keyboard event as a menu action: a direction, 'confirm', 'back' or null.
export function keyAction(key) {
  switch (key) {
    case 'ArrowUp': return 'up';
    case 'ArrowDown': return 'down';
    case 'ArrowLeft': return 'left';
    case 'ArrowRight': return 'right';
    case 'Enter': case ' ': return 'confirm';
    case 'Escape': case 'Backspace': return 'back';
    default: return null;
  }
}

// Whether a control takes typed text: a text field that is neither disabled nor read-only. Its
// own editing keys (Ctrl+Z, Ctrl+Y, the arrows along its text) are its own there.
export function takesText(el) {
  if (!el || el.disabled || el.readOnly) return false;
  if (el.isContentEditable) return true;
  if (el.tagName === 'TEXTAREA') return true;
  return el.tagName === 'INPUT' && (el.type === 'text' || el.type === 'number' || el.type === 'search');
}

// What a typed space does where the focus is, away from text fields: 'press' on a button or a
// check box (as the Space key clicks them), else 'confirm'. Other typed characters do nothing
// there.
export function spaceAction(el) {
  if (el && (el.tagName === 'BUTTON' || (el.tagName === 'INPUT' && el.type === 'checkbox'))) return 'press';
  return 'confirm';
}

// Where a drop-down list of a select opens, inside the page: under the select when the list fits
// there, else over it when more room is there, else where the most room is, its height cut to
// that room (the list scrolls); at least as wide as the select, never past the page's sides.
// anchor: the select's {left, top, width, height}; want: the list's full height; the page's size.
export function dropdownPlace(anchor, want, pageWidth, pageHeight, minWidth = 0) {
  const margin = 4;
  const below = pageHeight - (anchor.top + anchor.height) - margin;
  const above = anchor.top - margin;
  const downward = want <= below || below >= above;
  const room = Math.max(0, downward ? below : above);
  const height = Math.min(want, room);
  const width = Math.min(Math.max(anchor.width, minWidth), pageWidth - 2 * margin);
  const left = Math.max(margin, Math.min(anchor.left, pageWidth - margin - width));
  const top = downward ? anchor.top + anchor.height : anchor.top - height;
  return {left, top, width, height};
}

// As much of a typed text as fits in room UTF-16 units (a field's length limit counts those),
// never cutting a character in two.
export function fitText(text, room) {
  if (room <= 0) return '';
  let out = '';
  for (const ch of String(text)) {
    if (out.length + ch.length > room) break;
    out += ch;
  }
  return out;
}
