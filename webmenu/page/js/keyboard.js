// The on-screen keyboard's logic, kept apart from the page so that it can be tested: the key
// layouts (letters, digits and punctuation, or digits alone for number fields), moving a cursor
// across rows of different length with the gamepad's directions, and applying a key to a text
// with a caret. The keyboard's panel itself is in osk.js.

// A key: {id, type, width, ch?, shifted?, label?}. type is 'char' or one of the special keys
// below; width counts columns (a letter is 1).
const SPECIAL = {
  backspace: {label: '⌫', width: 2},
  shift: {label: '⇧ Shift', width: 2},
  left: {label: '◀', width: 1},
  right: {label: '▶', width: 1},
  space: {label: 'Space', width: 5},
  newline: {label: '⏎ Line', width: 2},
  clear: {label: 'Clear', width: 2},
  cancel: {label: 'Cancel', width: 2},
  done: {label: 'Done', width: 2},
};

function special(type, width) {
  return {id: type, type, width: width ?? SPECIAL[type].width, label: SPECIAL[type].label};
}

// "ab" is the key a, shifted b; one letter shifts to its capital.
function chars(text) {
  return text.split(' ').map((pair) => {
    const ch = pair[0];
    const shifted = pair.length > 1 ? pair[1] : ch.toUpperCase();
    return {id: `k${ch.charCodeAt(0)}`, type: 'char', ch, shifted, width: 1};
  });
}

// The rows of a keyboard: number fields get the digits, the rest the full set; a field of
// several lines has a key for a new line.
export function keyboardRows({number = false, multiline = false} = {}) {
  if (number) {
    return [
      [...chars('7 8 9'), special('backspace', 1)],
      [...chars('4 5 6'), special('left')],
      [...chars('1 2 3'), special('right')],
      [...chars('- 0 .'), special('clear', 1)],
      [special('cancel'), special('done')],
    ];
  }
  return [
    [...chars('`~ 1! 2@ 3# 4$ 5% 6^ 7& 8* 9( 0) -_ =+'), special('backspace')],
    chars('q w e r t y u i o p [{ ]} \\|'),
    chars('a s d f g h j k l ;: \'"'),
    [special('shift'), ...chars('z x c v b n m ,< .> /?')],
    [special('left'), special('right'), special('space'), ...(multiline ? [special('newline')] : []),
     special('clear'), special('cancel'), special('done')],
  ];
}

function rowWidth(row) {
  return row.reduce((sum, k) => sum + k.width, 0);
}

// Where each key sits, in columns: rows are centred under the widest one, as they are drawn.
// Returns [[{left, right, centre}]] matching rows.
export function keyPlaces(rows) {
  const widest = Math.max(...rows.map(rowWidth));
  return rows.map((row) => {
    let x = (widest - rowWidth(row)) / 2;
    return row.map((k) => {
      const place = {left: x, right: x + k.width, centre: x + k.width / 2};
      x += k.width;
      return place;
    });
  });
}

// The cursor: {row, col, x}; x is the column the player is heading for, kept while moving up
// and down so that passing the wide space key does not drift sideways.
export function startCursor(rows, {number = false} = {}) {
  const row = number ? 0 : 1;
  const place = keyPlaces(rows)[row][0];
  return {row, col: 0, x: place.centre};
}

// The cursor moved one step; every direction wraps around at the edge.
export function moveCursor(rows, cursor, direction) {
  const places = keyPlaces(rows);
  const here = rows[cursor.row] ? cursor : {row: 0, col: 0, x: places[0][0].centre};
  if (direction === 'left' || direction === 'right') {
    const n = rows[here.row].length;
    const col = (here.col + (direction === 'left' ? n - 1 : 1)) % n;
    return {row: here.row, col, x: places[here.row][col].centre};
  }
  if (direction !== 'up' && direction !== 'down') return here;
  const row = (here.row + (direction === 'up' ? rows.length - 1 : 1)) % rows.length;
  const x = Number.isFinite(here.x) ? here.x : places[here.row][here.col].centre;
  // The key under the column headed for; between keys, the nearer one.
  let col = 0;
  let best = Infinity;
  places[row].forEach((p, i) => {
    const off = x < p.left ? p.left - x : x > p.right ? x - p.right : 0;
    if (off < best) {
      best = off;
      col = i;
    }
  });
  return {row, col, x};
}

