// Moving the focus between the controls of a screen with arrow keys and the gamepad: the next
// control in a direction is the nearest one whose centre lies that way, distance along the
// direction counting less than distance across it, so rows and columns are followed.

export const DIRECTIONS = {
  up: {x: 0, y: -1},
  down: {x: 0, y: 1},
  left: {x: -1, y: 0},
  right: {x: 1, y: 0},
};

function centre(r) {
  return {x: r.left + r.width / 2, y: r.top + r.height / 2};
}

// rects: [{left, top, width, height}], from: index of the focused one (-1 for none).
// Returns the index to focus, or -1 when nothing lies that way.
export function pickNext(rects, from, direction) {
  const d = DIRECTIONS[direction];
  if (!d || rects.length === 0) return -1;
  if (from < 0 || from >= rects.length) return 0;
  const here = centre(rects[from]);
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
  });
  return best;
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
