// Moving the focus with directions: rows and columns are followed, nothing lies beyond the edge.
import test from 'node:test';
import assert from 'node:assert/strict';
import {pickNext, keyAction} from '../../../webmenu/page/js/nav.js';

const box = (left, top, width = 100, height = 40) => ({left, top, width, height});
// A 3 x 2 grid of cards and a wide button under it.
const grid = [box(0, 0), box(120, 0), box(240, 0), box(0, 60), box(120, 60), box(240, 60), box(0, 120, 340)];

test('directions follow the rows and columns of a grid', () => {
  const cases = [
    [0, 'right', 1], [1, 'right', 2], [2, 'right', -1], [4, 'up', 1], [4, 'left', 3],
    [1, 'down', 4], [3, 'down', 6], [6, 'up', 4], [0, 'left', -1], [0, 'up', -1],
  ];
  for (const [from, dir, want] of cases) assert.equal(pickNext(grid, from, dir), want, `${from} ${dir}`);
});

test('with nothing focused the first control is taken; hidden controls are skipped', () => {
  assert.equal(pickNext(grid, -1, 'down'), 0);
  assert.equal(pickNext([], 0, 'down'), -1);
  assert.equal(pickNext([box(0, 0), box(0, 50, 0, 0), box(0, 100)], 0, 'down'), 2);
  assert.equal(pickNext(grid, 0, 'sideways'), -1);
});

test('keys as menu actions', () => {
  assert.deepEqual(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Enter', ' ', 'Escape', 'Backspace', 'a'].map(keyAction),
                   ['up', 'down', 'left', 'right', 'confirm', 'confirm', 'back', 'back', null]);
});