export function keyAt(rows, cursor) {
  return rows[cursor.row]?.[cursor.col] ?? null;
}

// The directions that bring the cursor from where it is to the key with that id (the fewest
// steps); null when no key has the id.
export function movesTo(rows, cursor, id) {
  const name = (c) => `${c.row},${c.col},${c.x}`;
  const seen = new Set([name(cursor)]);
  let wave = [[cursor, []]];
  while (wave.length) {
    const next = [];
    for (const [c, path] of wave) {
      if (keyAt(rows, c)?.id === id) return path;
      for (const d of ['up', 'down', 'left', 'right']) {
        const m = moveCursor(rows, c, d);
        if (seen.has(name(m))) continue;
        seen.add(name(m));
        next.push([m, [...path, d]]);
      }
    }
    wave = next;
  }
  return null;
}

// The id of the key that types a character, and whether shift must be on for it.
export function keyForChar(rows, ch) {
  for (const row of rows) {
    for (const k of row) {
      if (k.type !== 'char') continue;
      if (k.ch === ch) return {id: k.id, shift: false};
      if (k.shifted === ch) return {id: k.id, shift: true};
    }
  }
  if (ch === ' ') return {id: 'space', shift: false};
  if (ch === '\n' && rows.some((r) => r.some((k) => k.id === 'newline'))) return {id: 'newline', shift: false};
  return null;
}

export function keyLabel(key, shift) {
  if (key.type === 'char') return shift ? key.shifted : key.ch;
  return key.label;
}

const isHigh = (c) => c >= 0xd800 && c <= 0xdbff;
const isLow = (c) => c >= 0xdc00 && c <= 0xdfff;

// The length of the character before (or after) the caret in code units, so that a character
// outside the basic plane is stepped over and deleted whole.
function before(value, caret) {
  if (caret <= 0) return 0;
  return caret >= 2 && isLow(value.charCodeAt(caret - 1)) && isHigh(value.charCodeAt(caret - 2)) ? 2 : 1;
}

function after(value, caret) {
  if (caret >= value.length) return 0;
  return isHigh(value.charCodeAt(caret)) && isLow(value.charCodeAt(caret + 1)) ? 2 : 1;
}

// A text being typed: {value, caret, shift, maxLength, multiline}. Applying a key gives the
// next one, with outcome 'done' or 'cancel' for the keys that close the keyboard.
export function startEdit(value, {maxLength = -1, multiline = false} = {}) {
  const text = String(value ?? '');
  return {value: text, caret: text.length, shift: false, maxLength: maxLength > 0 ? maxLength : Infinity, multiline, outcome: null};
}

function insert(edit, text) {
  if (edit.value.length + text.length > edit.maxLength) return {...edit, outcome: null};
  const value = edit.value.slice(0, edit.caret) + text + edit.value.slice(edit.caret);
  return {...edit, value, caret: edit.caret + text.length, outcome: null};
}

export function applyKey(edit, key) {
  const e = {...edit, caret: Math.max(0, Math.min(edit.value.length, edit.caret)), outcome: null};
  switch (key?.type) {
    case 'char': {
      const next = insert(e, e.shift ? key.shifted : key.ch);
      // Shift holds for one character, as on a phone.
      return {...next, shift: false};
    }
    case 'space': return insert(e, ' ');
    case 'newline': return e.multiline ? insert(e, '\n') : e;
    case 'backspace': {
      const n = before(e.value, e.caret);
      return {...e, value: e.value.slice(0, e.caret - n) + e.value.slice(e.caret), caret: e.caret - n};
    }
    case 'left': return {...e, caret: e.caret - before(e.value, e.caret)};
    case 'right': return {...e, caret: e.caret + after(e.value, e.caret)};
    case 'shift': return {...e, shift: !e.shift};
    case 'clear': return {...e, value: '', caret: 0};
    case 'done': return {...e, outcome: 'done'};
    case 'cancel': return {...e, outcome: 'cancel'};
    default: return e;
  }
}
