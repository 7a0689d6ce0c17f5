// Undo and redo of the level editor.
import test from 'node:test';
import assert from 'node:assert/strict';
import {History} from '../../../webmenu/page/js/history.js';

const state = (...b) => new Uint8Array(b);

test('undo and redo walk the recorded states; a new edit drops the redo side', () => {
  const h = new History();
  h.record(state(1));
  assert.equal(h.record(state(1)), false, 'an unchanged state is not recorded');
  h.record(state(2));
  h.record(state(3));
  assert.deepEqual(h.undo(), state(2));
  assert.deepEqual(h.undo(), state(1));
  assert.equal(h.undo(), null);
  assert.deepEqual(h.redo(), state(2));
  h.record(state(9));
  assert.equal(h.canRedo(), false);
  assert.deepEqual(h.undo(), state(2));
});

test('the oldest states go when the limit is reached', () => {
  const h = new History(3);
  for (let i = 0; i < 5; i++) h.record(state(i));
  assert.deepEqual(h.undo(), state(3));
  assert.deepEqual(h.undo(), state(2));
  assert.equal(h.canUndo(), false);
});
