// The on-screen keyboard: its layouts, moving over rows of different length, and typing with a
// caret into a text as the gamepad would.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  keyboardRows, keyPlaces, startCursor, moveCursor, keyAt, movesTo, keyForChar, keyLabel, startEdit, applyKey,
} from '../../../webmenu/page/js/keyboard.js';

const text = keyboardRows();
const byId = (rows, id) => rows.flat().find((k) => k.id === id);
const cursorOn = (rows, id) => {
  const places = keyPlaces(rows);
  for (let row = 0; row < rows.length; row++) {
    const col = rows[row].findIndex((k) => k.id === id);
    if (col >= 0) return {row, col, x: places[row][col].centre};
  }
  throw new Error(`no key ${id}`);
};
const walk = (rows, cursor, dirs) => dirs.reduce((c, d) => moveCursor(rows, c, d), cursor);

test('the text keyboard types every printable ASCII character; the number pad only what a number needs', () => {
  for (let c = 32; c < 127; c++) {
    const ch = String.fromCharCode(c);
    assert.ok(keyForChar(text, ch), `no key for ${JSON.stringify(ch)}`);
  }
  const ids = new Set(text.flat().map((k) => k.id));
  assert.equal(ids.size, text.flat().length, 'key ids are unique');
  for (const id of ['backspace', 'shift', 'space', 'left', 'right', 'clear', 'done', 'cancel']) assert.ok(ids.has(id), id);
  assert.equal(keyForChar(text, '\n'), null, 'one line: no new-line key');
  assert.deepEqual(keyForChar(keyboardRows({multiline: true}), '\n'), {id: 'newline', shift: false});
  const number = keyboardRows({number: true});
  const typed = number.flat().filter((k) => k.type === 'char').map((k) => k.ch).join('');
  assert.equal([...typed].sort().join(''), '-.0123456789');
  assert.ok(!number.flat().some((k) => k.type === 'shift'));
  assert.deepEqual(keyForChar(text, 'A'), {id: keyForChar(text, 'a').id, shift: true});
  assert.deepEqual([keyLabel(byId(text, 'k49'), false), keyLabel(byId(text, 'k49'), true)], ['1', '!']);
});

test('moving across rows of different length keeps to the column headed for, and wraps at the edges', () => {
  // Down from "p" (right half of the letters) lands under it, not at a row's end.
  const p = cursorOn(text, keyForChar(text, 'p').id);
  assert.equal(keyAt(text, moveCursor(text, p, 'down')).ch, 'l');
  // Through the wide space key and back up: still the same column.
  const g = cursorOn(text, keyForChar(text, 'g').id);
  const back = walk(text, g, ['down', 'down', 'up', 'up']);
  assert.equal(keyAt(text, walk(text, g, ['down', 'down'])).id, 'space');
  assert.equal(keyAt(text, back).ch, 'g');
  // Left and right stay in the row and wrap; up from the top row wraps to the bottom one.
  const q = cursorOn(text, keyForChar(text, 'q').id);
  assert.equal(keyAt(text, moveCursor(text, q, 'left')).ch, '\\');
  assert.equal(keyAt(text, walk(text, q, ['left', 'right'])).ch, 'q');
  const top = cursorOn(text, 'backspace');
  assert.equal(moveCursor(text, top, 'up').row, text.length - 1);
  const under = moveCursor(text, cursorOn(text, 'done'), 'down');
  assert.deepEqual([under.row, under.col >= text[0].length - 2], [0, true], 'down from the last row wraps to the top row, same side');
  // Every key can be reached, and the way there ends on it.
  for (const rows of [text, keyboardRows({number: true}), keyboardRows({multiline: true})]) {
    const start = startCursor(rows);
    for (const key of rows.flat()) {
      const path = movesTo(rows, start, key.id);
      assert.ok(path, key.id);
      assert.equal(keyAt(rows, walk(rows, start, path)).id, key.id);
    }
  }
  assert.equal(movesTo(text, startCursor(text), 'nothing'), null);
  assert.equal(moveCursor(text, q, 'sideways'), q);
});

test('typing with a caret: insert, erase, move, shift for one character, clear, limits', () => {
  const key = (ch) => byId(text, keyForChar(text, ch).id);
  const sp = (id) => byId(text, id);
  let e = startEdit('ab');
  assert.deepEqual([e.value, e.caret], ['ab', 2]);
  e = applyKey(e, sp('left'));
  e = applyKey(e, key('x'));
  assert.deepEqual([e.value, e.caret], ['axb', 2]);
  e = applyKey(e, sp('shift'));
  e = applyKey(e, key('y'));
  e = applyKey(e, key('z'));
  assert.deepEqual([e.value, e.shift], ['axYzb', false]);
  e = applyKey(e, sp('shift'));
  e = applyKey(e, key('1'));
  assert.equal(e.value, 'axYz!b');
  e = applyKey(e, sp('backspace'));
  e = applyKey(e, sp('space'));
  assert.deepEqual([e.value, e.caret], ['axYz b', 5]);
  for (let i = 0; i < 9; i++) e = applyKey(e, sp('right'));
  assert.equal(e.caret, 6, 'the caret stops at the end');
  for (let i = 0; i < 9; i++) e = applyKey(e, sp('left'));
  e = applyKey(e, sp('backspace'));
  assert.deepEqual([e.value, e.caret], ['axYz b', 0], 'nothing before the caret to erase');
  e = applyKey(e, sp('clear'));
  assert.deepEqual([e.value, e.caret], ['', 0]);
  assert.equal(applyKey(e, sp('done')).outcome, 'done');
  assert.equal(applyKey(e, sp('cancel')).outcome, 'cancel');
  assert.equal(applyKey(applyKey(e, sp('done')), key('a')).outcome, null, 'an outcome lasts one key');

  const full = startEdit('abc', {maxLength: 3});
  assert.equal(applyKey(full, key('d')).value, 'abc');
  assert.equal(applyKey(full, sp('space')).value, 'abc');
  const lines = startEdit('a', {multiline: true});
  assert.equal(applyKey(lines, byId(keyboardRows({multiline: true}), 'newline')).value, 'a\n');
  assert.equal(applyKey(startEdit('a'), {type: 'newline'}).value, 'a', 'one line takes no new line');
});

test('a character outside the basic plane is stepped over and erased whole', () => {
  const sp = (id) => byId(text, id);
  let e = startEdit('a😀b');
  e = applyKey(e, sp('left'));
  e = applyKey(e, sp('left'));
  assert.equal(e.caret, 1);
  e = applyKey(e, sp('right'));
  assert.equal(e.caret, 3);
  e = applyKey(e, sp('backspace'));
  assert.deepEqual([e.value, e.caret], ['ab', 1]);
  assert.equal(startEdit(null).value, '');
  assert.equal(applyKey({...startEdit('abc'), caret: 99}, sp('backspace')).value, 'ab', 'a caret past the end is taken as the end');
});
